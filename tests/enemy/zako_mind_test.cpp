// The zako mind and weapon: target choice by table (cone, line of sight, distance, team,
// the last attacker), target upkeep (out of range at once, hidden for 300
// frames), the fire decision of each weapon category, the charge blast, the area weapon's
// open state and object, un-sticking, the debug switch; the queries by table; and the
// frame cost of 5 and 30 units.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/objhandle.h"
#include "enemy/ene_hit_records.h"
#include "enemy/zako/zako.h"
#include "hud/tgif.h"
#include "ene_arms_fixture.h"
#include "ene_battle_fixture.h"
#include "enemy/ene_manager.h"
#include "support/demo_field.h"
#include "support/test_points.h"
#include "player/player_work.h"

namespace {

EnemyId zako_id(int serial, int member) {
    return EnemyId(0xB0000000u | 1u << 23 | uint32_t(serial) << 15 | uint32_t(member) << 3 | 1u);
}

// The zako's arms (kinds 0..3 and kind 0's variant), guns unless a test gives another group
// word; kind 2's area reaches 12.
void zako_arms(int group = 2) {
    EnemyArms::open({{459, group}, {460, group}, {461, group}, {462, 22, 12.0f}, {463, group}});
}

class ZakoMind : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        ene_set_debug_word(0);
        zako_arms();
        zako_list_create();
        players.records[0].flags |= pflag::HERE;
    }
    void TearDown() override {
        zako_list_destroy();
        ene_set_debug_word(0);
        if (wall_open) field.close();
        wall_open = false;
        EnemyArms::close();
        EneBattle::TearDown();
    }
    // A local unit of team 1 at the origin facing +Z, active and fully shown; member k of
    // group 0 is of kind k.
    ZakoUnit* unit(int member = 0, int serial = 1) {
        table.groups[0].members[size_t(member)].state = member;
        const EnemyId id = zako_id(serial, member);
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        EXPECT_TRUE(zako_spawn(zako_list(), id, 1, true));
        ZakoUnit* u = ene_find_zako(zako_list(), id);
        u->state = 2;
        u->visual_state = 1;
        u->body.pos = u->body.prev_pos = {0, 0, 0};
        u->body.angles = u->body.turret = {0, 0, 0};
        return u;
    }
    void fighter(int i, int team, Vec3 pos) {
        PlayerWork& w = players.records[size_t(i)];
        w.flags |= pflag::ENTERED | pflag::REMOTE;
        w.flags2 |= pflag2::IN_HITS;
        w.team = team;
        w.pos = pos;
    }
    // A wall of the field that blocks sight lines: a box of half width `r` about a centre.
    void wall_at(Vec3 c, float r) {
        char text[160];
        std::snprintf(text, sizeof text, "part wall 16\nbox %g %g %g %g %g %g\n", c.x - r, c.y - r, c.z - r, c.x + r,
                      c.y + r, c.z + r);
        std::string err;
        ASSERT_TRUE(field.open(text, &err)) << err;
        wall_open = true;
    }
    TestField field;
    bool wall_open = false;
};

TEST_F(ZakoMind, TargetChoiceByTable) {
    struct Case {
        const char* what;
        Vec3 pos;
        int team;
        bool blocked, attacker;
        bool taken;
    };
    const Case cases[] = {
        {"in front within 80", {0, 0, 30}, 0, false, false, true},
        {"same team", {0, 0, 30}, 1, false, false, false},
        {"beyond the candidate range", {0, 0, 90}, 0, false, false, false},
        {"behind, outside the wide cone", {0, 0, -30}, 0, false, false, false},
        {"behind but nearer than 15", {0, 0, -12}, 0, false, false, true},
        {"beside, within 60 degrees of the facing", {25, 0, 20}, 0, false, false, true},
        {"in front, sight blocked", {0, 0, 30}, 0, true, false, false},
        {"nearer than 15, sight blocked", {0, 0, 12}, 0, true, false, true},
        {"behind at 200, the last attacker", {0, 0, -200}, 0, false, true, true},
        {"behind at 250, the last attacker", {0, 0, -250}, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.blocked) wall_at({0, 1.4f, c.pos.z * 0.5f}, 2.0f);
        fighter(5, c.team, c.pos);
        ZakoUnit* u = unit();
        if (c.attacker) u->last_attacker = 5;
        zako_sense(*u);
        EXPECT_EQ(u->mind.target == ObjHandle(5), c.taken);
        EXPECT_EQ(u->last_attacker, -1) << "the attacker is consulted once";
    }
}

