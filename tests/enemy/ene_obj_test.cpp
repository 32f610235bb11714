// Enemy objects: hoppers placed alike on two cabinets from the same form and clock, the
// hop arc and schedule, received forms checked field by field, damage answers for unknown
// ids, the take-over resend with placeholders, the spawn limits, and detection in the players' base.
#include <cmath>

#include "base/task.h"
#include "ene_obj_fixture.h"
#include "enemy/ene_hits.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stgobj/stgobj.h"
#include "support/demo_field.h"
#include "support/test_points.h"

namespace {

constexpr uint32_t kT0 = 200000;

Vec3 at(const EneObj& o) { return {o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]}; }

// Every cabinet computes a hopper's place from the form and the battle clock alone: the
// master and a replica agree at every time of the table, through the drop-in, standing,
// crouching, the jumps and the final loop.
TEST(EneObjHopper, SamePlaceOnTwoCabinetsAtEveryTime) {
    const uint32_t times[] = {kT0,         kT0 + 1000,  kT0 + 2400,  kT0 + 2500,  kT0 + 4000,  kT0 + 5499,
                              kT0 + 6200,  kT0 + 7000,  kT0 + 8400,  kT0 + 9000,  kT0 + 16000, kT0 + 18500,
                              kT0 + 21000, kT0 + 30000, kT0 + 45000, kT0 + 60000, kT0 + 74000, kT0 + 79000};
    std::vector<Vec3> seen[2];
    for (int c = 0; c < 2; ++c) {
        EneObjCabinet cab;
        cab.open(c);   // cabinet 0 is the master
        cab.event(1, 4, kT0);
        NetForm_EneObj f = hopper_form(1, 1, kT0, kT0 + 80000, 0, 10, 0x10);   // step 1 takes variant 1
        ASSERT_TRUE(cab.receive(f));
        for (uint32_t t : times) {
            cab.frame_at(t);
            const EneObj* o = cab.obj(f.eneid);
            ASSERT_NE(o, nullptr);
            seen[c].push_back(at(*o));
        }
        cab.close();
    }
    for (size_t i = 0; i < seen[0].size(); ++i) {
        EXPECT_EQ(seen[0][i].x, seen[1][i].x) << i;
        EXPECT_EQ(seen[0][i].y, seen[1][i].y) << i;
        EXPECT_EQ(seen[0][i].z, seen[1][i].z) << i;
    }
    // Hand-computed points: 20 above the first point early in the drop-in, on it at 2.5 s,
    // standing until the first departure at 5.5 s, half-way and 40 above the higher end
    // in the middle of the 3 s jump to step 1's variant 1 (30, 0, 10).
    const struct {
        size_t i;
        Vec3 p;
    } hand[] = {{1, {0, 20, 0}}, {3, {0, 0, 0}}, {5, {0, 0, 0}}, {7, {15, 40, 5}}, {9, {30, 0, 10}}};
    for (const auto& h : hand) {
        EXPECT_NEAR(seen[0][h.i].x, h.p.x, 1e-3f) << h.i;
        EXPECT_NEAR(seen[0][h.i].y, h.p.y, 1e-3f) << h.i;
        EXPECT_NEAR(seen[0][h.i].z, h.p.z, 1e-3f) << h.i;
    }
}

TEST(EneObjHopper, ArcEndsAtBothHeightsAndPeaksFortyAboveTheHigherEnd) {
    const struct {
        Vec3 from, to;
        float b, y;
    } rows[] = {
        {{0, 0, 0}, {10, 0, 0}, 0.0f, 0.0f},  {{0, 0, 0}, {10, 0, 0}, 0.5f, 40.0f}, {{0, 0, 0}, {10, 0, 0}, 1.0f, 0.0f},
        {{0, 0, 0}, {10, 20, 0}, 0.0f, 0.0f}, {{0, 0, 0}, {10, 20, 0}, 1.0f, 20.0f}, {{0, 30, 0}, {10, 5, 0}, 0.0f, 30.0f},
        {{0, 30, 0}, {10, 5, 0}, 1.0f, 5.0f}, {{0, 0, 0}, {10, 0, 0}, 2.0f, 0.0f},   // clamped to the end
    };
    for (const auto& r : rows) {
        Vec3 out;
        ene_hopper_arc(r.to, r.from, r.b, out);
        EXPECT_NEAR(out.y, r.y, 1e-3f) << r.b;
    }
    // The apex of an uneven arc is 40 above the higher end.
    float top = -1e9f;
    for (int i = 0; i <= 1000; ++i) {
        Vec3 out;
        ene_hopper_arc({10, 20, 0}, {0, 0, 0}, float(i) / 1000.0f, out);
        top = std::max(top, out.y);
    }
    EXPECT_NEAR(top, 60.0f, 0.01f);
}

