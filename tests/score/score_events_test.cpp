// The score events: (member, arguments) -> counter deltas, points and whether a notice
// is posted (own player only, and only for the points the member's rule allows).
#include <climits>
#include <functional>
#include <vector>

#include "score/score_tables.h"
#include "score_fixture.h"

namespace {

// One row of the table that two tests run. The call binds the event's other arguments and leaves
// only the player id open, so the same row can be replayed for an own, a foreign or an invalid id.
struct EventCase {
    const char* name;
    std::function<int(int player)> call;
    // A pointer to member: the test applies it to whichever record the id names and compares that
    // field before and after the call.
    int32_t ScoreRecord::*counter;
    int delta;
    // Independent of delta: a friend kill adds 1 to its counter and returns 0, a failed escape
    // adds 1 and returns -20.
    int pts;  // returned value
    bool notice;
};

// The table is built on the first call and shared by reference afterwards. Its amounts are chosen
// to show the counting: mask 0xE has bits 1, 2 and 3 set, so three ids give 3; a repair of 3.5 x
// 4000 holds three whole steps at 2 points, so 6.
const std::vector<EventCase>& event_cases() {
    static const std::vector<EventCase> cases = {
        {"kill_support", [](int p) { return count_score_kill_support(p); }, &ScoreRecord::kill_supports, 1, 2, true},
        {"kill_assist", [](int p) { return count_score_kill_assist(p, 2); }, &ScoreRecord::assists, 1, 3, true},
        {"conquer_exclusive", [](int p) { return count_score_conquer_exclusive(p); }, &ScoreRecord::exclusives, 1, 1,
         true},
        {"defense plant", [](int p) { return count_score_defense(p, false); }, &ScoreRecord::plant_defences, 1, 2, true},
        {"defense base", [](int p) { return count_score_defense(p, true); }, &ScoreRecord::base_defences, 1, 3, true},
        {"driver_support", [](int p) { return count_score_driver_support(p); }, &ScoreRecord::driver_supports, 1, 2,
         true},
        {"driver_bonus", [](int p) { return count_score_driver_bonus(p); }, &ScoreRecord::driver_bonuses, 1, 3, true},
        {"backattack_thwarted", [](int p) { return count_score_backattack_thwarted(p); },
         &ScoreRecord::backattack_thwarts, 1, 2, true},
        {"kill_friend", [](int p) { return count_score_kill_friend(p); }, &ScoreRecord::friend_kills, 1, 0, false},
        // Negative points: posted (!= 0) for these two.
        {"failure_escape", [](int p) { return count_score_failure_escape(p); }, &ScoreRecord::failed_escapes, 1, -20,
         true},
        {"suicide", [](int p) { return count_score_suicide(p, false); }, &ScoreRecord::self_destructs, 1, -10, true},
        {"bunker_escort", [](int p) { return count_score_bunker_escort(p); }, &ScoreRecord::escorts, 1, 2, true},
        {"enemy_destroyed", [](int p) { return count_score_enemy_destroyed(p); }, &ScoreRecord::enemies_destroyed, 1,
         2, true},
        {"kill_close", [](int p) { return int(count_score_kill_close(p, 2)); }, &ScoreRecord::close_kills, 1, 1, false},
        {"kill_reqarms_equipped", [](int p) { return count_score_kill_reqarms_equipped(p); },
         &ScoreRecord::reqarms_kills, 1, 2, true},
        {"disturbance 3 ids", [](int p) { return count_score_disturbance(p, 0xE); }, &ScoreRecord::disturbance_pts, 3,
         3, true},
        {"repair 3.5 steps", [](int p) { return count_score_repair(p, 3.5f * 4000, 1); }, &ScoreRecord::repairs, 3, 6,
         true},
        {"core_damage", [](int p) { return count_score_core_damage(p, 1, 15000); }, &ScoreRecord::core_pts, 4, 4, true},
    };
    return cases;
}

}  // namespace

// The four ids cover the cases: 0 is the own player, -2 is an alias that reaches the same record,
// 1 is simulated here but is not the own player, so it counts without a notice, and 2 does not
// count here.
TEST_F(ScoreTest, EventsCountPointAndNoticeOnlyForTheOwnPlayer) {
    for (const EventCase& c : event_cases()) {
        for (int player : {0, -2, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " player " + std::to_string(player));
            // Fresh records and an empty feed for each pass. Otherwise a notice from the previous
            // row would satisfy or spoil the check below, and per-victim limits would build up
            // over the rows.
            setup_records();
            ScoreRecord& r = *score_record(player);
            const int before = r.*c.counter;
            const int got = c.call(player);
            // Player 2 is simulated on another cabinet: nothing counts here.
            const bool here = player != 2;
            EXPECT_EQ(r.*c.counter - before, here ? c.delta : 0);
            EXPECT_EQ(got, here ? c.pts : 0);
            const bool own = player == 0 || player == -2;
            EXPECT_EQ(!score_calls().notices().empty(), own && c.notice);
            // The alias is resolved before posting: a call made with -2 leaves a notice for player
            // 0.
            for (const NoticeCall& n : score_calls().notices()) EXPECT_EQ(n.player, 0);
        }
    }
}

