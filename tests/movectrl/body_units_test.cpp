// The body's own arms units of the motion state: the dual weapons' sub-units, the pose
// item, the body arms of both groups and the second body set, made for the main unit's
// owner and all released with the motion state.
#include <gtest/gtest.h>

#include <vector>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "movectrl/robmotion.h"

namespace {

ArmsRecord record(int group) {
    ArmsRecord r = arms_record_blank();
    r.group = group;
    r.mag_size = 1;
    r.flags = ARMS_FLAG_IN_USE;
    return r;
}

class BodyUnits : public ::testing::Test {
protected:
    RobMotion m;
    ArmsUnit* main_unit = nullptr;
    static constexpr int kOwner = 3;

    void SetUp() override {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (int id : {300, 301, 612, 351}) img.records[size_t(id)] = record(60);
        img.records[302] = record(1);  // mapped, but not a dual weapon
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
    static int arms_of(const ArmsUnit* u) { return robmotion_slot_arms_id(u, 0); }
    // Made for the owner: its handle in the unit and the muzzle's user word.
    static void expect_owned(const ArmsUnit* u) {
        ASSERT_NE(u, nullptr);
        EXPECT_TRUE(arms_unit_is_live(u));
        EXPECT_EQ(u->owner, kOwner);
        EXPECT_EQ(u->owner_id, uint32_t(kOwner));
        EXPECT_NE(u->flags & aflag::FOR_OWNER, 0u);
        EXPECT_EQ(u->slot_count, 1);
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
    const int base = arms_task_unit_count();  // the main and the pose unit
    EXPECT_EQ(base, 2);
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
    robmotion_setup_body_units(other);
    EXPECT_TRUE(robmotion_setup_dual_arms(other, 0, 300));
    EXPECT_EQ(other.dual_units[0][0], nullptr);
    EXPECT_EQ(other.body_units[0][0], nullptr);
    robmotion_destroy(other);
}

}  // namespace
