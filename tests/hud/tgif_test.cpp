// The target-info list without drawing: the list's bounds and lifecycle, the projection,
// the distance fades, the damage-flash curve, the name label's markup and the lock-on feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

#include "base/objhandle.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "hud/hud_imports.h"
#include "support/scoped_imports.h"
#include "base/task.h"
#include "fake_camera.h"
#include "support/test_players.h"
#include "support/test_points.h"
#include "core/frame_clock.h"
#include "hud/overlay_env.h"
#include "hud/tgif.h"
#include "support/test_robots.h"
#include "support/map_battle.h"
#include "hud/tgif_art.h"
#include "objective/plant.h"
#include "enemy/ene_id.h"
#include "enemy/object/ene_obj.h"
#include "field/machine.h"
#include "core/gameflow.h"
#include "objective/ctpt_query.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stage/scnev.h"
#include "support/demo_field.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "render/spr_names.h"

namespace {


class Tgif : public testing::Test {
protected:
    TestPlayers players;
    FakeCamera camera;
    TestRobots robots{players};  // the robots' points come from their bone matrices
    std::vector<int> cues;
    // A robot's sight and base points: the translation of its bone-2 matrix.
    void place_robot(int id, const Vec3& p) {
        Mat4 m;
        mat_identity(m);
        m.m[3] = p.x, m.m[7] = p.y, m.m[11] = p.z;
        robots.bone(id, 2, m);
    }

    void SetUp() override {
        task_system_init();
        frame_clock_reset();
        for (int i = 0; i < 8; ++i) {
            players.records[i].id = i;
            players.records[i].team = i < 4 ? 0 : 1;
        }
        set_local_player(0);
        camera.width = 640, camera.height = 480, camera.focal = 400;
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        ASSERT_TRUE(tgif_task_open());
    }
    void TearDown() override {
        close_all_tasks();
        hud_set_cue_sink(nullptr);
    }
    static void update() { tgif_task_update(nullptr); }
};

TEST_F(Tgif, ListIsBoundedAndKeepsOneEntryPerKindAndId) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    EXPECT_EQ(d.team, -1);
    d.team = 1;
    ASSERT_TRUE(tgif_set_target(TGIF_PLANT, 7, &d));
    d.life = 0.5f;
    ASSERT_TRUE(tgif_set_target(TGIF_PLANT, 7, &d));  // re-registered: the description only
    EXPECT_EQ(tgif_count(), 1);
    EXPECT_FLOAT_EQ(tgif_find(TGIF_PLANT, 7)->desc.life, 0.5f);
    EXPECT_FALSE(tgif_update_target(&d, TGIF_PLANT, 8)) << "an update never creates";
    EXPECT_EQ(tgif_add(&d, 21, 1), nullptr) << "kind outside 0..20";
    EXPECT_EQ(tgif_add(&d, -1, 1), nullptr);
    // Full: every further add is refused and nothing is written past the end.
    for (int i = 1; i < kTgifMaxEntries; ++i) ASSERT_NE(tgif_add(&d, TGIF_ZAKO, i), nullptr) << i;
    EXPECT_EQ(tgif_count(), kTgifMaxEntries);
    EXPECT_EQ(tgif_add(&d, TGIF_ZAKO, 100000), nullptr);
    EXPECT_FALSE(tgif_set_target(TGIF_ZAKO, 100001, &d));
    EXPECT_NE(tgif_add(&d, TGIF_ZAKO, 5), nullptr) << "an existing entry is still found when full";
    // Cleared entries go in the next update pass; a clear then set in one frame keeps it.
    for (int i = 0; i < tgif_count(); ++i) tgif_entry(i)->state &= ~uint32_t(TGIF_ST_ACTIVE);
    ASSERT_TRUE(tgif_set_target(TGIF_PLANT, 7, &d));
    EXPECT_FALSE(tgif_clear_target(TGIF_PLANT, 9));
    update();
    EXPECT_EQ(tgif_count(), 1) << "only the entry set again after its clear stays";
    EXPECT_NE(tgif_find(TGIF_PLANT, 7), nullptr);
}

