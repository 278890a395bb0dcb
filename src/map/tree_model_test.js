// The page's tree model, checked in node.
//   node src/map/tree_model_test.js
'use strict';
const assert = require('assert');
const { TreeModel, Top, Order } = require('./tree_model.js');

// The fields as brindle-map's page writer lists them.
const FIELDS = [
  { name: 'name', kind: 'name' },
  { name: 'children', kind: 'children' },
  { name: 'members', kind: 'members', label: 'Members' },
  { name: 'total_lines', kind: 'counter', label: 'Total' },
  { name: 'code_lines', kind: 'counter', label: 'Code' },
  { name: 'comment_lines', kind: 'counter', label: 'Commt' },
  { name: 'blank_lines', kind: 'counter', label: 'Blank' },
  { name: 'terminators', kind: 'counter', label: 'Termn' },
  { name: 'total_chars', kind: 'counter', label: 'TotChars' },
  { name: 'code_chars', kind: 'counter', label: 'CodeChar' },
  { name: 'comments_per_code', kind: 'ratio', label: 'Cmt/CL', numerator: 'comment_lines', denominator: 'code_lines' },
  { name: 'blanks_per_line', kind: 'ratio', label: 'Blk/TL', numerator: 'blank_lines', denominator: 'total_lines' },
];
const COUNTERS = FIELDS.filter((f) => f.kind === 'counter').map((f) => f.name);

// The page's data for a tree given as nested arrays: [name, ...children]
// is a directory, { name, ...counters by name } a module (counters left out
// are 0). Directories add up their children; ratios are worked out here.
// `order` lists the fields in the order the data gives them.
function Data(root, shape, order = FIELDS, separator = '/') {
  const nodes = [];
  const add = (node) => {
    const row = {};
    if (Array.isArray(node)) {
      const [name, ...kids] = node;
      Object.assign(row, { name, children: kids.length, members: 0 });
      for (const c of COUNTERS) row[c] = 0;
      nodes.push(row);
      for (const kid of kids) {
        const k = add(kid);
        row.members += k.members;
        for (const c of COUNTERS) row[c] += k[c];
      }
    } else {
      Object.assign(row, { children: -1, members: 1 });
      for (const c of COUNTERS) row[c] = 0;
      Object.assign(row, node);
      nodes.push(row);
    }
    for (const f of FIELDS.filter((g) => g.kind === 'ratio')) {
      if (!(f.name in row)) row[f.name] = row[f.denominator] >= 1 ? row[f.numerator] / row[f.denominator] : null;
    }
    return row;
  };
  add(shape);
  return {
    root, separator, scanned: 3, source: 'brindle.log', fields: order,
    nodes: [].concat(...nodes.map((row) => order.map((f) => row[f.name]))),
  };
}

// 0 root: 1 main, 2 drivers: [3 net: [4 e1000: [5 hw, 6 main]], 7 gpu: [8 drm: [9 amd: [10 a, 11 b]]]], 12 "a b%#"
const KERNEL = ['linux-source-6.1',
  { name: 'main', total_lines: 10, code_lines: 8, comment_lines: 1 },
  ['drivers',
    ['net', ['e1000', { name: 'hw', total_lines: 300, code_lines: 200, comment_lines: 90 },
      { name: 'main', total_lines: 100, code_lines: 60, comment_lines: 30 }]],
    ['gpu', ['drm', ['amd', { name: 'a', total_lines: 5, code_lines: 2, comment_lines: 3 },
      { name: 'b', total_lines: 4000, code_lines: 3000, comment_lines: 150 }]]]],
  ['a b%#', { name: '', total_lines: 1 }]];

