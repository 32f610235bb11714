// The battle watch view over fake player records: stepping between players, the touch
// camera's taps, zoom, knob and glide, the director's cut choice, and the log panel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/test_players.h"
#include "input/input.h"
#include "render/camera/camera.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "support/demo_field.h"
#include "testmenu/watch_view.h"

namespace {

class WatchView : public ::testing::Test {
protected:
    void SetUp() override {
        w = std::make_unique<WatchViewWork>();
        std::memset(static_cast<void*>(w.get()), 0, sizeof *w);
        watch_view_init(w.get());
        w->eye[1] = 1000.0f;
    }
    void TearDown() override {
        watch_view_exit(w.get());
        input_left_pad() = PadState{};
    }
    // Player p entered and in the battle (targetable when `hit`).
    void enter(int p, bool hit = true) {
        PlayerWork& r = players.records[size_t(p)];
        r.state = 5;
        r.flags |= pflag::ENTERED;
        if (hit) r.flags2 |= pflag2::IN_HITS;
    }
    void press(uint32_t bits) {
        input_left_pad() = PadState{};
        input_left_pad().pressed = bits;
    }
    TestPlayers players;
    std::unique_ptr<WatchViewWork> w;
};

TEST_F(WatchView, FollowStepsThroughValidTargetsAndTheForcedPlayerWins) {
    for (int p : {2, 5, 23}) enter(p);
    enter(9, false);  // shown but not a target
    set_local_player(5);
    struct Case {
        uint32_t pad;
        int from, want;
    } cases[] = {
        {0x20, 5, 23}, {0x20, 23, 2},  // forward, wrapping past 23
        {0x10, 2, 23}, {0x10, 5, 2},   // back
        {0, 5, 5},                     // a valid target stays
        {0, 9, 23},                    // no longer a target: the next one
    };
    for (const Case& c : cases) {
        set_local_player(c.from);
        press(c.pad);
        watch_view_follow_step(w.get());
        EXPECT_EQ(get_local_player_index(), c.want) << c.from << " pad " << c.pad;
    }
    w->forced = 9;
    press(0x20);
    watch_view_follow_step(w.get());
    EXPECT_EQ(get_local_player_index(), 9);
}

TEST_F(WatchView, TapSelectsSecondTapFliesOpenGroundPans) {
    enter(3);
    w->markers[3][0] = 400, w->markers[3][1] = 300;
    WatchTouch tap{true, true, false, false, 410, 305};
    watch_view_touch(w.get(), tap);
    EXPECT_EQ(w->selected, 3);
    EXPECT_EQ(w->flying, 0);
    EXPECT_TRUE(w->panning);
    watch_view_touch(w.get(), WatchTouch{false, false, true, false, 410, 305});
    watch_view_touch(w.get(), tap);
    EXPECT_EQ(w->flying, 1);
    EXPECT_FLOAT_EQ(w->fly_remaining, 180.0f);  // 3 s
    EXPECT_EQ(get_local_player_index(), 3);
    // The fly is an ease-out: more than half the way after half the time.
    w->start_eye[0] = 0, w->end_eye[0] = 100;
    w->flying = 0;  // keep the end pose fixed for the check
    for (int i = 0; i < 90; ++i) watch_view_fly_step(w.get());
    EXPECT_NEAR(w->eye[0], 75.0f, 0.5f);
    for (int i = 0; i < 95; ++i) watch_view_fly_step(w.get());
    EXPECT_FLOAT_EQ(w->fly_remaining, 0.0f);
    EXPECT_NEAR(w->eye[0], 100.0f, 0.01f);

    // Open ground clears the selection.
    watch_view_touch(w.get(), WatchTouch{true, true, false, false, 700, 200});
    EXPECT_EQ(w->selected, -1);
    EXPECT_TRUE(w->panning);
}

// The second tap flies to the game's own view camera: the highest published camera other
// than the watch view's slot 2, not slot 0 when another camera leads.
TEST_F(WatchView, SecondTapFliesToTheGamesOwnViewCamera) {
    camera_task_init(nullptr);
    Camera& game = camera_table.slots[5];
    game.in_use = 1;
    game.publish = 1;
    game.role = 3;
    const float eye[3] = {120, 40, -60}, target[3] = {120, 0, 0};
    camera_push(5);
    camera_set_eye_target(eye, target, 0);
    camera_pop();
    camera_table.slots[2].publish = 1;  // the watch view's own slot never counts
    camera_task_update(nullptr);
    ASSERT_EQ(camera_table.secondary, &game);
    enter(3);
    w->markers[3][0] = 400, w->markers[3][1] = 300;
    const WatchTouch tap{true, true, false, false, 400, 300};
    watch_view_touch(w.get(), tap);
    watch_view_touch(w.get(), WatchTouch{false, false, true, false, 400, 300});
    watch_view_touch(w.get(), tap);
    ASSERT_EQ(w->flying, 1);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(w->end_eye[i], eye[i]) << i;
    EXPECT_LT(w->end_rot[0], 0.0f) << "it looks down at its target";
    game.publish = 0, game.in_use = 0, game.role = 0;
    camera_table.slots[2].publish = 0;
    camera_task_update(nullptr);
}

// The busiest view counts the players it sees: a wall of the stage between the eye and a
// player hides it when the line of sight is asked for.
TEST_F(WatchView, AWallOfTheStageHidesAPlayerFromTheCount) {
    DemoFieldRoot root;
    std::string err;
    // A wall across the view at z -20..-24, 20 high.
    ASSERT_TRUE(root.open_text("qvd_watch_sight_", "part wall 16\nbox -50 0 -24 50 20 -20\n", &err)) << err;
    fldcol_init();
    ColWorld world;
    colworld_attach(&world);
    ColBody* wall = nullptr;
    const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
    ASSERT_TRUE(colbody_add_mesh(&tag, &wall, {0, 2, 0, 0, false}));
    colbody_set_owner(&wall, 0x70000000u);  // as the stage set owns its field bodies
    colbody_update_shapes(wall, true);
    enter(3);
    const float eye[3] = {0, 5, 0}, rot[3] = {0, 0, 0};
    const struct {
        float z;
        int seen, seen_through_walls;
    } rows[] = {{-50, 0, 1}, {-15, 1, 1}};
    for (const auto& r : rows) {
        players.records[3].pos = {0, 4, r.z};
        EXPECT_EQ(watch_view_count_visible(eye, rot, true), r.seen) << r.z;
        EXPECT_EQ(watch_view_count_visible(eye, rot, false), r.seen_through_walls) << r.z;
    }
    colbody_destroy(&wall);
    colworld_attach(nullptr);
    fldcol_shutdown();
    root.close();
}

TEST_F(WatchView, KnobStaysInItsRangeAndDoubleTapZooms) {
    EXPECT_FLOAT_EQ(watch_knob_height(128), 25.0f);
    EXPECT_FLOAT_EQ(watch_knob_height(384), 1000.0f);
    for (int i = 0; i < 8; ++i) {
        watch_view_touch(w.get(), WatchTouch{false, false, false, true, 600, 300});
        EXPECT_GE(w->knob_y, 128);
        EXPECT_FLOAT_EQ(w->fly_remaining, 12.0f);  // 0.2 s
        EXPECT_FLOAT_EQ(w->end_eye[1], watch_knob_height(w->knob_y));
        w->fly_remaining = 0;
        w->eye[1] = w->end_eye[1];
    }
    EXPECT_EQ(w->knob_y, 128);
    // "[-]" raises the camera by 16 knob steps, never past 384.
    for (int i = 0; i < 30; ++i) {
        watch_view_touch(w.get(), WatchTouch{true, true, false, false, 10, 420});
        w->fly_remaining = 0;
    }
    EXPECT_EQ(w->knob_y, 384);
}

TEST_F(WatchView, ReleasedPanGlidesForTwoSecondsAndSlows) {
    w->panning = 1;
    w->pan_velocity[0] = 10.0f;
    watch_view_touch(w.get(), WatchTouch{false, false, true, false, 500, 300});
    EXPECT_FLOAT_EQ(w->inertia, 120.0f - 1.0f);
    EXPECT_NEAR(w->pan_velocity[0], 8.5f, 1e-4);
    const float x = w->eye[0];
    watch_view_touch(w.get(), WatchTouch{});
    EXPECT_NEAR(w->eye[0] - x, 8.5f * 0.85f, 1e-4);
    for (int i = 0; i < 200; ++i) watch_view_touch(w.get(), WatchTouch{});
    EXPECT_FLOAT_EQ(w->inertia, 0.0f);
}

TEST_F(WatchView, DirectorDrawsByWeightAndNeverRepeatsAPathCut) {
    const float even[5] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    struct Case {
        float r;
        int want;
    } cases[] = {{0.0f, 0}, {0.19f, 0}, {0.21f, 1}, {0.65f, 3}, {0.99f, 4}, {1.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(watch_change_index(even, c.r), c.want) << c.r;

    w->prev_cut_kind = 4;
    watch_view_cut_weights(w.get());
    EXPECT_FLOAT_EQ(w->weights[4], 0.0f);
    float sum = 0;
    for (float x : w->weights) sum += x;
    EXPECT_NEAR(sum, 1.0f, 1e-5);
    EXPECT_GT(w->weights[2], w->weights[0]);  // no clock: the opening favours the lead player
}

TEST_F(WatchView, ButtonsLabelsPanelAndNoViewToForce) {
    EXPECT_STREQ(w->buttons[13].label, "pla");
    EXPECT_STREQ(w->buttons[16].label, "mac");
    EXPECT_FALSE(w->buttons[2].enabled);
    // The panel slides in 8 pixels a frame while open and back out when closed.
    w->buttons[10].flags |= 0x4;
    for (int i = 0; i < 5; ++i) watch_view_buttons_update(w.get());
    EXPECT_FLOAT_EQ(w->panel_offset, 40.0f);
    for (int i = 0; i < 20; ++i) watch_view_buttons_update(w.get());
    EXPECT_FLOAT_EQ(w->panel_offset, 80.0f);
    w->buttons[10].flags = 0;
    for (int i = 0; i < 20; ++i) watch_view_buttons_update(w.get());
    EXPECT_FLOAT_EQ(w->panel_offset, 0.0f);
    watch_view_exit(w.get());
    EXPECT_FALSE(w->regions_created);
    EXPECT_FALSE(watch_view_set_player(3));  // no open view
    EXPECT_EQ(watch_view_find(), nullptr);
}

}  // namespace
