#!/usr/bin/env python3
"""The reports and stock pages in a real browser (headless Chromium through
Selenium), on the rig of test_web_browser.py: tarvex-hub with the emulated
controller bus on a temporary data folder, everything stopped by its PID.

Dispensing records of a past month are written into the hub's file.db
beforehand (SQLite takes a second writer in WAL mode). Cases: the report's
chart is drawn; the CSV the browser downloads equals tarvex-report's output
for the same range, run as a process on the same file; a manager enters and
deletes a delivery. With --screenshots FOLDER it takes the screenshots of
both pages at desk, tablet and phone width instead.
"""

import glob
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web_browser as base  # noqa: E402  (the rig, after the path)

from test_web_browser import ADMIN, BIN, DESK, PHONE, TABLET, VIEWER, WAIT_S, text_of, wait  # noqa: E402

try:
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
except ImportError:  # reported by base.main's check
    By = None

FROM = '2026-03-01'
TO = '2026-03-31'
RECORDS = (
    # date, product, name, litres, controller, point, operator, order
    ('2026-03-02', '011', 'Motor oil 5W-30', 12.5, 'A', 1, '001', '4711'),
    ('2026-03-02', '012', 'Gear oil, "GL-4"', 4.25, 'A', 2, '002', '4712'),
    ('2026-03-03', '011', 'Motor oil 5W-30', 8.0, 'A', 1, '001', '4713'),
    ('2026-03-09', '013', 'Hydraulic oil', 20.0, 'B', 1, '002', '4714'),
    ('2026-03-09', '011', 'Motor oil 5W-30', 5.5, 'L3', 1, '001', '4715'),
    ('2026-03-17', '012', 'Gear oil, "GL-4"', 2.0, 'A', 2, '001', '4716'),
    ('2026-03-24', '011', 'Motor oil 5W-30', 15.75, 'B', 2, '002', '4717'),
    ('2026-03-31', '013', 'Hydraulic oil', 9.0, 'A', 3, '001', '4718'),
    ('2026-04-01', '011', 'Motor oil 5W-30', 99.0, 'A', 1, '001', '4719'),
)
MANAGER = ('mona', 'mona-password-1')


def database_file(rig):
    found = glob.glob(os.path.join(rig.data, '**', 'file.db'), recursive=True)
    if len(found) != 1:
        raise AssertionError('file.db not found once below %s: %s' % (rig.data, found))
    return found[0]


def seed(rig):
    connection = sqlite3.connect(database_file(rig), timeout=WAIT_S)
    try:
        for date, product, name, litres, kmx, point, user, order in RECORDS:
            connection.execute(
                'INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, '
                'SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, DispensingTime, Region) '
                "VALUES (?, ?, ?, ?, ?, '0001', ?, ?, ?, 1, ?, '10:00:00', '0')",
                (order, product, name, kmx, str(point), user, 'Meier' if user == '001' else 'Huber', litres, date))
        connection.commit()
    finally:
        connection.close()


def download_complete(folder, path):
    """Chromium reserves the name with an empty file, writes
    "<something>.crdownload" and renames that over it when complete (a CSV
    always holds its header line)."""
    if any(name.endswith('.crdownload') for name in os.listdir(folder)):
        return False
    return os.path.exists(path) and os.path.getsize(path) > 0


def report_program(rig, grouping, dimension, output_format='csv'):
    return subprocess.run(
        [os.path.join(BIN, 'tarvex-report'), '--database', database_file(rig), '--from', FROM, '--to', TO,
         '--group', grouping, '--by', dimension, '--format', output_format],
        check=True, stdout=subprocess.PIPE, timeout=WAIT_S * 3).stdout


def log_in(driver, url, user, password, page):
    driver.get(url + '/login.html')
    driver.find_element(By.ID, 'login-user').send_keys(user)
    driver.find_element(By.ID, 'login-password').send_keys(password)
    driver.find_element(By.ID, 'login-submit').click()
    wait(driver, lambda d: d.current_url.endswith('/overview.html'), 'not on the overview after the login')
    driver.get(url + page)


def show_report(driver, url, grouping, dimension):
    driver.get(url + '/reports.html?from=%s&to=%s&grouping=%s&dimension=%s' % (FROM, TO, grouping, dimension))
    wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, '#report-table tbody tr td.number')) > 0,
         'the report table stays empty')


