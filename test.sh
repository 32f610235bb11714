#!/usr/bin/env bash
# Builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test suite, the end-to-end tests and the fuzz corpora.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install-deps.sh"
jobs="$(nproc)"
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVD_SANITIZE=ON >/dev/null
cmake --build "$here/build/test" -j "$jobs"
cd "$here/build/test"
# What the graphics and sound libraries keep until exit is not a leak of ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"
ctest -j "$jobs" --output-on-failure --timeout 600 -LE 'soak|load' "$@"
