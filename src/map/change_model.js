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
  const removed = base.removed.map((entry) => {
    const [anchor, path, directory] = [entry[anchorAt], entry[pathAt], entry[directoryAt]];
    const values = new Float64Array(C);
    const texts = new Array(C);
    entry.slice(removedCounts).forEach((v, k) => {
      values[order[k]] = Number(v);
      texts[order[k]] = String(v);
    });
    return { anchor, path: path.split('/').join(separator), directory: directory === 1, before: values, texts };
  });

  const status = (i) => (added[i] ? 'added' : changed[i] ? 'changed' : 'same');
  const beforeOf = (i, c) => before[i * C + c];
  // A part that is not there is 0 of everything.
  const changeOf = (i, c) => tree.value(i, c) - (added[i] ? 0 : before[i * C + c]);

  // How much a part grew or shrank by counter `c`, as the base-2 logarithm
  // of after over before: 1 is twice as much, -1 half as much. Infinity
  // for a part that was nothing before and is something now.
  function growth(i, c) {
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
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { ChangeModel };
}
