'use strict';

// The overview, kept live by the event stream GET /api/events.
(() => {
  const { element, time, text } = Tarvex;

  // The point's phase as the stream names it, in the page's language.
  const PHASES = { idle: [7044, 'idle'], asking: [7045, 'asking'], released: [7046, 'released'],
    dispensing: [7047, 'dispensing'], finished: [7048, 'finished'] };

  function phaseText(phase) {
    const known = PHASES[phase];
    return known ? text(known[0], known[1]) : phase;
  }

  function renderControllers(controllers) {
    const box = document.getElementById('overview-controllers');
    box.replaceChildren();
    if (controllers.length === 0) box.append(element('p', 'empty', text(7037, 'No controller online yet.')));
    for (const c of controllers) {
      const tile = element('div', 'tile ' + (c.online ? 'online' : 'offline'));
      tile.id = 'controller-' + c.adr;
      tile.append(element('h3', '', 'KMX ' + c.address + (c.generation ? ' (' + (c.generation === 3 ? 'III' : 'II') + ')' : '')));
      tile.append(element('p', 'since', (c.online ? text(7038, 'online since') : text(7039, 'offline since')) + ' ' + time(c.since)));
      for (const p of c.points) {
        const line = element('p', 'point ' + p.phase, text(7040, 'Point') + ' ' + p.point + ': ' + phaseText(p.phase)
          + (p.order ? ' – ' + p.order : '') + (p.litres ? ' – ' + p.litres.toFixed(2) + ' l' : ''));
        line.id = 'point-' + c.adr + '-' + p.point;
        tile.append(line);
      }
      box.append(tile);
    }
  }

  function renderUnits(units) {
    const box = document.getElementById('overview-units');
    box.replaceChildren();
    if (units.length === 0) box.append(element('p', 'empty', text(7041, 'No LAN unit known.')));
    for (const u of units) {
      const tile = element('div', 'tile ' + (u.online ? 'online' : 'offline'));
      tile.id = 'unit-' + u.serial;
      tile.append(element('h3', '', 'L' + u.unitNumber + ' – ' + u.serial));
      tile.append(element('p', '', u.ip + ' – ' + time(u.lastPacket)));
      if (u.order) tile.append(element('p', '', text(7033, 'Order') + ' ' + u.order + ' (' + u.requestState + ')'));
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

  // Pause before a new stream when the browser gave up on the last one.
  const RETRY_MS = 2000;
  let retry = null;

  // The browser reconnects a dropped stream by itself, but gives up for good
  // when an answer is not a stream (the program is restarting, or restarted
  // and the session ended with it). Then the page reads the overview once
  // more, so what changed meanwhile shows at once, and opens a new stream; a
  // session that ended leads to the login page there (401). The stream's
  // first event is the whole overview, so a reconnect misses nothing.
  function connect(status) {
    const events = new EventSource('/api/events');
    events.addEventListener('overview', (event) => {
      status.textContent = text(7042, 'Live');
      render(JSON.parse(event.data));
    });
    events.onerror = () => {
      status.textContent = text(7043, 'Connection lost, reconnecting…');
      if (events.readyState === EventSource.CLOSED) reconnectLater(status);
    };
  }

  function reconnectLater(status) {
    if (retry !== null) return;
    retry = setTimeout(async () => {
      retry = null;
      try {
        render(await Tarvex.request('GET', '/api/overview'));
      } catch (e) {
        // Still down (or on the way to the login page): try again later.
        reconnectLater(status);
        return;
      }
      connect(status);
    }, RETRY_MS);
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
    connect(status);
  });
})();
