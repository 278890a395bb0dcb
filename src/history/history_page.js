// The history page's state, its address and its event wiring: the chart
// (chart_view.js) draws the directory shown over the commits, and the
// map's own views (header_view.js, map_view.js, table_view.js,
// tip_view.js) draw the tree at the commit chosen, built for it by
// history_model.js in the form brindle-map's page reads.
/* global HistoryModel, TreeModel, ChangeModel, CommentColouring, ChangeColouring, NextRectangle, HeaderView,
   MapView, TableView, TipView, ChartView, DateText, PathText */
(function () {
  'use strict';

  // Marks on the page's timeline, read by bench/history_page.py.
  performance.mark('brindle-history:start');
  const el = (id) => document.getElementById(id);
  const model = HistoryModel(JSON.parse(el('brindle-history').textContent));
  performance.mark('brindle-history:model');
  const line = model.mainline();
  const TOTAL = model.counterIndex('total_lines');
  const last = model.commitCount - 1;

  // What the page shows: the directory (a node of the union tree), the
  // counter, the chart's kind and time range (null: all of it), the commit
  // the map shows and the one it is compared with (-1: none).
  const state = { current: 0, area: TOTAL, chartKind: 'stack', range: null, commit: last, base: -1 };
  const actions = {};
  const chart = ChartView({ model, line, state, el, actions });

  // The map's views draw from a page of their own, made again for each
  // commit: its tree is the tree at that commit, its directory that tree's
  // node of the one shown here.
  const mapEl = el('map');
  let at = null; // model.mapData of the commit the map shows
  let map = null; // { page, header, view, table, tip }
  function buildMap() {
    const newer = Math.max(state.commit, state.base);
    const older = state.base < 0 ? -1 : Math.min(state.commit, state.base);
    at = model.mapData(newer);
    const tree = TreeModel(at.data);
    const change = older >= 0 ? ChangeModel(model.baseData(older, at), tree) : null;
    const mapState = {
      current: -1,
      area: state.area,
      tableSort: null,
      changeSort: { column: -1, down: true },
      pinned: -1,
      marked: -1,
      message: '',
    };
    const page = {
      tree,
      change,
      state: mapState,
      el,
      actions: mapActions,
      colouring: change ? ChangeColouring(tree, change) : CommentColouring(tree),
      // What the map draws, as brindle-map's page has it: the tree's nodes,
      // in a comparison the removed parts too (numbered from tree.count on).
      nodes: change ? change.nodes : Object.assign({ isRemoved: () => false, homeOf: (i) => i }, tree),
    };
    // The choice of counter is built by the header's view: a fresh element
    // each time, so that choices and listeners do not pile up.
    const select = el('area');
    const fresh = select.cloneNode(false);
    select.replaceWith(fresh);
    if (map) map.tip.hide();
    map = { page, header: HeaderView(page), view: MapView(page), table: TableView(page), tip: TipView(page) };
    mapState.tableSort = map.table.sortByArea();
  }
  // The map's node of the directory shown: itself, or the nearest directory
  // above it that the commit has.
  function mapNodeOf(d) {
    let n = d;
    while (n > 0 && at.place[n] < 0) n = model.parent[n];
    return at.place[n];
  }
  let tableLater = 0;
  function drawMap(focus) {
    const s = map.page.state;
    s.current = mapNodeOf(state.current);
    if (s.area !== state.area) {
      s.area = state.area;
      s.tableSort = map.table.sortByArea();
    }
    map.header.drawBreadcrumb();
    map.header.drawTotals();
    map.header.drawAreaChoice();
    map.header.drawLegend();
    map.view.draw(focus);
    clearTimeout(tableLater);
    tableLater = setTimeout(map.table.draw, 0);
  }
  function drawChosen() {
    const chosen = el('chosen');
    const commitText = (k) => {
      const id = document.createElement('span');
      id.className = 'id';
      id.textContent = model.shortId(k);
      return [id, ` ${DateText(model.time(k))} \u201c${model.subject(k)}\u201d`];
    };
    if (state.base < 0) {
      chosen.replaceChildren('The map at ', ...commitText(state.commit));
    } else {
      const older = Math.min(state.commit, state.base);
      const newer = Math.max(state.commit, state.base);
      chosen.replaceChildren('The map at ', ...commitText(newer), ', coloured by the change since ', ...commitText(older));
    }
    const missing = model.missing(Math.max(state.commit, state.base));
    if (missing.length > 0) chosen.append(` (counted without ${missing.length} missing object${missing.length === 1 ? '' : 's'})`);
  }
  const say = (message) => {
    el('message').textContent = message;
    el('message').hidden = message === '';
  };

  // The address: the directory's path below the root, then the commit (or
  // the pair), the counter and the chart's kind where they are not the
  // first view's.
  function address(view) {
    const state = view;
    const settings = {};
    if (state.base >= 0) {
      settings.commit = model.shortId(Math.max(state.commit, state.base));
      settings.base = model.shortId(Math.min(state.commit, state.base));
    } else if (state.commit !== last) {
      settings.commit = model.shortId(state.commit);
    }
    if (state.area !== TOTAL) settings.area = model.counters[state.area].name;
    if (state.chartKind !== 'stack') settings.chart = state.chartKind;
    const chain = [];
    for (let n = state.current; n > 0; n = model.parent[n]) chain.push(encodeURIComponent(model.name(n)));
    const query = new URLSearchParams(settings).toString();
    const path = chain.length > 0 ? './' + chain.reverse().join('/') : query ? '.' : '';
    const text = path + (query ? '?' + query : '');
    return text === '' ? '' : '#' + text;
  }
  // Asks for the view of the state with `changes`: the address changes, and
  // its route draws it (and the browser's Back goes back to this one).
  function remember(changes) {
    const hash = address(Object.assign({}, state, changes));
    if (location.hash !== hash && !(hash === '' && location.hash === '#')) location.hash = hash;
  }

  // Reads the address; what it names that the history lacks is said.
  function route() {
    const text = location.hash.replace(/^#/, '');
    const cut = text.indexOf('?');
    const settings = Object.fromEntries(new URLSearchParams(cut < 0 ? '' : text.slice(cut + 1)));
    let written = cut < 0 ? text : text.slice(0, cut);
    try {
      written = decodeURIComponent(written);
    } catch (e) {
      // Not an address this page wrote: its path is looked up as it is.
    }
    const parts = written.replace(/^\.(?:\/|$)/, '').split('/').filter((p) => p !== '');
    const found = model.walk(parts);
    const said = [];
    if (!found.whole) said.push(`This history has no directory ${written}.`);
    const commitOf = (name, fallback) => {
      if (settings[name] === undefined) return fallback;
      const k = model.commitOf(settings[name]);
      if (k < 0) said.push(`This history has no commit ${settings[name]}.`);
      return k < 0 ? fallback : k;
    };
    const commit = commitOf('commit', last);
    const base = commitOf('base', -1);
    let area = TOTAL;
    if (settings.area !== undefined) {
      const c = model.counters.findIndex((f) => f.name === settings.area);
      if (c < 0) said.push(`The area cannot be by "${settings.area}".`);
      else area = c;
    }
    const pairChanged = commit !== state.commit || base !== state.base;
    const treeChanged = pairChanged || map === null;
    // Another commit on the same chart only moves its marks.
    const chartChanged = map === null || found.d !== state.current || area !== state.area ||
      (settings.chart === 'ratio' ? 'ratio' : 'stack') !== state.chartKind;
    Object.assign(state, {
      current: found.d,
      commit,
      base: base === commit ? -1 : base,
      area,
      chartKind: settings.chart === 'ratio' ? 'ratio' : 'stack',
    });
    el('chart-kind').value = state.chartKind;
    if (treeChanged) buildMap();
    if (at.place[state.current] < 0) {
      said.push(`${model.pathOf(state.current)} is not in commit ${model.shortId(at.k)}, so the map shows ${model.pathOf(at.ids[mapNodeOf(state.current)])}.`);
    }
    say(said.join(' '));
    drawChosen();
    if (chartChanged) chart.draw();
    else chart.paint();
    drawMap();
  }
  window.addEventListener('hashchange', route);

  // Each action changes the state and the address; the address draws.
  actions.enter = (d) => remember({ current: d });
  actions.choose = (k, into) => remember(into >= 0 ? { commit: k, base: -1, current: into } : { commit: k, base: -1 });
  actions.choosePair = (a, b) => remember({ commit: a, base: a === b ? -1 : b });
  actions.setRange = function setRange(range) {
    state.range = range;
    chart.draw();
  };
  const mapActions = {
    zoomTo: (d) => actions.enter(at.ids[d]),
    setArea: (c) => remember({ area: c }),
    sortTable: (kind, sort) => {
      if (kind === 'change') map.page.state.changeSort = sort;
      else map.page.state.tableSort = sort;
      map.table.draw();
    },
  };
  el('chart-kind').addEventListener('change', (event) => remember({ chartKind: event.target.value }));

  // The map's rectangles, rows and keys as on brindle-map's page: a click
  // or Enter goes into a directory (a module: into its own), a first tap
  // shows the figures, the arrows move among the rectangles side by side.
  const targetOf = (i) => {
    const { tree, nodes } = map.page;
    return nodes.isRemoved(i) ? nodes.homeOf(i) : tree.isDirectory(i) ? i : tree.parent[i];
  };
  const showTip = (i, x, y, pin) => map.tip.show(i, x, y, pin, targetOf(i));
  mapEl.addEventListener('mousemove', (event) => {
    if (map.page.state.pinned >= 0) return;
    const cell = map.view.cellOf(event.target);
    if (cell) showTip(map.view.nodeOf(cell), event.clientX, event.clientY);
    else map.tip.hide();
  });
  mapEl.addEventListener('mouseleave', () => {
    if (map.page.state.pinned < 0) map.tip.hide();
  });
  let pointer = 'mouse';
  mapEl.addEventListener('pointerdown', (event) => {
    pointer = event.pointerType;
  });
  mapEl.addEventListener('click', (event) => {
    const cell = map.view.cellOf(event.target);
    if (!cell) return;
    const i = map.view.nodeOf(cell);
    if (pointer === 'touch' && map.page.state.pinned !== i) {
      showTip(i, event.clientX, event.clientY, true);
      return;
    }
    mapActions.zoomTo(targetOf(i));
  });
  document.addEventListener('click', (event) => {
    const tipEl = el('tip');
    if (map.page.state.pinned >= 0 && !mapEl.contains(event.target) && !tipEl.contains(event.target)) map.tip.hide();
  });
  mapEl.addEventListener('keydown', (event) => {
    const cell = map.view.cellOf(event.target);
    if (!cell) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      focusMap = true;
      mapActions.zoomTo(targetOf(map.view.nodeOf(cell)));
      return;
    }
    if (!/^(Arrow(Right|Left|Up|Down)|Home|End)$/.test(event.key)) return;
    event.preventDefault();
    const from = Number(cell.dataset.k);
    const to = NextRectangle(map.view.items, from, event.key);
    if (to !== from) mapEl.children[to].focus();
  });
  mapEl.addEventListener('focusin', (event) => {
    const cell = map.view.cellOf(event.target);
    if (!cell) return;
    for (const other of mapEl.querySelectorAll('.cell[tabindex="0"]')) other.tabIndex = -1;
    cell.tabIndex = 0;
    cell.setAttribute('aria-label', `${cell.dataset.kind} ${cell.dataset.path}`);
  });
  el('table').addEventListener('click', (event) => {
    const row = event.target instanceof Element ? event.target.closest('tbody tr') : null;
    if (row) mapActions.zoomTo(targetOf(Number(row.dataset.i)));
  });
  el('table').addEventListener('keydown', (event) => {
    const row = event.target instanceof Element && event.target.matches('tbody tr') ? event.target : null;
    if (row && event.key === 'Enter') {
      event.preventDefault();
      mapActions.zoomTo(targetOf(Number(row.dataset.i)));
    }
  });
  // Escape or Backspace goes up a directory, the keyboard kept where it was.
  let focusMap = false;
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' && event.key !== 'Backspace') return;
    if (event.target instanceof Element && event.target.matches('select, input, textarea')) return;
    if (event.key === 'Escape' && map.page.state.pinned >= 0) {
      map.tip.hide();
      return;
    }
    if (state.current === 0) return;
    event.preventDefault();
    focusMap = mapEl.contains(document.activeElement);
    actions.enter(model.parent[state.current]);
  });
  window.addEventListener('hashchange', () => {
    if (focusMap) map.view.focusStop();
    focusMap = false;
  });

  let resizing = 0;
  window.addEventListener('resize', () => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(() => {
      chart.draw();
      map.view.draw();
    });
  });

  const first = DateText(model.time(0)).slice(0, 10);
  const newest = DateText(model.time(last)).slice(0, 10);
  document.title = `History of ${model.title}`;
  el('title').replaceChildren('History of ', PathText(model.title, '/'));
  el('summary').textContent =
    `${model.commitCount.toLocaleString('en-US')} commit${model.commitCount === 1 ? '' : 's'} from ${first} to ${newest}; ` +
    `the chart follows the newest commit's first parents (${line.length.toLocaleString('en-US')} commit${line.length === 1 ? '' : 's'})`;
  route();
  performance.mark('brindle-history:drawn');
})();
