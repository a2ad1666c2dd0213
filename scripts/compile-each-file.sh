#!/usr/bin/env bash
# Checks that each source file of a unity build compiles on its own, as it
# does in a build without CMake's unity setting (a distribution's or an
# IDE's plain `cmake -B build`): a file that uses what only another file of
# its unit includes fails here.
#
#   scripts/compile-each-file.sh [-j N] [--under FOLDER]... [build folder]
#
# The build (default build/ci) must have been made with clang and built (its
# compile database, its generated headers). Each file listed in a unit of its
# compile_commands.json (only those under the FOLDERs given, if any) is
# parsed alone (-fsyntax-only: no code is made) with its unit's own command,
# less the unit's precompiled header. The Qt class headers and Google Test's
# header that nine in ten files of a set of flags reach come from a
# precompiled header of this check's own, made once for that set, and only
# to a file whose own includes reach every header it holds (as the
# preprocessor finds them): it gives a file nothing the file does not
# include itself, so it hides no missing include. Files the build compiles
# alone, or first in their unit, are left out. Exits non-zero, printing the
# compiler's errors, if any file fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/ci
jobs="$(nproc)"
folders=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --under) folders+=("$2"); shift 2 ;;
    *) build="$1"; shift ;;
  esac
done
[ -f "$build/compile_commands.json" ] || { echo "compile-each-file: $build has no compile_commands.json" >&2; exit 1; }

exec python3 - "$build/compile_commands.json" "$jobs" "${folders[@]}" <<'PYTHON'
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

database, jobs = sys.argv[1], int(sys.argv[2])
# The folders whose files are checked (all when none is given).
folders = [os.path.realpath(folder) + '/' for folder in sys.argv[3:]]
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def own_command(arguments, unit):
    """The unit's command without its output, its dependency file, its
    precompiled header and the unit itself."""
    # Past the compiler launcher (ccache) to the compiler itself.
    while arguments and not re.search(r'clang\+\+(-[0-9.]+)?$', arguments[0]):
        arguments = arguments[1:]
    if not arguments:
        sys.exit('compile-each-file: the build is not made with clang++')
    command, skip = [], 0
    for i, argument in enumerate(arguments):
        if skip:
            skip -= 1
        elif argument in ('-o', '-MF', '-MT', '-MQ'):
            skip = 1
        elif argument in ('-c', '-MD', '-MMD', '-Winvalid-pch', unit):
            pass
        elif argument == '-Xclang' and i + 1 < len(arguments) and arguments[i + 1] in ('-include-pch', '-include'):
            skip = 3
        else:
            command.append(argument)
    return command


def flags_key(command):
    """The flags a precompiled header must agree with: all but the folders."""
    key, skip = [], 0
    for argument in command:
        if skip:
            skip -= 1
        elif argument in ('-isystem', '-I', '-iquote'):
            skip = 1
        elif not argument.startswith('-I'):
            key.append(argument)
    return tuple(key)


def headers_reached(directory, command, source, language=()):
    done = subprocess.run(command + list(language) + ['-M', source], cwd=directory, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    if done.returncode != 0:
        return None
    words = done.stdout.replace('\\\n', ' ').split()[1:]
    return {os.path.realpath(os.path.join(directory, w)) for w in words if w != source}


# A system header a precompiled header may hold: a class header of Qt's
# (QtWidgets/QLabel) or Google Test's and Google Mock's main headers.
shareable = re.compile(r'^/usr/include/.*/Qt[A-Za-z]+/Q[A-Za-z]+$|/g(test|mock)/g(test|mock)\.h$')

checks = []
for entry in json.load(open(database)):
    unit = entry['file']
    if '/Unity/unity_' not in unit:
        continue
    command = own_command(entry.get('arguments') or shlex.split(entry['command']), unit)
    with open(unit) as text:
        sources = [found.group(1) for found in map(include.match, text) if found]
    # The first file of a unit is compiled as if alone by the build itself.
    for source in sources[1:]:
        if not folders or any(source.startswith(folder) for folder in folders):
            checks.append((entry['directory'], command, source))

pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
reached = list(pool.map(lambda check: headers_reached(*check), checks))

# Per set of flags, the shareable headers nine in ten of its files reach,
# precompiled once; a file that reaches them all is parsed with them.
work = tempfile.mkdtemp(prefix='orvalinde-each-file.')
groups = {}
for check, own in zip(checks, reached):
    if own is not None:
        groups.setdefault(flags_key(check[1]), []).append((check, own))
shared = {}


def precompile(key):
    members = groups[key]
    counts = {}
    for _, own in members:
        for header in own:
            if shareable.search(header):
                counts[header] = counts.get(header, 0) + 1
    headers = sorted(h for h, n in counts.items() if n * 10 >= len(members) * 9)
    if len(members) < 2 or not headers:
        return key, None
    directory, command, _ = members[0][0]
    name = os.path.join(work, f'shared{len(shared) + id(members)}')
    with open(name + '.h', 'w') as text:
        text.writelines(f'#include "{h}"\n' for h in headers)
    made = subprocess.run(command + ['-x', 'c++-header', name + '.h', '-o', name + '.pch'], cwd=directory,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, (name + '.pch', set(headers)) if made.returncode == 0 else None


shared = dict(pool.map(precompile, list(groups)))


def run(item):
    (directory, command, source), own = item
    extra = []
    made = shared.get(flags_key(command)) if own is not None else None
    if made and made[1] <= own:
        extra = ['-include-pch', made[0]]
    done = subprocess.run(command + extra + ['-fsyntax-only', source], cwd=directory, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    return source, done.returncode, done.stdout, bool(extra)


failed, precompiled = [], 0
for source, status, output, used in pool.map(run, zip(checks, reached)):
    precompiled += used
    if status != 0:
        failed.append(source)
        sys.stdout.write(output)
pool.shutdown()
subprocess.run(['rm', '-rf', work])
print(f'compile-each-file: {len(checks)} files of unity builds parsed alone ({precompiled} with system headers '
      f'they include themselves precompiled), {len(failed)} failed')
for source in failed:
    print(f'  does not compile on its own: {source}')
sys.exit(1 if failed else 0)
PYTHON
