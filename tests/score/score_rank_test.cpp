// Ranking, grades, milestone messages, rank missions and aether events.
#include <functional>
#include <vector>

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gamerule.h"
#include "score/score_mission_text.h"
#include "score/score_tables.h"
#include "score_fixture.h"

namespace {

struct RankCase {
    const char* name;
    std::function<void(ScoreTest&, ScorePlayers&)> set;
    int winner;
    std::vector<int> order, places, human_places;
};

}  // namespace

TEST_F(ScoreTest, RankingTiesByTable) {
    const std::vector<RankCase> cases = {
        {"three equal, then the next place skips the run",
         [](ScoreTest&, ScorePlayers&) {
             int t[4] = {10, 10, 10, 5};
             for (int i = 0; i < 4; ++i) score_record(i)->total = t[i];
         },
         -1, {0, 1, 2, 3}, {0, 0, 0, 3}, {0, 0, 0, 3}},
        {"a known winner team breaks a tie across teams",
         [](ScoreTest&, ScorePlayers&) {
             int t[4] = {10, 1, 10, 1};
             for (int i = 0; i < 4; ++i) score_record(i)->total = t[i];
         },
         1, {2, 0, 3, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"a computer player first",
         [](ScoreTest&, ScorePlayers& p) {
             p.set_cpu(1u << 1);
             int t[4] = {5, 10, 3, 1};
             for (int i = 0; i < 4; ++i) score_record(i)->total = t[i];
         },
         -1, {1, 0, 2, 3}, {0, 1, 2, 3}, {-1, 0, 1, 2}},
        {"fewer downs, then the class",
         [](ScoreTest&, ScorePlayers& p) {
             for (int i = 0; i < 4; ++i) score_record(i)->total = 7;
             score_record(0)->downed = 3;
             score_record(1)->downed = 1;
             score_record(2)->downed = 3;
             score_record(3)->downed = 3;
             p.records[3].rank = 9;
         },
         -1, {1, 3, 0, 2}, {0, 1, 2, 2}, {0, 1, 2, 2}},
        {"categories before kills",
         [](ScoreTest&, ScorePlayers&) {
             for (int i = 0; i < 4; ++i) score_record(i)->total = 30;
             score_record(2)->capture_score = 5;
             score_record(3)->kills = 9;
         },
         -1, {2, 3, 0, 1}, {0, 1, 2, 2}, {0, 1, 2, 2}},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        players.set_cpu(0);
        for (PlayerWork& w : players.records) w.rank = 0;
        setup_records();
        c.set(*this, players);
        score_env().winner_team = c.winner;
        RankTable t;
        EXPECT_EQ(score_rank_build(t, 0), 4);
        const RankList& all = t.lists[2];
        ASSERT_EQ(all.count, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(all.entries[k].player, c.order[size_t(k)]) << k;
            EXPECT_EQ(all.entries[k].place, c.places[size_t(k)]) << k;
            EXPECT_EQ(all.entries[k].human_place, c.human_places[size_t(k)]) << k;
        }
    }
    // The same winner rule never applies inside one team's list.
    setup_records();
    score_env().winner_team = 1;
    score_record(0)->total = score_record(1)->total = 4;
    RankTable t;
    score_rank_build(t, 0);
    EXPECT_EQ(t.lists[0].entries[0].place, t.lists[0].entries[1].place);
}

// Every criterion over records with many ties: the table's lists are those inserting each
// present player in turn by score_compare_players would give (the first strictly worse
// entry makes room; every equal entry passed counts one more tie).
TEST_F(ScoreTest, RankTablesFollowThePlayerComparison) {
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int round = 0; round < 60; ++round) {
        const int criterion = round % 6;
        setup_records();
        players.set_cpu(uint32_t(next(16)));
        for (PlayerWork& w : players.records) w.rank = next(3);
        score_env().winner_team = next(3) - 1;
        const int kinds[3] = {0, kBattleKindTeamAether, kBattleKindCoop};
        score_env().battle_kind = kinds[next(3)];
        for (int i = 0; i < 4; ++i) {
            ScoreRecord& r = rec(i);
            r.total = next(3);
            r.battle_score = next(2);
            r.capture_score = next(2);
            r.contrib_score = next(2);
            r.core_pts = next(2);
            r.aether = next(3);
            r.kills = next(2);
            r.downed = next(2);
        }
        RankTable t;
        score_rank_build(t, criterion);
        RankList want[3];
        auto insert = [&](RankList& l, int id) {
            int pos = l.count;
            for (int k = 0; k < l.count; ++k) {
                const int c = score_compare_players(id, l.entries[k].player, criterion);
                if (c > 0) {
                    pos = k;
                    break;
                }
                if (c == 0) ++l.entries[k].ties;
            }
            for (int k = l.count; k > pos; --k) l.entries[k] = l.entries[k - 1];
            l.entries[pos] = RankEntry{int8_t(id), 0, -1, 0};
            ++l.count;
        };
        for (int i = 0; i < 4; ++i) {
            insert(want[i < 2 ? 0 : 1], i);
            insert(want[2], i);
        }
        for (int list = 0; list < 3; ++list) {
            ASSERT_EQ(t.lists[list].count, want[list].count) << round << " " << list;
            for (int k = 0; k < want[list].count; ++k) {
                EXPECT_EQ(t.lists[list].entries[k].player, want[list].entries[k].player) << round << " " << list << " " << k;
                EXPECT_EQ(t.lists[list].entries[k].ties, want[list].entries[k].ties) << round << " " << list << " " << k;
            }
        }
    }
}

