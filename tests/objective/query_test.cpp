// Control-point queries and front line, spawn spots, occupancy lists and the capture beep.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string>

#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_data.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "support/demo_field.h"
#include "support/enemy_rows.h"
#include "objective/capture_gauge.h"
#include "objective/ctpt_query.h"
#include "objective_fixture.h"
#include "enemy/zako/zako.h"
#include "field/item_table.h"
#include "field/item.h"
#include "fake_field_links.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "objective/objective_imports.h"
#include "support/scoped_imports.h"

namespace {

// A line of five ordinary points 0..4 (a front-line stage); point 2 carries spawn spots.
std::vector<CtptStageData> line_stage() {
    CtptStageData s;
    for (int i = 0; i < 5; ++i) {
        ControlPointDef d;
        d.pos = {0, 0, float(i) * 100.0f};
        d.radius = 20;
        s.points.push_back(d);
    }
    std::vector<SpawnSpot>& spots = s.points[2].spots;
    // bearing 0 looks toward +z from the point (the reference direction convention).
    spots.push_back({{1, 0, 200}, 0, 0.0f, 1});                   // 0: team 0, ahead
    spots.push_back({{2, 0, 200}, 0, 3.14159f, 1});               // 1: team 0, behind
    spots.push_back({{3, 0, 200}, 0, 0.2f, 2});                   // 2: team 1, ahead
    spots.push_back({{4, 0, 200}, 0, 1.5f, 0});                   // 3: any team, a side
    s.points[4].spots.push_back({{5, 0, 400}, 0, 0, 2});          // point 4: team 1 only
    return {s};
}

class CtptQuery : public ObjectiveFixture {
protected:
    void open_line() {
        ctpt_data_install(line_stage());
        stage_info_task_open();
        ctpt_task_open();
        ASSERT_NE(ctpt_work(), nullptr);
        ASSERT_EQ(ctpt_work()->point_count, 5);
    }
    static void own(std::initializer_list<int> owners) {
        int id = 0;
        for (int o : owners) {
            stage_info_init_entry(o, &id);
            ++id;
        }
    }
};

}  // namespace

