// Sensors, recon items, support items and bits: their timings by table on a demo item table
// with arms parameters of our own, the owner's-cabinet rules and what reaches the player data.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "field_fixture.h"
#include "field/field_services_adapters.h"
#include "core/frametiming.h"
#include "objective/plant.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj.h"
#include "model/model_imports.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "player/player_work.h"
#include "support/scoped_imports.h"

namespace {

// What an ammunition pack gives: a robot's arms unit with an empty first magazine.
struct EmptyGun {
    ArmsUnit unit{};
    EmptyGun() {
        unit.slot_count = 2;
        for (ArmsSlot& s : unit.slots) s.mag_size = 10, s.rounds = 0, s.mags = 0, s.mags_max = 3;
    }
    bool given() const { return unit.slots[0].rounds == 10; }
};

class ItemSupport : public ItemFixture {
protected:
    void SetUp() override {
        ItemFixture::SetUp();
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = players.records[size_t(i)];
            w.flags2 |= pflag2::IN_HITS;
            w.state = 5;  // in the battle
            w.pos = {i == 0 ? 0.0f : 1000.0f + float(i) * 50.0f, 0, 0};
        }
    }
    void TearDown() override {
        ItemFixture::TearDown();
        arms_table_clear();
    }

    // Installs arms parameters (and the record float at byte 100) for one arms id.
    static void arms_params(int arms, std::initializer_list<std::pair<int, float>> params, float at100 = 0) {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        ArmsRecord& r = img.records[size_t(arms)];
        for (auto [n, v] : params) r.params[n] = v;
        arms_record_encode(r, r.raw);
        std::memcpy(r.raw + 100, &at100, 4);
        arms_table_install(img);
    }
    static int def_of_kind(int kind, int arms = -1) {
        for (int i = 0; i < ITEM_DEF_COUNT; ++i)
            if (const ItemDef* d = item_def_get(i); d && d->kind == kind && (arms < 0 || d->arms_id == arms)) return i;
        return -1;
    }
    static uint32_t place(int owner, int def, Vec3 pos = {0, 1, 0}) { return item_place(request(owner, def, pos)); }
    // An arms id of a repair group that reads its first value (10; the others 11..15).
    static void repair_arms(int arms) {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        ArmsRecord& r = img.records[size_t(arms)];
        r.group = 31;
        for (int n = 0; n < 6; ++n) r.params[n] = 10.0f + float(n);
        arms_record_encode(r, r.raw);
        arms_table_install(img);
    }
    // A stage object's plant of team 0 at half its life (50 of 100); the plant task opens
    // with the first.
    static int32_t half_worn_plant(int serial) {
        if (!plant_task_live()) plant_task_open();
        const int32_t key = plant_set(7, serial, 0, 100.0f, false);
        if (PlantRecord* p = plant_find(key)) p->vital = 50;
        return key;
    }
    // Places the item straight into its working state.
    static ItemWork* working(uint32_t key) {
        ItemWork* it = item_get(key);
        if (it && it->state < 2) it->state = 2;
        return it;
    }
};