TEST_F(Tgif, ClearThenSetInOneFrameKeepsTheEntryAndEmptiedListAcceptsAgain) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    ASSERT_TRUE(tgif_set_target(TGIF_LIFT, 3, &d));
    ASSERT_TRUE(tgif_clear_target(TGIF_LIFT, 3));
    ASSERT_TRUE(tgif_set_target(TGIF_LIFT, 3, &d));
    update();
    EXPECT_EQ(tgif_count(), 1);
    ASSERT_TRUE(tgif_clear_target(TGIF_LIFT, 3));
    update();
    EXPECT_EQ(tgif_count(), 0);
    ASSERT_TRUE(tgif_set_target(TGIF_LIFT, 3, &d));
    EXPECT_TRUE(tgif_find(TGIF_LIFT, 3)->state & TGIF_ST_ACTIVE) << "a fresh entry after removal";
    // The list of an exited task is empty and refuses owners.
    tgif_task_exit(nullptr);
    EXPECT_EQ(tgif_count(), 0);
    EXPECT_FALSE(tgif_set_target(TGIF_LIFT, 3, &d));
    EXPECT_FALSE(tgif_clear_target(TGIF_LIFT, 3));
    EXPECT_FALSE(tgif_lock_count(5, 1, 0.5f));
}

TEST_F(Tgif, HandlesByKind) {
    EXPECT_EQ(tgif_handle_for(TGIF_ARMS_AREA, 0x12345678), 0xc2000000u | 0x345678u);
    EXPECT_EQ(tgif_handle_for(TGIF_BOUNDER, 5), 0x60000005u);
    EXPECT_EQ(tgif_handle_for(TGIF_PORT, 5), 0u);
    EXPECT_EQ(tgif_handle_for(TGIF_MARKER, 77), 77u);
    EXPECT_EQ(tgif_handle_for(TGIF_ZAKO, -1), 0xbfffffffu);
}

TEST_F(Tgif, ProjectionAheadAtTheEdgesAndBehind) {
    struct Row {
        Vec3 world;
        bool placed, on_screen;
        float x, y;
    } rows[] = {
        {{0, 0, -10}, true, true, 320, 240},     {{8, 0, -10}, true, true, 640, 240},  // right edge (inclusive)
        {{-8, 6, -10}, true, true, 0, 0},                                              // top-left corner
        {{8.5f, 0, -10}, true, false, 660, 240}, {{0, 0, 10}, false, false, 0, 0},     // behind the camera
        {{3, 0, 0}, false, false, 0, 0},                                               // on the eye plane
    };
    for (const Row& r : rows) {
        float p[3] = {-1, -1, -1};
        EXPECT_EQ(tgif_project(r.world, p), r.placed) << r.world.x << "," << r.world.z;
        EXPECT_EQ(tgif_on_screen(p), r.on_screen) << r.world.x << "," << r.world.z;
        EXPECT_NEAR(p[0], r.x, 1e-3f);
        EXPECT_NEAR(p[1], r.y, 1e-3f);
    }
}

TEST_F(Tgif, MarkerBehindTheCameraIsNotPlaced) {
    place_robot(5, {0, 0, 20});
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = 1;
    d.life = 1;
    d.display_flags = TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN;
    ASSERT_TRUE(tgif_set_target(TGIF_ROBOT, 5, &d));
    update();
    const TargetInfo* e = tgif_find(TGIF_ROBOT, 5);
    EXPECT_FALSE(e->state & (TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE | TGIF_ST_DRAWABLE_6));
}

TEST_F(Tgif, RobotLabelKeepsItsHeightForOnePixel) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = 1;
    d.life = 1;
    d.display_flags = TGIF_DF_ROBOT_WANTED | TGIF_DF_SHOWN;
    ASSERT_TRUE(tgif_set_target(TGIF_ROBOT, 5, &d));
    const TargetInfo* e = tgif_find(TGIF_ROBOT, 5);
    const struct {
        float pixels;  // upward movement on screen
        float y;       // the label's y
    } steps[] = {{0, 223}, {1, 223}, {2, 221}, {1, 221}, {-1, 224}};
    for (const auto& s : steps) {
        place_robot(5, {0, s.pixels / 40.0f, -10});  // 40 pixels a metre at 10 m with focal 400
        update();
        EXPECT_FLOAT_EQ(e->anchor[1], s.y) << s.pixels;
    }
}