TEST_F(ScoreTest, BestOfKindAndGrades) {
    rec(0).kind_sums[1] = 50;
    EXPECT_EQ(score_best_of_team_kind(0, 1), -1);  // needs more than 50
    rec(1).kind_sums[1] = 51;
    EXPECT_EQ(score_best_of_team_kind(0, 1), 1);
    rec(2).kind_sums[0] = 1;
    EXPECT_EQ(score_best_of_team_kind(1, 0), 2);
    EXPECT_EQ(score_best_of_team_kind(0, 6), -1);
    EXPECT_EQ(score_compare_kind(0, 30, 1), 1);
    EXPECT_EQ(score_compare_kind(30, 31, 1), 0);

    for (int i = 0; i < 4; ++i) rec(i).total = rec(i).aether = 40 - i;
    score_task_update();  // rebuilds the table
    struct Row {
        int kind, player, grade;
    };
    for (const Row& r : std::vector<Row>{{0, 0, 1}, {0, 1, 1}, {0, 2, 2}, {0, 3, 2}, {5, 0, 0}, {5, 1, 1}, {5, 3, 2}}) {
        score_env().battle_kind = r.kind;
        score_task_update();
        EXPECT_EQ(score_grade_of_player(r.player), r.grade) << r.kind << " " << r.player;
    }
    EXPECT_EQ(score_grade_of_player(7), 3);
    EXPECT_EQ(score_grade_of_player(30), 3);
}

TEST_F(ScoreTest, MilestoneMessagesFireExactlyAtTheirMarks) {
    ScoreRecord& r = rec(0);
    std::vector<int> fired;
    for (int s = 1; s <= 11; ++s) {
        r.kill_streak = s;
        if (score_auto_message(0, &r)) fired.push_back(s);
    }
    EXPECT_EQ(fired, (std::vector<int>{3, 5, 10}));
    // Only the own player (or a bot in co-operative battles) sends them.
    rec(1).kill_streak = 3;
    EXPECT_FALSE(score_auto_message(0, &rec(1)));
    // Battle kind 5 flags.
    r.kills = 5;
    score_env().battle_kind = 5;
    EXPECT_FALSE(score_auto_message(9, &r));
    r.kills = 3;
    EXPECT_TRUE(score_auto_message(42, &r));
    score_env().battle_kind = 0;
    EXPECT_FALSE(score_auto_message(42, &r));
    EXPECT_TRUE(score_auto_message(27, &r));  // milestone 0: always
    // A core damage total fires when it crosses a mark, not while it stays below one.
    count_score_core_damage(0, 1, 70000);
    EXPECT_FALSE(score_auto_message(3, &r));
    count_score_core_damage(0, 1, 100000);
    EXPECT_TRUE(score_auto_message(3, &r));
    // Aether ratio entries fire once each.
    r.aether_ratio = 0.8f;
    score_env().battle_kind = 5;
    EXPECT_TRUE(score_auto_message(44, &r));
    EXPECT_TRUE(score_auto_message(44, &r));
    EXPECT_FALSE(score_auto_message(44, &r));
}