TEST(EneObjHopper, HopThatWouldLandAfterTheEndIsNeverStarted) {
    EneObjCabinet cab;
    cab.open(0);
    EneHopperBlock b;
    ene_hopper_init_block(b);
    b.time_base = kT0;
    b.end_time = kT0 + 7000;   // the first jump would land at 8.5 s
    b.final_group = 10;
    Mat4 m;
    Vec3 jump;
    for (uint32_t t = kT0 + 2500; t < kT0 + 12000; t += 250) {
        EXPECT_EQ(ene_hopper_schedule(b, *ene_stage_block_d(), m, jump, t), 0) << t - kT0;
        EXPECT_FLOAT_EQ(m.m[3], 0.0f);
    }
    // With a one-second jump-start motion it crouches for the first third of the window.
    b.end_time = kT0 + 80000;
    b.jump_start = 1.0f;
    EXPECT_EQ(ene_hopper_schedule(b, *ene_stage_block_d(), m, jump, kT0 + 5500 + 900), 2);
    EXPECT_EQ(ene_hopper_schedule(b, *ene_stage_block_d(), m, jump, kT0 + 5500 + 1100), 3);
    cab.close();
}

// Received NetForm_EneObj: every field checked; a refused form adds nothing.
TEST(EneObjForms, ObjectFormsAreCheckedFieldByField) {
    EneObjCabinet cab;
    cab.open(1);
    cab.event(1, 2, kT0);
    const float nan = std::nanf("");
    const struct {
        const char* what;
        void (*spoil)(NetForm_EneObj&);
        bool taken;
    } rows[] = {
        {"sound plant", [](NetForm_EneObj&) {}, true},
        {"key 0", [](NetForm_EneObj& f) { f.term = 0; }, false},
        {"key 32", [](NetForm_EneObj& f) { f.term = 32; }, false},
        {"serial 0", [](NetForm_EneObj& f) { f.objcnt = 0, f.eneid = ene_obj_make_id(1, 0); }, false},
        {"id of another object", [](NetForm_EneObj& f) { f.eneid = ene_obj_make_id(1, 3); }, false},
        {"id of another kind", [](NetForm_EneObj& f) { f.eneid = f.eneid - 5 + 1; }, false},
        {"object kind 3", [](NetForm_EneObj& f) { f.cparam[0] = 3; }, false},
        {"hit points not a number", [](NetForm_EneObj& f) { f.vital = std::nanf(""); }, false},
        {"hit points above the maximum", [](NetForm_EneObj& f) { f.vital = f.vital_max + 10; }, false},
        {"negative maximum", [](NetForm_EneObj& f) { f.vital_max = -1, f.vital = -2; }, false},
        {"hopper route 10", [](NetForm_EneObj& f) { f.cparam[0] = 2 | 10 << 8 | 10 << 16; }, false},
        {"hopper start step 6", [](NetForm_EneObj& f) { f.cparam[0] = int32_t(2u | 10u << 16 | 6u << 24); }, false},
        {"plant point outside the table", [](NetForm_EneObj& f) { f.cparam[1] = 1 << 30; }, true},
    };
    (void)nan;
    int serial = 1;
    for (const auto& r : rows) {
        NetForm_EneObj f = plant_form(1, serial, 2, kT0);
        r.spoil(f);
        const int before = ene_obj_count(ene_obj_list(), 0);
        cab.receive(f);
        EXPECT_EQ(ene_obj_count(ene_obj_list(), 0), before + (r.taken ? 1 : 0)) << r.what;
        if (r.taken) ++serial;
        cab.frame_at(kT0 + 100);   // an object from a bad point stands still and does not crash
    }
    // A second form for a listed id changes nothing.
    NetForm_EneObj again = plant_form(1, 1, 5, kT0, 10.0f);
    cab.receive(again);
    EXPECT_EQ(cab.obj(ene_obj_make_id(1, 1))->point, 2);
    EXPECT_FLOAT_EQ(cab.obj(ene_obj_make_id(1, 1))->hp, 50.0f);
    // Hopper aims: a finite, bounded angle is taken; others refused.
    NetForm_EneObj h = hopper_form(1, serial, kT0, kT0 + 80000);
    ASSERT_TRUE(cab.receive(h));
    NetForm_EneHopper aim;
    aim.eneid = h.eneid;
    aim.rot[0] = nan;
    EXPECT_FALSE(cab.receive(aim));
    aim.rot[0] = 0.3f;
    aim.rot[1] = -1.0f;
    EXPECT_TRUE(cab.receive(aim));
    cab.frame_at(kT0 + 200);
    EXPECT_FLOAT_EQ(cab.obj(h.eneid)->pitch_target, 0.3f);   // not the master: applied
    cab.close();
}

