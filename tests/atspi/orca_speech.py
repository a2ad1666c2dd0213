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
    focus:TEXT    waits until the focused object's name contains TEXT and
                  Orca has named it
    text:TEXT     waits until the focused object's text is TEXT
    tabto:TEXT    presses Tab until the focused object's name contains TEXT,
                  each time waiting for the focus to move and Orca to name
                  the control it came to
    said:TEXT     waits until Orca has said something containing TEXT
    first:TEXT    the same, and fails unless that is the first thing Orca
                  has said in the section (nothing heard before it)
    mark:LABEL    starts a new section of the output
Every step waits for an event: a key or a typed letter for Orca to have
taken it, a step on the focus for Orca to name the control that has it, so
that what Orca says of one step never lands in the next step's section,
however slow Orca or the application is. At start the recorder waits until
Orca has named the control that has the focus. The bounds of the waits only
end a run that hangs.

With ORVALINDE_ORCA_SLOW=N in the environment, Orca (and the speech server it
starts) runs on processor N alone at the lowest priority: what a slow machine
does to its speech, on any machine.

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

import pyatspi

# The tree check beside this script reads the same tree the same way.
from screen_reader_tree import walk, wait_for

# Bounds of the waits, which only end a run that hangs: each wait ends as
# soon as the event it waits for came (a sanitizer build beside a full load,
# or Orca held to one processor, answers many times slower than an idle
# machine).
START_LIMIT_S = 180
STEP_LIMIT_S = 120
# Each call to the application waits this long for its answer (the library's
# own bound, 0.8 s, a loaded machine outlasts: a walk then misses the focus,
# and a Tab too many is pressed).
CALL_LIMIT_MS = 60000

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
# Orca's log line for a key press it has taken and done with. Not the
# release: the registry waits only so long for Orca to take a key, and one
# let go while Orca waits on an answer from a busy application passes it by.
KEY_TAKEN = re.compile(r"^\^\^\^\^\^ PROCESS \S*KEY_PRESSED\S*: ", re.M)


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
        # Orca is started from here rather than as it starts itself:
        # - Its calls to the application wait as long as this script's own.
        #   With the library's 0.8 s, one answer a busy application gives
        #   later marks it hung, and Orca takes every event of it for one of
        #   a dead object from then on: the focus that moved and the group
        #   that opened went unsaid.
        # - It neither ends nor is ended by another Orca of the same user (a
        #   test beside it, another checkout's tests, the screen reader of
        #   the person running them): it finds them by the process name
        #   "orca", which it keeps from taking, and this one has a session
        #   bus, a display and a home of its own.
        # - It writes its log line by line instead of through a block
        #   buffer, each line there as soon as it is said.
        launcher = (
            "import builtins, runpy, sys\n"
            "import pyatspi\n"
            "pyatspi.setTimeout(%d, %d)\n" % (CALL_LIMIT_MS, START_LIMIT_S * 1000) +
            "plain = builtins.open\n"
            "def opened(file, mode='r', *args, **kwargs):\n"
            "    if file == sys.argv[1][len('--debug-file='):] and 'w' in mode:\n"
            "        return plain(file, mode, 1)\n"
            "    return plain(file, mode, *args, **kwargs)\n"
            "builtins.open = opened\n"
            "main = runpy.run_path('/usr/bin/orca', run_name='orca_script')['main']\n"
            "main.__globals__['setProcessName'] = lambda name: None\n"
            "main.__globals__['otherOrcas'] = lambda: []\n"
            "sys.exit(main())\n")
        slow = os.environ.get("ORVALINDE_ORCA_SLOW", "")
        held = ["taskset", "-c", slow, "nice", "-n", "19"] if slow else []
        self.process = subprocess.Popen(held + ["/usr/bin/python3", "-c", launcher, "--debug-file=%s" % log],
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

    def caught_up(self):
        """Whether Orca has handled every event of the application it has
        taken in so far. Under load it falls seconds behind, and a key
        pressed meanwhile lands among old events: a focus event of the row
        already focused, handled after the key, kept Orca from saying that
        the row opened."""
        text = self.text()
        return (text.count("EVENT MANAGER: Queueing ") == text.count("EVENT MANAGER: Dequeued ")
                and text.count("vvvvv PROCESS OBJECT EVENT") == text.count("^^^^^ PROCESS OBJECT EVENT"))

    def keys_taken(self, since):
        """How many keys Orca has taken since that point of its log."""
        return len(KEY_TAKEN.findall(self.text()[since:]))

    def said_one_of(self, names, since):
        """Whether Orca has said, since that point of its log, a line that
        holds one of the names (any line when none has a name)."""
        lines = self.spoken(since)[0]
        names = [n for n in names if n]
        return any(any(n in line for n in names) for line in lines) if names else bool(lines)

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


def focused(app):
    """The objects that say they have the focus (a table may say so of its
    current cell as well), each as its name, role and place in its parent."""
    found = []
    for node in walk(app):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                found.append((node.name or "", node.getRole(), node.getIndexInParent()))
        except Exception:
            continue
    return found


def focused_name(app):
    """The names of the objects that say they have the focus, joined."""
    names = [name for name, _, _ in focused(app)]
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

    pyatspi.setTimeout(CALL_LIMIT_MS, START_LIMIT_S * 1000)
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

        def press_taken(names):
            """Presses the key once Orca has caught up with what came
            before it (else when the bound ends: the key still goes, and
            what Orca says of it decides); false when Orca never took it."""
            wait_for(orca.caught_up, STEP_LIMIT_S)
            before = len(orca.text())
            press(names)
            return wait_for(lambda: orca.keys_taken(before) >= 1, STEP_LIMIT_S)

        def focus_named(since):
            """Waits until Orca has named, since that point of its log, the
            control that has the focus; false when it never did."""
            return wait_for(lambda: orca.said_one_of([n for n, _, _ in focused(app)], since), STEP_LIMIT_S)

        # What Orca says of the window's first focus belongs to the start.
        if wait_for(lambda: focused(app), START_LIMIT_S) and not focus_named(offset):
            failed = "Orca never named the first focus %r" % focused_name(app)
        # Where the last key was pressed: what Orca says of a focus that
        # key moved comes after it.
        acted = len(orca.text())
        for step in args.steps if not failed else []:
            kind, _, value = step.partition(":")
            if kind == "mark":
                sections.append((label, orca.spoken(offset)[0]))
                offset = len(orca.text())
                label = value
            elif kind in ("key", "type"):
                acted = len(orca.text())
                for key in [value] if kind == "key" else list(value):
                    if not press_taken(key):
                        failed = "Orca never took the key %r" % key
                        break
                if failed:
                    break
            elif kind == "name":
                def shown():
                    return any((n.name or "") == value for n in walk(app))
                if not wait_for(shown, STEP_LIMIT_S):
                    failed = "nothing named %r showed" % value
                    break
            elif kind == "focus":
                if not wait_for(lambda: value in (focused_name(app) or ""), STEP_LIMIT_S):
                    failed = "the focus never came to %r (it is on %r)" % (value, focused_name(app))
                    break
                if not focus_named(acted):
                    failed = "Orca never named the focus %r" % focused_name(app)
                    break
            elif kind == "text":
                if not wait_for(lambda: focused_text(app) == value, STEP_LIMIT_S):
                    failed = "the focused text never became %r (it is %r)" % (value, focused_text(app))
                    break
            elif kind == "tabto":
                # Tab until the focus is on an object whose name has the
                # text; each Tab moves the focus, and Orca names where.
                for _ in range(40):
                    was = focused(app)
                    if value in (focused_name(app) or ""):
                        break
                    acted = len(orca.text())
                    if not press_taken("Tab"):
                        failed = "Orca never took the key 'Tab'"
                        break
                    if not wait_for(lambda: focused(app) and focused(app) != was, STEP_LIMIT_S):
                        failed = "Tab did not move the focus from %r" % focused_name(app)
                        break
                    if not focus_named(acted):
                        failed = "Orca never named the focus %r" % focused_name(app)
                        break
                if failed:
                    break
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
    if failed:
        # Orca's log says what it heard and did: kept for the failure.
        print("FAIL: %s (Orca's log: %s)" % (failed, log))
        return 1
    if not args.log:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
