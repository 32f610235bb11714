// Robot controller: construction values, reset, the special-movement choice, the melee
// table, attack channels and the weapon queries of a weapon unit.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "motion_fixture.h"
#include "movectrl/robctrl.h"
#include "support/test_players.h"
#include "model/colworld.h"

namespace {

// A weapon unit of four empty slots, slot 0 current.
ArmsUnit empty_unit() {
    ArmsUnit u;
    u.slot_count = 4;
    for (ArmsSlot& s : u.slots) s.arms_id = 1011;
    return u;
}

class Controller : public MotionData {
protected:
    ArmsUnit unit = empty_unit();
    RobMotionModel model;
    std::unique_ptr<RobCtrl> c = std::make_unique<RobCtrl>();
    void SetUp() override {
        MotionData::SetUp();
        robctrl_construct(*c, nullptr, 5, &unit, nullptr);
        robmotion_setup_state(c->motion);
        c->model = &model;
    }
    void TearDown() override {
        robctrl_unregister_body(*c);
        MotionData::TearDown();
    }
};

TEST_F(Controller, ConstructionAndResetValues) {
    EXPECT_EQ(c->player_id, 5);
    EXPECT_EQ(c->ride_handle, -1);
    EXPECT_EQ(c->energy, 1.f);
    EXPECT_EQ(c->gait, 2);
    EXPECT_EQ(c->melee_hits[23][3].value, -1);
    EXPECT_EQ(c->params.special_mul[0], robparam_row(0).special_mul[0]);
    robctrl_reset_params(*c, 1);
    EXPECT_EQ(c->param_variant, 1);
    EXPECT_EQ(c->params.at(0x0F8), robparam_row(1).at(0x0F8));
    c->move_mode = 4;
    c->target_handle = 9;
    c->motion.upper_seq = 3;
    robctrl_reset(*c);
    EXPECT_EQ(c->param_variant, 0);  // the reset always returns to row 0
    EXPECT_EQ(c->model, nullptr);
    EXPECT_EQ(c->move_mode, 0);
    EXPECT_EQ(c->target_handle, -1);
    EXPECT_EQ(c->motion.upper_seq, 0u);
    EXPECT_EQ(c->turn_motion_length, 24.f);  // no turning motion in this data
}

TEST_F(Controller, MeleeTableAndMoveModes) {
    robctrl_record_melee_hit(24, 0, Vec3{1, 2, 3}, *c, 7);
    robctrl_record_melee_hit(-1, 0, Vec3{1, 2, 3}, *c, 7);
    robctrl_record_melee_hit(3, 4, Vec3{1, 2, 3}, *c, 7);
    for (const auto& row : c->melee_hits)
        for (const MeleeHit& h : row) EXPECT_EQ(h.recorded, 0);
    robctrl_record_melee_hit(23, 3, Vec3{1, 2, 3}, *c, 7);
    EXPECT_EQ(c->melee_hits[23][3].value, 7);
    robctrl_clear_melee_hits(*c);
    EXPECT_EQ(c->melee_hits[23][3].recorded, 0);
    // Entries at both ends of the table and twice in one place: the clear takes every one
    // back to its rest values, and a later frame's entries are cleared as well.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [t, ch] : {std::pair{0, 0}, {23, 0}, {12, 1}, {0, 3}, {12, 1}})
            robctrl_record_melee_hit(t, ch, Vec3{1, 2, 3}, *c, 5 + t + round);
        EXPECT_EQ(c->melee_hits[12][1].recorded, 1);
        EXPECT_EQ(c->melee_hits[12][1].value, 17 + round);
        robctrl_clear_melee_hits(*c);
        for (const auto& row : c->melee_hits)
            for (const MeleeHit& h : row) {
                EXPECT_EQ(h.recorded, 0);
                EXPECT_EQ(h.value, -1);
            }
    }

    robctrl_set_move_mode(*c, 3);
    robctrl_set_move_mode(*c, 3);
    EXPECT_EQ(c->prev_move_mode, 0);  // the same mode twice keeps the older previous one
    robctrl_set_move_mode(*c, 5);
    EXPECT_EQ(c->prev_move_mode, 3);
}

TEST_F(Controller, WeaponQueriesReadTheUnitsSlots) {
    struct Case {
        int slot3, current_arms, count;
        bool glide, a218, a558;
    };
    const Case cases[] = {
        {789, 1, 4, true, true, false},   {1, 217, 3, true, false, false}, {1, 558, 3, false, false, true},
        {797, 1, 4, true, false, false},  {1, 1, 4, false, false, false},
    };
    for (const Case& k : cases) {
        unit = empty_unit();
        unit.slot_count = k.count;
        unit.slots[3 < k.count ? 3 : 0].arms_id = k.slot3;
        unit.current_slot = 1;
        unit.slots[1].arms_id = k.current_arms;
        EXPECT_EQ(robctrl_holds_glide_weapon(*c), k.glide) << k.slot3 << "/" << k.current_arms;
        EXPECT_EQ(robctrl_holds_arms_218_789(*c), k.a218) << k.slot3;
        EXPECT_EQ(robctrl_holds_arms_558(*c), k.a558) << k.current_arms;
    }
}

