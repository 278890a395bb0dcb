// The map's layout, checked where it runs: in a JavaScript engine.
//   node src/map/layout_test.js
'use strict';
const assert = require('assert');
const { Squarify, SortedChildren, LayoutView } = require('./layout.js');

// Repeatable pseudo-random numbers (a linear congruential generator).
function Random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const relative = (a, b) => Math.abs(a - b) / Math.abs(b);

// The rectangles of `values` in (x, y, w, h): each inside it, of positive
// size, of an area proportional to its value (relative error under 1e-9),
// no two overlapping, and all together covering it.
function CheckTiling(what, values, x, y, w, h) {
  const r = Squarify(values, x, y, w, h);
  const total = values.reduce((a, b) => a + b, 0);
  const slack = 1e-9 * Math.max(w, h);
  let covered = 0;
  for (let k = 0; k < values.length; k++) {
    const [rx, ry, rw, rh] = r.subarray(4 * k, 4 * k + 4);
    assert.ok(rw > 0 && rh > 0, `${what}: rectangle ${k} has size ${rw} x ${rh}`);
    assert.ok(rx >= x - slack && ry >= y - slack && rx + rw <= x + w + slack && ry + rh <= y + h + slack,
      `${what}: rectangle ${k} (${rx}, ${ry}, ${rw}, ${rh}) leaves its parent`);
    const want = (values[k] / total) * w * h;
    assert.ok(relative(rw * rh, want) < 1e-9, `${what}: rectangle ${k} has area ${rw * rh}, not ${want}`);
    covered += rw * rh;
  }
  assert.ok(relative(covered, w * h) < 1e-9, `${what}: the rectangles cover ${covered} of ${w * h}`);
  for (let a = 0; a < values.length; a++) {
    for (let b = a + 1; b < values.length; b++) {
      const ox = Math.min(r[4 * a] + r[4 * a + 2], r[4 * b] + r[4 * b + 2]) - Math.max(r[4 * a], r[4 * b]);
      const oy = Math.min(r[4 * a + 1] + r[4 * a + 3], r[4 * b + 1] + r[4 * b + 3]) - Math.max(r[4 * a + 1], r[4 * b + 1]);
      assert.ok(ox <= slack || oy <= slack, `${what}: rectangles ${a} and ${b} overlap by ${ox} x ${oy}`);
    }
  }
  return r;
}

function Descending(values) {
  return values.slice().sort((a, b) => b - a);
}

function RandomValues(seed, n, spread) {
  const random = Random(seed);
  return Descending(Array.from({ length: n }, () => 1 + Math.floor(random() ** spread * 1e6)));
}

function TestSquarify() {
  const cases = [
    ['one value', [7], [0, 0, 300, 200]],
    ['two equal values', [5, 5], [0, 0, 300, 200]],
    ['the paper\'s example', [6, 6, 4, 3, 2, 2, 1], [0, 0, 6, 4]],
    ['a hundred equal values', Array(100).fill(1), [10, 20, 800, 600]],
    ['one value dwarfs the rest', [1e9, 3, 2, 1, 1], [0, 0, 1000, 700]],
    ['a tall rectangle', RandomValues(1, 200, 3), [0, 0, 90, 1400]],
    ['a wide rectangle', RandomValues(2, 200, 3), [5, 5, 1400, 90]],
    ['counters beyond 32 bits', [2 ** 52, 2 ** 50, 3 * 2 ** 40, 12345678901], [0, 0, 1280, 800]],
    ['values in sevens', Descending([7, 14, 21, 28, 35, 42, 49, 56, 63, 70]), [0.5, 0.25, 333.3, 177.7]],
  ];
  for (const [what, values, rect] of cases) CheckTiling(what, values, ...rect);

  // The paper's example is laid out in the rows 6 6 | 4 3 | 2 | 2 | 1, whose
  // worst aspect ratio is 25/9, the last one's; strips would give 16.
  const r = Squarify([6, 6, 4, 3, 2, 2, 1], 0, 0, 6, 4);
  let worst = 0;
  for (let k = 0; k < 7; k++) worst = Math.max(worst, r[4 * k + 2] / r[4 * k + 3], r[4 * k + 3] / r[4 * k + 2]);
  assert.ok(Math.abs(worst - 25 / 9) < 1e-12, `the paper's example: worst aspect ratio ${worst}`);
  assert.deepStrictEqual(Array.from(r.subarray(0, 8)), [0, 0, 3, 2, 0, 2, 3, 2]);

  assert.strictEqual(Squarify([], 0, 0, 10, 10).length, 0);
  assert.deepStrictEqual(Array.from(Squarify([1, 1], 0, 0, 0, 10)), [0, 0, 0, 0, 0, 0, 0, 0]);
}

// A tree as LayoutView sees it, built from nested arrays: a number is a
// module of that value, an array a directory.
function MakeTree(shape) {
  const values = [];
  const kids = [];
  const add = (node) => {
    const i = values.length;
    values.push(0);
    kids.push(Array.isArray(node) ? [] : null);
    if (Array.isArray(node)) {
      for (const child of node) {
        const k = add(child);
        kids[i].push(k);
        values[i] += values[k];
      }
    } else {
      values[i] = node;
    }
    return i;
  };
  add(shape);
  return {
    count: values.length,
    children: (d) => SortedChildren(kids[d], (i) => values[i]),
    value: (i) => values[i],
    isDirectory: (i) => kids[i] !== null,
    kids,
  };
}

// The same with chains of directories that hold one directory each drawn
// as one rectangle.
function MakeChainedTree(shape) {
  const tree = MakeTree(shape);
  tree.chainEnd = (d) => {
    while (tree.kids[d].length === 1 && tree.kids[tree.kids[d][0]] !== null) d = tree.kids[d][0];
    return d;
  };
  return tree;
}

