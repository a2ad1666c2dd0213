# shellcheck shell=bash
# Sourced by the build and test scripts. `stage NAME COMMAND...` runs the
# command and, as it ends, prints on standard error how long it took: its wall
# time and the processor time (user and system) of every process it ran,
# which on a loaded machine says more than the wall time. With
# ORVALINDE_STAGE_TIMES naming a file, each stage also adds its line there
# (scripts/test.sh prints them all at its end). The command's exit status is
# the stage's.

# The processor time, in clock ticks, of the processes a shell has waited
# for (the cutime and cstime fields of its /proc stat, read after the command
# name, which may hold spaces): the shell whose process id is given, or the
# script's own.
stage_cpu_ticks() {
  local stat
  read -r stat < "/proc/${1:-$$}/stat"
  stat="${stat##*) }"
  # After the command name: state is field 1, cutime field 14, cstime 15.
  awk '{ print $14 + $15 }' <<<"$stat"
}

# 754 -> "12m 34s"
stage_format() {
  local seconds="$1"
  if [ "$seconds" -ge 60 ]; then
    printf '%dm %02ds' $((seconds / 60)) $((seconds % 60))
  else
    printf '%ds' "$seconds"
  fi
}

# stage_line NAME START_NS CPU_START_TICKS STATUS [PID]: the line of a stage
# that began at those readings (of the shell PID, or the script's) and ended
# now.
stage_line() {
  local wall=$((($(date +%s%N) - $2 + 500000000) / 1000000000))
  local ticks
  ticks="$(getconf CLK_TCK)"
  local cpu=$((($(stage_cpu_ticks "${5:-$$}") - $3 + ticks / 2) / ticks))
  printf '%-34s %9s wall %9s CPU' "$1" "$(stage_format "$wall")" "$(stage_format "$cpu")"
  [ "$4" -eq 0 ] || printf ' (failed, status %d)' "$4"
}

# A stage run in a subshell (one started in the background, say) counts the
# processes of that subshell only.
stage() {
  local name="$1"
  shift
  local start_ns cpu_start status=0 shell="$BASHPID"
  start_ns="$(date +%s%N)"
  cpu_start="$(stage_cpu_ticks "$shell")"
  "$@" || status=$?
  local line
  line="$(stage_line "$name" "$start_ns" "$cpu_start" "$status" "$shell")"
  echo "--- stage: $line" >&2
  if [ -n "${ORVALINDE_STAGE_TIMES:-}" ]; then
    echo "$line" >> "$ORVALINDE_STAGE_TIMES"
  fi
  return "$status"
}
