#!/usr/bin/python3
"""After a file chooser or a result closes, the keys come back: played by
keys under a window manager and Orca, as a screen-reader user has it on
X11 (desktop_session.py). Each row opens a chooser from a page or a dialog
by keys, answers it by keys, and then waits for the focus (in a window that
has the keys) and for what Orca says: the keys must work again without the
user reaching for Alt+Tab.

One application start serves the whole table; a row starts where the row
before it left the focus.

Run under a session bus and an X server of its own:
    xvfb-run -a dbus-run-session -- /usr/bin/python3 keys_come_back.py APP
"""

import os
import sys

from desktop_session import Session, SessionError
from orca_speech import Player

# The video bar's pages, reached from its tile by the side menu's keys (the
# page's own controls come after the menu in Tab order, the menu after them).
TO_CERTIFICATES = ["tabto:Halvex", "key:Return", "focus:Status", "downto:Admin Settings", "key:Return",
                   "focus:Password", "type:Orvalinde1", "key:Return", "focus:General Settings",
                   "downto:Certificates", "key:Return", "name:Install"]
TO_LOGS = ["tabto:Certificates", "downto:Diagnostics", "key:Return", "said:expanded", "downto:Logs",
           "key:Return", "name:Download System Log"]


def rows(home):
    certificate = "ca.pem"
    with open(os.path.join(home, certificate), "w") as f:
        f.write("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n")
    # (the window and the keys that open a chooser or a result and answer
    # it, where the focus is after, what Orca says after)
    return [
        ("Install Certificate: Choose File, a file chosen with Return",
         TO_CERTIFICATES + ["tabto:Install", "key:Return", "tabto:Choose File", "key:Return",
                            "window:Open", "focus:File name", "type:" + certificate, "key:Return"],
         "Choose File", "Choose File"),
        ("Install Certificate closed with Escape",
         ["key:Escape"],
         "Install", "Install"),
        ("Signing request: Download, Save As left with Escape",
         ["tabto:Create", "key:Return", "focus:Country", "type:CH", "key:Tab", "type:Bern", "key:Tab",
          "type:Bern", "key:Tab", "type:Lab", "key:Tab", "type:QA", "key:Tab", "type:bar", "key:Return",
          "focus:Download", "key:Return", "window:Save", "focus:File name", "key:Escape"],
         "Download", "Download"),
        ("Signing request: Download, saved with Return",
         ["key:Return", "window:Save", "focus:File name", "key:Return"],
         "Create", "Create"),
        ("Logs: Download System Log, Save As left with Escape",
         TO_LOGS + ["tabto:Download System Log", "key:Return", "window:Save", "focus:File name", "key:Escape"],
         "Download System Log", "Download System Log"),
        ("Logs: Download System Log, saved with Return",
         ["key:Return", "window:Save", "focus:File name", "key:Return"],
         "Download System Log", "Download System Log"),
    ]


def main():
    if len(sys.argv) != 2:
        print("usage: keys_come_back.py APPLICATION", file=sys.stderr)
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
        for what, steps, focus, said in ([] if failed else rows(session.home)):
            player.mark(what)
            failed = player.run(steps + ["focus:" + focus, "said:" + said])
            results.append((what, failed))
            if failed:
                break
        player.end()
        session.failed = bool(failed)
    player.print_sections()
    for what, fault in results:
        print("%s: %s" % ("FAIL" if fault else "ok", what) + (" - %s" % fault if fault else ""))
    if failed:
        print("FAIL: %s (Orca's log: %s; the application's: %s)" % (failed, session.orca_log, session.app_log))
        print("The application's last lines:\n" + session.application_log())
        return 1
    print("%d passed, 0 failed" % len(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
