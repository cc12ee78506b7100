'use strict';

// The web users, for an administrator: a role changes as it is chosen, a
// password with its button, a user goes after a question. The server keeps
// the last administrator.
(() => {
  const ROLES = [['viewer', 7548], ['manager', 7549], ['administrator', 7550]];
  const $ = (id) => document.getElementById(id);

  function say(text, error) {
    const message = $('users-message');
    message.textContent = text;
    message.className = error ? 'error' : 'status';
  }

  async function act(work) {
    try {
      await work();
      say(Tarvex.text(7058, 'Stored.'));
    } catch (e) {
      say(e.message, true);
    }
    await load().catch((e) => say(e.message, true));
  }

  function row(user) {
    const path = '/api/users/' + encodeURIComponent(user.name);
    const tr = Tarvex.element('tr');
    tr.id = 'user-' + user.name;
    tr.append(Tarvex.element('td', '', user.name));

    const role = Tarvex.element('select');
    role.setAttribute('aria-label', Tarvex.text(7542, 'Role'));
    for (const [value, number] of ROLES) {
      const option = Tarvex.element('option', '', Tarvex.text(number, value));
      option.value = value;
      role.append(option);
    }
    role.value = user.role;
    role.addEventListener('change', () => act(() => Tarvex.request('PUT', path, { role: role.value })));
    const roleCell = Tarvex.element('td');
    roleCell.append(role);
    tr.append(roleCell, Tarvex.element('td', '', user.created || '–'));

    const password = Tarvex.element('input');
    password.type = 'password';
    password.autocomplete = 'new-password';
    password.maxLength = 1024;
    password.setAttribute('aria-label', Tarvex.text(7545, 'New password'));
    const setPassword = Tarvex.element('button', '', Tarvex.text(7547, 'Set password'));
    setPassword.type = 'button';
    setPassword.addEventListener('click', () => {
      if (password.value) act(() => Tarvex.request('PUT', path, { password: password.value }));
    });
    const passwordCell = Tarvex.element('td');
    const box = Tarvex.element('div', 'inline');
    box.append(password, setPassword);
    passwordCell.append(box);

    const remove = Tarvex.element('button', '', Tarvex.text(7546, 'Delete'));
    remove.type = 'button';
    remove.id = 'user-delete-' + user.name;
    remove.addEventListener('click', () => {
      if (window.confirm(Tarvex.text(7551, 'Delete this user?') + ' ' + user.name))
        act(() => Tarvex.request('DELETE', path));
    });
    const removeCell = Tarvex.element('td');
    removeCell.append(remove);
    tr.append(passwordCell, removeCell);
    return tr;
  }

  async function load() {
    const answer = await Tarvex.request('GET', '/api/users');
    const body = $('users-list').querySelector('tbody');
    body.replaceChildren(...answer.users.map(row));
  }

  document.addEventListener('DOMContentLoaded', async () => {
    try {
      await Tarvex.start();
      await load();
    } catch (e) {
      say(e.message, true);
      return;
    }
    $('user-add').addEventListener('submit', (event) => {
      event.preventDefault();
      act(async () => {
        await Tarvex.request('POST', '/api/users',
          { name: $('user-name').value, role: $('user-role').value, password: $('user-password').value });
        $('user-name').value = '';
        $('user-password').value = '';
      });
    });
  });
})();
