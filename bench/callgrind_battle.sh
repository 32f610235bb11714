#!/bin/sh
# Instructions and cache misses a frame of the headless 24-place battle, counted by callgrind
# (stable on a shared machine, unlike the time): frame_bench runs the battle without a window,
# unpaced; the counting runs only over the frames with every place's robot in (from the
# program's log line "frame stats: frame F, 24 robots" to the count's fall at the battle's
# end), with a fixed simulated cache (D1 48 KiB, LL 2 MiB 16-way: a busy machine's share of
# its last-level cache, not the whole of it, so the misses are those of the frame's own
# data and not only first touches).
#
#   bench/callgrind_battle.sh BUILD_DIR [SECONDS] [OUT]
#
# BUILD_DIR is a release build with QVD_BENCH on (its bench/frame_bench and qvd); SECONDS the
# battle's length (60: about 900 frames with all 24 robots in, about 8 minutes under callgrind);
# OUT the prefix of the kept files (OUT.cg, the profile; OUT.log, the program's log). Prints the
# frames counted and, a frame: all instructions (every thread), the main loop's
# (`frame_step`), the last-level data and instruction misses, and the main tasks' shares.
# Two builds side by side: run it twice at once, each under `taskset -c N` on its own core.
set -e
if [ "$1" = "--wrap" ]; then
    # Run by frame_bench before the program (FRAME_BENCH_WRAP): instrumentation off until the
    # log tells every robot is in, off again when the count falls.
    shift
    log=$(dirname "$QVD_FRAME_STATS")/log.txt
    valgrind --tool=callgrind --instr-atstart=no --cache-sim=yes --D1=49152,12,64 --LL=2097152,16,64 \
        --callgrind-out-file="$CG_OUT" "$@" &
    vp=$!
    on=0
    while kill -0 $vp 2>/dev/null; do
        sleep 0.2
        n=$(grep "^frame stats: frame" "$log" 2>/dev/null | tail -n 1 | sed -n 's/.*, \([0-9]*\) robots$/\1/p')
        [ -n "$n" ] || continue
        if [ $on = 0 ] && [ "$n" -ge 24 ]; then
            callgrind_control -i on $vp >/dev/null && on=1
        elif [ $on = 1 ] && [ "$n" -lt 24 ]; then
            callgrind_control -i off $vp >/dev/null && on=2
        fi
    done
    wait $vp
    exit $?
fi

build=${1:?usage: $0 BUILD_DIR [SECONDS] [OUT]}
seconds=${2:-60}
out=${3:-/tmp/callgrind_battle_$$}
build=$(cd "$build" && pwd)
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
CG_OUT=$out.cg FRAME_BENCH_LOG=$out.log FRAME_BENCH_WRAP="$self --wrap" \
    "$build/bench/frame_bench" headless 0 "$seconds" 1 >"$out.bench" 2>&1 || true
[ -s "$out.cg" ] || { echo "no profile (see $out.bench and $out.log)" >&2; exit 1; }

tree=$(callgrind_annotate --tree=both "$out.cg" 2>/dev/null)
# The shares' "(n %)" left off, so that the columns are Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw.
flat=$(callgrind_annotate --inclusive=yes "$out.cg" 2>/dev/null | sed 's/([^)]*%)//g')
# One call of log_frame_step a frame.
frames=$(echo "$tree" | grep -o 'log_frame_step() ([0-9,]*x)' | head -n 1 | tr -dc '0-9')
[ -n "$frames" ] && [ "$frames" -gt 0 ] || { echo "no frames counted" >&2; exit 1; }
echo "$flat" | awk -v f="$frames" -v out="$out" '
    function num(s) { gsub(",", "", s); return s + 0 }
    /PROGRAM TOTALS/ && !t { t = 1; ir = num($1); ilm = num($7); dlr = num($8); dlw = num($9) }
    /\?\?\?:frame_step\(\) \[/ && !m { m = 1; main = num($1) }
    END {
        printf "%s: %d frames with 24 robots in\n", out, f
        printf "a frame: instructions %.3f M (main loop %.3f M); LL data misses %.1f k (read %.1f k, write %.1f k); LL instruction misses %.1f k\n",
            ir / f / 1e6, main / f / 1e6, (dlr + dlw) / f / 1e3, dlr / f / 1e3, dlw / f / 1e3, ilm / f / 1e3
    }'
# The bots' decisions a frame: as many as the frame's ticks (3 under callgrind's slow frames,
# 2 in a run at its own speed), so the manager's figure a frame scales with them.
decisions=$(echo "$tree" | grep -o 'bot_work_decide(BotWork\*) ([0-9,]*x)' | head -n 1 | sed 's/.*(\([0-9,]*\)x)/\1/' | tr -dc '0-9')
[ -n "$decisions" ] && awk -v d="$decisions" -v f="$frames" 'BEGIN { printf "  bot decisions a frame %.2f\n", d / f }'
# The largest self costs a frame: where the instructions are spent, whoever calls them.
echo "  largest self costs a frame (instructions; LL data misses):"
callgrind_annotate "$out.cg" 2>/dev/null | sed 's/([^)]*%)//g' | awk -v f="$frames" -v n="${SELF_ROWS:-12}" '
    function num(s) { gsub(",", "", s); return s + 0 }
    NF >= 10 && $1 ~ /^[0-9,]+$/ && !/PROGRAM TOTALS/ && shown < n {
        name = $10
        for (i = 11; i <= NF; ++i) name = name " " $i
        sub(/^[?]+:/, "", name)
        sub(/ [[][^]]*[]]$/, "", name)
        printf "    %7.1f k  %6.2f k  %s\n", num($1) / f / 1e3, (num($8) + num($9)) / f / 1e3, substr(name, 1, 90)
        shown++
    }'
# The per-robot pipelines and the other main tasks, inclusive, a frame.
for fn in 'player_task_update(void\*)' 'robctrl_run(RobCtrl&)' 'rob_model_task_open()::{lambda(void\*)#2}' \
          'bot_manager_update()' 'arms_task_update(void\*)' 'oso_task_update()' 'rob_act_update(unsigned int)' \
          'rob_body_update(int, int)' 'rob_model_probe_ground(RobModel\*)'; do
    echo "$flat" | grep -F -m 1 "$(echo "$fn" | sed 's/\\//g')" | awk -v f="$frames" -v n="$fn" '
        function num(s) { gsub(",", "", s); return s + 0 }
        { printf "  %-46s %8.1f k instr, LL data misses %6.2f k\n", n, num($1) / f / 1e3, (num($8) + num($9)) / f / 1e3 }' |
        sed 's/\\//g'
done
