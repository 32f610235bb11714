// The hint searches over a scripted world: the camera at the origin looking down -z, a point
// 20 m ahead projected 10 pixels a metre from the sight at the screen centre, targets of each
// family placed by the case, a collision world for the line of sight. By table: which hint's search finds which target (team, class
// and state rules, the battle-kind gates, distance, screen, sight and line of sight), and
// the line-of-sight filter each hint sets. Last, the task picks a found target by itself.
#include "attract/hint_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attract/hint.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "core/gameflow.h"
#include "support/test_players.h"
#include "fake_camera.h"
#include "model/colworld.h"
#include "support/test_points.h"

namespace {

// The scripted world: every family read (as the case lists it), the eye and sight at the
// origin and the screen centre, the own robot in the battle on side 0.
struct World : HintWorld {
    World() {
        for (bool& r : family_read) r = true;
        own_placed = own_in_battle = true;
        own_side = 0;
        enemies_present = true;
        eye_valid = true;
        // The boss standing upright 150 m ahead.
        boss_matrix_valid = boss_valid[0] = boss_valid[1] = true;
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -150, 0, 0, 0, 1};
        set_boss(m);
    }
    void set_boss(const float m[16]) {
        for (int k = 0; k < 16; ++k) boss_matrix[k] = m[k];
        for (int which = 0; which < 2; ++which)
            boss_pos[which][0] = float(which), boss_pos[which][1] = 2, boss_pos[which][2] = m[11];
    }
    void no_boss() { boss_matrix_valid = boss_valid[0] = boss_valid[1] = false; }
};

// The camera at the origin looking down -z, 10 pixels a metre at 20 m; a collision world
// whose only body (when placed) stands between the eye and the targets 20 m ahead.
class View {
public:
    View() {
        camera.focal = 200.0f;
        colworld_attach(&world);
    }
    ~View() {
        colbody_destroy(&wall);
        colworld_attach(nullptr);
    }
    void block() {
        ASSERT_TRUE(colbody_create(&wall, 0, 0, -10, 1, 0x10));
        colbody_set_owner(&wall, 0xB0000001u);  // an enemy's body
        colbody_set_transform(nullptr, &wall, nullptr, nullptr);
    }

private:
    FakeCamera camera;
    ColWorld world;
    ColBody* wall = nullptr;
};

HintTarget at(float x, float y, float z, int id, int team = -1) {
    HintTarget t;
    t.pos[0] = x, t.pos[1] = y, t.pos[2] = z;
    t.id = id;
    t.team = team;
    t.capturable = true;  // the own team may take a point unless a case says otherwise
    return t;
}

struct SearchCase {
    const char* name;
    int hint;
    int family;
    HintTarget target;
    void (*arrange)(World&, View&);  // the world's state beyond the one target (null: none)
    bool found;
    int id;
};

void no_capture(World& w, View&) { w.fam[HINT_FAM_POINT][0].capturable = false; }
void blocked(World&, View& v) { v.block(); }
void no_side(World& w, View&) { w.own_side = -1; }
void kind2_own_front(World& w, View&) { w.battle_kind = 2, w.point_owner_all = 0; }
void coop_boss(World& w, View&) { w.coop = true, w.boss_near_own = true; }
void kind6(World& w, View&) { w.battle_kind = 6; }
void kind5(World& w, View&) { w.battle_kind = 5; }
void coop(World& w, View&) { w.coop = true; }
void no_boss(World& w, View&) { w.no_boss(); }
void kind2_own_state(World& w, View&) { w.battle_kind = 2, w.point_state_all = 0; }
void kind2_own_state_entry(World& w, View&) { w.battle_kind = 2, w.point_state_all = 0, w.entry_point = 2; }
void kind2_own_state_second(World& w, View&) {
    w.battle_kind = 2, w.point_state_all = 0;
    w.fam[HINT_FAM_POINT][0].behind_front = true;
}

HintTarget flagged(HintTarget t, uint32_t f) { return t.flags = f, t; }
HintTarget classed(HintTarget t, int type, int cls) { return t.type = type, t.cls = cls, t; }
HintTarget kinded(HintTarget t, int kind, bool test1, bool test3 = false) { return t.kind = kind, t.test1 = test1, t.test3 = test3, t; }
HintTarget active(HintTarget t, bool on) { return t.active = on, t; }
HintTarget goal(HintTarget t, int type, float distance) { return t.type = type, t.distance = distance, t; }
HintTarget enemy(HintTarget t, int type, int attr) { return t.type = type, t.kind = attr, t; }
HintTarget tests(HintTarget t, bool a, bool b, bool c) { return t.test1 = a, t.test2 = b, t.test3 = c, t; }

