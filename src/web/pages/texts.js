'use strict';

// The pages' texts from the program's language files (GET /api/texts). An
// element with data-text="7001" gets text 7001; data-text-placeholder and
// data-text-title do the same for those attributes. The English words in the
// page stay where a number is missing, so a page never shows an empty label.
const TarvexText = (() => {
  const LANGUAGES = ['english', 'german', 'spanish', 'custom'];
  let texts = {};

  function language() {
    const chosen = window.localStorage.getItem('tarvex-language');
    if (LANGUAGES.includes(chosen)) return chosen;
    const browser = (navigator.language || '').slice(0, 2);
    return browser === 'de' ? 'german' : browser === 'es' ? 'spanish' : 'english';
  }

  function text(number, fallback) {
    const value = texts[String(number)];
    return value ? value : fallback;
  }

  function apply(root) {
    for (const node of root.querySelectorAll('[data-text]')) node.textContent = text(node.dataset.text, node.textContent);
    for (const node of root.querySelectorAll('[data-text-placeholder]'))
      node.placeholder = text(node.dataset.textPlaceholder, node.placeholder);
    for (const node of root.querySelectorAll('[data-text-title]')) node.title = text(node.dataset.textTitle, node.title);
  }

  const ready = (async () => {
    try {
      const response = await fetch('/api/texts?lang=' + language(), { credentials: 'same-origin' });
      if (response.ok) texts = (await response.json()).texts || {};
    } catch (e) {
      // The English words of the page stay.
    }
    document.documentElement.lang = { german: 'de', spanish: 'es' }[language()] || 'en';
  })();

  function choose(name) {
    if (!LANGUAGES.includes(name)) return;
    window.localStorage.setItem('tarvex-language', name);
    window.location.reload();
  }

  return { ready, text, apply, language, choose, LANGUAGES };
})();
