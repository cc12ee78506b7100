'use strict';

// Every control stores its value at once (PUT /api/settings); only an
// administrator may change them, a manager sees them.
(() => {
  const names = ['releaseMode', 'transfer', 'deleteAfterDispensing', 'tvx1000', 'dailyRestart'];

  function show(settings) {
    for (const name of names) {
      const input = document.getElementById('setting-' + name);
      if (input.type === 'checkbox') input.checked = settings[name];
      else input.value = settings[name];
    }
  }

  document.addEventListener('DOMContentLoaded', async () => {
    const message = document.getElementById('settings-message');
    let session;
    try {
      session = await Tarvex.start();
      show(await Tarvex.request('GET', '/api/settings'));
    } catch (e) {
      message.textContent = e.message;
      return;
    }
    document.getElementById('settings-fields').disabled = session.role !== 'administrator';
    for (const name of names) {
      const input = document.getElementById('setting-' + name);
      input.addEventListener('change', async () => {
        const value = input.type === 'checkbox' ? input.checked : input.value;
        try {
          show(await Tarvex.request('PUT', '/api/settings', { [name]: value }));
          message.textContent = Tarvex.text(7058, 'Stored.');
        } catch (e) {
          message.textContent = e.message;
          show(await Tarvex.request('GET', '/api/settings'));
        }
      });
    }
    const events = new EventSource('/api/events');
    events.addEventListener('settings', (event) => show(JSON.parse(event.data)));
  });
})();
