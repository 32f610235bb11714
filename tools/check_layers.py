#!/usr/bin/env python3
"""Layer check over src/: a folder never includes a folder of a higher layer.

The map is docs/architecture.md's. Folders of one layer may include each other; src/app/
(start-up: main, the module table, every install and the adapters that join two
subsystems) is the top layer, and no other folder includes it. Every file of src/ is
checked, the start-up layer's too.

An include that breaks the map is a violation unless tools/layer_exceptions.txt names it
("<file> <folder>  # reason"); an exception that no longer occurs is reported too, so the
list only shrinks. The folder graph the check looks for cycles in has every include in it,
the exceptions' too: a cycle between folders of different layers can only run through
exceptions, and the exceptions file gives the number of folders such cycles may join
("cycle <n>"); the check fails when they join more, and asks for the figure to be lowered
when they join fewer. The cycles between folders of one layer are counted the same way
("folder-cycles <n>": the groups of folders that include each other round a cycle), so a new
one fails the check and a cut one asks for the figure to come down.

Exit status 1 and one line per violation when any is found; --report prints the included
folders per layer pair, the exceptions in use and the cycles (for a group of one layer's
folders in a cycle, the includes of each edge and of the lighter way of each pair that
includes both ways); --figures prints the figures
the layering is measured by.
"""
import os
import re
import sys

LAYERS = [
    ("foundation", ["platform", "base"]),
    ("libraries", ["kulib", "input", "netform", "titleproto", "titlecmd"]),
    ("application core", ["core"]),
    ("services", ["card", "sound"]),
    ("renderer", ["render"]),
    ("engine", ["ui2d", "model", "stage"]),
    ("transport", ["gamenet", "netservice", "venue"]),
    ("battle", ["player", "movectrl", "arms", "field", "objective", "effect", "enemy", "bot", "score",
                "gamesrv", "hud", "stgobj", "cmac"]),
    ("battle set-up", ["battle"]),
    ("front end", ["modes", "screens", "result", "attract", "customize", "testmenu"]),
    ("start-up", ["app"]),
]
LEVEL = {folder: i for i, (_, folders) in enumerate(LAYERS) for folder in folders}
LAYER_OF = {name: i for i, (name, _) in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/')


def file_level(rel):
    return LEVEL.get(rel.split("/")[0])


def node_level(node):
    return LEVEL[node]


def read_exceptions(path):
    out, cycle, groups = {}, None, None
    if not os.path.exists(path):
        return out, cycle, groups
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f, 1):
            body = line.split("#", 1)[0].split()
            if not body:
                continue
            if len(body) != 2 or "#" not in line:
                print(f"{path}:{no}: an exception is '<file> <folder>  # reason'")
                out[("?", str(no))] = no
                continue
            if body[0] == "cycle" and body[1].isdigit():
                cycle = (int(body[1]), no)
                continue
            if body[0] == "folder-cycles" and body[1].isdigit():
                groups = (int(body[1]), no)
                continue
            out[(body[0], body[1])] = no
    return out, cycle, groups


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


def scan(src, exceptions):
    """Violations, exceptions in use, the folder graph, per-pair upward counts, files, and the
    includes behind each edge of the graph."""
    bad, used, graph, pairs, files, edges = [], set(), {}, {}, [], {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".c", ".hpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            files.append(rel)
            if "/" not in rel:
                bad.append(f"src/{rel}: a file outside every folder (start-up files are in src/app/)")
                continue
            folder = rel.split("/")[0]
            level = file_level(rel)
            if level is None:
                bad.append(f"src/{rel}: folder {folder}/ is in no layer of the map")
                continue
            node = folder
            with open(path, encoding="utf-8", errors="replace") as f:
                for no, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) == folder:
                        continue
                    target = m.group(1)
                    if target not in LEVEL:
                        continue
                    key = (f"src/{rel}", target)
                    graph.setdefault(node, set()).add(target)
                    edges.setdefault((node, target), []).append(f"{rel}:{no} {line.split(chr(34))[1]}")
                    if LEVEL[target] <= level:
                        continue
                    pairs[(node, target)] = pairs.get((node, target), 0) + 1
                    if key in exceptions:
                        used.add(key)
                        continue
                    bad.append(f"src/{rel}:{no}: {folder} ({LAYERS[level][0]}) includes {target}/ "
                               f"({LAYERS[LEVEL[target]][0]})")
    return bad, used, graph, pairs, files, edges


