// Vehicle damage by source: idle decay, death areas, kill surfaces and the damage-area
// markers (through the field services, markers not being built), on the master or not.
#include <gtest/gtest.h>

#include <set>

#include "base/task.h"
#include "fake_field_equipment_services.h"
#include "fake_player_services.h"
#include "field/machine.h"
#include "objective/objective_links.h"
#include "objective/vehicle.h"
#include "objective/vehicle_damage.h"
#include "objective/vehicle_table.h"

namespace {

class Players : public FakePlayerServices {
public:
    std::set<int> on_field;
    bool is_player_on_field(PlayerId id) override { return on_field.count(id) != 0; }
};

// One damage-area marker of the field equipment.
class Markers : public FakeFieldEquipmentServices {
public:
    MarkerDamageArea area;
    bool present = false;
    bool marker_first(MarkerIter& it) override {
        it.index = 0;
        return present;
    }
    bool marker_next(MarkerIter&) override { return false; }
    bool marker_damage_area(const MarkerIter&, MarkerDamageArea& out) override {
        out = area;
        return present;
    }
};

int g_area = 0;
bool g_kill = false;

class VehicleDamage : public ::testing::Test {
protected:
    Players players;
    Markers markers;
    void SetUp() override {
        task_system_init();
        install_player_services(&players);
        install_field_equipment_services(&markers);
        players.ctx.local_index = 0;
        players.ctx.master_index = 0;
        for (int i = 0; i < kPlayerCount; ++i) {
            players.records[size_t(i)].id = i;
            players.records[size_t(i)].team = i % 2;
            players.records[size_t(i)].flags |= pflag::ENTERED;
            players.records[size_t(i)].pos = {1000, 0, 1000};
        }
        players.records[0].flags |= pflag::HERE;
        g_area = 0;
        g_kill = false;
        VehicleDamageLinks l;
        l.area_state = [](const Vec3&) { return g_area; };
        l.kill_surface = [](const Vec3&, uint32_t) { return g_kill; };
        vehicle_damage_set_links(l);
        vehicle_types_reset();
        vehicle_table_install({});
        machine_open_task();
        vehicle_task_open();
    }
    void TearDown() override {
        close_all_tasks();
        vehicle_damage_set_links({});
        install_field_equipment_services(nullptr);
        install_player_services(nullptr);
        vehicle_types_reset();
    }
    int next_index = 1;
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
        int area, area_frames, idle;
        bool kill, master;
        bool marker;
        Vec3 marker_at;
        int marker_kind;
        float want;  // damage the machine counts this frame (vehicles take 0.3 unless at full rate)
    };
    const Case cases[] = {
        {"abandoned a minute", 0, 0, 3601, false, true, false, {}, 0, 30.0f},  // 3% of 60000 per second
        {"abandoned, not master", 0, 0, 3601, false, false, false, {}, 0, 0.0f},
        {"abandoned a moment", 0, 0, 100, false, true, false, {}, 0, 0.0f},
        {"slow death area at 10 s", 1, 599, 0, false, true, false, {}, 0, 200.0f},
        {"slow death area early", 1, 100, 0, false, true, false, {}, 0, 0.0f},
        {"instant death area", 2, 0, 0, false, true, false, {}, 0, 60000.0f},
        {"instant death area, not master", 2, 0, 0, false, false, false, {}, 0, 0.0f},
        {"kill surface", 0, 0, 0, true, true, false, {}, 0, 60000.0f},
        {"marker over the vital point", 0, 0, 0, false, false, true, {0, 0, 0}, 9, 18000.0f},
        {"marker over a body point", 0, 0, 0, false, false, true, {0, 0, 8}, 9, 3.0f},  // 600/s for 1/60 s
        {"marker of another kind", 0, 0, 0, false, true, true, {0, 0, 0}, 4, 0.0f},
        {"marker out of reach", 0, 0, 0, false, true, true, {0, 0, 40}, 9, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle* v = hover_tank();
        ASSERT_NE(v, nullptr);
        MachineWork* m = machine_find_record(v->key);
        ASSERT_NE(m, nullptr);
        ASSERT_FLOAT_EQ(m->life_max, 60000.0f);
        players.ctx.master_index = c.master ? 0 : 3;
        g_area = c.area;
        g_kill = c.kill;
        v->area = c.area_frames;
        v->idle = c.idle;
        v->flags &= ~VF_RESTING;  // moved away from its placement
        markers.present = c.marker;
        markers.area = {c.marker_kind, c.marker_at, 1.0f, 600.0f, 2};
        const float before = m->damage_now;
        vehicle_damage_pass(*v);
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
    players.records[1].pos = {10, 0, 20};  // within 30
    players.on_field.insert(1);
    before = m->damage_now;
    vehicle_damage_pass(*v);
    EXPECT_EQ(v->idle, 0);
    EXPECT_EQ(m->damage_now, before);
    players.on_field.clear();
    vehicle_damage_pass(*v);
    EXPECT_EQ(v->idle, 1);
}
