#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
#   scripts/test.sh          the normal build and its tests
#   scripts/test.sh --all    then the sanitizer build's tests and the fuzz targets
# On CI (CI=true) the extra runs are always on.
set -euo pipefail
cd "$(dirname "$0")/.."

all=false
for arg in "$@"; do
  case "$arg" in
    --all) all=true ;;
    *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
  esac
done
if [ "${CI:-}" = "true" ]; then
  all=true
  # CI has 2 cores and must finish everything well inside its time limit:
  # three cold builds, three test runs and ten fuzz targets two at a time.
  export TARVEX_FUZZ_SECONDS=${TARVEX_FUZZ_SECONDS:-30}
fi

scripts/bootstrap.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

if $all; then
  scripts/test-sanitize.sh
  scripts/test-fuzz.sh
fi