// A machine's label shows only while the own pilot could take it: a repair pod of its own
// side, a seat left free and no rider of the other side (as the bots ask it).
TEST_F(Tgif, AMachineThePilotCannotTakeShowsNoLabel) {
    machine_open_task();
    ASSERT_NE(machine_task_work(), nullptr);
    const struct {
        const char* name;
        int type, seats, team;
        int rider;  // seated in seat 0, -1 none
        bool shown;
    } rows[] = {
        {"own side's repair pod", 0, 1, 0, -1, true},
        {"other side's repair pod", 0, 1, 1, -1, false},
        {"buggy a team-mate fills", 2, 1, -1, 1, false},
        {"two-seat buggy a team-mate drives", 2, 2, -1, 1, true},
        {"two-seat buggy an enemy drives", 2, 2, -1, 5, false},
        {"empty buggy", 2, 2, -1, -1, true},
    };
    int serial = 1;
    for (const auto& r : rows) {
        MachineSpawnParam p;
        p.type = r.type;
        p.serial = serial++;
        p.team = r.team;
        p.seat_count = r.seats;
        const uint32_t key = machine_spawn(p);
        ASSERT_NE(key, MACHINE_KEY_NONE) << r.name;
        if (r.rider >= 0) {
            ASSERT_TRUE(machine_seat_player(*machine_task_work(), key, r.rider, 0, -1, false)) << r.name;
        }
        TargetInfo e{};
        e.kind = TGIF_MACHINE;
        e.id = int(key);
        e.desc.life = 1;
        e.desc.display_flags = TGIF_DF_SHOWN;
        e.desc.world_point[2] = -10;
        tgif_place_standard(&e);
        EXPECT_EQ(e.opacity[TGIF_OP_LABEL] > 0.0f, r.shown) << r.name;
        EXPECT_GT(e.opacity[TGIF_OP_MARK], 0.0f) << r.name;  // the marker itself stays
    }
}

// Two stage objects standing close: the farther one's label (its anchor, where the gauge and
// the name go) rises clear of the nearer one's, which keeps its place, as does a label
// apart; the push is taken afresh each frame, not piled up.
TEST_F(Tgif, CloseStageObjectsLabelsArePushedApart) {
    // The third 30 pixels lower, the fourth 200 to the right.
    const Vec3 at[4] = {{0, 0, -40}, {0.05f, 0.05f, -40.5f}, {0, -3, -40}, {20, 0, -40}};
    const TargetInfo* e[4] = {};
    MapBattle battle;  // the field markers' task
    for (int i = 0; i < 8; ++i) battle.player(i, i < 4 ? 0 : 1);
    MapBattle::own(0);
    for (int i = 0; i < 4; ++i) {
        const ObjHandle h = battle.marker(0, 0, at[i]).key;  // state 0: its point is its place
        TargetInfoDesc d;
        tgif_desc_init(&d);
        d.team = 0;
        d.life = 1;
        d.display_flags = TGIF_DF_SHOWN;
        ASSERT_TRUE(tgif_set_target(TGIF_MARKER, int(h), &d));
        e[i] = tgif_find(TGIF_MARKER, int(h));
    }
    float placed[4][2];
    for (int i = 0; i < 4; ++i) {
        float p[3];
        ASSERT_TRUE(tgif_project(at[i], p));
        placed[i][0] = std::floor(p[0] + 0.5f), placed[i][1] = float(int(p[1] - 0.5f));
    }
    for (int frame = 0; frame < 2; ++frame) {
        update();
        for (const TargetInfo* m : e) {
            ASSERT_TRUE(m->state & TGIF_ST_DRAWABLE) << frame;
            ASSERT_STRNE(m->name, "") << frame;
        }
        EXPECT_FLOAT_EQ(e[0]->anchor[1], placed[0][1]) << "the nearer label stays, frame " << frame;
        EXPECT_FLOAT_EQ(e[1]->anchor[0], placed[1][0]) << frame;
        EXPECT_FLOAT_EQ(e[1]->anchor[1], e[0]->anchor[1] - kTgifLabelRowH) << "the farther rises one line, frame " << frame;
        EXPECT_FLOAT_EQ(e[2]->anchor[1], placed[2][1]) << "a label below stays, frame " << frame;
        EXPECT_FLOAT_EQ(e[3]->anchor[1], placed[3][1]) << "a label aside stays, frame " << frame;
    }
}

