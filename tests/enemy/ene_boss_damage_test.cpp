// Damage to the boss: a core hit is applied once, by the cabinet that simulates the
// attacker (or by the master when its cabinet has left), capped, with the tally; the
// vital's keep-alive and the half-vital barrage; the sub-core parity; the threat table
// by table; the vital object's paced speed; the attack requests; armed markers burning it.
#include "arms/arms.h"
#include "ene_boss_comp_fixture.h"
#include "support/test_markers.h"

namespace {

class BossDamage : public CompBattle {
protected:
    void SetUp() override {
        CompBattle::SetUp();
        boss().flags |= BOSS_F_TARGETABLE;
        boss().state = BOSS_DOWN;
        fighter(0, 0, {0, 0, 0}, true);   // this cabinet's player
        fighter(2, 0, {0, 0, 0});         // simulated by another cabinet
        fighter(5, 1, {0, 0, 0}, true);   // on the boss's team
    }
    uint32_t core_id() const { return BOSS_CORE_HANDLE; }
};

TEST_F(BossDamage, CoreHitAppliedOnceAcrossCabinets) {
    struct Case {
        int player;
        bool master;
        int hits;
        bool threat;
        const char* what;
    };
    const Case cases[] = {
        {0, true, 1, true, "own player, master"},
        {0, false, 1, true, "own player, not master"},
        {2, true, 0, true, "player of another cabinet: its cabinet applies it"},
        {2, false, 0, true, "the same on a third cabinet"},
        {7, true, 1, true, "attacker's cabinet left: the master applies it"},
        {7, false, 0, true, "attacker's cabinet left: not the master"},
        {5, true, 0, false, "the boss's own team"},
    };
    for (const Case& c : cases) {
        comp->threat = BossThreatTable();
        set_master_player(c.master ? 0 : 3);
        ene_boss_update(boss());   // the master flag follows
        boss().state = BOSS_DOWN;
        clear_core_damage();
        ene_boss_on_hit(core_id(), 300.0f, c.player, 0, true);
        EXPECT_EQ(core_damage() > 0, c.hits == 1) << c.what;
        EXPECT_EQ(comp->threat.threat[c.player] >= 300.0f, c.threat) << c.what;
    }
    // Outside a down the core takes nothing.
    clear_core_damage();
    boss().state = BOSS_ACTIVE;
    EXPECT_FALSE(ene_boss_on_hit(core_id(), 300.0f, 0, 0, true));
    EXPECT_EQ(core_damage(), 0.0f);
}

TEST_F(BossDamage, CoreDamageCapAndTally) {
    ene_boss_clear_tally(0);
    ASSERT_TRUE(ene_boss_add_hate(0, 50000.0f, 1, true));
    // The boss's own team's core (team 1), capped, held for the core flag.
    EXPECT_FLOAT_EQ(ctpt_point(1)->damage_held, 20000.0f);
    EXPECT_FLOAT_EQ(core_damage(), 20000.0f);
    EXPECT_EQ(ene_boss_damage_tally(0), 20000.0f);
    ene_boss_add_hate(0, 100.0f, 1, false);   // not tallied
    EXPECT_EQ(ene_boss_damage_tally(0), 20000.0f);
    // Not targetable: nothing at all.
    boss().flags &= ~BOSS_F_TARGETABLE;
    clear_core_damage();
    EXPECT_FALSE(ene_boss_add_hate(0, 100.0f, 1, true));
    EXPECT_EQ(core_damage(), 0.0f);
}

TEST_F(BossDamage, VitalKeepAliveAndHalfBarrage) {
    BossRecord& b = boss();
    b.flags |= BOSS_F_MASTER;
    b.state = BOSS_ACTIVE;
    b.vital_max = 1000, b.vital = 520;
    // Crossing half: one barrage request.
    EXPECT_TRUE(ene_boss_damage_vital(b, 0, 30, true));
    EXPECT_EQ(comp->mortar.salvo_time, wire.now);
    EXPECT_NE(comp->mortar.pending_mode, 0);
    comp->mortar.salvo_time = 0;
    EXPECT_TRUE(ene_boss_damage_vital(b, 0, 30, true));   // stays below: none
    EXPECT_EQ(comp->mortar.salvo_time, 0u);
    // Keep-alive leaves 1.0; without it the vital empties and names the player.
    EXPECT_TRUE(ene_boss_damage_vital(b, 0, 5000, true));
    EXPECT_EQ(b.vital, 1.0f);
    EXPECT_EQ(b.downed_by, -1);
    EXPECT_TRUE(ene_boss_damage_vital(b, 4, 5000, false));
    EXPECT_LE(b.vital, 0.0f);
    EXPECT_EQ(b.downed_by, 4);
    // Only the master; never for nothing.
    EXPECT_FALSE(ene_boss_damage_vital(b, 0, 0, false));
    b.flags &= ~BOSS_F_MASTER;
    b.vital = 500;
    EXPECT_FALSE(ene_boss_damage_vital(b, 0, 10, false));
    EXPECT_EQ(b.vital, 500.0f);
    // No barrage while an appearance is pending.
    b.flags |= BOSS_F_MASTER;
    b.vital = 520;
    ene_status_block().pending_kind = 2;
    ene_boss_damage_vital(b, 0, 30, true);
    EXPECT_EQ(comp->mortar.salvo_time, 0u);
    ene_status_block().pending_kind = 0;
}

TEST_F(BossDamage, ThreatTableByTable) {
    struct Case {
        int player, team;
        bool entered, in_hits;
        bool gains;
    };
    const Case cases[] = {
        {1, 0, true, true, true}, {3, 1, true, true, false}, {4, 0, false, true, false}, {6, 0, true, false, false},
    };
    for (const Case& c : cases) {
        PlayerWork& w = players.records[size_t(c.player)];
        w.team = c.team;
        w.flags = c.entered ? pflag::ENTERED : 0;
        w.flags2 = c.in_hits ? pflag2::IN_HITS : 0;
    }
    BossThreatTable t;
    ene_boss_threat_update(t, 1, {0, 0, 0});
    for (const Case& c : cases) {
        EXPECT_EQ(t.threat[c.player] > 0, c.gains) << c.player;
        if (!c.gains) {
            EXPECT_EQ(t.jitter[c.player], 0.0f) << c.player;
        }
        EXPECT_LT(t.jitter[c.player], 0.001f);
    }
    // A player whose marker stands on the field weighs parameter 30 a frame, not 28.
    {
        TestMarkers markers;
        MarkerDamageArea area;
        area.kind = 9;
        area.attacker = 1;
        markers.set({area});
        BossThreatTable m;
        ene_boss_threat_update(m, 1, {0, 0, 0});
        ASSERT_GT(m.threat[1], 0.0f);
        EXPECT_NEAR(m.threat[1], t.threat[1] * ene_get_param(30) / ene_get_param(28), 1e-3f);
    }
    // The threat's arms test reads the flag word of the player's current arms state (the
    // current slot of its arms unit); a player without a unit, or one whose slot carries
    // another flag, is not counted.
    ArmsUnit unit;
    unit.in_use = 1;
    unit.current = &unit.slots[0];
    EXPECT_FALSE(ene_boss_player_arms_flagged(1)) << "no arms unit";
    players.records[1].arms_unit = &unit;
    unit.slots[0].flags = 0x20u;
    EXPECT_FALSE(ene_boss_player_arms_flagged(1));
    unit.slots[0].flags = 0x10u | 0x20u;
    EXPECT_TRUE(ene_boss_player_arms_flagged(1));
    EXPECT_FALSE(ene_boss_player_arms_flagged(2)) << "another player";
    players.records[1].arms_unit = nullptr;
    // Damage ranks players; one far from the hit object gains half as much again.
    BossThreatTable r;
    players.records[8].pos = {0, 0, 0};
    players.records[9].pos = {0, 0, 200};
    players.records[10].pos = {0, 0, 201};
    for (int p : {8, 9, 10}) ene_boss_add_threat(0u, p, r, 100.0f);   // object 0: player 0 at the origin
    EXPECT_EQ(r.threat[8], 100.0f);
    EXPECT_EQ(r.threat[9], 100.0f);
    EXPECT_EQ(r.threat[10], 150.0f);
    ene_boss_add_threat(0u, 24, r, 100.0f);   // players 0..23 only
    ene_boss_add_threat(0u, -1, r, 100.0f);
}

TEST_F(BossDamage, VitalObjectPacedAndSubcoreParity) {
    BossVitalObject v;
    v.speed = 1.0f;
    Mat4 m;
    mat_identity(m);
    for (int i = 0; i < 49; ++i) ene_vital_object_update(v, 0.5f, m, nullptr);
    EXPECT_GT(v.speed, 0.5f);
    ene_vital_object_update(v, 0.5f, m, nullptr);
    EXPECT_NEAR(v.speed, 0.5f, 1e-4f);
    // Sub-cores: parts of kind 5 without field objects count as lost.
    BossRecord& b = boss();
    for (int i = 0; i < 3; ++i) {
        auto* p = new BossPart();
        p->kind = 5, p->index = i;
        b.parts->parts.push_back(p);
        b.flags &= ~BOSS_F_SUBCORES_LOST;
        ene_boss_subcore_lost(b, 2);
        EXPECT_EQ(bool(b.flags & BOSS_F_SUBCORES_LOST), i == 1) << i;
    }
}

TEST_F(BossDamage, AttackRequests) {
    BossRecord& b = boss();
    ene_boss_set_mortar_time(b, wire.now - 10);   // earlier: nothing
    EXPECT_EQ(comp->mortar.salvo_time, 0u);
    ene_boss_set_mortar_time(b, wire.now + 500);
    EXPECT_EQ(comp->mortar.salvo_time, wire.now + 500);
    comp->mortar.mode = 2;                         // a salvo runs: nothing
    ene_boss_set_mortar_time(b, 0);
    EXPECT_EQ(comp->mortar.salvo_time, wire.now + 500);
    // Sub-cores go off 500 ms apart from the one that opened last.
    for (int i = 0; i < 3; ++i) {
        auto* p = new BossPart();
        p->kind = 5, p->index = i, p->phase_start = i == 1 ? 900u : 100u;
        b.parts->parts.push_back(p);
    }
    ene_boss_schedule_subcores(b, wire.now);
    EXPECT_EQ(b.parts->parts[1]->due_time, wire.now + 1000);
    EXPECT_EQ(b.parts->parts[2]->due_time, wire.now + 1500);
    EXPECT_EQ(b.parts->parts[0]->due_time, wire.now + 2000);
    // A gun area arms the main gun with its offset time.
    b.boss_kind = 1;
    ene_boss_add_gun_area(b, 5000, 1234.9f, false);
    BossArea* a = ene_first_boss_area(&comp->areas);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, 2);
    EXPECT_EQ(a->core_damage, 1234);
    EXPECT_EQ(comp->gun.strike, 1);
    EXPECT_EQ(comp->gun.cue_time, 7000u);
}

}  // namespace

