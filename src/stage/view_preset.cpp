// The view presets' table and their application to the loaded stage scene.
#include "stage/view_preset.h"

#include <cfloat>

#include "stage/scene_stage.h"

// Does nothing until a stage scene is loaded, and the preset is not remembered, so it must be
// applied again after a load.
void view_preset_apply_to_stage(int index) {
    if (!scnstg_loaded()) return;
    ViewPreset p;
    get_view_preset(index, &p);
    scnstg_set_draw_distances(p.v);
}

void get_view_preset(int index, ViewPreset* out) {
    static bool filled = false;
    static ViewPreset table[3];
    if (!filled) {
        table[0] = {{200.0f, 100.0f, 30.0f, 30.0f, 30.0f}};
        // FLT_MAX puts the first distance beyond any real one.
        table[1] = {{FLT_MAX, 200.0f, 0.0f, 0.0f, 0.0f}};
        table[2] = {{FLT_MAX, 150.0f, 0.0f, 0.0f, 0.0f}};
        filled = true;
    }
    if (index < 0) index = 0;
    if (index > 2) index = 2;
    if (out) *out = table[index];
}
