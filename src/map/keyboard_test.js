// The map's keyboard, checked in node.
//   node src/map/keyboard_test.js
'use strict';
const assert = require('assert');
const { NextRectangle } = require('./keyboard.js');
const { LayoutView } = require('./layout.js');

// Top level: a (left half), b and c (right half, one above the other); d
// and e side by side inside a, f alone inside b.
//   +-----+--b--+
//   | d e |  f  |
//   |  a  +--c--+
//   +-----+-----+
const ITEMS = [
  { name: 'a', x: 0, y: 0, w: 50, h: 100, parent: -1 },
  { name: 'd', x: 2, y: 15, w: 30, h: 83, parent: 0 },
  { name: 'e', x: 32, y: 15, w: 16, h: 83, parent: 0 },
  { name: 'b', x: 50, y: 0, w: 50, h: 60, parent: -1 },
  { name: 'f', x: 52, y: 15, w: 46, h: 43, parent: 3 },
  { name: 'c', x: 50, y: 60, w: 50, h: 40, parent: -1 },
];

function TestMoves() {
  const at = (name) => ITEMS.findIndex((item) => item.name === name);
  const cases = [
    // from, key, to
    ['a', 'ArrowRight', 'b'], // b and c both touch a: b's middle is nearer a's
    ['b', 'ArrowLeft', 'a'],
    ['c', 'ArrowLeft', 'a'],
    ['b', 'ArrowDown', 'c'],
    ['c', 'ArrowUp', 'b'],
    ['a', 'ArrowLeft', 'a'], // nothing to the left: stays
    ['b', 'ArrowRight', 'b'],
    ['d', 'ArrowRight', 'e'], // inside a, never out of it
    ['e', 'ArrowRight', 'e'],
    ['e', 'ArrowLeft', 'd'],
    ['f', 'ArrowDown', 'f'], // alone in b
    ['e', 'Home', 'd'],
    ['d', 'End', 'e'],
    ['c', 'Home', 'a'],
    ['a', 'End', 'c'],
    ['a', 'Enter', 'a'],
  ];
  for (const [from, key, to] of cases) {
    assert.strictEqual(ITEMS[NextRectangle(ITEMS, at(from), key)].name, to, `${key} from ${from}`);
  }
  assert.strictEqual(NextRectangle(ITEMS, 9, 'ArrowRight'), 9, 'from no rectangle');
}

// On a real layout every sibling is reached from the first by the arrows,
// and a move right then left comes back to a rectangle to the left again.
function TestLayout() {
  const sizes = [40, 30, 20, 10, 8, 6, 5, 4, 3, 2];
  const tree = {
    children: (d) => (d === 0 ? sizes.map((_, k) => k + 1) : []),
    value: (i) => sizes[i - 1],
    isDirectory: (i) => i === 0,
  };
  const items = LayoutView(tree, 0, 800, 500);
  assert.strictEqual(items.length, sizes.length);
  const seen = new Set([0]);
  const todo = [0];
  while (todo.length > 0) {
    const k = todo.pop();
    for (const key of ['ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown']) {
      const next = NextRectangle(items, k, key);
      if (!seen.has(next)) {
        seen.add(next);
        todo.push(next);
      }
    }
  }
  assert.strictEqual(seen.size, items.length, 'every rectangle reached');
  items.forEach((item, k) => {
    const right = NextRectangle(items, k, 'ArrowRight');
    if (right !== k) assert.ok(items[right].x >= item.x + item.w - 0.5, `ArrowRight from ${k} goes right`);
  });
}

TestMoves();
TestLayout();
console.log('keyboard: all passed');
