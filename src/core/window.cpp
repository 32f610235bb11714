// The window and its two GL contexts (the default GL state is the renderer's).
#include "base/log.h"
#include "core/window.h"
#include "core/launch.h"
#include "platform/window.h"

namespace {
// Opens the game window at the size its screen mode selects from a fixed table, then prepares GL
// on the calling thread. Mode, position and the full-screen switch come from launch_block, which
// must be filled in beforehand. If the window cannot be opened, the GL steps are skipped and the
// program goes on.
struct ScreenSize { int w, h; };
// Width and height of each screen mode (indexes above 37 read as 37).
const ScreenSize kScreenModes[38] = {
    {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1400, 1050}, {1600, 1200}, {800, 480},
    {1024, 600}, {1280, 768}, {1360, 768}, {1366, 768}, {1680, 1050}, {1920, 1200}, {720, 480}, {1280, 720},
    {1920, 1080}, {1280, 768}, {1280, 480}, {1600, 480}, {2048, 600}, {1280, 1024}, {1024, 512}, {1024, 600},
    {224, 600}, {1280, 768}, {256, 768}, {1024, 600}, {1024, 400}, {1024, 200}, {1024, 768}, {1280, 1024},
    {1920, 1200}, {1920, 1200}, {1280, 720}, {1366, 768}, {1360, 768}, {1280, 1024},
};

}  // namespace

void create_gl_window() {
    int mode = launch_block.screen_mode;
    // Clamped to the table's 38 rows: -5 gives row 0, 320x240, and 50 gives row 37, 1280x1024.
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
    // The context is made current first because GL applies a swap interval to the current context.
    plat_gl_make_current_main();
    plat_gl_set_swap_interval(1);
    log_print(12, "qvd: window \"%s\" open %dx%d (%s)\n", d.title, d.width, d.height,
              plat_window_headless() ? "headless" : "display");
}

void destroy_gl_window() { plat_window_close(); }
