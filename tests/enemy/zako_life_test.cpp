// Zako life cycle, forms and damage: a local unit appears and sends its state; a copy
// follows its owner's forms, ignores forms for units it owns, refuses malformed ones and
// is dropped when its owner never speaks; hits gather into one damage form; a kill answer
// is taken once and counted once in the room.
#include <cmath>
#include <cstring>
#include <limits>

#include "enemy/ene_queries.h"
#include "enemy/zako/zako.h"
#include "ene_battle_fixture.h"
#include "player/player_work.h"

namespace {

EnemyId zako_id(int serial, int member) {
    return EnemyId(0xB0000000u | 1u << 23 | uint32_t(serial) << 15 | uint32_t(member) << 3 | 1u);
}

class ZakoLife : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        zako_list_create();
        players.records[0].flags |= pflag::HERE;
    }
    void TearDown() override {
        zako_list_destroy();
        EneBattle::TearDown();
    }
    ZakoUnit* spawn(EnemyId id, bool local) {
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        EXPECT_TRUE(zako_spawn(zako_list(), id, 1, local));
        return ene_find_zako(zako_list(), id);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) zako_list_update(*zako_list());
    }
    std::vector<const NetForm_EneDamage*> damage_forms() { return wire.of<NetForm_EneDamage>(wire.queued); }
    static NetForm_EneZako state_form(EnemyId id, uint32_t flag, Vec3 pos) {
        NetForm_EneZako f;
        f.eneid = id;
        f.pos[0] = pos.x, f.pos[1] = pos.y, f.pos[2] = pos.z;
        f.vital = 100;
        f.flag = flag;
        f.pid = 3;
        return f;
    }
    static NetForm_EneDamage answer(EnemyId id, float vital, int killer, uint32_t shooter = 0) {
        NetForm_EneDamage d;
        d.eneid = id;
        d.damage = 10;
        d.vital = vital;
        d.shooter = shooter;
        d.pid = int8_t(killer);
        return d;
    }
    int kill_reports() {
        int n = 0;
        for (const auto* f : wire.of<NetForm_AriseEvent4>(wire.queued)) n += f->factor == 7;
        return n;
    }
};

TEST_F(ZakoLife, LocalUnitAppearsSendsAndDiesOnTheAnswer) {
    ZakoUnit* u = spawn(zako_id(1, 0), true);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, 0);
    tick();
    EXPECT_EQ(u->state, 1);
    EXPECT_EQ(u->visual_state, 3);
    EXPECT_TRUE(u->flags & ZAKO_F_PHASE);
    auto sent = wire.of<NetForm_EneZako>(wire.queued);
    ASSERT_EQ(sent.size(), 1u) << "a state form goes out in the frame of the appearance";
    EXPECT_EQ(sent[0]->flag & 7u, 5u) << "phase and present";
    tick();
    EXPECT_EQ(u->state, 2) << "a spawn point of type 1 is active one frame later";
    wire.queued.clear();
    tick(12);
    EXPECT_EQ(wire.of<NetForm_EneZako>(wire.queued).size(), 1u) << "every 12 ticks";
    // Not fully shown yet: hits are dropped. Shown: they land.
    EXPECT_FALSE(zako_damage(0, u->id, 5, 0, 0));
    tick(200);
    ASSERT_EQ(u->visual_state, 1);
    // The kill answer: the unit dies (state 3) and is counted once, duplicates change nothing.
    wire.queued.clear();
    NetForm_EneDamage d = answer(u->id, 0, 0);
    EXPECT_TRUE(receive(d));
    EXPECT_TRUE(receive(d));
    EXPECT_EQ(kill_reports(), 1);
    tick();
    EXPECT_EQ(u->state, 3);
    EXPECT_EQ(u->visual_state, 5);
    EXPECT_TRUE(u->body.flags & ZAKO_B_DEAD);
}

