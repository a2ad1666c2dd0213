#!/usr/bin/env bash
# Builds the core and its tests with ThreadSanitizer (the tsan preset:
# without the UI, warnings as errors) and runs every test on that build. Exits non-zero when a test fails or when any
# process the tests ran (the tests, the simulator's control tool) reported a
# data race, a lock-order inversion or another thread error.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh

scripts/install-deps.sh
jobs="$(nproc)"

# Every process of the tests' build writes its reports to a file of its own
# in this folder (TSAN_OPTIONS log_path, set for the tests in
# cmake/OrvalindeHelpers.cmake): a child process's report fails no test by
# its exit status, so the folder has to stay empty.
reports=build/tsan/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"

build() { cmake --preset tsan >/dev/null && cmake --build --preset tsan -j "$jobs"; }
stage "build: race check (tsan)" build

status=0
# Twice as many tests at once as there are processors: most of a test's
# time is waiting.
stage "tests: race check (tsan)" ctest --preset tsan -j "$((2 * jobs))" || status=$?

count=0
while IFS= read -r -d '' file; do
  echo "=== $file" >&2
  cat "$file" >&2
  count=$((count + 1))
done < <(find "$reports" -type f -print0 | sort -z)
if [ "$count" -ne 0 ]; then
  echo "ThreadSanitizer wrote $count report file(s) in $reports (above)" >&2
  status=1
fi
exit "$status"