// The point count is the task's points up to the asked limit, none without the task.
TEST_F(CtptQuery, PointCountIsTheTasksPointsUpToTheLimit) {
    EXPECT_EQ(ctpt_point_count(32), 0) << "no task";
    open_line();
    const int cases[][2] = {{32, 5}, {5, 5}, {3, 3}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(ctpt_point_count(c[0]), c[1]) << "limit " << c[0];
}

TEST_F(CtptQuery, FrontLineAndLineRulesFollowTheOwners) {
    open_line();
    struct Case {
        std::vector<int> owners;
        int front0, front1, forward0, forward1;
    };
    const Case cases[] = {
        {{0, 0, -1, -1, 1}, 2, 3, 1, 4},
        {{-1, -1, -1, -1, -1}, 1, 3, 4, 0},  // nobody owns anything: point 1, not 0
        {{0, 0, 0, 0, 0}, 4, 3, 4, 0},
        {{1, 0, 0, 1, 1}, 1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        int id = 0;
        for (int o : c.owners) stage_info_init_entry(o, &id), ++id;
        SCOPED_TRACE(::testing::PrintToString(c.owners));
        EXPECT_EQ(ctpt_front_line(0), c.front0);
        EXPECT_EQ(ctpt_front_line(1), c.front1);
        EXPECT_EQ(ctpt_line_forward_point(0), c.forward0);
        EXPECT_EQ(ctpt_line_forward_point(1), c.forward1);
    }
    EXPECT_EQ(ctpt_front_line(7), -1);
    EXPECT_FALSE(ctpt_line_side(-1, 2, 2));
    EXPECT_TRUE(ctpt_line_side(1, 3, 4));
    EXPECT_FALSE(ctpt_line_side(0, 2, 3));
    EXPECT_EQ(ctpt_line_step(true, 4), 5);  // clamped to the point count
    EXPECT_EQ(ctpt_line_step(false, 1), 0);

    own({0, 0, 0, 1, 1});
    EXPECT_TRUE(ctpt_point_deep_inside(0, 0));
    EXPECT_FALSE(ctpt_point_deep_inside(1, 0));
    EXPECT_FALSE(ctpt_point_deep_inside(4, 1));  // the run 3..4 has no point two above its start
    own({1, 0, 1, 0, 0});
    int n = -1;
    EXPECT_FALSE(ctpt_point_cut_off(2, 1, &n));  // team 1 holds point 0 below
    own({0, -1, 1, 0, 1});
    EXPECT_TRUE(ctpt_point_cut_off(2, 1, &n));
    EXPECT_EQ(n, 1);  // point 3 before team 1's point 4
    EXPECT_FALSE(ctpt_point_cut_off(0, 1, &n));  // the ends never are
    own({1, 1, 0, 1, 1});
    EXPECT_TRUE(ctpt_others_all_enemy(0, 2));
    EXPECT_FALSE(ctpt_others_all_enemy(1, 2));
}

TEST_F(CtptQuery, PointQueriesOnTheDemoStage) {
    open_points();
    EXPECT_EQ(ctpt_get_core(0), 0);
    EXPECT_EQ(ctpt_get_core(1), 1);
    EXPECT_EQ(ctpt_get_core(2), -1);
    EXPECT_TRUE(ctpt_is_core(1));
    EXPECT_FALSE(ctpt_is_core(3));
    EXPECT_EQ(ctpt_count_points(0), 1);  // A; the core is not counted
    EXPECT_EQ(ctpt_count_points(-1), 3);
    EXPECT_EQ(ctpt_find_team_point(1), 1);  // the core first
    EXPECT_EQ(ctpt_get_point_team(2), 0);
    EXPECT_EQ(ctpt_get_point_team(20), -1);
    EXPECT_FLOAT_EQ(ctpt_get_main_radius(2), 25.0f);
    conquest(3, 0.5f);
    EXPECT_NEAR(ctpt_get_point_value(3), 0.5f, 0.01f);
    EXPECT_FALSE(ctpt_set_point_state(3, 4));
    EXPECT_TRUE(ctpt_set_point_state(3, 2));
    EXPECT_EQ(ctpt_get_state(3), 2);
    EXPECT_EQ(ctpt_point(3)->pending_cue, 66595);
    EXPECT_FALSE(ctpt_point_capturable(0, 0));  // a core
    EXPECT_TRUE(ctpt_point_capturable(1, 3));
    close_all_tasks();
    EXPECT_EQ(ctpt_front_line(0), -1);
    EXPECT_EQ(ctpt_get_core(0), -1);
    EXPECT_EQ(ctpt_count_owned(-1), 0);
}

// A boss motion that stands where its pose says.
class StillBoss : public ene::EneBossMotion {
public:
    bool pose_at(Mat4& out, float) override {
        out = pose;
        return true;
    }
    void setup() override {}
    void update(int, bool, double) override {}
    void release() override {}
    void draw() override {}
    void debug_print() override {}
    bool hit_test(const Vec3&) override { return false; }
    bool hit_test_margin(const Vec3&, float) override { return false; }
};

// Field collision of the writer's text form as the one body of a collision world, placed
// and owned as the stage objects set up their field (owner: the stage's, unless given):
// what the spawn spots' clearance probe and the ground probe ask.
struct ProbeField {
    ColWorld world;
    DemoFieldRoot root;
    ColBody* body = nullptr;
    ~ProbeField() { close(); }
    bool open(const std::string& text, std::string* err, uint32_t owner = 0x70000000u) {
        if (!root.open_text("qvd_probe_", text, err)) return false;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        if (!colbody_add_mesh(&tag, &body, {0, 2, 0, 0, false})) return false;
        const Vec3 origin{0, 0, 0};
        colbody_set_transform(&origin, &body, &origin, nullptr);
        colbody_set_owner(&body, owner);
        colbody_update_shapes(body, true);
        return true;
    }
    void close() {
        if (body) colbody_destroy(&body);
        if (root.dir.empty()) return;
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
    }
};

// Distances, reach and the cores' parts by battle kind on the demo stage (core 0 at z -200,
// core 1 at z 200, A owned by team 0 at (-60, 0, -80), C by team 1 at (60, 0, 80)).
TEST_F(CtptQuery, DistancesAndCoresByBattleKind) {
    // Ground under the points and cores; none beyond |x| = 120.
    ProbeField field;
    std::string err;
    ASSERT_TRUE(field.open("part probe_ground 16\nground -120 -250 120 250 0 4\n", &err)) << err;
    EneStageRow enemy_row;
    enemy_row.enemy_team = 1;  // the enemies are team 1
    ScopedEnemyRows enemies(enemy_row);
    GameRuleRecord& rule = battle_setup().rule;
    rule = GameRuleRecord{};
    game_flow().play_type = 0;
    open_points();
    ControlPointTaskWork* w = ctpt_work();
    ASSERT_NE(w, nullptr);
    ASSERT_FLOAT_EQ(w->reach_margin, 200.0f);

    // Nearest: above ground a core wins over a nearer ordinary point; over open ground not.
    EXPECT_EQ(ctpt_find_nearest({-60, 0, -90}), 0);
    EXPECT_EQ(ctpt_find_nearest({60, 0, 90}), 1);
    EXPECT_EQ(ctpt_nearer_core_team({0, 0, 0}), 0);  // a tie keeps team 0
    // The field's side: the nearer base point (the demo stage has one base; points 0 and 1
    // stand in for the two).
    ControlPointWork* const bases[2] = {w->bases[0], w->bases[1]};
    w->bases[0] = ctpt_point(0), w->bases[1] = ctpt_point(1);
    ASSERT_TRUE(w->bases[0] && w->bases[1]);
    EXPECT_EQ(ctpt_field_side_at(w->bases[0]->pos), 0);
    EXPECT_EQ(ctpt_field_side_at(w->bases[1]->pos), 1);
    w->bases[1] = nullptr;
    EXPECT_EQ(ctpt_field_side_at(w->bases[0]->pos), -1) << "one base only";
    w->bases[1] = ctpt_point(1);
    EXPECT_EQ(ctpt_field_side_at({200, 0, 200}), -1) << "no ground below";
    w->bases[0] = bases[0], w->bases[1] = bases[1];
    EXPECT_EQ(ctpt_nearer_core_team({200, 0, 90}), -1);
    EXPECT_EQ(ctpt_find_nearest({-200, 0, -90}), 2);

    struct Case {
        const char* what;
        int kind, play_type, n, team;
        Vec3 pos;
        float extra, want;
        bool boss;
    };
    const Case cases[] = {
        {"own point in reach", 0, 0, 2, 0, {-60, 0, 20}, 0, 100, false},
        {"another team's point", 0, 0, 2, 1, {-60, 0, 20}, 0, 0, false},
        {"out of reach", 0, 0, 2, 0, {-60, 0, 220}, 0, 0, false},
        {"extra reach", 0, 0, 2, 0, {-60, 0, 220}, 100, 300, false},
        {"kind 5 skips the owner", 5, 0, 2, 1, {-60, 0, 20}, 0, 100, false},
        {"kind 5 core", 5, 0, 0, 0, {0, 0, -150}, 0, 0, false},
        {"own core", 0, 0, 0, 0, {0, 0, -150}, 0, 50, false},
        {"co-op enemy core, no boss", 3, 0, 1, 1, {0, 0, 150}, 0, 0, false},
        {"co-op enemy core at the boss, flat", 3, 0, 1, 1, {0, 0, 110}, 0, 40, true},
        {"co-op own core", 3, 0, 0, 0, {0, 0, -150}, 0, 50, false},
        {"outside the points", 0, 0, 9, 0, {0, 0, 0}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rule.battle_kind = int8_t(c.kind);
        game_flow().play_type = c.play_type;
        // The enemies' main boss, standing at (0, 50, 150) on its route, or none.
        if (c.boss) {
            ene_boss_create_and_setup(BossSetup{});
            ASSERT_NE(ene_boss(), nullptr);
            if (ene_boss()->motion) {  // the set-up's own motion gives way to the still one
                ene_boss()->motion->release();
                delete ene_boss()->motion;
            }
            ene_boss()->motion = new StillBoss();
            mat_identity(ene_boss()->motion->pose);
            mat_translate(ene_boss()->motion->pose, 0, 50, 150);
        }
        EXPECT_NEAR(ctpt_point_distance(c.n, c.pos, c.team, c.extra), c.want, 0.01f);
        if (c.boss) ene_boss_task_exit();
    }
    rule.battle_kind = 0;
    EXPECT_TRUE(ctpt_any_point_in_range({-200, 0, -200}, 0, 0));
    EXPECT_FALSE(ctpt_any_point_in_range({-200, 0, -200}, 1, 0));  // C and core 1 are too far
    EXPECT_NEAR(ctpt_nearest_point_distance({-30, 0, -140}, 0, 0), std::sqrt(30.0f * 30 + 60 * 60), 0.01f);
    EXPECT_FLOAT_EQ(ctpt_nearest_point_distance({0, 0, 900}, 0, 0), 0.0f);

    // Which cores take part, and which are shown without team colours.
    struct CoreCase {
        int kind, play_type, home;
        bool active0, active1, plain0, plain1;
    };
    const CoreCase cores[] = {
        {0, 0, -1, true, true, false, false},
        {2, 0, 1, false, true, false, false},
        {5, 0, -1, false, false, true, true},
        {6, 0, -1, false, false, false, false},
        {0, 7, -1, true, false, false, true},  // co-op: enemies are team 1
        {3, 0, -1, true, false, false, true},
    };
    for (const CoreCase& c : cores) {
        SCOPED_TRACE(c.kind * 10 + c.play_type);
        rule.battle_kind = int8_t(c.kind);
        game_flow().play_type = c.play_type;
        // C (team 1's) as a home point makes team 1 the home team.
        if (c.home == 1)
            w->points[4].flags |= CPF_HOME;
        else
            w->points[4].flags &= ~uint32_t(CPF_HOME);
        EXPECT_EQ(ctpt_core_is_active(0), c.active0);
        EXPECT_EQ(ctpt_core_is_active(1), c.active1);
        EXPECT_EQ(ctpt_core_is_plain_coloured(0), c.plain0);
        EXPECT_EQ(ctpt_core_is_plain_coloured(1), c.plain1);
    }
    EXPECT_FALSE(ctpt_core_is_active(2));  // not a core
    Vec3 c1;
    EXPECT_TRUE(ctpt_get_core_position(1, c1));
    EXPECT_FLOAT_EQ(c1.z, 200.0f);
    EXPECT_FALSE(ctpt_get_core_position(2, c1));
    EXPECT_STREQ(ctpt_get_point_name(9), nullptr);

    rule = GameRuleRecord{};
    game_flow().play_type = 0;
    close_all_tasks();
    EXPECT_EQ(ctpt_find_nearest({0, 0, 0}), -1);
    EXPECT_FLOAT_EQ(ctpt_point_distance(2, {-60, 0, 20}, 0, 0), 0.0f);
    EXPECT_FALSE(ctpt_core_is_active(0));
    field.close();
}

// What counts as ground below a position (seen through the nearer core of the demo points:
// team 0's for these positions, -1 without ground).
TEST_F(CtptQuery, GroundIsTheFieldBelowAPosition) {
    open_points();
    const char* const plain = "part probe_ground 16\nground -50 -50 50 50 0 2\n";
    struct Case {
        const char* what;
        const char* field;
        uint32_t owner;
        bool hidden;
        Vec3 pos;
        bool ground;
    };
    const Case cases[] = {
        {"above the field", plain, 0x70000000u, false, {0, 10, -20}, true},
        {"on it", plain, 0x70000000u, false, {0, 0, -20}, true},
        {"within the probe's start above", plain, 0x70000000u, false, {0, -0.4f, -20}, true},
        {"under it", plain, 0x70000000u, false, {0, -1, -20}, false},
        {"beside it", plain, 0x70000000u, false, {-60, 0, -20}, false},
        {"high above it", plain, 0x70000000u, false, {0, 9998, -20}, true},
        {"beyond the probe's reach", plain, 0x70000000u, false, {0, 10000, -20}, false},
        {"a field object's body", plain, 0x30000005u, false, {0, 10, -20}, true},
        {"a control point's own model", plain, 0x40000002u, false, {0, 10, -20}, false},
        {"a hidden body", plain, 0x70000000u, true, {0, 10, -20}, false},
        {"polygons that are no ground", "part probe_ground 16\nground -50 -50 50 50 0 2 0x100001\n",
         0x70000000u, false, {0, 10, -20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeField field;
        std::string err;
        ASSERT_TRUE(field.open(c.field, &err, c.owner)) << err;
        if (c.hidden) colbody_set_flags(&field.body, COL_DISABLED);
        EXPECT_EQ(ctpt_nearer_core_team(c.pos), c.ground ? 0 : -1);
        // Core 0 over ground; without it a nearer ordinary point.
        if (c.ground) EXPECT_EQ(ctpt_find_nearest(c.pos), 0);
        else EXPECT_NE(ctpt_find_nearest(c.pos), 0);
        field.close();
    }
    EXPECT_EQ(ctpt_nearer_core_team({0, 10, -20}), -1) << "no field at all";
}

TEST_F(CtptQuery, SpawnSpotsByTeamAndDirection) {
    open_line();
    own({0, 0, 0, 1, 1});
    EXPECT_EQ(ctpt_count_spawn_spots(2, 0), 3);
    EXPECT_EQ(ctpt_count_spawn_spots(2, 1), 2);
    EXPECT_EQ(ctpt_count_spawn_spots(2, -1), 4);
    EXPECT_EQ(ctpt_count_spawn_spots(9, 0), 0);
    ctpt_seed_random(7);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        SpawnSpot s;
        const int k = ctpt_pick_spawn_spot(1, s, 2);
        ASSERT_TRUE(k == 2 || k == 3) << k;
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 2u);
    // Toward +z (bearing 0 seen from the point) within 45 degrees, team 0: only spot 0.
    for (int i = 0; i < 20; ++i) {
        SpawnSpot s;
        EXPECT_EQ(ctpt_pick_spawn_spot_facing(2, s, {0, 0, 500}, 0, 8), 0);
        EXPECT_EQ(s.pos.x, 1.0f);
    }
    SpawnSpot untouched;
    untouched.pos = {9, 9, 9};
    EXPECT_EQ(ctpt_pick_spawn_spot(0, untouched, 0), -1);  // point 0 has no spots
    EXPECT_EQ(untouched.pos.x, 9.0f);
    // A random point for team 1 must have a spot team 1 may use: point 4 (point 3 has none).
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ctpt_pick_random_point(1), 4);
    EXPECT_EQ(ctpt_pick_random_point(0), 2);
}

// Where a robot enters: a spot of a random point its team may use (point 4 for team 1);
// in battle kind 5 any point serves; nothing without the control points.
TEST_F(CtptQuery, EntrySpotOfAPlayer) {
    Vec3 pos{};
    float facing = 0;
    EXPECT_FALSE(ctpt_spawn_spot_for(5, 1, pos, facing));
    open_line();
    own({0, 0, 0, 1, 1});
    auto at_point = [](int n, const Vec3& p) {
        for (const SpawnSpot& s : ctpt_point(n)->def->spots)
            if (s.pos.x == p.x && s.pos.z == p.z) return true;
        return false;
    };
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(ctpt_spawn_spot_for(5, 1, pos, facing));
        EXPECT_TRUE(at_point(4, pos));
    }
    EXPECT_FLOAT_EQ(ctpt_point_reach(99), 0.0f);
    EXPECT_GT(ctpt_point_reach(2), 0.0f);
}

TEST_F(CtptQuery, StageModeOneNeverPicksABlockedSpotWhileOneIsClear) {
    EneData data;
    EneStageRow row;
    row.stage = 0;
    row.stage_mode = 1;
    data.stages.push_back(row);
    ene_data_install(&data);
    // A block of field collision over spot 2 (x = 3); spot 3 (x = 4) is clear.
    ProbeField field;
    std::string err;
    ASSERT_TRUE(field.open("part block 16\nbox 2.6 1 199 3.4 20 201\n", &err)) << err;
    open_line();
    ctpt_seed_random(12345);
    for (int i = 0; i < 40; ++i) {
        SpawnSpot s;
        EXPECT_EQ(ctpt_pick_spawn_spot(1, s, 2), 3);
    }
    field.close();  // all blocked: a blocked candidate is still given
    ASSERT_TRUE(field.open("part block 16\nbox 2.6 1 199 4.4 20 201\n", &err)) << err;
    SpawnSpot s;
    const int k = ctpt_pick_spawn_spot(1, s, 2);
    EXPECT_TRUE(k == 2 || k == 3);
    field.close();
    ene_data_install(nullptr);
}

TEST_F(CtptQuery, OccupantListsFollowThePlayersAcrossObjectives) {
    open_points();
    players.records[5].team = 5;  // a team outside 0..1 gets no list entry
    place(0, {-60, 0, -70});     // A (point 2)
    place(1, {60, 0, 80});       // C (point 4)
    place(2, {-55, 0, -75});     // A
    place(5, {-60, 0, -75});     // A
    frame();
    StageInfoTaskWork* w = stage_info_work();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->entries[2].occupants[0], (std::vector<int>{0, 2}));
    EXPECT_EQ(w->entries[4].occupants[1], std::vector<int>{1});
    EXPECT_EQ(w->player_objective[5], 2);  // still recorded
    place(0, {60, 0, 85});  // A -> C in one update
    frame();
    EXPECT_EQ(w->entries[2].occupants[0], std::vector<int>{2});
    EXPECT_EQ(w->entries[4].occupants[0], std::vector<int>{0});
    EXPECT_EQ(w->entries[4].occupants[1], std::vector<int>{1});
    EXPECT_TRUE(w->entries[2].occupants[1].empty());
}

TEST_F(CtptQuery, CaptureDevicesRecordTheObjectiveTheyWorkIn) {
    item_table_install(item_table_demo(0));
    item_serial_reset(0);
    auto links = std::make_unique<FakeFieldLinks>();
    item_task_open();
    open_points();
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (item_def_get(i)->kind == 33) def = i;
    ASSERT_GE(def, 0);
    auto device = [&](Vec3 at, uint32_t bits) {
        ItemPlaceRequest r;
        r.owner = 0;
        r.def_index = def;
        r.pos = at;
        ItemWork* it = item_get(item_place(r));
        EXPECT_NE(it, nullptr);
        it->pos = at;
        it->target_bits = bits;
        return it->key;
    };
    const uint32_t in_a = device({-60, 0, -70}, 1u);  // point 2, team 0
    const uint32_t in_c = device({60, 0, 80}, 2u);    // point 4, team 1
    const uint32_t away = device({0, 0, 400}, 1u);
    frame();
    ASSERT_NE(item_get(in_a), nullptr);
    EXPECT_EQ(item_get(in_a)->conquest_id, 2);
    EXPECT_EQ(item_get(in_c)->conquest_id, 4);
    EXPECT_EQ(item_get(away)->conquest_id, -1);
    item_get(in_a)->pos = {0, 0, 400};  // carried out
    frame();
    EXPECT_EQ(item_get(in_a)->conquest_id, -1);
    close_all_tasks();
    item_table_clear();
}

TEST_F(CtptQuery, ZakoUnitsOfKindsOneAndTwoRecordTheirObjective) {
    open_points();
    zako_list_create();
    ZakoList* list = zako_list();
    ASSERT_NE(list, nullptr);
    struct Case {
        int kind;
        Vec3 at;
        int want;
    };
    const Case cases[] = {{1, {-60, 0, -70}, 2}, {2, {60, 0, 80}, 4}, {3, {-60, 0, -70}, -1}, {0, {60, 0, 80}, -1},
                          {1, {0, 0, 400}, -1}};
    for (const Case& c : cases) {
        list->units.emplace_back();
        list->units.back().kind = c.kind;
        list->units.back().body.pos = c.at;
        list->units.back().conquest = 7;  // whatever it held before
    }
    frame();
    int n = 0;
    for (const ZakoUnit& u : list->units) {
        SCOPED_TRACE(n);
        EXPECT_EQ(u.conquest, cases[n++].want);
    }
    zako_list_destroy();
}

TEST(CaptureBeep, ScheduleFollowsTheGainRate) {
    struct Case {
        float gain_per_update;
        int step_ms;
        int beeps, interval;
    };
    const Case cases[] = {
        {0.004f, 16, 5, 80},
        {0.002f, 16, 2, 200},
        {0.0028f, 16, 3, 133},
        {0.0035f, 16, 4, 100},
        {0.004f, 0, 5, 80},  // no time between gains: the fastest rate, no division
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain_per_update);
        CaptureBeep b;
        b.last_gain_ms = 1000 - c.step_ms;
        EXPECT_TRUE(capture_beep_step(b, c.gain_per_update, 0.5f, 1000));
        EXPECT_EQ(b.beep_interval_ms, c.interval);
        EXPECT_EQ(b.beeps_left, c.beeps - 1);
        // The gauge stops moving: the rest of the run plays at the interval, then silence.
        int played = 1;
        for (int t = 1001; t < 3000; ++t) played += capture_beep_step(b, 0.0f, 0.5f, t);
        EXPECT_EQ(played, c.beeps);
    }
    CaptureBeep full;
    EXPECT_FALSE(capture_beep_step(full, 0.004f, 1.0f, 16));  // a full gauge never beeps
    CaptureBeep wrap;  // the clock wrapping between two gains is a short step, not a huge one
    wrap.last_gain_ms = INT32_MAX - 8;
    wrap.next_beep_ms = INT32_MAX - 8;
    EXPECT_TRUE(capture_beep_step(wrap, 0.004f, 0.5f, int32_t(uint32_t(INT32_MAX) + 8u)));
    EXPECT_EQ(wrap.beep_interval_ms, 80);
}

TEST_F(CtptQuery, CaptureBeepPlaysWhileTheGaugeMovesTowardThePlayer) {
    static int now;
    static std::vector<int> cues;
    now = 0;
    cues.clear();
    ScopedImports<ObjectiveImports> imports(objective_imports());
    imports->clock_ms = [] { return int32_t(now); };
    imports->screen_cue = [](int cue) { cues.push_back(cue); };
    open_points();
    place(0, {0, 0, 0});  // B, team 0
    frame();
    float g = 0;
    for (int i = 0; i < 20; ++i) {
        now += 16;
        g += 0.004f;
        conquest(3, g);
        frame();
    }
    EXPECT_GE(cues.size(), 3u);
    for (int c : cues) EXPECT_EQ(c, 67198);
    cues.clear();
    for (int i = 0; i < 20; ++i) {  // toward the other team: no gain, the run ends
        now += 16;
        g -= 0.004f;
        conquest(3, g);
        frame();
    }
    EXPECT_LE(cues.size(), 5u);
}