// A repair box of this cabinet's pilot, once armed, repairs the stage object it lies at:
// the stage objects' repair poll reads the field's repair items in play, repairs the plant
// with the box's arms value of its group, and tells the box it was used. A box of the other
// side, or one not yet armed, repairs nothing. (Before, the stage objects saw no repair items.)
TEST_F(ItemSupport, ARepairBoxRepairsTheStageObjectItLiesAt) {
    const int def = def_of_kind(21);
    ASSERT_GE(def, 0);
    repair_arms(item_def_get(def)->arms_id);
    const int32_t key = half_worn_plant(1);
    PlantRecord* plant = plant_find(key);
    ASSERT_NE(plant, nullptr);
    const Vec3 at{5, 0, 5};
    ItemWork* own = working(place(0, def, at));   // this cabinet's pilot, team 0
    ItemWork* other = working(place(1, def, at)); // team 1
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    own->pos = other->pos = at;
    StgObject o;
    o.owner_key = key;
    o.team = 0;
    o.pos = at;
    // Not armed yet: nothing.
    own->age = other->age = 0;
    stgobj_poll_repair(o);
    EXPECT_EQ(plant->repairer, -1);
    EXPECT_EQ(plant->repair_amount, 0.0f);
    own->age = other->age = item_def_get(def)->arm_delay * 60.0f + 1;
    const int before = own->activate_req;
    stgobj_poll_repair(o);
    EXPECT_EQ(plant->repairer, 0);  // the pilot's box, not the other team's
    // The box's strength (10), the frame's share of it.
    EXPECT_FLOAT_EQ(plant->repair_amount, 10.0f * frame_time_factor() * 700.0f / nominal_fps);
    EXPECT_EQ(own->activate_req, before + 1) << "the box is told it was used";
    EXPECT_EQ(other->activate_req, 0);
    // A plant at its full life, or a locked one (its damage blocked), takes no repair, and
    // the box is kept.
    for (const auto& [life, locked] : {std::pair{100.0f, 0}, std::pair{50.0f, 1}}) {
        plant->vital = life;
        plant->damage_block = locked;
        plant->repair_amount = 0;
        stgobj_poll_repair(o);
        EXPECT_EQ(plant->repair_amount, 0.0f) << life << " " << locked;
        EXPECT_EQ(own->activate_req, before + 1) << life << " " << locked;
    }
    plant->damage_block = 0;
    // The list is bounded by what the caller can hold, and a use beyond it names nothing.
    StgRepairItem one[1];
    EXPECT_EQ(field_stage_repair_items(one, 1), 1);
    field_stage_repair_item_used(1);
    field_stage_repair_item_used(-1);
    EXPECT_EQ(own->activate_req, before + 1);
    EXPECT_EQ(field_stage_repair_items(nullptr, 8), 0);
}

// A repair aimed at a stage object (kind 23) mends the object it names, wherever it lies,
// and no other.
TEST_F(ItemSupport, AnAimedRepairMendsTheObjectItNames) {
    const int def = def_of_kind(23);
    ASSERT_GE(def, 0);
    repair_arms(item_def_get(def)->arms_id);
    const int32_t named = half_worn_plant(1), other = half_worn_plant(2);
    ItemWork* shot = working(place(0, def, {40, 0, 40}));
    ASSERT_NE(shot, nullptr);
    shot->attach = uint32_t(named);
    for (const int32_t key : {named, other}) {
        StgObject o;
        o.owner_key = key;
        o.team = 0;
        stgobj_poll_repair(o);
        EXPECT_EQ(plant_find(key)->repairer, key == named ? 0 : -1) << key;
    }
}

TEST_F(ItemSupport, DirectionalSensorSweepsHoldsRestsAndRepeats) {
    const int def = def_of_kind(34);
    ASSERT_GE(def, 0);
    arms_params(item_def_get(def)->arms_id, {{2, 60}, {3, 20}, {5, 2}, {6, 1}});
    const uint32_t key = place(0, def);
    ItemWork* it = working(key);
    ASSERT_NE(it, nullptr);
    std::vector<float> range;
    for (int f = 0; f < 60 * 7 + 2 && (it = item_get(key)); ++f) {
        frame();
        range.push_back(it->kind_data[0]);
    }
    ASSERT_GE(range.size(), size_t(60 * 7));
    // Grows 20 a second to 60 (3 s), holds 2 s, rests 1 s at 0, then grows again.
    EXPECT_NEAR(range[30], 10.0f, 0.7f);
    EXPECT_FLOAT_EQ(range[185], 60.0f);
    EXPECT_FLOAT_EQ(range[295], 60.0f);
    EXPECT_FLOAT_EQ(range[330], 0.0f);
    EXPECT_GT(range[400], 0.0f);
    EXPECT_LT(range[400], 60.0f);
}

