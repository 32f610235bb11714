// Enemy ids: packing, resolving against the current group table, display codes, and
// the enemy services against the null and the real answers.
#include <gtest/gtest.h>

#include "core/battlesetup.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_slots.h"

namespace {

// Each row's packed word is compared exactly, then the key, serial, group and member are read back
// through the accessors, so packing and unpacking cannot drift apart together unnoticed.
TEST(EneId, PackingByTable) {
    struct Case {
        int type, state, key, serial, group, member;
        uint32_t id;
    };
    // The word is the tag 0xB in the top four bits, then key from bit 23 (5 bits), serial from 15
    // (8), group from 8 (7), member from 3 (5) and a kind in the low three. In the row for type 2:
    // 31 << 23 | 1 << 15 | 2 << 8 | 3 << 3 | 2 gives 0x0F80821A under the tag. Type 0 packs as
    // kind 4 with state 0 and as kind 0 with state 5; type 4 packs as kind 5.
    const Case cases[] = {
        {0, 0, 3, 255, 127, 31, 0xB1FFFFFCu},
        {0, 5, 3, 255, 127, 31, 0xB1FFFFF8u},
        {1, 2, 1, 0, 0, 0, 0xB0800001u},
        {2, 0, 31, 1, 2, 3, 0xBF80821Au},
        {3, 0, 0, 0, 0, 0, 0xB0000003u},
        {4, 0, 0, 0, 0, 0, 0xB0000005u},
        {0, 0, 32, 256, 128, 32, 0xB0000004u},   // fields wrap to their widths
    };
    for (const Case& c : cases) {
        const EnemyId id = ene_make_id(c.type, c.state, c.key, c.serial, c.group, c.member);
        EXPECT_EQ(uint32_t(id), c.id) << c.type << "/" << c.state;
        EXPECT_EQ(enemy_id_tag(id), 11);
        EXPECT_EQ(enemy_id_event_key(id), c.key & 31);
        // The masks match the field widths, so the wrapping row expects 256 & 255 = 0 here.
        EXPECT_EQ(enemy_id_serial(id), c.serial & 255);
        EXPECT_EQ(enemy_id_group(id), c.group & 127);
        EXPECT_EQ(enemy_id_member(id), c.member & 31);
    }
    // A type past 4 has no kind to pack and gives the none id.
    EXPECT_EQ(ene_make_id(5, 0, 1, 1, 1, 1), ENEMY_ID_NONE);
    EXPECT_EQ(ene_get_kind_category(ENEMY_ID_NONE), -1);
    EXPECT_EQ(ene_get_kind_category(EnemyId(0xB0000006u)), -1);
    // Category folds the kinds back to types: kind 4 reads as category 0 and kind 5 as 4, while 6
    // belongs to none.
    EXPECT_EQ(ene_get_kind_category(EnemyId(0xB0000004u)), 0);
    EXPECT_EQ(ene_get_kind_category(EnemyId(0xB0000005u)), 4);
    EXPECT_TRUE(ene_is_object_id(ene_make_id(4, 0, 1, 1, 0, 0)));
    EXPECT_FALSE(ene_is_object_id(EnemyId(0xA0000005u)));   // not an enemy handle
}

class EneIdTable : public ::testing::Test {
protected:
    EneGroupTable table;
    void SetUp() override {
        EneGroup robots;
        robots.event_type = 1;
        // The third value is the member's state and the fourth its subtype, as the queries below
        // read them back; six members make index 6 the first one out of range.
        robots.members = {{1, 0, 0, 0}, {1, 0, 0, 3}, {1, 0, 1, 1}, {1, 0, 7, 0}, {1, 0, 4, 0}, {1, 0, -3, 0}};
        EneGroup zako;
        zako.event_type = 3;
        zako.members = {{2, 1, 2, 0}};
        table.groups = {robots, zako};
        ene_set_current_group_table(&table);
    }
    // The current table is held by pointer to this fixture's member, so it must be cleared before
    // the fixture dies; the phase number and battle kind are global and would carry into later
    // tests.
    void TearDown() override {
        ene_set_current_group_table(nullptr);
        ene_set_battle_phase_number(0);
        battle_setup().rule.battle_kind = 0;
    }
    // The state here affects just the id's kind bits. The state the queries return comes from the
    // table: robot(4) is packed with 1 and still reads 4.
    EnemyId robot(int member, int state = 1) { return ene_make_id(0, state, 1, 0, 0, member); }
};

TEST_F(EneIdTable, ResolvingAndQueries) {
    EXPECT_TRUE(ene_member_is_ready(robot(0)));
    EXPECT_TRUE(ene_is_mode0_robot(robot(0)));
    EXPECT_TRUE(ene_is_mode1_robot(robot(1)));
    EXPECT_TRUE(ene_is_special_robot(robot(2)));
    EXPECT_TRUE(ene_is_special_robot(robot(3)));
    EXPECT_FALSE(ene_is_special_robot(robot(4)));
    EXPECT_EQ(ene_get_robot_state(robot(5)), 0);   // negative state reads 0
    EXPECT_TRUE(ene_is_type1_unit(robot(4)));      // the group answers event type 1
    // What the bots ask of the member behind an enemy link: state, subtype, state 1 or 3.
    EXPECT_EQ(ene_member_state(robot(4)), 4);
    EXPECT_EQ(ene_member_subtype(robot(1)), 3);
    EXPECT_TRUE(ene_member_in_state_1_or_3(robot(2)));
    EXPECT_FALSE(ene_member_in_state_1_or_3(robot(4)));
    EXPECT_EQ(ene_member_state(ENEMY_ID_NONE), -1);
    EXPECT_EQ(ene_member_subtype(robot(6)), -1);
    const EnemyId z = ene_make_id(1, 2, 1, 0, 1, 0);
    EXPECT_TRUE(ene_is_zako_member(z));
    // The member's state in the table is 2, but a zako id gets -1 because it is not a robot.
    EXPECT_EQ(ene_get_robot_state(z), -1);
    EXPECT_FALSE(ene_is_type1_unit(z));
    // Out of range group and member, and a boss id whose bits would be in range.
    EXPECT_EQ(ene_find_member(ene_make_id(0, 1, 1, 0, 2, 0), nullptr), nullptr);
    EXPECT_EQ(ene_find_member(robot(6), nullptr), nullptr);
    // Group 0, member 0 exists in the table, so the refusal must come from the id's kind and not
    // from a range check.
    EXPECT_EQ(ene_find_member(ene_make_id(2, 0, 1, 0, 0, 0), nullptr), nullptr);
    EXPECT_EQ(ene_find_member(ENEMY_ID_NONE, &table), nullptr);
    // A null table argument means the current table, and the result points into that table.
    EXPECT_EQ(ene_find_member(robot(0), nullptr), &table.groups[0].members[0]);
    ene_set_current_group_table(nullptr);
    EXPECT_FALSE(ene_member_is_ready(robot(0)));
}

TEST_F(EneIdTable, MarkerCodes) {
    struct Case {
        EnemyId id;
        bool flag;
        int code;
    };
    // For states 0 the expected code is twice the subtype plus the flag: subtype 3 with the flag
    // gives 7. States 1 and 4 give 9 and 12, and 10 is the answer when no robot member resolves.
    const Case cases[] = {
        {robot(0), false, 0}, {robot(0), true, 1}, {robot(1), false, 6}, {robot(1), true, 7},
        {robot(2), false, 9}, {robot(4), false, 12}, {robot(3), false, 8},
        {ene_make_id(1, 2, 1, 0, 1, 0), false, 10},   // zako state 2
        {ene_make_id(0, 1, 1, 0, 2, 0), false, 10},   // group past the table
        {ENEMY_ID_NONE, false, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(ene_get_marker_code(c.id, c.flag), c.code) << std::hex << c.id;
    EXPECT_EQ(ene_plain_robot_slot(true, 4), 0);
    EXPECT_FALSE(ene_is_phase_marker(robot(3)));
    // The state 7 member changes from code 8 to 16 once the battle kind is 3 and a phase is set.
    battle_setup().rule.battle_kind = 3;
    ene_set_battle_phase_number(2);
    EXPECT_EQ(ene_get_marker_code(robot(3), false), 16);
    EXPECT_TRUE(ene_is_phase_marker(robot(3)));
    // Phase 9 is out of range and reads as phase 0 with no slot, even though the battle kind is
    // still 3.
    ene_set_battle_phase_number(9);
    EXPECT_EQ(ene_get_phase(), 0);
    EXPECT_EQ(ene_get_phase_slot(), -1);
}

// Bad ids: no member, no marker code, not a live unit.
TEST_F(EneIdTable, BadIdsAnswerNeutrally) {
    // The three fail at different steps: no id at all, a kind without a category, and a
    // well-formed robot id whose group 100 is past the two-group table.
    const EnemyId bad[] = {ENEMY_ID_NONE, EnemyId(0xB0000006u), ene_make_id(0, 0, 1, 0, 100, 0)};
    for (EnemyId id : bad) {
        EXPECT_FALSE(ene_member_is_ready(id));
        EXPECT_EQ(ene_get_marker_code(id, false), 10);
    }
    EXPECT_EQ(ene_get_slot_target_id(18), ENEMY_ID_NONE);
    EXPECT_EQ(ene_present_boss_kind(), -1);  // no boss
}

}  // namespace
