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

// With --base: by how much the area's counter grew (orange) or shrank
// (blue) against the old report, half as much and twice as much at the ends
// of the scale, grey where it stayed the same; added parts green.
function ChangeColouring(tree, change) {
  const palette = Palette([
    [0, [33, 102, 172]],
    [0.25, [103, 169, 207]],
    [0.5, [224, 224, 224]],
    [0.75, [244, 165, 130]],
    [1, [202, 0, 32]],
  ]);
  const ADDED = '#1a9850';
  return {
    colour(i, area) {
      if (change.status(i) === 'added') return ADDED;
      return palette.at((Math.min(Math.max(change.growth(i, area), -1), 1) + 1) / 2);
    },
    legend(area) {
      return {
        caption: `Colour: change of ${tree.counters[area].label} since ${change.source}`,
        bar: palette.gradient,
        scale: ['half or less', 'twice or more'],
        swatches: [[palette.at(0.5), 'the same'], [ADDED, 'added']],
      };
    },
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { Palette, CommentColouring, ChangeColouring };
}
