// The card-entry task on a virtual clock: the count-down and what stops it, the snap to a
// whole second, the card check's time-out, the sounds at start and at exit with
// and without game points, the card watch, the status fields a mode leaves behind, and
// the character voices.
#include <gtest/gtest.h>

#include <cstring>

#include "card/pdata.h"
#include "screens/entry_fixture.h"
#include "hud/msg_window.h"
#include "hud/popup.h"
#include "sound/sound.h"
#include "netservice/nupl_cardcmds.h"
#include "screens/entry/card_check.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_sub.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

class CardEntry : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        card.loaded = true;
        // The title server knows every card: the card check keeps it.
        imports->title_online = [] { return true; };
        imports->send_cardinfo = [](const NuplCardinfoRequest&) { return 0; };
        imports->recv_cardinfo = [](NuplCardInfo* info) {
            info->card_status = 1;
            return 0;
        };
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();  // init
        w = card_entry_work();
        ASSERT_NE(w, nullptr);
    }
    ScopedImports<ScreensImports> imports{screens_imports()};
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    CardEntryWork* w = nullptr;
};

TEST_F(CardEntry, StartsWithTheCueAndTheMusicAndMarksThePlayer) {
    EXPECT_EQ(rec.count(ENTRY_CUE_START), 1);
    EXPECT_EQ(ScreenProbe::music(), ENTRY_MUSIC);
    EXPECT_TRUE(background_movie());
    EXPECT_TRUE(card.pd.status & PDATA_ENTRY_RUNNING);
    EXPECT_EQ(w->notice_code, -1);
    EXPECT_EQ(w->layout_bank, 11);
    EXPECT_EQ(aet_bank_refs(18), 1);
    frames(1);
    EXPECT_EQ(w->current_mode, ENTRY_CHECK_CARD);
    EXPECT_EQ(card_entry_get_mode(), ENTRY_CHECK_CARD);
    EXPECT_EQ(card_entry_result(), 0);
}

TEST_F(CardEntry, CountDownAndWhatHoldsIt) {
    frames(1);
    EXPECT_GE(w->time_left, 1790);  // the card check's 30 seconds
    w->time_left = 1800;
    struct Case {
        const char* what;
        int32_t advance;  // frames taken off in one update
    } cases[] = {{"plain", 1}, {"notice open", 0}, {"message busy", 0}, {"hold", 0}, {"plain again", 1}};
    popup_task_open();
    PopupWindow* notice = nullptr;
    for (const Case& c : cases) {
        const std::string what = c.what;
        if (what == "notice open") ASSERT_TRUE(popup_open(&notice, 0, 0, 0.0f));
        else if (notice) {
            notice->state = 4;  // closed (the test's window has no closing animation)
            popup_close(&notice);
        }
        w->msgwin->state = what == "message busy" ? MSGWIN_OPEN : MSGWIN_CLOSED;
        if (what == "hold") w->hold_time = 1;
        const int32_t before = w->time_left;
        frames(1);
        EXPECT_EQ(before - w->time_left, c.advance) << what;
        EXPECT_EQ(w->hold_time, 0);
        EXPECT_EQ(w->status.time_left, w->time_left) << "the status carries the time";
    }
}

TEST_F(CardEntry, SnapHoldsTheCountDownOnAWholeSecond) {
    frames(1);
    w->time_left = 1830;
    w->snap_time = 1;
    frames(1);
    EXPECT_EQ(w->time_left, 1800);
    for (int i = 0; i < 5; ++i) {
        w->snap_time = 1;
        frames(1);
        EXPECT_EQ(w->time_left, 1800);
    }
    frames(1);
    EXPECT_EQ(w->time_left, 1799);
}

TEST_F(CardEntry, TimeOutFinishesTheEntryAndLeavingWithoutPointsGivesTheCardBack) {
    card.card_present = true;
    frames(80);  // the card check has read the card and asked the server
    w->time_left = 3;
    frames(3);
    EXPECT_EQ(w->time_left, 0);
    frames(1);  // the card check reports done; no wipe task: covered at once
    frames(1);
    EXPECT_EQ(w->current_mode, ENTRY_FINISHED);
    EXPECT_EQ(card_entry_result(), 2);
    close_all_tasks();
    EXPECT_EQ(ScreenProbe::music(), -1);
    card.settle();
    EXPECT_EQ(unlocks, 1) << "the card's release reached the title server";
    EXPECT_GE(card.ejects(), 1);
    EXPECT_FALSE(card.pd.status & PDATA_ENTRY_RUNNING);
    EXPECT_FALSE(background_movie());
    EXPECT_EQ(aet_bank_refs(18), 0);
    EXPECT_EQ(aet_bank_refs(11), 0);
}

