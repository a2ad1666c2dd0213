#!/usr/bin/env bash
# Runs the shell's tests (main window, dialogs, toasts, start-up of the UI)
# and the dialogs' keyboard tests on Qt's Wayland platform, under one
# headless mutter (the compositor of GNOME) in a D-Bus session of its own.
# Usage: scripts/wayland-tests.sh [BUILD_DIR]   (default build/ci)
# Fails when the compositor cannot start or a filter matches no test: a
# Wayland stage that runs nothing must not pass. A skipped test fails too,
# unless ORVALINDE_SKIP_ALLOWED says why this run may skip.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/ci}"

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${ORVALINDE_WAYLAND_SESSION:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing" >&2; exit 1; }
  exec env ORVALINDE_WAYLAND_SESSION=1 dbus-run-session -- "$0" "$@"
fi
command -v mutter >/dev/null || { echo "mutter is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] \
  || [ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)" ] \
  || { echo "Qt's Wayland platform is missing (qt6-wayland)" >&2; exit 1; }

runtime="$(mktemp -d "${TMPDIR:-/tmp}/orvalinde-wayland.XXXXXX")"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
display="orvalinde-wayland-0"
log="$runtime/mutter.log"
# The compositor writes where it places each window into its log (a window
# over its parent or at the screen's first free spot): the tests read it
# there.
MUTTER_DEBUG=placement mutter --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display "$display" > "$log" 2>&1 &
compositor=$!
cleanup() {
  kill "$compositor" 2>/dev/null || true
  wait "$compositor" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
# The compositor is up once its socket is there (bounded: it fails to start
# rather than hangs, but a hung start must not hang the run).
for _ in $(seq 200); do
  [ -S "$runtime/$display" ] && break
  if ! kill -0 "$compositor" 2>/dev/null; then
    echo "mutter did not start:" >&2; cat "$log" >&2; exit 1
  fi
  sleep 0.05
done
[ -S "$runtime/$display" ] || { echo "mutter opened no Wayland socket:" >&2; cat "$log" >&2; exit 1; }

export WAYLAND_DISPLAY="$display" QT_QPA_PLATFORM=wayland
export ORVALINDE_TIME_SCALE=0.01 ORVALINDE_REPLY_WAIT=300 ORVALINDE_COMPOSITOR_LOG="$log"
unset DISPLAY
# The environment the CTest tests get (sanitizer options included), with
# the Wayland platform in place of the offscreen one.
ctest_env=()
while IFS= read -r word; do
  case "$word" in
    QT_QPA_PLATFORM=*) ;;
    # Leaks are looked for in the offscreen run. Here Qt's Wayland platform
    # would be found keeping, to the exit, the compositor's global objects
    # it binds at start and the EGL display of its window buffers; their
    # stacks pass through libraries without frame pointers, which only the
    # slow unwinder reads (three times this stage's processor time), so
    # they are not suppressed by their frames but not looked for here.
    ASAN_OPTIONS=*) ctest_env+=("${word/detect_leaks=1/detect_leaks=0}") ;;
    *=*) ctest_env+=("$word") ;;
  esac
done < <(grep -m1 -o '\[==\[[A-Z_]*=[^]]*\]==\]' "$build/tests/app/shell/test_shell_suites.cmake" \
           | sed 's/^\[==\[//; s/\]==\]$//')

# The skip rule of the CI presets: a skipped test fails, unless
# ORVALINDE_SKIP_ALLOWED says why this run may skip.
ctest_env+=(ORVALINDE_SKIPS_FAIL=1)

status=0
# run NAME EXECUTABLE [--gtest_filter=...]: fails when the filter matches no
# test (a renamed test must not leave the stage running nothing).
run() {
  local name="$1"; shift
  echo "== $name on Wayland"
  local listed
  listed="$(env "${ctest_env[@]}" "$@" --gtest_list_tests 2>/dev/null | grep -c '^  ' || true)"
  if [ "${listed:-0}" -eq 0 ]; then
    echo "$name: no test matches ($*)" >&2
    status=1
    return
  fi
  if ! env "${ctest_env[@]}" "$@"; then
    status=1
  fi
}
# (Less the test of a dialog that follows its moved main window: under
# Wayland the compositor places the windows, and the test skips.)
run "shell" "$build/tests/app/shell/test_shell" --gtest_filter='-WindowsTest.DialogFollowsAMovedMainWindow'
# The dialogs (Install Certificate, Camera Settings and Audio Test among
# them) open after a key typed on the compositor's own keyboard (its
# remote-desktop interface): the application then asks the compositor for
# the keys as it does for a user's, and a request about a dialog the
# compositor has not shown yet makes it log a critical.
# A failed certificate install walked several times in one start, its keys
# typed on the compositor's keyboard, each pass checked for criticals; the
# keys asked for a window before the compositor shows it; and every
# drop-down of the dialogs opened and closed by keys many times.
run "dialogs by keys" "$build/tests/accessibility/accessibility_test" \
  --gtest_filter='KeyboardFixture.EveryOtherDialogOpensByKeysAndTakesEscapeAndReturn:KeyboardFixture.AFailedInstallClosesCleanlyEveryTime:KeyboardFixture.AWindowAskedForBeforeItIsShownTakesTheKeysOnceShown:KeyboardFixture.EveryDropDownOfTheDialogsOpensByKeysCleanly:KeyboardFixture.Quit*'
# Toasts: an end told while a window of the page (the camera settings, the
# Wi-Fi saved networks) is open is drawn in that window, and goes on in the
# main window when it closes; a toast outlives changes of the page.
run "toasts" "$build/tests/settings/settings_app_test" --gtest_filter='ToastOverlay.*'
# The compositor (one of the test's own, beside this one) ending under a
# running application: it quits as on SIGTERM, its quit lines logged.
run "the display going away" "$build/tests/app/startup/test_app_startup" \
  --gtest_filter='StartupTest.TheDisplayGoingAwayQuitsAsSigtermDoes'
# The compositor must still be there: tests that ran without it proved
# nothing.
kill -0 "$compositor" 2>/dev/null || { echo "mutter ended during the tests:" >&2; cat "$log" >&2; exit 1; }
# A critical of the compositor is a request of ours it could not carry out
# (a window raised before it was mapped, say).
if grep -q -- "-CRITICAL \*\*" "$log"; then
  echo "the compositor logged criticals during the tests:" >&2
  grep -- "-CRITICAL \*\*" "$log" | sort | uniq -c >&2
  status=1
fi
exit "$status"
