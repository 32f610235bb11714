// Key frames of the test menu drawn into a 1024 x 600 render target: the GAME TEST MENU and
// a settings page, with ink where the title, the rows and the footer are and none
// elsewhere. QVD_TESTMENU_CAPTURE=<folder> also writes each frame there as a PPM image.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <GL/gl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "render/target.h"
#include "base/debugflags.h"
#include "ui2d/debug_console.h"
#include "ui2d/txt.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_text.h"
#include "testmenu/tm_pages.h"
#include "testmenu/watch_view.h"
#include "tm_rig.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "render/spr_queue.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TM_LSAN 1
#endif
#endif

namespace fs = std::filesystem;

namespace {

constexpr int W = 1024, H = 600;   // the cabinet's default screen (mode 8)

class MenuDrawn : public testing::Test {
protected:
    static bool ready;
    static std::string root;
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/qvd-testmenu-gl-XXXXXX";
        root = mkdtemp(tmpl);
        fs_init(root.c_str(), root.c_str());
        fit_font_reset_failures();  // fonts missing under an earlier root are here
        // The demo outline fonts, loaded by name as the game loads them.
        bool fonts = false;
        for (int i = 0; i < kFitFontNames; ++i) {
            const std::string name = std::string(fit_font_name(i)) + ".fit";
            std::ifstream in(test_binary_dir() + "/rom/fit/" + name, std::ios::binary);
            if (!in) continue;
            const fs::path p = fs::path(root) / "opt" / "rom" / "fit" / name;
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << in.rdbuf();
            fonts = true;
        }
        PlatWindowDesc d;
        d.width = W;
        d.height = H;
        if (!fonts) return;
#ifdef TM_LSAN
        // The GL driver keeps what it allocates while opening until its modules unload.
        __lsan_disable();
#endif
        if (plat_window_open(d) && plat_gl_make_current_main()) {
            screen_init(8);
            renderer_setup();
            ready = gle.GenFramebuffersEXT != nullptr;
        }
#ifdef TM_LSAN
        __lsan_enable();
#endif
    }
    static void TearDownTestSuite() {
        if (plat_window_is_open()) {
            renderer_teardown();
            plat_window_close();
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "no GL context or no demo fonts";
#ifdef TM_LSAN
        // Glyph pages are made on first use and kept for the process beside their textures.
        __lsan_disable();
#endif
    }
    void TearDown() override {
#ifdef TM_LSAN
        if (ready) __lsan_enable();
#endif
    }

    std::vector<unsigned char> pixels;   // RGBA, row 0 at the bottom
    bool debug_text = false;             // also draw the debug console's lines

    // Draws the frame's queued 2D into the small target (the whole screen scaled down).
    void draw(const char* name) {
        spr_queue_clear();
        draw_tasks();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        rt_set_current(rt);
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, screen_width(), screen_height(), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        spr_render_layer(0);
        if (debug_text) {
            dbg_text_swap();  // the frame's console lines go to the render side
            dbg_text_draw();
        }
        glFinish();
        pixels.assign(size_t(W) * H * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        rt_set_current(nullptr);
        if (const char* dir = std::getenv("QVD_TESTMENU_CAPTURE")) write_png(std::string(dir) + "/" + name + ".png");
    }
    void write_png(const std::string& path) const {
        std::vector<unsigned char> raw;
        for (int y = H - 1; y >= 0; --y) {
            raw.push_back(0);
            for (int x = 0; x < W; ++x)
                raw.insert(raw.end(), &pixels[(size_t(y) * W + x) * 4], &pixels[(size_t(y) * W + x) * 4] + 3);
        }
        uLongf zn = compressBound(uLong(raw.size()));
        std::vector<unsigned char> z(zn);
        compress(z.data(), &zn, raw.data(), uLong(raw.size()));
        z.resize(zn);
        std::ofstream f(path, std::ios::binary);
        auto be32 = [&](uint32_t v) {
            const unsigned char b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
            f.write(reinterpret_cast<const char*>(b), 4);
        };
        auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
            be32(uint32_t(data.size()));
            std::vector<unsigned char> td(type, type + 4);
            td.insert(td.end(), data.begin(), data.end());
            f.write(reinterpret_cast<const char*>(td.data()), std::streamsize(td.size()));
            be32(uint32_t(crc32(0, td.data(), uInt(td.size()))));
        };
        f.write("\x89PNG\r\n\x1a\n", 8);
        chunk("IHDR", {0, 0, W >> 8, W & 0xFF, 0, 0, H >> 8, H & 0xFF, 8, 2, 0, 0, 0});
        chunk("IDAT", z);
        chunk("IEND", {});
    }
    // Lit pixels in a band of screen rows (fractions of the height, top down) and columns.
    int ink(float top, float bottom, float left = 0, float right = 1) const {
        int n = 0;
        for (int y = int(top * H); y < int(bottom * H); ++y)
            for (int x = int(left * W); x < int(right * W); ++x) {
                const unsigned char* p = &pixels[(size_t(H - 1 - y) * W + x) * 4];
                n += p[0] > 96 && p[1] > 96 && p[2] > 96;
            }
        return n;
    }
    // The brightest channel value in a band.
    int peak(float top, float bottom) const {
        int m = 0;
        for (int y = int(top * H); y < int(bottom * H); ++y)
            for (int x = 0; x < W; ++x) m = std::max<int>(m, pixels[(size_t(H - 1 - y) * W + x) * 4]);
        return m;
    }
    // Share of lit pixels right of the centre line in a band, 0..1.
    float right_share(float top, float bottom) const {
        const int l = ink(top, bottom, 0, 0.5f), r = ink(top, bottom, 0.5f, 1);
        return l + r ? float(r) / float(l + r) : 0.f;
    }
};
bool MenuDrawn::ready = false;
std::string MenuDrawn::root;

}  // namespace

