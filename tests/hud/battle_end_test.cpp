// The end decision by table: battle kind x gauges x remaining frames x received outcome x
// start guard x game-flow holds (and the kind-5 goal, the best score, the enemy manager's
// answer and the point margin) -> ended, the stored winner and end reason, the winning
// team, the forms sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "support/test_players.h"
#include "enemy_phase.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "netform/forms.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_rank.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "support/scoped_imports.h"

namespace {

using Players = TestPlayers;

// Nothing empties this between tests, so a test that counts forms has to clear it first, as the
// table test does for each row.
std::vector<int> g_sent;  // winner byte of each result form queued

// Stands in for the network queue. Forms of other kinds pass unrecorded. A result form must carry
// factor 4 and the low byte of the battle key: 0x1234 goes out as 0x34.
void send_form(AbstractNetForm& f, int) {
    if (f.kind() == NetForm_GameResult::KIND) {
        const auto& r = static_cast<const NetForm_GameResult&>(f);
        EXPECT_EQ(r.factor, 4);
        EXPECT_EQ(r.battle_id, 0x34);
        EXPECT_EQ(r.hdr_flag, 4);
        g_sent.push_back(r.winner);
    }
}

// The two bytes differ, so a comparison with the whole key can be told from one with its low byte,
// 0x34.
constexpr int kRuleKey = 0x1234;

// The outcome already in the shared record when the check is called. With valid false the record
// stays zeroed and the other fields are ignored.
struct Received {
    bool valid = false;
    int winner = -1, reason = 0, key = kRuleKey;
};

// The defaults describe a battle that runs on: full gauges, time left, no guard, no holds. A row
// states just what differs from that, and the expected half defaults to no end, nothing stored and
// nothing sent.
struct Case {
    const char* name;
    int kind = 0;
    float gauge[2] = {1.0f, 1.0f};
    int remain = 1000;
    int hold = 179;  // end_hold_frames before the call (one frame elapses)
    Received received;
    int guard = 0;
    uint32_t flow = 0;
    int play_type = 0;
    int time = 300;
    // goal is the player whose record is given 100, the kind-5 limit set in SetUp; best is the
    // player ranked first. With -1 no record reaches the limit and the ranking stays empty.
    int goal = -1, best = -1;
    int enemy_phase = ENE_EV_NONE;  // the enemies' current phase event (none: no schedule)
    int points[2] = {0, 0};
    // Zero switches the point margin off.
    int margin = 0;
    float event_remain = 100;
    // Expected.
    bool ended = false;
    // Compared only when the row expects an end. Reason 0 goes with an emptied gauge, 1 with time
    // up, 4 with the kind-5 goal or the kind-6 margin.
    int winner = -1, reason = 0;
    int winner_team = -1;
    bool stored = false;  // the shared outcome is (or stays) decided
    int sent = 0;
    bool crushing = false;
};

// Each row starts from a fresh Case, so no setting leaks in from the row before it.
Case base(const char* name) {
    Case c;
    c.name = name;
    return c;
}

std::vector<Case> cases() {
    std::vector<Case> v;
    Case c;
    c = base("time up, team 0 ahead");
    c.gauge[1] = 0.4f, c.remain = 0, c.ended = true, c.winner = 0, c.reason = 1, c.winner_team = 0, c.stored = true;
    v.push_back(c);
    c = base("time up, not yet held 3 s");
    // One frame on top of 100 makes 101, short of the 180 that make 3 s.
    c.remain = 0, c.hold = 100;
    v.push_back(c);
    c = base("team 1 emptied");
    c.gauge[1] = 0, c.ended = true, c.winner = 0, c.reason = 0, c.winner_team = 0, c.stored = true;
    v.push_back(c);
    c = base("team 0 emptied before time up");
    // Both conditions hold at once here; the emptied gauge takes precedence, so the reason is 0
    // and not 1.
    c.gauge[0] = 0, c.remain = 0, c.ended = true, c.winner = 1, c.reason = 0, c.winner_team = 1, c.stored = true;
    v.push_back(c);
    c = base("equal gauges at time up draw");
    c.remain = 0, c.ended = true, c.winner = -1, c.reason = 1, c.winner_team = -1, c.stored = true;
    v.push_back(c);
    c = base("no time limit never times out");
    // A time of -1 means no limit, so zero remaining frames do not count as time up.
    c.time = -1, c.remain = 0;
    v.push_back(c);
    c = base("start guard holds everything back");
    // The received outcome would end the battle but for the guard. It must survive the call
    // untouched, hence stored without ended.
    c.remain = 0, c.guard = 10, c.received = {true, 1, 0, kRuleKey}, c.stored = true;
    v.push_back(c);
    c = base("game-flow hold 14 keeps a local end back");
    c.remain = 0, c.flow = 1u << 14;
    v.push_back(c);
    c = base("game-flow hold 17 keeps a local end back");
    c.gauge[1] = 0, c.flow = 1u << 17;
    v.push_back(c);
    c = base("received decision ends through a hold, loser emptied");
    // The holds stop local ends only. Both gauges start full, so the emptied loser checked in the
    // test body can come only from the received reason 0.
    c.flow = 1u << 16, c.received = {true, 1, 0, kRuleKey}, c.ended = true, c.winner = 1, c.reason = 0,
    c.winner_team = 1, c.stored = true;
    v.push_back(c);
    c = base("received decision for another battle");
    // 77 is neither 0x1234 nor its low byte 0x34 (52), so the outcome is ignored, but it stays in
    // the record.
    c.received = {true, 1, 1, 77}, c.stored = true;
    v.push_back(c);
    c = base("received key as its low byte");
    c.received = {true, 0, 1, kRuleKey & 0xFF}, c.ended = true, c.winner = 0, c.reason = 1, c.winner_team = 0,
    c.stored = true;
    v.push_back(c);
    c = base("kind 5 time up without a goal: best score wins");
    // In kind 5 the winner is a player number, and winner_team carries that same number rather
    // than 0 or 1.
    c.kind = 5, c.remain = 0, c.best = 7, c.ended = true, c.winner = 7, c.reason = 1, c.winner_team = 7,
    c.stored = true;
    v.push_back(c);
    c = base("kind 5 time up without a goal: a tie has no winner");
    c.kind = 5, c.remain = 0, c.best = -1, c.ended = true, c.winner = -1, c.reason = 1, c.winner_team = -1,
    c.stored = true;
    v.push_back(c);
    c = base("kind 5 goal reached: the form goes out, the end waits for the decision");
    // Reaching the goal only reports it: one form is sent, and neither the shared record nor the
    // HUD is decided until an outcome arrives.
    c.kind = 5, c.goal = 3, c.sent = 1;
    v.push_back(c);
    c = base("kind 5 goal reached and decided: no form");
    c.kind = 5, c.goal = 3, c.received = {true, 3, 4, kRuleKey}, c.ended = true, c.winner = 3, c.reason = 4,
    c.winner_team = 3, c.stored = true;
    v.push_back(c);
    c = base("kind 5 goal by a player not simulated here");
    // Player 5 is entered but lacks the HERE flag in SetUp, so no form is sent for that player.
    c.kind = 5, c.goal = 5;
    v.push_back(c);
    c = base("kind 6 point margin: crushing");
    // The lead is 100 - 20 = 80, at least the margin of 50, so the battle ends with time still
    // left.
    c.kind = 6, c.points[0] = 100, c.points[1] = 20, c.margin = 50, c.ended = true, c.winner = 0, c.reason = 4,
    c.winner_team = 0, c.stored = true, c.crushing = true;
    v.push_back(c);
    c = base("kind 6 below the margin");
    // The lead is 100 - 60 = 40, under 50.
    c.kind = 6, c.points[0] = 100, c.points[1] = 60, c.margin = 50;
    v.push_back(c);
    c = base("kind 6 time up, equal points");
    // The gauges differ on purpose: kind 6 compares points, so 30 against 30 is a draw although
    // team 1's gauge is down to 0.2.
    c.kind = 6, c.remain = 0, c.points[0] = 30, c.points[1] = 30, c.gauge[1] = 0.2f, c.ended = true, c.winner = -1,
    c.reason = 1, c.winner_team = -1, c.stored = true;
    v.push_back(c);
    c = base("co-op: enemy manager silent, time left: runs on");
    c.kind = 3;
    v.push_back(c);
    c = base("co-op: enemy manager silent, time up: the limit ends it");
    // Equal gauges would be a draw in kind 0; in co-op, lasting to the limit is a win for team 0.
    c.kind = 3, c.remain = 0, c.ended = true, c.winner = 0, c.reason = 1, c.winner_team = 0, c.stored = true;
    v.push_back(c);
    c = base("co-op by play type 7: the rule's time up in the enemies' main phase runs on");
    // The battle kind stays 0, so play type 7 alone makes this co-op. The phase still has 100 s,
    // and that clock counts instead of the rule's.
    c.play_type = 7, c.remain = 0, c.enemy_phase = ENE_EV_MAIN;
    v.push_back(c);
    c = base("co-op: the enemies' main phase's time is over: own team wins");
    // The reverse of the row above: the rule has 1000 frames left, but the phase clock is at 0.
    c.kind = 3, c.enemy_phase = ENE_EV_MAIN, c.event_remain = 0, c.ended = true, c.winner = 0, c.reason = 1,
    c.winner_team = 0, c.stored = true;
    v.push_back(c);
    // A gauge emptied as the main phase ends: decided as the game server decides it.
    c = base("co-op: the enemies' core emptied: a decisive win");
    c.kind = 3, c.enemy_phase = ENE_EV_MAIN, c.event_remain = 0, c.gauge[1] = 0, c.ended = true, c.winner = 0,
    c.reason = 0, c.winner_team = 0, c.stored = true, c.crushing = true;
    v.push_back(c);
    c = base("co-op: the pilots emptied, the core above 0.6: a decisive loss");
    c.kind = 3, c.enemy_phase = ENE_EV_MAIN, c.event_remain = 0, c.gauge[0] = 0, c.gauge[1] = 0.7f, c.ended = true,
    c.winner = 1, c.reason = 0, c.winner_team = 1, c.stored = true, c.crushing = true;
    v.push_back(c);
    c = base("co-op: the pilots emptied, the core at 0.6: a loss");
    // The boundary itself: 0.7 in the row above is a decisive loss, exactly 0.6 is a plain one.
    c.kind = 3, c.enemy_phase = ENE_EV_MAIN, c.event_remain = 0, c.gauge[0] = 0, c.gauge[1] = 0.6f, c.ended = true,
    c.winner = 1, c.reason = 0, c.winner_team = 1, c.stored = true;
    v.push_back(c);
    c = base("co-op: the enemies' opening phase: no end, even with every clock out");
    c.kind = 3, c.enemy_phase = ENE_EV_OPENING, c.remain = 0, c.event_remain = 0;
    v.push_back(c);
    return v;
}

// Puts the globals the check reads into a known state: player records, frame clock, score records,
// enemy phase and game flow. What is changed here must be undone in TearDown, or it would carry
// over into other tests.
class BattleEnd : public testing::Test {
protected:
    Players players;
    // game_flow() points at this member during a test, so TearDown has to clear that pointer
    // before the fixture goes away.
    GameResultSummary shared{};
    ScopedImports<HudImports> imports{hud_imports()};
    AetherParams saved_params{};
    // The ranking the score task rebuilds each frame, written here as that task would.
    static RankTable& rank_table() { return const_cast<RankTable&>(score_rank_table()); }
    // Lists the given player first and a different one behind at place 1, so the lead is not
    // shared. Player 1 gets player 2 as runner-up, the others get player 1, which keeps a player
    // from being listed twice.
    void rank_first(int player) {
        rank_table() = RankTable{};
        if (player < 0) return;  // nobody listed: no best player
        RankList& all = rank_table().lists[2];
        all.count = 2;
        all.entries[0].player = int8_t(player);
        all.entries[1].player = int8_t(player == 1 ? 2 : 1);
        all.entries[1].place = 1;
    }

