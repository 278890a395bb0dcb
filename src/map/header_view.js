// What stands above the map: the title and the report it shows, the totals,
// the breadcrumb, the choice of the area's counter and the legend. Drawn
// from the page's state; a click asks the page's actions.
/* global PathText, EscapeHtml */
/* exported HeaderView */
'use strict';

// The counters the map's areas can follow.
const AREAS = ['total_lines', 'code_lines', 'comment_lines', 'terminators', 'total_chars'];

function HeaderView(page) {
  const { tree, change, state, el, actions } = page;
  const plural = (n, one, many) => `${n} ${n === '1' ? one : many}`;

  function drawTitle() {
    document.title = `Map of ${tree.root}`;
    el('title').replaceChildren('Map of ', PathText(tree.root, tree.separator));
    el('summary').textContent =
      `${plural(tree.membersText(0), 'module', 'modules')}, ` +
      `${plural(String(tree.scanned), 'directory', 'directories')} scanned (from ${tree.source})` +
      (change ? `, coloured by the change since ${change.source} (root ${change.root})` : '');
  }

  function drawTotals() {
    const head = el('totals').tHead.rows[0];
    const row = el('totals').tBodies[0].rows[0];
    tree.counters.forEach((f, c) => {
      head.insertCell().outerHTML = `<th>${EscapeHtml(f.label)}</th>`;
      row.insertCell().textContent = tree.valueText(0, c);
    });
    tree.ratios.forEach((f, r) => {
      head.insertCell().outerHTML = `<th title="${EscapeHtml(f.about)}">${EscapeHtml(f.label)}</th>`;
      row.insertCell().textContent = tree.ratioText(0, r);
    });
    if (change) {
      // The counters in the old report and their change, below the new ones.
      head.insertCell(0).outerHTML = '<th></th>';
      row.insertCell(0).outerHTML = '<th>now</th>';
      const rows = [
        ['before', (c) => change.beforeText(0, c)],
        ['change', (c) => change.changeTextOf(0, c)],
      ];
      for (const [label, text] of rows) {
        const tr = el('totals').tBodies[0].insertRow();
        tr.insertCell().outerHTML = `<th>${label}</th>`;
        tree.counters.forEach((f, c) => {
          tr.insertCell().textContent = text(c);
        });
      }
    }
  }

  function drawBreadcrumb() {
    const crumb = el('breadcrumb');
    const chain = [];
    for (let n = state.current; n >= 0; n = tree.parent[n]) chain.unshift(n);
    crumb.replaceChildren();
    chain.forEach((n, k) => {
      const last = k === chain.length - 1;
      const item = document.createElement(last ? 'strong' : 'button');
      item.append(n === 0 ? PathText(tree.root, tree.separator) : tree.shownName(n));
      if (!last) {
        item.type = 'button';
        item.addEventListener('click', () => actions.zoomTo(n));
      }
      const part = document.createElement('span');
      part.className = 'part';
      part.append(item);
      if (!last) part.append(tree.separator);
      if (k > 0) crumb.appendChild(document.createElement('wbr'));
      crumb.appendChild(part);
    });
  }

  function drawAreaChoice() {
    const select = el('area');
    for (const name of AREAS) {
      const c = tree.counterIndex(name);
      select.add(new Option(tree.counters[c].label, String(c)));
    }
    select.value = String(state.area);
    select.addEventListener('change', () => actions.setArea(Number(select.value)));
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

  return { drawTitle, drawTotals, drawBreadcrumb, drawAreaChoice, drawLegend };
}
