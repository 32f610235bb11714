#include <gtest/gtest.h>

#include <csignal>

#include "e2e/program.h"

// The program starts headless, runs frames, and ends with exit 0 after the ordered
// teardown when stopped by a signal.
TEST(Startup, RunsUntilSignalledThenTearsDown) {
    for (int sig : {SIGTERM, SIGINT}) {
        Program p;
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.wait_for_log("window \"WGL\" open", 60000)) << p.output();
        ASSERT_TRUE(p.wait_for_log("main loop running", 60000)) << p.output();
        p.signal(sig);
        ProgramRun r = p.wait(60000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.log;
        EXPECT_NE(r.log.find("signal " + std::to_string(sig) + " received"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("qvd: exit"), std::string::npos) << r.log;
    }
}
