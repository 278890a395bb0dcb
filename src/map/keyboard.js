// The keyboard on a map of nested rectangles: the arrows move among the
// rectangles beside the focused one (those drawn in the same one), by their
// place on the screen. No DOM here, so that node runs it as the browser
// does (keyboard_test.js).
'use strict';

// `items`: the rectangles drawn, each { x, y, w, h, parent } with parent the
// index of the rectangle it is drawn in (-1 at the top), as LayoutView gives
// them. Returns the index `key` moves to from `at`, or `at` itself when
// there is nowhere to go: ArrowRight the nearest sibling to the right
// (ArrowLeft, ArrowUp, ArrowDown likewise), Home and End the first and the
// last sibling (the largest and the smallest).
function NextRectangle(items, at, key) {
  const from = items[at];
  if (!from) return at;
  const siblings = [];
  items.forEach((item, k) => {
    if (item.parent === from.parent) siblings.push(k);
  });
  if (key === 'Home') return siblings[0];
  if (key === 'End') return siblings[siblings.length - 1];
  const axes = {
    ArrowRight: ['x', 'w', 1],
    ArrowLeft: ['x', 'w', -1],
    ArrowDown: ['y', 'h', 1],
    ArrowUp: ['y', 'h', -1],
  }[key];
  if (!axes) return at;
  const [pos, size, sign] = axes;
  const [across, acrossSize] = pos === 'x' ? ['y', 'h'] : ['x', 'w'];
  // Siblings tile their parent, so a neighbour's edge meets this one's
  // give or take the rounding of the layout.
  const EPS = 0.5;
  let best = at;
  let bestScore = Infinity;
  let bestOffset = Infinity;
  for (const k of siblings) {
    const item = items[k];
    // How far beyond the edge on that side it begins.
    const gap = sign > 0 ? item[pos] - (from[pos] + from[size]) : from[pos] - (item[pos] + item[size]);
    if (k === at || gap < -EPS) continue;
    // How far it lies off the line of the move, 0 where the two overlap.
    const off = Math.max(0, item[across] - (from[across] + from[acrossSize]), from[across] - (item[across] + item[acrossSize]));
    const score = Math.max(gap, 0) + 2 * off;
    const offset = Math.abs(item[across] + item[acrossSize] / 2 - (from[across] + from[acrossSize] / 2));
    if (score < bestScore - 1e-9 || (Math.abs(score - bestScore) <= 1e-9 && offset < bestOffset)) {
      best = k;
      bestScore = score;
      bestOffset = offset;
    }
  }
  return best;
}

if (typeof module === 'object' && module.exports) {
  module.exports = { NextRectangle };
}
