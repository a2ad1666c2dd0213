#!/usr/bin/python3
"""After a file chooser or a result closes, the keys come back: played by
keys under a window manager and Orca, as a screen-reader user has it on
X11 (desktop_session.py). Each row opens a chooser from a page or a dialog
by keys, answers it by keys, and then waits for the focus (in a window that
has the keys) and for what Orca says: the keys must work again without the
user reaching for Alt+Tab.

One application start serves the whole table; a row starts where the row
before it left the focus. The system log is saved ten times over: the
collecting window shown after each Save As takes no keys and leaves none
dead. The last row goes to another program (another X client takes the
keys) while a chooser of the device is open, and unplugs the device: the
chooser closes, and the other program keeps the keys.

Run under a session bus and an X server of its own:
    xvfb-run -a dbus-run-session -- /usr/bin/python3 keys_come_back.py APP SIMCTL
"""

import ctypes
import os
import re
import subprocess
import sys

from desktop_session import STEP_LIMIT_S, keys_window, stop_process, wait_for, x11_library
from orca_speech import TableRow, play_table

SERIAL = "ORKB1"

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
         TO_CERTIFICATES + ["tabto:Install", "key:Return", "focus:Type", "tabto:Choose File", "key:Return",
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
    ] + [
        # Each under a name of its own: no question whether to replace.
        ("Logs: Download System Log, saved again (%d of 10)" % n,
         ["key:Return", "window:Save", "focus:File name", "key:ctrl+a", "type:log%d" % n, "key:Return"],
         "Download System Log", "Download System Log")
        for n in range(1, 11)
    ] + [
        ("Another program has the keys as the device leaves with its chooser open",
         ["key:Return", "window:Save", "focus:File name", "other:take", "unplug:" + SERIAL, "other:keeps"],
         None, None),
    ]


