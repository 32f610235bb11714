#!/usr/bin/env bash
# A picture of every screen of a scripted credit: the start-up check, the notice, idle, an
# attract page, the card entry without a card, the game-point choice, the mode select, the
# lobby, the game setting, loading, the battle, the results and the mode select again,
# each written as OUT/NN_<screen>.png. The real program runs headless and unpaced on the
# demo set of the build folder (default build/release; run ./run.sh once, or build it)
# in a storage root of its own. A 10-minute battle against bots: several minutes in all.
#
#     tools/gallery.sh /tmp/gallery [build/test]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: tools/gallery.sh OUT_DIR [BUILD_DIR]}"
build="$(cd "${2:-$here/build/release}" && pwd)"
[ -x "$build/qvd" ] && [ -d "$build/rom" ] || { echo "gallery: no qvd and rom/ in $build" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
run="$(mktemp -d /tmp/qvd-gallery-XXXXXX)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$run"' EXIT
ln -s "$build/rom" "$run/rom"

# The credit of the README's solo example, with a capture on each screen it reaches.
cat > "$run/credit.txt" <<EOF
0 wait-mode boot 120
200 capture $run/01_startup_check.ppm
201 wait-mode startup-notice 300
260 capture $run/02_startup_notice.ppm
261 wait-mode idle 300
300 capture $run/03_idle.ppm
301 wait-mode attract 300
420 capture $run/04_attract.ppm
430 coin1 tap 4
460 touch 160 120
464 release
466 wait-mode card-entry 30
600 capture $run/05_card_entry.ppm
720 touch 512 400
724 release
860 capture $run/06_game_points.ppm
920 touch 192 260
924 release
940 wait-mode select 120
1020 capture $run/07_mode_select.ppm
1040 touch 266 120
1044 release
1180 touch 262 280
1184 release
1185 wait-mode lobby 60
1190 capture $run/08_lobby.ppm
1191 wait-mode game-setting 120
1200 capture $run/09_game_setting.ppm
1201 wait-mode loading 120
1210 capture $run/10_loading.ppm
1211 wait-mode game-loop 300
1400 capture $run/11_battle.ppm
1401 wait-mode result 1200
1500 capture $run/12_results.ppm
1501 wait-mode select 600
1600 capture $run/13_mode_select_again.ppm
EOF

cd "$run"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" QVD_STORAGE_ROOT="$run/drive" QVD_TEST_INPUT="$run/credit.txt" QVD_TEST_UNPACED=1 QVD_MAX_FRAMES=120000 \
    "$build/qvd" > "$run/log.txt" 2>&1 &
pid=$!
last="$run/13_mode_select_again.ppm"
for _ in $(seq 1 1800); do
    grep -q "frame captured ($last)" "$run/log.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
python3 - "$run" "$out" <<'PY'
import os, re, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
def png(path, w, h, rgb):
    raw = b''.join(b'\0' + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    def chunk(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))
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
grep -q "frame captured ($last)" "$run/log.txt" || { echo "gallery: the credit stopped early; the program's log:" >&2; tail -20 "$run/log.txt" >&2; exit 1; }