// Depth first: each rectangle's parent is the one before it or one of that
// one's ancestors, and lies around it.
function CheckDepthFirst(what, drawn) {
  drawn.forEach((item, k) => {
    if (item.parent < 0) {
      assert.strictEqual(item.depth, 1, `${what}: rectangle ${k} at the top`);
      return;
    }
    let a = k - 1;
    while (a >= 0 && a !== item.parent) a = drawn[a].parent;
    assert.strictEqual(a, item.parent, `${what}: rectangle ${k} is not depth first`);
    const p = drawn[item.parent];
    assert.ok(p.open && item.x >= p.x && item.y >= p.y && item.x + item.w <= p.x + p.w + 1e-9 &&
      item.y + item.h <= p.y + p.h + 1e-9, `${what}: rectangle ${k} is not inside its parent`);
  });
}

function TestLayoutView() {
  const random = Random(7);
  const deep = (level) =>
    level === 0 ? Math.floor(random() * 50) : Array.from({ length: 3 + Math.floor(random() * 4) }, () => deep(level - 1));
  const shapes = [
    ['the worked example', [10, 15, [[5]], [24]]],
    ['modules of empty files and an empty directory', [0, 3, [0, 0], [2, 0, [1]], 0]],
    ['a random tree four levels deep', deep(4)],
  ];
  const options = { title: 15, pad: 2, minSide: 0, budget: Infinity };
  for (const [what, shape] of shapes) {
    const tree = MakeTree(shape);
    const drawn = LayoutView(tree, 0, 1200, 800, options);
    const byNode = new Map(drawn.map((item) => [item.node, item]));
    // Every node of a value above 0 is drawn, once, and nothing else.
    for (let i = 1; i < tree.count; i++) {
      assert.strictEqual(byNode.has(i), tree.value(i) > 0, `${what}: node ${i} of value ${tree.value(i)}`);
    }
    assert.strictEqual(byNode.size, drawn.length, `${what}: a node drawn twice`);
    // Inside each directory, its children tile the space below its title.
    const areas = [{ node: 0, x: 0, y: 0, w: 1200, h: 800 }].concat(
      drawn.filter((item) => tree.isDirectory(item.node)).map((item) => ({
        node: item.node, x: item.x + 2, y: item.y + 15, w: item.w - 4, h: item.h - 17,
      })));
    for (const area of areas) {
      const kids = tree.children(area.node);
      if (kids.length === 0) continue;
      const r = CheckTiling(`${what}, directory ${area.node}`, kids.map(tree.value), area.x, area.y, area.w, area.h);
      kids.forEach((k, j) => {
        const item = byNode.get(k);
        assert.deepStrictEqual([item.x, item.y, item.w, item.h], Array.from(r.subarray(4 * j, 4 * j + 4)), `${what}: node ${k}`);
      });
    }
    CheckDepthFirst(what, drawn);
    // Parents come before their children, so children are drawn on top.
    const order = new Map(drawn.map((item, k) => [item.node, k]));
    for (let d = 0; d < tree.count; d++) {
      if (!tree.isDirectory(d) || !order.has(d)) continue;
      for (const k of tree.children(d)) assert.ok(order.get(k) > order.get(d), `${what}: child ${k} before ${d}`);
    }
  }

  // The bounds that keep a big tree quick: nothing narrower than minSide,
  // at most `budget` rectangles, the shallow levels first.
  const big = MakeTree(Array.from({ length: 40 }, () => deep(4)));
  const all = LayoutView(big, 0, 1200, 800, { minSide: 0, budget: Infinity });
  const small = LayoutView(big, 0, 1200, 800, { minSide: 4, budget: 2000 });
  assert.ok(all.length > 2000, `the big tree draws ${all.length}`);
  assert.ok(small.length <= 2000, `the budget of 2000 draws ${small.length}`);
  for (const item of small) assert.ok(item.w >= 4 && item.h >= 4, `node ${item.node}: ${item.w} x ${item.h}`);
  const smallNodes = new Set(small.map((item) => item.node));
  for (const item of all) {
    if (item.depth === 1 && item.w >= 4 && item.h >= 4) {
      assert.ok(smallNodes.has(item.node), `the top level's node ${item.node} is drawn`);
    }
  }

  CheckDepthFirst('the big tree', small);

  // A chain of directories holding one directory each is one rectangle,
  // named by its last directory, with that one's children inside it; a
  // directory holding a directory and a module is no chain.
  {
    // 0: [1: 5, 2: [3: [4: [5: 3, 6: 4]]], 7: [8: [9: 2], 10: 1]]
    const tree = MakeChainedTree([5, [[[3, 4]]], [[2], 1]]);
    const drawn = LayoutView(tree, 0, 800, 600, { minSide: 0 });
    const shown = drawn.map((item) => [item.head, item.node, item.parent]);
    // Largest first: 2 (7, the chain 2-3-4), 1 (5), 7 (3); inside 4: 6, 5.
    assert.deepStrictEqual(shown, [
      [2, 4, -1], [6, 6, 0], [5, 5, 0], [1, 1, -1], [7, 7, -1], [8, 8, 4], [9, 9, 5], [10, 10, 4],
    ]);
    CheckDepthFirst('a chain', drawn);
    // Inside a chain the view starts at its end: the same children.
    assert.deepStrictEqual(LayoutView(tree, 4, 800, 600, { minSide: 0 }).map((item) => item.node), [6, 5]);
  }

  // A view where nothing has a value draws nothing.
  assert.deepStrictEqual(LayoutView(MakeTree([0, [0]]), 0, 800, 600), []);
}

TestSquarify();
TestLayoutView();
console.log('layout_test.js: all passed');
