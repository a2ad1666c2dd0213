#!/usr/bin/python3
"""Reads the running application's accessibility tree over AT-SPI, as a
screen reader does: the application binary on simulated devices, its main
window only (not the desktop, not its other windows), on the device list,
then a device page opened through the tile's own action (no pointer), the
camera page opened through the side menu's actions, and the About dialog
opened through the menu's action (that dialog's window alone).

Fails on any shown object that takes the focus or offers an action and has
no name, on an object with an action whose role says nothing, on a press
whose key binding is Return or Space (read after every button), on a scroll
bar without a name, on controls of one window that share a name (ten
sliders read as "slider"), on a drop-down whose value a screen reader cannot
find (the selected item of its list), on a switch whose flip sends no
state-changed event (nothing is spoken), on a camera pad button or preset tile that cannot be
found by its name with a press action, on fewer objects read on a screen
than that screen holds at the least (a tree that stopped short), and on any
error while reading the tree: nothing read is taken for nothing wrong.

Run under a session bus and an X server of its own:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 screen_reader_tree.py APP
"""

import os
import signal
import subprocess
import sys
import tempfile
import traceback

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("FAIL: python3-pyatspi is not installed for /usr/bin/python3; the screen reader check cannot run")
    sys.exit(1)

from desktop_session import wait_for  # noqa: E402 (after the check that pyatspi is there)

# Bounds of the waits for the application, which only end a check that
# hangs: every wait ends as soon as what it waits for is there. (A sanitizer
# build on a loaded machine answers each of the many calls a walk makes
# slowly: the whole check, ten seconds on an idle machine, outlasted two
# minutes beside a full load.)
START_LIMIT_S = 180
PAGE_LIMIT_S = 120
# Each call to the application waits this long for its answer (the
# library's own bound is 0.8 s, which a loaded machine outlasts: the walk
# then lost whole branches, "Did not receive a reply").
CALL_LIMIT_MS = 60000
ACTIONS = {"press", "click", "toggle", "showmenu", "activate", "jump"}
VAGUE_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID, pyatspi.ROLE_PANEL,
               pyatspi.ROLE_REDUNDANT_OBJECT}
# The fewest objects each screen holds (its controls, texts and panels): a
# walk that reads fewer stopped short.
# (A folded menu group's rows are not on the screen, and not in the tree.)
FLOORS = {"device list": 12, "device page": 50, "camera page": 45, "About dialog": 4,
          "camera settings window": 30, "audio settings page": 40}

# Every error met while reading the tree; each is a fault.
ERRORS = []


def record_error(what):
    ERRORS.append("%s: %s" % (what, traceback.format_exc(limit=2).strip().splitlines()[-1]))


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            # Another client of the bus that went away: not ours.
            continue
    return None


def on_the_bus():
    """The applications the accessibility bus lists, by name and process."""
    desktop = pyatspi.Registry.getDesktop(0)
    found = []
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            found.append("%r (process %d)" % (app.name, app.get_process_id()))
        except Exception as e:
            found.append("one that did not answer (%s)" % e)
    return ", ".join(found) or "nothing"


def windows(app, roles):
    """The application's shown top-level windows of those roles."""
    out = []
    for i in range(app.childCount):
        try:
            window = app.getChildAtIndex(i)
            if window is not None and window.getRole() in roles and window.getState().contains(pyatspi.STATE_SHOWING):
                out.append(window)
        except Exception:
            record_error("reading the application's windows")
    return out


def main_window(app):
    found = windows(app, (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW))
    return found[0] if found else None


def action_names(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    try:
        return [action.getName(i).lower() for i in range(action.nActions)]
    except Exception:
        record_error("reading the actions of %s" % describe(node))
        return []


def walk(node, depth=0, out=None):
    """Every shown object under node, with its path."""
    if out is None:
        out = []
    if node is None or depth > 60:
        return out
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING) and depth > 1:
            return out
        out.append(node)
        for i in range(min(node.childCount, 2000)):
            walk(node.getChildAtIndex(i), depth + 1, out)
    except Exception:
        record_error("reading the tree at %s" % describe(node))
    return out


