// The wipe against the demo art on a virtual frame clock: a fake screen that polls
// wipe_cover every frame swaps its contents in exactly one frame, the one after the first
// half, and never while the screen is uncovered; the delayed sound; hold frames; restart;
// the kinds' compositions; a missing task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/task.h"
#include "hud/battle_art.h"
#include "core/frame_clock.h"
#include "hud/wipe.h"
#include "sound/snd_state.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"

namespace {
uint32_t g_usec = 0;
uint32_t virtual_usec() { return g_usec; }

// A screen task that wants to change: it polls the wipe each update and records, per
// frame, 'w' while waiting, 'S' in the update that swapped its contents, '.' afterwards.
struct FakeScreen {
    std::string log;
    bool swapped = false;
    int kind = 1;
    bool keep_polling = false;
};
FakeScreen g_screen;
void screen_update(void*) {
    if (g_screen.swapped && !g_screen.keep_polling) {
        g_screen.log += '.';
        return;
    }
    if (wipe_cover(g_screen.kind)) {
        g_screen.log += 'w';
    } else {
        g_screen.log += 'S';
        g_screen.swapped = true;
    }
}

class WipeTest : public testing::Test {
protected:
    void SetUp() override {
        ui2d_use_root();
        aet_banks_reset();
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(battle_art_common_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        frame_clock_set_source(virtual_usec);
        frame_clock_reset();
        snd_setup_core(true);
        task_system_init();
        wipe_task_open();
        g_screen = FakeScreen{};
    }
    void TearDown() override {
        close_all_tasks();
        snd_teardown_core();
        aet_banks_reset();
        frame_clock_set_source(nullptr);
        frame_clock().requested_speed = 1.0f;
    }
    void open_screen(int priority) {
        TaskInfo* t = open_task(0, 70, 70, priority);
        ASSERT_NE(t, nullptr);
        t->update = screen_update;
    }
    void frame() {
        g_usec += 16667;
        frame_clock_step();
        task_frame(0);
    }
    std::string states(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            frame();
            s += char('0' + wipe_work()->state);
        }
        return s;
    }
};

TEST_F(WipeTest, ScreenSwapsOnceBetweenCoveringAndUncoveringWhateverItsPriority) {
    // The covering half runs 20 frame steps from the start to "point": the screen sees the
    // covered state once, in the update after the half finished, then the wipe uncovers.
    for (int priority : {4, 12}) {
        SCOPED_TRACE(priority);
        close_all_tasks();
        task_system_init();
        wipe_task_open();
        g_screen = FakeScreen{};
        open_screen(priority);
        std::string wipe;
        for (int i = 0; i < 50; ++i) {
            frame();
            wipe += char('0' + wipe_work()->state);
        }
        ASSERT_EQ(g_screen.log.find('S'), g_screen.log.rfind('S'));
        const size_t swap = g_screen.log.find('S');
        ASSERT_NE(swap, std::string::npos);
        // Before the swap the wipe was starting or covering; it is uncovering right after.
        const size_t covered = wipe.find('3');
        ASSERT_NE(covered, std::string::npos);
        EXPECT_EQ(wipe.find_first_not_of("0123"), covered + 1);
        EXPECT_EQ(wipe[covered + 1], '4');
        EXPECT_EQ(wipe.substr(0, covered).find_first_not_of("012"), std::string::npos);
        // The screen's swap falls in the covered frame (same update or the next one).
        EXPECT_TRUE(swap == covered || swap == covered + 1) << g_screen.log << " / " << wipe;
        EXPECT_EQ(wipe.back(), '0');  // uncovered and idle again
        EXPECT_FALSE(wipe_is_active());
    }
}

TEST_F(WipeTest, CoverAnswersFalseExactlyOnceWhenPolledEveryFrame) {
    g_screen.keep_polling = true;
    open_screen(12);
    frame();
    EXPECT_TRUE(wipe_is_active());
    std::string answers;
    for (int i = 0; i < 60; ++i) {
        frame();
        answers += wipe_cover(1) ? 't' : 'f';
        if (!wipe_is_active()) break;
    }
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 'f'), 1) << answers;
}

TEST_F(WipeTest, SoundIsQueuedTwentyFramesAhead) {
    EXPECT_TRUE(wipe_cover(0));
    frame();
    const SoundState& s = snd_state();
    bool found = false;
    for (int i = 0; i < s.delayed_count; ++i)
        if (s.delayed[i].cue == kWipeCue) {
            found = true;
            EXPECT_EQ(s.delayed[i].frames, kWipeCueDelay);
        }
    EXPECT_TRUE(found);
}

TEST_F(WipeTest, HoldFreezesTheAnimationWhileItIsStillDrawn) {
    wipe_start(0);
    frame();
    frame();
    const float head = wipe_work()->composition->head;
    wipe_delay_draw();
    frame();
    EXPECT_FLOAT_EQ(wipe_work()->composition->head, head);
    frame();
    EXPECT_FLOAT_EQ(wipe_work()->composition->head, head);
    frame();
    EXPECT_GT(wipe_work()->composition->head, head);
    // With two frames a step, the hold lasts one step.
    wipe_delay_draw();
    frame_clock().ticks = 2.0f;
    const float h2 = wipe_work()->composition->head;
    frame();
    EXPECT_FLOAT_EQ(wipe_work()->composition->head, h2);
    frame();
    EXPECT_GT(wipe_work()->composition->head, h2);
    frame_clock().ticks = 1.0f;
}

TEST_F(WipeTest, StartWhileUncoveringRestartsFromTheCoveringHalf) {
    wipe_start(1);
    std::string s = states(24);
    ASSERT_EQ(s.back(), '4');
    wipe_start(1);
    frame();
    EXPECT_EQ(wipe_work()->state, WIPE_COVERING);
    EXPECT_LT(wipe_work()->composition->head, kWipePointFrame);
}

TEST_F(WipeTest, KindsChooseTheirCompositions) {
    EXPECT_STREQ(wipe_comp_name(1), "kirikae");
    EXPECT_STREQ(wipe_comp_name(2), "kirikae_cust");
    for (int k : {0, 3, -1, 99}) EXPECT_STREQ(wipe_comp_name(k), "wipe01");
    for (int k : {0, 1, 2}) {
        wipe_start(k);
        frame();
        ASSERT_NE(wipe_work()->composition->selected, nullptr);
        EXPECT_STREQ(wipe_work()->composition->selected->name, wipe_comp_name(k));
    }
}

TEST(WipeAbsent, QueriesAnswerFalseAndNothingStarts) {
    task_system_init();
    EXPECT_FALSE(wipe_cover(1));
    EXPECT_FALSE(wipe_is_covered());
    EXPECT_FALSE(wipe_is_active());
    wipe_start(1);
    wipe_delay_draw();
    EXPECT_EQ(wipe_work(), nullptr);
}
}  // namespace
