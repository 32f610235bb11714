// The boss's weapons: the aimed gun's candidates by horizontal distance (149, 150, 160
// units, heights) and threat; the mortar's ring points against hand-computed positions and
// its aimed fan; salvos fired only by the master; the spread pattern's distinct points
// outside the opposing core; the launcher's charge and its every-frame attempts; the guns'
// muzzles on the boss model; every arms unit released.
#include <cmath>
#include <set>

#include "base/rand.h"
#include "ene_boss_comp_fixture.h"
#include "enemy/ene_data.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"

namespace {

class BossWeapons : public CompBattle {};

TEST_F(BossWeapons, AimedGunCandidates) {
    struct Case {
        Vec3 pos;
        bool chosen;
    };
    const Case cases[] = {
        {{149, 0, 0}, false}, {{0, 0, -150}, false}, {{150, 400, 0}, false}, {{160, 0, 0}, true},
        {{0, -300, 160}, true}, {{96, 50, 128}, true},   // 160 horizontally, any height
        {{1000, 0, 0}, true}, {{1000.5f, 0, 0}, false},
    };
    BossAimedArms a;
    a.team = 1;
    BossThreatTable t;
    for (const Case& c : cases) {
        players.records = {};
        fighter(3, 0, c.pos);
        EXPECT_EQ(ene_aimed_arms_pick(a, {0, 0, 0}, t) == 3, c.chosen) << c.pos.x << "," << c.pos.y << "," << c.pos.z;
    }
    // The highest threat wins; a tie goes to the later player; the boss's team never.
    players.records = {};
    fighter(1, 0, {200, 0, 0});
    fighter(2, 0, {300, 0, 0});
    fighter(4, 1, {300, 0, 0});
    t.threat[1] = 5, t.threat[2] = 3, t.threat[4] = 99;
    EXPECT_EQ(ene_aimed_arms_pick(a, {0, 0, 0}, t), 1);
    t.threat[2] = 5;
    EXPECT_EQ(ene_aimed_arms_pick(a, {0, 0, 0}, t), 2);
    // Not fighting: never.
    players.records[1].flags2 = 0, players.records[2].flags2 = 0;
    EXPECT_EQ(ene_aimed_arms_pick(a, {0, 0, 0}, t), -1);
}

TEST_F(BossWeapons, AimedGunWaitsForACandidateAndRaisesItsThreat) {
    BossAimedArms& a = comp->aimed;
    ASSERT_NE(a.aimed, nullptr);
    EnemyArms::give_muzzle(a.aimed);   // the boss has no model here
    a.countdown = 2, a.base_interval = 2;
    BossThreatTable& t = comp->threat;
    ene_aimed_arms_update(a, true, true, t);
    ene_aimed_arms_update(a, true, true, t);   // expired, nobody there
    ene_aimed_arms_update(a, true, true, t);
    EXPECT_FALSE(EnemyArms::pulled(a.aimed));
    EXPECT_LE(a.countdown, 0.0f);
    fighter(6, 0, {0, 0, 500});
    t.threat[6] = 10;
    ene_aimed_arms_update(a, true, true, t);
    EXPECT_TRUE(EnemyArms::aims_at(a.aimed, {0, 0, 500}));
    EXPECT_FLOAT_EQ(t.threat[6], 10 * ene_get_param(32));
    EXPECT_GT(a.countdown, 0.0f);
}

TEST_F(BossWeapons, MortarRingPoints) {
    BossMortar m;
    m.mode = 1;   // a barrage: three rings of six
    ene_mortar_plan_rings(m, {10, 0, 0}, 1000, {0, 0, 1});
    const float r3 = std::sqrt(3.0f) / 2.0f;
    for (int ring = 0; ring < 3; ++ring) {
        const float d = 110.0f + 50.0f * float(ring);
        for (int k = 0; k < 6; ++k) {
            const BossMortarShot& s = m.shots[ring * 6 + k];
            EXPECT_EQ(s.due, 1000u + 500u * uint32_t(ring));
            const float deg = 30.0f + 60.0f * float(k);
            EXPECT_NEAR(s.point.x, 10.0f + d * std::sin(deg * 3.14159265f / 180.0f), 1e-3f) << ring << "/" << k;
            EXPECT_NEAR(s.point.z, d * std::cos(deg * 3.14159265f / 180.0f), 1e-3f) << ring << "/" << k;
        }
    }
    EXPECT_NEAR(m.shots[0].point.x, 10.0f + 55.0f, 1e-3f);
    EXPECT_NEAR(m.shots[0].point.z, 110.0f * r3, 1e-3f);
    // Aimed: no player between 60 and 300: three shots a ring from 0 degrees at 110.
    BossMortar aimed;
    aimed.mode = 2;
    fighter(2, 1, {0, 0, 40});    // too near
    fighter(3, 1, {0, 0, 310});   // too far
    ene_mortar_plan_rings(aimed, {0, 0, 0}, 0, {0, 0, 1});
    EXPECT_NEAR(aimed.shots[0].point.z, 110.0f, 1e-3f);
    EXPECT_NEAR(aimed.shots[1].point.x, 55.0f, 1e-3f);
    EXPECT_EQ(aimed.shots[9].due, 0u);
    EXPECT_EQ(aimed.direction, 0);
    // A player 200 to the side: the fan centres on it, 160 out.
    fighter(4, 1, {200, 0, 0});
    ene_mortar_plan_rings(aimed, {0, 0, 0}, 0, {0, 0, 1});
    EXPECT_NEAR(aimed.shots[1].point.x, 160.0f, 1e-2f);
    EXPECT_NEAR(aimed.shots[1].point.z, 0.0f, 1e-2f);
    EXPECT_NEAR(aimed.shots[4].point.x, 210.0f, 1e-2f);
    EXPECT_NEAR(float(aimed.direction), 255.0f / 4.0f, 1.0f);
}

TEST_F(BossWeapons, MortarSalvoFiredByTheMasterOnly) {
    EnemyArms::give_muzzle(comp->mortar.arms);
    for (bool authority : {true, false}) {
        EnemyArms::clear(comp->mortar.arms);
        BossMortar m;
        m.arms = comp->mortar.arms;
        m.has_muzzle_override = true;
        mat_identity(m.muzzle_override);
        m.salvo_time = wire.now;
        m.pending_mode = 1;
        int before = EnemyArms::bullets();
        ene_mortar_update(m, authority, nullptr, false);
        EXPECT_EQ(m.salvo_time, 0u);
        EXPECT_EQ(m.mode, authority ? 1 : 0);
        // The three rings go out half a second apart, all six shells of a ring in its frame,
        // the last toward the ring's last point.
        std::vector<Vec3> ring_last;
        for (int r = 0; r < 3; ++r) ring_last.push_back(m.shots[r * 6 + 5].point);
        std::vector<int> volleys;  // shells launched in each frame that launched any
        for (int i = 0; i <= 80; ++i) {
            if (i > 0) wire.now += 16, ene_mortar_update(m, authority, nullptr, false);
            const int now_live = EnemyArms::bullets();
            if (now_live > before) {
                ASSERT_LT(volleys.size(), 3u);
                EXPECT_TRUE(EnemyArms::aims_at(m.arms, ring_last[volleys.size()])) << volleys.size();
                volleys.push_back(now_live - before);
            }
            before = now_live;
            EnemyArms::clear(m.arms);
        }
        EXPECT_EQ(volleys, authority ? (std::vector<int>{6, 6, 6}) : std::vector<int>{});
        EXPECT_EQ(m.mode, 0);
        // The automatic timer runs only on the master.
        m.countdown = 1;
        ene_mortar_update(m, authority, nullptr, true);
        ene_mortar_update(m, authority, nullptr, true);
        EXPECT_EQ(m.mode, authority ? 2 : 0);   // an aimed salvo, planned at once
    }
}

TEST_F(BossWeapons, SpreadPointsDistinctAndOutsideTheCore) {
    open_cores({0, 0, 80});   // the opposing core, in the spread's way
    const ControlPointWork* core = ctpt_point(ctpt_get_core(1 - ene_get_enemy_team(-1)));
    ASSERT_NE(core, nullptr);
    CtptZone zone;
    ASSERT_TRUE(ctpt_zone_next(zone, 0, *core));
    const float radius = zone.radius;
    ASSERT_GT(radius, 0.0f);
    for (int seed = 1; seed < 6; ++seed) {
        game_srand(uint32_t(seed));
        BossMortar m;
        m.mode = 1;
        ene_mortar_plan_spread({0, 0, 1}, {0, 0, 0}, m, 100);
        std::set<std::pair<int, int>> seen;
        int n = 0;
        for (const BossMortarShot& s : m.shots) {
            if (s.due == 0) continue;
            ++n;
            EXPECT_TRUE(seen.insert({int(std::lround(s.point.x * 10)), int(std::lround(s.point.z * 10))}).second);
            const float dx = s.point.x, dz = s.point.z - 80.0f;
            EXPECT_GT(dx * dx + dz * dz, radius * radius) << "outside the core's zone";
        }
        EXPECT_EQ(n, 5);   // level 0: five shots a second apart
    }
}

TEST_F(BossWeapons, LauncherChargesThenTriesEveryFrame) {
    BossLauncher& l = comp->launcher;
    ASSERT_NE(l.arms, nullptr);   // the walker carries one
    EnemyArms::give_muzzle(l.arms);
    // Frames in which the launcher pulled its trigger straight ahead.
    auto ahead = [&](int frames, bool authority = true, bool allowed = true) {
        int n = 0;
        for (int i = 0; i < frames; ++i) {
            EnemyArms::clear(l.arms);
            ene_launcher_update(l, authority, allowed, comp->threat);
            n += EnemyArms::pulled(l.arms) && !EnemyArms::aimed(l.arms);
        }
        return n;
    };
    EXPECT_EQ(ahead(59), 0);
    EXPECT_EQ(ahead(10), 10);   // no one in the cone: straight ahead, every frame
    // Not allowed, or not the master: no attempt.
    l.charge = 100;
    EXPECT_EQ(ahead(1, true, false), 0);
    EXPECT_EQ(ahead(1, false, true), 0);
    // A unit whose arms state reports trigger mode 1 holds its fire; the other modes do not.
    ASSERT_NE(l.arms->current, nullptr);
    l.arms->current->mode = 1;
    EXPECT_EQ(ahead(3), 0);
    l.arms->current->mode = 2;
    EXPECT_EQ(ahead(3), 3);
}

}  // namespace

