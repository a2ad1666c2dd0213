#!/usr/bin/env bash
# Checks that each source file compiles on its own, as it does in a build
# without CMake's unity setting and without precompiled headers (a
# distribution's or an IDE's plain `cmake -B build`): a file that uses what
# only another file of its unit includes, or what a precompiled header gives
# it before its first line, fails here.
#
#   scripts/compile-each-file.sh [-j N] [--under FOLDER]... [build folder]
#
# The build (default build/ci) must have been made with clang and built (its
# compile database, its generated headers). Each source file of the project
# it compiles (only those under the FOLDERs given, if any) is parsed alone
# (-fsyntax-only: no code is made) with the command the build compiles it
# with, less the output, the dependency file and any precompiled header of
# the build's. Left out are only the files the build itself already
# compiles that way: one compiled alone without a precompiled header, and
# the first file of a unity unit that has none.
#
# Most of a file's parse is the headers it begins with, and many files begin
# the same way: a test with its suite's support header, a window with the
# Qt header its own header includes first. A file's beginning is the header
# its first directive includes (past comments, #pragma once and an include
# guard), which the compiler reads whole before anything else of the file,
# and so on inward: the first header of that header, while it is one of ours
# read once (#pragma once). Where files of one command begin with the same
# header, it is precompiled once for them and read from there: what the
# compiler has read when the file's first line ends is the same either way,
# so the file is given nothing before its own first line. Exits non-zero,
# printing the compiler's errors, if any file fails.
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

exec python3 - "$build/compile_commands.json" "$jobs" "$PWD" "$(cd "$build" && pwd -P)" "${folders[@]}" <<'PYTHON'
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

database, jobs, source_dir, build_dir = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
source_dir = os.path.realpath(source_dir) + '/'
build_dir = os.path.realpath(build_dir) + '/'
folders = [os.path.realpath(folder) + '/' for folder in sys.argv[5:]] or [source_dir]
unit_include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def own_command(arguments, unit):
    """The command without its output, its dependency file, its precompiled
    header and the file it compiles; whether it had a precompiled header."""
    # Past the compiler launcher (ccache) to the compiler itself.
    while arguments and not re.search(r'clang\+\+(-[0-9.]+)?$', arguments[0]):
        arguments = arguments[1:]
    if not arguments:
        return None, False
    command, skip, precompiled = [], 0, False
    for i, argument in enumerate(arguments):
        if skip:
            skip -= 1
        elif argument in ('-o', '-MF', '-MT', '-MQ'):
            skip = 1
        elif argument in ('-c', '-MD', '-MMD', '-Winvalid-pch', unit):
            pass
        elif argument == '-Xclang' and i + 1 < len(arguments) and arguments[i + 1] in ('-include-pch', '-include'):
            skip = 3
            precompiled = True
        elif argument in ('-include', '-include-pch'):
            skip = 1
            precompiled = True
        else:
            command.append(argument)
    return command, precompiled


def ours(path):
    path = os.path.realpath(path)
    return not path.startswith(build_dir) and any(path.startswith(folder) for folder in folders)


def search_path(command, directory):
    """The folders "" and <> includes are looked for in, in order: -iquote
    (for "" only), -I, -isystem."""
    quote, angle, skip = [], [], None
    for argument in command:
        if skip:
            folder = os.path.join(directory, argument)
            (quote if skip == '-iquote' else angle).append(folder)
            skip = None
        elif argument in ('-iquote', '-I', '-isystem'):
            skip = argument
        elif argument.startswith('-I') and len(argument) > 2:
            angle.append(os.path.join(directory, argument[2:]))
    return quote, angle


# The first directive of a file, past comments, blank lines, `#pragma once`
# and an include guard's #ifndef/#define: the file it includes, or None when
# that directive is not an #include.
directive = re.compile(r'^\s*#\s*(\w+)\s*(.*)$')
included = re.compile(r'^([<"])([^>"]+)[>"]')


def first_include(path):
    """(kind, name, guarded) of a file's first directive when it is an
    #include; guarded: #pragma once or an include guard came before it."""
    try:
        text = open(path, errors='replace').read()
    except OSError:
        return None
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    guard, once = None, False
    for line in text.splitlines():
        if not line.strip():
            continue
        found = directive.match(line)
        if not found:
            return None
        name, rest = found.group(1), found.group(2).strip()
        if name == 'pragma' and rest == 'once':
            once = True
            continue
        if name == 'ifndef' and guard is None:
            guard = rest
            continue
        if name == 'define' and guard is not None and rest.split()[:1] == [guard]:
            continue
        if name == 'define' and guard is not None:
            return None
        if name == 'include':
            found = included.match(rest)
            return found and (found.group(1), found.group(2), once or guard is not None)
        return None
    return None


