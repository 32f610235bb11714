// Zako units on a flat field: the list's refusals (full, duplicate, not a zako member), one
// sensing unit per frame in turn, a unit following a path over the bots' navigation mesh
// around an obstacle to its goal and stopping there, the separation from the collision
// world's bodies, and the body's speed limit and drift.
#include <algorithm>
#include <cmath>

#include "bot/bot_manager.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "enemy/zako/zako.h"
#include "ene_battle_fixture.h"
#include "model/colworld.h"
#include "support/demo_field.h"

namespace {

EnemyId zako_id(int serial, int group, int member) {
    return EnemyId(0xB0000000u | 1u << 23 | uint32_t(serial) << 15 | uint32_t(group) << 8 | uint32_t(member) << 3 | 1u);
}

class Zako : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        // Group 0 holds nine zako members; member 1 flies (kind 1). Group 1 is a robot.
        table.groups[0].members[1].state = 1;
        bot_navi_set_free(bot_navi_data_edit(0));   // no walking mesh until a test makes one
        zako_list_create();
        std::string err;
        ASSERT_TRUE(field.open(kFloor, &err)) << err;
    }
    void TearDown() override {
        zako_list_destroy();
        bot_navi_set_free(bot_navi_data_edit(0));
        field.close();
        EneBattle::TearDown();
    }
    // The stage's walking mesh, in the bots' manager.
    static BotNaviSet& mesh() { return *bot_navi_data_edit(0); }
    // A flat floor at height 0 under the whole stage.
    static constexpr const char* kFloor = "part floor 16\nbox -100 -1 -100 100 0 100\n";
    TestField field;
};

TEST_F(Zako, ListRefusesWhatItCannotHold) {
    ZakoList* list = zako_list();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(zako_spawn(list, zako_id(1, 1, 0), 1, true)) << "a robot member";
    EXPECT_FALSE(zako_spawn(list, ENEMY_ID_NONE, 1, true));
    EXPECT_FALSE(zako_spawn(list, zako_id(1, 0, 20), 1, true)) << "member outside the group";
    EXPECT_FALSE(zako_spawn(nullptr, zako_id(1, 0, 0), 1, true));
    EXPECT_TRUE(zako_spawn(list, zako_id(1, 0, 0), 1, true));
    EXPECT_FALSE(zako_spawn(list, zako_id(1, 0, 0), 1, false)) << "the same id twice";
    for (int s = 2; s <= ZAKO_MAX; ++s) ASSERT_TRUE(zako_spawn(list, zako_id(s, 0, 0), 1, false)) << s;
    EXPECT_FALSE(zako_spawn(list, zako_id(40, 0, 0), 1, false)) << "the 31st";
    EXPECT_EQ(list->units.size(), size_t(ZAKO_MAX));
    // A unit that reaches state 5 is removed in the pass; the next one is still updated.
    ene_find_zako(list, zako_id(2, 0, 0))->state = 5;
    zako_list_update(*list);
    EXPECT_EQ(ene_find_zako(list, zako_id(2, 0, 0)), nullptr);
    EXPECT_TRUE(zako_spawn(list, zako_id(40, 0, 0), 1, false));
    // A local unit's owner counts as this cabinet's player; a remote one has none yet.
    EXPECT_EQ(ene_find_zako(list, zako_id(1, 0, 0))->owner_player, -32);
    EXPECT_EQ(ene_find_zako(list, zako_id(3, 0, 0))->owner_player, -10);
    EXPECT_FLOAT_EQ(ene_find_zako(list, zako_id(1, 0, 0))->hp, ene_get_param(36));
}

TEST_F(Zako, OneLocalUnitSensesPerFrameInTurn) {
    ZakoList* list = zako_list();
    const EnemyId a = zako_id(1, 0, 0), b = zako_id(2, 0, 0), r = zako_id(3, 0, 0);
    ASSERT_TRUE(zako_spawn(list, a, 1, true));
    ASSERT_TRUE(zako_spawn(list, r, 1, false));   // remote: never senses here
    ASSERT_TRUE(zako_spawn(list, b, 1, true));
    std::vector<EnemyId> sensed;
    for (int i = 0; i < 4; ++i) {
        zako_list_update(*list);
        for (const EnemyId id : {a, b})
            if (ene_find_zako(list, id)->sense_wait == 0) sensed.push_back(id);
        EXPECT_EQ(ene_find_zako(list, r)->sense_wait, 0) << "a remote unit waits for nothing";
    }
    const std::vector<EnemyId> want{a, b, a, b};
    EXPECT_EQ(sensed, want);
}

