// The PIN keypad and the registration / re-issue confirmation screens of the entry's touch
// screen, without their layouts (every animation counts as played out at once): the busy
// bits the main modes wait on, the status machine over the progress bits, the texts and the
// keypad's stars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screens/entry_fixture.h"
#include "screens/entry/entry_sub.h"
#include "screens/entry/entry_sub_confirm.h"
#include "screens/gameseq/free_info.h"
#include "ui2d/aet.h"

namespace {

class EntryConfirm : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        entry_sub_confirm_register();
        EntryStatus st{};
        st.mode = -1;
        entry_sub_create(&st, &sub);
        ASSERT_NE(sub, nullptr);
    }
    void TearDown() override {
        if (sub) {
            entry_sub_exit(sub);
            entry_sub_destroy(sub);
        }
        info_window_release();
        entry_sub_modes_reset();
        EntryTest::TearDown();
    }
    void frame(int32_t mode, uint32_t bits = 0, bool yes = false, bool no = false) {
        sub->status.mode = mode;
        sub->status.time_left = 1800;
        sub->status.progress_bits = bits;
        sub->status.pressed = yes;
        sub->status.no_pressed = no;
        entry_sub_update(sub);
    }
    EntrySubConfirm* confirm() const { return dynamic_cast<EntrySubConfirm*>(sub->screen); }
    EntrySubMonitor* sub = nullptr;
};

TEST_F(EntryConfirm, KeypadBusyBitReachesTheMainSideUntilTheFrameHasOpened) {
    frame(6);
    ASSERT_NE(dynamic_cast<EntrySubPassword*>(sub->screen), nullptr);
    sub->busy = 0;
    EntrySubPassword pad;
    pad.begin(sub);
    EXPECT_EQ(sub->busy & ENTRY_SUB_BUSY_KEYPAD, ENTRY_SUB_BUSY_KEYPAD);
    pad.update(sub);  // no frame animation: opened at once
    EXPECT_EQ(sub->busy & ENTRY_SUB_BUSY_KEYPAD, 0u);
    EXPECT_EQ(pad.frame_step, 1);
}

TEST_F(EntryConfirm, StatusMachineByProgressBits) {
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t bits;
        int32_t last_result;  // -1 none shown
        int32_t end_step;
    } cases[] = {
        {"nothing asked", 7, 0, -1, 0},
        {"failed alone does not start", 7, CONFIRM_FAILED, -1, 0},
        {"yes, done", 7, CONFIRM_YES_RUNNING | CONFIRM_DONE, 1, 21},
        {"no, done", 7, CONFIRM_NO_RUNNING | CONFIRM_DONE, 3, 21},
        {"yes, failed: no outcome", 7, CONFIRM_YES_RUNNING | CONFIRM_FAILED, 0, 21},
        {"re-issue yes, done", 8, CONFIRM_YES_RUNNING | CONFIRM_DONE, 5, 21},
        {"re-issue no, done", 8, CONFIRM_NO_RUNNING | CONFIRM_DONE, 7, 21},
        {"re-issue waiting", 8, CONFIRM_YES_RUNNING, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame(-1);
        frame(c.mode);
        ASSERT_NE(confirm(), nullptr);
        EXPECT_EQ(confirm()->text_index, c.mode == 8 ? 1 : 0);
        bool was_busy = false;
        for (int i = 0; i < 200; ++i) {
            frame(c.mode, c.bits);
            was_busy |= (sub->busy & ENTRY_SUB_BUSY_RESULT) != 0;
        }
        EXPECT_EQ(confirm()->result_index, c.last_result);
        EXPECT_EQ(confirm()->status_step, c.end_step);
        EXPECT_EQ(was_busy, c.bits & (CONFIRM_YES_RUNNING | CONFIRM_NO_RUNNING | CONFIRM_DONE) ? true : false);
        // The main mode is released exactly when the outcome has played out.
        EXPECT_EQ((sub->busy & ENTRY_SUB_BUSY_RESULT) != 0, c.end_step != 0 && c.end_step != 21);
    }
}

TEST_F(EntryConfirm, OutcomeIsHeldForTwoSeconds) {
    frame(7);
    int frames_busy = 0;
    for (int i = 0; i < 400 && frames_busy < 1000; ++i) {
        frame(7, CONFIRM_YES_RUNNING | CONFIRM_DONE);
        if (sub->busy & ENTRY_SUB_BUSY_RESULT) ++frames_busy;
    }
    EXPECT_NEAR(frames_busy, 120, 4);
}

TEST_F(EntryConfirm, ButtonsArmTheCloseOnlyAfterTheirPressHasPlayed) {
    frame(7);
    frame(7, CONFIRM_YES_RUNNING);  // no answer touched yet: the frame stays
    EXPECT_EQ(confirm()->finish, 0);
    frame(7, 0, true);  // "yes" touched
    EXPECT_EQ(confirm()->buttons[0].step, 1);
    EXPECT_EQ(confirm()->ready, 0);
    frame(7, CONFIRM_YES_RUNNING);
    frame(7, CONFIRM_YES_RUNNING);
    EXPECT_EQ(confirm()->finish, 1);
}

TEST_F(EntryConfirm, TextsCarryTheApplicationTime) {
    EntryStatus st{};
    const int32_t f[9] = {5, 4, 3, 9, 0, 126, 2, 8, 0};  // 2026/01/09 03:04:05
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 4; ++b) st.card_id_block[4 * k + b] = uint8_t(uint32_t(f[k]) >> (8 * b));
    st.card_id_word = f[8];
    char text[256];
    confirm_text_a(text, sizeof text, 0, st);
    EXPECT_NE(std::string(text).find("Orvixへ登録申請"), std::string::npos);
    EXPECT_NE(std::string(text).find("2026/01/09 03:04:05"), std::string::npos) << text;
    confirm_text_a(text, sizeof text, 7, st);  // clamped to the re-issue text
    EXPECT_NE(std::string(text).find("カード再発行先"), std::string::npos);
    // A hostile block: the year and month sums cannot overflow.
    for (int b = 0; b < 4; ++b) st.card_id_block[20 + b] = st.card_id_block[16 + b] = 0xFF;
    st.card_id_block[23] = st.card_id_block[19] = 0x7F;
    confirm_text_a(text, sizeof text, 0, st);
    EXPECT_NE(std::string(text).find("99999/999/"), std::string::npos) << text;
    EXPECT_STREQ(confirm_title_b(-3), "Orvixに登録してもよろしいですか？");
    EXPECT_STREQ(confirm_title_b(1), "再発行手続きを行ってもよろしいですか？");
    EXPECT_STREQ(confirm_status_comp(1, 3), "card_reissue_canceled");
    EXPECT_STREQ(confirm_status_comp(0, 4), "");
}

}  // namespace
