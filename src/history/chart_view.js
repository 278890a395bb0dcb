// The chart of the directory shown over the commits: its children's bands
// stacked by the area's counter, or its comment ratio as a line, on a time
// axis by commit date. Drawn on a canvas from the page's state; the mouse,
// touch, the wheel and the keyboard on it ask the page's actions.
/* global SampleLine, StackBands, BandAt, TimeTicks, DateText, NiceScale */
/* exported ChartView */
'use strict';

const BAND_COLOURS = ['#4e79a7', '#f28e2b', '#59a14f', '#e15759', '#76b7b2', '#edc948', '#b07aa1', '#ff9da7', '#9c755f'];
const OTHER_COLOUR = '#bab0ac';
const BANDS = 9; // bands of a stack, "other" included

function ChartView(page) {
  const { model, line, state, el, actions } = page;
  const box = el('chart');
  const canvas = box.querySelector('canvas');
  const tipEl = el('chart-tip');
  const keysEl = el('chart-keys');
  const PAD = { left: 58, right: 10, top: 10, bottom: 22 };
  // A history of commits all made in one minute still gets an axis to read.
  const first = model.time(line[0]);
  const newest = model.time(line[line.length - 1]);
  const full = newest - first >= 60 ? [first, newest] : [first - 43200, newest + 43200];
  const view = { points: [], bands: [], full };
  const placeOnLine = new Map(line.map((k, j) => [k, j]));

  const range = () => state.range || full;
  // The chart's size, read once a drawing: each read of an element's size
  // can make the browser lay out the page again.
  let size = { w: 1, h: 1 };
  const measure = () => {
    size = { w: box.clientWidth, h: box.clientHeight };
  };
  const plotWidth = () => Math.max(1, size.w - PAD.left - PAD.right);
  const plotHeight = () => Math.max(1, size.h - PAD.top - PAD.bottom);
  const xOfTime = (t) => {
    const [t0, t1] = range();
    return PAD.left + ((t - t0) / Math.max(t1 - t0, 1)) * plotWidth();
  };
  view.timeOfX = (x) => {
    const [t0, t1] = range();
    return t0 + ((x - PAD.left) / plotWidth()) * Math.max(t1 - t0, 1);
  };
  const colourOf = (b) => (view.bands[b].node < 0 ? OTHER_COLOUR : BAND_COLOURS[b % BAND_COLOURS.length]);
  const bandName = (band) => (band.node < 0 ? 'other' : model.name(band.node) === '' ? '(empty base name)' : model.name(band.node));

  // The values the chart draws, worked out again when what they depend on
  // changes, not on every move of the pointer.
  function compute() {
    measure();
    const [t0, t1] = range();
    const points = SampleLine(line, model.time, t0, t1, plotWidth());
    // With no commit inside a narrow range, the one before it stands for it.
    if (points.length === 0) {
      let k = line[0];
      for (const c of line) if (model.time(c) <= t1) k = c;
      points.push({ k, x: plotWidth() / 2 });
    }
    view.points = points;
    if (state.chartKind === 'ratio') {
      const [num, den] = model.ratioParts[0];
      view.bands = [];
      view.line = points.map((p) => model.ratioAt(state.current, p.k, num, den));
      let top = 0;
      for (const v of view.line) if (v > top) top = v;
      view.scale = NiceScale(top, 4);
    } else {
      const { bands, total } = StackBands(model, state.current, points, state.area, BANDS);
      view.bands = bands;
      view.total = total;
      let top = 0;
      for (const v of total) if (v > top) top = v;
      view.scale = NiceScale(top, 4);
    }
  }
  const yOf = (v) => PAD.top + plotHeight() * (1 - v / view.scale.top);
  const numberFormat = new Intl.NumberFormat('en-US');
  const valueText = (v) => (state.chartKind === 'ratio' ? (Number.isNaN(v) ? 'Nan' : v.toFixed(3)) : numberFormat.format(v));

  function paint(selection) {
    const ratio = window.devicePixelRatio || 1;
    measure();
    const { w, h } = size;
    if (canvas.width !== Math.round(w * ratio) || canvas.height !== Math.round(h * ratio)) {
      canvas.width = Math.round(w * ratio);
      canvas.height = Math.round(h * ratio);
    }
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, h);
    g.font = '11px system-ui, sans-serif';
    // Gridlines and their values.
    g.fillStyle = '#5f6368';
    g.strokeStyle = '#e3e5e8';
    g.lineWidth = 1;
    g.textAlign = 'right';
    g.textBaseline = 'middle';
    for (const v of view.scale.grid) {
      const y = Math.round(yOf(v)) + 0.5;
      g.beginPath();
      g.moveTo(PAD.left, y);
      g.lineTo(w - PAD.right, y);
      g.stroke();
      g.fillText(valueText(v), PAD.left - 4, y);
    }
    const pts = view.points;
    const xs = pts.map((p) => PAD.left + p.x);
    if (state.chartKind === 'ratio') {
      g.strokeStyle = '#1a56c4';
      g.lineWidth = 1.5;
      g.beginPath();
      let pen = false;
      view.line.forEach((v, j) => {
        if (Number.isNaN(v)) {
          pen = false;
          return;
        }
        if (pen) g.lineTo(xs[j], yOf(v));
        else g.moveTo(xs[j], yOf(v));
        pen = true;
      });
      g.stroke();
    } else {
      // Each band from the top of the ones below it to its own top; a
      // point's value holds until the next point.
      const base = new Float64Array(pts.length);
      view.bands.forEach((band, b) => {
        g.fillStyle = colourOf(b);
        g.beginPath();
        const edge = (j, v) => {
          const x1 = j + 1 < pts.length ? xs[j + 1] : xs[j] + 1;
          return [[xs[j], yOf(v)], [x1, yOf(v)]];
        };
        const upper = [];
        const lower = [];
        for (let j = 0; j < pts.length; j++) {
          upper.push(...edge(j, base[j] + band.values[j]));
          lower.push(...edge(j, base[j]));
          base[j] += band.values[j];
        }
        upper.forEach(([x, y], n) => (n === 0 ? g.moveTo(x, y) : g.lineTo(x, y)));
        for (let n = lower.length - 1; n >= 0; n--) g.lineTo(lower[n][0], lower[n][1]);
        g.closePath();
        g.fill();
      });
    }
    // The dates along the bottom.
    const [t0, t1] = range();
    g.fillStyle = '#5f6368';
    g.textAlign = 'center';
    g.textBaseline = 'top';
    for (const tick of TimeTicks(t0, t1, plotWidth(), 90)) {
      const x = xOfTime(tick.t);
      g.fillRect(Math.round(x), h - PAD.bottom, 1, 4);
      g.fillText(tick.text, Math.min(Math.max(x, PAD.left + 20), w - PAD.right - 20), h - PAD.bottom + 5);
    }
    // The commits chosen: the map's as a solid line, the one it is
    // compared with dashed.
    for (const [k, dash] of [[state.commit, []], [state.base, [4, 3]]]) {
      if (k < 0) continue;
      const x = Math.round(xOfTime(model.time(k))) + 0.5;
      if (x < PAD.left - 1 || x > w - PAD.right + 1) continue;
      g.strokeStyle = '#000';
      g.lineWidth = 1.5;
      g.setLineDash(dash);
      g.beginPath();
      g.moveTo(x, PAD.top);
      g.lineTo(x, h - PAD.bottom);
      g.stroke();
      g.setLineDash([]);
    }
    if (selection) {
      g.fillStyle = 'rgba(26, 86, 196, 0.15)';
      g.fillRect(Math.min(selection[0], selection[1]), PAD.top, Math.abs(selection[1] - selection[0]), plotHeight());
    }
    g.strokeStyle = '#3c4043';
    g.lineWidth = 1;
    g.strokeRect(PAD.left + 0.5, PAD.top + 0.5, plotWidth() - 1, plotHeight() - 1);
  }

  // The keys below the chart: a directory's band goes into it.
  function drawKeys() {
    keysEl.replaceChildren();
    view.bands
      .map((band, b) => [band, b])
      .reverse()
      .forEach(([band, b]) => {
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = colourOf(b);
        const dir = band.node >= 0 && model.isDirectory(band.node);
        const item = document.createElement(dir ? 'button' : 'span');
        if (dir) {
          item.type = 'button';
          item.title = `Go into ${model.pathOf(band.node)}`;
          item.addEventListener('click', () => actions.enter(band.node));
        } else {
          item.className = 'key';
        }
        item.append(swatch, bandName(band));
        keysEl.appendChild(item);
      });
    if (state.chartKind === 'ratio') {
      const key = document.createElement('span');
      key.className = 'key';
      key.textContent = `${model.ratios[0].label}, ${model.ratios[0].about}, of ${model.pathOf(state.current)}`;
      keysEl.appendChild(key);
    }
  }

  function drawRange() {
    const [t0, t1] = range();
    const shown = line.filter((k) => model.time(k) >= t0 && model.time(k) <= t1).length;
    el('chart-range').textContent =
      `From ${DateText(t0).slice(0, 10)} to ${DateText(t1).slice(0, 10)}: ${numberFormat.format(shown)} of the ` +
      `${numberFormat.format(line.length)} commits${state.range ? ' (a double click shows them all)' : ''}`;
  }

  view.draw = function draw() {
    compute();
    paint();
    drawKeys();
    drawRange();
    // Figures left open show what is drawn now at their place.
    if (tipAt) view.showTip(view.pointAt(tipAt.x), tipAt.x, tipAt.y);
    box.setAttribute('aria-label', `Chart of ${model.pathOf(state.current)} over ${line.length} commits`);
  };
  view.paint = paint;

  // The point nearest to pixel x of the chart, as an index into points.
  view.pointAt = function pointAt(x) {
    const pts = view.points;
    let best = 0;
    for (let j = 1; j < pts.length; j++) {
      if (Math.abs(PAD.left + pts[j].x - x) < Math.abs(PAD.left + pts[best].x - x)) best = j;
    }
    return best;
  };
  // The band under pixel y at point j, -1 for none.
  view.bandAt = (j, y) => {
    if (state.chartKind === 'ratio' || y < PAD.top || y > PAD.top + plotHeight()) return -1;
    return BandAt(view.bands, j, ((PAD.top + plotHeight() - y) / plotHeight()) * view.scale.top);
  };
  view.xOfCommit = (k) => xOfTime(model.time(k));

  // The commit of point j and each band's value there, beside (x, y).
  let tipAt = null; // where the figures shown were asked for
  view.showTip = function showTip(j, x, y) {
    tipAt = { x, y };
    const k = view.points[j].k;
    const head = document.createElement('div');
    head.className = 'subject';
    head.textContent = model.subject(k);
    const when = document.createElement('div');
    when.textContent = `${model.shortId(k)} \u00b7 ${DateText(model.time(k))}`;
    const table = document.createElement('table');
    const row = (colour, label, text) => {
      const tr = table.insertRow();
      const name = tr.insertCell();
      if (colour) {
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = colour;
        name.append(swatch, ' ');
      }
      name.append(label);
      tr.insertCell().textContent = text;
    };
    if (state.chartKind === 'ratio') {
      row('', model.ratios[0].label, valueText(view.line[j]));
    } else {
      for (let b = view.bands.length - 1; b >= 0; b--) row(colourOf(b), bandName(view.bands[b]), valueText(view.bands[b].values[j]));
      row('', `${model.counters[state.area].label} of ${model.pathOf(state.current)}`, valueText(view.total[j]));
    }
    tipEl.replaceChildren(head, when, table);
    tipEl.hidden = false;
    const w = size.w;
    const tw = tipEl.offsetWidth;
    tipEl.style.left = `${x + 14 + tw > w ? Math.max(0, x - 14 - tw) : x + 14}px`;
    tipEl.style.top = `${Math.max(0, Math.min(y, size.h - tipEl.offsetHeight))}px`;
  };
  view.hideTip = () => {
    tipEl.hidden = true;
    tipAt = null;
  };

  // Zooms the time axis by `factor` (below 1: in) around time t, within
  // the whole history.
  view.zoomAround = function zoomAround(t, factor) {
    const [t0, t1] = range();
    const span = Math.max((t1 - t0) * factor, 60);
    if (span >= full[1] - full[0]) {
      actions.setRange(null);
      return;
    }
    const at = (t - t0) / Math.max(t1 - t0, 1);
    let a = t - at * span;
    a = Math.min(Math.max(a, full[0]), full[1] - span);
    actions.setRange([a, a + span]);
  };

  // The pointer: a click chooses, a drag zooms (with Shift: compares its
  // two ends), two fingers pinch.
  const local = (event) => {
    const r = box.getBoundingClientRect();
    return [event.clientX - r.left, event.clientY - r.top];
  };
  const down = new Map();
  let drag = null;
  let pinch = null;
  box.addEventListener('pointerdown', (event) => {
    down.set(event.pointerId, local(event));
    if (down.size === 2) {
      const [a, b] = Array.from(down.values());
      pinch = { distance: Math.abs(a[0] - b[0]) || 1, centre: view.timeOfX((a[0] + b[0]) / 2), from: range() };
      drag = null;
      return;
    }
    const [x, y] = local(event);
    drag = { x0: x, y0: y, x1: x, moved: false, shift: event.shiftKey };
    box.setPointerCapture(event.pointerId);
  });
  box.addEventListener('pointermove', (event) => {
    const [x, y] = local(event);
    if (down.has(event.pointerId)) down.set(event.pointerId, [x, y]);
    if (pinch && down.size === 2) {
      const [a, b] = Array.from(down.values());
      const distance = Math.abs(a[0] - b[0]) || 1;
      state.range = pinch.from;
      view.zoomAround(pinch.centre, pinch.distance / distance);
      return;
    }
    if (drag) {
      drag.x1 = x;
      if (Math.abs(x - drag.x0) > 5) drag.moved = true;
      if (drag.moved) {
        paint([drag.x0, x]);
        return;
      }
    }
    if (event.pointerType === 'mouse') view.showTip(view.pointAt(x), x, y);
  });
  const up = (event) => {
    down.delete(event.pointerId);
    if (pinch) {
      if (down.size === 0) pinch = null;
      return;
    }
    const d = drag;
    drag = null;
    if (!d || event.type === 'pointercancel') {
      paint();
      return;
    }
    if (d.moved) {
      const [a, b] = [Math.min(d.x0, d.x1), Math.max(d.x0, d.x1)];
      if (d.shift) actions.choosePair(view.points[view.pointAt(a)].k, view.points[view.pointAt(b)].k);
      else actions.setRange([view.timeOfX(a), view.timeOfX(b)]);
      return;
    }
    const j = view.pointAt(d.x0);
    const k = view.points[j].k;
    // A finger has no hover: its tap shows the figures too.
    if (event.pointerType !== 'mouse') view.showTip(j, d.x0, d.y0);
    if (d.shift || event.shiftKey) {
      actions.choosePair(state.commit, k);
      return;
    }
    const b = view.bandAt(j, d.y0);
    const band = b >= 0 ? view.bands[b] : null;
    if (!band || band.node < 0 || !model.isDirectory(band.node)) {
      actions.choose(k, -1);
      return;
    }
    // Into a directory only once it is plain that this is no double click,
    // which shows the whole time instead.
    clearTimeout(into);
    into = setTimeout(() => actions.choose(k, band.node), DOUBLE_CLICK);
  };
  const DOUBLE_CLICK = 250; // ms
  let into = 0;
  box.addEventListener('pointerup', up);
  box.addEventListener('pointercancel', up);
  box.addEventListener('mouseleave', view.hideTip);
  box.addEventListener('dblclick', () => {
    clearTimeout(into);
    actions.setRange(null);
  });
  box.addEventListener('wheel', (event) => {
    event.preventDefault();
    const [x] = local(event);
    view.zoomAround(view.timeOfX(x), event.deltaY > 0 ? 1.25 : 0.8);
  }, { passive: false });

  // The keyboard: Left and Right the commit before or after on the chart
  // (with Shift, the second commit), Home and End the first and the last,
  // + and - zoom around the commit chosen, 0 shows the whole history.
  box.addEventListener('keydown', (event) => {
    const pts = view.points;
    // The commit before or after `k` on the line, every one of them, not
    // only those a column of pixels shows; from a commit off the line, the
    // one the chart shows nearest to it.
    const stepTo = (k, dir) => {
      const j = placeOnLine.get(k);
      if (j === undefined) return pts[view.pointAt(view.xOfCommit(k))].k;
      const next = line[Math.min(Math.max(j + dir, 0), line.length - 1)];
      // Keep it in view.
      const t = model.time(next);
      const [t0, t1] = range();
      if (t < t0 || t > t1) {
        const span = t1 - t0;
        const a = Math.min(Math.max(t - span / 2, full[0]), full[1] - span);
        actions.setRange([a, a + span]);
      }
      return next;
    };
    let handled = true;
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      const dir = event.key === 'ArrowLeft' ? -1 : 1;
      if (event.shiftKey) actions.choosePair(state.commit, stepTo(state.base >= 0 ? state.base : state.commit, dir));
      else actions.choose(stepTo(state.commit, dir), -1);
    } else if (event.key === 'Home' || event.key === 'End') {
      actions.choose(pts[event.key === 'Home' ? 0 : pts.length - 1].k, -1);
    } else if (event.key === '+' || event.key === '=') {
      view.zoomAround(model.time(state.commit), 0.5);
    } else if (event.key === '-') {
      view.zoomAround(model.time(state.commit), 2);
    } else if (event.key === '0') {
      actions.setRange(null);
    } else {
      handled = false;
    }
    if (!handled) return;
    event.preventDefault();
    const j = view.points.findIndex((p) => p.k === state.commit);
    if (j >= 0) view.showTip(j, PAD.left + view.points[j].x, PAD.top);
  });
  box.addEventListener('blur', view.hideTip);
  return view;
}
