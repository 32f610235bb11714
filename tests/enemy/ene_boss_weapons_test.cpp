// The boss's weapons: the aimed gun's candidates by horizontal distance (149, 150, 160
// units, heights) and threat; the mortar's ring points against hand-computed positions and
// its aimed fan; salvos fired only by the master; the spread pattern's distinct points
// outside the opposing core; the launcher's charge and its every-frame attempts.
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
    a.countdown = 2, a.base_interval = 2;
    BossThreatTable& t = comp->threat;
    ene_aimed_arms_update(a, true, true, t);
    ene_aimed_arms_update(a, true, true, t);   // expired, nobody there
    ene_aimed_arms_update(a, true, true, t);
    EXPECT_TRUE(arms.launched.empty());
    EXPECT_LE(a.countdown, 0.0f);
    fighter(6, 0, {0, 0, 500});
    t.threat[6] = 10;
    ene_aimed_arms_update(a, true, true, t);
    ASSERT_EQ(arms.launched.size(), 1u);
    EXPECT_EQ(arms.launched[0].z, 500.0f);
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
    for (bool authority : {true, false}) {
        arms.launched.clear();
        BossMortar m;
        m.arms = fake_unit();
        m.has_muzzle_override = true;
        mat_identity(m.muzzle_override);
        m.salvo_time = wire.now;
        m.pending_mode = 1;
        ene_mortar_update(m, authority, nullptr, false);
        EXPECT_EQ(m.salvo_time, 0u);
        EXPECT_EQ(m.mode, authority ? 1 : 0);
        for (int i = 0; i < 80; ++i) {
            wire.now += 16;
            ene_mortar_update(m, authority, nullptr, false);
        }
        EXPECT_EQ(arms.launched.size(), authority ? 18u : 0u);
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
    for (int i = 0; i < 59; ++i) ene_launcher_update(l, true, true, comp->threat);
    EXPECT_EQ(arms.ahead, 0);
    for (int i = 0; i < 10; ++i) ene_launcher_update(l, true, true, comp->threat);
    EXPECT_EQ(arms.ahead, 10);   // no one in the cone: straight ahead, every frame
    // A grade below what the arms asks empties the charge.
    arms.grade_short = true;
    ene_launcher_update(l, true, true, comp->threat);
    arms.grade_short = false;
    ene_launcher_update(l, true, true, comp->threat);
    EXPECT_EQ(arms.ahead, 10);
    // Not allowed, or not the master: no attempt.
    l.charge = 100;
    ene_launcher_update(l, true, false, comp->threat);
    ene_launcher_update(l, false, true, comp->threat);
    EXPECT_EQ(arms.ahead, 10);
}

}  // namespace

namespace {

// The launcher's unit shoots from the boss model: its muzzle is bound to the boss object's
// "MMZL01" node (one muzzle, no root), and the callback answers only for an object.
TEST_F(BossWeapons, TheLauncherMuzzleIsBoundToTheBossModel) {
    const BossLauncher& l = comp->launcher;
    ASSERT_NE(l.arms, nullptr);
    const FakeArms::Binding* b = nullptr;
    for (const FakeArms::Binding& x : arms.bound)
        if (x.object == l.boss_object && x.root == nullptr) b = &x;
    ASSERT_NE(b, nullptr) << arms.bound.size() << " bindings";
    EXPECT_EQ(b->count, 1);
    ASSERT_NE(b->node, nullptr);
    Mat4 m;
    EXPECT_FALSE(b->node(0, 0, &m));   // no object, no matrix
}

// Every arms unit the boss makes is released, also when the record is set up twice.
TEST_F(BossWeapons, ArmsUnitsReleasedOverSetupsAndExit) {
    EXPECT_EQ(arms.created, 4);   // aimed gun, point gun, mortar, launcher (the walker)
    BossSetup s;
    s.team = 1;
    s.kind = 0;                   // the citadel: no launcher
    ene_boss_create_and_setup(s);
    EXPECT_EQ(arms.created, 7);
    EXPECT_EQ(arms.destroyed, 4);
    EXPECT_EQ(ene_boss_components()->launcher.arms, nullptr);
    ene_boss_task_exit();
    EXPECT_EQ(arms.destroyed, arms.created);
}

}  // namespace