TEST_F(ItemSupport, ReconDroneClimbsCruisesAndEndsAtItsRange) {
    const int def = def_of_kind(9);
    ASSERT_GE(def, 0);
    arms_params(item_def_get(def)->arms_id, {});  // cruise speed 0: the default, range 0: 400
    const uint32_t key = place(0, def);
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    ASSERT_EQ(it->state, 3);
    const float y0 = it->pos.y;
    Vec3 cruise_start{};
    int frames = 0, cruise_frame = -1;
    float speed_after_3s = 0;
    while ((it = item_get(key)) && frames < 20000) {
        frame();
        ++frames;
        if (!(it = item_get(key))) break;
        if (cruise_frame < 0 && it->phase == 2) {
            cruise_frame = frames;
            EXPECT_NEAR(it->pos.y - y0, 130.0f, 1.0f);
        }
        if (cruise_frame >= 0 && frames == cruise_frame + 1) cruise_start = it->pos;
        if (frames == 181) speed_after_3s = it->speed;
        ASSERT_TRUE(std::isfinite(it->pos.x) && std::isfinite(it->pos.z));
        if (it->phase == 2) {
            const float dx = it->pos.x - cruise_start.x, dz = it->pos.z - cruise_start.z;
            EXPECT_LE(std::sqrt(dx * dx + dz * dz), 401.0f);
        }
    }
    EXPECT_EQ(item_get(key), nullptr) << "still flying after " << frames;
    EXPECT_NEAR(speed_after_3s, 36.11111f, 1e-3f);
    EXPECT_GT(cruise_frame, 0);
}

TEST_F(ItemSupport, SearchDeviceEndsOnItsOwnersCabinetWhenTakenOff) {
    const int def = def_of_kind(14);
    ASSERT_GE(def, 0);
    arms_params(item_def_get(def)->arms_id, {{1, 10}, {2, 40}, {3, 30}});
    players.records[0].flags2 |= pflag2::DEVICE_WORN;
    const uint32_t key = place(0, def);
    frame(30);
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    EXPECT_GT(it->kind_data[0], 10.0f);  // the range grows while worn
    frame(60);
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_FLOAT_EQ(item_get(key)->kind_data[0], 40.0f);
    players.records[0].flags2 &= ~pflag2::DEVICE_WORN;
    frame();
    EXPECT_EQ(item_get(key), nullptr);
    EXPECT_EQ(cue_count(66300), 1);
}

TEST_F(ItemSupport, IlluminationShellHangsAsIfAtLeastOnePointSeven) {
    const int def = def_of_kind(19);
    ASSERT_GE(def, 0);
    arms_params(item_def_get(def)->arms_id, {{3, 1}, {4, 1.0f}, {5, 1}});
    const uint32_t key = place(0, def);
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    int rise_end = -1, hang_end = -1;
    for (int f = 1; f < 400 && (it = item_get(key)); ++f) {
        const int before = it->phase;
        frame();
        if (!(it = item_get(key))) break;
        if (before == 1 && it->phase == 2) rise_end = f;
        if (before == 2 && it->phase == 3) hang_end = f;
    }
    ASSERT_GT(rise_end, 0);
    // (1.7 - 1.2) x 60 frames between the top of the rise and the opening.
    EXPECT_EQ(hang_end - rise_end, 30);
}

TEST_F(ItemSupport, ShieldOpensOverEighteenFramesAndClosesOverFifteen) {
    const int def = def_of_kind(13, 140);
    ASSERT_GE(def, 0);
    arms_params(140, {{1, 5}});
    players.records[0].flags2 |= pflag2::SHIELD_HELD;
    const uint32_t key = place(0, def);
    ItemWork* it = working(key);
    ASSERT_NE(it, nullptr);
    int open_at = -1;
    for (int f = 1; f < 40; ++f) {
        frame();
        it = item_get(key);
        ASSERT_NE(it, nullptr);
        if (open_at < 0 && it->phase == 2) open_at = f;
    }
    EXPECT_EQ(open_at, 19);  // the build frame, then 18 frames of opening
    players.records[0].flags2 &= ~pflag2::SHIELD_HELD;
    int gone_at = -1;
    for (int f = 1; f < 40 && gone_at < 0; ++f) {
        frame();
        if (!item_get(key)) gone_at = f;
    }
    EXPECT_EQ(gone_at, 16);  // lowered at once, 15 frames of closing
}

TEST_F(ItemSupport, ShieldOfAnotherCabinetLowersOnlyOnAReceivedState) {
    const int def = def_of_kind(13, 140);
    arms_params(140, {{1, 5}});
    const uint32_t key = place(3, def);  // player 3 is simulated elsewhere
    ItemWork* it = working(key);
    ASSERT_NE(it, nullptr);
    frame(40);
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_EQ(item_get(key)->phase, 2);  // its owner holds no shield bit here: it stays up
    item_get(key)->state = 4;
    frame(20);
    EXPECT_EQ(item_get(key), nullptr);
}