// Relation x distance x sensor condition -> far, mark and gauge opacity, and the label.
TEST_F(Tgif, FadesByRelationDistanceAndSensor) {
    const float down = 0.5f - 1.0f / 60.0f;  // one fade-down step from 0.5
    struct Row {
        int relation;
        float distance;
        uint32_t flags;
        bool sensor;
        float range;
        float far, mark, gauge, label;
    } rows[] = {
        {1, 50, 0, false, 1, 1, 1, 1, 0},
        {1, 100, 0, false, 1, 1, 1, 1, 0},           // at d0
        {1, 120, 0, false, 1, 0.7f, 0.7f, 0.7f, 0},  // between d0 and d1
        {1, 150, 0, false, 1, 0.25f, 0.25f, 0.25f, 0},
        {1, 300, TGIF_DF_FAR_MARK, false, 1, 0.25f, 0.25f, 0.25f, 0},
        {1, 300, 0, true, 1, 0.25f, down, down, 0},
        {1, 300, 0, false, 1, down, down, down, 0},
        {1, 500, 0, false, 1, down, down, down, 0},  // at d2
        {1, 501, 0, false, 1, 0, 0, 0, 0},
        {0, 30, 0, false, 1, 0, 1, 1, 1},
        {0, 45, 0, false, 1, 0, 1, 1, 0.5f},
        {0, 120, 0, false, 1, 0, 0.7f, 0.7f, 0},
        {0, 300, 0, true, 1, 0, 0.25f, down, 0},
        {0, 300, 0, false, 1, 0, down, down, 0},
        {2, 120, 0, true, 1, 0.7f, 0.7f, 0.7f, 0},
        {1, 240, 0, false, 2, 0.7f, 0.7f, 0.7f, 0},  // range factor 2: d0 200, d1 300
        {1, 0, 0, false, 0, 1, 1, 1, 1},             // d0 = d1 = d2 = 0
        {1, 10, 0, false, 0, 0, 0, 0, 1},
    };
    for (const Row& r : rows) {
        players.records[0].flags2 = r.sensor ? 0x10u : 0u;  // the search device worn
        update();  // the own player is seen
        tgif_work().range_scale = r.range;  // the own robot's marker-range factor of this pass
        TargetInfo e{};
        e.kind = TGIF_MARKER;
        e.relation = r.relation;
        e.distance = r.distance;
        e.desc.display_flags = r.flags;
        e.label_flags = TGIF_LF_NEAR | TGIF_LF_FAR | TGIF_LF_LABEL;
        for (float& o : e.opacity) o = 0.5f;
        tgif_fade_robot(&e);
        const std::string at = "relation " + std::to_string(r.relation) + " distance " + std::to_string(r.distance);
        EXPECT_NEAR(e.opacity[TGIF_OP_FAR], r.far, 1e-5f) << at;
        EXPECT_NEAR(e.opacity[TGIF_OP_MARK], r.mark, 1e-5f) << at;
        EXPECT_NEAR(e.opacity[TGIF_OP_GAUGE], r.gauge, 1e-5f) << at;
        EXPECT_NEAR(e.opacity[TGIF_OP_LABEL], r.label, 1e-5f) << at;
        EXPECT_TRUE(std::isfinite(e.opacity[0]) && std::isfinite(e.opacity[1]));
    }
    // Without the label flags the gauge, far mark and label stay dark.
    update();
    TargetInfo e{};
    e.relation = 1;
    e.distance = 10;
    tgif_fade_robot(&e);
    EXPECT_EQ(e.opacity[TGIF_OP_GAUGE], 0.0f);
    EXPECT_EQ(e.opacity[TGIF_OP_FAR], 0.0f);
    EXPECT_EQ(e.opacity[TGIF_OP_LABEL], 0.0f);
    EXPECT_EQ(e.opacity[TGIF_OP_MARK], 1.0f);
}

