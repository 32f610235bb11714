// Robot attack data and the attack-pose lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "model/robattack.h"

namespace {

// Entries "atk_a" (2 records) and "atk_b" (1 record); names resolve to 5 and 9.
std::vector<uint8_t> attack_file() {
    // An 8 byte header with the entry count and the table offset, then two 16 byte entries.
    // Everything else is appended, so offsets are always the file size before the append.
    std::vector<uint8_t> f(8 + 32, 0);
    bytes::put_u32le(&f[0], 2);
    bytes::put_u32le(&f[4], 8);
    auto add = [&](int entry, const char* name, int records) {
        const uint32_t n = uint32_t(f.size());
        f.insert(f.end(), name, name + std::strlen(name) + 1);
        const uint32_t r = uint32_t(f.size());
        f.resize(f.size() + ROB_ATTACK_RECORD * size_t(records), 0);
        // The field at 32 is the key offset of a record's first curve. It gets the offset of the
        // name, a place inside the file, and the key count stays 0.
        for (int k = 0; k < records; ++k) bytes::put_u32le(&f[r + ROB_ATTACK_RECORD * size_t(k) + 32], n);
        bytes::put_u32le(&f[8 + 16 * size_t(entry) + 4], n);
        bytes::put_u32le(&f[8 + 16 * size_t(entry) + 8], uint32_t(records));
        bytes::put_u32le(&f[8 + 16 * size_t(entry) + 12], r);
    };
    add(0, "atk_a", 2);
    // Added last, so atk_b's single record forms the final bytes of the file; both the bad-file
    // table and the curve test find it by counting back from the end.
    add(1, "atk_b", 1);
    return f;
}
// Stands in for the motion table; -1 is the answer for a name it does not know.
int32_t motion_of(const char* n) { return std::strcmp(n, "atk_a") == 0 ? 5 : std::strcmp(n, "atk_b") == 0 ? 9 : -1; }

TEST(RobAttack, EntriesByMotionIdAndRefusedFiles) {
    const std::vector<uint8_t> good = attack_file();
    ASSERT_TRUE(rob_attack_data_load_from(good.data(), good.size(), motion_of));
    ASSERT_NE(rob_attack_find(9), nullptr);
    EXPECT_EQ(rob_attack_find(9)->records.size(), 1u);
    EXPECT_EQ(rob_attack_find(5)->records.size(), 2u);
    EXPECT_EQ(rob_attack_find(6), nullptr);
    const struct {
        const char* what;
        // Each case overwrites one 32 bit field of a good file at this offset, so a refusal can
        // only come from that field.
        size_t at;
        uint32_t value;
    } cases[] = {
        {"entry count past the end", 0, 1000},
        {"negative entry count", 0, 0x80000000u},
        {"name past the end", 8 + 4, uint32_t(good.size())},
        {"record count past the end", 8 + 8, 50},
        {"record field past the end", good.size() - ROB_ATTACK_RECORD + 32 + 8, uint32_t(good.size())},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        bytes::put_u32le(&bad[c.at], c.value);
        std::vector<RobAttackEntry> out;
        // Parsing goes into local variables and leaves the installed data alone.
        std::string err;
        EXPECT_FALSE(rob_attack_parse(bad.data(), bad.size(), motion_of, out, err)) << c.what;
    }
    rob_attack_data_free();
    EXPECT_EQ(rob_attack_find(9), nullptr);
}

// Curve keys are read only when all of them lie inside the file: a key count running past
// the end gives 0 instead of reading beyond it; keys inside are evaluated.
TEST(RobAttack, CurveKeysAreBoundedByTheFile) {
    std::vector<uint8_t> f = attack_file();
    const size_t rec = f.size() - ROB_ATTACK_RECORD;  // atk_b's record
    const uint32_t keys = uint32_t(f.size());
    f.resize(f.size() + 32, 0);
    // The two keys are time 0 with value 0 and time 10 with value 4, 16 bytes each, which fills
    // the 32 added bytes exactly.
    for (int k = 0; k < 2; ++k) {
        bytes::put_f32le(&f[keys + 16 * size_t(k)], float(k) * 10);      // time
        bytes::put_f32le(&f[keys + 16 * size_t(k) + 4], float(k) * 4);  // value
    }
    bytes::put_u16le(&f[rec + 28], 2);
    bytes::put_u32le(&f[rec + 32], keys);
    // Curve fields repeat every 8 bytes. Three keys would need 48 bytes where 32 remain, yet the
    // file must still load: the count is only tested on evaluation.
    bytes::put_u16le(&f[rec + 28 + 8], 3);  // curve 1: one key more than the file holds
    bytes::put_u32le(&f[rec + 32 + 8], keys);
    ASSERT_TRUE(rob_attack_data_load_from(f.data(), f.size(), motion_of));
    const uint8_t* r = rob_attack_find(9)->records[0];
    EXPECT_NEAR(rob_attack_curve_eval(r, 0, 10.0f), 4.0f, 1e-4f);
    EXPECT_EQ(rob_attack_curve_eval(r, 1, 5.0f), 0.0f);
    // Curve 6 and a null record give 0 as well.
    EXPECT_EQ(rob_attack_curve_eval(r, 6, 5.0f), 0.0f);
    EXPECT_EQ(rob_attack_curve_eval(nullptr, 0, 5.0f), 0.0f);
    rob_attack_data_free();
}

TEST(RobAttack, PoseLookupTakesTheLatestFrameBefore) {
    // Each entry holds an id, a frame and a position. The entry for id 3 at frame 50 must not win
    // the search for id 7 at frame 100.
    rob_attack_pose_install({{7, 10, {1, 0, 0}, {}}, {7, 20, {2, 0, 0}, {}}, {3, 50, {3, 0, 0}, {}}});
    const struct {
        float frame;
        bool found;
        float got;
    } cases[] = {{15, true, 10}, {25, true, 20}, {10, false, 0}, {100, true, 20}};
    // The frame must lie strictly before the one asked for: 15 finds 10, but 10 finds nothing. The
    // positions are a tenth of their frames, so x confirms that the right entry was copied.
    for (const auto& c : cases) {
        float f = -1;
        Vec3 p{0, 0, 0};
        EXPECT_EQ(rob_attack_pose_find(7, &p, c.frame, &f, nullptr), c.found) << c.frame;
        if (c.found) {
            EXPECT_EQ(f, c.got);
            EXPECT_EQ(p.x, c.got / 10);
        }
    }
    // The output pointers may be null when only the answer is wanted.
    EXPECT_FALSE(rob_attack_pose_find(8, nullptr, 100, nullptr, nullptr));
    rob_attack_pose_free();
}

}  // namespace
