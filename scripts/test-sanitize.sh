#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs the test suite there. Any report fails the test that
# caused it. TARVEX_JOBS sets the build's parallel jobs (default: all cores).
#
# On CI (CI=true) only the engine tests are built and run: the tests that
# start the programs as processes (CTest label "process") and those that build
# widgets (label "window") are left out, and so are the programs and window
# libraries only they need; so are the tests that run a script of ours (label
# "script"), which have nothing to build, and the web routes' long runs over
# HTTP (label "http", tests/web/CMakeLists.txt). Compiling the widgets and running
# the programs under the sanitizers took about half of CI's time budget; the engines, where
# outside input is parsed and stored, are what the sanitizers are for.
# TARVEX_SANITIZE_ALL=1 builds and runs everything, as a run without CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
jobs=${TARVEX_JOBS:-$(nproc)}

# Debug: unoptimised code compiles fastest and keeps the reports' stacks exact.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON >/dev/null
select=()
targets=()
if [ "${CI:-}" = "true" ] && [ "${TARVEX_SANITIZE_ALL:-}" != "1" ]; then
  select=(-LE 'process|window|script|http')
  # Each test's executable is named after the test; what a test starts
  # besides (tarvex-report, say) is a dependency of its target.
  mapfile -t targets < <(ctest --test-dir build-asan -N "${select[@]}" | sed -n 's/^ *Test *#[0-9]*: //p')
  [ ${#targets[@]} -gt 0 ] || { echo "sanitizer: no engine tests found" >&2; exit 1; }
  echo "sanitizer: ${#targets[@]} engine tests"
  targets=(--target "${targets[@]}")
fi
stage "sanitizer build" cmake --build build-asan -j "$jobs" "${targets[@]}"

supp="$PWD/tests/sanitizer"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
# As in the normal suite, tests mostly wait for their peers: two per core.
stage "sanitizer tests" ctest --test-dir build-asan --output-on-failure -j"$((jobs * 2))" "${select[@]}"
