// The running program's start-up notice draws its sprite: a frame of the real program,
// captured headless while the notice is up, has the notice's picture at the screen's centre
// (its text is read by the text tests).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program.h"
#include "ui2d/text_art.h"


TEST(Screens, StartUpNoticeShowsItsSprite) {
    Program p;
    // Frames of the notice itself, by the script's clock: the notice lasts ten seconds of
    // frames, and a loaded machine's slower frames still give it as many.
    ScriptCaptures shots(p, "notice");
    const std::string script = "0 wait-mode startup-notice\n" + shots.lines(30, 60, 4);
    ASSERT_TRUE(p.start({}, {p.input_script(script)}));
    // The notice picture, centred on the screen: its panel inside, the clear colour around it.
    Picture pic;
    int left = 0, top = 0;
    auto panel = [](const unsigned char* px) {
        return std::abs(px[0] - int(NOTICE_ART_PANEL >> 16 & 0xFF)) < 8 &&
               std::abs(px[1] - int(NOTICE_ART_PANEL >> 8 & 0xFF)) < 8 && std::abs(px[2] - int(NOTICE_ART_PANEL & 0xFF)) < 8;
    };
    // Its first frames may still be on their way to the screen.
    bool shown = false;
    while (!shown && shots.read() < shots.planned() && shots.next(&pic)) {
        left = (pic.w - NOTICE_ART_W) / 2;
        top = (pic.h - NOTICE_ART_H) / 2;
        shown = panel(pic.at(left + 4, top + 4));
    }
    ASSERT_TRUE(shown) << p.output();
    struct Probe {
        int x, y;
        bool inside;
    } probes[] = {{left + 2, top + 2, true},
                  {left + NOTICE_ART_W - 3, top + NOTICE_ART_H - 3, true},
                  {left + 2, top + NOTICE_ART_H - 3, true},
                  {left - 3, top + 10, false},
                  {left + 10, top - 3, false},
                  {left + NOTICE_ART_W + 2, top + NOTICE_ART_H + 2, false}};
    for (const Probe& q : probes) {
        const unsigned char* px = pic.at(q.x, q.y);
        if (q.inside) EXPECT_TRUE(panel(px)) << q.x << "," << q.y;
        else
            for (int c = 0; c < 3; ++c) EXPECT_LT(px[c], 16) << q.x << "," << q.y;
    }
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
