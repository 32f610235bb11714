// The planner: the ten operators, the effect rule, chains, the 100-step bound, reselection;
// the bot data file: a round trip and bad files by table.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"
#include "base/debugflags.h"
#include "base/rand.h"
#include "bot/bot_work.h"
#include "bot/script/bot_data.h"
#include "bot/script/bot_planner.h"

using bytes::get_u32le;
using bytes::put_u32le;

namespace {

// Each operator from 0 to 9 has a row that holds and a row that fails. Operator 6 asks that both
// values are non-zero, so 1 and 2 hold although they share no bit; operator 8 asks for a common
// bit, so 6 and 2 hold but 4 and 2 do not. Compared as signed numbers, 0xFFFFFFFF would be -1 and
// the >= 1 row would fail. Codes 10 and -1 never hold, even for equal values.
TEST(BotCondition, TenOperators) {
    struct C { int op; uint32_t a, b; bool holds; } kCases[] = {
        {0, 3, 3, true},  {0, 3, 4, false}, {1, 3, 4, true},  {1, 3, 3, false}, {2, 5, 5, true},
        {2, 4, 5, false}, {3, 5, 5, true},  {3, 6, 5, false}, {4, 6, 5, true},  {4, 5, 5, false},
        {5, 4, 5, true},  {5, 5, 5, false}, {6, 1, 2, true},  {6, 0, 2, false}, {7, 0, 2, true},
        {7, 0, 0, false}, {8, 6, 2, true},  {8, 4, 2, false}, {9, 0, 1, true},  {9, 0, 0, false},
        {2, 0xFFFFFFFFu, 1, true},   // unsigned
        {10, 1, 1, false}, {-1, 1, 1, false},
    };
    for (const C& c : kCases) EXPECT_EQ(bot_condition_op(c.op, c.a, c.b), c.holds) << c.op << " " << c.a << " " << c.b;
}

// The operator comes last: cond(6, 1, 0) reads "var 6 == 1". The tests use cond(0, 0, 0) as a
// condition that holds, because var 0 is 0 in a fresh BotWork and no test here writes it.
BotCondition cond(int var, uint32_t value, int op) { return BotCondition{var, value, op}; }

// A test fills data through add_action and add_state, hands it over with install, then calls
// bot_planner_update and reads the planner's result. The planner points at work, so a test can
// change a variable, the role or the level between two updates and the next update sees it.
struct PlannerFixture : ::testing::Test {
    BotData data;
    BotWork work;
    BotPlanner planner;