TEST_F(Controller, SpecialMovementChoice) {
    // Glide weapon in slot 3, lower class 5, upper action type 7.
    SeqmotDesc d = motion_desc();
    d.info[40] = {0, 5, 1, 0};
    d.info[41] = {0, 0, 0, 7};
    d.info[42] = {0, 0, 0, 14};
    const std::vector<uint8_t> file = seqmot_write(d);
    SeqmotData data;
    std::string err;
    ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err));
    seqmot_install(std::move(data));
    unit.slots[3].arms_id = 217;
    c->motion.lower_seq = 40;
    c->motion.upper_seq = 41;
    c->ground_point = Vec3{1, 0, 2};
    c->special = &c->stamp;
    robctrl_select_special(*c);
    EXPECT_EQ(c->special, &c->stamp);  // no upper request: the previous choice stays
    c->motion.upper_perm = 4;
    c->special_arg = 0x55;
    robctrl_select_special(*c);
    EXPECT_EQ(c->special, &c->glide_attack3);  // posture 1
    EXPECT_EQ(c->glide_attack3.begin_flags, 0x55u);
    EXPECT_EQ(c->glide_attack3.target.z, 2.f);  // the handle -1 is no handle
    EXPECT_EQ(c->target_handle, -1);
    c->motion.upper_seq = 42;
    robctrl_select_special(*c);
    EXPECT_EQ(c->special, &c->stamp);
    EXPECT_EQ(c->stamp.begin_flags, 0u);
    c->model = nullptr;
    robctrl_select_special(*c);
    EXPECT_EQ(c->special, nullptr);
}

TEST_F(Controller, AttackChannelsAndBody) {
    AttackChannel ch[4];
    EXPECT_FALSE(robctrl_get_attack_channels(ch, *c));
    EXPECT_EQ(ch[0].hit_kind, -1);
    c->motion.state |= RM_CHANNELS | (1u << 31);
    c->motion.state2 |= 1u | (1u << 2);
    c->motion.channel_kind[0] = 7;
    c->motion.channel_kind[1] = 3;
    EXPECT_TRUE(robctrl_get_attack_channels(ch, *c));
    EXPECT_EQ(ch[0].hit_kind, 12);
    EXPECT_TRUE(ch[0].active);
    EXPECT_EQ(ch[1].hit_kind, 2);
    EXPECT_FALSE(ch[1].active);
    EXPECT_EQ(ch[2].hit_kind, -1);

    robctrl_register_body(*c);
    EXPECT_EQ(c->body_registered, 0);  // no collision world: nothing to register in
    ColWorld world;
    colworld_attach(&world);
    robctrl_register_body(*c);
    ASSERT_NE(c->body, nullptr);
    ColBody* first = c->body;
    robctrl_register_body(*c);  // once only
    EXPECT_EQ(c->body, first);
    robctrl_reset(*c);  // takes the body out instead of losing it
    EXPECT_EQ(c->body, nullptr);
    EXPECT_EQ(c->body_registered, 0);
    colworld_attach(nullptr);
}

}  // namespace

namespace {

TEST_F(Controller, EffectiveParametersFromTheAssemblyAndCarriedLoad) {
    RobCtrlAssembly a;
    a.move.capacity = 1000.f;
    a.move.load = 1000.f;
    a.move.overload_penalty = 1.f;
    c->assembly = &a;
    c->ctl_flags = 0x8;  // carrying
    robctrl_update_effective_params(*c, 2000.f);  // ratio 0.5: speeds halved
    EXPECT_FLOAT_EQ(c->params.at(0x038), 0.5f);
    c->ctl_flags = 0;  // the load counts only while carrying
    robctrl_update_effective_params(*c, 2000.f);
    EXPECT_FLOAT_EQ(c->params.at(0x038), 1.f);
    robctrl_scale_params(*c, 1.5f, 1.f, 1.f, 0.f);
    EXPECT_FLOAT_EQ(c->motion.motion_rate, 1.5f);
    EXPECT_FLOAT_EQ(c->params.at(0x038), 1.5f);
}

}  // namespace

namespace {

// Player 5, the controller's owner, stands at (1, 2, 3) with every slot usable; a slot the
// player does not have (4 and up, or no owner record) falls back to slot 0.
TEST_F(Controller, SlotRequestsAndAttachPointsAskThePlayer) {
    TestPlayers records;
    records.records[5].pos = Vec3{1, 2, 3};
    const int cases[][2] = {{-1, 255}, {0, 0}, {2, 2}, {3, 3}, {4, 0}};
    for (const auto& k : cases) {
        robmotion_request_slot(c->motion, k[0]);
        EXPECT_EQ(c->motion.req_slot, k[1]) << k[0];
    }
    robmotion_request_slot2(c->motion, 1);
    EXPECT_EQ(c->motion.req_slot2, 1);
    robmotion_reset(c->motion);
    robmotion_request_slot(c->motion, 2);
    EXPECT_EQ(c->motion.req_slot, 2);  // the owner survives the reset
    const int owner = c->motion.owner_player;
    c->motion.owner_player = 30;  // no record
    robmotion_request_slot(c->motion, 2);
    EXPECT_EQ(c->motion.req_slot, 0);
    c->motion.owner_player = owner;
    Mat4 m;
    EXPECT_TRUE(robmotion_attach_raised(5, 0, m));
    EXPECT_EQ(m.m[7], 3.f);
    EXPECT_TRUE(robmotion_attach_bone2(5, 0, m));  // no bone: raised by 2
    EXPECT_EQ(m.m[7], 4.f);
    EXPECT_EQ(m.m[3], 1.f);
}

}  // namespace
