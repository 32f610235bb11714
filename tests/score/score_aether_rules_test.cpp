// The Aether battles' point rules as the score reads them from the battle's rule record, and
// what a down then costs the downed robot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "netservice/nupl_params.h"
#include "score/score_tables.h"
#include "titlecmd/netdata_commands.h"
#include "score_fixture.h"

namespace {

class AetherRulesTest : public ScoreTest {
protected:
    uint8_t saved[GEN_PARAM_SIZE];
    GameRuleRecord rule{};
    GameRuleRecord* was = nullptr;
    void SetUp() override {
        gen_param_get(saved);
        ScoreTest::SetUp();
        was = game_flow().rule;
    }
    void TearDown() override {
        game_flow().rule = was;
        ScoreTest::TearDown();
        gen_param_load(saved);
    }
    // Template 2 of the kind with its bytes 216..233 as given (the title server's rule
    // conversion writes the Aether battles' word and bytes there), built into the battle's
    // rule record and read by the score.
    void use_rule(int kind, uint16_t word, const uint8_t (&bytes)[16]) {
        uint8_t* t = gen_param_live() + GP_RULE_OFS + 2 * GP_RULE_SIZE;
        t[23] = uint8_t(kind);
        bytes::put_u16le(t + 216, word);
        std::memcpy(t + 218, bytes, 16);
        make_game_rule(2, &rule, nullptr);
        game_flow().rule = &rule;
        score_env_refresh(score_env());
    }
};

// Record bytes 258..273 in order: down loss percent and cap, hazard drop percent and cap,
// crystals, waves, wave level, coin level, killer share percent and cap, extra drop percent
// and cap, rate gain, rate decay period, special share percent and cap.
constexpr uint8_t kOwn[16] = {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};

TEST_F(AetherRulesTest, TheAetherBattlesReadTheirRulesBytesFieldByField) {
    for (int kind : {5, 6}) {
        use_rule(kind, 700, kOwn);
        const ScoreEnv& e = score_env();
        EXPECT_EQ(e.battle_kind, kind);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(e.rule_aether[i], kOwn[i]) << "kind " << kind << ", byte " << 258 + i;
        EXPECT_EQ(e.rule_kind5_word, 700) << kind;
    }
    // Kind 5's word replaces its limit and maximum when the tables are set up.
    use_rule(5, 700, kOwn);
    score_tables_reset();
    EXPECT_EQ(aether_params().kind5_limit, 700);
    EXPECT_EQ(aether_params().aether_max, 700);
    // The same bytes of the other kinds (front-line ratio, co-op bot levels and enemy data)
    // are none of the points'.
    for (int kind : {0, 2, 3}) {
        use_rule(kind, 700, kOwn);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(score_env().rule_aether[i], 0) << "kind " << kind << ", byte " << 258 + i;
        EXPECT_EQ(score_env().rule_kind5_word, 0) << kind;
    }
}

// The title server's rule values land where the score reads them: its conversion writes the
// template, the rule record carries the template's bytes, the score reads the record's.
TEST_F(AetherRulesTest, TheTitleServersRuleValuesReachTheScoresBytes) {
    NetDataAttendResponse a;
    a.ms_close = a.ms_open = a.ms_maintenance_time = "2026-01-01 04:00:00.0";
    MvrRule& m = a.rules[2];
    m.battle_time = 300;
    m.map_member = 10;
    m.battle_kind = 6;
    for (int n = 0; n < 20; ++n) m.extra_rule_value_i[n] = 100 + n;
    m.extra_rule_value_i[0] = 900;
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_get(block.data());
    ASSERT_TRUE(nupl_params_from_attend(block.data(), a));
    gen_param_load(block.data());
    make_game_rule(2, &rule, nullptr);
    game_flow().rule = &rule;
    score_env_refresh(score_env());
    // Record byte 258 + i takes the value n of the conversion's table.
    const int value_of[16] = {7, 9, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(score_env().rule_aether[i], 100 + value_of[i]) << "byte " << 258 + i;
    EXPECT_EQ(score_env().rule_kind5_word, 900);
    EXPECT_EQ(rule.aetherpoint_qualify, 900);  // kind 6's margin is the same word
}

// A template made for another kind (the demo's one template for every kind) carries no point
// rules: the score reads the demo's, and keeps the field objects' bytes of the rule.
TEST_F(AetherRulesTest, ATemplateWithoutPointRulesReadsTheDemosOwn) {
    const uint8_t objects_only[16] = {0, 0, 0, 0, 7, 2, 3, 9};
    use_rule(6, 0, objects_only);
    const uint8_t demo[16] = {40, 100, 20, 50, 7, 2, 3, 9, 20, 50, 0, 0, 10, 10, 10, 20};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(score_env().rule_aether[i], demo[i]) << "byte " << 258 + i;
    EXPECT_EQ(score_env().rule_kind5_word, 0);
    // One point rule of its own is a rule of its own: the others stay 0.
    const uint8_t one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 25};
    use_rule(6, 0, one);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(score_env().rule_aether[i], one[i]) << "byte " << 258 + i;
}

// A down costs the rule's share of what the robot carries, at least the smallest loss of the
// kind, never more than it carries; the killer is handed part of that loss, never more.
TEST_F(AetherRulesTest, ADownLosesTheRulesShareNeverMoreThanTheRobotCarries) {
    const struct {
        int kind, carried, percent, cap, share_percent, share_cap;
        int lost, share;
    } kCases[] = {
        {6, 100, 40, 100, 20, 50, 40, 20},  // 40 % of 100; the killer 20 % of it
        {6, 200, 40, 50, 20, 50, 50, 40},   // the cap
        {6, 7, 40, 100, 20, 50, 7, 2},      // 3 is below kind 6's smallest loss (10): all 7
        {6, 30, 0, 0, 0, 0, 10, 0},         // no loss rule: the smallest loss
        {6, 0, 40, 100, 20, 50, 0, 0},      // nothing carried: nothing lost
        {6, 50, 10, 100, 90, 100, 10, 10},  // the killer's share held to the loss
        {5, 100, 40, 100, 20, 50, 40, 20},  // kind 5 has no smallest loss
        {5, 7, 40, 100, 20, 50, 3, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", carried " << c.carried);
        const uint8_t b[16] = {uint8_t(c.percent), uint8_t(c.cap), 0, 0, 0, 0, 0, 0,
                               uint8_t(c.share_percent), uint8_t(c.share_cap)};
        // A zero rule would read as the demo's: the cases without one set the byte at 268.
        uint8_t with[16];
        std::memcpy(with, b, 16);
        if (c.percent == 0) with[268 - 258] = 1;
        use_rule(c.kind, 0, with);
        score_task_init();
        setup_records();
        ScoreRecord& r = rec(0);
        r.aether = c.carried;
        int lost = -1, share = -1;
        const int diff = score_aether_event(0, 1, 2, 0, nullptr, &lost, nullptr, &share);
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(diff, -c.lost);
        EXPECT_EQ(r.aether, c.carried - c.lost);
        EXPECT_EQ(share, c.share);
    }
}

// The progress level tells how much a hazard would take: the aether less kind 6's fixed loss
// (10), times the drop percent, at most the cap; 0 up to the smallest drop (10), 2 from 20.
TEST_F(AetherRulesTest, TheProgressLevelIsTheHazardDropsSize) {
    const struct {
        int kind, aether, percent, cap, level;
    } kCases[] = {
        {6, 50, 20, 50, 0},  {6, 70, 20, 50, 1},  {6, 110, 20, 50, 2}, {6, 200, 20, 15, 1},
        {5, 100, 20, 50, 2}, {5, 50, 20, 50, 0},  {5, 60, 20, 50, 1},  {0, 200, 20, 50, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", aether " << c.aether << ", cap " << c.cap);
        const uint8_t b[16] = {0, 0, uint8_t(c.percent), uint8_t(c.cap)};
        use_rule(c.kind, 0, b);
        score_task_init();
        setup_records();
        rec(0).aether = c.aether;
        EXPECT_EQ(score_kind56_level(0), c.level);
    }
}

// A robot brought into play: the entry's first sortie brings kind 5's sortie bonus (50), each
// later one (back from a down) only raises what the robot still carries to kind 5's floor
// (20); kind 6 gives neither, other kinds carry no Aether. Every sortie counts for its type.
TEST_F(AetherRulesTest, TheFirstSortieBringsTheBonusALaterOneTopsUpToTheFloor) {
    const struct {
        int kind;
        bool later;   // after a first sortie
        int carried;  // at this sortie
        int aether, diff;
    } kCases[] = {
        {5, false, 0, 50, 50},    // the sortie bonus
        {5, true, 8, 20, 12},     // a later life: up to the floor, no bonus
        {5, true, 0, 20, 20},
        {5, true, 35, 35, 0},     // above the floor: kept as it is
        {5, false, 490, 500, 10}, // at most the maximum
        {6, false, 0, 0, 0},      {6, true, 5, 5, 0},
        {0, false, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.later ? ", a later sortie" : ", the first sortie")
                                        << " carrying " << c.carried);
        const uint8_t none[16] = {};
        use_rule(c.kind, 0, none);
        score_task_init();
        setup_records();
        ScoreRecord& r = rec(0);
        if (c.later) score_sortie(0, 1);
        r.aether = c.carried;
        EXPECT_EQ(score_sortie(0, 2), c.diff);
        EXPECT_EQ(r.aether, c.aether);
        EXPECT_EQ(r.sorties, c.later ? 2 : 1);
        EXPECT_EQ(r.robot_type, 2);
    }
}

}  // namespace
