// Frame damage of a zako: shock waves of this cabinet's players strike once and go into the
// damage form, other cabinets' waves and the status waves deal none; timed damage of a
// player here is delayed damage; the status effects of arms hits by table (local, fully
// shown units only).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "base/task.h"
#include "arms/arms.h"
#include "enemy/ene_arms.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "ene_battle_fixture.h"
#include "fake_field_links.h"
#include "support/test_markers.h"
#include "field/item.h"
#include "hud/tgif.h"
#include "field/item_table.h"
#include "effect/effect.h"
#include "effect/efc_damage.h"
#include "effect/efc_enemy.h"
#include "effect/efc_impact.h"
#include "support/effect_probe.h"
#include "arms/armsparam.h"
#include "enemy/ene_hits.h"
#include "core/gameflow.h"
#include "enemy/ene_director.h"
#include "enemy/ene_manager.h"
#include "netform/forms.h"
#include "score/score.h"
#include "player/player_work.h"
#include "effect/shockwave.h"

namespace {

EnemyId zako_id(int serial, int member) {
    return EnemyId(0xB0000000u | 1u << 23 | uint32_t(serial) << 15 | uint32_t(member) << 3 | 1u);
}

constexpr int kBlast = 5, kStunWave = 6, kDisableWave = 7, kMark = 8;

class ZakoHits : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        install_arms();
        task_system_init();
        shockwave_task_open();
        shockwave_init();
        zako_list_create();
        players.records[0].flags |= pflag::HERE;
    }
    void TearDown() override {
        zako_list_destroy();
        shockwave_exit();
        close_all_tasks();
        arms_table_clear();
        EneBattle::TearDown();
    }
    // The test's arms; the blast's group word as given (0: none).
    static void install_arms(int blast_group = 0) {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (int i : {kBlast, kStunWave, kDisableWave}) {
            ArmsRecord& r = img.records[size_t(i)];
            r.flags = ARMS_FLAG_IN_USE;
            r.attr_weight[0] = r.attr_weight[1] = 50;
        }
        img.records[kBlast].value_a = 6.0f;   // its shock waves' radius
        img.records[kStunWave].group = 20;
        img.records[kDisableWave].group = 81;
        img.records[kDisableWave].params[0] = 1.5f;
        // A marking weapon: three marks complete it, a mark lasts 5 s, 40 more when marked.
        ArmsRecord& mark = img.records[kMark];
        mark.flags = ARMS_FLAG_IN_USE;
        mark.attr_weight[0] = 50;
        mark.group = 95;
        mark.params[0] = 3.0f;
        mark.params[1] = 40.0f;
        mark.params[2] = 5.0f;
        img.records[kBlast].group = blast_group;
        arms_table_install(img);
    }
    ZakoUnit* shown_unit(bool local) {
        const EnemyId id = zako_id(1, 0);
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        EXPECT_TRUE(zako_spawn(zako_list(), id, 1, local));
        ZakoUnit* u = ene_find_zako(zako_list(), id);
        u->state = 2;
        u->visual_state = 1;
        u->hp = u->hp_max = 1000;
        u->body.pos = {0, 0, 0};
        return u;
    }
    void wave(int32_t owner, int arms_id) {
        const float at[3] = {0, 1.4f, 0};
        int32_t attack[10] = {owner, 1, arms_id, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_NE(shockwave_spawn(at, attack, 20.0f, 100, 2, 1.0f, 0.0f), nullptr);
        shockwave_update(1.0f);
    }
};

TEST_F(ZakoHits, ShockWavesByOwnerAndKind) {
    const struct {
        int32_t owner;
        int arms_id;
        bool damage;
        const char* what;
    } rows[] = {
        {0, kBlast, true, "a blast of this cabinet's player"},
        {2, kBlast, false, "a player of another cabinet deals his own"},
        {0, kStunWave, false, "a status wave deals no damage"},
    };
    for (const auto& r : rows) {
        ZakoUnit* u = shown_unit(true);
        wave(r.owner, r.arms_id);
        zako_take_frame_damage(*u);
        EXPECT_EQ(u->damage > 0, r.damage) << r.what;
        const float first = u->damage;
        zako_take_frame_damage(*u);
        EXPECT_EQ(u->damage, first) << "a wave strikes once: " << r.what;
        zako_list_destroy();
        zako_list_create();
        shockwave_exit();
        shockwave_init();
    }
    // A disabling wave (group 81) of this cabinet's player on a unit of another team.
    ZakoUnit* u = shown_unit(true);
    wave(0, kDisableWave);
    zako_take_frame_damage(*u);
    EXPECT_EQ(u->damage, 0.0f);
    EXPECT_FLOAT_EQ(u->disable, 90.0f) << "1.5 s";
}

