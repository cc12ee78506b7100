# shellcheck shell=bash
# Sourced by the test scripts: `stage LABEL COMMAND...` runs the command and
# prints how long it took: wall time, the processor time of everything it ran
# (user + system, summed over both cores) and the load average at its end. The
# machines are shared, so a wall time means little without the other two.
# With TARVEX_STAGE_LOG set the line is also appended there, for
# scripts/test.sh's summary.
stage_cpu_seconds() {
  # cutime and cstime of a shell (this one unless told): the processor time of
  # its finished children.
  awk -v tick="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / tick }' "/proc/${1:-$$}/stat"
}

stage() {
  local label=$1
  shift
  # The shell running the stage, which is not $$ in a background subshell.
  local start=$SECONDS cpu rc=0 self=$BASHPID
  cpu=$(stage_cpu_seconds "$self")
  echo "== stage $label"
  "$@" || rc=$?
  local line
  line=$(printf '%-16s %5d s  cpu %5d s  %s  load %s' "$label" $((SECONDS - start)) \
    $(($(stage_cpu_seconds "$self") - cpu)) "$([ $rc -eq 0 ] && echo ok || echo "FAILED ($rc)")" \
    "$(cut -d' ' -f1-3 /proc/loadavg)")
  echo "== stage $line"
  if [ -n "${TARVEX_STAGE_LOG:-}" ]; then
    echo "$line" >>"$TARVEX_STAGE_LOG"
  fi
  return $rc
}
