// The table below the map: the parts below the directory shown that come
// first by the column it is sorted by, or with --base the largest changes
// there, removed parts among them. A heading orders the rows by its column,
// a row asks the page to show its part.
/* global Order, Top, PathText, KindOf */
/* exported TableView */
'use strict';

const LARGEST = 50; // rows of each kind in the table
// A ratio column ranks only the parts with this much of its denominator,
// so that a module of a few lines does not top it.
const RATIO_BASE = 100;

function TableView(page) {
  const { tree, change, state, el, actions } = page;
  const { counters, ratios } = tree;
  const value = tree.value;

  const COLUMNS = [
    { label: 'Kind', text: (i) => KindOf(tree, i) },
    { label: 'Path', path: true, text: (i) => tree.relativePath(i, state.current) },
    { label: 'Members', key: (i) => tree.members(i), text: tree.membersText },
  ]
    .concat(counters.map((f, c) => ({ label: f.label, counter: c, key: (i) => value(i, c), text: (i) => tree.valueText(i, c) })))
    .concat(ratios.map((f, r) => ({
      label: f.label, about: f.about, ratio: f, key: (i) => tree.ratio(i, r), text: (i) => tree.ratioText(i, r),
    })));
  const columnOf = (counter) => COLUMNS.findIndex((col) => col.counter === counter);

  function tableRows(sort) {
    const column = COLUMNS[sort.column];
    let note = '';
    let found;
    if (column.key) {
      let keep;
      if (column.ratio) {
        const base = column.ratio.denominatorIndex;
        const big = (i) => value(i, base) >= RATIO_BASE;
        const name = counters[base].label;
        if (value(state.current, base) >= RATIO_BASE) {
          keep = big;
          note = `Ranked by ${column.label} among the parts of ${RATIO_BASE} ${name} or more, so that a part of a few lines does not top it.`;
        }
      }
      found = tree.firstBelow(state.current, column.key, sort.down, LARGEST, keep);
    } else {
      // Kind and Path order the largest parts by the area's counter.
      found = tree.firstBelow(state.current, (i) => value(i, state.area), true, LARGEST);
      note = `The largest parts by ${counters[state.area].label}, in order of ${column.label.toLowerCase()}.`;
    }
    const rows = found.directories.concat(found.modules);
    return { rows: rows.sort(Order(column.key || column.text, sort.down).compare), note };
  }

  // On a narrow screen each row's names (kind, path, status) stand on a
  // line of their own above its numbers, so that the numbers start at the
  // left edge instead of past the screen's.
  const narrow = window.matchMedia('(max-width: 600px)');

  // Both tables: a heading button for each column, which orders the rows by
  // it, and a row for each of `rows`, which shows `target(row)`.
  function fillTable(columns, sort, kind, rows, target, note) {
    el('largest-where').replaceChildren(PathText(tree.pathOf(state.current), tree.separator));
    const table = el('table');
    const stacked = narrow.matches;
    const names = columns.filter((column) => !column.key);
    const numbers = stacked ? columns.filter((column) => column.key) : columns;
    const heading = (column) => {
      const k = columns.indexOf(column);
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = column.label;
      if (column.about) button.title = column.about;
      button.dataset.column = k;
      button.addEventListener('click', () => {
        const same = sort.column === k;
        actions.sortTable(kind, { column: k, down: same ? !sort.down : Boolean(column.key) });
        table.tHead.querySelector(`button[data-column="${k}"]`).focus();
      });
      const th = document.createElement('th');
      if (k === sort.column) {
        th.className = sort.down ? 'sorted' : 'sorted up';
        th.setAttribute('aria-sort', sort.down ? 'descending' : 'ascending');
      }
      th.appendChild(button);
      return th;
    };
    const head = [];
    if (stacked) {
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      th.colSpan = numbers.length;
      th.className = 'names';
      names.forEach((column) => th.append(...heading(column).childNodes, ' '));
      tr.appendChild(th);
      head.push(tr);
    }
    const tr = document.createElement('tr');
    numbers.forEach((column) => tr.appendChild(heading(column)));
    head.push(tr);
    table.tHead.replaceChildren(...head);
    // The sorted names column marks its button where the names share a cell.
    if (stacked) {
      const sorted = columns[sort.column];
      if (sorted && !sorted.key) table.tHead.querySelector(`button[data-column="${sort.column}"]`).className = sort.down ? 'sorted' : 'sorted up';
    }
    el('table-note').textContent = note;
    el('table-note').hidden = note === '';
    const body = document.createElement('tbody');
    for (const row of rows) {
      if (stacked) {
        const line = body.insertRow();
        line.className = 'names';
        line.tabIndex = 0;
        line.dataset.i = target(row);
        const td = line.insertCell();
        td.colSpan = numbers.length;
        names.forEach((column, k) => {
          if (k > 0) td.append(' ');
          if (column.path) td.append(PathText(column.text(row), tree.separator));
          else td.append(column.text(row));
        });
      }
      const tr = body.insertRow();
      tr.dataset.i = target(row);
      if (!stacked) tr.tabIndex = 0;
      for (const column of numbers) {
        const td = tr.insertCell();
        if (column.path) td.append(PathText(column.text(row), tree.separator));
        else td.textContent = column.text(row);
      }
    }
    table.classList.toggle('stacked', stacked);
    table.replaceChild(body, table.tBodies[0]);
  }

  // With --base: each row's kind, path, status, the area's counter before
  // and after, and the change of every counter.
  function changeColumns() {
    const label = counters[state.area].label;
    return [
      { label: 'Kind', text: (r) => r.kind },
      { label: 'Path', path: true, text: (r) => r.path },
      { label: 'Status', text: (r) => r.status },
      { label: `${label} before`, key: (r) => r.before(state.area), text: (r) => r.beforeText(state.area) },
      { label: `${label} after`, key: (r) => r.after(state.area), text: (r) => r.afterText(state.area) },
    ].concat(counters.map((f, c) => ({
      label: `\u0394${f.label}`, about: `change of ${f.label}`, key: (r) => r.change(c), text: (r) => r.changeText(c),
    })));
  }
  function changeRows() {
    const area = state.area;
    const nodeRow = (i) => ({
      target: i,
      directory: tree.isDirectory(i),
      kind: KindOf(tree, i),
      path: tree.relativePath(i, state.current),
      status: change.status(i),
      before: (c) => change.before(i, c),
      beforeText: (c) => change.beforeText(i, c),
      after: (c) => value(i, c),
      afterText: (c) => tree.valueText(i, c),
      change: (c) => change.change(i, c),
      changeText: (c) => change.changeTextOf(i, c),
    });
    const partRow = (part) => ({
      target: part.id,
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
    const found = tree.firstBelow(state.current, (i) => Math.abs(change.change(i, area)), true, LARGEST,
      (i) => change.status(i) !== 'same');
    const gone = change.removedBelow(state.current).map(partRow);
    // Larger changes first; equal ones as the tree has them, then the
    // removed parts.
    const { before } = Order((r) => Math.abs(r.change(area)), true, (r) => r.order);
    const rows = [];
    for (const [nodes, directory] of [[found.directories, true], [found.modules, false]]) {
      const top = Top(LARGEST, before);
      nodes.forEach((i) => top.offer({ ...nodeRow(i), order: i }));
      gone.forEach((r, k) => {
        if (r.directory === directory) top.offer({ ...r, order: tree.count + k });
      });
      rows.push(...top.sorted());
    }
    return rows;
  }

  function draw() {
    if (change) {
      const columns = changeColumns();
      const rows = changeRows();
      const sort = state.changeSort;
      const column = columns[sort.column];
      if (column) rows.sort(Order(column.key || column.text, sort.down, () => 0).compare);
      fillTable(columns, sort, 'change', rows, (r) => r.target,
        `The largest changes by ${counters[state.area].label} since ${change.source}, removed parts included.`);
      return;
    }
    const { rows, note } = tableRows(state.tableSort);
    fillTable(COLUMNS, state.tableSort, 'parts', rows, (i) => i, note);
  }

  narrow.addEventListener('change', draw);
  // The first order of the table of parts by the area's counter.
  const sortByArea = () => ({ column: columnOf(state.area), down: true });
  return { draw, sortByArea };
}
