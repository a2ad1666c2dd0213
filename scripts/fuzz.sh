#!/usr/bin/env bash
# Builds every fuzz target with clang in build/fuzz and runs each briefly
# (FUZZ_SECONDS, default 15). Exits non-zero when a target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh
seconds="${FUZZ_SECONDS:-15}"
jobs="$(nproc)"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DORVALINDE_BUILD_FUZZ=ON -DORVALINDE_BUILD_UI=OFF -DORVALINDE_BUILD_TESTS=OFF >/dev/null
stage "build: fuzzers (clang)" cmake --build build/fuzz --target fuzzers -j "$jobs"

mapfile -t targets < <(find build/fuzz/fuzz -maxdepth 2 -type f -executable -name 'fuzz_*' | sort)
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
  corpus="build/fuzz/corpus/$name"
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
