// The hint searches over a scripted world: the camera at the origin looking down -z, a point
// in front projected 10 pixels a metre from the sight at the screen centre, targets of each
// family placed by the case. By table: which hint's search finds which target (team, class
// and state rules, the battle-kind gates, distance, screen, sight and line of sight), and
// the line-of-sight filter each hint sets. Last, the task picks a found target by itself.
#include "attract/hint_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attract/hint.h"
#include "base/task.h"
#include "core/frametiming.h"

namespace {

struct World {
    std::vector<HintTarget> fam[HINT_FAMILIES];
    int own = 0, kind = 0, side = 0, owner_all = -1, state_all = -1;
    bool coop = false, boss = false, capture = true, blocked = false, second = false;
    int entry = -1;
    // The boss's matrix (row-major, translation in 3, 7, 11): standing upright 150 m ahead.
    bool boss_here = true;
    float boss_m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -150, 0, 0, 0, 1};
    // The last line of sight asked for.
    float to[3] = {};
    uint32_t ignore = 0, flags = 0, kinds = 0;
    int lines = 0;
};
World* g = nullptr;

HintWorldLinks world_links() {
    HintWorldLinks l;
    l.count = [](int f) { return int(g->fam[f].size()); };
    l.target = [](int f, int i, HintTarget* out) {
        *out = g->fam[f][size_t(i)];
        return true;
    };
    l.own_team = [] { return g->own; };
    l.own_position = [](float out[3]) {
        out[0] = out[1] = out[2] = 0;
        return true;
    };
    l.battle_kind = [] { return g->kind; };
    l.coop = [] { return g->coop; };
    l.capture_test = [](int, int) { return g->capture; };
    l.point_owner_all = [] { return g->owner_all; };
    l.point_state_all = [] { return g->state_all; };
    l.side_at = [](const float*) { return g->side; };
    l.boss_near = [](const float*) { return g->boss; };
    l.second_point_test = [](int, int) { return g->second; };
    l.entry_point = [](int) { return g->entry; };
    l.boss_matrix = [](float out[16]) {
        for (int k = 0; k < 16; ++k) out[k] = g->boss_m[k];
        return g->boss_here;
    };
    l.boss_position = [](int which, float out[3]) {
        out[0] = float(which), out[1] = 2, out[2] = g->boss_m[11];
        return g->boss_here;
    };
    l.enemies_present = [] { return true; };
    l.eye = [](float out[3]) {
        out[0] = out[1] = out[2] = 0;
        return true;
    };
    l.project = [](const float p[3], float out[2]) {
        if (p[2] >= 0) return false;  // behind the camera
        out[0] = 640 + p[0] * 10, out[1] = 360 - p[1] * 10;
        return true;
    };
    l.sight = [](float out[2]) {
        out[0] = 640, out[1] = 360;
        return true;
    };
    l.line_clear = [](const float*, const float to[3], uint32_t ignore, uint32_t flags, uint32_t kinds) {
        for (int k = 0; k < 3; ++k) g->to[k] = to[k];
        g->ignore = ignore, g->flags = flags, g->kinds = kinds;
        ++g->lines;
        return !g->blocked;
    };
    return l;
}

HintTarget at(float x, float y, float z, int id, int team = -1) {
    HintTarget t;
    t.pos[0] = x, t.pos[1] = y, t.pos[2] = z;
    t.id = id;
    t.team = team;
    return t;
}

struct SearchCase {
    const char* name;
    int hint;
    int family;
    HintTarget target;
    void (*arrange)(World&);  // the world's state beyond the one target (null: none)
    bool found;
    int id;
};

void no_capture(World& w) { w.capture = false; }
void blocked(World& w) { w.blocked = true; }
void no_side(World& w) { w.side = -1; }
void kind2_own_front(World& w) { w.kind = 2, w.owner_all = 0; }
void coop_boss(World& w) { w.coop = true, w.boss = true; }
void kind6(World& w) { w.kind = 6; }
void kind5(World& w) { w.kind = 5; }
void coop(World& w) { w.coop = true; }
void no_boss(World& w) { w.boss_here = false; }
void kind2_own_state(World& w) { w.kind = 2, w.state_all = 0; }
void kind2_own_state_entry(World& w) { w.kind = 2, w.state_all = 0, w.entry = 2; }
void kind2_own_state_second(World& w) { w.kind = 2, w.state_all = 0, w.second = true; }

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

class HintSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    World world;
    void SetUp() override {
        g = &world;
        hint_world_set_links(world_links());
    }
    void TearDown() override {
        hint_world_set_links(HintWorldLinks());
        g = nullptr;
    }
};

TEST_P(HintSearch, FindsTheTargetThatFitsAndIsInView) {
    const SearchCase& c = GetParam();
    if (c.family >= 0) world.fam[c.family].push_back(c.target);
    if (c.arrange) c.arrange(world);
    int32_t target = -1;
    EXPECT_EQ(hint_search_target(c.hint, &target), c.found);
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
    g = &world;
    hint_world_set_links(world_links());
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
    world.coop = true, world.kind = 5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hint);
        for (auto& f : world.fam) f.clear();
        world.fam[r.family].push_back(r.t);
        int32_t target = -1;
        ASSERT_TRUE(hint_search_target(r.hint, &target));
        EXPECT_EQ(world.ignore, r.ignore);
        EXPECT_EQ(world.flags, r.flags);
        EXPECT_EQ(world.kinds, r.kinds);
        EXPECT_FLOAT_EQ(world.to[1], r.to_y);
    }
    hint_world_set_links(HintWorldLinks());
    g = nullptr;
}

// A boss plant is looked at 10 below the boss along the boss's own up axis (here turned a
// quarter about z, so its up axis is -x), while its marker stays on the plant; the boss's
// hints sit on the main boss, hint 46 on the boss's scene object.
TEST(HintSearchBoss, BossPlantSightPointAndTheBossHintsPositions) {
    World world;
    g = &world;
    hint_world_set_links(world_links());
    const float turned[16] = {0, -1, 0, -10, 1, 0, 0, 0, 0, 0, 1, -150, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k) world.boss_m[k] = turned[k];
    world.fam[HINT_FAM_FIELD_OBJECT].push_back(kinded(at(3, 4, -140, 8), 6, true));
    int32_t target = -1;
    ASSERT_TRUE(hint_search_target(63, &target));
    EXPECT_FLOAT_EQ(world.to[0], 0.0f);
    EXPECT_FLOAT_EQ(world.to[1], 0.0f);
    EXPECT_FLOAT_EQ(world.to[2], -150.0f);
    float p[3];
    ASSERT_TRUE(hint_search_position(63, 8, p));
    EXPECT_FLOAT_EQ(p[0], 3.0f);
    EXPECT_FLOAT_EQ(p[1], 4.0f);
    for (int h : {44, 45, 59, 62, 64}) {
        ASSERT_TRUE(hint_search_position(h, 0, p)) << h;
        EXPECT_FLOAT_EQ(p[0], 0.0f) << h;  // the main boss
    }
    ASSERT_TRUE(hint_search_position(46, 0, p));
    EXPECT_FLOAT_EQ(p[0], 1.0f);  // the boss's scene object
    world.boss_here = false;
    EXPECT_FALSE(hint_search_position(45, 0, p));
    EXPECT_FALSE(hint_search_target(63, &target));
    hint_world_set_links(HintWorldLinks());
    g = nullptr;
}

// Without a search of its own the task finds the neutral point in view and offers its hint;
// the marker follows the point.
TEST(HintSearchTask, TheTaskUsesTheSearches) {
    frame_step_scale = 1;
    task_system_init();
    World world;
    g = &world;
    hint_world_set_links(world_links());
    world.fam[HINT_FAM_POINT].push_back(at(0, 0, -20, 3));
    HintLinks l;
    l.player_hint_flag = [] { return true; };
    l.beginner = [] { return true; };  // the window opens directly
    hint_set_links(l);
    ASSERT_NE(hint_task_open(), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    ASSERT_NE(hint_work(), nullptr);
    EXPECT_EQ(hint_work()->shown, 0);
    EXPECT_EQ(hint_work()->shown_target, 3);
    float p[3];
    ASSERT_TRUE(hint_search_position(0, 3, p));
    EXPECT_FLOAT_EQ(p[2], -20.0f);
    EXPECT_FALSE(hint_search_position(0, 4, p));  // gone
    close_all_tasks();
    hint_set_links(HintLinks());
    hint_world_set_links(HintWorldLinks());
    g = nullptr;
}

}  // namespace
