// Text a person can read on the running program's screens: frames of the real program,
// captured headless, hold the start-up check's lines, the start-up notice, the attract
// screen's information and the test menu's entries where those screens put them, each
// line matching its font's outlines glyph by glyph. And a failing file is logged once, not
// once a frame, through a whole attract cycle and the test menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/program.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace {

// Asks for the next presented frame and reads it; false after the time-out.
bool capture(Program& p, const std::string& path, Picture* out, int timeout_s = 60) {
    const size_t before = count_of(p.output(), "window: frame captured");
    p.signal(SIGUSR1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    while (count_of(p.output(), "window: frame captured") == before) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the file is written before the line
    return picture_read(path, out);
}

// Captures until `ok` holds for a frame (screens fade in, lines appear), at most `tries` frames.
template <class Ok>
bool capture_until(Program& p, const std::string& path, Picture* pic, int tries, Ok ok) {
    for (int i = 0; i < tries; ++i) {
        if (capture(p, path, pic) && ok(*pic)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// Keeps a frame to look at by hand (QVD_E2E_CAPTURES names a folder).
void keep_frame(const Picture& pic, const std::string& name) {
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/" + name + ".ppm", pic);
}

// Failure lines of the log (without their time stamps) that appear more than once.
std::vector<std::string> repeated_failures(const std::string& log) {
    static const char* const kFailure[] = {"cannot", "could not", "refused", "missing", "not found"};
    std::map<std::string, int> n;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("@", 0) == 0) {  // "@12[2026-01-01 00:00:00.0] text"
            const size_t end = line.find("] ");
            if (end != std::string::npos) line.erase(0, end + 2);
        }
        if (line.rfind("log: ", 0) == 0) continue;  // the teardown's counts
        for (const char* f : kFailure)
            if (line.find(f) != std::string::npos) {
                ++n[line];
                break;
            }
    }
    std::vector<std::string> out;
    for (const auto& [line, k] : n)
        if (k > 1) out.push_back(std::to_string(k) + " x " + line);
    return out;
}

}  // namespace

TEST(TextOnScreens, StartUpCheckNoticeAndAttractRead) {
    Program p;
    const std::string cap = p.dir() + "/frame.ppm";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_CAPTURE", cap}, {"QVD_TEST_STANDIN_FRAMES", "60"}}));
    ASSERT_TRUE(p.wait_for_log("system mode 0 (boot)", 180000)) << p.output();

    // The start-up check: its heading at (32, 48) in font 10 at 12 pixels, a blank line
    // after each line, and the version banner from the top-left corner in font 0.
    Picture pic;
    ASSERT_TRUE(capture_until(p, cap, &pic, 40, [](const Picture& f) {
        return legibility_check(f, {26, 66, 400, 24}, "CHECKING STORAGE ...", {10, 12}).ok;
    })) << text_legible(pic, {26, 66, 400, 24}, "CHECKING STORAGE ...", {10, 12}).message();
    keep_frame(pic, "startup_check");
    EXPECT_TRUE(text_legible(pic, {26, 42, 300, 24}, "SYSTEM STARTUP", {10, 12}));
    EXPECT_TRUE(text_legible(pic, {26, 66, 400, 24}, "CHECKING STORAGE ...", {10, 12}));
    EXPECT_TRUE(text_legible(pic, {0, 0, 260, 16}, "[ STEEL HARROW ]", {0, 12}));

    // The start-up notice: the demo notice picture centred on the screen.
    ASSERT_TRUE(p.wait_for_log("system mode 1 (startup notice)", 180000)) << p.output();
    const int left = (pic.w - NOTICE_ART_W) / 2, top = (pic.h - NOTICE_ART_H) / 2;
    ASSERT_TRUE(capture_until(p, cap, &pic, 20, [&](const Picture& f) {
        const TextArtLine& l = notice_art_line(0);
        return legibility_check(f, {left, top + l.y - 6, NOTICE_ART_W, l.size * 2 + 8}, l.text, {l.font, float(l.size)}).ok;
    })) << text_legible(pic, {left, top + notice_art_line(0).y - 6, NOTICE_ART_W, notice_art_line(0).size * 2 + 8},
                        notice_art_line(0).text, {notice_art_line(0).font, float(notice_art_line(0).size)})
               .message();
    keep_frame(pic, "startup_notice");
    for (int i = 0; i < notice_art_line_count(); ++i) {
        const TextArtLine& l = notice_art_line(i);
        EXPECT_TRUE(text_legible(pic, {left, top + l.y - 6, NOTICE_ART_W, l.size * 2 + 8}, l.text, {l.font, float(l.size)}));
    }

    // The first attract page: the first advertisement movie, its caption across the frame.
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 180000)) << p.output();
    const TextRegion band{(pic.w - MOVIE_ART_W) / 2 + 160, (pic.h - MOVIE_ART_H) / 2 + MOVIE_ART_BAND_Y,
                          MOVIE_ART_W - 320, MOVIE_ART_BAND_H};
    const char* caption = movie_art_caption("sh_adv_movie_0");
    ASSERT_NE(caption, nullptr);
    const TextLook look{MOVIE_ART_FONT, float(MOVIE_ART_SIZE)};
    ASSERT_TRUE(capture_until(p, cap, &pic, 20,
                              [&](const Picture& f) { return legibility_check(f, band, caption, look).ok; }))
        << text_legible(pic, band, caption, look).message();
    keep_frame(pic, "attract");
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    // From the boot into attract no failing file or asset was logged twice.
    for (const std::string& line : repeated_failures(r.log)) ADD_FAILURE() << "logged again: " << line;
}