// A robot's fade distances follow the rule's marker range (tenths; 0 reads 1.0): at 240 m an
// enemy robot is past d1 (150) at the plain range and between d0 and d1 at twice it.
TEST_F(Tgif, TheRulesMarkerRangeStretchesARobotsFadeDistances) {
    GameRuleRecord& rule = battle_setup().rule;
    const uint8_t saved = rule.disp_info_dist_ratio;
    const struct {
        uint8_t tenths;
        float mark;
    } rows[] = {{10, 0.25f}, {0, 0.25f}, {20, 0.7f}};
    for (const auto& r : rows) {
        rule.disp_info_dist_ratio = r.tenths;
        update();
        TargetInfo e{};
        e.kind = TGIF_ROBOT;
        e.relation = 1;
        e.distance = 240;
        e.desc.display_flags = TGIF_DF_FAR_MARK;
        e.label_flags = TGIF_LF_NEAR | TGIF_LF_FAR | TGIF_LF_LABEL;
        for (float& o : e.opacity) o = 0.5f;
        tgif_fade_robot(&e);
        EXPECT_NEAR(e.opacity[TGIF_OP_MARK], r.mark, 1e-5f) << int(r.tenths);
    }
    rule.disp_info_dist_ratio = saved;
}

TEST_F(Tgif, FadeDownDropsToZeroWhenTheOwnPlayerChanges) {
    update();
    EXPECT_NEAR(tgif_fade_down(0.5f), 0.5f - 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(tgif_fade_down(0.01f), 0.0f);
    set_local_player(3);
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = 1;
    d.display_flags = TGIF_DF_SHOWN;
    ASSERT_TRUE(tgif_set_target(TGIF_LIFT, 1, &d));
    tgif_find(TGIF_LIFT, 1)->opacity[TGIF_OP_MARK] = 0.8f;
    tgif_work().suppress = 1;
    update();  // the own player changed: every fade-down step gives 0 at once
    EXPECT_EQ(tgif_find(TGIF_LIFT, 1)->opacity[TGIF_OP_MARK], 0.0f);
    EXPECT_EQ(tgif_work().suppress, 0);
    EXPECT_EQ(tgif_work().own_index, 3);
}

TEST_F(Tgif, FlashCurveAndObjectiveFade) {
    const struct {
        int c;
        float v;
    } flash[] = {{40, 1.0f},  {35, 0.7f}, {31, 0.46f}, {30, 0.4f}, {25, 0.7f},
                 {21, 0.94f}, {20, 1.0f}, {10, 0.5f},  {0, 0.0f}};
    for (const auto& f : flash) {
        TargetInfo e{};
        e.flash = f.c;
        EXPECT_NEAR(tgif_flash_curve(&e), f.v, 1e-5f) << f.c;
    }
    update();
    const struct {
        int kind, state;
        float distance, far;
    } objective[] = {{TGIF_CORE, 1, 50, 1},          {TGIF_CONTROL_POINT, 0, 50, 0}, {TGIF_CONTROL_POINT, 0, 70, 0.5f},
                     {TGIF_CONTROL_POINT, 1, 70, 1}, {TGIF_CORE, 1, 300, 0.55f},     {TGIF_CORE, 1, 999, 0.1f},
                     {TGIF_CORE, 1, 1001, 0}};
    for (const auto& o : objective) {
        TargetInfo e{};
        e.kind = o.kind;
        e.objective_state = o.state;
        e.relation = 1;
        e.distance = o.distance;
        tgif_fade_objective(&e);
        EXPECT_NEAR(e.opacity[TGIF_OP_FAR], o.far, 1e-5f) << o.kind << " at " << o.distance;
    }
}

TEST_F(Tgif, PilotNameIsCleanedOfMarkup) {
    std::snprintf(players.records[5].entry.name, sizeof players.records[5].entry.name,
                  "A\x1b"
                  "c#0xFF00FF00B\x1d"
                  "C");
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = 1;
    ASSERT_TRUE(tgif_set_target(TGIF_ROBOT, 5, &d));
    const TargetInfo* e = tgif_find(TGIF_ROBOT, 5);
    EXPECT_EQ(std::strchr(e->name, 0x1b), nullptr);
    EXPECT_EQ(std::strchr(e->name, 0x1d), nullptr);
    EXPECT_EQ(e->label_flags, 0x3bu);
    EXPECT_EQ(e->handle, 5u);
}

TEST_F(Tgif, LockOnScopePlaysTheCompletionCueForEachNewLockAndEnds) {
    ASSERT_TRUE(tgif_lock_count(0x123, 4, 0.0f));
    EXPECT_FALSE(tgif_lock_count(0x123, 5, 0.0f));
    TargetInfo* e = tgif_find(TGIF_LOCK_TARGET, 0x123);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->desc.team, -1);
    update();
    EXPECT_EQ(e->relation, 2) << "a lock target has no team";
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 65900), 1);
    tgif_lock_count(0x123, 4, 0.0f);  // still locked: no new lock
    update();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 65900), 1);
    update();  // a frame without counts
    tgif_lock_count(0x123, 4, 0.0f);
    update();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 65900), 2) << "the next lock on the same target plays again";
    for (int i = 0; i < 4; ++i) update();
    EXPECT_EQ(tgif_find(TGIF_LOCK_TARGET, 0x123), nullptr) << "no counts and an idle scope end the entry";
    EXPECT_TRUE(tgif_set_lock_room(3, 2));
    EXPECT_EQ(tgif_work().lock_room, 1);
    tgif_set_lock_room(3, 3);
    EXPECT_EQ(tgif_work().lock_room, 0);
}

}  // namespace

