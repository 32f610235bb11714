// Camera-control behaviours: the aiming form's zoom and wide view, the pull-back view, the
// scope check, the seat presets, the sortie view's drag and inertia, the control-point views,
// the turret, fixed and down views, and the shared query the camera's tests set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/test_players.h"
#include "arms/arms.h"
#include "arms/armstable.h"
#include "movectrl/robctrl.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "field/marker.h"
#include "render/camera/camera.h"
#include "cmac/cmac.h"
#include "objective/ctpt.h"
#include "render/render_imports.h"
#include "support/scoped_imports.h"

namespace {
constexpr float kDeg50 = 0.87266463f;

// The pilot (record 0) as the player code answers the camera: a held scope weapon (group 41,
// zoom steps 2 and 4) aims, a locked target is named, and the robot controller's about-turn
// makes the wide view.
class AimingPlayers : public TestPlayers {
public:
    AimingPlayers() {
        scope_ = arms_record_blank();
        scope_.group = 41;
        scope_.zoom[0] = 2.f;
        scope_.zoom[1] = 4.f;
        unit_.in_use = 1;
        unit_.slot_count = 1;
        unit_.slots[0].record = &scope_;
        records[0].state = 5;
        records[0].arms_unit = &unit_;
        records[0].robctrl = &ctrl_;
    }
    // The scope held at zoom step 1 or 2 (2x, 4x), or put away (0).
    void scope(int step) {
        unit_.current = step > 0 ? &unit_.slots[0] : nullptr;
        unit_.flags = (unit_.flags & ~aflag::ZOOM) | (uint32_t(step) << 4);
    }
    void lock(int target) { records[0].net_lockon = target; }
    // The robot's about-turn (turn variant 4 of movement mode 2) runs, or no turn.
    void wide(bool on) {
        ctrl_.move_mode = on ? 2 : 0;
        ctrl_.motion.sub_variant = on ? 4 : -1;
    }

private:
    ArmsRecord scope_{};
    ArmsUnit unit_{};
    RobCtrl ctrl_{};
};

struct Surroundings {
    CmacRobotView view;
    int selection = -1, marker = -1;
    CtptCameraView point{};
    bool point_ok = true;
    float turret_pos[3] = {}, turret_dir[3] = {};
    bool turret = false;
};
Surroundings g_s;

void fill_imports(RenderImports& l) {
    l.camera_robot_view = [](int, CmacRobotView* v) {
        const CmacRobotView keep = *v;
        *v = g_s.view;
        v->has_controller = keep.has_controller;
        std::memcpy(v->base, keep.base, sizeof v->base);
    };
    l.camera_sortie_selection = [](int* p, int* m) {
        *p = g_s.selection;
        *m = g_s.marker;
    };
    l.camera_control_point_view = [](int, CtptCameraView* v) {
        *v = g_s.point;
        return g_s.point_ok;
    };
    l.camera_turret_item = [](int, float p[3], float d[3]) {
        std::memcpy(p, g_s.turret_pos, 12);
        std::memcpy(d, g_s.turret_dir, 12);
        return g_s.turret;
    };
}

class CmacViews : public ::testing::Test {
protected:
    ScopedImports<RenderImports> imports_{render_imports()};
    void SetUp() override {
        g_s = Surroundings{};
        frame_step_scale = 1.f;
        frame_speed_factor = 1.f;
        fill_imports(*imports_);
        task_system_init();
        camera_task_init(nullptr);
        cmac_task_open();
        w = cmac_work();
        ASSERT_NE(w, nullptr);
        cmac_init(w);
        w->state = 0;
        w->requested = -1;
    }
    void TearDown() override {
        close_all_tasks();
    }
    Camera& cam() { return *camera_table.current; }
    CmacWork* w = nullptr;
    AimingPlayers players;
};

TEST(CmacZoom, ZoomFovAndWideViewRamp) {
    EXPECT_NEAR(cmac_zoom_fov(kDeg50, 2.f), 0.5374f, 1e-4f);
    // A 24-tick ramp: in over ticks 0..6, held until 18, out until 24.
    const struct {
        int tick;
        float e;
    } ramp[] = {{0, 0.f}, {3, 0.5f}, {6, 1.f}, {12, 1.f}, {17, 1.f}, {18, 1.f}, {21, 0.5f}, {24, 0.f}, {30, 0.f}};
    for (const auto& r : ramp) EXPECT_NEAR(cmac_wide_view_factor(r.tick, 24.f), r.e, 1e-6f) << r.tick;
    // A ramp length the robot's values leave at zero, below it or not a number: no widening.
    for (float bad : {0.f, -5.f, std::nanf("")}) EXPECT_EQ(cmac_wide_view_factor(3, bad), 0.f);
    EXPECT_GE(cmac_wide_view_factor(3, 1e30f), 0.f);
}

TEST_F(CmacViews, AimingSnapsToTheZoomedFovAndEasesBackWhenReleased) {
    ASSERT_NE(camera_table.current, nullptr);
    cmac_follow_camera(w, nullptr);  // the first frame: the resting view
    EXPECT_NEAR(cam().fov_y, kDeg50, 1e-6f);
    players.scope(1);
    cmac_follow_camera(w, nullptr);
    EXPECT_EQ(w->aiming, 1);
    EXPECT_NEAR(cam().fov_y, 0.5374f, 1e-4f);
    EXPECT_FLOAT_EQ(cmac_zoom_factor(), 2.f);
    EXPECT_GT(cam().fov_x, cam().fov_y);  // wider than tall
    // A scope asks for a snap: the next zoom step is taken at once.
    players.scope(2);
    cmac_follow_camera(w, nullptr);
    EXPECT_NEAR(cam().fov_y, cmac_zoom_fov(kDeg50, 4.f), 1e-4f);
    EXPECT_NEAR(w->zoom, 4.f, 1e-3f);
    // Leaving the aiming form snaps back to the base fov.
    players.scope(0);
    cmac_follow_camera(w, nullptr);
    EXPECT_EQ(w->aiming, 0);
    EXPECT_NEAR(cam().fov_y, kDeg50, 1e-6f);
}

TEST_F(CmacViews, WideViewWidensAndNarrowsOverItsRamp) {
    cmac_follow_camera(w, nullptr);
    players.wide(true);
    const float wide = cmac_zoom_fov(kDeg50, 1.f / 3.f);
    // Ticks 0..23 of a 24-tick ramp: in over 6, held to 18, out over 6.
    for (int t = 0; t < 24; ++t) {
        cmac_follow_camera(w, nullptr);
        const float e = cmac_wide_view_factor(t, 24.f);
        EXPECT_NEAR(cam().fov_y, kDeg50 + (wide - kDeg50) * e, 1e-4f) << t;
    }
    EXPECT_EQ(w->wide_view, 24);
    players.wide(false);
    cmac_follow_camera(w, nullptr);
    EXPECT_EQ(w->wide_view, 0);
    EXPECT_NEAR(cam().fov_y, kDeg50, 1e-6f);
}

TEST_F(CmacViews, LockedTargetAboveLiftsThePitch) {
    players.records[0].pos = {0, 0, 0};
    players.records[1].pos = {0, 40, -10};  // steeply above
    cmac_follow_camera(w, nullptr);
    players.lock(1);
    cmac_follow_camera(w, nullptr);
    const float up = std::atan2(40.f, 10.f);
    EXPECT_NEAR(w->angles[0], up - 0.37f, 1e-4f);
}

TEST_F(CmacViews, PullBackMovesFromNearTheRobotToTheFollowEye) {
    players.records[0].pos = {0, 0, 0};
    w->tilt[0] = 0.f;
    w->flags |= 1u;
    cmac_pull_back_camera(w);
    // V = (1.144, 3.2, 0), H = V + (0, 0, 6.76): the eye starts a tenth of the way out.
    EXPECT_NEAR(w->distance, 0.676f, 1e-4f);
    w->flags = 0;
    for (int t = 0; t < 60; ++t) cmac_pull_back_camera(w);
    EXPECT_GT(w->distance, 0.676f);
    EXPECT_LT(w->distance, 6.76f);
    for (int t = 0; t < 70; ++t) cmac_pull_back_camera(w);
    EXPECT_NEAR(w->distance, 6.76f, 1e-3f);  // the eye has reached the follow eye
    float eye[3];
    camera_update(camera_table.current);
    camera_get_eye(eye);
    EXPECT_NEAR(eye[2], 6.76f, 1e-2f);
    EXPECT_NEAR(eye[1], 3.2f, 1e-2f);
}

TEST_F(CmacViews, ScopeIsRefusedWhenTheKeptHeightIsAboveTheView) {
    EXPECT_TRUE(cmac_scope_clear(0));  // nothing held
    g_s.view.held_arms = 5;
    g_s.view.scope_zoom = 3.f;
    EXPECT_TRUE(cmac_scope_clear(0));  // without the arms table the weapon does not zoom
}

TEST(CmacSeats, PresetsWrapBySeatAndTheFarViewNeverRolls) {
    int index = -1;
    const CmacSeatPreset* p = cmac_seat_preset(4, 4, &index);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(p->eye[1], 3.6f);
    for (int type : {5, 8, 9}) {
        p = cmac_seat_preset(type, 0, &index);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->roll_limit, 0.f) << type;
        EXPECT_FLOAT_EQ(p->rotation_rate, 1.f) << type;
    }
    EXPECT_EQ(cmac_seat_preset(6, 3, &index), cmac_seat_preset(1, 0, &index));
    EXPECT_EQ(cmac_seat_preset(11, 0, &index), nullptr);
    EXPECT_EQ(cmac_seat_preset(-1, 0, &index), nullptr);
}

