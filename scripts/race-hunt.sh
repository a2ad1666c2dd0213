#!/usr/bin/env bash
# Runs the end-to-end suites (settings, firmware, device pages, set-up
# wizard, keyboard, the application on simulated devices) under seeded
# timing noise (ORVALINDE_SIM_CHAOS: the simulated devices, the bus and the
# test servers add delays drawn from the seed), once per seed, and prints
# each failing test with its seed and the command that runs it again under
# that seed. The noise makes races likely; it does not replay a run (the
# application's own timers and threads keep the real clock), so a failure
# that does not come back at once is still a race to find, in the product
# first.
#
#   scripts/race-hunt.sh [N]              N fresh seeds (default 5)
#   scripts/race-hunt.sh --seeds FILE     the seeds a file lists (one a line,
#                                         "#" starts a comment)
#   scripts/race-hunt.sh --seed-of FILE   one seed of the file, picked by the
#                                         commit checked out (CI's pass): the
#                                         same commit, the same seed
#   options:  --load[=N]       beside a CPU load of N busy processes (one
#                              per processor by default; stress-ng when
#                              installed)
#             -R REGEX         these CTest tests instead of the end-to-end
#                              suites (one suite, to hunt its race further)
#             --build DIR      the build to test (default build/ci, built
#                              first with its preset when it is that one)
#             -j N             tests at once (default: twice the processors)
#             --no-build       test the build as it is
#
# Exits non-zero when a test failed under any seed. The output of each
# seed's run is kept in DIR/race-hunt/SEED.log.
set -euo pipefail
cd "$(dirname "$0")/.."

# The end-to-end suites, by executable (CTest names a test
# "<executable>:<suite>").
E2E_REGEX='^(settings_app_test|settings_pages_test|device_page_test|setup_wizard_test|setup_device_page_test|test_firmware_page|test_firmware_download|test_firmware_upgrader|accessibility_test|test_sim_app):'

count=5
regex="$E2E_REGEX"
seeds_file=""
by_commit=""
load=""
build=build/ci
jobs=$((2 * $(nproc)))
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds_file="${2:?--seeds needs a file}"; shift 2 ;;
    --seed-of) seeds_file="${2:?--seed-of needs a file}"; by_commit=1; shift 2 ;;
    --load) load="$(nproc)"; shift ;;
    --load=*) load="${1#--load=}"; shift ;;
    -R) regex="${2:?-R needs a regular expression}"; shift 2 ;;
    --build) build="${2:?--build needs a folder}"; shift 2 ;;
    -j) jobs="${2:?-j needs a number}"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --no-build) do_build=""; shift ;;
    --print-regex) echo "$E2E_REGEX"; exit 0 ;;
    -h|--help) sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *[!0-9]*|'') echo "race-hunt: unknown argument $1" >&2; exit 2 ;;
    *) count="$1"; shift ;;
  esac
done

seeds=()
if [ -n "$seeds_file" ]; then
  while IFS= read -r line; do
    line="${line%%#*}"
    line="$(tr -d '[:space:]' <<<"$line")"
    [ -z "$line" ] || seeds+=("$line")
  done < "$seeds_file"
  [ "${#seeds[@]}" -gt 0 ] || { echo "race-hunt: $seeds_file lists no seed" >&2; exit 2; }
  if [ -n "$by_commit" ]; then
    # The commit's id, read as a number, picks one (the first outside a
    # git checkout).
    commit="$(git rev-parse --short=12 HEAD 2>/dev/null || echo 0)"
    seeds=("${seeds[$((16#$commit % ${#seeds[@]}))]}")
    echo "race-hunt: commit $commit picks seed ${seeds[0]} of $seeds_file"
  fi
else
  for _ in $(seq "$count"); do
    seeds+=("$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')")
  done
fi

if [ -n "$do_build" ] && [ "$build" = build/ci ]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$(nproc)"
fi
[ -f "$build/CTestTestfile.cmake" ] || { echo "race-hunt: $build is not a build with tests" >&2; exit 2; }
logs="$build/race-hunt"
mkdir -p "$logs"

load_pid=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
  fi
}
trap stop_load EXIT
if [ -n "$load" ]; then
  set -m
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$load" --timeout 3600s >/dev/null 2>&1 &
  else
    (for _ in $(seq "$load"); do (while :; do :; done) & done; wait) &
  fi
  load_pid=$!
  set +m
  echo "race-hunt: beside a CPU load of $load busy process(es)"
fi

echo "race-hunt: ${#seeds[@]} seed(s): ${seeds[*]}"
failures=()
for seed in "${seeds[@]}"; do
  log="$logs/$seed.log"
  status=0
  ORVALINDE_SIM_CHAOS="$seed" ctest --test-dir "$build" -R "$regex" -j "$jobs" \
    --output-on-failure --no-tests=error > "$log" 2>&1 || status=$?
  summary="$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (status $status)")"
  echo "seed $seed: $summary"
  [ "$status" -ne 0 ] || continue
  # CTest's list of failed tests ("  12 - exe:Suite (Failed)"), then the
  # tests of each that Google Test names as failed.
  mapfile -t failed < <(sed -n '/The following tests FAILED:/,$p' "$log" \
    | sed -n 's/^[[:space:]]*[0-9]\+ - \([^ ]*\) (.*/\1/p')
  [ "${#failed[@]}" -gt 0 ] || failed=("(no test named; see $log)")
  for ctest_name in "${failed[@]}"; do
    suite="${ctest_name#*:}"
    names="$(grep -o "^\[  FAILED  \] ${suite}\.[^ ,]*" "$log" | sed 's/^\[  FAILED  \] //' | sort -u | tr '\n' ' ')"
    failures+=("$seed|$ctest_name|${names% }")
  done
done
stop_load

if [ "${#failures[@]}" -eq 0 ]; then
  echo "race-hunt: no failure under ${#seeds[@]} seed(s)"
  exit 0
fi
echo
echo "race-hunt: ${#failures[@]} failing test(s):"
for entry in "${failures[@]}"; do
  IFS='|' read -r seed ctest_name names <<<"$entry"
  echo "FAILED ${ctest_name} under seed ${seed}${names:+: ${names}}"
  echo "  run again with: ORVALINDE_SIM_CHAOS=${seed} ctest --test-dir ${build} -R '^${ctest_name}\$' --output-on-failure"
  echo "  log: ${logs}/${seed}.log"
  # What each failed test said (its assertions' lines), so that a run whose
  # logs are gone still tells what failed.
  for name in $names; do
    sed -n "/^\[ RUN      \] ${name}\$/,/^\[  FAILED  \] ${name} /p" "${logs}/${seed}.log" \
      | grep -E -A6 'Failure$|error: |ERROR: |runtime error' | head -60 | sed 's/^/    /'
  done
done
exit 1
