/*
 * Runs the real program once per test and judges it by its exit code and the text of its log. Each
 * test prepares a Program, starts it with arguments and environment settings, waits for it to end,
 * then searches the finished log. Start-up order is checked by comparing where each expected line
 * first appears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program.h"

namespace {
size_t pos(const std::string& log, const std::string& what) { return log.find(what); }
}  // namespace

TEST(Spine, StartUpOrderAndFrameCount) {
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "40"}}));
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    // The 40 here has to match QVD_MAX_FRAMES above, and test=0 goes with a start without -t.
    const char* order[] = {"launch set-up done", "window \"WGL\" open", "subsystems ready", "main loop running",
                           "bounded run of 40 frames done", "dest_application...(test=0)", "qvd: exit"};
    size_t last = 0;
    for (const char* step : order) {
        size_t at = pos(r.log, step);
        ASSERT_NE(at, std::string::npos) << step << "\n" << r.log;
        // Both offsets are first matches from the log's start, so a step first logged before its
        // predecessor fails even if it is logged again later.
        EXPECT_GE(at, last) << step;
        last = at;
    }
    // The demo data set is written by our own writers: every reader takes it.
    EXPECT_EQ(r.log.find("refused"), std::string::npos) << r.log;
}

TEST(Spine, HelpPrintsUsageAndExitsOne) {
    Program p;
    ASSERT_TRUE(p.start({"-help"}));
    ProgramRun r = p.wait(60000);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(pos(r.log, "Usage: "), std::string::npos) << r.log;
    EXPECT_NE(pos(r.log, "  -svrmd-emu        server mode emuration (1) ."), std::string::npos);
    EXPECT_EQ(pos(r.log, "main loop running"), std::string::npos);
}

TEST(Spine, MissingStringTablesEndCleanly) {
    Program p;
    // A data folder without rom/string.bin.
    std::filesystem::remove(p.dir() + "/rom");
    // remove() throws on a folder with entries, so rom must be a link or empty by now; a link goes
    // without its target being touched.
    std::filesystem::create_directories(p.dir() + "/rom");
    ASSERT_TRUE(p.start({"-t"}, {{"QVD_MAX_FRAMES", "20"}}));
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_NE(pos(r.log, "string tables could not be read"), std::string::npos) << r.log;
    EXPECT_NE(pos(r.log, "dest_application...(test=1)"), std::string::npos) << r.log;
}

// On the demo data the cabinet boots through the start-up check into the idle and
// attract system modes: the notice, the logo screen, then the attract pages.
TEST(Spine, BootsThroughTheStartUpCheckIntoAttract) {
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "20000"}, {"QVD_TEST_UNPACED", "1"}}));
    // The signal waits for attract, since stopping earlier would leave the last modes out of the
    // log; the frame limit bounds the run.
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 180000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out) << r.log;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    const char* order[] = {"system mode 0 (boot)", "startup check: COMPLETE.", "system mode 1 (startup notice)",
                           "system mode 3 (idle)", "system mode 4 (attract)", "qvd: exit"};
    size_t last = 0;
    for (const char* step : order) {
        size_t at = pos(r.log, step);
        ASSERT_NE(at, std::string::npos) << step << "\n" << r.log;
        EXPECT_GE(at, last) << step;
        last = at;
    }
}