TEST_F(ZakoLife, HitsGatherIntoOneDamageForm) {
    ZakoUnit* u = spawn(zako_id(1, 0), true);
    tick(200);
    ASSERT_EQ(u->visual_state, 1);
    wire.queued.clear();
    // Two beam hits 5 ticks apart: one form with both, 15 ticks after the first.
    ASSERT_TRUE(zako_damage(0, u->id, 2, 7, 1));
    int sent_at = -1;
    for (int t = 1; t <= 30 && sent_at < 0; ++t) {
        if (t == 5) {
            ASSERT_TRUE(zako_damage(0, u->id, 3, 7, 1));
        }
        tick();
        if (!damage_forms().empty()) sent_at = t;
    }
    ASSERT_EQ(damage_forms().size(), 1u);
    EXPECT_EQ(sent_at, 15);
    EXPECT_FLOAT_EQ(damage_forms()[0]->damage, 5.0f);
    EXPECT_EQ(damage_forms()[0]->pid, 0);
    EXPECT_FLOAT_EQ(damage_forms()[0]->vital, -1.0f);
    // A single hit and a beam hit in one frame go together in the next update.
    wire.queued.clear();
    ASSERT_TRUE(zako_damage(0, u->id, 1, 7, 1));
    ASSERT_TRUE(zako_damage(0, u->id, 4, 7, 0));
    tick();
    ASSERT_EQ(damage_forms().size(), 1u);
    EXPECT_FLOAT_EQ(damage_forms()[0]->damage, 5.0f);
    EXPECT_EQ(u->delay_count, 0);
    // Damage collected for a unit that died before the send goes nowhere.
    wire.queued.clear();
    ASSERT_TRUE(zako_damage(0, u->id, 1, 7, 1));
    NetForm_EneDamage d = answer(u->id, 0, 5);
    receive(d);
    tick(20);
    EXPECT_TRUE(damage_forms().empty());
}

// This cabinet is player 0 and also runs player 5 (a bot it hosts). Each shooter's hit
// goes out under the shooter's id, and the game server's answer to that form (its copy
// with the hit points left) makes the shooter the unit's killer and the kill's credit.
TEST_F(ZakoLife, TheDamageFormNamesTheShooterWhoBecomesTheKiller) {
    players.records[5].flags |= pflag::HERE;
    for (int shooter : {0, 5}) {
        zako_list_destroy();
        zako_list_create();
        ZakoUnit* u = spawn(zako_id(1, 0), true);
        tick(200);
        ASSERT_EQ(u->visual_state, 1);
        wire.queued.clear();
        const int word = int(0x30000000u | uint32_t(shooter));
        ASSERT_TRUE(zako_damage(shooter, u->id, 500, word, 0));
        tick();
        ASSERT_EQ(damage_forms().size(), 1u) << shooter;
        NetForm_EneDamage d = *damage_forms()[0];
        EXPECT_EQ(d.pid, shooter) << "the form names the shooter, not the cabinet";
        EXPECT_EQ(d.shooter, uint32_t(word));
        wire.queued.clear();
        d.vital = 0;
        receive(d);
        tick();
        EXPECT_EQ(u->killer, shooter);
        ASSERT_EQ(kill_reports(), 1) << shooter;
        for (const auto* f : wire.of<NetForm_AriseEvent4>(wire.queued))
            if (f->factor == 7) {
                EXPECT_EQ(f->object, shooter);
            }
    }
}

