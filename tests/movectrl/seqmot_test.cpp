// Motion sequences: file round trip, damaged files, resolution through the variant
// tree and the compiled weapon table.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "movectrl/seqmot.h"
#include "rom_fixture.h"

namespace {

// An entry without variants, where resolution ends. Motions other than the first of each half keep
// their default, which the round trip test expects to be SEQ_NO_MOTION.
SeqmotEntryDesc leaf(uint32_t upper0, uint32_t lower0 = SEQ_NO_MOTION, uint32_t flags = 0) {
    SeqmotEntryDesc e;
    e.flags = flags;
    e.upper_motion[0] = upper0;
    e.lower_motion[0] = lower0;
    return e;
}

// A selector entry whose element k plays motion base + k.
SeqmotEntryDesc selector(uint32_t flags, int count, uint32_t base) {
    SeqmotEntryDesc e;
    e.flags = flags;
    e.upper_motion[0] = 999;  // the unresolved entry's own motion
    for (int k = 0; k < count; ++k) e.variants.push_back(leaf(base + uint32_t(k)));
    return e;
}

// Rows 1 and 2; sequence k of row r plays motion r*1000 + k unless set below.
SeqmotDesc fixture_desc() {
    SeqmotDesc d;
    // Rows 0, 3 and 4 stay empty on purpose: the file must parse without them, and a lookup in row
    // 3 exercises the fallback.
    for (int r : {1, 2}) {
        d.rows[r].resize(SEQ_COUNT);
        for (int k = 0; k < SEQ_COUNT; ++k) d.rows[r][size_t(k)] = leaf(uint32_t(r * 1000 + k));
    }
    std::vector<SeqmotEntryDesc>& row = d.rows[2];
    row[20] = selector(SEQF_SEL_WEAPON, 30, 100);
    row[21] = selector(SEQF_SEL_INDEX4, 14, 200);
    // Hold variant, then each hold element is itself a variant-column selector.
    row[22] = selector(SEQF_SEL_HOLD, 7, 300);
    // The leaves 300 to 306 are replaced here, so hold element k with variant column v plays 400 +
    // 20k + v.
    for (int k = 0; k < 7; ++k) row[22].variants[size_t(k)] = selector(SEQF_SEL_VARIANT, 12, 400 + uint32_t(k) * 20);
    row[23] = selector(SEQF_SEL_INDEX3 | SEQF_SEL_FINAL6, 3, 500);
    row[24] = leaf(600, 601, SEQF_SEL_FINAL6);  // a final selector alone has no sub-array
    row[25] = selector(SEQF_SEL_INDEX8, 12, 700);
    d.info[22].action_type = 2;
    // The order is flags, movement class, posture, action type, as the round trip test reads them
    // back.
    d.info[5] = {0x8, 3, 1, 6};
    // The first four numbers are the key and the fifth is the value the lookup returns.
    d.transitions = {{1, 0, 0, 3, 2}, {310, 21, 4, 9, 77}};
    return d;
}

class Seqmot : public ::testing::Test {
protected:
    // The description goes through the writer and the parser, so the lookups below run on parsed
    // bytes rather than on the description itself.
    void SetUp() override { install(seqmot_write(fixture_desc())); }
    void TearDown() override { seqmot_unload(); }
    static void install(const std::vector<uint8_t>& file) {
        SeqmotData d;
        std::string err;
        // A failed parse returns from this helper before anything is installed.
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), d, err)) << err;
        seqmot_install(std::move(d));
    }
    // The defaults are neutral: arms 1011 selects no weapon variant and hold 31 maps to hold
    // variant 0, so a test names only the index it is about. Only the first upper motion is
    // compared.
    static uint32_t upper0(int row, int seq, int arms = 1011, int hold = 31, int i4 = 0, int i3 = 0, int i5 = 0,
                           int i6 = 0, int i7 = 0, int i8 = 0) {
        return prd_get_motionsequence(row, uint32_t(seq), arms, hold, i4, i3, i5, i6, i7, i8).upper_motion[0];
    }
};