TEST_F(ZakoHits, TimedDamageIsDelayedDamageOfPlayersHere) {
    ZakoUnit* u = shown_unit(true);
    atob_open();
    ASSERT_TRUE(atob_add(int32_t(u->id), 0, 0, 600.0f, kBlast, 6000, 0, 0));   // player 0, here
    ASSERT_TRUE(atob_add(int32_t(u->id), 0, 1, 600.0f, kBlast, 6000, 0, 0));   // a stacked hit: not timed
    zako_take_frame_damage(*u);
    EXPECT_GT(u->delayed, 0.0f);
    EXPECT_EQ(u->damage, 0.0f) << "delayed, not immediate";
    EXPECT_EQ(u->attacker, 0);
    const float one = u->delayed;
    ASSERT_TRUE(atob_remove(int32_t(u->id), 0, 0));
    ASSERT_TRUE(atob_add(int32_t(u->id), 2, 0, 600.0f, kBlast, 6000, 0, 0));   // player 2, elsewhere
    zako_take_frame_damage(*u);
    EXPECT_EQ(u->delayed, one) << "another cabinet's player deals nothing here";
}

TEST_F(ZakoHits, StatusEffectsByCategory) {
    struct Row {
        int group;
        float p0, p1;
        float stun, disable, third, factor_a, factor_b;
        bool slow_a, slow_b;
    };
    const Row rows[] = {
        {20, 2.0f, 0, 120, 0, 0, 1, 1, false, false},
        {20, 0.0f, 0, 360, 0, 0, 1, 1, false, false},   // no duration: 6 s
        {22, 0, 1.5f, 0, 0, 0, 1.5f, 1.5f, true, true},
        {63, 0, 1.5f, 0, 0, 0, 1, 1.5f, false, true},
        {81, 0.5f, 0, 0, 60, 0, 1, 1, false, false},   // factor 2
        {82, 2.0f, 0, 0, 0, 120, 1, 1, false, false},
        {9, 2.0f, 1.5f, 0, 0, 0, 1, 1, false, false},
    };
    for (const Row& r : rows) {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        img.records[kBlast].group = r.group;
        img.records[kBlast].params[0] = r.p0;
        img.records[kBlast].params[1] = r.p1;
        arms_table_install(img);
        ZakoUnit* u = shown_unit(true);
        zako_apply_hit_effect(*u, 0, kBlast, false, 2.0f);
        EXPECT_FLOAT_EQ(u->stun, r.stun) << r.group;
        EXPECT_FLOAT_EQ(u->disable, r.disable) << r.group;
        EXPECT_FLOAT_EQ(u->third, r.third) << r.group;
        EXPECT_FLOAT_EQ(u->factor_a, r.factor_a) << r.group;
        EXPECT_FLOAT_EQ(u->factor_b, r.factor_b) << r.group;
        EXPECT_EQ(u->slow_a > 0, r.slow_a) << r.group;
        EXPECT_EQ(u->slow_b > 0, r.slow_b) << r.group;
        // Not fully shown, or a copy: no effect.
        u->stun = u->disable = u->third = 0;
        u->visual_state = 3;
        zako_apply_hit_effect(*u, 0, kBlast, false, 2.0f);
        u->visual_state = 1;
        u->flags &= ~ZAKO_F_LOCAL;
        zako_apply_hit_effect(*u, 0, kBlast, false, 2.0f);
        EXPECT_EQ(u->stun + u->disable + u->third, 0.0f) << r.group;
        zako_list_destroy();
        zako_list_create();
    }
}

// Received shot hits: the shooter's cabinet applies the damage, other cabinets none; the
// owner takes the status effect whoever shot; refusals for bad damage, other handles, and
// arms classes that deal none here.
TEST_F(ZakoHits, ReceivedShotHits) {
    ZakoUnit* u = shown_unit(true);
    auto hit = [&](int pid, int arms, float damage, uint32_t target) {
        NetForm_ShotHit2 f;
        f.arms = uint16_t(arms);
        f.target = target;
        f.parts = 9;   // clamped
        f.damage = damage;
        f.shooter = uint32_t(pid);
        f.pid = int8_t(pid);
        return receive(f);
    };
    EXPECT_TRUE(hit(0, kBlast, 7, uint32_t(u->id)));
    EXPECT_FLOAT_EQ(u->damage, 7.0f) << "this cabinet's player";
    EXPECT_FALSE(hit(2, kBlast, 7, uint32_t(u->id)));
    EXPECT_FLOAT_EQ(u->damage, 7.0f) << "another cabinet's player: his cabinet applies it";
    EXPECT_FALSE(hit(0, kBlast, std::numeric_limits<float>::quiet_NaN(), uint32_t(u->id)));
    EXPECT_FALSE(hit(0, kBlast, 7, 3u)) << "a player handle is not ours";
    EXPECT_FLOAT_EQ(u->damage, 7.0f);
    // A stun shot of another cabinet's player still stuns the unit its owner holds here.
    hit(2, kStunWave, 1, uint32_t(u->id));
    EXPECT_GT(u->stun, 0.0f);
}

