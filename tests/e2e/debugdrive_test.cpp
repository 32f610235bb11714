// The program's debug drive: with the "SHDBG" volume mounted, DIP switch 2 on and a
// valid key file, the key file's options take effect (log level, the log moved onto
// the drive); without the switch nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/program.h"

namespace fs = std::filesystem;

TEST(DebugDrive, KeyFileTurnsTheDebugOptionsOnOnlyWithTheSwitch) {
    struct Case {
        const char* dipsw;
        bool on;
    } cases[] = {{"0,2", true}, {"0,0", false}};
    for (const Case& c : cases) {
        Program p;
        fs::create_directories(p.storage_root() + "/m");
        std::ofstream(p.storage_root() + "/m/KTRX.KEY") << "KTRX=\"e2e-check\"\nLogLevel=7\n";
        ASSERT_TRUE(p.start({}, {{"QVD_MAX_FRAMES", "150"},
                                 {"QVD_STORAGE_LABEL", "SHDBG"},
                                 {"QVD_DIPSW", c.dipsw},
                                 {"QVD_KEYFILE_CHECK", "e2e-check"},
                                 {"QVD_TEST_SCAN_FRAMES", "5"}}));
        ProgramRun r = p.wait(120000);
        ASSERT_FALSE(r.timed_out) << r.log;
        EXPECT_EQ(r.exit_code, 0) << r.log;
        const bool line = r.log.find("[debug]:debug drive M: on (log level 7)") != std::string::npos;
        EXPECT_EQ(line, c.on) << c.dipsw << "\n" << r.log;
        // The log moved onto the drive while it was on.
        bool drive_log = false;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(p.storage_root() + "/m/dbg", ec))
            if (e.path().filename().string().rfind("qvd-", 0) == 0) drive_log = true;
        EXPECT_EQ(drive_log, c.on) << c.dipsw;
    }
}