TEST_F(ZakoMind, NearestCandidateFirstAndNoneOutsideState2) {
    fighter(3, 0, {0, 0, 40});
    fighter(4, 0, {0, 0, 20});
    ZakoUnit* u = unit();
    u->state = 1;
    zako_sense(*u);
    EXPECT_EQ(u->mind.target, OBJ_HANDLE_NONE) << "senses only while active";
    u->state = 2;
    zako_sense(*u);
    EXPECT_EQ(u->mind.target, ObjHandle(4));
    EXPECT_FLOAT_EQ(u->mind.distance2, 20.0f * 20.0f + 1.4f * 1.4f) << "from the eye";
}

TEST_F(ZakoMind, CoreTakenFromBesideButNotFromDirectlyAbove) {
    // The players' core (team 0) is control point 4, at the origin.
    test_points_open({{Vec3{500, 0, 500}}, {Vec3{-500, 0, 500}}, {Vec3{500, 0, -500}}, {Vec3{-500, 0, -500}},
                      {Vec3{0, 0, 0}, 0, true}});
    ZakoUnit* u = unit();
    u->conquest = 4;
    u->body.pos = {0, 40, 0};   // above the core: the approach is blocked
    zako_sense(*u);
    EXPECT_EQ(u->mind.target, OBJ_HANDLE_NONE);
    EXPECT_TRUE(u->status & ZAKO_S_CORE_BLOCKED);
    u->body.pos = {40, 0, 0};   // the bit holds until a patrol goal is reached or a respawn
    zako_sense(*u);
    EXPECT_EQ(u->mind.target, OBJ_HANDLE_NONE);
    u->status &= ~ZAKO_S_CORE_BLOCKED;
    zako_sense(*u);
    EXPECT_EQ(u->mind.target, ObjHandle(0x80000004u)) << "beside the core, within 80";
    u->mind.target = OBJ_HANDLE_NONE;
    u->conquest = 2;   // another objective: the core is no target
    zako_sense(*u);
    EXPECT_EQ(u->mind.target, OBJ_HANDLE_NONE);
    test_points_close();
}

TEST_F(ZakoMind, TargetDroppedOutOfRangeAtOnceAndHiddenAfter300Frames) {
    fighter(5, 0, {0, 0, 30});
    ZakoUnit* u = unit();
    zako_sense(*u);
    ASSERT_EQ(u->mind.target, ObjHandle(5));
    zako_track_target(*u);
    EXPECT_EQ(u->mind.seen, 1);
    players.records[5].pos = {0, 0, 245};
    zako_track_target(*u);
    EXPECT_EQ(u->mind.target, OBJ_HANDLE_NONE) << "beyond 240 from the eye";
    // Hidden behind a wall: kept while the unseen count reaches -300, dropped after.
    players.records[5].pos = {0, 0, 30};
    zako_sense(*u);
    ASSERT_EQ(u->mind.target, ObjHandle(5));
    wall_at({0, 1.4f, 15}, 3.0f);
    for (int i = 0; i < 300; ++i) zako_track_target(*u);
    EXPECT_EQ(u->mind.target, ObjHandle(5));
    EXPECT_EQ(u->mind.seen, -300);
    zako_track_target(*u);
    zako_track_target(*u);
    EXPECT_EQ(u->mind.target, OBJ_HANDLE_NONE);
}

