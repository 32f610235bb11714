// The screen-capture task of the running program: a debug key file that asks for a screen
// capture makes the program write one BMP of its screen into the debug drive's capture
// folder: the start-up notice with its sprite, or the clear colour alone on the screens
// that draw nothing yet.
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
    // The start-up notice shows its sprite; the screens without 2D content yet are the clear
    // colour alone.
    if (notice) EXPECT_GT(colours.size(), 1u) << "the captured notice is one flat colour";
    else EXPECT_EQ(colours.size(), 1u) << "a screen without content is not one flat colour";
}
