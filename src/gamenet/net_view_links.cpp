/*
 * Connects the network view to the cabinet's input, printing, movie and session functions through
 * one table of hooks. The input hook packs the input layer's state into a frame, and a reader that
 * lives as long as the program turns it into presses, drags and the exit combination by comparing
 * it with earlier frames. The session hooks look the task or its sender up at the time of the
 * call, so the table stays usable while the session comes and goes.
 */
#include "gamenet/net_view_links.h"

#include "base/debugkey_con.h"
#include "base/numeric.h"
#include "core/gameflow.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/net_view.h"
#include "gamenet/network_task.h"
#include "input/input.h"
#include "render/txt.h"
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
    // Compares with the previous frame, so was_touching_ may only be updated further down. The
    // start height is stored before drag_dy is worked out, which makes the first frame of a touch
    // a drag of 0; a finger that then moves from y 300 to 280 gives -20.
    in.touch_pressed = f.touching && !was_touching_;
    if (in.touch_pressed) touch_start_y_ = f.touch_y;
    in.touch_x = f.touch_x;
    in.touch_y = f.touch_y;
    in.drag_dy = f.touching ? f.touch_y - touch_start_y_ : 0;
    was_touching_ = f.touching;

    // The three buttons held with either START for five seconds leave the view;
    // letting go starts the count again.
    if ((f.held & 0x700u) == 0x700u && (f.start & 0x400u)) {
        // Stops one above kExitHoldFrames: enough for the test below, which needs more than the
        // limit, while a long hold cannot run the counter up without end.
        if (exit_hold_ <= kExitHoldFrames) ++exit_hold_;
    } else {
        exit_hold_ = 0;
    }
    // The hold is counted even while keyboard_drives is off, but neither it nor the exit key takes
    // effect until that flag is on.
    in.exit_combination = f.keyboard_drives && (f.exit_key || exit_hold_ > kExitHoldFrames);
    in.debug_exit = false;
}

namespace {

NetViewInputReader g_reader;

// One bit per key, eight to a byte: index 13 is bit 5 of byte 1.
bool key_pressed(const KeyboardRecord& kb, int index) { return kb.pressed[index >> 3] & (1u << (index & 7)); }

void read_cabinet_input(NetViewInput* out) {
    // Until the input layer has started, the caller's structure keeps its old values and the
    // reader's touch and hold state does not advance.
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

bool g_view_opened = false;

// Room and player names come from other cabinets: an escape code in them must print
// as a character, never switch the printer's colour, font or position.
std::string printable(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == 27) c = '?';
    return s;
}

void draw_page_text(int x, int y, uint32_t colour, const char* text) {
    const std::string s = printable(text);
    // The leading 0x02 is handed to the console together with the rest of the line.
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

void draw_banner(int x, int y, const char* text) {
    txt_reset(11);
    txt_set_size(24, 24);
    txt_set_flags(TXT_CENTRE);
    txt_set_color(0xFFFFFFFFu);
    txt_locate(float(x), float(y));
    txt_print(text);
}

void movie_start(int movie, float layer) {
    movie_task_create();
    movie_play(movie, true, true);
    movie_set_layer(layer);
}

void movie_end() {
    movie_stop();
    movie_task_end();
}

}  // namespace

NetViewLinks net_view_cabinet_links() {
    NetViewLinks l = net_view_links();   // keeps the text hook and screen size defaults
    l.gs_connected = [] { return net_is_gs_connected(); };
    l.retry_matching = [] { return net_retry_matching(); };
    l.ms_connected = [] { return net_is_ms_connected(); };
    l.session_exists = [] { return net_get_task() != nullptr; };
    l.send_to_matching_server = [](AbstractNetForm& form) { return net_send_to_matching_server(form); };
    l.send_matching_request = [](int arg) { net_send_matching_request(arg != 0); };
    l.close_all = [] { net_get_sender()->close_all(0); };
    l.pop_senders = [] {
        // The pop does nothing while the front sender is connected to a game server or when it is
        // the only one on the stack; that refusal is not passed on to the view.
        if (NetworkTask* t = net_get_task()) t->pop_senders();
    };
    l.leave_lobby = [](int a, int b) { net_leave_lobby(a, b); };
    l.store_credit = [](int matching_type, bool watch, uint16_t room_attr) {
        credit_record_store(uint32_t(matching_type), watch, room_attr);
    };
    l.member_number = [] { return net_get_my_player_id(); };
    l.own_spid = [] { return net_get_sender()->own_spid(); };
    l.sync_time = [] { return net_get_sync_time(); };
    l.now_usec = [] {   // the full clock: the 32-bit microsecond count wraps after 71 minutes
        NetMonoTime t;
        net_get_monotonic_time(&t);
        return uint64_t(t.sec * 1000000 + t.usec);
    };
    l.read_input = read_cabinet_input;
    l.draw_text = draw_page_text;
    l.draw_banner = draw_banner;
    l.movie_start = movie_start;
    l.movie_stop = movie_end;
    // For n of 1 or less the answer is 0 without asking for a range whose end lies below its
    // start; n = 4 asks for 0 to 3.
    l.rand_below = [](int n) { return n > 1 ? int(rand_range(0, n - 1)) : 0; };
    return l;
}

bool net_view_wanted() { return !g_view_opened; }
void net_view_mark_opened() { g_view_opened = true; }