TEST_F(CardEntry, LeavingWithGamePointsKeepsTheMusicAndTheCard) {
    card.card_present = true;
    frames(80);
    card.pd.game_points = 3.0f;  // bought once the card's player was loaded
    w->time_left = 1;
    frames(4);
    EXPECT_EQ(card_entry_result(), 1);
    close_all_tasks();
    EXPECT_EQ(ScreenProbe::music(), ENTRY_MUSIC);
    card.settle();
    EXPECT_EQ(card.ejects(), 0);
    EXPECT_EQ(unlocks, 0);
    EXPECT_TRUE(card_is_in_use(0)) << "the card stays for the play";
}

TEST_F(CardEntry, ATakenCardResetsTheEntrysCardStateButKeepsTheMode) {
    card.card_present = true;
    frames(1);
    w->card_watch = 1;
    w->card_pin = 1234;
    w->pin_verified = 1;
    w->card_checked = 1;
    frames(1);
    EXPECT_EQ(w->card_pin, 1234);  // still in the reader
    card.card_present = false;
    frames(1);
    EXPECT_EQ(w->card_watch, 0);
    EXPECT_EQ(w->card_pin, 0);
    EXPECT_EQ(w->pin_verified, 0);
    EXPECT_EQ(w->card_checked, 0);
    EXPECT_EQ(w->current_mode, ENTRY_CHECK_CARD);
}

TEST_F(CardEntry, FieldsAndVoicesOfAModeEndWithIt) {
    frames(1);
    w->status.selected = 2;
    w->status.pressed = 1;
    w->status.card_state = 5;
    w->status.progress_bits = 0x18;
    std::strcpy(w->status.name_text, "PILOT");
    w->status.balloon = 4;
    w->status.keypad_digits[0] = 7;
    w->pending_mode = ENTRY_CHECK_CARD;  // a fresh card check
    constexpr int32_t kOldVoice = 0x44019999;
    ASSERT_TRUE(snd_play_voice_exclusive(kOldVoice));
    frames(1);
    EXPECT_NE(ScreenProbe::voice(), kOldVoice);  // no voice of the old mode survives the switch
    EXPECT_EQ(w->status.selected, 0);
    EXPECT_EQ(w->status.pressed, 0);
    EXPECT_EQ(w->status.card_state, 0);
    EXPECT_EQ(w->status.progress_bits, 0u);
    EXPECT_STREQ(w->status.name_text, "");
    EXPECT_EQ(w->status.balloon, 0);  // the new mode's begin sets its own
    EXPECT_EQ(w->status.keypad_digits[0], 7);
    // The sub-monitor sees the same block.
    EXPECT_EQ(w->sub->status.selected, 0);
}

TEST_F(CardEntry, TalkTimeRunsDownWithTheGameSpeed) {
    frames(1);
    w->status.talk_time = 3.0f;
    frame_speed_factor = 0.5f;
    frames(2);
    EXPECT_FLOAT_EQ(w->status.talk_time, 2.0f);
    frame_speed_factor = 1.0f;
    frames(5);
    EXPECT_LE(w->status.talk_time, 0.0f);
    EXPECT_GT(w->status.talk_time, -1.0f);
}

TEST_F(CardEntry, CharacterVoicesTakeTurns) {
    const EntryCharaVoice rows[] = {{4, {41, 42, 43, 44, 45}}, {7, {71, 72, 73, 74, 75}}};
    entry_set_chara_voices(rows, 2);
    struct Step {
        int32_t chara, turn;
        int32_t voice;  // -1 none
    } steps[] = {{7, 0, 71}, {7, 1, 72}, {7, 9, 75}, {4, 5, 41}, {9, 0, -1}};
    for (const Step& s : steps) {
        rec.clear();
        w->voice_wanted = 1;
        w->voice_chara = s.chara;
        w->voice_turn = s.turn;
        frames(1);
        EXPECT_EQ(w->voice_wanted, 0);
        if (s.voice < 0) EXPECT_TRUE(rec.voices().empty());
        else EXPECT_EQ(rec.voices(), (std::vector<int32_t>{s.voice}));
    }
    entry_set_chara_voices(nullptr, 0);
}

TEST_F(CardEntry, ElapsedTimeSurvivesTheClockWrapping) {
    rec.usec = 0xFFFFF000u;
    frames(1);
    entry_elapsed_ms = 0.0f;
    rec.usec = 0x00001000u;  // 8192 us later
    frames(1);
    EXPECT_NEAR(entry_elapsed_ms, 8.192f, 0.01f);
}

}  // namespace
