// Damaged scene files: the demo flight with bytes and words changed at random (a fixed
// generator) either is refused or plays to its end; nothing reads outside the file (the
// suite runs under AddressSanitizer) and nothing hangs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attract/as_demo.h"
#include "base/bytes.h"
#include "scene_fixture.h"

namespace {

using SceneMutation = SceneTest;

uint32_t next(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

TEST_F(SceneMutation, DamagedFilesAreRefusedOrPlayed) {
    const std::vector<uint8_t> good = as_scene_write(autoscene_demo_flyover());
    uint32_t x = 0x2545F491u;
    int refused = 0, played = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> f = good;
        const int changes = 1 + int(next(x) % 4);
        for (int c = 0; c < changes; ++c) {
            const size_t at = size_t(next(x) % (f.size() - 4)) & ~size_t(3);
            switch (next(x) % 4) {
            case 0: f[at] = uint8_t(next(x)); break;                                // a byte
            case 1: bytes::put_u32le(&f[at], next(x)); break;                      // a word
            case 2: bytes::put_u32le(&f[at], uint32_t(f.size()) - (next(x) % 8)); break;  // near the end
            default: bytes::put_u32le(&f[at], 0xFFFFFFFFu); break;
            }
        }
        if (round % 7 == 0) f.resize(f.size() - (next(x) % 64));
        AsScene parsed;
        std::string err;
        const bool ok = as_scene_parse(f.data(), f.size(), parsed, err);
        write_bytes(1, f);
        autoscene_restart(1);
        update();
        if (!ok) {
            ++refused;
            EXPECT_EQ(w()->state, 9) << round;
            update();
            EXPECT_EQ(w()->state, 0) << round;
            continue;
        }
        ++played;
        const int frames = parsed.frame_count;
        const int limit = frames < 2000 ? frames + 3 : 2000;  // a damaged frame count may be huge
        for (int u = 0; u < limit && w()->state != 0; ++u) update();
        if (frames < 2000) {
            EXPECT_EQ(w()->state, 0) << round;
        }
        autoscene_request_stop();
        update();
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(played, 0);
}

}  // namespace
