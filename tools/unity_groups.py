#!/usr/bin/env python3
"""Writes cmake/unity_groups.cmake: for each library folder and test suite, batches of up
to N of its units that compile together in one unit (no name of one unit's file scope
meets another's). A batched build compiles each batch as one unit; a unit in no batch
(a new file, or one whose names meet its neighbours') is compiled alone.

usage: tools/unity_groups.py BUILD_DIR [JOBS] [N]
BUILD_DIR is a build configured with -DQVD_UNITY=OFF (its compile_commands.json gives
each unit's flags). Each candidate batch is checked by parsing it (-fsyntax-only, no
code generated) and rejected on any error or warning; a rejected unit is tried again in
a later batch."""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

bdir = os.path.abspath(sys.argv[1])
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
size = int(sys.argv[3]) if len(sys.argv) > 3 else 8
src_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
tmp = tempfile.mkdtemp(prefix="unity-groups-")

targets = {}  # target -> (flags, [files])
for e in json.load(open(os.path.join(bdir, "compile_commands.json"))):
    m = re.search(r" -o (?:\S*/)?CMakeFiles/([^/]+)\.dir/", e["command"])
    if not m or not e["file"].endswith(".cpp"):
        continue
    t = m.group(1)
    # The library's folders and the suites; the tests' static support and fake libraries
    # stay unit by unit (a program links only the objects of those it uses).
    if not re.match(r"^(qvd_(?!pch|test_pch|test_support$|fakes$)|test_)", t):
        continue
    args = shlex.split(e["command"])
    flags, skip = [], False
    for i, a in enumerate(args[1:], 1):
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        if a.startswith(("-fsanitize", "-O", "-g")) or a == e["file"]:
            continue
        flags.append(a)
    targets.setdefault(t, (args[0], flags, e["directory"], []))[3].append(e["file"])


def check(t, files):
    """None when the files parse together cleanly, else the file to take out."""
    cc, flags, cwd, _ = targets[t]
    path = os.path.join(tmp, f"{t}_{abs(hash(tuple(files)))}.cxx")
    with open(path, "w") as f:
        for s in files:
            f.write(f'#include "{s}"\n')
    p = subprocess.run([cc, *flags, "-Wno-subobject-linkage", "-fsyntax-only", path], cwd=cwd,
                       capture_output=True, text=True)
    os.unlink(path)
    if p.returncode == 0 and "warning:" not in p.stderr:
        return None
    # The first diagnostic's own file, or the batch unit that included it: the later of two
    # units whose names meet.
    first = p.stderr.split(": error:")[0] if ": error:" in p.stderr else p.stderr.split(": warning:")[0]
    named = [s for s in files if s in first]
    return max(named, key=files.index) if named else files[-1]


def group(t):
    pending = sorted(targets[t][3])
    groups = []
    for _ in range(3):  # rounds: units taken out are tried again among themselves
        rest = []
        for i in range(0, len(pending), size):
            batch = pending[i:i + size]
            while len(batch) > 1:
                out = check(t, batch)
                if out is None:
                    break
                batch.remove(out)
                rest.append(out)
            if len(batch) > 1:
                groups.append(batch)
        pending = sorted(rest)
        if len(pending) < 2:
            break
    return t, groups


with ThreadPoolExecutor(jobs) as ex:
    result = sorted(ex.map(group, sorted(targets, key=lambda t: -len(targets[t][3]))))
shutil.rmtree(tmp, ignore_errors=True)

out = [
    "# Written by tools/unity_groups.py: units of a folder that compile as one unit, in",
    "# batches (see qvd_unity in CMakeLists.txt). Paths are relative to the source folder.",
]
for t, groups in result:
    ids = []
    for n, g in enumerate(groups):
        ids.append(str(n))
        rel = " ".join(os.path.relpath(s, src_root) for s in g)
        out.append(f"set(QVD_UG_{t}_{n} {rel})")
    if ids:
        out.append(f"set(QVD_UG_{t} {' '.join(ids)})")
with open(os.path.join(src_root, "cmake", "unity_groups.cmake"), "w") as f:
    f.write("\n".join(out) + "\n")
alone = sum(len(targets[t][3]) - sum(map(len, g)) for t, g in result)
total = sum(len(v[3]) for v in targets.values())
print(f"{total} units: {sum(len(g) for _, g in result)} batches, {alone} alone")
