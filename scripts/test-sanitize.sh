#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs the test suite there. Any report fails the test that
# caused it. TARVEX_JOBS sets the build's parallel jobs (default: all cores).
#
# On CI (CI=true) the tests that start the programs as processes (CTest label
# "process") are left out: under the sanitizers they take most of the suite's
# time, and CI must stay inside its budget. Every engine and window test still
# runs there; TARVEX_SANITIZE_ALL=1 runs the process tests too, as a run
# without CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
jobs=${TARVEX_JOBS:-$(nproc)}

# Debug: unoptimised code compiles fastest and keeps the reports' stacks exact.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON >/dev/null
stage "sanitizer build" cmake --build build-asan -j "$jobs"

supp="$PWD/tests/sanitizer"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
select=()
if [ "${CI:-}" = "true" ] && [ "${TARVEX_SANITIZE_ALL:-}" != "1" ]; then
  select=(-LE process)
fi
stage "sanitizer tests" ctest --test-dir build-asan --output-on-failure -j"$jobs" "${select[@]}"