TEST_F(Seqmot, RoundTripKeepsTablesAndEntries) {
    EXPECT_EQ(seqinfo(5).flags, 0x8u);
    EXPECT_EQ(seqinfo_move_class(5), 3);
    EXPECT_EQ(seqinfo_posture(5), 1);
    EXPECT_EQ(seqinfo_action_type(5), 6);
    EXPECT_EQ(seqinfo_action_type(311), seqinfo_action_type(0));
    EXPECT_EQ(seqmot_transition(1, 0, 0, 3), 2);
    EXPECT_EQ(seqmot_transition(310, 21, 4, 9), 77);
    // Keys beyond the largest ones used in the fixture, and a negative one, read as 0, the same as
    // a key with no transition.
    EXPECT_EQ(seqmot_transition(1, 22, 0, 3), 0);
    EXPECT_EQ(seqmot_transition(1, 0, 5, 3), 0);
    EXPECT_EQ(seqmot_transition(1, 0, 0, -1), 0);
    const MotionSeqEntry& e = prd_get_motionsequence(1, 7, 1011, 31, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(e.upper_motion[0], 1007u);
    EXPECT_EQ(e.upper_motion[1], SEQ_NO_MOTION);
}

TEST_F(Seqmot, Resolution) {
    // Weapon types: arms 0 is type 3, 41 type 7, 88 type 0 (element 0 with a debug line).
    struct Case {
        const char* what;
        int row, seq, arms, hold, i4, i3, i6, i8;
        uint32_t motion;
    };
    // Two fallbacks are kept apart. A selector that does not apply leaves the entry's own motion
    // 999, as index 4 = 0 does, while an index beyond its array takes element 0, as index 4 = 20
    // gives 200. An absent row ignores the requested sequence and gives 1001, not 1007. In the
    // nested case hold kind 9 picks element 4, whose base is 480, and column 1 then gives 481.
    // Hold -1 maps to variant 6, hence 520.
    const Case cases[] = {
        {"plain", 2, 7, 1011, 31, 0, 0, 0, 0, 2007},
        {"index 311 is sequence 0", 2, 311, 1011, 31, 0, 0, 0, 0, 2000},
        {"absent row: entry 1 of row 1", 3, 7, 1011, 31, 0, 0, 0, 0, 1001},
        {"row outside 0..4", 9, 7, 1011, 31, 0, 0, 0, 0, 1001},
        {"weapon type 3", 2, 20, 0, 31, 0, 0, 0, 0, 103},
        {"weapon type 7", 2, 20, 41, 31, 0, 0, 0, 0, 107},
        {"no weapon: unresolved", 2, 20, 1011, 31, 0, 0, 0, 0, 999},
        {"weapon type 0", 2, 20, 88, 31, 0, 0, 0, 0, 100},
        {"index 4 zero: unresolved", 2, 21, 1011, 31, 0, 0, 0, 0, 999},
        {"index 4 = 13", 2, 21, 1011, 31, 13, 0, 0, 0, 213},
        {"index 4 = 20 reads element 0", 2, 21, 1011, 31, 20, 0, 0, 0, 200},
        // Hold kind 9 is hold variant 4; arms 26 has variant column 1; sequence 22 has
        // action type 2, so the type-2 column is read (arms 53: 3 / 1).
        {"hold then variant column", 2, 22, 26, 9, 0, 0, 0, 0, 481},
        {"type-2 column", 2, 22, 53, 31, 0, 0, 0, 0, 401},
        {"hold -1 and no column", 2, 22, 1011, -1, 0, 0, 0, 0, 520},
        {"index 3 then final index 6", 2, 23, 1011, 31, 0, 2, 2, 0, 502},
        {"index 3 outside 0..2", 2, 23, 1011, 31, 0, 7, 0, 0, 500},
        {"final selector alone", 2, 24, 1011, 31, 0, 0, 3, 0, 600},
        {"index 8 = 11", 2, 25, 1011, 31, 0, 0, 0, 11, 711},
        {"index 8 outside its array", 2, 25, 1011, 31, 0, 0, 0, 12, 700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(upper0(c.row, c.seq, c.arms, c.hold, c.i4, c.i3, 0, c.i6, 0, c.i8), c.motion) << c.what;
}

TEST_F(Seqmot, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = seqmot_write(fixture_desc());
    // The file starts with the offsets of the transition and information tables, then one 32-bit
    // row offset each from byte 8, so that of row 2 is at byte 16.
    const uint32_t row2 = bytes::get_u32le(good.data() + 8 + 2 * 4);
    // The entry of sequence 20 of row 2 points at its 30-entry weapon array.
    const size_t seq20 = row2 + 20 * SEQ_ENTRY_SIZE;
    // One word is changed per copy, leaving the rest of the file valid.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        bytes::put_u32le(b.data() + at, v);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Rows 1 and 2 are required, unlike the empty ones. Within an entry the first word is the
    // flags and the second the variant offset. The header cut at 20 bytes ends right after the
    // offset of row 2. An offset of 0xFFFFFFF0 wraps in 32 bits when the array size is added.
    // Weapon and hold selectors together are refused, although the fixture's index 3 with a final
    // selector is accepted.
    const Case cases[] = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"transition table past the end", with(0, uint32_t(good.size()) - 4)},
        {"information table past the end", with(4, uint32_t(good.size()) - 16)},
        {"row past the end", with(8 + 4, uint32_t(good.size()) - 32)},
        {"row 1 absent", with(8 + 4, 0)},
        {"row 2 absent", with(8 + 8, 0)},
        {"variants past the end", with(seq20 + 4, uint32_t(good.size()) - 64)},
        {"variants near 4 GiB", with(seq20 + 4, 0xFFFFFFF0u)},
        {"two selectors on one entry", with(seq20, SEQF_SEL_WEAPON | SEQF_SEL_HOLD)},
    };
    for (const Case& c : cases) {
        // Data and message are new for each case, so an old message cannot satisfy the check that
        // a refusal explains itself.
        SeqmotData d;
        std::string err;
        EXPECT_FALSE(seqmot_parse(c.bytes.data(), c.bytes.size(), d, err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
}

TEST_F(Seqmot, SelfReferencingVariantsResolveInBoundedSteps) {
    // Sequence 20 points its weapon array back at its own row: a loop in the tree.
    std::vector<uint8_t> file = seqmot_write(fixture_desc());
    const uint32_t row2 = bytes::get_u32le(file.data() + 8 + 2 * 4);
    // The second word of the entry is its variant offset. The array still lies inside the file, so
    // the parser accepts it.
    bytes::put_u32le(file.data() + row2 + 20 * SEQ_ENTRY_SIZE + 4, row2);
    install(file);
    // Arms 41 is weapon type 7, and element 7 is now sequence 7 of row 2, a leaf, so the lookup
    // ends there.
    EXPECT_EQ(upper0(2, 20, 41), 2007u);  // element 7 of the row itself
    EXPECT_EQ(upper0(2, 20, 41, 31), prd_get_motionsequence(2, 7, 1011, 31, 0, 0, 0, 0, 0, 0).upper_motion[0]);
}

TEST(ArmsMotionTable, WeaponTypesPosesAndHoldVariants) {
    struct Case {
        int arms, wpn, pose_action0, pose_action2, pose_action7;
    };
    // Arms -1 and 1011 read as type 0 with no pose, shown as -1. Arms 88 is type 0 too, yet the
    // resolution test expects element 0 for it and no variant for 1011, so the type alone does not
    // tell whether there is a weapon.
    const Case cases[] = {
        {0, 3, -1, -1, -1}, {53, 6, 0, 0, -1}, {577, 3, 0, 1, -1}, {763, 6, 1, 2, -1},
        {1010, 0, -1, -1, -1}, {1011, 0, -1, -1, -1}, {-1, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arms_wpn_type(c.arms), c.wpn) << c.arms;
        EXPECT_EQ(arms_motion_pose(0, c.arms), c.pose_action0) << c.arms;
        EXPECT_EQ(arms_motion_pose(2, c.arms), c.pose_action2) << c.arms;
        EXPECT_EQ(arms_motion_pose(7, c.arms), c.pose_action7) << c.arms;
    }
    EXPECT_EQ(arms_motion_row(448).variant, 11);
    EXPECT_EQ(arms_motion_row(536).variant_type2, 4);
    // Hold -1 has a variant of its own, 6, the last of the seven elements in a hold array; it is
    // not the neutral 0.
    const int holds[][2] = {{3, 1}, {8, 5}, {9, 4}, {25, 3}, {26, 2}, {-1, 6}, {31, 0}};
    for (const auto& h : holds) EXPECT_EQ(motion_hold_variant(h[0]), h[1]) << h[0];
}

class SeqmotLoad : public RomFixture {
    void TearDown() override {
        // The loaded table is global and would outlive the temporary folder, so it is dropped
        // here.
        seqmot_unload();
        RomFixture::TearDown();
    }
};

TEST_F(SeqmotLoad, MissingOrDamagedFileIsAFailedLoad) {
    // The fixture's folder starts out empty, so this is the missing file.
    EXPECT_FALSE(seqmot_load());
    EXPECT_FALSE(seqmot_loaded());
    write_rom("seqmot.bin", {0, 1, 2});
    EXPECT_FALSE(seqmot_load());
    // The good file overwrites the damaged one under the same name, which also shows that failed
    // loads do not block a later one.
    write_rom("seqmot.bin", seqmot_write(fixture_desc()));
    EXPECT_TRUE(seqmot_load());
    EXPECT_EQ(seqmot_transition(1, 0, 0, 3), 2);
}

}  // namespace