// The bad ids include both neighbours of the alias -2 as well as 24, which names no record. The
// calls must return 0 without reaching for a record, since score_record gives null for such ids.
TEST_F(ScoreTest, EventsRefuseIdsOutsideTheOwnAliasAndTheRecords) {
    for (const EventCase& c : event_cases())
        for (int bad : {-1, -3, -4, 24, 99, INT_MIN}) {
            SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(bad));
            EXPECT_EQ(c.call(bad), 0);
        }
    // One check covers both loops because nothing in them clears the feed.
    EXPECT_TRUE(score_calls().notices().empty());
    // A victim id that names no record is refused as well.
    EXPECT_EQ(count_score_kill(0, 40, false), 0);
    EXPECT_EQ(count_score_kill_assist(0, -7), 0);
    // A refused victim must leave the killer's record alone too, not just return 0.
    EXPECT_EQ(rec(0).kills, 0);
    EXPECT_EQ(score_record(24), nullptr);
    EXPECT_EQ(score_record(-3), nullptr);
}

// The limit is kept per killer and victim: eight kills of victim 2 score, the ninth leaves kills
// at 8 and returns 0, yet victim 3 still brings points.
TEST_F(ScoreTest, NinthKillOfOneVictimIsRefusedButStillShown) {
    for (int k = 0; k < 8; ++k) EXPECT_GT(count_score_kill(0, 2, false), 0);
    // Drops the notices of the eight scoring kills, so the single one found below belongs to the
    // ninth.
    score_calls().clear();
    EXPECT_EQ(count_score_kill(0, 2, false), 0);
    EXPECT_EQ(rec(0).kills, 8);
    ASSERT_EQ(score_calls().notices().size(), 1u);
    EXPECT_EQ(score_calls().notices()[0].value, 0);
    EXPECT_TRUE(score_calls().notices()[0].flags & 2u);  // the kill class
    // Another victim still counts.
    EXPECT_GT(count_score_kill(0, 3, false), 0);
    EXPECT_TRUE(score_victim_capped(0, 2));
    EXPECT_FALSE(score_victim_capped(0, 3));
}

TEST_F(ScoreTest, KillStreakBonusAndComputerVictims) {
    players.set_cpu(1u << 3);
    count_score_kill(0, 2, false);  // streak 1
    count_score_kill(0, 2, true);   // streak 2: bonus 1, headshot
    count_score_kill(0, 3, false);  // computer victim: no streak outside co-operative battles
    ScoreRecord& r = rec(0);
    // The computer victim neither extends nor breaks the streak: it stays at the 2 reached before.
    EXPECT_EQ(r.kill_streak, 2);
    EXPECT_EQ(r.streak_bonus, 1);
    EXPECT_EQ(r.cpu_kills, 1);
    EXPECT_EQ(r.headshots, 1);
    // 2 x W0 + 1 x W8 + headshot W14 + bonus 1
    EXPECT_EQ(r.battle_score, 10 + 3 + 2 + 1);
    // In play type 7 the same computer victim does count for the streak. The records are set up
    // again, so the streak starts from nothing and one kill makes it 1.
    score_env().play_type = 7;
    setup_records();
    count_score_kill(0, 3, false);
    EXPECT_EQ(rec(0).kill_streak, 1);
}

TEST_F(ScoreTest, PointsAtACappedCategoryPostNoNotice) {
    rec(0).core_pts = 999;
    // Takes the core_pts written directly above into the totals first, so the escort is measured
    // against a category already at its cap. The escort is still counted, but its usual 2 points
    // come back as 0.
    score_add_event(&rec(0), false);
    score_calls().clear();
    EXPECT_EQ(count_score_bunker_escort(0), 0);  // "> 0" notices stay silent
    EXPECT_EQ(rec(0).escorts, 1);
    EXPECT_TRUE(score_calls().notices().empty());
}