// A support item is labelled by its type, the arms id of its definition: the timed ones show
// their time, other items nothing.
TEST(TgifLabels, SupportItemsGoByTheirDefinitionsArmsId) {
    MapBattle battle;
    battle.item_def(40, 5, 700);
    battle.item_def(41, 5, 12);
    const struct {
        int def;
        uint32_t flags;
    } rows[] = {{40, TGIF_LF_TIME}, {41, 0}};
    for (const auto& r : rows) {
        ItemWork& it = battle.item(r.def, 0, 0);
        TargetInfo e{};
        e.kind = TGIF_SUPPORT_ITEM;
        e.id = int(it.key);
        tgif_build_label(&e);
        EXPECT_EQ(e.label_flags, r.flags) << r.def;
    }
    TargetInfo gone{};
    gone.kind = TGIF_SUPPORT_ITEM;
    gone.id = 12345;
    tgif_build_label(&gone);
    EXPECT_EQ(gone.label_flags, 0u);
}

// A label is rebuilt every frame; one entry whose text changes from frame to frame shows
// each frame's own text, never the one it showed before (the cleaned text is kept for reuse).
TEST(TgifLabels, AnEntryRebuiltWithAnotherTextShowsTheNewOne) {
    TargetInfo e{};
    e.kind = TGIF_BOUNDER;
    const struct {
        uint32_t variant;
        const char* name;
    } frames[] = {{0, "カタパルト"}, {0, "カタパルト"}, {2, "パワーバウンダー"}, {2, "パワーバウンダー"}, {0, "カタパルト"}};
    for (const auto& f : frames) {
        e.desc.variant = f.variant;
        tgif_build_label(&e);
        EXPECT_STREQ(e.name, f.name) << f.variant;
    }
    // The same for a lift after the bounder: the kind's own text.
    e.kind = TGIF_LIFT;
    tgif_build_label(&e);
    EXPECT_STREQ(e.name, "リフト");
}

// A plant's label goes by the stage object it stands for: a radar and a turret are named, a
// wall or floor hides its label, an Aether crystal is named with its own flags. Before,
// every plant was labelled a radar facility.
TEST(TgifLabels, APlantIsNamedByTheKindOfItsObject) {
    task_system_init();
    plant_task_open();
    run_tasks();
    const struct {
        int kind;
        uint32_t flags;
        const char* name;
    } rows[] = {{0, 1, "レーダー施設"}, {1, 1, "自動砲台"}, {3, TGIF_LF_HIDE, ""}, {7, 0x81, "エーテル結晶"}};
    for (const auto& r : rows) {
        const int32_t key = plant_set(r.kind, 2, -1, 0.0f, false);
        ASSERT_NE(key, -1) << r.kind;
        TargetInfo e{};
        e.kind = TGIF_PLANT;
        e.id = key;
        tgif_build_label(&e);
        EXPECT_EQ(e.label_flags, r.flags) << r.kind;
        EXPECT_STREQ(e.name, r.name) << r.kind;
    }
    close_all_tasks();
}

