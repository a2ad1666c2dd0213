#!/usr/bin/python3
"""The desktop a screen-reader user has, for the tests that drive the
application by keys over AT-SPI: on the X server and session bus the test
runs in (xvfb-run and dbus-run-session), a window manager (openbox) that
hands the keys from window to window as a desktop does, optionally the
Orca screen reader, and the application on simulated devices.

    from desktop_session import Session
    with Session(app_path, devices="vasko:VS1.01", orca=True) as session:
        session.app      # the application's object on the accessibility bus
        session.orca     # the running screen reader (None without orca=True)
        session.home     # the application's home folder (its file choosers start here)

With simfw (the orvalinde-simfw tool) the application checks for updates
with the loopback update server (scripts/update-server.sh), which offers
each simulated family a newer firmware; without it, it is offered nothing.

Keys judged after a window closes need both: without a window manager no
window is ever active but the one the application activates itself, and
without Orca the application's windows are not raced by the screen reader's
calls into them; a check that passes without them says nothing of what a
desktop user gets.

Each wait here ends as soon as what it waits for is there; its bound only
ends a run that hangs.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import pyatspi

# Bounds of the waits, which only end a run that hangs: each wait ends as
# soon as the event it waits for came (a sanitizer build beside a full load,
# or Orca held to one processor, answers many times slower than an idle
# machine).
START_LIMIT_S = 180
STEP_LIMIT_S = 120
# Each call to the application waits this long for its answer (the library's
# own bound, 0.8 s, a loaded machine outlasts: a walk then misses the focus).
CALL_LIMIT_MS = 60000

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?(?:\{.*\})?$", re.M)
# Orca's log line for a key press it has taken and done with. Not the
# release: the registry waits only so long for Orca to take a key, and one
# let go while Orca waits on an answer from a busy application passes it by.
KEY_TAKEN = re.compile(r"^\^\^\^\^\^ PROCESS \S*KEY_PRESSED\S*: ", re.M)


def wait_for(predicate, limit, poll=0.1):
    """What predicate gives once true, looked at every poll seconds; None
    when limit seconds passed first. A cheap look (Orca's log) may be made
    more often than one that walks the application's objects."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = predicate()
        if found:
            return found
        time.sleep(poll)
    return None


def x11_library():
    """Xlib, its calls used here typed."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def keys_window(x11, display):
    """The window the X server sends the keys to."""
    window, revert = ctypes.c_ulong(), ctypes.c_int()
    x11.XGetInputFocus(display, ctypes.byref(window), ctypes.byref(revert))
    return window.value


def where_keys_go():
    """Where the X server sends the keys now, and the window the window
    manager calls active, with their names: what a key that went unheard
    was sent to."""
    x11 = x11_library()
    display = x11.XOpenDisplay(None)
    if not display:
        return "no X display"
    focus = keys_window(x11, display)
    x11.XCloseDisplay(display)

    def named(window_id):
        props = subprocess.run(["xprop", "-id", str(window_id), "_NET_WM_NAME", "WM_NAME", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                "WM_TRANSIENT_FOR"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True).stdout.split("\n")
        info = subprocess.run(["xwininfo", "-id", str(window_id)], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout
        shape = re.search(r"-geometry (\S+)", info)
        state = re.search(r"Map State: (\S+)", info)
        return "; ".join([p.strip() for p in props if p.strip()]
                         + ["geometry %s, %s" % (shape.group(1) if shape else "?", state.group(1) if state else "?")])

    active = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True).stdout
    found = re.search(r"(0x[0-9a-fA-F]+)", active)
    active_id = int(found.group(1), 16) if found else 0
    return "the X server sends keys to %#x (%s); the window manager's active window is %#x (%s)" % (
        focus, named(focus) if focus > 1 else "none", active_id,
        named(active_id) if active_id else "none")


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            # Another client of the bus that went away: not ours.
            continue
    return None


def stop_process(process, limit=15, group=False):
    if process is None or process.poll() is not None:
        return
    if group:
        os.killpg(process.pid, signal.SIGTERM)
    else:
        process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        if group:
            os.killpg(process.pid, signal.SIGKILL)
        else:
            process.kill()
        process.wait()


class WindowManager:
    """Openbox on the test's display, with a configuration of its own (the
    desktop's defaults: new windows take the focus, a closed window's
    focus goes to the window below it)."""

    def __init__(self, work):
        self.home = os.path.join(work, "openbox")
        os.makedirs(self.home)
        env = dict(os.environ)
        env.update({"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "XDG_CACHE_HOME": os.path.join(self.home, "cache")})
        # ORVALINDE_OPENBOX_LOG=FILE: openbox writes where it moves the
        # keys, and why, there.
        log = os.environ.get("ORVALINDE_OPENBOX_LOG")
        out = open(log, "w") if log else subprocess.DEVNULL
        self.process = subprocess.Popen(["openbox", "--sm-disable"] + (["--debug-focus"] if log else []), env=env,
                                        stdout=out, stderr=out, start_new_session=True)
        if log:
            out.close()

    def managing(self):
        """Whether openbox manages the display: it names itself on the root
        window once it has taken it (_NET_SUPPORTING_WM_CHECK)."""
        if self.process.poll() is not None:
            return False
        found = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        return "window id #" in found

    def stop(self):
        stop_process(self.process, group=True)


class Orca:
    """Orca with its debug log on (every line it would say is logged as
    "SPEECH OUTPUT: '...'", whether or not a synthesiser answers)."""

    def __init__(self, work, log):
        self.log = log
        # What read() has taken in of the log (its bytes, and its text in
        # pieces, each with its offset), and what follow_queue() counted.
        self.read_to = 0
        self.pieces = []
        self.length_read = 0
        self.events_begun = self.events_ended = self.waiting = 0
        self.pruning = False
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
        # ORVALINDE_ORCA_SLOW=N: Orca (and the speech server it starts) on
        # processor N alone at the lowest priority, as a slow machine runs it.
        slow = os.environ.get("ORVALINDE_ORCA_SLOW", "")
        held = ["taskset", "-c", slow, "nice", "-n", "19"] if slow else []
        self.process = subprocess.Popen(held + ["/usr/bin/python3", "-c", launcher, "--debug-file=%s" % log],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)

    def read(self):
        """Takes in what Orca added to its log since the last read (its whole
        lines). The log only grows, and the steps look at it after every
        key: each look reads only what is new, and keeps it in pieces, so
        that neither reading nor keeping costs more as the log grows."""
        try:
            with open(self.log, "rb") as f:
                f.seek(self.read_to)
                added = f.read()
        except FileNotFoundError:
            return
        whole = added.rfind(b"\n") + 1
        if whole:
            self.read_to += whole
            new = added[:whole].decode("utf-8", errors="replace")
            self.pieces.append((self.length_read, new))
            self.length_read += len(new)
            self.follow_queue(new)

    def length(self):
        """Where the log ends now (an offset for since() and the others)."""
        self.read()
        return self.length_read

    def since(self, offset):
        """The log from that offset on."""
        self.read()
        tail = []
        for start, piece in reversed(self.pieces):
            tail.append(piece[max(0, offset - start):])
            if start <= offset:
                break
        return "".join(reversed(tail))

    def text(self):
        return self.since(0)

    def ready(self):
        return "SPEECH OUTPUT: 'Screen reader on.'" in self.text()

    def spoken(self, since=0):
        """The lines said since that point of the log, and where it ends."""
        text = self.since(since)
        return [m.group(1) for m in SPOKEN.finditer(text)], since + len(text)

    def follow_queue(self, lines):
        """Counts, in lines newly logged, the object events Orca began and
        ended handling and the events waiting in its queue. Flooded (a file
        chooser fills its lists), Orca prunes the queue: it keeps the events
        it names as not pruned and drops the others without dequeuing them."""
        self.events_begun += lines.count("vvvvv PROCESS OBJECT EVENT")
        self.events_ended += lines.count("^^^^^ PROCESS OBJECT EVENT")
        for line in lines.splitlines():
            at = line.find("EVENT MANAGER: ")
            if at < 0:
                continue
            said = line[at + len("EVENT MANAGER: "):]
            if said.startswith("Pruning event queue"):
                self.waiting, self.pruning = 0, True
                continue
            if self.pruning and said.startswith("Not pruning "):
                self.waiting += 1
                continue
            self.pruning = False
            if said.startswith("Queueing "):
                self.waiting += 1
            elif said.startswith("Dequeued "):
                self.waiting -= 1

    def caught_up(self):
        """Whether Orca has handled every event of the application it has
        taken in so far. Under load it falls seconds behind, and a key
        pressed meanwhile lands among old events: a focus event of the row
        already focused, handled after the key, kept Orca from saying that
        the row opened."""
        self.read()
        return self.events_begun == self.events_ended and self.waiting <= 0

    def keys_taken(self, since):
        """How many keys Orca has taken since that point of its log."""
        return len(KEY_TAKEN.findall(self.since(since)))

    def said_one_of(self, names, since):
        """Whether Orca has said, since that point of its log, a line that
        holds one of the names (any line when none has a name)."""
        lines = self.spoken(since)[0]
        names = [n for n in names if n]
        return any(any(n in line for n in names) for line in lines) if names else bool(lines)

    def stop(self):
        stop_process(self.process, limit=10, group=True)
        # The speech server Orca spawned runs on its own.
        pidfile = os.path.join(self.runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


class SessionError(Exception):
    pass


class UpdateServer:
    """The loopback update server of scripts/update-server.sh in a folder of
    the session's; config is the update configuration it wrote."""

    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "update-server.sh")

    def __init__(self, work, simfw):
        self.dir = os.path.join(work, "update-server")
        # nginx serves as an unprivileged user, who must pass through the
        # session's folder (it lists nothing there).
        os.chmod(work, 0o711)
        found = subprocess.run([self.SCRIPT, "start", self.dir, simfw], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        if found.returncode != 0:
            raise SessionError("the update server did not start: %s" % found.stderr.strip())
        self.config = found.stdout.strip().splitlines()[-1]

    def stop(self):
        subprocess.run([self.SCRIPT, "stop", self.dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Session:
    """The application on simulated devices, under openbox (unless
    window_manager is False) and Orca (when orca is True), on the display
    and session bus of the process. Raises SessionError when something of
    it does not come up; stop() (or the end of a with block) ends all it
    started."""

    def __init__(self, app_path, devices, window_manager=True, orca=False, orca_log=None, simfw=None):
        self.work = tempfile.mkdtemp(prefix="orvalinde-desktop-")
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.orca_log = orca_log or os.path.join(self.work, "orca-debug.log")
        self.window_manager = None
        self.orca = None
        self.update_server = None
        self.process = None
        self.app = None
        self.failed = False
        # Where Orca's log stood when the application started.
        self.orca_offset = 0
        # The simulated bus's control socket (orvalinde-simctl plugs and
        # unplugs devices through it).
        self.sim_socket = "orvalinde-desktop-%d" % os.getpid()
        pyatspi.setTimeout(CALL_LIMIT_MS, START_LIMIT_S * 1000)
        try:
            self._start(app_path, devices, window_manager, orca, simfw)
        except BaseException:
            self.failed = True
            self.stop()
            raise

    def _start(self, app_path, devices, window_manager, orca, simfw):
        # The accessibility bus and its registry are up before anything
        # joins it, as in a desktop session.
        pyatspi.Registry.getDesktop(0).childCount
        if window_manager:
            if not shutil.which("openbox"):
                raise SessionError("openbox is not installed (scripts/install-deps.sh installs it)")
            self.window_manager = WindowManager(self.work)
            if not wait_for(self.window_manager.managing, START_LIMIT_S):
                raise SessionError("openbox did not take the display")
        if orca:
            self.orca = Orca(self.work, self.orca_log)
            if not wait_for(self.orca.ready, START_LIMIT_S):
                raise SessionError("Orca did not start (log: %s)" % self.orca_log)
        if simfw:
            self.update_server = UpdateServer(self.work, simfw)
            config = self.update_server.config
        else:
            config = os.path.join(self.work, "update.config")
            with open(config, "w") as f:
                f.write("{}\n")
        env = dict(os.environ)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "1",
            "ORVALINDE_SIM_DEVICES": devices,
            "ORVALINDE_SIM_SOCKET": self.sim_socket,
            "ORVALINDE_UPDATE_CONFIG": config,
            # A home of its own: its file choosers start there (it has no
            # Documents folder), and nothing of the user's is read.
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.work, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_CACHE_HOME": os.path.join(self.work, "cache"),
            # Its single-instance lock: another run of the application on
            # this machine is not this one.
            "XDG_RUNTIME_DIR": os.path.join(self.work, "app-runtime"),
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        if self.orca:
            self.orca_offset = self.orca.length()
        self.app_log = os.path.join(self.work, "application.log")
        with open(self.app_log, "w") as out:
            self.process = subprocess.Popen([app_path], env=env, stdout=out, stderr=subprocess.STDOUT)
        self.app = wait_for(lambda: find_application(self.process.pid) or self.process.poll() is not None,
                            START_LIMIT_S)
        if self.process.poll() is not None:
            raise SessionError("the application ended (status %d) before it showed up on the accessibility bus"
                               % self.process.returncode)
        if self.app is None:
            raise SessionError("the application never showed up on the accessibility bus")
        if not wait_for(self.active_window, START_LIMIT_S):
            raise SessionError("no window of the application became active")

    def active_window(self):
        """The application's window that has the keys, or None."""
        for i in range(self.app.childCount):
            try:
                window = self.app.getChildAtIndex(i)
                if window.getState().contains(pyatspi.STATE_ACTIVE):
                    return window
            except Exception:
                continue
        return None

    def application_log(self, lines=40):
        try:
            with open(self.app_log, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def stop(self):
        stop_process(self.process)
        if self.orca:
            self.orca.stop()
        if self.window_manager:
            self.window_manager.stop()
        if self.update_server:
            self.update_server.stop()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        self.stop()
        # What a failed run leaves (Orca's log, the application's) is kept.
        if kind is None and not self.failed:
            shutil.rmtree(self.work, ignore_errors=True)
        return False