TEST_F(ZakoMind, FireDecisionByWeapon) {
    struct Case {
        const char* what;
        int category, rounds;
        bool reloading;
        Vec3 target;
        bool fires;
    };
    const Case cases[] = {
        {"gun, target in the narrow cone", 2, 10, false, {0, 1.4f, 30}, true},
        {"gun, empty magazine", 2, 0, false, {0, 1.4f, 30}, false},
        {"gun, reloading", 2, 10, true, {0, 1.4f, 30}, false},
        {"gun, target beside (outside 30 degrees)", 2, 10, false, {20, 1.4f, 20}, false},
        {"area weapon", 20, 0, false, {20, 1.4f, 20}, true},
        {"charge, within 20", 9, 0, false, {0, 0, 18}, true},
        {"charge, at 25 before charging", 9, 0, false, {0, 0, 25}, false},
        {"no weapon category", 5, 10, false, {0, 1.4f, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        zako_arms(c.category);
        fighter(5, 0, c.target);
        ZakoUnit* u = unit();
        ASSERT_TRUE(u->arms && u->arms->current);
        u->arms->current->rounds = c.rounds;
        u->arms->current->reload_state = c.reloading ? 1 : 0;
        u->mind.target = ObjHandle(5);
        zako_track_target(*u);
        EXPECT_EQ((u->status & ZAKO_S_FIRING) != 0, c.fires);
        // Not fully shown: no fire.
        u->status = 0;
        u->visual_state = 3;
        zako_track_target(*u);
        EXPECT_EQ(u->status & ZAKO_S_FIRING, 0u);
    }
}

TEST_F(ZakoMind, ChargeKeepsChargingTo30AndBlastsAt180Frames) {
    zako_arms(75);
    fighter(5, 0, {0, 0, 18});
    ZakoUnit* u = unit();
    const float hp = u->hp;
    ASSERT_GT(hp, 0);
    u->mind.target = ObjHandle(5);
    int frames = 0;
    // The target steps back to 25 once charging began: still in reach.
    for (; frames < 400 && u->damage <= 0; ++frames) {
        u->status &= ~ZAKO_S_FIRING;
        zako_track_target(*u);
        if (frames == 10) players.records[5].pos = {0, 0, 25};
        zako_fire(*u);
        u->charge_prev = u->charge;
        u->charge = (u->status & ZAKO_S_FIRING) ? u->charge + 1 : 0;
    }
    EXPECT_EQ(frames, 181) << "the damage lands in the frame the charge reaches 180";
    EXPECT_FLOAT_EQ(u->damage, hp) << "all its hit points";
    EXPECT_EQ(u->attacker_word, int(u->id));
    // An interrupted charge starts again from 0.
    u->hp = hp;
    u->damage = 0;
    u->charge = 100;
    players.records[5].pos = {0, 0, 40};
    u->mind.seen = 0;   // seen afresh: the last seen position follows
    u->status &= ~ZAKO_S_FIRING;
    zako_track_target(*u);
    EXPECT_EQ(u->status & ZAKO_S_FIRING, 0u);
}

TEST_F(ZakoMind, GunFiresOnlyWithTheFiringBitAndATarget) {
    ZakoUnit* u = unit();
    ASSERT_NE(u->arms, nullptr);
    zako_fire(*u);
    u->status |= ZAKO_S_FIRING;
    zako_fire(*u);
    EXPECT_FALSE(EnemyArms::pulled(u->arms));
    u->mind.target = ObjHandle(5);
    zako_fire(*u);
    EXPECT_TRUE(EnemyArms::aimed(u->arms)) << "along the turret";
}

TEST_F(ZakoMind, StuckUnitGivesUpAfter181FramesAndDashes) {
    ZakoUnit* u = unit(1);   // flying
    zako_path_set_goal(u->path, {50, 0, 0}, false);
    u->body.stuck_frames = 61;
    zako_steer(*u);
    EXPECT_TRUE(u->status & ZAKO_S_STUCK);
    EXPECT_TRUE(u->path.has_goal);
    u->body.stuck_frames = 181;
    zako_steer(*u);
    EXPECT_FALSE(u->path.has_goal) << "path and goal dropped";
    EXPECT_EQ(u->body.stuck_frames, 0);
    EXPECT_GT(u->body.dash_timer, 0) << "a dash in a random direction";
    EXPECT_NEAR(u->body.dash_dir.y, 0.0f, 1e-6f);
}

TEST_F(ZakoMind, TurnsTowardsItsTargetAtTheTurnRate) {
    ZakoUnit* u = unit();
    u->mind.move_mode = 1;
    u->mind.last_seen = {10, 0, 0};   // a quarter turn to the right
    zako_turn(*u);
    EXPECT_NEAR(u->body.angles.y, 0.03f, 1e-6f);
    for (int i = 0; i < 100; ++i) zako_turn(*u);
    EXPECT_NEAR(u->body.angles.y, 1.5707963f, 1e-4f);
    EXPECT_FLOAT_EQ(u->body.turret.y, u->body.angles.y);
    EXPECT_GT(u->body.turret.x, 0.0f) << "the look point lies below the turret";
}

// A zako unit's target info is labelled with its unit's name: a drone of a member kind 0..3;
// a member of another kind, or an id no unit holds, has none.
TEST_F(ZakoMind, AZakoUnitsTargetInfoCarriesItsName) {
    const struct {
        int member, serial;
        const char* name;
    } rows[] = {{0, 1, "Drone"}, {3, 2, "Drone"}, {4, 3, ""}};
    for (const auto& r : rows) {
        const ZakoUnit* u = unit(r.member, r.serial);
        TargetInfo e{};
        e.kind = TGIF_ZAKO;
        e.id = int(u->id);
        tgif_build_label(&e);
        EXPECT_STREQ(e.name, r.name) << r.member;
    }
    TargetInfo gone{};
    gone.kind = TGIF_ZAKO;
    gone.id = int(zako_id(9, 0));
    tgif_build_label(&gone);
    EXPECT_STREQ(gone.name, "");
}

TEST_F(ZakoMind, DebugBitStopsThinkingAndFire) {
    fighter(5, 0, {0, 0, 10});
    ene_set_debug_word(0x100);
    ZakoUnit* u = unit();
    zako_sense(*u);
    zako_think(*u);
    EXPECT_EQ(u->mind.ai_mode, 3);
    EXPECT_EQ(u->mind.move_mode, 3);
    EXPECT_EQ(u->status & ZAKO_S_FIRING, 0u);
}

TEST_F(ZakoMind, QueriesByTable) {
    ZakoUnit* u = unit();
    struct Case {
        int state;
        bool alive, present;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, true}, Case{3, true, false},
                          Case{4, true, false}, Case{5, false, false}}) {
        u->state = c.state;
        EXPECT_EQ(zako_is_alive(u), c.alive) << c.state;
        EXPECT_EQ(zako_is_present(u), c.present) << c.state;
    }
    EXPECT_FALSE(zako_is_alive(nullptr));
    EXPECT_FALSE(zako_is_present(nullptr));
    EXPECT_STREQ(zako_get_name(u), "Drone");
    EXPECT_EQ(zako_get_name(nullptr), nullptr);
    const float raise[] = {0.0f, 1.4f, 2.8f, 2.8f, 2.8f, 1.4f};
    for (int part = 0; part < 6; ++part) {
        Vec3 p;
        ASSERT_TRUE(zako_get_aim_pos(&p, part, u));
        EXPECT_FLOAT_EQ(p.y, raise[part]) << part;
    }
    EXPECT_FALSE(zako_get_aim_pos(nullptr, 1, nullptr));
    EXPECT_EQ(ene_zako_at(zako_list(), 1), nullptr) << "n equal to the count";
    Vec3 w;
    angles_wrap(w, {7.0f, -7.0f, 200.0f * 3.14159265f + 0.5f});
    EXPECT_NEAR(w.x, 7.0f - 6.2831853f, 1e-5f);
    EXPECT_NEAR(w.y, -7.0f + 6.2831853f, 1e-5f);
    EXPECT_NEAR(w.z, 0.5f, 1e-3f);
    angles_wrap(w, {NAN, INFINITY, 0});
    EXPECT_EQ(w.x, 0.0f) << "a broken angle reads 0";
    EXPECT_EQ(w.y, 0.0f);
}

