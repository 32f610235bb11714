// Vehicles on the demo stage's collision: a driven vehicle stays on the ground, a
// blocked move keeps its place, degenerate input leaves no NaN; the vehicle's held
// sounds follow the frame's event mask and go with its release; the turret-turn sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "base/objhandle.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "effect/effect.h"
#include "effect/effect_manager.h"
#include "support/effect_probe.h"
#include "effect/efc_damage.h"
#include "effect/efc_melee.h"
#include "effect/efc_state.h"
#include "fake_field_links.h"
#include "support/test_players.h"
#include "field/machine.h"
#include "base/mtxstack.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "objective/objective_imports.h"
#include "support/scoped_imports.h"
#include "objective/vehicle.h"
#include "objective/vehicle_table.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "support/demo_field.h"

namespace {

struct Loops {
    std::map<void*, int> live;  // handle -> cue
    std::vector<int> started, played;
    int next = 1;
};
Loops* g_loops = nullptr;

// The objectives' sound cues, heard by the test.
void hear_loops(ObjectiveImports& l) {
    l.loop_start = [](int cue, const Vec3&, float, float) -> void* {
        void* h = reinterpret_cast<void*>(uintptr_t(g_loops->next++));
        g_loops->live[h] = cue;
        g_loops->started.push_back(cue);
        return h;
    };
    l.loop_move = [](void* h, const Vec3&, float, float) { EXPECT_TRUE(g_loops->live.count(h)) << "moved a stopped loop"; };
    l.loop_stop = [](void* h) { EXPECT_EQ(g_loops->live.erase(h), 1u) << "stopped a loop twice"; };
    l.play_cue = [](int cue, const Vec3&) { g_loops->played.push_back(cue); };
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Player 0 is this cabinet's and the master; player 1 drives elsewhere.
class VehicleStage : public ::testing::Test {
protected:
    TestPlayers players;
    std::unique_ptr<FakeFieldLinks> links;
    Loops loops;
    ScopedImports<ObjectiveImports> sounds{objective_imports()};
    DemoFieldRoot root;
    ColWorld world;
    ColBody* field = nullptr;

    void SetUp() override {
        g_loops = &loops;
        std::string err;
        ASSERT_TRUE(root.open("qvd_vehicle_", &err)) << err;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        ASSERT_TRUE(colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false}));
        task_system_init();
        set_local_player(0);
        set_master_player(0);
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = players.records[size_t(i)];
            w.id = i;
            w.team = i % 2;
            w.flags |= pflag::ENTERED;
        }
        players.records[0].flags |= pflag::HERE;
        links = std::make_unique<FakeFieldLinks>();
        hear_loops(*sounds);
        vehicle_types_reset();
        vehicle_table_install({});  // no models: the bodies are the type blocks' shapes
        machine_open_task();
        vehicle_task_open();
        ASSERT_NE(vehicle_manager(), nullptr);
    }
    void TearDown() override {
        close_all_tasks();
        links.reset();
        colbody_destroy(&field);
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
        frame_speed_factor = 1.0f;
        vehicle_types_reset();
        g_loops = nullptr;
    }

    // A placed vehicle of `type` at `pos` facing `yaw`, its driver seated by the server.
    Vehicle* place(int type, Vec3 pos, float yaw, int driver) {
        Vehicle* v = vehicle_create(vehicle_manager());
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        EXPECT_TRUE(vehicle_setup(pos, *v, type, 1, {0, yaw, 0}, 0.0f, false, -1));
        EXPECT_TRUE(vehicle_place_from_net(v->key, true, v->pos, v->rot));
        if (driver >= 0) {
            NetForm_EnterMachine f;
            f.pid = int8_t(driver);
            f.mcid = int32_t(v->key);
            f.seat = 0;
            f.bullet = 255;
            machine_on_form(f);
        }
        return v;
    }
    void drive(Vehicle& v, float forward, float turn, int frames) {
        for (int i = 0; i < frames; ++i) {
            VehicleInput in;
            in.axis[0] = turn;
            in.axis[1] = forward;
            vehicle_set_input(&v, in);
            run_tasks();
        }
    }
};

