#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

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

// The start-up check asks the devices themselves: a cabinet set to use its card reader
// with a reader on its port, or with its reader switched off, completes; one set to use
// its reader without one, or whose touch line has no controller, shows the device error.
TEST(Startup, TheCheckAsksTheCardReaderAndTheTouchPanel) {
    struct Case {
        const char* name;
        bool reader_expected, reader_runs;
        const char* touch_line;  // QVD_SERIAL_COM2, "" for the desktop's mouse
        int error;               // 0: COMPLETE
    };
    const Case cases[] = {
        {"reader on its port", true, true, "", 0},
        {"reader switched off", false, false, "", 0},
        {"reader in use, none on the port", true, false, "", 23},
        {"touch line without a controller", false, false, "none", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        if (c.reader_expected) expect_card_reader(p.storage_root());
        std::unique_ptr<CardReaderTool> reader;
        if (c.reader_runs) {
            const std::string card = p.dir() + "/pilot.card";
            std::filesystem::copy_file(p.dir() + "/rom/card/valid.card", card);
            reader = std::make_unique<CardReaderTool>(p);
            ASSERT_TRUE(reader->start(card, {"--insert-at", "604800"})) << reader->output();
        }
        std::map<std::string, std::string> env;
        if (*c.touch_line) env["QVD_SERIAL_COM2"] = c.touch_line;
        ASSERT_TRUE(p.start({}, env));
        if (c.error == 0) {
            ASSERT_TRUE(p.wait_for_log("startup check: COMPLETE.", 180000)) << p.output();
            EXPECT_TRUE(p.wait_for_log("system mode 4 (attract)", 180000)) << p.output();
            EXPECT_EQ(p.output().find("startup check: error"), std::string::npos) << p.output();
        } else {
            const std::string code = std::to_string(c.error);
            ASSERT_TRUE(p.wait_for_log("error screen: code " + code + " ", 180000)) << p.output();
            const std::string log = p.output();
            EXPECT_NE(log.find("startup check: error " + code + "\n"), std::string::npos) << log;
            EXPECT_NE(log.find("system mode 14 (error screen)"), std::string::npos) << log;
            EXPECT_EQ(log.find("system mode 4 (attract)"), std::string::npos) << log;
        }
        p.signal(SIGTERM);
        ProgramRun r = p.wait(60000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.log;
    }
}
