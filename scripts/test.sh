#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
#   scripts/test.sh          the normal build and its tests
#   scripts/test.sh --all    then the fuzz targets and the sanitizer build's tests
# On CI (CI=true) both follow the normal tests: the fuzz targets as a short
# gate, then the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

all=false
for arg in "$@"; do
  case "$arg" in
    --all) all=true ;;
    *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
  esac
done
fuzz=$all
sanitize=$all
if [ "${CI:-}" = "true" ]; then
  fuzz=true
  sanitize=true
  # CI has 2 cores and must finish everything well inside its time limit:
  # three cold builds, two suite runs and the fuzz targets two at a time.
  export TARVEX_FUZZ_SECONDS=${TARVEX_FUZZ_SECONDS:-30}
  # CI's short run is a regression gate over the seed corpora with a fixed
  # seed; finding new faults is the job of long runs (scripts/test-fuzz.sh).
  export TARVEX_FUZZ_SEED=${TARVEX_FUZZ_SEED:-1}
fi

scripts/bootstrap.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

if $fuzz; then
  scripts/test-fuzz.sh
fi
if $sanitize; then
  scripts/test-sanitize.sh
fi
