// The view presets: the stage scene's five draw distances for the battle view (0), the
// caption scenes (1) and a camera view mode that looks over the whole field (2). The cut-scenes,
// the sortie screen's field view and the camera's view modes set them. Main thread only.
#pragma once

struct ViewPreset {
    float v[5];
};
// Presets 0 (battle view), 1 (caption scenes), 2 (a camera view mode); index clamped.
void get_view_preset(int index, ViewPreset* out);
// The loaded stage scene's draw distances from view preset `index` (0 near, 2 far).
void view_preset_apply_to_stage(int index);
