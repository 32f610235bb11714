// Two cabinets on one machine, started from the same folder with -p1 and -p2: each has
// its own storage root, board address and reader link, both reach the attract screen
// side by side, each reader tool serves its own cabinet, both authenticate and attend at
// the stand-in title server on 127.0.0.1 (no network namespace) as two cabinets, and
// both end cleanly.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "e2e/program.h"

namespace fs = std::filesystem;

TEST(Cabinets, TwoOnOneMachineRunSideBySide) {
    Program one;
    Program two(one, "cabinet2");
    Helper title(one, "nsstand");
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", test_source_dir() + "/tools/nsstand/data", "--show",
                                          "chip_serial"}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string out = title.output();
    const std::string port = out.substr(out.find("127.0.0.1:") + 10, out.find('\n') - out.find("127.0.0.1:") - 10);
    const std::map<std::string, std::string> env = {{"QVD_STORAGE_ROOT", ""},
                                                    {"QVD_TEST_STANDIN_FRAMES", "30"},
                                                    {"QVD_NS_STANDIN", "127.0.0.1:" + port}};
    // Each cabinet's reader on its own link, each with its own card; the readers wait for
    // their links, so the start-up checks find them.
    const std::string root1 = one.dir() + "/var/cab1/drive", root2 = one.dir() + "/var/cab2/drive";
    fs::copy_file(one.dir() + "/rom/card/valid.card", one.dir() + "/one.card");
    fs::copy_file(one.dir() + "/rom/card/twoblocks.card", one.dir() + "/two.card");
    CardReaderTool reader1(one, root1, "cardrd1"), reader2(one, root2, "cardrd2");
    ASSERT_TRUE(reader1.start(one.dir() + "/one.card"));
    ASSERT_TRUE(reader2.start(one.dir() + "/two.card"));
    ASSERT_TRUE(one.start({"-p1"}, env));
    ASSERT_TRUE(two.start({"-p2"}, env));
    ASSERT_TRUE(one.wait_for_log("system mode 4 (attract)", 300000)) << one.output();
    ASSERT_TRUE(two.wait_for_log("system mode 4 (attract)", 300000)) << two.output();
    ASSERT_TRUE(fs::is_symlink(root1 + "/board/serial/COM1"));
    ASSERT_TRUE(fs::is_symlink(root2 + "/board/serial/COM1"));
    EXPECT_TRUE(reader1.wait_for_log("READ block 0: ok, card 1002", 60000)) << reader1.output();
    EXPECT_TRUE(reader2.wait_for_log("READ block 1: ok, card 1006", 60000)) << reader2.output();
    EXPECT_EQ(reader1.output().find("card 1006"), std::string::npos);
    EXPECT_EQ(reader2.output().find("card 1002"), std::string::npos);
    // The title server saw two cabinets, each under its own board serial, both attending.
    EXPECT_TRUE(title.wait_for_log("init chip_serial=AAVE0000001", 120000)) << title.output();
    EXPECT_TRUE(title.wait_for_log("init chip_serial=AAVE0000002", 120000)) << title.output();
    EXPECT_TRUE(title.wait_for_log("attend_request #2", 120000)) << title.output();
    one.signal(SIGTERM);
    two.signal(SIGTERM);
    ProgramRun r1 = one.wait(60000), r2 = two.wait(60000);
    ASSERT_FALSE(r1.timed_out);
    ASSERT_FALSE(r2.timed_out);
    EXPECT_EQ(r1.exit_code, 0) << r1.log;
    EXPECT_EQ(r2.exit_code, 0) << r2.log;
    EXPECT_NE(r1.log.find("cabinet 1 of a shared machine: address 127.0.0.11, storage root ./var/cab1/drive"),
              std::string::npos) << r1.log;
    EXPECT_NE(r2.log.find("cabinet 2 of a shared machine: address 127.0.0.12, storage root ./var/cab2/drive"),
              std::string::npos) << r2.log;
    // Nothing of one landed in the other's root, and no address was taken twice.
    for (const std::string* log : {&r1.log, &r2.log}) {
        EXPECT_EQ(log->find("Address already in use"), std::string::npos) << *log;
        EXPECT_EQ(log->find("storage root \""), std::string::npos) << *log;
    }
    EXPECT_TRUE(fs::exists(root1 + "/board/sram"));
    EXPECT_TRUE(fs::exists(root2 + "/board/sram"));
    EXPECT_FALSE(fs::exists(one.dir() + "/var/drive"));
}
