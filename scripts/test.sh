#!/usr/bin/env bash
# Installs what is missing, builds everything with clang, warnings as errors
# and with AddressSanitizer and UndefinedBehaviorSanitizer (the benchmarks
# included), parses each file of the application on its own,
# runs every test on that build (the end-to-end suites under seeded timing
# noise, each benchmark once, briefly), the shell's tests once more on
# Wayland, then builds the core and its tests without the UI under
# ThreadSanitizer with GCC (warnings as errors: this build also proves the
# core builds without the UI) and runs them again, then builds the release
# (GCC, warnings as errors), makes the Debian package from it, checks the
# package and the installed application, and runs the fuzz targets (built
# with the sanitizer build).
# Each build is made once, one after the other, with every processor. The
# first stage that fails ends the run, non-zero.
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

# The builds here are unity builds with precompiled headers; a
# distribution's or an IDE's is neither. Each file of what a distribution
# builds (the application, the simulator, the tools, the benchmarks and the
# fuzz targets) is parsed once more on its own, without making code and
# with nothing before its own first line, so that a file that uses what
# only another file of its unit, or a precompiled header, gives it fails
# here too. The tests' files are left to the script run without --under
# (about ten more minutes on two processors).
stage "each file on its own (ci)" scripts/compile-each-file.sh -j "$jobs" \
  --under src --under sim --under tools --under bench --under fuzz build/ci

# Every test runs once, under AddressSanitizer and UndefinedBehaviorSanitizer:
# a failure is a failure. Twice as many run at once as there are
# processors: most of a test's time is waiting for its simulated device. A
# skipped test fails too (the preset sets ORVALINDE_SKIPS_FAIL), unless
# ORVALINDE_SKIP_ALLOWED says why this run may skip; no stage sets it. An
# empty test list fails.
#
# The end-to-end suites (settings, firmware, device pages, set-up wizard,
# keyboard, the application on simulated devices) run under seeded timing
# noise (scripts/race-hunt.sh): the simulated devices, the bus and the test
# servers add delays drawn from the seed, which makes races likely. One
# seed of tests/chaos-seeds.txt a run, chosen by the commit, so that the
# same commit draws the same seed and successive commits go through the
# list. The noise does not replay a run, so a further seed is one more draw
# of it, not a check of something the first missed. The other tests run
# without it.
e2e="$(scripts/race-hunt.sh --print-regex)"
stage "tests: sanitizers (ci)" ctest --preset ci -j "$((2 * jobs))" -E "$e2e"
stage "tests: end-to-end under seeded timing noise (ci)" env ORVALINDE_SKIPS_FAIL=1 \
  scripts/race-hunt.sh --seed-of tests/chaos-seeds.txt --no-build -j "$((2 * jobs))"

# The shell's tests (main window, dialogs, toasts) and the dialogs' keyboard
# tests once more on Qt's Wayland platform, under one headless mutter: what
# a client may not do there (place or raise its windows, keep a window from
# taking the keyboard) fails here. No compositor, no pass.
stage "tests: Wayland (ci)" scripts/wayland-tests.sh build/ci

# The core and its tests once more, without the UI and under
# ThreadSanitizer: a race fails, and so does a warning.
stage "race check (all)" scripts/race-check.sh

# The release build (GCC, warnings as errors: the one place GCC compiles
# the window code), its Debian package and the installed application.
stage "package and its check (all)" env ORVALINDE_WERROR=ON scripts/check-package.sh

# A fuzz script that is missing or cannot be run fails the run rather than
# leaving the stage out.
run_fuzzers() {
  if [ ! -x scripts/fuzz.sh ]; then
    echo "scripts/fuzz.sh is missing or not executable: the fuzzers cannot run" >&2
    return 1
  fi
  scripts/fuzz.sh
}
stage "fuzzers (all)" run_fuzzers