TEST(EneObjForms, DamageAnswersForUnknownIdsAreDroppedAndBadHitPointsRefused) {
    EneObjCabinet cab;
    cab.open(1);
    cab.event(1, 2, kT0);
    NetForm_EneObj f = plant_form(1, 1, 0, kT0);
    ASSERT_TRUE(cab.receive(f));
    NetForm_EneDamage d;
    d.eneid = ene_obj_make_id(1, 2);   // not listed
    d.vital = 0;
    d.pid = 1;
    cab.receive(d);
    d.eneid = f.eneid;
    for (float bad : {std::nanf(""), 1e9f, INFINITY}) {
        d.vital = bad;
        cab.receive(d);
        EXPECT_FLOAT_EQ(cab.obj(f.eneid)->hp, 50.0f);
    }
    EXPECT_TRUE(cab.scored_kills().empty());
    d.vital = 20.0f;
    cab.receive(d);
    EXPECT_FLOAT_EQ(cab.obj(f.eneid)->hp, 20.0f);
    cab.close();
}

// The take-over resend fills the serials the list lacks with placeholders of no hit points,
// which a receiving cabinet lists as gone at once.
TEST(EneObjForms, ResendFillsMissingSerialsWithPlaceholders) {
    EneObjCabinet cab;
    cab.open(0);
    cab.event(1, 2, kT0);
    for (int s : {1, 4}) {
        NetForm_EneObj f = plant_form(1, s, s, kT0);
        ASSERT_TRUE(cab.receive(f));
    }
    cab.cab.wire.queued.clear();
    ene_obj_resend_all(*ene_obj_list());
    const auto sent = cab.cab.wire.of<NetForm_EneObj>(cab.cab.wire.queued);
    ASSERT_EQ(sent.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[size_t(i)]->objcnt, i + 1);
        EXPECT_EQ(sent[size_t(i)]->eneid, ene_obj_make_id(1, i + 1));
        const bool placeholder = i == 1 || i == 2;
        EXPECT_EQ(sent[size_t(i)]->vital == 0.0f, placeholder) << i;
    }
    // Another cabinet lists the placeholders as gone.
    cab.close();
    cab.open(1);
    cab.event(1, 2, kT0);
    for (const NetForm_EneObj* f : sent) {
        NetForm_EneObj copy = *f;
        EXPECT_TRUE(cab.receive(copy));
    }
    cab.frame_at(kT0 + 10);
    EXPECT_EQ(ene_obj_count_gone(ene_obj_list(), 1), 2);
    EXPECT_EQ(ene_obj_count_alive(ene_obj_list(), 1), 2);
    cab.close();
}

