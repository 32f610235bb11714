// The effects' object shading routines: the colour overlay, the eye position in a rotated
// object's frame, the effect materials and the refraction objects. The fade record's
// stepping and shading, the colour pulse and the texture scrolls are the model's
// (model/material_step.h), which the effects' owners call as well.
#pragma once
#include "model/material_step.h"
#include "model/scnobj.h"

// The fade record is the scene object's own (request, style, apply, timer, level, floor,
// output), so a stepped record is handed over as it is.
using EfcFade = OsoFade;
using EfcColorPulse = OsoColourAnim;

// Render thread: the overlay of five floats (a, then RGBA); alpha writes stay off until
// efc_overlay_restore puts the saved colour mask back.
void efc_overlay_apply(const float overlay[5]);
void efc_overlay_restore();
void efc_set_object_eye(const float position[3], float ax, float ay, float az);

// Effect materials: the begin multiplies the colour scale by `rgba` when `keep` (saving
// the old one), forces the -0.25 polygon offset and replaces the material scale by
// efc_material_effect_scale; the end undoes those (the colour scale only when `restore`).
void efc_material_begin(const float rgba[4], bool keep);
void efc_material_end(bool restore);
extern float efc_material_effect_scale;  // 8.0
// Refraction objects: the screen copy, fragment parameters 29 and 30, and the screen-copy
// program (21) for the next object draws; efc_refraction_end goes back to the materials'
// own programs.
void efc_refraction_setup();
void efc_refraction_end();
