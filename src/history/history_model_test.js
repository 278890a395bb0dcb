// The history page's model, checked in node.
//   node src/history/history_model_test.js
'use strict';
const assert = require('assert');
const { HistoryModel, VarintReader } = require('./history_model.js');
const { TreeModel } = require('../map/tree_model.js');
const { ChangeModel } = require('../map/change_model.js');

const COUNTERS = ['total_lines', 'code_lines', 'comment_lines', 'blank_lines', 'terminators', 'total_chars', 'code_chars'];

// The packing brindle-history writes: unsigned varints, signed ones
// zigzagged, as base64.
function Pack(numbers) {
  const bytes = [];
  for (let v of numbers) {
    while (v >= 128) {
      bytes.push((v % 128) + 128);
      v = Math.floor(v / 128);
    }
    bytes.push(v);
  }
  return Buffer.from(bytes).toString('base64');
}
const ZigZag = (v) => (v < 0 ? -2 * v - 1 : 2 * v);

// A history from nodes [name, children, series], each series a list of
// [from, total, code, comment] runs (null counters: absent), the other
// counters 0; commits at days 1, 2, 3...
function History(nodes, commits, extra = []) {
  const versions = [];
  const runs = [];
  for (const [, , series] of nodes) {
    const known = [];
    const refs = series.map(([, ...v]) => {
      if (v[0] === null) return 0;
      const key = JSON.stringify(v);
      let at = known.findIndex((k) => JSON.stringify(k) === key);
      if (at < 0) at = known.push(v) - 1;
      return at + 1;
    });
    versions.push(known.length);
    let before = [0, 0, 0];
    for (const v of known) {
      versions.push(...v.map((x, c) => ZigZag(x - before[c])), 0, 0, 0, 0);
      before = v;
    }
    runs.push(series.length);
    let from = 0;
    series.forEach(([start], k) => {
      runs.push(start - from, refs[k]);
      from = start;
    });
  }
  return {
    format: 'brindle-history-page',
    title: 'fixture',
    root: '.',
    separator: '/',
    counters: COUNTERS.map((name) => [name, name.toUpperCase()]),
    ratios: [['comments_per_code', 'Cmt/CL', 'comment lines per code line', 'comment_lines', 'code_lines']],
    commits: {
      id: commits.map((c, k) => String(k).repeat(40).slice(0, 40)),
      parents: commits.map((c) => c.parents),
      time: commits.map((c, k) => 86400 * (k + 1)),
      author_time: commits.map((c, k) => 86400 * (k + 1)),
      subject: commits.map((c) => c.subject),
      missing: [],
    },
    nodes: nodes.flatMap(([name, kids]) => [name, kids]),
    versions: Pack(versions),
    runs: Pack(runs.concat(extra)),
  };
}

// Four commits: lib appears at 1, old.c goes at 2, lib/x changes at 3;
// commit 3 merges 2 and a side commit 1b (index 2) that lacks the change.
const COMMITS = [
  { parents: [], subject: 'start' },
  { parents: [0], subject: 'add lib' },
  { parents: [1], subject: 'side <b>branch</b>' },
  { parents: [1], subject: 'drop old' },
  { parents: [3, 2], subject: 'merge' },
];
const NODES = [
  ['.', 3, [[0, 10, 8, 1], [1, 15, 12, 2], [3, 11, 9, 2], [4, 13, 11, 2]]],
  ['old', -1, [[0, 4, 3, 0], [3, null, null, null]]],
  ['main', -1, [[0, 6, 5, 1]]],
  ['lib', 1, [[0, null, null, null], [1, 5, 4, 1], [4, 7, 6, 1]]],
  ['x', -1, [[0, null, null, null], [1, 5, 4, 1], [4, 7, 6, 1]]],
];
const model = HistoryModel(History(NODES, COMMITS));

function TestVarints() {
  // Values beyond 2^31 are read whole, not cut to 32 bits.
  const cases = [[0], [127], [128], [300, 1], [2 ** 40 + 5], [2 ** 53 - 1]];
  for (const numbers of cases) {
    const reader = VarintReader(Pack(numbers));
    assert.deepStrictEqual(numbers.map(() => reader.next()), numbers);
    assert.ok(reader.done());
  }
  const signed = VarintReader(Pack([0, 1, 2, 3, 4].map((k) => ZigZag([0, -1, 1, -2, 2][k]))));
  assert.deepStrictEqual([0, 1, 2, 3, 4].map(() => signed.signed()), [0, -1, 1, -2, 2]);
  assert.throws(() => VarintReader(Pack([300]).slice(0, 2)).next(), /ends inside a number/);
}