def find_anywhere(node, predicate, depth=0):
    """The first object under node, shown or not, that predicate accepts."""
    if node is None or depth > 60:
        return None
    try:
        if predicate(node):
            return node
        for i in range(min(node.childCount, 2000)):
            found = find_anywhere(node.getChildAtIndex(i), predicate, depth + 1)
            if found is not None:
                return found
    except Exception:
        record_error("searching the tree at %s" % describe(node))
    return None


def describe(node):
    parts = []
    n = node
    for _ in range(4):
        if n is None:
            break
        try:
            parts.append("%s '%s'" % (n.getRoleName(), n.name))
            n = n.parent
        except Exception:
            parts.append("(unreadable)")
            break
    return " < ".join(parts)


def faults_of(nodes, where):
    faults = []
    for node in nodes:
        try:
            states = node.getState()
            role = node.getRole()
            name = (node.name or "").strip()
        except Exception:
            record_error("%s: reading an object" % where)
            continue
        if role in (pyatspi.ROLE_APPLICATION, pyatspi.ROLE_FRAME) or not states.contains(pyatspi.STATE_SHOWING):
            continue
        if role == pyatspi.ROLE_SCROLL_BAR and not name:
            faults.append("%s: a scroll bar that does not say what it scrolls: %s" % (where, describe(node)))
            continue
        actions = [a for a in action_names(node) if a in ACTIONS]
        focusable = states.contains(pyatspi.STATE_FOCUSABLE)
        if not focusable and not actions:
            continue
        if not name:
            faults.append("%s: no name: %s" % (where, describe(node)))
        if actions and role in VAGUE_ROLES:
            faults.append("%s: clickable without a proper role: %s" % (where, describe(node)))
        # Return and Space act on every focused button: a key binding that
        # names them is read after each button's name and role for nothing.
        for binding in key_bindings(node):
            if binding.strip().lower() in ("return", "space", "enter", "space;return", "return;space"):
                faults.append("%s: read with the key binding '%s': %s" % (where, binding, describe(node)))
    return faults


def key_bindings(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    try:
        return [action.getKeyBinding(i) or "" for i in range(action.nActions)]
    except Exception:
        record_error("reading the key bindings of %s" % describe(node))
        return []


def named(name, with_action=None):
    def match(node):
        try:
            if (node.name or "").strip() != name:
                return False
            return with_action is None or with_action in action_names(node)
        except Exception:
            record_error("reading a name")
            return False
    return match


def shown(app, predicate):
    window = main_window(app)
    if window is None:
        return None
    for node in walk(window):
        if predicate(node):
            return node
    return None


def press(node):
    action = node.queryAction()
    action.doAction(action_names(node).index("press"))


def distinct_names(root, where, roles):
    """Faults for controls of those roles that share their name."""
    seen = {}
    for node in walk(root):
        try:
            if node.getRole() in roles:
                seen.setdefault(((node.name or "").strip(), node.getRole()), []).append(node)
        except Exception:
            record_error("%s: reading a control" % where)
    return ["%s: %d controls read alike: %s" % (where, len(nodes), describe(nodes[0]))
            for nodes in seen.values() if len(nodes) > 1]


def combo_value(combo):
    """A drop-down's value as a screen reader finds it: the selected item
    of the combo box or of its list, else the combo box's text."""
    for holder in [combo] + ([combo.getChildAtIndex(0)] if combo.childCount else []):
        try:
            selection = holder.querySelection()
        except NotImplementedError:
            continue
        if selection.nSelectedChildren == 1:
            return (selection.getSelectedChild(0).name or "").strip()
    try:
        text = combo.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, text.characterCount).strip()


def read_screen(root, where):
    """The faults of one screen, read from root (one window)."""
    nodes = walk(root)
    print("%s: %d objects read" % (where, len(nodes)))
    faults = faults_of(nodes, where)
    if len(nodes) < FLOORS[where]:
        faults.append("%s: only %d objects read, fewer than the %d the screen holds" % (where, len(nodes), FLOORS[where]))
    return faults