TEST_F(ItemSupport, LargeBarrierCountsFriendDefenceOnlyWhileUpAndFriendsInside) {
    const int def = def_of_kind(13, 703);
    ASSERT_GE(def, 0);
    arms_params(703, {{1, 20}, {2, 100}});
    const uint32_t key = place(0, def);
    ItemWork* it = working(key);
    ASSERT_NE(it, nullptr);
    TestScores scores;
    // One unit of defence per frame with friends inside, in the owner's record.
    const float step = float(score_weight(103));
    const auto units = [&] { return float(TestScores::of(0).friend_defences) * step + TestScores::of(0).friend_defence_acc; };
    frame(30);
    EXPECT_FLOAT_EQ(units(), 0.0f);  // nobody inside
    players.records[2].pos = {5, 0, 0};  // a friend inside
    players.records[1].pos = {3, 0, 0};  // and a foe
    frame(10);
    EXPECT_FLOAT_EQ(units(), 10.0f);
    item_get(key)->flags |= IF_BROKEN_BARRIER;
    frame(30);
    EXPECT_FLOAT_EQ(units(), 10.0f);
}

TEST_F(ItemSupport, AmmoPackReachesItsTakerThirtyFramesAfterBeingTaken) {
    const int def = def_of_kind(0);
    ASSERT_GE(def, 0);
    const uint32_t key = place(0, def, {0, 0, 0});
    ItemWork* it = working(key);
    ASSERT_NE(it, nullptr);
    frame(2);
    EmptyGun gun, other;
    players.records[2].pos = {10, 0, 0};
    players.records[2].flags |= pflag::HERE;
    players.records[2].arms_unit = &gun.unit;
    players.records[0].arms_unit = &other.unit;
    it = item_get(key);
    it->flags |= IF_TRIGGERED;
    it->aim_target = 2;
    frame();  // taken
    int given_at = -1;
    for (int f = 1; f < 60 && given_at < 0; ++f) {
        frame();
        if (gun.given()) given_at = f;
    }
    EXPECT_EQ(given_at, 30);
    EXPECT_FALSE(other.given());  // the taker's, not the owner's
    EXPECT_EQ(item_get(key), nullptr);
}

TEST_F(ItemSupport, AmmoPackWhoseTakerLeavesGivesNothing) {
    const uint32_t key = place(0, def_of_kind(0), {0, 0, 0});
    ItemWork* it = working(key);
    ASSERT_NE(it, nullptr);
    frame(2);
    EmptyGun gun;
    players.records[2].flags |= pflag::HERE;
    players.records[2].arms_unit = &gun.unit;
    it = item_get(key);
    it->flags |= IF_TRIGGERED;
    it->aim_target = 2;
    frame(5);
    players.records[2].flags2 &= ~pflag2::IN_HITS;
    frame(60);
    EXPECT_FALSE(gun.given());
    EXPECT_EQ(item_get(key), nullptr);
}

TEST_F(ItemSupport, RepairArrowWhoseTargetVanishesEndsWithoutSticking) {
    const int def = def_of_kind(23);
    ASSERT_GE(def, 0);
    ItemPlaceRequest r = request(0, def, {0, 1, 0}, {1, 0, 0});
    r.handle = 2;  // player 2
    players.records[2].pos = {20, 0, 0};
    const uint32_t key = item_place(r);
    ASSERT_NE(item_get(key), nullptr);
    frame(3);
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_EQ(item_get(key)->phase, 1);
    players.records[2].flags &= ~pflag::ENTERED;  // no longer in the battle
    frame();
    EXPECT_EQ(item_get(key), nullptr);
}

