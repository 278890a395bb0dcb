// What changed against an old report, for a page drawn with --base: each
// node's counters in the old report, its change, and the parts only the old
// report has. No DOM here, so that node runs it as the browser does
// (change_model_test.js).
/* global BigInt */
'use strict';

// `base`: the "base" object of the page's data; `tree`: its TreeModel.
function ChangeModel(base, tree) {
  const count = tree.count;
  const C = tree.counters.length;
  // The place of each of base's counters among the tree's.
  const order = base.counters.map((name) => tree.counterIndex(name));
  if (order.length !== C) throw new Error(`the page's base has ${order.length} counters, not ${C}`);
  if (base.before.length !== count) {
    throw new Error(`the page's base has ${base.before.length} nodes, the map ${count}`);
  }

  // Each entry's values before its counters, found by the names the base
  // gives them.
  const at = (fields, name) => {
    const i = fields.indexOf(name);
    if (i < 0) throw new Error(`the page's base has no ${name}`);
    return i;
  };
  const changedAt = at(base.before_fields, 'changed');
  const beforeCounts = base.before_fields.length;
  const [anchorAt, pathAt, directoryAt] = ['anchor', 'path', 'directory'].map((name) => at(base.removed_fields, name));
  const removedCounts = base.removed_fields.length;

  const before = new Float64Array(count * C);
  const added = new Uint8Array(count);
  const changed = new Uint8Array(count);
  // A count too large for a double to hold exactly comes as its decimal
  // text: kept by its place in `before`, so the page shows it as written.
  const exact = new Map();
  base.before.forEach((entry, i) => {
    if (entry === null) {
      added[i] = 1;
      before.fill(NaN, i * C, (i + 1) * C);
      return;
    }
    changed[i] = entry[changedAt];
    for (let k = 0; k < C; k++) {
      const v = entry[beforeCounts + k];
      if (typeof v === 'string') exact.set(i * C + order[k], v);
      before[i * C + order[k]] = Number(v);
    }
  });

  // Each node's subtree ends where the next node not below it begins: the
  // nodes come depth first.
  const end = new Int32Array(count);
  for (let i = 0; i < count; i++) end[i] = i + 1;
  for (let i = count - 1; i > 0; i--) {
    const p = tree.parent[i];
    if (end[i] > end[p]) end[p] = end[i];
  }

  const separator = tree.separator;
  // Each removed part is also a node of the map's view, numbered from
  // `count` on and drawn where it was: in the removed directory above it,
  // or in its anchor, the nearest directory the new report has.
  const removedDirs = new Map(); // anchor and path of a removed directory -> its part
  const removedKids = new Map(); // a directory of the new report -> the removed parts in it
  const removed = base.removed.map((entry, k) => {
    const [anchor, path, directory] = [entry[anchorAt], entry[pathAt], entry[directoryAt]];
    const values = new Float64Array(C);
    const texts = new Array(C);
    entry.slice(removedCounts).forEach((v, j) => {
      values[order[j]] = Number(v);
      texts[order[j]] = String(v);
    });
    const cut = path.lastIndexOf('/');
    const part = {
      id: count + k, anchor, path: path.split('/').join(separator), name: path.slice(cut + 1),
      directory: directory === 1, before: values, texts, kids: [],
    };
    // The walk lists a directory before what is in it.
    const up = cut < 0 ? undefined : removedDirs.get(`${anchor}/${path.slice(0, cut)}`);
    if (up) {
      up.kids.push(part.id);
    } else {
      if (!removedKids.has(anchor)) removedKids.set(anchor, []);
      removedKids.get(anchor).push(part.id);
    }
    if (part.directory) removedDirs.set(`${anchor}/${path}`, part);
    return part;
  });
  // What the removed parts in each directory of the new report held, at
  // any depth, counter by counter.
  const removedSum = new Float64Array(count * C);
  for (const [anchor, ids] of removedKids) {
    for (const id of ids) for (let c = 0; c < C; c++) removedSum[anchor * C + c] += removed[id - count].before[c];
  }
  for (let i = count - 1; i > 0; i--) {
    const p = tree.parent[i];
    for (let c = 0; c < C; c++) removedSum[p * C + c] += removedSum[i * C + c];
  }

  const status = (i) => (i >= count ? 'removed' : added[i] ? 'added' : changed[i] ? 'changed' : 'same');
  const beforeOf = (i, c) => before[i * C + c];
  // A part that is not there is 0 of everything.
  const changeOf = (i, c) => tree.value(i, c) - (added[i] ? 0 : before[i * C + c]);

  // How much a part grew or shrank by counter `c`, as the base-2 logarithm
  // of after over before: 1 is twice as much, -1 half as much. Infinity
  // for a part that was nothing before and is something now.
  function growth(i, c) {
    if (i >= count) return -Infinity;
    const was = added[i] ? 0 : before[i * C + c];
    const now = tree.value(i, c);
    if (was === now) return 0;
    if (was === 0) return Infinity;
    if (now === 0) return -Infinity;
    return Math.log2(now / was);
  }

  // The parts only the old report has below directory `d` (at any depth):
  // their path from `d` is that of their nearest directory the new report
  // has, then their own.
  function removedBelow(d) {
    const found = [];
    for (const part of removed) {
      if (part.anchor < d || part.anchor >= end[d]) continue;
      const above = part.anchor === d ? '' : tree.relativePath(part.anchor, d) + separator;
      found.push({ ...part, pathFrom: above + part.path });
    }
    return found;
  }

  // A signed change as the page shows it: "+1,234", "-17", "0" (never
  // "-0", which a removed part's nothing would give).
  const numberFormat = new Intl.NumberFormat('en-US');
  const changeText = (v) => (v === 0 ? '0' : (v > 0 ? '+' : '') + numberFormat.format(v));
  const grouped = (digits) => digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  const big = (v) => Math.abs(v) > Number.MAX_SAFE_INTEGER;
  // The change of a count beyond a double's exact range, worked out on the
  // counts as written.
  const exactChange = (now, was) => {
    const d = BigInt(now) - BigInt(was);
    const sign = d > BigInt(0) ? '+' : '';
    return d === BigInt(0) ? '0' : sign + grouped(d.toString());
  };
  const beforeText = (i, c) => {
    if (added[i]) return '';
    const text = exact.get(i * C + c);
    return text !== undefined ? grouped(text) : numberFormat.format(before[i * C + c]);
  };
  function changeTextOf(i, c) {
    const now = tree.value(i, c);
    const was = added[i] ? 0 : before[i * C + c];
    if (!big(now) && !big(was)) return changeText(now - was);
    const nowText = tree.valueText(i, c).replace(/,/g, '');
    const wasText = exact.get(i * C + c);
    return exactChange(nowText, added[i] ? '0' : wasText !== undefined ? wasText : String(was));
  }

  // The map's view of both reports: the new report's nodes and the removed
  // parts (numbered from `count`), each as large as it is now or, removed,
  // as it was, so that a directory covers its removed parts too. Read by the
  // layout and the views in place of the tree model's own.
  const partOf = (i) => removed[i - count];
  const hasRemoved = (d) => removedKids.has(d);
  const nodes = {
    isRemoved: (i) => i >= count,
    partOf,
    childrenOf(d) {
      if (d >= count) return partOf(d).kids;
      const kids = tree.childrenOf(d);
      const gone = removedKids.get(d);
      return gone ? Array.from(kids).concat(gone) : kids;
    },
    value: (i, c) => (i >= count ? partOf(i).before[c] : tree.value(i, c) + removedSum[i * C + c]),
    isDirectory: (i) => (i >= count ? partOf(i).directory : tree.isDirectory(i)),
    // Directories drawn as one: only where neither lost anything.
    chainEnd(d) {
      let n = d;
      while (n < count && !hasRemoved(n) && tree.kidCount(n) === 1 && tree.isDirectory(tree.childrenOf(n)[0])) {
        n = tree.childrenOf(n)[0];
      }
      return n;
    },
    upOf(d) {
      let p = d > 0 ? tree.parent[d] : 0;
      while (p > 0 && tree.kidCount(p) === 1 && !hasRemoved(p)) p = tree.parent[p];
      return p;
    },
    // The directory of the new report a node is in, or is, for a removed
    // part its anchor.
    homeOf: (i) => (i >= count ? partOf(i).anchor : i),
    pathOf: (i) => (i >= count ? tree.pathOf(partOf(i).anchor) + separator + partOf(i).path : tree.pathOf(i)),
    shownName: (i) => (i >= count ? partOf(i).name : tree.shownName(i)),
  };

  return {
    source: base.source,
    root: base.root,
    status,
    before: beforeOf,
    beforeText,
    change: changeOf,
    changeText,
    changeTextOf,
    partBeforeText: (part, c) => grouped(part.texts[c]),
    partChangeText: (part, c) => exactChange('0', part.texts[c]),
    growth,
    removed,
    removedBelow,
    nodes,
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { ChangeModel };
}
