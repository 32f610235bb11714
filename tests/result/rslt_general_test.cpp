// The General page's rematch choice: left alone, chosen, given, and the room's deadline.
#include <gtest/gtest.h>

#include "result/results/rslt_frame.h"
#include "result/results/rslt_general.h"
#include "screens/gameseq/gsrw.h"
#include "rslt_fixture.h"

namespace {

class GeneralPage : public ResultsFixture {
protected:
    RsltModeGeneral* page() {
        RsltWork* w = rslt_work();
        return w && w->mode == 0 ? static_cast<RsltModeGeneral*>(w->page) : nullptr;
    }
    // Runs until the General page has gone (or the task ended); the frames it took.
    bool record_asked = false;  // the record window was asked for the next battle's list
    int run_general(int max_frames = 2000) {
        int f = 0;
        for (; f < max_frames; ++f) {
            run_tasks();
            if (const GsrwWork* r = gsrw_work()) record_asked |= r->request != 0;
            if (!page()) break;
        }
        return f;
    }
};

TEST_F(GeneralPage, LeftAloneTheOfferIsCancelledAfterTenSecondsAndTheRoomLeftOnce) {
    game_flow().notice_kind = 0;  // the room offers a rematch
    game_flow().flags |= 0x400000;
    ASSERT_NE(rslt_task_create(), nullptr);
    run_tasks();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->state, 0);
    for (int f = 1; f < 599; ++f) run_tasks();
    EXPECT_EQ(page()->cancel_btn.state, 1);  // still waiting for the player
    bool cancelled = false;
    for (int f = 0; f < 5 && !cancelled; ++f) {
        run_tasks();
        cancelled = page()->cancel_btn.state >= 2 || page()->state >= 1;
    }
    EXPECT_TRUE(cancelled);
    const int frames = run_general();
    EXPECT_LT(frames, 200);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(game_flow().flags & 0x400000);
    EXPECT_TRUE(record_asked);
    RsltWork* w = rslt_work();
    if (w) {
        EXPECT_EQ(w->rematch, 0);
    }
}

TEST_F(GeneralPage, ChoosingTheRematchKeepsTheRoomAndHandsItToTheFlow) {
    game_flow().notice_kind = 0;
    game_flow().flags |= 0x400000;
    ASSERT_NE(rslt_task_create(), nullptr);
    for (int f = 0; f < 70; ++f) run_tasks();  // the one-second lock is over
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(page()->rematch_btn.state, 1);
    page()->rematch_btn.state = 2;  // the player touches "rematch"
    page()->rematch_btn.face.r3 = 0;
    run_tasks();
    EXPECT_EQ(rslt_work()->rematch, 1);
    EXPECT_EQ(page()->cancel_btn.state, 4);
    run_general();
    EXPECT_EQ(leaves, 0);
    EXPECT_TRUE(game_flow().flags & 0x400000);
    for (int f = 0; f < 4000 && rslt_work(); ++f) run_tasks();
    EXPECT_TRUE(game_flow().flags2 & 0x20);  // the exit handed the choice on
}

TEST_F(GeneralPage, GivenRematchShowsTheNextButtonAndTheDeadlinePressesIt) {
    game_flow().notice_kind = 2;
    deadline = now + 3000;
    ASSERT_NE(rslt_task_create(), nullptr);
    run_tasks();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->state, 3);
    EXPECT_EQ(page()->rematch_btn.state, -1);
    for (int f = 0; f < 70; ++f) run_tasks();
    RsltWork* w = rslt_work();
    EXPECT_EQ(w->frame.next.state, 1);
    EXPECT_EQ(rslt_rematch_seconds(), 3);
    now = uint32_t(deadline) + 1;  // the room's deadline passes: the next button is pressed
    run_tasks();
    EXPECT_TRUE(rslt_is_time_up());
    EXPECT_GE(w->frame.next.state, 2);
    EXPECT_LT(run_general(), 200);
    EXPECT_EQ(leaves, 0);
}

TEST_F(GeneralPage, ErrorKindsShowTheirNotice) {
    const int kinds[][2] = {{8, 0x40014A}, {9, 0x40014C}, {10, 0x40014D}, {12, 0x40014B}, {14, 0x40014F}, {6, 0x400149}};
    for (const auto& k : kinds) EXPECT_EQ(rslt_error_icon_sprite(k[0]), uint32_t(k[1])) << k[0];
}

}  // namespace
