// Scene sounds (positional cues of stage features that obey the stage's sound switch and go
// silent during cut-scenes) and the area state of a point.
#include "base/mat.h"
#include "sound/sound.h"
#include "stage/fldmap.h"
#include "stage/scene.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj_internal.h"

namespace {
bool cutscene() { return stage_imports().cutscene_playing(); }
}  // namespace

void scn_sound_play_at(int32_t cue, SoundRequest** slot, const Vec3& pos, bool keep, float volume, float max_distance,
                       float min_distance) {
    if (keep) {
        if (!slot || *slot) return;
        if (cutscene() || !stgobj_sounds_on()) volume = 0;
        SoundRequest* h = snd_se_request(cue, 1.0f, 0, 0, 0);
        if (h) snd_handle_hold(h);
        *slot = h;
        if (h) snd_handle_set_position(&pos, max_distance, h, volume, min_distance);
        return;
    }
    if (stgobj_muted()) return;
    if (stgobj_sounds_on()) snd_se_play_at(cue, &pos, max_distance, volume, min_distance, false);
}

void scn_sound_update_at(SoundRequest* h, float volume, float max_distance, const Vec3& pos, float min_distance) {
    if (!h) return;
    if (stgobj_muted() || !stgobj_sounds_on()) volume = 0;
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
    return stgobj_decoration_ground(p, nullptr) ? candidate : 1;
}