TEST_F(VehicleStage, ADrivenVehicleStaysOnTheGround) {
    Vehicle* v = place(2, {60, 0, 80}, 0.0f, 0);
    ASSERT_NE(v, nullptr);
    drive(*v, 1.0f, 0.0f, 90);
    EXPECT_EQ(v->control, 1);
    EXPECT_LT(v->pos.z, 72.0f);  // forward is -z: it went forward
    EXPECT_NEAR(v->pos.x, 60.0f, 0.01f);
    EXPECT_NEAR(v->pos.y, 0.0f, 0.1f);
    // Turning left while it goes: still on the ground, and the machine carries the pose.
    drive(*v, 1.0f, -0.8f, 60);
    EXPECT_LT(v->pos.x, 59.0f);
    EXPECT_NEAR(v->pos.y, 0.0f, 0.1f);
    Vec3 pos, rot;
    MachineRef h = machine_ref_none();
    ASSERT_TRUE(machine_find(v->key, h));
    ASSERT_TRUE(machine_get_position(&pos, &rot, h));
    EXPECT_EQ(pos.x, v->pos.x);
    EXPECT_EQ(pos.z, v->pos.z);
    EXPECT_GE(links->of<NetForm_UpdateMachine>().size(), 10u);  // the pose goes out, paced
    // Run off: it stops again without input.
    drive(*v, 0.0f, 0.0f, 200);
    const Vec3 stop = v->pos;
    drive(*v, 0.0f, 0.0f, 10);
    EXPECT_NEAR(v->pos.x, stop.x, 1e-3f);
    EXPECT_NEAR(v->pos.z, stop.z, 1e-3f);
}

// Its driver's robot sits inside it, its hit body going with the vehicle: boarded in the air,
// the vehicle still comes down and drives (the robot's body is no floor or wall to it).
TEST_F(VehicleStage, ItsRidersBodyNeitherHoldsNorBlocksIt) {
    Vehicle* v = place(2, {60, 3, 80}, 0.0f, 0);
    ASSERT_NE(v, nullptr);
    ColBody* robot = nullptr;
    ASSERT_TRUE(colbody_create(&robot, 0, 1.0f, 0, 1.0f, 0x10));
    colbody_set_owner(&robot, obj_handle_make(OBJ_KIND_PLAYER, 0));
    colbody_set_moving(&robot);
    const Vec3 none{0, 0, 0};
    auto ride = [&](float forward, int frames) {
        for (int i = 0; i < frames; ++i) {
            colbody_set_transform(&v->pos, &robot, &none, nullptr);
            drive(*v, forward, 0.0f, 1);
        }
    };
    ride(0.0f, 120);
    EXPECT_NEAR(v->pos.y, 0.0f, 0.1f) << "the vehicle hung on its rider";
    const float z = v->pos.z;
    ride(1.0f, 90);
    EXPECT_LT(v->pos.z, z - 5.0f) << "the rider blocked the vehicle's move";
    colbody_destroy(&robot);
}

TEST_F(VehicleStage, ABlockedMoveKeepsItsPlace) {
    // In front of the demo box (x 10..20, z 10..20, 8 high), facing it.
    Vehicle* v = place(2, {15, 0, 24}, 0.0f, 0);
    ASSERT_NE(v, nullptr);
    const Vec3 start = v->pos;
    Vec3 cand = {15, 0, 15};  // inside the box
    Mat4 m;
    vehicle_build_matrix(cand, v->rot, m);
    vehicle_ground_follow(m, *v, cand, v->contact);
    EXPECT_EQ(cand.x, start.x);
    EXPECT_EQ(cand.z, start.z);
    // Driving into it: the vehicle never gets through the wall.
    drive(*v, 1.0f, 0.0f, 300);
    EXPECT_GT(v->pos.z, 20.0f);
    EXPECT_NEAR(v->pos.y, 0.0f, 0.2f);
}

