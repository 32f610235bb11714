// The scene light state task: its start from the default entry, changes that wait for their
// frames, the follow point of a ridden vehicle, and its exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/task.h"
#include "render/scene_light.h"

namespace {

TEST(SceneLight, TaskStartsActiveOnTheDefaultEntryAndStopsAtExit) {
    task_system_init();
    TaskInfo* t = scene_light_open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tid, SCENE_LIGHT_TASK_ID);
    EXPECT_EQ(t->priority, SCENE_LIGHT_TASK_PRIORITY);
    run_tasks();
    EXPECT_TRUE(scene_light_active());
    EXPECT_EQ(scene_light_pending(), 0);
    EXPECT_EQ(scene_light_state().current, &scene_light_default_entry());
    close_all_tasks();
    EXPECT_FALSE(scene_light_active());
    EXPECT_EQ(scene_light_state().current, &scene_light_default_entry());
}

// A change takes effect after its frames (at once for 0 or less); a null entry is the
// default; a reset drops the current entry but not a change still waiting.
TEST(SceneLight, ChangesWaitForTheirFrames) {
    static const SceneLightStateEntry dusk{5};
    const struct {
        const SceneLightStateEntry* entry;
        int frames;
        uint32_t word_after[4];  // after 0, 1, 2, 3 updates
    } rows[] = {
        {&dusk, 0, {5, 5, 5, 5}},
        {&dusk, -2, {5, 5, 5, 5}},
        {&dusk, 1, {0, 5, 5, 5}},
        {&dusk, 3, {0, 0, 0, 5}},
        {nullptr, 2, {0, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frames);
        scene_light_init();
        scene_light_request(r.entry, r.frames);
        for (int f = 0; f < 4; ++f) {
            EXPECT_EQ(scene_light_state().current_word, r.word_after[f]) << f;
            EXPECT_EQ(scene_light_pending(), std::max(0, r.frames - f)) << f;
            scene_light_update();
        }
    }
    scene_light_init();
    scene_light_request(&dusk, 0);
    scene_light_request(&dusk, 2);
    scene_light_reset();
    EXPECT_EQ(scene_light_state().current_word, 0u);
    EXPECT_EQ(scene_light_pending(), 2);
    scene_light_update();
    scene_light_update();
    EXPECT_EQ(scene_light_state().current, &dusk);
    // An inactive state does not count.
    scene_light_exit();
    scene_light_request(&dusk, 2);
    scene_light_update();
    EXPECT_EQ(scene_light_pending(), 2);
    scene_light_init();
}

TEST(SceneLight, TheRiddenVehicleSetsTheFollowPointAndTheRefreshDropsIt) {
    scene_light_init();
    scene_light_follow_set(Vec3{1, 2, 3});
    EXPECT_TRUE(scene_light_state().follow_on);
    EXPECT_EQ(scene_light_state().flags & SCENE_LIGHT_RIDDEN, SCENE_LIGHT_RIDDEN);
    EXPECT_EQ(scene_light_state().follow_pos.y, 2.0f);
    scene_light_follow_refresh();
    EXPECT_FALSE(scene_light_state().follow_on);
    EXPECT_EQ(scene_light_state().flags & SCENE_LIGHT_RIDDEN, 0u);
}

}  // namespace
