// Scene sounds (positional cues of stage features that obey the stage's sound switch and go
// silent during cut-scenes) and the area state of a point.
#include "base/mat.h"
#include "core/gameflow.h"
#include "sound/sound.h"
#include "model/fldmap.h"
#include "stage/scene.h"
#include "stage/stage_imports.h"

namespace {
bool cutscene() { return game_cutscene_playing(); }
bool g_object_sounds = false;
}  // namespace

void scn_object_sounds_set(bool on) { g_object_sounds = on; }
bool scn_object_sounds_on() { return g_object_sounds; }

void scn_sound_play_at(int32_t cue, SoundRequest** slot, const Vec3& pos, bool keep, float volume, float max_distance,
                       float min_distance) {
    if (keep) {
        if (!slot || *slot) return;
        if (cutscene() || !scn_object_sounds_on()) volume = 0;
        SoundRequest* h = snd_se_request(cue, 1.0f, 0, 0, 0);
        if (h) snd_handle_hold(h);
        *slot = h;
        if (h) snd_handle_set_position(&pos, max_distance, h, volume, min_distance);
        return;
    }
    if (stage_imports().muted()) return;
    if (scn_object_sounds_on()) snd_se_play_at(cue, &pos, max_distance, volume, min_distance, false);
}

void scn_sound_update_at(SoundRequest* h, float volume, float max_distance, const Vec3& pos, float min_distance) {
    if (!h) return;
    if (stage_imports().muted() || !scn_object_sounds_on()) volume = 0;
    snd_handle_set_position(&pos, max_distance, h, volume, min_distance);
}

int scn_area_state_at(const Vec3& p) {
    int candidate = 0;
    const FldMapLoaded& map = fldmap_loaded(0);
    float px[4];
    if (fldmap_sample(p, map, px)) {
        if (px[0] > 0.99999f) return 2;
        if (px[0] > 0.00001f) candidate = 1;
    }
    // The decoration's ground test (passes when the stage has no decoration).
    return stage_imports().decoration_ground(p, nullptr) ? candidate : 1;
}