// A beam (arms group 28) of this cabinet's player that reaches the unit deals its damage per
// second for the frame as delayed damage; another cabinet's player's beam nothing here.
TEST_F(ZakoHits, BeamBulletsOfPlayersHere) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    ArmsRecord& r = img.records[kBlast];
    r.flags = ARMS_FLAG_IN_USE;
    r.attr_weight[0] = r.attr_weight[1] = 50;
    r.group = 28;
    r.range = 600.0f;   // per second
    r.value_a = 5.0f;   // reach
    for (ArmsRecord& a : img.alts) a.value_a = 5.0f;
    arms_table_install(img);
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    ZakoUnit* u = shown_unit(true);
    for (const int owner : {2, 0}) {
        BulletWork& b = pool->rec[0];
        b = BulletWork();
        b.d.kind = 1;
        b.d.owner = owner;
        b.d.arms_id = kBlast;
        b.d.flags |= 1u << 2;   // team 0: the unit is of team 1
        b.state = bstate::LIVE | bstate::KEEP;
        b.max_age = 100;
        b.pos = {0, 1.4f, 0};
        pool->head[1] = &b;
        zako_take_frame_damage(*u);
        if (owner == 2) {
            EXPECT_EQ(u->delayed, 0.0f) << "another cabinet's player's beam";
        } else {
            EXPECT_GT(u->delayed, 0.0f) << "this cabinet's player's beam";
            EXPECT_EQ(u->damage, 0.0f) << "delayed, not immediate";
        }
    }
    pool->head[1] = nullptr;
    bullet_pool_attach(nullptr);
}

// The target-info entry: shown while appearing and active, the kill by this cabinet's player
// marked in one frame only, a kill by another cabinet's player not at all; let go with the unit.
TEST_F(ZakoHits, TargetInfoEntry) {
    tgif_task_init(nullptr);
    auto entry = [](EnemyId id) { return tgif_find(TGIF_ZAKO, int32_t(id)); };
    std::vector<EnemyId> ids;
    for (const int killer : {0, 2}) {
        const EnemyId id = zako_id(2, killer);
        ids.push_back(id);
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        ASSERT_TRUE(zako_spawn(zako_list(), id, 1, true));
        ZakoUnit* u = ene_find_zako(zako_list(), id);
        for (int i = 0; i < 200; ++i) zako_list_update(*zako_list());
        ASSERT_EQ(u->visual_state, 1);
        ASSERT_NE(entry(id), nullptr);
        EXPECT_TRUE(entry(id)->desc.display_flags & (1u << 2)) << "shown while active";
        EXPECT_FLOAT_EQ(entry(id)->desc.life, 1.0f);
        EXPECT_EQ(entry(id)->desc.team, 1);
        NetForm_EneDamage d;
        d.eneid = id;
        d.damage = 10;
        d.vital = 0;
        d.pid = int8_t(killer);
        receive(d);
        int marked = 0;
        for (int i = 0; i < 5; ++i) {
            zako_list_update(*zako_list());
            marked += (entry(id)->desc.display_flags & (1u << 18)) ? 1 : 0;
        }
        EXPECT_EQ(marked, killer == 0 ? 1 : 0) << "killer " << killer;
        EXPECT_FLOAT_EQ(entry(id)->desc.life, 0.0f);
        EXPECT_FALSE(entry(id)->desc.display_flags & (1u << 2)) << "dead: not shown";
    }
    zako_list_destroy();
    for (const EnemyId id : ids) {
        ASSERT_NE(entry(id), nullptr);
        EXPECT_FALSE(entry(id)->state & TGIF_ST_ACTIVE) << "each unit's entry let go";
    }
    zako_list_create();
    tgif_task_exit(nullptr);
}

}  // namespace

