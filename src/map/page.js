// The page's script: reads the tree the program put into the page and draws
// the totals, the breadcrumb, the legend, the map and the table of the
// largest directories and modules. The layout itself is in layout.js.
(function () {
  'use strict';

  const COLUMNS = ['Total', 'Code', 'Commt', 'Blank', 'Termn', 'TotChars', 'CodeChar'];
  const RATIOS = ['Cmt/CL', 'Blk/TL', 'Trm/CL', 'Chr/CL'];
  const AREAS = [0, 1, 2, 4, 5]; // the counters the map's areas can follow
  const FIELDS = 14; // values per node in the data: see page_writer.h
  const LARGEST = 50; // rows of each kind in the table

  // Marks on the page's timeline (performance.getEntriesByType('mark')), read
  // by bench/map_page.py.
  performance.mark('brindle-map:start');
  const data = JSON.parse(document.getElementById('brindle-data').textContent);
  performance.mark('brindle-map:parsed');
  const count = data.nodes.length / FIELDS;
  const names = new Array(count);
  const kidCount = new Int32Array(count); // -1 for a module
  const parent = new Int32Array(count);
  const subtreeEnd = new Int32Array(count); // the nodes are in depth-first order
  const kidStart = new Int32Array(count);
  const kids = new Int32Array(Math.max(count - 1, 0));
  const members = new Float64Array(count);
  const counts = new Float64Array(count * 7);
  const ratios = new Float64Array(count * 4);

  (function readNodes() {
    const flat = data.nodes;
    for (let i = 0; i < count; i++) {
      const b = i * FIELDS;
      names[i] = flat[b];
      kidCount[i] = flat[b + 1];
      members[i] = flat[b + 2];
      for (let c = 0; c < 7; c++) counts[i * 7 + c] = flat[b + 3 + c];
      for (let r = 0; r < 4; r++) {
        const v = flat[b + 10 + r];
        ratios[i * 4 + r] = v === null ? NaN : v;
      }
    }
    // Parents and subtree ends from the depth-first order and the numbers
    // of children, with a stack of the directories still being filled.
    const left = new Int32Array(count);
    const open = [];
    parent[0] = -1;
    let offset = 0;
    for (let i = 0; i < count; i++) {
      while (open.length > 0 && left[open[open.length - 1]] === 0) subtreeEnd[open.pop()] = i;
      if (i > 0) {
        const p = open[open.length - 1];
        parent[i] = p;
        kids[kidStart[p] + kidCount[p] - left[p]] = i;
        left[p]--;
      }
      if (kidCount[i] > 0) {
        kidStart[i] = offset;
        offset += kidCount[i];
        left[i] = kidCount[i];
        open.push(i);
      } else {
        subtreeEnd[i] = i + 1;
      }
    }
    while (open.length > 0) subtreeEnd[open.pop()] = count;
  })();
  performance.mark('brindle-map:tree');

  const isDirectory = (i) => kidCount[i] >= 0;
  const value = (i, c) => counts[i * 7 + c];

  const paths = new Array(count);
  paths[0] = data.root;
  function pathOf(i) {
    if (paths[i] !== undefined) return paths[i];
    const chain = [];
    let n = i;
    while (paths[n] === undefined) {
      chain.push(n);
      n = parent[n];
    }
    for (let k = chain.length - 1; k >= 0; k--) {
      const m = chain[k];
      paths[m] = paths[parent[m]] + data.separator + names[m];
    }
    return paths[i];
  }
  const shownName = (i) => (i === 0 ? data.root : names[i] === '' ? '(empty base name)' : names[i]);

  const numberFormat = new Intl.NumberFormat('en-US');
  const number = (v) => numberFormat.format(v);
  const ratio = (v) => (Number.isNaN(v) ? 'Nan' : v.toFixed(3));

  // Colour by comment lines per code line, from none to one comment line
  // for every two of code and above (C sources mostly lie between 0.1 and
  // 0.4); grey where a node has no code lines.
  const TOP = 0.5;
  const STOPS = [
    [0, [215, 48, 39]],
    [0.25, [252, 141, 89]],
    [0.5, [254, 224, 139]],
    [0.75, [145, 207, 96]],
    [1, [26, 152, 80]],
  ];
  const NO_CODE = '#b0b0b0';
  const palette = [];
  for (let k = 0; k <= 100; k++) {
    const t = k / 100;
    let s = 1;
    while (s < STOPS.length - 1 && STOPS[s][0] < t) s++;
    const [t0, c0] = STOPS[s - 1];
    const [t1, c1] = STOPS[s];
    const f = (t - t0) / (t1 - t0);
    const mix = (j) => Math.round(c0[j] + (c1[j] - c0[j]) * f);
    palette.push(`rgb(${mix(0)},${mix(1)},${mix(2)})`);
  }
  function colour(i) {
    const r = ratios[i * 4];
    if (Number.isNaN(r)) return NO_CODE;
    return palette[Math.round(Math.min(Math.max(r / TOP, 0), 1) * 100)];
  }

  const el = (id) => document.getElementById(id);
  const mapEl = el('map');
  const tipEl = el('tip');
  let current = 0;
  let area = 0;

  // The children of each directory worth drawing, largest first, per counter.
  const sortedKids = new Map();
  function childrenByValue(d) {
    let cache = sortedKids.get(area);
    if (!cache) {
      cache = new Array(count);
      sortedKids.set(area, cache);
    }
    if (!cache[d]) {
      const own = kids.subarray(kidStart[d], kidStart[d] + Math.max(kidCount[d], 0));
      cache[d] = SortedChildren(own, (i) => value(i, area));
    }
    return cache[d];
  }
  const viewTree = {
    children: childrenByValue,
    value: (i) => value(i, area),
    isDirectory,
  };

  // Names are drawn only where they fit whole.
  const measure = document.createElement('canvas').getContext('2d');
  measure.font = '11px ' + getComputedStyle(document.documentElement).fontFamily;
  function fits(text, width) {
    if (text.length * 3 > width) return false;
    return measure.measureText(text).width + 4 <= width;
  }

  const escapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
  const escape = (text) => text.replace(/[&<>"]/g, (c) => escapes[c]);

  // The map is written as one piece of HTML: for thousands of rectangles
  // that is several times faster than building the elements one by one.
  function drawMap() {
    const width = mapEl.clientWidth;
    const height = mapEl.clientHeight;
    const items = LayoutView(viewTree, current, width, height);
    const html = [];
    for (const item of items) {
      const i = item.node;
      const dir = isDirectory(i);
      const kind = dir ? 'directory' : 'module';
      const label = shownName(i);
      const named = item.h >= 14 && fits(label, item.w);
      html.push(
        `<div class="cell ${dir ? (item.open ? 'dir open' : 'dir') : 'module'}" style="left:${item.x}px;` +
          `top:${item.y}px;width:${item.w}px;height:${item.h}px;background:${colour(i)}` +
          `" data-path="${escape(pathOf(i))}" data-kind="${kind}" data-total="${value(i, 0)}" data-i="${i}">` +
          (named ? `<span>${escape(label)}</span>` : '') +
          '</div>');
    }
    mapEl.innerHTML = html.join('');
    const nothing = el('nothing');
    nothing.hidden = items.length > 0;
    if (items.length === 0) {
      nothing.textContent =
        count === 1
          ? 'The report holds no module.'
          : `Nothing to draw: every module below here has 0 ${COLUMNS[area]}.`;
    }
  }

  function drawBreadcrumb() {
    const crumb = el('breadcrumb');
    const chain = [];
    for (let n = current; n >= 0; n = parent[n]) chain.unshift(n);
    crumb.replaceChildren();
    chain.forEach((n, k) => {
      if (k > 0) {
        const sep = document.createElement('span');
        sep.className = 'sep';
        sep.textContent = data.separator;
        crumb.appendChild(sep);
      }
      if (n === current) {
        const here = document.createElement('strong');
        here.textContent = shownName(n);
        crumb.appendChild(here);
      } else {
        const up = document.createElement('button');
        up.type = 'button';
        up.textContent = shownName(n);
        up.addEventListener('click', () => zoomTo(n));
        crumb.appendChild(up);
      }
    });
  }

  function drawTotals() {
    document.title = `Map of ${data.root}`;
    el('title').textContent = `Map of ${data.root}`;
    el('summary').textContent =
      `${number(members[0])} modules, ${number(data.scanned)} directories scanned` +
      ` (from ${data.source})`;
    const head = el('totals').tHead.rows[0];
    const row = el('totals').tBodies[0].rows[0];
    COLUMNS.concat(RATIOS).forEach((label, k) => {
      head.insertCell().outerHTML = `<th>${label}</th>`;
      row.insertCell().textContent = k < 7 ? number(value(0, k)) : ratio(ratios[k - 7]);
    });
  }

  function drawLegend() {
    const legend = el('legend');
    const bar = document.createElement('span');
    bar.className = 'bar';
    bar.style.background = `linear-gradient(to right, ${STOPS.map(([t, c]) => `rgb(${c}) ${t * 100}%`).join(', ')})`;
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = NO_CODE;
    const text = (t) => document.createTextNode(t);
    legend.append(text('Cmt/CL 0'), bar, text(`${TOP} and more`), swatch, text('no code'));
  }

  function drawAreaChoice() {
    const select = el('area');
    for (const c of AREAS) select.add(new Option(COLUMNS[c], String(c)));
    select.addEventListener('change', () => {
      area = Number(select.value);
      tableSort = { column: 3 + area, down: true };
      drawMap();
      drawTable();
    });
  }

  // The table: the largest directories and modules below the directory on
  // the map by the area's counter, sortable by each column.
  const TABLE_COLUMNS = ['Kind', 'Path', 'Members'].concat(COLUMNS, RATIOS);
  let tableSort = { column: 3, down: true };
  function cellValue(i, column) {
    if (column === 0) return isDirectory(i) ? 'directory' : 'module';
    if (column === 1) return pathOf(i);
    if (column === 2) return members[i];
    if (column < 10) return value(i, column - 3);
    return ratios[i * 4 + column - 10];
  }
  function largestBelow(d) {
    const dirs = [];
    const modules = [];
    for (let i = d + 1; i < subtreeEnd[d]; i++) (isDirectory(i) ? dirs : modules).push(i);
    const byArea = (a, b) => value(b, area) - value(a, area) || a - b;
    return dirs.sort(byArea).slice(0, LARGEST).concat(modules.sort(byArea).slice(0, LARGEST));
  }
  function drawTable() {
    el('largest-where').textContent = pathOf(current);
    const table = el('table');
    const head = table.tHead.rows[0];
    head.replaceChildren();
    TABLE_COLUMNS.forEach((label, column) => {
      const th = document.createElement('th');
      th.textContent = label;
      if (column === tableSort.column) th.className = tableSort.down ? 'sorted' : 'sorted up';
      th.addEventListener('click', () => {
        const same = tableSort.column === column;
        tableSort = { column, down: same ? !tableSort.down : column > 1 };
        drawTable();
      });
      head.appendChild(th);
    });
    const rows = largestBelow(current);
    const { column, down } = tableSort;
    rows.sort((a, b) => {
      const x = cellValue(a, column);
      const y = cellValue(b, column);
      // Nan ratios sort last either way.
      const xn = typeof x === 'number' && Number.isNaN(x);
      const yn = typeof y === 'number' && Number.isNaN(y);
      if (xn || yn) return xn - yn || a - b;
      const order = x < y ? -1 : x > y ? 1 : a - b;
      return down ? -order : order;
    });
    const body = document.createElement('tbody');
    for (const i of rows) {
      const tr = body.insertRow();
      for (let c = 0; c < TABLE_COLUMNS.length; c++) {
        const v = cellValue(i, c);
        tr.insertCell().textContent = c < 2 ? v : c < 10 ? number(v) : ratio(v);
      }
      tr.addEventListener('click', () => zoomTo(isDirectory(i) ? i : parent[i]));
    }
    table.replaceChild(body, table.tBodies[0]);
  }

  function showTip(i, x, y) {
    const rows = [['Kind', isDirectory(i) ? 'directory' : 'module'], ['Members', number(members[i])]];
    COLUMNS.forEach((label, c) => rows.push([label, number(value(i, c))]));
    RATIOS.forEach((label, r) => rows.push([label, ratio(ratios[i * 4 + r])]));
    const path = document.createElement('div');
    path.className = 'path';
    path.textContent = pathOf(i);
    const table = document.createElement('table');
    for (const [label, v] of rows) {
      const tr = table.insertRow();
      tr.insertCell().outerHTML = `<th>${label}</th>`;
      tr.insertCell().textContent = v;
    }
    tipEl.replaceChildren(path, table);
    tipEl.hidden = false;
    const box = tipEl.getBoundingClientRect();
    const left = x + 14 + box.width > window.innerWidth ? x - 14 - box.width : x + 14;
    const top = y + 14 + box.height > window.innerHeight ? y - 14 - box.height : y + 14;
    tipEl.style.left = `${Math.max(left, 0)}px`;
    tipEl.style.top = `${Math.max(top, 0)}px`;
  }

  const cellOf = (target) => (target instanceof Element ? target.closest('.cell') : null);
  mapEl.addEventListener('mousemove', (event) => {
    const cell = cellOf(event.target);
    if (cell) showTip(Number(cell.getAttribute('data-i')), event.clientX, event.clientY);
    else tipEl.hidden = true;
  });
  mapEl.addEventListener('mouseleave', () => {
    tipEl.hidden = true;
  });
  mapEl.addEventListener('click', (event) => {
    const cell = cellOf(event.target);
    if (!cell) return;
    const i = Number(cell.getAttribute('data-i'));
    zoomTo(isDirectory(i) ? i : parent[i]);
  });
  document.addEventListener('keydown', (event) => {
    if ((event.key === 'Escape' || event.key === 'Backspace') && current !== 0 && event.target.tagName !== 'SELECT') {
      zoomTo(parent[current]);
    }
  });

  // The map first; the table once the map has been shown, so that a zoom
  // into a big directory answers at once.
  let tableLater = 0;
  function show(d) {
    if (d === current) return;
    current = d;
    tipEl.hidden = true;
    drawBreadcrumb();
    drawMap();
    clearTimeout(tableLater);
    tableLater = setTimeout(drawTable, 0);
  }

  // The directory shown is the address's fragment (#path), so the browser's
  // Back goes up again and an address opens the map where it was.
  function zoomTo(d) {
    const hash = d === 0 ? '' : '#' + encodeURIComponent(pathOf(d));
    if (location.hash !== hash) location.hash = hash;
    show(d);
  }
  function directoryOfHash() {
    const path = decodeURIComponent(location.hash.slice(1));
    if (path === '' || path === data.root) return 0;
    if (!path.startsWith(data.root + data.separator)) return 0;
    let d = 0;
    for (const name of path.slice(data.root.length + 1).split(data.separator)) {
      let next = -1;
      for (let k = 0; k < Math.max(kidCount[d], 0) && next < 0; k++) {
        const child = kids[kidStart[d] + k];
        if (isDirectory(child) && names[child] === name) next = child;
      }
      if (next < 0) return d;
      d = next;
    }
    return d;
  }
  window.addEventListener('hashchange', () => show(directoryOfHash()));

  let resizing = 0;
  window.addEventListener('resize', () => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(drawMap);
  });

  drawTotals();
  drawLegend();
  drawAreaChoice();
  current = directoryOfHash();
  drawBreadcrumb();
  drawMap();
  performance.mark('brindle-map:drawn');
  tableLater = setTimeout(drawTable, 0);
})();