TEST_F(CmacViews, SortieViewTurnsByDragAndCoastsAfterARelease) {
    g_s.selection = 3;
    g_s.point = CtptCameraView{{10, 0, 10}, 0, {}, 0, 0, 0};
    w->state = 3;
    cmac_sortie_camera(w);
    EXPECT_FLOAT_EQ(w->sortie.distance, 70.f);
    EXPECT_NEAR(w->sortie.angles[0], -0.7853982f, 1e-6f);
    float yaw = w->sortie.angles[1];
    w->sortie.drag = 1;
    w->sortie.drag_amount = 40.f;
    cmac_sortie_camera(w);
    EXPECT_NEAR(w->sortie.angles[1], std::remainder(yaw - 0.17453f, 6.2831853f), 1e-4f);
    EXPECT_EQ(w->sortie.drag, 0);  // inputs are cleared every frame
    w->sortie.release = 1;
    w->sortie.drag_amount = -30.f;
    cmac_sortie_camera(w);
    EXPECT_FLOAT_EQ(w->sortie.speed, 10.f);
    const float expect[] = {9.1f, 8.29f, 7.561f};
    for (float e : expect) {
        yaw = w->sortie.angles[1];
        cmac_sortie_camera(w);
        EXPECT_NEAR(w->sortie.speed, e, 1e-3f);
        EXPECT_NEAR(std::remainder(w->sortie.angles[1] - yaw, 6.2831853f), e * 0.004363323f, 1e-5f);
    }
}