namespace {

TEST_F(ZakoHits, LiquidsAboveTheOwnersUnit) {
    const struct {
        const char* what;
        bool local;
        uint32_t material;
        int kind;
        float height;   // of the surface above; the unit's top is at 1.4
        float immediate, per_second;
    } rows[] = {
        {"lethal surface kills", true, 0x40000u, 0, 3.0f, 1000.0f, 0.0f},
        {"lethal surface of kind 19 still kills", true, 0x40000u, 19, 3.0f, 1000.0f, 0.0f},
        {"heavy liquid", true, 0x20000u, 0, 3.0f, 0.0f, 300.0f},
        {"light liquid", true, 0x20u, 0, 3.0f, 0.0f, 100.0f},
        {"both: the heavy rate", true, 0x20020u, 0, 3.0f, 0.0f, 300.0f},
        {"kind 19 wears nothing", true, 0x20000u, 19, 3.0f, 0.0f, 0.0f},
        {"surface below the top", true, 0x40000u, 0, 1.3f, 0.0f, 0.0f},
        {"dry surface", true, 0x1u, 0, 3.0f, 0.0f, 0.0f},
        {"remote copy: its owner decides", false, 0x40000u, 0, 3.0f, 0.0f, 0.0f},
    };
    for (const auto& r : rows) {
        ZakoUnit* u = shown_unit(r.local);
        ZakoBody& b = u->body;
        b.upper_surface = 7;
        b.upper_material = r.material;
        b.upper_kind = r.kind;
        b.upper_height = r.height;
        zako_take_frame_damage(*u);
        EXPECT_FLOAT_EQ(u->damage, r.immediate) << r.what;
        EXPECT_NEAR(u->delayed, r.per_second / 60.0f * ene_frame_advance(), 1e-4f) << r.what;
        if (r.immediate + r.per_second > 0) {
            EXPECT_EQ(u->attacker, u->owner_player) << r.what;
            EXPECT_EQ(u->attacker_word, int(uint32_t(u->id))) << r.what << ": a charge unit blasts";
        }
        zako_list_destroy();
        zako_list_create();
    }
}

TEST_F(ZakoHits, ItemEffectOnTheOwnersUnit) {
    ZakoUnit* u = shown_unit(true);
    EXPECT_FALSE(zako_item_effect(0, u->id, 23, kBlast, 0)) << "only arms items (kind 24)";
    EXPECT_FALSE(zako_item_effect(24, u->id, 24, kBlast, 0)) << "players 0..23 only";
    EXPECT_FALSE(zako_item_effect(0, u->id, 24, ARMS_COUNT, 0)) << "arms id outside the table";
    EXPECT_FALSE(zako_item_effect(0, zako_id(9, 0), 24, kBlast, 0)) << "unknown unit";
    ASSERT_TRUE(zako_item_effect(0, u->id, 24, kBlast, 0));
    EXPECT_GT(u->damage, 0.0f) << "immediate";
    EXPECT_EQ(u->attacker, 0);
    zako_list_destroy();
    zako_list_create();
    ZakoUnit* copy = shown_unit(false);
    EXPECT_FALSE(zako_item_effect(0, copy->id, 24, kBlast, 0)) << "the owner's cabinet applies it";
}

// A bind mine that a zako sets off (its apply form sent for an enemy) binds that zako through
// the enemy manager, on the cabinet that runs the unit; a sender that is neither an enemy nor
// a player simulated here reaches nothing.
TEST_F(ZakoHits, ABindMineAZakoSetsOffReachesIt) {
    ItemTables t = item_table_demo(0);
    constexpr int kMineDef = 5;
    t.defs[kMineDef].kind = 24;
    t.defs[kMineDef].arms_id = kBlast;
    item_table_install(t);
    item_task_open();
    const struct {
        const char* what;
        int sender;
        bool bound;
    } cases[] = {{"a zako", -40, true}, {"the boss side", -10, true}, {"a player elsewhere", 5, false}};
    uint32_t serial = 1;
    for (const auto& c : cases) {
        ZakoUnit* u = shown_unit(true);
        const uint32_t key = item_key_make(0, kMineDef, serial++);  // player 0's mine
        NetForm_ItemStatus st;
        st.pid = -1;
        st.id = key;
        st.stat = 1;
        st.vital = 100;
        st.target = -1;
        ASSERT_TRUE(item_on_form(st)) << c.what;
        NetForm_ApplyItem ap;
        ap.pid = int8_t(c.sender);
        ap.id = key;
        ap.target = int32_t(uint32_t(u->id));
        ap.mode = 0;
        item_on_form(ap);
        EXPECT_EQ(u->damage > 0.0f, c.bound) << c.what;
        if (c.bound) {
            EXPECT_EQ(u->attacker, 0) << c.what << ": the mine's owner";
        }
        zako_list_destroy();
        zako_list_create();
    }
    item_table_clear();
}

}  // namespace

namespace {

TEST_F(ZakoHits, BurningMarkersOfDeployersHereKill) {
    // The unit's hit centre stands at (0, 1.4, 0) with radius 1.3.
    const struct {
        const char* what;
        MarkerDamageArea area;
        bool kills;
    } rows[] = {
        {"in reach", {9, {3, 50, 0}, 2.0f, 10.0f, 0}, true},           // height does not count
        {"just inside", {9, {3.25f, 0, 0}, 2.0f, 10.0f, 0}, true},
        {"out of reach", {9, {3.4f, 0, 0}, 2.0f, 10.0f, 0}, false},
        {"no power", {9, {0, 0, 0}, 2.0f, 0.0f, 0}, false},
        {"another kind", {4, {0, 0, 0}, 2.0f, 10.0f, 0}, false},
        {"deployer elsewhere", {9, {0, 0, 0}, 2.0f, 10.0f, 2}, false},
        {"no deployer", {9, {0, 0, 0}, 2.0f, 10.0f, -1}, false},
    };
    TestMarkers markers;
    for (const auto& r : rows) {
        markers.set({MarkerDamageArea{}, r.area});   // the first marker burns nothing
        ZakoUnit* u = shown_unit(false);          // every cabinet applies its own deployers'
        zako_take_frame_damage(*u);
        EXPECT_FLOAT_EQ(u->damage, r.kills ? 1000.0f : 0.0f) << r.what;
        if (r.kills) {
            EXPECT_EQ(u->attacker, r.area.attacker) << r.what;
        }
        zako_list_destroy();
        zako_list_create();
    }
}

}  // namespace

