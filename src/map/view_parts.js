// What the page's views share: a path as text that breaks only after a
// separator, and names made safe inside the map's HTML.
/* exported PathText, EscapeHtml, KindOf */
'use strict';

// `path` as a line that breaks only after a separator: each name with its
// separator kept whole, as text (never markup).
function PathText(path, separator) {
  const parts = path.split(separator).map((p, k, all) => (k < all.length - 1 ? p + separator : p));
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

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const EscapeHtml = (text) => text.replace(/[&<>"]/g, (c) => HTML_ESCAPES[c]);

// `nodes`: the tree model, or the change's view of both reports.
const KindOf = (nodes, i) => (nodes.isDirectory(i) ? 'directory' : 'module');