    void SetUp() override {
        frame_clock_set_source(nullptr);
        frame_clock_reset();
        frame_clock_step();  // one frame elapsed per call
        set_local_player(0);
        // Blank all the records first, so that just players 0, 3 and 5 take part.
        for (int i = 0; i < kPlayerCount; ++i) players.records[size_t(i)].id = -1;
        for (int i : {0, 3, 5}) {
            players.records[size_t(i)].id = i;
            players.records[size_t(i)].state = 5;  // in the battle
            players.records[size_t(i)].team = 0;
            players.records[size_t(i)].flags = pflag::ENTERED | (i == 5 ? 0u : pflag::HERE);
        }
        imports->net_queue_form = send_form;
        hud_battle_facts_reset();
        game_flow().game_result = &shared;
        // The score records say who reached the kind-5 goal and who ranks first.
        saved_params = aether_params();
        // The environment is reset before the score task starts, and the records are set up after
        // it, because the table test writes into them directly.
        score_env() = ScoreEnv();
        score_task_init();
        for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
        aether_params_mut().kind5_limit = 100;
    }
    void TearDown() override {
        score_task_exit();
        score_env() = ScoreEnv();
        aether_params_mut() = saved_params;
        rank_table() = RankTable{};
        hud_battle_facts_reset();
        set_enemy_phase(ENE_EV_NONE);
        game_flow().game_result = nullptr;
        game_flow().flags = 0;
        game_flow().play_type = 0;
    }
};

TEST_F(BattleEnd, DecisionByTable) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        g_sent.clear();
        score_env().battle_kind = c.kind;
        // Writing 0 to the others also wipes the goal left by the previous row.
        for (int i = 0; i < kPlayerCount; ++i) score_record(i)->aether = i == c.goal ? 100 : 0;
        rank_first(c.best);
        set_enemy_phase(c.enemy_phase, 1000, 600);
        shared = GameResultSummary{};
        if (c.received.valid) {
            shared.valid = 1;
            // A winner of -1 is stored as byte 0xFF and read back through int8_t below.
            shared.winner = uint8_t(int8_t(c.received.winner));
            shared.factor = uint8_t(c.received.reason);
            shared.battle_id = c.received.key;
        }
        game_flow().flags = c.flow;
        game_flow().play_type = c.play_type;
        BattleHudWork w{};
        w.rule.time = c.time;
        w.rule.battle_kind = c.kind;
        w.rule.battle_id = kRuleKey;
        w.rule.aetherpoint_qualify = uint16_t(c.margin);
        w.team_gauge[0] = {c.gauge[0], c.points[0]};
        w.team_gauge[1] = {c.gauge[1], c.points[1]};
        w.remain_frames = c.remain;
        w.end_hold_frames = c.hold;
        w.start_guard_frames = c.guard;
        w.event_remain_sec = c.event_remain;
        // Zero would read as a win for team 0, so the work starts with no winner.
        w.winner_team = -1;
        const bool ended = hud_check_battle_end(&w);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ((w.flags & HUD_BATTLE_OVER) != 0, c.ended);
        EXPECT_EQ(shared.valid != 0, c.stored);
        if (c.ended) {
            EXPECT_EQ(int8_t(shared.winner), c.winner);
            EXPECT_EQ(shared.factor, c.reason);
            EXPECT_EQ(w.winner_team, c.winner_team);
            EXPECT_EQ(shared.flag2 != 0, c.crushing);
            // An outcome decided here is stored under the full key. A received one may hold just
            // the low byte, so its key is not compared.
            if (!c.received.valid) {
                EXPECT_EQ(shared.battle_id, kRuleKey);
            }
        }
        // Only an end by an emptied gauge between teams 0 and 1 has a loser to empty: with winner
        // 1, gauge 0 must drop to 0.
        if (c.ended && c.received.valid && c.received.reason == 0 && (c.winner == 0 || c.winner == 1)) {
            EXPECT_EQ(w.team_gauge[c.winner == 0 ? 1 : 0].gauge, 0.0f);
            EXPECT_TRUE(w.flags & HUD_LOSER_EMPTIED);
        }
        EXPECT_EQ(int(g_sent.size()), c.sent);
        if (c.sent && !g_sent.empty()) {
            EXPECT_EQ(g_sent[0], c.goal);
        }
    }
}