#include "base/task.h"
#include "effect/shockwave.h"

namespace {

// Armed markers burn the boss: one in reach of its body hurts the vital while the boss is
// active and targetable, counts the deployer's threat and is used by the boss once; an
// unarmed marker or one out of reach does nothing; before the boss takes marker damage an
// armed marker in reach is only flagged (bit 14). The active state clears the boss's
// used-up bit (22) of every marker.
TEST_F(BossDamage, ArmedMarkersBurnTheBoss) {
    TestMarkers markers;
    markers.set({{9, {10, 0, 0}, 5, 100, 0}, {0, {5, 0, 0}, 5, 100, 0}, {9, {500, 0, 0}, 5, 100, 0}});
    auto flags = [](int k) {
        MarkerRef m = nullptr;
        EXPECT_TRUE(marker_first(m));
        for (int i = 0; i < k && m; ++i) marker_next(m);
        return m ? m->flags : 0u;
    };
    BossRecord& b = boss();
    b.flags |= BOSS_F_MASTER;   // the master decides the vital
    b.state = BOSS_ACTIVE;
    b.vital = b.vital_max = 1.0e6f;
    b.part_damage_scale = 1.0f;
    comp->threat = BossThreatTable();
    ene_boss_damage_markers(b);
    const float once = b.vital_max - b.vital;
    EXPECT_GT(once, 0.0f) << "the armed marker in reach burns the vital";
    EXPECT_GT(comp->threat.threat[0], 0.0f) << "its deployer's threat";
    EXPECT_TRUE(flags(0) & MKF_BOSS_SCORED);
    EXPECT_FALSE(flags(1) & MKF_BOSS_SCORED) << "unarmed";
    EXPECT_FALSE(flags(2) & MKF_BOSS_SCORED) << "out of reach";
    ene_boss_damage_markers(b);
    EXPECT_NEAR(b.vital_max - b.vital, 2 * once, once * 1e-3f) << "it burns every frame";
    // Not targetable: the threat only.
    b.flags &= ~BOSS_F_TARGETABLE;
    const float before = b.vital;
    ene_boss_damage_markers(b);
    EXPECT_EQ(b.vital, before);
    // Waiting to appear: the marker in reach is only flagged.
    markers.set({{9, {10, 0, 0}, 5, 100, 0}});
    b.flags |= BOSS_F_TARGETABLE;
    b.state = BOSS_WAIT_APPEAR;
    ene_boss_damage_markers(b);
    EXPECT_EQ(b.vital, before);
    EXPECT_TRUE(flags(0) & (1u << 14));
    EXPECT_FALSE(flags(0) & MKF_BOSS_SCORED);
    // The used-up bit goes in the active state.
    MarkerRef m = nullptr;
    ASSERT_TRUE(marker_first(m) && m);
    m->flags |= MKF_QUICK_DEPLOYED;
    EXPECT_TRUE(ene_boss_clear_marker_bits());
    EXPECT_FALSE(m->flags & MKF_QUICK_DEPLOYED);
    EXPECT_FALSE(ene_boss_clear_marker_bits()) << "none left";
}

// Shock waves reach the core only while the boss is down, once per wave, and only waves of
// owners simulated here (the others' cabinets apply theirs); the boss side's own waves (the
// foot impacts) never hurt it.
TEST_F(BossDamage, ShockWavesOnTheCore) {
    task_system_init();
    open_cores();
    shockwave_task_open();
    shockwave_init();
    comp->core.has_pos_override = true;
    comp->core.pos_override = {0, 10, 0};
    comp->core.radius = 5;
    const float at[3] = {0, 10, 0};
    auto wave = [&](int32_t owner) {
        int32_t attack[10] = {owner, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ShockWave* w = shockwave_spawn(at, attack, 20.0f, 100, 2, 300.0f, 0.0f);
        shockwave_update(1.0f);
        return w;
    };
    const struct {
        int32_t owner;
        int state;
        int hits;
        const char* what;
    } rows[] = {
        {0, BOSS_DOWN, 1, "this cabinet's player"},
        {2, BOSS_DOWN, 0, "a player of another cabinet"},
        {-6, BOSS_DOWN, 0, "the boss side"},
        {0, BOSS_ACTIVE, 0, "boss not down"},
    };
    for (const auto& r : rows) {
        ASSERT_NE(wave(r.owner), nullptr);
        boss().state = r.state;
        clear_core_damage();
        ene_boss_hit_by_shockwaves(boss());
        const float once = core_damage();
        EXPECT_EQ(once > 0, r.hits == 1) << r.what;
        ene_boss_hit_by_shockwaves(boss());   // the same wave never twice
        EXPECT_EQ(core_damage(), once) << r.what;
        shockwave_exit();
        shockwave_init();
    }
    // A foot impact spawns the boss side's wave, which leaves the boss and its core alone.
    boss().state = BOSS_DOWN;
    clear_core_damage();
    ene_boss_impact_at({0, 10, 0}, boss());
    ASSERT_EQ(shockwave_count(), 1);
    shockwave_update(1.0f);
    ene_boss_hit_by_shockwaves(boss());
    EXPECT_EQ(core_damage(), 0.0f);
    close_all_tasks();
}

}  // namespace

#include "effect/efc_core.h"
#include "support/effect_probe.h"

namespace {

// The core effect: made with the boss (the walker's kind), shows the core's life ratio and
// hides with the boss, and is ended when the boss goes.
TEST_F(BossDamage, CoreEffectFollowsTheCoreAndEndsWithTheBoss) {
    ScopedEffects effects;
    BossSetup s;
    s.team = 1;
    s.kind = 1;
    ene_boss_create_and_setup(s);
    const EffectRef core = EffectRef(ene_boss_components()->core.effect);
    EfcCore* fx = live_effect<EfcCore>(core);
    ASSERT_NE(fx, nullptr);
    set_boss_core(0.25f * kCoreLife, kCoreLife);
    ene_boss_update(boss());
    ene_boss_update(boss());   // visible from the second frame (the flag follows a frame later)
    EXPECT_FLOAT_EQ(fx->life, 0.25f);
    EXPECT_EQ(fx->in.shown, !(boss().flags & BOSS_F_HIDDEN));
    boss().flags |= BOSS_F_HIDDEN;
    ene_boss_update(boss());
    EXPECT_FALSE(fx->in.shown);
    ene_boss_task_exit();
    EXPECT_EQ(live_effect<EfcCore>(core), nullptr);
}

}  // namespace

#include "arms/armstable.h"
#include "arms/atob.h"

namespace {

// Timed damage entries on the core deal damage every frame while the boss is down, through
// the same once-per-room rule as every core hit; other entry kinds and other states nothing.
TEST_F(BossDamage, TimedDamageOnTheCore) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    img.records[1].attr_weight[0] = img.records[1].attr_weight[1] = 1;
    img.records[1].flags = ARMS_FLAG_IN_USE;
    arms_table_install(img);
    task_system_init();
    open_cores();
    atob_open();
    comp->core.has_pos_override = true;
    ASSERT_TRUE(atob_add(int32_t(core_id()), 0, 0, 600.0f, 1, 6000, 0, 0));   // player 0's
    ASSERT_TRUE(atob_add(int32_t(core_id()), 0, 1, 600.0f, 1, 6000, 0, 0));   // a stacked hit
    const struct {
        int state;
        bool hit;
    } rows[] = {{BOSS_DOWN, true}, {BOSS_ACTIVE, false}};
    for (const auto& r : rows) {
        boss().state = r.state;
        clear_core_damage();
        comp->threat = BossThreatTable();
        ene_boss_hit_by_timed(boss());
        EXPECT_EQ(core_damage() > 0, r.hit) << r.state;
        EXPECT_EQ(comp->threat.threat[0] > 0, r.hit) << r.state;
    }
    close_all_tasks();
    arms_table_clear();
}

}  // namespace