TEST_F(ZakoLife, CopyFollowsItsOwnerAndRefusesBadForms) {
    ZakoUnit* r = spawn(zako_id(1, 0), false);
    ZakoUnit* mine = spawn(zako_id(2, 0), true);
    tick(3);
    EXPECT_EQ(r->state, 0) << "no form yet: invisible";
    // Phase 0 equals the copy's own phase: it stays waiting (the form still places it).
    NetForm_EneZako f = state_form(r->id, 0, {1, 2, 3});
    receive(f);
    tick();
    EXPECT_EQ(r->state, 0);
    EXPECT_FLOAT_EQ(r->body.pos.x, 1.0f);
    // A new phase: it appears; the owner becomes the sender's.
    f = state_form(r->id, 1u | 4u, {1, 2, 3});
    receive(f);
    tick();
    EXPECT_EQ(r->state, 1);
    EXPECT_EQ(r->owner_player, -35);
    tick(2);
    // Small error glides (one eighth), large error jumps, a clear present bit always jumps.
    struct Case {
        float x;
        uint32_t flag;
        bool jumps;
    } cases[] = {{15, 5u, false}, {16, 5u, true}, {1, 1u, true}};
    for (const Case& c : cases) {
        r->body.pos = {0, 2, 3};
        f = state_form(r->id, c.flag, {c.x, 2, 3});
        receive(f);
        tick();
        if (c.jumps)
            EXPECT_NEAR(r->body.pos.x, c.x, 0.5f) << c.x;
        else
            EXPECT_LT(r->body.pos.x, c.x * 0.5f) << c.x;
    }
    // Malformed forms are refused, whatever else they carry.
    const Vec3 before = r->body.pos;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NetForm_EneZako bad[4] = {state_form(r->id, 5u, {nan, 0, 0}), state_form(r->id, 5u, {0, 1e9f, 0}),
                              state_form(r->id, 1u << 12, {0, 0, 0}), state_form(r->id, 5u, {0, 0, 0})};
    bad[3].rot[0] = 40.0f;
    for (NetForm_EneZako& b : bad) {
        receive(b);
        tick();
        EXPECT_NEAR(r->body.pos.x, before.x, 1.0f);
        EXPECT_TRUE(std::isfinite(r->body.pos.y));
    }
    // A form for a unit this cabinet owns is ignored.
    const Vec3 own_pos = mine->body.pos;
    f = state_form(mine->id, 5u, {50, 50, 50});
    receive(f);
    tick();
    EXPECT_NEAR(mine->body.pos.x, own_pos.x, 1.0f);
    // An unknown id: nothing happens.
    f = state_form(zako_id(9, 0), 5u, {0, 0, 0});
    EXPECT_TRUE(receive(f));
}

TEST_F(ZakoLife, SilentOwnerCopyIsDropped) {
    ZakoUnit* r = spawn(zako_id(1, 0), false);
    const EnemyId id = r->id;
    tick(int(ZAKO_UNHEARD_LIMIT) - 10);
    ASSERT_NE(ene_find_zako(zako_list(), id), nullptr);
    tick(20);
    EXPECT_EQ(ene_find_zako(zako_list(), id), nullptr);
}

// Cabinet A owns the unit, cabinet B holds a copy and its player 1 shoots it. Both take
// the game server's kill answer (twice, as resends do); only B counts it.
TEST_F(ZakoLife, KillFromTheOtherCabinetIsCountedOnce) {
    auto run = [&](bool owner_here, int own) {
        zako_list_destroy();
        zako_list_create();
        wire.queued.clear();
        for (auto& w : players.records) w.flags &= ~pflag::HERE;
        set_local_player(own);
        players.records[own].flags |= pflag::HERE;
        players.records[1].flags |= 1u << 26;   // player 1 is simulated somewhere
        ZakoUnit* u = spawn(zako_id(1, 0), owner_here);
        if (!owner_here) {
            NetForm_EneZako f = state_form(u->id, 5u, {0, 0, 0});
            receive(f);
        }
        tick(200);
        EXPECT_EQ(u->visual_state, 1);
        if (own == 1) {
            EXPECT_TRUE(zako_damage(1, u->id, 500, 1, 0));
            tick();
            EXPECT_EQ(damage_forms().size(), 1u) << "the shooter's cabinet sends the damage";
        }
        NetForm_EneDamage d = answer(u->id, 0, 1);
        receive(d);
        receive(d);
        tick(2);
        EXPECT_EQ(u->state, 3);
        return kill_reports();
    };
    const int on_a = run(true, 0);
    const int on_b = run(false, 1);
    EXPECT_EQ(on_a + on_b, 1);
    EXPECT_EQ(on_b, 1);
}

