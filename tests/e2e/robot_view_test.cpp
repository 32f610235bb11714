// The demo robot view: frames of the running program show the robot where the fixed
// camera puts it (around the screen centre, nothing at the edges), and it walks sideways,
// alone on the screen for as long as the view runs (the attract never starts behind it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program.h"

namespace {

struct Silhouette {
    int w = 0, h = 0;
    int count = 0;
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    double cx = 0;
};

// Pixels brighter than the cleared background make up the silhouette, outside what the
// start-up check prints at the same time: its lines in the left third of the screen and its
// busy indicator 80 pixels above the bottom, at the centre.
bool startup_check_area(int x, int y, int w, int h) {
    return x < w / 3 || (std::abs(x - w / 2) < 24 && std::abs(y - (h - 80)) < 24);
}

bool read_silhouette(const std::string& path, Silhouette* s) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    *s = Silhouette{};
    if (!(in >> magic >> s->w >> s->h >> max) || magic != "P6" || max != 255) return false;
    if (s->w <= 0 || s->h <= 0 || s->w > 8192 || s->h > 8192) return false;
    in.get();
    std::vector<unsigned char> rgb(size_t(s->w) * size_t(s->h) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return false;
    double sum = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * size_t(s->w) + size_t(x)) * 3];
            if (p[0] + p[1] + p[2] <= 60 || startup_check_area(x, y, s->w, s->h)) continue;
            ++s->count;
            sum += x;
            s->x0 = std::min(s->x0, x);
            s->x1 = std::max(s->x1, x);
            s->y0 = std::min(s->y0, y);
            s->y1 = std::max(s->y1, y);
        }
    if (s->count) s->cx = sum / s->count;
    return true;
}

// The robot's body: its blue chest plates, and what else is lit on the screen away from
// them (nothing, when the robot stands alone in front of the cleared background).
struct Body {
    int chest = 0;
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    double cx = 0;
    int lit_elsewhere = 0;
};

bool read_body(const std::string& path, Body* b) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    *b = Body{};
    if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255) return false;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    in.get();
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return false;
    auto px = [&](int x, int y) { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; };
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px(x, y);
            if (!(p[2] > 120 && p[2] > p[0] + 60 && p[2] > p[1] + 40)) continue;
            ++b->chest;
            sum += x;
            b->x0 = std::min(b->x0, x);
            b->x1 = std::max(b->x1, x);
            b->y0 = std::min(b->y0, y);
            b->y1 = std::max(b->y1, y);
        }
    if (!b->chest) return true;
    b->cx = sum / b->chest;
    // The whole robot (head, gun, legs) lies within 120 pixels of its chest.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px(x, y);
            const bool near = x > b->x0 - 120 && x < b->x1 + 120 && y > b->y0 - 120 && y < b->y1 + 120;
            if (!near && p[0] + p[1] + p[2] > 60) ++b->lit_elsewhere;
        }
    return true;
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

bool capture_frame(Program& p) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const size_t before = count(p.output(), "window: frame captured");
    p.signal(SIGUSR1);
    while (count(p.output(), "window: frame captured") == before) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool capture(Program& p, const std::string& path, Silhouette* s) { return capture_frame(p) && read_silhouette(path, s); }

}  // namespace

TEST(RobotView, DemoRobotStandsWhereTheCameraLooksAndWalks) {
    Program p;
    const std::string cap = p.dir() + "/robot.ppm";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_CAPTURE", cap}, {"QVD_TEST_ROBOT", "1"}}));
    ASSERT_TRUE(p.wait_for_log("robot demo: shown", 180000)) << p.output();
    Silhouette first;
    ASSERT_TRUE(capture(p, cap, &first)) << p.output();
    // The camera looks at a point just above the robot's feet: the robot covers the screen
    // centre column, stays in the middle third and leaves the edges empty.
    ASSERT_GT(first.count, 500) << p.output();
    const int cx = first.w / 2, cy = first.h / 2;
    EXPECT_LE(first.x0, cx);
    EXPECT_GE(first.x1, cx);
    EXPECT_LT(first.x1, first.w * 2 / 3);
    EXPECT_GT(first.y0, first.h / 4);
    EXPECT_LT(first.y1, first.h * 3 / 4);
    EXPECT_LT(std::abs(first.y0 - cy), first.h / 4);

    // It starts walking after its standing pose, and from the end of the boot check on it is
    // the only thing on the screen: its chest stays where the camera puts it, a body's size,
    // with nothing lit away from it, past the time the idle screen, the attract's pages and
    // its first movie would have taken (about 25 s after the boot check).
    ASSERT_TRUE(p.wait_for_log("held after the boot check", 180000)) << p.output();
    Body start;
    ASSERT_TRUE(capture_frame(p) && read_body(cap, &start)) << p.output();
    bool moved = false;
    int frames = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (std::chrono::steady_clock::now() < end) {
        Body now;
        ASSERT_TRUE(capture_frame(p) && read_body(cap, &now)) << p.output();
        ++frames;
        SCOPED_TRACE("frame " + std::to_string(frames));
        ASSERT_GT(now.chest, 50);  // about 100 pixels at the far end of its walk, turned
        EXPECT_LT(now.x1 - now.x0, 80);
        EXPECT_LT(now.y1 - now.y0, 100);
        EXPECT_GT(now.x0, first.w / 4);
        EXPECT_LT(now.x1, first.w * 3 / 4);
        EXPECT_GT(now.y0, first.h / 4);
        EXPECT_LT(now.y1, first.h * 3 / 4);
        ASSERT_LT(now.lit_elsewhere, 50) << "something covers the robot view";
        moved = moved || std::abs(now.cx - start.cx) > 40;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GT(frames, 10);
    EXPECT_TRUE(moved);
    EXPECT_EQ(count(p.output(), "system mode 4"), 0u) << "the attract started behind the robot view";
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
