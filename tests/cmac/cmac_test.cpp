// Camera-control task: state switches, shake, lag filter, angle approach and the camera's
// collision with a wall of the stage's field collision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/core_imports.h"
#include "support/test_players.h"
#include "base/task.h"
#include "render/camera/camera.h"
#include "cmac/cmac.h"
#include "render/render_imports.h"
#include "support/demo_field.h"
#include "support/scoped_imports.h"

namespace {
// The followed player's machine and the sortie screen; the player itself is record 0 of the
// fake player services (this cabinet's own player while none is set).
struct FakeSurroundings {
    int machine = -1;
    int machine_class = 0;
    bool sortie = false;
};
FakeSurroundings g_player;

// A wall across z = 3 (the camera looks along -z and sits behind the robot at +z).
constexpr char kWall[] = "part wall 16\nbox -100 -10 3 100 50 4\n";

class Cmac : public ::testing::Test {
protected:
    ScopedImports<RenderImports> imports_{render_imports()};
    ScopedImports<CoreImports> core_{core_imports()};
    void SetUp() override {
        g_player = FakeSurroundings{};
        players.records[0].state = 2;
        imports_->camera_own_machine = [] { return g_player.machine; };
        imports_->camera_machine_class = [](int) { return g_player.machine_class; };
        core_->sortie_screen_open = [] { return g_player.sortie; };
        task_system_init();
        camera_task_init(nullptr);
        cmac_task_open();
        w = cmac_work();
        ASSERT_NE(w, nullptr);
        cmac_init(w);
    }
    void TearDown() override {
        close_all_tasks();
    }
    CmacWork* w = nullptr;
    TestPlayers players;
};


constexpr uint32_t kTargetable = 1u << 21, kOverhead = 1u << 14;

TEST_F(Cmac, FirstUpdateShowsTheSortieCameraThenStatesFollowThePlayer) {
    cmac_update(w);
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(w->previous, -1);
    EXPECT_EQ(w->flags & 1u, 0u);  // the change mark lasts one update
    struct Case {
        const char* name;
        int state;
        int player_state;
        uint32_t flags0, flags1;
        int machine, machine_class;
        int requested;
    } cases[] = {
        {"sortie: targetable goes to follow", 3, 2, 0, kTargetable, -1, 0, 0},
        {"sortie: overhead wins", 3, 2, kOverhead, kTargetable, -1, 0, 4},
        {"follow: down", 0, 6, 0, 0, -1, 0, 1},
        {"follow: machine class 0", 0, 10, 0, 0, 3, 0, 2},
        {"follow: vehicle", 0, 11, 0, 0, 3, 2, 7},
        {"follow: turret", 0, 20, 0, 0, -1, 0, 8},
        {"down: targetable again", 1, 2, 0, kTargetable, -1, 0, 0},
        {"down: up but not targetable", 1, 2, 0, 0, -1, 0, 3},
        {"vehicle: left the machine", 7, 2, 0, 0, -1, 0, 3},
        {"turret: left it", 8, 2, 0, 0, -1, 0, 0},
        {"attached object gone", 6, 2, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        w->state = c.state;
        w->requested = -1;
        players.records[0].state = c.player_state;
        players.records[0].flags = c.flags0;
        players.records[0].flags2 = c.flags1;
        g_player.machine = c.machine;
        g_player.machine_class = c.machine_class;
        cmac_update(w);
        EXPECT_EQ(w->requested, c.requested) << c.name;
    }
}

TEST_F(Cmac, FollowCameraOrbitsBehindTheRobotAndKeepsOutOfAWall) {
    players.records[0].pos = {0, 0, -1.f};
    w->tilt[0] = 0.f;  // level view: the offsets stay axis-aligned
    TestField wall;
    std::string err;
    ASSERT_TRUE(wall.open(kWall, &err)) << err;
    float target[3] = {};
    for (int frame = 0; frame < 2; ++frame) {  // the first frame snaps and skips the collision test
        cmac_follow_camera(w, nullptr);
        ASSERT_NE(camera_get_target(target), nullptr);
        EXPECT_FLOAT_EQ(w->distance, 6.76f);
    }
    // Unblocked, the eye is target + 6.76 along +z with the target at (1.144, 3.2, -1) (the
    // resting offsets). Behind the wall at z = 3 it moves toward the robot's column, target
    // with it, until it stands just in front of the wall.
    EXPECT_LT(target[2] + 6.76f, 3.f);
    EXPECT_GT(target[2] + 6.76f, 2.9f);
    EXPECT_GT(target[0], 0.f);
    EXPECT_LT(target[0], 1.144f);
    EXPECT_LE(target[1], 3.2f + 1e-4f);
    wall.close();  // no stage: the resting offsets themselves
    cmac_follow_camera(w, nullptr);
    camera_get_target(target);
    EXPECT_NEAR(target[0], 1.144f, 1e-4f);
    EXPECT_NEAR(target[1], 3.2f, 1e-4f);
    EXPECT_NEAR(target[2], -1.f, 1e-4f);
}

TEST_F(Cmac, ShakeRequestsByPriorityAndKind) {
    const float v[3] = {1, 1, 0};
    EXPECT_FALSE(camera_shake_request(1, 2, v, 30));  // not in state 0
    w->state = 0;
    EXPECT_TRUE(camera_shake_request(1, 2, v, 30));
    EXPECT_NEAR(w->shake.direction[1], 0.15f, 1e-6f);
    EXPECT_FALSE(camera_shake_request(1, 2, v, 30));
    EXPECT_TRUE(camera_shake_request(1, 3, v, 30));
    EXPECT_TRUE(camera_shake_request(0, 0, v, 12));  // kind 0: always, no direction, not active
    EXPECT_EQ(w->shake.duration, 12);
    EXPECT_FLOAT_EQ(w->shake.direction[0], 0.f);
    w->camera_flags &= ~0x10u;
    EXPECT_TRUE(camera_shake_request(3, 1, v, 0));  // camera space; duration 0 means 30
    EXPECT_EQ(w->shake.duration, 30);
    EXPECT_TRUE(w->camera_flags & 0x10u);
}

TEST_F(Cmac, ShakeFadesOverItsDurationAndStopsOnABadMultiplier) {
    w->state = 0;
    const float v[3] = {1, 0.5f, 0};
    ASSERT_TRUE(camera_shake_request(1, 2, v, 30));
    float pos[3], ang[3];
    for (int t = 0; t < 20; ++t) {
        const float amplitude = 1.f - 0.05f * float(t);
        camera_shake_step(w, 1.f, 1.f, 1, pos, ang);
        EXPECT_NEAR(pos[0], 0.3f * std::cos(3.14159265f * 2.5f * float(t) / 30.f) * amplitude, 1e-4f) << t;
    }
    EXPECT_NEAR(w->shake.amplitude, 0.f, 1e-5f);
    for (float m : {-1.f, 0.f}) {
        w->camera_flags |= 0x10u;
        w->shake.elapsed = 0;
        camera_shake_step(w, m, 1.f, 1, pos, ang);
        EXPECT_FALSE(w->camera_flags & 0x10u) << m;
        EXPECT_FLOAT_EQ(pos[0], 0.f);
    }
}

TEST_F(Cmac, LagFilterHoldsInsideTheDeadZoneAndTrailsAJump) {
    const CmacLagParams q{0.5f, 0.5f, 2.f, 7, 0};
    float p[3] = {0, 0, 0};
    cmac_lag_filter(w, p, 0, q, 1.f, 1);  // first use stores the position
    w->camera_flags |= 1u;
    float near[3] = {1, 0, 0};
    cmac_lag_filter(w, near, 0, q, 1.f, 1);
    EXPECT_FLOAT_EQ(near[0], 0.f);
    float far[3] = {10, 0, 0};
    cmac_lag_filter(w, far, 0, q, 1.f, 1);
    EXPECT_TRUE(w->camera_flags & 2u);
    EXPECT_GT(far[0], 0.f);
    EXPECT_LT(far[0], 10.f);
    float prev = far[0];
    for (int i = 0; i < 400 && (w->camera_flags & 2u); ++i) {
        float t[3] = {10, 0, 0};
        cmac_lag_filter(w, t, 0, q, 1.f, 1);
        EXPECT_GE(t[0], prev);
        prev = t[0];
    }
    EXPECT_FLOAT_EQ(prev, 10.f);
    EXPECT_FALSE(w->camera_flags & 2u);
}

TEST(CmacOffsets, WeaponChoosesTheTableAndVariantTheRow) {
    struct Case {
        CameraArmsInfo arms;
        bool by_weapon;
        int variant;
        float height, distance;
    } cases[] = {
        {{5, 10, 0x20000000u, 41}, false, 0, 3.2f, 6.76f},  // not aiming: table 0
        {{5, 10, 0, 0}, true, 0, 3.1f, 0.76f},              // word 5 = 10 before the flag
        {{5, 0, 0x20000000u, 41}, true, 1, 1.2f, 0.76f},     // flag bit 29 before group 41
        {{5, 0, 0, 41}, true, 0, 4.0f, 6.76f},
        {{371, 0, 0, 3}, true, 0, 3.2f, 0.76f},             // listed group-3 ids: table 5
        {{372, 0, 0, 3}, true, 1, 2.15f, 6.76f},            // other group-3 ids: table 1
        {{605, 0, 0, 7}, true, 0, 3.5f, 0.76f},
        {{2000, 0, 0, 97}, true, 2, 1.312f, 0.3f},          // id out of range reads 0; group 97
        {{1, 0, 0, 80}, true, 7, 4.0f, 6.76f},              // a bad variant takes row 0
    };
    for (const Case& c : cases) {
        const CameraOffsetRow& r = camera_offset_row(c.variant, c.arms, c.by_weapon);
        EXPECT_FLOAT_EQ(r.height, c.height) << c.arms.id << " " << c.arms.group;
        EXPECT_FLOAT_EQ(r.distance, c.distance) << c.arms.id << " " << c.arms.group;
    }
}

TEST(CmacAngles, ApproachKeepsOrReachesTheWrappedTarget) {
    const float cur[3] = {0.1f, 3.0f, 0.f}, target[3] = {0.5f, -3.0f, 7.f};
    float out[3];
    cmac_angle_approach(out, cur, target, 1.f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], cur[i], 1e-6f);
    cmac_angle_approach(out, cur, target, -2.f);  // clamped to 0
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    EXPECT_NEAR(out[1], -3.0f, 1e-5f);
    EXPECT_NEAR(out[2], 7.f - 2.f * 3.14159265f, 1e-5f);
}

TEST(CmacCollision, CameraIsPulledInFrontOfAWall) {
    const float target[3] = {0, 2, 0}, robot[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    float shift[3];
    camera_collide(shift, target, robot, angles, 6.76f, 0xFFFFFFFFu, 0.3f);
    EXPECT_FLOAT_EQ(shift[2], 0.f);  // no stage: no correction
    TestField wall;
    std::string err;
    ASSERT_TRUE(wall.open(kWall, &err)) << err;
    camera_collide(shift, target, robot, angles, 6.76f, 0xFFFFFFFFu, 0.3f);
    const float eye_z = target[2] + 6.76f + shift[2];
    EXPECT_LT(eye_z, 3.f);
    EXPECT_GT(eye_z, 2.9f);
    EXPECT_NEAR(shift[0], 0.f, 1e-4f);
    // A camera already in front of the wall is left alone.
    camera_collide(shift, target, robot, angles, 2.f, 0xFFFFFFFFu, 0.3f);
    EXPECT_FLOAT_EQ(shift[2], 0.f);
    wall.close();
}
}  // namespace