// A flat floor 200 x 200 with a box at (10..20, 10..20) that holds no cells.
bool floor_with_box(float x, float z, float* y, const void*) {
    *y = 0;
    return !(x > 10 && x < 20 && z > 10 && z < 20);
}

// The 200 m floor with its box as a navigation mesh.
void box_mesh(BotNaviSet& set) {
    const std::vector<uint8_t> img = navi_write_mesh(navi_triangulate(-100, -100, 100, 100, 5, floor_with_box, nullptr));
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
}

TEST_F(Zako, FollowsAPathOnTheMeshAndStopsAtItsGoal) {
    BotNaviSet& set = mesh();
    ASSERT_NO_FATAL_FAILURE(box_mesh(set));
    ZakoList* list = zako_list();
    const EnemyId id = zako_id(1, 0, 1);   // a flying unit
    ASSERT_TRUE(zako_spawn(list, id, 1, true));
    ZakoUnit* u = ene_find_zako(list, id);
    u->body.pos = {0, 0, 0};
    const Vec3 goal{40, 0, 40};   // behind the box seen from the start
    zako_path_set_goal(u->path, goal, false);
    bool arrived = false, through_box = false;
    int frames = 0;
    for (; frames < 3000 && !arrived; ++frames) {
        zako_list_update(*list);
        const Vec3& p = u->body.pos;
        if (p.x > 11 && p.x < 19 && p.z > 11 && p.z < 19) through_box = true;
        arrived = zako_path_arrived(u->path, zako_foot(*u));   // it flies at its hover height
    }
    ASSERT_TRUE(arrived) << frames << " frames, at " << u->body.pos.x << ", " << u->body.pos.z;
    EXPECT_FALSE(through_box);
    EXPECT_NE(list->navi, nullptr);
    EXPECT_GT(list->navi_users, 0);
    // It stops there: the command is cleared and it only drifts.
    for (int i = 0; i < 200; ++i) zako_list_update(*list);
    EXPECT_TRUE(zako_path_arrived(u->path, zako_foot(*u)));
    EXPECT_LT(std::hypot(u->body.vel.x, u->body.vel.z), 0.01f);
    zako_list_destroy();   // lets go of the navigation object before the set goes
}

TEST(ZakoBody, SpeedLimitAndDrift) {
    ZakoBody b;
    zako_body_init(b, 1, false);
    // A displacement above 1.2 a frame is cut to 0.99 of the limit.
    b.vel = {5, 0, 0};
    b.command = {5, 0, 0};
    zako_body_move(b, false, 1.0f);
    EXPECT_TRUE(b.flags & ZAKO_B_LIMITED);
    EXPECT_NEAR(b.pos.x, 1.188f, 1e-4f);
    // A flying unit left alone drifts downward by at most 0.002 a tick, and stops drifting
    // once it is commanded to move.
    b = ZakoBody();
    zako_body_init(b, 1, false);
    for (int i = 0; i < 100; ++i) zako_body_move(b, true, 1.0f);
    EXPECT_LT(b.pos.y, 0.0f);
    EXPECT_GE(b.pos.y, -0.2f - 1e-4f);
    zako_body_set_command({1, 0, 0}, b, 0.2f, false);
    zako_body_move(b, true, 1.0f);
    EXPECT_FLOAT_EQ(b.drift.y, 0.0f);
    // A dash uses one of five and refills later.
    for (int i = 0; i < 5; ++i) {
        b.dash_timer = 0;
        EXPECT_TRUE(zako_body_dash(b, {1, 0, 0}));
    }
    b.dash_timer = 0;
    EXPECT_FALSE(zako_body_dash(b, {1, 0, 0}));
}

}  // namespace

