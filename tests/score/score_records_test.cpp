// Score records over the player data: the rank mission taken at set-up, the event best
// records and the misconduct penalty.
#include <cstring>

#include "card/card_services.h"
#include "card/pdata.h"
#include "support/test_card.h"
#include "player/player_system.h"
#include "score/score_tables.h"
#include "score_fixture.h"

namespace {

struct ScoreCardTest : ScoreTest {
    TestCard card;
    void SetUp() override {
        card.loaded = true;
        ScoreTest::SetUp();
    }
    void TearDown() override {
        ScoreTest::TearDown();
    }
    uint8_t* stats() { return card.pd.stats.b; }
    uint8_t* slot(int s) { return stats() + 756 + 16 * s; }
};

TEST_F(ScoreTest, EnteringPlayersGetTheirScoreRecordSetUp) {
    // A local entry and a remote entry profile each set up the entering player's record, once.
    PlayerSystem players_here;
    for (int id : {1, 3}) {
        rec(id).kills = 7;
        rec(id).player_id = -1;
    }
    ASSERT_TRUE(players_here.enter_local(1, false, 0, "PILOT"));
    EXPECT_EQ(rec(1).player_id, 1);
    EXPECT_EQ(rec(1).kills, 0);
    EXPECT_EQ(rec(3).kills, 7);  // not entered yet
    players_here.records()[3].entry.valid = 1;
    players_here.update_frame();
    EXPECT_EQ(rec(3).player_id, 3);
    EXPECT_EQ(rec(3).kills, 0);
    rec(3).kills = 2;
    players_here.update_frame();  // already entered: the record keeps its counts
    EXPECT_EQ(rec(3).kills, 2);
}

}  // namespace

TEST_F(ScoreCardTest, RankMissionIsLoadedAtSetUp) {
    stats()[608] = 3;
    stats_set_u16(stats(), 606, 2);
    stats_set_u16(stats(), 604, 1500);
    setup_records();
    const ScoreRecord& r = rec(0);
    EXPECT_EQ(r.mission_id, 3);
    EXPECT_EQ(r.mission_points, 2);
    EXPECT_FLOAT_EQ(r.mission_time, 1500.0f);
    EXPECT_EQ(r.mission_cap, mission_row(3)->goal);
    EXPECT_EQ(r.missions[0].kind, mission_row(3)->cond[0].kind);
    EXPECT_EQ(r.mission_untimed, 0);
    // Not in co-operative battles.
    score_env().play_type = 7;
    setup_records();
    EXPECT_EQ(rec(0).mission_id, 0);
}

TEST_F(ScoreCardTest, EventBestRecordsKeepFiveHighestFirst) {
    score_env().play_type = 6;
    score_env().event_code = 0x0012;  // kind 0
    setup_records();
    ScoreRecord& r = rec(0);
    ASSERT_EQ(r.event_code, 0x0012);
    stats_set_u16(slot(2), 0, 0x0012);
    const uint16_t best[5] = {100, 50, 20, 0, 0};
    for (int k = 0; k < 5; ++k) stats_set_u16(slot(2), 4 + 2 * k, best[k]);
    stats_set_i32(r.result, 36, 50);
    EXPECT_TRUE(score_event_record_update());
    const uint16_t expect[5] = {100, 50, 50, 20, 0};  // an equal value goes before the stored one
    for (int k = 0; k < 5; ++k) EXPECT_EQ(stats_u16(slot(2), 4 + 2 * k), expect[k]) << k;
    EXPECT_EQ(stats_u16(slot(2), 2), 1);
    EXPECT_EQ(stats_i32(r.result, 148), 220);
    // A new event takes the first free slot and counts it.
    score_env().event_code = 0x0013;
    setup_records();
    stats_set_i32(rec(0).result, 36, 70000);  // held to 65535
    EXPECT_TRUE(score_event_record_update());
    EXPECT_EQ(stats_u16(slot(0), 0), 0x0013);
    EXPECT_EQ(stats_u16(slot(0), 4), 65535);
    EXPECT_EQ(stats_u16(stats(), 852), 1);
    // All six slots held by other events: refused.
    for (int s = 0; s < 6; ++s) stats_set_u16(slot(s), 0, uint16_t(0x0100 + s));
    score_env().event_code = 0x0014;
    setup_records();
    EXPECT_FALSE(score_event_record_update());
    // Not while recording is off.
    score_env().event_code = 0x0101;
    setup_records();
    score_env().flow_flags = 1u << 31;
    EXPECT_FALSE(score_event_record_update());
}

TEST_F(ScoreCardTest, MisconductPenaltyWarnsThenStops) {
    score_env().play_type = 1;
    setup_records();
    // A self-destruction costs 2 and starts the 3-second cool-down; a second one is refused.
    count_score_suicide(0, false);
    count_score_suicide(0, false);
    EXPECT_EQ(rec(0).penalty_score, 2);
    // Wrecks (1 each) are never refused.
    for (int k = 0; k < 8; ++k) count_score_suicide(0, true);  // 10: the first threshold
    EXPECT_EQ(rec(0).penalty_warnings, 1);
    EXPECT_EQ(card.pd.misconduct, 1);
    EXPECT_EQ(rec(0).penalty_cautions, 0);
    for (int k = 0; k < 3; ++k) count_score_suicide(0, true);  // 13: the caution
    EXPECT_EQ(rec(0).penalty_cautions, 1);
    EXPECT_EQ(rec(0).penalty_stop, 0);
    for (int k = 0; k < 6; ++k) count_score_suicide(0, true);  // 19: the play stops
    EXPECT_EQ(rec(0).penalty_stop, 1);
    EXPECT_NE(rec(0).stats[0] & 0x40, 0);
    // A remote player's events never reach the penalty.
    EXPECT_EQ(score_penalty_add(2, 1), 0);
}
