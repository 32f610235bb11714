// The tutorial task's selection screen on a virtual clock: which choices are accepted, what
// the game points are charged (once or never) and which chapter starts; the query and event
// entry points with and without the task.
#include "attract/tutorial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/task.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "customize/custom_data.h"
#include "hud/overlay_entries.h"
#include "hud/overlay_info.h"
#include "fake_card_services.h"
#include "support/test_players.h"

namespace {

class PricedCard : public FakeCardServices {
public:
    CustomData& custom = pd.custom;  // the player's set in the card module
};

// What the screen's neighbours do, scripted by the test.
struct Screen {
    int touch = -1;      // region touched in the next frame (then released)
    bool window = false; // the confirmation window is open
    int answer = 0;
    std::vector<int32_t> cues;
    int played_kind = -1;
    int play_frames = 0;
};
Screen* g_screen = nullptr;

class Tutorial : public ::testing::Test {
protected:
    OperatorPrices prices{100, 150};
    PricedCard card;
    Screen screen;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        install_card_services(&card);
        card.loaded = true;
        g_screen = &screen;
        TutorialLinks l;
        l.touched = [] {
            const int t = g_screen->touch;
            g_screen->touch = -1;
            return t;
        };
        l.msgwin_open = [](const char*, float) { return g_screen->window = true; };
        l.msgwin_is_open = [] { return g_screen->window; };
        l.msgwin_answer = [] { return g_screen->answer; };
        l.cue = [](int32_t id) { g_screen->cues.push_back(id); };
        l.play_enter = [](TutorialWork* w) { g_screen->played_kind = w->kind; };
        l.play_step = [](TutorialWork*) { return ++g_screen->play_frames < 3; };
        tutorial_set_links(l);
        game_flow().mode = TUTORIAL;
        game_flow().flags = 0;
        ASSERT_NE(tutorial_task_open(), nullptr);
        frames(2);  // init, then the selection screen entered
    }
    void TearDown() override {
        close_all_tasks();
        tutorial_set_links(TutorialLinks());
        install_card_services(nullptr);
        g_screen = nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    TutorialWork* w() { return tutorial_work(); }
    bool refused() const {
        for (int32_t c : screen.cues)
            if (c == TUT_CUE_REFUSE) return true;
        return false;
    }
};

struct ChoiceCase {
    const char* name;
    float points;
    int touch;            // 0 basic, 1 rules, 2 skip, -1 none for 15 s
    bool done_before;     // that tutorial is already done
    float spent_meanwhile;  // points spent while the window is open
    int charges;          // the price is taken this many times (counted as spent in play)
    float points_after;
    int chapter;          // the kind played, -1 none
    int next_phase_seen;  // 1 play, 2 leave, -1 still selecting
};

const ChoiceCase kChoices[] = {
    {"PointsCover", 500, 0, false, 0, 1, 400, 0, 1},
    {"ExactPrice", 150, 1, false, 0, 1, 0, 1, 1},
    {"ShortAtOpen", 99, 0, false, 0, 0, 99, -1, -1},
    {"DropsShortBeforeAnswer", 120, 0, false, 30, 0, 90, -1, -1},
    {"AlreadyDone", 500, 0, true, 0, 0, 500, -1, -1},
    {"Skip", 500, 2, false, 0, 0, 500, -1, 2},
    {"UntouchedFifteenSeconds", 500, -1, false, 0, 0, 500, -1, 2},
};

class TutorialChoice : public Tutorial, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TutorialChoice, ChargesOnceOrNeverAndStartsTheRightChapter) {
    const ChoiceCase& c = GetParam();
    card.pd.game_points = c.points;
    const float spent = card.pd.gp_play_spent;
    if (c.done_before && c.touch >= 0 && c.touch < 2) w()->done[c.touch] = 1;
    frames(1);
    if (c.touch >= 0) {
        screen.touch = c.touch;
        frames(1);
        if (screen.window) {
            card.pd.game_points -= c.spent_meanwhile;  // menu time charged while the window asks
            screen.answer = 1;
            frames(1);
            screen.answer = 0;
            screen.window = false;
        }
        frames(3);
    } else {
        frames(TUTORIAL_SELECT_SECONDS * 60 + 3);
    }
    EXPECT_FLOAT_EQ(card.pd.game_points, c.points_after);
    EXPECT_FLOAT_EQ(card.pd.gp_play_spent - spent, c.charges ? c.points - c.spent_meanwhile - c.points_after : 0.0f);
    TutorialWork* tw = w();
    if (c.next_phase_seen == 2) {
        EXPECT_TRUE(tw == nullptr || tw->phase == 2 || tw->next_phase == 2);
    } else if (c.next_phase_seen == 1) {
        ASSERT_NE(tw, nullptr);
        EXPECT_EQ(tw->phase, 1);
    } else {
        ASSERT_NE(tw, nullptr);
        EXPECT_EQ(tw->phase, 0);
        EXPECT_EQ(tw->select_state, 1);
        EXPECT_TRUE(refused());
    }
    EXPECT_EQ(screen.played_kind, c.chapter);
}

