#!/usr/bin/env bash
# Screenshots of every page of the web interface at desk (1280x900), tablet
# (768x1024) and phone (390x844) width into docs/web/, taken from a
# tarvex-hub on a temporary data folder with the emulated controller bus
# (the browser test's rig, tests/web/browser/test_web_browser.py). Needs the
# build (scripts/build.sh) and chromium, chromium-driver, python3-selenium.
set -euo pipefail
cd "$(dirname "$0")/.."
export TARVEX_TEST_BIN_DIR="$PWD/build/bin"
/usr/bin/python3 tests/web/browser/test_web_browser.py --screenshots "$PWD/docs/web"
/usr/bin/python3 tests/web/browser/test_web_reports.py --screenshots "$PWD/docs/web"
/usr/bin/python3 tests/web/browser/test_web_admin_browser.py --screenshots "$PWD/docs/web"
ls docs/web/*.png
