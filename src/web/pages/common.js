'use strict';

// What every page behind the login shares: the session (with its CSRF
// token), requests that carry the token, the navigation, the language and
// the logout.
const Tarvex = (() => {
  let session = null;

  // The navigation: every page once, shown to the roles that may open it.
  const PAGES = [
    { name: 'overview', text: 7001, label: 'Overview', role: 'viewer' },
    { name: 'transactions', text: 7400, label: 'Transactions', role: 'viewer' },
    { name: 'orders', text: 7401, label: 'Orders', role: 'viewer' },
    { name: 'reports', text: 7600, label: 'Reports', role: 'viewer' },
    { name: 'stock', text: 7601, label: 'Stock', role: 'viewer' },
    { name: 'units', text: 7560, label: 'Units', role: 'viewer' },
    { name: 'health', text: 7580, label: 'Health', role: 'viewer' },
    { name: 'settings', text: 7002, label: 'Settings', role: 'manager' },
    { name: 'users', text: 7540, label: 'Users', role: 'administrator' },
  ];
  const RANK = { viewer: 0, manager: 1, administrator: 2 };
  const LANGUAGE_NAMES = { english: 'English', german: 'Deutsch', spanish: 'Español', custom: 'Custom' };

  function mayOpen(role) {
    return session !== null && RANK[session.role] >= RANK[role];
  }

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
    if (!response.ok) {
      const error = new Error(answer.error || ('HTTP ' + response.status));
      error.status = response.status;
      throw error;
    }
    return answer;
  }

  function buildNavigation() {
    const nav = document.getElementById('nav');
    const current = window.location.pathname.replace(/^\//, '').replace(/\.html$/, '');
    nav.replaceChildren();
    for (const page of PAGES) {
      const link = element('a', page.name === current ? 'current' : '', text(page.text, page.label));
      link.id = 'nav-' + page.name;
      link.href = '/' + page.name + '.html';
      link.hidden = !mayOpen(page.role);
      nav.append(link);
    }
    const user = element('span', '', session.user + ' (' + session.role + ')');
    user.id = 'nav-user';
    const language = element('select');
    language.id = 'nav-language';
    language.setAttribute('aria-label', text(7004, 'Language'));
    for (const name of TarvexText.LANGUAGES) {
      const option = element('option', '', LANGUAGE_NAMES[name]);
      option.value = name;
      language.append(option);
    }
    language.value = TarvexText.language();
    language.addEventListener('change', () => TarvexText.choose(language.value));
    const logout = element('button', '', text(7003, 'Log out'));
    logout.id = 'nav-logout';
    logout.type = 'button';
    logout.addEventListener('click', async () => {
      try { await request('DELETE', '/api/session'); } finally { window.location.assign('/login.html'); }
    });
    nav.append(user, language, logout);
  }

  async function start() {
    await TarvexText.ready;
    TarvexText.apply(document);
    session = await request('GET', '/api/session');
    buildNavigation();
    return session;
  }

  function text(number, fallback) {
    return TarvexText.text(number, fallback);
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

  return { request, start, element, time, text, mayOpen, get session() { return session; } };
})();