namespace {

class ZakoItemHits : public ZakoHits {
protected:
    void SetUp() override {
        ZakoHits::SetUp();
        item_table_install(item_table_demo(0));
        item_serial_reset(0);
        links = std::make_unique<FakeFieldLinks>();
        item_task_open();
        ASSERT_NE(item_task_work(), nullptr);
    }
    void TearDown() override {
        links.reset();
        ZakoHits::TearDown();   // closes the item task with the others
        item_table_clear();
    }
    static int def_of_kind(int kind) {
        for (int i = 0; i < ITEM_DEF_COUNT; ++i)
            if (const ItemDef* d = item_def_get(i); d && d->kind == kind) return i;
        return -1;
    }
    std::unique_ptr<FakeFieldLinks> links;
};

TEST_F(ZakoItemHits, ArmedHostileItemsOfPlayersHereHitTheUnit) {
    const int def = def_of_kind(24);
    ASSERT_GE(def, 0) << "the demo items have a kind-24 item";
    const struct {
        const char* what;
        int owner;
        Vec3 at;
        bool armed, hits;
    } rows[] = {
        {"armed, in touch, of another team", 0, {0, 0, 0.5f}, true, true},
        {"not armed yet", 0, {0, 0, 0.5f}, false, false},
        {"a player of another cabinet", 2, {0, 0, 0.5f}, true, false},
        {"out of touch", 0, {0, 0, 30}, true, false},
    };
    for (const auto& r : rows) {
        ZakoUnit* u = shown_unit(true);
        ItemPlaceRequest q;
        q.owner = r.owner;
        q.def_index = def;
        q.pos = r.at;
        const uint32_t key = item_place(q);
        ItemWork* it = item_get(key);
        ASSERT_NE(it, nullptr) << r.what;
        it->pos = r.at;
        it->radius = 0.5f;
        it->state = 1;   // waiting for a touch
        it->flags &= ~IF_TRIGGERED;
        it->age = r.armed ? it->def->arm_delay * 60.0f : 0.0f;
        zako_take_item_hits(*u, 1u << 0);
        EXPECT_EQ((it->flags & IF_TRIGGERED) != 0, r.hits) << r.what;
        item_remove(key);
        zako_list_destroy();
        zako_list_create();
    }
}

}  // namespace

namespace {

TEST_F(ZakoHits, ObjectOnlyArmsLeaveZakoAlone) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int i : {kBlast, kStunWave}) {
        ArmsRecord& r = img.records[size_t(i)];
        r.flags = ARMS_FLAG_IN_USE;
        r.attr_weight[0] = 50;
    }
    img.records[kStunWave].flags |= 0x10u;   // hits objects only
    img.records[kStunWave].group = 20;
    arms_table_install(img);
    ZakoUnit* u = shown_unit(true);
    NetForm_ShotHit2 f;
    f.target = uint32_t(u->id);
    f.damage = 7;
    f.pid = 0;
    f.arms = uint16_t(kStunWave);
    EXPECT_FALSE(receive(f));
    EXPECT_FLOAT_EQ(u->damage, 0.0f);
    EXPECT_FLOAT_EQ(u->stun, 0.0f) << "no status effect either";
    f.arms = uint16_t(kBlast);
    EXPECT_TRUE(receive(f));
    EXPECT_FLOAT_EQ(u->damage, 7.0f);
    f.arms = uint16_t(kStunWave);
    f.target = uint32_t(ene_obj_make_id(1, 1));   // an enemy object this cabinet does not hold
    EXPECT_FALSE(receive(f));
    // An object in play takes them; one not in play (state other than 1) does not.
    ene_obj_list_init();
    ASSERT_NE(ene_obj_list(), nullptr);
    EneObj d;
    ene_obj_form_record_init(d);
    d.id = ene_obj_make_id(1, 1);
    ASSERT_TRUE(ene_obj_add(*ene_obj_list(), d));
    EneObj* o = ene_find_object(ene_obj_list(), d.id);
    ASSERT_NE(o, nullptr);
    o->state = 1;
    o->hp = o->hp_max = 100;
    o->team = 1;
    o->flags |= ENE_OBJ_APPEARED;
    const float before = o->damage;
    receive(f);
    const float taken = o->damage - before;
    o->state = 2;
    receive(f);
    EXPECT_FLOAT_EQ(o->damage - before, taken) << "not in play: untouched";
    EXPECT_GT(taken, 0.0f) << "in play: hit";
    ene_obj_list_term();
}

}  // namespace

