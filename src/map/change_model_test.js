// The page's change model, checked in node.
//   node src/map/change_model_test.js
'use strict';
const assert = require('assert');
const { ChangeModel } = require('./change_model.js');

const COUNTERS = ['total_lines', 'code_lines', 'comment_lines', 'blank_lines', 'terminators', 'total_chars', 'code_chars'];

// The little of a TreeModel that the change model reads: nodes depth first,
// each [name, parent, total lines] (the other counters 0).
function Tree(nodes, separator = '/') {
  const names = nodes.map((n) => n[0]);
  const parent = Int32Array.from(nodes.map((n) => n[1]));
  return {
    count: nodes.length,
    counters: COUNTERS.map((name) => ({ name })),
    counterIndex: (name) => COUNTERS.indexOf(name),
    parent,
    separator,
    value: (i, c) => (c === 0 ? nodes[i][2] : 0),
    childrenOf: (d) => Int32Array.from(nodes.map((n, i) => i).filter((i) => parent[i] === d)),
    kidCount: (d) => parent.filter((p) => p === d).length,
    isDirectory: (i) => parent.some((p) => p === i),
    pathOf(i) {
      const chain = [];
      for (let n = i; n >= 0; n = parent[n]) chain.push(names[n]);
      return chain.reverse().join(separator);
    },
    shownName: (i) => names[i],
    relativePath(i, top) {
      const chain = [];
      for (let n = i; n !== top && n > 0; n = parent[n]) chain.push(names[n]);
      return chain.reverse().join(separator);
    },
  };
}
const Of = (total) => [total, 0, 0, 0, 0, 0, 0];

// 0 root: 1 main, 2 lib: [3 util, 4 fresh], 5 net: [6 tcp]
const NOW = [['.', -1, 20], ['main', 0, 8], ['lib', 0, 7], ['util', 2, 3], ['fresh', 2, 4], ['net', 0, 5], ['tcp', 5, 5]];
const BASE = {
  source: 'v1.log',
  root: 'v1',
  counters: COUNTERS,
  before_fields: ['changed'],
  removed_fields: ['anchor', 'path', 'directory'],
  before: [[1, ...Of(12)], [1, ...Of(4)], [1, ...Of(6)], [0, ...Of(3)], null, [1, ...Of(0)], [1, ...Of(0)]],
  removed: [[2, 'old', 1, ...Of(3)], [2, 'old/x', 0, ...Of(3)], [0, 'gone', 0, ...Of(2)]],
};

function TestStatusAndChange() {
  const m = ChangeModel(BASE, Tree(NOW));
  assert.deepStrictEqual(NOW.map((_, i) => m.status(i)), ['changed', 'changed', 'changed', 'same', 'added', 'changed', 'changed']);
  const cases = [
    [m.change(0, 0), 8],
    [m.change(1, 0), 4],
    [m.change(3, 0), 0],
    [m.change(4, 0), 4], // added: all of it
    [m.growth(1, 0), 1], // twice as much
    [m.growth(3, 0), 0],
    [m.growth(4, 0), Infinity],
    [m.growth(6, 0), Infinity], // was empty
    [m.before(2, 0), 6],
  ];
  cases.forEach(([got, want], k) => assert.strictEqual(got, want, `case ${k}`));
  assert.ok(Number.isNaN(m.before(4, 0)));
  assert.strictEqual(m.beforeText(4, 0), '');
  assert.strictEqual(m.changeText(1234), '+1,234');
  assert.strictEqual(m.changeText(-17), '-17');
  assert.strictEqual(m.changeText(0), '0');
  assert.strictEqual(m.changeText(-0), '0');
}

// Removed parts below a directory, with their paths from it, at any depth.
function TestRemoved() {
  const m = ChangeModel(BASE, Tree(NOW));
  const below = (d) => m.removedBelow(d).map((p) => `${p.pathFrom}${p.directory ? '/' : ''} ${p.before[0]}`);
  assert.deepStrictEqual(below(0), ['lib/old/ 3', 'lib/old/x 3', 'gone 2']);
  assert.deepStrictEqual(below(2), ['old/ 3', 'old/x 3']);
  assert.deepStrictEqual(below(5), []);
  // Paths take the new report's separator.
  const windows = ChangeModel(BASE, Tree(NOW, '\\'));
  assert.deepStrictEqual(windows.removedBelow(0).map((p) => p.pathFrom), ['lib\\old', 'lib\\old\\x', 'gone']);
}

