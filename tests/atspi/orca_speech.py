#!/usr/bin/python3
"""Records what the Orca screen reader speaks while the application is used
with the keyboard: Orca runs with its debug log on (every line it would say
is logged as "SPEECH OUTPUT: '...'", whether or not a synthesiser answers),
the application runs on simulated devices, and the steps given are played as
real key presses through the accessibility bus (the X server's test
extension, so both the application and Orca see them as typed).

Run under a session bus and an X server of its own (scripts/orca-speech.sh
does that):
    xvfb-run -a dbus-run-session -- /usr/bin/python3 orca_speech.py APP [options] STEP...

Steps:
    key:NAMES     one key, modifiers joined with "+": key:Tab, key:shift+Tab,
                  key:Return, key:alt+h, key:F10, key:Alt_L (Alt alone)
    type:TEXT     types the text
    name:TEXT     waits until an object named TEXT shows (a page arrived)
    focus:TEXT    waits until the focused object's name contains TEXT
    text:TEXT     waits until the focused object's text is TEXT
    tabto:TEXT    presses Tab until the focused object's name contains TEXT
    said:TEXT     waits until Orca has said something containing TEXT
    first:TEXT    the same, and fails unless that is the first thing Orca
                  has said in the section (nothing heard before it)
    wait:SECONDS  waits that long
    mark:LABEL    starts a new section of the output
After each key the recorder waits until Orca has been quiet for a moment.

Prints each section's spoken lines; --log FILE keeps Orca's whole log.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

# The tree check beside this script reads the same tree the same way.
from screen_reader_tree import walk, wait_for

START_LIMIT_S = 60
STEP_LIMIT_S = 30
QUIET_S = 1.0

# X keysyms of the keys a step may name (letters and digits are their own).
KEYSYMS = {
    "tab": 0xFF09, "return": 0xFF0D, "enter": 0xFF0D, "escape": 0xFF1B, "space": 0x20,
    "backspace": 0xFF08, "delete": 0xFFFF, "home": 0xFF50, "end": 0xFF57,
    "left": 0xFF51, "up": 0xFF52, "right": 0xFF53, "down": 0xFF54,
    "page_up": 0xFF55, "page_down": 0xFF56,
    "alt_l": 0xFFE9, "shift_l": 0xFFE1, "control_l": 0xFFE3, "menu": 0xFF67,
}
for n in range(1, 13):
    KEYSYMS["f%d" % n] = 0xFFBE + n - 1
# Modifier masks locked around a key (X: Shift 1, Control 4, Mod1/Alt 8).
MODIFIERS = {"shift": 1, "ctrl": 4, "control": 4, "alt": 8}

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?(?:\{.*\})?$", re.M)


def keysym(name):
    low = name.lower()
    if low in KEYSYMS:
        return KEYSYMS[low]
    if len(name) == 1:
        return ord(name)
    raise ValueError("unknown key name: %s" % name)


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


class Orca:
    def __init__(self, work, log):
        self.log = log
        # A log left by an earlier run would say Orca is ready before it is.
        if os.path.exists(log):
            os.remove(log)
        self.runtime = os.path.join(work, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        # Speech Dispatcher's dummy voice, its sound going nowhere: there is
        # no sound server here, and without a working output Speech
        # Dispatcher does not start and Orca waits for it.
        speechd = os.path.join(work, "orca-config", "speech-dispatcher")
        os.makedirs(speechd)
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write('Include "/etc/speech-dispatcher/speechd.conf"\n'
                    'AudioOutputMethod "alsa"\nAudioALSADevice "null"\nDefaultModule dummy\n')
        env = dict(os.environ)
        env.update({
            "HOME": work,
            "XDG_DATA_HOME": os.path.join(work, "orca-data"),
            "XDG_CONFIG_HOME": os.path.join(work, "orca-config"),
            "XDG_CACHE_HOME": os.path.join(work, "orca-cache"),
            "GSETTINGS_BACKEND": "memory",
            "GTK_A11Y": "none",
            # Speech Dispatcher, started by Orca, puts its socket here.
            "XDG_RUNTIME_DIR": self.runtime,
        })
        # Orca writes its log through a block buffer: opened line-buffered
        # instead, each line is there as soon as it is said.
        launcher = (
            "import builtins, runpy, sys\n"
            "plain = builtins.open\n"
            "def opened(file, mode='r', *args, **kwargs):\n"
            "    if file == sys.argv[2][len('--debug-file='):] and 'w' in mode:\n"
            "        return plain(file, mode, 1)\n"
            "    return plain(file, mode, *args, **kwargs)\n"
            "builtins.open = opened\n"
            "runpy.run_path('/usr/bin/orca', run_name='__main__')\n")
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", launcher, "--replace", "--debug-file=%s" % log],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)

    def text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def ready(self):
        return "SPEECH OUTPUT: 'Screen reader on.'" in self.text()

    def spoken(self, since=0):
        text = self.text()
        return [m.group(1) for m in SPOKEN.finditer(text[since:])], len(text)

    def wait_quiet(self, since):
        """Waits until Orca has said nothing new for QUIET_S (bounded)."""
        deadline = time.monotonic() + STEP_LIMIT_S
        last = len(self.spoken(since)[0])
        quiet_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = len(self.spoken(since)[0])
            if now != last:
                last, quiet_since = now, time.monotonic()
            elif time.monotonic() - quiet_since >= QUIET_S:
                return

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        # The speech server Orca spawned runs on its own.
        pidfile = os.path.join(self.runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


def press(names):
    parts = names.split("+")
    mask = 0
    for m in parts[:-1]:
        if m.lower() not in MODIFIERS:
            raise ValueError("unknown modifier: %s" % m)
        mask |= MODIFIERS[m.lower()]
    registry = pyatspi.Registry
    if mask:
        registry.generateKeyboardEvent(mask, None, pyatspi.KEY_LOCKMODIFIERS)
    try:
        registry.generateKeyboardEvent(keysym(parts[-1]), None, pyatspi.KEY_SYM)
    finally:
        if mask:
            registry.generateKeyboardEvent(mask, None, pyatspi.KEY_UNLOCKMODIFIERS)


def focused_name(app):
    """The names of the objects that say they have the focus, joined (a
    table may say so of its current cell as well)."""
    names = []
    for node in walk(app):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                names.append(node.name or "")
        except Exception:
            continue
    return " | ".join(names) if names else None


def focused_text(app):
    """The text of the focused object that has text, or None."""
    for node in walk(app):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node.queryText().getText(0, -1)
        except Exception:
            continue
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("steps", nargs="*")
    parser.add_argument("--devices", default="orbrin:ORW1:oob",
                        help="ORVALINDE_SIM_DEVICES for the application (default: one video bar not set up)")
    parser.add_argument("--log", help="keep Orca's whole debug log here")
    args = parser.parse_intermixed_args()

    work = tempfile.mkdtemp(prefix="orvalinde-orca-")
    log = args.log or os.path.join(work, "orca-debug.log")
    config = os.path.join(work, "update.config")
    with open(config, "w") as f:
        f.write("{}\n")

    orca = Orca(work, log)
    app_process = None
    sections = []
    failed = None
    try:
        if not wait_for(orca.ready, START_LIMIT_S):
            print("FAIL: Orca did not start (log: %s)" % log)
            return 1
        env = dict(os.environ)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "1",
            "ORVALINDE_SIM_DEVICES": args.devices,
            "ORVALINDE_SIM_SOCKET": "orvalinde-orca-%d" % os.getpid(),
            "ORVALINDE_UPDATE_CONFIG": config,
            "XDG_DATA_HOME": os.path.join(work, "data"),
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "XDG_CACHE_HOME": os.path.join(work, "cache"),
            # Its single-instance lock: another run of the application on
            # this machine is not this one.
            "XDG_RUNTIME_DIR": os.path.join(work, "app-runtime"),
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        offset = len(orca.text())
        app_process = subprocess.Popen([args.app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = wait_for(lambda: find_application(app_process.pid), START_LIMIT_S)
        if app is None:
            print("FAIL: the application never showed up on the accessibility bus")
            return 1
        def active_window():
            for i in range(app.childCount):
                try:
                    if app.getChildAtIndex(i).getState().contains(pyatspi.STATE_ACTIVE):
                        return True
                except Exception:
                    continue
            return False

        if not wait_for(active_window, START_LIMIT_S):
            print("FAIL: no window of the application became active")
            return 1
        label = "start"
        orca.wait_quiet(offset)
        for step in args.steps:
            kind, _, value = step.partition(":")
            if kind == "mark":
                sections.append((label, orca.spoken(offset)[0]))
                offset = len(orca.text())
                label = value
            elif kind == "key":
                before = len(orca.text())
                press(value)
                orca.wait_quiet(before)
            elif kind == "type":
                before = len(orca.text())
                for ch in value:
                    press(ch)
                orca.wait_quiet(before)
            elif kind == "wait":
                time.sleep(float(value))
            elif kind == "name":
                def shown():
                    return any((n.name or "") == value for n in walk(app))
                if not wait_for(shown, STEP_LIMIT_S):
                    failed = "nothing named %r showed" % value
                    break
                orca.wait_quiet(offset)
            elif kind == "focus":
                if not wait_for(lambda: value in (focused_name(app) or ""), STEP_LIMIT_S):
                    failed = "the focus never came to %r (it is on %r)" % (value, focused_name(app))
                    break
                orca.wait_quiet(offset)
            elif kind == "text":
                if not wait_for(lambda: focused_text(app) == value, STEP_LIMIT_S):
                    failed = "the focused text never became %r (it is %r)" % (value, focused_text(app))
                    break
            elif kind == "tabto":
                # Tab until the focus is on an object whose name has the text.
                for _ in range(40):
                    if value in (focused_name(app) or ""):
                        break
                    before = len(orca.text())
                    press("Tab")
                    orca.wait_quiet(before)
                if value not in (focused_name(app) or ""):
                    failed = "Tab never reached %r" % value
                    break
            elif kind in ("said", "first"):
                if not wait_for(lambda: any(value in line for line in orca.spoken(offset)[0]), STEP_LIMIT_S):
                    failed = "Orca never said %r" % value
                    break
                lines = orca.spoken(offset)[0]
                at = next(i for i, line in enumerate(lines) if value in line)
                if kind == "first" and at > 0:
                    failed = "Orca said %r before %r" % (lines[:at], value)
                    break
            else:
                failed = "unknown step %r" % step
                break
        sections.append((label, orca.spoken(offset)[0]))
    finally:
        if app_process:
            app_process.send_signal(signal.SIGTERM)
            try:
                app_process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                app_process.kill()
                app_process.wait()
        orca.stop()
    for label, lines in sections:
        print("== %s" % label)
        for line in lines:
            print("   %s" % line)
    if not args.log:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("FAIL: " + failed)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
