// The special arms: melee contacts and the combo weapon, the repair gun, the wire, the
// equipment toggles, designated strikes, area strikes and the remote projectiles. Each
// behaviour is checked by what it sends and what it leaves in the unit.
#include <cmath>
#include <functional>

#include "arms/arms_special.h"
#include "base/base_imports.h"
#include "base/geom_project.h"
#include "field/machine.h"
#include "objective/objective_objects.h"
#include "objective/plant.h"
#include "model/colworld.h"
#include "support/scoped_imports.h"
#include "arms_fixture.h"
#include "hud/battle_hud.h"
#include "hud/hud_services.h"
#include "hud/map_hud.h"

namespace {

constexpr int kBlade = 50, kCombo = 51, kRepair = 52, kWire = 53, kCloak = 54, kShield = 55, kStrike = 56,
              kDrop = 57, kRemote = 58, kArea = 809;

class Special : public ArmsFixture {
protected:
    ArmsPlayers& sp = players;
    void TearDown() override {
        hud_services_reset();
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        ArmsFixture::TearDown();
    }
    void SetUp() override {
        ArmsFixture::SetUp();
        for (int i : {1, 3}) sp.records[size_t(i)].flags |= pflag::ENTERED;
        sp.records[1].team = 0;  // a team mate
        sp.records[3].team = 1;  // an enemy
        for (PlayerWork& w : sp.records) w.life = w.life_max = 100.0f;
        sp.records[3].pos = {0, 0, -5};
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        // The pilot's HUD: no point chosen yet; once chosen, (7, -9).
        designate(0);
    }
    // The pilot's designation on the HUD: off (-1), no point yet (0), (7, -9) chosen (1).
    static void designate(int answer) {
        hud_services_reset();
        StrikeDesignation& d = hud_strike_designation();
        d.mode = answer >= 0 ? 0x4u : 0u;
        d.chosen = answer == 1;
        d.point = {7, 0, -9};
    }
    static ArmsRecord rec(int cls, int group, int mag = 10, int rate = 60) {
        ArmsRecord r = weapon(cls, mag, 2, rate, 0, group);
        return r;
    }
    template <class F>
    static int count() {
        return int(SeenForms::of<F>().size());
    }
};

TEST_F(Special, MeleeContactsByTargetAndFactor) {
    install_table({{kBlade, rec(0, 1)}});
    ArmsUnit& u = make_unit({kBlade});
    u.link_unit = 2, u.link_slot = 5;  // the remote body's slot holds the blade as well
    arms_slot_init(arms_task_work()->remote_slots[2][5], kBlade, nullptr, 0);
    const Vec3 at = {0, 1, -4};
    // The striker (record 0) and its mate (1) on one side, the enemy (3) on the other: the
    // struck robot's HUD marks the striker with the weapon, a mate's does not.
    sp.records[0].team2 = sp.records[1].team2 = 0;
    sp.records[3].team2 = 1;
    struct Case {
        const char* what;
        uint32_t target;
        int factor;
        int hits, shots;  // ShotHit2 and Shot2 forms
        int marked;       // the record whose HUD marks the striker (-1 none)
    } cases[] = {
        {"enemy robot", obj_handle_make(0, 3), 0, 1, 0, 3},
        {"swing into nothing", OBJ_HANDLE_NONE, 0, 0, 1, -1},
        {"a field object is not a melee target", obj_handle_make(3, 9), 0, 0, 0, -1},
        {"remote body: sent at once", obj_handle_make(0, 3), 0x10, 1, 0, 3},
        {"player handle naming no record", obj_handle_make(0, 200), 0, 0, 0, -1},
        {"a team mate is struck, unmarked", obj_handle_make(0, 1), 0, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SeenForms::forms.clear();
        u.melee_target = -1;
        u.current->shot_timer = 0;
        for (PlayerWork& w : sp.records) w.hud_flags = 0, w.hud_value = 0;
        ASSERT_TRUE(arms_unit_melee_hit(&unit, &at, c.target, c.factor, 2, 0)) << c.what;
        frame();
        EXPECT_EQ(count<NetForm_ShotHit2>(), c.hits) << c.what;
        EXPECT_EQ(count<NetForm_Shot2>(), c.shots) << c.what;
        for (int i = 0; i < kPlayerCount; ++i) {
            const bool marked = (sp.records[size_t(i)].hud_flags & 0x1000) != 0;
            EXPECT_EQ(marked, i == c.marked) << c.what << ": record " << i;
            if (i == c.marked) {
                EXPECT_EQ(sp.records[size_t(i)].hud_value, kBlade) << c.what;
            }
        }
        if (c.factor & 0x10) {
            EXPECT_EQ(u.melee_target, -1) << c.what;  // the stored contact is untouched
        }
        if (c.hits && c.marked == 3) {
            const auto* f = SeenForms::of<NetForm_ShotHit2>()[0];
            EXPECT_EQ(f->target, 3u);
            EXPECT_GT(f->damage, 0.0f);
            EXPECT_EQ(f->parts, 2);
            EXPECT_NEAR(f->v[1], 0.70710678f, 1e-4f);  // a unit vector from the target to the hit point
            EXPECT_NEAR(f->v[2], 0.70710678f, 1e-4f);
        }
    }
    EXPECT_FALSE(arms_unit_melee_hit(&unit, nullptr, 0, 0, 0, 0));
}

TEST_F(Special, ComboWeaponGrowsByItsCounter) {
    ArmsRecord c = rec(0, 94);
    c.params[0] = 3.0f, c.params[1] = 2.0f, c.params[2] = 3.0f;
    install_table({{kCombo, c}});
    ArmsUnit& u = make_unit({kCombo});
    const float mul[] = {1, 1, 1, 2, 2, 2, 3, 3};
    const int level[] = {0, 0, 2, 2, 2, 3, 3, 3};
    float base = 0;
    for (int i = 0; i < 8; ++i) {
        SeenForms::forms.clear();
        u.current->charge_level = 0;
        arms_melee_send(&u.owner_id, u.owner, *u.current, obj_handle_make(0, 3), 0, 0, {0, 1, -5}, 0, false);
        ASSERT_EQ(count<NetForm_ShotHit2>(), 1);
        const float d = SeenForms::of<NetForm_ShotHit2>()[0]->damage;
        if (i == 0) base = d;
        EXPECT_NEAR(d, base * mul[i], 1e-3f) << "hit " << i + 1;
        EXPECT_EQ(u.current->charge_level, level[i]) << "hit " << i + 1;
    }
    EXPECT_EQ(u.current->charge_count, 6);
    // A team mate neither counts nor multiplies.
    SeenForms::forms.clear();
    arms_melee_send(&u.owner_id, u.owner, *u.current, obj_handle_make(0, 1), 0, 0, {0, 1, -5}, 0, false);
    EXPECT_EQ(u.current->charge_count, 6);
}

TEST_F(Special, RepairGunByTarget) {
    ArmsRecord r = rec(16, 107, 10, 6);  // ten frames a shot
    install_table({{kRepair, r}});
    ArmsUnit& u = make_unit({kRepair});
    // The eye at the origin looking down -z; the sight at the screen centre meets the robot
    // standing 20 ahead.
    static GeomCamera eye;
    eye = GeomCamera{};
    eye.focal = 500.0f, eye.width = 1024, eye.height = 768;
    ScopedImports<BaseImports> base(base_imports());
    base->camera = [](GeomCamera* out) { *out = eye; };
    ColWorld world;
    colworld_attach(&world);
    struct Case {
        const char* what;
        int target;
        int hits;
        bool mate;
    } cases[] = {{"team mate", 1, 1, true}, {"enemy", 3, 1, false}, {"nobody", -1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColBody* body = nullptr;
        if (c.target >= 0) {
            ASSERT_TRUE(colbody_create(&body, 0, 0, -20, 1, 0x10, nullptr));  // a robot's hit shape
            colbody_set_owner(&body, obj_handle_make(OBJ_KIND_PLAYER, uint32_t(c.target)));
            colbody_set_transform(nullptr, &body, nullptr, nullptr);
        }
        SeenForms::forms.clear();
        u.current->event_timer = 0;
        const bool r1 = arms_repair_fire(u);
        EXPECT_EQ(r1, c.target >= 0);
        EXPECT_EQ(count<NetForm_ShotHit2>(), c.hits);
        if (c.hits == 1) {
            const float dmg = SeenForms::of<NetForm_ShotHit2>()[0]->damage;
            if (c.mate) {
                EXPECT_FLOAT_EQ(dmg, u.current->frames_per_shot);
            }
            EXPECT_EQ(u.current->event_timer, int(u.current->frames_per_shot));
            // The next shot waits for the timer.
            EXPECT_TRUE(arms_repair_fire(u));
            EXPECT_EQ(count<NetForm_ShotHit2>(), 1);
        }
        if (body) colbody_destroy(&body);
    }
    colworld_attach(nullptr);
}

// The machine on the sight is the one the camera's ray through the sight meets in the
// collision world; it takes the repair when nearer than the team mate on the sight.
TEST_F(Special, RepairGunPrefersANearerMachine) {
    install_table({{kRepair, rec(16, 107, 10, 6)}});
    ArmsUnit& u = make_unit({kRepair});
    sp.records[1].pos = {0, 1, -30};
    // The eye at the origin looking down -z; the sight at the screen centre.
    static GeomCamera eye;
    eye = GeomCamera{};
    eye.focal = 500.0f, eye.width = 1024, eye.height = 768;
    ScopedImports<BaseImports> base(base_imports());
    base->camera = [](GeomCamera* out) { *out = eye; };
    machine_open_task();
    frame();
    ASSERT_NE(machine_task_work(), nullptr);
    ColWorld world;
    colworld_attach(&world);
    const uint32_t machine = obj_handle_make(OBJ_KIND_MACHINE, 1u << 12);
    struct Case {
        const char* what;
        float z;  // where the machine's body stands on the line of sight
        int repairs, hits;
    } cases[] = {{"machine nearer", -10.0f, 1, 0}, {"machine beyond the team mate", -40.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColBody* body = nullptr;
        ASSERT_TRUE(colbody_create(&body, 0, 0, c.z, 1, 1, nullptr));
        colbody_set_owner(&body, machine);
        colbody_set_transform(nullptr, &body, nullptr, nullptr);
        ColBody* mate = nullptr;  // the team mate's robot on the sight
        ASSERT_TRUE(colbody_create(&mate, 0, 0, -30, 1, 0x10, nullptr));
        colbody_set_owner(&mate, obj_handle_make(OBJ_KIND_PLAYER, 1));
        colbody_set_transform(nullptr, &mate, nullptr, nullptr);
        SeenForms::forms.clear();
        u.current->event_timer = 0;
        EXPECT_TRUE(arms_repair_fire(u));
        ASSERT_EQ(count<NetForm_RepairMachine>(), c.repairs);
        EXPECT_EQ(count<NetForm_ShotHit2>(), c.hits);
        if (c.repairs) {
            EXPECT_EQ(uint32_t(SeenForms::of<NetForm_RepairMachine>()[0]->mcid), obj_handle_key(machine));
            EXPECT_EQ(SeenForms::of<NetForm_RepairMachine>()[0]->duration, uint16_t(u.current->frames_per_shot));
        }
        colbody_destroy(&mate);
        colbody_destroy(&body);
    }
    colworld_attach(nullptr);
}

TEST_F(Special, EquipmentTogglesTheOwnersState) {
    install_table({{kCloak, rec(17, 29)}, {kShield, rec(17, 26)}, {kBlade, rec(17, 12)}});
    ArmsUnit& u = make_unit({kCloak, kShield, kBlade});
    struct Case {
        int slot, group;
        bool result;
        uint32_t bit;
    } cases[] = {{0, 29, true, 0x2}, {1, 26, true, 0x4}, {2, 12, false, 0}};
    for (const Case& c : cases) {
        arms_unit_select_slot_index(u, c.slot);
        sp.records[0].flags2 = 0;
        EXPECT_EQ(arms_toggle_equipment(u), c.result) << c.group;
        EXPECT_EQ(u.current->state_on, 1) << c.group;
        EXPECT_EQ(sp.records[0].flags2, c.bit) << c.group;  // the owner's equipment state
        if (c.result) {
            arms_toggle_equipment(u);
            EXPECT_EQ(sp.records[0].flags2, 0u) << c.group;
        }
    }
    EXPECT_EQ(arms_equipment_bit(74), 0x80u);
    EXPECT_EQ(arms_equipment_bit(27), 0x100u);
}

TEST_F(Special, WireByTargetLife) {
    ArmsRecord w = rec(8, 89);
    w.range = 50.0f;
    install_table({{kWire, w}});
    ArmsUnit& u = make_unit({kWire});
    u.current->gauge = 1.0f;
    // Nothing is on the muzzle's line in this world: the wire fails, flies back at its
    // owner and reports type 6.
    SeenForms::forms.clear();
    EXPECT_FALSE(arms_link_fire(u));
    ASSERT_EQ(count<NetForm_Shot2>(), 1);
    EXPECT_EQ(SeenForms::of<NetForm_Shot2>()[0]->type, 6);
    EXPECT_EQ(u.current->shot_timer, u.current->frames_per_shot);
    u.current->gauge = 0;
    EXPECT_FALSE(arms_link_fire(u));
}

// A wire at a field object on the line of sight links by the object's registry record: its
// life against its team, its state class and its flag bit 5; a refused one gets the failed
// link's form.
TEST_F(Special, WireAtAFieldObjectByItsRecord) {
    ArmsRecord w = rec(8, 89);
    w.range = 50.0f;
    install_table({{kWire, w}});
    ArmsUnit& u = make_unit({kWire});
    static GeomCamera eye;
    eye = GeomCamera{};
    eye.focal = 500.0f, eye.width = 1024, eye.height = 768;
    ScopedImports<BaseImports> base(base_imports());
    base->camera = [](GeomCamera* out) { *out = eye; };
    plant_task_open();
    frame();
    ASSERT_TRUE(plant_task_live());
    ColWorld world;
    colworld_attach(&world);
    struct Case {
        const char* what;
        int type, team;
        float life;  // of 100
        uint32_t flags;
        bool links;
    } cases[] = {
        {"damaged, own team", 0, 0, 50, 0, true},
        {"whole, own team", 0, 0, 100, 0, false},
        {"damaged, flag bit 5", 0, 0, 50, PLF_TYPE_BIT, false},
        {"standing, other team", 0, 1, 100, 0, true},
        {"state class 2", 2, 1, 100, 0, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t key = plant_set(c.type, serial++, c.team, 100.0f, false);
        PlantRecord* p = plant_find(key);
        ASSERT_NE(p, nullptr);
        p->vital = c.life;
        p->flags |= c.flags;
        ColBody* body = nullptr;
        ASSERT_TRUE(colbody_create(&body, 0, 0, -5, 1, 1, nullptr));
        colbody_set_owner(&body, uint32_t(key));
        colbody_set_transform(nullptr, &body, nullptr, nullptr);
        SeenForms::forms.clear();
        u.current->gauge = 1.0f;
        EXPECT_TRUE(arms_link_fire(u));
        EXPECT_EQ(count<NetForm_Shot2>(), c.links ? 0 : 1);
        colbody_destroy(&body);
    }
    colworld_attach(nullptr);
}

TEST_F(Special, DesignatedStrikeStates) {
    ArmsRecord s = rec(17, 28, 10, 60);
    s.flags |= 0x2000000;  // an energy (gauge) weapon
    ArmsRecord d = rec(17, 67, 10, 60);
    install_table({{kStrike, s}, {kDrop, d}});
    struct Case {
        const char* what;
        int arms;
        int hud;          // the designation answer
        bool suspended;
        int state_after;  // strike state after three frames of updates
        int notices_type3;
    } cases[] = {
        {"pilot leaves the designation", kStrike, -1, false, 0, 1},
        {"drop: no notice form", kDrop, -1, false, 0, 0},
        {"still choosing", kStrike, 0, false, 1, 0},
        {"suspended battle", kStrike, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        unit = nullptr;
        ArmsUnit& u = make_unit({c.arms});
        u.current->gauge = 1.0f;
        SeenForms::forms.clear();
        designate(c.hud);
        if (c.suspended) battle_hud_work().flags |= HUD_BATTLE_OVER;
        else battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        ASSERT_TRUE(arms_special_start(u)) << c.what;
        EXPECT_FALSE(arms_special_start(u)) << c.what;  // one sequence at a time
        for (int i = 0; i < 3; ++i) arms_strike_update(u);
        EXPECT_EQ(u.strike_state, c.state_after) << c.what;
        int t3 = 0;
        for (const auto* f : SeenForms::of<NetForm_Shot2>()) t3 += f->type == 3;
        EXPECT_EQ(t3, c.notices_type3) << c.what;
        arms_unit_destroy(&unit);
    }
}

TEST_F(Special, DesignatedStrikeFiresShellsWhileTheGaugeLasts) {
    ArmsRecord s = rec(17, 28, 10, 60);
    s.energy_use_time = 0.05f;  // three frames of gauge a shell
    install_table({{kStrike, s}});
    ArmsUnit& u = make_unit({kStrike});
    u.current->gauge = 1.0f;
    designate(1);
    MapHud* map = nullptr;
    ASSERT_TRUE(map_create(&map));
    hud_set_minimap(map);
    ASSERT_TRUE(arms_special_start(u));
    int shells = 0;
    for (int i = 0; i < 400 && (u.flags & aflag::STRIKE); ++i) {
        arms_strike_update(u);
        u.current->shot_timer = 0;
        shells = 0;
        for (const BulletWork& b : pool->rec) shells += (b.state & bstate::LIVE) && b.d.kind == 7;
    }
    EXPECT_FALSE(u.flags & aflag::STRIKE);
    EXPECT_GE(shells, 1);
    // The committed strike is on the pilot's minimap, its countdown restarted as it ended.
    int marked = 0;
    for (MapStrikeEntry* e = map->strikes->first(); e; e = map->strikes->next(e))
        marked += e->shooter == u.owner && e->fixed == 1;
    EXPECT_EQ(marked, 1);
    hud_set_minimap(nullptr);
    map_release(map);
    map_destroy(map);
    int t2 = 0, t0 = 0;
    for (const auto* f : SeenForms::of<NetForm_Shot2>()) t2 += f->type == 2, t0 += f->type == 0;
    EXPECT_EQ(t2, 1);
    EXPECT_EQ(t0, shells);
    for (const BulletWork& b : pool->rec) {
        if ((b.state & bstate::LIVE) && b.d.kind == 7) {
            EXPECT_NEAR(b.d.target_point.x, 7.0f, 1e-4f);
        }
    }
}

TEST_F(Special, AreaStrikeKindByArms) {
    install_table({{kArea, rec(17, 28)}, {kStrike, rec(17, 28)}});
    for (int arms : {kArea, kStrike}) {
        unit = nullptr;
        ArmsUnit& u = make_unit({arms});
        bullet_pool_reset(*pool);
        ASSERT_TRUE(arms_unit_fire_area(u, {3, 0, -3})) << arms;
        int k7 = 0, k13 = 0;
        for (const BulletWork& b : pool->rec)
            if (b.state & bstate::LIVE) k7 += b.d.kind == 7, k13 += b.d.kind == 13;
        EXPECT_EQ(k13, arms == kArea ? 1 : 0);
        EXPECT_EQ(k7, arms == kArea ? 0 : 1);
        arms_unit_destroy(&unit);
    }
}

TEST_F(Special, RemoteProjectilesDetonateOnlyWhenArmed) {
    ArmsRecord r = rec(17, 80, 10, 60);
    r.params[2] = 0.5f;  // armed after 30 frames
    install_table({{kRemote, r}});
    ArmsUnit& u = make_unit({kRemote});
    u.current->muzzle.count = 2;
    u.current->gauge = 1.0f;
    ASSERT_TRUE(arms_special_start(u));
    arms_remote_update(u);  // state 1
    u.flags |= aflag::HELD | aflag::EDGE;
    arms_remote_update(u);
    int live = 0;
    for (const BulletWork& b : pool->rec) live += (b.state & bstate::LIVE) && b.d.kind == 11;
    ASSERT_EQ(live, 2);
    auto detonated = [&] {
        int n = 0;
        for (const BulletWork& b : pool->rec) n += (b.state & bstate::LIVE) && b.d.kind == 11 && (b.state & bstate::END);
        return n;
    };
    // Released early: nothing goes off.
    u.flags &= ~(aflag::HELD | aflag::EDGE);
    for (int i = 0; i < 10; ++i) {
        u.flags &= ~aflag::FIRED;
        u.current->shot_timer = 0;  // the unit update's count-down, not run here
        arms_remote_update(u);
    }
    EXPECT_EQ(detonated(), 0);
    for (int i = 0; i < 30; ++i) {
        u.flags &= ~aflag::FIRED;
        u.current->shot_timer = 0;  // the unit update's count-down, not run here
        arms_remote_update(u);
    }
    EXPECT_EQ(detonated(), 2);
    EXPECT_EQ(u.strike_state, 1);
}

}  // namespace
