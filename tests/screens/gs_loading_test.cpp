// The loading screen's rules: battle line, tips, voice names, ranking numbers.
#include <gtest/gtest.h>

#include <set>

#include "screens/gameseq/gs_loading.h"

namespace {

TEST(LoadingRules, BattleLineByOrder) {
    struct Case {
        const char* name;
        GsldBattle b;
        int slot;
    };
    auto make = [](bool coop, bool k56, bool k2, bool solo, int pt, bool f80) {
        GsldBattle b;
        b.coop = coop;
        b.rule_kind_5_or_6 = k56;
        b.rule_kind_2 = k2;
        b.solo = solo;
        b.play_type = pt;
        b.flow_flag_80 = f80;
        return b;
    };
    const Case cases[] = {
        {"normal", make(false, false, false, false, 0, false), 1},
        {"flag 0x80", make(false, false, false, false, 0, true), 2},
        {"solo beats flag 0x80", make(false, false, false, true, 0, true), 3},
        {"play type 5", make(false, false, false, false, 5, false), 4},
        {"kind 2 first of the normal cases", make(false, false, true, true, 4, true), 5},
        {"play type 4", make(false, false, false, false, 4, false), 6},
        {"co-op first", make(true, true, true, false, 4, false), 8},
        {"co-op solo", make(true, false, false, true, 0, false), 9},
        {"kind 5/6 play type 5", make(false, true, false, false, 5, false), 14},
        {"kind 5/6 other", make(false, true, true, false, 0, false), 11},
    };
    for (const Case& c : cases) EXPECT_EQ(gsld_battle_slot(c.b), c.slot) << c.name;
}

TEST(LoadingRules, TipsWithoutACardAndByClass) {
    GsldTipContext none;
    uint32_t inc = 0, exc = 0;
    gsld_tip_masks(none, inc, exc);
    std::set<int> picked;
    for (int r = 0; r < GSLD_TIPS; ++r) picked.insert(gsld_pick_tip(r, inc, exc));
    EXPECT_EQ(picked, std::set<int>{0});  // row 1 needs both operator flags
    none.gp_purchase = true;
    gsld_tip_masks(none, inc, exc);
    picked.clear();
    for (int r = 0; r < GSLD_TIPS; ++r) picked.insert(gsld_pick_tip(r, inc, exc));
    EXPECT_EQ(picked, (std::set<int>{0, 1}));

    GsldTipContext veteran;
    veteran.usable_record = true;
    veteran.class_byte = 12;
    veteran.stage_pending = true;
    veteran.stage_vehicles = true;
    gsld_tip_masks(veteran, inc, exc);
    EXPECT_FALSE(gsld_tip_eligible(3, inc, exc));   // the class tip is past
    EXPECT_FALSE(gsld_tip_eligible(2, inc, exc));   // beginner tips are out
    EXPECT_TRUE(gsld_tip_eligible(25, inc, exc));   // vehicles on this stage
    EXPECT_FALSE(gsld_tip_eligible(33, inc, exc));  // no bunkers
    EXPECT_EQ(gsld_pick_tip(0, 0x40, 0), 0);        // nothing eligible: row 0
}

TEST(LoadingRules, VoiceNamesOperatorsAndRanks) {
    char name[16];
    gsld_voice_name(0x44014F15, name);
    EXPECT_STREQ(name, "D001O021");
    EXPECT_EQ(gsld_operator_index(23), 0);
    EXPECT_EQ(gsld_operator_index(-1), 0);
    EXPECT_EQ(gsld_operator_index(22), 22);
    EXPECT_EQ(gsld_rank_shown(51), 50);
    const int reasons[][2] = {{-2, 0}, {-3, 1}, {-4, 2}, {-5, 3}, {-1, 4}, {0, 5}, {-9, 5}};
    for (const auto& r : reasons) EXPECT_EQ(gsld_rank_reason(r[0]), r[1]) << r[0];
    EXPECT_EQ(gsld_rank_arrow(5, 0), 1);
    EXPECT_EQ(gsld_rank_arrow(5, 9), 1);
    EXPECT_EQ(gsld_rank_arrow(5, 5), 0);
    EXPECT_EQ(gsld_rank_arrow(5, 2), -1);
}

}  // namespace
