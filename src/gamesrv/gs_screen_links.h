// What the lobby and the client game setting need of the front end above them: the notice
// windows and the loading screen, one record of hooks, every one
// nullable (without a hook the neutral answer named beside it is taken, so the screens run
// to their end). Wipes, sound, movie, input and the player's profile are plain calls to
// their owners behind the wrappers below; the stage information is the objectives'.
#pragma once
#include <cstdint>

struct AetObj;
class NetForm_EnterLobbyExt;

struct GsScreenLinks {
    // Notice windows. open answers a handle (>= 0) or -1 (null: -1, no window).
    int (*popup_open)(int style, uint32_t flags, float seconds, float priority, const char* text);
    bool (*popup_timed_out)(int popup);     // null / no window: true
    int (*popup_result)(int popup);         // null: -1
    bool (*popup_closed)(int popup);        // null: true
    void (*popup_pick_default)(int popup);
    void (*popup_close)(int popup);         // marks it for closing and forgets it
    // The loading screen task "GSLD": held while a screen shows, released, handed over.
    void (*loading_hold)();
    void (*loading_release)();
    void (*loading_handover)();
};

void gs_screen_set_links(const GsScreenLinks& links);
const GsScreenLinks& gs_screen_links();

// Neutral wrappers over the hooks above.
namespace gsui {
int popup_open(int style, uint32_t flags, float seconds, float priority, const char* text);
bool popup_timed_out(int popup);
int popup_result(int popup);
bool popup_closed(int popup);
void popup_pick_default(int popup);
void popup_close(int& popup);  // also sets popup to -1
void wipe_start(int kind);
bool wipe_covered();
bool wipe_running();
void cue(uint32_t id);  // volume 1.0, flag word 2
float voice_alone(uint32_t voice);
void voice_stop_all();
void music(int track);
void movie_start(int movie, int layer);
void movie_stop();
void loading_hold();
void loading_release();
void loading_handover();
uint32_t own_clan();
// The map vote's keys of this frame: edges 0x20 (previous) and 0x10 (next) of the system
// panel, and its decide trigger 0x100.
uint32_t input_edges();
// This cabinet's lobby entry from the current player's data (name, avatar, nickname ids,
// ranks, card id, place id, difficulty).
void own_profile(NetForm_EnterLobbyExt& form);
// Layout objects of one named composition. A name the layout does not hold releases the
// slot and answers false (the plain set-up would draw the whole scene instead).
bool setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority);
bool setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                   const char* end, float priority);
bool setup_segment_loop(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                        const char* end, const char* queued_start, const char* queued_end, float priority);
// Wipe of kind 0 started once and polled: true once the screen is covered.
bool wipe_cover(bool& started, int kind = 0);
}  // namespace gsui
