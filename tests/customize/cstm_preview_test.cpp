// The sub-monitor robot preview driven through the sub-monitor screen on the real robot model,
// emblem and object-set modules with the demo set: reload storms give every object set back
// and never build a robot from a half-finished load; the triggers that rebuild without
// loading; the waiting in the Avatar mode; the turning; the camera and its viewport.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "customize/cstm_sub.h"
#include "customize/custom_data.h"
#include "cstm_fixture.h"
#include "cstm_rom.h"
#include "arms/armstable.h"
#include "customize/cstm_table.h"
#include "model/emblem.h"
#include "model/props.h"
#include "model/robmodel.h"
#include "model/model_imports.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/robbody.h"
#include "model/robparts.h"
#include "support/scoped_imports.h"
#include "render/camera/camera.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "ui2d/touch.h"

namespace {

uint32_t g_clock = 0;
bool g_stalled = false;  // the object sets' background loads make no progress

int models_in_use() {
    int n = 0;
    for (int i = 0; i < ROB_MODEL_POOL; ++i) n += rob_model_at(i) != nullptr;
    return n;
}

class CstmPreviewTest : public CstmTest {
protected:
    CstmDemoRom rom;
    CustomizeShared shared{};
    CustomizeSubImpl* sub = nullptr;
    int robot_set = -1;
    int models_before = 0, emblems_before = 0;
    // What the frames saw: builds (a new part action of the body, type 2), and frames showing
    // a robot built while the loader on screen did not hold a finished load.
    int builds = 0, half_built = 0;
    uint32_t body = 0;
    void SetUp() override {
        CstmTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(rom.open());
        task_system_init();
        touch_region_task_open();
        g_clock = 0;
        g_stalled = false;
        cstm_imports().clock_usec = [] { return g_clock; };
        robot_set = objset_find_set("robot_demo");
        ASSERT_GE(robot_set, 0);
        models_before = models_in_use();
        emblems_before = emblem_pool_used();
        cstm_custom_data_init(&shared.saved);
        for (int s = 0; s < 16; ++s) cd_set_u16(shared.saved, cdoff::ARMS + 2 * size_t(s), 25);
        shared.edited = shared.saved;
        shared.mode_id = 1;
        shared.view = 0;
    }
    void TearDown() override {
        if (sub) customize_sub_exit(&sub);
        task_system_init();
        CstmDemoRom::close();
        CstmTest::TearDown();
    }
    void open() {
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        ASSERT_NE(sub->robot, nullptr) << "the preview's model";
        body = 0;
    }
    void watch() {
        RobModel* m = sub->robot;
        const uint32_t b = m && m->action_count > 0 ? rob_act_find_by_value(m, 2) : 0;
        if (b && b != body) ++builds;
        body = b;
        const CustomDataLoader& shown = sub->loaders.shown;
        if (b && (shown.state != 3 || shown.failed != 0) && sub->robot_state != 3) ++half_built;
    }
    void frame(uint32_t e0 = 0, uint32_t e1 = 0, uint32_t e2 = 0, uint32_t e3 = 0) {
        sub->shared.events[0] = e0, sub->shared.events[1] = e1, sub->shared.events[2] = e2, sub->shared.events[3] = e3;
        customize_sub_update(sub);
        if (!g_stalled) objset_step();
        watch();
        g_clock += 16667;
    }
    // Frames until the robot stands (state 0 with a finished load), at most `limit`.
    int settle(int limit = 200) {
        for (int f = 1; f <= limit; ++f) {
            frame();
            if (sub->robot_state == 0 && sub->loaders.loader_state == 3) return f;
        }
        return -1;
    }
    void expect_all_given_back() {
        EXPECT_EQ(CstmDemoRom::sets_held(), 0) << "every object set reference given back";
        EXPECT_EQ(models_in_use(), models_before) << "the preview's model destroyed";
        EXPECT_EQ(emblem_pool_used(), emblems_before) << "every emblem released";
    }
};

}  // namespace

TEST_F(CstmPreviewTest, FirstUpdateStartsAFullReloadAndBuildsOnceLoaded) {
    open();
    frame();
    EXPECT_EQ(sub->robot_state, 3);
    EXPECT_EQ(sub->loaders.loader_state, 1) << "a first update asks for both loaders";
    frame();
    EXPECT_NE(sub->loaders.extra.state, 0);
    EXPECT_GE(settle(), 0);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(half_built, 0);
    EXPECT_GT(objset_references(robot_set), 0) << "the robot's models are in";
    EXPECT_EQ(sub->robot->parts[7], 0u) << "no emblem, no texture on it";
    // Bare robot in view 0: no weapon shown, the model's drawn flag on.
    EXPECT_TRUE(sub->robot->flags & RM_DRAWN);
    customize_sub_exit(&sub);
    expect_all_given_back();
}