INSTANTIATE_TEST_SUITE_P(Table, TutorialChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// While the information overlay runs, each frame of the selection screen holds its entry 3 of
// both banks in state 7 for 10 frames and counts the hold.
TEST_F(Tutorial, TheSelectionScreenHoldsTheOverlaysEntryThree) {
    info_overlay_init();
    frames(2);
    for (int bank = 0; bank < 2; ++bank) {
        const InfoEntryRecord* r = info_overlay_record(bank, 3);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, 7);
        EXPECT_EQ(r->timer, 10);
        EXPECT_EQ(r->repeat, 2);
        EXPECT_EQ(info_overlay_record(bank, 2)->state, 0);
    }
    info_overlay_exit();
}

TEST_F(Tutorial, AnswerNoReturnsToTheChoiceWithoutCharging) {
    card.pd.game_points = 500;
    const float spent = card.pd.gp_play_spent;
    frames(1);
    screen.touch = 1;
    frames(1);
    ASSERT_TRUE(screen.window);
    screen.answer = 2;
    frames(1);
    screen.answer = 0;
    screen.window = false;
    frames(2);
    EXPECT_FLOAT_EQ(card.pd.game_points, 500);
    EXPECT_FLOAT_EQ(card.pd.gp_play_spent, spent);
    EXPECT_EQ(w()->select_state, 1);
}

TEST_F(Tutorial, FinishedPlayLeavesTheTaskAndTellsTheModeHandler) {
    card.pd.game_points = 500;
    game_flow().result = 0;
    frames(1);
    screen.touch = 0;
    frames(1);
    screen.answer = 1;
    frames(1);
    screen.window = false;
    frames(10);
    EXPECT_EQ(screen.played_kind, 0);
    EXPECT_EQ(tutorial_work(), nullptr);
    EXPECT_EQ(game_flow().result, 1);
}

// The tutorial plays with the starting robot: the own avatar and items stay, the rest is the
// starting set; the own data comes back when the play phase ends.
TEST_F(Tutorial, PlaysWithTheStartingSetAndPutsTheOwnDataBack) {
    for (size_t i = 0; i < sizeof card.custom.b; ++i) card.custom.b[i] = uint8_t(i * 7 + 3);
    const CustomData own = card.custom;
    CustomData start;
    cstm_custom_data_init(&start);
    card.pd.game_points = 500;
    frames(1);
    screen.touch = 0;
    frames(1);
    screen.answer = 1;
    frames(1);
    screen.window = false;
    frames(3);
    ASSERT_EQ(screen.played_kind, 0);
    if (TutorialWork* tw = w(); tw && tw->phase == 1) {
        EXPECT_EQ(0, std::memcmp(card.custom.b + cdoff::AVATAR, own.b + cdoff::AVATAR, 12));
        EXPECT_EQ(0, std::memcmp(card.custom.b + cdoff::CHIPS, own.b + cdoff::CHIPS, 8));
        for (int u = 0; u < 4; ++u) EXPECT_EQ(cd_part(card.custom, u), cd_part(start, u));
        EXPECT_EQ(0, std::memcmp(card.custom.b + cdoff::ARMS, start.b + cdoff::ARMS, 32));
    } else {
        ADD_FAILURE() << "the play phase has not started";
    }
    frames(10);
    EXPECT_EQ(tutorial_work(), nullptr);
    EXPECT_EQ(0, std::memcmp(card.custom.b, own.b, sizeof own.b));
}