    void SetUp() override {
        data.scripts = {"function init() end function exec() return 1 end function dest() end"};
        data.actions.resize(1);    // entry 0 is never planned
        data.states.resize(1);
        BotDataProfile p{};
        p.fill(0);
        data.profiles = {p};
    }
    // The installed data is global and outlives the fixture, so it is dropped before the next
    // test.
    void TearDown() override { bot_data_unload(); }
    // The id equals the entry's index, which the file parser also demands. SetUp already made
    // entry 0, so the first action added gets id 1.
    int add_action(BotCondition pre, BotCondition eff) {
        BotDataAction a;
        a.id = int32_t(data.actions.size());
        a.pre = pre;
        a.effect = eff;
        data.actions.push_back(a);
        return a.id;
    }
    int add_state(BotCondition c, BotCondition goal) {
        data.states.push_back(BotDataState{c, goal});
        return int(data.states.size()) - 1;
    }
    // Makes one state set and one action set. The profile is all zero, so any role and level picks
    // these two. The data goes in before the planner is bound to it.
    void install(std::vector<int32_t> states, std::vector<int32_t> actions) {
        data.state_sets = {states};
        data.action_sets = {actions};
        bot_data_install(data);
        planner.bot = &work;
        bot_planner_bind(&planner);
    }
    // The list ends with a 0, so id 0 cannot stand for an action in it.
    std::vector<int32_t> plan() const { return planner.installed; }
};

TEST_F(PlannerFixture, ChainsBackwardAndReversesThePlan) {
    // goal var 5 == 1 <- action A (needs var 6 == 1) <- action B (needs var 7 == 0, holds)
    const int a = add_action(cond(6, 1, 0), cond(5, 1, 0));
    const int b = add_action(cond(7, 0, 0), cond(6, 1, 0));
    const int s = add_state(cond(0, 0, 0), cond(5, 1, 0));
    install({s}, {a, b});
    ASSERT_TRUE(bot_planner_update(&planner, false, false));
    EXPECT_EQ(plan(), (std::vector<int32_t>{b, a, 0}));
    // The length leaves out the closing 0: two actions, three entries.
    EXPECT_EQ(planner.plan_length, 2);
    EXPECT_EQ(planner.current_state, s);
}

// Var 5 starts at 0, so the goal holds before any action runs. The planner still installs an
// action whose effect meets it, not an empty plan.
TEST_F(PlannerFixture, GoalAlreadyHeldStillPlansOneAction) {
    const int a = add_action(cond(0, 0, 0), cond(5, 0, 0));
    const int s = add_state(cond(0, 0, 0), cond(5, 0, 0));
    install({s}, {a});
    ASSERT_TRUE(bot_planner_update(&planner, false, false));
    EXPECT_EQ(plan(), (std::vector<int32_t>{a, 0}));
}

// Both results fit a test of the need's value by the effect's own comparison: 5 >= 3 holds, 1 >= 3
// does not. Var 1 selects which of the two states applies.
TEST_F(PlannerFixture, EffectComparisonKeepsTheTablesRule) {
    // An effect "var 7 >= 3" meets a need "var 7 >= 5" but not "var 7 >= 1".
    const int a = add_action(cond(0, 0, 0), cond(7, 3, 2));
    const int s5 = add_state(cond(1, 0, 0), cond(7, 5, 2));
    const int s1 = add_state(cond(1, 1, 0), cond(7, 1, 2));
    install({s5, s1}, {a});
    EXPECT_TRUE(bot_planner_update(&planner, false, false));
    work.view.var[1].value = 1;
    EXPECT_FALSE(bot_planner_update(&planner, false, false));
    EXPECT_EQ(planner.current_state, s1);   // set even though planning failed
    EXPECT_EQ(planner.plan_length, 0);
    EXPECT_EQ(plan(), (std::vector<int32_t>{a, 0}));   // the runner's plan is untouched
}

// Two separate failures: first no state's condition holds (var 3 is 0, not 1) and the current
// state stays 0; then state t holds, but no action has an effect on var 9.
TEST_F(PlannerFixture, NoStateHoldsOrNoActionGivesFalse) {
    const int a = add_action(cond(0, 0, 0), cond(5, 1, 0));
    const int s = add_state(cond(3, 1, 0), cond(5, 1, 0));
    const int t = add_state(cond(0, 0, 0), cond(9, 1, 0));
    install({s}, {a});
    EXPECT_FALSE(bot_planner_update(&planner, false, false));
    EXPECT_EQ(planner.current_state, 0);
    data.state_sets = {{t}};
    install({t}, {a});
    EXPECT_FALSE(bot_planner_update(&planner, false, false));
}

// The second argument says the plan has finished, the third that one is still running. An
// unchanged state is left alone only while running and unfinished; with both flags false it is
// planned afresh.
TEST_F(PlannerFixture, RunningStateIsKeptUntilFinished) {
    const int a = add_action(cond(0, 0, 0), cond(5, 1, 0));
    const int s = add_state(cond(0, 0, 0), cond(5, 1, 0));
    install({s}, {a});
    EXPECT_TRUE(bot_planner_update(&planner, false, false));
    EXPECT_FALSE(bot_planner_update(&planner, false, true));
    EXPECT_TRUE(bot_planner_update(&planner, true, true));
    EXPECT_TRUE(bot_planner_update(&planner, false, false));
}

TEST_F(PlannerFixture, ChainsLongerThanOneHundredFail) {
    // Action k achieves var 1 == k from var 1 == k + 1; the goal needs 101 steps, then 100.
    for (int k = 1; k <= 101; ++k) add_action(cond(1, uint32_t(k + 1), 0), cond(1, uint32_t(k), 0));
    std::vector<int32_t> all;
    for (int k = 1; k <= 101; ++k) all.push_back(k);
    work.view.var[1].value = 102;
    const int s = add_state(cond(0, 0, 0), cond(1, 1, 0));
    install({s}, all);
    // From 102 the way down to 1 takes actions 101 to 1, one step too many. From 101 it takes 100
    // to 1, which just fits, so the plan starts with id 100 and its entry 99 is id 1.
    EXPECT_FALSE(bot_planner_update(&planner, false, false));
    EXPECT_EQ(planner.plan_length, 0);
    work.view.var[1].value = 101;
    ASSERT_TRUE(bot_planner_update(&planner, true, false));
    EXPECT_EQ(planner.plan_length, 100);
    EXPECT_EQ(plan().front(), 100);
    EXPECT_EQ(plan()[99], 1);
}

TEST_F(PlannerFixture, CandidatesAreDrawnOnlyWhenThereAreSeveral) {
    const int a = add_action(cond(0, 0, 0), cond(5, 1, 0));
    const int b = add_action(cond(0, 0, 0), cond(5, 1, 0));
    const int s = add_state(cond(0, 0, 0), cond(5, 1, 0));
    install({s}, {a});
    const uint32_t st = game_rand_state();
    EXPECT_TRUE(bot_planner_update(&planner, true, false));
    // A lone candidate must leave the game's random state as it was; otherwise each plan would
    // shift later draws.
    EXPECT_EQ(game_rand_state(), st);
    data.state_sets = {{s}};
    install({s}, {a, b});
    int seen[2] = {};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(bot_planner_update(&planner, true, false));
        ++seen[plan()[0] == a ? 0 : 1];
    }
    // An even draw gives about 100 each with a deviation near 7, so a bound of 50 leaves wide room
    // for chance.
    EXPECT_GT(seen[0], 50);
    EXPECT_GT(seen[1], 50);
}