// Spawn limits on the master: a plant event with 12 live objects spawns none; 3 live
// hoppers leave room for 2, 500 ms apart.
TEST(EneObjSpawn, LimitsOfPlantsAndHoppers) {
    EneObjCabinet cab;
    cab.open(0);
    cab.event(1, 2, kT0);
    cab.frame_at(kT0 + 10);
    for (int s = 1; s <= 12; ++s) {
        NetForm_EneObj f = plant_form(1, s, s - 1, kT0);
        ASSERT_TRUE(cab.receive(f));
    }
    EneEvent* e = ene_find_event(1);
    ASSERT_NE(e, nullptr);
    e->object_total = 20;
    e->object_count = e->confirmed_count = 12;
    e->flags |= ENE_EVF_CONFIRMED;
    cab.cab.wire.queued.clear();
    EXPECT_EQ(ene_obj_spawn(1, 8, *ene_obj_list(), ENE_OBJ_PLANT), 0);
    cab.close();

    cab.open(0);
    cab.event(2, 4, kT0);
    cab.frame_at(kT0 + 10);
    for (int s = 1; s <= 3; ++s) {
        NetForm_EneObj f = hopper_form(2, s, kT0 + 1000u * uint32_t(s), kT0 + 250000);
        ASSERT_TRUE(cab.receive(f));
    }
    e = ene_find_event(2);
    e->object_total = 20;
    e->object_count = e->confirmed_count = 3;
    e->flags |= ENE_EVF_CONFIRMED;
    cab.cab.wire.queued.clear();
    EXPECT_EQ(ene_obj_spawn(2, 4, *ene_obj_list(), ENE_OBJ_HOPPER), 2);
    const auto sent = cab.cab.wire.of<NetForm_EneObj>(cab.cab.wire.queued);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->objcnt, 4);
    EXPECT_EQ(sent[1]->objcnt, 5);
    EXPECT_EQ(uint32_t(sent[0]->cparam[2]), kT0 + 3000);   // the newest time base of the living ones
    EXPECT_EQ(uint32_t(sent[1]->cparam[2]), kT0 + 3500);
    // Both forms read back as hoppers with a route and a final group.
    for (const NetForm_EneObj* f : sent) {
        EXPECT_EQ(f->cparam[0] & 0xFF, 2);
        EXPECT_GE((f->cparam[0] >> 16) & 0xFF, 10);
    }
    cab.close();
}

}  // namespace

#include "arms/armstable.h"
#include "arms/atob.h"
#include "base/task.h"
#include "effect/shockwave.h"

