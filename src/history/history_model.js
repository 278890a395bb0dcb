// The history the page shows, decoded from the data brindle-history writes
// into it: the commits, the union tree of every directory and module that
// ever had a row, and each node's counters over the commits as runs of
// unchanged values. From it, the tree at one commit in the form the map's
// TreeModel reads, and the change between two commits in the form its
// ChangeModel reads, so that the map draws a commit as brindle-map draws a
// report. No DOM here, so that node runs it as the browser does
// (history_model_test.js).
/* eslint-env browser, commonjs */
'use strict';

// The bytes of a base64 text and a reader of the variable-length integers
// packed in them: seven bits a byte, low bits first, the high bit set on
// all but the last byte. Numbers beyond 2^31 are added up without bit
// operations, which would cut them to 32 bits.
function VarintReader(base64) {
  const bytes = atob(base64);
  let at = 0;
  function next() {
    let value = 0;
    let scale = 1;
    for (;;) {
      if (at >= bytes.length) throw new Error("the page's history data ends inside a number");
      const b = bytes.charCodeAt(at++);
      value += (b & 127) * scale;
      if (b < 128) return value;
      scale *= 128;
    }
  }
  const signed = () => {
    const v = next();
    return v % 2 === 1 ? -(v + 1) / 2 : v / 2;
  };
  return { next, signed, done: () => at === bytes.length, size: bytes.length };
}

