// The AutoScene player: refused scene files end the scene and the game goes on; event
// timing (same frame, skipped frames, early end); states, repeat, hold, chain and stop;
// the letterbox and the HUD factor; cameras; roles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "arms/armstable.h"
#include "arms/bullet.h"
#include "attract/autoscene.h"
#include "base/bytes.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/cstm_entry.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "hud/feed.h"
#include "render/camera/camera.h"
#include "support/test_players.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "effect/efc_shot.h"
#include "scene_fixture.h"

namespace {

using AutoScene = SceneTest;

// ---- refused files ----

struct BadFile {
    const char* what;
    void (*corrupt)(std::vector<uint8_t>& f);
};

uint32_t u32(const std::vector<uint8_t>& f, size_t at) { return bytes::get_u32le(&f[at]); }
void put(std::vector<uint8_t>& f, size_t at, uint32_t v) { bytes::put_u32le(&f[at], v); }

// A scene whose parts the corruptions reach: item 0 an event item, item 1 a camera.
std::vector<uint8_t> victim() {
    AsScene s = as_scene(30);
    s.items.push_back(as_event_item({as_event_str(2, 2, 0, "SE_A"), as_event(4, 9, 0)}));
    s.items.push_back(as_camera_item(1));
    AsLocator l;
    l.kind = 1;
    l.curves[0] = as_curve_const(1.0f);
    s.locators.push_back(l);
    return as_scene_write(s);
}

const BadFile kBadFiles[] = {
    {"item table past the end", [](std::vector<uint8_t>& f) { put(f, 0x18, uint32_t(f.size()) - 8); }},
    {"item count x size overflows 32 bits", [](std::vector<uint8_t>& f) { put(f, 0x14, 0x10000001u); }},
    {"locator count x size overflows", [](std::vector<uint8_t>& f) { put(f, u32(f, 0x1c) + 8, 0x20000000u); }},
    {"event list offset past the end", [](std::vector<uint8_t>& f) { put(f, u32(f, 0x18) + 8, 0xFFFFFFF0u); }},
    {"unterminated scene name",
     [](std::vector<uint8_t>& f) {
         f.back() = 'X';
         put(f, 0x20, uint32_t(f.size()) - 1);
     }},
    {"camera curve with no key",
     [](std::vector<uint8_t>& f) {
         const uint32_t cam = u32(f, u32(f, 0x18) + 16 + 4);
         put(f, u32(f, cam + 12) + 8 * 5, 0);  // curve 5: count 0
     }},
    {"curve keys past the end",
     [](std::vector<uint8_t>& f) {
         const uint32_t cam = u32(f, u32(f, 0x18) + 16 + 4);
         put(f, u32(f, cam + 12) + 8 * 2, 0xFFFF);  // 65535 keys
     }},
    {"frame rate 0", [](std::vector<uint8_t>& f) { bytes::put_f32le(&f[0x10], 0.0f); }},
    {"frame rate NaN", [](std::vector<uint8_t>& f) { put(f, 0x10, 0x7FC00000u); }},
    {"event length 0 (would loop)", [](std::vector<uint8_t>& f) { put(f, u32(f, u32(f, 0x18) + 8) + 12, 0); }},
    {"not a scene file", [](std::vector<uint8_t>& f) { put(f, 4, 0x12345678u); }},
    {"unknown version", [](std::vector<uint8_t>& f) { put(f, 8, 99); }},
    {"truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }},
    {"header only", [](std::vector<uint8_t>& f) { f.resize(0x20); }},
};

TEST_F(AutoScene, RefusedFilesEndTheSceneAndTheGameGoesOn) {
    {
        AsScene parsed;
        std::string err;
        const std::vector<uint8_t> good = victim();
        ASSERT_TRUE(as_scene_parse(good.data(), good.size(), parsed, err)) << err;
    }
    for (const BadFile& b : kBadFiles) {
        std::vector<uint8_t> f = victim();
        b.corrupt(f);
        AsScene parsed;
        std::string err;
        EXPECT_FALSE(as_scene_parse(f.data(), f.size(), parsed, err)) << b.what;
        write_bytes(1, f);
        g_scene = SceneCounters{};
        autoscene_start(1);
        update();
        EXPECT_EQ(w()->state, 9) << b.what;
        EXPECT_EQ(w()->scene, nullptr) << b.what;
        update();
        EXPECT_EQ(w()->state, 0) << b.what;
        EXPECT_FALSE(autoscene_is_playing()) << b.what;
        EXPECT_EQ(g_scene.part_init + g_scene.part_exec + g_scene.part_exit, 0) << b.what;
    }
    // A missing file ends the same way; a good one then plays.
    autoscene_start(50);  // no file written for it
    update(2);
    EXPECT_EQ(w()->state, 0);
    write_bytes(1, victim());
    autoscene_start(1);
    update();
    EXPECT_EQ(w()->state, 5);
    EXPECT_EQ(g_scene.part_init, 1);
}

// A child array that names its own node: the tree is bounded by the declared node count.
TEST(SceneFile, NodeTreeCycleIsRefused) {
    AsScene s = as_scene(10);
    AsItem m;
    m.kind = AS_ITEM_MODEL;
    m.model.node_count = 2;
    m.model.nodes.resize(2);
    m.model.nodes[0].children = {1};
    s.items.push_back(m);
    std::vector<uint8_t> f = as_scene_write(s);
    const uint32_t body = u32(f, u32(f, 0x18) + 4);
    const uint32_t root = u32(f, body + 4);
    put(f, root + 0x40, root);  // the root's children: the root itself
    AsScene out;
    std::string err;
    EXPECT_FALSE(as_scene_parse(f.data(), f.size(), out, err));
    EXPECT_NE(err.find("node"), std::string::npos) << err;
}

TEST(SceneFile, RoundTrip) {
    AsScene s = as_scene(120);
    s.has_attr = true;
    s.attr = "ORIGIN_OPP";
    s.items.push_back(as_camera_item(3));
    AsItem m;
    m.kind = AS_ITEM_MODEL;
    m.name = "smg001a";
    m.has_name = true;
    m.model.node_count = 3;
    m.model.nodes.resize(3);
    m.model.nodes[0].children = {1, 2};
    m.model.nodes[1].name = "box_FRD2_RBA_ASR";
    m.model.nodes[1].has_name = true;
    m.model.nodes[2].matrix_slot = 4;
    m.model.nodes[2].has_channels = true;
    m.model.nodes[2].ch[9] = as_curve_line(0, 1, 1, 0);
    s.items.push_back(m);
    AsItem c;
    c.kind = AS_ITEM_CHARA;
    c.chara.role = "FRD1_RBA";
    AsClip k;
    k.attach_item = 1;
    k.attach_node = 2;
    k.t[1] = 3.0f;
    c.chara.clips = {k, AsClip{}};
    s.items.push_back(c);
    s.items.push_back(as_event_item({as_event_str(5, 20, 0, "CHG_R1"), as_event(6, 16, 3, {5, 1, 2, 0})}));
    s.items.back().events[1].has_str7 = true;
    s.items.back().events[1].str7 = "FRD2";
    AsAttribute a;
    a.name = "URBNA";
    a.curves[0] = as_curve_const(7.0f);
    s.attributes.push_back(a);
    s.placed = {"obj_a"};
    const std::vector<uint8_t> f = as_scene_write(s);
    AsScene out;
    std::string err;
    ASSERT_TRUE(as_scene_parse(f.data(), f.size(), out, err)) << err;
    EXPECT_EQ(out.attr, "ORIGIN_OPP");
    ASSERT_EQ(out.items.size(), 4u);
    EXPECT_EQ(out.items[0].camera.id, 3);
    EXPECT_EQ(out.items[1].model.nodes[1].name, "box_FRD2_RBA_ASR");
    EXPECT_EQ(out.items[1].model.nodes[0].children.size(), 2u);
    EXPECT_TRUE(out.items[1].model.nodes[2].ch[9].present());
    ASSERT_EQ(out.items[2].chara.clips.size(), 2u);
    EXPECT_TRUE(out.items[2].chara.clips[0].attached);
    EXPECT_EQ(out.items[2].chara.clips[0].attach_slot, 4);
    EXPECT_EQ(out.items[2].chara.clips[0].t[1], 3.0f);
    EXPECT_EQ(out.items[3].events[0].str4, "CHG_R1");
    EXPECT_EQ(out.items[3].events[1].str7, "FRD2");
    EXPECT_EQ(out.attributes[0].curves[0].eval(0.5f), 7.0f);
    EXPECT_EQ(out.placed[0], "obj_a");
}

// ---- event timing ----

TEST_F(AutoScene, EventTiming) {
    struct Case {
        const char* what;
        float step_scale;
        std::vector<int> frames;      // sound events at these frames
        std::vector<int> after;       // cues requested after each update
    };
    const Case cases[] = {
        {"two events on one frame", 1, {3, 3, 4}, {0, 0, 2, 3, 3}},
        {"a skip of several frames", 4, {1, 2, 3, 4, 6}, {4, 5, 5}},
        {"an event at frame 0", 1, {0}, {1, 1}},
    };
    for (const Case& c : cases) {
        AsScene s = as_scene(20);
        std::vector<AsEvent> ev;
        for (int f : c.frames) ev.push_back(as_event_str(f, 2, 0, "SE_X"));
        s.items.push_back(as_event_item(ev));
        write(1, s);
        autoscene_restart(1);
        w()->cues_requested = 0;
        frame_step_scale = c.step_scale;
        for (size_t u = 0; u < c.after.size(); ++u) {
            update();
            EXPECT_EQ(w()->cues_requested, c.after[u]) << c.what << " update " << u + 1;
        }
        frame_step_scale = 1;
    }
}

TEST_F(AutoScene, EarlyEndRunsTheRestOnceWithoutCuesOrActions) {
    AsScene s = as_scene(30);
    s.items.push_back(as_event_item({
        as_event_str(2, 2, 0, "SE_EARLY"),
        as_event_str(8, 2, 0, "SE_LATE"),
        as_event(8, 4, 200, {0}),                                        // voice countdown
        as_event(8, 8, 40, {33, 0, 0, 0, 0, 0, 0, int32_t(0x3F800000)}),  // a following effect
        as_event(8, 16, 10, {1, 7, 7, 7, 7, 7, 7}),                       // an action
        as_event(8, 17, 20, {3}),                                         // a fade
    }));
    write(1, s);
    autoscene_start(1);
    update(3);
    EXPECT_EQ(w()->cues_requested, 1);
    autoscene_request_stop();
    EXPECT_EQ(autoscene_current_scene(), 0);  // at once, before the scene ends
    EXPECT_TRUE(autoscene_is_playing());
    update();
    EXPECT_EQ(w()->state, 0);
    EXPECT_EQ(w()->cues_requested, 1);      // cues left out
    EXPECT_EQ(w()->voice_countdown, 0);     // voice left out
    EXPECT_EQ(scene_effect_ids(), std::vector<int>{947});  // the effect was spawned ...
    EXPECT_EQ(w()->effects[0].effect, 0u);  // ... and released by the end
    EXPECT_EQ(w()->effects[0].follow, 0u);
    EXPECT_EQ(w()->actions[0].active, 1u);  // queued, never run
    EXPECT_EQ(w()->actions[0].elapsed, 0.0f);
    EXPECT_EQ(w()->fades[0].state & 1, 1u);
    EXPECT_EQ(w()->flags, uint32_t(ASF_LETTERBOX));
    EXPECT_EQ(w()->prev_scene_id, 1);  // the scene that ended in this update
    EXPECT_EQ(g_scene.part_exit, 1);
}

TEST_F(AutoScene, ActionsFadesAndEffectSlots) {
    AsScene s = as_scene(60);
    s.items.push_back(as_event_item({
        as_event(1, 16, 0, {1}),      // duration 0: two updates
        as_event(0, 17, 10, {5}),     // a fade that started before the first update
        as_event(2, 8, 3, {34, 0, 0, 0, 0, 0, 0, int32_t(0x40000000), 0, 0, 0}),  // locator row, follow, 3 frames
        as_event(2, 8, 0, {1, 0, 0, 0, 0, 0, 0, int32_t(0x40000000)}),            // spawn and forget
    }));
    s.locators.push_back(AsLocator{});
    write(1, s);
    autoscene_start(1);
    update();  // frame 1
    EXPECT_EQ(w()->actions[0].active, 1u);
    EXPECT_FLOAT_EQ(w()->fades[0].elapsed, 1.0f);  // started part-way
    update();  // frame 2: the action's last run
    EXPECT_EQ(w()->actions[0].active, 0u);
    EXPECT_EQ(scene_effect_ids(), (std::vector<int>{940, 945}));
    EXPECT_EQ(w()->effects[0].follow, 1u);  // only the following one holds a slot
    EXPECT_EQ(w()->effects[1].follow, 0u);
    update(4);  // elapsed passes 3 frames: released
    EXPECT_EQ(w()->effects[0].follow, 0u);
    EXPECT_EQ(w()->effects[0].effect, 0u);
    uint32_t c = 0;
    ASSERT_TRUE(autoscene_fade_colour(5, 0.25f, &c));
    EXPECT_EQ(c, 0xBF000000u);
    EXPECT_FALSE(autoscene_fade_colour(2, 0.5f, &c));
}

TEST_F(AutoScene, FullEffectBufferDropsTheEntry) {
    AsScene s = as_scene(400);
    std::vector<AsEvent> ev;
    for (int i = 0; i < AS_EFFECT_SLOTS + 3; ++i) ev.push_back(as_event(1, 8, 300, {33}));
    s.items.push_back(as_event_item(ev));
    write(1, s);
    autoscene_start(1);
    update();
    EXPECT_EQ(scene_effect_ids().size(), size_t(AS_EFFECT_SLOTS));
    for (const AsEffectSlot& e : w()->effects) EXPECT_EQ(e.follow, 1u);
}

// ---- states ----

TEST_F(AutoScene, PlaysToTheEndAndTearsDown) {
    write(1, as_scene(5));  // item count 0: the item table is not written
    EXPECT_FALSE(autoscene_is_playing());
    autoscene_start(0);
    EXPECT_EQ(w()->state, 0);
    autoscene_start(1);
    EXPECT_EQ(w()->state, 1);
    update(4);
    EXPECT_EQ(w()->state, 5);
    EXPECT_EQ(autoscene_current_scene(), 1);
    EXPECT_FALSE(autoscene_is_finished());
    update();
    EXPECT_EQ(w()->state, 9);
    EXPECT_TRUE(autoscene_is_finished());
    EXPECT_EQ(autoscene_current_scene(), 0);
    update();
    EXPECT_EQ(w()->state, 0);
    EXPECT_FALSE(autoscene_is_finished());  // torn down
    EXPECT_EQ(g_scene.part_init, 1);
    EXPECT_EQ(g_scene.part_exec, 5);
    EXPECT_EQ(g_scene.part_exit, 1);
}

TEST_F(AutoScene, StartDoesNotInterruptButReplacesAHeldScene) {
    write(1, as_scene(3));
    write(2, as_scene(3));
    autoscene_start(1);
    update();
    autoscene_start(2);  // playing in state 5: ignored
    EXPECT_EQ(w()->scene_id, 1);
    autoscene_hold_at_end();
    update(5);
    EXPECT_EQ(w()->state, 6);
    EXPECT_TRUE(autoscene_is_finished());
    EXPECT_EQ(w()->frame, 3.0f);  // held: no further steps
    autoscene_start(2);           // ends the held scene at once
    EXPECT_EQ(g_scene.part_exit, 1);
    EXPECT_EQ(w()->scene_id, 2);
    update();
    EXPECT_EQ(w()->state, 5);
}

// The battle's end (the HUD's end sequence) keeps the end scene up: it holds its last frame,
// still playing and finished, with the pilots' names over their robots.
TEST_F(AutoScene, TheBattlesEndHoldsTheSceneAndNamesThePilots) {
    write(1, as_scene(3));
    autoscene_start(1);
    update();
    autoscene_note_battle_end();
    update(5);
    EXPECT_EQ(w()->state, 6);
    EXPECT_TRUE(autoscene_is_playing());
    EXPECT_TRUE(autoscene_is_finished());
    EXPECT_TRUE(w()->flags & ASF_NAMES);
}

TEST_F(AutoScene, RepeatPlaysAgainWithExitAndInitBetween) {
    write(1, as_scene(2));
    autoscene_start(1);
    w()->repeat_count = 2;
    int updates = 0;
    while (w()->state != 0 && updates < 50) {
        update();
        ++updates;
    }
    EXPECT_EQ(g_scene.part_init, 3);
    EXPECT_EQ(g_scene.part_exit, 3);
    EXPECT_EQ(g_scene.part_exec, 6);
    EXPECT_FLOAT_EQ(w()->elapsed, 6.0f);
}

TEST_F(AutoScene, ChainByEventContinuesWithTheLetterboxUp) {
    AsScene a = as_scene(3);
    a.items.push_back(as_event_item({as_event(1, 14, 0, {2})}));
    write(1, a);
    write(2, as_scene(4));
    autoscene_start(1);
    update(3);
    EXPECT_EQ(w()->state, 7);
    EXPECT_FALSE(autoscene_is_finished());  // a chain is pending
    update();
    EXPECT_EQ(w()->scene_id, 2);
    EXPECT_EQ(w()->state, 5);
    EXPECT_TRUE(w()->flags & ASF_CHAINED);
    EXPECT_EQ(w()->letterbox, 1.0f);
    EXPECT_FLOAT_EQ(w()->elapsed, 4.0f);  // carried over
}

TEST_F(AutoScene, LetterboxAndHudFactor) {
    write(1, as_scene(40));
    autoscene_start(1);
    for (int u = 1; u <= 15; ++u) {
        update();
        EXPECT_EQ(w()->letterbox >= 1.0f, u >= 15) << u;
        EXPECT_EQ(hud_overlay_opacity(), 0.0f) << u;  // the HUD hidden behind the bars
    }
    autoscene_request_stop();
    update();  // ends; the bars start falling in this update
    std::vector<float> opacity;
    int up = 1;
    while (w()->letterbox > 0.0f && up < 20) {
        update();
        opacity.push_back(hud_overlay_opacity());
        ++up;
    }
    EXPECT_GE(up, 10);
    EXPECT_LE(up, 11);
    ASSERT_FALSE(opacity.empty());
    EXPECT_NEAR(opacity.front(), 0.2f, 1e-5f);  // 1 - 0.8 after the first fall
    // The update in which the bars are gone gives the HUD back, and later updates leave the
    // HUD's opacity to its other users.
    EXPECT_EQ(opacity.back(), 1.0f);
    for (size_t i = 0; i + 1 < opacity.size(); ++i) EXPECT_LT(opacity[i], 1.0f) << i;
    hud_set_overlay_opacity(0.5f);
    update(3);
    EXPECT_EQ(hud_overlay_opacity(), 0.5f);
}

TEST(AutoSceneNoTask, QueriesWithoutTheTask) {
    task_system_init();
    EXPECT_TRUE(autoscene_objects_visible());
    EXPECT_FALSE(autoscene_is_playing());
    EXPECT_EQ(autoscene_current_scene(), 0);
    autoscene_start(1);
    autoscene_request_stop();
    Mat4 m;
    EXPECT_FALSE(autoscene_get_object_matrix(-1, &m));
}

// ---- cameras ----

TEST_F(AutoScene, CameraPickAndSwitchTrack) {
    AsScene s = as_scene(120);
    s.items.push_back(as_camera_item(5));
    s.items.push_back(as_camera_item(6));
    write(1, s);
    autoscene_start(1);
    update();
    EXPECT_EQ(w()->cam.current_id, 5);
    autoscene_request_stop();
    update();

    s.items.push_back(as_camera_item(1));
    s.items.push_back(as_camera_item(2));
    s.items[3].camera.curves[2] = as_curve_const(25.0f);  // camera 2 sits further back
    AsItem sw;
    sw.kind = AS_ITEM_SWITCH;
    sw.curves[0] = as_curve_line(0.0f, 1.0f, 1.0f, 2.9f);
    s.items.push_back(sw);
    write(1, s);
    autoscene_restart(1);
    update();
    EXPECT_EQ(w()->cam.current_id, 1);
    update(60);  // at one second the switch value is 2.9
    EXPECT_EQ(w()->cam.current_id, 2);
    EXPECT_FLOAT_EQ(w()->cam.eye[2], 25.0f);
    // The camera slot follows the scene camera.
    const Camera& c = camera_table.slots[w()->camera_slot];
    EXPECT_FLOAT_EQ(c.input_position[2], 25.0f);
    EXPECT_NEAR(w()->cam.fov, 2.0f * std::atan(1.417f * 0.5f / (35.0f * 0.03937f)), 1e-6f);
}

// ---- stage anchor, locators, speed ----

TEST_F(AutoScene, StageAnchorBySideAndOriginOpp) {
    TestPlayers players;
    set_local_player(0);
    players.records[0].team = 0;
    AsScene s = as_scene(30);
    AsAttribute a, b;
    a.name = "URBNA";
    a.curves[0] = as_curve_const(5.0f);
    b.name = "URBNB";
    b.curves[0] = as_curve_const(-5.0f);
    b.curves[4] = as_curve_const(1.5707964f);  // turned a quarter about y
    s.attributes = {a, b};
    AsLocator loc;
    loc.kind = 0;
    loc.pos[2] = -2.0f;
    s.locators.push_back(loc);
    struct Case {
        const char* what;
        int stage, team;
        bool origin_opp;
        float x;  // scene matrix translation x
    } cases[] = {
        {"side A", 4, 0, false, 5.0f},
        {"side B", 4, 1, false, -5.0f},
        {"ORIGIN_OPP films the other side", 4, 0, true, -5.0f},
        {"a stage without names", 0, 0, false, 0.0f},
        {"stage id out of range", 300, 0, false, 0.0f},
        {"no team", 4, -1, false, 0.0f},
    };
    for (const Case& c : cases) {
        game_flow().stage_id = c.stage;
        players.records[0].team = c.team;
        s.has_attr = c.origin_opp;
        s.attr = "ORIGIN_OPP";
        write(1, s);
        autoscene_restart(1);
        update();
        EXPECT_FLOAT_EQ(w()->scene_matrix.m[3], c.x) << c.what;
        Mat4 m;
        ASSERT_TRUE(autoscene_get_object_matrix(int32_t(0x1080000), &m)) << c.what;  // locator 0
        if (c.x < 0) {  // side B is turned a quarter about y: the locator's -z went into -x
            EXPECT_FLOAT_EQ(m.m[3], c.x - 2.0f) << c.what;
            EXPECT_NEAR(m.m[11], 0.0f, 1e-5f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(m.m[3], c.x) << c.what;
            EXPECT_FLOAT_EQ(m.m[11], -2.0f) << c.what;
        }
        EXPECT_FALSE(autoscene_get_object_matrix(int32_t(0x1080001), &m)) << c.what;  // no locator 1
    }
}

TEST_F(AutoScene, SpeedTrackSlowsTheTimelineAndRequestsTheGameSpeed) {
    AsScene s = as_scene(30);
    AsItem sp;
    sp.kind = AS_ITEM_SPEED;
    sp.curves[0] = as_curve_const(0.5f);
    s.items.push_back(sp);
    write(1, s);
    autoscene_start(1);
    update(3);
    EXPECT_FLOAT_EQ(w()->frame, 2.0f);  // 1 (the set-up's speed) + 0.5 + 0.5
    EXPECT_FLOAT_EQ(frame_speed_factor, 0.25f);  // game-speed value x the new speed
    autoscene_request_stop();
    update();
    EXPECT_FLOAT_EQ(frame_speed_factor, 1.0f);  // the end puts it back
}

TEST_F(AutoScene, ResultTriggersReadMarkedForOneUpdate) {
    AsScene s = as_scene(30);
    AsItem t;
    t.kind = AS_ITEM_TRIGGER;
    t.has_events = true;
    t.events = {as_event_str(3, 19, 12, "CHG_R1"), as_event_str(5, 19, 40, "MVP_R1"), as_event_str(5, 19, 0, "XXX_R1")};
    s.items.push_back(t);
    write(1, s);
    autoscene_start(1);
    const struct {
        uint32_t slot0, slot1;
    } want[] = {{0, 0}, {0, 0}, {3, 0}, {0, 0}, {0, 3}, {0, 0}};
    for (size_t u = 0; u < sizeof want / sizeof want[0]; ++u) {
        update();
        const AsTriggerRec* r = w()->runs[0].trigger.get();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->slot_flags[0], want[u].slot0) << "update " << u + 1;
        EXPECT_EQ(r->slot_flags[1], want[u].slot1) << "update " << u + 1;
    }
    EXPECT_EQ(w()->runs[0].trigger->slot_frame[1], 40.0f);
}

TEST_F(AutoScene, CameraRequestsOnlyInResultScenes) {
    // No player is ranked, so the starting set shows: its first weapon's item is arms 21, of
    // weapon class 4: weapon variant 1, camera 2.
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    img.records[21].arms_class = 4;
    arms_table_install(img);
    CustomData cd{};
    cstm_starting_custom_data(-1, &cd);
    CustomTableImage items;
    CustomItem arms;
    arms.id = cd_arms(cd, 0, 0);
    arms.kind_word = CSTM_KIND_ARMS;
    arms.kind_value = 21;
    items.items.push_back(arms);
    ASSERT_TRUE(cstm_table_install(items));
    AsScene s = as_scene(60);
    s.name = "W010A";  // a win scene: ranks 0..2 show slot 0
    s.items.push_back(as_camera_item(1));
    s.items.push_back(as_camera_item(2));
    s.items.push_back(as_event_item({as_event_str(3, 20, 0, "CHG_C1"), as_event_str(6, 20, 0, "CHG_R3")}));
    write(1, s);
    autoscene_start(1);
    update(7);
    EXPECT_EQ(w()->cam.current_id, 1);  // not a result scene: the requests are ignored
    autoscene_restart(1);
    w()->viewpoint_mode = 1;
    update();
    EXPECT_EQ(w()->cam.current_id, 2);  // the top player's variant + 1
    update(3);
    EXPECT_EQ(w()->cam.current_id, 1);  // character request: no such character
    update(3);
    EXPECT_EQ(w()->cam.current_id, 2);  // rank request 2
    EXPECT_EQ(w()->cam.team_rank_request, -1);
    EXPECT_EQ(autoscene_variant_of_arms(21, true), 1);
    EXPECT_EQ(autoscene_variant_of_arms(21, false), 0);  // outside result scenes only a few rows
    arms_table_clear();
    cstm_table_release();
}

TEST_F(AutoScene, CharacterMotionAndFaceEvents) {
    AsScene s = as_scene(40);
    AsItem c;
    c.kind = AS_ITEM_CHARA;
    c.chara.role = "FRD1";
    c.has_events = true;
    const float two = 2.0f;
    int32_t two_bits;
    std::memcpy(&two_bits, &two, 4);
    c.events = {as_event(2, 1, 0, {7, 10, 31, 0, two_bits}),  // motion 7 from frame 10 to 30 at half rate
                as_event(3, 7, 0, {(1 << 16) | 3}), as_event(3, 7, 0, {(5 << 16) | 40})};
    s.items.push_back(c);
    write(1, s);
    autoscene_start(1);
    frame_step_scale = 1;
    update();  // frame 1
    frame_step_scale = 3;
    update();  // frame 4: the motion event of frame 2 arrives two frames late
    const AsCharaRec* r = w()->runs[0].chara.get();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->motion, 7);
    EXPECT_FLOAT_EQ(r->motion_rate, 0.5f);
    EXPECT_FLOAT_EQ(r->motion_frame, 10.0f + (4 - 2) - 3);
    EXPECT_FLOAT_EQ(r->motion_last, 30.0f);
    // Faces in list order: the second clamps to value 16 (6) and index 2 (1).
    EXPECT_EQ(r->face_value, 6);
    EXPECT_EQ(r->face_index, 1);
    // The robot model wears both: value 8 at index 0, then 6 at index 1.
    ASSERT_NE(r->model, nullptr);
    EXPECT_EQ(r->model->face[0], 8);
    EXPECT_EQ(r->model->face[1], 6);
}

TEST_F(AutoScene, ActionsFireSceneBullets) {
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    AsScene s = as_scene(60);
    s.items.push_back(as_event_item({
        as_event(1, 16, 40, {5, 0, 1}),  // action 1: every 15 frames for 41 frames
        as_event(1, 16, 40, {6, 0, 1}),  // action 2: once
        as_event(1, 16, 40, {6, 0, 9}),  // a locator that does not exist: nothing
    }));
    AsLocator a, b;
    b.pos[2] = -10.0f;
    s.locators = {a, b};
    write(1, s);
    autoscene_start(1);
    update(50);
    EXPECT_EQ(w()->bullets_fired, 3 + 1);  // at 0, 15 and 30 frames into the action; and once
    EXPECT_EQ(pool->live, 4);
    bullet_pool_attach(nullptr);
}

// Effect rows that fire scene bullets: a following bullet holds its handle until its end, a
// once-only bullet keeps no slot, a muzzle flash follows; the scene's end ends what is left.
TEST_F(AutoScene, EffectRowsFireBulletsAndMuzzleFlashes) {
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    AsScene s = as_scene(60);
    const std::vector<int32_t> at0 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // word 14: locator 0
    auto row = [&](int number) {
        std::vector<int32_t> w = at0;
        w[0] = number;
        return w;
    };
    s.items.push_back(as_event_item({
        as_event(1, 8, 5, row(107)),   // follows for 5 frames
        as_event(1, 8, 5, row(106)),   // fired once
        as_event(1, 8, 40, row(112)),  // a muzzle flash
        as_event(1, 8, 40, row(108)),  // a moving bullet
    }));
    s.locators.push_back(AsLocator{});
    write(1, s);
    autoscene_start(1);
    update();
    EXPECT_EQ(w()->bullets_fired, 3);
    EXPECT_EQ(pool->live, 3);
    int bullets_held = 0, follows = 0;
    for (const AsEffectSlot& e : w()->effects) {
        bullets_held += e.bullet != 0;
        follows += e.follow != 0;
    }
    EXPECT_EQ(bullets_held, 2);  // 107 and 108; 106 keeps no slot
    EXPECT_EQ(follows, 3);       // and the muzzle flash
    EXPECT_FALSE(live_effects<EfcMuzzleflash>().empty());
    // 106 and 108 take their matrix from the locator object, turned half a turn about Y; 107
    // carries none.
    Mat4 locator;
    ASSERT_TRUE(autoscene_get_object_matrix(0x1080000, &locator));
    int turned = 0;
    for (const BulletWork& b : pool->rec) {
        if (!b.slot_handle) continue;
        if (b.d.arms_id == 440) {
            EXPECT_EQ(b.muzzle.cb[0], nullptr);
            continue;
        }
        ASSERT_TRUE(b.d.arms_id == 441 || b.d.arms_id == 439) << b.d.arms_id;
        Mat4 m;
        ASSERT_TRUE(muzzle_matrix(b.muzzle, m)) << b.d.arms_id;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const float want = (c == 0 || c == 2) ? -locator.m[4 * r + c] : locator.m[4 * r + c];
                EXPECT_NEAR(m.m[4 * r + c], want, 1e-5f) << b.d.arms_id << " " << r << "," << c;
            }
        ++turned;
    }
    EXPECT_EQ(turned, 2);
    update(8);  // 107 has ended: its bullet is told to end and its slot is free
    bullets_held = 0;
    for (const AsEffectSlot& e : w()->effects) bullets_held += e.bullet != 0;
    EXPECT_EQ(bullets_held, 1);
    update(60);  // the scene's end ends the moving bullet too
    for (const AsEffectSlot& e : w()->effects) EXPECT_EQ(e.bullet, 0u);
    bullet_pool_attach(nullptr);
}

