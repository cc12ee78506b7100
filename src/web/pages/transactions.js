'use strict';

// The stored dispensings a page at a time (GET /api/records), filtered; the
// CSV download of the same filter; the page read again when records change
// (the event "records" of GET /api/events).
(() => {
  const { element, text } = Tarvex;
  const LIMIT = 50;
  const STATES = { notSent: [7431, 'not sent'], waiting: [7432, 'waiting'], confirmed: [7433, 'confirmed'],
    givenUp: [7434, 'given up'], written: [7435, 'written'], pending: [7436, 'pending'] };
  // The cursors of the pages before the current one, and the current one's.
  let earlier = [];
  let current = null;
  let next = null;
  let statesShown = false;

  const field = (id) => document.getElementById(id);

  function stateText(state) {
    const known = STATES[state];
    return known ? text(known[0], known[1]) : state;
  }

  // The filter as query parameters; the server checks every one of them.
  function filter() {
    const query = new URLSearchParams();
    const add = (name, value) => { if (value.trim() !== '') query.set(name, value.trim()); };
    add('from', field('records-from').value);
    add('to', field('records-to').value);
    add('order', field('records-order').value);
    add('product', field('records-product').value);
    const place = field('records-point').value.trim();
    if (place !== '') query.set(place.includes('/') ? 'point' : 'unit', place);
    add('state', field('records-state').value);
    return query;
  }

  function showMessage(message) {
    const box = field('records-message');
    box.textContent = message || '';
    box.hidden = !message;
  }

  function fillStates(names) {
    if (statesShown) return;
    statesShown = true;
    const select = field('records-state');
    for (const name of names) {
      const option = element('option', '', stateText(name));
      option.value = name;
      select.append(option);
    }
  }

  function render(answer) {
    fillStates(answer.states || []);
    const body = document.querySelector('#records-table tbody');
    body.replaceChildren();
    const costCentre = answer.rows.some((r) => r.costCentre);
    for (const cell of document.querySelectorAll('#records-table .cost-centre')) cell.hidden = !costCentre;
    if (answer.rows.length === 0) {
      const row = element('tr');
      const cell = element('td', 'empty', text(7421, 'No records.'));
      cell.colSpan = 10;
      row.append(cell);
      body.append(row);
    }
    for (const r of answer.rows) {
      const row = element('tr');
      row.id = 'record-' + r.id;
      const cells = [r.date, r.time, r.order, r.product, r.productName, r.kmx + '/' + r.point,
        r.userName || r.user, r.litres.toFixed(2), stateText(r.state)];
      cells.forEach((value, i) => row.append(element('td', i === 7 ? 'number' : '', value)));
      if (costCentre) row.append(element('td', '', r.costCentre));
      body.append(row);
    }
    next = answer.next;
    const first = earlier.length * LIMIT + (answer.rows.length ? 1 : 0);
    field('records-summary').textContent = first + '–' + (earlier.length * LIMIT + answer.rows.length) + ' '
      + text(7413, 'of') + ' ' + answer.total;
    field('records-prev').disabled = earlier.length === 0;
    field('records-next').disabled = !next;
  }

  async function load() {
    const query = filter();
    query.set('limit', String(LIMIT));
    if (current) query.set('after', current);
    try {
      render(await Tarvex.request('GET', '/api/records?' + query));
      showMessage('');
    } catch (e) {
      showMessage(e.message);
    }
  }

  function updateDownloadLink() {
    const query = filter();
    query.set('lang', TarvexText.language());
    field('records-download').href = '/api/records.csv?' + query;
  }

  // Where the browser can read the answer as it arrives, the page counts
  // the lines received against the count the server announced, then hands
  // the file over; elsewhere the link downloads it as it is.
  async function download(event) {
    if (!window.ReadableStream || !window.TextDecoder) return;
    event.preventDefault();
    const link = field('records-download');
    const progress = field('records-progress');
    progress.hidden = false;
    progress.textContent = text(7422, 'Downloading…');
    link.classList.add('busy');
    try {
      const response = await fetch(link.href, { credentials: 'same-origin' });
      if (!response.ok) {
        const answer = await response.json().catch(() => ({}));
        throw new Error(answer.error || ('HTTP ' + response.status));
      }
      const total = Number(response.headers.get('X-Record-Count') || '0');
      const disposition = response.headers.get('Content-Disposition') || '';
      const name = (disposition.match(/filename="([^"]+)"/) || [null, 'Export.csv'])[1];
      const reader = response.body.getReader();
      const parts = [];
      let lines = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        for (const byte of value) if (byte === 10) lines++;
        progress.textContent = text(7422, 'Downloading…') + ' ' + Math.min(lines, total).toLocaleString() + ' / '
          + total.toLocaleString() + ' ' + text(7423, 'rows');
      }
      const url = URL.createObjectURL(new Blob(parts, { type: 'text/csv' }));
      const save = element('a');
      save.href = url;
      save.download = name;
      document.body.append(save);
      save.click();
      save.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      progress.textContent = text(7424, 'Download finished:') + ' ' + total.toLocaleString() + ' ' + text(7423, 'rows');
      progress.dataset.done = String(total);
    } catch (e) {
      progress.textContent = text(7425, 'Download failed:') + ' ' + e.message;
    } finally {
      link.classList.remove('busy');
    }
  }

  // Records changed (a dispensing stored, a state reported): the current
  // page is read again. A lost stream is opened anew after a pause.
  function listen() {
    const events = new EventSource('/api/events');
    events.addEventListener('records', () => load());
    events.onerror = () => {
      if (events.readyState === EventSource.CLOSED) setTimeout(listen, 2000);
    };
  }

  document.addEventListener('DOMContentLoaded', async () => {
    try {
      await Tarvex.start();
    } catch (e) {
      showMessage(e.message);
      return;
    }
    field('records-filter').addEventListener('submit', (event) => {
      event.preventDefault();
      earlier = [];
      current = null;
      updateDownloadLink();
      load();
    });
    field('records-filter').addEventListener('input', updateDownloadLink);
    field('records-download').addEventListener('click', download);
    field('records-prev').addEventListener('click', () => {
      current = earlier.pop() || null;
      load();
    });
    field('records-next').addEventListener('click', () => {
      if (!next) return;
      earlier.push(current);
      current = next;
      load();
    });
    updateDownloadLink();
    await load();
    listen();
  });
})();
