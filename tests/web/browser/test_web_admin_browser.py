#!/usr/bin/env python3
"""The administration pages of the web interface in a real browser: the
settings page stores a setting and shows its audit row, the users page
creates a viewer who then logs in. The rig (data folder, controller-bus
emulator, tarvex-hub, headless Chromium) is the one of test_web_browser.py;
everything started is stopped by its PID, every wait is bounded.

With --screenshots FOLDER it takes the screenshots of the settings, users,
units and health pages at desk, tablet and phone width instead
(scripts/web-screenshots.sh).
"""

import os
import sys
import unittest

# No compiled copy of the shared rig is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web_browser as base  # noqa: E402

if base.webdriver is not None:
    from selenium.webdriver.common.by import By


class WebAdminBrowserTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.rig = base.Rig()
        cls.addClassCleanup(cls.rig.stop)

    def browser(self, size):
        driver = base.new_browser(size)
        self.addCleanup(driver.quit)
        return driver

    def api(self, user=base.ADMIN):
        return base.Api(self.rig.url).login(*user)

    def test_settings_page_stores_the_import_folder_and_shows_its_audit_row(self):
        folder = os.path.join(self.rig.dir.name, 'import-here')
        os.makedirs(folder)
        driver = self.browser(base.DESK)
        base.log_in(driver, self.rig.url, *base.ADMIN)
        driver.get(self.rig.url + '/settings.html')
        field = base.wait(driver, lambda d: d.find_element(By.ID, 'setting-importFolder').is_enabled()
                          and d.find_element(By.ID, 'setting-importFolder'), 'the import folder cannot be changed')
        base.wait(driver, lambda d: d.find_element(By.ID, 'audit').is_displayed(), 'no audit log for the administrator')
        field.clear()
        field.send_keys(folder)
        driver.find_element(By.ID, 'save-importFolder').click()
        base.wait(driver, lambda d: base.text_of(d, 'settings-message') == 'Stored.', 'the folder was not stored')

        def audit_row(d):
            for row in d.find_elements(By.CSS_SELECTOR, '#audit-list tbody tr'):
                cells = [cell.text for cell in row.find_elements(By.TAG_NAME, 'td')]
                if len(cells) == 6 and cells[3] == 'importFolder' and cells[5] == folder + '/':
                    return cells
            return None
        cells = base.wait(driver, audit_row, 'the audit row of the change is not shown')
        self.assertEqual(cells[1], base.ADMIN[0])
        _, settings, _ = self.api().call('GET', '/api/settings')
        self.assertEqual(settings['importFolder'], folder + '/')

        # A folder that does not exist: refused with its reason, nothing stored.
        field = driver.find_element(By.ID, 'setting-importFolder')
        field.clear()
        field.send_keys(folder + '/missing')
        driver.find_element(By.ID, 'save-importFolder').click()
        base.wait(driver, lambda d: 'existing folder' in (base.text_of(d, 'settings-message') or ''),
                  'the refusal is not shown')
        _, settings, _ = self.api().call('GET', '/api/settings')
        self.assertEqual(settings['importFolder'], folder + '/')

    def test_users_page_creates_a_viewer_who_then_logs_in(self):
        driver = self.browser(base.TABLET)
        base.log_in(driver, self.rig.url, *base.ADMIN)
        driver.get(self.rig.url + '/users.html')
        base.wait(driver, lambda d: d.find_elements(By.ID, 'user-' + base.ADMIN[0]), 'the users are not listed')
        driver.find_element(By.ID, 'user-name').send_keys('vera.new')
        driver.find_element(By.ID, 'user-password').send_keys('vera-password-1')
        driver.find_element(By.ID, 'user-submit').click()
        base.wait(driver, lambda d: d.find_elements(By.ID, 'user-vera.new'), 'the new user is not listed')
        # The same name again: refused, with the reason on the page.
        driver.find_element(By.ID, 'user-name').send_keys('vera.new')
        driver.find_element(By.ID, 'user-password').send_keys('other-password')
        driver.find_element(By.ID, 'user-submit').click()
        base.wait(driver, lambda d: 'exists' in (base.text_of(d, 'users-message') or ''), 'the conflict is not shown')

        viewer = self.browser(base.PHONE)
        base.log_in(viewer, self.rig.url, 'vera.new', 'vera-password-1')
        self.assertEqual(base.text_of(viewer, 'nav-user'), 'vera.new (viewer)')
        self.assertFalse(viewer.find_element(By.ID, 'nav-users').is_displayed())
        self.assertTrue(viewer.find_element(By.ID, 'nav-units').is_displayed())


def take_screenshots(folder):
    """Settings, users, units and health at desk, tablet and phone width,
    with a unit known and a few audit rows."""
    os.makedirs(folder, exist_ok=True)
    rig = base.Rig()
    try:
        # Two units in the registry, as the hub reads it at its start (it
        # writes its own at the end: the file is laid down in between).
        rig.hub.stop()
        for root, _, files in os.walk(rig.data):
            if 'TarvexFile.ini' in files:
                with open(os.path.join(root, 'Mobidos.stm'), 'w', encoding='utf-8') as registry:
                    registry.write('4711001\tMobidos\t1\t011\t2.07\t127.0.0.21\tWorkshop\t02.03.26 10:15:00\n'
                                   '4711002\tVTQ\t2\t011\t1.4\t127.0.0.22\tWorkshop\t02.03.26 10:16:30\n')
        rig.hub.start()
        api = base.Api(rig.url).login(*base.ADMIN)
        api.call('PUT', '/api/settings', {'releaseMode': 'allowAll', 'importFolder': rig.exchange,
                                          'backupFolder': rig.dir.name})
        api.call('POST', '/api/users', {'name': 'max.manager', 'role': 'manager', 'password': 'max-password-1'})
        api.call('POST', '/api/resend')
        pages = (('settings', lambda d: d.find_element(By.ID, 'setting-releaseMode').is_enabled()
                  and d.find_elements(By.CSS_SELECTOR, '#audit-list tbody tr')),
                 ('users', lambda d: d.find_elements(By.ID, 'user-max.manager')),
                 ('units', lambda d: d.find_elements(By.ID, 'unit-row-4711002')),
                 ('health', lambda d: base.text_of(d, 'health-version') not in (None, '–')))
        for name, size in (('desk', base.DESK), ('tablet', base.TABLET), ('phone', base.PHONE)):
            driver = base.new_browser(size)
            try:
                base.log_in(driver, rig.url, *base.ADMIN)
                for page, ready in pages:
                    driver.get(rig.url + '/' + page + '.html')
                    base.wait(driver, ready, page + ' not shown')
                    overflow = driver.execute_script(
                        'return document.documentElement.scrollWidth > window.innerWidth;')
                    if overflow:
                        raise AssertionError('%s scrolls sideways at %s width' % (page, name))
                    driver.save_screenshot(os.path.join(folder, '%s-%s.png' % (page, name)))
            finally:
                driver.quit()
    finally:
        rig.stop()


def main():
    if base.webdriver is None or not os.path.exists(base.CHROMEDRIVER):
        print('python3-selenium and chromium-driver are needed (scripts/bootstrap.sh)')
        return base.SKIP
    if not base.BIN:
        print('TARVEX_TEST_BIN_DIR must name the folder of tarvex-hub, tarvex-setup and kmxbus')
        return 2
    if len(sys.argv) == 3 and sys.argv[1] == '--screenshots':
        take_screenshots(sys.argv[2])
        return 0
    result = unittest.main(argv=sys.argv, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
