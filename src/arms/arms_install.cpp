// Start-up: the weapon code's imports from the link task and the cut-scene player.
#include "arms/arms_imports.h"
#include "attract/atob.h"
#include "attract/autoscene.h"

void arms_install() {
    ArmsImports& i = arms_imports();
    i.atob_link_add = [](uint32_t target, uint32_t source, int kind, float frames, int arms_id, int value, int w1,
                         int w2) {
        return atob_add(int32_t(target), int32_t(source), kind, frames, arms_id, value, w1, uint8_t(w2));
    };
    i.atob_link_count = [](int kind, uint32_t target, uint32_t source) {
        return int(atob_count(kind, int32_t(target), int32_t(source)));
    };
    i.atob_link_remove = [](uint32_t target, uint32_t source, int kind) {
        return atob_remove(int32_t(target), int32_t(source), kind);
    };
    i.cutscene_playing = autoscene_is_playing;
    i.field_objects_visible = autoscene_objects_visible;
}
