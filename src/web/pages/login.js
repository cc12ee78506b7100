'use strict';

// Logs in with POST /api/session and goes on to the overview.
document.addEventListener('DOMContentLoaded', async () => {
  await TarvexText.ready;
  TarvexText.apply(document);
  const form = document.getElementById('login-form');
  const error = document.getElementById('login-error');
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    error.hidden = true;
    const body = JSON.stringify({
      user: document.getElementById('login-user').value,
      password: document.getElementById('login-password').value,
    });
    try {
      const response = await fetch('/api/session', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body,
        credentials: 'same-origin',
      });
      if (response.ok) {
        window.location.assign('/overview.html');
        return;
      }
      const answer = await response.json().catch(() => ({}));
      error.textContent = answer.error || ('HTTP ' + response.status);
    } catch (e) {
      error.textContent = String(e);
    }
    error.hidden = false;
  });
});
