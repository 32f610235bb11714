/*
 * Opens one window with a GL context for the whole test run and gives the 2D tests helpers to draw
 * and read back through it. A global gtest environment does the opening and closing, and g_ready
 * records whether drawing is possible. The view size kept here drives the viewport, the
 * projections and the captures, so it changes together with the render targets in ui2d_use_screen.
 * Files the tests write go into a temporary root that is removed at the end.
 */
#include "support/gl_env_2d.h"
#include "support/test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/file.h"
#include "base/filearc.h"
#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "render/shader.h"
#include "render/target.h"
#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Defined just for address sanitizer builds that have the leak checker's header; elsewhere the two
// calls in SetUp drop out.
#define GL_ENV_LSAN 1
#endif
#endif

namespace {
// Stays false when opening stops early, which makes REQUIRE_GL_2D skip the test instead of failing
// it.
bool g_ready = false;
std::string g_root;
int g_view_w = 320, g_view_h = 240;

class Env2d : public ::testing::Environment {
public:
    void SetUp() override {
#ifdef GL_ENV_LSAN
        // The GL driver keeps what it allocates while opening until its modules unload.
        __lsan_disable();
#endif
        open();
#ifdef GL_ENV_LSAN
        __lsan_enable();
#endif
    }
    void open() {
        char tmpl[] = "/tmp/qvd-ui2d-XXXXXX";
        g_root = mkdtemp(tmpl);
        fs_init(g_root.c_str(), g_root.c_str());
        PlatWindowDesc d;
        d.width = 320;
        d.height = 240;
        // The early return leaves g_ready false; the folder made above is still removed by
        // TearDown.
        if (!plat_window_open(d) || !plat_gl_make_current_main()) return;
        screen_init(0);
        // The sprite programs of the demo set's shader archive, as the program draws with.
        if (!arc_manager_exists()) arc_manager_create();
        shader_set_archive_path((test_binary_dir() + "/rom/shader.pfa").c_str());
        renderer_setup();
        // An entry point is null when it could not be loaded. Both frame buffer objects and ARB
        // programs are needed.
        g_ready = gle.GenFramebuffersEXT != nullptr && gle.GenProgramsARB != nullptr;
    }
    void TearDown() override {
        if (plat_window_is_open()) {
            renderer_teardown();
            plat_window_close();
        }
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(g_root, ec);
    }
};
// Registered while statics are initialised, which is before RUN_ALL_TESTS as gtest requires. gtest
// owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Env2d);
}  // namespace

bool ui2d_gl_ready() { return g_ready; }
const std::string& ui2d_root() { return g_root; }
void ui2d_use_root() { fs_init(g_root.c_str(), g_root.c_str()); }

void ui2d_pixel(int x, int y, unsigned char out[4]) {
    // GL counts y from the bottom row. Under the y-down projection, a point drawn at y from the
    // top is read at height - 1 - y, so the top row of a 240 pixel view is 239.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void ui2d_use_screen(int mode) {
    if (!g_ready) return;
    // The old targets are freed before the size changes, and new ones are made at the new size. A
    // failure is recorded, but the view size still follows the mode.
    rt_free_all();
    screen_init(mode);
    if (!rt_create_all()) ADD_FAILURE() << "render targets for screen mode " << mode;
    g_view_w = int(screen_width());
    g_view_h = int(screen_height());
}
int ui2d_view_width() { return g_view_w; }
int ui2d_view_height() { return g_view_h; }

void ui2d_begin_2d(RenderTarget* rt) {
    rt_set_current(rt);
    glViewport(0, 0, g_view_w, g_view_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, which turns y downwards so that layout coordinates can be
    // used as they are.
    glOrtho(0, g_view_w, g_view_h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ui2d_draw_layer0(RenderTarget* rt) {
    ui2d_begin_2d(rt);
    spr_render_layer(0);
    glFinish();
}

void ui2d_draw_layer0_from(RenderTarget* rt, float left) {
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Replaces just the projection set by ui2d_begin_2d. With left = 100 and a width of 320, the
    // target shows x from 100 to 420.
    glOrtho(left, left + float(g_view_w), g_view_h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    spr_render_layer(0);
    glFinish();
}

void ui2d_write_rom(const std::string& rel, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = std::filesystem::path(g_root) / "opt" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ui2d_reset_2d() {
    // Another fixture may have pointed the file layer at its own folder, so the root is set again
    // first.
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    aet_banks_reset();
    mtx_init();
}

bool ui2d_install_sprite_bank(int number, const SprWriteBank& bank, const std::string& tag) {
    const std::string path = "rom/2d/spr_" + tag + ".bin", db = "rom/2d/sprdb_" + tag + ".bin";
    ui2d_write_rom(path, spr_write_bank(bank));
    if (!spr_set_bank_path(number, path.c_str())) return false;
    DbhdEntries names;
    // Unnamed sprites get no dictionary entry but still use up an index. With names A, empty, B,
    // the id of B is made from index 2.
    for (size_t i = 0; i < bank.sprites.size(); ++i)
        if (!bank.sprites[i].name.empty()) names.emplace_back(bank.sprites[i].name, int32_t(spr_make_id(number, int(i))));
    ui2d_write_rom(db, dbhd_write_hashed(names, 2));
    return spr_db_load(db.c_str()) && spr_load_bank(number);
}

void ui2d_capture(const char* env, const std::string& name) {
    const char* prefix = std::getenv(env);
    // Without the variable this does nothing, so calls can stay in the tests.
    if (!prefix) return;
    const int w = g_view_w, h = g_view_h;
    std::vector<unsigned char> img(size_t(w) * size_t(h) * 3);
    // Rows are packed without padding to match the buffer. Under GL's default alignment of 4, a
    // row of 321 pixels would take 964 bytes instead of 963 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, img.data());
    if (std::FILE* f = std::fopen((std::string(prefix) + name + ".ppm").c_str(), "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        // GL returns the bottom row first and PPM wants the top row first, so the rows are written
        // backwards.
        for (int y = h - 1; y >= 0; --y) std::fwrite(img.data() + size_t(y) * size_t(w) * 3, 1, size_t(w) * 3, f);
        std::fclose(f);
    }
}