namespace {

// Separation: the bodies of the collision world about a unit push it sideways to 2.7;
// another unit pushes only on the pushed unit's owner, while it is in play, and only the unit
// with the larger id yields.
class ZakoSeparation : public Zako {
protected:
    void SetUp() override {
        Zako::SetUp();
        colworld_attach(&world);
    }
    void TearDown() override {
        colbody_destroy(&body);
        colworld_attach(nullptr);
        Zako::TearDown();
    }
    // The one other body: a sphere at (x, 1.4, z) of an owner and a category (flag bits 15..17).
    void other_body(float x, float z, uint32_t owner, int category) {
        colbody_destroy(&body);
        ASSERT_TRUE(colbody_create(&body, x, 1.4f, z, 0.25f, uint32_t(category) << 15));
        colbody_set_owner(&body, owner);
    }
    ColWorld world;
    ColBody* body = nullptr;
};

TEST_F(ZakoSeparation, PushesByTable) {
    ZakoList* list = zako_list();
    const EnemyId low = zako_id(1, 0, 0), high = zako_id(2, 0, 0);
    ASSERT_TRUE(zako_spawn(list, low, 1, true));
    ASSERT_TRUE(zako_spawn(list, high, 1, true));
    struct Row {
        EnemyId self, other;
        int other_state, category;
        bool local, dead, moving;
        float other_x;   // the other body's x (z 0; the unit stands at the origin)
        float want_x;    // the unit's x after one step
        const char* what;
    };
    const Row rows[] = {
        {high, low, 2, 0, true, false, false, 1.0f, -1.7f, "pushed out to 2.7"},
        {low, high, 2, 0, true, false, false, 1.0f, 0.0f, "the smaller id stands"},
        {high, low, 0, 0, true, false, false, 1.0f, 0.0f, "a unit not yet in play"},
        {high, low, 2, 0, false, false, false, 1.0f, 0.0f, "not on a copy"},
        {high, low, 2, 0, true, true, false, 1.0f, 0.0f, "not while dead"},
        {high, low, 2, 0, true, false, false, 0.0f, 2.7f, "one spot: square to the other's facing"},
        {low, high, 2, 2, false, false, false, 1.0f, -1.7f, "other categories always push"},
        {high, low, 2, 0, true, false, false, 3.0f, 0.0f, "beyond 2.7"},
    };
    for (const Row& r : rows) {
        ene_find_zako(list, r.other)->state = r.other_state;
        ZakoBody b;
        zako_body_init(b, r.self, true);
        if (r.dead) b.flags |= ZAKO_B_DEAD;
        ASSERT_NO_FATAL_FAILURE(other_body(r.other_x, 0, uint32_t(r.other), r.category));
        zako_body_move(b, r.local, 1.0f);
        EXPECT_NEAR(b.pos.x, r.want_x, 1e-3f) << r.what;
        EXPECT_NEAR(b.pos.z, 0.0f, 1e-3f) << r.what;
    }
    // Moving along +z onto the other body's spot: pushed square to the travel.
    ene_find_zako(list, low)->state = 2;
    ZakoBody b;
    zako_body_init(b, high, true);
    b.vel = b.command = {0, 0, 0.1f};
    ASSERT_NO_FATAL_FAILURE(other_body(0, 0.1f, uint32_t(low), 0));
    zako_body_move(b, true, 1.0f);
    EXPECT_NEAR(std::fabs(b.pos.x), 2.7f, 1e-2f);
}

// A knocked body leans over by its tilt's length in degrees about the level axis across it
// and rights itself over 180 frames once the knock is over.
TEST(ZakoBody, KnockedBodyTiltsAndRecovers) {
    ZakoBody b;
    zako_body_init(b, 1, true);
    b.flags |= ZAKO_B_KNOCK;
    b.tilt = {0, 0, 10};
    zako_body_move(b, true, 1.0f);
    EXPECT_NEAR(b.tilt_matrix.m[5], std::cos(10.0f * 3.14159265f / 180.0f), 1e-4f) << "10 degrees";
    EXPECT_NEAR(std::fabs(b.tilt_matrix.m[0]), 1.0f, 1e-4f) << "about the x axis";
    EXPECT_GT(b.tilt_timer, 170.0f);
    b.flags &= ~ZAKO_B_KNOCK;
    for (int i = 0; i < 200; ++i) zako_body_move(b, true, 1.0f);
    EXPECT_FLOAT_EQ(b.tilt_matrix.m[5], 1.0f);
    EXPECT_FLOAT_EQ(b.tilt_timer, 0.0f);
}

// The path measures the headroom of three more cells a step (the ceiling over the cell less
// 1.4 and 2.8); on cells flagged 0x200 the unit keeps to the field's liquid surface above them.
TEST_F(Zako, PathHeadroomAndLiquidCells) {
    BotNaviSet& set = mesh();
    ASSERT_NO_FATAL_FAILURE(box_mesh(set));
    // A liquid's surface (attribute bit 0x20) 10 above the floor, the ceiling over the cells.
    field.close();
    std::string err;
    ASSERT_TRUE(field.open(std::string(kFloor) + "box -100 10 -100 100 11 100 21\n", &err)) << err;
    ZakoList* list = zako_list();
    const EnemyId id = zako_id(1, 0, 0);
    ASSERT_TRUE(zako_spawn(list, id, 1, true));
    ZakoUnit* u = ene_find_zako(list, id);
    zako_list_update(*list);   // the list takes its navigation object
    zako_path_set_goal(u->path, {60, 0, 60}, false);
    zako_path_step({0, 0, 0}, u->path, {60, 0, 60});   // the search
    ASSERT_GT(u->path.route.count(), 4);
    EXPECT_EQ(u->path.measured, 0);
    for (BotNaviCellData& c : set.cells) c.flags |= 0x200u;   // (the route search keeps off them)
    zako_path_step({0, 0, 0}, u->path, {60, 0, 60});
    EXPECT_EQ(u->path.measured, 3);
    for (int i = 0; i < u->path.route.count(); ++i)
        EXPECT_NEAR(u->path.headroom[size_t(i)], i < 3 ? 10.0f - 1.4f - 2.8f : ZAKO_NO_HEADROOM, 1e-3f) << i;
    EXPECT_NEAR(u->path.height_offset, 10.0f, 1e-3f) << "the liquid's surface above the cell";
    Vec3 next;
    ASSERT_TRUE(zako_path_next_point(u->path, next));
    EXPECT_NEAR(next.y, 10.0f, 1e-3f);
    zako_list_destroy();
}

}  // namespace