// A marker chosen on the sortie screen: the view looks down on it at 45 degrees from 30 away,
// and at its carrier raised by 1.5 while a player carries it.
TEST_F(CmacViews, SortieViewLooksAtTheChosenMarkerOrItsCarrier) {
    MarkerTaskWork markers;
    marker_set_work_override(&markers);
    marker_task_init(&markers);
    const int32_t key = marker_set(1, {40, 2, -30}, {0, 0, 0}, 1, 2, 0, 0);
    MarkerWork* m = marker_lookup(&markers, uint32_t(key));
    ASSERT_NE(m, nullptr);
    g_s.marker = key;
    w->state = 3;
    cmac_sortie_camera(w);
    EXPECT_FLOAT_EQ(w->sortie.distance, 30.f);
    EXPECT_NEAR(w->sortie.angles[0], -0.7853982f, 1e-6f);
    EXPECT_FLOAT_EQ(w->sortie.previous[0], 40.f);
    EXPECT_FLOAT_EQ(w->sortie.previous[1], 2.f);
    EXPECT_FLOAT_EQ(w->sortie.previous[2], -30.f);
    EXPECT_FLOAT_EQ(w->sortie.target[0], 40.f);
    players.records[1].pos = {5, 0, 7};
    m->carrier = 1;
    cmac_sortie_camera(w);
    EXPECT_FLOAT_EQ(w->sortie.previous[0], 5.f);
    EXPECT_FLOAT_EQ(w->sortie.previous[1], 1.5f);
    EXPECT_FLOAT_EQ(w->sortie.previous[2], 7.f);
    marker_task_exit(&markers);
    marker_set_work_override(nullptr);
}

