// Vehicle damage by source: idle decay, the scene's death areas (its battle-area map), kill
// surfaces of the field collision, bosses' lethal areas, lasting hits and the damage-area
// markers, on the master or not; the repair items of this cabinet's players.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <set>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "base/file.h"
#include "base/rand.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "support/test_markers.h"
#include "fake_field_links.h"
#include "field/item.h"
#include "field/item_table.h"
#include "support/test_players.h"
#include "field/machine.h"
#include "objective/vehicle.h"
#include "objective/vehicle_damage.h"
#include "objective/vehicle_table.h"
#include "effect/shockwave.h"
#include "model/fldmap.h"
#include "support/demo_field.h"
#include "support/fldmap_images.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"

namespace {

using Players = TestPlayers;

// Fixture for running one vehicle's damage pass by hand. Players stand far off, the area map is
// neutral and this cabinet is the master, so a case adds just the one source of damage it wants to
// measure.
class VehicleDamage : public ::testing::Test {
protected:
    Players players;
    TestMarkers markers;
    // The battle-area map of field slot 3, whose red channel is the area state (above 0
    // partly covered, 1 fully: instant death), at the pixel holding the origin.
    FldMapImages area_map;
    std::string root;
    // Changes the pixel under the origin, where hover_tank puts its vehicles, and reloads the
    // images so that the next pass sees the new state.
    void set_area(float red) {
        area_map.a[2][2][0] = red;
        fldmap_reload_images(area_map);
    }
    void SetUp() override {
        // mkdtemp writes the unique suffix into its argument, so the template has to be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/qvd_vehicle_XXXXXX";
        root = mkdtemp(tmpl);
        fs_init(root.c_str(), (root + "/extend").c_str());
        task_system_init();
        set_local_player(0);
        // Local player 0 is also the master here. Cases that need this cabinet not to be the
        // master name player 3 instead.
        set_master_player(0);
        // Even players are team 0 and odd ones team 1. All stand over 1400 from the origin and
        // lack the presence flag, so none of them stops a vehicle's idle count.
        for (int i = 0; i < kPlayerCount; ++i) {
            players.records[size_t(i)].id = i;
            players.records[size_t(i)].team = i % 2;
            players.records[size_t(i)].flags |= pflag::ENTERED;
            players.records[size_t(i)].pos = {1000, 0, 1000};
        }
        players.records[0].flags |= pflag::HERE;
        set_area(0);
        vehicle_types_reset();
        vehicle_table_install({});
        // The machine task is needed besides the vehicle task because the damage is counted in the
        // machine record found under the vehicle's key.
        machine_open_task();
        vehicle_task_open();
    }
    void TearDown() override {
        close_all_tasks();
        shockwave_exit();  // waves left in the pool would strike the next case's vehicles
        fldmap_release_bank(3);
        fldmap_reset();
        spr_db_unload();
        spr_banks_reset();
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        vehicle_types_reset();
    }
    // Gives every tank of a case its own index, so that tanks made for earlier rows, which remain
    // at the origin, do not share a key or a machine record with the new one.
    int next_index = 1;
    // Creates, sets up and places a tank at the origin, which leaves it resting at its placement.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    Vehicle* hover_tank() {
        Vehicle* v = vehicle_create(vehicle_manager());
        EXPECT_TRUE(vehicle_setup({0, 0, 0}, *v, 5, next_index++, {0, 0, 0}, 0.0f, false, -1));
        EXPECT_TRUE(vehicle_place_from_net(v->key, true, v->pos, v->rot));
        return v;
    }
};

}  // namespace