const SearchCase kCases[] = {
    {"NeutralPointInView", 0, HINT_FAM_POINT, at(0, 0, -20, 3), nullptr, true, 3},
    {"NeutralPointNotCapturable", 0, HINT_FAM_POINT, at(0, 0, -20, 3), no_capture, false, -1},
    {"NeutralPointFlagged", 0, HINT_FAM_POINT, flagged(at(0, 0, -20, 3), 0x10), nullptr, false, -1},
    {"EnemyPointIsNotNeutral", 0, HINT_FAM_POINT, at(0, 0, -20, 3, 1), nullptr, false, -1},
    {"EnemyPoint", 1, HINT_FAM_POINT, at(0, 0, -20, 3, 1), nullptr, true, 3},
    {"OwnPointIsNoEnemyPoint", 1, HINT_FAM_POINT, at(0, 0, -20, 3, 0), nullptr, false, -1},
    {"BeyondFiftyMetres", 0, HINT_FAM_POINT, at(0, 0, -60, 3), nullptr, false, -1},
    {"BehindTheCamera", 0, HINT_FAM_POINT, at(0, 0, 20, 3), nullptr, false, -1},
    {"FifteenMetresBesideTheSight", 0, HINT_FAM_POINT, at(15, 0, -20, 3), nullptr, false, -1},
    {"BlockedLine", 0, HINT_FAM_POINT, at(0, 0, -20, 3), blocked, false, -1},
    {"FarOwnCoreOnAFieldSide", 9, HINT_FAM_CORE, at(0, 0, -300, 0, 0), nullptr, true, 0},
    {"CoreOffTheFieldSides", 9, HINT_FAM_CORE, at(0, 0, -30, 0, 0), no_side, false, -1},
    {"EnemyCoreIsNotOwn", 9, HINT_FAM_CORE, at(0, 0, -30, 1, 1), nullptr, false, -1},
    {"OwnMarkerOfClass4", 33, HINT_FAM_MARKER, classed(at(0, 0, -20, 5, 0), 0, 4), nullptr, true, 5},
    {"TypeOneMarkerIsNotCategory12", 33, HINT_FAM_MARKER, classed(at(0, 0, -20, 5, 0), 1, 4), nullptr, false, -1},
    {"TypeOneOwnMarker", 42, HINT_FAM_MARKER, classed(at(0, 0, -20, 5, 0), 1, 4), nullptr, true, 5},
    {"BossPlantAt150Metres", 63, HINT_FAM_FIELD_OBJECT, kinded(at(0, 0, -150, 8), 6, true), nullptr, true, 8},
    {"BossPlantWithoutTheBoss", 63, HINT_FAM_FIELD_OBJECT, kinded(at(0, 0, -150, 8), 6, true), no_boss, false, -1},
    {"StagePoint", 4, HINT_FAM_STAGE_POINT, at(0, 0, -20, 2), nullptr, true, 2},
    {"IdleUnit", 5, HINT_FAM_STAGE_UNIT, active(at(0, 0, -20, 1), false), nullptr, true, 1},
    {"ActiveUnitIsNoIdleUnit", 5, HINT_FAM_STAGE_UNIT, active(at(0, 0, -20, 1), true), nullptr, false, -1},
    {"ActiveUnit", 49, HINT_FAM_STAGE_UNIT, active(at(0, 0, -20, 1), true), nullptr, true, 1},
    {"SpotWithItsFirstFlag", 27, HINT_FAM_STAGE_SPOT, kinded(at(0, 0, -20, 3), 0, true), nullptr, true, 3},
    {"SpotWithoutItsFirstFlag", 27, HINT_FAM_STAGE_SPOT, kinded(at(0, 0, -20, 3), 0, false), nullptr, false, -1},
    {"PlainSpot", 28, HINT_FAM_STAGE_SPOT, kinded(at(0, 0, -20, 3), 0, false), nullptr, true, 3},
    {"SecondKindIsNoPlainSpot", 28, HINT_FAM_STAGE_SPOT, kinded(at(0, 0, -20, 0x10003), 1, false), nullptr, false, -1},
    {"SpotOfTheSecondKind", 85, HINT_FAM_STAGE_SPOT, kinded(at(0, 0, -20, 0x10003), 1, false), nullptr, true, 0x10003},
    {"UncheckedStageObject", 35, HINT_FAM_STAGE_OBJECT, kinded(at(0, 0, -20, 40), 0, false), nullptr, true, 40},
    {"CheckedObjectIsNot35", 35, HINT_FAM_STAGE_OBJECT, kinded(at(0, 0, -20, 40), 0, true), nullptr, false, -1},
    {"CheckedStageObject", 36, HINT_FAM_STAGE_OBJECT, kinded(at(0, 0, -20, 40), 0, true), nullptr, true, 40},
    {"FieldMarkerNotOfTheOtherTeam", 29, HINT_FAM_MARKER, classed(at(0, 0, -20, 5), 0, 1), nullptr, true, 5},
    {"OtherTeamsFieldMarker", 30, HINT_FAM_MARKER, classed(at(0, 0, -20, 5, 1), 0, 1), nullptr, true, 5},
    {"OwnFieldMarkerIsNotTheOthers", 30, HINT_FAM_MARKER, classed(at(0, 0, -20, 5, 0), 0, 1), nullptr, false, -1},
    {"MarkerBeingReset", 41, HINT_FAM_MARKER, classed(at(0, 0, -20, 5), 1, 2), nullptr, true, 5},
    {"FootholdNearItsGoal", 38, HINT_FAM_MARKER, goal(at(0, 0, -20, 5, 0), 1, 30.0f), nullptr, true, 5},
    {"FootholdFarFromItsGoal", 38, HINT_FAM_MARKER, goal(at(0, 0, -20, 5, 0), 1, 30.5f), nullptr, false, -1},
    {"NeutralFootholdHasNoGoal", 38, HINT_FAM_MARKER, goal(at(0, 0, -20, 5), 1, -1.0f), nullptr, false, -1},
    {"EnemyPlantObject", 54, HINT_FAM_ENEMY_TARGET, enemy(at(0, 0, -20, 77), 4, 0), coop, true, 77},
    {"MissileIsNoPlantObject", 54, HINT_FAM_ENEMY_TARGET, enemy(at(0, 0, -20, 77), 4, 1), coop, false, -1},
    {"HopperObject", 58, HINT_FAM_ENEMY_TARGET, enemy(at(0, 0, -20, 77), 4, 2), coop, true, 77},
    {"ZakoIsNoEnemyObject", 56, HINT_FAM_ENEMY_TARGET, enemy(at(0, 0, -20, 77), 1, 1), coop, false, -1},
    {"EnemyObjectsOnlyInCoop", 54, HINT_FAM_ENEMY_TARGET, enemy(at(0, 0, -20, 77), 4, 0), nullptr, false, -1},
    {"CoinInAnAetherBattle", 65, HINT_FAM_AETHER_1, at(0, 0, -20, 9), kind5, true, 9},
    {"CoinOutsideAetherBattles", 65, HINT_FAM_AETHER_1, at(0, 0, -20, 9), nullptr, false, -1},
    {"StandingCrystal", 67, HINT_FAM_AETHER_2, tests(at(0, 0, -20, 9), true, false, false), kind5, true, 9},
    {"DormantCrystal", 67, HINT_FAM_AETHER_2, tests(at(0, 0, -20, 9), false, false, false), kind5, false, -1},
    {"WarningSprinkler", 77, HINT_FAM_AETHER_3, tests(at(0, 0, -20, 9), false, true, false), kind6, true, 9},
    {"IdleSprinkler", 77, HINT_FAM_AETHER_3, tests(at(0, 0, -20, 9), false, false, false), kind6, false, -1},
    {"ThirdListThirdTestRefuses78", 78, HINT_FAM_AETHER_3, tests(at(0, 0, 20, 9), true, false, true), kind6, false, -1},
    {"PointBehindTheFront", 48, HINT_FAM_POINT, at(0, 0, -20, 3, 1), kind2_own_state, true, 3},
    {"EntryPointIsNot48", 48, HINT_FAM_POINT, at(0, 0, -20, 2, 1), kind2_own_state_entry, false, -1},
    {"PointPassingTheSecondTest", 48, HINT_FAM_POINT, at(0, 0, -20, 3, 1), kind2_own_state_second, false, -1},
    {"PlainPlantIsNoBossPlant", 63, HINT_FAM_FIELD_OBJECT, kinded(at(0, 0, -20, 8), 6, false), nullptr, false, -1},
    {"EnemyPointInAttackAndDefence", 47, HINT_FAM_POINT, at(0, 0, -20, 2, 1), kind2_own_front, true, 2},
    {"AttackAndDefenceOnly", 47, HINT_FAM_POINT, at(0, 0, -20, 2, 1), nullptr, false, -1},
    {"BossNearWithoutATarget", 46, -1, HintTarget(), coop_boss, true, 0},
    {"ThirdListWithoutTheViewTest", 78, HINT_FAM_AETHER_3, kinded(at(0, 0, 20, 4), 0, true, false), kind6, true, 4},
    {"ThirdListOnlyInKind6", 78, HINT_FAM_AETHER_3, kinded(at(0, 0, 20, 4), 0, true, false), nullptr, false, -1},
};

class HintSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HintSearch, FindsTheTargetThatFitsAndIsInView) {
    const SearchCase& c = GetParam();
    World world;
    View view;
    if (c.family >= 0) world.fam[c.family].push_back(c.target);
    if (c.arrange) c.arrange(world, view);
    int32_t target = -1;
    EXPECT_EQ(hint_search_in(world, c.hint, &target), c.found);
    if (c.found) {
        EXPECT_EQ(target, c.id);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HintSearch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The line of sight leaves the target's own body out and filters by the hint's row; markers
// are tested half a metre up.
TEST(HintSearchFilter, IgnoredOwnerFlagsAndKindsByHint) {
    World world;
    View view;
    struct Row {
        int hint, family;
        HintTarget t;
        uint32_t ignore, flags, kinds;
        float to_y;
    } rows[] = {
        {0, HINT_FAM_POINT, at(0, 1, -20, 3), 0x40000003u, 16, 6634, 1.0f},
        {6, HINT_FAM_MACHINE, at(0, 1, -20, 7, 0), 0x10000007u, 16, 6648, 1.0f},
        {9, HINT_FAM_CORE, at(0, 1, -20, 0, 0), 0x80000000u, 8, 6394, 1.0f},
        {32, HINT_FAM_MARKER, classed(at(0, 1, -20, 2), 0, 2), 0x0C000002u, 8, 2554, 1.5f},
        {54, HINT_FAM_ENEMY_TARGET, enemy(at(0, 1, -20, 7), 4, 0), 0xB0000005u, 16, 4602, 1.5f},
        {67, HINT_FAM_AETHER_2, tests(at(0, 1, -20, 0x40001), true, false, false), 0x3FF07001u, 16, 6642, 1.0f},
        {67, HINT_FAM_AETHER_2, tests(at(0, 1, -20, 0x40001), true, false, false), 0x3FFFFFFFu, 16, 6642, 1.0f},
        {85, HINT_FAM_STAGE_SPOT, kinded(at(0, 1, -20, 0x10000), 1, false), 0, 16, 2554, 1.0f},
        {35, HINT_FAM_STAGE_OBJECT, at(0, 1, -20, 40), 0, 16, 2554, 1.5f},
        {4, HINT_FAM_STAGE_POINT, at(0, 1, -20, 2), 0x50000002u, 16, 6618, 1.0f},
        {5, HINT_FAM_STAGE_UNIT, at(0, 1, -20, 1), 0x60000001u, 16, 6586, 1.0f},
    };
    rows[3].t.handle = 0x0C000002u;
    rows[4].t.handle = 0xB0000005u;
    rows[5].t.handle = 0x3FF07001u;  // a crystal's plant; the second has none (gone)
    world.coop = true, world.battle_kind = 5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hint);
        for (auto& f : world.fam) f.clear();
        world.fam[r.family].push_back(r.t);
        int32_t target = -1;
        ASSERT_TRUE(hint_search_in(world, r.hint, &target));
        const HintSightLine l = hint_sight_line(r.hint, r.t);
        EXPECT_EQ(l.ignore, r.ignore);
        EXPECT_EQ(l.flags, r.flags);
        EXPECT_EQ(l.kinds, r.kinds);
        float to[3];
        ASSERT_TRUE(hint_target_point(world, r.hint, r.t, to));
        EXPECT_FLOAT_EQ(to[1], r.to_y);
    }
    // An owner of kind 15 names nobody: nothing is left out.
    HintTarget none = at(0, 1, -20, 5);
    none.handle = 0xF0000001u;
    EXPECT_EQ(hint_sight_line(32, none).ignore, 0u);
}

