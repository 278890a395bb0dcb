// What stands above the map: the title and the report it shows, the totals,
// the breadcrumb, the choice of the area's counter and the legend. Drawn
// from the page's state; a click asks the page's actions.
/* global PathText */
/* exported HeaderView */
'use strict';

// The counters the map's areas can follow.
const AREAS = ['total_lines', 'code_lines', 'comment_lines', 'terminators', 'total_chars'];

function HeaderView(page) {
  const { tree, change, state, el, actions } = page;
  const plural = (n, one, many) => `${n} ${n === '1' ? one : many}`;

  // A root of "." is named by the directory it stands for, where the page
  // knows it.
  function drawTitle() {
    const name = tree.root === '.' && tree.home !== '' ? tree.home : tree.root;
    document.title = `Map of ${name}`;
    el('title').replaceChildren('Map of ', PathText(name, tree.separator));
    el('summary').textContent =
      `${plural(tree.membersText(0), 'module', 'modules')}, ` +
      `${plural(tree.scannedText, 'directory', 'directories')} scanned (from ${tree.source})` +
      (change ? `, coloured by the change since ${change.source} (root ${change.root})` : '');
  }

  // The counters of the directory shown, named above them; with --base
  // also those in the old report and their change.
  function drawTotals() {
    const d = state.current;
    const totals = el('totals');
    totals.caption.replaceChildren(`${plural(tree.membersText(d), 'module', 'modules')} in `,
      PathText(tree.pathOf(d), tree.separator));
    const head = document.createElement('tr');
    const row = document.createElement('tr');
    const cell = (tr, tag, text, about) => {
      const c = document.createElement(tag);
      c.textContent = text;
      if (about) c.title = about;
      tr.appendChild(c);
    };
    const rows = [row];
    if (change) {
      cell(head, 'th', '');
      cell(row, 'th', 'now');
    }
    tree.counters.forEach((f, c) => {
      cell(head, 'th', f.label);
      cell(row, 'td', tree.valueText(d, c));
    });
    tree.ratios.forEach((f, r) => {
      cell(head, 'th', f.label, f.about);
      cell(row, 'td', tree.ratioText(d, r));
    });
    if (change) {
      for (const [label, text] of [['before', (c) => change.beforeText(d, c)], ['change', (c) => change.changeTextOf(d, c)]]) {
        const tr = document.createElement('tr');
        cell(tr, 'th', label);
        tree.counters.forEach((f, c) => cell(tr, 'td', text(c)));
        rows.push(tr);
      }
    }
    totals.tHead.replaceChildren(head);
    totals.tBodies[0].replaceChildren(...rows);
  }

  function drawMessage() {
    el('message').textContent = state.message;
    el('message').hidden = state.message === '';
  }

  function drawBreadcrumb() {
    const crumb = el('breadcrumb');
    const chain = [];
    for (let n = state.current; n >= 0; n = tree.parent[n]) chain.unshift(n);
    crumb.replaceChildren();
    chain.forEach((n, k) => {
      const last = k === chain.length - 1;
      const item = document.createElement(last ? 'strong' : 'button');
      const part = document.createElement('span');
      part.className = 'part';
      part.append(item);
      if (n === 0) {
        // The root's path breaks after its separators; the one after it
        // stays on its last line.
        const text = PathText(tree.root, tree.separator);
        if (!last) text.lastChild.append(tree.separator);
        item.append(text);
      } else {
        item.append(tree.shownName(n));
        if (!last) part.append(tree.separator);
      }
      if (!last) {
        item.type = 'button';
        item.addEventListener('click', () => actions.zoomTo(n));
      }
      if (k > 0) crumb.appendChild(document.createElement('wbr'));
      crumb.appendChild(part);
    });
  }

  const areas = AREAS.map((name) => tree.counterIndex(name));
  const select = el('area');
  for (const c of areas) select.add(new Option(tree.counters[c].label, String(c)));
  select.addEventListener('change', () => actions.setArea(Number(select.value)));
  function drawAreaChoice() {
    select.value = String(state.area);
  }

  // A legend: its caption, a scale, and swatches.
  function drawLegend() {
    const { caption, bar, scale, swatches } = page.colouring.legend(state.area);
    const part = (cls, ...content) => {
      const span = document.createElement('span');
      span.className = cls;
      span.append(...content);
      return span;
    };
    const barEl = part('bar');
    barEl.style.background = bar;
    const keys = swatches.map(([colour, text]) => {
      const swatch = part('swatch');
      swatch.style.background = colour;
      return part('key', swatch, ` ${text}`);
    });
    const box = el('legend');
    box.setAttribute('aria-label', caption);
    // The swatches stand beside the scale, not in it, so that a narrow
    // screen moves them whole to the next line instead of cutting them off.
    box.replaceChildren(part('caption', caption), part('scale', part('key', `${scale[0]} `, barEl, ` ${scale[1]}`)), ...keys);
  }

  return { areas, drawTitle, drawTotals, drawMessage, drawBreadcrumb, drawAreaChoice, drawLegend };
}