def resolve(kind, name, including, quote, angle):
    places = ([os.path.dirname(including)] + quote if kind == '"' else []) + angle
    for place in places:
        candidate = os.path.join(place, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


def chain(source, quote, angle):
    """The headers a file begins with, each the first thing the one before
    it does: parsing the file alone, the compiler has read exactly each of
    them whole before anything else of the file or of the headers on the
    way. Ends at a system header (read whole) or a file that begins with
    anything else."""
    found, at = [], source
    while len(found) < 12:
        first = first_include(at)
        if not first:
            break
        header = resolve(first[0], first[1], at, quote, angle)
        if not header or header in found:
            break
        system = not header.startswith(source_dir) or header.startswith(build_dir)
        # A header of ours is read once only when it says so: without that,
        # the file's own #include of it would read it a second time.
        if not system and not header_is_guarded(header):
            break
        found.append(header)
        if system:
            break
        at = header
    return found


def header_is_guarded(path):
    try:
        text = open(path, errors='replace').read()
    except OSError:
        return False
    return re.search(r'^\s*#\s*pragma\s+once\b', text, re.M) is not None


checks = []
compiled_by_clang = False
for entry in json.load(open(database)):
    unit = os.path.join(entry['directory'], entry['file'])
    command, precompiled = own_command(entry.get('arguments') or shlex.split(entry['command']), entry['file'])
    if command is None:
        # Not C++ of clang's (a C file): nothing a unity build hides.
        continue
    compiled_by_clang = True
    if '/Unity/unity_' in unit:
        with open(unit) as text:
            sources = [found.group(1) for found in map(unit_include.match, text) if found]
        # Without a precompiled header, the build compiles the first file of
        # a unit as if alone.
        sources = sources if precompiled else sources[1:]
    else:
        sources = [unit] if precompiled else []
    checks += [(entry['directory'], command, source) for source in sources if ours(source)]
if not compiled_by_clang:
    sys.exit('compile-each-file: the build is not made with clang++')

# Each file's chain of first headers; per command, how many files begin
# with each header. A file is given, precompiled, the first header of its
# chain that another file of its command begins with too.
chains = []
begins = {}
for directory, command, source in checks:
    quote, angle = search_path(command, directory)
    found = chain(source, quote, angle)
    chains.append(found)
    for header in found:
        key = (tuple(command), header)
        begins[key] = begins.get(key, 0) + 1
chosen = []
for (directory, command, source), found in zip(checks, chains):
    shared = [h for h in found if begins[(tuple(command), h)] >= 2]
    chosen.append(shared[0] if shared else None)
# A header only one file was given (the others that begin with it begin
# with a larger one they share) is worth no precompiling: that file takes
# the next of its chain another file was given, or none.
given = {}
for (directory, command, source), header in zip(checks, chosen):
    given[(tuple(command), header)] = given.get((tuple(command), header), 0) + 1
for i, ((directory, command, source), found) in enumerate(zip(checks, chains)):
    if chosen[i] and given[(tuple(command), chosen[i])] < 2:
        rest = found[found.index(chosen[i]) + 1:]
        chosen[i] = next((h for h in rest if given.get((tuple(command), h), 0) >= 1), None)

work = tempfile.mkdtemp(prefix='orvalinde-each-file.')
wanted = {}
for (directory, command, source), header in zip(checks, chosen):
    if header:
        wanted.setdefault((tuple(command), header), directory)


def precompile(item):
    number, ((command, header), directory) = item
    name = os.path.join(work, 'begins%d' % number)
    with open(name + '.h', 'w') as text:
        text.write('#include "%s"\n' % header)
    made = subprocess.run(list(command) + ['-x', 'c++-header', name + '.h', '-o', name + '.pch'], cwd=directory,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (command, header), name + '.pch' if made.returncode == 0 else None


def run(item):
    (directory, command, source), pch = item
    extra = ['-include-pch', pch] if pch else []
    done = subprocess.run(command + extra + ['-fsyntax-only', source], cwd=directory, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0 and pch:
        # Judged without the shared beginning, so that only the file's own
        # errors are told.
        done = subprocess.run(command + ['-fsyntax-only', source], cwd=directory, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    return source, done.returncode, done.stdout


failed = []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    made = dict(pool.map(precompile, enumerate(wanted.items())))
    pchs = [made.get((tuple(command), header)) if header else None
            for (directory, command, source), header in zip(checks, chosen)]
    for source, status, output in pool.map(run, zip(checks, pchs)):
        if status != 0:
            failed.append(source)
            sys.stdout.write(output)
subprocess.run(['rm', '-rf', work])
print(f'compile-each-file: {len(checks)} files parsed alone, {sum(1 for p in pchs if p)} of them reading the header '
      f'they begin with from one of {len([m for m in made.values() if m])} precompiled; {len(failed)} failed')
for source in sorted(failed):
    print(f'  does not compile on its own: {os.path.relpath(source, source_dir)}')
sys.exit(1 if failed else 0)
PYTHON
