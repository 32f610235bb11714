// The weapon effects of the upper-body step beside the switch: the reload's length, the
// muzzle reset, the pump weapons' shot motions, the switch action's mode cancel, the reload
// and part motions on the motion's events, and the part reset at rest. The unit in the
// hands is the main unit (the held link has none); its slot's part is a real part action.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "motion_fixture.h"
#include "movectrl/robmotion.h"
#include "movectrl/robmove.h"

namespace {

// Arms ids by arms type: 10, 11, 12 the pump types 19, 40, 79; 558 a type-19 weapon that
// leaves the return flag alone; 13 plain; 14 equipment without a switch motion (26); 15 a
// type-28 weapon (switch kind 1); 767 a weapon whose muzzle is reset.
constexpr int kPlain = 13, kEquip = 14, kKind1 = 15;
constexpr OsoObjectId kPiece = 4u << 20;
constexpr int kRow = 3;  // the props row the part is made from

OsoWriteDesc piece() {
    OsoWriteNode root;
    root.name = "PIECE";
    OsoWriteNode grip;
    grip.name = "GRIP";
    root.children.push_back(grip);
    const std::vector<std::string> motions = {"catch0", "setup0", "shoot0", "reload0", "normal0"};
    OsoWriteEntry e{0, {root}, motions, std::vector<std::array<float, 3>>(motions.size(), {0, 0, 1})};
    e.index_table.assign(64, 0);
    OsoWriteDesc d;
    d.name = "PROPS_PIECE";
    d.entries.push_back(e);
    return d;
}

class UpperArms : public ::testing::Test {
protected:
    RobMotion m;
    RobMotionModel model;
    ArmsUnit* unit = nullptr;
    RobModel* robot = nullptr;

