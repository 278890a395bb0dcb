// The tree the page shows, decoded from the data brindle-map writes into it:
// the nodes and their values by the names the data gives them, paths,
// addresses, and the parts of a directory that come first by a column. No
// DOM here, so that node runs it as the browser does (tree_model_test.js).
/* eslint-env browser, commonjs */
'use strict';

// `data`: the page's data object. Its "fields" name the values of each node
// in "nodes", which lists the nodes depth first.
function TreeModel(data) {
  const fields = data.fields;
  const stride = fields.length;
  const offset = (name) => {
    const at = fields.findIndex((f) => f.name === name);
    if (at < 0) throw new Error(`the page's data has no field "${name}"`);
    return at;
  };
  const counters = fields.filter((f) => f.kind === 'counter');
  const ratios = fields.filter((f) => f.kind === 'ratio');
  const C = counters.length;
  const R = ratios.length;
  const nameAt = offset('name');
  const kidsAt = offset('children');
  const membersAt = offset('members');
  const counterAt = counters.map((f) => fields.indexOf(f));
  const ratioAt = ratios.map((f) => fields.indexOf(f));
  const counterIndex = (name) => {
    const c = counters.findIndex((f) => f.name === name);
    if (c < 0) throw new Error(`the page's data has no counter "${name}"`);
    return c;
  };
  for (const r of ratios) {
    r.numeratorIndex = counterIndex(r.numerator);
    r.denominatorIndex = counterIndex(r.denominator);
  }

  const flat = data.nodes;
  if (flat.length % stride !== 0) throw new Error(`the page's data is not ${stride} values a node`);
  const count = flat.length / stride;
  const names = new Array(count);
  const kidCount = new Int32Array(count); // -1 for a module
  const parent = new Int32Array(count);
  const subtreeEnd = new Int32Array(count);
  const kidStart = new Int32Array(count);
  const kids = new Int32Array(Math.max(count - 1, 0));
  const members = new Float64Array(count);
  const counts = new Float64Array(count * C);
  const ratioValues = new Float64Array(count * R);
  // A number too large for a double to hold exactly comes as its decimal
  // text: kept here by its place in `flat`, so the page shows it as written.
  const exact = new Map();
  const decode = (at, v) => {
    if (v === null) return NaN;
    exact.set(at, String(v));
    return Number(v);
  };

  for (let i = 0; i < count; i++) {
    const b = i * stride;
    names[i] = flat[b + nameAt];
    kidCount[i] = flat[b + kidsAt];
    let v = flat[b + membersAt];
    members[i] = typeof v === 'number' ? v : decode(b + membersAt, v);
    for (let c = 0; c < C; c++) {
      v = flat[b + counterAt[c]];
      counts[i * C + c] = typeof v === 'number' ? v : decode(b + counterAt[c], v);
    }
    for (let r = 0; r < R; r++) {
      v = flat[b + ratioAt[r]];
      ratioValues[i * R + r] = typeof v === 'number' ? v : decode(b + ratioAt[r], v);
    }
  }

  // Parents and subtree ends from the depth-first order and the numbers of
  // children, with a stack of the directories still being filled.
  (function link() {
    const left = new Int32Array(count);
    const open = [];
    parent[0] = -1;
    let next = 0;
    for (let i = 0; i < count; i++) {
      while (open.length > 0 && left[open[open.length - 1]] === 0) subtreeEnd[open.pop()] = i;
      if (i > 0) {
        if (open.length === 0) throw new Error(`the page's data has a node ${i} outside the root`);
        const p = open[open.length - 1];
        parent[i] = p;
        kids[kidStart[p] + kidCount[p] - left[p]] = i;
        left[p]--;
      }
      if (kidCount[i] > 0) {
        kidStart[i] = next;
        next += kidCount[i];
        left[i] = kidCount[i];
        open.push(i);
      } else {
        subtreeEnd[i] = i + 1;
      }
    }
    while (open.length > 0) subtreeEnd[open.pop()] = count;
  })();

  const root = data.root;
  const separator = data.separator;
  const isDirectory = (i) => kidCount[i] >= 0;
  const childrenOf = (d) => kids.subarray(kidStart[d], kidStart[d] + Math.max(kidCount[d], 0));
  const value = (i, c) => counts[i * C + c];
  const ratio = (i, r) => ratioValues[i * R + r];

  const paths = new Array(count);
  paths[0] = root;
  function pathOf(i) {
    if (paths[i] !== undefined) return paths[i];
    const chain = [];
    for (let n = i; paths[n] === undefined; n = parent[n]) chain.push(n);
    for (let k = chain.length - 1; k >= 0; k--) {
      const m = chain[k];
      paths[m] = paths[parent[m]] + separator + names[m];
    }
    return paths[i];
  }
  // The path of `i` from directory `top`, which holds it: its names below
  // `top` joined by the separator.
  function relativePath(i, top) {
    const chain = [];
    for (let n = i; n !== top && n > 0; n = parent[n]) chain.push(names[n]);
    return chain.reverse().join(separator);
  }
  const shownName = (i) => (i === 0 ? root : names[i] === '' ? '(empty base name)' : names[i]);

  // A directory whose only child is a directory is drawn with it as one;
  // this is the last directory of such a chain from `d`.
  function chainEnd(d) {
    let n = d;
    while (kidCount[n] === 1 && isDirectory(kids[kidStart[n]])) n = kids[kidStart[n]];
    return n;
  }
  // The view above directory `d`: its parent, past the directories drawn
  // as one with `d`.
  function upOf(d) {
    let p = d > 0 ? parent[d] : 0;
    while (p > 0 && kidCount[p] === 1) p = parent[p];
    return p;
  }

  // Addresses are the path below the root, "./drivers/net", each name
  // escaped, and after a "?" the view's settings ("area=code_lines"), if
  // any. An address may also leave out the "./", or begin with the root's
  // own path as earlier pages wrote it.
  function addressOf(d, settings) {
    const chain = [];
    for (let n = d; n > 0; n = parent[n]) chain.push(encodeURIComponent(names[n]));
    const query = new URLSearchParams(settings || {}).toString();
    if (query === '') return d === 0 ? '' : './' + chain.reverse().join('/');
    return (d === 0 ? '.' : './' + chain.reverse().join('/')) + '?' + query;
  }
  // Follows `path`'s names down from the root: the directory reached, and
  // whether every name was found.
  function walk(path) {
    const parts = path.split(separator === '/' ? '/' : /[/\\]/).filter((p) => p !== '');
    let d = 0;
    let found = 0;
    for (const name of parts) {
      let next = -1;
      for (const child of childrenOf(d)) {
        if (isDirectory(child) && names[child] === name) {
          next = child;
          break;
        }
      }
      if (next < 0) break;
      d = next;
      found++;
    }
    return { d, whole: found === parts.length, found };
  }
  // What an address (a location's fragment) shows: `d` the directory it
  // names, or as far down as its names are found when `whole` is false;
  // `path` its path as written, `settings` what follows its "?".
  function lookUpAddress(address) {
    const text = address.replace(/^#/, '');
    const cut = text.indexOf('?');
    const settings = Object.fromEntries(new URLSearchParams(cut < 0 ? '' : text.slice(cut + 1)));
    const written = cut < 0 ? text : text.slice(0, cut);
    let path;
    try {
      path = decodeURIComponent(written);
    } catch (e) {
      return { d: 0, whole: false, path: written, settings }; // not an address this page wrote
    }
    if (path === '' || path === '.' || path === root) return { d: 0, whole: true, path, settings };
    const tries = [walk(path.replace(/^\.(?:[/\\]|$)/, ''))];
    for (const prefix of [root + separator, root + '/']) {
      if (root !== '' && path.startsWith(prefix)) tries.push(walk(path.slice(prefix.length)));
    }
    const best = tries.find((t) => t.whole) || tries.reduce((a, b) => (b.found > a.found ? b : a));
    return { d: best.d, whole: best.whole, path, settings };
  }

  // The parts below directory `d`, at most `limit` directories and `limit`
  // modules, that come first by `key` (largest first when `down`, smallest
  // otherwise; a NaN key last either way; equal keys in tree order),
  // considering only those `keep` accepts when it is given. Linear in the
  // size of the subtree.
  function firstBelow(d, key, down, limit, keep) {
    const { before } = Order(key, down);
    const dirs = Top(limit, before);
    const modules = Top(limit, before);
    for (let i = d + 1; i < subtreeEnd[d]; i++) {
      if (keep && !keep(i)) continue;
      (isDirectory(i) ? dirs : modules).offer(i);
    }
    return { directories: dirs.sorted(), modules: modules.sorted() };
  }

  // How a count or a ratio reads on the page: grouped in thousands, ratios
  // with three decimals as in the log, "Nan" where the log has it.
  const numberFormat = new Intl.NumberFormat('en-US');
  const grouped = (digits) => digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  const countText = (v, at) => {
    const text = exact.get(at);
    return text !== undefined ? grouped(text) : numberFormat.format(v);
  };
  const ratioText = (v, at) => {
    if (Number.isNaN(v)) return 'Nan';
    const text = exact.get(at);
    if (text === undefined) return v.toFixed(3);
    const [whole, part = ''] = text.split('.');
    return `${whole}.${(part + '000').slice(0, 3)}`;
  };

  return {
    count,
    root,
    separator,
    scanned: data.scanned,
    scannedText: grouped(String(data.scanned)),
    // The name of the directory a root of "." stands for, where the page
    // knows it.
    home: data.home || '',
    source: data.source,
    counters,
    ratios,
    counterIndex,
    ratioIndex: (name) => {
      const r = ratios.findIndex((f) => f.name === name);
      if (r < 0) throw new Error(`the page's data has no ratio "${name}"`);
      return r;
    },
    parent,
    isDirectory,
    childrenOf,
    kidCount: (i) => kidCount[i],
    members: (i) => members[i],
    value,
    ratio,
    membersText: (i) => countText(members[i], i * stride + membersAt),
    valueText: (i, c) => countText(value(i, c), i * stride + counterAt[c]),
    ratioText: (i, r) => ratioText(ratio(i, r), i * stride + ratioAt[r]),
    pathOf,
    relativePath,
    shownName,
    chainEnd,
    upOf,
    addressOf,
    lookUpAddress,
    directoryOfAddress: (address) => lookUpAddress(address).d,
    firstBelow,
  };
}

// The one order of the page's lists: by `key` of each item, a number or a
// text (largest first when `down`, smallest otherwise), a NaN key last
// either way, equal keys by `tie` (the item itself: a node's place in the
// tree). `before(a, b)` says whether a comes first, `compare` is for sort.
function Order(key, down, tie = (a) => a) {
  function compare(a, b) {
    const x = key(a);
    const y = key(b);
    const xn = Number.isNaN(x);
    const yn = Number.isNaN(y);
    if (xn || yn) return xn - yn || tie(a) - tie(b);
    if (x !== y) return (x < y) === down ? 1 : -1;
    return tie(a) - tie(b);
  }
  return { compare, before: (a, b) => compare(a, b) < 0 };
}

// The `limit` values offered that come first by `before(a, b)` (a comes
// before b), kept in a heap whose top is the last of them.
function Top(limit, before) {
  const heap = [];
  const swap = (a, b) => {
    const t = heap[a];
    heap[a] = heap[b];
    heap[b] = t;
  };
  return {
    offer(v) {
      if (heap.length < limit) {
        heap.push(v);
        for (let k = heap.length - 1; k > 0; ) {
          const p = (k - 1) >> 1;
          if (!before(heap[p], heap[k])) break;
          swap(p, k);
          k = p;
        }
      } else if (limit > 0 && before(v, heap[0])) {
        heap[0] = v;
        for (let k = 0; ; ) {
          const l = 2 * k + 1;
          const r = l + 1;
          let last = k;
          if (l < heap.length && before(heap[last], heap[l])) last = l;
          if (r < heap.length && before(heap[last], heap[r])) last = r;
          if (last === k) break;
          swap(k, last);
          k = last;
        }
      }
    },
    sorted: () => heap.slice().sort((a, b) => (before(a, b) ? -1 : before(b, a) ? 1 : 0)),
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { TreeModel, Top, Order };
}
