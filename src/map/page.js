// The page's state, its address and its event wiring: the views
// (header_view.js, map_view.js, table_view.js, tip_view.js) draw from the
// state, the actions below change it and have them draw again. The tree is
// tree_model.js's, the change change_model.js's.
/* global TreeModel, ChangeModel, CommentColouring, ChangeColouring, NextRectangle, HeaderView, MapView, TableView,
   TipView */
(function () {
  'use strict';

  // Marks on the page's timeline (performance.getEntriesByType('mark')), read
  // by bench/map_page.py.
  performance.mark('brindle-map:start');
  const data = JSON.parse(document.getElementById('brindle-data').textContent);
  performance.mark('brindle-map:parsed');
  const tree = TreeModel(data);
  // A page drawn with --base: the change against the old report.
  const change = data.base ? ChangeModel(data.base, tree) : null;
  performance.mark('brindle-map:tree');

  const el = (id) => document.getElementById(id);
  // Everything the views draw from that changes: the directory shown, the
  // counter the areas follow, the tables' orders, the node whose figures
  // are held open (-1: none).
  const state = {
    current: -1, // none until the address is read
    area: tree.counterIndex('total_lines'),
    tableSort: null,
    changeSort: { column: -1, down: true }, // -1: by the size of the change
    pinned: -1,
    marked: -1, // the module a row of the table marks on the map
    message: '', // what the page says of its address
  };
  const actions = {};
  const page = {
    tree,
    change,
    state,
    el,
    actions,
    colouring: change ? ChangeColouring(tree, change) : CommentColouring(tree),
    // What the map draws: the tree's nodes, with --base the removed parts
    // too (numbered from tree.count on).
    nodes: change ? change.nodes : Object.assign({ isRemoved: () => false, homeOf: (i) => i }, tree),
  };
  const nodes = page.nodes;
  const header = HeaderView(page);
  const map = MapView(page);
  const table = TableView(page);
  const tip = TipView(page);
  state.tableSort = table.sortByArea();
  const mapEl = el('map');

  // The map first; the table once the map has been shown, so that a zoom
  // into a big directory answers at once.
  let tableLater = 0;
  function drawTableLater() {
    clearTimeout(tableLater);
    tableLater = setTimeout(table.draw, 0);
  }
  // `how`: whether the keyboard goes to the map, the rectangle it goes to
  // (`from`, the directory left), the module a row of the table marks, and
  // whether to draw the map again even where it shows that already (what
  // stands above it changed height).
  function show(d, how) {
    const { focus = false, from = -1, mark = -1, again = false } = how || {};
    const moved = d !== state.current;
    if (!moved && mark === state.marked && !again) return;
    state.current = d;
    state.marked = mark;
    tip.hide();
    if (moved) {
      header.drawBreadcrumb();
      header.drawTotals();
    }
    map.draw(mark >= 0 ? mark : from);
    if (focus) map.focusStop();
    if (moved) drawTableLater();
  }

  // The directory shown and the area's counter are the address's fragment
  // (#./path below the root, then "?area=" and the counter when it is not
  // Total), so the browser's Back goes back and an address opens the map
  // as it was.
  const TOTAL = tree.counterIndex('total_lines');
  const settings = () => (state.area === TOTAL ? {} : { area: tree.counters[state.area].name });
  function address(d) {
    const text = tree.addressOf(d, settings());
    return text === '' ? '' : '#' + text;
  }
  actions.zoomTo = function zoomTo(d, how) {
    const hash = address(d);
    if (location.hash !== hash) location.hash = hash;
    show(d, Object.assign({ again: say('') }, how));
  };
  // Whether the message changed.
  function say(message) {
    if (message === state.message) return false;
    state.message = message;
    header.drawMessage();
    return true;
  }
  // Shows what the address names, and says what of it the report lacks.
  function route() {
    const found = tree.lookUpAddress(location.hash);
    const said = [];
    if (!found.whole) {
      said.push(`This report has no directory ${found.path}, so the map shows ${tree.pathOf(found.d)}.`);
    }
    let area = TOTAL;
    const name = found.settings.area;
    if (name !== undefined) {
      const c = header.areas.find((k) => tree.counters[k].name === name);
      if (c === undefined) said.push(`The area cannot be by "${name}", so it is by ${tree.counters[TOTAL].label}.`);
      else area = c;
    }
    const again = say(said.join(' '));
    if (area === state.area) {
      // The mark of a row stays on its address.
      show(found.d, { mark: found.d === state.current ? state.marked : -1, again });
      return;
    }
    setAreaState(area);
    if (found.d === state.current) drawArea();
    else show(found.d);
  }
  window.addEventListener('hashchange', route);

  function setAreaState(c) {
    state.area = c;
    state.tableSort = table.sortByArea();
    header.drawAreaChoice();
    header.drawLegend();
  }
  function drawArea() {
    map.draw();
    table.draw();
  }
  actions.setArea = function setArea(c) {
    setAreaState(c);
    drawArea();
    const hash = address(state.current);
    if (location.hash !== hash) location.hash = hash;
  };
  actions.sortTable = function sortTable(kind, sort) {
    if (kind === 'change') state.changeSort = sort;
    else state.tableSort = sort;
    table.draw();
  };

  // A row of a directory zooms to it; a module's opens its directory with
  // the module marked and the keyboard on it. The map comes into view.
  function zoomFromTable(row) {
    const i = Number(row.dataset.i);
    if (nodes.isRemoved(i)) actions.zoomTo(nodes.homeOf(i), { focus: true, mark: i });
    else if (tree.isDirectory(i)) actions.zoomTo(tree.chainEnd(i), { focus: true });
    else actions.zoomTo(tree.parent[i], { focus: true, mark: i });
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

  // The directory a rectangle opens: a directory itself, a module's own, a
  // removed part's nearest directory that is still there.
  const targetOf = (i) => (nodes.isRemoved(i) ? nodes.homeOf(i) : tree.isDirectory(i) ? i : tree.parent[i]);
  const showTip = (i, x, y, pin) => tip.show(i, x, y, pin, targetOf(i));

  mapEl.addEventListener('mousemove', (event) => {
    if (state.pinned >= 0) return;
    const cell = map.cellOf(event.target);
    if (cell) showTip(map.nodeOf(cell), event.clientX, event.clientY);
    else tip.hide();
  });
  mapEl.addEventListener('mouseleave', () => {
    if (state.pinned < 0) tip.hide();
  });
  // A tap shows a rectangle's figures; a second tap on it zooms.
  let pointer = 'mouse';
  mapEl.addEventListener('pointerdown', (event) => {
    pointer = event.pointerType;
  });
  mapEl.addEventListener('click', (event) => {
    const cell = map.cellOf(event.target);
    if (!cell) return;
    const i = map.nodeOf(cell);
    if (pointer === 'touch' && state.pinned !== i) {
      showTip(i, event.clientX, event.clientY, true);
      return;
    }
    actions.zoomTo(targetOf(i));
  });
  document.addEventListener('click', (event) => {
    if (state.pinned >= 0 && !mapEl.contains(event.target) && !tip.contains(event.target)) tip.hide();
  });

  // The keyboard in the map: the arrows move among the rectangles beside
  // the focused one, Home and End to the largest and the smallest of them,
  // Enter goes in (a module: into its directory).
  mapEl.addEventListener('keydown', (event) => {
    const cell = map.cellOf(event.target);
    if (!cell) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      actions.zoomTo(targetOf(map.nodeOf(cell)), { focus: true });
      return;
    }
    if (!/^(Arrow(Right|Left|Up|Down)|Home|End)$/.test(event.key)) return;
    event.preventDefault();
    const at = Number(cell.dataset.k);
    const to = NextRectangle(map.items, at, event.key);
    if (to !== at) mapEl.children[to].focus();
  });
  mapEl.addEventListener('focusin', (event) => {
    const cell = map.cellOf(event.target);
    if (!cell) return;
    for (const other of mapEl.querySelectorAll('.cell[tabindex="0"]')) other.tabIndex = -1;
    cell.tabIndex = 0;
    cell.setAttribute('aria-label', `${cell.dataset.kind} ${cell.dataset.path}`);
    if (cell.matches(':focus-visible')) {
      const box = cell.getBoundingClientRect();
      showTip(map.nodeOf(cell), box.left + Math.min(box.width, 24), box.top + Math.min(box.height, 16));
    }
  });
  mapEl.addEventListener('focusout', () => {
    if (state.pinned < 0) tip.hide();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' && event.key !== 'Backspace') return;
    if (event.target instanceof Element && event.target.matches('select, input, textarea')) return;
    if (event.key === 'Escape' && state.pinned >= 0) {
      tip.hide();
      return;
    }
    if (state.current === 0) return;
    event.preventDefault();
    const from = state.current;
    actions.zoomTo(nodes.upOf(state.current), { focus: mapEl.contains(document.activeElement), from });
  });

  // A new size draws the view again, the keyboard kept where it was.
  let resizing = 0;
  window.addEventListener('resize', () => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(() => {
      const cell = map.cellOf(document.activeElement);
      map.draw(cell && mapEl.contains(cell) ? map.nodeOf(cell) : -1);
      if (cell) map.focusStop();
    });
  });

  header.drawTitle();
  header.drawLegend();
  header.drawAreaChoice();
  route();
  performance.mark('brindle-map:drawn');
  drawTableLater();
})();
