#!/usr/bin/python3
"""The keys stay where the user is: played by keys under a window manager
and Orca, as a screen-reader user has it on X11 (desktop_session.py), with
two video bars plugged.

A window opened from the menus gives the keys back to the control the user
was on (not to the menu bar). While another X client has the keys (the user
went to another program), nothing the devices do takes them: a device
plugged while the application shows its empty page, the shown device
unplugged while another stays, the device of an open chooser or of an open
window unplugged, a window opened by a device's answer (a certificate's
details asked for, the answer held back until the user is in the other
program), and a chooser opened by a device's answer (the audio test's
Save chooser, once its Stop is answered); that window has the keys once
the user comes back, as the other program ends or by Alt+Tab to it (its
file name then takes keys, and Orca names it). Such a chooser, and a
window turned into an alert (a certificate the device refuses), are not
said in the other program: Orca names them with their focused control as
the user comes back (by Alt+Tab, or by a click on it), once. Back by a
click, the window is heard at most twice: Orca names it when it handled
the press before the window took the keys, and the application names it
once itself when the click brought it back (a click after a key names
nothing). Back from a program Orca cannot read with nothing new there,
Orca names the window and the control it named last again, once. The
collecting window of a log download is read, and
takes Tab and Escape. A window closed leaves the accessibility tree. An end told while the user is in
the other program (a log saved), or told just before the user went there with no key pressed since, is
said again as the user comes back, once: not again on the next return.

One application start serves the whole table; a row starts where the row
before it left the focus.

Run under a session bus and an X server of its own:
    xvfb-run -a dbus-run-session -- /usr/bin/python3 keys_stay_with_the_user.py APP SIMCTL
"""

import ctypes
import os
import re
import shutil
import subprocess
import sys

import pyatspi

from desktop_session import STEP_LIMIT_S, wait_for
from keys_come_back import keys_kept, take_keys
from orca_speech import TableRow, play_table, press
from screen_reader_tree import walk

SHOWN = re.compile(r"\((ORKS\d)\)")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "certificates", "data")

# From a device page's side menu (on its first row, Status) to the logs'
# Save As chooser, and to the Install Certificate window. The chooser's list
# of places, whose current item is set as it opens, is not told as a focus:
# the keys are in the file name.
TO_SAVE_AS = ["downto:Diagnostics", "key:Return", "said:expanded", "downto:Logs", "key:Return",
              "name:Download System Log", "tabto:Download System Log", "key:Return", "window:Save",
              "focus:File name", "nofocus:Computer"]
TO_INSTALL = ["downto:Admin Settings", "key:Return", "focus:Password", "type:Orvalinde1", "key:Return",
              "focus:General Settings", "downto:Certificates", "key:Return", "name:Install", "tabto:Install",
              "key:Return", "focus:Type", "tabto:Choose File"]
# Back from another program: it ends, and the window manager gives the keys
# to the application's window below it.
BACK = ["other:leave", "focus:Halvex"]


