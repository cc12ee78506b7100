#!/usr/bin/env bash
# Installs what is missing, builds, lays out the data folder when there is none
# and starts TarvexFile. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
scripts/build.sh
build/bin/tarvex-setup
cd build/bin
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec xvfb-run -a ./TarvexFile
fi
exec ./TarvexFile
