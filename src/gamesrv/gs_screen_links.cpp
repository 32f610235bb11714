// The neighbour hooks of the lobby and game-setting screens and their neutral answers.
#include "gamesrv/gs_screen_links.h"

#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"

namespace {
GsScreenLinks g_links{};
}

void gs_screen_set_links(const GsScreenLinks& links) { g_links = links; }
const GsScreenLinks& gs_screen_links() { return g_links; }

namespace gsui {
int popup_open(int style, uint32_t flags, float seconds, float priority, const char* text) {
    return g_links.popup_open ? g_links.popup_open(style, flags, seconds, priority, text) : -1;
}
bool popup_timed_out(int popup) { return popup < 0 || !g_links.popup_timed_out || g_links.popup_timed_out(popup); }
int popup_result(int popup) { return popup >= 0 && g_links.popup_result ? g_links.popup_result(popup) : -1; }
bool popup_closed(int popup) { return popup < 0 || !g_links.popup_closed || g_links.popup_closed(popup); }
void popup_pick_default(int popup) {
    if (popup >= 0 && g_links.popup_pick_default) g_links.popup_pick_default(popup);
}
void popup_close(int& popup) {
    if (popup >= 0 && g_links.popup_close) g_links.popup_close(popup);
    popup = -1;
}
void wipe_start(int kind) {
    if (g_links.wipe_start) g_links.wipe_start(kind);
}
bool wipe_covered() { return !g_links.wipe_covered || g_links.wipe_covered(); }
bool wipe_running() { return g_links.wipe_running && g_links.wipe_running(); }
void cue(uint32_t id) {
    if (g_links.sound_cue) g_links.sound_cue(id, 1.0f, 2);
}
float voice_alone(uint32_t voice) { return g_links.voice_play_alone ? g_links.voice_play_alone(voice) : 0.0f; }
void voice_stop_all() {
    if (g_links.voice_stop_all) g_links.voice_stop_all();
}
void music(int track) {
    if (g_links.music) g_links.music(track);
}
void movie_start(int movie, int layer) {
    if (g_links.movie_start) g_links.movie_start(movie, layer, true);
}
void movie_stop() {
    if (g_links.movie_stop) g_links.movie_stop();
}
void loading_hold() {
    if (g_links.loading_hold) g_links.loading_hold();
}
void loading_release() {
    if (g_links.loading_release) g_links.loading_release();
}
void loading_handover() {
    if (g_links.loading_handover) g_links.loading_handover();
}
uint32_t own_clan() { return g_links.own_clan ? g_links.own_clan() : 0; }
uint32_t input_edges() { return g_links.input_edges ? g_links.input_edges() : 0; }
namespace {
bool named(uint32_t id, AetObj** slot, const char* name) {
    if (name && aet_find_comp_layer(id, name)) return true;
    aet_obj_release(slot);
    return false;
}
}  // namespace

bool setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority) {
    return named(id, slot, name) && aet_obj_setup_comp(id, flags, slot, name, priority);
}
bool setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start, const char* end,
                   float priority) {
    return named(id, slot, name) && aet_obj_setup_segment(id, flags, slot, name, start, end, priority);
}
bool setup_segment_loop(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                        const char* end, const char* queued_start, const char* queued_end, float priority) {
    return named(id, slot, name) &&
           aet_obj_setup_segment_loop(id, flags, slot, name, start, end, queued_start, queued_end, priority);
}

bool wipe_cover(bool& started, int kind) {
    if (!started) {
        started = true;
        wipe_start(kind);
    }
    return wipe_covered();
}
}  // namespace gsui