function TestDecoding() {
  // The values are found by the fields' names, in whatever order they come.
  const shuffled = FIELDS.slice(2).reverse().concat(FIELDS.slice(0, 2));
  for (const order of [FIELDS, shuffled]) {
    const m = TreeModel(Data('linux-source-6.1', KERNEL, order));
    const what = order === FIELDS ? 'in the writer\'s order' : 'in another order';
    const labels = (kind) => order.filter((f) => f.kind === kind).map((f) => f.label);
    assert.strictEqual(m.count, 14, what);
    assert.deepStrictEqual(m.counters.map((f) => f.label), labels('counter'), what);
    assert.deepStrictEqual(m.ratios.map((f) => f.label), labels('ratio'), what);
    const code = m.counterIndex('code_lines');
    assert.strictEqual(m.value(0, code), 3270, what);
    assert.strictEqual(m.valueText(0, m.counterIndex('total_lines')), '4,416', what);
    assert.strictEqual(m.members(2), 4, what);
    assert.strictEqual(m.membersText(0), '6', what);
    assert.strictEqual(m.ratioText(1, m.ratioIndex('comments_per_code')), '0.125', what);
    assert.strictEqual(m.ratioText(13, m.ratioIndex('comments_per_code')), 'Nan', what);
    assert.deepStrictEqual(Array.from(m.childrenOf(0)), [1, 2, 12], what);
    assert.deepStrictEqual(Array.from(m.childrenOf(9)), [10, 11], what);
    assert.strictEqual(m.parent[11], 9, what);
    assert.ok(!m.isDirectory(10) && m.isDirectory(9), what);
  }
  assert.throws(() => TreeModel(Data('.', ['.'], FIELDS.filter((f) => f.name !== 'code_lines'))), /no counter "code_lines"/);
  const cut = Data('.', ['.', { name: 'a' }]);
  cut.nodes.pop();
  assert.throws(() => TreeModel(cut), /not 12 values a node/);
}

// Numbers a double does not hold come as text, and read as written.
function TestExactNumbers() {
  const big = '9007199254740993'; // 2^53 + 1
  const m = TreeModel(Data('.', ['.', { name: 'huge', total_lines: big, code_lines: 1, comment_lines: '9223372036854775807', members: big }]));
  const cases = [
    [m.valueText(1, m.counterIndex('total_lines')), '9,007,199,254,740,993'],
    [m.valueText(1, m.counterIndex('comment_lines')), '9,223,372,036,854,775,807'],
    [m.membersText(1), '9,007,199,254,740,993'],
    [m.valueText(1, m.counterIndex('code_lines')), '1'],
  ];
  for (const [got, want] of cases) assert.strictEqual(got, want);
  assert.strictEqual(m.value(1, m.counterIndex('total_lines')), 2 ** 53, 'still a number to lay out');
  const ratios = TreeModel(Data('.', ['.', { name: 'r', code_lines: 1, comments_per_code: '9223372036854775807', blanks_per_line: '12345678901234567.5' }]));
  assert.strictEqual(ratios.ratioText(1, 0), '9223372036854775807.000');
  assert.strictEqual(ratios.ratioText(1, 1), '12345678901234567.500');
}

function TestPaths() {
  const m = TreeModel(Data('linux-source-6.1', KERNEL));
  const cases = [
    [m.pathOf(0), 'linux-source-6.1'],
    [m.pathOf(5), 'linux-source-6.1/drivers/net/e1000/hw'],
    [m.relativePath(5, 0), 'drivers/net/e1000/hw'],
    [m.relativePath(5, 3), 'e1000/hw'],
    [m.relativePath(9, 2), 'gpu/drm/amd'],
    [m.pathOf(13), 'linux-source-6.1/a b%#/'],
    [m.shownName(13), '(empty base name)'],
    [m.shownName(0), 'linux-source-6.1'],
  ];
  for (const [got, want] of cases) assert.strictEqual(got, want);
  const windows = TreeModel(Data('C:\\src', ['C:\\src', ['lib', { name: 'a', total_lines: 1 }]], FIELDS, '\\'));
  assert.strictEqual(windows.pathOf(2), 'C:\\src\\lib\\a');
  assert.strictEqual(windows.relativePath(2, 0), 'lib\\a');
}

