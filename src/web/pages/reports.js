'use strict';

// The consumption report: the table and a bar chart stacked by the
// dimension's values per period (as the window draws it), and the same
// report as CSV or PDF to download. The chart comes from the system's
// Chart.js; without it the table stands alone.
(() => {
  const COLOURS = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b', '#e377c2', '#7f7f7f',
    '#bcbd22', '#17becf'];
  let chart = null;

  function isoDay(date) {
    const local = new Date(date.getTime() - date.getTimezoneOffset() * 60000);
    return local.toISOString().slice(0, 10);
  }

  function query(format) {
    const form = document.getElementById('report-form');
    const params = new URLSearchParams();
    for (const name of ['from', 'to', 'grouping', 'dimension']) params.set(name, form.elements[name].value);
    params.set('format', format);
    return '/api/reports?' + params.toString();
  }

  function updateDownloads() {
    document.getElementById('report-csv').href = query('csv');
    document.getElementById('report-pdf').href = query('pdf') + '&chart=stacked';
  }

  function showTable(report) {
    const body = document.querySelector('#report-table tbody');
    body.replaceChildren();
    if (report.rows.length === 0) {
      const row = Tarvex.element('tr');
      const cell = Tarvex.element('td', 'empty', Tarvex.text(7623, 'No dispensings in this range.'));
      cell.colSpan = 5;
      row.append(cell);
      body.append(row);
    }
    for (const r of report.rows) {
      const row = Tarvex.element('tr');
      const name = r.label.startsWith(r.key) ? r.label.slice(r.key.length).trim() : r.label;
      row.append(Tarvex.element('td', '', r.periodLabel), Tarvex.element('td', '', r.key),
        Tarvex.element('td', '', name), Tarvex.element('td', 'number', r.litres.toFixed(3)),
        Tarvex.element('td', 'number', String(r.dispensings)));
      body.append(row);
    }
    document.getElementById('report-total-litres').textContent = report.totalLitres.toFixed(3);
    document.getElementById('report-total-dispensings').textContent = String(report.totalDispensings);
  }

  function showChart(report) {
    if (typeof window.Chart === 'undefined') {
      document.getElementById('report-chart-unavailable').hidden = false;
      document.getElementById('report-chart-box').hidden = true;
      return;
    }
    const index = new Map(report.periods.map((p, i) => [p.start, i]));
    const datasets = report.keys.map((k, i) => ({
      label: k.label,
      data: new Array(report.periods.length).fill(0),
      backgroundColor: COLOURS[i % COLOURS.length],
    }));
    const byKey = new Map(report.keys.map((k, i) => [k.key, datasets[i]]));
    for (const r of report.rows) {
      const at = index.get(r.period);
      if (at !== undefined) byKey.get(r.key).data[at] += r.litres;
    }
    if (chart) chart.destroy();
    chart = new window.Chart(document.getElementById('report-chart'), {
      type: 'bar',
      data: { labels: report.periods.map((p) => p.label), datasets },
      options: {
        animation: false,
        maintainAspectRatio: false,
        scales: {
          x: { stacked: true },
          y: { stacked: true, beginAtZero: true, title: { display: true, text: Tarvex.text(7620, 'Litres') } },
        },
        plugins: { legend: { position: 'bottom' } },
      },
    });
  }

  async function load() {
    const message = document.getElementById('report-message');
    message.className = 'status';
    message.textContent = Tarvex.text(7624, 'Loading…');
    updateDownloads();
    try {
      const report = await Tarvex.request('GET', query('json'));
      showTable(report);
      showChart(report);
      message.textContent = '';
    } catch (e) {
      message.className = 'status error';
      message.textContent = e.message;
    }
  }

  document.addEventListener('DOMContentLoaded', async () => {
    try {
      await Tarvex.start();
    } catch (e) {
      document.getElementById('report-message').textContent = e.message;
      return;
    }
    const today = new Date();
    const form = document.getElementById('report-form');
    form.elements.from.value = isoDay(new Date(today.getFullYear(), today.getMonth(), 1));
    form.elements.to.value = isoDay(today);
    // A link may name the report: reports.html?from=...&to=...&grouping=...&dimension=...
    const given = new URLSearchParams(window.location.search);
    for (const name of ['from', 'to', 'grouping', 'dimension']) {
      if (given.has(name)) form.elements[name].value = given.get(name);
    }
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      load();
    });
    form.addEventListener('change', updateDownloads);
    load();
  });
})();
