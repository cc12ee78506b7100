'use strict';

// The settings in panels. The switches store their value at once, the text
// fields with their panel's Save; everything goes through PUT
// /api/settings, only an administrator may change anything, a manager sees
// the values. The audit log below follows every change live.
(() => {
  const instant = ['releaseMode', 'transfer', 'deleteAfterDispensing', 'tvx1000', 'dailyRestart', 'udpActive'];
  const webServiceFields = ['url', 'username', 'subSystemName', 'apiService'];
  let administrator = false;
  const $ = (id) => document.getElementById(id);

  function say(text, error) {
    const message = $('settings-message');
    message.textContent = text;
    message.className = error ? 'error' : 'status';
  }

  function setValue(input, value) {
    // A field being edited keeps what the user typed.
    if (document.activeElement === input && input.type !== 'checkbox') return;
    if (input.type === 'checkbox') input.checked = value;
    else input.value = value;
  }

  function show(settings) {
    for (const name of instant) setValue($('setting-' + name), settings[name]);
    const software = $('setting-software');
    if (software.options.length !== settings.systems.length) {
      software.replaceChildren();
      for (const system of settings.systems) {
        const option = Tarvex.element('option', '', system.name);
        option.value = String(system.id);
        software.append(option);
      }
    }
    software.value = String(settings.software);
    for (const name of webServiceFields) setValue($('setting-webService-' + name), settings.webService[name]);
    $('webService-password-state').textContent = settings.webService.password.set
      ? Tarvex.text(7508, 'A password is stored; leave the field empty to keep it.')
      : Tarvex.text(7538, 'No password stored.');
    setValue($('setting-importFolder'), settings.importFolder);
    setValue($('setting-udpPort'), settings.udpPort);
    setValue($('setting-backupFolder'), settings.backupFolder);
    if (settings.backupRunning) $('backup-progress').textContent = Tarvex.text(7523, 'Backup running…');
  }

  function showSerial(serial) {
    const port = $('serial-port');
    const baud = $('serial-baud');
    const fill = (select, values, chosen) => {
      select.replaceChildren();
      for (const value of values) {
        const option = Tarvex.element('option', '', value);
        option.value = value;
        select.append(option);
      }
      if (values.includes(chosen)) select.value = chosen;
    };
    fill(port, serial.ports, serial.port);
    fill(baud, serial.baudRates, serial.baud);
    $('serial-state').textContent = serial.open
      ? Tarvex.text(7536, 'Connected') + ' (' + serial.port + ', ' + serial.baud + ')'
      : Tarvex.text(7537, 'Not connected');
    $('serial-toggle').textContent = serial.open ? Tarvex.text(7513, 'Disconnect') : Tarvex.text(7512, 'Connect');
    $('serial-toggle').dataset.open = serial.open ? '1' : '';
    port.disabled = serial.open;
    baud.disabled = serial.open;
  }

  async function loadAudit() {
    if (!administrator) return;
    const answer = await Tarvex.request('GET', '/api/audit?limit=50');
    const body = $('audit-list').querySelector('tbody');
    body.replaceChildren();
    for (const entry of answer.entries) {
      const row = Tarvex.element('tr');
      row.id = 'audit-' + entry.id;
      for (const value of [Tarvex.time(entry.time), entry.user, entry.address, entry.what, entry.old, entry.new])
        row.append(Tarvex.element('td', '', value));
      body.append(row);
    }
    if (answer.entries.length === 0) {
      const row = Tarvex.element('tr');
      const cell = Tarvex.element('td', 'empty', Tarvex.text(7539, 'Nothing to show.'));
      cell.colSpan = 6;
      row.append(cell);
      body.append(row);
    }
  }

  async function refresh() {
    show(await Tarvex.request('GET', '/api/settings'));
    showSerial(await Tarvex.request('GET', '/api/serial'));
    await loadAudit();
  }

  // One change; a switch of systems while orders are listed asks first.
  async function change(body) {
    try {
      try {
        show(await Tarvex.request('PUT', '/api/settings', body));
      } catch (e) {
        if (body.software === undefined || e.status !== 409 || !window.confirm(e.message)) throw e;
        show(await Tarvex.request('PUT', '/api/settings', Object.assign({ confirmSwitch: true }, body)));
      }
      say(Tarvex.text(7058, 'Stored.'));
    } catch (e) {
      say(e.message, true);
      await refresh().catch(() => {});
    }
  }

  function onSubmit(id, handler) {
    $(id).addEventListener('submit', (event) => {
      event.preventDefault();
      handler();
    });
  }

  document.addEventListener('DOMContentLoaded', async () => {
    let session;
    try {
      session = await Tarvex.start();
      administrator = session.role === 'administrator';
      $('audit').hidden = !administrator;
      await refresh();
    } catch (e) {
      say(e.message, true);
      return;
    }
    for (const fieldset of document.querySelectorAll('.admin-only')) fieldset.disabled = !administrator;
    for (const name of instant) {
      const input = $('setting-' + name);
      input.addEventListener('change', () => change({ [name]: input.type === 'checkbox' ? input.checked : input.value }));
    }
    $('setting-software').addEventListener('change', () => change({ software: Number($('setting-software').value) }));
    onSubmit('dms-form', async () => {
      const webService = {};
      for (const name of webServiceFields) webService[name] = $('setting-webService-' + name).value;
      webService.password = $('setting-webService-password').value;
      await change({ webService });
      $('setting-webService-password').value = '';
    });
    onSubmit('import-form', () => change({ importFolder: $('setting-importFolder').value }));
    onSubmit('udp-form', () => change({ udpPort: Number($('setting-udpPort').value) }));
    onSubmit('backup-form', () => change({ backupFolder: $('setting-backupFolder').value }));
    onSubmit('serial-form', async () => {
      try {
        const open = $('serial-toggle').dataset.open === '1';
        showSerial(await Tarvex.request('POST', open ? '/api/serial/disconnect' : '/api/serial/connect',
          open ? undefined : { port: $('serial-port').value, baud: $('serial-baud').value }));
        say(Tarvex.text(7058, 'Stored.'));
      } catch (e) {
        say(e.message, true);
      }
    });
    $('backup-now').addEventListener('click', async () => {
      try {
        await Tarvex.request('POST', '/api/backup');
        $('backup-progress').textContent = Tarvex.text(7523, 'Backup running…');
      } catch (e) {
        $('backup-progress').textContent = e.message;
      }
    });

    const events = new EventSource('/api/events');
    events.addEventListener('settings', async (event) => {
      show(JSON.parse(event.data));
      showSerial(await Tarvex.request('GET', '/api/serial'));
      await loadAudit();
    });
    events.addEventListener('backup', async (event) => {
      const backup = JSON.parse(event.data);
      const progress = $('backup-progress');
      if (backup.state === 'progress') progress.textContent = Tarvex.text(7523, 'Backup running…') + ' ' + backup.text;
      else if (backup.state === 'done') {
        progress.textContent = backup.ok ? Tarvex.text(7524, 'Backup finished.') : Tarvex.text(7525, 'Backup failed.');
        await loadAudit();
      }
    });
  });
})();