// The shared record helpers keep the order of their values.
TEST(EneHitRecords, FilledInOrderAndCleared) {
    EneHitRecordA a;
    const int marker = 0;
    hit_record_fill_a(3, 10, 1, 2, 11, 4, 12, {13, 14}, 15, {16, 17}, 18, 0.5f, 19, &marker, a);
    EXPECT_EQ(a.player, 3);
    EXPECT_EQ(a.byte1, 2);
    EXPECT_EQ(a.byte2, 4);
    EXPECT_EQ(a.pair0.b, 14);
    EXPECT_EQ(a.pair1.a, 16);
    EXPECT_EQ(a.word4, 18);
    EXPECT_EQ(a.value, 0.5f);
    EXPECT_EQ(a.word5, 19);
    EXPECT_EQ(a.pointer, &marker);
    EneHitRecordB b;
    hit_record_fill_b(5, 20, {21, 22}, 23, {24, 25}, 26, 2.5f, 27, 28, 29, 30, 7, 31, 8, 9, b);
    EXPECT_EQ(b.pair1.b, 25);
    EXPECT_EQ(b.word2, 26);
    EXPECT_EQ(b.words[3], 30);
    EXPECT_EQ(b.byte0, 7);
    EXPECT_EQ(b.word3, 31);
    EXPECT_EQ(b.byte2, 9);
    EneRefRecord r;
    for (int32_t& w : r.words) w = 5;
    ref_record_clear(r);
    const int32_t want[6] = {0, 0, 0, -1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.words[i], want[i]) << i;
}

// The frame cost of the list with 5 and 30 units chasing players: one unit senses per
// frame, so the cost per unit should stay flat. Prints the figures.
TEST_F(ZakoMind, BenchmarkListUpdate) {
    for (int p = 1; p < 9; ++p) fighter(p, 0, {float(p) * 6.0f, 0, 30});
    double per_frame[2] = {0, 0};
    const int counts[2] = {5, 30};
    for (int k = 0; k < 2; ++k) {
        zako_list_destroy();
        zako_list_create();
        for (int i = 0; i < counts[k]; ++i) {
            ZakoUnit* u = unit(i % 9, i + 1);
            u->body.pos = {float(i % 6) * 4.0f, 0, float(i / 6) * 4.0f};
        }
        constexpr int kFrames = 600;
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) zako_list_update(*zako_list());
        const auto t1 = std::chrono::steady_clock::now();
        per_frame[k] = std::chrono::duration<double, std::micro>(t1 - t0).count() / kFrames;
    }
    std::printf("zako list update: %d units %.1f us/frame (%.2f us/unit), %d units %.1f us/frame (%.2f us/unit)\n",
                counts[0], per_frame[0], per_frame[0] / counts[0], counts[1], per_frame[1], per_frame[1] / counts[1]);
    EXPECT_LT(per_frame[1], 1.0e6);
}

}  // namespace
