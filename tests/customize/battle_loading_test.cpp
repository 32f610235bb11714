// The battle set-up's loading on the demo set's object sets, a frame at a time: the stage's
// scene data first, then the pilot's robot and the starting set, all kept until the last
// user lets them go; a scene that never comes in gives up after 30 seconds of frames, shows
// its notice for 5 seconds, then wipes and ends.
#include "customize/battle_loading.h"

#include <vector>

#include "base/task.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/custom_loader.h"
#include "cstm_fixture.h"
#include "cstm_rom.h"
#include "hud/popup.h"
#include "hud/wipe.h"
#include "stage/scene.h"

namespace {

uint32_t g_clock = 0;
constexpr int kStage = 12;

class BattleLoading : public CstmTest {
protected:
    CstmDemoRom rom;
    int scene_set = -1, robot_set = -1;
    void SetUp() override {
        CstmTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(rom.open());
        g_clock = 0;
        cstm_imports().clock_usec = [] { return g_clock; };
        frame_step_scale = 1;
        task_system_init();
        popup_task_open();
        setup_init();
        game_flow_reset();
        // The stage's scene data is one object set of its own.
        scene_set = objset_find_set("props_demo");
        robot_set = objset_find_set("robot_demo");
        ASSERT_GE(scene_set, 0);
        ASSERT_GE(robot_set, 0);
        std::vector<ScnRow> rows(kStage + 1);
        rows[kStage].objset[0] = scene_set;
        scn_table_set(rows);
        game_flow().stage_id = kStage;
    }
    void TearDown() override {
        setup_teardown();
        while (battle_setup().load_refs > 0) setup_load_release();
        popup_task_close();
        close_all_tasks();
        run_tasks();
        scn_table_free();
        game_flow().stage_id = 0;
        CstmDemoRom::close();
        CstmTest::TearDown();
    }
    // One frame: the object sets' background loads (none while `stalled`), the tasks, then
    // the loading's step; true while the loading goes on.
    bool frame(bool stalled = false) {
        if (!stalled) objset_step();
        run_tasks();
        g_clock += 16667;
        return setup_load_step();
    }
    static bool robots_loaded() {
        CustomData cd;
        return cstm_battle_loader_robot(&cd);
    }
};

}  // namespace

TEST_F(BattleLoading, SceneThenRobotsKeptUntilTheLastUserReleases) {
    setup_load_start();
    setup_load_start();  // a second user of the same data
    EXPECT_EQ(battle_setup().loaded_stage, kStage);
    EXPECT_TRUE(frame(true));
    EXPECT_EQ(battle_setup().load_state, 2);  // waiting for the scene's set
    EXPECT_TRUE(objset_is_pending(scene_set));
    EXPECT_FALSE(robots_loaded()) << "the robots wait for the scene";
    int frames = 1;
    while (frame() && ++frames < 200) {
    }
    EXPECT_LT(frames, 200);
    EXPECT_EQ(battle_setup().load_state, 10);
    EXPECT_EQ(battle_setup().load_failed, 0);
    EXPECT_EQ(scn_loaded_stage(), kStage);
    EXPECT_TRUE(objset_flags(scene_set) & OBJSET_COMPLETE);
    EXPECT_TRUE(robots_loaded());
    EXPECT_GT(objset_references(robot_set), 0);

    setup_load_release();  // still used
    EXPECT_EQ(scn_loaded_stage(), kStage);
    EXPECT_TRUE(robots_loaded());
    setup_load_release();
    EXPECT_EQ(scn_loaded_stage(), SCN_NONE);
    EXPECT_FALSE(robots_loaded());
    EXPECT_EQ(CstmDemoRom::sets_held(), 0) << "the scene's and the robots' sets given back";
    EXPECT_EQ(battle_setup().loaded_stage, 255);
    EXPECT_EQ(battle_setup().load_refs, 0);
}

TEST_F(BattleLoading, ASceneThatNeverComesGivesUpWithANoticeThenAWipe) {
    wipe_task_open();
    run_tasks();
    setup_load_start();
    const int limit = int(30.0f * nominal_fps);
    int frames = 0, notice_frames = 0, last_open = -1, wipe_at = -1;
    bool notice_before_limit = false;
    while (frame(true) && ++frames < 5000) {
        if (popup_window_count() > 0) {
            notice_before_limit |= frames < limit - 1;
            ++notice_frames;
        }
        if (battle_setup().notice_open) last_open = frames;
        if (wipe_is_active() && wipe_at < 0) {
            wipe_at = frames;
            wipe_work()->state = WIPE_IDLE;  // its art is not loaded here: taken as played
        }
    }
    EXPECT_LT(frames, 5000) << "the failure path ends instead of restarting";
    EXPECT_FALSE(notice_before_limit);
    EXPECT_GE(frames, limit);
    EXPECT_EQ(battle_setup().load_failed, 1);
    EXPECT_EQ(battle_setup().load_state, 10);
    EXPECT_FALSE(battle_setup().notice_open);
    // The notice stays its 5 seconds, is closed, and the wipe follows it.
    EXPECT_NEAR(notice_frames, 5 * nominal_fps, 3);
    EXPECT_EQ(wipe_at, last_open + 1) << "the wipe starts as the notice closes";
    EXPECT_FALSE(robots_loaded()) << "no robot load starts without the scene";
}

// The set-up's teardown at the process's end: the robots' sets given back (the scene's stay
// with its last user), the failure's notice closed; a set-up started again after it loads.
TEST_F(BattleLoading, TeardownGivesBackTheRobotsAndClosesTheNoticeAndALoadingAfterItRuns) {
    auto load_to_the_end = [&] {
        int frames = 0;
        while (frame() && ++frames < 200) {
        }
        ASSERT_LT(frames, 200);
        ASSERT_EQ(battle_setup().load_failed, 0);
        ASSERT_TRUE(robots_loaded());
    };
    setup_load_start();
    ASSERT_NO_FATAL_FAILURE(load_to_the_end());
    ASSERT_GT(objset_references(robot_set), 0);
    setup_teardown();
    EXPECT_FALSE(robots_loaded());
    EXPECT_EQ(objset_references(robot_set), 0);
    EXPECT_EQ(scn_loaded_stage(), kStage) << "the scene data is its last user's to free";
    setup_load_release();
    EXPECT_EQ(CstmDemoRom::sets_held(), 0);

    // Given up on a scene that never comes: the notice is up when the program ends.
    setup_init();
    setup_load_start();
    const int limit = int(30.0f * nominal_fps);
    for (int f = 0; f < limit + 5 && !battle_setup().notice_open; ++f) frame(true);
    ASSERT_TRUE(battle_setup().notice_open);
    run_tasks();
    ASSERT_GT(popup_window_count(), 0);
    setup_teardown();
    EXPECT_FALSE(battle_setup().notice_open);
    for (int f = 0; f < 60 && popup_window_count() > 0; ++f) run_tasks();
    EXPECT_EQ(popup_window_count(), 0) << "the notice closed";
    setup_load_release();

    setup_init();
    EXPECT_EQ(battle_setup().load_refs, 0);
    setup_load_start();
    ASSERT_NO_FATAL_FAILURE(load_to_the_end());
    EXPECT_EQ(scn_loaded_stage(), kStage);
}
