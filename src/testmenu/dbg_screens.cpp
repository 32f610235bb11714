// Small debug test screens: the colour test, the user test and the font test.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/config.h"
#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/task.h"
#include "input/pad_state.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_screens.h"
#include "testmenu/dbg_text.h"
#include "testmenu/tm_frame.h"
#include "render/spr_shapes.h"

namespace {

// System pad buttons as the screens' help names them.
enum : uint32_t {
    kU = 0x20, kD = 0x10, kL = 0x80, kR = 0x40, kU2 = 1u << 25, kD2 = 1u << 24, kL2s = 1u << 27, kR2s = 1u << 26,
    kShot0 = 0x100, kShot1 = 0x200, kShot2 = 0x400, kShot3 = 0x800, kL2 = 0x1000, kR2 = 0x2000, kL1 = 0x4000,
    kR1 = 0x8000, kThumbL = 0x10000, kThumbR = 0x20000, kStart = 0x1, kSelect = 0x8,
};

// ---- colour test ----

struct ColorTestWork {
    // The colour being edited, in R, G, B, A order; the update keeps each channel it steps within
    // 0..1.
    float cur[4];
    // The background colour found on opening, which the exit puts back.
    float saved[4];
};

// Both copies come from the live background, so opening the screen changes nothing on display
// until a channel is stepped.
void col_test_init(void* p) {
    ColorTestWork& w = *static_cast<ColorTestWork*>(p);
    std::memcpy(w.cur, game_display.clear_color, sizeof w.cur);
    std::memcpy(w.saved, game_display.clear_color, sizeof w.saved);
}

void col_test_update(void* p) {
    ColorTestWork& w = *static_cast<ColorTestWork*>(p);
    if (dbg_exit_pressed()) {
        // Returning here leaves the background alone on the closing frame; col_test_exit is what
        // restores it.
        close_current_task();
        return;
    }
    const PadState& pad = tm_sys_pad();
    // The basic step is one level of an 8-bit channel. R1 and R2 each double it, so holding both
    // moves by 4/255.
    float step = 1.f / 255.f;
    if (pad.held & kR1) step *= 2.f;
    if (pad.held & kR2) step *= 2.f;
    // The order matches cur, so one index picks both the button and its channel. Buttons held
    // together step their channels together.
    const uint32_t channel_button[4] = {kShot1, kShot0, kShot2, kShot3};  // R, G, B, A
    for (int c = 0; c < 4; ++c) {
        if (!(pad.held & channel_button[c])) continue;
        if (pad.repeat & kU) w.cur[c] += step;
        if (pad.repeat & kD) w.cur[c] -= step;
        w.cur[c] = std::clamp(w.cur[c], 0.f, 1.f);
    }
    std::memcpy(game_display.clear_color, w.cur, sizeof w.cur);
}

void col_test_exit(void* p) {
    ColorTestWork& w = *static_cast<ColorTestWork*>(p);
    std::memcpy(game_display.clear_color, w.saved, sizeof w.saved);
    dbg_screen_wake_parent(p);
}

uint32_t pack(const float c[4]) {
    const auto b = [](float v) { return uint32_t(std::clamp(int(v * 255.f), 0, 255)); };
    return b(c[3]) << 24 | b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

void col_test_draw(void* p) {
    const ColorTestWork& w = *static_cast<ColorTestWork*>(p);
    con_locate_cell(3, 3);
    con_printf("[ COLOR TEST ]\n");
    con_printf("\n");
    con_printf("COLOR : %08x\n", pack(w.cur));
    con_printf("R: %5.3f\n", double(w.cur[0]));
    con_printf("G: %5.3f\n", double(w.cur[1]));
    con_printf("B: %5.3f\n", double(w.cur[2]));
    con_printf("A: %5.3f\n", double(w.cur[3]));
}

// ---- user test ----

void usr_test_draw(void*) {
    con_locate_cell(5, 5);
    con_printf("[ USER TEST ]\n");
    con_printf("\n");
    // Places the line near the bottom, counting rows of 12 pixels: a height of 720 gives 60 rows
    // and the text goes on row 58.
    con_locate_cell(0, float(int(screen_height() / 12.f) - 2));
    con_printf("\x02PRESS SELECT AND START BUTTON TO EXIT\n");
}

// ---- font test ----

struct FontRow {
    // The font number passed to txt_reset. It is not the row index: the last row, index 17, holds
    // font 18.
    int id;
    const char* name;
};
const FontRow kFontRows[FONT_TEST_ROWS] = {
    {0, "FONT_12X12"},
    {1, "FONT_12X12_LD"},
    {2, "FONT_10X16"},
    {3, "FONT_8X12"},
    {4, "FONT_16X16_GP"},
    {5, "FONT_FIT_MATISSE_VBU"},
    {6, "FONT_FIT_MATISSE_VMU"},
    {7, "FONT_FIT_NEW_CEZANNE_BU"},
    {8, "FONT_FIT_NEW_CEZANNE_MU"},
    {9, "FONT_FIT_NEW_RODG_BU"},
    {10, "FONT_FIT_NEW_RODIN_BU"},
    {11, "FONT_FIT_NEW_RODIN_DBU"},
    {12, "FONT_FIT_Zarn_KAKU_GO_ROM_DBU"},
    {13, "FONT_FIT_Zarn_KAKU_GOTHIC_DBU"},
    {14, "FONT_FIT_Zarn_MARU_GO_G_DBU"},
    {15, "FONT_FIT_Zarn_MARU_GO_ROM_DBU"},
    {16, "FONT_FIT_Zarn_MARU_GOTHIC_DBU"},
    {18, "FONT_FIT_RODIN_L"},
};
// Text flags by FontTestWork::align; the step function clamps that index to 0..5 to stay inside
// this table.
const uint32_t kAlign[6] = {0, 0x1, 0x2, 0x4, 0x8, 0x10};

// Searches by id because ids and row indices part at the end of the table. An id without a row
// gives an empty string.
const char* font_name(int id) {
    for (const FontRow& r : kFontRows)
        if (r.id == id) return r.name;
    return "";
}

// Reads a font's own size by selecting it for a moment, then selects the previous font again so
// the caller's choice survives. Fractions of a pixel are dropped.
void font_size(int id, int* w, int* h) {
    const int prev = txt_get_font();
    txt_reset(id);
    float fw = 0, fh = 0;
    txt_get_size(&fw, &fh);
    *w = int(fw);
    *h = int(fh);
    txt_reset(prev);
}

void fnt_test_init(void* p) {
    FontTestWork& w = *static_cast<FontTestWork*>(p);
    w = FontTestWork{};
    // The screen owns this string, and fnt_test_exit deletes it. It serves as the sample when the
    // configuration supplies none.
    w.text = new std::string(
        "サンプルデータはありません!\n0123456789\nABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\nあいうえお\n"
        "株式会社ザーン\n©®™△▽▼▲");
    w.font_count = FONT_TEST_ROWS;
    for (const FontRow& r : kFontRows) txt_reset(r.id);  // loads each once
    // The result can be ignored, since a failed load leaves the built-in sample in place.
    fnt_test_load_conf(*w.text);
    // The shown font starts at 10 while the list cursor starts at row 0; the two meet only when
    // SHOT0 takes the row under the cursor.
    w.font = 10;
    font_size(w.font, &w.width, &w.height);
    w.border_width = 1;
    w.border_colour = 0xFF000000u;
}

void fnt_test_update(void* p) {
    FontTestWork& w = *static_cast<FontTestWork*>(p);
    fnt_test_step(w, tm_sys_pad());
    // The exit is tested after the step. Child tasks are closed before the screen's own task.
    if (dbg_exit_pressed()) {
        close_current_child_tasks();
        close_current_task();
    }
}

void fnt_test_exit(void* p) {
    FontTestWork& w = *static_cast<FontTestWork*>(p);
    // Releases the fonts from id 5 up; the first five rows, ids 0 to 4, are not released here.
    for (int id = 5; id <= 18; ++id) txt_font_release(id);
    delete w.text;
    // A null pointer makes fnt_test_draw fall back to an empty string.
    w.text = nullptr;
    dbg_screen_exit(p);
}

void fnt_test_draw(void* p) {
    const FontTestWork& w = *static_cast<FontTestWork*>(p);
    con_locate_cell(5, 5);
    con_printf("[ FONT TEST ]\n");
    con_printf("\n");
    con_printf("select: %d/%d (%s)\n", w.row + 1, FONT_TEST_ROWS, kFontRows[w.row].name);
    con_printf("\n");
    con_printf("  font: %s\n", font_name(w.font));
    con_printf("\n");
    con_printf("  size: %d x %d\n", w.width, w.height);
    con_printf("\n");
    con_printf("   gap: %d, %d\n", int(w.gap_x), int(w.gap_y));
    con_printf("border: %s w=%d x=%d\n", w.border ? "ON " : "OFF", w.border_width, w.border_extra);
    con_printf(" align: %d\n", w.align);
    con_printf("italic: %d\n", w.slant);
    const float W = screen_width(), H = screen_height();
    // Two half-transparent lines cross at the screen centre, as a reference for judging alignment.
    const float ha[2] = {0, H * 0.5f}, hb[2] = {W, H * 0.5f};
    const float va[2] = {W * 0.5f, 0}, vb[2] = {W * 0.5f, H};
    spr_draw_line(1, 0x7FFFFFFFu, ha, hb, 20.f);
    spr_draw_line(1, 0x7FFFFFFFu, va, vb, 20.f);
    txt_reset(10);
    txt_set_style(3);
    txt_locate(4, H * 0.5f - 20.f);
    txt_print("300");
    // The anchor of the sample: x is the screen centre or 100, switched by START, and y is always
    // the middle.
    const float ox = w.origin_mode ? W * 0.5f : 100.f, oy = H * 0.5f;
    const float ma[2] = {ox, oy}, mb[2] = {ox + 1, oy};
    // A red mark one pixel long shows the anchor itself, so the effect of the alignment flags can
    // be read against it.
    spr_draw_line(1, 0xFFFF0000u, ma, mb, 21.f);
    // The "300" label above used font 10 and style 3, so the font, size, spacing and style under
    // test are all set again here.
    txt_reset(w.font);
    txt_set_size(float(w.width), float(w.height));
    txt_set_spacing(w.gap_x, w.gap_y);
    txt_set_style(w.slant);
    if (w.border) {
        txt_set_shadow(float(w.border_width), w.border_colour);
        txt_set_edge_style(w.border_extra != 0);
    }
    txt_set_flags(kAlign[w.align]);
    txt_locate(ox, oy);
    // The text goes through "%s" because it may come from a file; a percent sign in it is then
    // printed as it stands.
    txt_printf("%s", w.text ? w.text->c_str() : "");
    // Clears the alignment so that it does not carry over to text drawn later.
    txt_set_flags(0);
    con_locate_cell(5, 47);
    con_printf("HELP: THUMB_L\n");
    if (w.help) {
        static const char* const kHelp[] = {
            "- HELP -\n", " FONT SELECT: U/D & SHOT0\n", "        SIZE: L2 + (H=U2/D2, W=L2/R2)\n",
            "  SIZE RESET: L2 + THUMB_R\n", "    POSITION: START\n", "         GAP: R2 + (X=L2/R2, Y=U2/D2)\n",
            "      BORDER: SHOT3\n", "BORDER WIDTH: SHOT3 + U/D\n", "BORDER EXTRA: SHOT3 + SHOT2\n",
            "       ALIGN: R1 + U/D\n", "      ITALIC: SHOT2 + L/R\n", "        HELP: THUMB_L\n",
            "        EXIT: SELECT + START\n",
        };
        for (const char* line : kHelp) con_printf("%s", line);
    }
}

}  // namespace

bool fnt_test_load_conf(std::string& text) {
    // The folder must be entered before dbg_dir_fopen can open anything in it. The matching leave
    // below runs whether or not the file was found.
    dbg_dir_enter();
    FILE* f = dbg_dir_fopen("fnttest.conf", "r");
    std::string body;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && body.size() < 65536) body.append(buf, n);
        std::fclose(f);
    }
    dbg_dir_leave();
    // The read loop stops once 65536 bytes are collected, so a body of that size may be cut short
    // and is refused whole. A file of 65535 bytes still passes.
    if (body.empty() || body.size() >= 65536) return false;
    ConfigStore* store = nullptr;
    config_store_reset(&store);
    bool ok = false;
    // The text is touched only after the parse succeeded and the key was found, which is how the
    // caller's string survives a failure.
    if (config_parse_text(body.c_str(), store, body.size()) && config_has_key(&store, "String", 0)) {
        config_get_string(&store, text, "String", 0);
        ok = true;
    }
    // Reached after success and failure alike, so the store is released on both paths.
    config_store_destroy(&store);
    return ok;
}

