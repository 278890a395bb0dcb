// What the history's chart draws, as plain numbers: which commits fall on
// which column of pixels, the bands of a directory's children stacked over
// them, the dates along the time axis. No DOM here, so that node runs it as
// the browser does (chart_model_test.js).
/* eslint-env browser, commonjs */
'use strict';

// The commits of `line` (oldest first) whose time lies in [t0, t1], at most
// one a column of a `width`-pixel axis: the last of each column, so that a
// day of many commits draws as where it ended. Each as { k, x }, x the
// column's middle in pixels.
function SampleLine(line, timeOf, t0, t1, width) {
  const span = Math.max(t1 - t0, 1);
  const columns = Math.max(1, Math.floor(width));
  const last = new Int32Array(columns).fill(-1);
  for (const k of line) {
    const t = timeOf(k);
    if (t < t0 || t > t1) continue;
    last[Math.min(columns - 1, Math.floor(((t - t0) / span) * columns))] = k;
  }
  const points = [];
  for (let col = 0; col < columns; col++) {
    if (last[col] >= 0) points.push({ k: last[col], x: col + 0.5 });
  }
  return points;
}

// The bands of directory `d` over `points` by counter `c`: its children
// that reach the largest values among the points (at most `limit` of them,
// largest first, which stacks them from the bottom), and the rest as one
// band "other" (node -1) when there is any. `values[p]` of each band is its
// value at points[p]; the bands add up to `total`, the directory's own.
function StackBands(model, d, points, c, limit) {
  const n = points.length;
  const ks = points.map((p) => p.k);
  const total = model.valuesAt(d, ks, c, new Float64Array(n));
  const ranked = [];
  for (const child of model.childrenOf(d)) {
    const values = model.valuesAt(child, ks, c, new Float64Array(n));
    let peak = 0;
    for (let j = 0; j < n; j++) if (values[j] > peak) peak = values[j];
    if (peak > 0) ranked.push({ node: child, values, peak });
  }
  ranked.sort((a, b) => b.peak - a.peak || a.node - b.node);
  const bands = ranked.length > limit ? ranked.slice(0, limit - 1) : ranked;
  if (bands.length < ranked.length) {
    const rest = new Float64Array(n);
    for (let j = 0; j < n; j++) {
      let sum = 0;
      for (const b of bands) sum += b.values[j];
      rest[j] = total[j] - sum;
    }
    bands.push({ node: -1, values: rest, peak: Math.max(0, ...rest) });
  }
  return { bands, total };
}

// Where the band under height `value` of the stack at point `j` is:
// the index in `bands` of the band whose part of the stack holds it, -1
// above the stack.
function BandAt(bands, j, value) {
  let top = 0;
  for (let b = 0; b < bands.length; b++) {
    top += bands[b].values[j];
    if (value <= top) return b;
  }
  return -1;
}

const DAY = 86400;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// Dates along an axis from time t0 to t1 (seconds, UTC) `width` pixels
// wide, at least `gap` pixels apart: whole years, months or days, each
// { t, text }, named as much as the step needs.
function TimeTicks(t0, t1, width, gap) {
  const span = Math.max(t1 - t0, 1);
  const room = Math.max(1, Math.floor(width / gap)); // how many ticks fit
  const steps = [
    [1, 'day'], [2, 'day'], [7, 'day'], [14, 'day'],
    [1, 'month'], [2, 'month'], [3, 'month'], [6, 'month'],
    [1, 'year'], [2, 'year'], [5, 'year'], [10, 'year'], [20, 'year'], [50, 'year'],
  ];
  const length = ([n, unit]) => n * (unit === 'day' ? DAY : unit === 'month' ? 30.4 * DAY : 365.25 * DAY);
  const step = steps.find((s) => span / length(s) <= room) || steps[steps.length - 1];
  const [n, unit] = step;
  const start = new Date(t0 * 1000);
  let y = start.getUTCFullYear();
  let m = unit === 'year' ? 0 : start.getUTCMonth();
  let dd = unit === 'day' ? start.getUTCDate() : 1;
  if (unit === 'year') y = Math.floor(y / n) * n;
  if (unit === 'month') m = Math.floor(m / n) * n;
  const ticks = [];
  for (let guard = 0; guard < 1000; guard++) {
    const t = Date.UTC(y, m, dd) / 1000;
    if (t > t1) break;
    if (t >= t0) {
      const text = unit === 'year' ? String(y) : unit === 'month' ? (m === 0 ? String(y) : `${MONTHS[m]} ${y}`) : `${dd} ${MONTHS[m]}`;
      ticks.push({ t, text });
    }
    if (unit === 'year') y += n;
    else if (unit === 'month') m += n;
    else dd += n;
    // Date.UTC carries a month or day beyond its range into the next.
    const next = new Date(Date.UTC(y, m, dd));
    y = next.getUTCFullYear();
    m = next.getUTCMonth();
    dd = next.getUTCDate();
  }
  return ticks;
}

// A commit's time as the page writes it: "2005-04-07 22:13 UTC".
function DateText(t) {
  const iso = new Date(t * 1000).toISOString();
  return `${iso.slice(0, 10)} ${iso.slice(11, 16)} UTC`;
}

// The largest value of a stack's scale: `max` rounded up to 1, 2 or 5
// times a power of ten, and the values of its gridlines.
function NiceScale(max, lines) {
  if (!(max > 0)) return { top: 1, grid: [0, 1] };
  const rough = max / lines;
  const power = Math.pow(10, Math.floor(Math.log10(rough)));
  const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= rough);
  const top = Math.ceil(max / step) * step;
  const grid = [];
  for (let v = 0; v <= top + step / 2; v += step) grid.push(v);
  return { top, grid };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { SampleLine, StackBands, BandAt, TimeTicks, DateText, NiceScale };
}
