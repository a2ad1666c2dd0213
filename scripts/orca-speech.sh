#!/usr/bin/env bash
# Plays keys into the application under the Orca screen reader and prints
# what Orca says after each section, on a session bus and an X server of its
# own with a window manager (openbox) on it (nothing of the desktop the
# script is started from is touched).
#
#   scripts/orca-speech.sh [BUILD_DIR] [--devices DEVICES] [--log FILE] STEP...
#
# BUILD_DIR defaults to build/ci. Steps are described in
# tests/atspi/orca_speech.py; for example the set-up wizard's sign-in page of
# a video bar that is not set up yet:
#
#   scripts/orca-speech.sh build/ci tabto:Halvex mark:sign-in key:Return \
#       focus:Password mark:tab key:Tab key:Tab
#
# Each "mark:" starts a section of the output; what Orca said before the
# first mark (the window and the focus at start) comes under "start".
#
# ORVALINDE_ORCA_SLOW=N runs Orca on processor N alone at the lowest
# priority, as a slow machine runs it; the steps wait for events, so the
# output is the same. (CTest's atspi_orca_* tests honour it too.)
#
# Needs orca, openbox, xprop, dbus-run-session, xvfb-run and python3-pyatspi
# (Debian: apt-get install orca openbox x11-utils dbus xvfb python3-pyatspi).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="build/ci"
if [ $# -gt 0 ] && [ -d "$1" ]; then
  build="$1"
  shift
fi
app="$(cd "$build" && pwd)/src/orvalinde"
for tool in /usr/bin/orca openbox xprop dbus-run-session xvfb-run /usr/bin/python3 "$app"; do
  if ! command -v "$tool" >/dev/null; then
    echo "orca-speech: $tool is missing" >&2
    exit 2
  fi
done
# The sanitizer build is slow to start and to answer; its leak report at exit
# says nothing about speech.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# The X server first: the session bus and the accessibility registry it
# starts must know the display, or the registry can neither type keys nor
# pass them to Orca.
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
  /usr/bin/python3 "$root/tests/atspi/orca_speech.py" "$app" "$@"
