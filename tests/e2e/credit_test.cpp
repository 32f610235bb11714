// A credit in the running program: from the attract modes through the card entry to the
// mode select, driven by an input script, with the card reader tool on the reader port.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/program.h"

namespace fs = std::filesystem;

namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The positions of the texts in the log, in the order given; npos for one that is missing.
testing::AssertionResult in_order(const std::string& log, std::initializer_list<const char*> steps) {
    size_t last = 0;
    for (const char* step : steps) {
        const size_t at = log.find(step, last);
        if (at == std::string::npos) return testing::AssertionFailure() << "missing after the step before: " << step;
        last = at;
    }
    return testing::AssertionSuccess();
}

}  // namespace

// Coins, a touch on the sub-monitor, the button for playing without a card and the
// smallest game-point size: the credit starts without a card and reaches the mode select.
TEST(Credit, CoinsAndATouchStartAPlayWithoutACard) {
    Program p;
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                     {"QVD_MAX_FRAMES", "20000"},
                                     p.input_script("0 wait-mode attract 200\n"
                                                    "10 coin1 tap 4\n"
                                                    "40 touch 160 120\n"       // any touch starts the entry
                                                    "44 release\n"
                                                    "46 wait-mode card-entry 30\n"
                                                    "300 touch 512 400\n"      // "t_c_nouse": no card
                                                    "304 release\n"
                                                    "500 touch 192 260\n"       // "t_circle_gp_btn_s"
                                                    "504 release\n"
                                                    "520 wait-mode game 60\n"
                                                    "600 wait-mode select 60\n"
                                                    "660 capture " + p.dir() + "/select.ppm\n")}));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + p.dir() + "/select.ppm)", 240000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 4 (attract)", "system mode 7 (card entry)", "system mode 8 (game)",
                                 "game::change_mode(7 SELECT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("game::change_mode(27 GAME_EXIT)"), std::string::npos) << "the credit goes on";
    Picture shot;
    EXPECT_TRUE(read_ppm(p.dir() + "/select.ppm", &shot));
}

// The mode select's end button opens the end dialog; its yes ends the credit: game over,
// the program's exit from the game modes, idle and the attract again.
TEST(Credit, TheModeSelectsEndButtonEndsTheCreditToTheAttract) {
    Program p;
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                     {"QVD_MAX_FRAMES", "20000"},
                                     p.input_script("0 wait-mode attract 200\n"
                                                    "10 coin1 tap 4\n"
                                                    "40 touch 160 120\n"
                                                    "44 release\n"
                                                    "46 wait-mode card-entry 30\n"
                                                    "300 touch 512 400\n"      // "t_c_nouse": no card
                                                    "304 release\n"
                                                    "500 touch 192 260\n"       // "t_circle_gp_btn_s"
                                                    "504 release\n"
                                                    "520 wait-mode select 120\n"
                                                    "650 touch 547 444\n"      // "t_m_end"
                                                    "654 release\n"
                                                    "720 touch 352 348\n"      // the dialog's yes
                                                    "724 release\n"
                                                    "725 wait-mode attract 120\n")}));
    ASSERT_TRUE(p.wait_for_log("mode attract entered at frame 725", 300000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    ASSERT_FALSE(r.timed_out);
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(7 SELECT)", "gsqt: the end dialog opens", "game::change_mode(17 GAMEOVER)",
                                 "game::change_mode(27 GAME_EXIT)", "system mode 3 (idle)", "system mode 4 (attract)"}))
        << r.log;
}

// A card in the reader while the title server cannot be reached: the card check cannot ask
// about the card, says so and gives the card back; the entry ends in idle and attract, and
// the card file is exactly what it was.
TEST(Credit, ACardTheServerCannotCheckIsReturnedUntouched) {
    Program p;
    const std::string card = p.dir() + "/pilot.card";
    fs::copy_file(p.dir() + "/rom/card/valid.card", card);
    const std::string before = file_bytes(card);
    CardReaderTool reader(p);
    ASSERT_TRUE(reader.start(card)) << reader.output();
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                     {"QVD_MAX_FRAMES", "20000"},
                                     p.input_script("0 wait-mode card-entry 200\n"
                                                    "60 wait-mode idle 300\n"
                                                    "61 wait-mode attract 60\n")}));
    // The entry's own countdown ends it: counted in frames, so a loaded machine stretches it.
    ASSERT_TRUE(p.wait_for_log("input script: line 3: mode attract entered", 420000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    reader.stop();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 7 (card entry)", "entry: card information not sent",
                                 "system mode 3 (idle)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(r.log.find("system mode 8 (game)"), std::string::npos);
    const std::string log = reader.output();
    EXPECT_TRUE(in_order(log, {"READ block 0: ok, card 1002", "EJECT: card out"})) << log;
    EXPECT_EQ(log.find("WRITE"), std::string::npos) << log;
    EXPECT_EQ(file_bytes(card), before) << "the card file changed";
}
