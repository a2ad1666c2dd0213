#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and
# with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test on
# that build, then builds the core and its tests without the UI under
# ThreadSanitizer (again with warnings as errors: this build proves the core
# builds without the UI) and runs them again, then makes the Debian package
# from the release build and checks it and the installed application. Exits
# non-zero on any failure.
# Each stage prints its wall and processor time as it ends, and the run ends
# with a table of them all.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh

ORVALINDE_STAGE_TIMES="$(mktemp "${TMPDIR:-/tmp}/orvalinde-stages.XXXXXX")"
export ORVALINDE_STAGE_TIMES
run_start_ns="$(date +%s%N)"
run_cpu_start="$(stage_cpu_ticks)"
print_stage_times() {
  local status=$?
  echo "Stage times on $(nproc) processor(s):"
  cat "$ORVALINDE_STAGE_TIMES"
  stage_line "whole run" "$run_start_ns" "$run_cpu_start" "$status"
  echo
  rm -f "$ORVALINDE_STAGE_TIMES"
}
trap print_stage_times EXIT

stage "dependencies" scripts/install-deps.sh
jobs="$(nproc)"
# configure_and_build PRESET [build options]
configure_and_build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" "${@:2}"
}

stage "build: sanitizers (ci)" configure_and_build ci
# The tests run once each, under AddressSanitizer and
# UndefinedBehaviorSanitizer: a failure is a failure.
stage "tests: sanitizers (ci)" ctest --preset ci -j "$jobs"

# The core and its tests once more, without the UI and under
# ThreadSanitizer: a race fails, and so does a warning.
stage "race check (all)" scripts/race-check.sh

# The release build (not a unity build, so a link fault the unity build
# hides fails here), its Debian package and the installed application.
stage "package and its check (all)" scripts/check-package.sh

if [ -x scripts/fuzz.sh ]; then
  stage "fuzzers (all)" scripts/fuzz.sh
fi
