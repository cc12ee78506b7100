#!/usr/bin/env python3
"""The web interface in a real browser (headless Chromium through Selenium).

The test starts everything it needs itself: a data folder laid out by
tarvex-setup in a temporary directory, the controller-bus emulator (kmxbus) on
a pseudo-terminal, steered line by line on its standard input, and tarvex-hub
with the web interface on 127.0.0.1 and a free port. Everything it started is
stopped by its PID at the end, also when a case fails. Every wait is bounded.

Run by CTest (TARVEX_TEST_BIN_DIR names the build's bin folder); unittest's
arguments pick cases (-k restart). With --screenshots FOLDER it takes the
screenshots of every page at desk, tablet and phone width instead
(scripts/web-screenshots.sh).
"""

import ctypes
import http.cookiejar
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException, TimeoutException
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:  # reported in main(): the case cannot run here
    webdriver = None

BIN = os.environ.get('TARVEX_TEST_BIN_DIR', '')
CHROMEDRIVER = '/usr/bin/chromedriver'
# Skipped-test exit code for CTest (SKIP_RETURN_CODE).
SKIP = 77

WAIT_S = 20  # every wait for the browser, the bus or the hub
STOP_S = 30  # tarvex-hub ends on SIGTERM within this, else it is killed

DESK = (1280, 900)
TABLET = (768, 1024)
PHONE = (390, 844)

ADMIN = ('anna', 'anna-password-1')
VIEWER = ('victor', 'victor-password-1')
LOCKED = ('lara', 'lara-password-1')

PR_SET_PDEATHSIG = 1


