#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
#   scripts/test.sh          the normal build and its tests
#   scripts/test.sh --all    then the fuzz targets, the sanitizer build's tests
#                            and the Debian package
# On CI (CI=true) all of them follow the normal tests: the fuzz targets as a
# short gate, the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitize.sh), then the package
# test (scripts/test-package.sh). The fuzz targets are built while the normal
# tests run, at the lowest priority: the tests mostly wait for their peers
# and leave most of the processor time unused. Every stage prints its
# duration; the summary at the end lists them all with the total.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh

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
  # three cold builds, two suite runs and the fuzz targets two at a time.
  export TARVEX_FUZZ_SECONDS=${TARVEX_FUZZ_SECONDS:-15}
  # CI's short run is a regression gate over the seed corpora with a fixed
  # seed; finding new faults is the job of long runs (scripts/test-fuzz.sh).
  export TARVEX_FUZZ_SEED=${TARVEX_FUZZ_SEED:-1}
fi

TARVEX_STAGE_LOG=$(mktemp /tmp/tarvex-stages.XXXXXX)
export TARVEX_STAGE_LOG
started=$SECONDS
fuzz_build_pid=
summary() {
  local rc=$?
  # A failed stage ends the run; the build beside it ends with it.
  if [ -n "$fuzz_build_pid" ] && kill -0 "$fuzz_build_pid" 2>/dev/null; then
    kill -- -"$fuzz_build_pid" 2>/dev/null || true
    wait "$fuzz_build_pid" 2>/dev/null || true
  fi
  echo "== stage summary (compiler cache: $(ccache_state))"
  cat "$TARVEX_STAGE_LOG"
  printf '== total %d s (%d min %d s), cpu %d s, %s\n' $((SECONDS - started)) $(((SECONDS - started) / 60)) \
    $(((SECONDS - started) % 60)) "$(stage_cpu_seconds)" "$([ $rc -eq 0 ] && echo passed || echo failed)"
  rm -f "$TARVEX_STAGE_LOG"
}
ccache_state() {
  if [ -n "${CCACHE_DISABLE:-}" ] || ! command -v ccache >/dev/null; then echo none; else echo ccache; fi
}
trap summary EXIT

bootstrap_args=()
$all && bootstrap_args+=(--package)
stage bootstrap scripts/bootstrap.sh "${bootstrap_args[@]}"
stage build scripts/build.sh
if $all; then
  # Its own process group (job control on for the start), so that a failed
  # run can end all of it. Not its own session: with the kernel's automatic
  # session groups, a new session gets an equal share of the processor
  # whatever its nice value, and the tests would lose half of theirs.
  fuzz_build_log=build/fuzz-build.log
  set -m
  nice -n 19 scripts/test-fuzz.sh --build >"$fuzz_build_log" 2>&1 &
  fuzz_build_pid=$!
  set +m
fi
# Most tests wait for their peers (bus, units, DMS stubs, the programs they
# start) far longer than they compute: two per core keep the cores busy.
stage tests ctest --test-dir build --output-on-failure -j"$(($(nproc) * 2))"

if $all; then
  echo "== waiting for the fuzz build beside the tests"
  fuzz_rc=0
  wait "$fuzz_build_pid" || fuzz_rc=$?
  fuzz_build_pid=
  cat "$fuzz_build_log"
  echo "                 (the fuzz build ran beside the tests)" >>"$TARVEX_STAGE_LOG"
  [ $fuzz_rc -eq 0 ] || exit $fuzz_rc
  scripts/test-fuzz.sh --run
  scripts/test-sanitize.sh
  stage package scripts/test-package.sh
fi