function HistoryModel(data) {
  if (data.format !== 'brindle-history-page') throw new Error(`the page's data is not a history (${data.format})`);
  const counters = data.counters.map(([name, label]) => ({ name, label, kind: 'counter' }));
  const ratios = data.ratios.map(([name, label, about, numerator, denominator]) => ({
    name, label, about, kind: 'ratio', numerator, denominator,
  }));
  const C = counters.length;
  const counterIndex = (name) => {
    const c = counters.findIndex((f) => f.name === name);
    if (c < 0) throw new Error(`the page's data has no counter "${name}"`);
    return c;
  };
  const ratioParts = ratios.map((r) => [counterIndex(r.numerator), counterIndex(r.denominator)]);

  const commits = data.commits;
  const commitCount = commits.id.length;
  const missing = new Map(commits.missing.map(([i, ...paths]) => [i, paths]));

  // The union tree, depth first: names and numbers of children as the map's
  // data has them.
  const flat = data.nodes;
  const count = flat.length / 2;
  const names = new Array(count);
  const kidCount = new Int32Array(count);
  const parent = new Int32Array(count);
  const subtreeEnd = new Int32Array(count);
  const kids = [];
  for (let i = 0; i < count; i++) {
    names[i] = flat[2 * i];
    kidCount[i] = flat[2 * i + 1];
    kids.push([]);
  }
  (function link() {
    const open = [];
    parent[0] = -1;
    for (let i = 0; i < count; i++) {
      while (open.length > 0 && kids[open[open.length - 1]].length === kidCount[open[open.length - 1]]) {
        subtreeEnd[open.pop()] = i;
      }
      if (i > 0) {
        if (open.length === 0) throw new Error(`the page's history has a node ${i} outside the root`);
        const p = open[open.length - 1];
        parent[i] = p;
        kids[p].push(i);
      }
      if (kidCount[i] > 0) open.push(i);
      else subtreeEnd[i] = i + 1;
    }
    while (open.length > 0) subtreeEnd[open.pop()] = count;
  })();

  // Each node's distinct counters (its versions), and its runs: the commit
  // each begins at and its version, -1 where the node is absent.
  const versionStart = new Int32Array(count + 1);
  const runStart = new Int32Array(count + 1);
  const versions = VarintReader(data.versions);
  const runs = VarintReader(data.runs);
  // Room for as many as the bytes could hold, each number at least a byte:
  // a version is C numbers, a run two.
  let values = new Float64Array(versions.size);
  let runFrom = new Int32Array(runs.size >> 1);
  let runVersion = new Int32Array(runs.size >> 1);
  (function decode() {
    let nVersions = 0;
    let nRuns = 0;
    const last = new Float64Array(C);
    for (let i = 0; i < count; i++) {
      versionStart[i] = nVersions;
      const n = versions.next();
      if (n * C > values.length - nVersions * C) throw new Error(`the page's history has too many versions at node ${i}`);
      last.fill(0);
      for (let v = 0; v < n; v++) {
        for (let c = 0; c < C; c++) {
          last[c] += versions.signed();
          values[(nVersions + v) * C + c] = last[c];
        }
      }
      nVersions += n;
      runStart[i] = nRuns;
      const r = runs.next();
      if (r > runFrom.length - nRuns) throw new Error(`the page's history has too many runs at node ${i}`);
      let from = 0;
      for (let k = 0; k < r; k++) {
        from += runs.next();
        const v = runs.next();
        if (v > n) throw new Error(`the page's history names version ${v} of node ${i}, which has ${n}`);
        runFrom[nRuns] = from;
        runVersion[nRuns++] = v === 0 ? -1 : versionStart[i] + v - 1;
      }
    }
    versionStart[count] = nVersions;
    runStart[count] = nRuns;
    if (!versions.done() || !runs.done()) throw new Error("the page's history data has more than its nodes");
    values = values.subarray(0, nVersions * C);
    runFrom = runFrom.subarray(0, nRuns);
    runVersion = runVersion.subarray(0, nRuns);
  })();

  // The version node `i` has at commit `k` (-1: absent): the last run that
  // begins at or before it.
  function versionAt(i, k) {
    let lo = runStart[i];
    let hi = runStart[i + 1] - 1;
    if (hi < lo || runFrom[lo] > k) return -1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (runFrom[mid] <= k) lo = mid;
      else hi = mid - 1;
    }
    return runVersion[lo];
  }
  // Counter `c` of node `i` at each of the commits `ks` into `out`, 0 where
  // it is absent: one pass over its runs while `ks` ascend, as a chart's do.
  function valuesAt(i, ks, c, out) {
    const end = runStart[i + 1];
    let r = runStart[i];
    for (let j = 0; j < ks.length; j++) {
      const k = ks[j];
      if (j > 0 && k < ks[j - 1]) r = runStart[i];
      while (r + 1 < end && runFrom[r + 1] <= k) r++;
      const v = r < end && runFrom[r] <= k ? runVersion[r] : -1;
      out[j] = v < 0 ? 0 : values[v * C + c];
    }
    return out;
  }
  const present = (i, k) => versionAt(i, k) >= 0;
  // Counter `c` of node `i` at commit `k`, 0 where the node is absent.
  const valueAt = (i, k, c) => {
    const v = versionAt(i, k);
    return v < 0 ? 0 : values[v * C + c];
  };
  // Counter `num` over counter `den` at commit `k`, NaN where `den` is 0.
  const ratioAt = (i, k, num, den) => {
    const d = valueAt(i, k, den);
    return d === 0 ? NaN : valueAt(i, k, num) / d;
  };

  const separator = data.separator;
  const root = data.root;
  function pathOf(i) {
    const chain = [];
    for (let n = i; n > 0; n = parent[n]) chain.push(names[n]);
    return [root].concat(chain.reverse()).join(separator);
  }
  // The directory `names` lead to from the root, as far as they are found.
  function walk(parts) {
    let d = 0;
    let found = 0;
    for (const name of parts) {
      const next = kids[d].find((k) => kidCount[k] >= 0 && names[k] === name);
      if (next === undefined) break;
      d = next;
      found++;
    }
    return { d, whole: found === parts.length };
  }
  const isDirectory = (i) => kidCount[i] >= 0;

  // The fields of the map's data, in the order mapData writes each node.
  const fields = [
    { name: 'name', kind: 'name' },
    { name: 'children', kind: 'children' },
    { name: 'members', kind: 'members', label: 'Members' },
  ]
    .concat(counters.map(({ name, label }) => ({ name, kind: 'counter', label })))
    .concat(ratios.map(({ name, label, about, numerator, denominator }) => ({
      name, kind: 'ratio', label, about, numerator, denominator,
    })));

  // The tree at commit `k` as the data of brindle-map's page: the nodes
  // present there, depth first. `ids[j]` is the union node of the map's
  // node j, `place[i]` the map's node of union node i (-1: absent).
  function mapData(k) {
    const ids = [];
    const place = new Int32Array(count).fill(-1);
    for (let i = 0; i < count; i++) {
      if (i === 0 || present(i, k)) {
        place[i] = ids.length;
        ids.push(i);
      } else {
        i = subtreeEnd[i] - 1; // nothing below an absent node is there
      }
    }
    // Members as brindle counts them: a module is one, a directory the
    // modules below it.
    const members = new Float64Array(ids.length);
    const shownKids = new Int32Array(ids.length);
    for (let j = ids.length - 1; j >= 0; j--) {
      const i = ids[j];
      if (!isDirectory(i)) members[j] = 1;
      if (j > 0) {
        const p = place[parent[i]];
        members[p] += members[j];
        shownKids[p]++;
      }
    }
    const nodes = [];
    ids.forEach((i, j) => {
      const v = versionAt(i, k);
      nodes.push(names[i], isDirectory(i) ? shownKids[j] : -1, members[j]);
      for (let c = 0; c < C; c++) nodes.push(v < 0 ? 0 : values[v * C + c]);
      for (const [num, den] of ratioParts) {
        const r = v < 0 ? NaN : ratioAt(i, k, num, den);
        nodes.push(Number.isNaN(r) ? null : r);
      }
    });
    const directories = ids.filter((i) => isDirectory(i)).length;
    return {
      data: { root, separator, scanned: directories, source: shortId(k), home: data.title, fields, nodes },
      ids,
      place,
    };
  }

  // The change from commit `was` to the tree `now` (mapData's result) as the
  // "base" of brindle-map's page: each node's counters at `was` (null where
  // it was absent, with 1 first where they differ), and the parts only `was`
  // has, each under the nearest directory `now` has.
  function baseData(was, now) {
    const before = now.ids.map((i) => {
      const v = versionAt(i, was);
      if (v < 0) return null;
      const old = Array.from(values.subarray(v * C, (v + 1) * C));
      const same = versionAt(i, now.k) === v || old.every((x, c) => x === valueAt(i, now.k, c));
      return [same ? 0 : 1].concat(old);
    });
    const removed = [];
    for (let i = 1; i < count; i++) {
      if (now.place[i] >= 0) continue;
      if (!present(i, was)) {
        i = subtreeEnd[i] - 1;
        continue;
      }
      let anchor = parent[i];
      while (now.place[anchor] < 0) anchor = parent[anchor];
      const chain = [];
      for (let n = i; n !== anchor; n = parent[n]) chain.push(names[n]);
      const v = versionAt(i, was);
      removed.push([now.place[anchor], chain.reverse().join('/'), isDirectory(i) ? 1 : 0]
        .concat(Array.from(values.subarray(v * C, (v + 1) * C))));
    }
    return {
      source: shortId(was),
      root,
      counters: counters.map((f) => f.name),
      // What each entry holds before its counters.
      before_fields: ['changed'],
      removed_fields: ['anchor', 'path', 'directory'],
      before,
      removed,
    };
  }

  const shortId = (k) => commits.id[k].slice(0, 12);
  // The commit an address names by the start of its id, -1 if none or more
  // than one.
  function commitOf(prefix) {
    const text = String(prefix).toLowerCase();
    if (!/^[0-9a-f]{4,40}$/.test(text)) return -1;
    let found = -1;
    for (let k = 0; k < commitCount; k++) {
      if (commits.id[k].startsWith(text)) {
        if (found >= 0) return -1;
        found = k;
      }
    }
    return found;
  }

  // The commits the chart follows: the first parents from the last commit
  // back, oldest first. A history of many branches draws as the line its
  // newest commit grew along, not as a zigzag between branches.
  function mainline() {
    const line = [];
    const seen = new Uint8Array(commitCount);
    for (let k = commitCount - 1; k >= 0 && !seen[k]; k = commits.parents[k].length > 0 ? commits.parents[k][0] : -1) {
      seen[k] = 1;
      line.push(k);
    }
    return line.reverse();
  }

  return {
    title: data.title,
    root,
    separator,
    counters,
    ratios,
    ratioParts,
    counterIndex,
    count,
    commitCount,
    id: (k) => commits.id[k],
    shortId,
    time: (k) => commits.time[k],
    authorTime: (k) => commits.author_time[k],
    subject: (k) => commits.subject[k],
    missing: (k) => missing.get(k) || [],
    parents: (k) => commits.parents[k],
    name: (i) => names[i],
    parent,
    isDirectory,
    childrenOf: (d) => kids[d],
    subtreeEnd,
    pathOf,
    walk,
    present,
    versionAt,
    valueAt,
    valuesAt,
    ratioAt,
    mapData: (k) => Object.assign(mapData(k), { k }),
    baseData,
    commitOf,
    mainline,
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { HistoryModel, VarintReader };
}
