// Stage objects: the task's load and release, doors, moving floors, damage and repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/gameflow.h"
#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "effect/efc_core.h"
#include "effect/efc_damage.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "model/robbody.h"
#include "model/robdata_write.h"
#include "model/model_imports.h"
#include "model/scnobj.h"
#include "stage/scnobj_stage.h"
#include "model/colworld.h"
#include "stage/light_efc.h"
#include "render/scnlight.h"
#include "stage/scene.h"
#include "stage/scene_stage.h"
#include "stage/scene_stage_write.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"
#include "movectrl/robmove.h"
#include "movectrl/robparam.h"
#include "render/scene_light.h"
#include "hud/tgif.h"
#include "stgobj/stgobj.h"
#include "stgobj/stgobj_internal.h"
#include "support/effect_probe.h"
#include "support/fldcol_fixture.h"
#include "stage/stage_imports.h"
#include "support/scoped_imports.h"
#include "ui2d/layout_file.h"
#include "support/test_markers.h"
#include "support/test_players.h"
#include "support/test_points.h"
#include "model/material_state.h"
#include "model/robmodel.h"
#include "objective/ctpt_model.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "field/item.h"
#include "field/item_table.h"
#include "stgobj/stgobj_world.h"

namespace {

std::vector<uint8_t> record(int kind, int tmpl, Vec3 pos, int link = 0, int parent = 0, uint32_t flags = 0,
                            float delay = 0) {
    std::vector<uint8_t> r(48, 0);
    auto put = [&](int at, const void* v) { std::memcpy(r.data() + at, v, 4); };
    put(0, &kind);
    put(4, &pos.x);
    put(8, &pos.y);
    put(12, &pos.z);
    put(28, &flags);
    put(32, &tmpl);
    put(36, &delay);
    put(40, &link);
    put(44, &parent);
    return r;
}

// The real plant of a key (the plant task open), and its state as a stage object reads it:
// life, maximum life and the flags it tests (set, repaired before, the type bit).
PlantRecord& plant_of(int32_t key) {
    static PlantRecord none;
    PlantRecord* p = plant_find(key);
    if (!p) ADD_FAILURE() << "no plant for key " << key;
    return p ? *p : none;
}
void plant_state(int32_t key, float life, float max_life = 100, uint32_t flags = PLF_SET) {
    PlantRecord& p = plant_of(key);
    p.vital = life;
    p.vital_max = max_life;
    p.flags = (p.flags & ~(PLF_SET | PLF_REPAIRED_PREV | PLF_TYPE_BIT)) | flags;
}
// A plant of our own on team 1 at full life (100), for the damage polls.
int32_t target_plant(int serial) {
    task_system_init();
    plant_task_open();
    const int32_t key = plant_set(7, serial, 1, 100.0f, false);
    EXPECT_NE(plant_find(key), nullptr);
    return key;
}
// The damage a plant has gathered for its next report, taken off it: struck at once, and
// spread over time (a burn).
struct Taken {
    float direct, spread;
};
Taken take_damage(int32_t key) {
    PlantRecord& p = plant_of(key);
    const Taken t{p.damage, p.splash};
    p.damage = p.splash = 0;
    return t;
}

// The field's items (the item task with the demo tables), this cabinet's pilot's (player
// 0): one lying at a point, one resting on an object.
struct FieldItems {
    FieldItems() {
        item_table_install(item_table_demo(0));
        item_serial_reset(0);
        item_task_open();
    }
    ~FieldItems() { item_table_clear(); }
    // An item of the first definition lying at a point, in its working state.
    ItemWork* lying(Vec3 pos = {0, 0, 0}) {
        ItemPlaceRequest r;
        item_place_request_init(r);
        r.owner = 0;
        r.def_index = 0;
        r.pos = pos;
        ItemWork* it = item_get(item_place(r));
        if (!it) return nullptr;
        if (it->state < 2) it->state = 2;
        it->pos = pos;
        return it;
    }
    ItemWork* resting_on(int32_t object_key) {
        ItemWork* it = lying();
        if (it) it->attach = uint32_t(object_key);
        return it;
    }
};

// The forms of a kind the session holds to send, in their order.
template <class Form>
std::vector<Form> queued_forms() {
    std::vector<Form> out;
    NetworkTask* t = net_get_task();
    if (!t) return out;
    for (const MultiFormQueue* q : {&t->reliable, &t->unreliable})
        if (q->bundle)
            for (const NetFormRef& f : *q->bundle->form_list())
                if (f && f->kind() == Form::KIND) out.push_back(static_cast<const Form&>(*f));
    return out;
}

// This cabinet (player 0) as the master, or another cabinet's player as the master.
void master_here(bool here) {
    set_local_player(0);
    set_master_player(here ? 0 : 1);
}

OsoWriteNode node(const char* name, std::vector<OsoWriteNode> children = {}) {
    OsoWriteNode n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

class StgObjTest : public FldFixture {
protected:
    ColWorld world;
    void SetUp() override {
        FldFixture::SetUp();
        mtx_init();
        task_system_init();
        plant_task_open();
        colworld_attach(&world);
        // Scene objects: a door (open/close motions) and a floor whose STEP_1 runs 10 units
        // along x over 10 seconds.
        OsoWriteDesc door;
        door.name = "OSOCMN_DOOR_A";
        OsoWriteNode panel = node("DOOR");
        panel.shapes.push_back(OsoWriteShape{});  // a sphere: the door has a body
        OsoWriteEntry de{0, {panel}, {"default0", "default1", "open0", "close0"}, {}};
        de.motion_times = {{0, 0, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 1}};
        door.entries.push_back(de);
        OsoWriteDesc floor;
        floor.name = "OSOCMN_ELEV_A";
        OsoWriteNode step = node("STEP_1");
        step.channels.push_back({0, 0, {{0, 0, 1, 1}, {10, 10, 1, 1}}});
        // Its base decorations, which the battle-end cut-scenes hide.
        OsoWriteEntry fe{0, {node("BASE", {step, node("NEWBASE_AUTH"), node("IFF_TOWER")})}, {"default0", "delitem0"}, {}};
        fe.motion_times = {{0, 0, 10}, {0, 4, 6}};
        floor.entries.push_back(fe);
        OsoWriteDesc vent;  // the stage's gas vent object
        vent.name = "OSOGAS01";
        vent.entries.push_back({0, {node("VENT")}, {"safe01", "alert01"}, {}});
        OsoWriteDesc rocket;  // a rocket: the warning from 5 s, the launch from 10 to 20 s
        rocket.name = "OSOROCKET";
        OsoWriteEntry re{0, {node("BODY", {node("EVT01")})}, {"default0", "omen0", "event0"}, {}};
        re.motion_times = {{0, 0, 30}, {0, 5, 10}, {0, 10, 20}};
        rocket.entries.push_back(re);
        const std::vector<uint8_t> img = oso_file_write({door, floor, vent, rocket});
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
        const char* code = oso_stage_file_code(1);
        std::string gas = std::string("oso") + (code ? code : "") + "_gas01";
        for (char& c : gas) c = char(std::tolower(static_cast<unsigned char>(c)));
        write_bytes("rom/oso/osodb.bin", dbhd_write_hashed({{"osocmn_door_a", int32_t(2u << 20)},
                                                            {"osocmn_elev_a", int32_t(2u << 20 | 1u << 8)},
                                                            {gas, int32_t(2u << 20 | 2u << 8)}},
                                                           2));
        oso_dict_free();
        ASSERT_TRUE(oso_dict_load());
        oso_pool_init();
        std::vector<LayoutWStage> stages(2);
        stages[1].lists[3] = {record(4, 0, {0, 0, 0}, 5), record(5, 0, {20, 0, 0}, 7)};
        ASSERT_TRUE(layout_file_set(layout_write(stages).data(), layout_write(stages).size()));
        ScnRow row;
        row.fld_slot[0] = 2;
        scn_table_set({ScnRow(), row});
        game_flow().stage_id = 1;
        scn_timer_set(0, 0, 0);
    }
    void TearDown() override {
        close_all_tasks();
        stage_imports() = stage_imports_defaults();
        game_flow().stage_id = 0;
        game_flow().master_flags = 0;
        scn_table_free();
        layout_file_free();
        oso_pool_exit();
        oso_dict_free();
        colworld_attach(nullptr);
        FldFixture::TearDown();
    }
    StgObject& obj(int i) { return stgobj_work()->objects[size_t(i)]; }
};

TEST_F(StgObjTest, LoadAndUnloadLeaveNoBodiesOrObjects) {
    const int refs = fldcol_slot_references(2);
    const int bodies = world.count;
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_NE(stgobj_floor_task_create(), nullptr);
    ASSERT_NE(stgobj_work(), nullptr);
    EXPECT_EQ(stgobj_object_count(), 2);
    EXPECT_EQ(oso_live_count(), 2);
    EXPECT_EQ(scn_loaded_stage(), 1);
    EXPECT_EQ(fldcol_slot_references(2), refs + 1);
    ColBody** door_body = oso_get_collision_slot(obj(0).oso_handle);
    ASSERT_TRUE(door_body && *door_body);
    EXPECT_EQ(world.count, bodies + fldcol_slot_part_count(2) + 1);  // the slot's parts, and the door
    EXPECT_NE(stgobj_owner_by_link(7), -1);
    EXPECT_EQ(stgobj_owner_by_link(99), -1);
    run_tasks();
    close_all_tasks();
    EXPECT_EQ(stgobj_work(), nullptr);
    EXPECT_EQ(oso_live_count(), 0);
    EXPECT_EQ(world.count, bodies);
    EXPECT_EQ(scn_loaded_stage(), SCN_NONE);
    EXPECT_EQ(fldcol_slot_references(2), refs);  // released once
    // Accessors without the task answer none.
    Vec3 v;
    EXPECT_EQ(stgobj_get_floor_velocity(0, &v), 0);
    EXPECT_FALSE(stgobj_list_contains(0));
    stgobj_floor_step(nullptr);
}

TEST_F(StgObjTest, DoorCountsPlayersAndOpensAndClosesOnItsTrigger) {
    TestPlayers players;
    net_session_task_open();  // the session's queues take the door's announcements
    ASSERT_NE(stgobj_task_create(), nullptr);
    StgObject& door = obj(0);
    plant_state(door.owner_key, 100);
    // A player coming into the range or leaving it is announced for the door's plant.
    const auto announced = [&door](bool entering) {
        int n = 0;
        for (const NetForm_ActivatePlant& f : queued_forms<NetForm_ActivatePlant>())
            n += f.pltid == door.owner_key && (f.flag & 1) == (entering ? 1 : 0);
        return n;
    };
    // Player 3, simulated here and in battle, in the door's range; player 4, as close but
    // simulated by another cabinet, and player 5, here but not entered, are not counted.
    for (int n : {3, 4, 5}) {
        PlayerWork& w = players.records[size_t(n)];
        w.flags = (n != 4 ? pflag::HERE : 0u) | (n != 5 ? pflag::ENTERED : 0u);
        w.state = 5;
        w.pos = {0, 1, 5};
    }
    stgobj_update(stgobj_work());
    EXPECT_EQ(announced(true), 1);
    players.records[3].state = 0;  // out of the battle: the door lets it go
    for (int f = 0; f < 149; ++f) stgobj_update(stgobj_work());
    EXPECT_EQ(announced(false), 0);  // type 0 keeps a player for 2.5 s
    stgobj_update(stgobj_work());
    EXPECT_EQ(announced(false), 1);
    plant_of(door.owner_key).action_flag = 1;  // the game server's relayed activation
    stgobj_update(stgobj_work());
    EXPECT_TRUE(door.flags & STGO_DOOR_OPEN);
    EXPECT_TRUE(door.flags & STGO_DOOR_OPENING);
    EXPECT_TRUE(oso_is_motion(door.oso_handle, "open0"));
    plant_of(door.owner_key).action_flag = 0;
    stgobj_update(stgobj_work());
    EXPECT_FALSE(door.flags & STGO_DOOR_OPEN);
    EXPECT_TRUE(door.flags & STGO_DOOR_CLOSING);
    EXPECT_TRUE(oso_is_motion(door.oso_handle, "close0"));
}

TEST_F(StgObjTest, MovingFloorCarriesABodyOnTheSceneClock) {
    ASSERT_NE(stgobj_task_create(), nullptr);
    const int32_t key = obj(1).owner_key;
    stgobj_update(stgobj_work());  // the first set update starts the floor
    ASSERT_TRUE(obj(1).flags & STGO_FLOOR_STARTED);
    Vec3 rider{20, 0, 0};
    uint32_t ms = 0;
    for (int f = 0; f < 120; ++f) {
        ms += 1000 / 60 + ((f % 3) == 0 ? 1 : 0);  // 60 frames a second
        scn_timer_set(ms, 0, 0);
        stgobj_floor_step(nullptr);
        Vec3 v;
        ASSERT_EQ(stgobj_get_floor_velocity(key, &v), 1);
        rider = vec3_add(rider, v);  // the fake body rides the floor
    }
    Mat4 m;
    ASSERT_EQ(stgobj_get_floor_matrix(key, &m), 1);
    EXPECT_NEAR(m.m[3], 20 + 2.0f, 0.05f);     // two seconds of 1 unit a second
    EXPECT_NEAR(rider.x, m.m[3], 0.05f);       // the body stayed on its spot
    Vec3 pv;
    ASSERT_EQ(stgobj_get_floor_point_velocity(key, {25, 0, 0}, &pv), 1);
    EXPECT_NEAR(pv.x, 1.0f / 60, 1e-3f);
    // The lift queries the bots ride by: the movement and the platform of the floor; the
    // door is no lift, so it answers nothing (zeroed) in either mode.
    Vec3 mv{9, 9, 9}, plat;
    ASSERT_TRUE(stgobj_lift_motion(1, key, &mv));
    EXPECT_NEAR(mv.x, 1.0f / 60, 1e-3f);
    ASSERT_TRUE(stgobj_lift_platform(key, &plat));
    EXPECT_NEAR(plat.x, m.m[3], 1e-5f);
    mv = Vec3{9, 9, 9};
    EXPECT_FALSE(stgobj_lift_motion(0, obj(0).owner_key, &mv));
    EXPECT_EQ(mv.x, 0.0f);
    EXPECT_FALSE(stgobj_lift_platform(obj(0).owner_key, &plat));
    EXPECT_FALSE(stgobj_lift_motion(0, -1, &mv));
    // Entering "delitem0" (4..6 s) releases the items resting on the floor: they come loose
    // and fall; an item resting elsewhere stays.
    FieldItems items;
    ItemWork* on_floor = items.resting_on(key);
    ItemWork* elsewhere = items.resting_on(obj(0).owner_key);
    ASSERT_NE(on_floor, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    for (int s : {4500, 4600, 4700}) {
        scn_timer_set(uint32_t(s), 0, 0);
        stgobj_floor_step(nullptr);
        stgobj_update(stgobj_work());
    }
    EXPECT_EQ(on_floor->attach, ITEM_KEY_NONE);
    EXPECT_EQ(on_floor->state, 5);  // falling
    EXPECT_EQ(elsewhere->attach, uint32_t(obj(0).owner_key));
}

TEST_F(StgObjTest, FloorStartDelayHoldsTheFloor) {
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[3] = {record(5, 0, {0, 0, 0}, 7, 0, 0, 5.0f)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    stgobj_update(stgobj_work());
    const int32_t key = obj(0).owner_key;
    Mat4 m;
    for (uint32_t ms : {1000u, 4900u}) {
        scn_timer_set(ms, 0, 0);
        stgobj_floor_step(nullptr);
        stgobj_get_floor_matrix(key, &m);
        EXPECT_NEAR(m.m[3], 0.0f, 1e-4f) << ms;
    }
    scn_timer_set(7000, 0, 0);
    stgobj_floor_step(nullptr);
    stgobj_get_floor_matrix(key, &m);
    EXPECT_NEAR(m.m[3], 2.0f, 1e-3f);
}

// The battle-end cut-scenes hide the base decorations of the floors of name mode 3 and hold
// those floors; the scene's end shows them again. Other objects are left alone.
TEST_F(StgObjTest, BaseDecorationsHideAndShowOnTheModeThreeFloorsOnly) {
    ASSERT_NE(stgobj_task_create(), nullptr);
    static const StgNameEntry kModeThree{"OSOEOSS01_ELEV_A", 3};
    StgObject& floor = obj(1);
    floor.name_entry = &kModeThree;
    OsoInstance* inst = oso_get_instance(floor.oso_handle);
    ASSERT_NE(inst, nullptr);
    const int auth = oso_find_node_exact(floor.oso_handle, "NEWBASE_AUTH");
    const int tower = oso_find_node_exact(floor.oso_handle, "IFF_TOWER");
    const int step = oso_find_node_exact(floor.oso_handle, "STEP_1");
    ASSERT_GE(auth, 0);
    ASSERT_GE(tower, 0);
    auto hidden = [&](int n) { return (oso_get_node(n, inst)->flags & OSON_HIDDEN) != 0; };
    const uint32_t door_flags = obj(0).flags;
    for (const bool on : {false, true}) {
        stgobj_set_base_nodes(on);
        EXPECT_EQ(hidden(auth), !on) << on;
        EXPECT_EQ(hidden(tower), !on) << on;
        EXPECT_FALSE(hidden(step)) << on;
        EXPECT_EQ((floor.flags & STGO_FLOOR_HELD) != 0, on) << on;
        EXPECT_EQ(obj(0).flags, door_flags) << on;
    }
    // Without the set nothing is asked of it.
    close_all_tasks();
    stgobj_set_base_nodes(false);
}

const StgHitShape kSphere[1] = {{{1, 0, 2, 0, 1}}};
const StgHitShape kQuad[1] = {{{2, -1, 0, 0, 1, 0, 0, 1, 2, 0, -1, 2, 0}}};

TEST(StgDamage, ShapesTouchByTable) {
    StgPollPacket s;
    s.pos = {10, 0, 0};
    s.shapes = kSphere;
    s.count = 1;
    StgPollPacket q = s;
    q.type = 1;
    q.shapes = kQuad;
    q.rot = {0, 1.5707963f, 0};  // the quad turns to face x
    const struct {
        const StgPollPacket* p;
        float sphere[4];
        bool hit;
        float weight;
    } rows[] = {
        {&s, {10, 2, 0, 0.5f}, true, 1},   {&s, {10, 3.5f, 0, 0.5f}, true, 1},  // exactly touching
        {&s, {10, 3.6f, 0, 0.5f}, false, 0}, {&q, {10.2f, 1, 0, 0.3f}, true, 2},
        {&q, {10, 1, 0.8f, 0.3f}, true, 2},  {&q, {10, 1, 1.5f, 0.3f}, false, 0},
        {&q, {11, 1, 0, 0.3f}, false, 0},
    };
    for (const auto& r : rows) {
        float w = 0;
        EXPECT_EQ(stgobj_shapes_touch(*r.p, r.sphere, &w), r.hit) << r.sphere[0] << "," << r.sphere[1] << "," << r.sphere[2];
        if (r.hit) {
            EXPECT_EQ(w, r.weight);
        }
    }
}

// The beams the weapons have in play burn the stage object they touch: a beam of this
// cabinet's player deals its arms damage against the object's target class on contact and
// its damage per second from then on, scaled by the pilot's assembly; a plain shell, a beam
// that has stopped burning and a beam simulated elsewhere deal nothing.
TEST(StgDamage, TheWeaponsBeamsBurnTheObjectTheyTouch) {
    stgobj_damage_reset();
    const int32_t key = target_plant(1);
    TestPlayers players;
    master_here(true);
    players.records[0].flags |= pflag::HERE;
    players.records[0].assembly.damage_factor = 2.0f;
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    constexpr int kBeam = 466, kShell = 300;
    for (auto [id, group] : {std::pair{kBeam, 28}, std::pair{kShell, 31}}) {
        ArmsRecord& r = img.records[size_t(id)];
        r.group = group;
        r.attr_weight[0] = 100;
        r.params[6] = 600.0f;
        arms_record_encode(r, r.raw);
    }
    arms_table_install(img);
    auto pool = std::make_unique<BulletPool>();
    bullet_pool_reset(*pool);
    bullet_pool_attach(pool.get());
    StgPollPacket p;
    p.owner_key = key;
    p.pos = {0, 0, 0};
    p.shapes = kSphere;
    p.count = 1;
    auto fire = [&](int arms, int owner, bool burning) {
        BulletDesc d;
        bullet_desc_init(d);
        d.kind = 3;
        d.owner = owner;
        d.arms_id = arms;
        d.position = {0, 2, 0};
        BulletWork* b = bullet_create(*pool, d);
        EXPECT_NE(b, nullptr);
        if (!b) return b;
        b->pos = d.position;
        b->max_age = 600;
        if (burning) b->state |= bstate::KEEP;
        return b;
    };
    BulletWork* beam = fire(kBeam, 0, true);
    ASSERT_NE(beam, nullptr);
    fire(kShell, 0, true);
    fire(kBeam, 0, false);
    fire(kBeam, 3, true);  // another cabinet's player: that cabinet applies it
    const int target = plant_target_class(plant_find(key)->type);
    const float once = float(get_arms_param_value(kBeam, 0, target, false)) * 2.0f;
    const float per_frame = get_arms_group_damage(kBeam, target, 0, false) / 60.0f * 2.0f;
    ASSERT_GT(once, 0.0f);
    ASSERT_GT(per_frame, 0.0f);
    for (float want : {once, per_frame, per_frame}) {
        stgobj_poll_attacks(p);
        const Taken t = take_damage(key);
        EXPECT_FLOAT_EQ(t.spread, want);  // a burn: spread over the plant's reports
        EXPECT_EQ(t.direct, 0.0f);
    }
    // The beam leaves the object, then touches it again: the contact's damage once more.
    const Vec3 on = beam->pos;
    beam->pos = {0, 20, 0};
    stgobj_poll_attacks(p);
    EXPECT_FLOAT_EQ(take_damage(key).spread, 0);
    beam->pos = on;
    stgobj_poll_attacks(p);
    EXPECT_FLOAT_EQ(take_damage(key).spread, once);
    bullet_pool_attach(nullptr);
    arms_table_clear();
}

// A burning marker hurts an object that stands in its zone, whatever the zone's height, by
// its damage for the frame on its deployer's account; a marker of a deployer another cabinet
// simulates, or one without damage, does nothing.
TEST(StgDamage, DamageZoneHurtsAnObjectStandingInIt) {
    const int32_t key = target_plant(3);
    TestPlayers players;
    TestMarkers markers;
    StgPollPacket p;
    p.owner_key = key;
    p.shapes = kSphere;
    p.count = 1;
    const struct {
        Vec3 pos;
        float radius, value;
        bool local;
        float damage;  // -1: none
    } rows[] = {
        {{0, 0, 0}, 2, 12, true, 12}, {{0, 50, 0}, 2, 12, true, 12}, {{2.5f, 0, 0}, 1, 12, true, -1},
        {{0, 0, 0}, 2, 12, false, -1}, {{0, 0, 0}, 2, 0, true, -1},
    };
    for (const auto& r : rows) {
        players.records[9].flags = r.local ? pflag::HERE : 0u;
        markers.set({MarkerDamageArea{9, r.pos, r.radius, r.value, 9}});  // kind 9: armed
        stgobj_poll_attacks(p);
        SCOPED_TRACE(testing::Message() << r.pos.x << "," << r.pos.y << " local " << r.local << " value " << r.value);
        const Taken t = take_damage(key);
        EXPECT_FLOAT_EQ(t.spread, r.damage < 0 ? 0.0f : r.damage);  // one whole frame, a burn
        EXPECT_EQ(t.direct, 0.0f);
        EXPECT_EQ(plant_credited_player(key), r.damage < 0 ? -1 : 9);  // on its deployer's account
        plant_of(key).last_attacker = -1;
    }
    close_all_tasks();
}

}  // namespace

namespace {

std::vector<uint8_t> line_record(Vec3 a, Vec3 b, int32_t flags = 0) {
    std::vector<uint8_t> r(56, 0);
    std::memcpy(r.data(), &a, 12);
    std::memcpy(r.data() + 24, &b, 12);
    std::memcpy(r.data() + 48, &flags, 4);
    return r;
}
std::vector<uint8_t> launcher_record(Vec3 pos, Vec3 rot, uint32_t flags, float distance, float speed, float elev) {
    std::vector<uint8_t> r(44, 0);
    std::memcpy(r.data(), &pos, 12);
    std::memcpy(r.data() + 12, &rot, 12);
    std::memcpy(r.data() + 24, &flags, 4);
    std::memcpy(r.data() + 28, &distance, 4);
    std::memcpy(r.data() + 32, &speed, 4);
    std::memcpy(r.data() + 36, &elev, 4);
    return r;
}

TEST_F(StgObjTest, LinesLaunchersAndABalancedMatrixStack) {
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[0] = {line_record({0, 0, 0}, {0, 10, 0}), line_record({0, 0, 0}, {30, 1, 0})};
    stages[1].lists[2] = {launcher_record({5, 0, 0}, {1.5707963f, 0, 0}, 2, 50, 0, 0),
                          launcher_record({9, 0, 0}, {0, 0, 0}, 2, 50, 0, 0),
                          launcher_record({7, 0, 0}, {0, 0, 0}, 0, 0, 33, 10)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_EQ(stgobj_point_count(), 2);
    EXPECT_EQ(stgobj_line(0)->type, 0);  // ends apart only in height: steeper than 45 degrees
    EXPECT_EQ(stgobj_line(1)->type, 1);
    EXPECT_EQ(stgobj_line_near_point({4, -3, 0}), 0);
    EXPECT_EQ(stgobj_line_near_point({4, -3.1f, 0}), -1);
    ASSERT_EQ(stgobj_unit_count(), 3);
    EXPECT_NEAR(std::fabs(stgobj_launcher(0)->launch_speed), std::sqrt(50 * 0.027240695f), 1e-4f);  // straight up
    EXPECT_EQ(stgobj_launcher(1)->launch_speed, 0.0f);  // level with elevation 0
    EXPECT_EQ(stgobj_launcher(2)->launch_speed, 33.0f);
    EXPECT_NEAR(stgobj_launcher(2)->launch_elevation, 10 * 3.14159265f / 180, 1e-5f);
    EXPECT_EQ(stgobj_launcher(2)->aim_frames, 120);
    // Riding line 1 (two path points): half its length from the start is its middle.
    Vec3 a, b, at, ang;
    ASSERT_EQ(stgobj_get_point(1, &a, &b), 1);
    const float half = 0.5f * std::sqrt(vec3_dot(vec3_sub(b, a), vec3_sub(b, a)));
    float param = 0;
    ASSERT_EQ(stgobj_line_ride(1, half, &param, &at, &ang), 1);
    EXPECT_NEAR(param, 0.5f, 1e-4f);
    EXPECT_NEAR(at.x, 0.5f * (a.x + b.x), 1e-3f);
    ASSERT_EQ(stgobj_line_ride(1 | 0x10000, 0, &param, &at, &ang), 1);  // backwards, step 0: the same place
    EXPECT_NEAR(at.x, 0.5f * (a.x + b.x), 1e-3f);
    param = 0.9f;
    stgobj_line_ride(1, 1000, &param, &at, &ang);  // clamped at the end
    EXPECT_EQ(param, 1.0f);
    EXPECT_NEAR(at.x, b.x, 1e-3f);
    const int depth = mtx_depth();
    for (int f = 0; f < 3; ++f) {
        stgobj_update(stgobj_work());
        stgobj_draw(stgobj_work());
    }
    EXPECT_EQ(mtx_depth(), depth);  // one pop per line drawn
}

// The throw of each launcher, stepped by the robot movement (per frame, its heavy gravity),
// against the enemies' spheres: launcher 2 (0.5 a frame, 45 degrees up, facing -z) passes
// (7, 5.8, -9.2) near the top of its flight; a launcher counted once is marked used and not
// counted again. This cabinet's robot of type 3 flies with the second parameter row, which
// here keeps the along speed, where the first loses it at once (straight up and down).
TEST_F(StgObjTest, LaunchersReachingSpheresByTable) {
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[2] = {launcher_record({5, 0, 0}, {1.5707963f, 0, 0}, 2, 50, 0, 0),
                          launcher_record({9, 0, 0}, {0, 0, 0}, 2, 50, 0, 0),
                          launcher_record({7, 0, 0}, {0, 0, 0}, 0, 0, 0.5f, 45)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_EQ(stgobj_unit_count(), 3);
    RobParamFileRow params[2] = {robparam_default_row(0), robparam_default_row(1)};
    params[0].v[3] = 1.0f;  // the throw's along drag: all of it
    params[1].v[3] = 0.0f;  // none
    robparam_install(robparam_default_common(), params);
    TestPlayers players;  // this cabinet's robot is of type 3: the movement's flag
    RobModel own{};
    own.kind = 3;
    players.records[0].robot_model = &own;
    set_local_player(0);
    const struct {
        Sphere sphere;
        int count;
        int used2;
    } rows[] = {
        {{7, 5.8f, -9.2f, 1}, 1, 1},   // on launcher 2's path
        {{7, 5.8f, -9.2f, 1}, 0, 1},   // launcher 2 is used now
        {{7, 30.0f, -9.2f, 1}, 0, 0},  // above every path
        {{9, -5.5f, 0, 0.4f}, 0, 0},   // launcher 1 falls, but the throw stops 5 below its start
    };
    for (const auto& r : rows) {
        EXPECT_EQ(stgobj_count_launchers_reaching(1, &r.sphere), r.count) << r.sphere.y;
        EXPECT_EQ(stgobj_launcher_used(2), r.used2) << r.sphere.y;
        if (r.count == 0) stgobj_clear_launcher_marks();
    }
    const Sphere on_path{7, 5.8f, -9.2f, 1};
    EXPECT_EQ(stgobj_count_launchers_reaching(0, &on_path), 0);
    EXPECT_EQ(stgobj_count_launchers_reaching(1, nullptr), 0);
    own.kind = 0;  // the first row: launcher 2 throws straight up and misses
    EXPECT_EQ(stgobj_count_launchers_reaching(1, &on_path), 0);
    robparam_setup();
}

// The robot movement's own throw step: a launcher in distance mode facing straight up throws
// a robot as high as its distance (50), so a sphere at that height above the launch point is
// reached and one a few units higher is not.
TEST_F(StgObjTest, ALauncherThrowsAsHighAsItsDistance) {
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[2] = {launcher_record({5, 0, 0}, {1.5707963f, 0, 0}, 2, 50, 0, 0)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_EQ(stgobj_unit_count(), 1);
    const struct {
        float y;
        int count;
    } rows[] = {{51.0f, 1}, {54.0f, 0}, {25.0f, 1}};
    for (const auto& r : rows) {
        const Sphere s{5, r.y, 0, 1.0f};
        EXPECT_EQ(stgobj_count_launchers_reaching(1, &s), r.count) << r.y;
        stgobj_clear_launcher_marks();
    }
}

// A vent of variant 1 walks its cycle by the battle's shared random table: venting 5 s plus
// up to 22 s by the table, safe 5 s plus up to 15 s, warning 3 s. With every entry at its
// top the cycle is 27, 20 and 3 s long; without a table 5, 5 and 3 s.
TEST_F(StgObjTest, ARandomVentFollowsTheSharedRandomTable) {
    ASSERT_NE(stgobj_task_create(), nullptr);
    ScnevPlacement p;
    p.kind = 8;
    p.variant = 1;
    p.instance = obj(0).oso_handle;
    scnev_add_unit(p);
    ASSERT_EQ(scnev_unit_count(8), 1);
    BattleSetup& bs = battle_setup();
    const std::vector<int32_t> saved = bs.random_values;
    const struct {
        bool table;
        uint32_t ms;
        int state;
    } rows[] = {{true, 3000, 2},  {true, 20000, 2}, {true, 40000, 0}, {true, 48000, 1}, {true, 51000, 2},
                {false, 3000, 2}, {false, 7000, 0}, {false, 11000, 1}, {false, 14000, 2}, {false, 20000, 0}};
    for (const auto& r : rows) {
        bs.random_values.assign(r.table ? 3600 : 0, 32767);
        scn_timer_set(r.ms, 0, 0);
        stgobj_update(stgobj_work());
        EXPECT_EQ(scnev_gas_unit_state(0), r.state) << (r.table ? "table " : "none ") << r.ms;
    }
    bs.random_values = saved;
}

// Gas: a vent of variant 2 (always venting) on the door's instance; a robot inside.
TEST_F(StgObjTest, GasVentTimetableAndDamage) {
    ASSERT_NE(stgobj_task_create(), nullptr);
    // Timetable of variant 0 for unit index 1 (offset 20 s).
    ScnevPlacement p;
    p.kind = 8;
    p.variant = 0;
    p.instance = obj(0).oso_handle;
    scnev_add_unit(p);
    scnev_add_unit(p);
    const struct {
        uint32_t ms;
        int state;
    } rows[] = {{10000, 0}, {20000, 1}, {23000, 2}, {33000, 0}, {45000, 1}};
    for (const auto& r : rows) {
        scn_timer_set(r.ms, 0, 0);
        stgobj_update(stgobj_work());
        EXPECT_EQ(scnev_gas_unit_state(1), r.state) << r.ms;
    }
    EXPECT_EQ(scnev_gas_get_record(4)->bots, 0);  // variant 4 is invisible to the bots
    EXPECT_EQ(scnev_gas_get_record(9), nullptr);
    // A robot model (kind 2's hit and culling spheres) whose every bone stands at a point.
    motion_bodies_init();
    RobModel* robot = rob_model_create();
    ASSERT_NE(robot, nullptr);
    rob_model_set_kind(robot, 2);
    auto stand_at = [&](Vec3 at) {
        MotionBody* b = rob_body_get(robot->body);
        for (Mat4& w : b->world) {
            mat_identity(w);
            mat_translate(w, at.x, at.y, at.z);
        }
    };
    // A vent of variant 2 (always venting): its box reaches 3 units to each side and 8 up.
    p.variant = 2;
    scnev_add_unit(p);
    const int vent = scnev_unit_count(8) - 1;
    stand_at({0, 2, 0});
    const float expect[] = {0.1f, 0.1f / 60, 0.1f / 60};
    for (float e : expect) {
        stgobj_update(stgobj_work());
        ASSERT_EQ(scnev_gas_unit_state(vent), 2);
        EXPECT_NEAR(scnev_gas_damage(0x1, robot), e, 1e-6f);  // contact first, then the rate per frame
    }
    EXPECT_EQ(scnev_gas_damage(0x20000001u, robot), 0.0f);  // not a robot handle
    EXPECT_EQ(scnev_gas_damage(0x1, nullptr), 0.0f);
    stand_at({20, 2, 0});
    stgobj_update(stgobj_work());
    EXPECT_EQ(scnev_gas_damage(0x1, robot), 0.0f);  // out for a frame
    stand_at({0, 2, 0});
    stgobj_update(stgobj_work());
    EXPECT_NEAR(scnev_gas_damage(0x1, robot), 0.1f, 1e-6f);  // back in: the contact damage again
    rob_model_destroy(robot);
    motion_bodies_free_all();
    // A vehicle's hazard point offered as a sphere: the object values by the handle's contact.
    for (float e : {0.05f, 0.05f / 60}) {
        stgobj_update(stgobj_work());
        EXPECT_NEAR(scnev_hazard_strength_at({0, 2, 5}, 1.0f, 0x10000007u), e, 1e-6f);
    }
    EXPECT_EQ(scnev_hazard_strength_at({0, 2, 30}, 1.0f, 0x10000007u), 0.0f);  // out of the box
    EXPECT_EQ(scnev_hazard_strength_at({0, NAN, 5}, 1.0f, 0x10000007u), 0.0f);
    // The bots' questions on the venting unit: a segment through the box, the way out.
    Mat4 m;
    mat_identity(m);
    const ScnevGasRecord* r = scnev_gas_unit_record(vent, &m);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(scnev_gas_unit_record(99, &m), nullptr);
    EXPECT_TRUE(scnev_gas_segment_box(*r, m, {-10, 2, 5}, {10, 2, 5}));
    EXPECT_FALSE(scnev_gas_segment_box(*r, m, {-10, 2, 20}, {10, 2, 20}));
    EXPECT_FALSE(scnev_gas_segment_box(*r, m, {-10, 2, 5}, {-5, 2, 5}));  // stops short
    Vec3 d;
    float dist = 0;
    ASSERT_TRUE(scnev_gas_escape(*r, m, {1, 2, 5}, &d, &dist));  // the long box: out across x
    EXPECT_NEAR(d.x, 1.0f, 1e-4f);
    EXPECT_NEAR(dist, 3.0f, 1e-4f);
    EXPECT_FALSE(scnev_gas_escape(*r, m, {20, 2, 5}, &d, &dist));
    EXPECT_GT(scnev_gas_box_centre_dist2(*r, m, {20, 2, 5}), 300.0f);
}

}  // namespace

namespace {

TEST_F(StgObjTest, RocketWarnsLaunchesAndFades) {
    ASSERT_NE(stgobj_task_create(), nullptr);
    EXPECT_EQ(scnev_rocket_state(), 1);  // no shared random table: the value counts as 0
    OsoHandle h = oso_create(2u << 20 | 3u << 8, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    oso_play_motion("default0", h, 0.0f);
    ScnevPlacement p;
    p.kind = 25;
    p.instance = h;
    ASSERT_TRUE(scnev_add_unit(p));
    const struct {
        float t;
        float shake, fade;
    } rows[] = {{1, 0, 0}, {6, 0.1f, 0}, {11, 1.5f, 1}, {16, 1.5f, 4.0f / 7}};
    for (const auto& r : rows) {
        oso_set_motion_time(h, r.t);
        stgobj_update(stgobj_work());
        EXPECT_NEAR(scnev_rocket_shake(0), r.shake, 1e-5f) << r.t;
        EXPECT_NEAR(scnev_rocket_fade(0), r.fade, 1e-4f) << r.t;
    }
    for (int f = 0; f < 200; ++f) stgobj_update(stgobj_work());  // the 180-frame countdown ends
    EXPECT_NEAR(scnev_rocket_shake(0), 0.0f, 1e-6f);  // 16 s is past the warning range
    oso_destroy(&h);
}

}  // namespace

namespace {

TEST_F(StgObjTest, PropsSpotsAndTheAreaState) {
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> prop(36, 0), spot(28, 0);
    const int32_t type = 3, point = 1;
    std::memcpy(prop.data() + 24, &type, 4);
    const float sp[3] = {10, 0, 10};
    std::memcpy(spot.data(), sp, 12);
    std::memcpy(spot.data() + 16, &point, 4);
    stages[1].lists[7] = {prop};  // list word 8
    stages[1].lists[6] = {spot};  // list word 7
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    EXPECT_EQ(stgobj_prop_count(), 1);
    EXPECT_EQ(stgobj_prop_model_type(0), 3);
    EXPECT_EQ(stgobj_prop_model_type(5), 10);  // missing
    EXPECT_EQ(stgobj_spot_count(), 1);
    const float near[4] = {10 + 10.5f, 4, 10, 1}, high[4] = {10, 5.5f, 10, 1};
    EXPECT_EQ(stgobj_spot_near(near), 0);   // within r + 10 horizontally
    EXPECT_EQ(stgobj_spot_near(high), -1);  // above spot y + 5
    // No battle-area map and no decoration on this stage: inside.
    EXPECT_EQ(scn_area_state_at({0, 0, 0}), 0);
    EXPECT_TRUE(stgobj_decoration_ground({0, 0, 0}, nullptr));
    EXPECT_EQ(stgobj_vehicle_spawn_near({0, 0, 0}), -1);
}

// The hint searches' reads: a spot's place and layout flags, a prop's layout place, and the
// state bit of the object a launcher rides on.
TEST_F(StgObjTest, SpotAndPropPlacesAndTheRiddenObjectsState) {
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> prop(36, 0), flat(28, 0), plain(28, 0);
    const float pp[6] = {1, 2, 3, 0.5f, 0.25f, 0}, sp[4] = {10, 0, 10, 1.5f}, sq[3] = {-4, 1, 6};
    const uint32_t flag = 1;
    std::memcpy(prop.data(), pp, 24);
    std::memcpy(flat.data(), sp, 16);
    std::memcpy(flat.data() + 20, &flag, 4);
    std::memcpy(plain.data(), sq, 12);
    stages[1].lists[7] = {prop};
    stages[1].lists[6] = {flat, plain};
    stages[1].lists[3] = {record(0, 0, {0, 0, 0}, 5)};
    std::vector<uint8_t> riding = launcher_record({5, 0, 0}, {0, 0, 0}, 0, 0, 33, 10);
    const int32_t parent = 5;
    std::memcpy(riding.data() + 40, &parent, 4);
    stages[1].lists[2] = {riding, launcher_record({9, 0, 0}, {0, 0, 0}, 0, 0, 33, 10)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    Vec3 pos, rot;
    ASSERT_EQ(stgobj_get_spot(0, &pos, &rot), 1);
    EXPECT_FLOAT_EQ(pos.x, 10.0f);
    EXPECT_FLOAT_EQ(rot.y, 1.5f);
    EXPECT_EQ(stgobj_spot_flags(0), 1u);
    ASSERT_EQ(stgobj_get_spot(1, &pos, nullptr), 1);
    EXPECT_FLOAT_EQ(pos.z, 6.0f);
    EXPECT_EQ(stgobj_spot_flags(1), 0u);
    EXPECT_EQ(stgobj_get_spot(2, &pos, nullptr), 0);
    EXPECT_EQ(stgobj_spot_flags(2), 0u);
    ASSERT_TRUE(stgobj_prop_place(0, &pos, &rot));
    EXPECT_FLOAT_EQ(pos.y, 2.0f);
    EXPECT_FLOAT_EQ(rot.y, 0.25f);
    EXPECT_FALSE(stgobj_prop_place(1, &pos, &rot));
    EXPECT_FALSE(stgobj_launcher_parent_hidden(0));
    obj(0).flags |= STGO_HIDDEN;
    EXPECT_TRUE(stgobj_launcher_parent_hidden(0));
    EXPECT_FALSE(stgobj_launcher_parent_hidden(1));  // rides nothing
    EXPECT_FALSE(stgobj_launcher_parent_hidden(2));  // no such launcher
}

// The object accessors' questions: the places of points, launcher units and spots, and a
// unit's questions answered by the stage object it rides on (a unit riding nothing, a
// missing unit or spot fails).
TEST_F(StgObjTest, AccessorQuestionsFollowTheRiddenObject) {
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> spot(28, 0);
    const float sp[4] = {10, 0, 10, 1.5f};
    std::memcpy(spot.data(), sp, 16);
    stages[1].lists[6] = {spot};
    stages[1].lists[3] = {record(0, 0, {2, 0, 3}, 5)};
    stages[1].lists[0] = {line_record({4, 0, 0}, {4, 10, 0})};
    std::vector<uint8_t> riding = launcher_record({5, 0, 0}, {0, 0, 0}, 0, 0, 33, 10);
    const int32_t parent = 5;
    std::memcpy(riding.data() + 40, &parent, 4);
    stages[1].lists[2] = {riding, launcher_record({9, 0, 0}, {0, 0, 0}, 0, 0, 33, 10)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ASSERT_NE(stgobj_task_create(), nullptr);
    Vec3 p{}, r{};
    ASSERT_TRUE(stgobj_point_place(0, &p));
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    ASSERT_TRUE(stgobj_unit_place(1, &p));
    EXPECT_FLOAT_EQ(p.x, 9.0f);
    ASSERT_TRUE(stgobj_spot_place(0, &p));
    EXPECT_FLOAT_EQ(p.z, 10.0f);
    EXPECT_FALSE(stgobj_spot_place(1, &p));
    EXPECT_FALSE(stgobj_unit_place(2, &p));
    const int32_t key = stgobj_launcher(0)->parent_owner;
    ASSERT_GE(key, 0);
    EXPECT_EQ(stgobj_stage_object(StgObjVia::Unit, 0), key);
    EXPECT_EQ(stgobj_stage_object(StgObjVia::Object, uint32_t(key)), key);
    ASSERT_TRUE(stgobj_pose(StgObjVia::Unit, 0, &p, &r));
    EXPECT_FLOAT_EQ(p.x, obj(0).pos.x);
    EXPECT_FLOAT_EQ(p.z, obj(0).pos.z);
    ASSERT_TRUE(stgobj_position(StgObjVia::Object, uint32_t(key), &p));
    EXPECT_FLOAT_EQ(p.x, obj(0).pos.x);
    EXPECT_TRUE(stgobj_is_active(StgObjVia::Unit, 0));
    obj(0).flags |= STGO_HIDDEN;
    EXPECT_FALSE(stgobj_is_active(StgObjVia::Unit, 0));
    for (StgObjVia via : {StgObjVia::Unit, StgObjVia::Spot, StgObjVia::Point}) {
        SCOPED_TRACE(int(via));
        const uint32_t none = via == StgObjVia::Unit ? 1u : 0u;  // riding nothing
        EXPECT_FALSE(stgobj_position(via, none, &p));
        EXPECT_EQ(stgobj_stage_object(via, none), -1);
        EXPECT_FALSE(stgobj_is_active(via, none));
    }
    EXPECT_EQ(stgobj_stage_object(StgObjVia::Unit, 7), -1);  // no such unit
}

}  // namespace

namespace {

bool g_hidden = false;

TEST_F(StgObjTest, HidingDisablesBodiesAndShowingRestoresOnlyThose) {
    ScopedImports<CoreImports> core(core_imports());
    core->cutscene_objects_visible = [] { return !g_hidden; };
    ASSERT_NE(stgobj_task_create(), nullptr);
    ColBody** b = oso_get_collision_slot(obj(0).oso_handle);
    ASSERT_TRUE(b && *b);
    const struct {
        bool off_by_kind;
    } rows[] = {{false}, {true}};
    for (const auto& r : rows) {
        g_hidden = false;
        stgobj_update(stgobj_work());
        stgobj_set_collision_by_kind(4, r.off_by_kind);
        g_hidden = true;
        stgobj_update(stgobj_work());
        EXPECT_TRUE((*b)->flags & COL_DISABLED);
        g_hidden = false;
        stgobj_update(stgobj_work());
        EXPECT_EQ(((*b)->flags & COL_DISABLED) != 0, r.off_by_kind);
    }
    g_hidden = false;
}

}  // namespace

// The stage's placement list: the demo stage makes its hidden test object (a body owned by
// the stage), a second walk replaces it instead of adding one, the floor's record gives its
// draw value back, and the stage's objects take their instances with them.
TEST_F(StgObjTest, PlacementListMakesAndValuesStageObjects) {
    OsoWriteDesc test;
    test.name = "OSOTEST_DEMO";
    OsoWriteNode body = node("BODY");
    body.shapes.push_back(OsoWriteShape{});
    test.entries.push_back({0, {body}, {"idle"}, {{0, 0, 1}}});
    OsoWriteDesc floor;
    floor.name = "OSOCMN_ELEV_A";
    floor.entries.push_back({0, {node("BASE")}, {"default0"}, {{0, 0, 1}}});
    oso_pool_exit();
    const std::vector<uint8_t> img = oso_file_write({test, floor});
    ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
    write_bytes("rom/oso/osodb.bin",
                dbhd_write_hashed({{"osotest_demo", int32_t(2u << 20)}, {"osocmn_elev_a", int32_t(2u << 20 | 1u << 8)}}, 2));
    oso_dict_free();
    ASSERT_TRUE(oso_dict_load());
    oso_pool_init();
    game_flow().stage_id = 0;

    oso_create_stage_objects();
    ASSERT_EQ(oso_live_count(), 1);
    oso_create_stage_objects();
    ASSERT_EQ(oso_live_count(), 1);
    // The instance is the pool's only one: generation 2 made it, 3 remade it.
    bool found = false;
    for (uint32_t slot = 0; slot < OSO_INSTANCES && !found; ++slot) {
        OsoInstance* inst = oso_get_instance(0x20000u | slot);
        if (!inst) inst = oso_get_instance(0x30000u | slot);
        if (!inst) continue;
        found = true;
        const OsoNode* root = oso_get_node(0, inst);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->flags & OSON_HIDDEN);
        ASSERT_NE(inst->body, nullptr);
        EXPECT_EQ(inst->body->owner, 0x70000000u);
    }
    EXPECT_TRUE(found);

    bool flag = false;
    EXPECT_EQ(oso_stage_object_value(2u << 20 | 1u << 8, &flag), 16);
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_EQ(oso_stage_object_value(2u << 20, &flag), 0);  // a record made with the stage gives nothing
    EXPECT_FALSE(flag);
    EXPECT_EQ(oso_stage_object_value(0x7FF00000u, &flag), 0);

    oso_destroy_stage_objects();
    EXPECT_EQ(oso_live_count(), 0);
    game_flow().stage_id = 236;  // a stage without placements
    oso_create_stage_objects();
    EXPECT_EQ(oso_live_count(), 0);
    game_flow().stage_id = 0;
}

// A stage set's scene-object placement makes its instance with a collision body the stage
// owns, as the stage's own objects' bodies are, and the instance goes with the set.
TEST_F(StgObjTest, StageSetSceneObjectsTakeTheStagesBodyOwner) {
    OsoWriteDesc test;
    test.name = "OSOTEST_DEMO";
    OsoWriteNode body = node("BODY");
    body.shapes.push_back(OsoWriteShape{});
    test.entries.push_back({0, {body}, {"idle"}, {{0, 0, 1}}});
    oso_pool_exit();
    const std::vector<uint8_t> img = oso_file_write({test});
    ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
    write_bytes("rom/oso/osodb.bin", dbhd_write_hashed({{"osotest_demo", int32_t(2u << 20)}}, 2));
    oso_dict_free();
    ASSERT_TRUE(oso_dict_load());
    oso_pool_init();
    game_flow().stage_id = 236;  // a stage without placements of its own
    ScnsWriteObject o;
    o.bits = SCNS_SCENE_OBJECT;
    o.name = "DEMO";
    o.matrix[3] = 5;
    write_bytes(scnstg_file_name(1), scnstg_write({o}, {}));
    const int sets[] = {1};
    ASSERT_TRUE(scnstg_load(sets, 1));
    scnstg_setup_objects();
    ASSERT_EQ(oso_live_count(), 1);
    bool found = false;
    for (uint32_t slot = 0; slot < OSO_INSTANCES && !found; ++slot) {
        OsoInstance* inst = oso_get_instance(0x20000u | slot);
        if (!inst) inst = oso_get_instance(0x30000u | slot);
        if (!inst) continue;
        found = true;
        ASSERT_NE(inst->body, nullptr);
        EXPECT_EQ(inst->body->owner, 0x70000000u);
    }
    EXPECT_TRUE(found);
    while (scnstg_reference_count() > 0) scnstg_dest();
    EXPECT_EQ(oso_live_count(), 0);
    game_flow().stage_id = 0;
}

#include "field/machine.h"
#include "objective/vehicle.h"
#include "objective/vehicle_table.h"

namespace {

// A vehicle spawn held back until its appearance time: placed suppressed with its machine
// inactive, in play once the scene timer passes the time, and back at its place on the
// master once its respawn time after its destruction has run out.
TEST_F(StgObjTest, AVehicleSpawnAppearsOnTimeAndComesBack) {
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> spawn(48, 0);
    const float pos[6] = {-70, 0, 70, 0, 0, 0};
    std::memcpy(spawn.data(), pos, 24);
    const int32_t kind = 2, cond = 0, link = -1;
    const float appear = 5.0f, respawn = 2.0f;
    std::memcpy(spawn.data() + 24, &kind, 4);
    std::memcpy(spawn.data() + 28, &cond, 4);
    std::memcpy(spawn.data() + 36, &appear, 4);
    std::memcpy(spawn.data() + 40, &respawn, 4);
    std::memcpy(spawn.data() + 44, &link, 4);
    std::vector<uint8_t> bad = spawn;
    const int32_t bad_kind = 42;
    std::memcpy(bad.data() + 24, &bad_kind, 4);
    stages[1].lists[1] = {spawn, bad};  // list word 1
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    TestPlayers players;
    master_here(true);
    vehicle_types_reset();
    vehicle_table_install({});
    machine_open_task();
    vehicle_task_open();
    ASSERT_NE(stgobj_task_create(), nullptr);
    run_tasks();
    StgObjWork* w = stgobj_work();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->vehicle_spawns.size(), 2u);
    EXPECT_EQ(w->vehicle_spawns[1].vehicle_key, -1);  // a kind outside 0..10 places nothing
    const StgVehicleSpawn& s = w->vehicle_spawns[0];
    ASSERT_NE(s.vehicle_key, -1);
    const uint32_t key = uint32_t(s.vehicle_key);
    Vehicle* v = vehicle_find(key);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & VF_SUPPRESSED);
    MachineRef h = machine_ref_none();
    ASSERT_TRUE(machine_find(key, h));
    EXPECT_TRUE(machine_is_inactive(h));
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(stgobj_vehicle_spawn_countdown(0), 300);
    scn_timer_set(6000, 0, 0);
    run_tasks();
    EXPECT_EQ(s.state, 1);
    EXPECT_FALSE(v->flags & VF_SUPPRESSED);
    EXPECT_FALSE(machine_is_inactive(h));
    // Destroyed: back after its two seconds, at its place.
    machine_find_record(key)->life = 0;
    run_tasks();
    EXPECT_EQ(s.present, 0);
    EXPECT_EQ(stgobj_vehicle_spawn_countdown(0), 120);
    for (int i = 0; i < 125 && !s.present; ++i) run_tasks();
    EXPECT_EQ(s.present, 1);
    MachineRef back = machine_ref_none();
    ASSERT_TRUE(machine_find(uint32_t(s.vehicle_key), back));
    EXPECT_GT(machine_get_life_ratio(back), 0.0f);
    close_all_tasks();
    vehicle_types_reset();
}

}  // namespace

// ---- turrets ----

namespace {

class TurretTest : public StgObjTest {
protected:
    TestPlayers players;
    RobModel robot{};
    // A turret model (scene object 0x600a00: file 6, entry 10) whose node TURRET stands 2
    // above its base.
    static void install_turret_model(const char* name) {
        std::vector<OsoWriteDesc> descs(11);
        for (int i = 0; i < 10; ++i) {
            descs[size_t(i)].name = "OSOPAD" + std::to_string(i);
            descs[size_t(i)].entries.push_back({0, {node("ROOT")}, {}, {}});
        }
        OsoWriteNode turret = node("TURRET");
        turret.pos[1] = 2.0f;
        descs[10].name = name;
        descs[10].entries.push_back({0, {node("BASE", {turret})}, {"default0"}, {{1, 0, 1}}});
        const std::vector<uint8_t> img = oso_file_write(descs);
        ASSERT_TRUE(oso_install_file(6, img.data(), img.size()));
    }
    void SetUp() override {
        StgObjTest::SetUp();
        install_turret_model("OSOTURRET_A");
        std::vector<LayoutWStage> stages(2);
        stages[1].lists[3] = {record(1, 0, {0, 0, 0}, 0, 0, 1)};  // template 0, team 0
        ASSERT_TRUE(layout_file_set(layout_write(stages).data(), layout_write(stages).size()));
        ArmsTableImage t;
        t.records.assign(ARMS_COUNT, arms_record_blank());
        t.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        ArmsRecord& r = t.records[111];
        r.flags = ARMS_FLAG_IN_USE;
        r.arms_class = 1;
        r.group = 1;
        r.mag_size = 100;
        r.spare_mags = 5;
        r.fire_rate = 600;
        r.range = 90;
        r.bullet_speed = 600;
        r.params[2] = 30;  // degrees a second
        arms_table_install(t);
        ASSERT_NE(arms_task_open(), nullptr);
        set_local_player(0);
        set_master_player(0);
        for (PlayerWork& w : players.records) w.robot_model = &robot;
        players.records[0].team = 0;
    }
    void TearDown() override {
        close_all_tasks();
        arms_table_clear();
        StgObjTest::TearDown();
    }
    // Player n in battle, on a team, standing at p.
    void enter(int n, int team, Vec3 p) {
        PlayerWork& w = players.records[size_t(n)];
        w.flags |= 0x4000000u;
        w.flags2 |= 0x200000u;
        w.team = team;
        w.pos = p;
    }
    Vec3 forward() {
        StgObject& t = obj(0);
        const int n = oso_find_node_exact(t.oso_handle, "TURRET");
        OsoNode* node = oso_get_node(n, oso_get_instance(t.oso_handle));
        Vec3 f{-node->world.m[2], -node->world.m[6], -node->world.m[10]};
        vec3_normalize(f);
        return f;
    }
    void frame() {
        stgobj_update(stgobj_work());
        oso_task_update();
    }
};

TEST_F(TurretTest, TurnsTowardTheNearestEnemyAndFiresOnlyOnTheMaster) {
    ASSERT_NE(stgobj_task_create(), nullptr);
    StgObject& t = obj(0);
    ASSERT_EQ(t.kind, 1);
    ASSERT_NE(t.arms, nullptr);
    EXPECT_EQ(t.turret_arms_id, 111);
    plant_state(t.owner_key, 100);
    Vec3 at;
    ASSERT_TRUE(stgobj_turret_position(t.owner_key, &at));
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    enter(4, 0, {0, 2, -10});    // a team mate straight ahead: not a target
    enter(5, 1, {20, 2, -40});   // an enemy 26.6 degrees to the right
    enter(6, 1, {-30, 2, -60});  // a farther enemy
    frame();
    frame();
    const Vec3 goal = {20.0f / std::sqrt(2000.0f), 0, -40.0f / std::sqrt(2000.0f)};
    float last = std::acos(std::clamp(vec3_dot(forward(), goal), -1.0f, 1.0f));
    EXPECT_LE(t.turret_speed, 0.0087267f + 1e-6f);  // 30 degrees a second: half a degree a frame
    EXPECT_EQ(t.turret_shots, 0);                    // far from the aim: no shot
    for (int i = 0; i < 80; ++i) frame();
    const float now = std::acos(std::clamp(vec3_dot(forward(), goal), -1.0f, 1.0f));
    EXPECT_LT(now, 0.035f);
    EXPECT_LT(now, last);
    EXPECT_GT(t.turret_shots, 0);
    // The arms task steps the turret's unit with the others (owner -5, the master side).
    for (int i = 0; i < 5; ++i) run_tasks();
    // Not the master: it turns but never fires.
    const int shots = t.turret_shots;
    set_master_player(3);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(t.turret_shots, shots);
    // Destroyed: it stops.
    plant_of(t.owner_key).vital = 0;
    set_master_player(0);
    frame();
    frame();
    EXPECT_EQ(t.turret_speed, 0.0f);
    EXPECT_EQ(t.turret_shots, shots);
}

// The stage is laid out before the battle opens its arms task: the turret takes its unit at
// its first step with the task, and a new one when a later battle's task replaces it.
TEST_F(TurretTest, ArmedAtItsFirstStepOnceTheArmsTaskOpens) {
    close_all_tasks();
    ASSERT_EQ(arms_task_work(), nullptr);
    ASSERT_NE(stgobj_task_create(), nullptr);
    StgObject& t = obj(0);
    EXPECT_EQ(t.arms, nullptr);
    frame();
    EXPECT_EQ(t.arms, nullptr) << "no arms task yet";
    ASSERT_NE(arms_task_open(), nullptr);
    frame();
    ASSERT_NE(t.arms, nullptr);
    EXPECT_EQ(t.arms_task, arms_task_work());
    EXPECT_EQ(t.turret_arms_id, 111);
}

TEST_F(TurretTest, FieldOfViewRangeAndTeams) {
    Mat4 base;
    mat_identity(base);
    StgTurretParams p;  // 80 x 80 degrees, range 90
    struct Case {
        Vec3 point;
        bool seen;
    } cases[] = {
        {{0, 0, -90}, true},      // exactly at the range
        {{0, 0, -90.01f}, false},  // beyond it
        {{std::tan(0.6807f) * 50, 0, -50}, true},   // 39 degrees right
        {{std::tan(0.7156f) * 50, 0, -50}, false},  // 41 degrees right
        {{0, std::tan(0.7156f) * 50, -50}, false},  // 41 degrees up
        {{0, 0, 50}, false},                        // behind
    };
    for (const Case& c : cases) EXPECT_EQ(stgobj_turret_sees(base, p, c.point) >= 0, c.seen) << c.point.x;
    // A turret of no team aims at either team, the nearest first.
    StgObject o;
    o.kind = 1;
    o.team = -1;
    o.turret_arms_id = 111;
    enter(5, 1, {0, 0, -40});
    enter(6, 0, {0, 0, -30});
    StgTurretTarget t = stgobj_turret_find_target(o, base, base);
    EXPECT_EQ(t.handle, 6u);
    o.team = 0;  // team 0 skips its own
    t = stgobj_turret_find_target(o, base, base);
    EXPECT_EQ(t.handle, 5u);
    // The turn is limited to the step and reaches the goal within it.
    Vec3 f;
    EXPECT_NEAR(stgobj_turret_turn({0, 0, -1}, {1, 0, 0}, 0.0087266f, &f), 0.0087266f, 1e-6f);
    EXPECT_NEAR(stgobj_turret_turn({0, 0, -1}, {0.001f, 0, -1}, 0.0087266f, &f), 0.001f, 1e-4f);
    EXPECT_NEAR(f.x, 0.001f, 1e-4f);
    EXPECT_NEAR(stgobj_turret_turn({0, 0, -1}, {0, 0, 1}, 0.1f, &f), 0.1f, 1e-5f);  // opposite
}

bool g_hide_all = false;

// The damage effect follows the life ratio, goes off when the object is destroyed (and
// marks one that starts destroyed), back on when it is revived, hides with the objects
// and is released at exit. The turret's model is named for a row of the damage table, so
// the real effect manager keeps its damage effect.
TEST_F(TurretTest, DamageEffectFollowsLifeAndVisibility) {
    install_turret_model("OSO_RADAR01");
    ScopedEffects effects;
    ASSERT_TRUE(effects.started);
    ScopedImports<CoreImports> core(core_imports());
    core->cutscene_objects_visible = [] { return !g_hide_all; };
    ASSERT_NE(stgobj_task_create(), nullptr);
    PlantRecord& p = plant_of(obj(0).owner_key);
    plant_state(obj(0).owner_key, 0);  // ready but destroyed from the start
    stgobj_update(stgobj_work());
    const int32_t instance = int32_t(obj(0).oso_handle);
    auto damage_effect = [instance]() -> EfcDamage* {
        for (EfcDamage* e : live_effects<EfcDamage>())
            if (e->args.owner_kind == 3 && e->args.owner == instance) return e;
        return nullptr;
    };
    EfcDamage* fx = damage_effect();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->in.state, 0);
    EXPECT_TRUE(fx->in.events & 0x400);
    struct Step {
        float life;
        bool hide;
        int on;
        float level;
        uint32_t hidden_bit;
    } steps[] = {{100, false, 1, 1.0f, 0}, {40, false, 1, 0.4f, 0}, {40, true, 1, 0.4f, 1}, {0, false, 0, 0.0f, 0}};
    for (const Step& st : steps) {
        fx->in.events = 0;  // what the effect's own frame does with the events it was given
        p.vital = st.life;
        g_hide_all = st.hide;
        stgobj_update(stgobj_work());
        EXPECT_EQ(fx->in.state, st.on) << st.life;
        EXPECT_FLOAT_EQ(fx->in.life, st.level);
        EXPECT_EQ(fx->in.events & 1, st.hidden_bit);
        EXPECT_FALSE(fx->in.events & 0x400);  // revived in between
    }
    g_hide_all = false;
    close_all_tasks();
    EXPECT_EQ(damage_effect(), nullptr);  // released with the stage objects
}

int g_own_team = 0;

TEST_F(TurretTest, TeamColourFollowsThisCabinetsSide) {
    ScopedImports<CoreImports> core(core_imports());
    core->own_team = [] { return g_own_team; };
    ASSERT_NE(stgobj_task_create(), nullptr);
    const OsoInstance* inst = oso_get_instance(obj(0).oso_handle);
    ASSERT_NE(inst, nullptr);
    for (int own : {0, 1, 0}) {
        g_own_team = own;
        stgobj_update(stgobj_work());
        OsoColourAnim want;
        core_get_team_colour(want, own == 0 ? 0 : 1);  // the turret is of team 0
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(inst->colour_anim.a[i], want.a[i]) << own;
        EXPECT_FLOAT_EQ(inst->colour_anim.speed, want.speed * 0.5f);  // strength: tint 1 x 0.5
    }
}

}  // namespace

namespace {

std::vector<uint8_t> bytes_of(std::initializer_list<float> f, std::initializer_list<std::pair<int, int32_t>> words,
                              size_t size) {
    std::vector<uint8_t> r(size, 0);
    int i = 0;
    for (float v : f) std::memcpy(r.data() + 4 * i++, &v, 4);
    for (const auto& [at, v] : words) std::memcpy(r.data() + at, &v, 4);
    return r;
}

// A port that serves a vehicle spawn shows the spawn's countdown as its effect level and the
// control point's side as its colour; a marker post creates its marker raised by half a unit
// and follows the marker's side and the countdown its marker tells it.
TEST_F(StgObjTest, PortsAndMarkerPostsFollowTheirPointMarkerAndSpawn) {
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> spawn = bytes_of({6, 0, 6, 0, 0, 0}, {{24, 5}, {28, 0}, {44, 0}}, 48);
    const float appear = 40.0f;
    std::memcpy(spawn.data() + 36, &appear, 4);
    stages[1].lists[1] = {spawn};
    stages[1].lists[4] = {bytes_of({5, 0, 5, 0, 3}, {{20, 7}, {24, 1}}, 28)};                 // serves the spawn
    stages[1].lists[5] = {bytes_of({-5, 1, -5, 0.5f}, {{16, 3}, {20, 0}, {24, 0}, {32, 1}}, 36)};  // post 3
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ScopedImports<CoreImports> core(core_imports());
    core->own_team = [] { return 0; };
    TestMarkers markers;  // the real marker list the post makes its marker in
    // The ports' and posts' scene objects (file 6: the serving port's 14, the post's 22), so
    // each gets its vents' effect from the real effect manager.
    std::vector<OsoWriteDesc> port_models(23);
    for (size_t i = 0; i < port_models.size(); ++i) {
        port_models[i].name = "OSOPORT" + std::to_string(i);
        port_models[i].entries.push_back({0, {node("BASE")}, {"default0"}, {}});
    }
    const std::vector<uint8_t> port_img = oso_file_write(port_models);
    ASSERT_TRUE(oso_install_file(6, port_img.data(), port_img.size()));
    ScopedEffects effects;
    ASSERT_TRUE(effects.started);
    ASSERT_TRUE(tgif_task_open());  // the HUD's target-info list the port and the post join
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_EQ(stgobj_port_count(), 1);
    ASSERT_EQ(stgobj_post_count(), 1);
    EXPECT_EQ(stgobj_port(0)->spawn_index, 0);
    EfcPort* vents = live_effect<EfcPort>(stgobj_port(0)->effect);
    ASSERT_NE(vents, nullptr);
    EXPECT_EQ(vents->args.type, 0);  // a port's vents; the post's are of type 1
    ASSERT_NE(live_effect<EfcPort>(stgobj_post(0)->effect), nullptr);
    EXPECT_EQ(live_effect<EfcPort>(stgobj_post(0)->effect)->args.type, 1);
    EXPECT_EQ(stgobj_post(0)->marker_id, int32_t(marker_key_of(0)));
    MarkerRef marker = nullptr;
    ASSERT_TRUE(marker_find(marker, uint32_t(stgobj_post(0)->marker_id)) && marker);
    EXPECT_FLOAT_EQ(marker->pos.y, 1.5f);
    EXPECT_TRUE(stgobj_work()->flags & 2);
    struct Case {
        float clock;
        int point_team, marker_team, marker_timer;
        int port_level, port_set, post_level, post_set;
    } cases[] = {
        {0, -1, -1, 0, 0, 2, 0, 2},         // 40 s to go: level 0; no sides: neutral
        {15, 0, 1, 900, 1, 0, 1, 1},        // 25 s to go: 1; own point; marker 15 s: 1
        {35, 1, 0, 300, 2, 1, 2, 0},        // 5 s: 2; other side's point; marker 5 s: 2
        {50, 1, 0, 0, 0, 1, 0, 0},          // past the time: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        scn_timer_set(uint32_t(c.clock * 1000.0f), 0, 0);
        // The control points, point 7 (the port's) held by the case's side.
        std::vector<TestPoint> points(8);
        for (int i = 0; i < 8; ++i) points[size_t(i)].pos = {500.0f + 50.0f * float(i), 0, 500};
        points[7].owner = c.point_team;
        test_points_open(points);
        marker->team = c.marker_team;
        stgobj_set_countdown(0, c.marker_timer);
        stgobj_update(stgobj_work());
        EXPECT_EQ(stgobj_port(0)->effect_level, c.port_level);
        EXPECT_EQ(vents->state, c.port_level);
        EXPECT_EQ(stgobj_port(0)->colour_set, c.port_set);
        EXPECT_EQ(stgobj_post(0)->effect_level, c.post_level);
        EXPECT_EQ(stgobj_post(0)->colour_set, c.post_set);
    }
    // A countdown told for a post the stage does not have changes nothing; a negative one is 0.
    stgobj_set_countdown(0, 300);
    stgobj_set_countdown(1, 1200);
    stgobj_set_countdown(-1, 1200);
    EXPECT_EQ(stgobj_post(0)->timer, 300);
    stgobj_set_countdown(0, -5);
    EXPECT_EQ(stgobj_post(0)->timer, 0);
    // The port search by team and sphere; a touch lasts one frame.
    const float near[4] = {5, 0, 9, 1.5f}, far[4] = {5, 0, 9.6f, 1.5f};
    EXPECT_EQ(stgobj_port_find(1, near), 0);
    EXPECT_EQ(stgobj_port_find(1, far), -1);
    EXPECT_EQ(stgobj_port_find(0, near), -1);
    vents->switches = 0;  // what the effect's own frame does with the switches it was given
    stgobj_port_touch(0);
    stgobj_update(stgobj_work());
    EXPECT_TRUE(vents->switches & 1u);
    vents->switches = 0;
    stgobj_update(stgobj_work());
    EXPECT_FALSE(vents->switches & 1u);
    stgobj_port_touch(5);  // out of range: nothing
    // Both are on the target display while the stage lives: port kind 5, post kind 11; the
    // stage's exit lets them go.
    auto active = [](int kind) {
        const TargetInfo* e = tgif_find(kind, 0);
        return e && (e->state & TGIF_ST_ACTIVE);
    };
    EXPECT_TRUE(active(5));
    EXPECT_TRUE(active(11));
    const uint32_t vent_id = stgobj_port(0)->effect;
    stgobj_ports_free(*stgobj_work());
    EXPECT_FALSE(active(5));
    EXPECT_FALSE(active(11));
    EXPECT_EQ(live_effect<EfcPort>(vent_id), nullptr);  // the vents end with the ports
    close_all_tasks();
    test_points_close();
    oso_unload_files();  // the next test installs only its own
}

}  // namespace

// The turret variant by template and the game setting's two option words (the rule's flag
// words): bit 31 of the first lowers, else bit 0 of the second raises, clamped to 0..2.
TEST(TurretVariant, ByTemplateAndTheSettingsOptionWords) {
    const GameRuleRecord saved = battle_setup().rule;
    const struct {
        int tmpl;
        uint32_t flags, flags2;
        int variant;
    } rows[] = {
        {0, 0, 0, 0},           {0, 0x80000000u, 0, 1}, {0, 0, 1, 2},  {0, 0x80000001u, 1, 1},
        {1, 0, 0, 1},           {1, 0x80000000u, 0, 1}, {1, 0, 1, 0},  {2, 0, 0, 2},
        {2, 0, 1, 2},           {2, 0x80000000u, 0, 0}, {7, 0, 0, 1},  {-3, 0, 0, 0},
        {40, 0, 1, 0},          {0, 1, 0, 0},
    };
    for (const auto& r : rows) {
        battle_setup().rule.flags = r.flags;
        battle_setup().rule.flags2 = r.flags2;
        EXPECT_EQ(stgobj_turret_variant(r.tmpl), r.variant) << r.tmpl << " " << r.flags << " " << r.flags2;
    }
    battle_setup().rule = saved;
}

// The master announcements of the set (bits 4/5) and the markers (8/9): made once on the
// master while "may" is set and "announced" is clear, with one NetForm_Master per kind; a
// cabinet that becomes master later announces on its next frame (the markers made again).
namespace {
// The master words of the NetForm_Master forms the session holds to send, in their order.
std::vector<uint16_t> master_forms() {
    std::vector<uint16_t> out;
    for (const NetForm_Master& f : queued_forms<NetForm_Master>()) out.push_back(f.flag);
    return out;
}
// The set's plants announced to the other cabinets (their set forms the session holds).
int announced_plants() { return int(queued_forms<NetForm_SetPlant>().size()); }
}  // namespace

TEST_F(StgObjTest, MasterAnnouncementsOncePerKindByTheSharedWord) {
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[3] = {bytes_of({0, 1, 0, 1}, {{0, 0}, {28, 0}, {32, 0}, {44, 0}}, 48)};
    stages[1].lists[5] = {bytes_of({-5, 1, -5, 0.5f}, {{16, 3}, {32, 0}}, 36)};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    TestPlayers players;
    TestMarkers markers;
    const struct {
        bool master_at_build;
        uint16_t word;
        int announced_at_build, sent_at_build;
        int announced_late, markers_late, sent_late;  // after becoming master, one frame
        uint16_t word_after;
    } rows[] = {
        {true, 0x114, 1, 2, 1, 1, 2, 0x334},   // both announced at build; nothing later
        {false, 0x114, 0, 0, 1, 2, 2, 0x334},  // a late master: both on its first frame
        {true, 0x134, 0, 1, 0, 1, 1, 0x334},   // the set was announced by the last master
        {true, 0x004, 0, 0, 0, 1, 0, 0x004},   // nothing may be created yet
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.word);
        master_here(r.master_at_build);
        game_flow().master_flags = r.word;
        markers.set({});
        net_session_task_open();  // the session's queues take the master forms
        ASSERT_NE(net_get_task(), nullptr);
        plant_task_open();
        ASSERT_NE(stgobj_task_create(), nullptr);
        EXPECT_EQ(announced_plants(), r.announced_at_build);
        EXPECT_NE(plant_find(obj(0).owner_key), nullptr) << "the set's plant, announced or not";
        EXPECT_EQ(int(master_forms().size()), r.sent_at_build);
        // The post's marker is made at build; moved off its post, it is back there only when
        // a late master makes it again.
        MarkerRef marker = nullptr;
        ASSERT_TRUE(marker_find(marker, uint32_t(stgobj_post(0)->marker_id)) && marker);
        marker->pos.x += 100.0f;
        master_here(true);
        stgobj_update(stgobj_work());
        stgobj_update(stgobj_work());
        EXPECT_EQ(announced_plants(), r.announced_late);
        EXPECT_EQ(marker->pos.x == -5.0f, r.markers_late == 2);
        const std::vector<uint16_t> sent = master_forms();
        EXPECT_EQ(int(sent.size()), r.sent_late);
        EXPECT_EQ(game_flow().master_flags, r.word_after);
        if (!sent.empty()) {
            EXPECT_EQ(sent.back(), r.word_after);
        }
        close_all_tasks();
    }
}

// The intruder step: while an object of this cabinet's team (0) stands, the other team's
// markers and items of the intruder kinds on team 0's side (x < 0 here: nearer team 0's
// base) are revealed to every player for the reveal time; nothing once the object is
// destroyed. The markers and the field's sides are the real ones.
TEST_F(StgObjTest, IntrudersOnOurSideAreRevealedWhileOurObjectStands) {
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[3] = {bytes_of({0, 0, 0, 0}, {{0, 0}, {28, 1}, {32, 0}, {44, 0}}, 48)};  // team 0
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    ScopedImports<CoreImports> core(core_imports());
    core->own_team = [] { return 0; };
    // The field's items: of a side, at a point, of a kind and arms (kind 4 is shown only as
    // arms 561).
    FieldItems field;
    static ItemDef arms561 = *item_def_get(0), arms100 = *item_def_get(0);
    arms561.arms_id = 561;
    arms100.arms_id = 100;
    const struct {
        int team;
        Vec3 pos;
        int kind;
        const ItemDef* def;
        bool shown;
    } things[] = {
        {1, {-5, 0, 0}, 9, nullptr, true},   {1, {-5, 0, 0}, 4, &arms561, true}, {1, {-5, 0, 0}, 4, &arms100, false},
        {1, {-5, 0, 0}, 32, nullptr, true},  {1, {-5, 0, 0}, 5, nullptr, false}, {1, {5, 0, 0}, 13, nullptr, false},
        {0, {-5, 0, 0}, 13, nullptr, false},
    };
    std::vector<ItemWork*> placed;
    for (const auto& t : things) {
        ItemWork* it = field.lying(t.pos);
        ASSERT_NE(it, nullptr);
        it->kind = t.kind;
        it->target_bits = t.team == 0 ? 1u : 0u;
        if (t.def) it->def = t.def;
        placed.push_back(it);
    }
    ASSERT_NE(stgobj_task_create(), nullptr);
    // The bases of the two teams on either side of x = 0.
    std::vector<TestPoint> bases(2);
    bases[0].pos = {-100, 0, 0};
    bases[0].base_team = 1;
    bases[1].pos = {100, 0, 0};
    bases[1].base_team = 0;
    test_points_open(bases);
    ASSERT_EQ(point_nearer_base_team(ctpt_field_side_at({-5, 0, 0})), 0);
    TestMarkers markers;
    const struct {
        int team;
        Vec3 pos;
        bool shown;
    } rows[] = {
        {1, {-5, 0, 0}, true},     // the other team on our side
        {1, {5, 0, 0}, false},     // on its own side
        {0, {-5, 0, 0}, false},    // ours
        {1, {-5, -99, 0}, false},  // no ground below
        {-1, {-5, 0, 0}, false},   // nobody's
    };
    std::vector<MarkerDamageArea> places;
    for (const auto& r : rows) places.push_back({0, r.pos, 0, 0, -1});
    markers.set(places);
    std::vector<MarkerRef> made;
    for (size_t i = 0; i < std::size(rows); ++i) {
        MarkerRef m = nullptr;
        ASSERT_TRUE(marker_find(m, marker_key_of(int(i))) && m);
        m->team = rows[i].team;
        made.push_back(m);
    }
    StgObject& o = obj(0);
    ASSERT_EQ(o.team, 0);
    plant_state(o.owner_key, 100);
    stgobj_update(stgobj_work());
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->spotted_frames, rows[i].shown ? 60 : 0) << i;  // 1 s
    // The items shown to every player for the reveal time (1 s).
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i]->mark_time, things[i].shown ? 60.0f : 0.0f) << i;
    plant_of(o.owner_key).vital = 0;  // our object has fallen
    for (MarkerRef m : made) m->spotted_frames = 0;
    for (ItemWork* it : placed) it->mark_time = 0;
    stgobj_update(stgobj_work());
    for (MarkerRef m : made) EXPECT_EQ(m->spotted_frames, 0);
    for (ItemWork* it : placed) EXPECT_EQ(it->mark_time, 0.0f);
    test_points_close();
}

// A scene-event unit with a light effect id lights its node through a locator on it while
// the node shows; without a locator service no light starts.
TEST_F(StgObjTest, UnitLightEffectFollowsItsVisibleNode) {
    std::vector<std::vector<uint16_t>> index(1014, std::vector<uint16_t>(12, 0));
    index[5][0] = 1;
    LightEfcDef d{};
    d.fade_in = 4;
    d.fade_out = 4;
    for (int k = 0; k < 6; ++k) d.target[k] = 1;
    d.target[7] = 10;
    write_bytes("rom/light_efc.bin", light_efc_write(index, {LightEfcDef{}, d}));
    lights_task_init();
    light_efc_init();
    ASSERT_TRUE(light_efc_running());
    ASSERT_NE(stgobj_task_create(), nullptr);
    ScnevPlacement p;
    p.kind = 0;  // the effect-only event
    p.light_id = 5;
    p.instance = obj(0).oso_handle;
    p.node = 0;
    ASSERT_TRUE(scnev_add_unit(p));
    stgobj_update(stgobj_work());
    EXPECT_EQ(light_efc_active_count(), 0);  // no locator service
    static int located;
    {
        ScopedImports<StageImports> imp(stage_imports());
        imp->node_locator = [](uint32_t, int) {
            ++located;
            return int32_t(7);
        };
        for (int i = 0; i < 3; ++i) stgobj_update(stgobj_work());
    }
    EXPECT_EQ(light_efc_active_count(), 1);  // one light, kept by its handle frame after frame
    EXPECT_EQ(located, 3);
    light_efc_exit();
}

// ---- scene events from instances, the scene light, the spot's sound, a late master's vehicles ----

#include "field/field_imports.h"
#include "netform/forms.h"
#include "effect/efc_env.h"
#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"
#include "stage/scnev_internal.h"

namespace {

// A new instance adds one scene-event unit per attachment, at the attachment's node; a name
// that names no node, kind 26 and kinds outside the table add nothing, the list ends at its
// first invalid record (or at its bound when that record is missing), and the stage's exit
// takes every unit away.
TEST_F(StgObjTest, InstancesAddSceneEventUnitsAtTheirNodes) {
    ScopedImports<ModelImports> models(model_imports());
    model_imports().scene_event_add = scnev_add_unit;  // what start-up puts in
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_EQ(scnev_unit_count(0), 0);
    ASSERT_EQ(scnev_unit_count(9), 0);
    const OsoEventAttach list[] = {
        {1, "EVT", 9, 0, 0, 0, 0},      // random explosions at EVT01 (a prefix)
        {1, nullptr, 0, 2, 1, 0, 0},    // the effect-only event at the root
        {1, "NOPE", 0, 0, 0, 0, 0},     // no such node
        {1, "BODY", 26, 0, 0, 0, 0},    // no event
        {1, "BODY", 27, 0, 0, 0, 0},    // outside the table
        {1, "BODY", -1, 0, 0, 0, 0},    // outside the table
        {0, "BODY", 9, 0, 0, 0, 0},     // the end
        {1, "BODY", 9, 0, 0, 0, 0},     // past the end
    };
    OsoDesc d;
    d.id = 2u << 20 | 3u << 8;  // the rocket: BODY with EVT01 under it
    d.events = list;
    const OsoHandle h = oso_create_desc(d);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(scnev_unit_count(9), 1);
    ASSERT_EQ(scnev_unit_count(0), 1);
    const scnev::Unit* boom = scnev::event(9)->unit(0);
    EXPECT_EQ(boom->instance, h);
    EXPECT_EQ(boom->node, oso_find_node_exact(h, "EVT01"));
    EXPECT_GT(boom->node, 0);
    const scnev::Unit* plain = scnev::event(0)->unit(0);
    EXPECT_EQ(plain->node, 0);
    EXPECT_EQ(plain->variant, 2);
    EXPECT_EQ(plain->effect_flags, 1);
    for (int k = 0; k < SCNEV_KINDS; ++k) {
        if (k != 0 && k != 9) {
            EXPECT_EQ(scnev_unit_count(k), 0) << k;
        }
    }
    // An instance made without attachments adds nothing.
    d.events = nullptr;
    ASSERT_NE(oso_create_desc(d), 0u);
    EXPECT_EQ(scnev_unit_count(0), 1);
    // A list without its end record is read up to the bound.
    std::vector<OsoEventAttach> endless(OSO_EVENTS_MAX + 8, OsoEventAttach{1, nullptr, 0, 0, 0, 0, 0});
    d.events = endless.data();
    ASSERT_NE(oso_create_desc(d), 0u);
    EXPECT_EQ(scnev_unit_count(0), 1 + OSO_EVENTS_MAX);
    close_all_tasks();
    for (int k = 0; k < SCNEV_KINDS; ++k) EXPECT_EQ(scnev_unit_count(k), 0) << k;
}

// The task's init puts the scene light back to its default entry only while the state is
// active and nothing is pending; later frames never do.
TEST_F(StgObjTest, InitPutsAnIdleSceneLightBackToItsDefault) {
    static const SceneLightStateEntry storm{7};
    const struct {
        bool active;
        int pending;
        bool reset;
    } rows[] = {
        {true, 0, true}, {true, -1, true}, {true, 1, false}, {true, 3, false}, {false, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.active << " " << r.pending);
        SceneLightState& s = scene_light_state();
        s.active = r.active;
        s.pending = r.pending;
        s.current_word = 7;
        s.current = &storm;
        ASSERT_NE(stgobj_task_create(), nullptr);
        stgobj_update(stgobj_work());
        EXPECT_EQ(s.current_word, r.reset ? 0u : 7u);
        EXPECT_EQ(s.current == &scene_light_default_entry(), r.reset);
        close_all_tasks();
    }
    scene_light_state() = SceneLightState();
}

// With the rendering core's own scene light state: a stage starts from the default entry
// when the last change has taken effect, and keeps a change that is still pending.
TEST_F(StgObjTest, AStageStartsFromTheDefaultSceneLight) {
    static const SceneLightStateEntry storm{7};
    const struct {
        int frames;
        uint32_t word;
    } rows[] = {{0, 0}, {3, 0}};
    for (const auto& r : rows) {
        scene_light_init();
        scene_light_request(&storm, 0);
        scene_light_request(&storm, r.frames);
        ASSERT_EQ(scene_light_state().current_word, 7u);
        ASSERT_NE(stgobj_task_create(), nullptr);
        stgobj_update(stgobj_work());
        EXPECT_EQ(scene_light_state().current_word, r.frames > 0 ? 7u : 0u) << r.frames;
        EXPECT_EQ(scene_light_state().current == &scene_light_default_entry(), r.frames == 0) << r.frames;
        close_all_tasks();
    }
    scene_light_exit();
}

bool g_cutscene = false;

// The stage's own sounds and the field effects' sounds are heard while the stage-object set
// lives, and not during a cut-scene or once the set has closed.
TEST_F(StgObjTest, StageSoundsAreOnWhileTheSetLives) {
    EXPECT_FALSE(scnev_sound_gate());  // no set yet
    EXPECT_FALSE(efc_field_sounds_audible());
    ScopedImports<CoreImports> core(core_imports());
    core->cutscene_playing = [] { return g_cutscene; };
    ASSERT_NE(stgobj_task_create(), nullptr);
    for (bool cutscene : {false, true, false}) {
        g_cutscene = cutscene;
        EXPECT_EQ(scnev_sound_gate(), !cutscene);
        EXPECT_EQ(efc_field_sounds_audible(), !cutscene);
    }
    close_all_tasks();
    EXPECT_FALSE(efc_field_sounds_audible());
}

bool g_spot_muted = false;

// A spot keeps the sound it was handed at its place: silent while the stage-object sounds
// are off or muted, audible otherwise; a sound handed over later replaces (and releases)
// the first, and the task's exit releases the last.
TEST_F(StgObjTest, ASpotKeepsItsSoundAndReleasesIt) {
    snd_setup_core(true);
    std::vector<CueData> se(8);
    for (uint16_t i = 0; i < 8; ++i) {
        se[i].index = i;
        se[i].channels = 1;
        se[i].rate = 48000;
        se[i].pcm.assign(4800, 16384);
    }
    kit_sheet_set(1, std::move(se));
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> spot(28, 0);
    const float sp[3] = {10, 0, 10};
    const int32_t point = -1;
    std::memcpy(spot.data(), sp, 12);
    std::memcpy(spot.data() + 16, &point, 4);
    stages[1].lists[6] = {spot};  // list word 7
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    StageImports& l = stage_imports();
    l.muted = [] { return g_spot_muted; };
    ASSERT_NE(stgobj_task_create(), nullptr);
    SoundRequest* first = snd_se_play_at_held(0x10007, nullptr, 80.f, 1.f, 0.f);
    SoundRequest* loop = snd_se_play_at_held(0x10006, nullptr, 80.f, 1.f, 0.f);
    snd_flush_requests();
    ASSERT_TRUE(first && loop && first->player && loop->player);
    const int nodes = snd_nodes_in_use();
    EXPECT_FALSE(stgobj_spot_set_sound(1, first));  // no such spot: the caller keeps it
    ASSERT_TRUE(stgobj_spot_set_sound(0, first));
    ASSERT_TRUE(stgobj_spot_set_sound(0, loop));
    EXPECT_LT(snd_nodes_in_use(), nodes);  // the first was released
    const struct {
        bool sounds_on, muted, audible;
    } rows[] = {{false, false, false}, {true, false, true}, {true, true, false}, {true, false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.sounds_on << " " << r.muted);
        stgobj_work()->flags = r.sounds_on ? 4u : 0u;
        g_spot_muted = r.muted;
        stgobj_update(stgobj_work());
        ASSERT_NE(loop->player, nullptr);
        if (r.audible) {
            // Heard from the listener at the origin, 14 units from the spot: softer than full.
            EXPECT_GT(loop->player->volume, 0.5f);
            EXPECT_LT(loop->player->volume, 1.0f);
        } else {
            EXPECT_EQ(loop->player->volume, 0.0f);
        }
    }
    g_spot_muted = false;
    close_all_tasks();
    EXPECT_EQ(snd_nodes_in_use(), 0);
    snd_teardown_core();
    kit_sheet_clear(1);
}

struct ResendLog {
    static inline std::vector<std::pair<int32_t, float>> set_forms;  // key, life sent
};

// The stage's vehicles and a late master: a vehicle made before the master's announcement is
// sent again once, as it stands (its damaged life, not a new vehicle), when the announcement
// fires; a master that announces at creation sends each vehicle once; nothing is sent while
// the shared word does not allow it.
TEST_F(StgObjTest, ALateMasterSendsTheVehiclesMadeBeforeOnce) {
    std::vector<LayoutWStage> stages(2);
    std::vector<uint8_t> spawn(48, 0);
    const float pos[6] = {-70, 0, 70, 0, 0, 0};
    std::memcpy(spawn.data(), pos, 24);
    const int32_t kind = 2, link = -1;
    const float respawn = 2.0f;
    std::memcpy(spawn.data() + 24, &kind, 4);
    std::memcpy(spawn.data() + 40, &respawn, 4);
    std::memcpy(spawn.data() + 44, &link, 4);
    stages[1].lists[1] = {spawn};
    const std::vector<uint8_t> img = layout_write(stages);
    ASSERT_TRUE(layout_file_set(img.data(), img.size()));
    TestPlayers players;
    ScopedImports<FieldImports> fl(field_imports());
    fl->queue_form = [](AbstractNetForm& f, int) {
        if (f.kind() != NetForm_SetMachine::KIND) return;
        const auto& s = static_cast<const NetForm_SetMachine&>(f);
        ResendLog::set_forms.push_back({s.mcid, s.vital});
    };
    const struct {
        bool master_at_build;
        uint16_t word;
        int sent_at_build, sent_late;  // set forms after the first frame, and after becoming master
        bool late_life_is_current;
    } rows[] = {
        {false, 0x04, 0, 1, true},  // made quietly, sent once by the late master
        {true, 0x04, 1, 1, false},  // announced at creation; nothing again
        {true, 0x00, 0, 0, false},  // nothing may be announced yet
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.word);
        master_here(r.master_at_build);
        game_flow().master_flags = r.word;
        ResendLog::set_forms.clear();
        vehicle_types_reset();
        vehicle_table_install({});
        machine_open_task();
        vehicle_task_open();
        ASSERT_NE(stgobj_task_create(), nullptr);
        stgobj_update(stgobj_work());
        EXPECT_EQ(int(ResendLog::set_forms.size()), r.sent_at_build);
        const StgVehicleSpawn& s = stgobj_work()->vehicle_spawns.at(0);
        ASSERT_NE(s.vehicle_key, -1);
        MachineWork* m = machine_find_record(uint32_t(s.vehicle_key));
        ASSERT_NE(m, nullptr);
        m->life = m->life_max * 0.5f;  // damaged before the master changes
        const float damaged = m->life;
        master_here(true);
        for (int i = 0; i < 3; ++i) stgobj_update(stgobj_work());
        ASSERT_EQ(int(ResendLog::set_forms.size()), r.sent_late);
        if (r.late_life_is_current) {
            EXPECT_EQ(ResendLog::set_forms.back().first, s.vehicle_key);
            EXPECT_FLOAT_EQ(ResendLog::set_forms.back().second, damaged);
        }
        EXPECT_EQ(machine_find_record(uint32_t(s.vehicle_key)), m);
        EXPECT_FLOAT_EQ(m->life, damaged);  // the refresh leaves the vehicle as it is
        close_all_tasks();
    }
    vehicle_types_reset();
}

}  // namespace
