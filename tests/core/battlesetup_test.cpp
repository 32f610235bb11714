#include <gtest/gtest.h>

#include <string>

#include "base/rand.h"
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/gameflow.h"
#include "support/scoped_imports.h"

namespace {
int g_frees = 0;
void fake_free() { ++g_frees; }
bool g_loading = true;
bool fake_loading() { return g_loading; }
}  // namespace

TEST(BattleSetup, SharedRandomTable) {
    setup_init();
    battle_setup().rule.battle_start_time = 0;
    game_rand_set_state(99);
    setup_build_random_table();
    ASSERT_EQ(battle_setup().random_values.size(), 3600u);
    EXPECT_EQ(battle_setup().random_values[0], 0);
    EXPECT_EQ(battle_setup().random_values[1], 21468);
    // The bots' shared generator goes on from the table's last state, the same on every
    // cabinet of the battle.
    uint32_t state = 0;
    for (int i = 0; i < 3600; ++i) state = state * 1103515245u + 12345u;
    EXPECT_EQ(game_rand_state(), state);
    EXPECT_EQ(uint32_t(battle_setup().random_values[3599]), (state >> 16) & 0x7fff);
    // (b mod n + |a| * 101 + c) mod n
    EXPECT_EQ(setup_random_value(-3, -1, 2), battle_setup().random_values[304]);
    battle_setup().rule.battle_start_time = 77;
    setup_build_random_table();  // a table exists: nothing changes
    EXPECT_EQ(battle_setup().random_values[1], 21468);
    setup_clear();
    EXPECT_EQ(setup_random_value(1, 2, 3), 0);
}

TEST(BattleSetup, LoadingRunsAndReleasesOnce) {
    setup_init();
    game_flow_reset();
    ScopedImports<CoreImports> imp(core_imports());
    imp->scene_free = fake_free;
    imp->scene_loading = fake_loading;
    game_flow().stage_id = 12;
    setup_load_start();
    EXPECT_EQ(battle_setup().loaded_stage, 12);
    EXPECT_TRUE(setup_load_step());
    EXPECT_EQ(battle_setup().load_state, 2);
    g_loading = false;
    int guard = 0;
    while (setup_load_step() && ++guard < 100) {
    }
    EXPECT_EQ(battle_setup().load_state, 10);
    EXPECT_EQ(battle_setup().load_failed, 0);
    g_frees = 0;
    setup_load_release();
    setup_load_release();
    EXPECT_EQ(g_frees, 1);
    EXPECT_EQ(battle_setup().load_refs, 0);
    EXPECT_EQ(battle_setup().loaded_stage, 255);
}

// The robots' loads come after the scene: the pilot's robot, then the starting set, each
// stepped until it is in; both are let go when the last user releases the battle's data.
TEST(BattleSetup, LoadingBringsInThePilotsRobotThenTheStartingSetAndReleasesThemWithTheScene) {
    static std::string events;
    static int own_steps, default_steps;
    events.clear();
    own_steps = 2;
    default_steps = 1;
    ScopedImports<CoreImports> imp(core_imports());
    imp->robot_load_start = [](bool own) { events += own ? "start own;" : "start default;"; };
    imp->robot_load_step = [](bool own) { return (own ? own_steps : default_steps)-- > 0; };
    imp->robot_loads_release = [] { events += "release;"; };
    setup_init();
    game_flow_reset();
    imp->scene_free = [] { events += "scene free;"; };
    setup_load_start();
    setup_load_start();  // a second user of the same data
    int guard = 0;
    while (setup_load_step() && ++guard < 100) {
    }
    EXPECT_EQ(battle_setup().load_state, 10);
    EXPECT_EQ(own_steps, -1);
    EXPECT_EQ(default_steps, -1);
    EXPECT_EQ(events, "start own;start default;");
    setup_load_release();
    EXPECT_EQ(events, "start own;start default;");  // still used
    setup_load_release();
    EXPECT_EQ(events, "start own;start default;release;scene free;");
}

TEST(BattleSetup, LoadingGivesUpAfterTimeoutAndEnds) {
    setup_init();
    game_flow_reset();
    static std::string events;
    static int notice_frames;
    events.clear();
    notice_frames = 3;
    ScopedImports<CoreImports> imp(core_imports());
    imp->scene_loading = fake_loading;
    imp->setup_notice_open = [](const char* text, int seconds) {
        events += "notice " + std::to_string(seconds) + (text == setup_load_failed_text ? " failed;" : ";");
    };
    imp->setup_notice_done = [] { return --notice_frames < 0; };
    imp->setup_notice_close = [] { events += "close;"; };
    imp->wipe_start = [](int kind) { events += "wipe " + std::to_string(kind) + ";"; };
    g_loading = true;  // the scene never loads
    setup_load_start();
    int calls = 0;
    while (setup_load_step() && ++calls < 5000) {
    }
    EXPECT_LT(calls, 5000);  // the failure path ends instead of restarting
    EXPECT_EQ(battle_setup().load_failed, 1);
    EXPECT_EQ(battle_setup().load_state, 10);
    // The notice stays until its time is over, is closed, and the wipe follows.
    EXPECT_EQ(events, "notice 5 failed;close;wipe 0;");
    EXPECT_FALSE(battle_setup().notice_open);
}