// Markers fade in the stage's fog: the fog's strength at the object (f) takes 1 - 3f off the
// fog term, which the distance term adds to; without a fog unit nothing fades by fog.
TEST(TgifFog, MarkersFadeInTheStagesFog) {
    scnev_init_all();
    EXPECT_FLOAT_EQ(tgif_fog_fade(200, {0, 0, 0}), 1.0f) << "no fog unit";
    ScnevPlacement fog;
    fog.kind = 24;
    fog.variant = 1;  // a sphere of fog, 110 across its radius, around a source
    ASSERT_TRUE(scnev_add_unit(fog));
    scnev_fog_set_source({0, 0, 0}, true, 1.0f);
    const struct {
        float distance;
        Vec3 at;
        float fade;
    } rows[] = {{50, {0, 0, 0}, 1.0f - 40.0f / 90.0f},           // thick fog: the distance term alone
                {200, {100, 0, 0}, 1.0f - 3.0f * (10.0f / 110.0f)},  // thin fog, far
                {200, {0, 0, 120}, 1.0f}};                          // outside the fog
    for (const auto& r : rows) EXPECT_NEAR(tgif_fog_fade(r.distance, r.at), r.fade, 1e-4f) << r.at.x << " " << r.at.z;
    scnev_exit_all();
}

// In a co-operative battle a point whose core is down (its state 3) shows as nobody's.
TEST(TgifPoints, ACoopPointWhoseCoreIsDownShowsAsNobodys) {
    TestPlayers players;
    test_points_open({{Vec3{0, 0, 50}, 0, true}});
    const int saved = game_flow().play_type;
    game_flow().play_type = 7;
    for (const int state : {0, 3}) {
        ASSERT_TRUE(ctpt_set_point_state(0, state));
        TargetInfo e{};
        e.kind = TGIF_CONTROL_POINT;
        e.id = int(0x40000000u);
        e.handle = e.id;
        e.relation = 1;
        tgif_update_point(&e);
        EXPECT_EQ(e.relation, state == 3 ? 2 : 1) << state;
    }
    game_flow().play_type = saved;
    test_points_close();
}

// An enemy object's label follows its state: waiting (0) and standing (2) name it by its kind
// with a gauge, live (1) shows the gauge alone, one not found nothing.
TEST(TgifLabels, AnEnemyObjectIsLabelledByItsState) {
    ene_obj_list_init();
    EneObj desc;
    desc.id = ene_make_id(4, 0, 2, 0, 0, 0);
    desc.kind = 1;  // a cruise mine
    ASSERT_TRUE(ene_obj_add(*ene_obj_list(), desc));
    EneObj& o = ene_obj_list()->objs.back();
    const struct {
        int state;
        uint32_t flags;
        const char* name;
    } rows[] = {{2, 3, "巡航爆雷"}, {0, 3, "巡航爆雷"}, {1, 2, ""}};
    for (const auto& r : rows) {
        o.state = r.state;
        TargetInfo e{};
        e.kind = TGIF_ENEMY_OBJECT;
        e.id = int(o.id);
        tgif_build_label(&e);
        EXPECT_EQ(e.label_flags, r.flags) << r.state;
        EXPECT_STREQ(e.name, r.name) << r.state;
    }
    TargetInfo gone{};
    gone.kind = TGIF_ENEMY_OBJECT;
    gone.id = int(ene_make_id(4, 0, 2, 9, 0, 0));
    tgif_build_label(&gone);
    EXPECT_EQ(gone.label_flags, 0u);
    ene_obj_list_term();
}

// A recon facility's capture gauge is named after its facility while the facility stands;
// one of an index the stage has no facility for has no name.
TEST(TgifLabels, ACaptureGaugeIsNamedAfterItsFacility) {
    TestPlayers players;
    FacilityRow a, b;
    b.pos = {50, 0, 0};
    test_points_open({}, {}, {a, b});
    const struct {
        int index;
        const char* name;
    } rows[] = {{0, "索敵施設α"}, {1, "索敵施設β"}, {2, ""}};
    for (const auto& r : rows) {
        TargetInfo e{};
        e.kind = TGIF_CAPTURE_GAUGE;
        e.handle = 0xC1800000u | uint32_t(r.index);
        tgif_build_label(&e);
        EXPECT_STREQ(e.name, r.name) << r.index;
    }
    test_points_close();
}

