#include "platform/bitmap_font.h"

#include <GL/freeglut.h>
#include <SDL.h>

#include <mutex>

#include "base/log.h"
#include "platform/window.h"

namespace {
std::once_flag g_once;
bool g_ready = false;

void init() {
    // The toolkit ends the process when it cannot open the display, so it is started only
    // where the window itself runs on X (the same DISPLAY it will open).
    const char* driver = plat_window_is_open() ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || SDL_strcmp(driver, "x11") != 0) {
        log_print(11, "window: no X display; the GL bitmap fonts draw nothing\n");
        return;
    }
    int argc = 1;
    char name[] = "qvd";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    g_ready = true;
}
}  // namespace

bool plat_bitmap_font_ready() {
    if (!plat_window_is_open()) return false;  // retried once a window exists
    std::call_once(g_once, init);
    return g_ready;
}

void plat_bitmap_font_char(int font, int code) {
    if (code < 0 || code > 255 || !plat_bitmap_font_ready()) return;
    if (font == PLAT_BITMAP_9X15) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, code);
    else if (font == PLAT_BITMAP_8X13) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, code);
}