// The map's view: removed parts drawn where they were, each directory as
// large as what it holds now and what it lost, no chain across a loss.
function TestView() {
  const m = ChangeModel(BASE, Tree(NOW));
  const v = m.nodes;
  // 7 lib/old (holding 8 lib/old/x), 9 gone.
  const named = (ids) => Array.from(ids).map((i) => v.shownName(i));
  assert.deepStrictEqual(named(v.childrenOf(0)), ['main', 'lib', 'net', 'gone']);
  assert.deepStrictEqual(named(v.childrenOf(2)), ['util', 'fresh', 'old']);
  assert.deepStrictEqual(named(v.childrenOf(7)), ['x']);
  assert.deepStrictEqual(named(v.childrenOf(8)), []);
  const cases = [
    // node, value, directory, status, path, home
    [0, 25, true, 'changed', '.', 0],
    [2, 10, true, 'changed', './lib', 2],
    [5, 5, true, 'changed', './net', 5],
    [7, 3, true, 'removed', './lib/old', 2],
    [8, 3, false, 'removed', './lib/old/x', 2],
    [9, 2, false, 'removed', './gone', 0],
  ];
  for (const [i, value, dir, status, path, home] of cases) {
    assert.deepStrictEqual([v.value(i, 0), v.isDirectory(i), m.status(i), v.pathOf(i), v.homeOf(i)],
      [value, dir, status, path, home], `node ${i}`);
  }
  assert.strictEqual(m.growth(8, 0), -Infinity);
  // a holds b alone: one chain, unless a lost something.
  const CHAIN = [['.', -1, 3], ['a', 0, 3], ['b', 1, 3], ['m', 2, 3]];
  const kept = { ...BASE, before: [[0, ...Of(3)], [0, ...Of(3)], [0, ...Of(3)], [0, ...Of(3)]], removed: [] };
  const lost = { ...kept, removed: [[1, 'old', 0, ...Of(1)]] };
  for (const [base, end, up] of [[kept, 2, 0], [lost, 1, 1]]) {
    const c = ChangeModel(base, Tree(CHAIN)).nodes;
    assert.deepStrictEqual([c.chainEnd(1), c.upOf(2)], [end, up], `${base.removed.length} removed`);
  }
}

// The counters are found by name, in whatever order the base lists them.
function TestCounterOrder() {
  const reversed = { ...BASE, counters: COUNTERS.slice().reverse() };
  reversed.before = BASE.before.map((e) => (e === null ? null : [e[0], ...e.slice(1).reverse()]));
  reversed.removed = BASE.removed.map((r) => [...r.slice(0, 3), ...r.slice(3).reverse()]);
  const m = ChangeModel(reversed, Tree(NOW));
  assert.strictEqual(m.before(2, 0), 6);
  assert.strictEqual(m.removedBelow(0)[2].before[0], 2);
  assert.throws(() => ChangeModel({ ...BASE, before: BASE.before.slice(1) }, Tree(NOW)), /6 nodes, the map 7/);
}

// So are the values before the counters: a base that puts them otherwise,
// or has one more, reads the same.
function TestLeadingFieldsByName() {
  const moved = { ...BASE, before_fields: ['later', 'changed'], removed_fields: ['directory', 'path', 'anchor'] };
  moved.before = BASE.before.map((e) => (e === null ? null : [7, ...e]));
  moved.removed = BASE.removed.map(([anchor, path, directory, ...counts]) => [directory, path, anchor, ...counts]);
  const m = ChangeModel(moved, Tree(NOW));
  assert.deepStrictEqual([m.status(3), m.status(4), m.status(5), m.before(2, 0)], ['same', 'added', 'changed', 6]);
  const below = m.removedBelow(0).map((p) => `${p.pathFrom}${p.directory ? '/' : ''} ${p.before[0]}`);
  assert.deepStrictEqual(below, ['lib/old/ 3', 'lib/old/x 3', 'gone 2']);
  assert.throws(() => ChangeModel({ ...BASE, removed_fields: ['anchor', 'path'] }, Tree(NOW)), /no directory/);
}

// Counts beyond a double's exact range come as text and are shown, and
// changed, as written.
function TestExactCounts() {
  const big = '9007199254740993'; // 2^53 + 1
  const tree = Tree([['.', -1, 2 ** 53 + 4]]);
  tree.valueText = () => '9,007,199,254,740,996'; // the tree model's exact text
  const m = ChangeModel({ ...BASE, before: [[1, big, 0, 0, 0, 0, 0, 0]], removed: [[0, 'old', 0, big, 0, 0, 0, 0, 0, 0]] }, tree);
  assert.strictEqual(m.beforeText(0, 0), '9,007,199,254,740,993');
  assert.strictEqual(m.changeTextOf(0, 0), '+3');
  const part = m.removedBelow(0)[0];
  assert.strictEqual(m.partBeforeText(part, 0), '9,007,199,254,740,993');
  assert.strictEqual(m.partChangeText(part, 0), '-9,007,199,254,740,993');
  assert.strictEqual(m.partChangeText(part, 1), '0');
}

TestStatusAndChange();
TestExactCounts();
TestRemoved();
TestView();
TestCounterOrder();
TestLeadingFieldsByName();
console.log('change_model_test.js: all passed');
