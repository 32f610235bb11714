// Object accessors: the dispatch of each question to the module owning the handle's
// kind (the core's imports answered by fakes), and safe failure with the defaults.
#include <gtest/gtest.h>

#include <cstring>

#include "base/objhandle.h"
#include "core/objaccess.h"
#include "fake_objowner.h"
#include "sample_handles.h"

namespace {

// Each axis is compared on its own, so a failure names the one that is off. eps is an absolute
// tolerance; passing 0.0f asks for equal values.
void expect_vec_near(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The translation sits in elements 3, 7 and 11, the last entry of each of the first three rows
// when m is read four to a row. PartMatricesFollowTheRegistryClass relies on the same layout when
// it reads y from m.m[7].
Mat4 at(float x, float y, float z) {
    Mat4 m;
    mat_identity(m);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

using namespace sample;

}  // namespace

// googletest builds a new fixture for each test. owners must stay declared before w, because
// members are initialised in declaration order and w is bound to a part of owners.
class ObjHandleAccess : public testing::Test {
protected:
    FakeObjOwners owners;
    FakeObjWorld& w = owners.world;
};

TEST_F(ObjHandleAccess, Teams) {
    // An item takes the team of the player it belongs to: no item team is set here, and ITEM_OF_9
    // must answer 0, the team of player 9.
    w.player_team = {{3, 1}, {9, 0}};
    w.machine_team[MACHINE] = 1;
    w.aether[FIELD_OBJ] = {5, 0, {}, {}, 1, 1, 0};
    w.ctpt_team[7] = 1;
    w.marker_team[MARKER9] = 0;
    // Stage information resolves in two steps. Key 3 leads to entry 11, and the team is stored
    // under 11, so STAGE_INFO3 answers 1.
    w.stage_info_index[3] = 11;
    w.stage_info_team[11] = 1;
    w.enemy_team = 1;
    struct Case { ObjHandle h; int32_t team; };
    // An answer of -1 means no team. It covers kinds that have none, unknown kinds, the none
    // handle, and a field object that the registry does not hold.
    const Case cases[] = {
        {PLAYER3, 1}, {ITEM_OF_9, 0}, {MACHINE, 1}, {FIELD_OBJ, 0}, {CTPT7, 1}, {STG_POINT2, -1},
        {STG_UNIT4, -1}, {CTPT_BASE1, -1}, {ENEMY_ZAKO, 1}, {MARKER9, 0}, {STAGE_INFO3, 1},
        {SPOT4, -1}, {LIST3_5, -1}, {0x70000000u, -1}, {0xD0000001u, -1}, {OBJ_HANDLE_NONE, -1},
        {0x30000099u, -1},  // field object not found
    };
    for (const Case& c : cases) EXPECT_EQ(obj_handle_team(c.h), c.team) << std::hex << c.h;
}

TEST_F(ObjHandleAccess, EnemyTest) {
    // The asking player's team comes from here: player 0 is on team 0 and player 1 on team 1.
    // PLAYER3 is on team 1, so it is an enemy of player 0 and not of player 1. Players -1 and 7
    // have no entry, which gives false.
    w.player_work = {{0, 0}, {1, 1}};
    w.player_team = {{3, 1}, {9, 0}};
    w.machine_team[MACHINE] = 1;
    // Control point 7 and the enemies are on team 1, yet the cases expect false against player 0
    // on team 0. For these kinds a differing team does not make an enemy.
    w.ctpt_team[7] = 1;
    w.enemy_team = 1;
    w.marker_team[MARKER9] = 0;
    struct Case { ObjHandle h; int32_t player; bool enemy; };
    const Case cases[] = {
        {PLAYER3, 0, true},    {PLAYER3, 1, false},  {PLAYER3, -1, false},
        {PLAYER3, 7, false},   // no record for player 7
        {MACHINE, 0, true},    {MACHINE, 1, false},
        {0x10005000u, 1, true},  // a machine with no status record counts as an enemy
        {CTPT7, 0, false},     {ITEM_OF_9, 0, false}, {ENEMY_ZAKO, 0, false},  // no team entry
        {MARKER9, 1, true},    {MARKER9, 0, false},  {OBJ_HANDLE_NONE, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(obj_handle_is_enemy_of(c.h, c.player), c.enemy) << std::hex << c.h << " vs " << c.player;
}

TEST_F(ObjHandleAccess, AimPoints) {
    w.bone0[3] = at(1, 2, 3);
    w.bone2[3] = at(4, 5, 6);
    w.ctpt_point[7] = {10, 0, 0};
    w.stg_point[2] = {20, 1, 0};
    w.stg_unit[4] = {21, 1, 0};
    // CTPT_BASE1 has no point of its own. Its team, 1, selects core_pos[1], and that position
    // comes back unchanged.
    w.ctpt_team[1] = 1;
    w.core_pos[1] = {30, 3, 0};
    w.stage_info_index[3] = 11;
    w.stage_info_pt[11] = {40, 0, 0};
    w.stg_spot[4] = {50, 0, 0};
    w.machine_class[MACHINE] = 0;
    w.ctpt_machine_pt[MACHINE] = {60, 0, 0};
    w.zako_pt[ENEMY_ZAKO] = {70, 0, 0};
    w.main_boss = {71, 0, 0};
    w.marker_pos[MARKER9] = {80, 0, 0};
    // LIST3_5 is placed second, behind an entry with another handle, so a lookup that took the
    // first entry would return (1, 1, 1) instead of (90, 9, 0).
    w.lists[3] = {{0xC0800001u, {1, 1, 1}}, {LIST3_5, {90, 9, 0}}};

    struct Case { ObjHandle h; int sel; bool ok; Vec3 want; };
    // The selector picks the height added to the owner's point, and the amount depends on the
    // kind. With selector 1, CTPT7 goes from y 0 to 6, STG_UNIT4 from 1 to 3 and STAGE_INFO3 from
    // 0 to 5.3. For a player, selector 5 switches to bone 2 and adds nothing.
    const Case cases[] = {
        {PLAYER3, 4, true, {1, 3.1f, 3}},      // bone 0 raised by 1.1
        {PLAYER3, 2, true, {1, 2.5f, 3}},
        {PLAYER3, 5, true, {4, 5, 6}},         // bone 2
        {CTPT7, 1, true, {10, 6, 0}},
        {STG_POINT2, 2, true, {20, 6, 0}},
        {STG_UNIT4, 1, true, {21, 3, 0}},
        {CTPT_BASE1, 3, true, {30, 3, 0}},     // the team base's core, no offset
        {STAGE_INFO3, 1, true, {40, 5.3f, 0}},
        {SPOT4, 5, true, {50, 2, 0}},
        {MACHINE, 0, true, {60, 0, 0}},
        {ENEMY_ZAKO, 0, true, {70, 0, 0}},
        {ENEMY_BOSS, 0, true, {71, 0, 0}},
        {MARKER9, 3, true, {80, 0, 0}},
        {LIST3_5, 4, true, {90, 9, 0}},        // found by its handle
        {LIST2_6, 0, false, {}},               // no such sprinkler
        {0x40000003u, 0, false, {}},           // a control point the owner does not know
        {0xC1800009u, 0, false, {}},           // stage-information key without an entry
    };
    for (const Case& c : cases) {
        // No expected point has a component of -1, so a call that answers true without writing out
        // is caught.
        Vec3 out = {-1, -1, -1};
        EXPECT_EQ(obj_handle_aim_point(c.h, c.sel, &out), c.ok) << std::hex << c.h;
        // The heights are float sums such as 2 + 1.1, so a small tolerance is needed.
        if (c.ok) expect_vec_near(out, c.want, 1e-5f);
    }
    // Selector 6 fails for every kind.
    for (ObjHandle h : {PLAYER3, MACHINE, CTPT7, STG_POINT2, ENEMY_ZAKO, MARKER9, SPOT4})
        EXPECT_FALSE(obj_handle_aim_point(h, 6, nullptr)) << std::hex << h;
    // Valid selectors run from 0 to 5; -1 is refused just as 6 is.
    EXPECT_FALSE(obj_handle_aim_point(PLAYER3, -1, nullptr));
    // A missing out point: found objects answer true, the boss categories false.
    EXPECT_TRUE(obj_handle_aim_point(PLAYER3, 4, nullptr));
    EXPECT_FALSE(obj_handle_aim_point(ENEMY_BOSS, 0, nullptr));
    // The three bone 0 calls are the cases with selectors 4 and 2 and the call without an out
    // point. The refused selectors 6 and -1 must therefore fail before a bone is asked for.
    EXPECT_EQ(w.calls["bone0"], 3);
    EXPECT_EQ(w.calls["bone2"], 1);
}

TEST_F(ObjHandleAccess, FieldObjectAimPoints) {
    const Vec3 pos = {1, 2, 3};
    // The offset depends on the kind, on the selector and on whether the object is destroyed. For
    // kind 0, selector 2 adds 15 to y, so 2 becomes 17, alive or destroyed; selector 3 on the
    // destroyed object adds 12.9 - 1.2 and gives 13.7.
    w.aether[0x30000001] = {5, 0, pos, {0, 0, 0}, 10, 10, 0};           // kind 0, alive
    w.aether[0x30000002] = {5, 0, pos, {0, 0, 0}, 0, 10, 0};            // kind 0, destroyed
    // The roll tells turned offsets from upright ones. Selector 5 turns (0, 3.5, 0) with the
    // object into (-3.5, 0, 0), so x goes from 1 to -2.5. Selector 1 stays upright and only lifts
    // y from 2 to 4.3.
    w.aether[0x30000003] = {5, 7, pos, {0, 0, 1.5707964f}, 5, 10, 0};   // kind 7, rolled a quarter turn
    w.aether[0x30000004] = {5, 4, pos, {0, 0, 0}, 5, 10, 0};            // kinds 2..6: no offset
    w.aether[0x30000005] = {6, 6, pos, {0, 0, 0}, 5, 10, 0};            // a boss part
    w.aether[0x30000006] = {5, 99, pos, {0, 0, 0}, 0, 0, 0};            // kind clamped to 7; 0/0 life counts as destroyed
    // Class 6 sends the question to the boss part's owner by handle, so the answer is (7, 7, 7)
    // and not the registry position (1, 2, 3).
    w.boss_part_pt[0x30000005] = {7, 7, 7};
    struct Case { ObjHandle h; int sel; bool ok; Vec3 want; };
    const Case cases[] = {
        {0x30000001, 2, true, {1, 17, 3}},
        {0x30000002, 3, true, {1, 2 + 12.9f - 1.2f, 3}},
        {0x30000002, 2, true, {1, 17, 3}},              // no "down" row for selector 2
        {0x30000003, 5, true, {1 - 3.5f, 2, 3}},        // (0, 3.5, 0) rolled about Z
        {0x30000003, 1, true, {1, 4.3f, 3}},
        {0x30000004, 4, true, {1, 2, 3}},
        {0x30000005, 0, true, {7, 7, 7}},
        {0x30000006, 4, true, {1, 2 + 4.5f - 0.7f, 3}},
        {0x30000099, 0, false, {}},
    };
    for (const Case& c : cases) {
        Vec3 out = {-1, -1, -1};
        EXPECT_EQ(obj_handle_aim_point(c.h, c.sel, &out), c.ok) << std::hex << c.h << " sel " << c.sel;
        // The tolerance is wider than in AimPoints, since one case also goes through a rotation.
        if (c.ok) expect_vec_near(out, c.want, 2e-5f);
    }
}

// The registry class decides who answers: 6 goes to the boss parts, 7 to the field objects, and a
// handle with no entry to the stage objects. The fakes count calls by name, so each count of 1
// proves which owner was asked.
TEST_F(ObjHandleAccess, PartMatricesFollowTheRegistryClass) {
    w.aether[0x30000005] = {6, 6, {}, {}, 1, 1, 0};
    w.aether[0x30000007] = {7, 0, {}, {}, 1, 1, 0};
    // Stage objects are keyed by how they are named as well as by number. A field object is looked
    // up through Object with its whole handle.
    w.stg_pos[{int(StgObjVia::Object), 0x30000008}] = {1, 2, 3};
    Mat4 m;
    EXPECT_TRUE(obj_handle_part_matrix(0x30000005, 1, &m));
    EXPECT_EQ(w.calls["ene_boss_part_matrix"], 1);
    EXPECT_TRUE(obj_handle_part_matrix(0x30000007, 1, &m));
    EXPECT_EQ(w.calls["aether_part_matrix"], 1);
    EXPECT_TRUE(obj_handle_part_matrix(0x30000008, 1, &m));  // not in the registry: stage object
    EXPECT_EQ(m.m[7], 2.0f);
    EXPECT_EQ(w.calls["stgobj_part_matrix"], 1);
    w.player_part[3] = at(9, 9, 9);
    // A missing out matrix is no failure as long as the part exists, which is why player_part[3]
    // is set first.
    EXPECT_TRUE(obj_handle_part_matrix(PLAYER3, 0, nullptr));
    EXPECT_FALSE(obj_handle_part_matrix(LIST3_5, 0, &m));
    EXPECT_FALSE(obj_handle_part_matrix(0xE0000001u, 0, &m));
}

TEST_F(ObjHandleAccess, PositionsPosesAndStageObjects) {
    w.machine_pos[MACHINE] = {1, 1, 1};
    w.machine_stgobj[MACHINE] = 12;
    w.item_pos[ITEM_OF_9] = {2, 2, 2};
    w.stg_pos[{int(StgObjVia::Object), FIELD_OBJ}] = {3, 3, 3};
    w.stg_index[{int(StgObjVia::Object), FIELD_OBJ}] = 33;
    w.stg_pos[{int(StgObjVia::Point), 2}] = {5, 5, 5};
    w.ctpt_pos[7] = {4, 4, 4};
    // Key 3 leads to entry 11 and on to stage object 77; key 4 leads to entry 12, whose stage
    // object is -1. Position, turn rate and life follow the stage object, while the pose is read
    // from the entry. The two differ on purpose: STAGE_INFO3 has position (7, 7, 7) but pose (6,
    // 6, 6).
    w.stage_info_index = {{3, 11}, {4, 12}};
    w.stage_info_stgobj = {{11, 77}, {12, -1}};
    w.stage_info_pt[11] = {6, 6, 6};
    w.stg_pos[{int(StgObjVia::Object), 77}] = {7, 7, 7};
    w.main_boss = {8, 8, 8};

    struct Case { ObjHandle h; bool ok; Vec3 want; };
    const Case cases[] = {
        {MACHINE, true, {1, 1, 1}}, {ITEM_OF_9, true, {2, 2, 2}}, {FIELD_OBJ, true, {3, 3, 3}},
        {CTPT7, true, {4, 4, 4}},   {STG_POINT2, true, {5, 5, 5}}, {STAGE_INFO3, true, {7, 7, 7}},
        {PLAYER3, false, {}},       {LIST3_5, false, {}},          {OBJ_HANDLE_NONE, false, {}},
    };
    for (const Case& c : cases) {
        Vec3 out = {-1, -1, -1};
        EXPECT_EQ(obj_handle_position(c.h, &out), c.ok) << std::hex << c.h;
        // Positions are passed on without arithmetic, so they must match exactly.
        if (c.ok) expect_vec_near(out, c.want, 0.0f);
    }
    // A stage-information entry whose stage-object word is -1 fails, its out cleared.
    const ObjHandle no_object = 0xC1800004u;
    Vec3 out = {-1, -1, -1};
    EXPECT_FALSE(obj_handle_position(no_object, &out));
    expect_vec_near(out, {0, 0, 0}, 0.0f);
    // out is set to -1 again so that the clearing done by the turn rate call is seen, not the one
    // left by the position call.
    out = {-1, -1, -1};
    EXPECT_FALSE(obj_handle_turn_rate(no_object, &out));
    expect_vec_near(out, {0, 0, 0}, 0.0f);
    EXPECT_FALSE(obj_handle_is_alive(no_object));
    Vec3 pos, rot;
    EXPECT_FALSE(obj_handle_pose(no_object, &pos, &rot));
    EXPECT_TRUE(obj_handle_pose(STAGE_INFO3, &pos, &rot));
    expect_vec_near(pos, {6, 6, 6}, 0.0f);  // the entry's own pose
    EXPECT_TRUE(obj_handle_turn_rate(STAGE_INFO3, &out));
    EXPECT_TRUE(obj_handle_is_alive(STAGE_INFO3));

    // Enemy poses: only the main-boss category (from the handle's bits 0..2).
    EXPECT_TRUE(obj_handle_pose(ENEMY_BOSS, &pos, nullptr));
    expect_vec_near(pos, {8, 8, 8}, 0.0f);
    EXPECT_FALSE(obj_handle_pose(ENEMY_ZAKO, &pos, &rot));
    EXPECT_FALSE(obj_handle_pose(0xB0000006u, &pos, &rot));
    // A missing out vector does not turn a found boss into a failure.
    EXPECT_TRUE(obj_handle_turn_rate(ENEMY_BOSS, nullptr));
    EXPECT_FALSE(obj_handle_turn_rate(ITEM_OF_9, &out));  // items have no turn rate
    EXPECT_FALSE(obj_handle_is_alive(ITEM_OF_9));
    EXPECT_TRUE(obj_handle_is_alive(MACHINE));

    struct SoCase { ObjHandle h; int32_t want; };
    const SoCase so_cases[] = {
        {MACHINE, 12}, {FIELD_OBJ, 33}, {STAGE_INFO3, 77}, {no_object, -1},
        {ITEM_OF_9, -1}, {ENEMY_ZAKO, -1}, {PLAYER3, -1}, {OBJ_HANDLE_NONE, -1},
    };
    for (const SoCase& c : so_cases) {
        // 1234 is not an expected answer, so each case proves that the word was written, including
        // the -1 for kinds without a stage object. The return value is the pointer passed in, and
        // null comes back as null.
        int32_t word = 1234;
        EXPECT_EQ(obj_handle_stage_object(c.h, &word), &word);
        EXPECT_EQ(word, c.want) << std::hex << c.h;
    }
    EXPECT_EQ(obj_handle_stage_object(MACHINE, nullptr), nullptr);
}

// This is a plain TEST, so no FakeObjOwners is built. It needs the imports to be unanswered, which
// means that fixture tests run earlier in the same process must leave no fakes installed.
TEST(ObjHandleNoOwners, EveryAccessorFailsSafely) {
    Vec3 v;
    Mat4 m;
    int32_t word = 5;
    for (ObjHandle h : {PLAYER3, MACHINE, ITEM_OF_9, FIELD_OBJ, CTPT7, STG_POINT2, STG_UNIT4, CTPT_BASE1,
                        ENEMY_ZAKO, ENEMY_BOSS, MARKER9, LIST3_5, LIST2_6, STAGE_INFO3, SPOT4}) {
        // The trace adds the handle to every failure in the loop body, since the checks below
        // don't print it.
        SCOPED_TRACE(testing::Message() << std::hex << h);
        EXPECT_EQ(obj_handle_team(h), -1);
        EXPECT_FALSE(obj_handle_is_enemy_of(h, 0));
        // Just the valid selectors are tried, so the failure comes from the missing owner and not
        // from the range check.
        for (int sel = 0; sel < 6; ++sel) EXPECT_FALSE(obj_handle_aim_point(h, sel, &v));
        EXPECT_FALSE(obj_handle_part_matrix(h, 0, &m));
        EXPECT_FALSE(obj_handle_position(h, &v));
        EXPECT_FALSE(obj_handle_pose(h, &v, &v));
        EXPECT_FALSE(obj_handle_turn_rate(h, &v));
        EXPECT_FALSE(obj_handle_is_alive(h));
        obj_handle_stage_object(h, &word);
        EXPECT_EQ(word, -1);
    }
}