def rows(home):
    # A certificate authority's file the file chooser finds where it opens.
    shutil.copy(os.path.join(DATA, "ca.pem"), os.path.join(home, "ca.pem"))
    # One the device refuses.
    shutil.copy(os.path.join(DATA, "broken.pem"), os.path.join(home, "broken.pem"))
    # (what, steps)
    return [
        ("About gives the keys back to the control the user was on",
         ["tabto:Halvex", "menu:alt+o", "said:About", "key:Return", "window:About", "key:Escape", "focus:Halvex", "said:Halvex"]),
        ("Send Logs gives the keys back to the control the user was on",
         ["menu:alt+h", "said:Send Logs", "key:Return", "log:Log Collector Clicked!", "focus:Halvex", "said:Halvex"]),
        ("The shown device unplugged, another of its family plugged: the other program keeps the keys",
         ["key:Return", "focus:Status", "other:take", "unplug:shown", "shows:Zentaro Halvex", "other:keeps"] + BACK),
        ("The collecting window is read, and takes Tab and Escape",
         ["key:Return", "focus:Status"] + TO_SAVE_AS
         + ["hold:GET system_log", "key:Return", "said:Collecting Logs", "key:Tab", "said:Collecting Logs",
            "key:Escape", "said:cannot be stopped", "release:", "said:Logs saved"]),
        ("A device plugged, then the device of an open chooser unplugged: the other program keeps the keys",
         ["note:shown", "key:Return", "window:Save", "focus:File name", "other:take", "plug:orbrin:ORKS3",
          "log:ORKS3", "other:keeps", "unplug:noted", "gone:Save", "other:keeps"] + BACK),
        ("A window closed leaves the accessibility tree",
         ["count:windows", "key:Return", "focus:Status"] + TO_INSTALL
         + ["key:Escape", "focus:Install", "key:Return", "focus:Type", "tabto:Choose File", "key:Escape", "focus:Install",
            "windows:as counted"]),
        ("A device's answer opens a window: the other program keeps the keys, and the window has them after",
         ["key:Return", "focus:Type", "tabto:Choose File", "key:Return", "window:Open", "focus:File name", "type:ca.pem",
          "key:Return", "focus:Choose File", "tabto:Install", "key:Return", "focus:Install", "tabto:Lab Root CA",
          "hold:GET wifi_server_detail", "key:Return", "other:take", "release:", "shows:Certificate Details",
          "other:keeps", "other:leave", "window:Certificate Details", "focus:Close", "key:Escape", "focus:Lab Root CA",
          "tabto:Install"]),
        # The window was open before the user left; it turns into an alert
        # while the user is away.
        ("A refusal told in a window while the user is in another program is said as the user comes back, not there",
         ["key:Return", "focus:Type", "tabto:Choose File", "key:Return", "window:Open", "focus:File name",
          "type:broken.pem", "key:Return", "focus:Choose File", "tabto:Install", "hold:PUT wifi_ca_cert", "key:Return",
          "other:take", "release:", "opens:The device refused", "other:keeps", "other:back", "window:The device refused",
          "focus:Close", "away:The device refused", "once:The device refused", "key:Return", "focus:Install"]),
        ("A refusal told in a window while the user is in another program: back by a click on it, it is heard, at most twice",
         ["key:Return", "focus:Type", "tabto:Choose File", "key:Return", "window:Open", "focus:File name",
          "type:broken.pem", "key:Return", "focus:Choose File", "tabto:Install", "hold:PUT wifi_ca_cert", "key:Return",
          "other:take", "release:", "opens:The device refused", "other:keeps", "click:The device refused",
          "window:The device refused", "focus:Close", "away:The device refused", "told:The device refused",
          "key:Return", "focus:Install"]),
        ("The device of an open window unplugged: the other program keeps the keys",
         ["key:Return", "focus:Type", "tabto:Choose File", "other:take", "unplug:ORKS3", "gone:Install",
          "other:keeps"]),
        ("A device plugged while the empty page shows: the other program keeps the keys",
         ["plug:orbrin:ORKS4", "shows:Zentaro Halvex", "other:keeps", "other:leave", "tabto:Halvex"]),
        ("A device's answer opens a chooser: the other program keeps the keys, and the chooser has them after",
         ["key:Return", "focus:Status", "downto:Diagnostics", "key:Return", "said:expanded", "downto:Audio Test",
          "key:Return", "name:Start Test", "tabto:Start Test", "key:Return", "focus:Stop",
          "hold:GET audio_diagnostic_record_stop", "key:Return", "other:take", "release:",
          "shows:The recording has ended", "other:keeps", "other:leave", "window:The recording has ended",
          "focus:File name", "key:Escape", "window:Discard", "tabto:Discard", "key:Return", "focus:Start Test"]),
        ("A chooser opened while the user is in another program: back by Alt+Tab, its file name has the keys",
         ["key:Return", "focus:Stop", "hold:GET audio_diagnostic_record_stop", "key:Return", "other:take",
          "release:", "shows:The recording has ended", "other:keeps", "other:back", "window:The recording has ended",
          "focus:File name", "key:Tab", "focus:*.tar", "key:shift+Tab", "focus:File name", "key:ctrl+a", "type:kept",
          "text:kept", "key:Escape", "window:Discard", "tabto:Discard", "key:Return", "focus:Start Test"]),
        # Back by a click on the chooser that waited.
        ("A chooser opened while the user is in another program is not said there; back by a click on it, it is heard, and its field once",
         ["key:Return", "focus:Stop", "hold:GET audio_diagnostic_record_stop", "key:Return", "other:take",
          "release:", "opens:Save the audio test file", "other:keeps", "click:Save the audio test file",
          "window:The recording has ended", "focus:File name", "away:Save the audio test file",
          "told:Save the audio test file", "once:File name", "key:Escape", "window:Discard", "tabto:Discard",
          "key:Return", "focus:Start Test"]),
        ("A chooser opened while the user is in another program is not said there; back by Alt+Tab it is, once, "
         "and not again at a click in it after a key",
         ["key:Return", "focus:Stop", "hold:GET audio_diagnostic_record_stop", "key:Return", "other:take",
          "release:", "opens:Save the audio test file", "other:keeps", "other:back",
          "window:The recording has ended", "focus:File name", "away:Save the audio test file",
          "once:Save the audio test file", "key:Tab", "focus:*.tar", "click:Save the audio test file",
          "none:Save the audio test file", "key:Escape", "window:Discard", "tabto:Discard", "key:Return",
          "focus:Start Test"]),
        # Orca follows the user into a program it reads, and back.
        ("A chooser opened while the user is in a program Orca reads is named once as the user comes back",
         ["key:Return", "focus:Stop", "hold:GET audio_diagnostic_record_stop", "key:Return", "other:take-heard",
          "release:", "opens:Save the audio test file", "other:keeps", "other:back",
          "window:The recording has ended", "focus:File name", "away:Save the audio test file",
          "once:Save the audio test file", "key:Tab", "focus:*.tar", "click:Save the audio test file",
          "none:Save the audio test file", "key:Escape", "window:Discard", "tabto:Discard", "key:Return",
          "focus:Start Test"]),
        # Whether Orca names the focus before the user leaves or as the
        # user comes back depends on when the main window's activation
        # reaches it as the chooser closes (a program Orca cannot read takes
        # the keys in between, unseen): the row checks the window the keys
        # come back to, and the end said again.
        ("An end told while the user is in another program is said again, once, as the user comes back",
         ["key:shift+Tab", "focus:Audio Test", "downto:Logs", "key:Return", "name:Download System Log",
          "tabto:Download System Log", "key:Return", "window:Save", "focus:File name", "hold:GET system_log",
          "key:Return", "said:Collecting Logs", "other:take", "release:", "said:Logs saved", "other:back",
          "window:Orvalinde", "said:Logs saved", "once:Logs saved", "other:take", "other:back",
          "window:Orvalinde", "key:shift+Tab", "focus:Logs", "none:Logs saved"]),
        # As a chooser closes, the window manager may hand the keys to the
        # window below for a moment on their way to the program the user
        # went to: an end told then is news on coming back too.
        ("An end told just before the user went to another program, no key since, is said again as the user comes back",
         ["tabto:Download System Log", "key:Return", "window:Save", "focus:File name", "key:ctrl+a", "type:again",
          "hold:GET system_log", "key:Return", "said:Collecting Logs", "release:", "said:Logs saved", "other:take",
          "other:back", "window:Orvalinde", "said:Logs saved", "once:Logs saved"]),
        # Orca lets go of a window whose losing the keys follows a key the
        # user pressed; the last key it heard is one it kept (its modifier
        # alone), as after the user paused: it still holds the window and
        # the control as the user comes back.
        ("Back from a program Orca cannot read to the control Orca named last, nothing new: the window and it are named, once",
         ["tabto:Download System Log", "orca-modifier:", "other:take", "other:back", "window:Orvalinde",
          "focus:Download System Log", "once:Orvalinde", "once:Download System Log"]),
    ]


