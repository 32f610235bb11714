// The password wait, the game-record save and the card promotion: what each reports to the
// game flow, and what reaches the card and the player.
#include "card/bookkeep.h"
#include "screens/gameseq/gs_record.h"
#include "hud/battle_art.h"
#include "screens/gameseq_fixture.h"

namespace {

// ---- SPWD ----

TEST_F(GameSeqTest, PasswordRaisesTheResultOnceAfterFiveSeconds) {
    // Sets the current and the next mode alike. The task raises its result for its own mode, as
    // the next test shows by running it under another.
    requested(PASSWORD);
    ASSERT_NE(spwd_open(), nullptr);
    int raised_at = -1;
    for (int i = 0; i < 400; ++i) {
        frame();
        // Keeps the first frame with a result, counted from 1, while the loop runs on long enough
        // for the task to close.
        if (game_flow().result && raised_at < 0) raised_at = i + 1;
    }
    // The init frame, then 300 updates.
    EXPECT_GE(raised_at, 300);
    // One init frame and 300 updates make 301, with a frame allowed on either side.
    EXPECT_LE(raised_at, 302);
    EXPECT_EQ(game_flow().result, 1);
    EXPECT_FALSE(alive("SPWD"));
}

TEST_F(GameSeqTest, PasswordLeavesAnotherModesResultAlone) {
    requested(GAMEOVER);
    spwd_open();
    // Well past the 301 frames of the wait, so a result would have shown by now. The task must
    // still end by itself.
    for (int i = 0; i < 400; ++i) frame();
    EXPECT_EQ(game_flow().result, 0);
    EXPECT_FALSE(alive("SPWD"));
}

// ---- GSCR ----

TEST_F(GameSeqTest, SaveHoldsTheAnimationThreeSecondsForAFastWrite) {
    requested(GAME_RECORD);
    card.card_present = true;
    card.loaded = true;
    card.pd.friends[1].id = 77;  // a gap before it in the friend list
    ASSERT_NE(gscr_open(), nullptr);
    int done = -1;
    bool movie = false;
    for (int i = 0; i < 600 && done < 0; ++i) {
        frame();
        // Remembers that the movie ran at some point, as it must be off again once the screen has
        // closed.
        movie = movie || background_movie();
        if (game_flow().result) done = i + 1;
    }
    // With upload_frames at 0 the server answers its first poll, so it is the hold that keeps the
    // screen up this long.
    EXPECT_GE(done, GSCR_HOLD);
    EXPECT_EQ(server.sends, 1) << "the record went up to the title server";
    EXPECT_EQ(card.pd.friends[0].id, 77u) << "the friend list is compacted for the upload";
    EXPECT_EQ(game_flow().result, 1);
    // The result is raised before the task is gone, and one more frame lets it close.
    frame();
    EXPECT_FALSE(alive("GSCR"));
    EXPECT_TRUE(movie);
    EXPECT_FALSE(background_movie());
}

// The writer's success byte is read only once it is idle again: a slow upload that ends
// well shows no failure notice even though the byte was clear while it sent. The save fails
// when the card does not take the record.
TEST_F(GameSeqTest, SaveReadsSuccessOnlyOnceTheWriterIsIdle) {
    struct Case {
        const char* name;
        // The poll that reaches this number gets the answer: with 400, the first 399 report busy.
        int upload_frames;
        bool server_ok;
        bool write_ok;
        bool notice;
    };
    const Case cases[] = {
        {"slow and fine", 400, true, true, false},
        {"card write failed", 0, true, false, true},
        {"slow server, card write failed", 400, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        requested(GAME_RECORD);
        // SetUp takes the card out and restores the server's defaults, so a case's values have to
        // go in after it.
        card.card_present = true;
        server.upload_frames = c.upload_frames;
        server.upload_ok = c.server_ok;
        if (!c.write_ok) card.fail_next_write();
        gscr_open();
        bool saw_notice = false;
        int frames = 0;
        for (; frames < 1200 && !game_flow().result; ++frames) {
            frame();
            // Fetched anew after each frame, because the work is gone once the screen closes.
            GscrWork* w = gscr_work();
            if (w && w->notice) {
                saw_notice = true;
                // answer_notice moves the notice to state 4, so this check keeps it from being
                // answered again on later frames.
                if (w->notice->state < 4) answer_notice(w->notice);
            }
        }
        EXPECT_EQ(saw_notice, c.notice);
        EXPECT_EQ(game_flow().result, 1);
        // The upload's length is a lower bound just for the slow case whose card write succeeds.
        if (c.upload_frames && c.write_ok) {
            EXPECT_GE(frames, c.upload_frames);
        }
    }
}

// A card gone before the save could start (taken out, or lost with its reader) ends the
// screen with the write-failure notice instead of waiting for it for good.
TEST_F(GameSeqTest, SaveWithTheCardGoneShowsTheFailureAndReportsDone) {
    requested(GAME_RECORD);
    card.card_present = false;
    gscr_open();
    bool saw_notice = false;
    int frames = 0;
    for (; frames < 1200 && !game_flow().result; ++frames) {
        frame();
        GscrWork* w = gscr_work();
        if (w && w->notice) {
            saw_notice = true;
            if (w->notice->state < 4) answer_notice(w->notice);
        }
    }
    EXPECT_TRUE(saw_notice);
    EXPECT_EQ(game_flow().result, 1);
    // Without a card to take the record, nothing goes up to the server either.
    EXPECT_EQ(server.sends, 0);
}

TEST_F(GameSeqTest, SaveOfASealedCardSkipsTheWriteAndStillReportsDone) {
    requested(GAME_RECORD);
    card.card_present = true;
    card.loaded = true;
    card.pd.friends[1].id = 77;
    // Set before opening, because the first frame already takes the screen to state 6 with its
    // notice up.
    card.slot.flags |= cardflag::SEALED;
    gscr_open();
    frame();
    GscrWork* w = gscr_work();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state, 6);
    ASSERT_NE(w->notice, nullptr);
    answer_notice(w->notice);
    EXPECT_GT(run_until_closed("GSCR", 600), 0);
    EXPECT_EQ(server.sends, 0);
    EXPECT_EQ(card.pd.friends[1].id, 77u) << "no upload, the friend list stays";
    EXPECT_EQ(game_flow().result, 1);
}

// ---- GSCP ----

struct PromotionCase {
    const char* name;
    // Counted by the test's loop, which starts after one frame has already run.
    int insert_at;     // frame the card goes in (-1 never)
    // Chooses between an empty card and the fixture's own.
    bool blank;
    bool write_ok;
    bool press_yes;    // yes touched on the first frame
    int result;
    int promoted;      // promoted cards counted
    // Failed attempts count too: the "write fails" case expects one write and no promoted card.
    int writes;
};

TEST_F(GameSeqTest, PromotionEndsByTable) {
    const PromotionCase cases[] = {
        {"idle on page 1", -1, true, true, false, GSCP_RESULT_NONE, 0, 0},
        {"card on page 1 counts as yes", 10, true, true, false, GSCP_RESULT_WRITTEN, 1, 1},
        {"yes then a blank card", 200, true, true, true, GSCP_RESULT_WRITTEN, 1, 1},
        {"write fails", 10, true, false, false, GSCP_RESULT_FAILED, 0, 1},
    };
    for (const PromotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        sound.clear();
        SetUp();
        requested(CARD_PROMOTION);
        if (!c.write_ok) card.fail_next_write();
        // The card object lives through all the cases, so its write count is compared as a
        // difference.
        const int writes_before = card.writes();
        backup::bookkeep().promotion_cards = 0;
        gscp_open();
        frame();
        GscpWork* w = gscp_work();
        ASSERT_NE(w, nullptr);
        // The region is taken after the first frame, once the screen's work exists.
        if (c.press_yes) press = w->buttons[0].region;
        int frames = 0;
        for (; frames < 20000 && alive("GSCP"); ++frames) {
            if (frames == c.insert_at) {
                ASSERT_TRUE(c.blank ? card.put_in(TestCard::blank_card()) : card.put_in());
            }
            // Lifts the touch before the loop's second frame, so yes is pressed for a single
            // frame.
            if (frames == 1) press = nullptr;
            frame();
            // The work is looked up again first, as it may have gone with the frame just run.
            // Notices are answered in state 4 alone, so one raised in another state is left to the
            // screen.
            if ((w = gscp_work()) && w->notice && w->notice->state < 4 && w->state == 4) answer_notice(w->notice);
        }
        EXPECT_EQ(game_flow().result, c.result);
        EXPECT_EQ(backup::bookkeep().promotion_cards, uint32_t(c.promoted));
        card.settle();
        EXPECT_EQ(card.writes() - writes_before, c.writes);
        // The idle case never puts a card in, so there is no block to look at.
        if (c.insert_at >= 0 && card.reader().has_card()) {
            const uint32_t st = card_block_status(card.reader().card().blocks[0], nullptr);
            // A failed write must leave the card without a valid record, so a blank card stays
            // blank.
            EXPECT_EQ((st & cardstat::VALID) != 0, c.write_ok) << "a new record on the card";
        }
        if (c.insert_at < 0 && !c.press_yes) {
            // Twenty seconds on page 1, a tick each second, then the wipe.
            EXPECT_GE(frames, GSCP_COUNTDOWN);
            EXPECT_LE(frames, GSCP_COUNTDOWN + 20 + int(kWipePointFrame));  // the wipe covers at its point
            EXPECT_EQ(count_cue(0x100E1), 20);
            EXPECT_EQ(count_cue(0x100D7), 1);
        }
        EXPECT_EQ(count_voice(0x44015779), 1);
        // The voice for a finished promotion is heard once for a promoted card and not at all
        // otherwise.
        EXPECT_EQ(count_voice(0x4401577D), c.promoted);
        // A card put in on page 1 needs no "insert a card" line.
        EXPECT_EQ(count_voice(0x4401577A), c.press_yes ? 1 : 0);
        EXPECT_EQ(ScreenProbe::voice(), -1);
        EXPECT_TRUE(card.slot.flags & cardflag::PLAY_RECORD);  // given back at exit
    }
}

TEST_F(GameSeqTest, PromotionFailureIsNotTakenAsACardPlay) {
    for (int result : {GSCP_RESULT_NONE, GSCP_RESULT_WRITTEN, GSCP_RESULT_FAILED}) {
        SCOPED_TRACE(result);
        // Clears the flags between passes. Otherwise the card-play flag set for WRITTEN would
        // still be there when FAILED is checked.
        game_flow_reset();
        GameFlowState& g = game_flow();
        g.mode = g.next_mode = CARD_PROMOTION;
        g.handler = game_mode_handler(CARD_PROMOTION);
        // The handler is called directly with its phase and result in place, so no screen has to
        // run. That one call must both settle the card-play flag and choose the next mode.
        g.phase = 64;
        g.result = result;
        g.handler(&g);
        EXPECT_EQ((g.flags & kFlowCardPlay) != 0, result == GSCP_RESULT_WRITTEN);
        EXPECT_EQ(g.next_mode, GAMEOVER);
    }
}

TEST_F(GameSeqTest, PromotionRejectsACardWithARecordAndEjectsItAfterFiveSeconds) {
    requested(CARD_PROMOTION);
    gscp_open();
    frame();
    // This pointer is used for the whole test, which works because the screen stays open through
    // the ejection.
    GscpWork* w = gscp_work();
    ASSERT_NE(w, nullptr);
    card.card_present = true;   // a card holding a record
    const int ejects_before = card.ejects(), writes_before = card.writes();
    int noticed = -1, ejected = -1;
    for (int i = 0; i < 900 && ejected < 0; ++i) {
        frame();
        if (noticed < 0 && w->notice) noticed = i;
        // Takes whichever sign comes first, the slot entering its eject state or the reader's
        // eject count going up.
        if (card.slot.state == CS_EJECT || card.ejects() > ejects_before) ejected = i;
    }
    ASSERT_GE(noticed, 0);
    ASSERT_GE(ejected, 0);
    // Five seconds are 300 frames at 60 a second, with 15 frames of slack either way.
    EXPECT_NEAR(ejected - noticed, 300, 15);
    EXPECT_EQ(count_voice(0x4401577B), 1);
    EXPECT_EQ(count_voice(0x4401577C), 1);
    EXPECT_EQ(w->state, 1);  // still waiting for a card
    EXPECT_EQ(w->notice, nullptr);
    EXPECT_EQ(card.writes(), writes_before);
}

TEST_F(GameSeqTest, PromotionCountsPromotedCardsSaturating) {
    requested(CARD_PROMOTION);
    // The highest 32-bit value: a plain increment would wrap it to 0, so the count must stay where
    // it is.
    backup::bookkeep().promotion_cards = 0xFFFFFFFFu;
    gscp_open();
    ASSERT_TRUE(card.put_in(TestCard::blank_card()));
    EXPECT_GT(run_until_closed("GSCP", 3000), 0);
    EXPECT_EQ(game_flow().result, GSCP_RESULT_WRITTEN);
    EXPECT_EQ(backup::bookkeep().promotion_cards, 0xFFFFFFFFu);
    // The bookkeeping is not part of the fixture, so the full counter is put back to 0 for later
    // tests.
    backup::bookkeep().promotion_cards = 0;
}

TEST(GameSeqPromotionCountdown, SecondsShownAndWarnings) {
    EXPECT_EQ(gscp_seconds_shown(0), 0);
    EXPECT_EQ(gscp_seconds_shown(-5), 0);
    EXPECT_EQ(gscp_seconds_shown(GSCP_CARD_WAIT), 200);
    // At 60 frames a second this would be 33333 seconds, which is cut to the three digits of 999.
    EXPECT_EQ(gscp_seconds_shown(2000000), 999);
    // The pairs stand on both sides of each step: level 1 covers 10 to 6 seconds, level 2 covers 5
    // to 3, level 3 is 2 alone, and 1 and 0 share level 4.
    const int table[][2] = {{11, 0}, {10, 1}, {6, 1}, {5, 2}, {3, 2}, {2, 3}, {1, 4}, {0, 4}};
    for (const auto& r : table) EXPECT_EQ(gscp_warning_of(r[0]), r[1]) << r[0];
}

}  // namespace
