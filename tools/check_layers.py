#!/usr/bin/env python3
"""Layer check over src/: a lower folder never includes a higher one.

Layers, lowest first: platform, base, core, then every other folder of src/
(the subsystems, which may include each other). A quoted include "<folder>/..."
from a file in src/<lower>/ naming a higher folder is a violation, unless the
file/folder pair is in ALLOWED below (each entry says why it still stands).
Exit status 1 and one line per violation when any is found.
"""
import os
import re
import sys

ORDER = {"platform": 0, "base": 1, "core": 2}
SUBSYSTEM = 3

# The composition root of the program knows every subsystem: start-up order and
# the one wiring place.
COMPOSITION_ROOT = {"core/app_main.cpp", "core/wiring.cpp"}

# Includes that still cross upward, each to be replaced by a seam. Listed by file
# and the higher folder it reaches; a new crossing fails the check.
ALLOWED = {
    # The platform layer logs through the base log and stores board records with
    # the base CRC and byte helpers.
    ("platform/window.cpp", "base"),
    ("platform/board.cpp", "base"),
    ("platform/serial.cpp", "base"),
    # Core's platform start-up, system services and system modes drive the
    # hardware-support library, the input layer, the backup and two packet forms
    # directly, as the original does.
    ("core/platstart.cpp", "input"),
    ("core/platstart.cpp", "kulib"),
    ("core/platstart.h", "kulib"),
    ("core/updsvc.h", "kulib"),
    ("core/updsvc.cpp", "kulib"),
    ("core/syssvc.cpp", "kulib"),
    ("core/sysmode_screens.cpp", "kulib"),
    ("core/sysmode.cpp", "card"),
    ("core/sysmode.cpp", "input"),
    ("core/inputbanks.cpp", "input"),
    ("core/gameforms.cpp", "netform"),
    ("core/setupnet.cpp", "netform"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/')


def layer(folder):
    return ORDER.get(folder, SUBSYSTEM)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    bad = []
    for folder in sorted(os.listdir(src)):
        top = os.path.join(src, folder)
        if not os.path.isdir(top) or layer(folder) == SUBSYSTEM:
            continue
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c", ".hpp")):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, src).replace(os.sep, "/")
                if rel in COMPOSITION_ROOT:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for no, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if layer(target) > layer(folder) and (rel, target) not in ALLOWED:
                            bad.append(f"src/{rel}:{no}: {folder} includes {target}/ (a higher layer)")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} layer violation(s)")
        return 1
    print("layers ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
