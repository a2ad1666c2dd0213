#!/usr/bin/python3
"""What Orca says as a user's step ends, played by keys under a window
manager and Orca (desktop_session.py): each row takes its steps, then waits
for Orca to say the end, in what it said after the row's last key.

One application start serves the whole table; a row starts where the row
before it left the focus. Its last rows walk the set-up wizards of a network
camera and a video bar to their network steps and save or join there. Its
first row updates two small cameras at once
(Update All, with the loopback update server): each camera's end is said
once, under its device, wherever the focus is, while both rows change at
the same moments; such a row's end is a list of texts, each said once (or
as many times as a row names, a text with its count). A row may end with
steps of its own after the end is said: what the focus did, and whether
Orca kept up with the events the end sent.

Run under a session bus and an X server of its own:
    xvfb-run -a dbus-run-session -- /usr/bin/python3 ends_heard.py APP SIMFW SIMCTL
"""

import os
import shutil
import subprocess
import sys

from desktop_session import Session, SessionError
from keys_come_back import TO_CERTIFICATES
from orca_speech import Player, line_holds

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "certificates", "data")


# Two small cameras of one name, told apart by their serial numbers.
CAMERAS = ("PRK1", "PRK2")
# A network camera and a video bar whose set-up is pending (their wizards'
# rows come last: each leaves the focus in a set-up).
SETUP = ("VSEH1.01", "OREH1")


def walk_setup(tile):
    """From the device list into a pending device's set-up, by keys, up to
    its network step (the step's first field has the keys)."""
    return ["tabto:" + tile, "key:Return", "focus:Password", "type:admin", "tabto:I accept", "key:space",
            "tabto:Sign In", "key:Return", "focus:Current Password", "type:admin", "key:Tab", "type:Abcdefg1",
            "key:Tab", "type:Abcdefg1", "key:Return", "focus:Select Your Country", "key:Down", "tabto:Next",
            "key:Return", "focus:Device Name", "key:Return", "focus:Network"]


# The video bar whose General Settings a row saves (the devices' first).
BAR = "ORKB1"
# The most events Orca may take in from a Save's key to its end heard (and
# the read that follows it, whose new name shows everywhere the device is
# shown: some forty five, the text and value changes of controls not on
# screen no longer among them). A Save whose held controls the page freed
# and held again as it redrew, the focus going from Save to a panel and
# back, sent some hundred and forty, and Orca pruned the end.
CALM = 60
# The most events Orca may take in as the set-up's IPv4 or 802.1X window
# opens (the window and the controls it shows, the keys going to it: some
# thirty), and from its Return to the save's end heard (its closing, the
# links held and freed, the toast: some thirty; the firmware list behind
# the wizard, off screen, redrawing its rows meanwhile no longer counts).
# The windows once named, refilled and rebuilt their controls as they
# opened (eighty to a hundred events, and Orca pruned its queue).
WINDOW_CALM = 60
# The most events Orca may take in as a file chooser opens (the window and
# each of its controls showing, the keys going to it, its field's text
# selected: some forty-five). Its drop-downs filled and its buttons named
# before it showed sent some ninety more, and Orca pruned its queue.
CHOOSER_CALM = 60


def play(player, session, simctl, steps):
    """Plays the steps: those of the simulated bus ("sim:WORDS", a command
    of orvalinde-simctl) here, every other through the recorder."""
    for step in steps:
        kind, _, value = step.partition(":")
        if kind == "sim":
            env = dict(os.environ, ORVALINDE_SIM_SOCKET=session.sim_socket)
            if subprocess.run([simctl] + value.split(" "), env=env).returncode != 0:
                return "orvalinde-simctl did not take %r" % value
            continue
        failed = player.run([step])
        if failed:
            return failed
    return None


def install(name):
    """From the certificates page's Install: the window, a CA file chosen by
    keys, up to its Install button."""
    return ["tabto:Install", "key:Return", "focus:Type", "tabto:Choose File", "key:Return", "window:Open", "focus:File name",
            "type:" + name, "key:Return", "focus:Choose File", "tabto:Install"]