class OtherProgram:
    """Another X client (xev) with a window of its own, which the window
    manager gives the keys to as it maps it."""

    def __init__(self, work):
        self.out = os.path.join(work, "xev.out")
        with open(self.out, "w") as out:
            self.process = subprocess.Popen(["xev", "-name", "elsewhere", "-geometry", "300x200+900+700"],
                                            stdout=out, stderr=subprocess.STDOUT)
        self.window = None
        self.barriers = 0
        self.x11 = x11_library()
        self.display = self.x11.XOpenDisplay(None)

    def started(self):
        """Its window, once xev has made it."""
        with open(self.out, errors="replace") as f:
            found = re.search(r"Outer window is (0x[0-9a-fA-F]+)", f.read())
        self.window = int(found.group(1), 16) if found else None
        return self.window

    def keys_window(self):
        """The window the X server sends the keys to."""
        return keys_window(self.x11, self.display)

    def has_keys(self):
        return self.window is not None and self.keys_window() == self.window

    def window_manager_caught_up(self):
        """Waits until the window manager has handled every request made
        before this call (an application's asking to be activated among
        them): it names the window anew as it handles a title change, in
        the order the requests came."""
        self.barriers += 1
        title = "elsewhere-%d" % self.barriers
        subprocess.run(["xprop", "-id", str(self.window), "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", title],
                       check=True)

        def renamed():
            return title in subprocess.run(["xprop", "-id", str(self.window), "_NET_WM_VISIBLE_NAME"],
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        return wait_for(renamed, STEP_LIMIT_S)

    def alt_tab(self):
        """Alt+Tab typed as the user types it, through the X server's test
        extension: the window manager, which holds that key, hands the keys
        on as Alt is let go. Alt is let go once the window manager has
        handled Tab (it started cycling then): both sent at once, it keeps
        cycling and holds the keyboard. False when it never caught up."""
        xtst = ctypes.CDLL("libXtst.so.6")
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        alt, tab = (self.x11.XKeysymToKeycode(self.display, sym) for sym in (0xFFE9, 0xFF09))

        def keys(*events):
            for code, down in events:
                xtst.XTestFakeKeyEvent(self.display, code, down, 0)
            self.x11.XSync(self.display, False)

        keys((alt, True), (tab, True))
        caught_up = self.window_manager_caught_up()
        keys((tab, False), (alt, False))
        return caught_up

    def stop(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None
        stop_process(self.process)


class HeardProgram(OtherProgram):
    """Another program a screen reader reads (zenity's entry dialog, a GTK
    window): Orca follows the keys into it and back."""

    def __init__(self, work):
        self.out = os.path.join(work, "heard.out")
        with open(self.out, "w") as out:
            self.process = subprocess.Popen(["zenity", "--entry", "--title", "elsewhere", "--text", "Somewhere else"],
                                            stdout=out, stderr=subprocess.STDOUT)
        self.window = None
        self.barriers = 0
        self.x11 = x11_library()
        self.display = self.x11.XOpenDisplay(None)

    def started(self):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout
        found = re.search(r"(0x[0-9a-fA-F]+) \"elsewhere\"", tree)
        self.window = int(found.group(1), 16) if found else None
        return self.window

    def has_keys(self):
        """The keys go to its window or to one inside it."""
        if self.window is None:
            return False
        keys = self.keys_window()
        inside = subprocess.run(["xwininfo", "-id", str(self.window), "-tree"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True).stdout
        return keys == self.window or ("%#x" % keys) in inside


def take_keys(session, heard=False):
    """The user goes to another program: another X client takes the keys
    and no window of the application stays active; heard: one the screen
    reader reads. (The program, None), or (the program, what went wrong)."""
    try:
        other = (HeardProgram if heard else OtherProgram)(session.work)
    except OSError as e:
        return None, "the other program did not start (scripts/install-deps.sh installs xev and zenity): %s" % e
    if not wait_for(other.started, STEP_LIMIT_S):
        return other, "the other program's window never came"
    if not wait_for(other.has_keys, STEP_LIMIT_S):
        return other, "the other program never had the keys"
    if not wait_for(lambda: session.active_window() is None, STEP_LIMIT_S):
        return other, "a window of the application stays active beside the other program"
    return other, None


def keys_kept(session, other):
    """None while the other program has the keys and no window of the
    application is active; else what the application did."""
    if not other.has_keys():
        return "the application took the keys from the other program (the X server sends them to %#x)" % (
            other.keys_window())
    active = session.active_window()
    if active is not None:
        return "the application's window %r is active while the other program has the keys" % active.name
    return None


class Row(TableRow):
    """Plays a row's steps: the recorder's (orca_speech.py), and those of
    the other program and the simulated bus."""

    def __init__(self, session, player, simctl):
        super().__init__(session, player)
        self.simctl = simctl

    def windows_named(self, text):
        app = self.session.app
        found = []
        for i in range(app.childCount):
            try:
                window = app.getChildAtIndex(i)
                if window is not None and text in (window.name or ""):
                    found.append(window)
            except Exception:
                continue
        return found

    def step(self, step):
        kind, _, value = step.partition(":")
        if kind == "other" and value == "take":
            self.other, failed = take_keys(self.session)
            return failed
        if kind == "unplug":
            env = dict(os.environ, ORVALINDE_SIM_SOCKET=self.session.sim_socket)
            if subprocess.run([self.simctl, "unplug", value], env=env).returncode != 0:
                return "orvalinde-simctl could not unplug %s" % value
            # The chooser closes with its device; what the application did
            # then (its asking for the keys) is with the window manager once
            # it has caught up.
            if not wait_for(lambda: not self.windows_named("Save"), STEP_LIMIT_S):
                return "the chooser stayed after its device left"
            if not self.other.window_manager_caught_up():
                return "the window manager never caught up"
            return None
        if kind == "other" and value == "keeps":
            return keys_kept(self.session, self.other)
        return super().step(step)



def table(home):
    """rows(home), each row's steps ending with its focus and speech."""
    return [(what, steps + (["focus:" + focus, "said:" + said] if focus else []))
            for what, steps, focus, said in rows(home)]


def main():
    return play_table(sys.argv, "keys_come_back.py APPLICATION SIMCTL", "orbrin:" + SERIAL, Row, table)


if __name__ == "__main__":
    sys.exit(main())
