// The work block of the "NTVW" task, shared by the status screen (net_view.cpp) and the
// live-watching screens (net_watch.cpp). Not for other modules.
#pragma once
#include <cstdint>

#include "gamenet/net_view.h"

struct ViewTimer {
    bool running = false;
    uint64_t start = 0, length = 0;
};

struct ViewWork {
    int phase = 0, state = 0, step = 0;
    int menu_item = 0;
    bool exit_requested = false, close_now = false;
    int frame_count = 0;
    int auto_state = 0, auto_wait = 0, auto_steps = 0;
    int current_screen = -1, requested_screen = 0;
    ViewTimer timer;
    ntvw::MatchServerInfo* info = nullptr;
    bool connect_failed = false;
    int cursor = -1, scroll = 0, scroll_at_touch = 0;
    uint16_t watch_attr = 0;
    bool watch_requested = false;
    int ply_index = -1;
    uint16_t ply_attr = 0;
    int ply_round = 0;
    uint32_t ply_battle = 0;
    bool end_pressed = false;
    int end_state = 0;
    bool saved_info_flag = false;
    NetViewInput in;
    // Live watching.
    bool context = false;
    bool watched = false, same_stage = false, resend = false, ended = false;
    bool battle_closed = true;   // the context's battle has been ended (or none was set up)
    int wait_count = 0;
};

extern NetViewLinks ntvw_links;
uint64_t ntvw_now_us();
void ntvw_timer_start(ViewTimer& t, uint64_t usec);
bool ntvw_timer_expired(const ViewTimer& t);

void ntvw_join_enter(ViewWork& w);
void ntvw_join_run(ViewWork& w);
void ntvw_join_leave(ViewWork& w);
void ntvw_join_draw(ViewWork& w);
void ntvw_watch_enter(ViewWork& w);
void ntvw_watch_run(ViewWork& w);
void ntvw_watch_leave(ViewWork& w);
void ntvw_watch_draw(ViewWork& w);
