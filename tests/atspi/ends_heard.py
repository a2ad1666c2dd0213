#!/usr/bin/python3
"""What Orca says as a user's step ends, played by keys under a window
manager and Orca (desktop_session.py): each row takes its steps, then waits
for Orca to say the end, in what it said after the row's last key.

One application start serves the whole table; a row starts where the row
before it left the focus.

Run under a session bus and an X server of its own:
    xvfb-run -a dbus-run-session -- /usr/bin/python3 ends_heard.py APP
"""

import os
import shutil
import sys

from desktop_session import Session, SessionError
from keys_come_back import TO_CERTIFICATES
from orca_speech import Player

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "certificates", "data")


def install(name):
    """From the certificates page's Install: the window, a CA file chosen by
    keys, up to its Install button."""
    return ["tabto:Install", "key:Return", "tabto:Choose File", "key:Return", "window:Open", "focus:File name",
            "type:" + name, "key:Return", "focus:Choose File", "tabto:Install"]


def rows(home):
    for name in ("broken.pem", "ca.pem"):
        shutil.copy(os.path.join(DATA, name), os.path.join(home, name))
    # (what ends, the steps up to its last key, the last key, where the
    # focus goes (None: anywhere), what Orca says after the last key)
    return [
        ("A refused certificate's alert says why",
         TO_CERTIFICATES + install("broken.pem"), "key:Return", "Close",
         "The device refused the certificate: invalid certificate"),
        ("An installed certificate is said",
         ["key:Escape", "focus:Install"] + install("ca.pem"), "key:Return", "Install", "Certificate installed"),
        # The page's one control is Reset, after the side menu's row.
        ("The factory reset's alert is titled by what it asks",
         ["tabto:Certificates", "downto:Factory Reset", "key:Return", "name:Reset", "mark:to Reset", "key:Tab",
          "said:Reset push button"], "key:Return", "Cancel", "alert Factory Reset"),
        ("The device's going after its reset is said with its name",
         ["key:shift+Tab", "said:Reset push button"], "key:Return", None, "Halvex"),
    ]


def main():
    if len(sys.argv) != 2:
        print("usage: ends_heard.py APPLICATION", file=sys.stderr)
        return 2
    try:
        session = Session(sys.argv[1], "orbrin:ORKB1", orca=True)
    except SessionError as e:
        print("FAIL: %s" % e)
        return 1
    results = []
    failed = None
    with session:
        player = Player(session)
        failed = player.begin()
        for what, steps, last, focus, said in ([] if failed else rows(session.home)):
            player.mark(what)
            # A row whose end went unsaid leaves the focus where the next
            # row starts: the table goes on. One whose keys failed does not.
            stuck = player.run(steps + ["mark:" + what + " (the end)", last]
                               + (["focus:" + focus] if focus else []))
            fault = stuck or player.run(["said:" + said])
            results.append((what, fault))
            failed = failed or fault
            if stuck:
                break
        player.end()
        session.failed = bool(failed)
    return player.report(results, failed)


if __name__ == "__main__":
    sys.exit(main())