// The hold starts at 0 and grows by one frame a call. The cap of 1000 stops the loop should the
// end never come.
TEST_F(BattleEnd, EndConditionMustHoldThreeSecondsInTotal) {
    BattleHudWork w{};
    w.rule.time = 300;
    w.rule.battle_id = kRuleKey;
    w.team_gauge[0] = {1.0f, 0};
    w.team_gauge[1] = {0.0f, 0};
    w.remain_frames = 100;
    int frames = 0;
    while (!hud_check_battle_end(&w) && frames < 1000) ++frames;
    EXPECT_EQ(frames, 179);  // the 180th call reaches 3 s
    EXPECT_EQ(w.winner_team, 0);
}

bool linked() { return true; }

// On the network the hold lasts 3 s of the battle clock too: frames that come faster than the
// clock (an unpaced run) leave the decision to the game server's result, which ends it at once.
TEST_F(BattleEnd, OnTheNetworkTheHoldWaitsForTheBattleClockOrTheServersResult) {
    imports->net_linked = linked;
    BattleHudWork w{};
    w.rule.time = 300;
    w.rule.battle_id = kRuleKey;
    w.team_gauge[0] = {1.0f, 0};
    w.team_gauge[1] = {1.0f, 0};
    w.remain_frames = 0;
    // At 10 ms a call, 3000 ms takes 300 calls; after 180 calls only 1.8 s of the clock have
    // passed.
    w.step_ms = 10;  // 100 frames to a second of the clock
    int calls = 0;
    while (!hud_check_battle_end(&w) && calls < 1000) ++calls;
    EXPECT_EQ(calls, 299);  // the 300th call reaches 3 s of the clock, long after 180 frames
    EXPECT_FALSE(shared.valid == 0);
    // The game server's result, come in the hold, ends it without waiting.
    shared = GameResultSummary{};
    shared.valid = 1;
    // The gauges below are equal, so a local decision would be a draw; winner 1 can come only from
    // this result.
    shared.winner = 1;
    shared.factor = 1;
    shared.battle_id = kRuleKey & 0xFF;
    // A fresh work whose hold starts at 0, so an end on the first call shows that the hold was
    // skipped.
    BattleHudWork v{};
    v.rule.time = 300;
    v.rule.battle_id = kRuleKey;
    v.team_gauge[0] = v.team_gauge[1] = {1.0f, 0};
    v.remain_frames = 0;
    v.step_ms = 10;
    EXPECT_TRUE(hud_check_battle_end(&v));
    EXPECT_EQ(v.winner_team, 1);
}

