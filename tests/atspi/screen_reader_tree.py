#!/usr/bin/python3
"""Reads the running application's accessibility tree over AT-SPI, as a
screen reader does: the application binary on simulated devices, the device
list first, then a device page opened through the tile's own action (no
pointer). Fails on any shown object that takes the focus or offers an action
and has no name, on an object with an action whose role says nothing, and on
a scroll bar without a name.

Run under a session bus and an X server of its own:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 screen_reader_tree.py APP
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

# Bounds of the waits for the application (a slow sanitizer build on a
# loaded machine starts in a few seconds); every wait ends as soon as what it
# waits for is there.
START_LIMIT_S = 45
PAGE_LIMIT_S = 20
ACTIONS = {"press", "click", "toggle", "showmenu", "activate", "jump"}
VAGUE_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID, pyatspi.ROLE_PANEL,
               pyatspi.ROLE_REDUNDANT_OBJECT}


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def action_names(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    except Exception:
        return []
    return [action.getName(i).lower() for i in range(action.nActions)]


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
        pass
    return out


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
    return faults


def wait_for(predicate, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = predicate()
        if found:
            return found
        time.sleep(0.1)
    return None


def main():
    if len(sys.argv) != 2:
        print("usage: screen_reader_tree.py APPLICATION", file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="orvalinde-atspi-")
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
    })
    # The accessibility bus and its registry are up before the application
    # starts, as in a desktop session: an application that starts while they
    # are still being brought up may never join them.
    pyatspi.Registry.getDesktop(0).childCount
    app_log_path = os.path.join(work, "application.log")
    app_log = open(app_log_path, "w")
    app_process = subprocess.Popen([sys.argv[1]], env=env, stdout=app_log, stderr=subprocess.STDOUT)
    faults = []
    try:
        # Ends as soon as the application is there or has ended.
        app = wait_for(lambda: find_application(app_process.pid) or app_process.poll() is not None,
                       START_LIMIT_S)
        if app is None or app is True:
            status = app_process.poll()
            print("FAIL: the application never showed up on the accessibility bus (%s)"
                  % ("still running" if status is None else "it ended with status %d" % status))
            app_log.flush()
            with open(app_log_path, errors="replace") as f:
                print("".join(f.readlines()[-40:]))
            return 1

        def tile():
            for node in walk(app):
                try:
                    text = (node.name or "") + " " + (node.description or "")
                except Exception:
                    continue
                # The video bar's tile, named by the device and product names.
                if "Halvex" in text and "press" in action_names(node):
                    return node
            return None

        found = wait_for(tile, PAGE_LIMIT_S)
        nodes = walk(app)
        print("device list: %d objects read" % len(nodes))
        faults += faults_of(nodes, "device list")
        if found is None:
            pressable = []
            for node in walk(app):
                try:
                    if "press" in action_names(node):
                        pressable.append("%s '%s' (%s)" % (node.getRoleName(), node.name, node.description))
                except Exception:
                    continue
            faults.append("device list: no tile of the video bar offers a press action; pressable: " + "; ".join(pressable))
        else:
            action = found.queryAction()
            action.doAction([action.getName(i).lower() for i in range(action.nActions)].index("press"))

            def device_page():
                for node in walk(app):
                    try:
                        if node.name == "Status" and node.getState().contains(pyatspi.STATE_SHOWING):
                            return node
                    except Exception:
                        continue
                return None

            if wait_for(device_page, PAGE_LIMIT_S) is None:
                faults.append("the tile's press action did not open the device page")
            else:
                time.sleep(0.5)   # the page's first reads fill its labels
                nodes = walk(app)
                print("device page: %d objects read" % len(nodes))
                faults += faults_of(nodes, "device page")
    finally:
        app_process.send_signal(signal.SIGTERM)
        try:
            app_process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            app_process.kill()
            app_process.wait()
    for fault in faults:
        print("FAIL: " + fault)
    print("%d passed, %d failed" % (0 if faults else 1, 1 if faults else 0))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
