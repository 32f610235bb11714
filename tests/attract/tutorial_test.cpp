// The tutorial task's selection screen on a virtual clock, over the demo art of its buttons
// and of the message window: a touch on a button, the confirmation window it opens and the
// touch on that window's answer decide which choices are accepted, what the game points are
// charged (once or never) and which chapter starts; the query and event entry points with and
// without the task.
#include "attract/tutorial.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attract/tutorial_art.h"
#include "base/file.h"
#include "base/task.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "customize/custom_data.h"
#include "hud/map_art.h"
#include "hud/msg_window.h"
#include "hud/overlay_art.h"
#include "hud/overlay_entries.h"
#include "hud/overlay_info.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "render/spr_names.h"
#include "ui2d/touch.h"
#include "support/test_card.h"
#include "support/layout_art.h"
#include "support/test_cues.h"
#include "support/test_players.h"

namespace {

class PricedCard : public TestCard {
public:
    CustomData& custom = pd.custom;  // the player's set in the card module
};

// The art the screen and its window are made of, in a scratch root per process.
struct ArtRoot {
    std::string path;
    ArtRoot() {
        char tmpl[] = "/tmp/qvd-tutorial-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path = made ? made : "/tmp";
        write(kAetBankNames[5], aet_write(tutorial_art_layout_bank()));
        write(kAetBankNames[2], aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
    }
    ~ArtRoot() {
        std::error_code ec;
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path p = std::filesystem::path(path) / "opt" / "rom" / "2d" / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// The confirmation window's answers where the player's finger finds them (the middle-sized
// window of the demo art, stretched onto the sub-monitor).
constexpr int kYesX = int((160 - 220 / 4) * POPUP_ART_SX), kNoX = int((160 + 220 / 4) * POPUP_ART_SX);
constexpr int kAnswerY = int((60 + 96 + 8) * POPUP_ART_SY);

class Tutorial : public ::testing::Test {
protected:
    OperatorPrices prices{100, 150};
    PricedCard card;
    TestTouchPanel panel;
    TestCues cues;
    void SetUp() override {
        static ArtRoot art;
        fs_init(art.path.c_str(), art.path.c_str());
        aet_banks_reset();
        ASSERT_TRUE(aet_load_bank(2));
        frame_step_scale = 1;
        task_system_init();
        touch_region_task_open();
        panel.attach();
        card.loaded = true;
        game_flow().mode = TUTORIAL;
        game_flow().flags = 0;
        ASSERT_NE(tutorial_task_open(), nullptr);
        frames(2);  // init, then the selection screen entered
    }
    void TearDown() override {
        close_all_tasks();
        TestTouchPanel::detach();
        aet_banks_reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    // A finger on the panel for a few frames, then lifted.
    void touch(int x, int y) {
        panel.now = TouchDeviceState{};
        panel.now.pressed = panel.now.held = 1;
        panel.now.x = float(x);
        panel.now.y = float(y);
        frames(1);
        panel.now.pressed = 0;
        frames(3);
        panel.now.held = 0;
        panel.now.released = 1;
        frames(1);
        panel.now = TouchDeviceState{};
        frames(1);
    }
    void touch_choice(int i) { touch(tut_art_button_x(i), tut_art_button_y()); }
    // The window asks until it is answered, then closes (runs until it has, at most 2 s).
    void answer(bool yes) {
        touch(yes ? kYesX : kNoX, kAnswerY);
        for (int i = 0; i < 120 && window_open(); ++i) frames(1);
    }
    TutorialWork* w() { return tutorial_work(); }
    bool window_open() {
        const MsgWindow* m = w() ? w()->msgwin : nullptr;
        return m && (m->open_request || (m->state != MSGWIN_CLOSED && m->state != MSGWIN_RESET));
    }
    static bool refused() { return TestCues::requests(TUT_CUE_REFUSE, false) > 0; }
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
    int chapter = -1, next_phase = -1;
    if (c.touch >= 0) {
        touch_choice(c.touch);
        if (window_open()) {
            EXPECT_STREQ(w()->msgwin->text, c.touch == 0 ? "100GPを消費して、基本操作のチュートリアルを受けます。\nよろしいですか？"
                                                         : "150GPを消費して、ゲームルールのチュートリアルを受けます。\nよろしいですか？");
            card.pd.game_points -= c.spent_meanwhile;  // menu time charged while the window asks
            answer(true);
        }
    }
    // The screen runs on (untouched: until its countdown has run out); a chosen chapter is
    // entered, finds no battle to play in and ends the task.
    for (int i = 0; i < TUTORIAL_SELECT_SECONDS * 60 + 10 && w(); ++i) {
        if (c.touch >= 0 && i == 20) break;
        frames(1);
        if (!w()) break;
        if (w()->phase == 1) chapter = w()->kind;
        if (w()->next_phase > 0) next_phase = w()->next_phase;
    }
    EXPECT_FLOAT_EQ(card.pd.game_points, c.points_after);
    EXPECT_FLOAT_EQ(card.pd.gp_play_spent - spent, c.charges ? c.points - c.spent_meanwhile - c.points_after : 0.0f);
    TutorialWork* tw = w();
    if (c.next_phase_seen == -1) {
        ASSERT_NE(tw, nullptr);
        EXPECT_EQ(tw->phase, 0);
        EXPECT_EQ(tw->select_state, 1);
        EXPECT_TRUE(refused());
        EXPECT_FALSE(window_open());
    } else if (c.next_phase_seen == 2) {
        EXPECT_TRUE(tw == nullptr || next_phase == 2) << next_phase;
        EXPECT_FALSE(refused());
    }
    EXPECT_EQ(chapter, c.chapter);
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

// "No", and a window left to its time limit, go back to the choice without charging; the
// buttons take touches again.
TEST_F(Tutorial, AnswerNoOrTheTimeLimitReturnsToTheChoiceWithoutCharging) {
    for (bool timed_out : {false, true}) {
        SCOPED_TRACE(timed_out);
        card.pd.game_points = 500;
        const float spent = card.pd.gp_play_spent;
        frames(1);
        touch_choice(1);
        ASSERT_TRUE(window_open());
        EXPECT_EQ(w()->select_state, 2);
        if (timed_out) {
            frames(TUTORIAL_CONFIRM_SECONDS * 60 - 30);
            EXPECT_TRUE(window_open());  // still asking shortly before its limit
            for (int i = 0; i < 150 && window_open(); ++i) frames(1);
        } else {
            answer(false);
        }
        EXPECT_FALSE(window_open());
        frames(2);
        EXPECT_FLOAT_EQ(card.pd.game_points, 500);
        EXPECT_FLOAT_EQ(card.pd.gp_play_spent, spent);
        ASSERT_NE(w(), nullptr);
        EXPECT_EQ(w()->phase, 0);
        EXPECT_EQ(w()->select_state, 1);
    }
    // The choice is still open to the finger: the rules tutorial asks again.
    touch_choice(1);
    EXPECT_TRUE(window_open());
}

// A chosen tutorial whose battle cannot be made (no network task here) ends the task and
// tells the mode handler, as a finished one does.
TEST_F(Tutorial, EndedPlayLeavesTheTaskAndTellsTheModeHandler) {
    card.pd.game_points = 500;
    game_flow().result = 0;
    frames(1);
    touch_choice(0);
    answer(true);
    bool played = false;
    for (int i = 0; i < 20 && w(); ++i) {
        frames(1);
        played = played || (w() && w()->phase == 1 && w()->kind == 0);
    }
    EXPECT_TRUE(played);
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
    touch_choice(0);
    answer(true);
    for (int i = 0; i < 10 && w() && w()->phase != 1; ++i) frames(1);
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
