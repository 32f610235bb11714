// The emulated card reader (tools/cardrd) beside the real program: the card it inserts
// is read by the card task, the operator's card write test writes it back and the card
// file is replaced whole; a reader that answers only seconds after the program started,
// and one that goes away and comes back, still serve the card.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "card/cardfile.h"
#include "e2e/program.h"

namespace fs = std::filesystem;

namespace {
// A demo card copied into the run's folder (the reader writes it back there).
std::string demo_card(const Program& p, const char* name) {
    const std::string path = p.dir() + "/" + name;
    fs::copy_file(p.dir() + "/rom/card/valid.card", path);
    return path;
}

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST(CardReader, WriteTestWritesTheCardBackWhole) {
    Program p;
    const std::string card = demo_card(p, "pilot.card");
    CardFile before;
    ASSERT_TRUE(card_file_load(before, card));
    const ino_t inode = inode_of(card);
    CardReaderTool reader(p);
    ASSERT_TRUE(reader.start(card)) << reader.output();
    // In the test menu (the cursor starts on EXIT; a server cabinet, the default, also
    // lists CLOSE SETTING): SERVICE moves down seven rows to CARD READ/WRITE TEST, TEST
    // opens it; on its page SERVICE twice reaches CARD WRITE TEST.
    ASSERT_TRUE(p.start({"-t"}, {p.input_script("0 wait-mode test-menu 300\n"
                                                "60 service tap 7\n"
                                                "110 test tap\n"
                                                "140 service tap 2\n"
                                                "170 test tap\n")}));
    ASSERT_TRUE(reader.wait_for_log("saved to " + card, 300000)) << reader.output() << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    const std::string log = reader.output();
    const size_t init = log.find("INIT: ready"), read = log.find("READ block 0: ok, card 1002"),
                 write = log.find("WRITE block 0: ok"), saved = log.find("card 1002 saved to " + card);
    ASSERT_NE(init, std::string::npos) << log;
    ASSERT_NE(read, std::string::npos) << log;
    ASSERT_NE(write, std::string::npos) << log;
    EXPECT_LT(init, read);
    EXPECT_LT(read, write);
    EXPECT_LT(write, saved);
    // The card task read the block back after writing it: the write test passed.
    EXPECT_NE(log.find("READ block 0: ok", write), std::string::npos) << log;
    // Replaced whole: a new file renamed over the old one, no temporary left beside it.
    EXPECT_NE(inode_of(card), inode);
    for (const auto& e : fs::directory_iterator(p.dir()))
        EXPECT_EQ(e.path().filename().string().find("pilot.card.tmp"), std::string::npos) << e.path();
    CardFile after;
    ASSERT_TRUE(card_file_load(after, card));
    ASSERT_EQ(after.blocks.size(), 1u);
    EXPECT_EQ(after.card_id, 1002u);
    EXPECT_EQ(std::memcmp(after.blocks[0].b, before.blocks[0].b, CARD_IMAGE_SIZE), 0) << "the test writes the card as read";
}

TEST(CardReader, LateReaderAndAReaderThatComesBack) {
    Program p;
    const std::string card = demo_card(p, "late.card");
    expect_card_reader(p.storage_root());
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.wait_for_log("card: the reader did not answer its start", 180000)) << p.output();
    const auto asked = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));   // the first INIT is over 5 s old
    {
        CardReaderTool reader(p);
        ASSERT_TRUE(reader.start(card)) << reader.output();
        ASSERT_TRUE(reader.wait_for_log("READ block 0: ok, card 1002", 60000)) << reader.output() << p.output();
        EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::seconds(4));
        EXPECT_TRUE(p.wait_for_log("card: reader ready", 10000)) << p.output();
    }   // the reader is stopped
    ASSERT_TRUE(p.wait_for_log("card: the reader stopped answering", 60000)) << p.output();
    CardReaderTool again(p, p.storage_root(), "cardrd-again");   // its own log
    ASSERT_TRUE(again.start(card)) << again.output();
    ASSERT_TRUE(again.wait_for_log("READ block 0: ok, card 1002", 60000)) << again.output() << p.output();
    EXPECT_EQ(count_of(p.output(), "card: reader ready"), 2u) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
