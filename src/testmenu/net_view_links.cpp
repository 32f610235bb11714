/*
 * Turns the cabinet's input layer into the view's per-frame input and passes its text and movie
 * calls on to the printer and the player. ntvw_read_input() copies the layer's current state into
 * a plain frame, and one reader kept for the whole run derives from it what needs earlier frames:
 * the touch edge, the drag and the held exit combination. It therefore has to run once per frame,
 * since a second call would lose the touch edge and count the hold twice. A separate flag records
 * that the view has been opened.
 */
#include "testmenu/net_view_links.h"

#include "ui2d/debug_console.h"
#include "testmenu/net_view.h"
#include "testmenu/net_view_internal.h"
#include "testmenu/dbg_menu.h"
#include "input/input.h"
#include "ui2d/txt.h"
#include "sound/movie_task.h"

#include <string>

void NetViewInputReader::read(const NetViewInputFrame& f, NetViewInput* out) {
    NetViewInput& in = *out;
    in.sw0 = f.pressed;
    in.sw1 = f.held;
    in.repeat = f.repeat;
    in.key_up = f.key_up;
    in.key_down = f.key_down;
    in.key_enter = f.key_enter;
    in.key_auto = f.key_auto;
    in.key_modifier = f.key_modifier;

    in.touching = f.touching;
    in.touch_pressed = f.touching && !was_touching_;
    // The drag is measured from here: a touch starting at y 500 and now at 460 gives -40, and the
    // first frame gives 0.
    if (in.touch_pressed) touch_start_y_ = f.touch_y;
    in.touch_x = f.touch_x;
    in.touch_y = f.touch_y;
    in.drag_dy = f.touching ? f.touch_y - touch_start_y_ : 0;
    was_touching_ = f.touching;

    // The three buttons held with either START for five seconds leave the view;
    // letting go starts the count again.
    if ((f.held & 0x700u) == 0x700u && (f.start & 0x400u)) {
        // Stops counting at 301, the first value that passes the test below, so a long hold cannot
        // run the counter up without limit.
        if (exit_hold_ <= kExitHoldFrames) ++exit_hold_;
    } else {
        exit_hold_ = 0;
    }
    // The exit key and the timed hold both need keyboard_drives, but the hold is counted without
    // it.
    in.exit_combination = f.keyboard_drives && (f.exit_key || exit_hold_ > kExitHoldFrames);
    in.debug_exit = dbg_exit_pressed();
}

namespace {

NetViewInputReader g_reader;

// One bit per key, eight to a byte: key 13 is bit 5 of byte 1.
bool key_pressed(const KeyboardRecord& kb, int index) { return kb.pressed[index >> 3] & (1u << (index & 7)); }

}  // namespace

// Before the input layer has started, the caller's struct and the reader's history are left as
// they were.
void ntvw_read_input(NetViewInput* out) {
    if (!input_started()) return;
    const InputLayerState& s = input_state();
    const KeyboardRecord& kb = input_keyboard();
    NetViewInputFrame f;
    f.pressed = s.edge;
    f.held = s.sw1;
    f.repeat = s.repeat;
    f.start = s.start[0] | s.start[1];
    f.keyboard_drives = (s.app_flags & 0x20u) != 0;
    f.exit_key = s.exit_key != 0;
    f.key_up = key_pressed(kb, kKeyUp);
    f.key_down = key_pressed(kb, kKeyDown);
    f.key_enter = key_pressed(kb, 13);
    f.key_auto = key_pressed(kb, kKeyShift);
    f.key_modifier = (kb.modifiers & 0x04u) != 0;   // control
    f.touching = s.touch.touching;
    f.touch_x = s.touch.x;
    f.touch_y = s.touch.y;
    g_reader.read(f, out);
}

namespace {

bool g_view_opened = false;

// Room and player names come from other cabinets: an escape code in them must print
// as a character, never switch the printer's colour, font or position.
std::string printable(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == 27) c = '?';
    return s;
}

}  // namespace

void ntvw_draw_text(int x, int y, uint32_t colour, const char* text) {
    const std::string s = printable(text);
    // Such a line ignores the position and colour given.
    if (!s.empty() && s[0] == 0x02) {   // the status line goes to the debug console
        con_puts(s.c_str());
        return;
    }
    txt_reset(13);
    txt_set_size(10, 10);
    txt_set_tab(13);
    txt_set_color(colour);
    txt_locate(float(x), float(y));
    txt_print(s.c_str());
}

// Unlike ntvw_draw_text(), this hands the text to the printer unfiltered, so an escape code in it
// would take effect.
void ntvw_draw_banner(int x, int y, const char* text) {
    txt_reset(11);
    txt_set_size(24, 24);
    txt_set_flags(TXT_CENTRE);
    txt_set_color(0xFFFFFFFFu);
    txt_locate(float(x), float(y));
    txt_print(text);
}

void ntvw_movie_start(int movie, float layer) {
    movie_task_create();
    movie_play(movie, true, true);
    movie_set_layer(layer);
}

void ntvw_movie_stop() {
    movie_stop();
    movie_task_end();
}

// Nothing sets the flag back, so once marked the view stays unwanted until the program restarts.
bool net_view_wanted() { return !g_view_opened; }
void net_view_mark_opened() { g_view_opened = true; }