TEST_F(PlannerFixture, ProfileColumnsByRoleAndLevel) {
    const int a = add_action(cond(0, 0, 0), cond(5, 1, 0));
    const int b = add_action(cond(0, 0, 0), cond(6, 1, 0));
    const int s = add_state(cond(0, 0, 0), cond(5, 1, 0));
    const int t = add_state(cond(0, 0, 0), cond(6, 1, 0));
    data.state_sets = {{s}, {t}};
    data.action_sets = {{a}, {b}};
    // A profile holds 32 state set columns, then 32 action set columns, each indexed by role * 8 +
    // level. Role 2, level 3 is column 19, and column 51 for the actions. Both states hold at all
    // times, so only the chosen sets decide the plan.
    data.profiles[0][size_t(2 * 8 + 3)] = 1;        // role 2, level 3: state set 1
    data.profiles[0][size_t(32 + 2 * 8 + 3)] = 1;   // and action set 1
    bot_data_install(data);
    planner.bot = &work;
    bot_planner_bind(&planner);
    ASSERT_TRUE(bot_planner_update(&planner, true, false));
    EXPECT_EQ(plan()[0], a);
    work.role = 2, work.level = 3;
    ASSERT_TRUE(bot_planner_update(&planner, true, false));
    EXPECT_EQ(plan()[0], b);
    // The level stays 3, so this reads columns 3 and 35, which are 0 and give the first sets
    // again.
    work.role = 9;   // out of range: role 0
    ASSERT_TRUE(bot_planner_update(&planner, true, false));
    EXPECT_EQ(plan()[0], a);
    work.profile = 1;   // no such profile
    bot_planner_bind(&planner);
    EXPECT_FALSE(bot_planner_update(&planner, true, false));
}

// --- the file ---

BotData sample() {
    // Distinct numbers in the conditions show up swapped fields after a round trip. The empty
    // script and the empty action set cover texts and lists of length zero. Column 40 is 32 + 1 *
    // 8 + 0: the action set of role 1, level 0.
    BotData d;
    d.scripts = {"-- a\nfunction exec() return 1 end", ""};
    d.actions = {BotDataAction{}, BotDataAction{1, 1, {1, 2, 3}, {4, 5, 6}}};
    d.action_sets = {{1}, {}};
    d.states = {BotDataState{}, BotDataState{{7, 8, 9}, {10, 11, 0}}};
    d.state_sets = {{1}};
    BotDataProfile p{};
    p.fill(0);
    p[40] = 1;
    d.profiles = {p, p};
    return d;
}

