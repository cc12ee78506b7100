'use strict';

// The overview, kept live by the event stream GET /api/events.
(() => {
  const { element, time } = Tarvex;

  function renderControllers(controllers) {
    const box = document.getElementById('overview-controllers');
    box.replaceChildren();
    if (controllers.length === 0) box.append(element('p', 'empty', 'No controller online yet.'));
    for (const c of controllers) {
      const tile = element('div', 'tile ' + (c.online ? 'online' : 'offline'));
      tile.id = 'controller-' + c.adr;
      tile.append(element('h3', '', 'KMX ' + c.address + (c.generation ? ' (' + (c.generation === 3 ? 'III' : 'II') + ')' : '')));
      tile.append(element('p', 'since', (c.online ? 'online since ' : 'offline since ') + time(c.since)));
      for (const p of c.points) {
        const line = element('p', 'point ' + p.phase, 'Point ' + p.point + ': ' + p.phase
          + (p.order ? ' – ' + p.order : '') + (p.litres ? ' – ' + p.litres.toFixed(2) + ' l' : ''));
        tile.append(line);
      }
      box.append(tile);
    }
  }

  function renderUnits(units) {
    const box = document.getElementById('overview-units');
    box.replaceChildren();
    if (units.length === 0) box.append(element('p', 'empty', 'No LAN unit known.'));
    for (const u of units) {
      const tile = element('div', 'tile ' + (u.online ? 'online' : 'offline'));
      tile.id = 'unit-' + u.serial;
      tile.append(element('h3', '', 'L' + u.unitNumber + ' – ' + u.serial));
      tile.append(element('p', '', u.ip + ' – ' + time(u.lastPacket)));
      if (u.order) tile.append(element('p', '', 'Order ' + u.order + ' (' + u.requestState + ')'));
      box.append(tile);
    }
  }

  function renderBars(boxId, rows, value, label, max, warn) {
    const box = document.getElementById(boxId);
    box.replaceChildren();
    const top = Math.max(1, ...rows.map(max));
    for (const row of rows) {
      const line = element('div', 'bar' + (warn && warn(row) ? ' warn' : ''));
      const fill = element('span', 'fill');
      fill.style.width = Math.max(0, Math.min(100, 100 * value(row) / top)) + '%';
      line.append(element('span', 'label', label(row)), fill);
      box.append(line);
    }
  }

  function render(o) {
    renderControllers(o.controllers);
    renderUnits(o.units);
    document.getElementById('dms-last-success').textContent = time(o.dms.lastSuccess);
    document.getElementById('dms-last-error').textContent = o.dms.lastError || '–';
    document.getElementById('dms-last-error-time').textContent = time(o.dms.lastErrorTime);
    document.getElementById('today-litres').textContent = o.today.litres.toFixed(2);
    document.getElementById('today-dispensings').textContent = o.today.dispensings;
    renderBars('today-products', o.today.products, (p) => p.litres,
      (p) => p.label + ': ' + p.litres.toFixed(2) + ' l', (p) => p.litres);
    renderBars('overview-stock', o.stock, (s) => s.remaining,
      (s) => s.product + ' ' + s.name + ': ' + s.remaining.toFixed(0) + ' l', (s) => s.delivered,
      (s) => s.belowReorderLevel);
    const body = document.querySelector('#overview-last tbody');
    body.replaceChildren();
    for (const r of o.today.last) {
      const row = element('tr');
      for (const text of [r.date, r.order, r.product + ' ' + r.productName, r.point, r.litres.toFixed(2)])
        row.append(element('td', '', text));
      body.append(row);
    }
  }

  document.addEventListener('DOMContentLoaded', async () => {
    const status = document.getElementById('overview-status');
    try {
      await Tarvex.start();
      render(await Tarvex.request('GET', '/api/overview'));
    } catch (e) {
      status.textContent = e.message;
      return;
    }
    const events = new EventSource('/api/events');
    events.addEventListener('overview', (event) => {
      status.textContent = 'Live';
      render(JSON.parse(event.data));
    });
    events.onerror = () => { status.textContent = 'Connection lost, reconnecting…'; };
  });
})();
