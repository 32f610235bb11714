// The error screen of the running program, raised by a real fault: a data folder without
// the string tables (rom/string.bin) stops the start-up, and the cabinet shows the error's
// code and text legibly in the middle of the screen, where the operator reads them.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <filesystem>
#include <string>
#include <thread>

#include "e2e/program.h"
#include "support/legibility.h"

namespace fs = std::filesystem;

TEST(ErrorScreen, MissingStringTablesShowTheErrorLegibly) {
    Program p;
    // The demo set with every file but the string tables.
    fs::remove(p.dir() + "/rom");
    fs::create_directories(p.dir() + "/rom");
    for (const auto& e : fs::directory_iterator(fs::path(test_binary_dir()) / "rom"))
        if (e.path().filename() != "string.bin") fs::create_symlink(e.path(), p.dir() + "/rom/" + e.path().filename().string());
    const std::string cap = p.dir() + "/frame.ppm";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_CAPTURE", cap}}));
    ASSERT_TRUE(p.wait_for_log("system mode 14 (error screen)", 180000)) << p.output();
    // The screen's own line follows the mode's in the log a moment later.
    EXPECT_TRUE(p.wait_for_log("error screen: code 1000 detail 0 shows 1000 \"Unknown Application Error\"", 30000))
        << p.output();

    // Font 10 in 16-pixel cells, each line centred on the point 48 pixels above the screen's
    // centre: the code, an empty line, the error's text.
    Picture pic;
    const auto code_at = [](const Picture& f) { return TextRegion{f.w / 2 - 120, f.h / 2 - 64, 240, 36}; };
    const auto text_at = [](const Picture& f) { return TextRegion{f.w / 2 - 260, f.h / 2 - 32, 520, 36}; };
    bool read = false;
    for (int i = 0; i < 20 && !read; ++i) {
        read = p.capture(cap, &pic) && legibility_check(pic, code_at(pic), "Error 1000", {10, 16}).ok;
        if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(read) << text_legible(pic, code_at(pic), "Error 1000", {10, 16}).message();
    EXPECT_TRUE(text_legible(pic, text_at(pic), "Unknown Application Error", {10, 16}));
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/error_screen.ppm", pic);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
