// The map's layout: squarified treemaps (Bruls, Huizing and van Wijk, 2000)
// nested by directory, and the choice of what is drawn. Plain functions of
// numbers, so the page draws what they return and the tests check it.
'use strict';

// The worst aspect ratio of a row of rectangles whose values run from `max`
// down to `min` and add up to `sum`, laid along a side of length `side`, where
// one unit of value covers `scale` square pixels.
function WorstRatio(max, min, sum, side, scale) {
  const area = sum * scale;
  const side2 = side * side;
  return Math.max((side2 * max * scale) / (area * area), (area * area) / (side2 * min * scale));
}

// Lays out `values` (positive, largest first) in the rectangle (x, y, w, h),
// each rectangle's area proportional to its value, together tiling the whole
// rectangle. Returns x, y, w, h for each value, in order, in one array.
//
// Every size is computed from the values, never as the difference of two
// positions: after a large rectangle the space left can be a millionth of a
// pixel, and a difference would lose most of its digits.
function Squarify(values, x, y, w, h) {
  const n = values.length;
  const out = new Float64Array(4 * n);
  if (n === 0 || !(w > 0) || !(h > 0)) return out;
  let remaining = 0;
  for (let i = 0; i < n; i++) remaining += values[i];
  const scale = (w * h) / remaining; // square pixels per unit of value
  let i = 0;
  while (i < n) {
    // One row along the shorter side, grown while its worst aspect ratio
    // does not get worse.
    const vertical = w >= h;
    const side = vertical ? h : w;
    let sum = values[i];
    let worst = WorstRatio(values[i], values[i], sum, side, scale);
    let j = i + 1;
    while (j < n) {
      const next = WorstRatio(values[i], values[j], sum + values[j], side, scale);
      if (next > worst) break;
      worst = next;
      sum += values[j];
      j++;
    }
    const thickness = j === n ? (vertical ? w : h) : (sum * scale) / side;
    let at = vertical ? y : x;
    for (let k = i; k < j; k++) {
      const length = (values[k] / sum) * side;
      if (vertical) {
        out[4 * k] = x;
        out[4 * k + 1] = at;
        out[4 * k + 2] = thickness;
        out[4 * k + 3] = length;
      } else {
        out[4 * k] = at;
        out[4 * k + 1] = y;
        out[4 * k + 2] = length;
        out[4 * k + 3] = thickness;
      }
      at += length;
    }
    remaining -= sum;
    if (vertical) {
      x += thickness;
      w = (remaining * scale) / h;
    } else {
      y += thickness;
      h = (remaining * scale) / w;
    }
    i = j;
  }
  return out;
}

// The children worth drawing, largest first: those of `value` above 0 (a
// module of empty files covers no area). Equal values keep their order.
function SortedChildren(kids, value) {
  const list = [];
  for (const k of kids) if (value(k) > 0) list.push(k);
  return list.sort((a, b) => value(b) - value(a) || a - b);
}

// How a view is drawn: a directory shows its children inside a frame of
// `pad` pixels with a title strip of `title` pixels, if the space left is at
// least `minSide` both ways; nothing is drawn that is narrower than
// `minSide`; and at most `budget` rectangles are drawn, the shallow ones first,
// so that a tree of any size draws in the same time. (On the Linux tree at
// 1400 x 1000 pixels these draw about 2,500 rectangles: each costs the
// browser about as much to lay out and paint as the script spends on all.)
const DefaultViewOptions = { title: 15, pad: 2, minSide: 6, budget: 4000, maxDepth: 64 };

// Lays out the view of directory `top` in a `width` x `height` map.
// `tree.children(d)`: the children of directory d whose value is above 0,
// largest first; `tree.value(i)`; `tree.isDirectory(i)`; optionally
// `tree.chainEnd(d)`: the last of the directories from d on that each hold
// just one directory, drawn as one rectangle with d (as file explorers
// compact such chains).
//
// Returns the rectangles to draw depth first (each directory followed by
// what is drawn inside it, largest first), each as
// { node, head, x, y, w, h, depth, open, parent }: node is the directory or
// module drawn, head the first directory of its chain (node itself when
// there is no chain), open whether children are drawn inside it, parent the
// index of the rectangle it is drawn in (-1 at the top).
function LayoutView(tree, top, width, height, options) {
  const o = Object.assign({}, DefaultViewOptions, options || {});
  const chainEnd = tree.chainEnd || ((d) => d);
  const drawn = [];
  const inside = new Map(); // rectangle -> the rectangles drawn in it
  const tops = [];
  // Breadth first, so that when the budget runs out the levels nearest the
  // top are the ones drawn.
  let queue = [{ dir: top, x: 0, y: 0, w: width, h: height, depth: 0, item: null }];
  while (queue.length > 0) {
    const next = [];
    for (const area of queue) {
      const kids = tree.children(area.dir);
      if (kids.length === 0 || drawn.length + kids.length > o.budget) continue;
      const values = kids.map((k) => tree.value(k));
      const rects = Squarify(values, area.x, area.y, area.w, area.h);
      for (let k = 0; k < kids.length; k++) {
        const x = rects[4 * k];
        const y = rects[4 * k + 1];
        const w = rects[4 * k + 2];
        const h = rects[4 * k + 3];
        if (w < o.minSide || h < o.minSide) continue;
        const dir = tree.isDirectory(kids[k]);
        const node = dir ? chainEnd(kids[k]) : kids[k];
        const item = { node, head: kids[k], x, y, w, h, depth: area.depth + 1, open: false, parent: -1 };
        drawn.push(item);
        if (area.item) {
          area.item.open = true;
          inside.get(area.item).push(item);
        } else {
          tops.push(item);
        }
        if (!dir) continue;
        inside.set(item, []);
        const inner = { x: x + o.pad, y: y + o.title, w: w - 2 * o.pad, h: h - o.title - o.pad };
        if (item.depth < o.maxDepth && inner.w >= o.minSide && inner.h >= o.minSide) {
          next.push(Object.assign(inner, { dir: node, depth: item.depth, item }));
        }
      }
    }
    queue = next;
  }
  // Depth first, so that each rectangle is followed by those inside it: the
  // order the keyboard goes through them and the order they are painted in.
  const order = [];
  const stack = tops.map((item) => [item, -1]).reverse();
  while (stack.length > 0) {
    const [item, parent] = stack.pop();
    item.parent = parent;
    const at = order.length;
    order.push(item);
    const kids = inside.get(item);
    if (kids) for (let k = kids.length - 1; k >= 0; k--) stack.push([kids[k], at]);
  }
  return order;
}

if (typeof module === 'object' && module.exports) {
  module.exports = { Squarify, WorstRatio, SortedChildren, LayoutView, DefaultViewOptions };
}
