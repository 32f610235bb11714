// The retry choice and the game-over animation: buttons by outcome, the countdown, the
// end-play dialog's round trip and what the game flow is told.
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/gs_retry.h"
#include "screens/gameseq_fixture.h"

namespace {

// With the credit's end-play overlay running, as in the program: the end button asks it for
// its dialog, which the tests answer.
class RetryTest : public GameSeqTest {
protected:
    // Operator settings are global and outlast the fixture. The value saved in SetUp goes back in
    // TearDown, so the 0x20 that one test sets cannot reach the next.
    uint32_t op_flags_before = 0;
    void SetUp() override {
        GameSeqTest::SetUp();
        op_flags_before = operator_settings().flags;
        requested(RETRY);
        game_flow().mode = RETRY;
        // The overlay is opened and given a frame before any test opens the retry screen, because
        // that screen's end button relies on it being there.
        ASSERT_NE(gsqt_open(), nullptr);
        frame();
    }
    void TearDown() override {
        operator_settings().flags = op_flags_before;
        GameSeqTest::TearDown();
    }
    // The overlay's dialog, once it has opened on the retry screen's request.
    PopupWindow* end_dialog() {
        // Null unless the overlay exists and is in state 2, so a test can wait a frame and then
        // assert that the dialog is really up.
        const GsqtWork* q = gsqt_work();
        return q && q->state == 2 ? q->dialog : nullptr;
    }
    // Answers the dialog and lets its window close.
    void answer(int result) {
        PopupWindow* d = end_dialog();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(d, nullptr);
        d->result = result;
        for (int i = 0; i < 60 && gsqt_is_busy(); ++i) frame();
    }
    GsrtWork* open_with(int outcome) {
        // The outcome has to be in the game flow before the screen opens. One frame then runs, so
        // the caller gets a screen that has already been updated once.
        game_flow().notice_kind = outcome;
        gsrt_open();
        frame();
        return gsrt_work();
    }
};

TEST_F(RetryTest, ButtonsAndDefaultByOutcome) {
    struct Case {
        int outcome;
        bool retry, menu;
        int def;
    };
    const Case cases[] = {{0, true, true, GSRT_RETRY}, {4, true, true, GSRT_RETRY}, {5, false, true, GSRT_MENU},
                          {2, true, false, GSRT_RETRY}, {16, false, true, GSRT_MENU}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        EXPECT_EQ(gsrt_button_usable(GSRT_RETRY, c.outcome), c.retry);
        EXPECT_EQ(gsrt_button_usable(GSRT_MENU, c.outcome), c.menu);
        EXPECT_TRUE(gsrt_button_usable(GSRT_END, c.outcome));
        // The end button is usable whatever the outcome. The default is the first usable of retry,
        // menu and end: {0, 1, 1} gives the menu, and {0, 0, 1} below leaves only the end.
        const uint8_t usable[3] = {c.retry, c.menu, 1};
        EXPECT_EQ(gsrt_default_choice(usable), c.def);
    }
    const uint8_t none[3] = {0, 0, 1};
    EXPECT_EQ(gsrt_default_choice(none), GSRT_END);
}

TEST_F(RetryTest, InfoAndVoiceByOutcome) {
    struct Case {
        int outcome;
        bool coop, event, kind56;
        const char* info;
        int32_t voice;
        bool aptitude;
    };
    // The same outcome can give different texts: 3 depends on co-op, 10 on the event and kind56
    // flags. The unlisted outcome 99 still gets a text and a voice.
    const Case cases[] = {
        {3, true, false, false, "saisen_info_u_01", 0x4401568B, true},
        {3, false, false, false, "saisen_info01", 0x440157C9, false},
        {2, false, true, false, "saisen_info_e_02", 0x44014B15, false},
        {7, false, false, false, "saisen_info_e_05", 0x44014B1A, false},
        {10, true, true, true, "saisen_info_s_01", 0x440156DD, false},  // the event test first
        {10, false, true, false, "saisen_info05", 0x440157CD, false},
        {11, false, false, false, "saisen_info07", 0x440157C9, false},
        {99, true, false, false, "saisen_info_u_06", 0x440157C9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        const GsrtOutcome o = gsrt_outcome(c.outcome, c.coop, c.event, c.kind56);
        EXPECT_STREQ(o.info, c.info);
        EXPECT_EQ(o.voice, c.voice);
        EXPECT_EQ(o.aptitude, c.aptitude);
    }
}

TEST_F(RetryTest, CountdownPicksTheDefaultWithATickEachSecond) {
    struct Case {
        int outcome;
        int result;
    };
    for (const Case& c : {Case{0, 1}, Case{5, 2}}) {
        SCOPED_TRACE(c.outcome);
        // Each pass needs a fresh fixture. The framework has already run SetUp once and will run
        // TearDown after the last pass, so calling them in this order keeps the pairs balanced.
        TearDown();
        sound.clear();
        SetUp();
        open_with(c.outcome);
        EXPECT_GT(run_until_closed("GSRT", 900), 0);
        EXPECT_EQ(game_flow().result, c.result);
        // The cues were cleared before this pass, so these are its own: eleven ticks, and a single
        // 0x100CE for the default being taken.
        EXPECT_EQ(count_cue(0x100E1), 11);
        EXPECT_EQ(count_cue(0x100CE), 1);
    }
}

TEST_F(RetryTest, GreyedRetryPlaysTheRefusalAndWaits) {
    GsrtWork* w = open_with(5);
    ASSERT_NE(w, nullptr);
    // A greyed button keeps its touch region, so the press arrives and is refused with a sound.
    // The screen stays in state 3, where it waits for a choice.
    press = w->buttons[GSRT_RETRY].region;
    frame();
    press = nullptr;
    EXPECT_EQ(count_cue(0x100BF), 1);
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(w->default_choice, GSRT_MENU);
}

// The operator's setting 0x20 takes the countdown away in the in-store battle only.
TEST_F(RetryTest, WithoutCountdownItWaitsForATouch) {
    operator_settings().flags |= 0x20;
    game_flow().play_type = 3;
    GsrtWork* solo = open_with(0);
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->no_countdown, 0) << "a solo battle keeps its countdown";
    TaskInfo* first = find_task_by_uid(int32_t(make_tag("GSRT")));
    ASSERT_NE(first, nullptr);
    // Ends the solo screen without making a choice: protection is taken off and closing requested,
    // and the next frame removes the task. The in-store screen can then open as a new one.
    first->flags = (first->flags & ~TASK_PROTECTED) | TASK_CLOSING;
    frame();
    ASSERT_FALSE(alive("GSRT"));
    sound.clear();
    game_flow().play_type = 4;
    GsrtWork* w = open_with(0);
    ASSERT_NE(w, nullptr);
    // Longer than the 900 frames within which a screen with a countdown must have closed, so still
    // being in state 3 shows that no time is running.
    for (int i = 0; i < 1200; ++i) frame();
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(w->countdown, GSRT_COUNTDOWN);
    EXPECT_EQ(count_cue(0x100E1), 0);
    EXPECT_NE(w->slots[4].flags & AET_SLOT_DRAW, 0u);  // "mugen"
    press = w->buttons[GSRT_MENU].region;
    frame();
    press = nullptr;
    EXPECT_GT(run_until_closed("GSRT", 100), 0);
    EXPECT_EQ(game_flow().result, 2);
}

// The countdown runs out while the end dialog is open: in a rated battle retry is greyed and
// the lobby left; a mock battle (rule flag 8) keeps the offer and the session.
TEST_F(RetryTest, CancelledEndDialogReturnsToTheChoice) {
    struct Case {
        bool mock;
        int def, result;
    };
    const uint32_t flags_before = battle_setup().rule.flags;
    for (const Case c : {Case{false, GSRT_MENU, 2}, Case{true, GSRT_RETRY, 1}}) {
        SCOPED_TRACE(c.mock);
        TearDown();
        SetUp();
        // The bit is set or cleared explicitly, so neither pass depends on what the rule held
        // before.
        battle_setup().rule.flags = c.mock ? (flags_before | rflag::MOCK) : (flags_before & ~rflag::MOCK);
        GsrtWork* w = open_with(0);
        ASSERT_NE(w, nullptr);
        // Late in the countdown, so that it runs out within the dialog's own ten seconds.
        for (int i = 0; i < 100; ++i) frame();
        press = w->buttons[GSRT_END].region;
        // One frame carries the touch to the button; the next gives the overlay time to bring up
        // its dialog.
        frame();
        press = nullptr;
        frame();
        ASSERT_NE(end_dialog(), nullptr) << "the end button opens the overlay's dialog";
        EXPECT_EQ(w->state, 5);
        game_flow().flags |= 1u << 22;  // in a session
        // With the 100 frames before the press, the countdown has had over 680 frames and is
        // spent, while the dialog is still short of its own 600.
        for (int i = 0; i < 580; ++i) frame();
        ASSERT_NE(end_dialog(), nullptr) << "the dialog is still open";
        EXPECT_EQ(w->state, 5);
        EXPECT_EQ(w->buttons[GSRT_RETRY].state != 0, c.mock);
        EXPECT_EQ((game_flow().flags & (1u << 22)) != 0, c.mock) << "the session is left unless kept";
        answer(POPUP_ANSWER_NO);
        if (w->state == 5) frame();  // the overlay runs after the retry screen in a frame
        EXPECT_EQ(w->state, 3);
        EXPECT_EQ(w->buttons[GSRT_END].state, 1);
        // Greying retry moves the default as well: the rated pass now falls to the menu and result
        // 2, the mock pass stays with retry and result 1.
        EXPECT_EQ(w->default_choice, c.def);
        // The countdown is over: the default is taken next.
        EXPECT_GT(run_until_closed("GSRT", 100), 0);
        EXPECT_EQ(game_flow().result, c.result);
        game_flow().flags &= ~(1u << 22);
    }
    battle_setup().rule.flags = flags_before;
}

TEST_F(RetryTest, ConfirmedEndEndsWithTheEndResult) {
    GsrtWork* w = open_with(0);
    ASSERT_NE(w, nullptr);
    press = w->buttons[GSRT_END].region;
    frame();
    press = nullptr;
    frame();
    answer(POPUP_ANSWER_YES);
    EXPECT_TRUE(game_flow().flags & 0x20000) << "the end confirmed";
    // The answer sets 0x20000, but 0x4000 is set by hand here before the screen is expected to
    // close.
    game_flow().flags |= 0x4000;
    EXPECT_GT(run_until_closed("GSRT", 100), 0);
    EXPECT_EQ(game_flow().result, 3);
}

TEST_F(GameSeqTest, GameOverReportsDoneWithCardWording) {
    for (bool with_card : {false, true}) {
        SCOPED_TRACE(with_card);
        TearDown();
        sound.clear();
        SetUp();
        requested(GAMEOVER);
        // Marks a card play. It must follow SetUp and come before the open, as the wording and the
        // extra voice depend on it.
        if (with_card) game_flow().flags |= 0x1000000;
        ASSERT_NE(gsgo_open(), nullptr);
        for (int i = 0; i < 5; ++i) frame();
        // The result is reported while the animation's task is still alive; the task goes only
        // after gsgo_close and one more frame.
        EXPECT_GE(game_flow().result, 1);
        EXPECT_EQ(count_cue(with_card ? 0x1001D : 0x1001C), 1);
        EXPECT_EQ(count_voice(0x44015770), with_card ? 1 : 0);
        gsgo_close();
        frame();
        EXPECT_FALSE(alive("GSGO"));
    }
}

}  // namespace

