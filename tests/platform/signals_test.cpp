// The last resort behind the ordered teardown: a process whose teardown hangs after a quit
// signal ends by itself within the deadline, with one line that names the step it hung in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "platform/signals.h"

namespace {

[[noreturn]] void hang_after_quit(const char* step) {
    plat_install_quit_signals();
    plat_arm_quit_deadline(1);
    if (step) plat_note_quit_step(step);
    std::raise(SIGTERM);
    for (;;) pause();   // a teardown that never ends
}

TEST(QuitDeadline, AHungTeardownEndsWithTheStepItHungIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(hang_after_quit("card"), ::testing::ExitedWithCode(1),
                "the teardown did not end within 1 s of the quit signal \\(stuck in: card\\); ending now");
    // Before the main loop has seen the signal, the frame in hand is what holds it.
    EXPECT_EXIT(hang_after_quit(nullptr), ::testing::ExitedWithCode(1), "stuck in: the frame in hand");
}

}  // namespace
