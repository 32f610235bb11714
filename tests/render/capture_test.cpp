// Screen capture: the BMP and TGA images, where files may go, and the capture task writing
// what was drawn as one shot and as a numbered sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../fakes/tmp_root.h"
#include "base/bytes.h"
#include "base/log.h"
#include "base/task.h"
#include "support/gl_env.h"
#include "input/input.h"
#include "render/capture.h"
#include "render/gl_api.h"
#include "render/render_core.h"
#include "render/target.h"

namespace {
using bytes::get_u16le;
using bytes::get_u32le;

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector, so the size
// assertions after the calls fail before an index runs past the end.
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(CaptureFiles, BmpRowsArePaddedBgrFromTheBottomUp) {
    TmpRoot root;
    // The stride is three bytes a pixel rounded up to a multiple of four: 1366 * 3 = 4098 becomes
    // 4100, 3 * 3 = 9 becomes 12, 4 * 3 = 12 stays and 1 * 3 = 3 becomes 4.
    struct Case {
        int width, stride;
    } cases[] = {{1366, 4100}, {3, 12}, {4, 12}, {1, 4}};
    for (const Case& c : cases) {
        const int h = 2;
        std::vector<uint8_t> px(size_t(c.width) * h * 4);
        // Neighbouring bytes differ by 7 modulo 256, so a swapped channel or a wrong offset
        // changes the compared values.
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + 1);
        const std::string path = root.path + "/t.bmp";
        ASSERT_TRUE(capture_write_bmp(path, c.width, h, px.data()));
        const std::vector<uint8_t> f = slurp(path);
        ASSERT_EQ(f.size(), size_t(54 + c.stride * h)) << c.width;
        EXPECT_EQ(f[0], 'B');
        // The 54 bytes are the 14 byte file header and the 40 byte info header. The height at
        // offset 22 is positive, which in a BMP means that the bottom row comes first.
        EXPECT_EQ(get_u32le(&f[2]), uint32_t(54 + c.stride * h));
        EXPECT_EQ(get_u32le(&f[10]), 54u);
        EXPECT_EQ(get_u32le(&f[14]), 40u);
        EXPECT_EQ(get_u32le(&f[18]), uint32_t(c.width));
        EXPECT_EQ(get_u32le(&f[22]), uint32_t(h));
        EXPECT_EQ(get_u16le(&f[28]), 24);
        EXPECT_EQ(get_u32le(&f[34]), uint32_t(c.stride * h));
        // Last pixel of the second row: its first three captured bytes, then zero padding.
        const size_t src = (size_t(c.width) * 2 - 1) * 4, dst = 54 + size_t(c.stride) + size_t(c.width - 1) * 3;
        // For width 3, src is 20 and dst is 72: a captured pixel takes four bytes and a written
        // one three, so the fourth byte is left out.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(f[dst + b], px[src + b]) << c.width;
        // For width 3 this covers bytes 75 to 77; for width 4 the row already ends on a multiple
        // of four and the loop is empty.
        for (size_t p = 54 + size_t(c.stride) + size_t(c.width) * 3; p < f.size(); ++p) EXPECT_EQ(f[p], 0);
    }
    EXPECT_FALSE(capture_write_bmp(root.path + "/z.bmp", 0, 2, nullptr));
}