namespace {

// Damage an active object collects on this cabinet: shock waves of this cabinet's players and
// their timed damage; waves of other cabinets' players and of the enemy side deal nothing
// here. What was collected goes out in one NetForm_EneDamage of the next frame.
TEST(EneObjHits, ShockWavesAndTimedDamageOfThisCabinetsPlayers) {
    EneObjCabinet cab;
    cab.open(0);
    task_system_init();
    shockwave_task_open();
    shockwave_init();
    atob_open();
    cab.event(1, 2, kT0);
    NetForm_EneObj f = plant_form(1, 1, 0, kT0, 5000.0f);
    ASSERT_TRUE(cab.receive(f));
    uint32_t now = kT0;
    for (int i = 0; i < 4; ++i) cab.frame_at(now += 16);
    ASSERT_TRUE(cab.obj(f.eneid)->flags & ENE_OBJ_APPEARED);
    Vec3 c;
    ene_obj_hit_centre(*cab.obj(f.eneid), c);
    const float at[3] = {c.x, c.y, c.z};
    auto damage_sent = [&]() {
        cab.cab.wire.queued.clear();
        cab.frame_at(now += 16);   // the hit checks
        cab.frame_at(now += 16);   // the damage step sends
        float sum = 0;
        for (const NetForm_EneDamage* d : cab.cab.wire.of<NetForm_EneDamage>(cab.cab.wire.queued)) {
            EXPECT_EQ(d->pid, 0);
            EXPECT_FLOAT_EQ(d->vital, -1.0f);
            sum += d->damage;
        }
        return sum;
    };
    const struct {
        int32_t owner;
        bool dealt;
    } waves[] = {{0, true}, {1, false}, {-6, false}};
    for (const auto& r : waves) {
        int32_t attack[10] = {r.owner, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_NE(shockwave_spawn(at, attack, 30.0f, 100, 2, 50.0f, 0.0f), nullptr);
        shockwave_update(1.0f);
        EXPECT_EQ(damage_sent() > 0, r.dealt) << r.owner;
        EXPECT_EQ(damage_sent(), 0.0f) << "once per wave " << r.owner;
        shockwave_exit();
        shockwave_init();
    }
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    img.records[1].attr_weight[0] = 1;
    img.records[1].flags = ARMS_FLAG_IN_USE;
    arms_table_install(img);
    ASSERT_TRUE(atob_add(int32_t(f.eneid), 0, 0, 600.0f, 1, 6000, 0, 0));
    EXPECT_GT(damage_sent(), 0.0f);
    arms_table_clear();
    close_all_tasks();
    cab.close();
}

}  // namespace

namespace {

// A hopper that lands from its drop-in bursts: one shock wave of the enemy side, with the
// hopper already on its list, which deals it nothing.
TEST(EneObjHits, LandingBurstIsTheEnemySidesWave) {
    EneObjCabinet cab;
    cab.open(0);
    task_system_init();
    shockwave_task_open();
    shockwave_init();
    cab.event(1, 4, kT0);
    NetForm_EneObj f = hopper_form(1, 1, kT0, kT0 + 80000);
    ASSERT_TRUE(cab.receive(f));
    for (uint32_t t = kT0; t < kT0 + 2400; t += 100) cab.frame_at(t);
    EXPECT_EQ(shockwave_count(), 0);
    cab.frame_at(kT0 + 2600);   // landed
    ASSERT_EQ(shockwave_count(), 1);
    cab.cab.wire.queued.clear();
    for (int i = 0; i < 5; ++i) {
        shockwave_update(1.0f);
        cab.frame_at(kT0 + 2700 + 16u * uint32_t(i));
    }
    EXPECT_TRUE(cab.cab.wire.of<NetForm_EneDamage>(cab.cab.wire.queued).empty());
    close_all_tasks();
    cab.close();
}

// Ground of the writer's text form as the one body of a collision world, owned as the stage's
// field: what the control points' ground probe asks.
struct BaseGround {
    ColWorld world;
    DemoFieldRoot root;
    ColBody* body = nullptr;
    ~BaseGround() { close(); }
    bool open(std::string* err) {
        if (!root.open_text("qvd_base_", "part base_ground 16\nground -200 -200 200 200 0 4\n", err)) return false;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        if (!colbody_add_mesh(&tag, &body, {0, 2, 0, 0, false})) return false;
        const Vec3 origin{0, 0, 0};
        colbody_set_transform(&origin, &body, &origin, nullptr);
        colbody_set_owner(&body, 0x70000000u);
        colbody_update_shapes(body, true);
        return true;
    }
    void close() {
        if (body) colbody_destroy(&body);
        if (root.dir.empty()) return;
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
    }
};

// A plant (at 0, 0, 50) standing on the players' side of the field, nearer their base than
// the enemies', is detected by the base alone; on the enemies' side, or on a stage without
// the players' base areas, it is not.
TEST(EneObjBase, ObjectInThePlayersBaseIsDetected) {
    const struct {
        float base0_z, base1_z;  // the players' (team 0) and the enemies' base points
        bool base_areas;         // a live stage object of the players' base
        bool detected;
        const char* what;
    } rows[] = {
        {80, -150, true, true, "nearer the players' base"},
        {-150, 80, true, false, "nearer the enemies' base"},
        {80, -150, false, false, "no base areas of the players on the stage"},
    };
    for (const auto& row : rows) {
        BaseGround ground;
        std::string err;
        ASSERT_TRUE(ground.open(&err)) << err;
        EneObjCabinet cab;
        cab.open(0);
        TestPoint b0, b1;
        b0.pos = {0, 0, row.base0_z}, b0.base_team = 0, b0.owner = 0;
        b1.pos = {0, 0, row.base1_z}, b1.base_team = 1, b1.owner = 1;
        test_points_open({b0, b1});
        if (!task_head()) task_system_init();
        ASSERT_NE(stgobj_task_create(), nullptr);
        if (row.base_areas) {
            StgObject& area = stgobj_work()->objects.emplace_back();
            area.kind = 0;
            area.team = 0;
            area.life_ratio = 1.0f;
        }
        cab.event(1, 2, 1000);
        NetForm_EneObj o = plant_form(1, 1, 0, 1000, 50.0f);
        ASSERT_TRUE(cab.receive(o));
        for (int i = 0; i < 200; ++i) cab.frame_at(2000 + 16u * uint32_t(i));
        const EneObj* plant = cab.obj(o.eneid);
        ASSERT_NE(plant, nullptr);
        ASSERT_TRUE(plant->flags & ENE_OBJ_APPEARED);
        ASSERT_NEAR(plant->matrix.m[11], 50.0f, 1e-3f);
        EXPECT_EQ(ene_is_detected(o.eneid), row.detected) << row.what;
        cab.close();
        close_all_tasks();
        test_points_close();
    }
}

}  // namespace
