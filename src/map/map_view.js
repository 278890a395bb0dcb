// The map: the view of the directory shown, laid out by layout.js and
// written as one piece of HTML, each rectangle coloured by the page's
// colouring and named where its name fits.
/* global LayoutView, SortedChildren, EscapeHtml, KindOf */
/* exported MapView */
'use strict';

function MapView(page) {
  const { tree, change, state, el } = page;
  const mapEl = el('map');
  const TOTAL = tree.counterIndex('total_lines');

  // The nodes drawn: the tree's, with --base the removed parts too.
  const nodes = page.nodes;
  // The children of each directory worth drawing, largest first, per counter.
  const sortedKids = new Map();
  function childrenByValue(d) {
    let cache = sortedKids.get(state.area);
    if (!cache) {
      cache = new Map();
      sortedKids.set(state.area, cache);
    }
    let kids = cache.get(d);
    if (!kids) {
      kids = SortedChildren(nodes.childrenOf(d), (i) => nodes.value(i, state.area));
      cache.set(d, kids);
    }
    return kids;
  }
  const viewTree = {
    children: childrenByValue,
    value: (i) => nodes.value(i, state.area),
    isDirectory: nodes.isDirectory,
    chainEnd: nodes.chainEnd,
  };
  if (change) mapEl.classList.add('change');

  // Names are measured in the font they are drawn in: an open directory's
  // in bold. One that does not fit whole is shortened with an ellipsis, if
  // two characters of it fit.
  const family = getComputedStyle(document.documentElement).fontFamily;
  const measure = document.createElement('canvas').getContext('2d');
  const fonts = [`11px ${family}`, `600 11px ${family}`];
  let font = -1;
  function shortened(text, width, bold) {
    const room = width - 4;
    if (room < 12) return '';
    if (font !== Number(bold)) {
      font = Number(bold);
      measure.font = fonts[font];
    }
    if (text.length * 3 <= room && measure.measureText(text).width <= room) return text;
    const chars = Array.from(text);
    if (chars.length < 3 || measure.measureText(chars.slice(0, 2).join('') + '\u2026').width > room) return '';
    let lo = 2; // the most characters known to fit with the ellipsis
    let hi = chars.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (measure.measureText(chars.slice(0, mid).join('') + '\u2026').width <= room) lo = mid;
      else hi = mid - 1;
    }
    return chars.slice(0, lo).join('') + '\u2026';
  }

  // The map takes the rest of the window below what stands above it, so
  // that its bottom is on the screen however tall the header grows, yet
  // keeps a height to read it by on a short window (the page scrolls then).
  const MIN_HEIGHT = 360;
  function fitHeight() {
    const top = mapEl.getBoundingClientRect().top + window.scrollY;
    const height = Math.max(MIN_HEIGHT, Math.floor(window.innerHeight - top - 8));
    if (mapEl.style.height !== `${height}px`) mapEl.style.height = `${height}px`;
  }

  const view = { items: [] };
  // The map is written as one piece of HTML: for thousands of rectangles
  // that is several times faster than building the elements one by one.
  // The rectangles come depth first, each directory before what is inside
  // it; one of them at a time, `focusNode`'s if it is drawn, is in the
  // page's Tab order.
  view.draw = function draw(focusNode) {
    fitHeight();
    const width = mapEl.clientWidth;
    const height = mapEl.clientHeight;
    const items = LayoutView(viewTree, state.current, width, height);
    let stop = items.findIndex((item) => item.node === focusNode || item.head === focusNode);
    if (stop < 0) stop = 0;
    const html = [];
    items.forEach((item, k) => {
      const i = item.node;
      const dir = nodes.isDirectory(i);
      const name = item.head !== i ? tree.relativePath(i, tree.parent[item.head]) : nodes.shownName(i);
      const label = item.h >= 14 ? shortened(name, item.w, item.open) : '';
      const colour = page.colouring.colour(i, state.area);
      const ink = page.colouring.ink(colour);
      const total = nodes.isRemoved(i) ? nodes.value(i, TOTAL) : tree.value(i, TOTAL);
      html.push(
        `<div class="cell ${dir ? (item.open ? 'dir open' : 'dir') : 'module'}${i === state.marked ? ' marked' : ''}` +
          `${change ? ` ${change.status(i)}` : ''}" style="left:${item.x}px;top:${item.y}px;width:${item.w}px;` +
          `height:${item.h}px;background:${colour}${ink ? `;color:${ink}` : ''}` +
          `" data-path="${EscapeHtml(nodes.pathOf(i))}" data-kind="${KindOf(nodes, i)}" data-total="${total}"` +
          (change ? ` data-status="${change.status(i)}"` : '') +
          ` data-i="${i}" data-k="${k}" data-name="${EscapeHtml(name)}" tabindex="${k === stop ? 0 : -1}">` +
          (label ? `<span>${EscapeHtml(label)}</span>` : '') +
          '</div>');
    });
    mapEl.innerHTML = html.join('');
    view.items = items;
    const nothing = el('nothing');
    nothing.hidden = items.length > 0;
    if (items.length === 0) {
      nothing.textContent =
        tree.count === 1
          ? 'The report holds no module.'
          : `Nothing to draw: every module below here has 0 ${tree.counters[state.area].label}.`;
    }
  };
  // The rectangle an element of the map is part of, and what it draws.
  view.cellOf = (target) => (target instanceof Element ? target.closest('.cell') : null);
  view.nodeOf = (cell) => Number(cell.getAttribute('data-i'));
  view.focusStop = () => {
    const stop = mapEl.querySelector('.cell[tabindex="0"]');
    if (stop) stop.focus();
  };
  return view;
}
