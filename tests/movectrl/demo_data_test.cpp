// The demo movement data that romtool writes loads through the start-up loaders and
// fits the demo motions: every sequence of every row plays a motion of its bank (0 stand,
// 1 walk, 2 dash, 3 strike, 4 weapon switch).
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstdlib>
#include <string>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "movectrl/robparam.h"
#include "movectrl/seqmot.h"
#include "rom_fixture.h"

namespace {

class DemoData : public RomFixture {
protected:
    void TearDown() override {
        seqmot_unload();
        arms_table_clear();
        robparam_release();
        robparam_setup();
        strtbl_free();
        RomFixture::TearDown();
    }
};

TEST_F(DemoData, WriterOutputLoadsAndResolvesToDemoMotions) {
    const std::string cmd = test_romtool() + " movectrl " + dir + "/opt/rom " + test_source_dir() + "/data/arms/arms.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    write_rom("string.bin", strtbl_write({{"title"}}));  // the names are read through the string tables
    ASSERT_TRUE(strtbl_load_at_startup());
    arms_table_load();
    robparam_load();
    ASSERT_TRUE(seqmot_load());
    EXPECT_TRUE(robparam_has_file());
    EXPECT_EQ(get_arms_group(41), 7);
    EXPECT_STRNE(get_arms_name(41), "");
    // Each demo weapon's description (its lines broken where the data breaks them) for the
    // results' supply window; a record without one answers an empty text.
    EXPECT_NE(std::string(get_arms_description(21)).find('\n'), std::string::npos) << get_arms_description(21);
    EXPECT_STRNE(get_arms_description(321), get_arms_name(321));
    EXPECT_STREQ(get_arms_description(576), "");
    EXPECT_TRUE(get_arms_flags(575, false) & ARMS_FLAG_IN_USE);
    EXPECT_FALSE(get_arms_flags(576, false) & ARMS_FLAG_IN_USE);
    for (int row = 0; row < SEQ_ROWS; ++row)
        for (int seq = 0; seq < SEQ_COUNT; ++seq)
            for (int arms : {0, 41, 1011}) {
                const MotionSeqEntry& e = prd_get_motionsequence(row, uint32_t(seq), arms, 31, 0, 0, 0, 0, 0, 0);
                for (uint32_t m : {e.upper_motion[0], e.upper_motion[1], e.upper_motion[2], e.lower_motion[0]})
                    if (m != SEQ_NO_MOTION) {
                        EXPECT_EQ(int(m >> 16), row);
                        EXPECT_LE(m & 0xFFFF, 5u);  // stand, walk, dash, strike, switch, aim
                    }
            }
    // The reload of a type-7 weapon plays the walk motion.
    EXPECT_EQ(prd_get_motionsequence(2, 10, 41, 31, 0, 0, 0, 0, 0, 0).upper_motion[1], (2u << 16) | 1u);
    // The stick walks (class 2), the dash with and without boost (3, 4) plays the dash.
    EXPECT_EQ(seqmot_transition(1, 0, 0, 2), 2);
    EXPECT_EQ(seqmot_transition(2, 0, 0, 3), 3);
    EXPECT_EQ(seqmot_transition(3, 0, 0, 4), 4);
    EXPECT_EQ(seqmot_transition(4, 0, 0, 0), 1);
    EXPECT_EQ(prd_get_motionsequence(1, 3, 0, 31, 0, 0, 0, 0, 0, 0).lower_motion[0], (1u << 16) | 2u);
    // The strike (action type 3), the weapon switch (4) and the shot (1) from walking and
    // dashing, the shot kept through a class change, and the fall (posture 3) of a walk, which
    // lands on the walk again.
    struct {
        int from, action, posture, cls, to;
    } const kMoves[] = {{2, 3, 0, 2, 11}, {3, 3, 0, 3, 11}, {2, 4, 0, 2, 12}, {1, 4, 0, 0, 12},
                        {2, 1, 0, 2, 13}, {23, 1, 3, 2, 13}, {13, 1, 0, 3, 13}, {13, 0, 0, 2, 2},
                        {2, 0, 3, 2, 23}, {23, 0, 0, 2, 2}, {11, 0, 0, 2, 2}};
    for (const auto& m : kMoves)
        EXPECT_EQ(seqmot_transition(m.from, m.action, m.posture, m.cls), m.to) << m.from << " by action " << m.action;
    EXPECT_EQ(seqinfo_action_type(11), 3);
    EXPECT_EQ(seqinfo_action_type(12), 4);
    EXPECT_EQ(prd_get_motionsequence(1, 11, 33, 31, 0, 0, 0, 0, 0, 0).upper_motion[0], (1u << 16) | 3u);
    // The shot plays the aim on the upper body alone: its entry refuses the lower half.
    EXPECT_EQ(seqinfo_action_type(13), 1);
    const MotionSeqEntry& shot = prd_get_motionsequence(2, 13, 21, 31, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(shot.upper_motion[0], (2u << 16) | 5u);
    EXPECT_EQ(shot.lower_motion[0], SEQ_NO_MOTION);
    EXPECT_TRUE(shot.flags & 0x400u);
}

// Every item of the demo set shows a name of its own, never its key, on the pages that
// name an item by its text (event prizes, result unlocks, titles).
TEST_F(DemoData, EveryDemoItemHasADisplayName) {
    const std::string cmd = test_romtool() + " strtbl " + dir + "/opt/rom/string.bin " + test_source_dir() + "/data/strtbl";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(strtbl_load_at_startup());
    const CustomTableImage demo = cstm_table_demo();
    ASSERT_TRUE(cstm_table_install(demo));
    for (const CustomItem& it : demo.items) {
        const std::string shown = cstm_item_display_name(it.id);
        EXPECT_FALSE(shown.empty()) << it.name;
        EXPECT_NE(shown, it.name);
        EXPECT_EQ(shown.find("CSTM_"), std::string::npos) << shown;
    }
    EXPECT_STREQ(cstm_item_display_name(221), "カラー003");  // the event's paint prize
    EXPECT_STREQ(cstm_item_display_name(21), "デモ突撃銃");  // a weapon by the arms source's name
    cstm_table_release();
}

}  // namespace
