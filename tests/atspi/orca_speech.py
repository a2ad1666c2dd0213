#!/usr/bin/python3
"""Records what the Orca screen reader speaks while the application is used
with the keyboard: Orca runs with its debug log on (every line it would say
is logged as "SPEECH OUTPUT: '...'", whether or not a synthesiser answers),
the application runs on simulated devices under a window manager (openbox,
desktop_session.py), and the steps given are played as real key presses
through the accessibility bus (the X server's test extension, so both the
application and Orca see them as typed).

Run under a session bus and an X server of its own (scripts/orca-speech.sh
does that):
    xvfb-run -a dbus-run-session -- /usr/bin/python3 orca_speech.py APP [options] STEP...

Steps:
    key:NAMES     one key, modifiers joined with "+": key:Tab, key:shift+Tab,
                  key:Return, key:alt+h, key:F10, key:Alt_L (Alt alone)
    type:TEXT     types the text
    name:TEXT     waits until an object named TEXT shows (a page arrived)
    focus:TEXT    waits until the focused object's name contains TEXT, in a
                  window that has the keys, and Orca has named it
    text:TEXT     waits until the focused object's text is TEXT
    window:TEXT   waits until the window that has the keys is named TEXT
    tabto:TEXT    presses Tab until the focused object's name contains TEXT,
                  each time waiting for the focus to move and Orca to name
                  the control it came to
    downto:TEXT   the same with Down (a list, a menu); upto:TEXT with Up
    said:TEXT     waits until Orca has said something containing TEXT after
                  the last key played (what it said before that key, of a
                  control tabbed to on the way, says nothing of what the key
                  did); TEXT may be parts joined by " … ", which one line
                  must hold in that order
    nofocus:NAME  once Orca has caught up, fails if the application told it,
                  after the last key played, of a focus on an object named NAME
    first:TEXT    waits until Orca has said something containing TEXT in the
                  section, and fails unless that is the first thing Orca has
                  said in it (nothing heard before it)
    seen:TEXT     waits until an object whose name contains TEXT is on
                  screen (showing, larger than a point: an announcement
                  that is not drawn is one point)
    calm:N        once Orca has caught up, fails if, since the last key
                  played, Orca pruned its event queue (a flood: it drops
                  events, an end among them) or took in more than N events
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
import re
import sys

import pyatspi

# The tree check beside this script reads the same tree the same way.
from screen_reader_tree import walk
from desktop_session import START_LIMIT_S, STEP_LIMIT_S, Session, SessionError, wait_for, where_keys_go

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


# An event Orca took in (each is logged as it arrives, before it is queued
# or ignored).
EVENT_TAKEN = re.compile(r"EVENT MANAGER: (?:object|window|focus):\S* for ")

# The steps that press a key until the focus comes to a control.
MOVES = {"tabto": "Tab", "downto": "Down", "upto": "Up"}


def keysym(name):
    low = name.lower()
    if low in KEYSYMS:
        return KEYSYMS[low]
    if len(name) == 1:
        return ord(name)
    raise ValueError("unknown key name: %s" % name)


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


def line_holds(line, text):
    """Whether a spoken line holds the text, or each of its parts joined by
    " … ", in that order."""
    at = 0
    for part in text.split(" … "):
        at = line.find(part, at)
        if at < 0:
            return False
        at += len(part)
    return True


def active_windows(app):
    """The application's windows that have the keys (one, or none while
    another program has them)."""
    found = []
    for i in range(app.childCount):
        try:
            window = app.getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                found.append(window)
        except Exception:
            continue
    return found


def focused_nodes(app):
    """The shown objects that say they have the focus (a table may say so of
    its current cell as well). Only a window that has the keys holds the
    focus, so only those are read, each object's state once: every call is
    a round trip to the application, and the steps ask this after each key."""
    found = []

    def visit(node, depth):
        if node is None or depth > 60:
            return
        try:
            states = node.getState()
            if depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
                return
            if states.contains(pyatspi.STATE_FOCUSED):
                found.append(node)
            for i in range(min(node.childCount, 2000)):
                visit(node.getChildAtIndex(i), depth + 1)
        except Exception:
            return

    for window in active_windows(app):
        visit(window, 0)
    return found


def focused(app):
    """The objects that say they have the focus, each as its name, role and
    place in its parent."""
    found = []
    for node in focused_nodes(app):
        try:
            found.append((node.name or "", node.getRole(), node.getIndexInParent()))
        except Exception:
            continue
    return found


def names_of(found):
    """The names of focused objects (focused()'s), joined; None for none."""
    names = [name for name, _, _ in found]
    return " | ".join(names) if names else None


def focused_name(app):
    """The names of the objects that say they have the focus, joined."""
    return names_of(focused(app))


def focused_text(app):
    """The text of the focused object that has text, or None."""
    for node in focused_nodes(app):
        try:
            return node.queryText().getText(0, -1)
        except Exception:
            continue
    return None


class Player:
    """Plays steps (see the module's description) into a session's
    application under its Orca, keeping what Orca says by section."""

    def __init__(self, session):
        self.session = session
        self.app = session.app
        self.orca = session.orca
        self.label = "start"
        self.sections = []
        self.offset = 0
        # Where the last key was pressed: what Orca says of a focus that
        # key moved comes after it.
        self.acted = 0

    def begin(self):
        """Waits until Orca has named the window's first focus (what it
        says of it belongs to the start); the failure, or None."""
        self.offset = self.session.orca_offset
        if wait_for(lambda: focused(self.app), START_LIMIT_S) and not self.focus_named(self.offset):
            return "Orca never named the first focus %r" % focused_name(self.app)
        self.acted = self.orca.length()
        return None

    def catch_up(self, acts=True):
        """Waits until Orca has caught up with what came before a key (else
        until the bound ends: the key still goes, and what Orca says of it
        decides). A key that acts (the first of a text typed) marks where
        what it does is heard from: only here, once Orca is done with what
        it was saying, whose lines come a moment apart (a control's name,
        then its value), so that none of them passes for the key's."""
        wait_for(self.orca.caught_up, STEP_LIMIT_S, poll=0.02)
        if acts:
            self.acted = self.orca.length()

    def press_taken(self, names):
        """Presses the key (after catch_up); false when Orca never took it."""
        before = self.orca.length()
        press(names)
        return wait_for(lambda: self.orca.keys_taken(before) >= 1, STEP_LIMIT_S, poll=0.02)

    def focus_named(self, since):
        """Waits until Orca has named, since that point of its log, the
        control that has the focus; false when it never did. The focus is
        read only once Orca has said something since."""
        def named():
            return self.orca.spoken(since)[0] and self.orca.said_one_of(
                [n for n, _, _ in focused(self.app)], since)
        return wait_for(named, STEP_LIMIT_S)

    def mark(self, label):
        self.sections.append((self.label, self.orca.spoken(self.offset)[0]))
        self.offset = self.orca.length()
        self.label = label

    def end(self):
        self.sections.append((self.label, self.orca.spoken(self.offset)[0]))

    def run(self, steps):
        """Plays the steps; the first failure, or None."""
        app = self.app
        for step in steps:
            kind, _, value = step.partition(":")
            if kind == "mark":
                self.mark(value)
            elif kind in ("key", "type"):
                for i, key in enumerate([value] if kind == "key" else list(value)):
                    self.catch_up(acts=i == 0)
                    if not self.press_taken(key):
                        return "Orca never took the key %r: %s" % (key, where_keys_go())
            elif kind == "name":
                def shown():
                    return any((n.name or "") == value for n in walk(app))
                if not wait_for(shown, STEP_LIMIT_S):
                    return "nothing named %r showed" % value
            elif kind == "focus":
                # On that control, in a window that has the keys (a focus
                # left in a window the keys do not reach is no focus).
                if not wait_for(lambda: value in (focused_name(app) or ""), STEP_LIMIT_S):
                    active = self.session.active_window()
                    return "the focus never came to %r (it is on %r; the window with the keys: %r)" % (
                        value, focused_name(app), active.name if active is not None else None)
                if not self.focus_named(self.acted):
                    return "Orca never named the focus %r" % focused_name(app)
            elif kind == "window":
                # The window that has the keys is named so (a chooser came).
                def holds():
                    active = self.session.active_window()
                    return active is not None and value in (active.name or "")
                if not wait_for(holds, STEP_LIMIT_S):
                    active = self.session.active_window()
                    return "no window named %r has the keys (%r has them)" % (
                        value, active.name if active is not None else None)
            elif kind == "text":
                if not wait_for(lambda: focused_text(app) == value, STEP_LIMIT_S):
                    return "the focused text never became %r (it is %r)" % (value, focused_text(app))
            elif kind in MOVES:
                # The key until the focus is on an object whose name has
                # the text; each press moves the focus, and Orca names where.
                key = MOVES[kind]
                for _ in range(40):
                    was = focused(app)
                    if value in (names_of(was) or ""):
                        break
                    self.catch_up()
                    if not self.press_taken(key):
                        return "Orca never took the key %r: %s" % (key, where_keys_go())
                    if not wait_for(lambda: (lambda now: now and now != was)(focused(app)), STEP_LIMIT_S):
                        return "%s did not move the focus from %r" % (key, focused_name(app))
                    if not self.focus_named(self.acted):
                        return "Orca never named the focus %r" % focused_name(app)
                if value not in (focused_name(app) or ""):
                    return "%s never reached %r" % (key, value)
            elif kind in ("said", "first"):
                since = self.acted if kind == "said" else self.offset
                if not wait_for(lambda: any(line_holds(line, value) for line in self.orca.spoken(since)[0]), STEP_LIMIT_S):
                    return "Orca never said %r" % value + (" after the last key" if kind == "said" else "")
                lines = self.orca.spoken(since)[0]
                at = next(i for i, line in enumerate(lines) if line_holds(line, value))
                if kind == "first" and at > 0:
                    return "Orca said %r before %r" % (lines[:at], value)
            elif kind == "seen":
                def drawn(node):
                    try:
                        if value not in (node.name or "") or not node.getState().contains(pyatspi.STATE_SHOWING):
                            return False
                        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                        return box.width > 1 and box.height > 1
                    except Exception:
                        return False
                if not wait_for(lambda: any(drawn(n) for n in walk(app)), STEP_LIMIT_S):
                    return "nothing named %r was drawn" % value
            elif kind == "calm":
                self.catch_up(acts=False)
                since = self.orca.since(self.acted)
                if "Pruning event queue" in since:
                    return "Orca pruned its event queue after the last key (a flood)"
                taken = len(EVENT_TAKEN.findall(since))
                if taken > int(value):
                    return "Orca took in %d events after the last key (at most %s)" % (taken, value)
            elif kind == "nofocus":
                # Checked once Orca has caught up with what the key did: the
                # events Orca was sent, whatever it made of them.
                self.catch_up(acts=False)
                told = re.search(r"object:state-changed:focused for \[[^]|]*\| %s\] in \[application[^]]*\] \(1, "
                                 % re.escape(value), self.orca.since(self.acted))
                if told:
                    return "the application told Orca of a focus on %r after the last key" % value
            else:
                return "unknown step %r" % step
        return None

    def print_sections(self):
        for label, lines in self.sections:
            print("== %s" % label)
            for line in lines:
                print("   %s" % line)

    def report(self, results, failed):
        """Prints what Orca said by section and each row's result (what,
        fault); the exit status of a table's run."""
        self.print_sections()
        for what, fault in results:
            print("%s: %s" % ("FAIL" if fault else "ok", what) + (" - %s" % fault if fault else ""))
        if failed:
            print("FAIL: %s (Orca's log: %s; the application's: %s)" % (
                failed, self.session.orca_log, self.session.app_log))
            print("The application's last lines:\n" + self.session.application_log())
            return 1
        print("%d passed, 0 failed" % len(results))
        return 0


class TableRow:
    """Plays one row of a table's steps: a kind of step of its own in a
    subclass's step(), every other through the recorder. The other X client
    a row may start (self.other) is stopped with the table."""

    def __init__(self, session, player):
        self.session = session
        self.player = player
        self.other = None

    def step(self, step):
        return self.player.run([step])

    def run(self, steps):
        for step in steps:
            failed = self.step(step)
            if failed:
                return failed
        return None

    def stop(self):
        if self.other:
            self.other.stop()


def play_table(argv, usage, devices, make_row, rows):
    """Plays rows(home), a table of (what, steps), in one application start
    on devices, each row by make_row(session, player, argv[2]), up to the
    first that fails: the exit status of the run."""
    if len(argv) != 3:
        print("usage: " + usage, file=sys.stderr)
        return 2
    try:
        session = Session(argv[1], devices, orca=True)
    except SessionError as e:
        print("FAIL: %s" % e)
        return 1
    results = []
    failed = None
    with session:
        player = Player(session)
        row = make_row(session, player, argv[2])
        failed = player.begin()
        try:
            for what, steps in ([] if failed else rows(session.home)):
                player.mark(what)
                failed = row.run(steps)
                results.append((what, failed))
                if failed:
                    break
        finally:
            row.stop()
        player.end()
        session.failed = bool(failed)
    return player.report(results, failed)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("steps", nargs="*")
    parser.add_argument("--devices", default="orbrin:ORW1:oob",
                        help="ORVALINDE_SIM_DEVICES for the application (default: one video bar not set up)")
    parser.add_argument("--log", help="keep Orca's whole debug log here")
    args = parser.parse_intermixed_args()

    try:
        session = Session(args.app, args.devices, orca=True, orca_log=args.log)
    except SessionError as e:
        print("FAIL: %s" % e)
        return 1
    with session:
        player = Player(session)
        failed = player.begin() or player.run(args.steps)
        player.end()
        session.failed = bool(failed)
    player.print_sections()
    if failed:
        # Orca's log says what it heard and did: kept for the failure.
        print("FAIL: %s (Orca's log: %s)" % (failed, session.orca_log))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