namespace {

TEST(RetryNodes, CountdownTierAndMaterials) {
    struct Count {
        int32_t frames;
        bool countdown;
        const char* text;
    } const counts[] = {{660, true, "11"}, {59, true, "00"}, {-5, true, "00"}, {60 * 150, true, "99"}, {660, false, ""}};
    // Sixty frames make a second and fractions are dropped: 59 frames read "00". Negative counts
    // are held at "00", and 9000 frames, or 150 seconds, at "99". Without a countdown the text is
    // empty.
    for (const Count& c : counts) {
        char text[8];
        gsrt_count_text(c.frames, c.countdown, text);
        EXPECT_STREQ(text, c.text) << c.frames;
    }
    EXPECT_EQ(gsrt_difficulty_sprite(false, 2), 0u);
    // The sprites do not follow the tier's order, so they cannot be computed as a base plus the
    // tier.
    EXPECT_EQ(gsrt_difficulty_sprite(true, 0), 0xC00B1u);
    EXPECT_EQ(gsrt_difficulty_sprite(true, 1), 0xC00B0u);
    EXPECT_EQ(gsrt_difficulty_sprite(true, 2), 0xC00B3u);
    EXPECT_EQ(gsrt_difficulty_sprite(true, 9), 0xC00B2u);
    EXPECT_EQ(gsrt_material_sprite(0), 0x40029Du);
    // Not an offset from the first sprite either: 0x40029D plus 12 would be 0x4002A9. A negative
    // material falls back to the sprite of material 0.
    EXPECT_EQ(gsrt_material_sprite(12), 0x4002A6u);
    EXPECT_EQ(gsrt_material_sprite(-1), 0x40029Du);
}

}  // namespace
