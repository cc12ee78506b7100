'use strict';

// Version and running time for everybody; the last lines of the log and of
// error.ini and "Resend pending" for a manager and up.
(() => {
  const $ = (id) => document.getElementById(id);

  function duration(seconds) {
    const days = Math.floor(seconds / 86400);
    const hours = Math.floor((seconds % 86400) / 3600);
    const minutes = Math.floor((seconds % 3600) / 60);
    return (days > 0 ? days + ' d ' : '') + hours + ' h ' + minutes + ' min';
  }

  function lines(id, list) {
    const box = $(id);
    box.textContent = list.length ? list.join('\n') : Tarvex.text(7539, 'Nothing to show.');
    box.scrollTop = box.scrollHeight;
  }

  async function load() {
    const health = await Tarvex.request('GET', '/api/health?lines=200');
    $('health-version').textContent = health.version || '–';
    $('health-since').textContent = Tarvex.time(health.since);
    $('health-uptime').textContent = duration(health.uptimeSeconds);
    const logs = Array.isArray(health.log);
    $('health-log-section').hidden = !logs;
    $('health-errors-section').hidden = !logs;
    if (logs) {
      lines('health-log', health.log);
      lines('health-errors', health.errors);
    }
  }

  document.addEventListener('DOMContentLoaded', async () => {
    const message = $('health-message');
    try {
      await Tarvex.start();
      $('health-resend').hidden = !Tarvex.mayOpen('manager');
      await load();
    } catch (e) {
      message.textContent = e.message;
      message.className = 'error';
      return;
    }
    $('health-refresh').addEventListener('click', () => load().catch((e) => { message.textContent = e.message; }));
    $('health-resend').addEventListener('click', async () => {
      try {
        const answer = await Tarvex.request('POST', '/api/resend');
        $('health-resend-result').textContent = Tarvex.text(7585, 'Records handed on:') + ' ' + answer.count;
      } catch (e) {
        $('health-resend-result').textContent = e.message;
      }
    });
  });
})();
