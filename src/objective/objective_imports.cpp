/*
 * Holds the one mutable table through which the objectives reach the clock, the send queue and the
 * sound layer, filled with working defaults before any start-up code runs. objective_imports()
 * hands out a reference, so replacing an entry changes later calls for all users.
 */
#include "objective/objective_imports.h"

#include "gamenet/net_session.h"
#include "platform/clock.h"
#include "sound/sound.h"

namespace {

void no_eruption_view() {}
// Microseconds become whole milliseconds before the cut to 32 bits: 5,250,900 gives 5250.
int32_t machine_clock_ms() { return int32_t(uint32_t(plat_usec() / 1000u)); }

ObjectiveImports g_imports = {machine_clock_ms,
                              net_queue_form,
                              objective_sound_loop_start,
                              objective_sound_loop_move,
                              objective_sound_loop_stop,
                              objective_sound_play,
                              objective_sound_screen_cue,
                              no_eruption_view};

}  // namespace

void* objective_sound_loop_start(int cue, const Vec3& pos, float range, float level) {
    return snd_se_play_at_held(cue, &pos, range, level, 0.0f);
}

void objective_sound_loop_move(void* handle, const Vec3& pos, float range, float level) {
    snd_handle_set_position(&pos, range, static_cast<SoundRequest*>(handle), level, 0.0f);
}

void objective_sound_loop_stop(void* handle) {
    // A local copy is stopped, then released; the caller's own pointer is not cleared here.
    auto* h = static_cast<SoundRequest*>(handle);
    snd_handle_stop(&h);
    snd_handle_release(&h);
}

void objective_sound_play(int cue, const Vec3& pos) { snd_se_play_at(cue, &pos, 150.0f, 1.0f, 0.0f, false); }

void objective_sound_screen_cue(int cue) { snd_se_request(cue, 1.0f, 2u, 0.0f, 0.0f); }

ObjectiveImports& objective_imports() { return g_imports; }
