// The matching-server view "NTVW": the receiver of the matching server's status
// forms, the status screen's menu and auto mode, and its text page.
#include "testmenu/net_view.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/base64.h"
#include "base/debugflags.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "base/numeric.h"
#include "core/gameflow.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "netform/upgrade.h"
#include "netservice/region_link.h"
#include "testmenu/net_view_internal.h"
#include "testmenu/testmenu_imports.h"
#include "testmenu/net_watch.h"

namespace ntvw {

// Collects the matching server's reports and runs a task that shows them and sends requests back.
// Server forms land in MatchServerInfo; the status screen's state machine moves the session to the
// matching server, then lets pad, keyboard, touch or auto mode pick a menu item. The task owns a
// single ViewWork that all screens share, and a screen change is only requested in it, then
// carried out at the start of a later task update. The status page is built as a list of
// positioned texts, separate from drawing it.
MatchServerInfo::MatchServerInfo() : ReceiverIF(0) { }

bool MatchServerInfo::on_MatchServerInfo(NetSource, NetForm_MatchServerInfo& f) {
    num_all_room = f.num_all_room;
    num_event_room = f.num_event_room;
    num_clan_room = f.num_clan_room;
    num_all_user = f.num_all_user;
    num_event_user = f.num_event_user;
    num_clan_user = f.num_clan_user;
    return true;
}

// The older form is converted and passed on to the newer handler, so both kinds end up in the same
// room list. It has no difficulty, hence the 0.
bool MatchServerInfo::on_MatchServerRoomInfo(NetSource source, NetForm_MatchServerRoomInfo& f) {
    NetForm_MatchServerRoomInfo2 v2;
    net_room_info_to_v2(f, v2);
    v2.difficulty = 0;
    return on_MatchServerRoomInfo2(source, v2);
}

// Updates a room already listed or adds a new one. A room is recognised by dist_spid together with
// room_attr, so repeated reports do not add rows.
bool MatchServerInfo::on_MatchServerRoomInfo2(NetSource, NetForm_MatchServerRoomInfo2& f) {
    RoomEntry* slot = nullptr;
    for (RoomEntry& r : rooms)
        if (r.info.dist_spid == f.dist_spid && r.info.room_attr == f.room_attr) slot = &r;   // the last match
    if (!slot) {
        rooms.emplace_back();
        // Taken after the insertion, because growing the vector can move its elements.
        slot = &rooms.back();
    }
    slot->info = f;
    // A room counts as available only if its fifth version word equals this program's packet
    // version; others stay listed and are drawn dimmed.
    slot->available = f.version[4] == PACKET_VERSION;
    return true;
}

// Only appends and does not look for duplicates; the player request in execute_item empties the
// list before new answers come.
bool MatchServerInfo::on_MatchServerPlayerInfo(NetSource, NetForm_MatchServerPlayerInfo& f) {
    players.push_back(f);
    return true;
}

void MatchServerInfo::clear() {
    num_all_room = num_event_room = num_clan_room = 0;
    num_all_user = num_event_user = num_clan_user = 0;
    rooms.clear();
    players.clear();
}

// Keeps the rows but takes their availability away until a new report of the room sets it again.
// Returns how many rooms are listed.
int MatchServerInfo::mark_unavailable() {
    for (RoomEntry& r : rooms) r.available = false;
    return int(rooms.size());
}

// An index outside the list, such as the cursor's -1 for no room, gives null. The pointer holds
// only until the room list changes.
const RoomEntry* MatchServerInfo::room_at(int n) const {
    if (n < 0 || size_t(n) >= rooms.size()) return nullptr;
    return &rooms[size_t(n)];
}

}  // namespace ntvw

// The views' time-outs on the full time-out clock (the 32-bit microsecond count wraps after
// 71 minutes).
uint64_t ntvw_now_us() { return net_get_timeout_time_us(); }
// Starting a running timer begins its period anew.
void ntvw_timer_start(ViewTimer& t, uint64_t usec) {
    t.running = true;
    t.start = ntvw_now_us();
    t.length = usec;
}
// A stopped timer never expires, while an expired one keeps answering true until someone stops or
// restarts it.
bool ntvw_timer_expired(const ViewTimer& t) { return t.running && ntvw_now_us() - t.start >= t.length; }

