// The figures of a node: beside the pointer, beside a rectangle the keyboard
// is on, or, after a tap, held open as a panel with a control that opens its
// directory.
/* global PathText, KindOf */
/* exported TipView */
'use strict';

function TipView(page) {
  const { tree, change, state, el, actions, nodes } = page;
  const tipEl = el('tip');

  function rowsOf(i) {
    // With --base, each counter before, after and its change.
    const rows = [['Kind', KindOf(nodes, i)]];
    if (nodes.isRemoved(i)) {
      const part = nodes.partOf(i);
      rows.push(['Status', 'removed']);
      tree.counters.forEach((f, c) => rows.push([f.label, change.partBeforeText(part, c), '', change.partChangeText(part, c)]));
      return { columns: ['', 'Before', 'After', 'Change'], rows };
    }
    if (change) {
      rows.push(['Status', change.status(i)]);
      tree.counters.forEach((f, c) => {
        rows.push([f.label, change.beforeText(i, c), tree.valueText(i, c), change.changeTextOf(i, c)]);
      });
      return { columns: ['', 'Before', 'After', 'Change'], rows };
    }
    rows.push(['Members', tree.membersText(i)]);
    tree.counters.forEach((f, c) => rows.push([f.label, tree.valueText(i, c)]));
    tree.ratios.forEach((f, r) => rows.push([f.label, tree.ratioText(i, r)]));
    return { columns: null, rows };
  }

  // Shows node `i`'s figures near (x, y); `pin` holds them open with their
  // controls, `target` the directory the panel's control opens.
  function show(i, x, y, pin, target) {
    const { columns, rows } = rowsOf(i);
    const path = document.createElement('div');
    path.className = 'path';
    path.append(PathText(nodes.pathOf(i), tree.separator));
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
    state.pinned = pin ? i : -1;
    tipEl.classList.toggle('pinned', Boolean(pin));
    if (pin) {
      // A module of the directory shown has nowhere to open.
      if (target !== state.current) {
        const zoom = document.createElement('button');
        zoom.type = 'button';
        zoom.className = 'zoom';
        zoom.textContent = nodes.isRemoved(i)
          ? `Open the directory it was in, ${tree.shownName(target)}`
          : tree.isDirectory(i) ? `Open ${tree.shownName(i)}` : `Open its directory, ${tree.shownName(target)}`;
        zoom.addEventListener('click', () => actions.zoomTo(target));
        tipEl.append(zoom);
      }
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'close';
      close.textContent = 'Close';
      close.addEventListener('click', hide);
      tipEl.append(close);
    }
    tipEl.hidden = false;
    const box = tipEl.getBoundingClientRect();
    const left = x + 14 + box.width > window.innerWidth ? x - 14 - box.width : x + 14;
    const top = y + 14 + box.height > window.innerHeight ? y - 14 - box.height : y + 14;
    tipEl.style.left = `${Math.max(Math.min(left, window.innerWidth - box.width), 0)}px`;
    tipEl.style.top = `${Math.max(top, 0)}px`;
  }
  function hide() {
    tipEl.hidden = true;
    state.pinned = -1;
    tipEl.classList.remove('pinned');
  }
  return { show, hide, contains: (node) => tipEl.contains(node) };
}