// A vehicle at rest asks the stage the same every frame and is answered from its last step
// until the stage changes: the ground raised under it, it climbs onto it; lowered, it comes
// down with it; taken away, it falls.
TEST_F(VehicleStage, AVehicleAtRestFollowsTheStageWhenItChanges) {
    Vehicle* v = place(2, {60, 0, 80}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    drive(*v, 0.0f, 0.0f, 60);
    ASSERT_EQ(v->control, 2);
    ASSERT_TRUE(v->contact.flags & 2u);
    const Vec3 rest = v->pos;
    drive(*v, 0.0f, 0.0f, 10);
    EXPECT_EQ(v->pos.y, rest.y);

    const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
    const auto ground_at = [&](float y) {
        Mat4 m;
        mat_identity(m);
        mat_translate(m, 0, y, 0);
        return colbody_place_meshes(&field, tag, m);
    };
    ASSERT_TRUE(ground_at(0.5f));
    drive(*v, 0.0f, 0.0f, 30);
    EXPECT_NEAR(v->pos.y, rest.y + 0.5f, 0.05f) << "the ground raised under it";
    ASSERT_TRUE(ground_at(-0.5f));
    drive(*v, 0.0f, 0.0f, 60);
    EXPECT_NEAR(v->pos.y, rest.y - 0.5f, 0.05f) << "the ground lowered under it";
    EXPECT_TRUE(v->contact.flags & 2u);

    ASSERT_TRUE(colbody_enable_shapes(&field, 8u, false));
    drive(*v, 0.0f, 0.0f, 30);
    EXPECT_LT(v->pos.y, rest.y - 1.5f) << "the ground taken away held it";
    EXPECT_FALSE(v->contact.flags & 2u);
}

TEST_F(VehicleStage, DegenerateInputGivesNoNaN) {
    Vehicle* car = place(2, {-40, 0, 40}, 0.0f, 0);
    Vehicle* tank = place(5, {40, 0, 60}, 0.0f, 0);
    ASSERT_TRUE(car && tank);
    VehicleInput bad;
    bad.axis[0] = std::nanf("");
    bad.axis[1] = INFINITY;
    bad.axis[2] = -INFINITY;
    bad.speed_scale = std::nanf("");
    bad.turn = 0;
    bad.ascend = 1;
    for (int i = 0; i < 30; ++i) {
        vehicle_set_input(car, bad);
        vehicle_set_input(tank, bad);
        frame_speed_factor = i % 2 ? 0.0f : 1e-7f;  // frames of (almost) no time
        run_tasks();
    }
    frame_speed_factor = 1.0f;
    drive(*car, 1.0f, 1.0f, 10);
    for (Vehicle* v : {car, tank}) {
        EXPECT_TRUE(finite(v->pos));
        EXPECT_TRUE(finite(v->rot));
        EXPECT_TRUE(finite(v->vel));
        EXPECT_TRUE(std::isfinite(v->heading));
        EXPECT_TRUE(std::isfinite(v->gauge));
    }
    float x = 1, z = 1;
    vehicle_tilt_from_up({0, 0, 0}, x, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    vehicle_tilt_from_up({std::nanf(""), 1, 0}, x, z);
    EXPECT_EQ(x, 0.0f);
}

TEST_F(VehicleStage, HeldSoundsFollowTheEventMaskAndGoWithTheVehicle) {
    Vehicle* v = place(5, {40, 0, 60}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    run_tasks();  // settled, idle: the engine idles on the ground
    EXPECT_EQ(loops.started, (std::vector<int>{0x10263}));
    // Moving forward: the moving loop starts; a newly set movement bit plays once.
    v->flags |= VF_SHOWN;
    v->move_bits_prev = 0;
    v->move_bits = 1u << 5;
    vehicle_sound_pass(*v);
    EXPECT_EQ(loops.started.back(), 0x10265);
    EXPECT_EQ(loops.live.size(), 2u);
    EXPECT_EQ(std::count(loops.played.begin(), loops.played.end(), 0x10267), 1);
    // The movement stops: the moving loop holds for its hold frames, then is stopped.
    v->move_bits_prev = v->move_bits;
    v->move_bits = 0;
    for (int i = 0; i < 3; ++i) vehicle_sound_pass(*v);
    EXPECT_EQ(loops.live.size(), 1u);
    EXPECT_EQ(loops.live.begin()->second, 0x10263);
    // Destroyed: a one-shot, not a loop.
    v->events |= VSE_DESTROYED;
    vehicle_sound_pass(*v);
    EXPECT_EQ(std::count(loops.played.begin(), loops.played.end(), 0x1026C), 1);
    // The release stops and frees every held sound.
    vehicle_release(*v);
    EXPECT_TRUE(loops.live.empty());
    for (void* h : v->sounds) EXPECT_EQ(h, nullptr);
}

TEST_F(VehicleStage, TheTurretSoundFollowsTheAimNeverOnANoSoundSeat) {
    Vehicle* v = place(5, {40, 0, 60}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    run_tasks();
    // Seat 0 (no turret sound) and seat 1 (gunner) carry weapons.
    v->seats[0].has_weapon = v->seats[1].has_weapon = 1;
    struct Step {
        int seat;
        float yaw;
        bool sound;
    };
    const Step steps[] = {
        {1, 0.0f, false},   // no move yet: the aim points where it did
        {1, 0.05f, true},   // turned by more than 0.01
        {1, 0.053f, false}, // a move of under 0.01
        {1, 0.08f, true},
        {0, 0.5f, false},   // the driver's seat never sounds
    };
    for (const Step& s : steps) {
        v->events = 0;
        v->seats[s.seat].aim[1] = s.yaw;
        vehicle_seats_aim_update(*v);
        EXPECT_EQ((v->events & VSE_TURRET) != 0, s.sound) << s.seat << " " << s.yaw;
    }
}

TEST_F(VehicleStage, AHoverTankKeepsToItsTopSpeedsAndItsGauge) {
    Vehicle* v = place(5, {40, 0, 70}, 0.0f, 0);
    ASSERT_NE(v, nullptr);
    const float top = vehicle_type(5).params[6], back = vehicle_type(5).params[7];
    struct Leg {
        float axis1;
        float cap;
    };
    for (const Leg& leg : {Leg{1.0f, top}, Leg{-1.0f, back}}) {
        drive(*v, leg.axis1, 0.0f, 240);
        const Vec3 a = v->pos;
        run_tasks();
        const float dx = v->pos.x - a.x, dz = v->pos.z - a.z;
        const float per_frame = std::sqrt(dx * dx + dz * dz);
        EXPECT_LE(per_frame, leg.cap * 1.001f) << leg.axis1;
        EXPECT_GE(per_frame, leg.cap * 0.9f) << leg.axis1;
    }
    // A sideways stick under 0.4 does nothing on the hover model.
    v->move_bits = 0;
    VehicleInput in;
    in.axis[0] = 0.39f;
    vehicle_set_input(v, in);
    run_tasks();
    EXPECT_EQ(v->move_bits & 0x18u, 0u);
    // An exhausted gauge: no climb until it has come back above 0, then it is full at once.
    v->gauge = -1;
    in = VehicleInput{};
    in.ascend = 1;
    for (int i = 0; i < 5; ++i) {
        vehicle_set_input(v, in);
        run_tasks();
        EXPECT_TRUE(v->move_bits & 4u);
        EXPECT_FALSE(v->move_bits & 1u);
        EXPECT_LT(v->gauge, 0.0f);
    }
    v->gauge = -1e-7f;
    vehicle_set_input(v, in);
    run_tasks();
    EXPECT_EQ(v->gauge, 1.0f);
    vehicle_set_input(v, in);
    run_tasks();
    EXPECT_TRUE(v->move_bits & 1u);
    EXPECT_LT(v->gauge, 1.0f);
}

TEST_F(VehicleStage, TheDriversCabinetKeepsAnEmptyVehicleForThreeSeconds) {
    set_master_player(5);  // the master plays elsewhere
    Vehicle* v = place(2, {-70, 0, 70}, 0.0f, 0);
    ASSERT_NE(v, nullptr);
    drive(*v, 1.0f, 0.0f, 30);
    EXPECT_EQ(v->control, 1);
    machine_leave(v->key, 0);
    drive(*v, 0.0f, 0.0f, 179);
    EXPECT_EQ(v->control, 2);
    EXPECT_TRUE(v->flags & VF_SIMULATED);
    drive(*v, 0.0f, 0.0f, 3);
    EXPECT_FALSE(v->flags & VF_SIMULATED);
    EXPECT_EQ(v->control, 3);
}

TEST_F(VehicleStage, AMachineLearnedFromFormsGetsItsBodyAndKeepsItsState) {
    const uint32_t key = machine_key_make(-1, 2, 40);
    NetForm_SetMachine set;
    set.pid = 1;
    set.mcid = int32_t(key);
    set.vital = 60000;
    set.nb_seat = 2;
    set.pos[0] = 30, set.pos[2] = 70;
    machine_on_form(set);
    NetForm_MachineStatus st;
    st.pid = 1;
    st.mcid = int32_t(key);
    st.vital = 5000;
    st.pos[0] = 30, st.pos[2] = 70;
    for (int8_t& r : st.seat) r = -1;
    st.seat[0] = 1;
    st.seat[1] = 3;  // the gun seat the set form announced
    machine_on_form(st);
    Vehicle* v = vehicle_find(key);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->placement, 1);
    EXPECT_EQ(v->type, 2);
    EXPECT_EQ(machine_get_count(), 1);  // no second record
    EXPECT_EQ(machine_find_record(key)->life, 5000.0f);
    EXPECT_EQ(machine_get_rider(0, key), 1);
    EXPECT_EQ(machine_get_rider(1, key), 3);
    // Driven elsewhere: it follows the reported pose.
    NetForm_UpdateMachine up;
    up.pid = 1;
    up.mcid = int32_t(key);
    up.pos[0] = 30, up.pos[2] = 66;
    machine_on_form(up);
    for (int i = 0; i < 8; ++i) run_tasks();
    EXPECT_EQ(v->control, 3);
    EXPECT_NEAR(v->pos.z, 66.0f, 1e-3f);
    EXPECT_NEAR(v->pos.y, 0.0f, 0.1f);
}

TEST_F(VehicleStage, QueriesForOtherFamilies) {
    Vehicle* v = place(5, {40, 0, 70}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    Vec3 p;
    ASSERT_TRUE(vehicle_get_marker_point(v, 3, p));
    EXPECT_NEAR(p.y - v->pos.y, 6.3f, 1e-4f);
    v->life_ratio = 0;  // a wreck: rows 3 and 4 sit 0.5 lower
    ASSERT_TRUE(vehicle_get_marker_point(v, 3, p));
    EXPECT_NEAR(p.y - v->pos.y, 5.8f, 1e-4f);
    ASSERT_TRUE(vehicle_get_marker_point(v, 1, p));
    EXPECT_NEAR(p.y - v->pos.y, 3.5f, 1e-4f);
    EXPECT_FALSE(vehicle_get_marker_point(v, 6, p));
    EXPECT_TRUE(vehicle_is_wrecked(v));
    v->type = 42;  // beyond the table: its last column
    ASSERT_TRUE(vehicle_get_marker_point(v, 4, p));
    EXPECT_NEAR(p.y - v->pos.y, 4.8f - 0.5f, 1e-4f);
    EXPECT_EQ(vehicle_hit_zone_of(5, 21), 1);
    EXPECT_EQ(vehicle_hit_zone_of(5, 7), 0);
    EXPECT_EQ(vehicle_hit_zone_multiplier(5, vehicle_hit_zone_of(5, 7)), 1.0f);
    EXPECT_EQ(vehicle_hit_zone_multiplier(5, 1), 2.5f);
    EXPECT_EQ(vehicle_hit_zone_multiplier(5, 3), 1.0f);
    EXPECT_EQ(vehicle_turret_weapon_id(300, v), 300);
    EXPECT_EQ(vehicle_find(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(vehicle_find_seat(v, -1), -1);
    EXPECT_FALSE(vehicle_is_movable_target(v, true));
    EXPECT_TRUE(vehicle_is_movable_target(v, false));
}

TEST_F(VehicleStage, ARemoteGunnersAimEasesFromTheLastTarget) {
    Vehicle* v = place(5, {40, 0, 70}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    NetForm_EnterMachine f;
    f.pid = 1;
    f.mcid = int32_t(v->key);
    f.seat = 1;
    f.bullet = 255;
    machine_on_form(f);
    run_tasks();
    v->seats[1].has_weapon = 1;
    const float rest = v->seats[1].rest[1];
    NetForm_UpdateMachineSeat aim;
    aim.pid = 1;
    aim.mcid = int32_t(v->key);
    aim.seat = 1;
    aim.rot[0] = v->seats[1].rest[0];
    aim.rot[1] = rest + 1.2f;
    machine_on_form(aim);
    run_tasks();
    EXPECT_EQ(v->seats[1].ease, 12);
    EXPECT_NEAR(v->seats[1].aim[1], 0.0f, 1e-5f);  // the blend starts where the target was
    run_tasks();
    EXPECT_NEAR(v->seats[1].aim[1], 0.1f, 1e-4f);
    // A new aim restarts the blend from the last target (1.2), not from the blended aim.
    aim.rot[1] = rest + 0.6f;
    machine_on_form(aim);
    run_tasks();
    EXPECT_NEAR(v->seats[1].prev[1], 1.2f, 1e-5f);
    EXPECT_NEAR(v->seats[1].aim[1], 1.2f, 1e-4f);
    for (int i = 0; i < 14; ++i) run_tasks();
    EXPECT_NEAR(v->seats[1].aim[1], 0.6f, 1e-4f);
    EXPECT_EQ(v->seats[1].ease, 0);
}

// The nine emitter levels by movement bits; an exhausted vehicle's climb or descent does
// not raise the thrusters to 3.
TEST(VehicleEmitters, LevelsFollowTheMovementBits) {
    struct Row {
        uint8_t bits;
        int32_t want[9];
    } rows[] = {
        {0x00, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
        {0x01, {3, 3, 3, 1, 1, 1, 0, 0, 0}},  // climbing
        {0x02, {1, 1, 1, 3, 3, 3, 0, 0, 0}},  // descending
        {0x05, {1, 1, 1, 1, 1, 1, 1, 1, 1}},  // climbing while exhausted
        {0x06, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {0x08, {2, 1, 1, 2, 1, 1, 0, 0, 0}},
        {0x10, {1, 2, 1, 1, 2, 1, 0, 0, 0}},
        {0x20, {2, 2, 1, 1, 1, 1, 0, 0, 0}},
        {0x40, {2, 2, 2, 1, 1, 1, 0, 0, 0}},
        {0x49, {3, 3, 3, 2, 1, 1, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        int32_t got[9];
        vehicle_emitter_levels(r.bits, got);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], r.want[i]) << "bits " << int(r.bits) << " emitter " << i + 1;
    }
}

// Seat 0 of a type-5 vehicle: each shot with the trigger held raises the barrel 1 degree,
// without it sinks it 3, within 0..80 degrees; other types and seats have no hook.
TEST_F(VehicleStage, TheShotHookKeepsTheBarrelWithinItsRange) {
    Vehicle* tank = place(5, {40, 0, 70}, 0.0f, -1);
    Vehicle* car = place(2, {-70, 0, 70}, 0.0f, -1);
    ASSERT_TRUE(tank && car);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(vehicle_seat_shot(tank->key, 0, 1));
    EXPECT_FLOAT_EQ(tank->seats[0].barrel, 1.3962635f);
    ASSERT_TRUE(vehicle_seat_shot(tank->key, 0, 0));
    EXPECT_NEAR(tank->seats[0].barrel, 1.3962635f - 3.0f * 3.14159265f / 180.0f, 1e-5f);
    for (int i = 0; i < 40; ++i) vehicle_seat_shot(tank->key, 0, 0);
    EXPECT_EQ(tank->seats[0].barrel, 0.0f);
    EXPECT_FALSE(vehicle_seat_shot(tank->key, 1, 1));
    EXPECT_FALSE(vehicle_seat_shot(car->key, 0, 1));
    EXPECT_FALSE(vehicle_seat_shot(0xFFFFFFFFu, 0, 1));
    Mat4 m;
    EXPECT_FALSE(vehicle_seat_node_lookup(0, car->key, 8, &m));  // slots 0..7 only
    EXPECT_FALSE(vehicle_seat_node_lookup(0, car->key, 0, &m));  // no model here
}

// The body's material: the other variant for a machine of another team than this cabinet's
// player (team 0), ours for our team or none.
TEST_F(VehicleStage, AMachineOfAnotherTeamShowsTheOtherMaterial) {
    Vehicle* v = place(2, {-70, 0, 70}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    struct Row {
        int team, want;
    } rows[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}};
    for (const Row& r : rows) {
        ASSERT_TRUE(machine_set_team(v->key, r.team));
        run_tasks();
        EXPECT_EQ(v->material, r.want) << "team " << r.team;
    }
}

// The demo models of rom/oso/oso_vehicle.bin under the types' model rows.
class VehicleModels : public VehicleStage {
protected:
    void SetUp() override {
        VehicleStage::SetUp();
        mtx_init();
        const std::vector<uint8_t> img = vehicle_demo_models();
        ASSERT_TRUE(oso_install_file(6, img.data(), img.size()));
        oso_pool_init();
        vehicle_table_install(vehicle_table_demo());
    }
    void TearDown() override {
        close_all_tasks();  // the vehicles free their instances first
        oso_pool_exit();
        VehicleStage::TearDown();
    }
};

TEST_F(VehicleModels, TheGunSeatTurnsItsNodesToTheAim) {
    Vehicle* v = place(2, {-70, 0, 70}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->body, 0u);
    NetForm_EnterMachine f;
    f.pid = 0;
    f.mcid = int32_t(v->key);
    f.seat = 1;
    f.bullet = 255;
    machine_on_form(f);
    run_tasks();
    const float aim[2] = {0.3f, 0.7f};
    ASSERT_TRUE(vehicle_seat_aim(1, aim, *v));
    Vec3 yaw{}, pitch{};
    oso_get_node_transform(4, v->body, nullptr, &yaw, nullptr);    // GUNYAW
    oso_get_node_transform(5, v->body, nullptr, &pitch, nullptr);  // GUNPITCH
    EXPECT_FLOAT_EQ(yaw.y, 0.7f);
    EXPECT_FLOAT_EQ(pitch.x, -0.3f);
    Vec3 out;
    ASSERT_TRUE(vehicle_get_seat_aim(1, out, v));
    EXPECT_FLOAT_EQ(out.x, 0.3f);
    EXPECT_FLOAT_EQ(out.y, 0.7f);
    // The driver's seat is yaw-fixed: it takes the pitch only.
    ASSERT_TRUE(vehicle_seat_aim(0, aim, *v));
    EXPECT_EQ(v->seats[0].aim[1], v->seats[0].rest[1]);
    EXPECT_FALSE(vehicle_seat_aim(2, aim, *v));  // no third seat
    // The local gunner's aim goes to the machine for the other cabinets.
    v->seats[1].has_weapon = 1;
    run_tasks();
    float a = 0, b = 0;
    MachineRef h = machine_ref_none();
    ASSERT_TRUE(machine_find(v->key, h));
    ASSERT_TRUE(machine_get_seat_aim(1, a, b, h));
    EXPECT_FLOAT_EQ(b, v->seats[1].rest[1] + 0.7f);
    // The muzzle node is found by its id; an unknown node gives the vehicle's matrix.
    Mat4 m;
    EXPECT_TRUE(vehicle_get_node_matrix(v, int(kVehicleDemoCarModel | 6u), m));
    EXPECT_FALSE(vehicle_get_node_matrix(v, int(kVehicleDemoCarModel | 60u), m));
    EXPECT_EQ(m.m[3], v->matrix.m[3]);
}

TEST(VehicleTable, TheModelRowsRoundTripAndBadFilesAreRefused) {
    const std::vector<VehicleModelRow> demo = vehicle_table_demo();
    const std::vector<uint8_t> bytes = vehicle_table_write(demo);
    std::vector<VehicleModelRow> back;
    std::string err;
    ASSERT_TRUE(vehicle_table_parse(bytes.data(), bytes.size(), back, err)) << err;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].type, 2);
    EXPECT_EQ(back[1].body, kVehicleDemoCarModel);
    ASSERT_EQ(back[1].seats.size(), 2u);
    EXPECT_EQ(back[1].seats[1][1], kVehicleDemoCarModel | 4u);
    // Short files, a type above 10 and too many seats are refused.
    for (size_t cut : {size_t(3), size_t(8), bytes.size() - 1}) {
        EXPECT_FALSE(vehicle_table_parse(bytes.data(), cut, back, err)) << cut;
    }
    std::vector<uint8_t> bad = bytes;
    bad[8] = 11;  // the first row's type
    EXPECT_FALSE(vehicle_table_parse(bad.data(), bad.size(), back, err));
    bad = bytes;
    bad[9] = 17;  // its seat count
    EXPECT_FALSE(vehicle_table_parse(bad.data(), bad.size(), back, err));
}

TEST(VehicleTable, TheDemoModelsCarryTheNodesTheRowsName) {
    const std::vector<uint8_t> img = vehicle_demo_models();
    OsoFile file;
    std::string err;
    ASSERT_TRUE(oso_parse_file(img.data(), img.size(), file, err)) << err;
    ASSERT_EQ(file.descs.size(), 2u);
    const std::vector<VehicleModelRow> rows = vehicle_table_demo();
    // Each row's seat nodes are nodes of its body's description, by number.
    const char* car_nodes[2][4] = {{nullptr, nullptr, "SEAT0", nullptr}, {"GUNPITCH", "GUNYAW", "GUNBASE", "MUZZLE"}};
    const OsoDescription& car = file.descs[(kVehicleDemoCarModel >> 8) & 0xFFF];
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k) {
            const uint32_t id = rows[1].seats[size_t(s)][size_t(k)];
            if (!car_nodes[s][k]) {
                EXPECT_EQ(id, 0u);
                continue;
            }
            EXPECT_EQ(id & ~0xFFu, kVehicleDemoCarModel);
            EXPECT_EQ(int(id & 0xFF), oso_find_node_number(car, car_nodes[s][k])) << car_nodes[s][k];
        }
    const OsoDescription& pod = file.descs[(kVehicleDemoPodModel >> 8) & 0xFFF];
    EXPECT_EQ(int(rows[0].seats[0][2] & 0xFF), oso_find_node_number(pod, "SEAT"));
}

TEST(VehicleTypes, ConversionGivesRatesAndSharedBlocks) {
    vehicle_types_reset();
    const VehicleType& t5 = vehicle_type(5);
    EXPECT_EQ(&t5, &vehicle_type(8));  // one block for types 5 and 8
    EXPECT_EQ(&vehicle_type(42), &vehicle_type(0));
    EXPECT_NEAR(t5.params[6], 36.0f / 216.0f, 1e-6f);
    EXPECT_NEAR(t5.params[15], 1.5f * 3.14159265f / 180.0f, 1e-6f);
    EXPECT_NEAR(t5.params[19], 1.0f / 360.0f, 1e-7f);
    VehicleType zero;
    zero.params[19] = 0;
    zero.params[20] = 1e-6f;
    vehicle_types_convert(zero);
    EXPECT_EQ(zero.params[19], 1.0f);  // a zero time is a rate of 1, not a division by zero
    EXPECT_EQ(zero.params[20], 1.0f);
    EXPECT_EQ(vehicle_type(9).params[22], 40000.0f);
}

}  // namespace

namespace {

TEST_F(VehicleModels, TheVehicleEffectFollowsTheBodyAndARevivalFadesIn) {
    ASSERT_TRUE(effect_manager_start());
    Vehicle* v = place(2, {-70, 0, 70}, 0.0f, -1);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->body, 0u);
    EfcVehicle* fx = live_effect<EfcVehicle>(v->effect);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->vehicle, v->body);
    for (int i = 0; i < 3; ++i) run_tasks();
    EXPECT_EQ(fx->active, 1);
    EXPECT_EQ(fx->slots[0].state, 1);
    EXPECT_EQ(fx->slots[6].state, 0);
    const EfcVehicleSlot& ground = fx->slots[EFC_VEHICLE_SLOTS - 1];
    EXPECT_EQ(ground.state, 1);
    EXPECT_NEAR(ground.ground_point.y, 0.0f, 0.1f);
    // A wreck is out of play: the effect is hidden.
    MachineWork* m = machine_find_record(v->key);
    ASSERT_NE(m, nullptr);
    const float full = m->life;
    m->life = 0;
    run_tasks();
    EXPECT_EQ(fx->active, 0);
    // Revived: the body fades in over 120 frames.
    m->life = full;
    run_tasks();
    const OsoInstance* inst = oso_get_instance(v->body);
    ASSERT_NE(inst, nullptr);
    EXPECT_NEAR(inst->fade.level, 0.0f, 1e-5f);
    for (int i = 0; i < 60; ++i) run_tasks();
    EXPECT_NEAR(inst->fade.level, 0.5f, 0.02f);
    for (int i = 0; i < 70; ++i) run_tasks();
    EXPECT_EQ(inst->fade.level, 1.0f);
    EXPECT_EQ(fx->active, 1);
    const EffectRef e = v->effect;
    vehicle_release(*v);
    EXPECT_EQ(v->effect, 0u);
    EXPECT_EQ(live_effect<EfcVehicle>(e), nullptr);  // ended with the vehicle
    effect_manager_stop();
}

// The damage effect belongs to the body's scene object: it shows the vehicle standing,
// blasted, hidden while out of play and wrecked, and standing again after a revival; the
// shot hook asks for seat 0's node effects; the shadow bits follow the type and whether this
// cabinet's player rides it.
TEST_F(VehicleModels, DamageEffectShotHookAndShadow) {
    ASSERT_TRUE(effect_manager_start());
    std::vector<VehicleModelRow> rows = vehicle_table_demo();
    VehicleModelRow tank_row;
    tank_row.type = 5;
    tank_row.body = kVehicleDemoCarModel;
    rows.push_back(tank_row);
    vehicle_table_install(rows);
    Vehicle* tank = place(5, {40, 0, 70}, 0.0f, -1);
    Vehicle* car = place(2, {-70, 0, 70}, 0.0f, -1);
    ASSERT_TRUE(tank && car);
    ASSERT_NE(tank->body, 0u);
    ASSERT_NE(live_effect<EfcDamage>(car->damage_effect), nullptr);
    const EffectRef e = tank->damage_effect;
    EfcDamage* dmg = live_effect<EfcDamage>(e);
    ASSERT_NE(dmg, nullptr);
    EXPECT_EQ(dmg->args.owner_kind, 3);
    EXPECT_EQ(uint32_t(dmg->args.owner), tank->body);
    run_tasks();
    EXPECT_EQ(dmg->in.state, 1);
    EXPECT_FLOAT_EQ(dmg->in.life, 1.0f);
    EXPECT_EQ(dmg->in.events, 0u);
    tank->flags |= VF_BLAST;
    run_tasks();
    EXPECT_EQ(dmg->in.events, 0x200u);
    EXPECT_FALSE(tank->flags & VF_BLAST);
    // Shadow: the hover tank casts into the camera's cascades, the car (no rider bit) not.
    const uint32_t bits = 0x1Fu << 20;
    EXPECT_EQ(oso_get_instance(tank->body)->mode & bits, (1u << 22) | (1u << 23));
    EXPECT_EQ(oso_get_instance(car->body)->mode & bits, 0u);
    NetForm_EnterMachine f;
    f.pid = 0;
    f.mcid = int32_t(tank->key);
    f.seat = 0;
    f.bullet = 255;
    machine_on_form(f);
    run_tasks();
    EXPECT_EQ(oso_get_instance(tank->body)->mode & bits, 1u << 22);
    // Wrecked: out of play (end of display) and destroyed; revived: standing again.
    MachineWork* m = machine_find_record(tank->key);
    ASSERT_NE(m, nullptr);
    const float full = m->life;
    dmg->in.events = 0;  // the effect's update takes each frame's events
    m->life = 0;
    run_tasks();
    EXPECT_EQ(dmg->in.state, 0);
    EXPECT_EQ(dmg->in.life, 0.0f);
    EXPECT_EQ(dmg->in.events & 0x1u, 0x1u);
    dmg->in.events = 0;
    m->life = full;
    run_tasks();
    EXPECT_EQ(dmg->in.state, 1);
    EXPECT_EQ(dmg->in.events & 0x1u, 0u);
    // The shot hook switches seat 0's node effects to the state clamped to 0..4 with the arms.
    const EfcStateHolder& seat = tank->seats[0].fx_state;
    ASSERT_TRUE(vehicle_seat_shot(tank->key, 0, 7, 202));
    EXPECT_EQ((seat.word >> 8) & 0xFFu, 4u);
    EXPECT_EQ(seat.arms, 202);
    const EfcStateHolder before = car->seats[0].fx_state;
    EXPECT_FALSE(vehicle_seat_shot(car->key, 0, 1, 106));
    EXPECT_EQ(car->seats[0].fx_state.word, before.word);
    vehicle_release(*tank);
    EXPECT_EQ(tank->damage_effect, 0u);
    EXPECT_EQ(live_effect<EfcDamage>(e), nullptr);
    effect_manager_stop();
}

}  // namespace