namespace {

constexpr uint32_t kTag = make_tag("NTVW");
constexpr uint64_t kInfoFlag = 0x20000;   // the network session's information pages
constexpr int kRows = 20;
constexpr int kRowHeight = 12;
constexpr int kListX = 140, kListY = 50, kListW = 860;
constexpr uint32_t kWhite = 0xFFFFFFFF, kGreen = 0xFF00CC00, kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF;


// Created in task_init and deleted in task_exit; null in between means that there is nothing to
// update, draw or report.
ViewWork* g_work = nullptr;
TaskInfo* g_task = nullptr;

void send_request(ViewWork& w, int request, int16_t param16) {
    NetForm_MatchServerRequest f;
    const int member = net_get_my_player_id();
    // Without a valid member id the field gets 255, which the signed byte holds as -1.
    f.pid = int8_t(member >= 0 ? member : 255);
    f.time_stamp = net_get_sync_time();
    f.src_spid = net_get_sender()->own_spid();
    f.request = uint8_t(request);
    f.param16 = param16;
    net_send_to_matching_server(f);
    (void)w;
}

int room_count(const ViewWork& w) { return w.info ? int(w.info->rooms.size()) : 0; }

// Keeps the cursor on an existing room, or at -1 when there is none. The first room to arrive
// therefore moves it from -1 to 0.
void clamp_cursor(ViewWork& w) {
    const int n = room_count(w);
    if (n == 0) w.cursor = -1;
    else if (w.cursor < 0) w.cursor = 0;
    else if (w.cursor >= n) w.cursor = n - 1;
}

// The item numbers follow the order of the menu labels in net_view_status_page, and auto_step
// returns the same numbers.
void execute_item(ViewWork& w) {
    const ntvw::RoomEntry* room = w.info ? w.info->room_at(w.cursor) : nullptr;
    switch (w.menu_item) {
    case 0: send_request(w, 0, 0); break;
    case 1:
        send_request(w, 1, 0);
        // Rooms that are not reported again after this request stay dimmed, which separates old
        // rows from fresh ones.
        if (w.info) w.info->mark_unavailable();
        break;
    case 2:
        if (!room) break;
        send_request(w, 2, int16_t(room->info.room_attr));
        w.ply_index = w.cursor;
        w.ply_attr = room->info.room_attr;
        w.ply_round = room->info.num_round;
        // Joins the room attribute in the upper half with the low byte of the round: attribute
        // 0x0012 in round 3 gives 0x00120003.
        w.ply_battle = (uint32_t(room->info.room_attr) << 16) | uint32_t(uint8_t(room->info.num_round));
        if (w.info) w.info->players.clear();
        break;
    case 3:
        if (w.info) w.info->clear();
        w.cursor = -1;
        w.scroll = 0;
        w.scroll_at_touch = 0;
        break;
    case 4:
        // Watching needs a room under the cursor with a non-zero attribute; otherwise the item
        // does nothing.
        if (!room || room->info.room_attr == 0) break;
        w.watch_attr = room->info.room_attr;
        // Only notes the wish. The session is ended first, state 4 waits up to 5 seconds for that,
        // and status_run then changes the screen.
        w.watch_requested = true;
        net_send_matching_request(false);
        ntvw_timer_start(w.timer, 5000000);
        w.state = 4;
        break;
    case 5:
        net_send_matching_request(false);
        ntvw_timer_start(w.timer, 5000000);
        // Leaves through the same waiting state as Watch Live, but the flag makes status_run close
        // the task afterwards.
        w.exit_requested = true;
        w.state = 4;
        break;
    default: break;
    }
}

bool any_input(const NetViewInput& in) {
    return in.touch_pressed || in.touching || (in.sw1 & 0x700) || (in.sw0 & 0xFFF0);
}

// Auto mode; answers the menu item it presses, or -1.
int auto_step(ViewWork& w) {
    const NetViewInput& in = w.in;
    // Both counters run once per frame: auto_wait delays the next action and auto_steps counts the
    // cursor moves still to make.
    if (w.auto_wait > 0) --w.auto_wait;
    if (w.auto_steps > 0) --w.auto_steps;
    // Touch or button input takes control back from auto mode before its state is looked at.
    if (w.auto_state != 0 && any_input(in)) w.auto_state = 0;
    switch (w.auto_state) {
    case 0: {
        // The touch area is a circle of radius 8 around (33, 575): an offset of (8, 0) gives 64
        // and counts, (6, 6) gives 72 and does not.
        const int dx = in.touch_x - 33, dy = in.touch_y - 575;
        if (in.key_auto || (in.touch_pressed && dx * dx + dy * dy <= 64)) {
            w.auto_state = 1;
            w.auto_wait = 0;
            w.auto_steps = 0;
        }
        return -1;
    }
    case 1:
        if (w.auto_wait != 0) return -1;
        w.auto_state = 2;
        // Presses Clear, so the coming choice is made only among rooms reported from now on.
        return 3;
    case 2:
        // Asks for the room list and leaves 180 frames for the answers to arrive.
        w.auto_wait = 180;
        w.auto_state = 3;
        return 1;
    case 3: {
        if (w.auto_wait != 0) return -1;
        const int n = room_count(w);
        if (n == 0) {
            // With no room to choose from, waits 900 frames and begins again with Clear.
            w.auto_wait = 900;
            w.auto_state = 1;
            return -1;
        }
        int r = n > 1 ? int(rand_range(0, n - 1)) : 0;
        if (r < 0 || r >= n) r = 0;
        while (r > 0 && !w.info->rooms[size_t(r)].available) --r;
        // The cursor walks to the chosen row one step per frame. Starting from row 0 with r = 3,
        // menu moves it in three frames; the third brings the counter to 0 and state 4 presses
        // Watch Live in that same frame.
        w.auto_steps = r;
        w.auto_state = 4;
        return -1;
    }
    case 4:
        if (w.auto_steps != 0) return -1;
        w.auto_state = 1;
        return 4;
    default:
        w.auto_state = 0;
        return -1;
    }
}

// The order matters: the cursor is moved and clamped before auto_step runs, so an item it presses
// acts on the row just reached.
void menu(ViewWork& w) {
    const NetViewInput& in = w.in;
    // 1. menu selection
    if (!(in.sw1 & 0x400)) {
        // While bit 0x400 of sw1 is held, the same two switches move the room cursor further down
        // instead of the menu selection.
        if (in.sw0 & 0x10) ++w.menu_item;
        if (in.sw0 & 0x20) --w.menu_item;
    }
    if (!in.key_modifier) {
        if (in.key_down) ++w.menu_item;
        if (in.key_up) --w.menu_item;
    }
    // The selection stops at both ends of the six items and does not wrap.
    if (w.menu_item < 0) w.menu_item = 0;
    if (w.menu_item > 5) w.menu_item = 5;
    // 2. room cursor
    int move = 0;
    if (in.repeat & 0x1000000) ++move;
    if (in.repeat & 0x2000000) --move;
    if (in.sw1 & 0x400) {
        if (in.sw0 & 0x10) ++move;
        if (in.sw0 & 0x20) --move;
    }
    if (in.key_modifier) {
        if (in.key_down) ++move;
        if (in.key_up) --move;
    }
    if (w.auto_state == 4 && w.auto_steps > 0) ++move;
    w.cursor += move;
    clamp_cursor(w);
    // 3. touch on the room list
    const int rows = kRows;
    // The list area is the heading plus 20 rows, 21 * 12 = 252 pixels high.
    const int list_h = (rows + 1) * kRowHeight;
    const bool in_list = in.touch_x >= kListX && in.touch_x < kListX + kListW && in.touch_y >= kListY &&
                         in.touch_y < kListY + list_h;
    const int n = room_count(w);
    if (in.touch_pressed && in_list) {
        const int row = (in.touch_y - kListY) / kRowHeight;
        // Row 0 is the heading and cannot be picked. A touch at y = 75 gives (75 - 50) / 12 = 2,
        // the second room on view.
        if (row > 0 && w.scroll + row - 1 < n) w.cursor = w.scroll + row - 1;
        w.scroll_at_touch = w.scroll;
    } else if (in.touching && in_list && in.drag_dy != 0) {
        // Measured from the scroll position at the first touch, so the drag does not add up from
        // frame to frame. Dragging up by 24 pixels, drag_dy = -24, moves the list on by 2 rows.
        int s = w.scroll_at_touch - in.drag_dy / kRowHeight;
        const int last = n > rows ? n - rows : 0;
        if (s > last) s = last;
        if (s < 0) s = 0;
        w.scroll = s;
    }
    if (w.cursor >= 0) {
        // Keeps the cursor on view, which also limits how far a drag can go. With cursor 25 and
        // scroll 0 the list moves to 25 - 20 + 1 = 6.
        if (w.cursor < w.scroll) w.scroll = w.cursor;
        if (w.cursor >= w.scroll + rows) w.scroll = w.cursor - rows + 1;
    }
    // 4. auto mode, exit
    int press = auto_step(w);
    // A requested exit overrides whatever auto mode pressed; item 5 then moves to state 4, where
    // the menu no longer runs.
    if (w.exit_requested) {
        w.menu_item = 5;
        press = 5;
    }
    // 5. execute
    if (press >= 0) w.menu_item = press;
    if (press >= 0 || in.key_enter || (in.sw0 & 0x100)) execute_item(w);
}

// Answers true when the session is over.
bool menu_step(ViewWork& w) {
    bool over = false;
    // The states run in order: set up, wait for the game server link to end, wait for the matching
    // server, serve the menu, wait for the session to end.
    switch (w.state) {
    case 0:
        ntvw_timer_start(w.timer, 10000000);
        w.menu_item = 0;
        if (NetworkTask* t = net_get_task()) t->pop_senders();
        credit_record_store(1, false, 0);
        w.state = 1;
        break;
    case 1:
        if (net_is_gs_connected()) break;
        // Tried again each frame until it is accepted, within the 10 seconds started in state 0.
        // Acceptance begins a fresh 10 seconds for the connection.
        if (net_retry_matching()) {
            ntvw_timer_start(w.timer, 10000000);
            w.state = 2;
        }
        break;
    case 2:
        if (net_is_ms_connected()) {
            // The menu may stay open without limit, so the connection timer is stopped here.
            w.timer.running = false;
            w.state = 3;
        }
        break;
    case 3:
        menu(w);
        break;
    case 4:
        // The session is over once the network task is gone or the matching server link is down.
        if (net_get_task() && net_is_ms_connected()) break;
        over = true;
        break;
    default: break;
    }
    // One check covers the waiting states, as the timer is stopped while the menu is served. A
    // time-out closes the senders and asks for an exit, so the view does not remain with a dead
    // session.
    if (ntvw_timer_expired(w.timer)) {
        log_print(4, "net_view: matching server session timed out\n");
        w.timer.running = false;
        net_leave_lobby(1, 0);
        net_get_sender()->close_all(0);
        w.exit_requested = true;
        over = true;
    }
    return over;
}

// ---- screens ----
void status_enter(ViewWork& w) {
    ntvw_art_enter(w);
    w.info = new ntvw::MatchServerInfo;
    // Starting at state 0 makes each entry to this screen go through the connection steps again.
    w.state = 0;
    w.cursor = -1;
}
void status_run(ViewWork& w) {
    if (w.in.sw0 & 0x400) debug_flags ^= kInfoFlag;
    if (w.in.debug_exit || w.end_pressed || w.in.exit_combination) w.exit_requested = true;
    // The press is used up here, so one press of the end button gives one request.
    w.end_pressed = false;
    if (menu_step(w)) {
        if (w.exit_requested) w.close_now = true;
        if (w.watch_requested) {
            // The change is made by the next task_update, which calls this screen's leave before
            // the new one's enter.
            w.requested_screen = 1;
            w.watch_requested = false;
        }
    }
}
void status_leave(ViewWork& w) {
    delete w.info;
    // Readers of the work test this pointer, and the status page then shows zero counts and no
    // rows.
    w.info = nullptr;
    ntvw_art_leave(w);
}
void status_draw(ViewWork& w) {
    ntvw_art_draw(w);
    std::vector<NetViewText> items;
    net_view_status_page(items);
    for (const NetViewText& t : items) ntvw_draw_text(t.x, t.y, t.colour, t.text.c_str());
}


// The four callbacks of one screen; its index in kScreens is the number used in current_screen and
// requested_screen.
struct Screen {
    void (*enter)(ViewWork&);
    void (*run)(ViewWork&);
    void (*leave)(ViewWork&);
    void (*draw)(ViewWork&);
};
constexpr Screen kScreens[] = {
    {status_enter, status_run, status_leave, status_draw},
    {ntvw_join_enter, ntvw_join_run, ntvw_join_leave, ntvw_join_draw},
    {ntvw_watch_enter, ntvw_watch_run, ntvw_watch_leave, ntvw_watch_draw},
};
constexpr int kScreenCount = int(sizeof kScreens / sizeof kScreens[0]);

void task_init(void* p) {
    auto** slot = static_cast<ViewWork**>(p);
    // Frees a work block left from before; deleting null does nothing.
    delete g_work;
    g_work = new ViewWork;
    *slot = g_work;
    // Remembers whether the information pages were on, because status_run can flip the flag and
    // task_exit must put it back.
    g_work->saved_info_flag = (debug_flags & kInfoFlag) != 0;
    ntvw_end_button_setup(*g_work);
}

void task_update(void*) {
    ViewWork* w = g_work;
    if (!w) return;
    if (w->frame_count > 0) --w->frame_count;
    // The input starts from defaults every frame, so nothing from the last frame remains if a
    // field is not filled in.
    w->in = NetViewInput{};
    testmenu_imports().view_input(&w->in);
    // Handles a change before anything runs, so the new screen is entered and then run in the same
    // frame. Numbers outside the table mean no screen and skip the callbacks.
    if (w->requested_screen != w->current_screen) {
        if (w->current_screen >= 0 && w->current_screen < kScreenCount) {
            w->phase = 2;
            kScreens[w->current_screen].leave(*w);
        }
        w->current_screen = w->requested_screen;
        w->phase = 0;
        if (w->current_screen >= 0 && w->current_screen < kScreenCount) kScreens[w->current_screen].enter(*w);
        w->phase = 1;
    }
    ntvw_end_button_step(*w);
    if (w->current_screen >= 0 && w->current_screen < kScreenCount) kScreens[w->current_screen].run(*w);
    ntvw_art_update(*w);
    if (w->close_now) close_current_task();
}

void task_exit(void*) {
    ViewWork* w = g_work;
    if (w) {
        // The current screen must be left while the work still exists, since its leave callback
        // frees what it holds there.
        if (w->current_screen >= 0 && w->current_screen < kScreenCount) kScreens[w->current_screen].leave(*w);
        ntvw_end_button_release(*w);
        if (w->saved_info_flag) debug_flags |= kInfoFlag;
        else debug_flags &= ~kInfoFlag;
    }
    delete g_work;
    g_work = nullptr;
    g_task = nullptr;
}

void task_draw(void*) {
    ViewWork* w = g_work;
    if (!w) return;
    char line[64];
    // A status line of screen, phase, state and step, which shows where the view is waiting.
    std::snprintf(line, sizeof line, "\x02%d-%d-%d-%d", w->current_screen, w->phase, w->state, w->step);
    ntvw_draw_text(0, 0, kWhite, line);
    if (w->current_screen >= 0 && w->current_screen < kScreenCount) kScreens[w->current_screen].draw(*w);
    ntvw_end_button_draw(*w);
}

void add(std::vector<NetViewText>& out, int x, int y, uint32_t colour, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
// Formats one line and appends it to the page. Text beyond 255 characters is cut off.
void add(std::vector<NetViewText>& out, int x, int y, uint32_t colour, const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out.push_back({x, y, colour, buf});
}

}  // namespace


void net_view_open() {
    // A second call while the view is open changes nothing, which keeps it to one task and one
    // work block.
    if (g_task) return;
    TaskInfo* t = open_task_with(int(sizeof(void*)), TASK_TID_TAGGED, int32_t(kTag), 1,
                                 {task_init, task_update, task_exit, task_draw}, "net_view");
    if (!t) return;
    g_task = t;
}

// Open from net_view_open on, before the task's first update has set up its work.
bool net_view_alive() { return g_task != nullptr; }

// A snapshot by value. Before the task has made its work, or after it has ended, screen and cursor
// are -1 and the rest is zero.
NetViewState net_view_state() {
    NetViewState s{};
    if (!g_work) {
        s.screen = -1;
        s.cursor = -1;
        return s;
    }
    const ViewWork& w = *g_work;
    s = {w.current_screen, w.state, w.menu_item, w.cursor, w.scroll, w.auto_state,
         w.exit_requested, w.close_now, w.watch_requested, w.watch_attr};
    return s;
}

// Null while the task has no work, and also while the status screen is not the one entered.
ntvw::MatchServerInfo* net_view_info() { return g_work ? g_work->info : nullptr; }

void net_view_status_page(std::vector<NetViewText>& out) {
    out.clear();
    const ViewWork* w = g_work;
    if (!w) return;
    const ntvw::MatchServerInfo* info = w->info;
    static const char* const kItems[6] = {"Get MS Info", "Get Room Info", "Get Room Player", "Clear", "Watch Live", "Exit"};
    add(out, 45, 30, kWhite, "MATCHING SERVER STATUS\n\n");
    int y = 50;
    const int lh = 10;
    add(out, 15, y, kWhite, "Menu\n");
    // The y += lh inside the call moves down before the line is placed, so the first item is at 60
    // and later lines follow by 10.
    for (int i = 0; i < 6; ++i) add(out, 15, y += lh, i == w->menu_item ? kGreen : kWhite, "  %s\n", kItems[i]);
    const int counts[6] = {info ? info->num_all_room : 0,  info ? info->num_event_room : 0, info ? info->num_clan_room : 0,
                           info ? info->num_all_user : 0,  info ? info->num_event_user : 0, info ? info->num_clan_user : 0};
    static const char* const kCountLabels[6] = {"all room     \r: %d\n", "event room   \r: %d\n", "clan room    \r: %d\n",
                                                "all user     \r: %d\n", "event user   \r: %d\n", "clan user    \r: %d\n"};
    for (int i = 0; i < 6; ++i) add(out, 15, y += lh, kWhite, kCountLabels[i], counts[i]);
    add(out, 15, y += lh, kWhite, "packet ver   \r:\n");
    add(out, 15, y += lh, kWhite, "    - %08x\n", unsigned(ntvw::PACKET_VERSION));
    int avail = 0;
    const int n = info ? int(info->rooms.size()) : 0;
    for (int i = 0; i < n; ++i) avail += info->rooms[size_t(i)].available ? 1 : 0;
    const ntvw::RoomEntry* cur = info ? info->room_at(w->cursor) : nullptr;
    add(out, 15, y += lh, kWhite, "room total   \r: %d\n", n);
    add(out, 15, y += lh, kWhite, "room avail   \r: %d\n", avail);
    add(out, 15, y += lh, kWhite, "room index   \r: %d\n", w->cursor);
    add(out, 15, y += lh, kWhite, "room ver     \r:\n");
    add(out, 15, y += lh, kWhite, "    - %08x\n", unsigned(cur ? cur->info.version[4] : 0));
    y += 2 * lh;
    add(out, 15, y += lh, kWhite, "ply room index\r:\n");
    add(out, 15, y += lh, kWhite, "    - %d\n", w->ply_index);
    add(out, 15, y += lh, kWhite, "ply room attr\r:\n");
    add(out, 15, y += lh, kWhite, "    - %d/%d\n", int(w->ply_attr), w->ply_round);
    add(out, 15, y += lh, kWhite, "ply room battle id\r:\n");
    add(out, 15, y += lh, kWhite, "    - %08x\n", unsigned(w->ply_battle));
    add(out, 15, y += lh, w->auto_state != 0 ? kCyan : kWhite, "[Auto]\n");

    // Room table.
    static const char* const kRoomCols[21] = {"#no", "dist", "room", "gs",  "elps", "attr", "evnt", "gsid", "pmx", "cmx", "bmx",
                                              "stg", "cli",  "tmA",  "tmB", "rnd",  "knd",  "stat", "flag", "rmx", "rmn"};
    int col_x[21];
    static const int kFirst[8] = {140, 175, 265, 355, 445, 495, 545, 595};
    // The first eight columns have positions of their own; the rest follow 30 pixels apart, from
    // 625 for column 8 to 985 for column 20.
    for (int i = 0; i < 21; ++i) col_x[i] = i < 8 ? kFirst[i] : 595 + 30 * (i - 7);
    for (int i = 0; i < 21; ++i) add(out, col_x[i], kListY, kWhite, "%s,", kRoomCols[i]);
    for (int r = 0; r < kRows; ++r) {
        const int idx = w->scroll + r;
        if (idx >= n) break;
        const ntvw::RoomEntry& e = info->rooms[size_t(idx)];
        const NetForm_MatchServerRoomInfo2& f = e.info;
        uint32_t colour = idx == w->cursor ? kYellow : kWhite;
        // Dims an unavailable room by halving its channels and keeping it opaque: white becomes
        // 0xFF808080 and the cursor's yellow 0xFF808000.
        if (!e.available) colour = (colour & 0x808080u) | 0xFF000000u;
        // Row 0 is drawn at 62, one line below the heading, which matches the row arithmetic of
        // the touch handling in menu.
        const int ry = kListY + kRowHeight * (r + 1);
        int c = 0;
        add(out, col_x[c++], ry, colour, "%03d,", idx);
        add(out, col_x[c++], ry, colour, "0x%08x,", unsigned(f.dist_spid));
        add(out, col_x[c++], ry, colour, "0x%08x,", unsigned(f.room_spid));
        add(out, col_x[c++], ry, colour, "0x%08x,", unsigned(f.gs_spid));
        // Shown as minutes and seconds: 125 gives 2:05.
        add(out, col_x[c++], ry, colour, "%d:%02d,", int(f.elpased_time / 60), int(f.elpased_time % 60));
        add(out, col_x[c++], ry, colour, "%04x,", unsigned(f.room_attr));
        // These fill columns 6 to 19 in the order of kRoomCols, so a change to either list needs
        // the same change in the other.
        const int vals[14] = {f.event_id,  f.gsid,      f.max_player, f.max_client,  f.max_bot, f.stage,    f.num_client,
                              f.num_alpha, f.num_bravo, f.num_round,  f.battle_kind, f.state,   f.flag,     f.rank_max};
        for (int v : vals) add(out, col_x[c++], ry, colour, "%d,", v);
        add(out, col_x[c++], ry, colour, "%d", int(f.rank_min));
    }

    // Player table.
    static const char* const kPlyCols[12] = {"##", "dist", "name", "user", "place", "pref", "clan", "lan", "rank", "team", "sate", "flag"};
    static const int kPlyX[12] = {140, 165, 240, 360, 435, 480, 530, 605, 680, 710, 740, 770};
    for (int i = 0; i < 12; ++i) add(out, kPlyX[i], 320, kWhite, "%s", kPlyCols[i]);
    const int np = info ? int(info->players.size()) : 0;
    for (int i = 0; i < np; ++i) {
        const NetForm_MatchServerPlayerInfo& p = info->players[size_t(i)];
        const int py = 332 + 12 * i;
        char name[33];
        // Copies 32 bytes and adds a terminator, so a name filling the whole field still ends
        // properly.
        std::memcpy(name, p.name, 32);
        name[32] = '\0';
        char place[5];
        for (int b = 0; b < 4; ++b) {
            // Reads the place id as four characters from the highest byte down: 0x4A503031 gives
            // "JP01". Bytes outside printable ASCII show as a dot.
            const char ch = char((p.place_id >> (24 - 8 * b)) & 0xFF);
            place[b] = (ch >= 0x20 && ch < 0x7F) ? ch : '.';
        }
        place[4] = '\0';
        add(out, kPlyX[0], py, kWhite, "%02d:", i);
        add(out, kPlyX[1], py, kWhite, "%08x", unsigned(p.spid));
        add(out, kPlyX[2], py, kWhite, "%s", name);
        add(out, kPlyX[3], py, kWhite, "%08x", unsigned(p.user_id));
        add(out, kPlyX[4], py, kWhite, "%s", place);
        char region[32] = "";
        // When no region name is found, the column is left blank.
        if (!get_region_name(int32_t(p.place_id), region, sizeof region)) region[0] = '\0';
        add(out, kPlyX[5], py, kWhite, "%s", region);
        add(out, kPlyX[6], py, kWhite, "%08x", unsigned(p.clan));
        add(out, kPlyX[7], py, kWhite, "%08x", unsigned(p.lan_id));
        add(out, kPlyX[8], py, kWhite, "%02d", int(p.rank));
        add(out, kPlyX[9], py, kWhite, "%c", p.team == 0 ? 'A' : 'B');
        add(out, kPlyX[10], py, kWhite, "%02d", int(p.satellite));
        add(out, kPlyX[11], py, kWhite, "%02x", unsigned(uint8_t(p.flag)));
    }
}
