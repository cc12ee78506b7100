#!/usr/bin/env bash
# Installs what is missing, builds and starts TarvexFile.
#   scripts/run.sh             the demo: emulated controllers and an exchange
#                              folder on this machine (data in build/demo)
#   scripts/run.sh --hardware  the real installation: lays out the data folder
#                              when there is none and starts against the
#                              configured serial port and DMS
# Without a display the program runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
scripts/build.sh
if [ "${1:-}" != "--hardware" ]; then
  exec scripts/demo.sh
fi
build/bin/tarvex-setup
cd build/bin
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec xvfb-run -a ./TarvexFile
fi
exec ./TarvexFile