def cycle_report(graph, edges):
    """The groups of folders that include each other round a cycle: the include count of each
    edge inside a group, and for each pair that includes both ways the includes of the
    lighter way (the cheaper cut)."""
    for group in sorted(sorted(c) for c in strongly_connected(graph) if len(c) > 1):
        print(f"folder cycle: {len(group)} folders: {', '.join(group)}")
        inside = [(a, b) for a in group for b in group if a != b and (a, b) in edges]
        for a, b in inside:
            print(f"  {a} -> {b}: {len(edges[(a, b)])}")
        for a, b in inside:
            if a < b and (b, a) in edges:
                light = (a, b) if len(edges[(a, b)]) <= len(edges[(b, a)]) else (b, a)
                print(f"  {a} <-> {b}: the lighter way {light[0]} -> {light[1]}:")
                for e in edges[light]:
                    print(f"    {e}")


def cross_layer_cycles(graph):
    return [sorted(c) for c in strongly_connected(graph) if len({node_level(n) for n in c}) > 1]


def figures(src, here, exceptions, graph):
    """The figures the layering is measured by (docs/decisions/build.md)."""
    cycles = [c for c in strongly_connected(graph) if len(c) > 1]
    mutual = sorted({tuple(sorted((a, b))) for a in graph for b in graph[a] if a in graph.get(b, ())})
    across = [p for p in mutual if node_level(p[0]) != node_level(p[1])]
    # Start-up outside src/app: the module table, the spine, the imports check and the installs.
    startup = re.compile(r"^(main\.cpp|core/(startup|app_main|app_imports)\.(cpp|h)|[a-z0-9_]+/[a-z0-9_]+_install\.cpp)$")
    outside = []
    for root, _, names in os.walk(src):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            if not rel.startswith("app/") and startup.match(rel):
                outside.append(rel)
    lines = sum(sum(1 for _ in open(os.path.join(src, r), encoding="utf-8", errors="replace")) for r in outside)
    print(f"layer exceptions: {len(exceptions)}")
    print(f"start-up files outside src/app: {len(outside)} ({lines} lines)")
    print(f"cycles between folders: {len(cycles)} ("
          + "; ".join(f"{len(c)} folders: {', '.join(sorted(c))}" for c in sorted(cycles, key=len)) + "); across layers: "
          + "; ".join(f"{len(c)} folders ({', '.join(c)})" for c in cross_layer_cycles(graph)))
    print(f"folder pairs that include each other: {len(mutual)}, of different layers: {len(across)}")
    print("imports entries whose function reaches a higher layer (by table): " + imports_reaching_up(src))


