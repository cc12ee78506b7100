'use strict';

// The LAN unit registry as the window's unit tab shows it; an administrator
// deletes a unit after a question.
(() => {
  const $ = (id) => document.getElementById(id);
  let administrator = false;

  function say(text, error) {
    const message = $('units-message');
    message.textContent = text;
    message.className = error ? 'error' : 'status';
  }

  function row(unit) {
    const tr = Tarvex.element('tr');
    tr.id = 'unit-row-' + unit.serial;
    const product = unit.qualityName ? unit.quality + ' ' + unit.qualityName : unit.quality;
    for (const value of ['L' + unit.unit, unit.serial, unit.kind, product, unit.firmware, unit.ip, unit.wlan, unit.lastSeen])
      tr.append(Tarvex.element('td', '', value || '–'));
    const cell = Tarvex.element('td');
    if (administrator) {
      const remove = Tarvex.element('button', '', Tarvex.text(7546, 'Delete'));
      remove.type = 'button';
      remove.id = 'unit-delete-' + unit.serial;
      remove.addEventListener('click', async () => {
        if (!window.confirm(Tarvex.text(7569, 'Delete this unit?') + ' ' + unit.serial)) return;
        try {
          await Tarvex.request('DELETE', '/api/units/' + encodeURIComponent(unit.serial));
          say(Tarvex.text(7058, 'Stored.'));
        } catch (e) {
          say(e.message, true);
        }
        await load().catch((e) => say(e.message, true));
      });
      cell.append(remove);
    }
    tr.append(cell);
    return tr;
  }

  async function load() {
    const answer = await Tarvex.request('GET', '/api/units');
    const body = $('units-list').querySelector('tbody');
    body.replaceChildren(...answer.units.map(row));
    if (answer.units.length === 0) {
      const tr = Tarvex.element('tr');
      const cell = Tarvex.element('td', 'empty', Tarvex.text(7041, 'No LAN unit known.'));
      cell.colSpan = 9;
      tr.append(cell);
      body.append(tr);
    }
  }

  document.addEventListener('DOMContentLoaded', async () => {
    try {
      const session = await Tarvex.start();
      administrator = session.role === 'administrator';
      await load();
    } catch (e) {
      say(e.message, true);
    }
  });
})();