def end_with_parent():
    """Runs in the child before exec: if this test is killed (a CTest
    timeout), its programs get SIGTERM instead of living on."""
    ctypes.CDLL('libc.so.6', use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class OutputWatch:
    """Collects a child's output lines on a thread; waits on them with a
    bound."""

    def __init__(self, stream):
        self.lines = []
        self.cond = threading.Condition()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            with self.cond:
                self.lines.append(line.rstrip('\n'))
                self.cond.notify_all()

    def mark(self):
        with self.cond:
            return len(self.lines)

    def wait_for(self, predicate, since=0, timeout=WAIT_S):
        """The first line from index since on that fulfils predicate."""
        found = []

        def seen():
            for line in self.lines[since:]:
                if predicate(line):
                    found.append(line)
                    return True
            return False

        with self.cond:
            if not self.cond.wait_for(seen, timeout):
                raise AssertionError('not seen within %d s; last lines: %s' % (timeout, self.lines[-8:]))
        return found[0]


class Bus:
    """kmxbus on a pseudo-terminal: controller A (KMX II) answers from the
    start; points move only by command (--hold)."""

    def __init__(self, log_dir):
        self.process = subprocess.Popen(
            [os.path.join(BIN, 'kmxbus'), '--controller', 'A:2', '--commands', '--hold', '--seconds', '1800'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1,
            preexec_fn=end_with_parent, cwd=log_dir)
        self.watch = OutputWatch(self.process.stdout)
        self.pty = self.watch.wait_for(lambda line: line.startswith('/dev/'))

    def command(self, text):
        since = self.watch.mark()
        self.process.stdin.write(text + '\n')
        self.process.stdin.flush()
        answer = self.watch.wait_for(lambda line: line.endswith(text) and
                                     (line.startswith('ok ') or line.startswith('bad command ')), since)
        if not answer.startswith('ok '):
            raise AssertionError('kmxbus refused: ' + text)

    def release_verdict(self, address, order, since):
        """The verdict of the hub's next release telegram for order: '1'
        released, '0' refused."""
        prefix = '<- %sF%s' % (address, order)
        line = self.watch.wait_for(lambda l: l.startswith(prefix), since)
        return line[len(prefix)]

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write('quit\n')
                self.process.stdin.flush()
                self.process.wait(STOP_S)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait(STOP_S)
        for stream in (self.process.stdin, self.process.stdout):
            try:
                stream.close()
            except OSError:
                pass


class Hub:
    """tarvex-hub on the test's data folder."""

    def __init__(self, data, url):
        self.data = data
        self.url = url
        self.process = None
        self.watch = None

    def start(self):
        env = dict(os.environ, TARVEX_PROGRAMDATA=self.data)
        self.process = subprocess.Popen([os.path.join(BIN, 'tarvex-hub')], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, bufsize=1,
                                        preexec_fn=end_with_parent)
        self.watch = OutputWatch(self.process.stdout)
        self.watch.wait_for(lambda line: 'web interface serving on ' + self.url in line)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(STOP_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(STOP_S)
        self.watch.thread.join(STOP_S)
        self.process.stdout.close()


class Api:
    """The JSON API from Python, with a session of its own."""

    def __init__(self, url):
        self.url = url
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
        self.csrf = ''

    def call(self, method, path, body=None, csrf=True):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method)
        request.add_header('Content-Type', 'application/json')
        if csrf and method != 'GET':
            request.add_header('X-CSRF-Token', self.csrf)
        try:
            with self.opener.open(request, timeout=WAIT_S) as answer:
                return answer.status, json.loads(answer.read() or b'{}'), answer.headers
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read() or b'{}'), error.headers

    def login(self, user, password):
        status, answer, _ = self.call('POST', '/api/session', {'user': user, 'password': password}, csrf=False)
        if status != 200:
            raise AssertionError('login %s: %d %s' % (user, status, answer))
        self.csrf = answer['csrf']
        return self


class Rig:
    """Data folder, bus, hub and users; everything stopped by PID in stop()."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory(prefix='tarvex-web-browser-')
        self.data = os.path.join(self.dir.name, 'data')
        self.exchange = os.path.join(self.dir.name, 'exchange') + '/'
        os.makedirs(self.exchange)
        self.port = free_port()
        self.udp_port = free_port(socket.SOCK_DGRAM)
        self.url = 'http://127.0.0.1:%d' % self.port
        self.bus = None
        self.hub = None
        try:
            self.bus = Bus(self.dir.name)
            self.setup()
            self.hub = Hub(self.data, self.url + '/')
            self.hub.start()
        except BaseException:
            self.stop()
            raise

    def run_setup(self, arguments, stdin=None):
        env = dict(os.environ, TARVEX_PROGRAMDATA=self.data)
        subprocess.run([os.path.join(BIN, 'tarvex-setup')] + arguments, env=env, input=stdin, text=True,
                       check=True, stdout=subprocess.DEVNULL, timeout=WAIT_S)

    def setup(self):
        settings = {
            'Administration/Software': '0', 'Administration/Network': self.exchange,
            'Administration/EDV': '1', 'Administration/Delete': '0', 'Administration/Ordercheck': '1',
            'FILE/Order': 'Orders.txt', 'FILE/Data': 'Data.txt',
            'COM/Port': self.bus.pty, 'COM/Baudrate': '9600', 'COM/Connect': '1',
            'COM/Timeout': '1000', 'COM/Polling': '150',
            # LAN units on a free UDP port; the hub's alive packet goes to
            # this machine only.
            'NETWORK/UDP': str(self.udp_port), 'NETWORK/Connect': '-1', 'NETWORK/Broadcast': '127.0.0.1',
            'WATCHDOG/onStart': '0',
            'WEB/Enabled': '1', 'WEB/Address': '127.0.0.1', 'WEB/Port': str(self.port),
        }
        # The bus has two addresses in this test: A (11) answers from the
        # start, B (12) comes online during a case. Every other address is
        # left out of the poll cycle (a value above 3 other than 9, the
        # "offline, probe now and then" mark), so B is probed at every sweep
        # and found at once, and the answer timeout can be long enough for
        # the page to show a request that waits for its answer.
        for address in range(1, 37):
            settings['ONLINE/%d' % address] = {11: '0', 12: '9'}.get(address, '8')
        arguments = []
        for key, value in settings.items():
            arguments += ['--set', '%s=%s' % (key, value)]
        self.run_setup(arguments)
        for (user, password), role in ((ADMIN, 'administrator'), (VIEWER, 'viewer'), (LOCKED, 'manager')):
            self.run_setup(['--add-web-user', user, '--role', role], stdin=password + '\n')

    def stop(self):
        try:
            if self.hub:
                self.hub.stop()
        finally:
            if self.bus:
                self.bus.stop()
            self.dir.cleanup()


def new_browser(size):
    options = Options()
    for argument in ('--headless=new', '--no-sandbox', '--disable-dev-shm-usage',
                     '--window-size=%d,%d' % size, '--hide-scrollbars'):
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options, service=Service(CHROMEDRIVER))
    driver.set_script_timeout(WAIT_S)
    # --window-size sets the outer window; the page's own width is what counts.
    width, height = driver.execute_script('return [window.innerWidth, window.innerHeight];')
    if (width, height) != size:
        outer = driver.get_window_size()
        driver.set_window_size(outer['width'] + size[0] - width, outer['height'] + size[1] - height)
    return driver


def wait(driver, condition, message):
    try:
        # The overview redraws its tiles at every push: an element found a
        # moment ago may be gone, so the condition is asked again.
        return WebDriverWait(driver, WAIT_S, poll_frequency=0.1,
                             ignored_exceptions=(NoSuchElementException, StaleElementReferenceException)).until(
                                 lambda d: condition(d))
    except TimeoutException:
        raise AssertionError('%s (page %s)' % (message, driver.current_url)) from None


def text_of(driver, element_id):
    found = driver.find_elements(By.ID, element_id)
    return found[0].text if found else None


def log_in(driver, url, user, password):
    driver.get(url + '/overview.html')
    wait(driver, lambda d: d.current_url.endswith('/login.html'), 'no redirect to the login page')
    driver.find_element(By.ID, 'login-user').send_keys(user)
    driver.find_element(By.ID, 'login-password').send_keys(password)
    driver.find_element(By.ID, 'login-submit').click()
    wait(driver, lambda d: d.current_url.endswith('/overview.html'), 'not on the overview after the login')
    wait(driver, lambda d: text_of(d, 'overview-status') == 'Live', 'the overview did not go live')


def fetch(driver, method, path, body=None, token=None):
    """A request from the page (its cookie, and the given CSRF token or
    none); answers [status, body]."""
    return driver.execute_async_script('''
        const [method, path, body, token, done] = arguments;
        const headers = {'Content-Type': 'application/json'};
        if (token !== null) headers['X-CSRF-Token'] = token;
        fetch(path, {method, headers, credentials: 'same-origin',
                     body: body === null ? undefined : JSON.stringify(body)})
          .then(async (r) => done([r.status, await r.json().catch(() => ({}))]))
          .catch((e) => done([0, {error: String(e)}]));''', method, path, body, token)


def class_of(driver, element_id):
    found = driver.find_elements(By.ID, element_id)
    return (found[0].get_attribute('class') or '').split() if found else []


def point_class(driver, adr, point):
    return class_of(driver, 'point-%d-%d' % (adr, point))


class WebBrowserTest(unittest.TestCase):
    # The cases run in the order of their names: the lockout (last) locks the
    # test's client address for a minute.

    @classmethod
    def setUpClass(cls):
        cls.rig = Rig()
        cls.addClassCleanup(cls.rig.stop)

    def browser(self, size):
        driver = new_browser(size)
        self.addCleanup(driver.quit)
        return driver

    def api(self, user=ADMIN):
        return Api(self.rig.url).login(*user)

    def set_release_mode(self, mode):
        status, answer, _ = self.api().call('PUT', '/api/settings', {'releaseMode': mode})
        self.assertEqual(status, 200, answer)
        self.assertEqual(answer['releaseMode'], mode)

    def test_1_login_shows_the_live_overview(self):
        driver = self.browser(DESK)
        log_in(driver, self.rig.url, *ADMIN)
        self.assertEqual(text_of(driver, 'nav-user'), 'anna (administrator)')
        wait(driver, lambda d: 'online' in class_of(d, 'controller-11'), 'controller A is not shown online')
        # A wrong password leaves the browser on the login page with the reason.
        other = self.browser(DESK)
        other.get(self.rig.url + '/login.html')
        other.find_element(By.ID, 'login-user').send_keys(VIEWER[0])
        other.find_element(By.ID, 'login-password').send_keys('not the password')
        other.find_element(By.ID, 'login-submit').click()
        wait(other, lambda d: d.find_element(By.ID, 'login-error').is_displayed(), 'no login error shown')
        self.assertEqual(text_of(other, 'login-error'), 'wrong user name or password')
        self.assertTrue(other.current_url.endswith('/login.html'))

    def test_2_overview_follows_the_bus_without_reload(self):
        self.set_release_mode('allowAll')
        driver = self.browser(PHONE)
        log_in(driver, self.rig.url, *ADMIN)
        driver.execute_script('window.notReloaded = true;')
        self.assertEqual(driver.find_elements(By.ID, 'controller-12'), [])

        self.rig.bus.command('controller B:2')
        wait(driver, lambda d: 'online' in class_of(d, 'controller-12'), 'controller B did not come online')
        # The controller leaves the release unanswered (the hub sends it
        # again), so the request shows as asking until it answers.
        self.rig.bus.command('acknowledge-releases B off')
        self.rig.bus.command('point B:1:1:00000004711:2500:0001')
        wait(driver, lambda d: 'asking' in point_class(d, 12, 1), 'point B/1 not shown asking')
        wait(driver, lambda d: 'Point 1: asking – 4711' in text_of(d, 'point-12-1'), 'the order is not shown')
        self.rig.bus.command('acknowledge-releases B on')
        wait(driver, lambda d: 'released' in point_class(d, 12, 1), 'point B/1 not shown released')
        self.rig.bus.command('point B:1:2:00000004711:1200:0001')
        wait(driver, lambda d: 'dispensing' in point_class(d, 12, 1), 'point B/1 not shown dispensing')
        wait(driver, lambda d: text_of(d, 'point-12-1').endswith('4711 – 1.20 l'), 'dispensed litres not shown')
        self.rig.bus.command('point B:1:3:00000004711:2150:0001')
        wait(driver, lambda d: 'finished' in point_class(d, 12, 1), 'point B/1 not shown finished')
        wait(driver, lambda d: text_of(d, 'point-12-1').endswith('4711 – 2.15 l'), 'final litres not shown')
        self.assertTrue(driver.execute_script('return window.notReloaded === true;'), 'the page was reloaded')
        # On a phone nothing may need sideways scrolling.
        overflow = driver.execute_script(
            'return document.documentElement.scrollWidth - document.documentElement.clientWidth;')
        self.assertLessEqual(overflow, 0, 'the overview scrolls sideways at %d px' % PHONE[0])
        self.rig.bus.command('point B:1:0:00000000000:0')

    def test_2a_transactions_page_shows_a_new_record_without_reload(self):
        self.set_release_mode('allowAll')
        driver = self.browser(TABLET)
        log_in(driver, self.rig.url, *VIEWER)
        driver.get(self.rig.url + '/transactions.html')
        wait(driver, lambda d: ' of ' in (text_of(d, 'records-summary') or ''), 'the records are not shown')
        driver.execute_script('window.notReloaded = true;')
        self.assertNotIn('4720', text_of(driver, 'records-table'))

        # A dispensing on the bus: asked, released, dispensed, finished.
        since = self.rig.bus.watch.mark()
        self.rig.bus.command('point A:2:1:00000004720:2500:0001')
        self.assertEqual(self.rig.bus.release_verdict('A', '00000004720', since), '1')
        self.rig.bus.command('point A:2:2:00000004720:0800:0001')
        self.rig.bus.command('point A:2:3:00000004720:1330:0001')
        wait(driver, lambda d: '4720' in text_of(d, 'records-table'), 'the stored record did not appear')
        row = [r.text for r in driver.find_elements(By.CSS_SELECTOR, '#records-table tbody tr') if '4720' in r.text]
        self.assertEqual(len(row), 1, row)
        self.assertIn('1.33', row[0])
        self.assertTrue(driver.execute_script('return window.notReloaded === true;'), 'the page was reloaded')
        overflow = driver.execute_script(
            'return document.documentElement.scrollWidth - document.documentElement.clientWidth;')
        self.assertLessEqual(overflow, 0, 'the transactions page scrolls sideways at %d px' % TABLET[0])
        # The download link carries the filter shown.
        driver.find_element(By.ID, 'records-order').send_keys('4720')
        self.assertIn('order=4720', driver.find_element(By.ID, 'records-download').get_attribute('href'))
        self.rig.bus.command('point A:2:0:00000000000:0')

    def test_2b_lan_unit_shows_on_the_overview_and_its_record_is_stored(self):
        self.set_release_mode('allowAll')
        driver = self.browser(DESK)
        log_in(driver, self.rig.url, *VIEWER)
        driver.execute_script('window.notReloaded = true;')
        self.assertEqual(driver.find_elements(By.ID, 'unit-7002531'), [])
        # The unit emulator reports itself, asks for order 4730, dispenses
        # and reports the record; it ends by itself and is stopped by PID.
        unit = subprocess.Popen([os.path.join(BIN, 'tarvex-unitemu'), '--port', str(self.rig.udp_port),
                                 '--serial', '7002531', '--order', '4730', '--seconds', '30'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
        try:
            wait(driver, lambda d: 'online' in class_of(d, 'unit-7002531'), 'the unit did not show online')
            api = self.api(VIEWER)

            def stored(_):
                status, answer, _ = api.call('GET', '/api/records?order=4730')
                return status == 200 and len(answer['rows']) == 1

            wait(driver, stored, 'the unit\'s record was not stored')
            self.assertTrue(driver.execute_script('return window.notReloaded === true;'), 'the page was reloaded')
        finally:
            unit.terminate()
            try:
                unit.wait(timeout=WAIT_S)
            except subprocess.TimeoutExpired:
                unit.kill()
                unit.wait()

    def test_3_release_mode_changed_on_the_settings_page_decides_the_next_request(self):
        self.set_release_mode('refuseAll')
        since = self.rig.bus.watch.mark()
        self.rig.bus.command('point A:1:1:00000004712:2500:0001')
        self.assertEqual(self.rig.bus.release_verdict('A', '00000004712', since), '0')

        driver = self.browser(TABLET)
        log_in(driver, self.rig.url, *ADMIN)
        driver.get(self.rig.url + '/settings.html')
        mode = wait(driver, lambda d: d.find_element(By.ID, 'setting-releaseMode').get_attribute('value') == 'refuseAll'
                    and d.find_element(By.ID, 'setting-releaseMode'), 'the settings page does not show refuseAll')
        # The controls follow their fieldset (disabled until the role is known).
        wait(driver, lambda d: d.find_element(By.ID, 'setting-releaseMode').is_enabled(),
             'the administrator cannot change the settings')
        Select(mode).select_by_value('allowAll')
        wait(driver, lambda d: text_of(d, 'settings-message') == 'Stored.', 'the change was not stored')

        since = self.rig.bus.watch.mark()
        self.rig.bus.command('point A:2:1:00000004713:2500:0001')
        self.assertEqual(self.rig.bus.release_verdict('A', '00000004713', since), '1')
        self.rig.bus.command('point A:2:0:00000000000:0')

    def test_4_viewer_cannot_read_or_change_settings(self):
        driver = self.browser(PHONE)
        log_in(driver, self.rig.url, *VIEWER)
        self.assertFalse(driver.find_element(By.ID, 'nav-settings').is_displayed())
        for method, body in (('GET', None), ('PUT', {'releaseMode': 'refuseAll'})):
            with self.subTest(method=method):
                token = driver.execute_script('return Tarvex.session.csrf;')
                status, answer = fetch(driver, method, '/api/settings', body, token)
                self.assertEqual(status, 403, answer)
        driver.get(self.rig.url + '/settings.html')
        wait(driver, lambda d: text_of(d, 'settings-message') == 'not allowed for the role viewer',
             'the settings page does not say the viewer may not')
        for name in ('releaseMode', 'transfer', 'dailyRestart'):
            self.assertFalse(driver.find_element(By.ID, 'setting-' + name).is_enabled(), name)
        _, settings, _ = self.api().call('GET', '/api/settings')
        self.assertNotEqual(settings['releaseMode'], 'refuseAll')

    def test_5_change_without_csrf_token_is_refused(self):
        driver = self.browser(DESK)
        log_in(driver, self.rig.url, *ADMIN)
        _, before, _ = self.api().call('GET', '/api/settings')
        cases = (
            ('PUT', '/api/settings', {'transfer': not before['transfer']}, None),
            ('PUT', '/api/settings', {'transfer': not before['transfer']}, '0' * 64),
            ('DELETE', '/api/session', None, None),
        )
        for method, path, body, token in cases:
            with self.subTest(method=method, path=path, token=token):
                status, answer = fetch(driver, method, path, body, token)
                self.assertEqual(status, 403, answer)
                self.assertEqual(answer.get('error'), 'missing or wrong CSRF token')
        _, after, _ = self.api().call('GET', '/api/settings')
        self.assertEqual(after, before)
        # The session survived the refused logout.
        status, _ = fetch(driver, 'GET', '/api/session')
        self.assertEqual(status, 200)

    def test_6_overview_reconnects_after_the_hub_restarts(self):
        driver = self.browser(DESK)
        log_in(driver, self.rig.url, *ADMIN)
        driver.execute_script('window.notReloaded = true;')
        self.rig.hub.stop()
        wait(driver, lambda d: text_of(d, 'overview-status') == 'Connection lost, reconnecting…',
             'the page did not notice the lost stream')
        self.rig.hub.start()
        # The session outlives the program: the same page, never reloaded
        # and never sent to the login, goes live again and shows what the
        # bus does after the restart.
        wait(driver, lambda d: text_of(d, 'overview-status') == 'Live', 'the overview did not go live again')
        self.rig.bus.command('point A:3:2:00000004714:3300:0001')
        wait(driver, lambda d: 'dispensing' in point_class(d, 11, 3), 'a change after the restart is not shown')
        self.assertTrue(driver.current_url.endswith('/overview.html'), driver.current_url)
        self.assertTrue(driver.execute_script('return window.notReloaded === true;'), 'the page was reloaded')
        self.rig.bus.command('point A:3:0:00000000000:0')

    def test_7_sixth_wrong_password_is_locked_out(self):
        driver = self.browser(PHONE)
        driver.get(self.rig.url + '/login.html')
        user, password = LOCKED
        attempts = ['wrong-%d' % i for i in range(5)] + [password]
        answers = []
        for attempt in attempts:
            driver.execute_script("document.getElementById('login-error').textContent = '';")
            for element_id, text in (('login-user', user), ('login-password', attempt)):
                field = driver.find_element(By.ID, element_id)
                field.clear()
                field.send_keys(text)
            driver.find_element(By.ID, 'login-submit').click()
            answers.append(wait(driver, lambda d: text_of(d, 'login-error'), 'no answer to a login'))
        self.assertEqual(answers[:5], ['wrong user name or password'] * 5)
        self.assertEqual(answers[5], 'too many failed logins, try again later')
        self.assertTrue(driver.current_url.endswith('/login.html'))
        status, _, headers = Api(self.rig.url).call('POST', '/api/session', {'user': user, 'password': password},
                                                   csrf=False)
        self.assertEqual(status, 429)
        self.assertGreater(int(headers['Retry-After']), 0)


def take_screenshots(folder):
    """Every page at desk, tablet and phone width, with a little life on the
    overview: two controllers, one dispensing, one finished, one asking."""
    os.makedirs(folder, exist_ok=True)
    rig = Rig()
    try:
        api = Api(rig.url).login(*ADMIN)
        api.call('PUT', '/api/settings', {'releaseMode': 'allowAll'})
        bus = rig.bus
        bus.command('controller B:2')
        since = bus.watch.mark()
        bus.command('point A:1:1:00000004711:2500:0001')
        bus.release_verdict('A', '00000004711', since)
        bus.command('point A:1:2:00000004711:1850:0001')
        bus.command('point A:2:3:00000004712:2150:0001')
        bus.command('acknowledge-releases B off')
        bus.command('point B:1:1:00000004715:2500:0001')
        # A few open order positions for the Orders page, taken in by the import.
        with open(os.path.join(rig.exchange, 'Orders.txt'), 'w', newline='') as orders:
            for order, position, product, millilitres in (
                    ('00000004711', '0001', '01', 2500), ('00000004711', '0002', '03', 1000),
                    ('00000004712', '0001', '01', 5000), ('00000004715', '0001', '02', 4500),
                    ('00000004716', '0001', '04', 800)):
                orders.write('010000%s%s%s%07d\r\n' % (order, position, product, millilitres))
        for name, size in (('desk', DESK), ('tablet', TABLET), ('phone', PHONE)):
            driver = new_browser(size)
            try:
                driver.get(rig.url + '/login.html')
                driver.save_screenshot(os.path.join(folder, 'login-%s.png' % name))
                log_in(driver, rig.url, *ADMIN)
                wait(driver, lambda d: 'online' in class_of(d, 'controller-12'), 'controller B not shown')
                wait(driver, lambda d: 'dispensing' in point_class(d, 11, 1), 'point A/1 not dispensing')
                # The day's figures follow a stored record after a short delay.
                wait(driver, lambda d: text_of(d, 'today-litres') == '2.15', 'today\'s litres not shown')
                driver.save_screenshot(os.path.join(folder, 'overview-%s.png' % name))
                driver.get(rig.url + '/settings.html')
                wait(driver, lambda d: d.find_element(By.ID, 'setting-releaseMode').is_enabled(), 'settings not shown')
                driver.save_screenshot(os.path.join(folder, 'settings-%s.png' % name))
                driver.get(rig.url + '/transactions.html')
                wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, '#records-table tbody tr[id]')) > 0,
                     'no record shown')
                driver.save_screenshot(os.path.join(folder, 'transactions-%s.png' % name))
                driver.get(rig.url + '/orders.html')
                wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, '#orders-table tbody tr td:not(.empty)')) > 0,
                     'no order shown')
                driver.save_screenshot(os.path.join(folder, 'orders-%s.png' % name))
            finally:
                driver.quit()
    finally:
        rig.stop()


def main():
    if webdriver is None or not os.path.exists(CHROMEDRIVER):
        print('python3-selenium and chromium-driver are needed (scripts/bootstrap.sh)')
        return SKIP
    if not BIN:
        print('TARVEX_TEST_BIN_DIR must name the folder of tarvex-hub, tarvex-setup and kmxbus')
        return 2
    if len(sys.argv) == 3 and sys.argv[1] == '--screenshots':
        take_screenshots(sys.argv[2])
        return 0
    # Further arguments go to unittest (-k restart runs the matching cases).
    result = unittest.main(argv=sys.argv, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
