// What the lobby and the client game setting need of neighbours that draw, sound or
// hold the player's profile: one record of hooks, every one nullable. Without a hook
// the neutral answer named beside it is taken, so the screens run to their end.
#pragma once
#include <cstdint>

struct AetObj;
class NetForm_EnterLobbyExt;
class NetForm_StageInfo;

struct GsScreenLinks {
    // Notice windows. open answers a handle (>= 0) or -1 (null: -1, no window).
    int (*popup_open)(int style, uint32_t flags, float seconds, float priority, const char* text);
    bool (*popup_timed_out)(int popup);     // null / no window: true
    int (*popup_result)(int popup);         // null: -1
    bool (*popup_closed)(int popup);        // null: true
    void (*popup_pick_default)(int popup);
    void (*popup_close)(int popup);         // marks it for closing and forgets it
    // Screen wipe of a kind; covered answers true once the screen is covered (null: true).
    void (*wipe_start)(int kind);
    bool (*wipe_covered)();
    bool (*wipe_running)();                 // null: false
    // Sound: cues, voice lines (played alone; the answer is the length in frames, null: 0),
    // music tracks and the background movie on a layer.
    void (*sound_cue)(uint32_t cue, float volume, int flag);
    float (*voice_play_alone)(uint32_t voice);
    void (*voice_stop_all)();
    void (*music)(int track);
    void (*movie_start)(int movie, int layer, bool loop);
    void (*movie_stop)();
    // The loading screen task "GSLD": held while a screen shows, released, handed over.
    void (*loading_hold)();
    void (*loading_release)();
    void (*loading_handover)();
    // This cabinet's player profile for the lobby entry (name, clan, avatar, nickname,
    // ranks, level, ribbons, card id, difficulty). Null: the player data's name only.
    void (*own_profile)(NetForm_EnterLobbyExt& form);
    uint32_t (*own_clan)();                 // null: 0
    int (*aptitude_sum)();                  // the five aptitude values summed (null: 0)
    // Input edge bits of this frame (null: none).
    uint32_t (*input_edges)();
    // Stage objectives: the control-point state of the current stage is cleared, and a
    // stage-information form is filled (null: nothing to clear; the form stays default).
    void (*clear_stage_objectives)();
    bool (*fill_stage_info)(int stage, NetForm_StageInfo& form);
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
uint32_t input_edges();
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