def click(other, orca, x, y):
    """A click of the first button at x, y of the screen, through the X
    server's test extension on the other program's connection, held down
    as the user holds it until Orca has heard it go down (it hears the
    buttons by looking at them now and then: one let go at once goes
    unheard). False when Orca never heard it, or the window manager never
    caught up with it."""
    xtst = ctypes.CDLL("libXtst.so.6")
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    other.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    before = orca.length()
    xtst.XTestFakeMotionEvent(other.display, -1, x, y, 0)
    xtst.XTestFakeButtonEvent(other.display, 1, True, 0)
    other.x11.XSync(other.display, False)
    heard = wait_for(lambda: "mouse:button:1p for" in orca.since(before), STEP_LIMIT_S)
    xtst.XTestFakeButtonEvent(other.display, 1, False, 0)
    other.x11.XSync(other.display, False)
    return heard and other.window_manager_caught_up()


class Row(TableRow):
    """Plays a row's steps: the recorder's (orca_speech.py), and those of
    the other program, the simulated bus and the application's log."""

    def __init__(self, session, player, simctl):
        super().__init__(session, player)
        self.simctl = simctl
        self.counted = None
        self.noted = None
        self.log_from = 0
        # Where Orca's log stood as the user last went to the other
        # program, and as the user last came back.
        self.away_at = 0
        self.back_at = 0
        self.plugged = {"ORKS1", "ORKS2"}

    def sim(self, *args):
        env = dict(os.environ, ORVALINDE_SIM_SOCKET=self.session.sim_socket)
        return subprocess.run([self.simctl] + list(args), env=env).returncode == 0

    def log_text(self):
        try:
            with open(self.session.app_log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def shown_serial(self):
        """The serial of the device whose page shows: its title names it
        where two of one family are plugged; else the only one plugged."""
        for node in walk(self.session.app):
            try:
                found = SHOWN.search(node.name or "")
                if found and node.getRole() == pyatspi.ROLE_PANEL and node.getState().contains(pyatspi.STATE_SHOWING):
                    return found.group(1)
            except Exception:
                continue
        return next(iter(self.plugged)) if len(self.plugged) == 1 else None

    def windows(self):
        """The names of the application's windows; one that closes while
        they are read is none of them."""
        app = self.session.app
        names = []
        for i in range(app.childCount):
            try:
                window = app.getChildAtIndex(i)
                if window is not None:
                    names.append(window.name or "")
            except Exception:
                continue
        return names

    def caught_up(self):
        """Waits until what the application asked of the window manager
        has been handled."""
        return self.other.window_manager_caught_up() if self.other else True

    def step(self, step):
        kind, _, value = step.partition(":")
        if kind == "menu":
            # A key that opens the menus: the menu's grab keeps its press
            # from Orca, which hears only its release (what Orca says of
            # the menu is waited for instead).
            self.player.catch_up()
            press(value)
            return None
        if kind == "other" and value in ("take", "take-heard"):
            # (The user comes back from it, then goes to another program
            # anew; take-heard: one Orca reads.)
            if self.other:
                self.other.stop()
            self.other, failed = take_keys(self.session, heard=value == "take-heard")
            if failed:
                return failed
            self.away_at = self.player.orca.length()
            # The pointer goes with the user, over the other program's
            # window: a window the application maps under where it was
            # is not entered by it.
            x11 = self.other.x11
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
                [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
            x11.XFlush.argtypes = [ctypes.c_void_p]
            x11.XWarpPointer(self.other.display, 0, x11.XDefaultRootWindow(self.other.display), 0, 0, 0, 0,
                             1050, 800)
            x11.XFlush(self.other.display)
            return None
        if kind == "other" and value == "keeps":
            if not self.caught_up():
                return "the window manager never caught up"
            return keys_kept(self.session, self.other)
        if kind == "other" and value == "back":
            # The user comes back by Alt+Tab while the other program stays:
            # the window manager, which takes that key, hands the keys to
            # the window it cycles to. (Orca never hears the key: what it
            # says after comes from what the application then does.)
            self.player.catch_up()
            self.back_at = self.player.acted
            if not self.other.alt_tab():
                return "the window manager never caught up with Alt+Tab"
            if not wait_for(self.session.active_window, STEP_LIMIT_S):
                return "no window of the application took the keys after Alt+Tab"
            return None
        if kind == "orca-modifier":
            # Orca's modifier (Insert) pressed alone: Orca keeps it, and
            # the application hears nothing.
            self.player.catch_up()
            before = self.player.orca.length()
            pyatspi.Registry.generateKeyboardEvent(0xFF63, None, pyatspi.KEY_SYM)
            if not wait_for(lambda: self.player.orca.keys_taken(before) >= 1, STEP_LIMIT_S):
                return "Orca never took its modifier"
            return None
        if kind == "click":
            # The user comes back by a click on the application's window
            # named so (the other program stays), through the X server's
            # test extension: inside its frame, on its margin, where no
            # control is; the window manager gives it the keys as the
            # button goes down.
            self.player.catch_up()
            self.back_at = self.player.acted
            window = next((self.session.app.getChildAtIndex(i) for i in range(self.session.app.childCount)
                           if value in (self.session.app.getChildAtIndex(i).name or "")), None)
            if window is None:
                return "no window named %r to click" % value
            box = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if not click(self.other, self.player.orca, box.x + 3, box.y + 3):
                return "Orca never heard the click, or the window manager never caught up with it"
            if not wait_for(lambda: (lambda active: active is not None and value in (active.name or ""))(
                    self.session.active_window()), STEP_LIMIT_S):
                return "the window %r never took the keys as it was clicked" % value
            return None
        if kind == "other" and value == "leave":
            self.other.stop()
            self.other = None
            if not wait_for(self.session.active_window, STEP_LIMIT_S):
                return "no window of the application took the keys back after the other program ended"
            return None
        if kind == "unplug":
            serial = {"shown": self.shown_serial(), "noted": self.noted}.get(value, value)
            if not serial:
                return "no device page names its device"
            self.log_from = len(self.log_text())
            if not self.sim("unplug", serial):
                return "orvalinde-simctl could not unplug %s" % serial
            self.plugged.discard(serial)
            if not wait_for(lambda: "RemoveNotification" in self.log_text()[self.log_from:], STEP_LIMIT_S):
                return "the application never heard %s leave" % serial
            return None
        if kind == "plug":
            self.log_from = len(self.log_text())
            self.plugged.add(value.split(":")[1])
            return None if self.sim("plug", value) else "orvalinde-simctl could not plug %s" % value
        if kind == "log":
            if not wait_for(lambda: value in self.log_text()[self.log_from:], STEP_LIMIT_S):
                return "the application never logged %r" % value
            return None
        if kind == "shows":
            # A device's tile on the device list, say.
            def shown():
                for node in walk(self.session.app):
                    try:
                        if value in (node.name or "") and node.getState().contains(pyatspi.STATE_SHOWING):
                            return True
                    except Exception:
                        continue
                return False
            if not wait_for(shown, STEP_LIMIT_S):
                return "nothing named %r showed" % value
            return None
        if kind == "gone":
            if not wait_for(lambda: not any(value in name for name in self.windows()), STEP_LIMIT_S):
                return "the window %r stayed after its device left" % value
            return None
        if kind == "note":
            # The device shown, before another's arrival leaves its page's
            # title without the serial.
            self.noted = self.shown_serial()
            return None if self.noted else "no device page names its device"
        if kind == "opens":
            # A window of the application, opened (or renamed) while the
            # other program has the keys.
            if not wait_for(lambda: any(value in name for name in self.windows()), STEP_LIMIT_S):
                return "no window named %r came" % value
            return None
        if kind == "away":
            # Orca said nothing of it while the user was in the other
            # program (checked once the user is back and Orca has named the
            # focus: what the application sent before it has come; what
            # Orca took in only after the user came back counts in once:).
            self.player.catch_up(acts=False)
            orca = self.session.orca
            away = sum(1 for line in orca.spoken(self.away_at)[0] if value in line) - \
                sum(1 for line in orca.spoken(self.back_at)[0] if value in line)
            return "Orca said %r %d times while the user was in the other program" % (value, away) if away else None
        if kind == "told":
            # Back by a click: heard, and at most twice. Orca names a window
            # clicked in only when it handled the press before the window
            # manager gave the window the keys; the application, which
            # cannot see that order (Orca's load and the window manager's),
            # names it itself, once, when the click brought it back. Each
            # says it at most once, and the user hears it.
            self.player.catch_up(acts=False)
            lines = [line for line in self.session.orca.spoken(self.back_at)[0] if value in line]
            told = sum(1 for line in lines if line.startswith("notification "))
            named = len(lines) - told
            if told <= 1 and named <= 1 and told + named >= 1:
                return None
            return "since the user came back the application told %r %d times, Orca named it %d times" % (
                value, told, named)
        if kind in ("once", "none", "atmost"):
            # Said once (none: not at all; atmost: not more than once) since
            # the user last came back, once Orca has caught up (a key played
            # after the coming back is handled after all the application
            # did as it came back).
            self.player.catch_up(acts=False)
            times = sum(1 for line in self.session.orca.spoken(self.back_at)[0] if value in line)
            fits = times <= 1 if kind == "atmost" else times == (1 if kind == "once" else 0)
            return None if fits else "Orca said %r %d times since the user came back" % (value, times)
        if kind == "count":
            self.counted = len(self.windows())
            return None
        if kind == "windows":
            # Deleted windows go from the tree at once; a hidden one stays.
            if not wait_for(lambda: len(self.windows()) == self.counted, STEP_LIMIT_S):
                return "%d windows in the tree after the closed ones went, %d before they opened: %r" % (
                    len(self.windows()), self.counted, self.windows())
            return None
        if kind == "hold":
            method, _, url = value.partition(" ")
            return None if self.sim("fault", self.shown_serial() or "?", "hold-reply", method, url) \
                else "orvalinde-simctl could not hold the reply"
        if kind == "release":
            return None if self.sim("fault", self.shown_serial() or "?", "release") \
                else "orvalinde-simctl could not release the reply"
        return super().step(step)



def main():
    return play_table(sys.argv, "keys_stay_with_the_user.py APPLICATION SIMCTL", "orbrin:ORKS1,orbrin:ORKS2",
                      Row, rows)


if __name__ == "__main__":
    sys.exit(main())
