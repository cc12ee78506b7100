#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its seed corpus, so the
# repository's corpus is never written. Usage: run_fuzz.sh <binary> <corpus> <artifacts>
# TARVEX_FUZZ_SECONDS overrides the build's default run time (CTest stops a
# target 300 s after the configured time).
set -euo pipefail
binary=$1
corpus=$2
artifacts=$3
seconds=${TARVEX_FUZZ_SECONDS:-${TARVEX_FUZZ_SECONDS_DEFAULT:-60}}
# A fixed seed (TARVEX_FUZZ_SEED) makes a short gate run repeat the same
# mutations; without it every run explores new ground.
seed_option=()
if [ -n "${TARVEX_FUZZ_SEED:-}" ]; then
  seed_option=(-seed="$TARVEX_FUZZ_SEED")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
if [ -d "$corpus" ]; then
  cp -r "$corpus/." "$work/corpus/"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:print_stacktrace=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# The target's own temporary files go below the work folder as well.
export TMPDIR="$work"
status=0
"$binary" "${seed_option[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz target failed ($status); reproducers in $artifacts:" >&2
  ls -l "$artifacts" >&2 || true
fi
exit "$status"
