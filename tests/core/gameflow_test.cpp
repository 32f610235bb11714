/*
 * Exercises the predicates and setters that work on the shared game flow state and the room's rule
 * record, and above all the choice of the notice that ends a battle. The fixture reloads the
 * parameters, the battle setup and the flow state before a test, and tests then write fields
 * straight into the references that game_flow() and battle_setup() return. Values owned by other
 * modules come through the core_imports() function table, filled here with lambdas that read
 * static variables, and TearDown resets that table. The table-driven notice tests reset the flow
 * state for every row, because causes gather in its notice mask.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/battlesetup.h"
#include "core/core_imports.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "fakes/default_gen_param.h"

namespace {
// Battle clock in milliseconds. SetUp does not rewind it, so a value set by one test lasts until
// another writes it.
int32_t g_clock = 0;
int32_t fake_clock() { return g_clock; }

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        setup_init();
        game_flow_reset();
        core_imports().battle_clock_ms = fake_clock;   // the network clock is outside the core
    }
    void TearDown() override { core_imports_reset(); }
};
}  // namespace

TEST_F(GameFlowTest, ResetDefaults) {
    GameFlowState& g = game_flow();
    EXPECT_EQ(g.flags, 1u);
    EXPECT_EQ(g.mode, -1);
    EXPECT_EQ(g.next_mode, 0);
    // The flow state points at the battle setup's own record and holds no copy, so a write to
    // battle_setup().rule is seen at once through g.rule.
    EXPECT_EQ(g.rule, &battle_setup().rule);
    EXPECT_EQ(g.rule->time, 600);
}

TEST_F(GameFlowTest, PlayTypePredicates) {
    GameFlowState& g = game_flow();
    struct Case { int play; uint16_t code; bool event, coop7, coop, nation; };
    // The sub-type is the top four bits of the code: 0x3010 is sub-type 3, 0x5001 sub-type 5. It
    // counts only together with the play type: 0x5001 matches for play types 1 and 2 and not for
    // 6, and play type 7 is co-operative even with code 0.
    const Case cases[] = {
        {6, 0x2010, false, false, false, false},
        {6, 0x3010, true, false, false, false},
        {7, 0, false, false, true, false},
        {7, 0x2001, false, true, true, false},
        {1, 0x5001, false, false, false, true},
        {2, 0x5001, false, false, false, true},
        {6, 0x5001, false, false, false, false},
    };
    for (const auto& c : cases) {
        g.play_type = c.play;
        g.event_code = c.code;
        EXPECT_EQ(is_event_play(), c.event) << c.play << " " << c.code;
        // Outside an event battle the answer is 0 even though event_code is set, as with 0x2010 in
        // play type 6.
        EXPECT_EQ(event_play_code(), c.event ? c.code : 0);
        EXPECT_EQ(is_play_type_7_sub_2(), c.coop7);
        EXPECT_EQ(is_coop_battle(), c.coop);
        EXPECT_EQ(is_play_type_1_2_sub_5(), c.nation);
    }
}

TEST_F(GameFlowTest, RuleFlagPredicates) {
    GameRuleRecord& r = battle_setup().rule;
    r.flags = (1u << 12) | (1u << 13);  // mock bit 3 clear
    EXPECT_TRUE(rule_has_team_flag(-1));
    EXPECT_TRUE(rule_has_team_flag(0));
    EXPECT_TRUE(rule_has_team_flag(1));
    EXPECT_FALSE(rule_has_team_flag(5));
    r.flags |= 1u << 3;  // mock battle vetoes
    EXPECT_FALSE(rule_has_team_flag(0));
    // A plain assignment, so bit 3 and the team bits go and bit 4 stands alone. The bonus then
    // still depends on two more things: a true argument refuses it, and so does bit 14 of the flow
    // flags.
    r.flags = (1u << 4);
    EXPECT_TRUE(rule_bonus_bc(false));
    EXPECT_FALSE(rule_bonus_bc(true));
    game_flow().flags |= 1u << 14;
    EXPECT_FALSE(rule_bonus_bc(false));
    game_flow().flags &= ~(1u << 14);
    // The upper bound is inclusive: with 3 to 10, rank 10 gets in and rank 2 falls just short.
    r.rank_min = 3;
    r.rank_max = 10;
    EXPECT_FALSE(rule_accepts_rank(2));
    EXPECT_TRUE(rule_accepts_rank(10));
    r.stage = 203;
    EXPECT_TRUE(rule_stage_is_listed(-1));
    EXPECT_FALSE(rule_stage_is_listed(0));
}

TEST_F(GameFlowTest, BattleSecondsLeftAndTimeUp) {
    GameFlowState& g = game_flow();
    // With no end time set the answer is -1, which must not be taken for a time that has run out,
    // or a battle would be over before its clock had started.
    EXPECT_EQ(battle_seconds_left(), -1.0f);
    EXPECT_FALSE(battle_time_is_up());
    g.battle_end_time = 5000;
    g_clock = 2500;
    EXPECT_EQ(battle_seconds_left(), 2.5f);
    // Four seconds past the end gives 0 and not -4, so -1 keeps its separate meaning.
    g_clock = 9000;
    EXPECT_EQ(battle_seconds_left(), 0.0f);
    EXPECT_TRUE(battle_time_is_up());
}

TEST_F(GameFlowTest, OpeningHoursPhase) {
    uint8_t* gp = gen_param_live();
    EXPECT_EQ(opening_hours_phase(3, 2, 30), 0);  // the two rank tables agree
    // A phase other than 0 needs the two rank tables to differ for the pilot's rank, here rank 3.
    // The phases then follow the day: 1 at 09:00, 2 at 15:00 and 3 at 02:30, which belongs to the
    // evening before.
    gp[GP_RANK_RULE2_OFS + 3] = 1;
    EXPECT_EQ(opening_hours_phase(3, 2, 30), 3);  // 02:30 counts as 26:30
    EXPECT_EQ(opening_hours_phase(3, 9, 0), 1);
    EXPECT_EQ(opening_hours_phase(3, 15, 0), 2);
    gp[GP_RANK_RULE2_OFS + 3] = 0;
}

TEST_F(GameFlowTest, AfterBattleNoticeKeepsItsMaskUntilCleared) {
    GameFlowState& g = game_flow();
    battle_setup().rule.flags = 0;
    EXPECT_EQ(pick_after_battle_notice(), 0);
    g.play_type = 3;
    EXPECT_EQ(pick_after_battle_notice(), 1);
    g.play_type = 1;
    EXPECT_EQ(pick_after_battle_notice(), 1);  // still in the mask
    // A cause that has gone does not withdraw its notice, so the mask has to be emptied before a
    // new cause can be judged alone. The decided result, flag0, then gives 12.
    g.notice_mask = 0;
    battle_setup().game_result.flag0 = 1;
    EXPECT_EQ(pick_after_battle_notice(), 12);
}

// An event or co-operative event credit ends with kind 7 (the room does not go on) only when
// its event is not open now: not running, or before or after today's opening hours.
TEST_F(GameFlowTest, AfterBattleNoticeOfAnEventByItsScheduleState) {
    // Static, because a lambda without captures can still read it; one with captures would not
    // convert to a plain function pointer.
    static uint32_t state = 0;
    core_imports().event_state = [](uint16_t) { return state; };
    core_imports().title_link_level = [] { return 1; };
    // State 0x02 by itself is an event that is open now. With 0x10 or 0x20 added it is still
    // running but outside its hours, and without 0x02, as in 0x00 and 0x04, it counts as closed.
    const struct {
        int play_type;
        uint16_t code;
        uint32_t state;
        bool closed;
    } kCases[] = {
        {7, 0x2016, 0x02, false}, {7, 0x2016, 0x12, true}, {7, 0x2016, 0x22, true}, {7, 0x2016, 0x00, true},
        {6, 0x0011, 0x02, false}, {6, 0x0011, 0x04, true},
    };
    for (const auto& k : kCases) {
        game_flow_reset();
        GameFlowState& g = game_flow();
        battle_setup().rule.flags = 0;
        g.play_type = k.play_type;
        g.event_code = k.code;
        state = k.state;
        // An open event may end with some other kind, so the rows check only whether the answer is
        // 7.
        EXPECT_EQ(pick_after_battle_notice() == 7, k.closed) << std::hex << k.code << " state " << k.state;
    }
}

// A co-operative event's decided result whose winner is not the pilot's team ends with kind 9
// (before kind 12, any decided result); without a battle record nothing differs.
TEST_F(GameFlowTest, AfterBattleNoticeOfACoopEventWonByTheOtherTeam) {
    static int team = -1;
    core_imports().event_state = [](uint16_t) { return uint32_t(0x02); };
    core_imports().title_link_level = [] { return 1; };
    core_imports().own_team = [] { return team; };
    // A winner of 255 matches neither team and so still counts as not the pilot's, giving 9. The
    // last row has the same mismatch as the first but is no co-operative event, so it falls
    // through to 12.
    const struct {
        int own_team, winner, play_type, kind;
    } kCases[] = {
        {0, 1, 7, 9}, {1, 1, 7, 12}, {-1, 1, 7, 12}, {0, 255, 7, 9}, {0, 1, 1, 12},
    };
    for (const auto& k : kCases) {
        game_flow_reset();
        GameFlowState& g = game_flow();
        battle_setup().rule.flags = 0;
        g.play_type = k.play_type;
        g.event_code = k.play_type == 7 ? 0x2016 : 0;
        team = k.own_team;
        battle_setup().game_result.flag0 = 1;
        battle_setup().game_result.winner = uint8_t(k.winner);
        EXPECT_EQ(pick_after_battle_notice(), k.kind) << "team " << k.own_team << " winner " << k.winner;
    }
    // The result lives in the battle setup and not in the flow state, so it is cleared separately.
    battle_setup().game_result = GameResultSummary{};
}

// A running co-operative event: below its final level the room ends (13 under the pilot's
// grade threshold, 14 at or above it); at the final level it goes on (3 offers the rematch
// with the pilot's band shown, 0 without). The level is the card's, the cap the room's rule
// row's level count less one; the threshold the band of the card's five grades.
TEST_F(GameFlowTest, AfterBattleNoticeOfACoopEventByLevelAndThreshold) {
    static int level = 0, grades = 0;
    core_imports().event_state = [](uint16_t) { return uint32_t(0x02); };
    core_imports().title_link_level = [] { return 1; };
    // Serves the level as the two bytes of a little-endian word, the low one signed as a stats
    // byte is: level 299 arrives as 43 and 1, level 255 as -1 and 0.
    core_imports().stats_byte = [](int ofs) { return ofs == 652 ? int(int8_t(level & 0xFF)) : ofs == 653 ? (level >> 8) : 0; };
    core_imports().grade_sum = [] { return grades; };
    const int kRow = 3;
    uint8_t* row = gen_param_live() + GP_RULE_OFS + GP_RULE_SIZE * kRow;
    // The row lies in the shared live parameter block, so its two count bytes are kept here and
    // put back at the end.
    const uint8_t saved[2] = {row[12], row[13]};
    // The rows mark the band edges: a grade sum of 14 is band 0, 15 and 21 are band 1, 22 is band
    // 2. The room's difficulty is held against that band: difficulty 1 with band 2 is under it and
    // gives 13, difficulty 2 reaches it and gives 14.
    const struct {
        const char* what;
        uint16_t levels;  // the rule row's level count
        int level, grades, difficulty, coop_extra;
        int kind;
    } kCases[] = {
        {"the demo raid: level 1 of 128, no grades, easy", 128, 0, 0, 0, 0, 14},
        {"below the final level, band 1 over an easy room", 128, 0, 15, 0, 0, 13},
        {"below the final level, band 2 over a hard room", 128, 126, 22, 1, 0, 13},
        {"band 2 in a very hard room is at the threshold", 128, 0, 30, 2, 0, 14},
        {"at the final level, at the threshold", 128, 127, 0, 0, 0, 0},
        {"at the final level, band 1 over an easy room", 128, 127, 21, 0, 0, 3},
        {"a level past the cap counts as final", 128, 300, 14, 0, 0, 0},
        {"a level of 256 and over reads the word's high byte", 300, 299, 0, 0, 0, 0},
        {"the word's high byte: 255 is below 299", 300, 255, 0, 0, 0, 14},
        {"a super-hard room (the co-op-extra mark makes it 2) at band 2", 128, 0, 22, 3, 1, 14},
        {"a count of 1 or none: every level is the final one", 1, 0, 15, 0, 0, 3},
        {"a count of 0 with no grades", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& k : kCases) {
        game_flow_reset();
        GameFlowState& g = game_flow();
        GameRuleRecord& r = battle_setup().rule;
        r.flags = 0;
        // The level count is found through this index, so it must name the same row whose bytes
        // are written below.
        r.index = kRow;
        r.difficulty = uint8_t(k.difficulty);
        r.detail[RULE_DETAIL_COOP_EXTRA] = uint8_t(k.coop_extra);
        row[12] = uint8_t(k.levels), row[13] = uint8_t(k.levels >> 8);
        g.play_type = 7;
        g.event_code = 0x2016;
        level = k.level;
        grades = k.grades;
        EXPECT_EQ(pick_after_battle_notice(), k.kind) << k.what;
    }
    // Not a co-operative event (no event code): none of the co-operative kinds.
    game_flow_reset();
    battle_setup().rule.flags = 0;
    battle_setup().rule.index = kRow;
    row[12] = 128, row[13] = 0;
    game_flow().play_type = 7;
    // With an event code these values would give 13 or 14, since level 0 is below the final level
    // of 127.
    level = 0, grades = 22;
    EXPECT_EQ(pick_after_battle_notice(), 0);
    row[12] = saved[0], row[13] = saved[1];
}

// The battle's rank move (the score's tally of this cabinet's pilot): a rise that brings a
// class-check mission the card does not hold offers the mission (4); a move, or the Aether
// event's level move, that takes the pilot out of the room's ranks ends the room (10).
TEST_F(GameFlowTest, AfterBattleNoticeOfTheBattlesRankMove) {
    static BattleRankMove move;
    static bool tallied = false;
    static int flags = 0, mission = 0;
    // The record is filled in either way; the return value decides whether it counts. The row
    // without a tally passes a full rise and still expects 0.
    core_imports().battle_rank_move = [](BattleRankMove* out) {
        *out = move;
        return tallied;
    };
    core_imports().pilot_rank = [] { return 5; };
    // The Aether levels: 3 in the solo battle (682), 2 in the team battle (692).
    core_imports().stats_byte = [](int ofs) { return ofs == 0 ? flags : ofs == 608 ? mission : ofs == 682 ? 3 : ofs == 692 ? 2 : 0; };
    core_imports().event_state = [](uint16_t) { return uint32_t(0x02); };
    core_imports().title_link_level = [] { return 1; };
    // The two marks are rise and fall, followed by the present rank, the rank after a rise, the
    // rank after a fall, and the mission a rise brings, 0 for none.
    const BattleRankMove kRise{true, false, 5, 6, 4, 12}, kFall{false, true, 5, 6, 4, 12};
    const BattleRankMove kLevelRise{true, false, 3, 4, 2, 0};
    // Where both would apply, leaving the room wins: a rise from 5 to 6 in a room for rank 5 only
    // gives 10, although mission 12 is not held either. The last row has no move at all, but the
    // team level of 2 lies outside 3 to 3.
    const struct {
        const char* what;
        int play_type, battle_kind;
        BattleRankMove move;
        bool tallied;
        int flags, mission, rank_min, rank_max;
        int kind;
    } kCases[] = {
        {"a rise that brings mission 12", 1, 0, kRise, true, 0, 0, 0, 45, 4},
        {"the card holds mission 12 already", 1, 0, kRise, true, 0, 12, 0, 45, 0},
        {"the card's bit 7: no mission given", 1, 0, kRise, true, 0x80, 0, 0, 45, 0},
        {"the rank's row names no mission", 1, 0, BattleRankMove{true, false, 5, 6, 4, 0}, true, 0, 0, 0, 45, 0},
        {"a rise at the top rank moves nothing", 1, 0, BattleRankMove{true, false, 5, 5, 4, 12}, true, 0, 0, 0, 45, 0},
        {"no tally of this battle", 1, 0, kRise, false, 0, 0, 0, 45, 0},
        {"the rise leaves the room's ranks", 1, 0, kRise, true, 0, 0, 5, 5, 10},
        {"the fall leaves the room's ranks", 1, 0, kFall, true, 0, 0, 5, 5, 10},
        {"no move keeps the pilot in the room", 1, 0, BattleRankMove{false, false, 5, 6, 4, 12}, true, 0, 0, 5, 5, 0},
        {"an in-store battle keeps no room", 4, 0, kFall, true, 0, 0, 5, 5, 0},
        {"the Aether event's level rises out of the room", 6, kBattleKindSolo, kLevelRise, true, 0, 0, 0, 3, 10},
        {"the Aether event's level rises inside the room", 6, kBattleKindSolo, kLevelRise, true, 0, 0, 0, 4, 0},
        {"the team Aether event's level stays out of the room", 6, kBattleKindTeamAether, BattleRankMove{}, true, 0, 0, 3, 3, 10},
    };
    for (const auto& k : kCases) {
        game_flow_reset();
        GameFlowState& g = game_flow();
        GameRuleRecord& r = battle_setup().rule;
        r.flags = 0;
        r.rank_min = uint8_t(k.rank_min);
        r.rank_max = uint8_t(k.rank_max);
        g.play_type = k.play_type;
        // The battle kind decides which of the two Aether levels is compared with the room, so the
        // event rows must set it.
        if (k.play_type == 6) {
            g.event_code = 0x0011;
            r.battle_kind = uint8_t(k.battle_kind);
        }
        move = k.move;
        tallied = k.tallied;
        flags = k.flags;
        mission = k.mission;
        EXPECT_EQ(pick_after_battle_notice(), k.kind) << k.what;
    }
}

TEST_F(GameFlowTest, CreditFlagsAndSmallSetters) {
    GameFlowState& g = game_flow();
    set_credit_flags_from_player();  // rank 0 without a card
    EXPECT_TRUE(g.flags & (1u << 26));
    EXPECT_TRUE(g.flags & (1u << 25));
    EXPECT_TRUE(g.flags & (1u << 27));
    g.pending_event_code = 0x3001;
    g.pending_event_value = 9;
    commit_event_code();
    EXPECT_EQ(g.event_code, 0x3001);
    EXPECT_EQ(g.pending_event_code, 0);
    set_master_state(4);
    g.master_seconds = 3.0f;
    // Setting the state it already has leaves the timer running. Only a real change, 4 to 5,
    // zeroes the seconds and records the previous state.
    set_master_state(4);
    EXPECT_EQ(g.master_seconds, 3.0f);
    set_master_state(5);
    EXPECT_EQ(g.master_seconds, 0.0f);
    EXPECT_EQ(g.master_state_prev, 4);
}
