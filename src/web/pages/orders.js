'use strict';

// The open order list, searched on the server (GET /api/orders?q=): the
// cells as the window's Orders tab shows them, at most LIMIT rows.
(() => {
  const { element, text } = Tarvex;
  const LIMIT = 100;
  const COLUMNS = { order: [7440, 'Order'], position: [7441, 'Item'], product: [7442, 'Product'],
    quantity: [7443, 'Quantity'], limit: [7444, 'Limit'], registration: [7445, 'Registration'],
    chassis: [7446, 'Chassis number'], wipNo: [0, 'WipNo'], lineNo: [0, 'LineNo'] };
  const NUMBERS = new Set(['quantity', 'limit']);
  let pending = null;
  let asked = 0;

  function columnText(name) {
    const known = COLUMNS[name];
    return known ? (known[0] ? text(known[0], known[1]) : known[1]) : name;
  }

  function render(answer) {
    const head = document.querySelector('#orders-table thead tr');
    head.replaceChildren(...answer.columns.map((name) =>
      element('th', NUMBERS.has(name) ? 'number' : '', columnText(name))));
    const body = document.querySelector('#orders-table tbody');
    body.replaceChildren();
    if (answer.rows.length === 0) {
      const row = element('tr');
      const cell = element('td', 'empty', text(7428, 'No open order found.'));
      cell.colSpan = answer.columns.length;
      row.append(cell);
      body.append(row);
    }
    for (const cells of answer.rows) {
      const row = element('tr');
      cells.forEach((value, i) => row.append(element('td', NUMBERS.has(answer.columns[i]) ? 'number' : '', value)));
      body.append(row);
    }
    let summary = answer.rows.length + ' ' + text(7429, 'shown,') + ' ' + answer.count + ' '
      + text(7430, 'positions in the list');
    if (answer.more) summary += ' – ' + text(7438, 'more match: narrow the search');
    document.getElementById('orders-summary').textContent = summary;
  }

  async function search() {
    const query = new URLSearchParams({ limit: String(LIMIT) });
    const q = document.getElementById('orders-search').value.trim();
    if (q !== '') query.set('q', q);
    const mine = ++asked;
    const message = document.getElementById('orders-message');
    try {
      const answer = await Tarvex.request('GET', '/api/orders?' + query);
      // An older answer that arrives late is not shown over a newer one.
      if (mine !== asked) return;
      render(answer);
      message.hidden = true;
    } catch (e) {
      message.textContent = e.message;
      message.hidden = false;
    }
  }

  document.addEventListener('DOMContentLoaded', async () => {
    try {
      await Tarvex.start();
    } catch (e) {
      return;
    }
    document.getElementById('orders-form').addEventListener('submit', (event) => {
      event.preventDefault();
      search();
    });
    // Typing searches after a short pause.
    document.getElementById('orders-search').addEventListener('input', () => {
      clearTimeout(pending);
      pending = setTimeout(search, 300);
    });
    search();
  });
})();
