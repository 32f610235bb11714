// The sub-monitor robot preview driven through the sub-monitor screen, over counting fakes
// of the model, emblem and resource layers: reload storms free every model once and never
// build a robot from a half-finished load; the triggers that rebuild without loading or
// only replace the emblem; the waiting in the Avatar mode; the turning; the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "base/task.h"
#include "core/frametiming.h"
#include "customize/cstm_sub.h"
#include "customize/custom_data.h"
#include "cstm_fixture.h"
#include "model/emblem.h"
#include "model/robmodel.h"
#include "render/camera/camera.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/screen.h"
#include "ui2d/touch.h"

namespace {

uint32_t g_clock = 0;
std::map<int, int> g_loads, g_frees;
int g_never_ready = -1;
int g_models_made = 0, g_models_freed = 0, g_builds = 0, g_half_built = 0, g_pops = 0, g_weapons = 0;
int g_emblems_made = 0, g_emblems_freed = 0;
bool g_emblem_ready = true;
std::vector<ViewportOverride> g_viewports;
CustomizeSubImpl* g_sub = nullptr;
RobModel g_model;
EmblemInst g_emblem;

CstmLoaderResources counting_resources() {
    CstmLoaderResources r;
    r.part_resources = [](uint32_t part, uint32_t colour, CstmLoaderResource out[CSTM_LOADER_RESOURCES]) {
        out[0] = {0, int32_t(part)};
        out[1] = {1, int32_t(1000 + colour)};
        return 2;
    };
    r.arms_objsets = [](int arms, int32_t out[CSTM_LOADER_RESOURCES]) {
        out[0] = 5000 + arms;
        return 1;
    };
    r.load = [](const CstmLoaderResource& x, bool) { ++g_loads[x.id]; };
    r.busy = [](const CstmLoaderResource& x) { return x.id == g_never_ready; };
    r.release = [](const CstmLoaderResource& x) { ++g_frees[x.id]; };
    r.now_usec = [] { return g_clock; };
    return r;
}

CstmPreviewLayer counting_layer() {
    CstmPreviewLayer l;
    l.model_create = [] {
        ++g_models_made;
        g_model = RobModel{};
        return &g_model;
    };
    l.model_destroy = [](RobModel*) { ++g_models_freed; };
    l.setup_parts = [](RobModel*, const CustomData&) {
        ++g_builds;
        const CustomDataLoader& shown = g_sub->loaders.shown;
        if (shown.state != 3 || shown.failed != 0) ++g_half_built;
    };
    l.pop_parts = [](RobModel*) { ++g_pops; };
    l.push_weapon = [](RobModel*, int arms) -> uint32_t {
        ++g_weapons;
        return uint32_t(100 + arms);
    };
    l.pose_weapon = [](uint32_t, bool, bool) {};
    l.set_angles = [](RobModel* m, float yaw) { m->angles = Vec3{0, yaw, 0}; };
    l.set_emblem_texture = [](RobModel* m, uint32_t t) { m->parts[7] = t; };
    l.emblem_make = [](const EmblemItems&) {
        ++g_emblems_made;
        return &g_emblem;
    };
    l.emblem_ready = [](EmblemInst*) { return g_emblem_ready; };
    l.emblem_free = [](EmblemInst** e) {
        if (*e) ++g_emblems_freed;
        *e = nullptr;
    };
    l.emblem_texture = [](EmblemInst*) -> uint32_t { return 77; };
    l.set_viewport = [](const ViewportOverride& o) { g_viewports.push_back(o); };
    return l;
}

class CstmPreviewTest : public CstmTest {
protected:
    CustomizeShared shared{};
    CustomizeSubImpl* sub = nullptr;
    void SetUp() override {
        CstmTest::SetUp();
        task_system_init();
        touch_region_task_open();
        g_clock = 0;
        g_loads.clear();
        g_frees.clear();
        g_never_ready = -1;
        g_models_made = g_models_freed = g_builds = g_half_built = g_pops = g_weapons = 0;
        g_emblems_made = g_emblems_freed = 0;
        g_emblem_ready = true;
        g_viewports.clear();
        cstm_loader_set_resources(counting_resources());
        cstm_preview_set_layer(counting_layer());
        cstm_custom_data_init(&shared.saved);
        for (int s = 0; s < 16; ++s) cd_set_u16(shared.saved, cdoff::ARMS + 2 * size_t(s), 25);
        shared.edited = shared.saved;
        shared.mode_id = 1;
        shared.view = 0;
    }
    void TearDown() override {
        if (sub) customize_sub_exit(&sub);
        g_sub = nullptr;
        cstm_preview_set_layer(CstmPreviewLayer{});
        cstm_loader_set_resources(cstm_loader_default_resources());
        task_system_init();
        CstmTest::TearDown();
    }
    void open() {
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        g_sub = sub;
    }
    void frame(uint32_t e0 = 0, uint32_t e1 = 0, uint32_t e2 = 0, uint32_t e3 = 0) {
        sub->shared.events[0] = e0, sub->shared.events[1] = e1, sub->shared.events[2] = e2, sub->shared.events[3] = e3;
        customize_sub_update(sub);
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
    void expect_all_freed_once() {
        EXPECT_FALSE(g_loads.empty());
        for (const auto& [id, n] : g_loads) EXPECT_EQ(g_frees[id], n) << "resource " << id;
        for (const auto& [id, n] : g_frees) EXPECT_EQ(g_loads[id], n) << "resource " << id;
    }
};

}  // namespace

TEST_F(CstmPreviewTest, FirstUpdateStartsAFullReloadAndBuildsOnceLoaded) {
    open();
    EXPECT_EQ(g_models_made, 1);
    EXPECT_EQ(g_emblems_made, 1);
    frame();
    EXPECT_EQ(sub->robot_state, 3);
    EXPECT_EQ(sub->loaders.loader_state, 1) << "a first update asks for both loaders";
    frame();
    EXPECT_NE(sub->loaders.extra.state, 0);
    EXPECT_GE(settle(), 0);
    EXPECT_EQ(g_builds, 1);
    EXPECT_EQ(g_half_built, 0);
    EXPECT_EQ(g_model.parts[7], 77u) << "the emblem's texture is on the model";
    // Bare robot in view 0: no weapon shown, the model's drawn flag on.
    EXPECT_TRUE(g_model.flags & RM_DRAWN);
    customize_sub_exit(&sub);
    EXPECT_EQ(g_models_freed, 1);
    EXPECT_EQ(g_emblems_made, g_emblems_freed);
    expect_all_freed_once();
}

TEST_F(CstmPreviewTest, ReloadStormsFreeEveryModelOnceAndNeverShowAHalfLoadedRobot) {
    const struct {
        const char* name;
        std::vector<int> request_at;  // frames with a reload request (events[1] bit 23)
        std::vector<int> full_at;     // frames with a net set touched (events[2] bit 4): full reload
        bool stuck_slot;              // one resource never becomes ready until frame 60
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
        g_loads.clear();
        g_frees.clear();
        g_builds = g_half_built = 0;
        g_clock = 0;
        g_never_ready = c.stuck_slot ? 5000 + 25 : -1;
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
            if (c.stuck_slot && f == 60) g_never_ready = -1;
        }
        EXPECT_EQ(g_half_built, 0);
        if (!exited) {
            EXPECT_EQ(sub->robot_state, 0);
            EXPECT_EQ(sub->loaders.loader_state, 3);
            EXPECT_GE(g_builds, 1);
            customize_sub_exit(&sub);
        }
        expect_all_freed_once();
        EXPECT_EQ(g_models_made, g_models_freed);
        EXPECT_EQ(g_emblems_made, g_emblems_freed);
    }
}