CHART_STATE = '''
    const canvas = document.getElementById('report-chart');
    const chart = window.Chart ? Chart.getChart(canvas) : undefined;
    if (!chart) return null;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let painted = 0;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) painted++;
    return {datasets: chart.data.datasets.map((d) => [d.label, d.data]), labels: chart.data.labels,
            painted: painted, width: canvas.width, height: canvas.height};'''


class WebReportsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.rig = base.Rig()
        cls.addClassCleanup(cls.rig.stop)
        cls.rig.run_setup(['--add-web-user', MANAGER[0], '--role', 'manager'], stdin=MANAGER[1] + '\n')
        seed(cls.rig)

    def browser(self, size, downloads=None):
        driver = base.new_browser(size)
        self.addCleanup(driver.quit)
        if downloads:
            driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        return driver

    def test_1_a_reports_chart_is_drawn(self):
        driver = self.browser(DESK)
        log_in(driver, self.rig.url, *VIEWER, '/reports.html')
        show_report(driver, self.rig.url, 'week', 'product')
        state = wait(driver, lambda d: d.execute_script(CHART_STATE), 'no chart on the page')
        self.assertFalse(driver.find_element(By.ID, 'report-chart-unavailable').is_displayed())
        # One dataset per product, one bar per ISO week of March 2026.
        self.assertEqual([label for label, _ in state['datasets']],
                         ['011 Motor oil 5W-30', '012 Gear oil, "GL-4"', '013 Hydraulic oil'])
        self.assertEqual(state['labels'], ['2026-W09', '2026-W10', '2026-W11', '2026-W12', '2026-W13', '2026-W14'])
        motor = state['datasets'][0][1]
        self.assertEqual(motor, [0, 20.5, 5.5, 0, 15.75, 0])
        # Drawn: a good share of the canvas carries paint (bars, axes, legend).
        self.assertGreater(state['painted'], state['width'] * state['height'] // 50, state)
        total = text_of(driver, 'report-total-litres')
        self.assertEqual(total, '%.3f' % sum(r[3] for r in RECORDS if r[0] <= TO))

    def test_2_the_csv_download_equals_tarvex_reports_output(self):
        for grouping, dimension in (('day', 'product'), ('week', 'point'), ('month', 'operator')):
            with self.subTest(grouping=grouping, dimension=dimension), \
                    tempfile.TemporaryDirectory(prefix='tarvex-download-') as downloads:
                driver = self.browser(DESK, downloads)
                log_in(driver, self.rig.url, *VIEWER, '/reports.html')
                show_report(driver, self.rig.url, grouping, dimension)
                driver.find_element(By.ID, 'report-csv').click()
                name = 'report-%s-%s-%s-%s.csv' % (FROM, TO, grouping, dimension)
                path = os.path.join(downloads, name)
                wait(driver, lambda d: download_complete(downloads, path), 'no download: %s' % os.listdir(downloads))
                with open(path, 'rb') as downloaded:
                    self.assertEqual(downloaded.read(), report_program(self.rig, grouping, dimension))

    def test_3_a_manager_enters_and_deletes_a_delivery(self):
        driver = self.browser(PHONE)
        log_in(driver, self.rig.url, *MANAGER, '/stock.html')
        wait(driver, lambda d: d.find_element(By.ID, 'stock-entry').is_displayed(), 'no stock form for a manager')
        driver.find_element(By.ID, 'delivery-product').send_keys('11')
        driver.execute_script("document.getElementById('delivery-date').value = '2026-03-01';")
        driver.find_element(By.ID, 'delivery-litres').send_keys('100')
        driver.find_element(By.ID, 'delivery-note').send_keys('drum 7')
        driver.find_element(By.ID, 'delivery-add').click()
        wait(driver, lambda d: text_of(d, 'stock-message') == 'Stored.', 'the delivery was not stored')
        row = wait(driver, lambda d: d.find_element(By.ID, 'stock-level-011'), 'no level for product 011')
        # 100 l delivered on 1 March, 12.5 + 8 + 5.5 + 15.75 + 99 dispensed since.
        self.assertIn('100.0', row.text)
        self.assertIn('140.8', row.text)
        self.assertIn('-40.8', row.text)
        overflow = driver.execute_script(
            'return document.documentElement.scrollWidth - document.documentElement.clientWidth;')
        self.assertLessEqual(overflow, 0, 'the stock page scrolls sideways at %d px' % PHONE[0])
        button = driver.find_element(By.CSS_SELECTOR, '[id^="delivery-delete-"]')
        driver.execute_script('window.confirm = () => true;')
        button.click()
        wait(driver, lambda d: text_of(d, 'stock-message') == 'Deleted.', 'the delivery was not deleted')
        self.assertEqual(driver.find_elements(By.CSS_SELECTOR, '[id^="delivery-delete-"]'), [])
        status, audit, _ = base.Api(self.rig.url).login(*ADMIN).call('GET', '/api/audit?limit=2')
        self.assertEqual(status, 200)
        self.assertEqual([(e['user'], e['new'] != '') for e in audit['entries']], [('mona', False), ('mona', True)])

    def test_4_a_viewer_sees_the_stock_without_its_form(self):
        driver = self.browser(TABLET)
        log_in(driver, self.rig.url, *VIEWER, '/stock.html')
        wait(driver, lambda d: d.find_elements(By.CSS_SELECTOR, '#stock-levels tbody tr'), 'no levels shown')
        self.assertFalse(driver.find_element(By.ID, 'stock-entry').is_displayed())

    def test_5_without_the_chart_library_the_table_stands_alone(self):
        driver = self.browser(DESK)
        # As if libjs-chart.js were not installed: the library does not load.
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.setBlockedURLs', {'urls': ['*/lib/chart.js']})
        log_in(driver, self.rig.url, *VIEWER, '/reports.html')
        show_report(driver, self.rig.url, 'day', 'product')
        wait(driver, lambda d: d.find_element(By.ID, 'report-chart-unavailable').is_displayed(),
             'the page does not say that the chart is unavailable')
        self.assertFalse(driver.find_element(By.ID, 'report-chart-box').is_displayed())
        self.assertEqual(text_of(driver, 'report-total-litres'), '%.3f' % sum(r[3] for r in RECORDS if r[0] <= TO))


def take_screenshots(folder):
    os.makedirs(folder, exist_ok=True)
    rig = base.Rig()
    try:
        seed(rig)
        api = base.Api(rig.url).login(*ADMIN)
        for product, date, litres, note in (('011', '2026-03-01', 60, 'drum 1'), ('012', '2026-03-01', 200, 'barrel'),
                                            ('013', '2026-03-05', 60, '')):
            api.call('POST', '/api/stock/deliveries', {'product': product, 'date': date, 'litres': litres,
                                                      'note': note})
        api.call('PUT', '/api/stock/reorder-levels/011', {'litres': 50})
        api.call('PUT', '/api/stock/reorder-levels/013', {'litres': 20})
        for name, size in (('desk', DESK), ('tablet', TABLET), ('phone', PHONE)):
            driver = base.new_browser(size)
            try:
                log_in(driver, rig.url, *ADMIN, '/reports.html')
                show_report(driver, rig.url, 'week', 'product')
                wait(driver, lambda d: d.execute_script(CHART_STATE), 'no chart')
                driver.save_screenshot(os.path.join(folder, 'reports-%s.png' % name))
                driver.get(rig.url + '/stock.html')
                wait(driver, lambda d: d.find_elements(By.ID, 'stock-level-013'), 'no stock shown')
                driver.save_screenshot(os.path.join(folder, 'stock-%s.png' % name))
            finally:
                driver.quit()
    finally:
        rig.stop()


def main():
    if base.webdriver is None or not os.path.exists(base.CHROMEDRIVER):
        print('python3-selenium and chromium-driver are needed (scripts/bootstrap.sh)')
        return base.SKIP
    if not BIN:
        print('TARVEX_TEST_BIN_DIR must name the folder of tarvex-hub, tarvex-setup, tarvex-report and kmxbus')
        return 2
    if len(sys.argv) == 3 and sys.argv[1] == '--screenshots':
        take_screenshots(sys.argv[2])
        return 0
    result = unittest.main(argv=sys.argv, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