def read_screens(app_process):
    faults = []
    app = wait_for(lambda: find_application(app_process.pid) or app_process.poll() is not None, START_LIMIT_S)
    if app_process.poll() is not None:
        return ["the application ended (status %d) before it showed up on the accessibility bus" % app_process.returncode]
    if app is None:
        return ["the application never showed up on the accessibility bus (it holds: %s)" % on_the_bus()]
    if wait_for(lambda: main_window(app), START_LIMIT_S) is None:
        return ["the application shows no main window on the accessibility bus"]

    def tile():
        for node in walk(main_window(app)):
            try:
                text = (node.name or "") + " " + (node.description or "")
            except Exception:
                record_error("reading a tile")
                continue
            # The video bar's tile, named by the device and product names.
            if "Halvex" in text and "press" in action_names(node):
                return node
        return None

    found = wait_for(tile, PAGE_LIMIT_S)
    wait_for(lambda: len(walk(main_window(app))) >= FLOORS["device list"], PAGE_LIMIT_S)
    faults += read_screen(main_window(app), "device list")
    if found is None:
        return faults + ["device list: no tile of the video bar offers a press action"]
    press(found)
    if wait_for(lambda: shown(app, named("Status")), PAGE_LIMIT_S) is None:
        return faults + ["the tile's press action did not open the device page"]
    # The page's first reads fill its labels.
    wait_for(lambda: len(walk(main_window(app))) >= FLOORS["device page"], PAGE_LIMIT_S)
    faults += read_screen(main_window(app), "device page")

    # The camera page: the User Settings group, then its Camera Control row.
    group = shown(app, named("User Settings", "press"))
    if group is None:
        return faults + ["device page: no User Settings group with a press action"]
    press(group)
    row = wait_for(lambda: shown(app, named("Camera Control", "press")), PAGE_LIMIT_S)
    if row is None:
        return faults + ["device page: the User Settings group shows no Camera Control row with a press action"]
    press(row)
    pad = wait_for(lambda: shown(app, named("Pan left")), PAGE_LIMIT_S)
    if pad is None:
        faults.append("camera page: no pad button named \"Pan left\" is shown")
    wait_for(lambda: len(walk(main_window(app))) >= FLOORS["camera page"], PAGE_LIMIT_S)
    faults += read_screen(main_window(app), "camera page")
    for name in ("Zoom in", "Zoom out", "Tilt up", "Tilt down", "Pan left", "Pan right", "Preset 1", "Preset 2"):
        node = shown(app, named(name))
        if node is None:
            faults.append("camera page: nothing shown is named \"%s\"" % name)
            continue
        try:
            if not node.getState().contains(pyatspi.STATE_FOCUSABLE) and node.getState().contains(pyatspi.STATE_ENABLED):
                faults.append("camera page: \"%s\" does not take the focus" % name)
        except Exception:
            record_error("camera page: reading \"%s\"" % name)

    # The advanced camera settings: every slider, "Auto" box and the
    # drop-down by a name of its own, the drop-down with its value.
    advanced = shown(app, named("Advanced Camera Settings", "press"))
    if advanced is None:
        return faults + ["camera page: no \"Advanced Camera Settings\" button with a press action"]
    press(advanced)
    dialog = wait_for(lambda: windows(app, (pyatspi.ROLE_DIALOG,)), PAGE_LIMIT_S)
    if not dialog:
        return faults + ["the \"Advanced Camera Settings\" press opened no dialog window"]
    wait_for(lambda: len(walk(dialog[0])) >= FLOORS["camera settings window"], PAGE_LIMIT_S)
    faults += read_screen(dialog[0], "camera settings window")
    faults += distinct_names(dialog[0], "camera settings window",
                             (pyatspi.ROLE_SLIDER, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX))
    for combo in [n for n in walk(dialog[0]) if n.getRole() == pyatspi.ROLE_COMBO_BOX]:
        if not combo_value(combo):
            faults.append("camera settings window: the drop-down %s has no value a screen reader finds" % describe(combo))
    cancel = find_anywhere(dialog[0], named("Cancel", "press"))
    if cancel is None:
        return faults + ["camera settings window: no Cancel with a press action"]
    press(cancel)
    if wait_for(lambda: not windows(app, (pyatspi.ROLE_DIALOG,)), PAGE_LIMIT_S) is None:
        return faults + ["camera settings window: Cancel did not close it"]

    # A switch flipped through its action says so: the state-changed event a
    # screen reader speaks comes with the new state.
    row = shown(app, named("Audio Settings", "press"))
    if row is None:
        return faults + ["device page: no Audio Settings row with a press action"]
    press(row)
    wait_for(lambda: len(walk(main_window(app))) >= FLOORS["audio settings page"], PAGE_LIMIT_S)

    def stereo():
        node = shown(app, lambda n: (n.name or "").startswith("Stereo") and n.getRole() == pyatspi.ROLE_CHECK_BOX
                     and n.getState().contains(pyatspi.STATE_ENABLED))
        return node
    switch = wait_for(stereo, PAGE_LIMIT_S)
    if switch is None:
        return faults + ["audio settings page: no usable switch named \"Stereo\""]
    faults += read_screen(main_window(app), "audio settings page")
    before = switch.getState().contains(pyatspi.STATE_CHECKED)
    told = []
    def listener(event):
        try:
            if (event.source.name or "").startswith("Stereo") and event.source.getRole() == pyatspi.ROLE_CHECK_BOX:
                told.append(event)
        except Exception:
            record_error("audio settings page: reading an event")
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:checked")
    try:
        press(switch)
        context = GLib.MainContext.default()

        def heard():
            while context.iteration(False):
                pass
            return told
        wait_for(heard, PAGE_LIMIT_S)
    finally:
        pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:checked")
    if not told:
        faults.append("audio settings page: flipping \"Stereo\" sent no state-changed event (nothing is spoken)")
    elif bool(told[-1].detail1) == before:
        faults.append("audio settings page: the flip of \"Stereo\" was told with its old state")

    # A dialog: About, through the application menu's own action.
    about = find_anywhere(main_window(app), lambda n: (n.name or "").startswith("About ")
                          and n.getRole() == pyatspi.ROLE_MENU_ITEM)
    if about is None:
        return faults + ["no About item in the menu bar"]
    action = about.queryAction()
    names = action_names(about)
    action.doAction(names.index("press") if "press" in names else 0)
    dialog = wait_for(lambda: windows(app, (pyatspi.ROLE_DIALOG,)), PAGE_LIMIT_S)
    if not dialog:
        return faults + ["the About item's action opened no dialog window"]
    wait_for(lambda: len(walk(dialog[0])) >= FLOORS["About dialog"], PAGE_LIMIT_S)
    faults += read_screen(dialog[0], "About dialog")
    return faults