namespace {

void give_mission(ScoreRecord& r, bool timed) {
    r.mission_id = 1;
    r.missions[0] = MissionCondition{6, 2, 3, 0, 0};
    r.missions[1] = MissionCondition{1, 1, 4, 0, 0};
    r.missions[2] = MissionCondition();
    r.mission_cap = 5;
    r.mission_untimed = timed ? 0 : 1;
    r.mission_time = timed ? 100.0f : 0.0f;
}

}  // namespace

TEST_F(ScoreTest, RankMissionBurstsGoalAndCues) {
    ScoreRecord& r = rec(0);
    give_mission(r, true);
    EXPECT_TRUE(mission_progress(&r, 6, 1));
    EXPECT_TRUE(mission_progress(&r, 6, 1));  // within the second: achieved
    EXPECT_EQ(r.missions[0].achieved, 1);
    EXPECT_EQ(r.mission_points, 3);
    r.kill_window = 0;  // the window ran out: progress starts again at 1
    mission_progress(&r, 6, 1);
    EXPECT_EQ(r.missions[0].progress, 1);
    // A reward past the goal is cut at the goal and completes the mission.
    mission_progress(&r, 1, 1);
    EXPECT_EQ(r.mission_points, 5);
    EXPECT_EQ(r.mission_gained, 5);
    EXPECT_EQ(r.mission_done, 1);
    EXPECT_EQ(score_calls().last_sound(), 65567);
    EXPECT_FALSE(mission_progress(&r, 1, 1));  // done
    // Untimed: no cues, never fails by time.
    setup_records();
    give_mission(rec(0), false);
    mission_progress(&rec(0), 1, 1);
    EXPECT_EQ(score_calls().last_sound(), -1);
    // Link lost: nothing advances; other players and bad kinds are refused.
    setup_records();
    give_mission(rec(0), true);
    EXPECT_FALSE(mission_progress(&rec(0), 0, 1));
    EXPECT_FALSE(mission_progress(&rec(0), 1, 0));
    EXPECT_FALSE(mission_progress(&rec(1), 1, 1));
    score_env().flow_flags = 1u << 8;
    EXPECT_FALSE(mission_progress(&rec(0), 1, 1));
    // The panel's texts.
    score_env().flow_flags = 0;
    char text[64];
    uint32_t colour = 0;
    rec(0).mission_time = 125.0f;
    ASSERT_TRUE(mission_display_text(1, text, sizeof text, &colour));
    EXPECT_STREQ(text, " 2分 5秒");
    EXPECT_EQ(colour, 0xFFFF0000u);
    ASSERT_TRUE(mission_display_text(3, text, sizeof text, &colour));
    EXPECT_STREQ(text, "2機連続撃破");
    EXPECT_FALSE(mission_display_text(6, text, sizeof text, &colour));  // threshold 1: no progress shown
    EXPECT_EQ(mission_badge_sprite(1), 0x204AA);
    EXPECT_EQ(mission_badge_sprite(2), -1);
}

