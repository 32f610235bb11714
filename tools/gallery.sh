#!/usr/bin/env bash
# A picture of every screen of the demo credit (data/demo/credit.input): start-up, attract,
# the demo card's check and PIN, the game points, the mode select, customise (its menu,
# the robot screen with the legs' list, paint, the token exchange), the lobby,
# game setting and loading, the sortie, the battle with 23 bots, the results, the end of
# the play with the card written back, the game-over screen, and the attract again, each
# written as OUT/NN_<screen>.png (the program's log as OUT/log.txt). The real program runs headless and unpaced on the demo set of the
# build folder (default build/release; run ./run.sh once, or build it) in a storage root
# of its own, with the card reader tool holding a copy of rom/card/demo.card and the
# stand-in title server answering its card check, offering one weapon (item 3021, paid
# in tokens) for exchange, with a 1-minute battle in its rule
# template 0 (as the end-to-end test DemoCredit.* runs it): unpaced, the battle lasts its 3600
# frames, several minutes in a sanitizer build.
#
#     tools/gallery.sh /tmp/gallery [build/test]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: tools/gallery.sh OUT_DIR [BUILD_DIR]}"
build="$(cd "${2:-$here/build/release}" && pwd)"
for f in qvd cardrd nsstand; do
    [ -x "$build/$f" ] || { echo "gallery: no $f in $build" >&2; exit 1; }
done
[ -f "$build/rom/card/demo.card" ] || { echo "gallery: no rom/card/demo.card in $build" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
run="$(mktemp -d /tmp/qvd-gallery-XXXXXX)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$run"' EXIT
ln -s "$build/rom" "$run/rom"
cp "$build/rom/card/demo.card" "$run/demo.card"   # the reader writes the credit's result into it
cp -r "$here/tools/nsstand/data" "$run/nsdata"
cp "$here/data/demo/cardinfo_response.txt" "$run/nsdata/"

# wait_for FILE TEXT SECONDS: until FILE holds TEXT (false after the time or once qvd ended).
wait_for() {
    for _ in $(seq 1 "$3"); do
        grep -qF "$2" "$1" 2>/dev/null && return 0
        [ -n "${qvd:-}" ] && ! kill -0 "$qvd" 2>/dev/null && return 1
        sleep 1
    done
    return 1
}

"$build/nsstand" --port 0 --data "$run/nsdata" --rule0 60 --trade 1:3021 --trade 2:3 --trade 2:4 --trade 2:5 > "$run/nsstand.txt" 2>&1 &
pids+=($!)
wait_for "$run/nsstand.txt" "listening on 127.0.0.1:" 20 || { echo "gallery: the title server stand-in did not start" >&2; exit 1; }
port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$run/nsstand.txt" | head -1)"
"$build/cardrd" --link "$run/drive/board/serial/COM1" --card "$run/demo.card" --insert-at 604800 \
    --control "$run/cardrd.fifo" > "$run/cardrd.txt" 2>&1 &
pids+=($!)
wait_for "$run/cardrd.txt" "reader on" 20 || { echo "gallery: the card reader tool did not start" >&2; exit 1; }

cd "$run"
# Every frame drawn: the attract and customise animate on the wall clock, so undrawn unpaced
# frames would reach each capture at an earlier moment of them than a person sees.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" QVD_STORAGE_ROOT="$run/drive" QVD_NS_STANDIN="127.0.0.1:$port" \
    QVD_TEST_INPUT="$here/data/demo/credit.input" QVD_TEST_UNPACED=1 QVD_DRAW_ALWAYS=1 QVD_MAX_FRAMES=120000 \
    "$build/qvd" > "$run/log.txt" 2>&1 &
qvd=$!
pids+=("$qvd")
# The card goes in once the attract's picture is taken (the script's coins follow).
if wait_for "$run/log.txt" "frame captured (04_attract.ppm)" 600; then
    echo insert > "$run/cardrd.fifo"
fi
last="$(sed -n 's/^[0-9]* capture \([^ ]*\).*/\1/p' "$here/data/demo/credit.input" | tail -1)"
wait_for "$run/log.txt" "frame captured ($last)" 1800 || true
kill "$qvd" 2>/dev/null || true
wait "$qvd" 2>/dev/null || true
python3 - "$run" "$out" <<'PY'
import os, re, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
def png(path, w, h, rgb):
    raw = b''.join(b'\0' + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    def chunk(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
n = 0
for name in sorted(os.listdir(src)):
    if not name.endswith('.ppm'): continue
    d = open(os.path.join(src, name), 'rb').read()
    m = re.match(rb'P6\s+(\d+)\s+(\d+)\s+255\s', d)
    if not m: continue
    png(os.path.join(dst, name[:-4] + '.png'), int(m.group(1)), int(m.group(2)), d[m.end():])
    n += 1
print(f"gallery: {n} pictures in {dst}")
PY
cp "$run/log.txt" "$out/log.txt"   # the program's log, to see what the credit ran into
grep -q "frame captured ($last)" "$run/log.txt" || { echo "gallery: the credit stopped early; the program's log:" >&2; tail -20 "$run/log.txt" >&2; exit 1; }
