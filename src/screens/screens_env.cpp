// The screens' neighbour record with its defaults.
#include "screens/screens_env.h"

#include "hud/popup.h"
#include "screens/entry/entry_write.h"
#include "screens/screens_imports.h"
#include "hud/wipe.h"
#include "sound/movie_task.h"
#include "sound/snd_state.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"
#include "base/util.h"
#include "base/version.h"

namespace {

ScreensEnv make_defaults() {
    ScreensEnv e;
    e.se = [](int32_t cue) { snd_se_request(cue, 1.0f, 2, 0, 0); };
    e.voice_exclusive = [](int32_t voice) { return snd_play_voice_exclusive(voice); };
    e.voice_length = [](int32_t voice) { return adx_get_voice_length(voice); };
    e.voices_stop = [] { adx_stop_voices(); };
    e.bgm_play = [](int32_t track) { snd_bgm_play(track); };
    e.bgm_stop = [] {
        SoundState& s = snd_state();
        if (s.music_slot != -1) {
            snd_stream_stop(s.music_slot);
            s.music_slot = -1;
        }
    };
    e.wipe_start = [](int kind) { wipe_start(kind); };
    e.wipe_running = [] { return wipe_is_active(); };
    e.wipe_covered = [] { return wipe_is_covered(); };
    e.popup_busy = [] { return popup_is_busy(); };
    e.save_slot_copy = [](PlayerSaveRecord&) { return false; };
    e.save_slot_reinit = [] {};
    e.server_message = [](std::string& text) {
        text.clear();
        return 0;
    };
    e.game_version = [] { return uint32_t(version_to_int(version_game_text())); };
    e.items_since = entry_items_since;
    e.region_pressed = [](const TouchRegion* r) { return r && (r->state & TOUCH_PRESSED); };
    return e;
}

ScreensEnv& env_ref() {
    static ScreensEnv e = make_defaults();
    return e;
}

}  // namespace

ScreensEnv& screens_env() { return env_ref(); }
void screens_env_reset() { env_ref() = make_defaults(); }

void scr_se(int32_t cue) {
    if (env_ref().se) env_ref().se(cue);
}

void scr_touch_menu_input(bool) {}

bool scr_voice_muted() { return (snd_state().flags & (0x1u | SND_ST_BLOCKED)) != 0; }

bool scr_region_pressed(const TouchRegion* region) {
    const ScreensEnv& e = env_ref();
    return e.region_pressed ? e.region_pressed(region) : false;
}

void scr_movie_start() {
    movie_task_create();
    movie_play(6, true, true);
    movie_set_layer(7.0f);
}

void scr_movie_stop() {
    movie_stop();
    movie_task_end();
}

uint32_t scr_now_usec() { return screens_imports().now_usec(); }
std::tm scr_local_time() { return screens_imports().local_time(); }
