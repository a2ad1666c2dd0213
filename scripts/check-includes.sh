#!/usr/bin/env bash
# Checks that calls run one way: pages, their windows and the layers below
# them reach the application's shell only through its narrow side
# (src/app/widgets/QOVAShell.h), never through AppDelegate itself. A file
# under src/ other than the shell's own (src/app/) and the entry point
# (src/main.cpp) that includes AppDelegate.h, or names AppDelegate (which it
# could only do through a header that includes it), fails the check.
#
#   scripts/check-includes.sh [source folder]
#
# Exits non-zero, printing each offending line, if any file fails.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
[ -d src/app ] || { echo "check-includes: no src/app under $PWD" >&2; exit 2; }

outside=()
while IFS= read -r -d '' file; do
  case "$file" in
    src/app/* | src/main.cpp) ;;
    *) outside+=("$file") ;;
  esac
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ "${#outside[@]}" -gt 0 ] || { echo "check-includes: no sources outside src/app" >&2; exit 2; }

status=0
if grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?AppDelegate\.h[">]' "${outside[@]}"; then
  echo "check-includes: the lines above include AppDelegate.h outside src/app/ and src/main.cpp;" \
       "ask the shell through QOVAShell (QOVAShell.h) instead" >&2
  status=1
fi
if grep -nHw 'AppDelegate' "${outside[@]}"; then
  echo "check-includes: the lines above name AppDelegate outside src/app/ and src/main.cpp;" \
       "ask the shell through QOVAShell (QOVAShell.h) instead" >&2
  status=1
fi
[ "$status" -ne 0 ] || echo "check-includes: none of the ${#outside[@]} files outside src/app/ reaches AppDelegate"
exit "$status"
