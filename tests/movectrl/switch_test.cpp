// The animated weapon switch: the stages run in step with the switch action's events,
// leaving the action completes the switch at once, and the switch rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "arms/arms.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "motion_fixture.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"

namespace {

// The two weapon units of the links (unit 0 holds link 0's slot 0, unit 1 link 1's slot 1),
// each slot shown by a real part action on one robot model.
ArmsUnit g_units[2];

class Switch : public ::testing::Test {
protected:
    RobMotion m;
    RobModel* robot = nullptr;
    void SetUp() override {
        SeqmotDesc d = motion_desc();
        d.info[9] = {0, 0, 0, 4};    // the switch action
        d.info[10] = {0, 0, 0, 8};  // an action that is not plain
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        ASSERT_TRUE(rob_act_pool_init());
        motion_bodies_init();
        robot = rob_model_create();
        ASSERT_NE(robot, nullptr);
        robmotion_construct(m, nullptr, nullptr);
        robmotion_setup_state(m);
        for (int l = 0; l < 2; ++l) {
            g_units[l] = ArmsUnit{};
            g_units[l].slot_count = 2;
            g_units[l].in_use = 1;
            g_units[l].current = &g_units[l].slots[0];
            for (int s = 0; s < 2; ++s) {
                g_units[l].slots[s].model = rob_act_create(3, robot, -1);
                ASSERT_NE(rob_act_get(g_units[l].slots[s].model), nullptr);
            }
            m.links[l].unit = &g_units[l];
            m.links[l].slot = l;
        }
        // Link 0's weapon is in the hands: held and set up.
        rob_act_update_motion(g_units[0].slots[0].model, true, 0.f);
        rob_act_setup(g_units[0].slots[0].model, true, 0.f);
        m.cur_link = m.active_link = 0;
    }
    void TearDown() override {
        for (ArmsUnit& u : g_units) u = ArmsUnit{};
        rob_model_destroy(robot);
        rob_act_pool_free();
        motion_bodies_free_all();
        seqmot_unload();
    }
    // The part flags of a unit's slot: 0x400 held, 0x800 set up.
    static uint32_t shown(int unit, int slot) {
        const RobPartAction* a = rob_act_get(g_units[unit].slots[slot].model);
        return a ? a->flags & (RA_HELD | RA_SETUP) : 0xFFFFFFFFu;
    }
};

TEST_F(Switch, StagesFollowTheSwitchActionsEvents) {
    m.req_slot = 1;
    m.upper_seq = 9;
    m.state = RM_UPPER_CHANGED;
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.next_link, 1);
    EXPECT_EQ(m.switch_reason, 1);
    EXPECT_EQ(m.switch_stage, 1);  // holster started
    EXPECT_EQ(shown(0, 0), uint32_t(RA_SETUP));  // put away, still set up
    EXPECT_TRUE(m.switch_events & 2u);
    m.state = 0;
    m.motion_events = 1u << 8;  // holstered
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.switch_stage, 2);
    EXPECT_EQ(shown(0, 0), 0u);
    m.motion_events = 0;
    m.upper_phase = 1;
    m.state = RM_UPPER_PHASE;  // the draw begins
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.switch_stage, 3);
    EXPECT_EQ(m.active_link, 1);
    EXPECT_EQ(shown(1, 1), uint32_t(RA_SETUP));
    m.state = 0;
    m.motion_events = 1u << 7;  // drawn
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.switch_stage, 4);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_EQ(g_units[1].current_slot, 1);
    EXPECT_EQ(shown(1, 1), uint32_t(RA_HELD | RA_SETUP));
    // The action ends: the switch is settled.
    m.motion_events = 0;
    m.upper_seq = 1;
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_EQ(m.next_link, -1);
    EXPECT_EQ(m.req_slot, 255);
    EXPECT_EQ(m.switch_stage, 255);
}

TEST_F(Switch, LeavingTheActionEarlyCompletesTheSwitch) {
    m.req_slot = 1;
    m.upper_seq = 9;
    m.state = RM_UPPER_CHANGED;
    robmotion_update_weapon_switch(m, 0, 1.f);
    ASSERT_EQ(m.switch_stage, 1);
    m.state = 0;
    m.upper_seq = 1;
    robmotion_update_weapon_switch(m, 0, 1.f);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_EQ(shown(0, 0) & RA_SETUP, 0u);
    EXPECT_TRUE(shown(1, 1) & RA_SETUP);
    EXPECT_EQ(g_units[1].current_slot, 1);
    EXPECT_EQ(m.switch_stage, 255);
}