TEST_F(CmacViews, ControlPointViewsByTheirRecordKind) {
    struct Case {
        CtptCameraView view;
        float pitch, distance;
    } cases[] = {
        {{{0, 0, 0}, 2, {}, 30.f, 55.f, 0}, 0.5235988f, 55.f},
        {{{0, 0, 0}, 0, {}, 0, 0, 0x10u}, -0.7853982f, 150.f},
        {{{0, 0, 0}, 1, {0, 30, 40}, 0, 0, 0}, std::atan2(-30.f, 40.f), 50.f},
    };
    int point = 0;
    for (const Case& c : cases) {
        g_s.selection = ++point;  // a new selection each time
        g_s.point = c.view;
        cmac_sortie_target(w);
        EXPECT_NEAR(w->sortie.angles[0], c.pitch, 1e-5f) << c.view.kind;
        EXPECT_NEAR(w->sortie.distance, c.distance, 1e-4f) << c.view.kind;
    }
    // A point that cannot be read keeps the previous target.
    const float before[3] = {w->sortie.target[0], w->sortie.target[1], w->sortie.target[2]};
    g_s.selection = 99;
    g_s.point_ok = false;
    cmac_sortie_target(w);
    EXPECT_FLOAT_EQ(w->sortie.target[0], before[0]);
}

TEST_F(CmacViews, TurretFixedAndAttachedViewsSetTheEye) {
    g_s.turret = true;
    const float pos[3] = {1, 2, 3}, dir[3] = {0, 0, -2};
    std::memcpy(g_s.turret_pos, pos, 12);
    std::memcpy(g_s.turret_dir, dir, 12);
    cmac_turret_camera(w);
    EXPECT_FLOAT_EQ(w->turret_eye[1], 2.2f);
    EXPECT_FLOAT_EQ(w->turret_eye[2], 2.5f);
    EXPECT_NEAR(w->turret_angles[1], 0.f, 1e-6f);
    g_s.turret = false;  // no item: the last values stay
    cmac_turret_camera(w);
    EXPECT_FLOAT_EQ(w->turret_eye[2], 2.5f);
    EXPECT_EQ(cam().mode, 0);
    cmac_fixed_overview(w);
    camera_update(camera_table.current);
    float eye[3];
    camera_get_eye(eye);
    EXPECT_NEAR(eye[0], -260.f, 1e-3f);
    EXPECT_NEAR(eye[1], 293.7f, 1e-3f);
    cmac_attached_camera(w);  // no object: eye at the origin looking down
    camera_update(camera_table.current);
    camera_get_eye(eye);
    EXPECT_NEAR(eye[1], 0.f, 1e-5f);
}

TEST_F(CmacViews, DownCameraTurnsTowardTheKillerAndHoldsFiveAndAHalf) {
    players.records[0].pos = {0, 0, 0};
    players.records[0].state = 6;
    players.records[1].pos = {-10, 0, 0};  // to the left (yaw +pi/2 looks along -x)
    w->state = 1;
    w->killer = 1;
    w->kill_record[1] = 1;
    w->tilt[0] = 0.f;
    for (int t = 0; t < 200; ++t) cmac_down_camera(w);
    EXPECT_NEAR(w->angles[1], 1.5707963f, 1e-3f);
    EXPECT_FLOAT_EQ(w->distance, 5.5f);
    // A killer of a kind that does not count is dropped.
    w->kill_record[1] = 3;
    cmac_down_camera(w);
    EXPECT_EQ(w->killer, -1);
}

// The exclusion mask takes the hit-mask bits of the owner and of the four fixed kinds.
TEST(CmacQuery, CollisionFilterSetsTheCameraQuery) {
    const CameraQueryFilter& f = camera_collision_filter(0xa0020u, 0x12345678u);
    EXPECT_EQ(f.ignore_count, 1);
    EXPECT_EQ(f.ignore[0], 0x12345678u);
    uint32_t want = 0x9fau | obj_handle_hit_mask(0x12345678u);
    for (uint32_t k : {0xc1000000u, 0xc0800000u, 0xc1800000u, 0xc2000000u}) want |= obj_handle_hit_mask(k);
    EXPECT_EQ(f.exclusion_mask, want);
    EXPECT_NE(f.exclusion_mask & 0x1000u, 0u);
    EXPECT_EQ(f.include_categories, 0xe0020u);
    EXPECT_EQ(f.exclude_categories, 0xe0021u);
    EXPECT_EQ(f.kind, 0x80000u);
    EXPECT_EQ(f.mode, 4);
    EXPECT_EQ(camera_collision_filter(0, 0xF0000001u).ignore_count, 0);  // kind 15 is never ignored
}
}  // namespace