namespace {

NetForm_ShotHit2 shot_hit(int pid, uint32_t shooter, int arms, int part, float damage, uint32_t target) {
    NetForm_ShotHit2 f;
    f.arms = uint16_t(arms);
    f.target = target;
    f.parts = int8_t(part);
    f.damage = damage;
    f.shooter = shooter;
    f.pid = int8_t(pid);
    return f;
}

// Marking arms: a partial mark of a shooter simulated elsewhere is kept here while the arms'
// mark count is above the marks stored (the shooter's own cabinet marks for itself); the
// completing hit clears the shooter's marks and deals the arms' marked damage.
TEST_F(ZakoHits, MarksOfMarkingArmsByTable) {
    struct Row {
        int pid, part, stored, marks_after;
        bool damage_here;
        const char* what;
    };
    const Row rows[] = {
        {2, 2, 0, 1, false, "a remote shooter's mark is kept"},
        {2, 2, 3, 3, false, "no mark beyond the arms' count"},
        {0, 2, 0, 0, true, "this cabinet's shooter marks through its weapon"},
        {0, 3, 2, 0, true, "completed here: marks cleared, marked damage"},
        {2, 4, 2, 0, false, "completed elsewhere: marks cleared"},
    };
    atob_open();
    for (const Row& r : rows) {
        ZakoUnit* u = shown_unit(true);
        for (int k = 0; k < r.stored; ++k) ASSERT_TRUE(atob_add(int32_t(u->id), r.pid, 1, 600.0f, kMark, 0, 0, 0));
        NetForm_ShotHit2 f = shot_hit(r.pid, uint32_t(r.pid), kMark, r.part, 7.0f, uint32_t(u->id));
        receive(f);
        EXPECT_EQ(atob_count(1, int32_t(u->id), r.pid), r.marks_after) << r.what;
        if (!r.damage_here)
            EXPECT_EQ(u->damage, 0.0f) << r.what;
        else if (r.part == 2)
            EXPECT_FLOAT_EQ(u->damage, 7.0f) << r.what;
        else
            EXPECT_FLOAT_EQ(u->damage, float(get_arms_param_value(kMark, 0, zako_target_kind(), false)) + 40.0f)
                << r.what;
        if (r.marks_after == 1) {
            const AtobList* l = atob_find(int32_t(u->id));
            ASSERT_NE(l, nullptr);
            EXPECT_FLOAT_EQ(l->first->time_left, 300.0f) << "the arms' 5 s";
        }
        atob_remove(int32_t(u->id), r.pid, 1);
        zako_list_destroy();
        zako_list_create();
    }
}

// A shot of a unit another cabinet owns shows its impact where it hit; a local shooter's
// (its own arms showed it), an unknown one's or one with values that are not sound do not.
size_t impacts_asked() { return size_t(efc_impact_requests()); }
const EfcImpactArgs& last_impact() { return efc_impact_last_request(); }

TEST_F(ZakoHits, ARemoteZakosShotShowsItsImpact) {
    ScopedEffects effects(true);
    ZakoUnit* target = shown_unit(true);
    const EnemyId remote = zako_id(2, 0), local = zako_id(3, 0);
    for (const auto& [id, is_local] : {std::pair{remote, false}, std::pair{local, true}}) {
        if (EneRecord* r = ene_record_create(id)) r->category = 1;
        ASSERT_TRUE(zako_spawn(zako_list(), id, 0, is_local));
    }
    struct Row {
        EnemyId shooter;
        float x;
        size_t impacts;
        const char* what;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {remote, 1.0f, 1, "remote shooter"},
        {local, 1.0f, 0, "local shooter"},
        {zako_id(9, 0), 1.0f, 0, "unknown shooter"},
        {remote, nan, 0, "a position that is not finite"},
    };
    for (const Row& r : rows) {
        const size_t before = impacts_asked();
        NetForm_ShotHit2 f = shot_hit(-33, uint32_t(r.shooter), kBlast, 0, 1.0f, uint32_t(target->id));
        f.p[0] = r.x, f.p[1] = 2, f.p[2] = 3;
        f.v[0] = 0, f.v[1] = 0, f.v[2] = -10;
        receive(f);
        ASSERT_EQ(impacts_asked() - before, r.impacts) << r.what;
        if (r.impacts) {
            const EfcImpactArgs& a = last_impact();
            EXPECT_FLOAT_EQ(a.pos.x, 1.0f);
            EXPECT_FLOAT_EQ(a.shot_dir.z, -1.0f) << "the shot's direction";
            EXPECT_EQ(a.arms, kBlast);
        }
    }
    // A double hit: one impact per shot.
    const size_t before = impacts_asked();
    NetForm_ShotHitDouble d;
    d.arms = kBlast;
    d.target = uint32_t(target->id);
    d.shooter = uint32_t(remote);
    d.pid = -33;
    d.damage = 1.0f;
    d.v[0][1] = d.v[1][1] = 1.0f;
    receive(d);
    EXPECT_EQ(impacts_asked() - before, 2u);
}

// The scoring record gets the hits this cabinet's players deal, with the kill marked on the
// hit that takes the last hit points; other cabinets' hits are theirs to record.
TEST_F(ZakoHits, ScoringRecordOfHitsHere) {
    // The last hit of this cabinet's player is its kill of an enemy unit; hits that leave
    // life, and another cabinet's player's hits, score nothing here.
    score_task_init();
    score_record_setup(0);
    const ScoreRecord& rec = *score_record(0);
    ZakoUnit* u = shown_unit(true);
    u->hp = 10;
    NetForm_ShotHit2 a = shot_hit(0, 0, kBlast, 0, 4.0f, uint32_t(u->id));
    receive(a);
    EXPECT_EQ(rec.enemy_kills, 0);
    NetForm_ShotHit2 b = shot_hit(2, 2, kBlast, 0, 50.0f, uint32_t(u->id));
    receive(b);
    EXPECT_EQ(rec.enemy_kills, 0) << "another cabinet's player";
    NetForm_ShotHit2 c = shot_hit(0, 0, kBlast, 0, 6.0f, uint32_t(u->id));
    receive(c);
    EXPECT_EQ(rec.enemy_kills, 1) << "4 + 6 of 10 hit points";
    score_task_exit();
}

// The kill answer that names the unit itself is a charge unit's blast: its impact and a
// shock wave of the unit's owner on every cabinet; a gun unit only takes the mark.
TEST_F(ZakoHits, AChargeUnitsKillIsItsBlast) {
    ScopedEffects effects(true);
    for (const int c : {9, 2}) {
        if (!arms_task_work()) {
            ASSERT_NE(arms_task_open(), nullptr);
        }
        install_arms(c);   // a charge weapon, then a gun; after the task, whose start loads the rom's table
        ZakoUnit* u = shown_unit(false);
        ArmsUnit* held = u->arms;
        u->arms = ene_arms_unit_create(-33, uint32_t(u->id), kBlast, 0);
        ASSERT_NE(u->arms, nullptr);
        u->arms_id = kBlast;
        u->owner_player = -33;
        const size_t impacts = impacts_asked();
        const int waves = shockwave_count();
        NetForm_EneDamage f;
        f.eneid = u->id;
        f.vital = 0;
        f.shooter = uint32_t(u->id);
        f.pid = -33;
        receive(f);
        EXPECT_TRUE(u->status & ZAKO_S_BLAST) << c;
        EXPECT_EQ(impacts_asked() - impacts, c == 9 ? 1u : 0u) << c;
        EXPECT_EQ(shockwave_count() - waves, c == 9 ? 1 : 0) << c;
        ene_arms_unit_destroy(u->arms);
        u->arms = held;
        zako_list_destroy();
        zako_list_create();
    }
}

}  // namespace