function TestChains() {
  const m = TreeModel(Data('linux-source-6.1', KERNEL));
  // [directory, its chain's end, the view above it]
  const cases = [
    [7, 9, 2], // gpu/drm/amd, below drivers
    [8, 9, 2],
    [9, 9, 2], // up from amd: past drm and gpu, which hold one directory each
    [3, 4, 2], // net/e1000
    [4, 4, 2],
    [2, 2, 0],
    [0, 0, 0],
    [12, 12, 0], // holds a module, not a directory
  ];
  for (const [d, end, up] of cases) {
    assert.strictEqual(m.chainEnd(d), end, `the chain from ${m.pathOf(d)}`);
    assert.strictEqual(m.upOf(d), up, `up from ${m.pathOf(d)}`);
  }
}

function TestAddresses() {
  const m = TreeModel(Data('linux-source-6.1', KERNEL));
  const cases = [
    ['', 0],
    ['#', 0],
    ['#./', 0],
    ['#.', 0],
    ['#./drivers/net', 3],
    ['#drivers/net', 3],
    ['#linux-source-6.1/drivers/net', 3], // as earlier pages wrote it
    ['#linux-source-6.1', 0],
    ['#' + encodeURIComponent('linux-source-6.1/drivers/net'), 3],
    ['#./drivers/net/', 3],
    ['#./drivers//net', 3],
    ['#./drivers/nothing/net', 2], // as far as it goes
    ['#./main', 0], // a module is no view
    ['#./a%20b%25%23', 12],
    ['#%E0%A4%A', 0], // not an address at all
  ];
  for (const [address, d] of cases) assert.strictEqual(m.directoryOfAddress(address), d, address);
  for (let d = 0; d < m.count; d++) {
    if (m.isDirectory(d)) assert.strictEqual(m.directoryOfAddress('#' + m.addressOf(d)), d, m.pathOf(d));
  }
  assert.strictEqual(m.addressOf(3), './drivers/net');
  assert.strictEqual(m.addressOf(12), './a%20b%25%23');

  // The view's settings after a "?"; whether the whole path was found, and
  // the path as written, for the page to say what is missing.
  const withArea = [
    [0, { area: 'code_lines' }, '.?area=code_lines'],
    [3, { area: 'code_lines' }, './drivers/net?area=code_lines'],
    [3, {}, './drivers/net'],
    [12, { area: 'a&b' }, './a%20b%25%23?area=a%26b'],
  ];
  for (const [d, settings, address] of withArea) {
    assert.strictEqual(m.addressOf(d, settings), address);
    assert.deepStrictEqual(m.lookUpAddress('#' + address), { d, whole: true, path: m.lookUpAddress('#' + address).path, settings });
  }
  const looks = [
    ['#./drivers/nothing?area=code_lines', { d: 2, whole: false, path: './drivers/nothing', settings: { area: 'code_lines' } }],
    ['#./drivers/net', { d: 3, whole: true, path: './drivers/net', settings: {} }],
    ['#./main', { d: 0, whole: false, path: './main', settings: {} }],
    ['#%E0%A4%A', { d: 0, whole: false, path: '%E0%A4%A', settings: {} }],
    ['#./a%3Fb', { d: 0, whole: false, path: './a?b', settings: {} }], // an escaped "?" is part of a name
  ];
  for (const [address, want] of looks) assert.deepStrictEqual(m.lookUpAddress(address), want, address);

  // A root directory with a child of its own name: the address below the
  // root comes first, the root's path still works for the rest.
  const same = TreeModel(Data('src', ['src', ['src', ['x', { name: 'a', total_lines: 1 }]], ['y', { name: 'b', total_lines: 1 }]]));
  assert.strictEqual(same.directoryOfAddress('#src/x'), 2);
  assert.strictEqual(same.directoryOfAddress('#src/y'), 4);
  assert.strictEqual(same.directoryOfAddress('#./src'), 1);
}

