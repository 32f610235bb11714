// The boss-background part: the switches it makes for the length of the scene, its states
// without a layout, the enemy-battle HUD bit in co-operative battles only, and the play head
// driven by scene time.
#include "attract/as_bossbg.h"

#include <gtest/gtest.h>

#include <vector>

#include "attract/as_work.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"

namespace {

std::vector<int> g_levels;
std::vector<bool> g_boss;
uint32_t g_hud = 0;

class BossBg : public ::testing::Test {
protected:
    AutoSceneWork w;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        g_levels.clear();
        g_boss.clear();
        g_hud = 0;
        game_flow().play_type = 1;
        BossBgLinks l;
        l.effect_levels = [](int level) { g_levels.push_back(level); };
        l.boss_scene = [](bool on) { g_boss.push_back(on); };
        l.hud_flag = [](uint32_t bit) { g_hud |= bit; };
        bossbg_set_links(l);
        w.scene_id = 64;
    }
    void TearDown() override {
        if (w.part_block) mem_free(w.part_block);
        w.part_block = nullptr;
        bossbg_set_links(BossBgLinks());
        game_flow().play_type = 0;
    }
    void run() {
        as_bossbg_init(&w);
        for (int i = 0; i < 5; ++i) as_bossbg_exec(&w);
        as_bossbg_draw(&w);
        as_bossbg_exit(&w);
    }
};

TEST_F(BossBg, SwitchesForTheSceneAndBackWithoutALayout) {
    run();
    EXPECT_EQ(g_levels, (std::vector<int>{3, 0}));
    EXPECT_EQ(g_boss, (std::vector<bool>{true, false}));
    ASSERT_NE(w.part_block, nullptr);
    EXPECT_EQ(static_cast<AsBossBgBlock*>(w.part_block)->state, 2);  // a missing layout counts as played
    EXPECT_EQ(g_hud, 0u);
}

TEST_F(BossBg, CooperativeBattlesSetTheEnemyBattleHudBitAtExit) {
    game_flow().play_type = 7;
    run();
    EXPECT_EQ(g_hud, 0x4000000u);
}

TEST(BossBgHead, SceneTimeClampedToTheSegment) {
    struct Case {
        float time, start, end, head;
    } cases[] = {{0, 10, 50, 10}, {0.5f, 10, 50, 30}, {2, 10, 50, 50}, {0.51f, 0, 100, 30}, {-1, 0, 100, 0}};
    for (const Case& c : cases) EXPECT_EQ(bossbg_head(c.time, c.start, c.end), c.head) << c.time;
}

}  // namespace
