#!/usr/bin/env bash
# Builds the benchmarks (release, build/bench) and runs every Google Benchmark program
# with repetitions, ours and the references interleaved in the same run, then prints one
# table: every pair's medians and ratio (ours / reference, above 1 = ours slower), and
# the median of every benchmark without a reference.
# Usage: bench/run_all.sh [repetitions] [program-name-regex]
#   BENCH_BUILD=<dir> to use another build directory, BENCH_NO_BUILD=1 to skip the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
reps="${1:-5}"
only="${2:-.}"
build="${BENCH_BUILD:-$here/build/bench}"
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVD_TESTS=OFF -DQVD_BENCH=ON >/dev/null
  cmake --build "$build" -j "${BENCH_JOBS:-4}" >/dev/null
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# The Google Benchmark programs; frame_bench and the game-network comparisons print
# their own figures and are run on their own.
for src in "$here"/bench/*.cpp; do
  name="$(basename "$src" .cpp)"
  case "$name" in frame_bench|gamenet_bench_*) continue ;; esac
  [[ "$name" =~ $only ]] || continue
  [ -x "$build/bench/$name" ] || { echo "missing $build/bench/$name" >&2; continue; }
  echo "running $name" >&2
  (cd "$build" && "$build/bench/$name" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_color=false --benchmark_out="$out/$name.json" --benchmark_out_format=json \
    >"$out/$name.txt" 2>"$out/$name.err") || echo "$name failed (see its output below)" >&2
done
python3 - "$out" <<'EOF'
import json, os, re, sys
out = sys.argv[1]
rows, paired = [], set()
ratio_re = re.compile(r'^ratio (\S+) / (\S+) = (\S+)(?: \(([\d.]+) ns / ([\d.]+) ns\))?(?: \((.*)\))?$')
for f in sorted(os.listdir(out)):
    if not f.endswith('.txt'):
        continue
    prog = f[:-4]
    for line in open(os.path.join(out, f)):
        m = ratio_re.match(re.sub(r'\x1b\[[0-9;]*m', '', line).strip())
        if not m:
            continue
        ours, ref, r, a, b, why = m.groups()
        paired.update({(prog, ours), (prog, ref)})
        if a:
            rows.append((prog, ours, float(a), ref, float(b), r))
        else:
            rows.append((prog, ours, None, ref, None, 'none: ' + (why or '')))
    j = os.path.join(out, prog + '.json')
    if os.path.exists(j):
        try:
            data = json.load(open(j))
        except ValueError:
            data = {'benchmarks': []}
        unit = {'ns': 1, 'us': 1e3, 'ms': 1e6, 's': 1e9}
        for bm in data.get('benchmarks', []):
            if bm.get('aggregate_name') != 'median' or (prog, bm['run_name']) in paired:
                continue
            rows.append((prog, bm['run_name'], bm['cpu_time'] * unit.get(bm.get('time_unit', 'ns'), 1), '', None, ''))
    err = os.path.join(out, prog + '.err')
    if os.path.exists(err) and os.path.getsize(err):
        sys.stderr.write(f'--- {prog} stderr ---\n' + open(err).read()[-2000:])

def t(ns):
    if ns is None: return ''
    for u, s in (('s', 1e9), ('ms', 1e6), ('us', 1e3)):
        if ns >= s: return f'{ns / s:.3g} {u}'
    return f'{ns:.3g} ns'
print(f"| {'program':<16} | {'benchmark':<44} | {'median':>10} | {'reference':<36} | {'median':>10} | ratio |")
print(f"|{'-'*18}|{'-'*46}|{'-'*12}|{'-'*38}|{'-'*12}|-------|")
for prog, a, ta, b, tb, r in rows:
    print(f'| {prog:<16} | {a:<44} | {t(ta):>10} | {b:<36} | {t(tb):>10} | {r} |')
EOF
