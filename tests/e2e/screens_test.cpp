// The running program's start-up notice draws its sprite: a frame of the real program,
// captured headless while the notice is up, has the notice's sprite at the screen's centre.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program.h"


TEST(Screens, StartUpNoticeShowsItsSprite) {
    Program p;
    const std::string cap = p.dir() + "/notice.ppm";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_CAPTURE", cap}}));
    ASSERT_TRUE(p.wait_for_log("system mode 1 (startup notice)", 180000)) << p.output();
    // The notice lasts ten seconds; ask for frames until one shows the sprite (its first
    // frames may still be on their way to the screen).
    Picture pic;
    bool shown = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < end) {
        const size_t before = count_of(p.output(), "window: frame captured");
        p.signal(SIGUSR1);
        while (count_of(p.output(), "window: frame captured") == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!read_ppm(cap, &pic)) continue;
        shown = pic.at(pic.w / 2, pic.h / 2)[0] > 240;
    }
    ASSERT_TRUE(shown) << p.output();
    // The demo notice sprite: a white 32x32 square centred on the screen, nothing else.
    const int cx = pic.w / 2, cy = pic.h / 2;
    struct Probe {
        int dx, dy;
        bool white;
    } probes[] = {{0, 0, true}, {-14, -14, true}, {13, 13, true}, {-20, 0, false}, {0, 20, false}, {-200, -150, false}};
    for (const Probe& q : probes) {
        const unsigned char* px = pic.at(cx + q.dx, cy + q.dy);
        for (int c = 0; c < 3; ++c) {
            if (q.white) EXPECT_GT(px[c], 240) << q.dx << "," << q.dy;
            else EXPECT_LT(px[c], 16) << q.dx << "," << q.dy;
        }
    }
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