namespace {

// The boss's guns shoot from the boss model: the launcher from its "MMZL01" node, the aimed
// and point guns and both of the mortar's arms from the boss object's muzzle nodes (one
// muzzle, no root); the callbacks answer only for an object.
TEST_F(BossWeapons, TheGunsMuzzlesAreBoundToTheBossModel) {
    const uint32_t boss_object = boss().model;
    struct Case {
        const char* name;
        const ArmsUnit* unit;
        int block;
    };
    const Case cases[] = {
        {"launcher", comp->launcher.arms, 0}, {"aimed gun", comp->aimed.aimed, 0}, {"point gun", comp->aimed.point, 0},
        {"mortar", comp->mortar.arms, 0},     {"mortar's alternate", comp->mortar.arms, 1},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.unit, nullptr) << c.name;
        ASSERT_LT(c.block, c.unit->slot_count) << c.name;
        const MuzzleRef& m = c.unit->slots[c.block].muzzle;
        EXPECT_EQ(m.user, boss_object) << c.name;
        EXPECT_EQ(m.count, 1) << c.name;
        EXPECT_EQ(m.cb[1], nullptr) << c.name;
        ASSERT_NE(m.cb[0], nullptr) << c.name;
        Mat4 out;
        EXPECT_FALSE(m.cb[0](0, 0, &out)) << c.name << ": no object, no matrix";
    }
}

// Every arms unit the boss makes is released, also when the record is set up twice.
TEST_F(BossWeapons, ArmsUnitsReleasedOverSetupsAndExit) {
    EXPECT_EQ(EnemyArms::live(), 4);   // aimed gun, point gun, mortar, launcher (the walker)
    BossSetup s;
    s.team = 1;
    s.kind = 0;                        // the citadel: no launcher
    ene_boss_create_and_setup(s);
    EXPECT_EQ(EnemyArms::live(), 3);
    EXPECT_EQ(ene_boss_components()->launcher.arms, nullptr);
    ene_boss_task_exit();
    EXPECT_EQ(EnemyArms::live(), 0);
}

}  // namespace