namespace {

// A unit that has never searched a route finds its first roaming goal on the mesh: the
// lookup takes the list's navigation object (without it no goal is ever found, so no route
// is ever searched and the unit never moves).
TEST_F(Zako, AUnitThatNeverSearchedFindsARoamingPointOnTheMesh) {
    BotNaviSet& set = mesh();
    ASSERT_NO_FATAL_FAILURE(box_mesh(set));
    ZakoList* list = zako_list();
    const EnemyId id = zako_id(1, 0, 0);
    ASSERT_TRUE(zako_spawn(list, id, 1, true));
    zako_list_update(*list);   // the list's navigation object, made once the mesh is there
    ASSERT_NE(list->navi, nullptr);
    ZakoUnit* u = ene_find_zako(list, id);
    ASSERT_EQ(u->path.navi, nullptr);
    Vec3 cell;
    ASSERT_TRUE(zako_navi_point(u->path, {30, 5, -30}, cell));
    EXPECT_EQ(u->path.navi, list->navi);
    EXPECT_EQ(list->navi_users, 1);
    EXPECT_LT(std::hypot(cell.x - 30, cell.z + 30), 6.0f);
    EXPECT_FALSE(zako_navi_point(u->path, {300, 5, 300}, cell)) << "off the mesh";
    // The sensing step's roaming search with that: the first try finds its point.
    ZakoUnit& fresh = *u;
    zako_drop_navi(fresh.path);
    fresh.state = 2;
    fresh.mind.roam_wanted = 1;
    fresh.mind.roam_centre = {0, 0, -40};
    fresh.mind.roam_inner = 5, fresh.mind.roam_outer = 10;
    zako_sense(fresh);
    EXPECT_EQ(fresh.mind.roam_found, 1);
    EXPECT_EQ(fresh.mind.roam_failed, 0);
    zako_list_destroy();
}

}  // namespace
