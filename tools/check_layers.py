#!/usr/bin/env python3
"""Layer check over src/: a lower folder never includes a higher one.

Layers, lowest first:
  0 platform, base   the foundation (the platform layer logs through base);
  1 kulib, input, netform
                     libraries that need only the foundation: the board's
                     hardware-support library, the cabinet input layer and the
                     battle packet forms. The core's start-up and system modes
                     drive them directly, so they sit below it;
  2 core             the application core;
  3 every other folder of src/ (the subsystems, which may include each other:
    attract, arms, customize, effect, model, ...).
A quoted include "<folder>/..." from a file in src/<lower>/ naming a higher
folder is a violation, unless the file is part of the composition root.
Exit status 1 and one line per violation when any is found.
"""
import os
import re
import sys

ORDER = {"platform": 0, "base": 0, "kulib": 1, "input": 1, "netform": 1, "core": 2}
SUBSYSTEM = 3

# The start-up layer knows every subsystem: start-up order, the one wiring place, the
# system and game modes that open the screens, and each subsystem's imports install.
COMPOSITION_ROOT = {"core/app_main.cpp", "core/wiring.cpp"}


def is_startup(rel):
    name = rel.rsplit("/", 1)[-1]
    modes = rel.startswith(("core/sysmode", "core/gamemode")) and rel.endswith(".cpp")
    return rel in COMPOSITION_ROOT or modes or name.endswith("_install.cpp")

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
                if is_startup(rel):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for no, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if layer(target) > layer(folder):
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