TEST_F(VehicleDamage, BySource) {
    struct Case {
        const char* what;
        float area;  // the map's red at the vehicle
        int area_frames, idle;
        bool master;
        bool marker;
        Vec3 marker_at;
        int marker_kind;
        float want;  // damage the machine counts this frame (vehicles take 0.3 unless at full rate)
    };
    // Worked numbers at 60 frames a second: 3% of 60000 is 1800 a second, or 30 a frame, once the
    // idle count is past 3600. The marker on the vital point counts the whole life at the 0.3
    // rate, 60000 * 0.3 = 18000; on a body point it counts 600 / 60 * 0.3 = 3. The instant death
    // area takes the full 60000, without the 0.3.
    const Case cases[] = {
        {"abandoned a minute", 0, 0, 3601, true, false, {}, 0, 30.0f},  // 3% of 60000 per second
        {"abandoned, not master", 0, 0, 3601, false, false, {}, 0, 0.0f},
        {"abandoned a moment", 0, 0, 100, true, false, {}, 0, 0.0f},
        {"slow death area at 10 s", 0.5f, 599, 0, true, false, {}, 0, 200.0f},
        {"slow death area early", 0.5f, 100, 0, true, false, {}, 0, 0.0f},
        {"instant death area", 1.0f, 0, 0, true, false, {}, 0, 60000.0f},
        {"instant death area, not master", 1.0f, 0, 0, false, false, {}, 0, 0.0f},
        {"marker over the vital point", 0, 0, 0, false, true, {0, 0, 0}, 9, 18000.0f},
        {"marker over a body point", 0, 0, 0, false, true, {0, 0, 8}, 9, 3.0f},  // 600/s for 1/60 s
        {"marker of another kind", 0, 0, 0, true, true, {0, 0, 0}, 4, 0.0f},
        {"marker out of reach", 0, 0, 0, true, true, {0, 0, 40}, 9, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle* v = hover_tank();
        ASSERT_NE(v, nullptr);
        MachineWork* m = machine_find_record(v->key);
        ASSERT_NE(m, nullptr);
        // The wanted values below are worked out from this life, so a changed vehicle type should
        // stop the case here.
        ASSERT_FLOAT_EQ(m->life_max, 60000.0f);
        set_master_player(c.master ? 0 : 3);
        set_area(c.area);
        // 599 is one frame short of ten seconds, so the pass under test is the one that completes
        // them.
        v->area = c.area_frames;
        v->idle = c.idle;
        // With the flag kept the idle rows would count nothing, because a resting vehicle does not
        // decay.
        v->flags &= ~VF_RESTING;  // moved away from its placement
        // The marker list outlives the row, so rows without a marker have to empty it.
        if (c.marker) markers.set({{c.marker_kind, c.marker_at, 1.0f, 600.0f, 2}});
        else markers.set({});
        const float before = m->damage_now;
        vehicle_damage_pass(*v);
        // The tolerance is relative plus a small fixed part: about 6 for 60000, and still 0.001
        // for the rows that want 0.
        EXPECT_NEAR(m->damage_now - before, c.want, c.want * 1e-4f + 1e-3f);
    }
}

TEST_F(VehicleDamage, SomeoneNearStopsTheDecayAtOnce) {
    Vehicle* v = hover_tank();
    MachineWork* m = machine_find_record(v->key);
    // A vehicle resting at its placement never decays.
    v->idle = 5000;
    float before = m->damage_now;
    vehicle_damage_pass(*v);
    EXPECT_EQ(m->damage_now, before);
    v->flags &= ~VF_RESTING;
    // The distance is sqrt(10 * 10 + 20 * 20), about 22.4.
    players.records[1].pos = {10, 0, 20};  // within 30
    players.records[1].flags |= pflag::PRESENCE;  // on the field
    before = m->damage_now;
    vehicle_damage_pass(*v);
    // The count is cleared in the same pass that would have charged the decay, so not even one
    // frame of damage gets through.
    EXPECT_EQ(v->idle, 0);
    EXPECT_EQ(m->damage_now, before);
    // The player stays where he is. Only the presence flag goes, and the idle count starts again
    // from 0, so nearness alone is not enough.
    players.records[1].flags &= ~pflag::PRESENCE;
    vehicle_damage_pass(*v);
    EXPECT_EQ(v->idle, 1);
}

// A heavy hit rocks a hovering tank about a tilt drawn from the game's generator: the same
// seed rocks it the same way in every battle of a process, another seed another way.
TEST_F(VehicleDamage, AHeavyHitRocksTheTankByTheSeed) {
    // Rocks a fresh tank once and returns its wobble. A missing record gives a zero vector, which
    // the check for a nonzero tilt then catches as well.
    auto rock = [&](uint32_t seed) {
        Vehicle* v = hover_tank();
        MachineWork* m = machine_find_record(v->key);
        EXPECT_NE(m, nullptr);
        if (!m) return Vec3{};
        // The hit is written straight into the record as the previous damage; no damage pass runs
        // here.
        m->damage_prev = 7000.0f;
        v->flags |= VF_IN_PLAY | VF_SIMULATED;
        // Seeded after the tank is made and just before the motion, so that numbers drawn while
        // creating it cannot shift the tilt.
        game_srand(seed);
        vehicle_motion(*v);
        EXPECT_GT(v->wobble_timer, 0.0f) << "seed " << seed << ": the hit did not rock the tank";
        return v->wobble;
    };
    // The initialisers run from left to right, so the second 77 comes after another tank has
    // already been rocked. Equal results show that nothing left over from the first one enters the
    // tilt.
    const Vec3 a = rock(77), b = rock(77), c = rock(78);
    // Without this check two tilts of zero would pass as equal.
    EXPECT_TRUE(a.x != 0.0f || a.z != 0.0f);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.z, b.z);
    EXPECT_TRUE(a.x != c.x || a.z != c.z);
}

