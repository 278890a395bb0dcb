// The page's script: draws the totals, the breadcrumb, the legend, the map
// and the table of the parts below the directory shown, and answers the
// mouse, the keyboard and touch. The tree it draws is tree_model.js's, laid
// out by layout.js.
/* global TreeModel, ChangeModel, Top */
(function () {
  'use strict';

  // The counters the map's areas can follow.
  const AREAS = ['total_lines', 'code_lines', 'comment_lines', 'terminators', 'total_chars'];
  const LARGEST = 50; // rows of each kind in the table
  // A ratio column ranks only the parts with this much of its denominator,
  // so that a module of a few lines does not top it.
  const RATIO_BASE = 100;

  // Marks on the page's timeline (performance.getEntriesByType('mark')), read
  // by bench/map_page.py.
  performance.mark('brindle-map:start');
  const data = JSON.parse(document.getElementById('brindle-data').textContent);
  performance.mark('brindle-map:parsed');
  const tree = TreeModel(data);
  // A page drawn with --base: the change against the old report.
  const change = data.base ? ChangeModel(data.base, tree) : null;
  performance.mark('brindle-map:tree');

  const { counters, ratios, isDirectory, parent } = tree;
  const value = tree.value;
  const el = (id) => document.getElementById(id);
  const mapEl = el('map');
  const tipEl = el('tip');
  let current = 0;
  const TOTAL = tree.counterIndex('total_lines');
  let area = TOTAL;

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
  // A legend: its caption, a scale, and swatches.
  function Legend(box, caption, bar, scale, swatches) {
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
    box.setAttribute('aria-label', caption);
    // The swatches stand beside the scale, not in it, so that a narrow
    // screen moves them whole to the next line instead of cutting them off.
    box.replaceChildren(part('caption', caption), part('scale', part('key', `${scale[0]} `, barEl, ` ${scale[1]}`)), ...keys);
  }

  // The colour of each rectangle, and the legend that explains it: kept
  // together, so that each colouring brings its own.
  function CommentColouring() {
    // By comment lines per code line, from none to one comment line for
    // every two of code and above (C sources mostly lie between 0.1 and
    // 0.4); grey where a node has no code lines.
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
      legend(box) {
        const { label, about } = ratios[by];
        Legend(box, `Colour: ${label}, ${about}`, palette.gradient, ['0', `${TOP} and more`], [[NO_CODE, 'no code']]);
      },
    };
  }

  // With --base: by how much the area's counter grew (orange) or shrank
  // (blue) against the old report, half as much and twice as much at the
  // ends of the scale, grey where it stayed the same; added parts green.
  function ChangeColouring() {
    const palette = Palette([
      [0, [33, 102, 172]],
      [0.25, [103, 169, 207]],
      [0.5, [224, 224, 224]],
      [0.75, [244, 165, 130]],
      [1, [202, 0, 32]],
    ]);
    const ADDED = '#1a9850';
    return {
      colour(i) {
        if (change.status(i) === 'added') return ADDED;
        return palette.at((Math.min(Math.max(change.growth(i, area), -1), 1) + 1) / 2);
      },
      legend(box) {
        Legend(box, `Colour: change of ${counters[area].label} since ${change.source}`, palette.gradient,
          ['half or less', 'twice or more'], [[palette.at(0.5), 'the same'], [ADDED, 'added']]);
      },
    };
  }
  const colouring = change ? ChangeColouring() : CommentColouring();

  // The children of each directory worth drawing, largest first, per counter.
  const sortedKids = new Map();
  function childrenByValue(d) {
    let cache = sortedKids.get(area);
    if (!cache) {
      cache = new Array(tree.count);
      sortedKids.set(area, cache);
    }
    if (!cache[d]) cache[d] = SortedChildren(tree.childrenOf(d), (i) => value(i, area));
    return cache[d];
  }
  const viewTree = {
    children: childrenByValue,
    value: (i) => value(i, area),
    isDirectory,
    chainEnd: tree.chainEnd,
  };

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

  const escapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
  const escape = (text) => text.replace(/[&<>"]/g, (c) => escapes[c]);
  const kindOf = (i) => (isDirectory(i) ? 'directory' : 'module');

  // The map is written as one piece of HTML: for thousands of rectangles
  // that is several times faster than building the elements one by one.
  // The rectangles come depth first, each directory before what is inside
  // it, which is the order the keyboard takes; one of them at a time is in
  // the page's Tab order.
  function drawMap(focusNode) {
    const width = mapEl.clientWidth;
    const height = mapEl.clientHeight;
    const items = LayoutView(viewTree, current, width, height);
    let stop = items.findIndex((item) => item.node === focusNode || item.head === focusNode);
    if (stop < 0) stop = 0;
    const html = [];
    items.forEach((item, k) => {
      const i = item.node;
      const dir = isDirectory(i);
      const name = item.head !== i ? tree.relativePath(i, parent[item.head]) : tree.shownName(i);
      const label = item.h >= 14 ? shortened(name, item.w, item.open) : '';
      html.push(
        `<div class="cell ${dir ? (item.open ? 'dir open' : 'dir') : 'module'}" style="left:${item.x}px;` +
          `top:${item.y}px;width:${item.w}px;height:${item.h}px;background:${colouring.colour(i)}` +
          `" data-path="${escape(tree.pathOf(i))}" data-kind="${kindOf(i)}" data-total="${value(i, TOTAL)}"` +
          (change ? ` data-status="${change.status(i)}"` : '') +
          ` data-i="${i}" data-name="${escape(name)}" tabindex="${k === stop ? 0 : -1}">` +
          (label ? `<span>${escape(label)}</span>` : '') +
          '</div>');
    });
    mapEl.innerHTML = html.join('');
    const nothing = el('nothing');
    nothing.hidden = items.length > 0;
    if (items.length === 0) {
      nothing.textContent =
        tree.count === 1
          ? 'The report holds no module.'
          : `Nothing to draw: every module below here has 0 ${counters[area].label}.`;
    }
  }

  // A path as a line that breaks only after a separator: each name with
  // its separator kept whole.
  function pathParts(parts) {
    const box = document.createDocumentFragment();
    parts.forEach((part, k) => {
      if (k > 0) box.appendChild(document.createElement('wbr'));
      const span = document.createElement('span');
      span.className = 'part';
      span.textContent = part;
      box.appendChild(span);
    });
    return box;
  }
  const splitPath = (path) => path.split(tree.separator).map((p, k, all) => (k < all.length - 1 ? p + tree.separator : p));

  function drawBreadcrumb() {
    const crumb = el('breadcrumb');
    const chain = [];
    for (let n = current; n >= 0; n = parent[n]) chain.unshift(n);
    crumb.replaceChildren();
    chain.forEach((n, k) => {
      const last = k === chain.length - 1;
      const item = document.createElement(last ? 'strong' : 'button');
      item.append(n === 0 ? pathParts(splitPath(tree.root)) : tree.shownName(n));
      if (!last) {
        item.type = 'button';
        item.addEventListener('click', () => zoomTo(n));
      }
      const part = document.createElement('span');
      part.className = 'part';
      part.append(item);
      if (!last) part.append(tree.separator);
      if (k > 0) crumb.appendChild(document.createElement('wbr'));
      crumb.appendChild(part);
    });
  }

  const plural = (n, one, many) => `${n} ${n === '1' ? one : many}`;
  function drawTotals() {
    document.title = `Map of ${tree.root}`;
    el('title').replaceChildren('Map of ', pathParts(splitPath(tree.root)));
    el('summary').textContent =
      `${plural(tree.membersText(0), 'module', 'modules')}, ` +
      `${plural(String(tree.scanned), 'directory', 'directories')} scanned (from ${tree.source})` +
      (change ? `, coloured by the change since ${change.source} (root ${change.root})` : '');
    const head = el('totals').tHead.rows[0];
    const row = el('totals').tBodies[0].rows[0];
    counters.forEach((f, c) => {
      head.insertCell().outerHTML = `<th>${escape(f.label)}</th>`;
      row.insertCell().textContent = tree.valueText(0, c);
    });
    ratios.forEach((f, r) => {
      head.insertCell().outerHTML = `<th title="${escape(f.about)}">${escape(f.label)}</th>`;
      row.insertCell().textContent = tree.ratioText(0, r);
    });
    if (change) {
      // The root's counters in the old report and their change, below the
      // new ones.
      head.insertCell(0).outerHTML = '<th></th>';
      row.insertCell(0).outerHTML = '<th>now</th>';
      const rows = [
        ['before', (c) => change.beforeText(0, c)],
        ['change', (c) => change.changeTextOf(0, c)],
      ];
      for (const [label, text] of rows) {
        const tr = el('totals').tBodies[0].insertRow();
        tr.insertCell().outerHTML = `<th>${label}</th>`;
        counters.forEach((f, c) => {
          tr.insertCell().textContent = text(c);
        });
      }
    }
  }

  function drawAreaChoice() {
    const select = el('area');
    for (const name of AREAS) {
      const c = tree.counterIndex(name);
      select.add(new Option(counters[c].label, String(c)));
    }
    select.addEventListener('change', () => {
      area = Number(select.value);
      tableSort = { column: columnOf(area), down: true };
      colouring.legend(el('legend'));
      drawMap();
      drawTable();
    });
  }

  // The table: the parts below the directory on the map that come first by
  // the column it is sorted by (at first the area's counter).
  const COLUMNS = [
    { label: 'Kind', text: kindOf },
    { label: 'Path', path: true, text: (i) => tree.relativePath(i, current) },
    { label: 'Members', key: (i) => tree.members(i), text: tree.membersText },
  ]
    .concat(counters.map((f, c) => ({ label: f.label, counter: c, key: (i) => value(i, c), text: (i) => tree.valueText(i, c) })))
    .concat(ratios.map((f, r) => ({
      label: f.label, about: f.about, ratio: f, key: (i) => tree.ratio(i, r), text: (i) => tree.ratioText(i, r),
    })));
  const columnOf = (counter) => COLUMNS.findIndex((col) => col.counter === counter);
  let tableSort = { column: columnOf(area), down: true };

  function tableRows() {
    const column = COLUMNS[tableSort.column];
    let note = '';
    let found;
    if (column.key) {
      let keep;
      if (column.ratio) {
        const base = column.ratio.denominatorIndex;
        const big = (i) => value(i, base) >= RATIO_BASE;
        const name = counters[base].label;
        if (value(current, base) >= RATIO_BASE) {
          keep = big;
          note = `Ranked by ${column.label} among the parts of ${RATIO_BASE} ${name} or more, so that a part of a few lines does not top it.`;
        }
      }
      found = tree.firstBelow(current, column.key, tableSort.down, LARGEST, keep);
    } else {
      // Kind and Path order the largest parts by the area's counter.
      found = tree.firstBelow(current, (i) => value(i, area), true, LARGEST);
      note = `The largest parts by ${counters[area].label}, in order of ${column.label.toLowerCase()}.`;
    }
    const rows = found.directories.concat(found.modules);
    const order = (a, b) => {
      if (column.key) {
        const x = column.key(a);
        const y = column.key(b);
        const xn = Number.isNaN(x);
        const yn = Number.isNaN(y);
        if (xn || yn) return xn - yn || a - b;
        if (x !== y) return tableSort.down ? y - x : x - y;
        return a - b;
      }
      const x = column.text(a);
      const y = column.text(b);
      const o = x < y ? -1 : x > y ? 1 : a - b;
      return tableSort.down ? -o : o;
    };
    return { rows: rows.sort(order), note };
  }

  function drawTable() {
    if (change) {
      drawChangeTable();
      return;
    }
    const { rows, note } = tableRows();
    fillTable(COLUMNS, tableSort, (sort) => {
      tableSort = sort;
      drawTable();
    }, rows, (i) => i, note);
  }
  // Both tables: a heading button for each column, which orders the rows by
  // it (`resort` takes the new order and draws again), and a row for each
  // of `rows`, which zooms to `target(row)`.
  function fillTable(columns, sort, resort, rows, target, note) {
    el('largest-where').replaceChildren(pathParts(splitPath(tree.pathOf(current))));
    const table = el('table');
    const head = table.tHead.rows[0];
    head.replaceChildren();
    columns.forEach((column, k) => {
      const th = document.createElement('th');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = column.label;
      if (column.about) button.title = column.about;
      if (k === sort.column) {
        th.className = sort.down ? 'sorted' : 'sorted up';
        th.setAttribute('aria-sort', sort.down ? 'descending' : 'ascending');
      }
      button.addEventListener('click', () => {
        const same = sort.column === k;
        resort({ column: k, down: same ? !sort.down : Boolean(column.key) });
        table.tHead.rows[0].cells[k].firstChild.focus();
      });
      th.appendChild(button);
      head.appendChild(th);
    });
    el('table-note').textContent = note;
    el('table-note').hidden = note === '';
    const body = document.createElement('tbody');
    for (const row of rows) {
      const tr = body.insertRow();
      tr.tabIndex = 0;
      tr.dataset.i = target(row);
      for (const column of columns) {
        const td = tr.insertCell();
        if (column.path) td.append(pathParts(splitPath(column.text(row))));
        else td.textContent = column.text(row);
      }
    }
    table.replaceChild(body, table.tBodies[0]);
  }
  // With --base, the table lists the largest changes below the directory
  // shown, by the area's counter, the parts only the old report has among
  // them: each row's kind, path, status, the area's counter before and
  // after, and the change of every counter. A click on a heading orders
  // the rows by that column.
  let changeSort = { column: -1, down: true }; // -1: by the size of the change
  function changeColumns() {
    const label = counters[area].label;
    return [
      { label: 'Kind', text: (r) => r.kind },
      { label: 'Path', path: true, text: (r) => r.path },
      { label: 'Status', text: (r) => r.status },
      { label: `${label} before`, key: (r) => r.before(area), text: (r) => r.beforeText(area) },
      { label: `${label} after`, key: (r) => r.after(area), text: (r) => r.afterText(area) },
    ].concat(counters.map((f, c) => ({
      label: `\u0394${f.label}`, about: `change of ${f.label}`, key: (r) => r.change(c), text: (r) => r.changeText(c),
    })));
  }
  function changeRows() {
    const size = (r) => Math.abs(r.change(area));
    const nodeRow = (i) => ({
      target: i,
      directory: isDirectory(i),
      kind: kindOf(i),
      path: tree.relativePath(i, current),
      status: change.status(i),
      before: (c) => change.before(i, c),
      beforeText: (c) => change.beforeText(i, c),
      after: (c) => value(i, c),
      afterText: (c) => tree.valueText(i, c),
      change: (c) => change.change(i, c),
      changeText: (c) => change.changeTextOf(i, c),
    });
    const partRow = (part) => ({
      target: part.anchor,
      directory: part.directory,
      kind: part.directory ? 'directory' : 'module',
      path: part.pathFrom,
      status: 'removed',
      before: (c) => part.before[c],
      beforeText: (c) => change.partBeforeText(part, c),
      after: () => 0,
      afterText: () => '',
      change: (c) => 0 - part.before[c],
      changeText: (c) => change.partChangeText(part, c),
    });
    const found = tree.firstBelow(current, (i) => Math.abs(change.change(i, area)), true, LARGEST,
      (i) => change.status(i) !== 'same');
    const gone = change.removedBelow(current).map(partRow);
    // Larger changes first; equal ones as the tree has them, then the
    // removed parts.
    const first = (a, b) => size(a) > size(b) || (size(a) === size(b) && a.order < b.order);
    const rows = [];
    for (const [nodes, directory] of [[found.directories, true], [found.modules, false]]) {
      const top = Top(LARGEST, first);
      nodes.forEach((i) => top.offer({ ...nodeRow(i), order: i }));
      gone.forEach((r, k) => {
        if (r.directory === directory) top.offer({ ...r, order: tree.count + k });
      });
      rows.push(...top.sorted());
    }
    return rows;
  }
  function drawChangeTable() {
    const columns = changeColumns();
    const rows = changeRows();
    const column = columns[changeSort.column];
    if (column) {
      const order = (a, b) => {
        const x = column.key ? column.key(a) : column.text(a);
        const y = column.key ? column.key(b) : column.text(b);
        const o = x < y ? -1 : x > y ? 1 : 0;
        return changeSort.down ? -o : o;
      };
      rows.sort(order);
    }
    fillTable(columns, changeSort, (sort) => {
      changeSort = sort;
      drawChangeTable();
    }, rows, (r) => r.target,
    `The largest changes by ${counters[area].label} since ${change.source}, removed parts included.`);
  }
  // A row zooms to its directory (a module's own), and the map comes into
  // view with it.
  function zoomFromTable(row) {
    const i = Number(row.dataset.i);
    zoomTo(isDirectory(i) ? tree.chainEnd(i) : parent[i], { focus: true });
    el('controls').scrollIntoView({ block: 'start' });
  }
  el('table').addEventListener('click', (event) => {
    const row = event.target instanceof Element ? event.target.closest('tbody tr') : null;
    if (row) zoomFromTable(row);
  });
  el('table').addEventListener('keydown', (event) => {
    const row = event.target instanceof Element && event.target.matches('tbody tr') ? event.target : null;
    if (row && event.key === 'Enter') {
      event.preventDefault();
      zoomFromTable(row);
    }
  });

  // The directory a rectangle opens: a directory itself, a module's own.
  const targetOf = (i) => (isDirectory(i) ? i : parent[i]);

  // The figures of a node: beside the pointer, beside a rectangle the
  // keyboard is on, or, after a tap, held open with a control that zooms.
  let pinned = -1;
  function showTip(i, x, y, pin) {
    // With --base, each counter before, after and its change.
    let columns = null;
    const rows = [['Kind', kindOf(i)]];
    if (change) {
      columns = ['', 'Before', 'After', 'Change'];
      rows.push(['Status', change.status(i)]);
      counters.forEach((f, c) => {
        rows.push([f.label, change.beforeText(i, c), tree.valueText(i, c), change.changeTextOf(i, c)]);
      });
    } else {
      rows.push(['Members', tree.membersText(i)]);
      counters.forEach((f, c) => rows.push([f.label, tree.valueText(i, c)]));
      ratios.forEach((f, r) => rows.push([f.label, tree.ratioText(i, r)]));
    }
    const path = document.createElement('div');
    path.className = 'path';
    path.append(pathParts(splitPath(tree.pathOf(i))));
    const table = document.createElement('table');
    if (columns) {
      const tr = table.createTHead().insertRow();
      for (const label of columns) {
        const th = document.createElement('th');
        th.textContent = label;
        tr.appendChild(th);
      }
    }
    for (const [label, ...values] of rows) {
      const tr = table.insertRow();
      const th = document.createElement('th');
      th.textContent = label;
      tr.appendChild(th);
      for (const v of values) tr.insertCell().textContent = v;
      // A row of one value (Kind, Status) spans the columns of a comparison.
      if (columns && values.length === 1) {
        tr.cells[tr.cells.length - 1].colSpan = columns.length - 1;
        tr.cells[tr.cells.length - 1].style.textAlign = 'left';
      }
    }
    tipEl.replaceChildren(path, table);
    pinned = pin ? i : -1;
    tipEl.classList.toggle('pinned', Boolean(pin));
    if (pin) {
      const target = targetOf(i);
      // A module of the directory shown has nowhere to open.
      if (target !== current) {
        const zoom = document.createElement('button');
        zoom.type = 'button';
        zoom.className = 'zoom';
        zoom.textContent = isDirectory(i) ? `Open ${tree.shownName(i)}` : `Open its directory, ${tree.shownName(target)}`;
        zoom.addEventListener('click', () => zoomTo(target));
        tipEl.append(zoom);
      }
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'close';
      close.textContent = 'Close';
      close.addEventListener('click', hideTip);
      tipEl.append(close);
    }
    tipEl.hidden = false;
    const box = tipEl.getBoundingClientRect();
    const left = x + 14 + box.width > window.innerWidth ? x - 14 - box.width : x + 14;
    const top = y + 14 + box.height > window.innerHeight ? y - 14 - box.height : y + 14;
    tipEl.style.left = `${Math.max(Math.min(left, window.innerWidth - box.width), 0)}px`;
    tipEl.style.top = `${Math.max(top, 0)}px`;
  }
  function hideTip() {
    tipEl.hidden = true;
    pinned = -1;
    tipEl.classList.remove('pinned');
  }

  const cellOf = (target) => (target instanceof Element ? target.closest('.cell') : null);
  const nodeOf = (cell) => Number(cell.getAttribute('data-i'));

  mapEl.addEventListener('mousemove', (event) => {
    if (pinned >= 0) return;
    const cell = cellOf(event.target);
    if (cell) showTip(nodeOf(cell), event.clientX, event.clientY);
    else hideTip();
  });
  mapEl.addEventListener('mouseleave', () => {
    if (pinned < 0) hideTip();
  });
  // A tap shows a rectangle's figures; a second tap on it zooms.
  let pointer = 'mouse';
  mapEl.addEventListener('pointerdown', (event) => {
    pointer = event.pointerType;
  });
  mapEl.addEventListener('click', (event) => {
    const cell = cellOf(event.target);
    if (!cell) return;
    const i = nodeOf(cell);
    if (pointer === 'touch' && pinned !== i) {
      showTip(i, event.clientX, event.clientY, true);
      return;
    }
    zoomTo(targetOf(i));
  });
  document.addEventListener('click', (event) => {
    if (pinned >= 0 && !mapEl.contains(event.target) && !tipEl.contains(event.target)) hideTip();
  });

  // The keyboard in the map: arrows go through the rectangles in their
  // order, Home and End to the first and last, Enter zooms.
  mapEl.addEventListener('keydown', (event) => {
    const cell = cellOf(event.target);
    if (!cell) return;
    let to = null;
    if (event.key === 'Enter') {
      event.preventDefault();
      zoomTo(targetOf(nodeOf(cell)), { focus: true });
      return;
    }
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') to = cell.nextElementSibling;
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') to = cell.previousElementSibling;
    else if (event.key === 'Home') to = mapEl.firstElementChild;
    else if (event.key === 'End') to = mapEl.lastElementChild;
    else return;
    event.preventDefault();
    if (to) to.focus();
  });
  mapEl.addEventListener('focusin', (event) => {
    const cell = cellOf(event.target);
    if (!cell) return;
    for (const other of mapEl.querySelectorAll('.cell[tabindex="0"]')) other.tabIndex = -1;
    cell.tabIndex = 0;
    cell.setAttribute('aria-label', `${cell.dataset.kind} ${cell.dataset.path}`);
    if (cell.matches(':focus-visible')) {
      const box = cell.getBoundingClientRect();
      showTip(nodeOf(cell), box.left + Math.min(box.width, 24), box.top + Math.min(box.height, 16));
    }
  });
  mapEl.addEventListener('focusout', () => {
    if (pinned < 0) hideTip();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' && event.key !== 'Backspace') return;
    if (event.target instanceof Element && event.target.matches('select, input, textarea')) return;
    if (event.key === 'Escape' && pinned >= 0) {
      hideTip();
      return;
    }
    if (current === 0) return;
    event.preventDefault();
    const from = current;
    zoomTo(tree.upOf(current), { focus: mapEl.contains(document.activeElement), from });
  });

  // The map first; the table once the map has been shown, so that a zoom
  // into a big directory answers at once.
  let tableLater = 0;
  function show(d, how) {
    const { focus = false, from = -1 } = how || {};
    if (d === current) return;
    current = d;
    hideTip();
    drawBreadcrumb();
    drawMap(from);
    if (focus) {
      const stop = mapEl.querySelector('.cell[tabindex="0"]');
      if (stop) stop.focus();
    }
    clearTimeout(tableLater);
    tableLater = setTimeout(drawTable, 0);
  }

  // The directory shown is the address's fragment (#./path below the
  // root), so the browser's Back goes up again and an address opens the
  // map where it was.
  function zoomTo(d, how) {
    const address = tree.addressOf(d);
    const hash = address === '' ? '' : '#' + address;
    if (location.hash !== hash) location.hash = hash;
    show(d, how);
  }
  window.addEventListener('hashchange', () => show(tree.directoryOfAddress(location.hash)));

  // A new size draws the view again, the keyboard kept where it was.
  let resizing = 0;
  window.addEventListener('resize', () => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(() => {
      const cell = cellOf(document.activeElement);
      drawMap(cell && mapEl.contains(cell) ? nodeOf(cell) : -1);
      if (cell) {
        const stop = mapEl.querySelector('.cell[tabindex="0"]');
        if (stop) stop.focus();
      }
    });
  });

  drawTotals();
  colouring.legend(el('legend'));
  drawAreaChoice();
  current = tree.directoryOfAddress(location.hash);
  drawBreadcrumb();
  drawMap();
  performance.mark('brindle-map:drawn');
  tableLater = setTimeout(drawTable, 0);
})();