// Amounts collect in an accumulator and pay out per whole step. Eight steps on target 1 give 8 x 2
// = 16; two more exceed that target's limit, so they pay nothing but still leave the accumulator
// at 0. Target 2 has its own limit: 14000 pays three steps and keeps 14000 - 12000 = 2000.
TEST_F(ScoreTest, StepMembersDrainTheirAccumulators) {
    // Repairs of one target beyond L1 (8) drain without points.
    EXPECT_EQ(count_score_repair(0, 4000.0f * 8, 1), 16);
    EXPECT_EQ(count_score_repair(0, 4000.0f * 2, 1), 0);
    EXPECT_EQ(rec(0).repairs, 8);
    EXPECT_FLOAT_EQ(rec(0).repair_acc, 0.0f);
    // Half a step stays in the accumulator.
    EXPECT_EQ(count_score_repair(0, 4000.0f * 3.5f, 2), 6);
    EXPECT_FLOAT_EQ(rec(0).repair_acc, 2000.0f);
    // Friendly fire below the step and refused when not positive.
    EXPECT_EQ(count_score_fire_friend(0, 1, 0.0f), 0);
    EXPECT_EQ(rec(0).friendly_fire_hits, 0);
    EXPECT_EQ(count_score_fire_friend(0, 1, 30000.0f), -10);
    EXPECT_EQ(rec(0).penalty_score, 3);
    // A step tuned to 0 awards nothing (and never loops).
    score_set_weight(24, 0);
    // At the usual 4000 this amount would hold 250000 steps. A step of 0 would never reduce it, so
    // the event has to test the step before draining. The weight is changed only here because the
    // results above depend on 4000.
    EXPECT_EQ(count_score_repair(0, 1e9f, 3), 0);
    score_set_weight(68, -5);
    EXPECT_EQ(count_score_barrier_damage(0, 1e9f), 0);
    EXPECT_EQ(rec(0).barrier_pts, 0);
}

TEST_F(ScoreTest, ConquerExistenceResetsThePointOnANewKey) {
    // W54 = 30 -> a step of 0.35 in battle kind 0; each call makes one step.
    for (int k = 0; k < 10; ++k) count_score_conquer_existence(0, 0.36f, 3, 7);
    EXPECT_EQ(rec(0).point_supports, 5);  // L6 per point and key
    count_score_conquer_existence(0, 0.36f, 3, 8);
    EXPECT_EQ(rec(0).point_supports, 6);
    // The new key restarts the point's own award count, while point_supports goes on from 5 to 6.
    EXPECT_EQ(rec(0).point_support[3].awards, 1);
    // An amount of 1.0 would be worth two steps, so the 0 comes from point 20 being refused, not
    // from too small an amount.
    EXPECT_EQ(count_score_conquer_existence(0, 1.0f, 20, 7), 0);
}

TEST_F(ScoreTest, CountersSaturateInsteadOfWrapping) {
    ScoreRecord& r = rec(0);
    r.kills = INT32_MAX;
    // Keeps victim 2 below the limit of eight, so the kill really reaches the full counter.
    r.victims[2].kills = 0;
    count_score_kill(0, 2, false);
    EXPECT_EQ(r.kills, INT32_MAX);
    // The lifetime kill counters of the stats copy stop at their top (the record is kept out
    // of the medal check, whose career medal would take 100 of them).
    r.counts_records = 0;
    // Four 0xFF bytes are the top of an unsigned 32-bit counter. stats_i32 reads them as signed,
    // hence -1 below; a wrap would read 0.
    r.stats[480] = r.stats[481] = r.stats[482] = r.stats[483] = 0xFF;
    count_score_kill(0, 3, false);
    EXPECT_EQ(stats_i32(r.stats, 480), -1);
    r.stats[610] = 255;
    count_score_kill_close(0, 3);
    EXPECT_EQ(r.stats[610], 255);
}

// Either flag alone, or play type 4 with no flag set, keeps the lifetime counters still. The
// battle's own counters are not guarded: close_kills goes to 1 in each pass.
TEST_F(ScoreTest, LifetimeCountersChangeOnlyUnderTheRecordingGuard) {
    for (uint32_t flags : {1u << 31, 1u << 8}) {
        setup_records();
        score_env().flow_flags = flags;
        count_score_kill_close(0, 2);
        EXPECT_EQ(rec(0).stats[610], 0);
        EXPECT_EQ(rec(0).close_kills, 1);
    }
    // Cleared so that play type 4 is the only thing left that can stop the recording.
    score_env().flow_flags = 0;
    score_env().play_type = 4;
    setup_records();
    count_score_kill(0, 2, false);
    EXPECT_EQ(stats_i32(rec(0).stats, 480), 0);
    EXPECT_EQ(stats_i32(rec(0).stats, 4), 0);
}