// Without the test's own play step the task runs the built-in script once the battle runs,
// and ends at once when no battle can be made.
TEST_F(Tutorial, BuiltInScriptRunsOnlyInABattle) {
    for (bool battle : {true, false}) {
        SCOPED_TRACE(battle);
        TearDown();
        SetUp();
        TutorialLinks l = tutorial_links();
        l.play_step = nullptr;
        l.battle_ready = nullptr;
        if (battle) l.battle_ready = [](TutorialWork*) { return true; };
        tutorial_set_links(l);
        card.pd.game_points = 500;
        frames(1);
        screen.touch = 0;
        frames(1);
        screen.answer = 1;
        frames(1);
        screen.window = false;
        frames(20);
        if (battle) {
            ASSERT_NE(w(), nullptr);
            EXPECT_EQ(w()->phase, 1);
            EXPECT_EQ(w()->play_state, 6);
            EXPECT_GE(w()->step, 10);
            EXPECT_EQ(tutorial_help_page(0).title != nullptr, true);  // the script's pages
        } else {
            EXPECT_EQ(w(), nullptr);
        }
    }
}

TEST(TutorialSelect, CountdownWarningsByTable) {
    struct Case {
        float seconds;
        int warning;
    } cases[] = {{15, 0}, {10.01f, 0}, {10, 1}, {5.5f, 1}, {5, 2}, {3.2f, 2}, {3, 3}, {1.01f, 3}, {1, 4}, {0, 4}};
    for (const Case& c : cases) EXPECT_EQ(tutorial_select_warning(c.seconds), c.warning) << c.seconds;
}

// Untouched, the warnings come once each in order; time added starts them over.
TEST_F(Tutorial, WarningsComeInOrderAndStartOverWhenTimeIsAdded) {
    card.pd.game_points = 500;
    std::vector<int> seen;
    for (int i = 0; i < 14 * 60 && w(); ++i) {
        frames(1);
        if (w() && (seen.empty() || seen.back() != w()->warning)) seen.push_back(w()->warning);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_NE(w(), nullptr);
    w()->timer = 12 * 60;
    frames(1);
    EXPECT_EQ(w()->warning, 0);
}

TEST(TutorialArea, BodyAndIndexStayInsideTheTable) {
    TutorialWork tw;
    tutorial_set_area(&tw, 0);
    EXPECT_EQ(tw.area, 0);
    tutorial_set_area(&tw, 9);  // beyond the table: the last row
    EXPECT_EQ(tw.area, 3);
    tutorial_set_area(&tw, 4);
    EXPECT_EQ(tw.area, 4);
    EXPECT_EQ(tw.area_body, nullptr);
    tutorial_area_guide(&tw);  // no area: nothing to show
    EXPECT_EQ(tw.area_effect, 0u);
    tutorial_area_free(&tw);
}

TEST_F(Tutorial, QueryByKind) {
    w()->kind = 0;
    w()->step = 583;
    EXPECT_TRUE(tutorial_query(1));
    EXPECT_FALSE(tutorial_query(4));
    EXPECT_TRUE(tutorial_query(13));
    EXPECT_FALSE(tutorial_query(15));
    EXPECT_FALSE(tutorial_query(-1));
    w()->kind = 1;
    w()->step = 592;
    EXPECT_FALSE(tutorial_query(10));
    EXPECT_TRUE(tutorial_query(4));
    EXPECT_FALSE(tutorial_query(14));
    game_flow().mode = SELECT;
    EXPECT_FALSE(tutorial_query(0));
}

TEST_F(Tutorial, EventsOnlyFromTheOwnPlayerDuringTheTutorialBattle) {
    TestPlayers players;
    set_local_player(3);
    tutorial_note_event(TUT_EV_SHOT, 3);
    EXPECT_EQ(w()->events, 0u);  // no tutorial battle yet
    w()->battle_kind = 1;
    tutorial_note_event(TUT_EV_SHOT, 5);
    tutorial_note_event(TUT_EV_DASH, -4);
    EXPECT_EQ(w()->events, 0u);
    tutorial_note_event(TUT_EV_SHOT, 3);
    tutorial_note_event(TUT_EV_RELOAD, -2);
    tutorial_note_event(TUT_EV_DESTROYED, 7);
    EXPECT_EQ(w()->events, TUT_EV_SHOT | TUT_EV_RELOAD | TUT_EV_DESTROYED);
}

TEST(TutorialNoTask, QueriesAndEventsAreHarmless) {
    task_system_init();
    EXPECT_FALSE(tutorial_query(0));
    tutorial_note_event(TUT_EV_SHOT, 0);
    EXPECT_EQ(tutorial_work(), nullptr);
}

}  // namespace