// A timed support item of the own pilot shows its seconds left on its time label: its end
// frame less its age; an item without an end shows 0.
TEST(TgifLabels, TimedItemsShowTheirSecondsLeft) {
    MapBattle battle;
    battle.item_def(40, 5, 700);
    battle.player(0, 0);
    MapBattle::own(0);
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(tgif_art_layout_bank({})));
    ASSERT_TRUE(aet_load_bank(2));
    const struct {
        int life_frames;
        float age;
        uintptr_t shown;
    } rows[] = {{60 * 30, 0, 30}, {60 * 30, 60 * 12.5f, 17}, {60 * 30, 60 * 29.9f, 0}, {60 * 30, 60 * 31, 0}, {0, 100, 0}};
    for (const auto& r : rows) {
        ItemWork& it = battle.item(40, 0, 0);
        it.life_frames = r.life_frames;
        it.age = r.age;
        TargetInfo e{};
        e.kind = TGIF_SUPPORT_ITEM;
        e.id = int(it.key);
        e.label_flags = TGIF_LF_TIME;
        e.desc.team = 0;
        e.desc.display_flags = TGIF_DF_OWN;
        e.desc.variant = 1u << 19;  // placed: its record's timed bit
        tgif_update_item(&e);
        AetObj* label = e.item_slots[1].obj;
        ASSERT_NE(label, nullptr) << r.age;
        const AetNode* n = aet_node_tree_find(label->nodes, label->node_count, "ste_R_DM");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->user, r.shown) << r.life_frames << " " << r.age;
        for (HudSlot& s : e.item_slots) aet_obj_release(&s.obj);
    }
    aet_banks_reset();
}

// A marker behind a wall of the stage is blocked from the camera; one before it or seen over
// it is not.
TEST(TgifSight, AWallBetweenTheCameraAndTheObjectBlocksItsMarker) {
    TestPlayers players;
    set_local_player(0);
    DemoFieldRoot root;
    std::string err;
    // A wall 4 units thick across the z axis at z 10..14, 20 high.
    ASSERT_TRUE(root.open_text("qvd_tgif_sight_", "part wall 16\nbox -50 0 10 50 20 14\n", &err)) << err;
    fldcol_init();
    ColWorld world;
    colworld_attach(&world);
    ColBody* wall = nullptr;
    const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
    ASSERT_TRUE(colbody_add_mesh(&tag, &wall, {0, 2, 0, 0, false}));
    colbody_set_owner(&wall, 0x70000000u);  // as the stage set owns its field bodies
    colbody_update_shapes(wall, true);
    const Vec3 camera{0, 5, 0};
    const struct {
        const char* name;
        Vec3 point;
        bool blocked;
    } rows[] = {
        {"behind the wall", {0, 4, 30}, true},
        {"before the wall", {0, 4, 6}, false},
        {"over the wall", {0, 80, 30}, false},
    };
    for (const auto& r : rows) {
        TargetInfo e{};
        e.kind = TGIF_PORT;
        e.state = TGIF_ST_DRAWABLE;
        e.desc.world_point[0] = r.point.x, e.desc.world_point[1] = r.point.y, e.desc.world_point[2] = r.point.z;
        tgif_sight_test(&e, camera);
        EXPECT_EQ((e.state & TGIF_ST_BLOCKED) != 0, r.blocked) << r.name;
    }
    // An enemy robot's line of sight is tested, except from the watch view's own camera,
    // which sees every robot: its test is suspended and the robot never hidden.
    for (const bool watching : {false, true}) {
        ScopedImports<HudImports> imports{hud_imports()};
        if (watching) imports->watch_free_camera = [] { return true; };
        TargetInfo e{};
        e.kind = TGIF_ROBOT;
        e.id = 5;
        e.relation = 1;
        e.state = TGIF_ST_DRAWABLE | TGIF_ST_BLOCKED;
        tgif_sight_test(&e, camera);
        EXPECT_EQ((e.state & TGIF_ST_SUSPENDED) != 0, watching) << (watching ? "watching" : "playing");
        EXPECT_TRUE(!watching || !(e.state & TGIF_ST_BLOCKED));
    }
    colbody_destroy(&wall);
    colworld_attach(nullptr);
    fldcol_shutdown();
    root.close();
}
