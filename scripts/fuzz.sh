#!/usr/bin/env bash
# Runs every fuzz target briefly (FUZZ_SECONDS, default 15). The targets are
# part of the sanitizer build (the ci preset, build/ci), which builds them
# when they are not built yet. Exits non-zero when a target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh
seconds="${FUZZ_SECONDS:-15}"
jobs="$(nproc)"

build() { cmake --preset ci >/dev/null && cmake --build --preset ci --target fuzzers -j "$jobs"; }
stage "build: fuzzers (ci)" build

mapfile -t targets < <(find build/ci/fuzz -maxdepth 2 -type f -executable -name 'fuzz_*' | sort)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets" >&2
  exit 1
fi
# Each target runs on a processor of its own, as many at once as there are
# processors: every one still gets its full time of a whole processor.
logs="$(mktemp -d "${TMPDIR:-/tmp}/orvalinde-fuzz.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
fuzz_one() {
  local target="$1" name corpus
  name="$(basename "$target")"
  corpus="build/ci/corpus/$name"
  mkdir -p "$corpus"
  "$target" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" > "$logs/$name.log" 2>&1
}
run_all() {
  local failed=0 i=0
  while [ "$i" -lt "${#targets[@]}" ]; do
    local pids=() names=()
    for target in "${targets[@]:i:jobs}"; do
      echo "fuzzing $(basename "$target") for ${seconds}s"
      fuzz_one "$target" &
      pids+=("$!")
      names+=("$(basename "$target")")
    done
    for n in "${!pids[@]}"; do
      local status=0
      wait "${pids[$n]}" || status=$?
      echo "--- ${names[$n]}"
      tail -n 5 "$logs/${names[$n]}.log"
      if [ "$status" -ne 0 ]; then
        tail -n 80 "$logs/${names[$n]}.log" >&2
        echo "${names[$n]} failed ($status)" >&2
        failed="$status"
      fi
    done
    i=$((i + jobs))
  done
  return "$failed"
}
stage "fuzzers: ${#targets[@]} run(s) of ${seconds}s" run_all