TEST(TextOnScreens, TestMenuReadsAndLogsEachFailureOnce) {
    Program p;
    const std::string cap = p.dir() + "/frame.ppm";
    // A few hundred frames of the menu, counted by the program: the script's capture marks them.
    const std::string later = p.dir() + "/later.ppm";
    ASSERT_TRUE(p.start({"-t"}, {{"QVD_TEST_CAPTURE", cap}, p.input_script("0 wait-mode test-menu 300\n300 capture " + later + "\n")}));
    ASSERT_TRUE(p.wait_for_log("system mode 13 (test menu)", 180000)) << p.output();
    Picture pic;
    // The title on the fourth row, centred; the list from row 10, 18 cells wide, centred.
    ASSERT_TRUE(capture_until(p, cap, &pic, 40, [](const Picture& f) {
        return legibility_check(f, {f.w / 2 - 160, 40, 320, 28}, "GAME TEST MENU", {10, 12}).ok;
    })) << text_legible(pic, {pic.w / 2 - 160, 40, 320, 28}, "GAME TEST MENU", {10, 12}).message();
    keep_frame(pic, "test_menu");
    const int x = pic.w / 2 - 9 * 12 - 6;
    EXPECT_TRUE(text_legible(pic, {x, 114, 300, 26}, "BOOKKEEPING", {10, 12}));
    EXPECT_TRUE(text_legible(pic, {x, 138, 300, 26}, "INPUT TEST", {10, 12}));
    EXPECT_TRUE(text_legible(pic, {x, 426, 300, 26}, "EXIT", {10, 12}));
    ASSERT_TRUE(p.wait_for_log("window: frame captured (" + later + ")", 300000)) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    for (const std::string& line : repeated_failures(r.log)) ADD_FAILURE() << "logged again: " << line;
}

// Every page of the attract sequence (movies, rankings, the idle screens between them)
// until it comes back to idle, and no failing file or asset is logged a second time. The
// ranking pages run two minutes each: a long run (ctest -L soak).
TEST(TextOnScreens, SoakAttractCycleLogsEachFailureOnce) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    Program p;
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_STANDIN_FRAMES", "30"}}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 240000)) << p.output();
    // Five attract steps, then idle again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(15);
    while (count_of(p.output(), "system mode 4 (attract)") < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GE(count_of(p.output(), "system mode 4 (attract)"), 5u) << p.output();
    while (count_of(p.output(), "system mode 3 (idle)") < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GE(count_of(p.output(), "system mode 3 (idle)"), 2u) << p.output();
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    for (const std::string& line : repeated_failures(r.log)) ADD_FAILURE() << "logged again: " << line;
}