// A surface with the kill bit over the vehicle (probed from far above down to it) ends it on
// the master; one below it, or an ordinary one, does nothing.
TEST_F(VehicleDamage, KillSurfacesOverTheVehicle) {
    struct Case {
        const char* what;
        const char* field;
        bool master;
        float want;
    };
    // The rows vary the surface's height, 0.5 or -1 against a tank at 0, its attribute, 40001 or
    // 1, and who is the master. Only the first row has all three right.
    const Case cases[] = {
        {"kill surface at the vehicle", "part kill 16\nground -50 -50 50 50 0.5 1 40001\n", true, 60000.0f},
        {"kill surface, not master", "part kill 16\nground -50 -50 50 50 0.5 1 40001\n", false, 0.0f},
        {"ordinary surface", "part kill 16\nground -50 -50 50 50 0.5 1 1\n", true, 0.0f},
        {"kill surface below the vehicle", "part kill 16\nground -50 -50 50 50 -1 1 40001\n", true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestField field;
        std::string err;
        ASSERT_TRUE(field.open(c.field, &err)) << err;
        Vehicle* v = hover_tank();
        MachineWork* m = machine_find_record(v->key);
        ASSERT_NE(m, nullptr);
        set_master_player(c.master ? 0 : 3);
        const float before = m->damage_now;
        vehicle_damage_pass(*v);
        EXPECT_NEAR(m->damage_now - before, c.want, c.want * 1e-4f + 1e-3f);
        // Closed in every row so that the next one is tested against its own surface alone.
        field.close();
    }
}

// A boss's lethal area at a hazard point: its damage, or the whole life for the smaller boss
// kinds; only on the master, and a boss of the vehicle's own side only with friendly fire.
TEST_F(VehicleDamage, BossAreasOnTheMasterOnly) {
    struct Case {
        const char* what;
        int boss_kind, boss_team;
        bool friendly_fire, master;
        float want;
    };
    // Boss damage is counted in full, without the 0.3 used for markers: the small boss takes all
    // 60000.
    const Case cases[] = {
        {"area of a large boss", 5, 1, false, true, BOSS_LETHAL_DAMAGE},
        {"area of a small boss: the whole life", 2, 1, false, true, 60000.0f},
        {"not master", 5, 1, false, false, 0.0f},
        {"a boss of the vehicle's side", 5, 0, false, true, 0.0f},
        {"a boss of the vehicle's side, friendly fire", 5, 0, true, true, BOSS_LETHAL_DAMAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle* v = hover_tank();
        MachineWork* m = machine_find_record(v->key);
        ASSERT_NE(m, nullptr);
        // The vehicle is put on team 0, so a boss of team 1 is an enemy and one of team 0 is on
        // its own side.
        m->team = 0;
        set_master_player(c.master ? 0 : 3);
        // Friendly fire is bit 0 of the rule flags. The battle setup is shared by the whole
        // process, so the bit is set or cleared for each row and cleared again at the end of it.
        battle_setup().rule.flags = c.friendly_fire ? (battle_setup().rule.flags | 1u) : (battle_setup().rule.flags & ~1u);
        ene_boss_create_and_setup(BossSetup{});
        ASSERT_NE(ene_boss(), nullptr);
        ene_boss()->boss_kind = c.boss_kind;
        ene_boss()->team = c.boss_team;
        auto area = std::make_unique<BossArea>();
        ene_area_init(*area);
        area->kind = 2;  // a sphere round its matrix's origin, over the whole tank
        area->flags = BOSS_AF_LETHAL;
        // An end this far off keeps the area from running out during the pass.
        area->end = 0x7FFFFFFFu;
        mat_identity(area->matrix);
        // The component list takes ownership; the local pointer is null from here on.
        ene_boss_components()->areas.areas.push_back(std::move(area));
        const float before = m->damage_now;
        vehicle_damage_pass(*v);
        EXPECT_NEAR(m->damage_now - before, c.want, c.want * 1e-4f + 1e-3f);
        // The hit has to name the boss as its shooter, but only rows that deal damage record a hit
        // to look at.
        if (c.want > 0) {
            EXPECT_EQ(m->out_hit.shooter, int32_t(ene_boss()->handle));
        }
        // The boss goes at the end of the row because the next row creates its own, and its area
        // would otherwise still cover the origin.
        ene_boss_task_exit();
        battle_setup().rule.flags &= ~1u;
    }
}

TEST_F(VehicleDamage, VehicleGetAnswersTheVehicleOfAKey) {
    Vehicle* v = hover_tank();
    // Starts as a pointer that is neither null nor a vehicle, so that both the vehicle and the
    // later null must have been written by vehicle_get. It is not dereferenced.
    Vehicle* out = reinterpret_cast<Vehicle*>(this);
    // The return value is the address of the caller's pointer, not the vehicle; the vehicle
    // arrives through the argument. Without an argument to fill, the result is null.
    EXPECT_EQ(vehicle_get(v->key, &out), &out);
    EXPECT_EQ(out, v);
    vehicle_get(0x1FF00000u, &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(vehicle_get(v->key, nullptr), nullptr);
    Vec3 pos, rot;
    EXPECT_FALSE(vehicle_get_pose(&rot, &pos, out));  // the accessors give their empty answer for none
    EXPECT_TRUE(vehicle_is_wrecked(out));             // no vehicle counts as a wreck
}

namespace {

// Arms records of our own: weights, group and parameters for one arms id.
void arms_record(int arms, int group, std::initializer_list<std::pair<int, float>> params) {
    // Installs a whole table that is blank except for the one record, so a second call replaces
    // the first record instead of adding to it.
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    ArmsRecord& r = img.records[size_t(arms)];
    r.group = group;
    r.attr_weight[0] = 100;
    for (auto [n, val] : params) r.params[n] = val;
    // Encoded after the group, weight and parameters are set, since the raw bytes are made from
    // those fields and would otherwise miss them.
    arms_record_encode(r, r.raw);
    arms_table_install(img);
}

}  // namespace

TEST_F(VehicleDamage, LastingHitsByZoneAndCabinet) {
    arms_record(300, 31, {});
    atob_open();
    Vehicle* v = hover_tank();
    MachineWork* m = machine_find_record(v->key);
    ASSERT_NE(m, nullptr);
    // The value for one second, asked of the same function for the same target kind, so the rows
    // check only the scaling. On the vital zone a frame counts one_second / 60 * 2.5 * 0.3, which
    // is one_second / 80.
    const float one_second = compute_arms_param(-1, 600.0f, machine_target_kind(v->key), 300, false, false);
    ASSERT_GT(one_second, 0.0f);
    struct Case {
        const char* what;
        int source, zone;
        float want;  // counted this frame (lasting hits are at the vehicles' 0.3)
    };
    const Case cases[] = {
        {"a player's hit on the body", 0, 0, 1.0f},
        {"on the vital zone", 0, 1, 2.5f},
        {"from another cabinet's player (counted only)", 3, 0, 1.0f},
        {"from no player", -1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle* t = hover_tank();
        MachineWork* tm = machine_find_record(t->key);
        // A source of -1 in the table stands for an attacker that is not a player, so it is
        // replaced by an id outside the player numbers.
        const int32_t src = c.source >= 0 ? c.source : int32_t(0x70000001);
        ASSERT_TRUE(atob_add(int32_t(t->key), src, 0, 120.0f, 300, 600, c.zone, 0));
        const float before = tm->damage_now;
        vehicle_damage_pass(*t);
        EXPECT_NEAR(tm->damage_now - before, one_second / 60.0f * c.want * 0.3f, 1e-3f);
        // Only a hit on zone 1, the vital one, marks the blast.
        EXPECT_EQ((t->flags & VF_BLAST) != 0, c.zone == 1);
    }
    // The arms table is global and this fixture's teardown does not clear it.
    arms_table_clear();
}

TEST_F(VehicleDamage, AreaBulletsBurnByArmsKindTeamAndAssembly) {
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_reset(*pool);
    bullet_pool_attach(pool.get());
    // Only player 0 gets the factor, so it shows in the gas row alone: 2 * 0.3 = 0.6 of the value
    // per frame. The other rows belong to players 1 and 3.
    players.records[0].assembly.damage_factor = 2.0f;
    struct Case {
        const char* what;
        int group, owner, team;
        bool shown;
        float want;  // in units of the arms value per frame, at the vehicles' 0.3
    };
    // Groups 65 and 28 burn and 31 does not. Owner 1 is on team 1 by the fixture's numbering, so a
    // vehicle of team 1 is spared by his flame, while team -1 belongs to neither side.
    const Case cases[] = {
        {"flame of another cabinet's player", 65, 3, -1, true, 1.0f},
        {"gas of this cabinet's player (assembly x2)", 28, 0, -1, true, 2.0f},
        {"a plain shell", 31, 3, -1, true, 0.0f},
        {"our own team's flame", 65, 1, 1, true, 0.0f},
        {"the vehicle not shown", 65, 3, -1, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arms_record(400, c.group, {});
        Vehicle* v = hover_tank();
        MachineWork* m = machine_find_record(v->key);
        m->team = c.team;
        if (c.shown) v->flags |= VF_SHOWN;
        else v->flags &= ~VF_SHOWN;
        BulletDesc d;
        bullet_desc_init(d);
        d.kind = 3;
        d.owner = c.owner;
        d.arms_id = 400;
        d.position = v->pos;
        d.source = uint32_t(c.owner);
        BulletWork* b = bullet_create(*pool, d);
        ASSERT_NE(b, nullptr);
        b->state |= bstate::KEEP;
        const float per_frame = float(get_arms_param_value(400, -1, machine_target_kind(v->key), false)) / 60.0f;
        ASSERT_GT(per_frame, 0.0f);
        const float before = m->damage_now;
        vehicle_damage_pass(*v);
        EXPECT_NEAR(m->damage_now - before, per_frame * c.want * 0.3f, 1e-3f);
        // The bullet lies at the origin, where the next row's tank will stand, and would burn that
        // one too.
        bullet_pool_reset(*pool);
    }
    // Detached before the pool is freed at the end of the case, or the game would keep a pointer
    // to freed memory.
    bullet_pool_attach(nullptr);
    arms_table_clear();
}

TEST_F(VehicleDamage, ShockWavesByHazardPoint) {
    shockwave_task_open();
    shockwave_init();
    // A small wave centred on one hazard point of the hover tank: the vital point (zone
    // multiplier 2.5, marks the blast) or the front body point (1).
    auto hit = [&](Vec3 at, bool& blast) {
        Vehicle* v = hover_tank();
        v->flags |= VF_SHOWN;
        MachineWork* m = machine_find_record(v->key);
        const int32_t attack[10] = {3, 0, 1011, 0, 0, 0, 0, 0, 0, 0};  // another cabinet's player, no arms
        Vec3 world;
        mat_transform_point(v->matrix, at, world);  // the point in the vehicle's frame
        const float c[3] = {world.x, world.y, world.z};
        EXPECT_NE(shockwave_spawn(c, attack, 0.5f, 100, 2, 1.0f, 0.0f), nullptr);
        // The wave is advanced before the vehicle looks at it, with no damage pass in between, so
        // the whole strike falls into the measured one.
        for (int i = 0; i < 10; ++i) shockwave_update(1.0f);
        const float before = m->damage_now;
        vehicle_damage_pass(*v);
        blast = (v->flags & VF_BLAST) != 0;
        const float dealt = m->damage_now - before;
        vehicle_damage_pass(*v);  // a wave strikes a machine once
        EXPECT_FLOAT_EQ(m->damage_now - before, dealt);
        return dealt;
    };
    // Both start at the opposite of what is expected, so a flag that is not written fails the
    // checks.
    bool vital_blast = false, body_blast = true;
    const float vital = hit({0, 1.5f, -1.5f}, vital_blast);
    const float body = hit({0, 3, 2}, body_blast);
    ASSERT_GT(body, 10.0f);  // of the wave's power 100, not of its strength scale 1
    // Power and damage rate are the same for both hits and cancel out, leaving the vital zone's
    // multiplier.
    EXPECT_NEAR(vital / body, 2.5f, 1e-3f);
    EXPECT_TRUE(vital_blast);
    EXPECT_FALSE(body_blast);
}

// Adds a demo item table, fake field links and the item task to the vehicle fixture, for repairs
// by items lying near a vehicle or stuck to it.
class VehicleRepairItems : public VehicleDamage {
protected:
    std::unique_ptr<FakeFieldLinks> links;
    void SetUp() override {
        // The base goes first because it initialises the task system that the item task is opened
        // in.
        VehicleDamage::SetUp();
        item_table_install(item_table_demo(0));
        item_serial_reset(0);
        links = std::make_unique<FakeFieldLinks>();
        item_task_open();
        ASSERT_NE(item_task_work(), nullptr);
    }
    void TearDown() override {
        // The base closes all tasks first, so the fake links are still alive while the item task
        // shuts down.
        VehicleDamage::TearDown();
        links.reset();
        item_table_clear();
        arms_table_clear();
    }
    // Looks up the first definition of a kind, so the cases do not depend on its position in the
    // demo table. -1 for none is caught by the caller's ASSERT_GE.
    static int def_of_kind(int kind) {
        for (int i = 0; i < ITEM_DEF_COUNT; ++i)
            if (const ItemDef* d = item_def_get(i); d && d->kind == kind) return i;
        return -1;
    }
};

TEST_F(VehicleRepairItems, ByOwnerTeamPlaceAndLife) {
    struct Case {
        const char* what;
        int kind, owner, team;
        Vec3 at;
        bool armed, attached, full, other_batch;
        bool repaired;
    };
    const Case cases[] = {
        {"repair post of this cabinet's player", 5, 0, -1, {0, 0, 1}, true, false, false, false, true},
        {"same team", 5, 0, 0, {0, 0, 1}, true, false, false, false, true},
        {"the other team's vehicle", 5, 0, 1, {0, 0, 1}, true, false, false, false, false},
        {"a player of another cabinet", 5, 3, -1, {0, 0, 1}, true, false, false, false, false},
        {"out of touch", 5, 0, -1, {0, 0, 30}, true, false, false, false, false},
        {"not armed yet", 5, 0, -1, {0, 0, 1}, false, false, false, false, false},
        {"at full life", 5, 0, -1, {0, 0, 1}, true, false, true, false, false},
        {"arrow stuck to it, far away", 23, 0, -1, {0, 0, 300}, false, true, false, false, true},
        {"arrow stuck elsewhere", 23, 0, -1, {0, 0, 1}, true, false, false, false, false},
        {"another repairer's batch goes first", 5, 0, -1, {0, 0, 1}, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int def = def_of_kind(c.kind);
        ASSERT_GE(def, 0);
        arms_record(item_def_get(def)->arms_id, 31, {{0, 2.0f}});
        Vehicle* v = hover_tank();
        MachineWork* m = machine_find_record(v->key);
        ASSERT_NE(m, nullptr);
        m->team = c.team;
        // Half of the life is taken away so that there is something to repair; the row at full
        // life keeps it and must get nothing.
        if (!c.full) m->life = m->life_max * 0.5f;
        // A batch of another player is already waiting. It must not be mixed with the new one:
        // afterwards the batch is 23.33 and not 1022.33.
        if (c.other_batch) {
            m->repairer = 2;
            m->repair_batch = 999.0f;
        }
        ItemPlaceRequest r;
        r.owner = c.owner;
        r.def_index = def;
        r.pos = c.at;
        const uint32_t key = item_place(r);
        ItemWork* it = item_get(key);
        ASSERT_NE(it, nullptr);
        // Position, state, radius and age are written directly, so the item is ready without
        // running its task.
        it->pos = c.at;
        it->state = 2;
        it->radius = 2.0f;
        // The delay is in seconds and the age in frames. An age exactly equal to the delay already
        // counts as armed.
        it->age = c.armed ? it->def->arm_delay * 60.0f : 0.0f;
        // The arrow works by the key it is stuck to and not by distance: 300 away it repairs its
        // own vehicle, while one lying 1 away but not attached does nothing.
        if (c.attached) it->attach = v->key;
        const int req = it->activate_req;
        vehicle_item_repair_pass(*v);
        if (c.repaired) {
            EXPECT_EQ(m->repairer, c.owner);
            // One frame of repair: parameter 0 of the arms record, 2, times 700 over 60, about
            // 23.33.
            EXPECT_NEAR(m->repair_batch, 2.0f * 700.0f / 60.0f, 0.01f);  // the other's batch was sent
        } else {
            EXPECT_EQ(m->repairer, c.other_batch ? 2 : -1);
        }
        // A post that repairs raises its activation request by exactly one in the pass, and one
        // that does not leaves it alone. This is checked for kind 5 only.
        if (c.kind == 5) {
            EXPECT_EQ(it->activate_req, req + (c.repaired ? 1 : 0));
        }
        // The item would still be in reach of the next row's tank at the origin. The old tank
        // stays as well, so its pending batch is dropped with it.
        item_remove(key);
        m->repairer = -1;
        m->repair_batch = 0;
    }
}