TEST(BotDataFile, RoundTrip) {
    const std::vector<uint8_t> img = bot_data_write(sample());
    BotData d;
    std::string why;
    ASSERT_TRUE(bot_data_parse(img.data(), img.size(), &d, &why)) << why;
    EXPECT_EQ(d.scripts, sample().scripts);
    EXPECT_EQ(d.actions[1].pre.op, 3);
    EXPECT_EQ(d.actions[1].effect.value, 5u);
    EXPECT_EQ(d.states[1].goal.var, 10);
    EXPECT_EQ(d.action_sets, sample().action_sets);
    EXPECT_EQ(d.profiles[1][40], 1);
}

TEST(BotDataFile, NoScriptsLoads) {
    BotData empty;
    const std::vector<uint8_t> img = bot_data_write(empty);
    BotData d;
    ASSERT_TRUE(bot_data_parse(img.data(), img.size(), &d, nullptr));
    bot_data_install(d);
    EXPECT_EQ(bot_script_count(), 0);
    bot_data_unload();
}

// Each row overwrites one 32-bit word of a good image, so a refusal comes from that word alone.
// The table offsets are read from the header, while the field offsets assume 36-byte actions and
// 32-byte states; a change of the layout must change these rows too.
TEST(BotDataFile, BadFilesAreRefused) {
    const std::vector<uint8_t> good = bot_data_write(sample());
    const uint32_t o_action = get_u32le(good.data() + 0x14), o_aset = get_u32le(good.data() + 0x1C);
    const uint32_t o_state = get_u32le(good.data() + 0x24), o_prof = get_u32le(good.data() + 0x34);
    const uint32_t o_script = get_u32le(good.data() + 0x0C);
    // The values mostly sit just past a limit: operator 10 follows the last one, 9, and state set
    // 1 is refused because the sample has only set 0.
    struct Bad { const char* name; size_t at; uint32_t value; } kBad[] = {
        {"script count huge", 0x08, 0x7FFFFFFF},
        {"action table past the end", 0x14, uint32_t(good.size() - 8)},
        {"profile count", 0x30, 100},
        {"script text outside", o_script, uint32_t(good.size() + 4)},
        {"action id", o_action + 36, 2},
        {"action script index", o_action + 36 + 4, 2},
        {"precondition variable", o_action + 36 + 8, 45},
        {"effect operator", o_action + 36 + 28, 10},
        {"state goal variable", o_state + 32 + 16, 0xFFFFFFFF},
        {"action set list outside", o_aset, uint32_t(good.size())},
        {"action set id outside", get_u32le(good.data() + o_aset), 9},
        {"profile state set", o_prof + 4, 1},
        {"profile action set", o_prof + 4 + 33 * 4, 2},
    };
    for (const Bad& b : kBad) {
        SCOPED_TRACE(b.name);
        std::vector<uint8_t> img = good;
        ASSERT_LE(b.at + 4, img.size());
        put_u32le(img.data() + b.at, b.value);
        BotData d;
        std::string why;
        EXPECT_FALSE(bot_data_parse(img.data(), img.size(), &d, &why));
        EXPECT_FALSE(why.empty());
        // A refused file must leave the output empty, not half filled.
        EXPECT_TRUE(d.scripts.empty() && d.actions.empty());
    }
    // Cut short: the header, and a list without its closing 0 at the file end.
    BotData d;
    // 40 bytes end before the profile count at 0x30.
    EXPECT_FALSE(bot_data_parse(good.data(), 40, &d, nullptr));
    BotData one;
    one.actions.resize(2);
    one.actions[1].id = 1;
    one.action_sets = {{1}};
    std::vector<uint8_t> img = bot_data_write(one);
    img.resize(img.size() - 4);   // drops the closing 0
    EXPECT_FALSE(bot_data_parse(img.data(), img.size(), &d, nullptr));
    // A script text without a terminator.
    BotData s;
    s.scripts = {"abc"};
    img = bot_data_write(s);
    img.resize(img.size() - 1);
    img.back() = 'x';
    EXPECT_FALSE(bot_data_parse(img.data(), img.size(), &d, nullptr));
}

}  // namespace
