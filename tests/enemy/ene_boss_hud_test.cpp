// What the co-operative HUD shows of the boss: the gauge panel's boss mark follows the boss's
// health and its downs, and a battle without a boss shows the full-health mark.
#include <cctype>
#include <string>

#include "ene_boss_fixture.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/gauge_panel.h"

namespace {

constexpr int kBossMarkSlot = 24;  // the gauge panel's boss mark

struct MarkCase {
    const char* name;
    float vital, vital_max;
    int state;
    int expect;  // 0 down, 1 below a quarter, 2 below a half, 3 otherwise
};

const MarkCase kMarks[] = {
    {"full", 100, 100, 3, 3},
    {"just at half", 50, 100, 3, 3},
    {"below half", 49, 100, 3, 2},
    {"just at a quarter", 25, 100, 3, 2},
    {"below a quarter", 24, 100, 3, 1},
    {"empty", 0, 100, 3, 1},
    {"down", 80, 100, 4, 0},
    {"flagged down", 10, 100, 5, 0},
    {"no full vital yet", 0, 0, 3, 3},
};

class BossMark : public BossBattle, public ::testing::WithParamInterface<MarkCase> {
protected:
    void SetUp() override {
        BossBattle::SetUp();
        frame_clock_reset();
        BattleHudWork& w = battle_hud_work();
        kind = w.rule.battle_kind;
        w.rule.battle_kind = 3;  // co-operative
        gauge_panel_init(&panel, &w);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(static_cast<GaugePanel*>(panel)->coop);
    }
    void TearDown() override {
        gauge_panel_release(&panel);
        battle_hud_work().rule.battle_kind = kind;
        BossBattle::TearDown();
    }
    int mark() {
        gauge_panel_update(600 * 60, &panel, false, false, false);
        return static_cast<GaugePanel*>(panel)->slot_value[kBossMarkSlot];
    }
    void* panel = nullptr;
    decltype(BattleHudWork::rule.battle_kind) kind{};
};

TEST_P(BossMark, FollowsTheBossHealthAndDowns) {
    const MarkCase& c = GetParam();
    BossRecord& b = boss();
    b.vital = c.vital;
    b.vital_max = c.vital_max;
    b.state = c.state;
    EXPECT_EQ(mark(), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossMark, ::testing::ValuesIn(kMarks),
                         [](const ::testing::TestParamInfo<MarkCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The mark changes as the boss is worn down and again when it goes down; without a boss
// the panel shows the full-health mark.
TEST_F(BossMark, ChangesAsTheFightGoesOnAndShowsFullWithoutABoss) {
    BossRecord& b = boss();
    b.vital_max = 1000;
    b.state = 3;
    b.vital = 1000;
    EXPECT_EQ(mark(), 3);
    b.vital = 300;
    EXPECT_EQ(mark(), 2);
    b.vital = 100;
    EXPECT_EQ(mark(), 1);
    b.state = 4;
    EXPECT_EQ(mark(), 0);
    ene_boss_task_exit();
    EXPECT_EQ(mark(), 3);
}

}  // namespace
