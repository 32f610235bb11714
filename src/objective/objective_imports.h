// The objectives' imports (whether a cut-scene hides the field objects, or plays, which the
// points' sounds and the core hits' reactions wait for, is the core's
// `game_cutscene_objects_visible` and `game_cutscene_playing`): the clock the timers run on, kept as an entry because tests set the
// time, the network's send queue, kept as an entry because tests read what is sent, and the
// sound layer's cues, kept as entries because tests hear what plays.
// Defaults: no eruption view, the machine's monotonic
// clock, the network's queue and the sound layer. Start-up installs the real ones (objective_install): the battle's
// network clock, which every cabinet shares. Tests replace `clock_ms`, `queue_form` and the
// cues (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

struct ObjectiveImports {
    int32_t (*clock_ms)();
    void (*queue_form)(AbstractNetForm& form, int player_id);  // nothing without a network task
    // A held loop at a position (null handle: none), its move, its stop; a one-shot at a
    // position; a screen cue without position (the capture beep and flash).
    void* (*loop_start)(int cue, const Vec3& pos, float range, float level);
    void (*loop_move)(void* handle, const Vec3& pos, float range, float level);
    void (*loop_stop)(void* handle);
    void (*play_cue)(int cue, const Vec3& pos);
    void (*screen_cue)(int cue);
    // While an eruption runs: asks the cut-scene parts task for its eruption view (it keeps
    // the request unless its guard holds it).
    void (*eruption_view)();
};

ObjectiveImports& objective_imports();
// The sound layer's requests the cue entries start with.
void* objective_sound_loop_start(int cue, const Vec3& pos, float range, float level);
void objective_sound_loop_move(void* handle, const Vec3& pos, float range, float level);
void objective_sound_loop_stop(void* handle);
void objective_sound_play(int cue, const Vec3& pos);
void objective_sound_screen_cue(int cue);
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void objective_install();
void objective_imports_check(ImportsRows& rows);
