// The work block of the "NTVW" task, shared by the status screen (net_view.cpp) and the
// live-watching screens (net_watch.cpp). Not for other modules.
#pragma once
#include <cstdint>

#include "testmenu/net_view.h"

struct AetObj;
struct TouchRegion;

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
    bool end_held = false;
    AetObj* end_btn = nullptr;        // "btn_end"
    AetObj* end_filter = nullptr;     // "filter_btn_end"
    TouchRegion* end_touch = nullptr; // "t_end"
    AetObj* slots[4] = {};            // backdrop "bg", "base", the join screen's text, spare
    bool art_loaded = false;
    bool saved_info_flag = false;
    NetViewInput in;
    // Live watching.
    bool context = false;
    bool watched = false, same_stage = false, resend = false, ended = false;
    bool battle_closed = true;   // the context's battle has been ended (or none was set up)
    int wait_count = 0;
};

// The cabinet side (net_view_links.cpp): this frame's input from the input layer, the page
// text and the watch banner through the text printer, the looping background movie.
void ntvw_read_input(NetViewInput* out);
void ntvw_draw_text(int x, int y, uint32_t colour, const char* text);
void ntvw_draw_banner(int x, int y, const char* text);
void ntvw_movie_start(int movie, float layer);
void ntvw_movie_stop();
uint64_t ntvw_now_us();
void ntvw_timer_start(ViewTimer& t, uint64_t usec);
bool ntvw_timer_expired(const ViewTimer& t);

// Pictures (net_view_art.cpp).
void ntvw_art_enter(ViewWork& w);   // banks, backdrop and movie of every screen
void ntvw_art_leave(ViewWork& w);
void ntvw_art_text(ViewWork& w, const char* name, bool loop);   // a text part of the backdrop layout
bool ntvw_art_text_done(ViewWork& w);
void ntvw_art_text_stop(ViewWork& w);
void ntvw_art_update(ViewWork& w);
void ntvw_art_draw(ViewWork& w);
void ntvw_end_button_setup(ViewWork& w);
void ntvw_end_button_step(ViewWork& w);
void ntvw_end_button_release(ViewWork& w);
void ntvw_end_button_draw(ViewWork& w);

void ntvw_join_enter(ViewWork& w);
void ntvw_join_run(ViewWork& w);
void ntvw_join_leave(ViewWork& w);
void ntvw_join_draw(ViewWork& w);
void ntvw_watch_enter(ViewWork& w);
void ntvw_watch_run(ViewWork& w);
void ntvw_watch_leave(ViewWork& w);
void ntvw_watch_draw(ViewWork& w);
