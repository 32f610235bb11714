#!/bin/sh
# Whether a change leaves the battles' outcomes as they were: the seeded bots battles of
# tests/battle (each in its own process, as BotsBattle runs them) with two builds' test_battle,
# their outcomes compared field by field: the winner, the scores and counts, and the state hash
# (every robot's flags, state, team, position and life, the gauges, the enemies, the vehicles
# and the random generator) and the position hash of every second.
#
#   bench/same_outcome.sh BEFORE_TEST_BATTLE AFTER_TEST_BATTLE [SEEDS]
#
# e.g. bench/same_outcome.sh /tmp/base/build/rel/tests/test_battle build/rel/tests/test_battle.
# The team, control-point and free-for-all battles of 24 places and the co-op battle of 8,
# 60 s each, for each seed (8 9 4242 unless told). Prints one line a battle and exits 1 when
# any differs. AFTER_UNDRAWN=1 runs the second build's battles as a headless program makes its
# frames (no display, the draw pass run: QVD_BATTLE_UNDRAWN=1), to compare them with the first
# build's displayed ones.
before=${1:?usage: $0 BEFORE_TEST_BATTLE AFTER_TEST_BATTLE [SEEDS]}
after=${2:?usage: $0 BEFORE_TEST_BATTLE AFTER_TEST_BATTLE [SEEDS]}
seeds=${3:-8 9 4242}
dir=$(mktemp -d /tmp/same_outcome_XXXXXX)
status=0
for c in "0 60 24 24" "2 60 24 24" "5 60 24 24" "3 60 8 8"; do
    for seed in $seeds; do
        for which in before after; do
            bin=$before
            undrawn=0
            [ $which = after ] && bin=$after && undrawn=${AFTER_UNDRAWN:-0}
            QVD_BATTLE_UNDRAWN=$undrawn QVD_BATTLE_CHILD_OUT=$dir/$which.txt QVD_BATTLE_CHILD_CASE="$c $seed" \
                "$bin" --gtest_filter=BotsBattle.SameSeedSameStatesInTwoProcesses >"$dir/$which.log" 2>&1 &
        done
        wait
        # The first word: decided; then the winner and the frames (see child_run in the test).
        set -- $(head -n 1 "$dir/before.txt")
        summary="winner $2, $3 frames"
        if [ ! -s "$dir/before.txt" ] || ! cmp -s "$dir/before.txt" "$dir/after.txt"; then
            echo "kind/seconds/places/bots $c, seed $seed: DIFFERENT ($summary before; kept in $dir)"
            status=1
            cp "$dir/before.txt" "$dir/before_${seed}_$(echo $c | tr ' ' _).txt"
            cp "$dir/after.txt" "$dir/after_${seed}_$(echo $c | tr ' ' _).txt"
        else
            echo "kind/seconds/places/bots $c, seed $seed: the same ($summary)"
        fi
    done
done
[ $status = 0 ] && rm -rf "$dir"
exit $status