def imports_reaching_up(src):
    """Counts the rows of the installs whose real function, or an adapter's calls (two levels),
    are declared only in folders above the table's own."""
    decl = {}
    for root, _, names in os.walk(src):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            if not name.endswith(".h") or "/" not in rel or rel.startswith("app/"):
                continue
            text = open(os.path.join(src, rel), encoding="utf-8", errors="replace").read()
            # Declarations only: a name a comment mentions is not declared there.
            text = re.sub(r"/\*.*?\*/", "", re.sub(r"//[^\n]*", "", text), flags=re.S)
            for m in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text):
                decl.setdefault(m.group(1), set()).add(rel.split("/")[0])

    def calls_of(text, fn):
        m = re.search(r"^[^\n;{}]*\b" + re.escape(fn) + r"\s*\([^;{]*\)\s*(const\s*)?\{", text, re.M)
        if not m:
            return None
        i, depth = m.end(), 1
        while i < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        return re.findall(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text[m.end():i])

    total, up, per = 0, 0, {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith("_install.cpp"):
                continue
            text = open(os.path.join(root, name), encoding="utf-8", errors="replace").read()
            tables = [(m.start(), m.group(1)) for m in re.finditer(r"r\.table\(\"[^\"]*\",\s*([a-z0-9_]+)\(\)", text)]
            for m in re.finditer(r"r\.(?:neutral_)?row\(\"[^\"]+\",\s*[^,]+,\s*([A-Za-z0-9_:]+)", text):
                table = [t for p, t in tables if p < m.start()]
                owners = [d for d in decl.get(table[-1], ()) if d in LEVEL] if table else []
                if not owners:
                    continue
                own = min(LEVEL[d] for d in owners)
                total += 1
                todo, seen, reach = [m.group(1).split("::")[-1]], set(), set()
                for _ in range(3):
                    nxt = []
                    for fn in todo:
                        if fn in seen:
                            continue
                        seen.add(fn)
                        calls = calls_of(text, fn)
                        if calls is not None:
                            nxt += calls
                            continue
                        ds = {d for d in decl.get(fn, ()) if d in LEVEL}
                        if ds and min(LEVEL[d] for d in ds) > own:
                            reach |= ds
                    todo = nxt
                if reach:
                    up += 1
                    per[table[-1]] = per.get(table[-1], 0) + 1
    return f"{up} of {total} rows (" + ", ".join(f"{k} {v}" for k, v in sorted(per.items(), key=lambda kv: -kv[1])) + ")"


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    here = os.path.dirname(os.path.abspath(__file__))
    src = args[0] if args else os.path.join(here, "..", "src")
    exceptions, cycle, folder_cycles = read_exceptions(os.path.join(here, "layer_exceptions.txt"))
    bad, used, graph, pairs, _, edges = scan(src, exceptions)
    for key, no in sorted(exceptions.items(), key=lambda kv: kv[1]):
        if key not in used:
            bad.append(f"tools/layer_exceptions.txt:{no}: {key[0]} no longer includes {key[1]}/: remove the exception")
    for node, targets in graph.items():
        if "app" in targets and node_level(node) != LEVEL["app"]:
            bad.append(f"{node} includes app/: no folder includes the start-up layer")
    cycles = cross_layer_cycles(graph)
    joined = sum(len(c) for c in cycles)
    allowed, no = cycle if cycle else (0, 0)
    if joined > allowed:
        bad.append("folders of different layers include each other (through the exceptions' includes or "
                   f"a new one), {joined} folders where {allowed} are allowed: " + "; ".join(", ".join(c) for c in cycles))
    elif joined < allowed:
        bad.append(f"tools/layer_exceptions.txt:{no}: cycles across layers join {joined} folders now: lower the figure")
    groups = [sorted(c) for c in strongly_connected(graph) if len(c) > 1]
    if folder_cycles:
        allowed, no = folder_cycles
        if len(groups) > allowed:
            bad.append(f"{len(groups)} groups of folders include each other round a cycle where {allowed} are allowed "
                       "(a new one: cut it): " + "; ".join(", ".join(c) for c in groups))
        elif len(groups) < allowed:
            bad.append(f"tools/layer_exceptions.txt:{no}: {len(groups)} groups of folders in cycles now: lower the figure")
    if "--report" in sys.argv:
        for (a, b), n in sorted(pairs.items()):
            print(f"{a} -> {b}: {n}")
        print(f"{len(used)} exceptions in use")
        for c in cycles:
            print(f"cycle across layers: {len(c)} folders: {', '.join(c)}")
        cycle_report(graph, edges)
    if "--figures" in sys.argv:
        figures(src, here, exceptions, graph)
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
