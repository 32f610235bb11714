// Damage to boss parts beside shots: a blast of this cabinet's player damages the part's
// field object once and counts threat; another cabinet's player's blast counts threat only;
// stun blasts and the boss side's own blasts nothing; a closed part nothing; timed damage;
// the target kind of a part id and the threat of an arms hit on a part.
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "base/task.h"
#include "ene_boss_comp_fixture.h"
#include "objective/plant.h"
#include "enemy/ene_hits.h"
#include "support/test_markers.h"
#include "effect/shockwave.h"

#include <memory>

namespace {

// The tests call the part's hit routines directly, with no battle frame in between, and read two
// results: the damage gathered on the part's plant record and the threat each player holds in the
// boss's comp. The fixture sets up one part, its record and two fighters, so the owner given to a
// hit decides which of the two results should move. Both results add up from hit to hit, so each
// table row clears them before it strikes.
constexpr int kBlast = 5, kStun = 6;

class BossPartHits : public CompBattle {
protected:
    void SetUp() override {
        CompBattle::SetUp();
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (int i : {kBlast, kStun}) {
            img.records[size_t(i)].flags = ARMS_FLAG_IN_USE;
            img.records[size_t(i)].attr_weight[0] = img.records[size_t(i)].attr_weight[1] = 50;
        }
        // The group is the one setting that tells the stun record from the blast record, so the
        // stun row's missing damage and threat come from it.
        img.records[kStun].group = 20;
        arms_table_install(img);
        task_system_init();
        open_cores();
        plant_task_open();
        plant_key = plant_set(2, 1, 1, 1000.0f, false);   // the part's field object, the boss side's
        ASSERT_NE(plant_find(plant_key), nullptr);
        shockwave_task_open();
        shockwave_init();
        boss().flags |= BOSS_F_TARGETABLE;
        boss().state = BOSS_ACTIVE;
        fighter(0, 0, {0, 0, 0}, true);   // this cabinet's player
        fighter(2, 0, {0, 0, 0});         // simulated by another cabinet
        auto* p = new BossPart();
        // The id and the plant key differ on purpose: timed damage and arms threat name the part
        // by 77, while damage lands on the record found by the key. Motion state 0 takes hits; the
        // closed row uses 1.
        p->kind = 0, p->id = 77, p->key = plant_key, p->phase = 3, p->motion_state = 0, p->radius = 4;
        // The list holds the same pointer; `part` only borrows it, and this fixture never deletes
        // it.
        boss().parts->parts.push_back(p);
        part = p;
    }
    // The waves go before the tasks are closed, and the base fixture comes down last because it
    // was set up first.
    void TearDown() override {
        shockwave_exit();
        close_all_tasks();
        arms_table_clear();
        CompBattle::TearDown();
    }
    // Spawns a wave at the origin, where the tests also place the part, and steps it once. A
    // failed ASSERT leaves only this helper, and the calling test runs on.
    void wave(int32_t owner, int32_t source, int arms_id) {
        const float at[3] = {0, 0, 0};
        int32_t attack[10] = {owner, source, arms_id, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_NE(shockwave_spawn(at, attack, 20.0f, 100, 2, 1.0f, 0.0f), nullptr);
        shockwave_update(1.0f);
    }
    // What the part's field object took since the last clear.
    float part_damage() const {
        // Damage and splash are summed so that a test need not know which of the two a kind of hit
        // fills.
        const PlantRecord* r = plant_find(plant_key);
        return r ? r->damage + r->splash : 0.0f;
    }
    void clear_part_damage() {
        if (PlantRecord* r = plant_find(plant_key)) r->damage = r->splash = 0;
    }
    BossPart* part = nullptr;
    int32_t plant_key = -1;
};

TEST_F(BossPartHits, BlastsByOwnerAndKind) {
    const struct {
        int32_t owner, source;
        int arms_id;
        int motion_state;
        int hits;
        bool threat;
        const char* what;
    } rows[] = {
        {0, 1, kBlast, 0, 1, true, "an arms blast of this cabinet's player"},
        {0, 0, 0, 0, 1, true, "a plain blast of this cabinet's player"},
        {2, 1, kBlast, 0, 0, true, "another cabinet's player: threat only"},
        {0, 1, kStun, 0, 0, false, "a stun blast"},
        {-5, 1, kBlast, 0, 0, false, "the boss side's own blast"},
        {0, 1, kBlast, 1, 0, false, "a closed part"},
    };
    // The rows share one part and one threat table; without the resets the first row's threat for
    // player 0 would still show in the stun row.
    for (const auto& r : rows) {
        clear_part_damage();
        comp->threat = BossThreatTable();
        part->motion_state = r.motion_state;
        wave(r.owner, r.source, r.arms_id);
        ene_part_blasts_at(*part, {0, 0, 0});
        const float once = part_damage();
        EXPECT_EQ(once > 0, r.hits == 1) << r.what;
        ene_part_blasts_at(*part, {0, 0, 0});   // a wave strikes once
        EXPECT_EQ(part_damage(), once) << r.what;
        // The boss side's owner -5 cannot index the threat table, so that row checks that player 0
        // gained nothing.
        const int who = r.owner >= 0 ? r.owner : 0;
        EXPECT_EQ(comp->threat.threat[who] > 0, r.threat) << r.what;
        // Restarts the shockwaves so that one row's wave is not left over for the next.
        shockwave_exit();
        shockwave_init();
    }
}

TEST_F(BossPartHits, TimedDamageOnAPart) {
    atob_open();
    ASSERT_TRUE(atob_add(77, 2, 0, 600.0f, kBlast, 6000, 0, 0));   // player 2, elsewhere
    // Player 2's entry is tried alone first: once player 0's is added, the damage on the record no
    // longer tells whose entry caused it.
    ene_part_hit_by_timed(*part);
    EXPECT_EQ(part_damage(), 0.0f) << "only this cabinet's player damages the field object";
    ASSERT_TRUE(atob_add(77, 0, 0, 600.0f, kBlast, 6000, 0, 0));   // player 0, here
    ene_part_hit_by_timed(*part);
    EXPECT_GT(part_damage(), 0.0f);
    EXPECT_GT(comp->threat.threat[0], 0.0f);
    EXPECT_GT(comp->threat.threat[2], 0.0f) << "everyone's threat counts";
}

TEST_F(BossPartHits, BeamsOnAPart) {
    // Replaces the whole table from SetUp: kBlast becomes a group 28 weapon with a range, and
    // kStun is blank in this test.
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    ArmsRecord& r = img.records[kBlast];
    r.flags = ARMS_FLAG_IN_USE;
    r.attr_weight[0] = r.attr_weight[1] = 50;
    r.group = 28;
    r.range = 600.0f;
    r.value_a = 5.0f;
    // The alternative records carry the same value as the main one, so the result does not depend
    // on which is read.
    for (ArmsRecord& a : img.alts) a.value_a = 5.0f;
    arms_table_install(img);
    // The attached pool is a bare pointer to memory this test owns, so it has to be detached
    // before the unique_ptr frees it.
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    part->team = 1;
    for (const int owner : {0, 2}) {
        clear_part_damage();
        comp->threat = BossThreatTable();
        BulletWork& b = pool->rec[0];
        // Both owners use the same record; the reset drops what the first owner's passes left in
        // it.
        b = BulletWork();
        b.d.kind = 1, b.d.owner = owner, b.d.arms_id = kBlast;
        b.d.flags |= 1u << 2;   // team 0
        b.state = bstate::LIVE | bstate::KEEP;
        b.max_age = 100;
        // Linked by hand at the head of list 1, matching the bullet's kind, so no firing code
        // takes part.
        pool->head[1] = &b;
        ene_part_bullets_at(*part, {0, 0, 0});
        const float first = comp->threat.threat[owner];
        const float dealt = part_damage();
        ene_part_bullets_at(*part, {0, 0, 0});
        EXPECT_GT(first, 0.0f) << owner;
        EXPECT_GT(comp->threat.threat[owner], first) << "the beam keeps dealing: " << owner;
        // Only this cabinet's player's beam damages the field object, on every pass.
        EXPECT_EQ(dealt > 0, owner == 0) << owner;
        // For owner 2 both readings are 0, and 0 > 0 is false as expected; for owner 0 the second
        // pass must add to the first, unlike a blast.
        EXPECT_EQ(part_damage() > dealt, owner == 0) << owner;
    }
    pool->head[1] = nullptr;
    bullet_pool_attach(nullptr);
}

TEST_F(BossPartHits, TargetKindAndArmsThreat) {
    EXPECT_EQ(ene_boss_part_target_kind(77), arms_target_kind(3, 6));
    EXPECT_EQ(ene_boss_part_target_kind(78), -1);
    EXPECT_TRUE(ene_boss_add_hate_arms(0, 0, 77, kBlast, 1.0f));
    const float one = comp->threat.threat[0];
    EXPECT_GT(one, 0.0f);
    EXPECT_FALSE(ene_boss_add_hate_arms(0, 0, 78, kBlast, 1.0f)) << "no such part";
    // The refused call for part 78 must leave the threat exactly as the accepted one made it.
    EXPECT_EQ(comp->threat.threat[0], one);
}

}  // namespace

namespace {

TEST_F(BossPartHits, BurningMarkersOnAPart) {
    // The part's centre at the origin, radius 4.
    const struct {
        const char* what;
        // Reach is the part's radius 4 plus the area's 2. At x 5 the first row hits although it
        // lies 30 up, so height does not count; at x 6.5 the area is past 6 and misses.
        MarkerDamageArea area;
        int part_kind;
        int hits;
        bool threat;
    } rows[] = {
        {"this cabinet's deployer in reach", {9, {5, 30, 0}, 2.0f, 60.0f, 0}, 0, 1, true},
        {"another cabinet's deployer: threat only", {9, {5, 0, 0}, 2.0f, 60.0f, 2}, 0, 0, true},
        {"out of reach", {9, {6.5f, 0, 0}, 2.0f, 60.0f, 0}, 0, 0, false},
        {"a sub-core takes none", {9, {0, 0, 0}, 2.0f, 60.0f, 0}, 5, 0, false},
        {"not burning", {4, {0, 0, 0}, 2.0f, 60.0f, 0}, 0, 0, false},
    };
    TestMarkers markers;
    for (const auto& r : rows) {
        clear_part_damage();
        comp->threat = BossThreatTable();
        part->kind = r.part_kind;
        markers.set({r.area});
        MarkerRef m = nullptr;
        ASSERT_TRUE(marker_find(m, marker_key_of(0)) && m) << r.what;
        m->team = 0;   // the players' marker
        ene_part_markers_at(*part, {0, 0, 0});
        EXPECT_EQ(part_damage() > 0, r.hits == 1) << r.what;
        // The flag follows damage, not threat: in the second row player 2's threat rises while the
        // flag stays clear.
        EXPECT_EQ((m->flags & MKF_DISCOVERED) != 0, r.hits == 1) << r.what << ": the marker is told of its hit";
        const int who = std::max(0, int(r.area.attacker));
        EXPECT_EQ(comp->threat.threat[who] > 0, r.threat) << r.what;
    }
    part->kind = 0;
}

}  // namespace