    void SetUp() override {
        SeqmotDesc d = motion_desc();  // 1 action 0, 4 action 1, 5 action 5
        d.info[9] = {0, 0, 0, 4};       // the switch action
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        const struct {
            int id, group;
        } kinds[] = {{10, 19}, {11, 40}, {12, 79}, {558, 19}, {kPlain, 1}, {kEquip, 26}, {kKind1, 28}, {767, 1}};
        for (const auto& k : kinds) img.records[size_t(k.id)] = arms_record_of_group(k.group);
        task_system_init();
        ASSERT_NE(arms_task_open(), nullptr);
        arms_table_install(img);
        ASSERT_TRUE(arms_unit_create(&unit, 3));
        mtx_init();
        const std::vector<uint8_t> objs = oso_file_write({piece()});
        ASSERT_TRUE(oso_install_file(4, objs.data(), objs.size()));
        oso_pool_init();
        ASSERT_TRUE(rob_act_pool_init());
        motion_bodies_init();
        robot = rob_model_create();
        ASSERT_NE(robot, nullptr);
        const OsoObjectId ids[6] = {kPiece, 0, kPiece, 0, 0, 0};
        rob_props_set_objects(kRow, ids);
        robmotion_construct(m, unit, nullptr);
        robmotion_setup_state(m);
        m.cur_link = m.active_link = 7;  // the carried item: no unit, the main unit is held
        m.upper_seq = m.lower_seq = 1;
    }
    void TearDown() override {
        robmotion_destroy(m);
        rob_model_destroy(robot);
        rob_act_pool_free();
        motion_bodies_free_all();
        oso_pool_exit();
        const OsoObjectId none[6] = {0, 0, 0, 0, 0, 0};
        rob_props_set_objects(kRow, none);
        close_all_tasks();
        arms_table_clear();
        seqmot_unload();
    }
    // The unit holds one weapon, shown by a fresh part that is held and set up.
    RobActHandle hold(int arms_id) {
        ArmsLoadout lo;
        lo.arms[0] = arms_id;
        lo.count = 1;
        EXPECT_TRUE(arms_unit_setup_loadout(&unit, lo, true));
        rob_act_destroy(unit->slots[0].model);
        const RobActHandle h = rob_act_create(kRow, robot, -1);
        EXPECT_NE(rob_act_get_instance(h), 0u);
        unit->slots[0].model = h;
        rob_act_update_motion(h, true, 0.f);
        rob_act_setup(h, true, 0.f);
        return h;
    }
    bool step(int mode, uint32_t events) {
        m.motion_events = events;
        return robmotion_update_upper_arms(m, &model, mode, 1.f);
    }
};

TEST_F(UpperArms, ReloadLastsWhatIsLeftOfTheSlotsReload) {
    hold(kPlain);
    unit->current->reload_frames = 50;
    unit->current->reload_progress = 20;
    m.reload_frames = 7;
    m.upper_seq = 3;  // the reload action
    step(0, 0);
    EXPECT_EQ(m.reload_frames, 7);  // not entered this frame
    m.state |= RM_RELOAD_ENTERED;
    step(0, 0);
    EXPECT_EQ(m.reload_frames, 30);
}

TEST_F(UpperArms, MuzzleGoesBackToTheFirstOnLeavingTheVariant) {
    const struct {
        const char* name;
        int arms;
        uint32_t state;
        int index4_prev, index4, index4_req;
        bool reset;
    } cases[] = {
        {"idle entered", 767, RM_UPPER_IDLE_ENTERED, 0, 0, 0, true},
        {"variant 4 left", 767, 0, 2, 0, 0, true},
        {"variant 4 kept", 767, 0, 2, 2, 0, false},
        {"a variant requested", 767, RM_UPPER_IDLE_ENTERED, 0, 0, 1, false},
        {"another weapon", kPlain, RM_UPPER_IDLE_ENTERED, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hold(c.arms);
        unit->current->muzzle.first = 1;
        unit->current->muzzle.current = 3;
        m.state = c.state;
        m.index4_prev = c.index4_prev, m.index4 = c.index4, m.index4_req = c.index4_req;
        step(0, 0);
        EXPECT_EQ(unit->current->muzzle.current, c.reset ? 1 : 3);
    }
}

// The shot motion: +1 forward, -1 back, 0 not played; the return flag (motion flag bit 0)
// after the step.
TEST_F(UpperArms, PumpWeaponsShotMotionsAndTheReturnFlag) {
    const struct {
        const char* name;
        int arms, mode;
        uint32_t events, seq;
        bool flag_in;
        int dir;
        bool time0, flag_out;
    } cases[] = {
        {"type 19: shot event forward", 10, 0, 1u << 5, 4, false, +1, false, true},
        {"arms 558: forward, no return flag", 558, 0, 1u << 5, 4, false, +1, false, false},
        {"type 40: return event back", 11, 0, 1u << 4, 4, true, -1, false, false},
        {"type 79: the flag out of the fire action", 12, 0, 0, 1, true, -1, false, false},
        {"type 79: the flag kept in the fire action", 12, 0, 0, 4, true, 0, false, true},
        {"type 19: forward then back at once at rest", 10, 0, 1u << 5, 1, false, -1, false, false},
        {"another weapon: the flag cleared", kPlain, 0, 1u << 5, 4, true, 0, false, false},
        {"mode 2: the fire event forward at once", kPlain, 2, 2, 1, false, +1, true, false},
        {"mode 0: the fire event plays no motion", kPlain, 0, 2, 1, false, 0, false, false},
    };
    model.set_frame(1, 30.f);  // half a second into the upper motion
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RobActHandle h = hold(c.arms);
        const OsoHandle inst = rob_act_get_instance(h);
        m.upper_seq = c.seq;
        m.motion_flags = c.flag_in ? (m.motion_flags | 1u) : (m.motion_flags & ~1u);
        step(c.mode, c.events);
        EXPECT_EQ((m.motion_flags & 1u) != 0, c.flag_out);
        if (c.dir == 0) {
            EXPECT_FALSE(oso_is_motion(inst, "shoot0"));
            continue;
        }
        ASSERT_TRUE(oso_is_motion(inst, "shoot0"));
        const float speed = oso_get_motion_speed(inst);
        EXPECT_EQ(speed > 0 ? 1 : -1, c.dir);
        // A motion of one frame: 1000 at once, else over the upper motion's half second.
        EXPECT_NEAR(std::fabs(speed), c.time0 ? 1000.f : 1.f / 0.5f, 1e-3f);
    }
}

TEST_F(UpperArms, SwitchActionCancelsTheModeAndEventsPlayReloadAndPart) {
    const RobActHandle h = hold(kPlain);
    const OsoHandle inst = rob_act_get_instance(h);
    unit->current->flags |= 0x100;  // a scope
    unit->flags |= 0x20;            // zoomed
    m.upper_seq = 1;
    step(0, 0);
    EXPECT_EQ(unit->flags & 0x30u, 0x20u);  // not in the switch action
    m.upper_seq = 9;
    step(0, 0);
    EXPECT_EQ(unit->flags & 0x30u, 0u);
    m.upper_seq = 3;
    step(0, 1u << 3);
    EXPECT_TRUE(oso_is_motion(inst, "reload0"));
    rob_act_update_motion(h, false, 0.f);
    step(0, 1u << 2);
    EXPECT_TRUE(rob_act_is_held(h));
    EXPECT_TRUE(oso_is_motion(inst, "catch0"));
    EXPECT_NEAR(oso_get_motion_speed(inst), 1.f / 0.3f, 1e-3f);
}

// At rest a part that is neither held nor set up is put away at once; the in-hand bit
// (cleared by putting away) shows it.
TEST_F(UpperArms, PartIsResetAtRestOnlyWhenNothingShowsIt) {
    const struct {
        const char* name;
        int arms;
        uint32_t seq;
        uint32_t flags;  // the part's held and set-up flags
        int link;        // a special-link switch state set (4, 5, 6), 0 none
        bool reset;
    } cases[] = {
        {"at rest", kEquip, 1, 0, 0, true},
        {"jumping", kPlain, 5, 0, 0, true},
        {"firing", kEquip, 4, 0, 0, false},
        {"held", kEquip, 1, RA_HELD, 0, false},
        {"set up", kEquip, 1, RA_SETUP, 0, false},
        {"switch kind 1", kKind1, 1, 0, 0, false},
        {"link 4 drawn", kEquip, 1, 0, 4, false},
        {"link 5 drawn", kEquip, 1, 0, 5, false},
        {"link 6 drawn", kEquip, 1, 0, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RobActHandle h = hold(c.arms);
        RobPartAction* a = rob_act_get(h);
        a->flags = (a->flags & ~(RA_HELD | RA_SETUP)) | c.flags | RA_IN_HAND;
        m.upper_seq = c.seq;
        m.link4_state = c.link == 4, m.link5_state = c.link == 5, m.link6_state = c.link == 6;
        step(0, 0);
        EXPECT_EQ((a->flags & RA_IN_HAND) == 0, c.reset);
    }
}

}  // namespace
