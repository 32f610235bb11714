#!/usr/bin/env bash
# Builds the release program and the demo data set, then runs the game.
# Without a display it runs headless; it keeps running until stopped (Ctrl-C).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVD_TESTS=OFF >/dev/null
cmake --build "$here/build/release"
cd "$here/build/release"
# The storage root defaults to ./var/drive here (./var/cab<K>/drive for "-pK"); a
# QVD_STORAGE_ROOT given by the caller still wins.
exec ./qvd "$@"
