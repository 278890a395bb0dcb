// The colours of the map's rectangles and the legend that explains them:
// kept together, so that each colouring brings its own. No DOM here.
'use strict';

// A scale of 101 colours through `stops` ([place from 0 to 1, [r, g, b]]),
// and its look as a CSS gradient.
function Palette(stops) {
  const colours = [];
  for (let k = 0; k <= 100; k++) {
    const t = k / 100;
    let s = 1;
    while (s < stops.length - 1 && stops[s][0] < t) s++;
    const [t0, c0] = stops[s - 1];
    const [t1, c1] = stops[s];
    const f = (t - t0) / (t1 - t0);
    const mix = (j) => Math.round(c0[j] + (c1[j] - c0[j]) * f);
    colours.push(`rgb(${mix(0)},${mix(1)},${mix(2)})`);
  }
  return {
    at: (t) => colours[Math.round(Math.min(Math.max(t, 0), 1) * 100)],
    gradient: `linear-gradient(to right, ${stops.map(([t, c]) => `rgb(${c}) ${t * 100}%`).join(', ')})`,
  };
}

// By comment lines per code line, from none to one comment line for every
// two of code and above (C sources mostly lie between 0.1 and 0.4); grey
// where a node has no code lines. `colour(i)`; `legend(area)`: its caption,
// the scale's look and ends, and the swatches beside it.
function CommentColouring(tree) {
  const by = tree.ratioIndex('comments_per_code');
  const TOP = 0.5;
  const palette = Palette([
    [0, [215, 48, 39]],
    [0.25, [252, 141, 89]],
    [0.5, [254, 224, 139]],
    [0.75, [145, 207, 96]],
    [1, [26, 152, 80]],
  ]);
  const NO_CODE = '#b0b0b0';
  return {
    colour(i) {
      const r = tree.ratio(i, by);
      return Number.isNaN(r) ? NO_CODE : palette.at(r / TOP);
    },
    ink: () => '', // the page's own
    legend() {
      const { label, about } = tree.ratios[by];
      return {
        caption: `Colour: ${label}, ${about}`,
        bar: palette.gradient,
        scale: ['0', `${TOP} and more`],
        swatches: [[NO_CODE, 'no code']],
      };
    },
  };
}

// The text colour that reads on a background of `css` (rgb() or #rrggbb):
// white on a dark one.
function Ink(css) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(css);
  const rgb = hex ? hex.slice(1).map((h) => parseInt(h, 16)) : (/^rgb\((\d+),\s*(\d+),\s*(\d+)\)$/.exec(css) || []).slice(1).map(Number);
  if (rgb.length !== 3) return '#111';
  const linear = rgb.map((v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
  const luminance = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  return luminance < 0.2 ? '#fff' : '#111';
}

// With --base: by how much the area's counter grew (orange to brown) or
// shrank (blue) against the old report, half as much and twice as much at
// the ends of the scale, grey where nothing changed. Any change is at least
// a step off the grey, however small; a part that changed but not in the
// area's counter is yellow, an added one dark purple, a removed one
// hatched. Chosen so that the legend's colours stay apart for the common
// colour-vision deficiencies too (the browser test checks it).
function ChangeColouring(tree, change) {
  const palette = Palette([
    [0, [33, 102, 172]],
    [0.35, [146, 197, 222]],
    [0.5, [212, 212, 212]],
    [0.65, [253, 184, 99]],
    [1, [166, 97, 26]],
  ]);
  const STEP = 0.15; // the least distance from the grey of "the same"
  const SAME = palette.at(0.5);
  const CHANGED = '#fde725';
  const ADDED = '#40004b';
  const REMOVED = 'repeating-linear-gradient(135deg, #fff 0 4px, #8c8c8c 4px 5px)';
  function colour(i, area) {
    const status = change.status(i);
    if (status === 'added') return ADDED;
    if (status === 'removed') return REMOVED;
    if (status === 'same') return SAME;
    const g = change.growth(i, area);
    if (g === 0) return CHANGED;
    return palette.at(0.5 + Math.sign(g) * (STEP + (0.5 - STEP) * Math.min(Math.abs(g), 1)));
  }
  return {
    colour,
    ink: Ink,
    legend(area) {
      return {
        caption: `Colour: change of ${tree.counters[area].label} since ${change.source}`,
        bar: palette.gradient,
        scale: ['half or less', 'twice or more'],
        swatches: [[SAME, 'the same'], [CHANGED, 'changed, not in size'], [ADDED, 'added'], [REMOVED, 'removed']],
      };
    },
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { Palette, Ink, CommentColouring, ChangeColouring };
}