TEST_F(ItemSupport, BitsWithoutALauncherEndAtOnceAndFourSlotsAttackFromFourPoints) {
    const int def = def_of_kind(16);
    ASSERT_GE(def, 0);
    const uint32_t key = place(0, def);
    ASSERT_NE(key, ITEM_KEY_NONE);
    frame();
    EXPECT_EQ(item_get(key), nullptr);  // the owner's robot has no launcher
    ItemWork probe;
    probe.def = item_def_get(def);
    probe.aim_target = 2;  // a player at (1100, 0, 0)
    Vec3 seen[4];
    for (int s = 0; s < 4; ++s) {
        seen[s] = bit_attack_point(probe, s, false);
        EXPECT_NEAR(seen[s].y, 4.5f, 1e-5f);
        for (int o = 0; o < s; ++o)
            EXPECT_GT(std::fabs(seen[s].x - seen[o].x) + std::fabs(seen[s].z - seen[o].z), 1.0f) << s << " " << o;
    }
    const Vec3 out_of_range = bit_attack_point(probe, 7, false);
    EXPECT_FLOAT_EQ(out_of_range.x, seen[0].x);
    EXPECT_FLOAT_EQ(out_of_range.z, seen[0].z);
    const Vec3 fastened = bit_attack_point(probe, 0, true);
    EXPECT_NEAR(fastened.y, 4.5f * 0.2f - 1.0f, 1e-5f);
}

// The repair field's owner shows an effect on the field's part action while the field
// stands; when the field goes the effect is taken off that action's effect node.
TEST_F(ItemSupport, RepairFieldTakesItsOwnersPartActionEffectOffWhenItEnds) {
    const int def = def_of_kind(21);
    ASSERT_GE(def, 0);
    const int arms = item_def_get(def)->arms_id;
    static const int kActions[][2] = {{417, 399}, {418, 400}, {629, 500}, {731, 610},
                                      {801, 677}, {854, 714}, {864, 724}};
    int row = 398;
    for (const auto& a : kActions)
        if (a[0] == arms) row = a[1];
    // A part-action object whose effect node (index slot 17) is node 2.
    OsoWriteNode root;
    root.name = "ROOT";
    root.children.emplace_back();
    root.children.back().name = "S17";
    OsoWriteEntry e{0, {root}, {"setup0"}, {{{0, 0, 1}}}};
    e.index_table.assign(64, 0);
    e.index_table[17] = 2;
    OsoWriteDesc d;
    d.name = "FIELD_ACTION";
    d.entries.push_back(e);
    const std::vector<uint8_t> img = oso_file_write({d});
    ASSERT_TRUE(oso_install_file(4, img.data(), img.size()));
    static int bound, detached, fake_effect;
    bound = detached = 0;
    ScopedImports<ModelImports> imp(model_imports());
    imp->oso_effect_spawn = [](uint32_t, int, const float*, int) -> void* { return ++bound, &fake_effect; };
    imp->oso_effect_detach = [](void*) { ++detached; };
    imp->effect_row_word = [](int id, int word) { return int32_t(id * 10 + word); };
    oso_pool_init();
    ASSERT_TRUE(rob_act_pool_init());
    motion_bodies_init();
    const OsoObjectId ids[6] = {4u << 20, 0, 4u << 20, 0, 0, 0}, none[6] = {};
    rob_props_set_objects(row, ids);
    RobModel* m = rob_model_create();
    ASSERT_NE(m, nullptr);
    rob_model_set_kind(m, 2);
    const RobActHandle act = rob_model_push_part(m, row, -1);
    ASSERT_NE(act, 0u);
    players.robot[0] = m;
    players.records[0].flags2 |= pflag2::REPAIR_FIELD;  // the owner keeps the field up
    rob_act_effect_switch(act, true);
    ASSERT_EQ(bound, 1);
    const uint32_t key = place(0, def);
    ASSERT_NE(working(key), nullptr);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) frame(), oso_task_update();  // the field model's motions run
    };
    frames(30);
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_EQ(item_get(key)->phase, 2);
    EXPECT_EQ(detached, 0) << "the effect went while the field stands";
    players.records[0].flags2 &= ~pflag2::REPAIR_FIELD;
    frames(30);
    EXPECT_EQ(item_get(key), nullptr);
    EXPECT_EQ(detached, 1);
    players.robot[0] = nullptr;
    rob_model_destroy(m);
    rob_props_set_objects(row, none);
    motion_bodies_free_all();
    rob_act_pool_free();
    oso_pool_exit();
}

}  // namespace
