#!/usr/bin/env python3
"""Lists the files of targets that must be compiled without a precompiled
header, so that the header hides no missing include.

    scripts/pch-exact.py BUILD HEADER OUTPUT TARGET...

BUILD is a build folder configured without precompiled headers (its
compile_commands.json is read), HEADER the header to precompile for the
targets as written in an include ("<QWidget>"), each TARGET a library or
executable in it. A precompiled
header is included before anything else, so it changes nothing only for a
file whose own includes bring every file of the header before the first
declaration of ours that could depend on it: before the first header of the
project whose own includes are done, unless that header opens no other and
compiles by itself. Each file of the targets is preprocessed once to see
that; every other file (and every file that does not exist before the
build, such as generated ones) is written to OUTPUT, one path a line.
"""

import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor


def included(command, directory, syntax=False):
    """The headers a compile command opens, in order, with their depth
    (with syntax, the command is compiled for its errors only); None when
    it fails."""
    words = shlex.split(command)
    out = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD"):
            continue
        out.append(word)
    run = subprocess.run(out + (["-fsyntax-only"] if syntax else ["-E", "-fdirectives-only", "-H", "-o", os.devnull]), cwd=directory,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        return None
    headers = []
    for line in run.stderr.splitlines():
        match = re.match(r"^(\.+) (.*)$", line)
        if match:
            headers.append((len(match.group(1)), os.path.realpath(match.group(2))))
    return headers


def ours(path):
    return not path.startswith("/usr/")


def exact(headers, closure, alone):
    """alone(path): the header compiles by itself."""
    seen = set()
    for index, (depth, path) in enumerate(headers):
        seen.add(path)
        if closure <= seen:
            return True
        following = headers[index + 1][0] if index + 1 < len(headers) else 0
        if ours(path) and following <= depth:
            # This header of ours includes nothing more: its declarations
            # come next, before all of the precompiled header has come. They
            # do not depend on it if the header needs no other (it opened
            # none here) and compiles by itself.
            if not alone(path):
                return False
    return closure <= seen


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    build, header, output = sys.argv[1:4]
    targets = sys.argv[4:]
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    markers = ["/CMakeFiles/%s.dir/" % target for target in targets]
    entries = [e for e in commands if any(m in e.get("output", e["command"]) for m in markers)]
    if not entries:
        sys.exit("pch-exact.py: no file of %s in %s" % (" ".join(targets), build))

    # The header's own files, with the target's flags.
    with tempfile.TemporaryDirectory() as folder:
        probe = os.path.join(folder, "probe.cpp")
        with open(probe, "w") as f:
            f.write("#include %s\n" % header)
        first = entries[0]
        command = first["command"].replace(first["file"], probe)
        closure_headers = included(command, first["directory"])
    if not closure_headers:
        sys.exit("pch-exact.py: %s cannot be preprocessed with the flags of %s" % (header, targets[0]))
    closure = {path for _, path in closure_headers}

    verdicts = {}
    lock = threading.Lock()

    def alone(path):
        with lock:
            if path in verdicts:
                return verdicts[path]
        with tempfile.TemporaryDirectory() as folder:
            probe = os.path.join(folder, "probe.cpp")
            with open(probe, "w") as f:
                f.write('#include "%s"\n' % path)
            command = first["command"].replace(first["file"], probe)
            verdict = included(command, first["directory"], syntax=True) is not None
        with lock:
            verdicts[path] = verdict
        return verdict

    def without(entry):
        if not os.path.exists(entry["file"]):
            return entry["file"]
        headers = included(entry["command"], entry["directory"])
        if headers is None or not exact(headers, closure, alone):
            return entry["file"]
        return None

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        skipped = sorted(f for f in pool.map(without, entries) if f)
    with open(output, "w") as f:
        f.write("".join(path + "\n" for path in skipped))
    print("%s: %d of %d files compiled with %s precompiled"
          % (" ".join(targets) if len(targets) < 3 else "%d targets" % len(targets),
             len(entries) - len(skipped), len(entries), header))


if __name__ == "__main__":
    main()