function TestValuesOverCommits() {
  // [node, commit, total lines or null when absent]
  const cases = [
    [0, 0, 10], [0, 1, 15], [0, 2, 15], [0, 3, 11], [0, 4, 13],
    [1, 2, 4], [1, 3, null], [1, 4, null],
    [3, 0, null], [3, 1, 5], [3, 3, 5], [3, 4, 7],
    [2, 4, 6],
  ];
  for (const [node, commit, total] of cases) {
    assert.strictEqual(model.present(node, commit), total !== null, `node ${node} at ${commit}`);
    assert.strictEqual(model.valueAt(node, commit, 0), total === null ? 0 : total, `node ${node} at ${commit}`);
  }
  // All at once, as the chart asks: ascending, and again from a commit back.
  for (const ks of [[0, 1, 2, 3, 4], [1, 4], [4, 0, 3], []]) {
    for (const node of [0, 1, 3]) {
      const expected = ks.map((k) => model.valueAt(node, k, 0));
      assert.deepStrictEqual(Array.from(model.valuesAt(node, ks, 0, new Float64Array(ks.length))), expected, `${node} at ${ks}`);
    }
  }
  assert.strictEqual(model.ratioAt(0, 4, 2, 1), 2 / 11);
  assert.ok(Number.isNaN(model.ratioAt(1, 4, 2, 1)));
}

function TestMapAtCommit() {
  // The tree at a commit reads as brindle-map's data: only the nodes there,
  // members counted, ratios null where there is no code.
  const at = model.mapData(3);
  const tree = TreeModel(at.data);
  assert.deepStrictEqual(at.ids, [0, 2, 3, 4]);
  assert.deepStrictEqual(Array.from(tree.childrenOf(0)), [1, 2]);
  assert.strictEqual(tree.pathOf(3), './lib/x');
  assert.strictEqual(tree.value(0, tree.counterIndex('total_lines')), 11);
  assert.strictEqual(tree.members(0), 2);
  assert.strictEqual(tree.ratioText(0, tree.ratioIndex('comments_per_code')), (2 / 9).toFixed(3));
  assert.strictEqual(at.place[1], -1);
  assert.strictEqual(at.data.source, model.shortId(3));
}

function TestChangeBetweenCommits() {
  // From commit 1 to 4: old.c removed, lib and x changed, main the same.
  const now = model.mapData(4);
  const tree = TreeModel(now.data);
  const change = ChangeModel(model.baseData(1, now), tree);
  const TOTAL = tree.counterIndex('total_lines');
  assert.deepStrictEqual([0, 1, 2, 3].map(change.status), ['changed', 'same', 'changed', 'changed']);
  assert.strictEqual(change.change(0, TOTAL), -2);
  assert.strictEqual(change.change(3, TOTAL), 2);
  assert.deepStrictEqual(change.removed.map((r) => [r.anchor, r.path, r.directory, r.before[TOTAL]]), [[0, 'old', false, 4]]);
  // From a commit before lib was there, lib is added.
  const added = ChangeModel(model.baseData(0, now), tree);
  assert.deepStrictEqual([0, 1, 2, 3].map(added.status), ['changed', 'same', 'added', 'added']);
}

function TestMainlineAndAddresses() {
  // The merge's first parent is followed, not the side commit.
  assert.deepStrictEqual(model.mainline(), [0, 1, 3, 4]);
  const cases = [['1111', 1], ['33333333', 3], ['0000', 0], ['abc', -1], ['zzzz', -1], ['5555', -1]];
  for (const [prefix, k] of cases) assert.strictEqual(model.commitOf(prefix), k, prefix);
  assert.deepStrictEqual(model.walk(['lib']), { d: 3, whole: true });
  assert.deepStrictEqual(model.walk(['lib', 'none']), { d: 3, whole: false });
  // A module is not a directory an address can name.
  assert.deepStrictEqual(model.walk(['main']), { d: 0, whole: false });
  assert.strictEqual(model.pathOf(4), './lib/x');
  assert.strictEqual(model.subject(2), 'side <b>branch</b>');
}

function TestBadData() {
  const data = History(NODES, COMMITS);
  assert.throws(() => HistoryModel(Object.assign({}, data, { format: 'brindle-map' })), /not a history/);
  assert.throws(() => HistoryModel(Object.assign({}, data, { runs: Pack([1, 0, 9]) })), /names version 9/);
  assert.throws(() => HistoryModel(History(NODES, COMMITS, [1])), /more than its nodes/);
}

for (const test of [TestVarints, TestValuesOverCommits, TestMapAtCommit, TestChangeBetweenCommits, TestMainlineAndAddresses, TestBadData]) {
  test();
}
console.log('history_model_test: all passed');