TEST(CaptureFiles, TgaKeepsAlphaAndNamesItsLayout) {
    TmpRoot root;
    const uint8_t px[2 * 1 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::string path = root.path + "/t.tga";
    ASSERT_TRUE(capture_write_tga(path, 2, 1, px));
    const std::vector<uint8_t> f = slurp(path);
    ASSERT_EQ(f.size(), 18u + 8u);
    // An uncompressed true colour TGA: type 2 at byte 2, width 2 at byte 12, height 1 at byte 14
    // and 32 bits per pixel at byte 16.
    const uint8_t head[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 5};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(f[i], head[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f[18 + i], px[i]);
}

TEST(CaptureFiles, NamesStayInsideTheCaptureFolder) {
    TmpRoot root;
    dbg_dir = "Y:/dbg";
    // The drive letter of dbg_dir turns into a lower case folder under the root, so Y:/dbg is
    // found at y/dbg there.
    const std::string folder = root.path + "/y/dbg/capture/";
    EXPECT_EQ(capture_file_path("image_0001", ".bmp"), folder + "image_0001.bmp");
    EXPECT_EQ(capture_file_path("../../../../etc/passwd", ".bmp"), folder + "etc/passwd.bmp");
    EXPECT_EQ(capture_file_path("", ".bmp"), "");
    dbg_dir = "/tmp";  // a debug folder outside the root: its captures stay in the root
    EXPECT_EQ(capture_file_path("a", ".tga"), root.path + "/capture/a.tga");
    // dbg_dir is a global that outlives the test, so it goes back to the value the fixture below
    // also restores.
    dbg_dir = "dbg";
}

// Opens the capture task over a temporary root. The root is a member, so the folder is still there
// while TearDown closes the tasks.
class CaptureTask : public ::testing::Test {
protected:
    void SetUp() override {
        dbg_dir = "Y:/dbg";
        task_system_init();
        ASSERT_NE(capture_open(), nullptr);
        capture_init();
    }
    void TearDown() override {
        close_all_tasks();
        dbg_dir = "dbg";
        rt_set_current(nullptr);
    }
    std::string file(const char* name) const { return root.path + "/y/dbg/capture/" + name; }
    TmpRoot root;
};

// A red quad on a blue screen target; the written picture shows it where it was drawn.
void draw_quad_scene() {
    rt_set_current(rt_get(RT_SCREEN));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so the quad's corners can be read
    // as pixel positions.
    glOrtho(0, 320, 0, 240, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // State left on by earlier drawing would alter the colour, so whatever could texture, light,
    // blend or reject the quad is turned off.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 0, 0, 1);
    glRecti(40, 20, 120, 100);
    glFinish();
}

TEST_F(CaptureTask, OneShotWritesTheDrawnQuad) {
    REQUIRE_GL();
    draw_quad_scene();
    capture_update_keys(kDbgCapture, kDbgRestart);
    EXPECT_EQ(capture_frames_left(), 0);
    const std::vector<uint8_t> f = slurp(file("image_0000.bmp"));
    ASSERT_EQ(f.size(), 54u + 320u * 3u * 240u);
    // Rows are 320 * 3 = 960 bytes, a multiple of four, so no padding enters the offset. y counts
    // from the bottom, as in GL.
    auto bgr = [&](int x, int y) { return &f[54 + size_t(y) * 960 + size_t(x) * 3]; };
    // Three probes lie in the quad, two of them near opposite corners, and three on the
    // background. Written upside down, the quad would cover rows 140 to 219 and the probe at (80,
    // 150) would be red.
    struct Probe {
        int x, y;
        uint8_t b, g, r;
    } probes[] = {{80, 60, 0, 0, 255}, {41, 21, 0, 0, 255}, {119, 99, 0, 0, 255}, {10, 10, 255, 0, 0},
                  {200, 60, 255, 0, 0}, {80, 150, 255, 0, 0}};
    for (const Probe& p : probes) {
        const uint8_t* c = bgr(p.x, p.y);
        EXPECT_EQ(c[0], p.b) << p.x << "," << p.y;
        EXPECT_EQ(c[1], p.g) << p.x << "," << p.y;
        EXPECT_EQ(c[2], p.r) << p.x << "," << p.y;
    }
    // A one shot without the restart modifier is numbered by the frames written so far.
    capture_update_keys(kDbgCapture, 0);
    EXPECT_TRUE(std::filesystem::exists(file("image_0001.bmp")));
}

TEST_F(CaptureTask, SequenceNumbersOneFilePerFrameUntilStopped) {
    REQUIRE_GL();
    draw_quad_scene();
    // The call that starts the sequence writes a file too, so it and the two idle calls give
    // numbers 0 to 2.
    capture_update_keys(kDbgCapture, kDbgSequence);
    capture_update_keys(0, 0);
    capture_update_keys(0, 0);
    capture_update_keys(kDbgCapture, 0);  // stop: no file this frame
    // One more idle frame shows that the sequence stays stopped.
    capture_update_keys(0, 0);
    for (const char* n : {"image_0000.bmp", "image_0001.bmp", "image_0002.bmp"})
        EXPECT_TRUE(std::filesystem::exists(file(n))) << n;
    EXPECT_FALSE(std::filesystem::exists(file("image_0003.bmp")));
}

TEST_F(CaptureTask, ModeCyclesAndAlphaModeGrabsTilesAsTga) {
    REQUIRE_GL();
    for (int i = 0; i < 4; ++i) capture_update_keys(kDbgMode, 0);
    EXPECT_EQ(capture_get_mode(), 0);
    capture_update_keys(kDbgMode, 0);
    capture_update_keys(kDbgMode, 0);
    EXPECT_EQ(capture_get_mode(), 2);
    EXPECT_EQ(game_display.capture_mode, 2);
    capture_update_keys(kDbgArm, 0);
    int n = 0, row = -1, col = -1;
    ASSERT_TRUE(capture_get_tile(&n, &row, &col));
    EXPECT_EQ(n, 1);
    draw_quad_scene();
    render_core.capture_mode = 2;  // the frame swap's copy
    // The tile stays pending after a grab at another point; the grab at point 2 supplies the
    // pixels that the capture key then writes.
    capture_grab_point(3);         // not this mode's point
    EXPECT_TRUE(capture_get_tile(&n, &row, &col));
    capture_grab_point(2);
    capture_update_keys(kDbgCapture, kDbgRestart);
    const std::vector<uint8_t> f = slurp(file("image_0000.tga"));
    ASSERT_EQ(f.size(), 18u + 320u * 240u * 4u);
    // Pixel (80, 60) is inside the quad. Its bytes are blue, green, red, alpha, so index 2 holds
    // the red.
    const uint8_t* quad = &f[18 + (size_t(60) * 320 + 80) * 4];
    EXPECT_EQ(quad[2], 255);
    EXPECT_EQ(quad[0], 0);
    render_core.capture_mode = 4;
}

TEST(CaptureQueries, WithoutTheTask) {
    task_system_init();
    EXPECT_EQ(capture_get_mode(), 4);
    EXPECT_EQ(capture_get_tiles(), 1);
    // The answer is false before an output is needed, so null pointers are accepted here.
    EXPECT_FALSE(capture_get_tile(nullptr, nullptr, nullptr));
    EXPECT_FALSE(capture_is_open());
}
}  // namespace