TEST_F(Switch, InstantSwitchInModeTwoWithoutAction) {
    m.req_slot = 1;
    m.upper_seq = 1;
    robmotion_update_weapon_switch(m, 2, 1.f);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_TRUE(shown(1, 1) & RA_HELD);
}

TEST(SwitchRules, KindsAndMotions) {
    EXPECT_FALSE(arms_type_has_switch_motion(-1));
    EXPECT_FALSE(arms_type_has_switch_motion(26));
    EXPECT_TRUE(arms_type_has_switch_motion(0));
    RobMotion m;
    EXPECT_FALSE(robmotion_switch_value_differs(5, m));  // no type requested
    int code = -1;
    m.link4_state = 1;
    EXPECT_EQ(robmotion_pick_switch_target(m, &code), 4);
    EXPECT_EQ(code, 2);
    m.link4_state = 0;
    m.link6_state = 1;
    m.link7_state = 1;
    m.motion_flags = 1u << 10;
    EXPECT_EQ(robmotion_pick_switch_target(m, &code), 6);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(m.link7_state, 0);  // a running carried-item switch is dropped
    EXPECT_EQ(m.motion_flags & (1u << 10), 0u);
    m.link6_state = 0;
    EXPECT_EQ(robmotion_pick_switch_target(m, &code), -1);
    EXPECT_EQ(code, 0);
}

// The controller's display bits reach the part models of its links' units: an action that
// is not plain hides the weapon in the hands alone; standing shows every slot.
// The motions' hold kind is where the active link's part rests off the hands (the props
// row's second attachment pair, its first slot), 31 without a part or a resting slot.
TEST_F(Switch, HoldKindIsWhereTheActiveLinksPartRests) {
    const struct {
        int props, want;
    } cases[] = {{3, 26}, {55, 9}, {1, 31}, {0, 31}};
    m.active_link = 1;  // link 1 names unit 1's slot 1
    RobActHandle& part = g_units[1].slots[1].model;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props);
        rob_act_destroy(part);
        part = c.props ? rob_act_create(c.props, robot, -1) : 0;
        if (c.props) {
            ASSERT_NE(rob_act_get(part), nullptr);
        }
        EXPECT_EQ(robmotion_hold_kind(&g_units[1], 1), c.want);
        EXPECT_EQ(robmotion_hold_kind(m), c.want);
    }
    part = rob_act_create(3, robot, -1);
    for (int slot : {-1, 2, 7}) EXPECT_EQ(robmotion_hold_kind(&g_units[1], slot), 31) << slot;
    EXPECT_EQ(robmotion_hold_kind(nullptr, 1), 31);
    m.links[1].unit = nullptr;
    EXPECT_EQ(robmotion_hold_kind(m), 31);
    m.links[1].unit = &g_units[1];
    m.links[1].slot = -1;  // the unit's current slot (0, row 3)
    EXPECT_EQ(robmotion_hold_kind(m), 26);
}

TEST_F(Switch, DisplayBitsReachThePartModelsOfTheLinks) {
    auto owned = std::make_unique<RobCtrl>();
    RobCtrl* c = owned.get();
    robctrl_construct(*c, nullptr, 0, &g_units[0], nullptr);
    RobMotionModel model;
    ASSERT_TRUE(robctrl_attach(&c, &model, nullptr));
    robmotion_setup_state(c->motion);
    for (int l = 0; l < 2; ++l) c->motion.links[l] = m.links[l];
    c->motion.cur_link = 1;  // link 1's unit in the hands, its slot 0 current
    auto visible = [](int unit, int slot) { return rob_act_is_visible(g_units[unit].slots[slot].model); };
    c->motion.lower_seq = 10;
    robctrl_update_arms_visibility(*c);
    EXPECT_FALSE(visible(1, 0));
    EXPECT_TRUE(visible(1, 1));
    EXPECT_TRUE(visible(0, 0));
    c->motion.lower_seq = 1;
    robctrl_update_arms_visibility(*c);
    for (int slot : {0, 1}) EXPECT_TRUE(visible(1, slot)) << slot;
    robctrl_unregister_body(*c);
}

}  // namespace