TEST_F(ScoreTest, AetherEventsOfBattleKind6) {
    score_env().battle_kind = 6;
    score_env().rule_aether[258 - 258] = 40;  // down-loss percent
    score_env().rule_aether[259 - 258] = 50;  // down-loss cap
    score_task_init();
    setup_records();
    ScoreRecord& r = rec(0);
    r.aether = 7;
    int lost = -1;
    EXPECT_EQ(score_aether_event(0, 1, 2, 0, nullptr, &lost, nullptr, nullptr), -7);
    EXPECT_EQ(lost, 7);  // the smallest loss (10), held to what the robot carries
    r.aether = 190;
    EXPECT_EQ(score_aether_event(0, 0, 30, 0, nullptr, nullptr, nullptr, nullptr), 10);
    EXPECT_EQ(r.aether, 200);
    EXPECT_EQ(r.aether_overflow, 20);
    EXPECT_FLOAT_EQ(r.aether_ratio, 1.0f);
    // A transfer reaching level 2 from 0 at once gives both bonuses and two mass transfers.
    r.transfer_fraction = 10.0f;
    int moved = 0;
    EXPECT_EQ(score_aether_event(0, 10, 0, 0, nullptr, nullptr, &moved, nullptr), -100);
    EXPECT_EQ(moved, 150);
    EXPECT_EQ(r.mass_transfers, 2);
    EXPECT_EQ(r.aether_level, 2);
    // Top-up only below the floor (0 in battle kind 6).
    EXPECT_EQ(score_aether_event(0, 8, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    // An aether maximum of 0 gives a ratio of 0, not a division by zero.
    aether_params_mut().aether_max = 0;
    score_aether_event(0, 11, 5, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.aether_ratio, 0.0f);
    EXPECT_EQ(score_aether_level(0, 0), 0);
    // Refused: remote players, bad ids, other battle kinds.
    EXPECT_EQ(score_aether_event(2, 11, 5, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(score_aether_event(24, 11, 5, 0, nullptr, nullptr, nullptr, nullptr), 0);
    score_env().battle_kind = 0;
    EXPECT_EQ(score_aether_event(0, 11, 5, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ScoreTest, AetherKind5LimitRefusesEveryEvent) {
    score_env().battle_kind = 5;
    score_task_init();
    setup_records();
    rec(0).aether = 500;
    EXPECT_EQ(score_aether_event(0, 3, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(rec(0).aether, 500);
    rec(0).aether = 100;
    EXPECT_EQ(score_aether_event(0, 9, 0, 0, nullptr, nullptr, nullptr, nullptr), 50);
    EXPECT_EQ(score_add_event(&rec(0), false), 0);
}

TEST_F(ScoreTest, TaskUpdateRotatesAndSamples) {
    ScoreWork* w = score_work();
    ASSERT_NE(w, nullptr);
    rec(0).pts_this_frame = 7;
    score_env().remain_frames = 60.0f * 300;  // 300 s: a time-line mark
    score_task_update();
    EXPECT_EQ(rec(0).pts_last_frame, 7);
    EXPECT_EQ(rec(0).pts_this_frame, 0);
    EXPECT_EQ(w->tl_count, 1);
    score_task_update();
    EXPECT_EQ(w->tl_count, 1);  // the same second is not sampled twice
    w->tl_count = kTimelineMax;
    EXPECT_FALSE(score_timeline_sample(*w, true));
    EXPECT_EQ(score_get_entry(-2), &w->entries[0]);
    EXPECT_EQ(score_get_entry(24), nullptr);
    // The remaining-seconds clock before it runs (frame rate 0) gives 0, not a division by zero.
    score_env().fps = 0;
    score_task_update();
    // The battle starts 3 s after the clock's start: its seconds count from there.
    EXPECT_TRUE(score_clock_start(3.0f, 1000));
    EXPECT_TRUE(score_clock_step(1.0f, 2000));
    EXPECT_FLOAT_EQ(w->elapsed_s, 0.0f);  // before the start: none, not a wrapped difference
    EXPECT_TRUE(score_clock_step(1.0f, 4000 + 1500));
    EXPECT_FLOAT_EQ(w->elapsed_s, 1.5f);
    EXPECT_TRUE(score_clock_step(1.0f, 4000 + 599600));
    EXPECT_FLOAT_EQ(w->elapsed_s, 600.0f);  // within half a second of the limit
    score_clock_end(4000 + 90000);
    EXPECT_FLOAT_EQ(w->final_s, 90.0f);
    // A pilot joining a battle that began 20 s ago: the final seconds count the whole battle.
    EXPECT_TRUE(score_clock_start(-20.0f, 50000));
    EXPECT_EQ(w->clock_valid, 0);
    score_clock_end(50000 + 10000);
    EXPECT_FLOAT_EQ(w->final_s, 30.0f);
    score_env().flow_flags = 1u << 18;
    EXPECT_TRUE(score_clock_end(2000));
    EXPECT_EQ(w->finished, 0);
    score_task_exit();
    EXPECT_FALSE(score_clock_start(0, 0));
    EXPECT_EQ(score_get_entry(0), nullptr);
}

// The own player's time played counts from its sortie; sortied before the start it took part
// from the start, 10 s or more after it not early; only the battle's first sortie counts.
TEST_F(ScoreTest, TimePlayedCountsFromTheSortie) {
    ScoreWork* w = score_work();
    ASSERT_NE(w, nullptr);
    score_mark_sortied();
    EXPECT_EQ(w->from_start, 1);
    EXPECT_EQ(w->joined_early, 1);
    // A pilot who joins late: its record has not sortied while the battle runs.
    score_record(-2)->sortied = 0;
    ASSERT_TRUE(score_clock_start(0.0f, 1000));
    EXPECT_TRUE(score_clock_step(0, 13000));
    EXPECT_FLOAT_EQ(w->played_s, 0.0f);
    score_mark_sortied();
    EXPECT_EQ(w->from_start, 0);
    EXPECT_EQ(w->joined_early, 0);
    EXPECT_TRUE(score_clock_step(0, 53000));
    EXPECT_NEAR(w->played_s, 40.0f, 0.01f);
    w->joined_early = 1;
    score_mark_sortied();
    EXPECT_EQ(w->joined_early, 1);
}

TEST_F(ScoreTest, TeamPlaceMarksOncePerBattle) {
    score_env().play_type = 1;
    score_env().min_listed_players = 5;  // four listed players: too few
    rec(1).kind_sums[1] = 60;
    score_work()->finished = 1;
    EXPECT_TRUE(score_mark_team_places());
    EXPECT_EQ(rec(1).team_place_bits, 0);
    score_env().min_listed_players = 2;
    EXPECT_TRUE(score_mark_team_places());  // the once-flag holds
    EXPECT_EQ(rec(1).team_place_bits, 0);
    score_task_init();
    score_work()->finished = 1;
    EXPECT_TRUE(score_mark_team_places());
    EXPECT_EQ(rec(1).team_place_bits, 1u << 1);
    score_task_exit();
    EXPECT_FALSE(score_mark_team_places());
}

TEST_F(ScoreTest, TeamSamplesAverageTheHumanPlayers) {
    players.records[0].rank = 10, players.records[1].rank = 11, players.records[2].rank = 12, players.records[3].rank = 30;
    players.set_cpu(1u << 3);  // a computer player is not sampled
    // Grades: this cabinet's pilot (0) from its stats block, the others from their entries.
    PlayerStats st;
    st.b[pdstats::SCRM_RANK] = 3;
    st.b[pdstats::TEAM_SCRM_RANK] = 20;
    pdata_set_stats(st);
    players.records[1].entry.scrm_rank = 4, players.records[2].entry.scrm_rank = 9;
    players.records[1].entry.team_scrm_rank = 21, players.records[2].entry.team_scrm_rank = 23;
    players.records[3].entry.scrm_rank = 40;
    ScoreWork& w = *score_work();
    score_sample_teams(w);
    EXPECT_EQ(w.sample_count, 1);
    EXPECT_EQ(w.avg_class, 11);
    EXPECT_EQ(w.avg_grade, 6) << "(3 + 4 + 9) / 3 rounded up";
    ScoreWork team{};
    score_env().battle_kind = kBattleKindTeamAether;
    score_sample_teams(team);
    EXPECT_EQ(team.avg_grade, 22) << "the team battle's grades: (20 + 21 + 23) / 3 rounded up";
    score_env().battle_kind = 0;
    pdata_set_stats(PlayerStats{});
    players.records[2].rank = 13;
    score_sample_teams(w);
    EXPECT_EQ(w.avg_class, 12);  // (11 + 11.33) / 2 rounded up
    players.set_present(0);
    score_sample_teams(w);
    EXPECT_EQ(w.sample_count, 2);
}

// The player code names a player by its place in the ranking the score task keeps, and a
// player's place by the same table.
TEST_F(ScoreTest, PlayersByTheirPlaceInTheRanking) {
    const int t[4] = {3, 9, 1, 5};  // places: player 1, 3, 0, 2
    for (int i = 0; i < 4; ++i) score_record(i)->total = t[i];
    score_task_update();
    const int all[4] = {1, 3, 0, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(get_player_by_team_rank(2, k), all[k]) << k;
        EXPECT_EQ(get_player_team_order(all[k], true), k) << k;
    }
    // Team 0 holds players 0 and 1, team 1 players 2 and 3.
    EXPECT_EQ(get_player_by_team_rank(0, 0), 1);
    EXPECT_EQ(get_player_by_team_rank(0, 1), 0);
    EXPECT_EQ(get_player_by_team_rank(1, 0), 3);
    for (auto [team, rank] : {std::pair{0, 2}, {2, 4}, {3, 0}, {-1, 0}, {2, -1}})
        EXPECT_EQ(get_player_by_team_rank(team, rank), -1) << team << " " << rank;
}
