#!/usr/bin/env python3
"""Allocations a frame per thread over a battle's frames, from the allocation counter's file
and the frame benchmark's per-frame lines (FRAME_BENCH_FRAMES: "main render robots").

  alloc_report.py COUNT_FILE FRAMES_FILE [robots] [top]

Frames with at least `robots` robots in (24 unless given) are counted; the render thread's
allocations are also given per render frame (its swaps over the same frames). With stack
samples in the file, the `top` (20) most sampled callers of each busy thread are named
through addr2line, the allocator's own frames left out.
"""
import collections
import subprocess
import sys


def main():
    count_path, frames_path = sys.argv[1], sys.argv[2]
    robots = int(sys.argv[3]) if len(sys.argv) > 3 else 24
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    threads, rows, stacks = {}, [], []
    with open(count_path) as f:
        for line in f:
            p = line.split()
            if p[0] == "T":
                threads[int(p[1])] = (int(p[2]), p[3])
            elif p[0] == "F":
                rows.append([int(x) for x in p[2:]])
            elif p[0] == "S":
                stacks.append((int(p[1]), int(p[2]), p[3:]))
    with open(frames_path) as f:
        counts = [int(line.split()[2]) for line in f if line.strip()]
    if len(counts) != len(rows):
        print(f"frame counts differ: {len(rows)} counted, {len(counts)} in the frame lines", file=sys.stderr)
    n = min(len(counts), len(rows))
    picked = [i for i in range(1, n) if counts[i] >= robots]
    if not picked:
        sys.exit(f"no frame with {robots} robots")
    # The allocations of frame i are those between the ends of frames i-1 and i.
    totals = collections.Counter()
    swaps = 0
    for i in picked:
        swaps += rows[i][0] - rows[i - 1][0]
        for s in range(len(rows[i]) - 1):
            totals[s] += rows[i][s + 1] - rows[i - 1][s + 1]
    print(f"{len(picked)} frames with {robots} robots; {swaps} render frames")
    print(f"{'thread':<20} {'allocs':>10} {'a frame':>10} {'a render frame':>15}")
    for s, (tid, name) in sorted(threads.items()):
        per_render = f"{totals[s] / swaps:.1f}" if swaps else "-"
        print(f"{name + ' ' + str(s):<20} {totals[s]:>10} {totals[s] / len(picked):>10.1f} {per_render:>15}")
    if not stacks:
        return
    names = symbolise({pc for _, _, pcs in stacks for pc in pcs})
    by_thread = collections.defaultdict(collections.Counter)
    exe = {pc for _, _, pcs in stacks for pc in pcs if "+0x" in pc and is_exe(pc.rsplit("+", 1)[0])}
    for slot, count, pcs in stacks:
        # From the program's own first frame: a library's inner frames say little.
        first = next((i for i, pc in enumerate(pcs) if pc in exe), 0)
        lib = pcs[first - 1].rsplit("+", 1)[0].rsplit("/", 1)[-1] + ": " if first > 0 else ""
        chain = [names.get(pc, pc) for pc in pcs[first:]]
        if lib:
            chain[0] = lib + chain[0]
        # Leave out the allocator's frames: operator new and the containers' own growth.
        while len(chain) > 1 and any(k in chain[0] for k in ("operator new", "__gnu_cxx::new_allocator",
                                                             "std::allocator", "_M_realloc_insert", "_M_create")):
            chain.pop(0)
        by_thread[slot][" < ".join(chain[:3])] += count
    for slot, callers in sorted(by_thread.items()):
        total = sum(callers.values())
        print(f"\n{threads.get(slot, (0, '?'))[1]} {slot}: {total} samples")
        for caller, c in callers.most_common(top):
            print(f"  {100.0 * c / total:5.1f}%  {caller}")


def is_exe(path):
    return not path.rsplit("/", 1)[-1].startswith("lib") and ".so" not in path


def symbolise(pcs):
    by_module = collections.defaultdict(list)
    for pc in pcs:
        if "+0x" in pc:
            module, off = pc.rsplit("+", 1)
            by_module[module].append((pc, off))
    names = {}
    for module, items in by_module.items():
        path = module
        try:
            out = subprocess.run(["addr2line", "-f", "-C", "-e", path] + [off for _, off in items],
                                 capture_output=True, text=True, check=False).stdout.split("\n")
        except OSError:
            continue
        for k, (pc, _) in enumerate(items):
            fn = out[2 * k] if 2 * k < len(out) else "??"
            names[pc] = fn if fn != "??" else pc.rsplit("/", 1)[-1]
    return names


if __name__ == "__main__":
    main()