TEST_F(MenuDrawn, MainMenuAndAssignmentsPage) {
    MenuRig r(STARTUP_SATELLITE);
    r.frame();
    draw("menu");
    const float rows = screen_height() / 12.f;   // text rows of 12 pixels
    auto row = [&](float n) { return n / rows; };
    EXPECT_GT(ink(row(4), row(5)), 20) << "title on row 4";
    EXPECT_GT(ink(row(10), row(11)), 20) << "BOOKKEEPING on row 10";
    EXPECT_GT(ink(row(32), row(33)), 10) << "EXIT, the twelfth visible row";
    EXPECT_EQ(ink(row(33.5f), row(rows - 6)), 0) << "nothing between EXIT and the footer";
    EXPECT_GT(peak(row(10), row(11)), 0xC8) << "BOOKKEEPING in the text colour";
    EXPECT_LT(peak(row(20), row(21)), 0x80) << "CARD READ/WRITE TEST dimmed";
    EXPECT_GT(peak(row(20), row(21)), 0x40);
    EXPECT_EQ(ink(row(6), row(9)), 0) << "nothing between the title and the list";
    EXPECT_NEAR(right_share(row(4), row(5)), 0.5f, 0.15f) << "the title is centred";
    EXPECT_GT(ink(row(rows - 5), row(rows - 3)), 20) << "footer five rows above the bottom";

    TestMenuState* l = test_menu_screen_list();
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 20 && l->cursor != TM_ASSIGNMENTS; ++i) r.tap(kService);
    r.tap(kTest);
    r.frame();
    ASSERT_TRUE(r.shows("GAME ASSIGNMENTS"));
    draw("assignments");
    EXPECT_GT(ink(row(4), row(5)), 20) << "page title";
    EXPECT_GT(ink(row(10), row(11), 0.5f, 1), 5) << "a value on the right of the first row";
    EXPECT_GT(ink(row(30), row(31)), 20) << "the credit line";
    EXPECT_GT(ink(row(33), row(35), 0.5f, 1), 10) << "the bonus table";
}

