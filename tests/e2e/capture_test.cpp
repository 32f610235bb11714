// The screen-capture task of the running program: a debug key file that asks for a screen
// capture makes the program write one BMP of its screen into the debug drive's capture
// folder, holding what the screen showed (the start-up check's or the notice's text). A
// frame of the attract screen is captured too.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace fs = std::filesystem;

TEST(ScreenCaptureTask, KeyFileCaptureWritesTheScreenShown) {
    Program p;
    fs::create_directories(p.storage_root() + "/m");
    std::ofstream(p.storage_root() + "/m/KTRX.KEY") << "KTRX=\"e2e-check\"\nLogLevel=7\nScreenCapture=1\n";
    ASSERT_TRUE(p.start({}, {{"QVD_STORAGE_LABEL", "SHDBG"},
                             {"QVD_DIPSW", "0,2"},
                             {"QVD_KEYFILE_CHECK", "e2e-check"},
                             {"QVD_TEST_SCAN_FRAMES", "1350"}}));
    ASSERT_TRUE(p.wait_for_log("[debug]:ScreenCapture Start", 180000)) << p.output();
    const std::string file = p.storage_root() + "/m/dbg/capture/image_0000.bmp";
    std::vector<unsigned char> bmp;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        if (fs::exists(file, ec) && fs::file_size(file, ec) > 54) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the write finish
            std::ifstream in(file, std::ios::binary);
            bmp.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The screen shown when the capture started: the last mode the log names before it.
    const std::string out = p.output();
    const size_t start = out.find("[debug]:ScreenCapture Start");
    const size_t mode = out.rfind("system mode ", start);
    const bool notice = mode != std::string::npos && out.compare(mode, 14, "system mode 1 ") == 0;
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    ASSERT_GT(bmp.size(), 54u) << r.log;
    ASSERT_EQ(bmp[0], 'B');
    const uint32_t w = bmp[18] | bmp[19] << 8, h = bmp[22] | bmp[23] << 8;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    ASSERT_EQ(bmp.size(), 54 + stride * h);
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < h; y += 4)
        for (uint32_t x = 0; x < w; x += 4) {
            const unsigned char* c = &bmp[54 + size_t(y) * stride + size_t(x) * 3];
            colours.insert(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
        }
    // What the screen showed is in the file: the start-up check's heading while it runs, the
    // notice's text while the notice is up, and something drawn on every screen after them.
    const bool check = mode != std::string::npos && out.compare(mode, 14, "system mode 0 ") == 0;
    Picture pic;
    ASSERT_TRUE(picture_read(file, &pic));
    if (check) {
        EXPECT_TRUE(text_legible(pic, {26, 42, 300, 24}, "SYSTEM STARTUP", {10, 12}));
    } else if (notice) {
        const TextArtLine& l = notice_art_line(0);
        EXPECT_TRUE(text_legible(pic, {(pic.w - NOTICE_ART_W) / 2, (pic.h - NOTICE_ART_H) / 2 + l.y - 6,
                                       NOTICE_ART_W, l.size * 2 + 8},
                                 l.text, {l.font, float(l.size)}));
    } else {
        EXPECT_GT(colours.size(), 1u) << "the captured screen is one flat colour";
    }
}

// One frame of the headless attract screen. The attract pages are not drawn yet (their owner
// is not built), but the information overlay draws over every screen outside the battle
// (its board, status icons and background strip), so the frame is more than one colour.
TEST(ScreenCaptureTask, AttractScreenFrameShowsTheInformationOverlay) {
    Program p;
    const std::string cap = p.dir() + "/attract.ppm";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_CAPTURE", cap}}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 180000)) << p.output();
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const size_t before = count(p.output(), "window: frame captured");
    p.signal(SIGUSR1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count(p.output(), "window: frame captured") == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(cap, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    ASSERT_TRUE(in >> magic >> w >> h >> max) << p.output();
    ASSERT_EQ(magic, "P6");
    ASSERT_TRUE(w > 0 && h > 0 && w <= 8192 && h <= 8192 && max == 255);
    in.get();
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
    std::set<uint32_t> colours;
    for (size_t i = 0; i < rgb.size(); i += 3) colours.insert(uint32_t(rgb[i]) | uint32_t(rgb[i + 1]) << 8 | uint32_t(rgb[i + 2]) << 16);
    EXPECT_GT(colours.size(), 1u) << "the information overlay's board and icons are missing from the attract screen";
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
}
