#!/usr/bin/env bash
# Builds the release program and the demo data set, then runs the game.
# Without a display it runs headless; it keeps running until stopped (Ctrl-C).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVD_TESTS=OFF >/dev/null
cmake --build "$here/build/release"
cd "$here/build/release"
export QVD_STORAGE_ROOT="${QVD_STORAGE_ROOT:-$here/build/release/var/drive}"
exec ./qvd "$@"
