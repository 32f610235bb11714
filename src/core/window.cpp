// The window, its two GL contexts and the default GL state.
#include <GL/gl.h>

#include "base/log.h"
#include "core/app_main.h"
#include "core/launch.h"
#include "platform/window.h"

namespace {
struct ScreenSize { int w, h; };
// Width and height of each screen mode (indexes above 37 read as 37).
const ScreenSize kScreenModes[38] = {
    {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1400, 1050}, {1600, 1200}, {800, 480},
    {1024, 600}, {1280, 768}, {1360, 768}, {1366, 768}, {1680, 1050}, {1920, 1200}, {720, 480}, {1280, 720},
    {1920, 1080}, {1280, 768}, {1280, 480}, {1600, 480}, {2048, 600}, {1280, 1024}, {1024, 512}, {1024, 600},
    {224, 600}, {1280, 768}, {256, 768}, {1024, 600}, {1024, 400}, {1024, 200}, {1024, 768}, {1280, 1024},
    {1920, 1200}, {1920, 1200}, {1280, 720}, {1366, 768}, {1360, 768}, {1280, 1024},
};

using ProgramEnvFn = void (*)(GLenum, GLuint, GLfloat, GLfloat, GLfloat, GLfloat);
ProgramEnvFn g_program_env = nullptr;
float g_vp_shadow[49][4];

void program_env(GLenum target, GLuint index, float x, float y, float z, float w) {
    if (g_program_env) g_program_env(target, index, x, y, z, w);
}
constexpr GLenum kVertexProgram = 0x8620;    // GL_VERTEX_PROGRAM_ARB
constexpr GLenum kFragmentProgram = 0x8804;  // GL_FRAGMENT_PROGRAM_ARB
}  // namespace

void create_gl_window() {
    int mode = launch_block.screen_mode;
    if (mode < 0) mode = 0;
    if (mode > 37) mode = 37;
    PlatWindowDesc d;
    d.title = "WGL";
    d.width = kScreenModes[mode].w;
    d.height = kScreenModes[mode].h;
    d.x = int(launch_block.window_x);
    d.y = int(launch_block.window_y);
    d.fullscreen = launch_block.full_screen != 0;
    if (!plat_window_open(d)) {
        log_print(11, "window: no window; the game runs without a display\n");
        return;
    }
    plat_gl_make_current_main();
    g_program_env = reinterpret_cast<ProgramEnvFn>(plat_gl_proc_address("glProgramEnvParameter4fARB"));
    plat_gl_set_swap_interval(1);
    log_print(12, "qvd: window \"%s\" open %dx%d (%s)\n", d.title, d.width, d.height,
              plat_window_headless() ? "headless" : "display");
}

void destroy_gl_window() { plat_window_close(); }

void gl_set_default_state() {
    if (!plat_window_is_open()) return;
    glClearColor(1.f, 1.f, 1.f, 0.f);
    glClearDepth(1.0);
    glClearStencil(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_FOG);
    program_env(kVertexProgram, 19, 0, 0, 0, 0);
    program_env(kFragmentProgram, 10, 1, 1, 1, 1);
}

void gl_reset_program_params() {
    if (!plat_window_is_open()) return;
    for (int i = 0; i < 48; ++i) {
        program_env(kVertexProgram, GLuint(59 + i), 1, 1, 1, 1);
        for (float& v : g_vp_shadow[i]) v = 1.f;
    }
    for (float& v : g_vp_shadow[48]) v = 1.f;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    program_env(kVertexProgram, 57, 0, 0, 1, 0);
    program_env(kVertexProgram, 55, 3, -1, 0, 0);
    program_env(kFragmentProgram, 14, 1, 1, 1, 0.33f);
}