// The one order of the page's lists: numbers or texts, either way, a NaN
// last both ways, ties by the tie-breaker.
function TestOrder() {
  const keys = [3, NaN, 'b', 1, 3, NaN, 'a'];
  const numbers = [0, 1, 3, 4, 5];
  const cases = [
    // items, key, down, tie, sorted
    [numbers, (i) => keys[i], true, undefined, [0, 4, 3, 1, 5]],
    [numbers, (i) => keys[i], false, undefined, [3, 0, 4, 1, 5]],
    [numbers, (i) => keys[i], true, (i) => -i, [4, 0, 3, 5, 1]],
    [[2, 6], (i) => keys[i], true, undefined, [2, 6]],
    [[2, 6], (i) => keys[i], false, undefined, [6, 2]],
  ];
  for (const [items, key, down, tie, want] of cases) {
    const order = Order(key, down, tie);
    assert.deepStrictEqual(items.slice().sort(order.compare), want, `${items} ${down ? 'down' : 'up'}`);
    assert.strictEqual(order.before(want[0], want[1]), true);
    assert.strictEqual(order.before(want[1], want[0]), false);
  }
}

// Repeatable pseudo-random numbers (a linear congruential generator).
function Random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function TestFirstBelow() {
  const m = TreeModel(Data('linux-source-6.1', KERNEL));
  const total = m.counterIndex('total_lines');
  const cmt = m.ratioIndex('comments_per_code');
  const ids = (list) => Array.from(list);
  // Every part below the directory is ranked, not only the largest ones.
  let r = m.firstBelow(0, (i) => m.ratio(i, cmt), true, 2);
  assert.deepStrictEqual([ids(r.directories), ids(r.modules)], [[3, 4], [10, 6]]);
  // Kept out: parts of fewer than 100 code lines.
  const code = m.counterIndex('code_lines');
  r = m.firstBelow(0, (i) => m.ratio(i, cmt), true, 2, (i) => m.value(i, code) >= 100);
  assert.deepStrictEqual([ids(r.directories), ids(r.modules)], [[3, 4], [5, 11]]);
  // Smallest first; a NaN last either way; below a directory only.
  r = m.firstBelow(0, (i) => m.ratio(i, cmt), false, 10);
  assert.deepStrictEqual(ids(r.modules), [11, 1, 5, 6, 10, 13]);
  r = m.firstBelow(3, (i) => m.value(i, total), true, 10);
  assert.deepStrictEqual([ids(r.directories), ids(r.modules)], [[4], [5, 6]]);

  // Against a full sort, on random keys with many equal and NaN ones.
  const random = Random(3);
  for (const limit of [0, 1, 5, 50, 2000]) {
    const keys = Array.from({ length: 1000 }, () => (random() < 0.1 ? NaN : Math.floor(random() * 30)));
    for (const down of [true, false]) {
      const before = (a, b) => {
        const [x, y] = [keys[a], keys[b]];
        if (Number.isNaN(x) || Number.isNaN(y)) return Number.isNaN(x) === Number.isNaN(y) ? a < b : Number.isNaN(y);
        return x !== y ? (down ? x > y : x < y) : a < b;
      };
      const top = Top(limit, before);
      keys.forEach((_, i) => top.offer(i));
      const want = keys.map((_, i) => i).sort((a, b) => (before(a, b) ? -1 : 1)).slice(0, limit);
      assert.deepStrictEqual(top.sorted(), want, `the first ${limit}, ${down ? 'largest' : 'smallest'} first`);
    }
  }
}

TestDecoding();
TestExactNumbers();
TestPaths();
TestChains();
TestAddresses();
TestFirstBelow();
TestOrder();
console.log('tree_model_test.js: all passed');
