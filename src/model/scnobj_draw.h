// The records a scene-object draw leaves in the frame's draw buffer for the render-thread
// hooks: one per drawn instance and one per material with animated or set values.
#pragma once
#include <cstdint>

#include "model/scnobj.h"

struct OsoDrawRecord {
    uint32_t flags = 0, mode = 0;
    float brightness = 1;
    OsoFade fade;
    uint8_t force_translucent = 0, spare[3] = {};
    float colour[4] = {1, 1, 1, 1};  // the colour animation's current colour
    OsoScroll scroll;
    float tree_center[3] = {0, 0, 0};
    float extra = 0;
    int32_t material_records = 0;
};

struct OsoMaterialDrawRecord {
    uint32_t flags = 0;
    float u[OSO_TEX_SLOTS] = {}, v[OSO_TEX_SLOTS] = {};
    int32_t tex[OSO_TEX_SLOTS][2] = {};  // {file slot's texture id, override id}
    float root[3] = {0, 0, 0};
    float extra[3] = {0, 0, 0};
    float colour[4] = {1, 1, 1, 1};
    int32_t key = 0;
};

// Offset of the last drawn instance's record in the game slot's draw buffer (tests and
// tools); all ones when the buffer was full.
uint32_t oso_last_draw_record();
