// The history chart's model, checked in node.
//   node src/history/chart_model_test.js
'use strict';
const assert = require('assert');
const { SampleLine, StackBands, BandAt, TimeTicks, DateText, NiceScale } = require('./chart_model.js');

function TestSampleLine() {
  // Times of commits 0..5; the last commit of each column stands for it.
  const times = [0, 10, 11, 50, 99, 100];
  const at = (k) => times[k];
  const cases = [
    // [t0, t1, width, [commit, x]...]
    [0, 100, 10, [[0, 0.5], [2, 1.5], [3, 5.5], [5, 9.5]]],
    [10, 50, 4, [[2, 0.5], [3, 3.5]]],
    [20, 40, 4, []],
    [0, 100, 1, [[5, 0.5]]],
  ];
  for (const [t0, t1, width, expected] of cases) {
    const points = SampleLine([0, 1, 2, 3, 4, 5], at, t0, t1, width).map((p) => [p.k, p.x]);
    assert.deepStrictEqual(points, expected, `${t0}..${t1} in ${width}`);
  }
}

// A directory 0 with children 1..4 over commits 0..2: [node][commit] totals.
const VALUES = [[10, 20, 30], [6, 6, 0], [3, 10, 20], [1, 3, 5], [0, 1, 5]];
const MODEL = {
  valuesAt: (i, ks, c, out) => Object.assign(out, ks.map((k) => VALUES[i][k])),
  childrenOf: () => [1, 2, 3, 4],
};
const POINTS = [0, 1, 2].map((k) => ({ k, x: k }));

function TestStackBands() {
  // Ranked by their largest value; beyond the limit the rest is "other",
  // and the bands always add up to the directory.
  const cases = [
    [9, [[2, [3, 10, 20]], [1, [6, 6, 0]], [3, [1, 3, 5]], [4, [0, 1, 5]]]],
    [3, [[2, [3, 10, 20]], [1, [6, 6, 0]], [-1, [1, 4, 10]]]],
    [1, [[-1, [10, 20, 30]]]],
  ];
  for (const [limit, expected] of cases) {
    const { bands, total } = StackBands(MODEL, 0, POINTS, 0, limit);
    assert.deepStrictEqual(bands.map((b) => [b.node, Array.from(b.values)]), expected, `limit ${limit}`);
    assert.deepStrictEqual(Array.from(total), [10, 20, 30]);
  }
  const { bands } = StackBands(MODEL, 0, POINTS, 0, 9);
  // At commit 1 the stack is 10 (node 2), 6 (node 1), 3, 1 from the bottom.
  const cases2 = [[0, 0], [10, 0], [10.5, 1], [16, 1], [19, 2], [20, 3], [20.5, -1]];
  for (const [value, band] of cases2) assert.strictEqual(BandAt(bands, 1, value), band, `value ${value}`);
}

function TestTimeTicks() {
  const Y = (y, m = 0, d = 1) => Date.UTC(y, m, d) / 1000;
  const cases = [
    // [t0, t1, width, gap, texts]
    [Y(2005, 3, 7), Y(2026, 7, 20), 1000, 90, ['2006', '2008', '2010', '2012', '2014', '2016', '2018', '2020', '2022', '2024', '2026']],
    [Y(2020, 0, 15), Y(2020, 5, 20), 600, 90, ['Feb 2020', 'Mar 2020', 'Apr 2020', 'May 2020', 'Jun 2020']],
    [Y(2020, 11, 30), Y(2021, 0, 3), 400, 90, ['30 Dec', '31 Dec', '1 Jan', '2 Jan', '3 Jan']],
  ];
  for (const [t0, t1, width, gap, texts] of cases) {
    const ticks = TimeTicks(t0, t1, width, gap);
    assert.deepStrictEqual(ticks.map((t) => t.text), texts);
    assert.ok(ticks.every((t) => t.t >= t0 && t.t <= t1));
  }
  assert.strictEqual(DateText(Y(2005, 3, 7) + 3600 * 22 + 60 * 13), '2005-04-07 22:13 UTC');
}

function TestNiceScale() {
  const cases = [[441346, 4, 600000], [3, 4, 3], [0, 4, 1], [0.179, 4, 0.2], [7, 4, 8]];
  for (const [max, lines, top] of cases) {
    const scale = NiceScale(max, lines);
    assert.ok(Math.abs(scale.top - top) < 1e-9, `${max}: ${scale.top}`);
    assert.strictEqual(scale.grid[0], 0);
    assert.ok(Math.abs(scale.grid[scale.grid.length - 1] - scale.top) < 1e-9);
  }
}

for (const test of [TestSampleLine, TestStackBands, TestTimeTicks, TestNiceScale]) test();
console.log('chart_model_test: all passed');