TEST_F(ScoreTest, RemoteTotalsAreTakenOnlyForOtherPlayers) {
    EXPECT_FALSE(score_set_remote_totals(0, 1, 2, 3, 4, 5));
    EXPECT_FALSE(score_set_remote_totals(-2, 1, 2, 3, 4, 5));
    EXPECT_FALSE(score_set_remote_totals(24, 1, 2, 3, 4, 5));
    EXPECT_TRUE(score_set_remote_totals(2, 100, 200, 300, 4, 5));
    // The first three values are summed into the total: 100 + 200 + 300.
    EXPECT_EQ(rec(2).total, 600);
    EXPECT_EQ(rec(2).kills, 4);
    // The plain sum of two INT_MAX would overflow a 32-bit int, so the parts must be limited or
    // widened before the total is held at 9999999.
    EXPECT_TRUE(score_set_remote_totals(3, INT_MAX, INT_MAX, 0, 0, 0));
    EXPECT_EQ(rec(3).total, 9999999);
}

// Damage adds up over calls while the window is open: 14999 is not enough, one more makes 15000,
// and that call alone returns true and closes the window.
TEST_F(ScoreTest, RepairLinkWindow) {
    EXPECT_TRUE(start_score_reversal(0, 1u << 1));
    EXPECT_FALSE(count_score_reversal(0, 0, 14999.0f));
    EXPECT_TRUE(count_score_reversal(0, 0, 1.0f));
    EXPECT_EQ(rec(0).reversal_window, 0);  // closed with its event forms sent
    EXPECT_FALSE(count_score_reversal(0, 1, 0.0f));  // closed
    // A new window starts empty.
    EXPECT_TRUE(start_score_reversal(0, 1u << 3));
    EXPECT_FLOAT_EQ(rec(0).reversal_damage, 0.0f);
    EXPECT_EQ(rec(0).reversal_mask, 1u << 3);
    EXPECT_EQ(count_score_reversal_assist(0), 2);
}

TEST_F(ScoreTest, RatioLevels) {
    struct Row {
        int kind;
        float ratio;
        int level;
    };
    // The thresholds depend on the battle kind: 0.6 is already level 3 in kind 5, while 0.5 is
    // level 2 in kind 0. A negative ratio gives level 0.
    for (const Row& r : std::vector<Row>{{0, 0.25f, 1}, {5, 0.25f, 1}, {0, 1.0f, 3}, {5, 0.6f, 3}, {0, -0.5f, 0},
                                         {0, 0.5f, 2}}) {
        score_env().battle_kind = r.kind;
        EXPECT_EQ(score_ratio_level(r.ratio), r.level) << r.kind << " " << r.ratio;
    }
}

TEST_F(ScoreTest, DetectionsQueueAndFlushOncePerFrame) {
    for (int k = 0; k < 5; ++k) {
        count_score_detection(0, 2);
        count_score_detection(0, 3);
    }
    // Detections are only queued here: ten at 24 each make 240, and points come with the frame
    // update.
    EXPECT_EQ(rec(0).pending_detections, 10);
    EXPECT_EQ(rec(0).pending_detection_value, 240);
    score_task_update();  // 10 queued: x 0.7 -> 168 -> one step of W35 100, W34 2 points
    EXPECT_EQ(rec(0).detections, 10);
    EXPECT_EQ(rec(0).detection_pts, 2);
    // What the step leaves over, 168 - 100, is kept for later detections.
    EXPECT_EQ(rec(0).detection_acc, 68);
    ASSERT_EQ(score_calls().notices().size(), 1u);
    EXPECT_TRUE(score_calls().noticed("索敵に成功"));
    // L4 (10) detections of one target at most.
    for (int k = 0; k < 6; ++k) count_score_detection(0, 2);
    // Target 2 was detected five times before the flush, so five of these six calls fit its limit
    // of ten. The count per target outlives the flush, although the queue itself restarted from 0.
    EXPECT_EQ(rec(0).pending_detections, 5);
    EXPECT_EQ(count_score_detection(0, 24), 0);
    EXPECT_EQ(rec(0).pending_detections, 5);
}

// The sign cannot tell a handle from other ids: 0xB0000108 is negative as an int32_t, just like
// the refused -1 and -32.
TEST_F(ScoreTest, EnemyKillsCountOnlyForAnEnemyHandle) {
    const struct {
        const char* what;
        int32_t id;
        bool tally;
        int kills, tallied;
    } rows[] = {
        {"an enemy handle", int32_t(0xB0000108u), false, 1, 0},
        {"an enemy handle, tallied", int32_t(0xB0000108u), true, 1, 1},
        {"no enemy", -1, true, 0, 0},
        {"an enemy slot id is not a handle", -32, true, 0, 0},
        {"a bot index is not a handle", 2, true, 0, 0},
    };
    for (const auto& r : rows) {
        setup_records();
        // The tally is kept outside the player records, so each row measures its change instead of
        // relying on a start at 0.
        const int before = score_coop_tally().coop_others;
        count_score_kill_enemy(0, r.id, 0, r.tally);
        EXPECT_EQ(int(rec(0).enemy_kills), r.kills) << r.what;
        EXPECT_EQ(score_coop_tally().coop_others - before, r.tallied) << r.what;
    }
}
