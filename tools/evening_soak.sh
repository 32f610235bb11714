#!/usr/bin/env bash
# An evening of credits. First the evening proper (Evening.SoakCardCreditsInTurnUnderFaults):
# three card cabinets kept running play in-shop credits in turn while faults come on a
# schedule (5 % datagram loss between the cabinets through tools/udpimpair, the title server
# stopped for two minutes, the matching server restarted, a guest and the host killed
# mid-battle and started again); after every credit it decodes each card (cardrd --dump and
# --diff) and the title server's records and checks them against the credit, samples each
# cabinet's resident size, and prints a table per credit and per fault. Then the end-to-end
# credits of the other kinds (solo, co-operative, event) and the other faults (host killed in
# the countdown, the matching server gone, a kill while the card is written), each its test.
# ROUNDS rounds of all that, then a summary table per credit and per fault: how often it
# passed and its minutes. A run that fails keeps its folder (QVD_KEEP_E2E) and its output in
# OUT/<credit>-<round>.txt.
#
#     tools/evening_soak.sh [BUILD_DIR] [ROUNDS] [OUT_DIR] [CREDITS]
#
# BUILD_DIR defaults to build/test (its test_e2e and the stand-ins); one round takes about an
# hour on a loaded machine. CREDITS (or QVD_EVENING_CREDITS) makes the evening proper that many
# credits long (default 6, one per fault of its schedule; 24 is four rounds of the schedule);
# QVD_EVENING_FAULTS=loss,title,matching,guest,host,none gives it another schedule;
# QVD_EVENING_ONLY=REGEX runs the credits whose name matches.
# Under ctest (label soak) it runs only when asked: QVD_EVENING=1 (77: skipped); a short
# evening is e.g. QVD_EVENING=1 QVD_EVENING_CREDITS=3 QVD_EVENING_FAULTS=loss,guest,host
# QVD_EVENING_ONLY='^evening of card credits' ctest -L soak -R evening_soak.
set -uo pipefail
if [ -n "${QVD_EVENING_CTEST:-}" ] && [ -z "${QVD_EVENING:-}" ]; then
    echo "evening: an hour's run: set QVD_EVENING=1 (ctest -L soak -R evening_soak)"
    exit 77
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/test}" && pwd)"
rounds="${2:-1}"
out="${3:-$(mktemp -d /tmp/qvd-evening-XXXXXX)}"
if [ -n "${4:-}" ]; then export QVD_EVENING_CREDITS="$4"; fi
mkdir -p "$out"
e2e="$build/tests/test_e2e"
[ -x "$e2e" ] || { echo "evening: no $e2e (build the tests first)" >&2; exit 2; }

# credit kind | fault | the test
credits=(
    "evening of card credits|${QVD_EVENING_FAULTS:-loss, title away, matching restarted, kills}|Evening.SoakCardCreditsInTurnUnderFaults"
    "solo card credit|none|CardFlow.SoakACardCreditPlaysASoloBattleAndItsResultIsWrittenOntoTheCard"
    "in-shop, three cards|none|Cabinets.SoakThreeCardCreditsPlayOneInShopBattleAndEachCardIsWritten"
    "in-shop|guest killed mid-battle|Cabinets.SoakAGuestKilledMidBattleLeavesTheOthersToEndCleanly"
    "co-operative raid|none|CoopCredit.SoakTheRaidRunOutOnItsClockIsWonWithoutTheBossDefeated"
    "in-shop|host killed in the countdown|Cabinets.SoakTheHostKilledInTheCountdownLeavesTheGuestsTheirBots"
    "event battle|none|EventCredit.SoakAnEventBattleFromTheModeSelectShowsItsResultsPage"
    "in-shop|host killed mid-battle|Cabinets.SoakTheHostKilledMidBattleLeavesTheGuestsToEndCleanly"
    "cardless in-shop|matching server gone in the match|Cabinets.SoakTheMatchingServerGoneDuringTheMatchSendsTheCreditBackToTheModeSelect"
    "card credit|killed while the card is written|CardKill.SoakAKillDuringTheCardOrBackupWriteLeavesEachRecordWholeAndTheRestartRuns"
)

declare -A passed runs seconds
order=()
for ((r = 1; r <= rounds; ++r)); do
    for c in "${credits[@]}"; do
        IFS='|' read -r kind fault test <<<"$c"
        if [ -n "${QVD_EVENING_ONLY:-}" ] && ! [[ "$kind $fault $test" =~ $QVD_EVENING_ONLY ]]; then continue; fi
        key="$kind|$fault"
        [ -n "${runs[$key]:-}" ] || { order+=("$key"); runs[$key]=0; passed[$key]=0; seconds[$key]=0; }
        log="$out/${test//[^A-Za-z0-9]/_}-$r.txt"
        start=$(date +%s)
        echo "evening: round $r: $kind ($fault) ..."
        if (cd "$build/tests" && QVD_EVENING=1 QVD_SOAK=1 QVD_KEEP_E2E=1 timeout 5400 "$e2e" --gtest_filter="$test" >"$log" 2>&1) &&
            grep -q "\[  PASSED  \] 1 test" "$log"; then
            passed[$key]=$((passed[$key] + 1))
            verdict=passed
        else
            verdict="FAILED (see $log)"
        fi
        took=$(($(date +%s) - start))
        runs[$key]=$((runs[$key] + 1))
        seconds[$key]=$((seconds[$key] + took))
        echo "evening: round $r: $kind ($fault): $verdict in $took s"
        # The evening proper's own tables, credit by credit and fault by fault.
        if [[ "$test" == Evening.* ]]; then
            grep -E '^(\||evening: (per|credit [0-9]+: .* in [0-9]+ s|[0-9]+ credits))' "$log"
        fi
    done
done

echo
printf '%-28s | %-46s | %6s | %8s\n' "credit" "fault" "passed" "minutes"
printf '%s\n' "-----------------------------+------------------------------------------------+--------+---------"
failures=0
for key in "${order[@]}"; do
    IFS='|' read -r kind fault <<<"$key"
    printf '%-28s | %-46s | %2d/%-3d | %8s\n' "$kind" "$fault" "${passed[$key]}" "${runs[$key]}" \
        "$(awk -v s="${seconds[$key]}" 'BEGIN { printf "%.1f", s / 60 }')"
    failures=$((failures + runs[$key] - passed[$key]))
done
echo "evening: logs in $out"
[ "$failures" -eq 0 ]
