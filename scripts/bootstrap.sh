#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Runs apt-get update once and installs only what is missing.
#   --package   also what checking the Debian package needs (lintian)
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
  libsqlite3-dev sqlite3 libpugixml-dev libssl-dev openssl
  fonts-dejavu-core xvfb xauth libgl-dev python3
  clang libclang-rt-14-dev
  libbenchmark-dev
  qt6-charts-dev libqt6opengl6-dev poppler-utils
  qt6-httpserver-dev qt6-websockets-dev libjs-chart.js
  chromium chromium-driver python3-selenium
)
for arg in "$@"; do
  case "$arg" in
    --package) PACKAGES+=(lintian) ;;
    *) echo "usage: scripts/bootstrap.sh [--package]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "bootstrap: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