// The blocks below are independent: with two modifiers held both act, so L2 and R2 with U2 change
// the height and the gap in one frame.
void fnt_test_step(FontTestWork& w, const PadState& pad) {
    const auto rep = [&](uint32_t b) { return (pad.repeat & b) != 0; };
    const auto pressed = [&](uint32_t b) { return (pad.pressed & b) != 0; };
    const auto held = [&](uint32_t b) { return (pad.held & b) != 0; };
    // The mask covers SHOT1 to SHOT3, L2, R2, L1 and R1. While one of them is held, up and down
    // belong to that modifier and the list stays still. SHOT0 is left out because it does the
    // selecting.
    if (!held(0xFE00)) {
        if (rep(kU)) --w.row;
        if (rep(kD)) ++w.row;
        w.row = std::clamp(w.row, 0, FONT_TEST_ROWS - 1);
        // Picking the font already shown does nothing, so an edited size is not lost by pressing
        // SHOT0 again.
        if (pressed(kShot0) && kFontRows[w.row].id != w.font) {
            w.font = kFontRows[w.row].id;
            font_size(w.font, &w.width, &w.height);
        }
    }
    if (held(kL2)) {
        if (rep(kU2)) ++w.height;
        if (rep(kD2)) --w.height;
        if (rep(kR2s)) ++w.width;
        if (rep(kL2s)) --w.width;
        w.width = std::clamp(w.width, 8, 60);
        w.height = std::clamp(w.height, 8, 60);
        if (pressed(kThumbR)) font_size(w.font, &w.width, &w.height);
    }
    if (held(kR2)) {
        if (rep(kU2)) w.gap_y -= 1;
        if (rep(kD2)) w.gap_y += 1;
        if (rep(kL2s)) w.gap_x -= 1;
        if (rep(kR2s)) w.gap_x += 1;
        // The gap may be negative, which allows letters and lines to be drawn closer; both axes
        // stop at 60 either way.
        w.gap_x = std::clamp(w.gap_x, -60.f, 60.f);
        w.gap_y = std::clamp(w.gap_y, -60.f, 60.f);
        if (pressed(kThumbR)) w.gap_x = w.gap_y = 0;
    }
    if (held(kShot3)) {
        // Pressing SHOT3 flips the border at once, also when the press is meant to start a width
        // change.
        if (pressed(kShot3)) w.border ^= 1;
        if (pressed(kShot2)) w.border_extra ^= 1;
        if (rep(kU)) ++w.border_width;
        if (rep(kD)) --w.border_width;
        w.border_width = std::clamp(w.border_width, 1, 5);
        // A double tap puts width, colour and edge style back to their defaults but does not
        // itself set the on/off state.
        if (pad.double_tap & kShot3) {
            w.border_width = 1;
            w.border_colour = 0xFF000000u;
            w.border_extra = 0;
        }
    }
    if (held(kShot2)) {
        if (rep(kR)) ++w.slant;
        if (rep(kL)) --w.slant;
        w.slant = std::clamp(w.slant, 0, 3);
    }
    if (held(kR1)) {
        if (rep(kU)) ++w.align;
        if (rep(kD)) --w.align;
        w.align = std::clamp(w.align, 0, 5);
    }
    if (pressed(kStart)) w.origin_mode ^= 1;
    if (pressed(kThumbL)) w.help ^= 1;
}

TaskInfo* col_test_open() {
    return dbg_screen_open({int32_t(make_tag("COLT")), 6, true, int(sizeof(ColorTestWork)), col_test_init,
                            col_test_update, col_test_exit, col_test_draw});
}

// This screen keeps no data, so it asks for no work memory and has no init; the shared update and
// exit callbacks do the rest.
TaskInfo* usr_test_open() {
    return dbg_screen_open({int32_t(make_tag("USRT")), 6, true, 0, nullptr, dbg_screen_update_exit, dbg_screen_exit,
                            usr_test_draw});
}

TaskInfo* fnt_test_open() {
    return dbg_screen_open({int32_t(make_tag("FNTT")), 6, true, int(sizeof(FontTestWork)), fnt_test_init,
                            fnt_test_update, fnt_test_exit, fnt_test_draw});
}