// A body in the way hides a target only when the hint's filter takes its kind: an enemy's
// body blocks a control point (kinds 6634) but not an enemy object (4602).
TEST(HintSearchFilter, TheLineOfSightFiltersBodiesByOwnerKind) {
    World world;
    View view;
    view.block();
    world.coop = true;
    world.fam[HINT_FAM_POINT].push_back(at(0, 0, -20, 3));
    world.fam[HINT_FAM_ENEMY_TARGET].push_back(enemy(at(0, 0, -20, 77), 4, 0));
    EXPECT_FALSE(hint_search_in(world, 0, nullptr));
    int32_t target = -1;
    EXPECT_TRUE(hint_search_in(world, 54, &target));
    EXPECT_EQ(target, 77);
}

// A boss plant is looked at 10 below the boss along the boss's own up axis (here turned a
// quarter about z, so its up axis is -x), while its marker stays on the plant; the boss's
// hints sit on the main boss, hint 46 on the boss's scene object.
TEST(HintSearchBoss, BossPlantSightPointAndTheBossHintsPositions) {
    World world;
    View view;
    const float turned[16] = {0, -1, 0, -10, 1, 0, 0, 0, 0, 0, 1, -150, 0, 0, 0, 1};
    world.set_boss(turned);
    const HintTarget plant = kinded(at(3, 4, -140, 8), 6, true);
    world.fam[HINT_FAM_FIELD_OBJECT].push_back(plant);
    int32_t target = -1;
    ASSERT_TRUE(hint_search_in(world, 63, &target));
    float to[3];
    ASSERT_TRUE(hint_target_point(world, 63, plant, to));
    EXPECT_FLOAT_EQ(to[0], 0.0f);
    EXPECT_FLOAT_EQ(to[1], 0.0f);
    EXPECT_FLOAT_EQ(to[2], -150.0f);
    float p[3];
    ASSERT_TRUE(hint_position_in(world, 63, 8, p));
    EXPECT_FLOAT_EQ(p[0], 3.0f);
    EXPECT_FLOAT_EQ(p[1], 4.0f);
    for (int h : {44, 45, 59, 62, 64}) {
        ASSERT_TRUE(hint_position_in(world, h, 0, p)) << h;
        EXPECT_FLOAT_EQ(p[0], 0.0f) << h;  // the main boss
    }
    ASSERT_TRUE(hint_position_in(world, 46, 0, p));
    EXPECT_FLOAT_EQ(p[0], 1.0f);  // the boss's scene object
    world.no_boss();
    EXPECT_FALSE(hint_position_in(world, 45, 0, p));
    EXPECT_FALSE(hint_search_in(world, 63, &target));
}

// Without a search of its own the task finds the neutral control point in view and offers
// its hint; the marker follows the point, read from the control-point task.
TEST(HintSearchTask, TheTaskUsesTheSearches) {
    frame_step_scale = 1;
    task_system_init();
    game_flow_reset();
    battle_setup().rule = GameRuleRecord{};  // a plain battle: points may be taken
    View view;
    TestPoint point;
    point.pos = {0, 0, -20};
    test_points_open({point});
    TestPlayers players;
    set_local_player(0);
    players.records[0].team = 0;
    players.records[0].flags |= 1u << 21;  // the pilot's hint flag: every hint
    game_flow().flags |= 0x2000000u;        // beginner play: the window opens directly
    ASSERT_NE(hint_task_open(), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    ASSERT_NE(hint_work(), nullptr);
    EXPECT_EQ(hint_work()->shown, 0);
    EXPECT_EQ(hint_work()->shown_target, 0);
    float p[3];
    ASSERT_TRUE(hint_search_position(0, 0, p));
    EXPECT_FLOAT_EQ(p[2], -20.0f);
    EXPECT_FALSE(hint_search_position(0, 4, p));  // no such point
    close_all_tasks();
    game_flow().flags &= ~0x2000000u;
    test_points_close();
}

}  // namespace
