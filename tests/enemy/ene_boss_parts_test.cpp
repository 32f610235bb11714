// The boss motion's shared progress rule and the boss part list: defaults, the spread
// correction, the caps; the kind tables, group requests gated by the down count and the
// lost sub-cores, lookups that skip parts without a field object.
#include <map>

#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_data.h"
#include "objective/plant.h"
#include "ene_boss_fixture.h"

namespace {

TEST(BossMotion, DefaultsCorrectionAndCaps) {
    ScriptMotion m;
    EXPECT_EQ(m.progress, 0.0);
    EXPECT_DOUBLE_EQ(m.progress_rate, 1.0 / 600.0);
    EXPECT_EQ(m.duration, 600.0f);
    EXPECT_EQ(m.time_to_jump_window(), -1.0f);
    EXPECT_EQ(m.part_group_count(), 0);
    ene::motion_start(m, 3, 0, 0.2);
    EXPECT_EQ(m.route, 3);
    EXPECT_DOUBLE_EQ(m.local_progress, 0.2);
    EXPECT_FLOAT_EQ(m.pose.m[11], -20.0f);
    // A received 0.3 on a cabinet at 0.2: +0.02 a frame for five frames, nothing after.
    ene::motion_receive_progress(m, 0.3);
    for (int i = 1; i <= 6; ++i) {
        m.update(0, false, 1.0);
        EXPECT_NEAR(m.local_progress, 0.2 + 0.02 * std::min(i, 5), 1e-12) << i;
    }
    EXPECT_NEAR(m.correction, 0.0, 1e-12);
    EXPECT_EQ(m.correction_frames, 0);
    // However large the speed or the correction, the cap holds.
    m.cap = 2.0;
    m.update(1, true, 1e9);
    EXPECT_EQ(m.local_progress, 2.0);
    EXPECT_EQ(m.progress, 2.0);
    ene::motion_receive_progress(m, 1e6);
    m.update(0, false, 1.0);
    EXPECT_LE(m.local_progress, 2.0);
}

TEST(BossParts, KindTables) {
    const int a[] = {0, 0, 1, 2, 2, 2, 2, 1, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ene_part_threshold(0, i), a[i]) << i;
    EXPECT_EQ(ene_part_threshold(0, 25), 0);
    const int b[] = {0, 1, 2, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ene_part_threshold(1, i), b[i]) << i;
    const int link[] = {2, 0, 1, 3, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ene_part_link(4, i), link[i]) << i;
        EXPECT_EQ(ene_part_link(5, i), link[i]) << i;
    }
    EXPECT_EQ(ene_part_link(0, 0), -1);
}

class BossPartList_ : public BossBattle {
protected:
    void SetUp() override {
        BossBattle::SetUp();
        list = boss().parts;
        // Two weapon parts (thresholds 0 and 2), a kind-2 part, two sub-cores (one needing
        // two lost sub-cores) and a part whose field object could not be made; their field
        // objects in the plant registry at full hit points.
        add(0, 0, K(10), 0, 0);
        add(0, 3, K(13), 2, 0);
        add(2, 0, K(64), 0, 0);
        add(5, 0, K(160), 0, 0);
        add(5, 1, K(161), 0, 2);
        add(1, 0, -1, 0, 0);
    }
    // The field object of serial n (made on first use).
    static int K(int n) { return part_plant(n, 100.0f); }
    BossPart* add(int kind, int index, int key, int threshold, int need) {
        auto* p = new BossPart();
        p->kind = kind;
        p->index = index;
        p->key = p->id = key;
        p->node = 5;
        p->phase_threshold = threshold;
        p->subcore_need = need;
        if (kind == 2) p->state_bits |= BOSS_PS_KIND2;
        list->parts.push_back(p);
        return p;
    }
    uint32_t bits(int kind, int index) { return ene_find_part_slot(list, kind, index)->state_bits; }
    BossPartList* list = nullptr;
};

