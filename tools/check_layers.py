#!/usr/bin/env python3
"""Layer check over src/: a folder never includes a folder of a higher layer.

The map is docs/architecture.md's. Folders of one layer may include each other; a file of
the start-up layer (the module table, the system and game modes, the start-up check, every
<sub>_install.cpp) may include anything. Every file of src/ is checked.

An include that breaks the map is a violation unless tools/layer_exceptions.txt names it
("<file> <folder>  # reason"); an exception that no longer occurs is reported too, so the
list only shrinks. A cycle between folders of different layers is reported as well (it
cannot form while the map holds; the check guards the map itself).

Exit status 1 and one line per violation when any is found; --report prints the included
folders per layer pair and the exceptions still in use.
"""
import os
import re
import sys

LAYERS = [
    ("foundation", ["platform", "base"]),
    ("libraries", ["kulib", "input", "netform", "titleproto", "titlecmd"]),
    ("application core", ["core"]),
    ("services", ["card", "sound"]),
    ("engine", ["render", "ui2d", "model", "stage"]),
    ("transport", ["gamenet", "netservice", "venue"]),
    ("battle", ["player", "movectrl", "arms", "field", "objective", "effect", "enemy", "bot", "score",
                "gamesrv", "hud"]),
    ("front end", ["screens", "result", "attract", "customize", "testmenu"]),
]
START_UP = len(LAYERS)
LEVEL = {folder: i for i, (_, folders) in enumerate(LAYERS) for folder in folders}
START_UP_FILES = {"main.cpp", "core/app_main.cpp", "core/startup.cpp", "core/gamemode.cpp", "core/app_imports.cpp", "core/startcheck.cpp"}
START_UP_PATTERNS = [re.compile(r"^core/sysmode[a-z_]*\.cpp$"), re.compile(r"^core/gamemode[a-z_]*\.cpp$"), re.compile(r"^[a-z0-9_]+/[a-z0-9_]+_install\.cpp$")]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/')


def file_level(rel):
    if rel.startswith("app/"):
        return START_UP
    if rel in START_UP_FILES or any(p.match(rel) for p in START_UP_PATTERNS):
        return START_UP
    return LEVEL.get(rel.split("/")[0])


def read_exceptions(path):
    out = {}
    if not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f, 1):
            body = line.split("#", 1)[0].split()
            if not body:
                continue
            if len(body) != 2 or "#" not in line:
                print(f"{path}:{no}: an exception is '<file> <folder>  # reason'")
                out[("?", str(no))] = no
                continue
            out[(body[0], body[1])] = no
    return out


def strongly_connected(graph):
    index, low, stack, on, comps, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            comps.append(comp)

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return comps


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    report = "--report" in sys.argv
    here = os.path.dirname(os.path.abspath(__file__))
    src = args[0] if args else os.path.join(here, "..", "src")
    exceptions = read_exceptions(os.path.join(here, "layer_exceptions.txt"))
    bad, used, graph, pairs = [], set(), {}, {}
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c", ".hpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            folder = rel.split("/")[0] if "/" in rel else None
            level = file_level(rel)
            if level is None:
                if folder is not None:
                    bad.append(f"src/{rel}: folder {folder}/ is in no layer of the map")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for no, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) == folder:
                        continue
                    target = m.group(1)
                    if target not in LEVEL:
                        continue
                    key = (f"src/{rel}", target)
                    if key in exceptions:
                        used.add(key)
                    elif level != START_UP and folder is not None:
                        graph.setdefault(folder, set()).add(target)
                    if LEVEL[target] <= level:
                        continue
                    pairs[(folder, target)] = pairs.get((folder, target), 0) + 1
                    if key in used:
                        continue
                    bad.append(f"src/{rel}:{no}: {folder} ({LAYERS[level][0]}) includes {target}/ ({LAYERS[LEVEL[target]][0]})")
    for key, no in sorted(exceptions.items(), key=lambda kv: kv[1]):
        if key not in used:
            bad.append(f"tools/layer_exceptions.txt:{no}: {key[0]} no longer includes {key[1]}/: remove the exception")
    for comp in strongly_connected(graph):
        if len({LEVEL[f] for f in comp}) > 1:
            bad.append("folders of different layers include each other: " + ", ".join(sorted(comp)))
    if report:
        for (a, b), n in sorted(pairs.items()):
            print(f"{a} -> {b}: {n}")
        print(f"{len(used)} exceptions in use")
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