// ---- roles ----

TEST(AutoSceneRoles, NamesParseIntoRoles) {
    struct Case {
        const char* name;
        int friend_no, enemy_no, ace_no, chara, weapon, crew;
        const char* rest;
    };
    const Case cases[] = {
        {"AS_BOX_FRD2_RBA_ASR", 2, -1, -1, 2, 0, 0, "AS_BOX"},
        {"AS_DSG_091", -1, -1, -1, 0, -1, 0, "AS_DSG_091"},
        {"CRW01", -1, -1, -1, 0, -1, 1, ""},
        {"CRW02_X", -1, -1, -1, 1, -1, 1, ""},
        {"EMY3__RBD_DGR_EXTRA", -1, 3, -1, 5, 14, 0, ""},
        {"ACE1_RBX", -1, -1, 1, 0, -1, 0, ""},
        {"FRD", -1, -1, -1, 0, -1, 0, "FRD"},
    };
    for (const Case& c : cases) {
        AsRole r;
        std::string rest;
        autoscene_parse_role(nullptr, c.name, &r, &rest);
        EXPECT_EQ(r.friend_no, c.friend_no) << c.name;
        EXPECT_EQ(r.enemy_no, c.enemy_no) << c.name;
        EXPECT_EQ(r.ace_no, c.ace_no) << c.name;
        EXPECT_EQ(r.chara_id, c.chara) << c.name;
        EXPECT_EQ(r.weapon, c.weapon) << c.name;
        EXPECT_EQ(r.crew, c.crew) << c.name;
        EXPECT_EQ(rest, c.rest) << c.name;
    }
}

TEST(AutoSceneRoles, TeamSizeLimitExcludesInResultScenes) {
    AutoSceneWork w;
    w.viewpoint_mode = 1;
    w.team_size_limit = 6;
    EXPECT_FALSE(autoscene_role_excluded(&w, 0, -1, 5));
    EXPECT_TRUE(autoscene_role_excluded(&w, 0, -1, 6));
    w.viewpoint_mode = 0;
    EXPECT_FALSE(autoscene_role_excluded(&w, 0, -1, 6));
}

}  // namespace
