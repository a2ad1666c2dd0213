#!/usr/bin/python3
"""Runs the moc wrapper and plain moc on every header the build runs moc on
(as AUTOMOC lists them in each target's AutogenInfo.json, with the same
folders, macros and predefined-macro file) and fails on any difference in
what they write.

usage: compare_moc.py BUILD_DIR WRAPPER REAL_MOC
"""

import concurrent.futures
import glob
import json
import os
import subprocess
import sys


def jobs(build_dir):
    seen = set()
    for info_path in sorted(glob.glob(os.path.join(build_dir, "**", "AutogenInfo.json"), recursive=True)):
        with open(info_path) as f:
            info = json.load(f)
        if not info.get("MOC_PREDEFS_FILE") and not info.get("MOC_INCLUDES"):
            continue
        args = list(info.get("MOC_OPTIONS") or [])
        args += ["-D" + d for d in info.get("MOC_DEFINITIONS") or []]
        args += ["-I" + i for i in info.get("MOC_INCLUDES") or []]
        if info.get("MOC_PREDEFS_FILE"):
            args += ["--include", info["MOC_PREDEFS_FILE"]]
        for header, flags, output, _ in info.get("HEADERS") or []:
            if "M" not in flags or not output:
                continue
            out = os.path.join(info["BUILD_DIR"], output)
            if header in seen or not os.path.exists(out):
                continue   # not a header with a class for moc (AUTOMOC wrote nothing)
            seen.add(header)
            yield header, os.path.dirname(out), args


def run(moc, header, folder, args, tag):
    out = os.path.join(folder, "compare_moc_%d_%s_%s.cpp" % (os.getpid(), tag, os.path.basename(header)))
    try:
        done = subprocess.run([moc] + args + ["-o", out, header], capture_output=True, text=True)
        if done.returncode != 0:
            return None, done.stderr
        with open(out, errors="replace") as f:
            return f.read(), ""
    finally:
        if os.path.exists(out):
            os.remove(out)


def compare(wrapper, real, job):
    header, folder, args = job
    wrapped, wrapped_err = run(wrapper, header, folder, args, "wrapped")
    plain, plain_err = run(real, header, folder, args, "plain")
    if wrapped is None or plain is None:
        return "%s: moc failed: %s%s" % (header, wrapped_err, plain_err)
    if wrapped != plain:
        import difflib
        diff = "".join(difflib.unified_diff(plain.splitlines(True), wrapped.splitlines(True),
                                            "plain moc", "wrapper", n=1))
        return "%s: the wrapper's output differs from plain moc's:\n%s" % (header, diff[:4000])
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir, wrapper, real = sys.argv[1:]
    work = list(jobs(build_dir))
    if not work:
        print("FAIL: no header that moc ran on was found under %s" % build_dir)
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        faults = [f for f in pool.map(lambda j: compare(wrapper, real, j), work) if f]
    for fault in faults:
        print("FAIL: " + fault)
    print("%d headers compared, %d differ" % (len(work), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
