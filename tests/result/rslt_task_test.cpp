// The results task: page order by play type, rule and outcome; the music; the room's
// deadline; a whole ordinary run to the step counter.
#include <gtest/gtest.h>

#include <vector>

#include "result/results/rslt_frame.h"
#include "screens/gameseq/gsrw.h"
#include "sound/movie_task.h"
#include "stage/scene.h"
#include "rslt_fixture.h"

namespace {

using Results = ResultsFixture;

struct SeqCase {
    const char* name;
    int play_type;
    uint16_t event_code;
    uint32_t flow_flags;
    int rule_kind;
    int rated;
    uint8_t outcome_kind2;  // the battle is not rated: the General page is skipped
    std::vector<int> pages;
};

// The pages the task would show: the first, then each next until none follows.
std::vector<int> sequence(RsltWork* w) {
    std::vector<int> pages;
    int m = w->next_mode;
    pages.push_back(m);
    int next = 0;
    while (!rslt_next_mode(m, &next) && pages.size() < 12) pages.push_back(m = next);
    return pages;
}

TEST_F(Results, PageSequenceByPlayTypeEventAndOutcome) {
    const SeqCase cases[] = {
        {"national", 1, 0, 0, 0, 1, 0, {0, 1, 2}},
        {"second national", 2, 0, 0, 0, 1, 0, {0, 1, 2}},
        {"solo exercise rated", 3, 0, 0, 0, 1, 0, {0, 1, 2}},
        {"solo exercise unrated", 3, 0, 0, 0, 0, 0, {0}},
        {"in-store rated kind 5", 4, 0, 0, 5, 1, 0, {0, 2}},
        {"clan unrated", 5, 0, 0, 0, 0, 0, {0}},
        {"solo flag unrated", 1, 0, 0x40, 0, 0, 0, {0}},
        {"event sub-type 1", 6, 0x1003, 0, 0, 1, 0, {0, 4}},
        {"event sub-type 0", 6, 0x0007, 0, 0, 1, 0, {0, 3}},
        {"event sub-type 2 is no event", 6, 0x2003, 0, 0, 1, 0, {0, 1, 2}},
        {"event sub-type 5 is no event", 6, 0x5003, 0, 0, 1, 0, {0, 1, 2}},
        {"event sub-type 7 shows no event page", 6, 0x7003, 0, 0, 1, 0, {0}},
        {"co-operative", 7, 0, 0, 0, 1, 0, {0, 8, 9}},
        {"co-operative rule kind", 1, 0, 0, 3, 1, 0, {0, 8, 9}},
        {"outcome kind 2 skips General", 1, 0, 0, 0, 1, 1, {1, 2}},
        {"outcome kind 2, exercise unrated: General after all", 3, 0, 0, 0, 0, 1, {0}},
        {"end requested skips General", 1, 0, 0x4000, 0, 1, 0, {1, 2}},
    };
    for (const SeqCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFlowState& g = game_flow();
        g.play_type = c.play_type;
        g.event_code = c.event_code;
        g.flags = c.flow_flags;
        battle_setup().rule.battle_kind = c.rule_kind;
        battle_setup().rule.rated_results = uint8_t(c.rated);
        outcome.valid = c.outcome_kind2;
        outcome.factor = c.outcome_kind2 ? 2 : 0;
        TaskInfo* t = rslt_task_create();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(sequence(static_cast<RsltWork*>(t->work)), c.pages);
        close_all_tasks();
        run_tasks();
    }
}

TEST_F(Results, MusicByFamilySideAndWinner) {
    struct Case {
        const char* name;
        uint32_t stage_flags;
        int choice;  // the player's music kind for the side
        int play_type;
        uint16_t event_code;
        int side, winner;
        int track;
    };
    const Case cases[] = {
        {"A side 0 won", 0, 0, 1, 0, 0, 0, 27},       {"A side 0 lost", 0, 0, 1, 0, 0, 1, 25},
        {"A side 1 won", 0, 0, 1, 0, 1, 1, 14},       {"A side 1 lost", 0, 0, 1, 0, 1, 0, 9},
        {"unknown winner is lost", 0, 0, 1, 0, 1, -1, 9},
        {"stage bit 0: B", 1, 0, 1, 0, 0, 0, 76},     {"stage bits 0 and 2: C", 5, 0, 1, 0, 1, 0, 130},
        {"player's choice C", 0, 3, 1, 0, 0, 0, 127}, {"choice 4 is no family", 1, 4, 1, 0, 0, 1, 78},
        {"event", 0, 0, 6, 0x1003, 0, 0, 131},        {"co-operative", 0, 0, 7, 0, 0, 0, 81},
        {"co-operative event", 0, 0, 7, 0x2003, 0, 0, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int t = 0; t < 2; ++t) {  // the player's music choice for each side, of family c.choice
            card.pd.team_music[t] = 1;
            card.pd.team_music_kind[t] = uint8_t(c.choice);
        }
        game_flow().play_type = c.play_type;
        game_flow().event_code = c.event_code;
        set_side(c.side);
        set_winner(c.winner);
        EXPECT_EQ(rslt_choose_music(c.stage_flags), c.track);
        // The task reads the flags of the battle's stage row.
        std::vector<ScnRow> rows(4);
        rows[3].flags = c.stage_flags;
        scn_table_set(rows);
        game_flow().stage_id = 3;
        ASSERT_NE(rslt_task_create(), nullptr);
        EXPECT_EQ(ScreenProbe::music(), -1);  // started on the first update
        run_tasks();
        EXPECT_EQ(ScreenProbe::music(), c.track);
        close_all_tasks();
        run_tasks();
        EXPECT_EQ(ScreenProbe::music(), -1);
    }
    scn_table_free();
}

TEST_F(Results, RoomDeadlineRaisesTimeUpOnlyWhenSetAndPassed) {
    game_flow().notice_kind = 2;  // the rematch is given: the deadline is watched
    struct Case {
        const char* name;
        int64_t deadline;
        bool up;
    } cases[] = {{"passed", 99000, true}, {"exactly now", 100000, true}, {"far", 100000 + 60000, false},
                 {"none (0)", 0, false}, {"none (-1)", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deadline = c.deadline;
        ASSERT_NE(rslt_task_create(), nullptr);
        RsltWork* w = rslt_work();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rematch, 1);
        for (int i = 0; i < 3; ++i) {
            run_tasks();
            EXPECT_EQ(rslt_is_time_up(), c.up);
            now += 500;
        }
        now = 100000;
        close_all_tasks();
        run_tasks();
    }
    EXPECT_FALSE(rslt_is_time_up());  // without a task
    EXPECT_EQ(rslt_get_start_level(), -1);
}

// The room's deadline the results watch is the game flow's: the end of the game server's
// result mode from its status form, whose clock word is unsigned; 0 is none.
TEST_F(Results, TheRoomsDeadlineIsTheGameServersResultModeEnd) {
    result_imports().next_battle_deadline = result_imports_defaults().next_battle_deadline;
    const int32_t before = game_flow().battle_end_time;
    struct Case {
        uint32_t end;  // the status form's current_end
        int seconds;
    } cases[] = {{100000 + 5500, 5}, {0, -1}, {99000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        game_flow().battle_end_time = int32_t(c.end);
        EXPECT_EQ(rslt_rematch_seconds(), c.seconds);
    }
    now = 0x80000000u;  // a late battle clock
    game_flow().battle_end_time = int32_t(0x80000000u + 3000u);
    EXPECT_EQ(rslt_rematch_seconds(), 3);
    now = 100000;
    game_flow().battle_end_time = before;
}

TEST_F(Results, OrdinaryBattleRunsGeneralRankPrizeThenRaisesTheStepOnce) {
    game_flow().notice_kind = 5;  // no rematch offered
    TaskInfo* t = rslt_task_create();
    ASSERT_NE(t, nullptr);
    std::vector<int> shown;
    bool record_window_seen = false;
    // The background movie's task on the results' layer (no movie file here: it plays nothing).
    ASSERT_NE(movie_work(), nullptr);
    EXPECT_EQ(movie_work()->layer, 6.0f);
    for (int f = 0; f < 4000 && find_task_by_uid(int32_t(make_tag("RSGM"))); ++f) {
        run_tasks();
        RsltWork* w = rslt_work();
        if (w && (shown.empty() || shown.back() != w->mode)) shown.push_back(w->mode);
        if (w && w->mode == 0 && gsrw_work()) record_window_seen = true;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(game_flow().result, 1);
    EXPECT_TRUE(record_window_seen);  // open with the first page, closed with it
    EXPECT_EQ(gsrw_work(), nullptr);
    run_tasks();
    EXPECT_EQ(movie_work(), nullptr) << "and its task ended with the results";
    EXPECT_FALSE(game_flow().flags2 & 0x20);  // no rematch handed to the flow
}

TEST_F(Results, HeldTimersDoNotMoveForOneUpdate) {
    ASSERT_NE(rslt_task_create(), nullptr);
    run_tasks();
    RsltWork* w = rslt_work();
    ASSERT_NE(w, nullptr);
    const int limit = w->limit_frames, lock = w->lock_frames;
    w->hold_timers = 1;
    run_tasks();
    EXPECT_EQ(w->limit_frames, limit);
    EXPECT_EQ(w->lock_frames, lock);
    run_tasks();
    EXPECT_EQ(w->limit_frames, limit - 1);
}

}  // namespace

#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/model_imports.h"
#include "support/demo_avatar_pool.h"
#include "support/scoped_imports.h"

namespace {

TEST_F(Results, FrameHoldsOneAvatarReferenceAndDropsItAtExit) {
    avatar_pool_enable();
    AvatarInst* a = avatar_create(avatar_player_key(5));  // player 5's avatar
    ASSERT_NE(a, nullptr);
    ASSERT_NE(rslt_task_create(), nullptr);
    EXPECT_EQ(a->refs, 2);
    EXPECT_EQ(rslt_work()->frame.avatars[5], a);
    for (int i = 0; i < 5; ++i) {
        run_tasks();
        draw_tasks();
    }
    EXPECT_EQ(a->refs, 2);
    close_all_tasks();
    run_tasks();
    EXPECT_EQ(a->refs, 1);
    avatar_pool_construct();
}

// The battle gives its pilots' avatars back as it ends: the results make a pilot's from its
// entry's parts under the pilot's key (none for an empty record or one an enemy unit drives)
// and give it back at their end.
TEST_F(Results, FrameMakesThePilotsAvatarsTheBattleGaveBack) {
    DemoAvatarPool pool;
    ASSERT_TRUE(pool.loaded);
    for (PlayerWork& r : players.records) r.entry.valid = 0, r.state = 0;
    players.records[3].entry.valid = 1;
    players.records[3].entry.avatar[0] = 100;
    players.records[3].entry.avatar[1] = 101;
    players.records[5].entry.valid = 1;  // a bot: the default set
    players.records[7].entry.valid = 1;
    players.records[7].enemy_id = -40;
    ASSERT_NE(rslt_task_create(), nullptr);
    for (int p = 0; p < 24; ++p) {
        auto* a = static_cast<AvatarInst*>(rslt_work()->frame.avatars[p]);
        EXPECT_EQ(a != nullptr, p == 3 || p == 5) << p;
        if (a) {
            EXPECT_EQ(a->key, avatar_player_key(p));
        }
    }
    EXPECT_EQ(static_cast<AvatarInst*>(rslt_work()->frame.avatars[3])->group, 0) << "from the pilot's parts";
    EXPECT_EQ(avatar_pool_used(), 2);
    close_all_tasks();
    run_tasks();
    EXPECT_EQ(avatar_pool_used(), 0);
    avatar_pool_construct();
    avatar_data_reset();
}

}  // namespace
