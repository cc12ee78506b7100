'use strict';

// What every page behind the login shares: the session (with its CSRF
// token), requests that carry the token, the navigation and the logout.
const Tarvex = (() => {
  let session = null;

  async function request(method, path, body) {
    const options = { method, credentials: 'same-origin', headers: {} };
    if (method !== 'GET') options.headers['X-CSRF-Token'] = session ? session.csrf : '';
    if (body !== undefined) {
      options.headers['Content-Type'] = 'application/json';
      options.body = JSON.stringify(body);
    }
    const response = await fetch(path, options);
    if (response.status === 401) {
      window.location.assign('/login.html');
      throw new Error('login required');
    }
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(answer.error || ('HTTP ' + response.status));
    return answer;
  }

  async function start() {
    session = await request('GET', '/api/session');
    document.getElementById('nav-user').textContent = session.user + ' (' + session.role + ')';
    if (session.role === 'viewer') document.getElementById('nav-settings').hidden = true;
    document.getElementById('nav-logout').addEventListener('click', async () => {
      try { await request('DELETE', '/api/session'); } finally { window.location.assign('/login.html'); }
    });
    return session;
  }

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function time(text) {
    return text ? new Date(text).toLocaleString() : '–';
  }

  return { request, start, element, time, get session() { return session; } };
})();
