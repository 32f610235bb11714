// The animated weapon switch: the stages run in step with the switch action's events,
// leaving the action completes the switch at once, and the switch rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arms/arms.h"
#include "motion_fixture.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"

namespace {

struct Call {
    std::string what;
    int unit, slot, flag;
};
std::vector<Call> g_calls;
// The two weapon units of the links, numbered 0x10 and 0x11 in the calls.
ArmsUnit g_units[2];
int unit_no(const ArmsUnit* u) {
    for (int i = 0; i < 2; ++i)
        if (u == &g_units[i]) return 0x10 + i;
    return 0;
}

const RobArmsParts kRecorder{
    [](ArmsUnit* u, int s, int f, float) { g_calls.push_back({"state", unit_no(u), s, f}); },
    [](ArmsUnit* u, int s, int f, float) { g_calls.push_back({"setup", unit_no(u), s, f}); },
    [](ArmsUnit* u, int s) { g_calls.push_back({"select", unit_no(u), s, 0}); },
    [](const ArmsUnit*, int) -> uint32_t { return 0; },
    [](const ArmsUnit*) { return false; },
    [](ArmsUnit*, uint32_t, bool) {},
};

class Switch : public ::testing::Test {
protected:
    RobMotion m;
    FakeModel model;
    void SetUp() override {
        SeqmotDesc d = motion_desc();
        d.info[9] = {0, 0, 0, 4};  // the switch action
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        robmotion_construct(m, nullptr, nullptr);
        robmotion_setup_state(m);
        for (int l = 0; l < 2; ++l) {
            g_units[l] = ArmsUnit{};
            g_units[l].slot_count = 2;
            m.links[l].unit = &g_units[l];
            m.links[l].slot = l;
        }
        m.cur_link = m.active_link = 0;
        robmotion_set_arms_parts(kRecorder);
        g_calls.clear();
    }
    void TearDown() override {
        robmotion_set_arms_parts(RobArmsParts{
            [](ArmsUnit*, int, int, float) {}, [](ArmsUnit*, int, int, float) {}, [](ArmsUnit*, int) {},
            [](const ArmsUnit*, int) -> uint32_t { return 0; }, [](const ArmsUnit*) { return false; },
            [](ArmsUnit*, uint32_t, bool) {}});
        seqmot_unload();
    }
    bool called(const char* what, int unit, int flag) {
        for (const Call& c : g_calls)
            if (c.what == what && c.unit == unit && c.flag == flag) return true;
        return false;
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
    EXPECT_TRUE(called("state", 0x10, 0));
    EXPECT_TRUE(m.switch_events & 2u);
    m.state = 0;
    m.motion_events = 1u << 8;  // holstered
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.switch_stage, 2);
    EXPECT_TRUE(called("setup", 0x10, 0));
    m.motion_events = 0;
    m.upper_phase = 1;
    m.state = RM_UPPER_PHASE;  // the draw begins
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.switch_stage, 3);
    EXPECT_EQ(m.active_link, 1);
    EXPECT_TRUE(called("setup", 0x11, 1));
    m.state = 0;
    m.motion_events = 1u << 7;  // drawn
    robmotion_update_weapon_switch(m, 0, 0.5f);
    EXPECT_EQ(m.switch_stage, 4);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_TRUE(called("select", 0x11, 0));
    EXPECT_TRUE(called("state", 0x11, 1));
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
    g_calls.clear();
    m.state = 0;
    m.upper_seq = 1;
    robmotion_update_weapon_switch(m, 0, 1.f);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_TRUE(called("setup", 0x10, 0));
    EXPECT_TRUE(called("setup", 0x11, 1));
    EXPECT_TRUE(called("select", 0x11, 0));
    EXPECT_EQ(m.switch_stage, 255);
}

TEST_F(Switch, InstantSwitchInModeTwoWithoutAction) {
    m.req_slot = 1;
    m.upper_seq = 1;
    robmotion_update_weapon_switch(m, 2, 1.f);
    EXPECT_EQ(m.cur_link, 1);
    EXPECT_TRUE(called("state", 0x11, 1));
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

}  // namespace
