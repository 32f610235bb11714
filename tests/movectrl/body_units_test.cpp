// The body's own arms units of the motion state: the built-in units, the dual weapons'
// sub-units, the pose item, the body arms of both groups and the second body set, made for
// the main unit's owner and all released with the motion state; the fire events that pull
// the sub-units' and the body arms' triggers.
#include <gtest/gtest.h>

#include <vector>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "motion_fixture.h"
#include "movectrl/robmotion.h"
#include "movectrl/robmove.h"

namespace {

class BodyUnits : public ::testing::Test {
protected:
    RobMotion m;
    ArmsUnit* main_unit = nullptr;
    static constexpr int kOwner = 3;

    void SetUp() override {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (int id : {300, 301, 612, 351}) img.records[size_t(id)] = arms_record_of_group(60);
        img.records[302] = arms_record_of_group(1);  // mapped, but not a dual weapon
        more_records(img);
        task_system_init();
        ASSERT_NE(arms_task_open(), nullptr);
        arms_table_install(img);  // after the task, which loads the game's table
        ASSERT_TRUE(arms_unit_create(&main_unit, kOwner));
        robmotion_construct(m, main_unit, nullptr);
    }
    void TearDown() override {
        robmotion_destroy(m);
        close_all_tasks();
        arms_table_clear();
    }
    virtual void more_records(ArmsTableImage&) {}
    static int arms_of(const ArmsUnit* u) { return robmotion_slot_arms_id(u, 0); }
    // Made for the owner, with one slot.
    static void expect_made_for_owner(const ArmsUnit* u) {
        ASSERT_NE(u, nullptr);
        EXPECT_TRUE(arms_unit_is_live(u));
        EXPECT_EQ(u->owner, kOwner);
        EXPECT_EQ(u->owner_id, uint32_t(kOwner));
        EXPECT_NE(u->flags & aflag::FOR_OWNER, 0u);
        EXPECT_EQ(u->slot_count, 1);
    }
    // Made for the owner: its handle in the unit and the muzzle's user word.
    static void expect_owned(const ArmsUnit* u) {
        expect_made_for_owner(u);
        if (!u) return;
        EXPECT_EQ(u->slots[0].muzzle.user, uint32_t(kOwner));
        EXPECT_NE(u->slots[0].muzzle.cb[0], nullptr);
    }
    static void expect_excludes_owner(const ArmsUnit* u) {
        const ObjHandle h = obj_handle_make(OBJ_KIND_PLAYER, kOwner);
        for (const HandleList4* l : {&u->exclude, &u->exclude_base}) {
            ASSERT_EQ(l->count, 1u);
            EXPECT_EQ(l->pairs[0].handle, h);
        }
    }
};

TEST_F(BodyUnits, DualArmsMakeThePairOrReleaseBoth) {
    struct Case {
        int slot, arms;
        bool made;
        int sub0, sub1;
    };
    const Case cases[] = {
        {0, 300, true, 306, 352},
        {3, 612, true, 613, 614},
        {1, 301, true, 307, 353},
        {1, 351, false, 0, 0},   // arms type 60, not mapped: the slot's pair goes
        {0, 302, false, 0, 0},   // mapped, another arms type
        {3, 1011, false, 0, 0},  // an empty slot
        {2, 5000, false, 0, 0},  // clamped to 1010: a plain record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " arms " << c.arms);
        // The slot first holds a pair, so that a refusal shows as a release.
        ASSERT_TRUE(robmotion_setup_dual_arms(m, c.slot, 300));
        const int before = arms_task_unit_count();
        EXPECT_EQ(robmotion_setup_dual_arms(m, c.slot, c.arms), c.made);
        ArmsUnit* const* pair = m.dual_units[c.slot];
        if (c.made) {
            for (int i = 0; i < 2; ++i) {
                expect_owned(pair[i]);
                expect_excludes_owner(pair[i]);
            }
            EXPECT_EQ(arms_of(pair[0]), c.sub0);
            EXPECT_EQ(arms_of(pair[1]), c.sub1);
            EXPECT_EQ(arms_task_unit_count(), before);  // made again, not added
        } else {
            EXPECT_EQ(pair[0], nullptr);
            EXPECT_EQ(pair[1], nullptr);
            EXPECT_EQ(arms_task_unit_count(), before - 2);
        }
    }
    // Slot 4 or more: refused, nothing changes.
    ArmsUnit* const held[2] = {m.dual_units[0][0], m.dual_units[0][1]};
    const int count = arms_task_unit_count();
    for (int slot : {4, 7}) EXPECT_FALSE(robmotion_setup_dual_arms(m, slot, 300));
    EXPECT_EQ(arms_task_unit_count(), count);
    EXPECT_EQ(m.dual_units[0][0], held[0]);
    EXPECT_EQ(m.dual_units[0][1], held[1]);
}

TEST_F(BodyUnits, BuiltInUnitsHeldByLinksFourAndFiveMadeOnceReleasedOnDestroy) {
    struct Case {
        int link;
        ArmsUnit* RobMotion::*field;
        int arms;
    };
    const Case cases[] = {{4, &RobMotion::builtin_a, 575}, {5, &RobMotion::builtin_b, 351}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const ArmsUnit* u = m.*c.field;
        expect_made_for_owner(u);
        EXPECT_EQ(m.links[c.link].unit, u);
        EXPECT_EQ(arms_link_arms_id(m, c.link), c.arms);
    }
    // Made again by a second construction, kept by the reset, all gone with the record.
    const int count = arms_task_unit_count();
    robmotion_construct(m, main_unit, nullptr);
    EXPECT_EQ(arms_task_unit_count(), count);
    robmotion_reset(m);
    EXPECT_EQ(arms_link_arms_id(m, 4), 575);
    EXPECT_EQ(arms_link_arms_id(m, 5), 351);
    robmotion_destroy(m);
    EXPECT_EQ(arms_task_unit_count(), 1);
    EXPECT_EQ(m.builtin_a, nullptr);
    EXPECT_EQ(m.builtin_b, nullptr);
    EXPECT_EQ(arms_link_arms_id(m, 4), 81);  // no cell: the link's own id
}

TEST_F(BodyUnits, PoseArmsPerIndexOnLinkSix) {
    // Construction makes the pose unit, held by link 6, its shots ignoring the owner.
    ASSERT_NE(m.pose_unit, nullptr);
    EXPECT_EQ(m.links[6].unit, m.pose_unit);
    expect_excludes_owner(m.pose_unit);
    const int count = arms_task_unit_count();
    const int cases[][2] = {{0, 573}, {1, 642}, {2, 643}, {3, 644}, {4, 645}, {5, 573},
                            {6, 1011}, {11, 1011}, {-1, 1011}, {12, 1011}, {2, 643}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        robmotion_setup_pose_arms(nullptr, m, c[0]);
        expect_owned(m.pose_unit);
        EXPECT_EQ(arms_of(m.pose_unit), c[1]);
        EXPECT_EQ(arms_link_arms_id(m, 6), c[1]);
        EXPECT_NE(m.pose_unit->slots[0].muzzle.cb[1], nullptr);  // both bone callbacks
        EXPECT_EQ(arms_task_unit_count(), count);
    }
}

TEST_F(BodyUnits, BodyUnitsForTheirIdsKeptByResetReleasedOnDestroy) {
    const int base = arms_task_unit_count();  // the main, the two built-in and the pose unit
    EXPECT_EQ(base, 4);
    for (int round = 0; round < 2; ++round) {  // a second placement makes them again
        robmotion_setup_body_units(m);
        EXPECT_EQ(arms_task_unit_count(), base + 14);
    }
    const int group0[12] = {398, 399, 400, 0, 0, 0, 649, 0, 0, 0, 0, 0};
    const int group1[12] = {401, 402, 403, 0, 0, 0, 469, 0, 0, 0, 0, 0};
    const int second[12] = {634, 635, 636, 782, 783, 784, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int* want[3] = {&group0[i], &group1[i], &second[i]};
        ArmsUnit* got[3] = {m.body_units[0][i], m.body_units[1][i], m.body_units2[i]};
        for (int k = 0; k < 3; ++k) {
            if (*want[k] == 0) {
                EXPECT_EQ(got[k], nullptr);
                continue;
            }
            expect_owned(got[k]);
            EXPECT_EQ(arms_of(got[k]), *want[k]);
        }
    }
    robmotion_setup_dual_arms(m, 2, 612);
    robmotion_setup_pose_arms(nullptr, m, 1);
    // The reset keeps every unit.
    robmotion_reset(m);
    EXPECT_EQ(arms_task_unit_count(), base + 16);
    EXPECT_NE(m.body_units[1][6], nullptr);
    EXPECT_NE(m.dual_units[2][1], nullptr);
    EXPECT_EQ(arms_link_arms_id(m, 6), 642);
    // Destruction leaves the main unit alone.
    robmotion_destroy(m);
    EXPECT_EQ(arms_task_unit_count(), 1);
    EXPECT_TRUE(arms_unit_is_live(main_unit));
    EXPECT_EQ(m.pose_unit, nullptr);
    EXPECT_EQ(m.body_units2[0], nullptr);
}

TEST_F(BodyUnits, UnitsOutlivedByTheArmsTaskAreNotTouched) {
    robmotion_setup_body_units(m);
    robmotion_setup_dual_arms(m, 0, 300);
    close_all_tasks();  // the units go with the task's list
    robmotion_destroy(m);
    EXPECT_EQ(m.dual_units[0][0], nullptr);
    // Without the task nothing is made: the holders stay empty.
    RobMotion other;
    robmotion_construct(other, nullptr, nullptr);
    EXPECT_EQ(other.pose_unit, nullptr);
    EXPECT_EQ(other.builtin_a, nullptr);
    EXPECT_EQ(other.links[5].unit, nullptr);
    EXPECT_EQ(arms_link_arms_id(other, 4), 1011);
    robmotion_setup_body_units(other);
    EXPECT_TRUE(robmotion_setup_dual_arms(other, 0, 300));
    EXPECT_EQ(other.dual_units[0][0], nullptr);
    EXPECT_EQ(other.body_units[0][0], nullptr);
    robmotion_destroy(other);
}

// The upper motion's fire event (event bit 0) on the dual sub-units and the body arms.
class BodyFire : public BodyUnits {
protected:
    RobMotionModel model;  // no robot model: the step runs, nothing is played
    void more_records(ArmsTableImage& img) override {
        for (int id : {306, 352}) img.records[size_t(id)] = arms_record_of_group(94);  // charge slots: they take a level
        for (int id : {398, 399, 400, 649, 401, 402, 403, 469}) {
            img.records[size_t(id)] = arms_record_of_group(94);
            img.records[size_t(id)].params[0] = 1;
        }
        img.records[401].params[0] = 4;
        img.records[649].params[0] = 0;  // counts as 1
        img.records[10] = arms_record_of_group(5);  // the main weapon names body group 1
        img.records[11] = arms_record_of_group(6);  // ... group 0
        img.records[12] = arms_record_of_group(1);  // ... none
        img.records[13] = arms_record_of_group(32);  // a weapon whose fire marks the switch flag
    }
    void SetUp() override {
        BodyUnits::SetUp();
        SeqmotDesc d = motion_desc();
        d.info[12] = {0, 0, 1, 14};  // the body-fire action, a raised posture
        d.info[13] = {0, 0, 1, 20};  // the second body set's fire action
        d.info[14] = {0, 0, 0, 14};  // the body-fire action without the posture
        d.info[15] = {0, 4, 0, 0};   // the boost class
        d.info[16] = {0, 5, 0, 0};   // the guard class
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        ArmsLoadout lo;
        const int arms[5] = {300, 10, 11, 12, 13};
        for (int i = 0; i < 5; ++i) lo.arms[i] = arms[i];
        lo.count = 5;
        ASSERT_TRUE(arms_unit_setup_loadout(&main_unit, lo, true));
        robmotion_setup_body_units(m);
        ASSERT_TRUE(robmotion_setup_dual_arms(m, 0, 300));
    }
    void TearDown() override {
        seqmot_unload();
        BodyUnits::TearDown();
    }
    std::vector<ArmsUnit*> body_side() {
        std::vector<ArmsUnit*> all{m.builtin_a, m.builtin_b, m.pose_unit};
        for (auto& pair : m.dual_units) all.insert(all.end(), pair, pair + 2);
        for (auto& group : m.body_units) all.insert(all.end(), group, group + 12);
        all.insert(all.end(), m.body_units2, m.body_units2 + 12);
        return all;
    }
};

TEST_F(BodyFire, DualSubUnitAndBodyArmsFireOnTheEvent) {
    using Pick = ArmsUnit* (*)(RobMotion&);
    struct Case {
        const char* name;
        int mode;
        uint32_t events, upper, lower;
        int main_slot, charge, index8;
        float body_level;
        Pick fired;  // null: nothing fires
        int level;   // the fired unit's charge level, -1 unchecked
    };
    const Pick dual0 = [](RobMotion& r) { return r.dual_units[0][0]; };
    const Pick dual1 = [](RobMotion& r) { return r.dual_units[0][1]; };
    const Pick body1_0 = [](RobMotion& r) { return r.body_units[1][0]; };
    const Pick body0_6 = [](RobMotion& r) { return r.body_units[0][6]; };
    const Pick second4 = [](RobMotion& r) { return r.body_units2[4]; };
    const Case cases[] = {
        {"dual: the first of the pair", 0, 1, 1, 1, 0, 2, 0, 0, dual0, 2},
        {"dual: boost class, the second", 0, 1, 1, 15, 0, 2, 0, 0, dual1, 2},
        {"dual: guard class, the second", 1, 1, 1, 16, 0, 3, 0, 0, dual1, 3},
        {"dual: charge variant 0", 0, 1, 1, 1, 0, 1, 0, 0, nullptr, -1},
        {"dual: mode 2", 2, 1, 1, 1, 0, 2, 0, 0, nullptr, -1},
        {"dual: no fire event", 0, 2, 1, 1, 0, 2, 0, 0, nullptr, -1},
        {"body: level at -param gives 3", 0, 1, 12, 1, 1, 0, 0, -4, body1_0, 3},
        {"body: at -param/2 gives 2", 0, 1, 12, 1, 1, 0, 0, -2, body1_0, 2},
        {"body: above it gives 1", 0, 1, 12, 1, 1, 0, 0, -1.9f, body1_0, 1},
        {"body: group 0, parameter 0 counts as 1", 0, 1, 12, 1, 2, 0, 6, -1, body0_6, 3},
        {"body: index clamped to 0", 0, 1, 12, 1, 1, 0, -5, 0, body1_0, 1},
        {"body: index clamped to 11, no unit", 0, 1, 12, 1, 1, 0, 20, 0, nullptr, -1},
        {"body: the main weapon names no group", 0, 1, 12, 1, 3, 0, 0, 0, nullptr, -1},
        {"body: upper posture 0", 0, 1, 14, 1, 1, 0, 0, 0, nullptr, -1},
        {"body: mode 2", 2, 1, 12, 1, 1, 0, 0, 0, nullptr, -1},
        {"second set: action 20", 0, 1, 13, 1, 3, 0, 4, 0, second4, -1},
        {"second set: mode 2", 2, 1, 13, 1, 3, 0, 4, 0, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ArmsUnit* u : body_side())
            if (u) u->flags &= ~aflag::HELD, u->slots[0].charge_level = 0;
        ASSERT_TRUE(arms_unit_select_slot_index(*main_unit, c.main_slot));
        main_unit->current->charge_level = c.charge;
        m.upper_seq = c.upper, m.lower_seq = c.lower;
        m.index8 = c.index8;
        m.body_arms_level = c.body_level;
        m.motion_events = c.events;
        m.cur_link = m.active_link = c.main_slot;
        EXPECT_TRUE(robmotion_update_upper_arms(m, &model, c.mode, 1.0f));
        ArmsUnit* want = c.fired ? c.fired(m) : nullptr;
        if (c.fired) {
            ASSERT_NE(want, nullptr);
        }
        for (ArmsUnit* u : body_side()) {
            if (!u) continue;
            EXPECT_EQ((u->flags & aflag::HELD) != 0, u == want) << "arms " << robmotion_slot_arms_id(u, 0);
        }
        if (want && c.level >= 0) {
            EXPECT_EQ(want->slots[0].charge_level, c.level);
        }
    }
}

// The fire flag follows the weapon of the unit in the hands (its current slot), whatever
// the link's slot or the motions' arms override say; mode 2 leaves it.
TEST_F(BodyFire, ShotEventMarksTheSwitchFlagByTheHeldUnitsWeapon) {
    const struct {
        int slot, override_id, mode;
        uint32_t events;
        bool flag;
    } cases[] = {{4, -1, 0, 2, true}, {4, 1011, 0, 2, true}, {4, -1, 2, 2, false},
                 {4, -1, 0, 1, false}, {3, -1, 0, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " override " << c.override_id << " mode " << c.mode);
        ASSERT_TRUE(arms_unit_select_slot_index(*main_unit, c.slot));
        m.cur_link = m.active_link = 0;  // link 0 names slot 0, a type-60 weapon
        m.upper_seq = m.lower_seq = 1;
        m.arms_override = c.override_id;
        m.switch_flag = 0;
        main_unit->flags &= ~aflag::CONFIRMED;
        m.motion_events = c.events;
        robmotion_update_upper_arms(m, &model, c.mode, 1.0f);
        EXPECT_EQ(m.switch_flag != 0, c.flag);
        EXPECT_EQ((main_unit->flags & aflag::CONFIRMED) != 0, c.mode != 2 && (c.events & 2u));
    }
}

TEST(BodyFireLevel, GradedAgainstTheFirstParameter) {
    const struct {
        float level, param;
        int want;
    } cases[] = {{-4, 4, 3}, {-5, 4, 3}, {-2, 4, 2}, {-3.9f, 4, 2}, {-1.9f, 4, 1}, {0, 4, 1}, {3, 4, 1},
                 {-1, 0, 3}, {-0.5f, -2, 2}, {-0.4f, 0, 1}, {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(robmotion_body_fire_level(c.level, c.param), c.want) << c.level << " against " << c.param;
}

}  // namespace
