// Results of battle kinds 5 and 6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "result/event/sevs.h"
#include "score/event_sched.h"
#include "score/score_bytes.h"
#include "score/score_results.h"
#include "score/score_tables.h"
#include "score/score_tally.h"
#include "score_fixture.h"

using namespace scorebytes;

namespace {

// Fixture for results that depend on the live event parameters. Each test gets event 0x3007 in the
// general parameter block, then calls battle() to describe a battle and runs a result function on
// rec(0), whose result block is read back by byte offset.
class Kind56Test : public ScoreTest {
protected:
    uint8_t saved[GEN_PARAM_SIZE];
    void SetUp() override {
        // The parameter block is shared global state, so it is copied before put_event changes it;
        // the other order would make TearDown restore the test event.
        gen_param_get(saved);
        put_event(0x3007);
        ScoreTest::SetUp();
    }
    // Replaces the whole event block with one that holds just this id and the points below. The
    // points are patched in after event_record_write so that they land on top of what it wrote.
    void put_event(uint16_t id) {
        EventRecord ev;
        ev.id = id;
        uint8_t* p = gen_param_live() + GP_EVENT_OFS;
        std::memset(p, 0, GP_EVENT_SIZE);
        event_record_write(ev, p, GP_EVENT_SIZE);
        // Stores 40, 20, 0 and -20; the casts keep the last one as a 16-bit two's complement
        // value.
        for (int i = 0; i < 4; ++i) put_u16(p, 788 + 2 * i, uint16_t(int16_t(40 - 20 * i)));  // outcome points
        for (int i = 0; i < 4; ++i) put_u16(p, 796 + 2 * i, uint16_t(int16_t(30 - 10 * i)));  // grade points
        put_u16(p, 832, 50);
        p[834] = 10, p[835] = 20;  // counter points (category 1)
    }
    void TearDown() override {
        ScoreTest::TearDown();
        std::memcpy(gen_param_live(), saved, sizeof saved);
    }
    // Describes a battle that team 0, the team of player 0, wins after 300 s. It resets the event
    // code to 0x3007 on every call, so tests of another event set theirs afterwards. The result
    // block is not cleared, so values from an earlier call stay until a result function overwrites
    // them.
    void battle(int kind, bool finished, int limit) {
        ScoreEnv& e = score_env();
        e.battle_kind = kind;
        e.rule_time_s = limit;
        e.rule_players = 4;
        e.outcome_end_reason = 1, e.outcome_winner = 0;
        ScoreWork* w = score_work();
        w->event_code = 0x3007;
        w->finished = finished, w->played_s = 300, w->final_s = 300;
        e.scene_seconds = 300;
        rec(0).aether = 5000;
        rec(0).battle_score = 200;
    }
};

TEST_F(Kind56Test, Kind5EarlyPointsAreGuardedWhenTheReferenceReachesTheLimit) {
    battle(5, true, 600);
    // With the reference equal to the 600 s limit, the span that the early points are measured
    // over is zero. The battle ends at 300 s, so an early finish is in play.
    event_result_params().time_base = 600;  // A - t = 0
    ASSERT_TRUE(score_result_kind5(&rec(0)));
    const int with_guard = get_i32(rec(0).result, 160);
    // With the weight at 0 the early points cannot add anything, so an unchanged total shows that
    // they were already nothing.
    event_result_params().early_weight = 0;  // the early points out altogether
    ASSERT_TRUE(score_result_kind5(&rec(0)));
    EXPECT_EQ(get_i32(rec(0).result, 160), with_guard);
    EXPECT_GE(with_guard, 0);
}

TEST_F(Kind56Test, Kind6WithoutTimeLimit) {
    battle(6, false, 0);  // unfinished without a limit: no event points
    ASSERT_TRUE(score_result_kind6(&rec(0)));
    EXPECT_EQ(get_i32(rec(0).result, 136), 0);
    // The same missing limit with a finished battle still earns points, so it is the unfinished
    // state that gives 0 above.
    battle(6, true, 0);
    ASSERT_TRUE(score_result_kind6(&rec(0)));
    EXPECT_GT(get_i32(rec(0).result, 136), 0);
    EXPECT_EQ(get_u16(rec(0).result, 128), 0x3007);
}

TEST_F(Kind56Test, GradeChangesAndClamps) {
    // Level 0 never loses points (its level points are 45); unfinished kind 5 has no top
    // points and no full-aether points.
    battle(5, false, 600);
    ASSERT_TRUE(score_result_kind5_grade(&rec(0)));
    EXPECT_EQ(get_i32(rec(0).result, 128), 0);
    EXPECT_EQ(get_i32(rec(0).result, 132), 0);
    EXPECT_EQ(get_i32(rec(0).result, 32), 45);
    EXPECT_GE(get_i32(rec(0).result, 40), 0);
    // Kind 6: 149 points score nothing, 300 score 10.
    battle(6, true, 600);
    // Replaces the 200 that battle() sets.
    rec(0).battle_score = 149;
    ASSERT_TRUE(score_result_kind6_grade(&rec(0)));
    EXPECT_EQ(get_i32(rec(0).result, 4), 0);
    rec(0).battle_score = 300;
    ASSERT_TRUE(score_result_kind6_grade(&rec(0)));
    EXPECT_EQ(get_i32(rec(0).result, 4), 10);
    EXPECT_EQ(get_i32(rec(0).result, 8), 20);  // a win of end reason 1
    EXPECT_FALSE(score_result_kind5_grade(&rec(0)));  // not battle kind 5
}

TEST_F(Kind56Test, SubType5PointsStopAtMinus20AndTheTotalAt0) {
    put_event(0x5007);
    battle(0, true, 600);
    score_env().play_type = 1;
    // battle() sets the code in the score work only, so the environment's copy is set here.
    score_env().event_code = 0x5007;
    std::memset(rec(0).result, 0, sizeof rec(0).result);
    // The loss is the input, so it is written after the block is cleared. The value at 352 stays
    // at -75, while 364 is held at -20 and the total at 368 does not go below 0.
    put_i32(rec(0).result, 8, -80);  // a heavy loss
    ASSERT_TRUE(score_event_result_points(&rec(0)));
    EXPECT_EQ(get_i32(rec(0).result, 352), -75);
    EXPECT_EQ(get_i32(rec(0).result, 364), -20);
    EXPECT_EQ(get_i32(rec(0).result, 368), 0);
    score_env().event_sub_index = 3;
    EXPECT_FALSE(score_event_result_points(&rec(0)));
    // Back to an accepted sub index, so that the refusal below comes from play type 5 alone.
    score_env().event_sub_index = 0;
    score_env().play_type = 5;
    EXPECT_FALSE(score_event_result_points(&rec(0)));
}

TEST_F(Kind56Test, EventResultCounterGainAndUnfinishedGrade) {
    put_event(0x1007);
    // The gauges swap with the winner, so the margin is 0.3 both times: 10 x 0.3 x 0.5 = 1.5, plus
    // 10 is 11.5, cut to 11. The losing side gains as much as the winning one.
    for (int own_team_wins : {1, 0}) {
        battle(0, true, 600);
        score_work()->event_code = 0x1007;
        score_work()->final_s = 600, score_work()->played_s = 600;
        score_env().outcome_end_reason = 0;
        score_env().outcome_winner = own_team_wins ? 0 : 1;
        score_env().team_gauge[0] = own_team_wins ? 0.8f : 0.5f;
        score_env().team_gauge[1] = own_team_wins ? 0.5f : 0.8f;
        ASSERT_TRUE(score_result_event(&rec(0)));
        EXPECT_EQ(get_i32(rec(0).result, 152), 11) << own_team_wins;  // trunc(10 x 0.3 x 0.5 + 10)
    }
    // An unfinished battle still gets grade C and the 10 at offset 0, but no counter gain.
    battle(0, false, 600);
    score_work()->event_code = 0x1007;
    ASSERT_TRUE(score_result_event(&rec(0)));
    EXPECT_EQ(rec(0).result[76], 'C');
    EXPECT_EQ(get_i32(rec(0).result, 0), 10);
    EXPECT_EQ(get_i32(rec(0).result, 8), 0);
    EXPECT_EQ(get_i32(rec(0).result, 144), 0);
    EXPECT_EQ(get_i32(rec(0).result, 152), 0);
    score_work()->event_code = 0x1008;  // unknown
    EXPECT_FALSE(score_result_event(&rec(0)));
}

// The event screens read the blocks the tally wrote: an event battle of a team event and the
// two scramble kinds, each with the player's event score and entry from before the battle.
TEST_F(Kind56Test, TheEventScreensReadWhatTheTallyWrote) {
    TestCard card;
    card.loaded = true;
    put_i32(card.pd.stats.b, 856, 1234);
    // The two entries sit 16 bytes apart, one for each event used below, so the entry read back
    // shows which one was picked for the battle's event.
    put_u16(card.pd.stats.b, PDATA_STATS_EVENTS + 16, 0x1007);
    put_u16(card.pd.stats.b, PDATA_STATS_EVENTS + 32, 0x3007);
    put_event(0x1007);
    // Written after put_event, which rewrites the event block.
    put_i32(gen_param_live() + GP_EVENT_OFS, 864, 5000);  // the teams' counters as the battle ends
    put_i32(gen_param_live() + GP_EVENT_OFS, 868, 7000);
    battle(0, true, 600);
    score_work()->event_code = 0x1007;
    score_work()->final_s = 600, score_work()->played_s = 600;
    score_env().outcome_end_reason = 0;
    score_env().team_gauge[0] = 0.8f, score_env().team_gauge[1] = 0.5f;
    ASSERT_TRUE(score_result_event(&rec(0)));
    // The card's values belong to the own player, so rec(0) must be that player's record for the
    // checks on the earlier score and entry to mean anything.
    ASSERT_EQ(score_record(-2), &rec(0));
    EventBattleResult b;
    ASSERT_TRUE(sevs_event_battle_decode(rec(0).result, sizeof rec(0).result, &b));
    EXPECT_FLOAT_EQ(b.seconds, 600.0f);
    EXPECT_NE(std::strchr("SABC", b.grade), nullptr) << int(b.grade);
    EXPECT_TRUE(b.team_contribution);
    EXPECT_EQ(b.force_points, 11);
    EXPECT_GT(b.ep_gained, 0);
    EXPECT_EQ(b.score_before, 1234);
    EXPECT_EQ(get_u16(b.entry_before, 0), 0x1007);
    EXPECT_EQ(b.team_before[0], 5000);
    EXPECT_EQ(b.team_before[1], 7000);
    EXPECT_LE(b.award_count, 10);
    for (int i = 0; i < b.award_count; ++i) EXPECT_TRUE(b.awards[i].counter >= 29 && b.awards[i].counter <= 34);

    // The scramble kinds need their own event in place of 0x1007.
    put_event(0x3007);
    for (int kind : {5, 6}) {
        SCOPED_TRACE(kind);
        battle(kind, true, 600);
        ASSERT_TRUE(kind == 5 ? score_result_kind5(&rec(0)) : score_result_kind6(&rec(0)));
        ScrambleBattleResult s;
        // The decoder is told the kind because the layouts differ: the event points are at 160 for
        // kind 5 and at 136 for kind 6.
        ASSERT_TRUE(sevs_scramble_decode(rec(0).result, sizeof rec(0).result, kind == 6, &s));
        EXPECT_FLOAT_EQ(s.seconds, 300.0f);
        EXPECT_EQ(s.score_before, 1234);
        EXPECT_EQ(get_u16(s.entry_before, 0), 0x3007);
        EXPECT_EQ(s.ep_gained, get_i32(rec(0).result, kind == 5 ? 160 : 136));
        if (kind == 5) {
            EXPECT_NE(std::strchr("SABC", s.grade), nullptr) << int(s.grade);
        }
    }
    EventBattleResult none;
    // A block of 100 bytes is refused even though its contents are valid, and the output shows no
    // points gained.
    EXPECT_FALSE(sevs_event_battle_decode(rec(0).result, 100, &none)) << "a short block";
    EXPECT_EQ(none.ep_gained, 0);
}

}  // namespace
