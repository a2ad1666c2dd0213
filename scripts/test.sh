#!/usr/bin/env bash
# Installs what is missing, builds everything with clang, warnings as errors
# and with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test on
# that build and the end-to-end tests again under the seeds of
# tests/chaos-seeds.txt, then builds the core and its tests without the UI under
# ThreadSanitizer with GCC (again with warnings as errors: this build proves
# the core builds without the UI) and runs them again, then makes the Debian
# package from the release build (GCC, warnings as errors) and checks it and
# the installed application. Exits non-zero on any failure.
# Each stage prints its wall and processor time as it ends, and the run ends
# with a table of them all.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh

ORVALINDE_STAGE_TIMES="$(mktemp "${TMPDIR:-/tmp}/orvalinde-stages.XXXXXX")"
export ORVALINDE_STAGE_TIMES
run_start_ns="$(date +%s%N)"
run_cpu_start="$(stage_cpu_ticks)"
release_build=""
print_stage_times() {
  local status=$?
  # A build still running in the background (the run failed before it was
  # waited for) goes with the run.
  [ -z "$release_build" ] || kill -- "-$release_build" 2>/dev/null || true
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

# The release build (GCC, warnings as errors; not a unity build, so a link
# fault the unity build hides fails here, and every other file CI builds, the
# tests, the simulator and the tools, is compiled there too: GCC's warnings
# and each file's own includes are checked on everything) needs no test's
# result: it runs from now on at the
# lowest priority, on the processor time the tests leave (a test spends most
# of its time waiting for its simulated device), and its package is made and
# checked once the race check is done. Its stage line is printed once it is
# waited for.
release_log="$(mktemp "${TMPDIR:-/tmp}/orvalinde-release.XXXXXX")"
# (In a process group of its own, so that it can be ended whole.)
set -m
ORVALINDE_WERROR=ON ORVALINDE_COMPILE_ALL=1 nice -n 19 scripts/package.sh --build-only > "$release_log" 2>&1 &
release_build=$!
set +m
join_release_build() {
  local status=0
  wait "$release_build" || status=$?
  release_build=""
  cat "$release_log"
  rm -f "$release_log"
  return "$status"
}

# The tests run once each, under AddressSanitizer and
# UndefinedBehaviorSanitizer: a failure is a failure. Twice as many run at
# once as there are processors, for the same reason. A skipped test fails
# too (the preset sets ORVALINDE_SKIPS_FAIL), unless ORVALINDE_SKIP_ALLOWED
# says why this run may skip; no stage sets it. An empty test list fails.
stage "tests: sanitizers (ci)" ctest --preset ci -j "$((2 * jobs))"

# The end-to-end suites (settings, firmware, device pages, set-up wizard,
# keyboard, the application on simulated devices) once more in a seeded
# world, once under each seed tests/chaos-seeds.txt keeps: the simulated
# devices', the bus's and the test servers' timing drawn from the seed
# (scripts/race-hunt.sh, which names the seed of any failure). The whole
# suite a second time would not fit the run's bound; the other suites have
# no simulated timing to draw, or little. Skips fail here as above.
stage "tests: seeded world (ci)" env ORVALINDE_SKIPS_FAIL=1 \
  scripts/race-hunt.sh --seeds tests/chaos-seeds.txt --no-build -j "$((2 * jobs))"

# The shell's tests (main window, dialogs, toasts) and the dialogs' keyboard
# tests once more on Qt's Wayland platform, under one headless mutter: what
# a client may not do there (place or raise its windows, keep a window from
# taking the keyboard) fails here. No compositor, no pass.
stage "tests: Wayland (ci)" scripts/wayland-tests.sh build/ci

# The core and its tests once more, without the UI and under
# ThreadSanitizer: a race fails, and so does a warning.
stage "race check (all)" scripts/race-check.sh

# The release build's Debian package and the installed application.
join_release_build
stage "package and its check (all)" scripts/check-package.sh --no-build

if [ -x scripts/fuzz.sh ]; then
  stage "fuzzers (all)" scripts/fuzz.sh
fi
