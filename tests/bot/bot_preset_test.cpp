// Robot set-up presets: the fixed index pairs, the attract robots, the co-operative presets
// with their fall-back to the group draw, and the shared-seed appearance choice.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "bot/bot_robot_preset.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "customize/cstm_table.h"

namespace {

bool same(const BotRobotSetup& a, const BotRobotSetup& b) {
    return std::memcmp(a.parts, b.parts, sizeof a.parts) == 0 && a.appearance == b.appearance &&
           std::memcmp(a.arms, b.arms, sizeof a.arms) == 0 && std::memcmp(a.chips, b.chips, sizeof a.chips) == 0 &&
           a.chip_count == b.chip_count && std::memcmp(a.tokens, b.tokens, sizeof a.tokens) == 0;
}

struct PresetTest : ::testing::Test {
    void TearDown() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
    }
};

TEST_F(PresetTest, ByIndexAndAttract) {
    BotRobotSetup blank, a, b;
    // Index 2 and 3 are row 0, variant 1: the attract robot of variant 1.
    bot_setup_robot_by_index(2, &a);
    bot_setup_robot_attract(1, &b);
    EXPECT_TRUE(same(a, b));
    EXPECT_FALSE(same(a, blank));
    bot_setup_robot_by_index(3, &b);
    EXPECT_TRUE(same(a, b));
    // Every index fills a block; 0..17 give 14 distinct robots (the repeated pairs agree).
    std::set<std::vector<uint16_t>> robots;
    for (int i = 0; i < 18; ++i) {
        BotRobotSetup s;
        bot_setup_robot_by_index(i, &s);
        EXPECT_GT(s.chip_count, 0) << i;
        robots.insert(std::vector<uint16_t>(&s.parts[0][0], &s.parts[0][0] + 8));
    }
    EXPECT_EQ(robots.size(), 14u);
    for (int i : {18, -1, 1000}) {
        BotRobotSetup s;
        bot_setup_robot_by_index(i, &s);
        EXPECT_TRUE(same(s, blank)) << i;
    }
    BotRobotSetup c;
    bot_setup_robot_attract(4, &c);   // row 0 has four variants: nothing written
    EXPECT_TRUE(same(c, blank));
}

TEST_F(PresetTest, CoopPresetsAndFallBack) {
    game_flow().play_type = 7;
    BotRobotSetup coop, fixed;
    bot_setup_robot(&coop, 1, 3, 0, 7);          // row 7, variant 1 = index 16
    bot_setup_robot_by_index(16, &fixed);
    EXPECT_TRUE(same(coop, fixed));
    // A negative row: parts, arms and appearance come from the group draw; chips and tokens untouched.
    BotRobotSetup fb;
    bot_setup_robot(&fb, 0, 3, 2, -1);
    EXPECT_NE(fb.parts[0][0], 0);
    EXPECT_EQ(fb.chip_count, 0);
    EXPECT_EQ(fb.tokens[0][1], 0u);
    // Every id is an item of the customise table made for its place: a part for its slot, a
    // colour, arms (the same for the fixed presets).
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    for (const BotRobotSetup* s : {&fb, &fixed}) {
        for (int k = 0; k < 4; ++k) {
            const CustomItem* part = cstm_get_item(s->parts[k][0]);
            ASSERT_TRUE(part && (part->kind_word & CSTM_KIND_PART)) << s->parts[k][0];
            EXPECT_EQ(int(part->kind_value >> 13), k) << s->parts[k][0];
            const CustomItem* colour = cstm_get_item(s->parts[k][1]);
            EXPECT_TRUE(colour && (colour->kind_word & CSTM_KIND_COLOUR)) << s->parts[k][1];
        }
        for (uint16_t a : s->arms) {
            const CustomItem* it = cstm_get_item(a);
            EXPECT_TRUE(it && (it->kind_word & CSTM_KIND_ARMS)) << a;
        }
        for (int k = 0; k < s->chip_count; ++k) {
            const CustomItem* it = cstm_get_item(s->chips[k]);
            EXPECT_TRUE(it && (it->kind_word & CSTM_KIND_CHIP)) << s->chips[k];
        }
    }
    cstm_table_release();
}

TEST_F(PresetTest, AppearanceFollowsTheSharedSeed) {
    // Outside co-operative battles the appearance is the player's place in a list shuffled
    // from the shared seed: the same on every call, different for every place.
    std::set<int> seen;
    for (int p = 0; p < 24; ++p) {
        BotRobotSetup a, b;
        bot_setup_robot(&a, 0, p, 1, 0);
        bot_setup_robot(&b, 0, p, 1, 0);
        EXPECT_EQ(a.appearance, b.appearance);
        EXPECT_GE(a.appearance, 0);
        EXPECT_LT(a.appearance, BOT_APPEARANCES);
        EXPECT_EQ(a.chip_count, 0);   // no chips outside co-operative battles
        seen.insert(a.appearance);
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_EQ(bot_preset_group_of_type(0), 0);
    EXPECT_EQ(bot_preset_group_of_type(34), 6);
    EXPECT_EQ(bot_preset_group_of_type(45), 7);
    EXPECT_EQ(bot_preset_group_of_type(46), -1);
}

}  // namespace
