// The map's colourings, checked in node.
//   node src/map/colours_test.js
'use strict';
const assert = require('assert');
const { Palette, Ink, ChangeColouring } = require('./colours.js');

function TestPalette() {
  const p = Palette([[0, [0, 0, 0]], [0.5, [100, 200, 0]], [1, [200, 200, 200]]]);
  const cases = [[-1, 'rgb(0,0,0)'], [0, 'rgb(0,0,0)'], [0.25, 'rgb(50,100,0)'], [0.5, 'rgb(100,200,0)'],
    [0.75, 'rgb(150,200,100)'], [1, 'rgb(200,200,200)'], [7, 'rgb(200,200,200)']];
  for (const [t, want] of cases) assert.strictEqual(p.at(t), want, `at ${t}`);
  assert.strictEqual(p.gradient, 'linear-gradient(to right, rgb(0,0,0) 0%, rgb(100,200,0) 50%, rgb(200,200,200) 100%)');
}

function TestInk() {
  const cases = [['#000000', '#fff'], ['#40004b', '#fff'], ['rgb(33,102,172)', '#fff'], ['rgb(212, 212, 212)', '#111'],
    ['#fde725', '#111'], ['repeating-linear-gradient(135deg, #fff 0 4px)', '#111']];
  for (const [css, want] of cases) assert.strictEqual(Ink(css), want, css);
}

// Each status its own colour; any change a step off the grey, however
// small; growth and shrinking on either side of it, in order.
function TestChange() {
  const parts = {
    same: ['same', 0], edited: ['changed', 0], added: ['added', Infinity], removed: ['removed', -Infinity],
    tiny: ['changed', 1e-6], grew: ['changed', 0.5], doubled: ['changed', 1], tripled: ['changed', Math.log2(3)],
    shrank: ['changed', -0.5], halved: ['changed', -1],
  };
  const ids = Object.keys(parts);
  const change = { source: 'v1.log', status: (i) => parts[ids[i]][0], growth: (i) => parts[ids[i]][1] };
  const tree = { counters: [{ label: 'Total' }] };
  const colouring = ChangeColouring(tree, change);
  const colour = (name) => colouring.colour(ids.indexOf(name), 0);
  const rgb = (name) => colour(name).match(/\d+/g).map(Number);
  // Darker the further from the grey, blue one way and orange the other.
  const light = (name) => rgb(name).reduce((a, b) => a + b);
  const blue = (name) => rgb(name)[2] > rgb(name)[0];
  const distinct = new Set(['same', 'edited', 'added', 'removed', 'tiny', 'grew', 'doubled', 'shrank'].map(colour));
  assert.strictEqual(distinct.size, 8, 'every kind of change its own colour');
  assert.strictEqual(colour('doubled'), colour('tripled'), 'twice or more is the end of the scale');
  assert.ok(light('same') > light('tiny') && light('tiny') > light('grew') && light('grew') > light('doubled'));
  assert.ok(light('same') > light('shrank') && light('shrank') > light('halved'));
  assert.deepStrictEqual(['tiny', 'grew', 'doubled', 'shrank', 'halved'].map(blue), [false, false, false, true, true]);
  const apart = Math.hypot(...rgb('tiny').map((v, k) => v - rgb('same')[k]));
  assert.ok(apart >= 40, `the least change ${colour('tiny')} is ${apart} from the grey`);
  assert.ok(colour('removed').startsWith('repeating-linear-gradient('), 'removed parts are hatched');
  const legend = colouring.legend(0);
  assert.strictEqual(legend.caption, 'Colour: change of Total since v1.log');
  assert.deepStrictEqual(legend.swatches.map(([c, text]) => [c === colour(
    { 'the same': 'same', 'changed, not in size': 'edited', added: 'added', removed: 'removed' }[text]), text]),
  [[true, 'the same'], [true, 'changed, not in size'], [true, 'added'], [true, 'removed']]);
}

TestPalette();
TestInk();
TestChange();
console.log('colours: all passed');