def rows(home):
    for name in ("broken.pem", "ca.pem"):
        shutil.copy(os.path.join(DATA, name), os.path.join(home, name))
    # (what ends, the steps up to its last key, the last key, where the
    # focus goes (None: anywhere), what Orca says after the last key: a
    # text, or texts each said once (a text with a count: said that many
    # times), and optionally steps after it)
    return [
        # The firmware page, once both cameras are offered the new version;
        # then back to the device list for the rows after it.
        ("Update All on two cameras: both ends in Orca's speech lines",
         ["tabto:Firmware Update", "key:Return", "focus:Update from local file",
          "name:Update KRD mini (%s)" % CAMERAS[0], "name:Update KRD mini (%s)" % CAMERAS[1],
          "tabto:Update All KRD mini"], "key:Return", None,
         # Said by the toasts alone: not again as the description of a
         # control the focus meets.
         ["KRD mini (%s): … Installed" % serial for serial in CAMERAS] + [("Installed", len(CAMERAS))]),
        ("A refused certificate's alert says why",
         ["tabto:Device Settings", "key:Return", "name:Device list"] + TO_CERTIFICATES + install("broken.pem"),
         "key:Return", "Close", "The device refused the certificate: invalid certificate"),
        # Opened by F4, the list says the item chosen, where its keys start.
        ("An opened drop-down says its current item",
         ["key:Escape", "focus:Install", "key:Return", "focus:Type"], "key:F4", None, "Wi-Fi CA certificate"),
        ("An installed certificate is said",
         ["key:Escape", "focus:Type", "key:Escape", "focus:Install"] + install("ca.pem"), "key:Return", "Install",
         "Certificate installed"),
        # A file chooser fills its drop-downs and names its buttons before
        # it shows: none of that reaches Orca, whose flood guard would
        # drop what follows (its name, or an end).
        ("A file chooser opens in few events",
         ["key:Return", "focus:Type", "tabto:Choose File"], "key:Return", "File name", "File name",
         ["window:Open", "calm:%d" % CHOOSER_CALM, "key:Escape", "focus:Choose File", "key:Escape",
          "focus:Install"]),
        # Renamed, and the device takes the write but answers it
        # unreadably: the end is heard whatever the page redraws. The
        # focus stays on Save, held (no panel, no next control), and the
        # request and its end send few events, so Orca's flood guard drops
        # none.
        ("An unreadable Save's end is heard, the focus kept on Save",
         ["tabto:Certificates", "upto:General Settings", "key:Return", "tabto:Device Name", "type:Atrium",
          "tabto:Save", "sim:fault %s writes-only" % BAR, "sim:fault %s read-fail 0" % BAR], "key:space", None,
         "No readable answer came from the device",
         ["nofocus:", "nofocus:Camera Vivid Mode:", "calm:%d" % CALM]),
        # The page's one control is Reset, after the side menu's row.
        ("The factory reset's alert is titled by what it asks",
         ["sim:fault %s clear" % BAR, "tabto:General Settings", "downto:Factory Reset", "key:Return", "name:Reset", "mark:to Reset", "key:Tab",
          "said:Reset push button"], "key:Return", "Cancel", "alert Factory Reset"),
        ("The device's going after its reset is said with its name",
         ["key:shift+Tab", "said:Reset push button"], "key:Return", None, "Halvex"),
        # The set-up's windows open in few events, close on Return, and
        # their save is said on the network step, as the device's network
        # page says it, among few events: Orca's flood guard drops none.
        ("The set-up's IPv4 window opens in few events",
         walk_setup("Tolm") + ["tabto:Ethernet IPv4"], "key:Return", None, "IPv4 Network",
         ["window:IPv4 Network", "calm:%d" % WINDOW_CALM]),
        ("The set-up's IPv4 save is said",
         [], "key:Return", "Ethernet IPv4", "Saved successfully.",
         ["seen:Saved successfully.", "calm:%d" % WINDOW_CALM]),
        ("The set-up's 802.1X window opens in few events",
         ["tabto:Ethernet Security"], "key:Return", None, "Ethernet Security",
         ["window:Ethernet Security", "calm:%d" % WINDOW_CALM]),
        ("The set-up's 802.1X save is said",
         [], "key:Return", "Ethernet Security", "Saved successfully.",
         ["seen:Saved successfully.", "calm:%d" % WINDOW_CALM]),
        # A join the device took is said with its network, under the device.
        ("The set-up's Wi-Fi join is said",
         ["tabto:Back to the device list", "key:Return", "name:Device list"] + walk_setup(SETUP[1])
         + ["key:Down", "focus:None", "downto:Meeting Room", "key:Return", "focus:Password",
            "type:pw 12345678"], "key:Return", None, "The device took the network Meeting Room and is joining it."),
    ]


def main():
    if len(sys.argv) != 4:
        print("usage: ends_heard.py APPLICATION SIMFW SIMCTL", file=sys.stderr)
        return 2
    simctl = sys.argv[3]
    devices = ",".join(["orbrin:ORKB1"] + ["pirok:" + serial for serial in CAMERAS]
                       + ["vasko:%s:oob" % SETUP[0], "orbrin:%s:oob" % SETUP[1]])
    try:
        session = Session(sys.argv[1], devices, orca=True, simfw=sys.argv[2])
    except SessionError as e:
        print("FAIL: %s" % e)
        return 1
    results = []
    failed = None
    with session:
        player = Player(session)
        failed = player.begin()
        # The ends said once: (what, the text, where Orca's log stood
        # before the row's last key).
        once = []
        for what, steps, last, focus, said, *after in ([] if failed else rows(session.home)):
            player.mark(what)
            # A row whose end went unsaid leaves the focus where the next
            # row starts: the table goes on. One whose keys failed does not.
            stuck = play(player, session, simctl, steps + ["mark:" + what + " (the end)", last]
                         + (["focus:" + focus] if focus else []))
            counted = [(text, 1) if isinstance(text, str) else text for text in (said if isinstance(said, list) else [said])]
            fault = stuck or player.run(["said:" + text for text, _ in counted])
            fault = fault or (play(player, session, simctl, after[0]) if after else None)
            if isinstance(said, list):
                once += [(what, text, count, player.acted) for text, count in counted]
            results.append((what, fault))
            failed = failed or fault
            if stuck:
                break
        # Said once: counted over all that Orca said from the row's last key
        # to the end of the table (the rows after it took their time).
        for what, text, count, since in once:
            times = sum(1 for line in session.orca.spoken(since)[0] if line_holds(line, text))
            if times != count:
                fault = "Orca said %r %d times" % (text, times)
                results.append((what + " (once)", fault))
                failed = failed or fault
        player.end()
        session.failed = bool(failed)
    return player.report(results, failed)


if __name__ == "__main__":
    sys.exit(main())