TEST_F(MenuDrawn, RestartNotice) {
    MenuRig r(STARTUP_SERVER);
    operator_settings().close_everyday = 0x1400;
    r.tap(kTest);
    ASSERT_TRUE(r.shows("TEST MODE の設定が変更されました。"));
    draw("notice");
    // Twelve lines of 20-pixel text from cell row 7, five pixels apart, then the footer.
    const float top = 7 * 20.f / H, line = 25.f / H;
    EXPECT_GT(ink(top, top + line), 100) << "first line";
    EXPECT_GT(ink(top + 11 * line, top + 12 * line), 100) << "last line";
    EXPECT_EQ(ink(top + 5 * line + 0.01f, top + 6 * line - 0.01f), 0) << "the empty sixth line";
    EXPECT_EQ(ink(0.3f, 0.7f, 0, 240.f / W), 0) << "the left margin stays clear";
}

// The debug mode menu prints through the debug console: its lines reach the screen a frame
// later through the render side's list, at the console's text cells.
TEST_F(MenuDrawn, DebugModeMenu) {
    MenuRig r(STARTUP_SATELLITE, false);
    const uint64_t flags = debug_flags;
    debug_flag_set(1);
    ScopedImports<BaseImports> imp(base_imports());
    base_install();  // the text printer under the console
    dbg_text_init();
    debug_menu_open();
    r.frame();
    con_reset_buffer((con_get_index() + 1) % 2);  // only the next frame's lines
    r.frame(0, kDown);
    debug_text = true;
    draw("debug_menu");
    debug_text = false;
    float cw = 0, ch = 0;
    txt_select_layer(1);
    txt_get_size(&cw, &ch);
    txt_select_layer(0);
    ASSERT_GT(ch, 0.f);
    auto row = [&](float n) { return n * ch / H; };
    EXPECT_GT(ink(row(3), row(4)), 20) << "title on cell row 3";
    EXPECT_GT(ink(row(5), row(6)), 20) << "OBJ TEST on cell row 5";
    EXPECT_GT(ink(row(24), row(25)), 20) << "EXIT on cell row 24";
    EXPECT_EQ(ink(row(25.2f), 1.f), 0) << "nothing below the last row";
    EXPECT_EQ(ink(0, row(2.8f)), 0) << "nothing above the title";
    // The cursor mark on the second row: ink left of the row labels there only.
    const float mark_l = 3 * cw / W, mark_r = (3 * cw + 5) / W;  // the "> " mark, left of the blanks
    EXPECT_GT(ink(row(6), row(7), mark_l, mark_r), 3) << "\"> \" on OBJ's next row";
    EXPECT_EQ(ink(row(5), row(6), mark_l, mark_r), 0) << "no mark on the first row";
    con_free();
    debug_flags = flags;
}

// The watch view's button row: the mode buttons' labels with the current mode's in red,
// the log button at the right edge, the panel's buttons still off screen.
TEST_F(MenuDrawn, WatchViewButtons) {
    MenuRig r(STARTUP_SATELLITE, false);
    ASSERT_NE(watch_view_open(), nullptr);
    r.frame();
    draw("watch_view");
    auto red = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &pixels[(size_t(H - 1 - y) * W + x) * 4];
                n += p[0] > 160 && p[1] < 80 && p[2] < 80;
            }
        return n;
    };
    EXPECT_GT(red(450, 520, 482, 552), 5) << "\"P\" in red: follow mode";
    EXPECT_EQ(red(490, 520, 562, 552), 0) << "\"T\" and \"A\" not red";
    EXPECT_GT(ink(520.f / H, 552.f / H, 490.f / W, 522.f / W), 5) << "\"T\" in white";
    EXPECT_GT(ink(60.f / H, 84.f / H, (W - 68.f) / W, (W - 4.f) / W), 5) << "\"LOG\"";
    EXPECT_EQ(ink(94.f / H, 300.f / H, 0.5f, (W - 70.f) / W), 0) << "the closed panel stays off screen";
}
