/*
 * Opens one 320x240 window for the GL tests on demand and closes it after the last test. The first
 * gl_test_ready call sets up the window, main context, screen and renderer in that order and keeps
 * the outcome in g_ready, which later calls just return. The pixel and ground helpers issue GL
 * calls directly, so they need a true result from it first.
 */
#include "gl_env.h"

#include "platform/window.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "render/target.h"
#include "render/texture.h"

namespace {
bool g_ready = false;
bool g_tried = false;

// The window opens when a test first asks for GL, so the suite's other tests start fast.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!plat_window_is_open()) return;
        renderer_teardown();
        plat_window_close();
    }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new GlEnvironment);
}  // namespace

bool gl_test_ready() {
    if (!g_tried) {
        // Set before the attempt, so a failed open is not repeated and later tests skip at once.
        g_tried = true;
        PlatWindowDesc d;
        d.width = 320;
        d.height = 240;
        if (plat_window_open(d) && plat_gl_make_current_main()) {
            screen_init(0);
            renderer_setup();
            g_ready = gle.GenFramebuffersEXT != nullptr;
        }
    }
    return g_ready;
}

void gl_test_pixel(int x, int y, unsigned char out[4]) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void gl_test_program_ground(const unsigned prog[2], float half) {
    gle.BindProgramARB(GL_VERTEX_PROGRAM_ARB, prog[0]);
    gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, prog[1]);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glBegin(GL_QUADS);
    glVertex3f(-half, 0, -half);
    glVertex3f(half, 0, -half);
    glVertex3f(half, 0, half);
    glVertex3f(-half, 0, half);
    glEnd();
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}
