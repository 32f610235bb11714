// Hits on enemies routed by the id's category (zako, boss core, enemy object; robots and
// the boss body not here; unknown and unlisted ids ignored), the unit accessors, and
// detection over the records.
#include <cmath>

#include "enemy/ene_hits.h"
#include "enemy/ene_record.h"
#include "enemy/zako/zako.h"
#include "field/item_internal.h"
#include "field/objaccess.h"
#include "ene_obj_fixture.h"
#include "score/score_events.h"
#include "support/test_players.h"

namespace {

constexpr uint32_t kT0 = 200000;

EnemyId with_kind(int key, int serial, int group, int member, int kind) {
    return EnemyId(0xB0000000u | uint32_t(key) << 23 | uint32_t(serial) << 15 | uint32_t(group) << 8 |
                   uint32_t(member) << 3 | uint32_t(kind));
}


class EneHits : public ::testing::Test {
protected:
    void SetUp() override {
        cab.open(0);
        cab.event(1, 2, kT0);
        NetForm_EneObj f = plant_form(1, 1, 0, kT0, 500.0f);
        ASSERT_TRUE(cab.receive(f));
        for (uint32_t t = kT0 + 10; t < kT0 + 80; t += 16) cab.frame_at(t);
        ASSERT_TRUE(cab.obj(object)->flags & ENE_OBJ_APPEARED);
        zako_list_create();
        ASSERT_TRUE(zako_spawn(zako_list(), zako, 1, true));
        // Appeared and fully shown: hits land only then.
        ZakoUnit* u = ene_find_zako(zako_list(), zako);
        u->state = 2;
        u->visual_state = 1;
        if (EneRecord* r = ene_record_create(zako)) r->category = 1;
    }
    void TearDown() override {
        zako_list_destroy();
        cab.close();
    }
    EneObjCabinet cab;
    const EnemyId object = ene_obj_make_id(1, 1);
    const EnemyId zako = with_kind(1, 1, 0, 0, 1);
};

TEST_F(EneHits, DamageIsRoutedByTheIdsCategory) {
    const struct {
        const char* what;
        EnemyId id;
        bool landed;
        int zako_hits, object_hits;
    } rows[] = {
        {"zako in the list", zako, true, 1, 0},
        {"zako not in the list", with_kind(1, 9, 0, 0, 1), false, 0, 0},
        {"enemy object in the list", object, true, 0, 1},
        {"enemy object not in the list", ene_obj_make_id(1, 7), false, 0, 0},
        {"robot in a player slot", with_kind(1, 1, 1, 0, 0), false, 0, 0},
        {"robot kind 4", with_kind(1, 1, 1, 0, 4), false, 0, 0},
        {"boss body", with_kind(1, 0, 0, 0, 2), false, 0, 0},
        {"boss core without a boss", with_kind(1, 0, 0, 0, 3), false, 0, 0},
        {"kind 6", with_kind(1, 1, 0, 0, 6), false, 0, 0},
        {"kind 7", with_kind(1, 1, 0, 0, 7), false, 0, 0},
        {"no id", ENEMY_ID_NONE, false, 0, 0},
    };
    for (const auto& r : rows) {
        ZakoUnit* u = ene_find_zako(zako_list(), zako);
        EneObj* o = cab.obj(object);
        const float zb = u->damage, ob = o->damage;
        EneDamageRecord d;
        d.damage = 100.0f;
        d.value = -1;
        EXPECT_EQ(ene_apply_damage(d, 0, r.id), r.landed) << r.what;
        EXPECT_FLOAT_EQ(u->damage - zb, 100.0f * float(r.zako_hits)) << r.what;
        EXPECT_FLOAT_EQ(o->damage - ob, 100.0f * float(r.object_hits)) << r.what;
    }
    // A damage that is not a number lands nowhere.
    EneDamageRecord bad;
    bad.damage = std::nanf("");
    EXPECT_FALSE(ene_apply_damage(bad, 0, zako));
    // The accessors route alike.
    Vec3 v;
    Mat4 m;
    EXPECT_TRUE(ene_get_unit_velocity(zako, v));
    EXPECT_TRUE(ene_get_unit_velocity(object, v));
    EXPECT_FALSE(ene_get_unit_velocity(with_kind(1, 1, 1, 0, 0), v));
    EXPECT_TRUE(ene_get_unit_matrix(object, m, 0));
    EXPECT_FALSE(ene_get_unit_matrix(ene_obj_make_id(1, 7), m, 0));
}

// The target list is the record list: the walk visits every record once, and a target's
// position is its unit's place (none for a record without a unit).
TEST_F(EneHits, TheTargetListWalksTheRecordsWithTheirPositions) {
    const EnemyId lost = with_kind(1, 9, 0, 0, 1);
    if (EneRecord* r = ene_record_create(lost)) r->category = 1;
    int seen = 0, placed = 0;
    for (EneRecord* r = ene_target_first(); r; r = ene_target_next(r)) {
        ++seen;
        Vec3 p;
        if (!ene_target_get_position(*r, p)) {
            EXPECT_EQ(r->id, lost);
            continue;
        }
        ++placed;
        Mat4 m;
        ASSERT_TRUE(ene_target_matrix(*r, m));
        EXPECT_FLOAT_EQ(p.x, m.m[3]);
        EXPECT_FLOAT_EQ(p.z, m.m[11]);
    }
    EXPECT_EQ(seen, ene_record_count());
    EXPECT_EQ(placed, seen - 1);
    EXPECT_GE(placed, 2);  // the object and the zako
}

TEST_F(EneHits, DetectionOfZakoAndObjects) {
    // Without seconds a zako is marked for seven seconds' worth of frames; the first
    // detection by this cabinet's player is scored, a second one while it runs is not.
    EXPECT_TRUE(ene_set_detected(zako, 0, false, 0));
    EXPECT_EQ(ene_find_record(zako)->detect[0], 420);
    EXPECT_TRUE(ene_is_detected(zako));
    EXPECT_FALSE(ene_is_detected_by_device(zako));
    EXPECT_TRUE(ene_set_detected(zako, 0, false, 2));
    EXPECT_TRUE(ene_set_detected(object, 0, true, 1));
    EXPECT_TRUE(ene_is_detected_by_device(object));
    EXPECT_EQ(ene_get_target_attr(*ene_find_record(object)), 0);
    // A robot cannot be detected here; an unknown id neither.
    const EnemyId robot = with_kind(1, 1, 1, 0, 0);
    if (EneRecord* r = ene_record_create(robot)) r->category = 0;
    EXPECT_FALSE(ene_set_detected(robot, 0, false, 5));
    EXPECT_FALSE(ene_set_detected(with_kind(1, 9, 0, 0, 1), 0, false, 5));
    EXPECT_TRUE(ene_clear_detected(zako));
    EXPECT_FALSE(ene_is_detected(zako));
}

// A player whose robot carries a search device detects with the device: the device's
// countdown, lengthened by the robot's bonus seconds. Another player's detection is not.
TEST_F(EneHits, ASearchDeviceDetectsLongerOnTheDevicesCountdown) {
    TestPlayers players;
    RobotAssembly& a = players.records[3].assembly;
    a.search_device = 1;
    a.spotting_bonus = 2.5f;
    EXPECT_TRUE(ene_set_detected(zako, 3, false, 5));
    EXPECT_EQ(ene_find_record(zako)->detect[0], 0);
    EXPECT_EQ(ene_find_record(zako)->detect[1], 450);
    EXPECT_TRUE(ene_is_detected_by_device(zako));
    EXPECT_TRUE(ene_clear_detected(zako));
    EXPECT_TRUE(ene_set_detected(zako, 4, false, 5));
    EXPECT_EQ(ene_find_record(zako)->detect[0], 300);
    EXPECT_FALSE(ene_is_detected_by_device(zako));
}

// The score counts what the enemy code hands it, the units' and objects' own handles: a
// detection of the zako and of the object is queued with the co-operative values, damage
// to the object earns its steps, and its destruction counts once. Ids that are not enemy
// handles (an enemy slot's player id, a player, none) count nothing.
TEST_F(EneHits, RealEnemiesScoreByTheirHandles) {
    const ScoreRecord& rec = *score_record(0);
    EXPECT_TRUE(ene_set_detected(zako, 0, false, 5));
    EXPECT_TRUE(ene_set_detected(object, 0, false, 5));
    EXPECT_EQ(rec.pending_detections, 2);
    EXPECT_EQ(rec.pending_detection_value, 20 + 10) << "a zako (not a boss), a plant (class 0)";
    // 14 hits of 450 pass one step of damage (the server's answer has not come: 500 left).
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(ene_obj_hit(0, object, 450.0f, 0, false, false));
    EXPECT_GT(rec.enemy_object_damage_pts, 0);
    EXPECT_GT(count_score_dest_enemy_object(0, object), 0);
    EXPECT_EQ(rec.enemy_objects_destroyed, 1);
    for (const int id : {-33, 2, int(ENEMY_ID_NONE)}) {
        EXPECT_EQ(count_score_dest_enemy_object(0, id), 0) << id;
        EXPECT_EQ(count_score_enemy_object_damage(0, id, 450.0f), 0) << id;
    }
    for (const int id : {-33, int(ENEMY_ID_NONE)}) count_score_detection(0, id);
    EXPECT_EQ(rec.enemy_objects_destroyed, 1);
    EXPECT_EQ(rec.pending_detections, 2);
}

// The items' target search and sensors read the same list: the zako and the enemy object
// with their category, their unit's place and state; never more than the room given.
TEST_F(EneHits, TheItemsSeeTheTargetListsUnits) {
    FieldEnemyTarget list[8];
    const int n = item_enemy_targets(list, 8);
    ASSERT_EQ(n, 2);
    for (const EnemyId id : {zako, object}) {
        const FieldEnemyTarget* t = nullptr;
        for (int i = 0; i < n; ++i)
            if (list[i].handle == uint32_t(id)) t = &list[i];
        ASSERT_NE(t, nullptr) << std::hex << id;
        const EneRecord& r = *ene_find_record(id);
        EXPECT_EQ(t->type, id == zako ? 1 : 4);
        Vec3 p;
        ASSERT_TRUE(ene_target_get_position(r, p));
        EXPECT_FLOAT_EQ(t->pos.x, p.x);
        EXPECT_FLOAT_EQ(t->pos.z, p.z);
        EXPECT_EQ(t->alive, ene_target_alive(r));
        EXPECT_EQ(t->active, ene_target_engaged(r));
        EXPECT_EQ(t->attr, ene_get_target_attr(r));
    }
    EXPECT_TRUE(list[0].alive && list[1].alive);
    EXPECT_EQ(item_enemy_targets(list, 1), 1);
    EXPECT_EQ(item_enemy_targets(list, 0), 0);
}

}  // namespace

// What the other subsystems ask of an enemy through the object accessors (the weapons'
// sight, an impact stuck to it, a homing item's target) is the enemy's own answer: alive
// while its unit is; an enemy the accessors did not know was dead to all of them.
TEST_F(EneHits, TheObjectAccessorsAnswerAnEnemysLifeAsTheEnemyDoes) {
    for (const EnemyId id : {zako, object}) {
        EXPECT_TRUE(ene_target_alive(*ene_find_record(id))) << std::hex << id;
        EXPECT_TRUE(obj_handle_is_alive(ObjHandle(id))) << std::hex << id;
    }
    ene_find_zako(zako_list(), zako)->state = 5;  // downed
    EXPECT_FALSE(obj_handle_is_alive(ObjHandle(zako)));
    EXPECT_FALSE(obj_handle_is_alive(ObjHandle(with_kind(1, 9, 0, 0, 1)))) << "no such enemy";
}
