#!/usr/bin/python3
"""The recorder's `said:` step hears only what Orca said after the last key
played: a line Orca said before it (naming the control tabbed to on the
way, or the value it reads after the name, written a moment later while the
key waits for Orca to catch up) must not pass for what the key did. Played
against a log written here, as Orca writes its own, with no application and
no screen reader.

    /usr/bin/python3 said_after_last_key.py
"""

import sys

import orca_speech
from desktop_session import Orca
from orca_speech import Player

# (what, spoken before the key, spoken while the key waits for Orca to
# catch up, spoken after it, steps after the key, passes)
CASES = [
    ("said after the key", ["Install push button"], [], ["Download push button"], ["said:Download"], True),
    ("said only before the key", ["Download push button"], [], ["Save dialog"], ["said:Download"], False),
    ("said before and after the key", ["Download push button"], [], ["Download push button"], ["said:Download"],
     True),
    ("said before the key, its last line as Orca catches up", ["Type: combo box"], ["Wi-Fi CA certificate"],
     ["Type:"], ["said:Wi-Fi CA certificate"], False),
    ("first: heard from the section's start", ["Name Your Device"], [], ["Device Name"], ["first:Name Your Device"],
     True),
]


def spoken(lines):
    return "".join("SPEECH OUTPUT: '%s'\n" % line for line in lines)


class LoggedOrca(Orca):
    """Orca's log as text, without Orca; what it is still saying (pending)
    it writes as it catches up."""

    def __init__(self, text, pending):
        self.log_text = text
        self.pending = pending

    def caught_up(self):
        if self.pending:
            self.log_text += spoken(self.pending)
            self.pending = []
            return False
        return True

    def length(self):
        return len(self.log_text)

    def since(self, offset):
        return self.log_text[offset:]


class Session:
    def __init__(self, orca):
        self.app = None
        self.orca = orca
        self.orca_offset = 0


def main():
    # A line that is not there is waited for only this long: nothing more
    # comes into a log written here.
    orca_speech.STEP_LIMIT_S = 0.5
    failures = 0
    for what, before, pending, after, steps, passes in CASES:
        orca = LoggedOrca("SPEECH OUTPUT: 'Screen reader on.'\n", pending)
        # Each key played writes Orca's taking it and what Orca says after.
        def press(names, orca=orca, after=after):
            orca.log_text += "^^^^^ PROCESS KEY_PRESSED: %s\n" % names + spoken(after)
        orca_speech.press = press
        player = Player(Session(orca))
        player.mark(what)
        orca.log_text += spoken(before)
        fault = player.run(["key:Return"] + steps)
        ok = (fault is None) == passes
        failures += not ok
        print("%s: %s%s" % ("ok" if ok else "FAIL", what,
                            "" if ok else " - %s" % (fault or "passed, but Orca never said it after the key")))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