#include "arms/bullet.h"

namespace {

// Explosive arms' bullets (groups 28, 65, 80, 98) that meet the core while the boss is down
// deal their arms damage there, through the once-per-room rule (threat for every shooter,
// the core's damage for this cabinet's); other arms and a standing boss take nothing.
TEST_F(BossDamage, ExplosiveBulletsOnTheCore) {
    constexpr int kShell = 46;
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int id : {kShell, kShell + 1}) {
        ArmsRecord& r = img.records[size_t(id)];
        r.flags = ARMS_FLAG_IN_USE;
        r.attr_weight[0] = r.attr_weight[1] = 50;
        r.range = 600.0f;
        r.value_a = 5.0f;
        r.group = id == kShell ? 28 : 1;  // the thrown shell; a rifle's round
    }
    for (ArmsRecord& a : img.alts) a.value_a = 5.0f;
    arms_table_install(img);
    task_system_init();
    open_cores();
    comp->core.has_pos_override = true;
    comp->core.pos_override = {0, 10, 0};
    comp->core.radius = 5;
    boss().team = 1;
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    const struct {
        int owner, arms, state;
        bool threat, damage;
        const char* what;
    } rows[] = {
        {0, kShell, BOSS_DOWN, true, true, "this cabinet's shell"},
        {2, kShell, BOSS_DOWN, true, false, "another cabinet's shell: its threat only"},
        {0, kShell + 1, BOSS_DOWN, false, false, "a round that does not explode"},
        {0, kShell, BOSS_ACTIVE, false, false, "the boss standing"},
    };
    for (const auto& r : rows) {
        BulletWork& b = pool->rec[0];
        b = BulletWork();
        b.d.kind = 7, b.d.owner = r.owner, b.d.arms_id = r.arms;
        b.d.flags |= 1u << 2;  // team 0
        b.pos = {0, 10, 0};
        b.state = bstate::LIVE | bstate::KEEP;
        b.max_age = 100;
        pool->head[7] = &b;
        boss().state = r.state;
        clear_core_damage();
        comp->threat = BossThreatTable();
        ene_boss_hit_by_explosions(boss());
        EXPECT_EQ(comp->threat.threat[r.owner] > 0, r.threat) << r.what;
        EXPECT_EQ(core_damage() > 0, r.damage) << r.what;
    }
    pool->head[7] = nullptr;
    bullet_pool_attach(nullptr);
    close_all_tasks();
    arms_table_clear();
}

}  // namespace
