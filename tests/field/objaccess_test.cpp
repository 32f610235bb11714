// Object accessors: each question goes to the module owning the handle's kind, here the
// real owners (players and their robots' bones, machines, items, markers, the plant
// registry, the stage objects, the zako and the boss) holding what the test put in them;
// and every accessor fails safely where no owner holds the object. The control points and
// the recon facilities answer in the objectives' suite (objective_objects_test.cpp), over
// the demo stage's definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/objhandle.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_id.h"
#include "enemy/zako/zako.h"
#include "field/objaccess.h"
#include "objective/plant.h"
#include "sample_handles.h"
#include "stgobj/stgobj.h"
#include "support/enemy_rows.h"
#include "support/map_battle.h"
#include "support/test_robots.h"

namespace {

void expect_vec_near(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Mat4 at(float x, float y, float z) {
    Mat4 m;
    mat_identity(m);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

using namespace sample;

EneStageRow enemies_of_team(int team) {
    EneStageRow row;
    row.enemy_team = team;
    return row;
}

class ObjHandleAccess : public testing::Test {
protected:
    MapBattle battle;
    TestRobots robots{battle.players};
    ScopedEnemyRows enemy_rows{enemies_of_team(1)};
    std::array<uint8_t, 64> layout{};  // a launcher's or spot's layout record: present, all zero

    void TearDown() override {
        if (zako_list()) zako_list_destroy();
        if (ene_boss()) ene_boss_task_exit();
        if (stgobj_work()) close_all_tasks();
    }
    StgObjWork& stage_objects() {
        if (!stgobj_work()) {
            if (!task_head()) task_system_init();
            stgobj_task_create();
        }
        return *stgobj_work();
    }
    // A stage object of a key at a place; a moving floor (kind 5) carries a matrix too.
    StgObject& stage_object(int32_t key, Vec3 pos, int kind = 0) {
        StgObject o;
        o.owner_key = key;
        o.pos = pos;
        o.kind = kind;
        o.floor_matrix = o.floor_prev_matrix = at(pos.x, pos.y, pos.z);
        stage_objects().objects.push_back(o);
        return stage_objects().objects.back();
    }
    // Stage-object line n with its end 0 at `end0`, riding on the object `parent`.
    void line(size_t n, Vec3 end0, int32_t parent = -1) {
        auto& lines = stage_objects().lines;
        if (lines.size() <= n) lines.resize(n + 1);
        lines[n].end[0].attach = end0;
        lines[n].parent_owner = parent;
    }
    void launcher(size_t n, Vec3 pos) {
        auto& l = stage_objects().launchers;
        if (l.size() <= n) l.resize(n + 1);
        l[n].layout = layout.data();
        l[n].pos = pos;
    }
    void spot(size_t n, Vec3 pos, int32_t parent = -1) {
        auto& s = stage_objects().spots;
        if (s.size() <= n) s.resize(n + 1);
        s[n].layout = layout.data();
        s[n].pos = pos;
        s[n].parent_owner = parent;
    }
    ObjHandle zako(int n, Vec3 pos) {
        if (!zako_list()) zako_list_create();
        ZakoUnit& u = zako_list()->units.emplace_back();
        u.id = ene_make_id(1, 0, 1, n, 0, 0);  // kind bits 0..2 = 1: a zako
        u.body.pos = pos;
        return ObjHandle(u.id);
    }
    void boss_at(Vec3 pos) {
        ene_boss_create_and_setup(BossSetup{});
        ASSERT_NE(ene_boss(), nullptr);
        ASSERT_NE(ene_boss()->motion, nullptr);
        ene_boss()->motion->pose = at(pos.x, pos.y, pos.z);
    }
    // A field object of the plant registry: its type (the record's class and the key's kind),
    // team, life of maximum life, place and angles; not placed by a stage object.
    ObjHandle plant(int type, int team, float life, float life_max, Vec3 pos = {}, Vec3 rot = {}) {
        const int32_t key = battle.field_object(type, team, life, life_max, false);
        plant_set_pose(plant_find(key), rot, pos);
        return ObjHandle(key);
    }
};

TEST_F(ObjHandleAccess, Teams) {
    battle.players.records[3].team = 1;
    battle.players.records[9].team = 0;
    const ObjHandle machine = battle.machine(3, 1);
    const ObjHandle item = battle.item(0, 9, 0).key;  // placed by player 9
    const ObjHandle field_object = plant(5, 0, 1, 1);
    const ObjHandle marker = battle.marker(0, 0).key;
    const ObjHandle zako_1 = zako(1, {});
    struct Case { ObjHandle h; int32_t team; };
    const Case cases[] = {
        {PLAYER3, 1}, {item, 0}, {machine, 1}, {field_object, 0}, {STG_POINT2, -1},
        {STG_UNIT4, -1}, {CTPT_BASE1, -1}, {zako_1, 1}, {ENEMY_ZAKO, 1},  // the stage's enemy team
        {marker, 0}, {SPOT4, -1}, {LIST3_5, -1}, {0x70000000u, -1}, {0xD0000001u, -1}, {OBJ_HANDLE_NONE, -1},
        {0x30000099u, -1},                 // field object not found
        {ObjHandle(machine + 1), -1},      // no such machine
        {ObjHandle(marker + 1), -1},       // no such marker
        {STAGE_INFO3, -1}, {CTPT7, -1},    // no recon facility, no control point
    };
    for (const Case& c : cases) EXPECT_EQ(obj_handle_team(c.h), c.team) << std::hex << c.h;
    ScopedEnemyRows other{enemies_of_team(0)};
    EXPECT_EQ(obj_handle_team(zako_1), 0) << "the enemies' team is the stage's";
}

TEST_F(ObjHandleAccess, EnemyTest) {
    battle.players.records[0].team = 0;
    battle.players.records[1].team = 1;
    battle.players.records[3].team = 1;
    const ObjHandle machine = battle.machine(3, 1);
    const ObjHandle item = battle.item(0, 9, 0).key;
    const ObjHandle marker = battle.marker(0, 0).key;
    const ObjHandle field_object = plant(5, 1, 1, 1);
    struct Case { ObjHandle h; int32_t player; bool enemy; };
    const Case cases[] = {
        {PLAYER3, 0, true},    {PLAYER3, 1, false},  {PLAYER3, -1, false},
        {PLAYER3, kPlayerCount, false},  // no record for that player
        {machine, 0, true},    {machine, 1, false},
        {ObjHandle(machine + 1), 1, true},  // a machine with no status record counts as an enemy
        {field_object, 0, true}, {field_object, 1, false},
        {CTPT7, 0, false},     {item, 0, false}, {ENEMY_ZAKO, 0, false},  // no team entry
        {marker, 1, true},     {marker, 0, false},  {OBJ_HANDLE_NONE, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(obj_handle_is_enemy_of(c.h, c.player), c.enemy) << std::hex << c.h << " vs " << c.player;
}

TEST_F(ObjHandleAccess, AimPoints) {
    robots.bone(3, 0, at(1, 2, 3));
    robots.bone(3, 2, at(4, 5, 6));
    line(2, {20, 1, 0});
    launcher(4, {21, 1, 0});
    spot(4, {50, 0, 0});
    const ObjHandle zako_1 = zako(1, {70, 0, 0});
    boss_at({71, 0, 0});
    const ObjHandle marker = battle.marker(0, 0, {80, 0, 0}).key;  // state 0: class 0, no height
    const ObjHandle item = battle.item(0, 9, 0, {2, 3, 4}).key;

    struct Case { ObjHandle h; int sel; bool ok; Vec3 want; };
    const Case cases[] = {
        {PLAYER3, 4, true, {1, 3.1f, 3}},      // bone 0 raised by 1.1
        {PLAYER3, 2, true, {1, 2.5f, 3}},
        {PLAYER3, 5, true, {4, 5, 6}},         // bone 2
        {PLAYER3, 0, true, {4, 5, 6}},
        {STG_POINT2, 2, true, {20, 6, 0}},
        {STG_UNIT4, 1, true, {21, 3, 0}},
        {SPOT4, 5, true, {50, 2, 0}},
        {item, 3, true, {2, 3, 4}},            // an item's point is its place
        {zako_1, 0, true, {70, 0, 0}},
        {zako_1, 1, true, {70, 1.4f, 0}},      // the zako's own raise by selector
        {ENEMY_BOSS, 0, true, {71, 0, 0}},     // the main boss, whatever the handle's index
        {marker, 3, true, {80, 0, 0}},
        {ObjHandle(marker + 1), 3, false, {}},  // no such marker
        {LIST2_6, 0, false, {}},               // no such sprinkler
        {STG_POINT2 + 1, 0, false, {}},        // no such line
        {0x40000003u, 0, false, {}},           // no control point
        {0xC1800009u, 0, false, {}},           // stage-information key without an entry
        {PLAYER3 + 1, 0, false, {}},           // a player without a robot
    };
    for (const Case& c : cases) {
        Vec3 out = {-1, -1, -1};
        EXPECT_EQ(obj_handle_aim_point(c.h, c.sel, &out), c.ok) << std::hex << c.h << " sel " << c.sel;
        if (c.ok) expect_vec_near(out, c.want, 1e-5f);
    }
    // Selector 6 fails for every kind.
    for (ObjHandle h : {PLAYER3, STG_POINT2, zako_1, marker, SPOT4, ENEMY_BOSS})
        EXPECT_FALSE(obj_handle_aim_point(h, 6, nullptr)) << std::hex << h;
    EXPECT_FALSE(obj_handle_aim_point(PLAYER3, -1, nullptr));
    // A missing out point: found objects answer true, the boss categories false.
    EXPECT_TRUE(obj_handle_aim_point(PLAYER3, 4, nullptr));
    EXPECT_TRUE(obj_handle_aim_point(zako_1, 2, nullptr));
    EXPECT_FALSE(obj_handle_aim_point(ENEMY_BOSS, 0, nullptr));
}

TEST_F(ObjHandleAccess, FieldObjectAimPoints) {
    const Vec3 pos = {1, 2, 3};
    const ObjHandle alive = plant(0, 0, 10, 10, pos);
    const ObjHandle destroyed = plant(0, 0, 0, 10, pos);
    const ObjHandle rolled = plant(7, 0, 5, 10, pos, {0, 0, 1.5707964f});  // a quarter turn about Z
    const ObjHandle kind4 = plant(4, 0, 5, 10, pos);                        // kinds 2..6: no offset
    const ObjHandle clamped = plant(99, 0, 0, 0, pos);  // kind clamped to 7; 0/0 life counts as destroyed
    struct Case { ObjHandle h; int sel; bool ok; Vec3 want; };
    const Case cases[] = {
        {alive, 2, true, {1, 17, 3}},
        {destroyed, 3, true, {1, 2 + 12.9f - 1.2f, 3}},
        {destroyed, 2, true, {1, 17, 3}},              // no "down" row for selector 2
        {rolled, 5, true, {1 - 3.5f, 2, 3}},           // (0, 3.5, 0) rolled about Z
        {rolled, 1, true, {1, 4.3f, 3}},
        {kind4, 4, true, {1, 2, 3}},
        {clamped, 4, true, {1, 2 + 4.5f - 0.7f, 3}},
        {0x30000099, 0, false, {}},
    };
    for (const Case& c : cases) {
        Vec3 out = {-1, -1, -1};
        EXPECT_EQ(obj_handle_aim_point(c.h, c.sel, &out), c.ok) << std::hex << c.h << " sel " << c.sel;
        if (c.ok) expect_vec_near(out, c.want, 2e-5f);
    }
    // A boss part (type 6) is the boss's to answer: with no such part of a boss, no point,
    // and none from the registry's own record either.
    const ObjHandle boss_part = plant(6, 0, 5, 10, pos);
    Vec3 out{};
    EXPECT_FALSE(obj_handle_aim_point(boss_part, 0, &out));
}

TEST_F(ObjHandleAccess, PartMatricesFollowTheRegistryClass) {
    // Each registry key is carried by a moving floor of the stage objects as well: only a key
    // the registry does not class as a boss part or a field object asks the stage objects.
    const ObjHandle boss_part = plant(6, 0, 1, 1);
    const ObjHandle crystal = plant(7, 0, 1, 1);
    const ObjHandle other = plant(3, 0, 1, 1);
    const ObjHandle unregistered = 0x30000008;
    for (ObjHandle h : {boss_part, crystal, other, unregistered}) stage_object(int32_t(h), {1, 2, 3}, 5);
    Mat4 m;
    EXPECT_FALSE(obj_handle_part_matrix(boss_part, 1, &m)) << "the boss has no such part";
    EXPECT_FALSE(obj_handle_part_matrix(crystal, 1, &m)) << "no crystal of that key";
    m = at(0, 0, 0);
    EXPECT_TRUE(obj_handle_part_matrix(other, 1, &m));
    EXPECT_EQ(m.m[7], 2.0f);
    m = at(0, 0, 0);
    EXPECT_TRUE(obj_handle_part_matrix(unregistered, 1, &m));  // not in the registry: stage object
    EXPECT_EQ(m.m[7], 2.0f);
    // A player's part is its robot's bone.
    robots.bone(3, 7, at(9, 8, 7));
    EXPECT_TRUE(obj_handle_part_matrix(PLAYER3, 7, &m));
    EXPECT_EQ(m.m[3], 9.0f);
    EXPECT_TRUE(obj_handle_part_matrix(PLAYER3, 0, nullptr));
    robots.remove(3);
    EXPECT_FALSE(obj_handle_part_matrix(PLAYER3, 7, &m));
    // Points, launcher units and spots: the matrix of the floor they ride on.
    line(2, {}, int32_t(unregistered));
    spot(4, {}, int32_t(unregistered));
    m = at(0, 0, 0);
    EXPECT_TRUE(obj_handle_part_matrix(STG_POINT2, 0, &m));
    EXPECT_EQ(m.m[11], 3.0f);
    EXPECT_TRUE(obj_handle_part_matrix(SPOT4, 0, &m));
    EXPECT_FALSE(obj_handle_part_matrix(STG_UNIT4, 0, &m)) << "no launcher";
    EXPECT_FALSE(obj_handle_part_matrix(LIST3_5, 0, &m));
    EXPECT_FALSE(obj_handle_part_matrix(0xE0000001u, 0, &m));
}

TEST_F(ObjHandleAccess, PositionsPosesAndStageObjects) {
    const ObjHandle machine = battle.machine(3, 1, {1, 1, 1});
    ItemWork& item_work = battle.item(0, 9, 0, {2, 2, 2});
    const ObjHandle item = item_work.key;
    stage_object(int32_t(FIELD_OBJ), {3, 3, 3});
    stage_object(77, {5, 5, 5});
    line(2, {}, 77);
    spot(4, {}, 77);
    boss_at({8, 8, 8});
    const ObjHandle zako_1 = zako(1, {6, 6, 6});

    struct Case { ObjHandle h; bool ok; Vec3 want; };
    const Case cases[] = {
        {machine, true, {1, 1, 1}}, {item, true, {2, 2, 2}},    {FIELD_OBJ, true, {3, 3, 3}},
        {STG_POINT2, true, {5, 5, 5}}, {SPOT4, true, {5, 5, 5}}, {zako_1, true, {6, 6, 6}},
        {PLAYER3, false, {}},       {LIST3_5, false, {}},       {OBJ_HANDLE_NONE, false, {}},
        {STG_UNIT4, false, {}},     // no launcher
        {CTPT7, false, {}},         // no control point
    };
    for (const Case& c : cases) {
        Vec3 out = {-1, -1, -1};
        EXPECT_EQ(obj_handle_position(c.h, &out), c.ok) << std::hex << c.h;
        if (c.ok) expect_vec_near(out, c.want, 0.0f);
    }
    // Poses: the owner's place and angles.
    stgobj_work()->objects[1].rot = {0, 1, 0};
    Vec3 pos, rot;
    ASSERT_TRUE(obj_handle_pose(STG_POINT2, &pos, &rot));
    expect_vec_near(pos, {5, 5, 5}, 0.0f);
    expect_vec_near(rot, {0, 1, 0}, 0.0f);
    item_work.rot = {0, 0.5f, 0};
    ASSERT_TRUE(obj_handle_pose(item, &pos, &rot));
    expect_vec_near(rot, {0, 0.5f, 0}, 0.0f);
    EXPECT_FALSE(obj_handle_pose(ObjHandle(item + 1), &pos, &rot));

    // Enemy poses: only the main-boss category (from the handle's bits 0..2).
    ASSERT_TRUE(obj_handle_pose(ENEMY_BOSS, &pos, nullptr));
    expect_vec_near(pos, {8, 8, 8}, 0.0f);
    EXPECT_FALSE(obj_handle_pose(zako_1, &pos, &rot));
    EXPECT_FALSE(obj_handle_pose(0xB0000006u, &pos, &rot));
    Vec3 out;
    EXPECT_TRUE(obj_handle_turn_rate(ENEMY_BOSS, nullptr));
    EXPECT_FALSE(obj_handle_turn_rate(item, &out));  // items have no turn rate
    EXPECT_FALSE(obj_handle_turn_rate(machine, &out)) << "a machine on no stage object does not turn";
    EXPECT_FALSE(obj_handle_is_alive(item));

    // Alive: a stage object that is not hidden; a machine reads its linked stage object's state bit.
    EXPECT_TRUE(obj_handle_is_alive(FIELD_OBJ));
    EXPECT_TRUE(obj_handle_is_alive(SPOT4));
    stgobj_work()->objects[1].flags |= STGO_HIDDEN;
    EXPECT_FALSE(obj_handle_is_alive(SPOT4));
    EXPECT_FALSE(obj_handle_is_alive(STG_POINT2));
    EXPECT_FALSE(obj_handle_is_alive(machine)) << "no linked stage object";
    machine_find_record(machine)->link = 77;
    EXPECT_TRUE(obj_handle_is_alive(machine));
    // A machine linked to a moving floor turns with it; linked to a plain object it does not.
    EXPECT_FALSE(obj_handle_turn_rate(machine, &out)) << "object 77 is no moving floor";
    StgObject& floor = stage_object(78, {0, 0, 0}, 5);
    mat_rot_yxz(floor.floor_matrix, 0.0f, 0.25f, 0.0f);
    machine_find_record(machine)->link = 78;
    out = {9, 9, 9};
    ASSERT_TRUE(obj_handle_turn_rate(machine, &out));
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(out.y), 0.25f / std::max(frame_time_factor(), 0.00001f), 1e-3f);
    EXPECT_EQ(out.z, 0.0f);
    machine_find_record(machine)->link = 77;

    struct SoCase { ObjHandle h; int32_t want; };
    const SoCase so_cases[] = {
        {machine, 77}, {FIELD_OBJ, int32_t(FIELD_OBJ)}, {STG_POINT2, 77}, {SPOT4, 77},
        {ObjHandle(FIELD_OBJ + 1), -1}, {item, -1}, {zako_1, -1}, {PLAYER3, -1}, {OBJ_HANDLE_NONE, -1},
    };
    for (const SoCase& c : so_cases) {
        int32_t word = 1234;
        EXPECT_EQ(obj_handle_stage_object(c.h, &word), &word);
        EXPECT_EQ(word, c.want) << std::hex << c.h;
    }
    EXPECT_EQ(obj_handle_stage_object(machine, nullptr), nullptr);
}

// Without the owners' objects (no tasks, no stage objects, no enemies, no records past the
// players'), every accessor fails and clears the stage-object word. The main boss's and the
// boss object's aim points are the enemy module's last known places, answered always.
TEST(ObjHandleNoOwners, EveryAccessorFailsSafely) {
    TestPlayers players;
    Vec3 v;
    Mat4 m;
    int32_t word = 5;
    for (ObjHandle h : {MACHINE, ITEM_OF_9, FIELD_OBJ, CTPT7, STG_POINT2, STG_UNIT4, CTPT_BASE1,
                        ENEMY_ZAKO, MARKER9, LIST3_5, LIST2_6, STAGE_INFO3, SPOT4}) {
        SCOPED_TRACE(testing::Message() << std::hex << h);
        if (obj_handle_kind(h) != OBJ_KIND_ITEM) {
            EXPECT_EQ(obj_handle_team(h), -1);
        }
        EXPECT_FALSE(obj_handle_is_enemy_of(h, kPlayerCount));
        for (int sel = 0; sel < 6; ++sel) EXPECT_FALSE(obj_handle_aim_point(h, sel, &v));
        EXPECT_FALSE(obj_handle_part_matrix(h, 0, &m));
        EXPECT_FALSE(obj_handle_position(h, &v));
        EXPECT_FALSE(obj_handle_pose(h, &v, &v));
        EXPECT_FALSE(obj_handle_turn_rate(h, &v));
        EXPECT_FALSE(obj_handle_is_alive(h));
        obj_handle_stage_object(h, &word);
        EXPECT_EQ(word, -1);
    }
    // A player's robot is its record's: none hangs on it.
    EXPECT_FALSE(obj_handle_aim_point(PLAYER3, 0, &v));
    EXPECT_FALSE(obj_handle_part_matrix(PLAYER3, 0, &m));
    // The boss: no pose or turn rate without one.
    EXPECT_FALSE(obj_handle_pose(ENEMY_BOSS, &v, &v));
    EXPECT_FALSE(obj_handle_turn_rate(ENEMY_BOSS, &v));
}

}  // namespace