def main():
    if len(sys.argv) != 2:
        print("usage: screen_reader_tree.py APPLICATION", file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="orvalinde-atspi-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    config = os.path.join(work, "update.config")
    with open(config, "w") as f:
        f.write("{}\n")
    env = dict(os.environ)
    env.update({
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_QPA_PLATFORM": "xcb",
        "QT_ACCESSIBILITY": "1",
        "ORVALINDE_SIM_DEVICES": "orbrin:ORSR1,vasko:VSSR2.01",
        "ORVALINDE_SIM_SOCKET": "orvalinde-atspi-%d" % os.getpid(),
        "ORVALINDE_UPDATE_CONFIG": config,
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        # Its own runtime folder: another instance running elsewhere on the
        # machine (another build's check) would take this start for a
        # second one and end it.
        "XDG_RUNTIME_DIR": runtime,
    })
    pyatspi.setTimeout(CALL_LIMIT_MS, START_LIMIT_S * 1000)
    # The accessibility bus and its registry are up before the application
    # starts, as in a desktop session: an application that starts while they
    # are still being brought up may never join them.
    pyatspi.Registry.getDesktop(0).childCount
    app_log_path = os.path.join(work, "application.log")
    app_log = open(app_log_path, "w")
    app_process = subprocess.Popen([sys.argv[1]], env=env, stdout=app_log, stderr=subprocess.STDOUT)
    faults = []
    try:
        faults += read_screens(app_process)
    except Exception:
        faults.append("the check stopped: " + traceback.format_exc().strip().replace("\n", " | "))
    finally:
        app_process.send_signal(signal.SIGTERM)
        try:
            app_process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            app_process.kill()
            app_process.wait()
    faults += ERRORS
    app_log.close()
    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        with open(app_log_path, errors="replace") as f:
            print("The application's last lines:\n" + "".join(f.readlines()[-40:]))
    print("%d passed, %d failed" % (0 if faults else 1, 1 if faults else 0))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
