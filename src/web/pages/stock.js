'use strict';

// The hand-entered stock: levels and deliveries for everyone who may see the
// overview; entering and deleting deliveries and setting reorder levels for
// managers and administrators. The server checks every value again.
(() => {
  let mayChange = false;

  function say(text, error) {
    const message = document.getElementById('stock-message');
    message.className = error ? 'status error' : 'status';
    message.textContent = text;
  }

  function number(value, digits) {
    return Tarvex.element('td', 'number', value.toFixed(digits));
  }

  function show(stock) {
    const levels = document.querySelector('#stock-levels tbody');
    levels.replaceChildren();
    if (stock.levels.length === 0) {
      const row = Tarvex.element('tr');
      const cell = Tarvex.element('td', 'empty', Tarvex.text(7644, 'No stock entered yet.'));
      cell.colSpan = 6;
      row.append(cell);
      levels.append(row);
    }
    for (const level of stock.levels) {
      const row = Tarvex.element('tr', level.belowReorderLevel ? 'warn' : '');
      row.id = 'stock-level-' + level.product;
      if (level.belowReorderLevel) row.title = Tarvex.text(7635, 'Below reorder level');
      row.append(Tarvex.element('td', '', level.product), Tarvex.element('td', '', level.name),
        number(level.delivered, 1), number(level.dispensed, 1), number(level.remaining, 1),
        number(level.reorderLevel, 1));
      levels.append(row);
    }
    const deliveries = document.querySelector('#stock-deliveries tbody');
    deliveries.replaceChildren();
    for (const delivery of stock.deliveries) {
      const row = Tarvex.element('tr');
      row.id = 'delivery-' + delivery.id;
      const actions = Tarvex.element('td');
      if (mayChange) {
        const remove = Tarvex.element('button', '', Tarvex.text(7640, 'Delete'));
        remove.type = 'button';
        remove.id = 'delivery-delete-' + delivery.id;
        remove.addEventListener('click', () => removeDelivery(delivery.id));
        actions.append(remove);
      }
      row.append(Tarvex.element('td', '', delivery.date), Tarvex.element('td', '', delivery.product),
        number(delivery.litres, 1), Tarvex.element('td', '', delivery.note), actions);
      deliveries.append(row);
    }
  }

  async function reload() {
    show(await Tarvex.request('GET', '/api/stock'));
  }

  async function change(method, path, body, done) {
    try {
      await Tarvex.request(method, path, body);
      await reload();
      say(done, false);
      return true;
    } catch (e) {
      say(e.message, true);
      return false;
    }
  }

  async function removeDelivery(id) {
    if (!window.confirm(Tarvex.text(7645, 'Delete this delivery?'))) return;
    await change('DELETE', '/api/stock/deliveries/' + id, undefined, Tarvex.text(7643, 'Deleted.'));
  }

  document.addEventListener('DOMContentLoaded', async () => {
    try {
      await Tarvex.start();
      mayChange = Tarvex.mayOpen('manager');
      await reload();
    } catch (e) {
      say(e.message, true);
      return;
    }
    document.getElementById('stock-entry').hidden = !mayChange;
    const deliveryForm = document.getElementById('delivery-form');
    deliveryForm.elements.date.valueAsDate = new Date();
    deliveryForm.addEventListener('submit', async (event) => {
      event.preventDefault();
      const f = deliveryForm.elements;
      const stored = await change('POST', '/api/stock/deliveries', {
        product: f.product.value.trim(), date: f.date.value, litres: Number(f.litres.value), note: f.note.value,
      }, Tarvex.text(7642, 'Stored.'));
      if (stored) {
        f.litres.value = '';
        f.note.value = '';
      }
    });
    const reorderForm = document.getElementById('reorder-form');
    reorderForm.addEventListener('submit', async (event) => {
      event.preventDefault();
      const f = reorderForm.elements;
      await change('PUT', '/api/stock/reorder-levels/' + encodeURIComponent(f.product.value.trim()),
        { litres: Number(f.litres.value) }, Tarvex.text(7642, 'Stored.'));
    });
  });
})();
