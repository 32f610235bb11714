#!/bin/sh
# The drawn battle frame's CPU split by thread and by whose code runs in it: the main
# thread, the render thread in our code, the render thread inside Mesa (state validation,
# vertex shading, binning), Mesa's rasteriser threads (the fill) and the rest.
#
#   bench/render_split.sh BUILD_DIR [SECONDS] [OUT]
#
# Runs `frame_bench battle 0 SECONDS 1` of BUILD_DIR (FRAME_BENCH_PROGRAM in the
# environment runs another program copy) with the drawn run under `perf record` (the
# cpu-clock of user code, a sample each 250 us of a thread's CPU, stamped on
# CLOCK_MONOTONIC), and cuts the profile to the frames with every robot in, as frame_bench
# prints them. Sampling counts CPU time, so the shares hold better than times on a busy
# machine; run it under taskset (e.g. `taskset -c 12,13`) and say the load average.
# Prints ms a battle frame per thread and code kind, then the render thread's largest
# symbols. OUT (default /tmp/render_split.PID) keeps frame_bench's output (OUT.txt), the
# profile (OUT.data) and the tables (OUT.split).
set -eu
BUILD=${1:?usage: render_split.sh BUILD_DIR [SECONDS] [OUT]}
SECONDS_=${2:-40}
OUT=${3:-/tmp/render_split.$$}
BENCH="$BUILD/bench/frame_bench"
[ -x "$BENCH" ] || { echo "no $BENCH" >&2; exit 1; }
command -v perf >/dev/null || { echo "perf is not installed" >&2; exit 1; }

# Only the drawn run (frame_bench sets QVD_DRAW_ALWAYS for it) is profiled.
cat > "$OUT.wrap" <<EOF
#!/bin/sh
if [ -n "\${QVD_DRAW_ALWAYS:-}" ]; then
    exec perf record -q -k mono -e cpu-clock:u -c 250000 -o "$OUT.data" "\$@"
fi
exec "\$@"
EOF
chmod +x "$OUT.wrap"
rm -f "$OUT.data"
FRAME_BENCH_WRAP="$OUT.wrap" "$BENCH" battle 0 "$SECONDS_" 1 > "$OUT.txt" 2>&1 || {
    cat "$OUT.txt" >&2
    exit 1
}
cat "$OUT.txt"
FRAMES=$(sed -n 's/^drawn: CPU ms a battle frame by thread over \([0-9]*\) frames.*/\1/p' "$OUT.txt")
STRETCHES=$(sed -n 's/^drawn: battle stretches (CLOCK_MONOTONIC s)://p' "$OUT.txt")
[ -n "$FRAMES" ] && [ -n "$STRETCHES" ] || { echo "no battle frames with every robot in" >&2; exit 1; }

# period (ns) | tid:comm | dso, one line per thread and library, summed over the stretches.
: > "$OUT.rows"
for s in $STRETCHES; do
    perf report -i "$OUT.data" --stdio -q --time "$s" --sort pid,dso -F period,pid,dso -t '|' 2>/dev/null >> "$OUT.rows"
done
# The main thread is the process's first thread: the smallest id.
awk -F'|' -v frames="$FRAMES" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
{
    period = trim($1) + 0; who = trim($2); dso = trim($3)
    if (who == "" || period == 0) next
    split(who, p, ":"); tid = p[1] + 0; comm = substr(who, length(p[1]) + 2)
    if (main == 0 || tid < main) main = tid
    rows[++n_rows] = tid "|" comm "|" dso "|" period
}
END {
    for (i = 1; i <= n_rows; ++i) {
        split(rows[i], f, "|"); tid = f[1] + 0; comm = f[2]; dso = f[3]; period = f[4] + 0
        if (tid == main) t = "main"
        else if (comm == "render") t = "render"
        else if (comm ~ /^llvmpipe/) t = "rasteriser"
        else t = "other"
        if (dso ~ /^qvd/) k = "ours"
        else if (dso ~ /swrast|gallium|JIT|LLVM|glapi|GLdispatch|GLX|EGL|OpenGL|libGL|dri/) k = "Mesa"
        else if (dso ~ /^(libc|libm|libstdc|libgcc|ld-linux|\[vdso\])/) k = "system"
        else k = "libs"
        ms[t "," k] += period; ms[t ",all"] += period; all += period
    }
    n = split("main render rasteriser other", ts, " ")
    m = split("ours Mesa system libs all", ks, " ")
    printf "%-12s", "ms a frame"
    for (j = 1; j <= m; ++j) printf " %8s", ks[j]
    printf "\n"
    for (i = 1; i <= n; ++i) {
        printf "%-12s", ts[i]
        for (j = 1; j <= m; ++j) printf " %8.2f", ms[ts[i] "," ks[j]] / 1e6 / frames
        printf "\n"
    }
    printf "%-12s %8s %8s %8s %8s %8.2f   (%d battle frames)\n", "all", "", "", "", "", all / 1e6 / frames, frames
}' "$OUT.rows" | tee "$OUT.split"

# The render thread's largest symbols, our code and the libraries apart.
echo "render thread, largest symbols (share of its samples):"
perf report -i "$OUT.data" --stdio -q --time "$(echo "$STRETCHES" | awk '{print $1}')" --comms render --sort dso,sym \
    2>/dev/null | grep -v '^$' | head -40 | tee -a "$OUT.split"