TEST_F(ZakoLife, QueriesAnswerNoneForUnknownIds) {
    struct Case {
        EnemyId id;
        int type, kind;
        bool missile, marker_or_plain;
    } cases[] = {
        {ENEMY_ID_NONE, 0, 3, false, false},
        {EnemyId(0x12345678), 0, 3, false, false},           // not an enemy handle
        {zako_id(1, 0), 0, 3, false, false},                 // key 1 has no event yet
        {EnemyId(0xB0000000u | 1u << 23 | 1u << 15 | 5u), 0, 3, false, false},   // no object list
        {EnemyId(0xB0000000u | 31u << 23 | 1u << 8), 0, 3, false, true},   // a plain robot, unlocked
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ene_event_type_of_id(c.id), c.type) << std::hex << c.id;
        EXPECT_EQ(ene_get_object_kind(c.id), c.kind) << std::hex << c.id;
        EXPECT_EQ(ene_object_is_missile(c.id), c.missile) << std::hex << c.id;
        EXPECT_EQ(ene_marker_or_plain_robot(c.id), c.marker_or_plain) << std::hex << c.id;
    }
    ene_set_plain_robot_lock(true);
    EXPECT_FALSE(ene_marker_or_plain_robot(EnemyId(0xB0000000u | 31u << 23 | 1u << 8)));
    ene_manager_begin(nullptr);
    ene_set_current_group_table(&table);
    EXPECT_TRUE(ene_marker_or_plain_robot(EnemyId(0xB0000000u | 31u << 23 | 1u << 8))) << "begin clears the lock";
    EXPECT_EQ(ene_event_confirmed_count(nullptr), 0);
    EneEvent* none = nullptr;
    EXPECT_EQ(ene_event_confirmed_count(&none), 0);
    EneEvent e;
    e.confirmed_count = 4;
    EneEvent* some = &e;
    EXPECT_EQ(ene_event_confirmed_count(&some), 4);
    // An event of key 1 answers its type.
    NetForm_EneTerm t = term(1, 3, 2, 2, 120, wire.now);
    receive(t);
    if (ene_find_event(1)) {
        EXPECT_EQ(ene_event_type_of_id(zako_id(1, 0)), ene_find_event(1)->type);
    }
}

}  // namespace

namespace {

// Random bit patterns in every field of both received forms: nothing crashes, the copy's
// position stays finite and its hit points stay within 0..maximum.
TEST_F(ZakoLife, RandomFormsLeaveTheCopySound) {
    ZakoUnit* r = spawn(zako_id(1, 0), false);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto any_float = [&] {
        const uint32_t b = next();
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    };
    for (int i = 0; i < 20000; ++i) {
        if (next() & 1) {
            NetForm_EneZako f;
            f.eneid = (next() & 3) ? r->id : EnemyId(next());
            for (float& p : f.pos) p = (next() & 1) ? any_float() : float(int(next() % 200) - 100);
            for (float& a : f.rot) a = any_float();
            f.vital = any_float();
            f.flag = (next() & 1) ? next() : next() & 0x3FF;
            f.conquest_id = int8_t(next());
            f.pid = int8_t(next());
            receive(f);
        } else {
            NetForm_EneDamage d = answer((next() & 3) ? r->id : EnemyId(next()), any_float(), int8_t(next()), next());
            receive(d);
        }
        tick();
        ASSERT_TRUE(std::isfinite(r->body.pos.x) && std::isfinite(r->body.pos.y) && std::isfinite(r->body.pos.z)) << i;
        ASSERT_TRUE(r->hp >= 0 && r->hp <= r->hp_max) << i;
        if (r->state == 5) break;
    }
}

}  // namespace
