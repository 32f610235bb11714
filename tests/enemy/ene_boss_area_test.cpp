// The boss's lethal areas: containment by shape (the ray never reaches behind its origin,
// the sphere's edge is outside), extra shapes with margins, the strike's activation delay
// from the beam distance, core damage applied once and only with authority, the list's walk,
// and the strike arc's height profile.
#include <cmath>

#include "ene_boss_comp_fixture.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/object/ene_obj.h"
#include "objective/ctpt_query.h"

namespace {

BossArea lethal(int kind, Vec3 at) {
    BossArea a;
    ene_area_init(a);
    a.kind = kind;
    mat_identity(a.matrix);   // the ray runs along local +Z
    a.matrix.m[3] = at.x, a.matrix.m[7] = at.y, a.matrix.m[11] = at.z;
    a.flags = BOSS_AF_LETHAL;
    return a;
}

TEST(BossArea, ContainmentByShape) {
    struct Case {
        int kind;
        Vec3 p;
        float radius;
        bool inside;
        const char* what;
    };
    // R = 4 + radius around the origin.
    const Case cases[] = {
        {1, {0, 0, 100}, 0, true, "ray: on the axis, far ahead"},
        {1, {3.9f, 0, 50}, 0, true, "ray: beside the axis within R"},
        {1, {4.0f, 0, 50}, 0, false, "ray: at R from the axis"},
        {1, {0, 0, -0.01f}, 0, false, "ray: just behind the origin"},
        {1, {1, 0, -50}, 10, false, "ray: behind the origin, close to the axis, wide radius"},
        {1, {0, 5.5f, 10}, 2, true, "ray: the radius widens R"},
        {2, {3.99f, 0, 0}, 0, true, "sphere: inside"},
        {2, {0, 4.0f, 0}, 0, false, "sphere: exactly at R"},
        {2, {0, 0, -5.9f}, 2, true, "sphere: the radius widens R"},
        {3, {0, 0, 0}, 10, false, "shapes only, none given"},
        {0, {0, 0, 0}, 10, false, "body contact without a motion"},
    };
    for (const Case& c : cases) {
        const BossArea a = lethal(c.kind, {0, 0, 0});
        EXPECT_EQ(ene_boss_area_damage(a, c.p, c.radius), c.inside ? 50000.0f : 0.0f) << c.what;
    }
    // Not lethal: nothing inside.
    BossArea off = lethal(2, {0, 0, 0});
    off.flags = 0;
    EXPECT_EQ(ene_boss_area_damage(off, {0, 0, 0}, 1), 0.0f);
    // A degenerate ray axis reaches nothing.
    BossArea flat = lethal(1, {0, 0, 0});
    mat_zero(flat.matrix);
    EXPECT_EQ(ene_boss_area_damage(flat, {0, 0, 1}, 1), 0.0f);
}

TEST(BossArea, ExtraShapesWithMargins) {
    BossArea a = lethal(3, {0, 0, 0});
    BossPartRef sphere, cyl, box;
    sphere.shape_kind = 1, sphere.size_x = 2;
    cyl.shape_kind = 2, cyl.size_x = 1, cyl.size_y = 5;
    box.shape_kind = 3, box.size_x = 1, box.size_y = 1, box.size_z = 3;
    ASSERT_TRUE(ene_area_add_shape(sphere, a));
    ASSERT_TRUE(ene_area_add_shape(cyl, a));
    ASSERT_TRUE(ene_area_add_shape(box, a));
    struct Case {
        const BossAreaShape* s;
        Vec3 p;
        float m;
        bool in;
    };
    const Case cases[] = {
        {&a.shapes[0], {2, 0, 0}, 0, true},   {&a.shapes[0], {2.5f, 0, 0}, 0, false},
        {&a.shapes[0], {2.5f, 0, 0}, 0.5f, true},
        {&a.shapes[1], {0, 5, 1}, 0, true},   {&a.shapes[1], {0, 5.5f, 0}, 0, false},
        {&a.shapes[1], {0, -0.5f, 0}, 0.5f, true}, {&a.shapes[1], {1.2f, 2, 0}, 0, false},
        {&a.shapes[2], {1, 1, 3}, 0, true},   {&a.shapes[2], {1, 1, 3.2f}, 0, false},
        {&a.shapes[2], {1.2f, 0, 0}, 0.25f, true}, {&a.shapes[2], {0, 1.3f, 0}, 0.25f, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(ene_area_shape_contains(*cases[i].s, cases[i].p, cases[i].m), cases[i].in) << i;
    // The area as a whole: a point in any shape is lethal.
    EXPECT_EQ(ene_boss_area_damage(a, {0, 4, 0}, 0), 50000.0f);
    EXPECT_EQ(ene_boss_area_damage(a, {9, 9, 9}, 0), 0.0f);
    // The 21st shape is refused.
    BossArea full;
    ene_area_init(full);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(ene_area_add_shape(sphere, full)) << i;
    EXPECT_FALSE(ene_area_add_shape(sphere, full));
    EXPECT_EQ(full.shape_count, 20);
}

TEST(BossArea, ArcProfile) {
    BossBeam r;
    // A flat arc at the apex height is a straight line at that height.
    r.a = {100, 10, 0}, r.b = {0, 10, 0}, r.apex = 10;
    for (float f : {0.0f, 0.25f, 0.5f, 1.0f}) {
        Vec3 p;
        ene_arc_point(r, p, f);
        EXPECT_NEAR(p.y, 10.0f, 1e-4f) << f;
        EXPECT_NEAR(p.x, 100.0f * f, 1e-3f) << f;
    }
    // From B (0) up to apex 40 and down to A (0): a parabola, 30 at a quarter.
    r.a = {100, 0, 0}, r.b = {0, 0, 0}, r.apex = 40;
    Vec3 p;
    ene_arc_point(r, p, 0.5f);
    EXPECT_NEAR(p.y, 40.0f, 1e-3f);
    ene_arc_point(r, p, 0.25f);
    EXPECT_NEAR(p.y, 30.0f, 1e-3f);
    ene_arc_point(r, p, 1.0f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    ene_arc_point(r, p, 7.0f);   // clamped to the end
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);
    // B above A: starts at B's height and lands on A.
    r.b = {0, 30, 0}, r.apex = 40;
    ene_arc_point(r, p, 0.0f);
    EXPECT_NEAR(p.y, 30.0f, 1e-3f);
    ene_arc_point(r, p, 1.0f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

class BossAreas : public CompBattle {};

TEST_F(BossAreas, StrikeDelayFollowsTheBeamDistance) {
    struct Case {
        bool beam;
        float distance;
        uint32_t delay;
    };
    const Case cases[] = {{true, 100, 1000}, {true, 500, 1500}, {true, 2000, 3000}, {false, 100, 3000}};
    for (const Case& c : cases) {
        comp->gun.beam_on = c.beam;
        comp->gun.beam.enabled = 1;
        comp->gun.beam.distance = c.distance;
        BossArea a;
        ene_area_init(a);
        ene_area_start(2, a, 0, 0, int32_t(BOSS_HANDLE), 5000, 2.0f);
        EXPECT_EQ(a.activation, 5000 + c.delay) << c.distance;
        EXPECT_EQ(a.end, a.activation + 2000) << c.distance;
        EXPECT_EQ(a.flags, BOSS_AF_WARNING | BOSS_AF_ACTIVATION);
    }
}

TEST_F(BossAreas, LifeOnTheClockAndCoreDamageOnce) {
    for (bool authority : {true, false}) {
        clear_core_damage();
        BossArea a;
        ene_area_init(a);
        ene_area_start(3, a, 0, 0, int32_t(BOSS_HANDLE), wire.now + 100, 0.5f);
        a.core_damage = 700;
        EXPECT_FALSE(ene_area_update(a, authority, nullptr));   // pending, not yet lethal
        EXPECT_EQ(ene_boss_area_damage(a, {0, 0, 0}, 0), 0.0f);
        wire.now += 100;
        EXPECT_FALSE(ene_area_update(a, authority, nullptr));   // becomes lethal
        EXPECT_TRUE(a.flags & BOSS_AF_LETHAL);
        EXPECT_EQ(a.core_damage, 0);
        EXPECT_FLOAT_EQ(core_damage(), authority ? 700.0f : 0.0f);
        for (int i = 0; i < 10; ++i) {
            wire.now += 40;
            const bool done = ene_area_update(a, authority, nullptr);
            EXPECT_EQ(done, int32_t(wire.now - a.end) >= 0) << i;
        }
        EXPECT_FLOAT_EQ(core_damage(), authority ? 700.0f : 0.0f);   // never again
    }
    // Without a span a shape area is lethal for exactly one update.
    BossArea once;
    ene_area_init(once);
    ene_area_start(3, once, 0, 0, int32_t(BOSS_HANDLE), 0, 0.0f);
    EXPECT_FALSE(ene_area_update(once, true, nullptr));
    EXPECT_TRUE(ene_area_update(once, true, nullptr));
}

TEST_F(BossAreas, ListWalkAndRemoval) {
    BossRecord& b = boss();
    ene_boss_add_gun_area(b, 0, 0, true);
    BossPartRef r;
    r.shape_kind = 1;
    ene_boss_add_lethal_area(b, r, -3, 1.0f);
    BossAreaList* list = &comp->areas;
    BossArea* first = ene_first_boss_area(list);
    ASSERT_NE(first, nullptr);
    BossArea* second = ene_next_boss(list, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->shape_count, 1);
    EXPECT_EQ(ene_next_boss(list, second), nullptr);
    BossArea stranger;
    EXPECT_EQ(ene_next_boss(list, &stranger), nullptr);
    // The special gun area lasts one update; the object's one lives for its second.
    ene_areas_update(list, true, nullptr);
    ene_areas_update(list, true, nullptr);
    EXPECT_EQ(list->areas.size(), 1u);
    wire.now += 1000;
    ene_areas_update(list, true, nullptr);
    EXPECT_EQ(ene_first_boss_area(list), nullptr);
    // The damage record by kind.
    BossArea a;
    ene_area_init(a);
    BossDamageInfo d;
    for (auto [kind, owner, cause] : {std::tuple{0, int32_t(BOSS_HANDLE), 10}, {1, -3, 11}, {2, -3, 11},
                                      {3, int32_t(BOSS_HANDLE), 11}, {3, -3, 9}}) {
        a.kind = kind, a.owner = owner, a.team = 1;
        ene_area_damage_info(a, d);
        EXPECT_EQ(d.cause, cause) << kind;
        EXPECT_EQ(d.attacker, -6);
        EXPECT_EQ(d.source, owner);
    }
}

// A hopper's final attack leaves a lethal area of the boss: one cylinder of 2 x 100 owned by
// the hopper, lethal for 3 s.
TEST_F(BossAreas, AHoppersFinalAttackIsALethalCylinder) {
    EneObj o;
    o.kind = ENE_OBJ_HOPPER;
    o.id = ene_obj_make_id(2, 1);
    const size_t before = comp->areas.areas.size();
    ene_hopper_final_attack(o);
    ASSERT_EQ(comp->areas.areas.size(), before + 1);
    const BossArea& a = *comp->areas.areas.back();
    EXPECT_EQ(a.owner, int32_t(o.id));
    EXPECT_EQ(a.kind, 3);
    ASSERT_EQ(a.shape_count, 1);
    EXPECT_EQ(a.shapes[0].ref.shape_kind, 2);
    EXPECT_FLOAT_EQ(a.shapes[0].ref.size_x, 2.0f);
    EXPECT_FLOAT_EQ(a.shapes[0].ref.size_y, 100.0f);
    EXPECT_EQ(a.end - ene_now_ms(), 3000u) << "lethal for 3 s from now";
}


// A failed appearance costs the players their core through the boss: the penalty by sub-kind
// (the share of an object appearance's objects left takes 0.7, 0.85 or all of it), then the
// boss's gun strike, which holds it as core damage and, once lethal, deals it to the
// players' core (team 0's) only, whole: in pieces the core's cap lets through, not one capped
// hit; on the master alone.
TEST_F(BossAreas, AFailedAppearancesPenaltyStrikesThePlayersCore) {
    struct Case {
        int sub_kind, total, downed;
        float penalty;
    };
    const float p69 = float(int(ene_get_param(69))), p73 = float(int(ene_get_param(73))), p87 = float(int(ene_get_param(87)));
    const Case cases[] = {{1, 0, 0, p69},          {2, 10, 8, 0.7f * p73}, {2, 10, 4, 0.85f * p73}, {2, 10, 0, p73},
                          {4, 5, 3, 0.7f * p87},   {4, 5, 1, 0.85f * p87}, {4, 5, 0, p87},          {3, 9, 0, 0.0f},
                          {5, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        EneEvent e;
        e.type = ENE_EV_APPEARANCE, e.sub_kind = c.sub_kind, e.object_total = c.total, e.object_downed = c.downed;
        EXPECT_FLOAT_EQ(ene_appearance_penalty(e), c.penalty) << c.sub_kind << " " << c.downed;
    }
    EXPECT_FLOAT_EQ(p69, 82500.0f);
    for (bool master : {true, false}) {
        clear_core_damage();
        const size_t before = comp->areas.areas.size();
        ene_boss_take_penalty(p69, wire.now, false);
        ASSERT_EQ(comp->areas.areas.size(), before + 1);
        BossArea& a = *comp->areas.areas.back();
        const bool walker = boss().boss_kind == 1;
        EXPECT_EQ(a.kind, walker ? 2 : 1) << "the gun's strike";
        EXPECT_EQ(a.core_damage, 82500);
        EXPECT_GE(int32_t(a.activation - wire.now), walker ? 2000 : 5000) << "the strike comes after the event's end";
        for (int i = 0; i < 40 && a.core_damage > 0; ++i) {
            wire.now += 250;
            ene_area_update(a, master, nullptr);
        }
        EXPECT_EQ(a.core_damage, 0);
        const ControlPointWork* players = ctpt_point(ctpt_get_core(0));
        const ControlPointWork* enemies = ctpt_point(ctpt_get_core(1));
        ASSERT_TRUE(players && enemies);
        EXPECT_EQ(enemies->damage_now + enemies->damage_held, 0.0f);
        const float factor = ctpt_work()->params.damage_factor;
        EXPECT_FLOAT_EQ(players->damage_now + players->damage_held, master ? 82500.0f * factor : 0.0f) << master;
        comp->areas.areas.pop_back();
    }
    // Nothing to strike with: no penalty, no area.
    const size_t before = comp->areas.areas.size();
    ene_boss_take_penalty(0.0f, wire.now, false);
    EXPECT_EQ(comp->areas.areas.size(), before);
}

}  // namespace