TEST_F(BossPartList_, RequestsFollowTheDownCountAndTheLostSubcores) {
    ene_parts_request_open(list, 1);
    EXPECT_TRUE(bits(0, 0) & BOSS_PS_OPEN);
    EXPECT_FALSE(bits(0, 3) & BOSS_PS_OPEN);    // threshold 2 not reached
    EXPECT_FALSE(bits(5, 1) & BOSS_PS_OPEN);    // two sub-cores not lost yet
    set_plant_hp(K(160), 0);
    set_plant_hp(K(161), 0);
    EXPECT_EQ(ene_count_lost_subcores(list), 2);
    ene_parts_request_repair(list, 2);
    EXPECT_EQ(bits(0, 3) & (BOSS_PS_OPEN | BOSS_PS_REPAIR | BOSS_PS_CLOSE), BOSS_PS_REPAIR);
    EXPECT_TRUE(bits(5, 1) & BOSS_PS_REPAIR);
    ene_parts_close_all(list);
    EXPECT_EQ(bits(0, 3) & (BOSS_PS_OPEN | BOSS_PS_REPAIR | BOSS_PS_CLOSE), BOSS_PS_CLOSE);
    EXPECT_FALSE(bits(2, 0) & BOSS_PS_CLOSE);   // kind 2 is never closed
}

TEST_F(BossPartList_, LookupsSkipPartsWithoutAFieldObject) {
    EXPECT_EQ(ene_find_boss(list, K(13)), ene_find_part_slot(list, 0, 3));
    EXPECT_EQ(ene_find_boss(list, -1), nullptr);
    EXPECT_TRUE(ene_is_boss_part_a(K(13)));
    EXPECT_TRUE(ene_is_boss_plant(K(161)));
    EXPECT_FALSE(ene_is_boss_part_b(-1));
    BossPart* last = list->parts.back();
    EXPECT_EQ(ene_next_boss_part(list, last), nullptr);
    BossPart stranger;
    EXPECT_EQ(ene_next_boss_part(list, &stranger), nullptr);
    EXPECT_EQ(ene_next_boss_part(list, list->parts[0]), list->parts[1]);
    EXPECT_EQ(ene_find_boss(nullptr, K(13)), nullptr);
    EXPECT_EQ(ene_count_lost_subcores(nullptr), 0);
    // A threat needs the boss targetable, the part attacking and alive, and not kind 2.
    BossPart* p = ene_find_boss(list, K(10));
    p->motion_state = 0;
    EXPECT_FALSE(ene_part_is_threat(*p));
    boss().flags |= BOSS_F_TARGETABLE;
    EXPECT_TRUE(ene_part_is_threat(*p));
    set_plant_hp(K(10), 0);
    EXPECT_FALSE(ene_part_is_threat(*p));
    BossPart* c = ene_find_boss(list, K(64));
    c->motion_state = 0;
    EXPECT_FALSE(ene_part_is_threat(*c));
}

// A part's field object, set (or set again) from the part: its hit points back in full, a
// single hit no larger than the enemy parameters' cap, and a sub-core's fall announced.
TEST_F(BossPartList_, TheFieldObjectTakesThePartsHitPointsCapAndFallMessage) {
    const struct {
        int kind, index;
        int event_kind;
    } cases[] = {{0, 1, -1}, {5, 2, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        BossPart p;
        p.kind = c.kind, p.index = c.index, p.team = 1, p.hit_points = 900;
        const int key = ene_part_make_plant(false, p);
        ASSERT_EQ(key, plant_make_key(6, c.kind * 32 + c.index));
        PlantRecord* r = plant_find(key);
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->vital, 900.0f);
        EXPECT_FLOAT_EQ(r->damage_cap, ene_get_param(27));
        EXPECT_EQ(r->event_kind, c.event_kind);
        ASSERT_GT(r->damage_cap, 0.0f);
        ASSERT_TRUE(plant_damage(key, r->damage_cap * 3.0f, -1, 0));
        EXPECT_FLOAT_EQ(r->damage, r->damage_cap);  // one hit, cut to the cap
        r->damage = 0;
        r->vital = 10.0f;
        EXPECT_EQ(ene_part_make_plant(false, p), key);  // set again: full again
        EXPECT_FLOAT_EQ(r->vital, 900.0f);
    }
}

}  // namespace