TEST_F(CstmPreviewTest, TriggersRebuildReloadOrOnlyReplaceTheEmblem) {
    open();
    ASSERT_GE(settle(), 0);
    const struct {
        const char* name;
        uint32_t e[4];
        bool loads;    // a new load starts
        int builds;    // model builds
        int emblems;   // new emblems
    } cases[] = {
        {"nothing", {0, 0, 0, 0}, false, 0, 0},
        {"rebuild from the loaded models", {0, 0, 1u << 17, 0}, false, 1, 1},
        {"emblem only (19)", {0, 0, 1u << 19, 0}, false, 0, 1},
        {"emblem only (20)", {0, 0, 1u << 20, 0}, false, 0, 1},
        {"arms changed", {0, 1u << 24, 0, 0}, true, 1, 1},
        {"net set reset", {0, 0, 1u << 9, 0}, true, 1, 1},
        {"cursor in mode 1 without bit 16", {1, 0, 0, 0}, false, 0, 0},
        {"cursor in mode 1 with bit 16", {1, 1u << 16, 0, 0}, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t loads = g_loads.size();
        int load_count = 0;
        for (const auto& [id, n] : g_loads) load_count += n;
        const int builds = g_builds, emblems = g_emblems_made;
        frame(c.e[0], c.e[1], c.e[2], c.e[3]);
        ASSERT_GE(settle(), 0);
        int after = 0;
        for (const auto& [id, n] : g_loads) after += n;
        EXPECT_EQ(after > load_count, c.loads);
        EXPECT_GE(g_loads.size(), loads);
        EXPECT_EQ(g_builds - builds, c.builds);
        EXPECT_EQ(g_emblems_made - emblems, c.emblems);
    }
    EXPECT_EQ(g_half_built, 0);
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
    EXPECT_EQ(g_half_built, 0);
}

TEST_F(CstmPreviewTest, AnUnreadyEmblemHoldsTheHandOverAMissingOneDoesNot) {
    g_emblem_ready = false;
    open();
    for (int f = 0; f < 80; ++f) frame();
    EXPECT_EQ(g_builds, 0) << "waits for the emblem";
    g_emblem_ready = true;
    EXPECT_GE(settle(), 0);
    EXPECT_EQ(g_builds, 1);
    customize_sub_exit(&sub);

    // No emblem could be made: the robot is still shown.
    CstmPreviewLayer l = counting_layer();
    l.emblem_make = [](const EmblemItems&) -> EmblemInst* { return nullptr; };
    cstm_preview_set_layer(l);
    g_builds = 0;
    open();
    EXPECT_GE(settle(), 0);
    EXPECT_EQ(g_builds, 1);
    EXPECT_EQ(g_model.parts[7], 0u);
}

TEST_F(CstmPreviewTest, TheAvatarModeWaitsForTheSpriteCache) {
    shared.mode_id = 0;
    open();
    ASSERT_GE(settle(), 0);
    g_loads.clear();
    const int builds = g_builds;
    // The Avatar mode while its sprite cache still loads: the preview does nothing.
    sub->shared.mode_id = 4;
    for (int f = 0; f < 30; ++f) {
        sub->avatar_cache.state = 2;
        preview_update(sub);
    }
    EXPECT_EQ(sub->robot_state, 0) << "nothing started";
    EXPECT_TRUE(g_loads.empty());
    // Once the cache is done, the mode change is seen and the robot reloads.
    sub->avatar_cache.state = 3;
    preview_update(sub);
    EXPECT_EQ(sub->robot_state, 3);
    sub->last_mode_id = 4;  // as the frame's update records it
    for (int f = 0; f < 100 && sub->robot_state != 0; ++f) preview_update(sub);
    EXPECT_EQ(g_builds, builds + 1);
}

TEST_F(CstmPreviewTest, WeaponViewsHangTheClassWeaponsAndPlaceTheCamera) {
    shared.view = 1;
    shared.arms_class = 0;
    shared.arms_slot = 2;
    screen_init(0);
    open();
    ASSERT_GE(settle(), 0);
    EXPECT_EQ(g_weapons, 4) << "the four weapons of the class";
    for (uint32_t h : sub->preview.weapon_parts) EXPECT_EQ(h, 125u);
    EXPECT_FALSE(g_model.flags & RM_DRAWN) << "not bare";
    ASSERT_FALSE(g_viewports.empty());
    const ViewportOverride& o = g_viewports.back();
    EXPECT_EQ(o.enabled, 1);
    EXPECT_EQ(o.x, -50);
    EXPECT_EQ(o.y, 17);
    EXPECT_EQ(o.w, 680);
    customize_sub_exit(&sub);
    ASSERT_FALSE(g_viewports.empty());
    EXPECT_EQ(g_viewports.back().enabled, 0) << "restored at exit";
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
        g_viewports.clear();
        preview_camera_place(c.part_view, sub, c.arms, c.chip, c.right);
        ASSERT_EQ(g_viewports.size(), 1u);
        EXPECT_EQ(g_viewports[0].x, c.x);
        EXPECT_EQ(g_viewports[0].y, c.y);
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
    EXPECT_NEAR(g_model.angles.y, -sub->robot_yaw, 1e-6f);
    // A message window open: the region is inactive.
    sub->shared.events[3] = 0x1000u | 0x800u;
    preview_turn(sub);
    EXPECT_TRUE(sub->turn_touch->attr & TOUCH_ATTR_NO_HITS);
    sub->shared.events[3] = 0x1000u;
    preview_turn(sub);
    EXPECT_FALSE(sub->turn_touch->attr & TOUCH_ATTR_NO_HITS);
}

// Without a layer's own viewport hook the override reaches the render thread through the
// game-side display values at the frame swap, and the exit clears it.
TEST_F(CstmPreviewTest, TheViewportOverrideReachesTheRenderSideAtTheFrameSwap) {
    CstmPreviewLayer l = counting_layer();
    l.set_viewport = nullptr;
    cstm_preview_set_layer(l);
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

// Without a layer's dress hook the part slot looked at (view 4) is drawn plainly and the other
// groups with effect 10 at half level; the whole robot draws every group plainly.
TEST_F(CstmPreviewTest, ThePartLookedAtIsDrawnPlainlyAndTheOthersDimmed) {
    CstmPreviewLayer l = counting_layer();
    l.dress = nullptr;
    cstm_preview_set_layer(l);
    shared.view = 4;
    shared.part_slot = 1;
    open();
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(g_model.flash.requested, 10);
    EXPECT_FLOAT_EQ(g_model.flash.level, 0.5f);
    EXPECT_EQ(g_model.effect_slots & (1u << 1), 0u) << "the body group is drawn plainly";
    EXPECT_NE(g_model.effect_slots & 1u, 0u) << "the head group is dimmed";

    sub->shared.view = 0;
    frame(0, 1u << 23);  // a rebuild request
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(g_model.flash.requested, 0);
    EXPECT_FLOAT_EQ(g_model.flash.level, 1.0f);
}

// Without a layer's view hook the preview takes the menus' preview rule: the whole robot's
// far framing at start.
TEST_F(CstmPreviewTest, TheDefaultViewIsTheMenusWholeRobotFraming) {
    CstmPreviewLayer l = counting_layer();
    l.view_for_parts = nullptr;
    cstm_preview_set_layer(l);
    open();
    EXPECT_FLOAT_EQ(sub->preview.eye[0], 1.95f);
    EXPECT_FLOAT_EQ(sub->preview.eye[2], 5.47f);
    EXPECT_EQ(sub->preview.paint, 0);
}