namespace {

// An enemy object in play at the origin: hit sphere radius 1 about (0, 1, 0), team 1.
EneObj* object_in_play(int kind) {
    ene_obj_list_init();
    EneObj d;
    ene_obj_form_record_init(d);
    d.id = ene_obj_make_id(1, 1);
    d.kind = kind;
    if (!ene_obj_add(*ene_obj_list(), d)) return nullptr;
    EneObj* o = ene_find_object(ene_obj_list(), d.id);
    o->state = 1;
    o->hp = o->hp_max = 100;
    o->team = 1;
    o->flags |= ENE_OBJ_APPEARED;
    mat_identity(o->matrix);
    o->hit_offset = {0, 1, 0};
    o->hit_radius = 1.0f;
    o->damage = o->delayed = 0;
    return o;
}

// Burning markers of deployers simulated here deal their power each frame to an object whose
// hit sphere they reach across the ground.
TEST_F(ZakoHits, BurningMarkersOnAnEnemyObject) {
    const struct {
        const char* what;
        MarkerDamageArea area;
        float damage;
    } rows[] = {
        {"in reach", {9, {2.5f, 40, 0}, 2.0f, 10.0f, 0}, 10.0f},
        {"out of reach", {9, {3.5f, 0, 0}, 2.0f, 10.0f, 0}, 0.0f},
        {"another kind", {4, {0, 0, 0}, 2.0f, 10.0f, 0}, 0.0f},
        {"deployer elsewhere", {9, {0, 0, 0}, 2.0f, 10.0f, 2}, 0.0f},
    };
    TestMarkers markers;
    for (const auto& r : rows) {
        markers.set({r.area});
        EneObj* o = object_in_play(ENE_OBJ_PLANT);
        ASSERT_NE(o, nullptr);
        ene_obj_check_markers(*o);
        EXPECT_FLOAT_EQ(o->damage, r.damage) << r.what;
        ene_obj_list_term();
    }
}

// A beam of this cabinet's player that reaches an object deals its damage per second for the
// frame, delayed; another cabinet's player's beam deals nothing here.
TEST_F(ZakoHits, BeamBulletsOnAnEnemyObject) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    ArmsRecord& r = img.records[kBlast];
    r.flags = ARMS_FLAG_IN_USE;
    r.attr_weight[0] = r.attr_weight[1] = 50;
    r.group = 28;
    r.range = 600.0f;
    r.value_a = 5.0f;
    for (ArmsRecord& a : img.alts) a.value_a = 5.0f;
    arms_table_install(img);
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_attach(pool.get());
    for (const int owner : {2, 0}) {
        EneObj* o = object_in_play(ENE_OBJ_PLANT);
        BulletWork& b = pool->rec[0];
        b = BulletWork();
        b.d.kind = 1;
        b.d.owner = owner;
        b.d.arms_id = kBlast;
        b.d.flags |= 1u << 2;
        b.state = bstate::LIVE | bstate::KEEP;
        b.max_age = 100;
        b.pos = {0, 1, 0};
        pool->head[1] = &b;
        ene_obj_check_items(*o);
        EXPECT_EQ(o->delayed > 0, owner == 0) << owner;
        EXPECT_EQ(o->damage, 0.0f) << "delayed, not immediate";
        ene_obj_list_term();
    }
    pool->head[1] = nullptr;
    bullet_pool_attach(nullptr);
}

// Touch items: an armed item of a player here, hostile to the object, that meets a hopper or
// a missile is set off against it; plants take none.
TEST_F(ZakoItemHits, TouchItemsOnHoppersAndMissiles) {
    const int def = def_of_kind(24);
    ASSERT_GE(def, 0);
    const struct {
        const char* what;
        int kind, owner;
        bool armed, hits;
    } rows[] = {
        {"a hopper", ENE_OBJ_HOPPER, 0, true, true},
        {"a missile", ENE_OBJ_MISSILE, 0, true, true},
        {"a plant takes none", ENE_OBJ_PLANT, 0, true, false},
        {"not armed", ENE_OBJ_HOPPER, 0, false, false},
        {"a player of another cabinet", ENE_OBJ_HOPPER, 2, true, false},
    };
    for (const auto& r : rows) {
        EneObj* o = object_in_play(r.kind);
        ASSERT_NE(o, nullptr);
        ItemPlaceRequest q;
        q.owner = r.owner;
        q.def_index = def;
        q.pos = {0, 0, 0.5f};
        const uint32_t key = item_place(q);
        ItemWork* it = item_get(key);
        ASSERT_NE(it, nullptr) << r.what;
        it->pos = {0, 0, 0.5f};
        it->radius = 0.5f;
        it->state = 1;
        it->flags &= ~IF_TRIGGERED;
        it->age = r.armed ? it->def->arm_delay * 60.0f : 0.0f;
        ene_obj_check_touch_items(*o);
        EXPECT_EQ((it->flags & IF_TRIGGERED) != 0, r.hits) << r.what;
        item_remove(key);
        ene_obj_list_term();
    }
}

}  // namespace

