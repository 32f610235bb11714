// The debug console's text layer over the text printer.
#include "base/debugflags.h"
#include "base/debugkey_con.h"
#include "render/txt.h"

namespace {

// Entries pass the printer's function directly where it can serve as it is; the others go through
// a small lambda that adapts the call.
ConTextLinks make() {
    ConTextLinks l{};
    l.select_layer = txt_select_layer;
    l.get_cursor = [](float* x, float* y) { txt_get_position(x, y); };
    // The origin is fixed at 0, 0, the same point home_cursor moves to.
    l.get_origin = [](float* x, float* y) { *x = 0.f, *y = 0.f; };
    l.locate = txt_locate;
    l.locate_cell = txt_locate_cell;
    l.get_color = txt_get_color;
    l.set_color = [](uint32_t c) { txt_set_color(c); };
    l.get_flags = [] { return 0u; };
    l.get_char_size = txt_get_size;
    l.set_size = [](float w, float h) { txt_set_size(w, h); };
    l.get_scale = txt_get_scale;
    l.set_scale = txt_set_scale;
    l.get_font = txt_get_font;
    l.reset = [](int font) { txt_reset(font); };
    l.home_cursor = [] { txt_locate(0.f, 0.f); };
    // The value is dropped, so remembering a cursor has no effect with this printer.
    l.set_remembered_cursor = [](float) {};
    l.prepare_glyphs = txt_advance;  // moves the cursor past the printed text
    l.draw_box = txt_draw_panel;
    l.console_on = [] { return debug_flag_test(1); };
    return l;
}

}  // namespace

const ConTextLinks& txt_console_links() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const ConTextLinks links = make();
    return links;
}