TEST_F(CstmPreviewTest, ReloadStormsFreeEveryModelOnceAndNeverShowAHalfLoadedRobot) {
    const struct {
        const char* name;
        std::vector<int> request_at;  // frames with a reload request (events[1] bit 23)
        std::vector<int> full_at;     // frames with a net set touched (events[2] bit 4): full reload
        bool stuck_slot;              // the object sets' background loads stall until frame 60
        int mode_switch_at;           // frame of a change to the Shop mode, -1 none
        int exit_at;                  // frame the screen ends, -1 none
    } cases[] = {
        {"one load", {}, {}, false, -1, -1},
        {"reload mid-load", {5}, {}, false, -1, -1},
        {"full reload mid-load", {}, {5}, false, -1, -1},
        {"storm", {2, 4, 6, 8, 10, 30, 31, 33}, {4, 30, 32}, false, -1, -1},
        {"reload after done", {90}, {95}, false, -1, -1},
        {"a slot failing", {}, {}, true, -1, -1},
        {"a slot failing under requests", {10, 20}, {15}, true, -1, -1},
        {"mode switch mid-load", {}, {}, false, 6, -1},
        {"exit mid-load", {3}, {}, false, -1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        builds = half_built = 0;
        g_clock = 0;
        g_stalled = c.stuck_slot;
        open();
        bool exited = false;
        for (int f = 0; f < 400 && !exited; ++f) {
            if (f == c.exit_at) {
                customize_sub_exit(&sub);
                exited = true;
                break;
            }
            if (f == c.mode_switch_at) sub->shared.mode_id = 2;
            uint32_t e1 = 0, e2 = 0;
            for (int k : c.request_at)
                if (k == f) e1 |= 1u << 23;
            for (int k : c.full_at)
                if (k == f) e2 |= 1u << 4;
            frame(0, e1, e2);
            if (c.stuck_slot) g_clock += 1000000;  // the slot runs out of time quickly
            if (c.stuck_slot && f == 60) g_stalled = false;
        }
        EXPECT_EQ(half_built, 0);
        if (!exited) {
            EXPECT_EQ(sub->robot_state, 0);
            EXPECT_EQ(sub->loaders.loader_state, 3);
            EXPECT_GE(builds, 1);
            customize_sub_exit(&sub);
        }
        expect_all_given_back();
    }
}

TEST_F(CstmPreviewTest, TriggersRebuildReloadOrOnlyReplaceTheEmblem) {
    open();
    ASSERT_GE(settle(), 0);
    const struct {
        const char* name;
        uint32_t e[4];
        bool loads;  // a new load starts
        int builds;  // model builds
    } cases[] = {
        {"nothing", {0, 0, 0, 0}, false, 0},
        {"rebuild from the loaded models", {0, 0, 1u << 17, 0}, false, 1},
        {"emblem only (19)", {0, 0, 1u << 19, 0}, false, 0},
        {"emblem only (20)", {0, 0, 1u << 20, 0}, false, 0},
        {"arms changed", {0, 1u << 24, 0, 0}, true, 1},
        {"net set reset", {0, 0, 1u << 9, 0}, true, 1},
        {"cursor in mode 1 without bit 16", {1, 0, 0, 0}, false, 0},
        {"cursor in mode 1 with bit 16", {1, 1u << 16, 0, 0}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = builds;
        frame(c.e[0], c.e[1], c.e[2], c.e[3]);
        const bool loading = sub->robot_state == 3;
        ASSERT_GE(settle(), 0);
        EXPECT_EQ(loading, c.loads);
        EXPECT_EQ(builds - before, c.builds);
    }
    EXPECT_EQ(half_built, 0);
}

TEST_F(CstmPreviewTest, ANetSetTouchedRestartsAFullLoadEvenWhileLoading) {
    open();
    frame();
    frame();
    ASSERT_EQ(sub->robot_state, 3);
    frame(0, 0, 1u << 5);
    EXPECT_EQ(sub->robot_state, 3);
    EXPECT_EQ(sub->loaders.reload_both, 0) << "taken by the hand-over";
    EXPECT_EQ(sub->loaders.loader_state, 1) << "both loaders start again";
    ASSERT_GE(settle(), 0);
    EXPECT_EQ(half_built, 0);
}

TEST_F(CstmPreviewTest, AnUnreadyEmblemHoldsTheHandOverAMissingOneDoesNot) {
    // The emblem pool on (the other cases run without one: no emblem is made there), its
    // emblem not composed yet.
    emblem_pool_init();
    emblems_before = emblem_pool_used();
    cd_set_u16(shared.saved, cdoff::EMBLEM, 1);
    open();
    ASSERT_NE(sub->emblem, nullptr);
    sub->emblem->flags &= ~EM_COMPOSED;
    for (int f = 0; f < 80; ++f) frame();
    EXPECT_EQ(builds, 0) << "waits for the emblem";
    sub->emblem->flags |= EM_COMPOSED;  // composed at last
    EXPECT_GE(settle(), 0);
    EXPECT_EQ(builds, 1);
    customize_sub_exit(&sub);
    expect_all_given_back();

    // No emblem could be made (no pool): the robot is still shown.
    emblem_pool_construct();
    builds = 0;
    open();
    EXPECT_GE(settle(), 0);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(sub->robot->parts[7], 0u);
}

TEST_F(CstmPreviewTest, TheAvatarModeWaitsForTheSpriteCache) {
    shared.mode_id = 0;
    open();
    ASSERT_GE(settle(), 0);
    const int built = builds;
    const int held = objset_references(robot_set);
    // The Avatar mode while its sprite cache still loads: the preview does nothing.
    sub->shared.mode_id = 4;
    for (int f = 0; f < 30; ++f) {
        sub->avatar_cache.state = 2;
        preview_update(sub);
    }
    EXPECT_EQ(sub->robot_state, 0) << "nothing started";
    EXPECT_EQ(objset_references(robot_set), held) << "nothing loaded";
    // Once the cache is done, the mode change is seen and the robot reloads.
    sub->avatar_cache.state = 3;
    preview_update(sub);
    EXPECT_EQ(sub->robot_state, 3);
    sub->last_mode_id = 4;  // as the frame's update records it
    for (int f = 0; f < 100 && sub->robot_state != 0; ++f) {
        preview_update(sub);
        objset_step();
        watch();
    }
    EXPECT_EQ(builds, built + 1);
}

TEST_F(CstmPreviewTest, WeaponViewsHangTheClassWeaponsAndPlaceTheCamera) {
    // The demo table's first weapon whose arms record names a props model, in every slot.
    uint16_t weapon = 0;
    int row = 0;
    for (uint32_t id = 1; id <= 18526 && !row; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_ARMS || it->kind_value > 1010) continue;
        row = rob_props_index(get_arms_record(int(it->kind_value), false).block_a);
        weapon = uint16_t(id);
    }
    ASSERT_GT(row, 0) << "a demo weapon with a model";
    for (int s = 0; s < 16; ++s) cd_set_u16(shared.saved, cdoff::ARMS + 2 * size_t(s), weapon);
    shared.view = 1;
    shared.arms_class = 0;
    shared.arms_slot = 2;
    screen_init(0);
    open();
    ASSERT_GE(settle(), 0);
    for (uint32_t h : sub->preview.weapon_parts) EXPECT_NE(h, 0u) << "the four weapons of the class hang on the robot";
    EXPECT_FALSE(sub->robot->flags & RM_DRAWN) << "not bare";
    EXPECT_EQ(rob_props_preview_current(), row) << "the weapon looked at, beside the robot";
    const ViewportOverride& o = game_display.subview_viewport;
    EXPECT_EQ(o.enabled, 1);
    EXPECT_EQ(o.x, -50);
    EXPECT_EQ(o.y, 17);
    EXPECT_EQ(o.w, 680);
    customize_sub_exit(&sub);
    EXPECT_EQ(game_display.subview_viewport.enabled, 0) << "restored at exit";
    EXPECT_EQ(rob_props_preview_current(), 0) << "the weapon preview removed";
}

TEST_F(CstmPreviewTest, CameraPlacementByModeAndView) {
    open();
    const struct {
        const char* name;
        int mode, paint_tab, part_view, arms, chip;
        bool right;
        uint32_t e2;
        int x, y;
    } cases[] = {
        {"chip shown", 6, 0, 4, CSTM_ARMS_NONE, 3, false, 0, -225, -10},
        {"paint, units", 3, 0, 4, CSTM_ARMS_NONE, -1, false, 0, -215, -10},
        {"paint, emblem", 3, 1, 4, CSTM_ARMS_NONE, -1, false, 0, -170, -10},
        {"head view", 1, 0, 0, CSTM_ARMS_NONE, -1, false, 0, -120, -10},
        {"arm view", 1, 0, 2, CSTM_ARMS_NONE, -1, false, 0, -145, -10},
        {"whole robot", 1, 0, 4, CSTM_ARMS_NONE, -1, false, 0, -205, -10},
        {"weapon on the right", 2, 0, 4, 25, -1, true, 0, 10, 17},
        {"token weapon raised", 5, 0, 4, 25, -1, false, 1u << 24, -50, -60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sub->shared.mode_id = c.mode;
        sub->shared.paint.paint_tab = c.paint_tab;
        sub->shared.events[2] = c.e2;
        game_display.subview_viewport = ViewportOverride{};
        preview_camera_place(c.part_view, sub, c.arms, c.chip, c.right);
        EXPECT_EQ(game_display.subview_viewport.enabled, 1);
        EXPECT_EQ(game_display.subview_viewport.x, c.x);
        EXPECT_EQ(game_display.subview_viewport.y, c.y);
    }
}

TEST_F(CstmPreviewTest, TurningByDragAndIdle) {
    open();
    ASSERT_GE(settle(), 0);
    ASSERT_NE(sub->turn_touch, nullptr);
    const float step = 3.14159265f / 720.0f;
    // Idle: a quarter degree a frame.
    float yaw = sub->robot_yaw;
    preview_turn(sub);
    EXPECT_NEAR(sub->robot_yaw, yaw - step, 1e-6f);
    // The camera turned and nobody touching: standing still.
    sub->shared.events[3] = 0x2000u;
    yaw = sub->robot_yaw;
    preview_turn(sub);
    EXPECT_FLOAT_EQ(sub->robot_yaw, yaw);
    // A 150 px fling to the left: speed 100, reversed, decaying towards 0.95.
    sub->shared.events[3] = 0x1000u;
    sub->turn_touch->state = TOUCH_RELEASED;
    sub->turn_touch->drag[0] = -150.0f;
    yaw = sub->robot_yaw;
    preview_turn(sub);
    EXPECT_TRUE(sub->turn_reverse);
    EXPECT_NEAR(sub->robot_yaw, yaw + 100.0f * step, 1e-4f);
    EXPECT_NEAR(sub->turn_speed, 100.0f + (0.95f - 100.0f) * 0.03f, 1e-4f);
    sub->turn_touch->state = 0;
    int frames = 0;
    while (sub->turn_speed > 0 && frames < 1000) {
        preview_turn(sub);
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(sub->turn_speed, 0.0f);
    // Back at the idle speed, still reversed.
    yaw = sub->robot_yaw;
    preview_turn(sub);
    EXPECT_NEAR(sub->robot_yaw, yaw + step, 1e-6f);
    EXPECT_NEAR(sub->robot->angles.y, -sub->robot_yaw, 1e-6f);
    // A message window open: the region is inactive.
    sub->shared.events[3] = 0x1000u | 0x800u;
    preview_turn(sub);
    EXPECT_TRUE(sub->turn_touch->attr & TOUCH_ATTR_NO_HITS);
    sub->shared.events[3] = 0x1000u;
    preview_turn(sub);
    EXPECT_FALSE(sub->turn_touch->attr & TOUCH_ATTR_NO_HITS);
}

// The override reaches the render thread through the
// game-side display values at the frame swap, and the exit clears it.
TEST_F(CstmPreviewTest, TheViewportOverrideReachesTheRenderSideAtTheFrameSwap) {
    game_display.subview_viewport = ViewportOverride{};
    render_core.subview_viewport = ViewportOverride{};
    open();
    sub->shared.mode_id = 2;
    preview_camera_place(4, sub, 25, -1, true);
    EXPECT_EQ(game_display.subview_viewport.enabled, 1);
    EXPECT_EQ(game_display.subview_viewport.x, 10);
    EXPECT_EQ(render_core.subview_viewport.enabled, 0) << "render-side state waits for the swap";
    render_frame_swap();
    EXPECT_EQ(render_core.subview_viewport.x, 10);
    EXPECT_EQ(render_core.subview_viewport.w, 680);
    preview_camera_restore(sub);
    render_frame_swap();
    EXPECT_EQ(render_core.subview_viewport.enabled, 0);
}

// The part slot looked at (view 4) is drawn plainly and the other
// groups with effect 10 at half level; the whole robot draws every group plainly.
TEST_F(CstmPreviewTest, ThePartLookedAtIsDrawnPlainlyAndTheOthersDimmed) {
    shared.view = 4;
    shared.part_slot = 1;
    open();
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(sub->robot->flash.requested, 10);
    EXPECT_FLOAT_EQ(sub->robot->flash.level, 0.5f);
    EXPECT_EQ(sub->robot->effect_slots & (1u << 1), 0u) << "the body group is drawn plainly";
    EXPECT_NE(sub->robot->effect_slots & 1u, 0u) << "the head group is dimmed";

    sub->shared.view = 0;
    frame(0, 1u << 23);  // a rebuild request
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(sub->robot->flash.requested, 0);
    EXPECT_FLOAT_EQ(sub->robot->flash.level, 1.0f);
}

// The preview takes the menus' preview rule: the whole robot's
// far framing at start.
TEST_F(CstmPreviewTest, TheDefaultViewIsTheMenusWholeRobotFraming) {
    open();
    EXPECT_FLOAT_EQ(sub->preview.eye[0], 1.95f);
    EXPECT_FLOAT_EQ(sub->preview.eye[2], 5.47f);
    EXPECT_EQ(sub->preview.paint, 0);
}

namespace {
// Row-major matrices with column vectors.
void mul4(const float* m, const float in[4], float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2] + m[4 * i + 3] * in[3];
}
}  // namespace

// What a person sees in the preview: the whole standing robot inside the preview camera's
// view, head and feet in it, tall enough to read as a robot; and it keeps standing on the
// ground once its stance's motion has played to its end (it rose by its waist height).
TEST_F(CstmPreviewTest, TheWholeRobotStandsInThePreviewsView) {
    // The motions and the parts' models, as the robot-model task loads them.
    std::error_code ec;
    for (const char* e : {"motion", "robot_parts_data.bin"})
        std::filesystem::create_symlink(test_binary_dir() + "/rom/" + e, rom.root + "/opt/rom/" + e, ec);
    ASSERT_NE(motion_data_load(), nullptr);
    motion_bodies_init();
    ASSERT_NE(rob_parts_data_load(), nullptr);
    ScopedImports<ModelImports> imports(model_imports());
    imports->part_of_item = cstm_part_of_item;
    camera_table = CameraTable{};
    for (int i = 0; i < CAMERA_SLOTS; ++i) camera_table.slots[i].id = int8_t(i), camera_table.slots[i].in_use = 1;
    camera_table.slots[4].width = 640, camera_table.slots[4].height = 480, camera_table.slots[4].aspect = 4.0f / 3.0f;
    camera_select(0);
    open();
    ASSERT_GT(settle(), 0);
    ASSERT_GE(sub->robot->kind, 0) << "the robot built from its parts";
    const Camera* c = camera_resolve(&camera_table, 4);
    ASSERT_NE(c, nullptr);
    for (int f = 0; f < 120; ++f) {
        rob_model_update(sub->robot);
        // Head (slot 0, its top about a fifth of the robot above it) and feet (17, 18).
        float lo = 1e9f, hi = -1e9f;
        for (int slot : {0, 17, 18}) {
            const Mat4* b = rob_model_bone_matrix(sub->robot, slot);
            ASSERT_NE(b, nullptr);
            const float top = slot == 0 ? 0.2f * kDemoRobotHeight : 0.0f;
            const float p[4] = {b->m[3], b->m[7] + top, b->m[11], 1.0f};
            if (slot != 0) {
                EXPECT_LT(p[1], 0.15f * kDemoRobotHeight) << "the feet on the ground, frame " << f << " slot " << slot;
            }
            float v[4];
            mul4(c->view, p, v);
            ASSERT_LT(v[2], 0.0f) << "in front of the camera";
            const float x = v[0] / -v[2] / std::tan(c->fov_x / 2), y = v[1] / -v[2] / std::tan(c->fov_y / 2);
            EXPECT_LT(std::fabs(x), 0.95f) << "frame " << f << " slot " << slot;
            EXPECT_LT(std::fabs(y), 0.95f) << "frame " << f << " slot " << slot;
            lo = std::min(lo, y), hi = std::max(hi, y);
        }
        EXPECT_GT(hi - lo, 0.2f) << "the robot fills a good part of the view's height, frame " << f;
        if (HasFailure()) break;
    }
    customize_sub_exit(&sub);
    motion_data_release();
    camera_table = CameraTable{};
}