namespace {

// An object's request bits are one frame's, its effects end with it (an object without a
// model gets no effect of its kind), and its target-info entry follows it.
TEST_F(ZakoHits, AnObjectsEffectsAndTargetInfoFollowIt) {
    ScopedEffects effects(true);
    tgif_task_init(nullptr);
    EneObj* o = object_in_play(ENE_OBJ_MISSILE);
    ASSERT_NE(o, nullptr);
    const TargetInfo* entry = tgif_find(TGIF_ENEMY_OBJECT, int32_t(o->id));
    ASSERT_NE(entry, nullptr) << "made with the object";
    o->hp = 25;
    o->effect_bits = 16;
    o->flags |= ENE_OBJ_HIDDEN;
    ene_obj_present(*o, true);
    EXPECT_EQ(o->effect_bits, 0u) << "one frame's requests";
    EXPECT_EQ(entry->desc.display_flags, 1u << 2) << "active and shown";
    EXPECT_FLOAT_EQ(entry->desc.life, 0.25f);
    EXPECT_EQ(entry->desc.team, o->team);
    const uint32_t e = o->effect, d = o->damage_effect;
    ene_obj_release(*o);
    EXPECT_EQ(o->effect, 0u);
    EXPECT_EQ(o->damage_effect, 0u);
    EXPECT_EQ(live_effect<EfcEneObj>(e), nullptr);
    EXPECT_EQ(live_effect<EfcDamage>(d), nullptr);
    EXPECT_FALSE(entry->state & TGIF_ST_ACTIVE) << "let go with the object";
    ene_obj_list_term();
    tgif_task_exit(nullptr);
}

TEST(EneHopperBeam, EndOnTheCylinderAboutTheCore) {
    const Vec3 t{0, 35, 0};
    const struct {
        Vec3 s;
        bool hits;
        Vec3 end;
    } rows[] = {
        {{100, 35, 0}, true, {8.1f, 35, 0}},
        {{100, 200, 0}, true, {8.1f, 35 + 165 * 0.081f, 0}},
        {{100, 400, 0}, false, t},   // over the top of the cylinder
        {{0, 100, 0}, false, t},     // straight above
        {{3, 35, 0}, false, t},      // inside it
    };
    for (const auto& r : rows) {
        Vec3 end;
        EXPECT_EQ(ene_hopper_beam_end(r.s, t, end), r.hits) << r.s.x << " " << r.s.y;
        EXPECT_NEAR(end.x, r.end.x, 1e-3f);
        EXPECT_NEAR(end.y, r.end.y, 1e-3f);
        EXPECT_NEAR(end.z, r.end.z, 1e-3f);
    }
}

}  // namespace

namespace {

// In a co-operative battle the first missile of the last launch phase warns; other missiles
// and other battles do not. (The warning's chat line, rows 370 and 385 of the enemy sets, is
// not in the demo message tables, so nothing of it shows here.)
TEST_F(ZakoHits, TheLastLaunchPhasesFirstMissileWarns) {
    const int first_of_last = 1 + ene_object_sort_count(0, -1) + ene_object_sort_count(1, -1);
    const int saved = game_flow().play_type;
    const struct {
        int serial, play_type;
        bool warns;
    } rows[] = {{first_of_last, 7, true}, {first_of_last - 1, 7, false}, {first_of_last, 1, false}};
    for (const auto& r : rows) {
        game_flow().play_type = r.play_type;
        EneObj o;
        o.kind = ENE_OBJ_MISSILE;
        o.id = ene_obj_make_id(3, r.serial);
        EXPECT_EQ(ene_obj_missile_warning(o), r.warns) << r.serial << " " << r.play_type;
    }
    game_flow().play_type = saved;
}

}  // namespace

namespace {

}  // namespace

namespace {

// Shock waves on an enemy object: a status wave (arms category 20) deals nothing; a blast of
// this cabinet's player deals its arms damage, once.
TEST_F(ZakoHits, StatusWavesLeaveEnemyObjectsUnhurt) {
    for (const auto& [arms, hurts] : {std::pair{kStunWave, false}, std::pair{kBlast, true}}) {
        EneObj* o = object_in_play(ENE_OBJ_PLANT);
        ASSERT_NE(o, nullptr);
        wave(0, arms);
        ene_obj_check_shockwaves(*o);
        EXPECT_EQ(o->damage > 0, hurts) << arms;
        const float first = o->damage;
        ene_obj_check_shockwaves(*o);
        EXPECT_EQ(o->damage, first) << "a wave strikes once";
        ene_obj_list_term();
        shockwave_exit();
        shockwave_init();
    }
}

}  // namespace
