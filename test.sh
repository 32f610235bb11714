#!/usr/bin/env bash
# Builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test suite, the end-to-end tests and the fuzz corpora, then prints a short
# summary: the failed tests by name, the ten slowest and the totals. The exit code
# is ctest's (non-zero when a test failed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install-deps.sh"
# One test more than the cores: many end-to-end tests spend much of their time waiting on
# the wall clock (paced frames, network time-outs), and the extra one fills that idle time.
jobs="$(( $(nproc) + 1 ))"
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVD_SANITIZE=ON >/dev/null
cmake --build "$here/build/test" -j "$jobs"
cd "$here/build/test"
# What the graphics and sound libraries keep until exit is not a leak of ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"
mkdir -p "$here/build/test/Testing"   # a fresh build has none before ctest's first run
junit="$here/build/test/Testing/last-run.xml"
rm -f "$junit"
out="$here/build/test/Testing/last-run.txt"
set +e
ctest -j "$jobs" --output-on-failure --timeout 600 -LE 'soak|load' --output-junit "$junit" "$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
set -e
if [ -f "$junit" ]; then
  python3 - "$junit" <<'PY' || true
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
cases = root.iter("testcase")
rows, failed, skipped = [], [], 0
for c in cases:
    name = c.get("name", "?")
    try:
        secs = float(c.get("time", "0"))
    except ValueError:
        secs = 0.0
    status = c.get("status", "")
    if c.find("failure") is not None or c.find("error") is not None or status == "fail":
        failed.append((name, secs))
    elif c.find("skipped") is not None or status in ("notrun", "disabled"):
        skipped += 1
    rows.append((secs, name))
rows.sort(reverse=True)
print()
print("==== test summary ====")
if failed:
    print("failed (%d):" % len(failed))
    for name, secs in failed:
        print("  %-100s %8.1f s" % (name, secs))
else:
    print("failed: none")
print("slowest ten:")
for secs, name in rows[:10]:
    print("  %-100s %8.1f s" % (name, secs))
total = sum(s for s, _ in rows)
print("total: %d tests, %d failed, %d skipped; %.0f s of test time in all" % (len(rows), len(failed), skipped, total))
PY
  # ctest's own verdict again as the last line (CI reads it).
  grep -E "tests passed, [0-9]+ tests? failed out of" "$out" | tail -1 || true
fi
exit "$rc"