// With no shared record the result can be seen only in the work. Time is up, the hold is well past
// 180 frames, and the fuller gauge wins, 0.9 against 0.2.
TEST_F(BattleEnd, WithoutASharedRecordTheCabinetStillDecides) {
    game_flow().game_result = nullptr;
    BattleHudWork w{};
    w.rule.time = 300;
    w.team_gauge[0] = {0.2f, 0};
    w.team_gauge[1] = {0.9f, 0};
    w.end_hold_frames = 500;
    EXPECT_TRUE(hud_check_battle_end(&w));
    EXPECT_EQ(w.winner_team, 1);
}

// Team 1 leads here, where the table has team 0 ahead. 60 - 10 = 50 just reaches the margin, 59 -
// 10 = 49 does not, and with a margin of 0 even a lead of 4990 does not count.
TEST_F(BattleEnd, PointMarginBothWays) {
    BattleHudWork w{};
    w.rule.aetherpoint_qualify = 50;
    w.team_gauge[0].points = 10;
    w.team_gauge[1].points = 60;
    EXPECT_TRUE(hud_point_margin_reached(&w));
    w.team_gauge[1].points = 59;
    EXPECT_FALSE(hud_point_margin_reached(&w));
    w.rule.aetherpoint_qualify = 0;
    w.team_gauge[1].points = 5000;
    EXPECT_FALSE(hud_point_margin_reached(&w));
}
}  // namespace
