#include <gtest/gtest.h>

#include <csignal>

#include "e2e/program.h"

// The program starts headless, runs frames, and ends with exit 0 after the ordered
// teardown when stopped by a signal.
TEST(Startup, RunsUntilSignalledThenTearsDown) {
    for (int sig : {SIGTERM, SIGINT}) {
        Program p;
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.wait_for_log("window \"WGL\" open (headless)", 60000)) << p.output();
        ASSERT_TRUE(p.wait_for_log("main loop running", 60000)) << p.output();
        p.signal(sig);
        ProgramRun r = p.wait(60000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.log;
        EXPECT_NE(r.log.find("signal " + std::to_string(sig) + " received"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("qvd: exit"), std::string::npos) << r.log;
    }
}

TEST(Startup, BoundedRunQuitsAfterTheFrameCount) {
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "30"}}));
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(r.log.find("teardown after 30 frames"), std::string::npos) << r.log;
}
