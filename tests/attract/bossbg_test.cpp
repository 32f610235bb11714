// The boss-background part: the switches it makes for the length of the scene, its states
// without a layout, the enemy-battle HUD bit in co-operative battles only, and the play head
// driven by scene time.
#include "attract/as_bossbg.h"

#include <gtest/gtest.h>

#include <vector>

#include "attract/as_work.h"
#include "attract/cutscene_ops.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "hud/battle_hud.h"

namespace {


class BossBg : public ::testing::Test {
protected:
    AutoSceneWork w;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        cutscene_switches_reset();
        battle_hud_work().flags = 0;
        game_flow().play_type = 1;
        w.scene_id = 64;
    }
    void TearDown() override {
        if (w.part_block) mem_free(w.part_block);
        w.part_block = nullptr;
        cutscene_switches_reset();
        battle_hud_work().flags = 0;
        game_flow().play_type = 0;
    }
    // The switches while the scene runs, and after its exit.
    CutsceneSwitches during, after;
    void run() {
        as_bossbg_init(&w);
        for (int i = 0; i < 5; ++i) as_bossbg_exec(&w);
        as_bossbg_draw(&w);
        during = cutscene_switches();
        as_bossbg_exit(&w);
        after = cutscene_switches();
    }
};

TEST_F(BossBg, SwitchesForTheSceneAndBackWithoutALayout) {
    run();
    EXPECT_EQ(during.draw_level, 3);
    EXPECT_TRUE(during.boss_scene);
    EXPECT_EQ(after.draw_level, 0);
    EXPECT_FALSE(after.boss_scene);
    ASSERT_NE(w.part_block, nullptr);
    EXPECT_EQ(static_cast<AsBossBgBlock*>(w.part_block)->state, 2);  // a missing layout counts as played
    EXPECT_EQ(battle_hud_work().flags & HUD_GAUGE_REQ_A, 0u);
}

TEST_F(BossBg, CooperativeBattlesSetTheEnemyBattleHudBitAtExit) {
    game_flow().play_type = 7;
    run();
    EXPECT_EQ(battle_hud_work().flags & HUD_GAUGE_REQ_A, 0x4000000u);
}

TEST(BossBgHead, SceneTimeClampedToTheSegment) {
    struct Case {
        float time, start, end, head;
    } cases[] = {{0, 10, 50, 10}, {0.5f, 10, 50, 30}, {2, 10, 50, 50}, {0.51f, 0, 100, 30}, {-1, 0, 100, 0}};
    for (const Case& c : cases) EXPECT_EQ(bossbg_head(c.time, c.start, c.end), c.head) << c.time;
}

}  // namespace
