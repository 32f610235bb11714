// The fade controller and the object shading routines: a fade record that owners step
// once a frame and hand to a scene-object instance (oso_set_fade), the fragment-program
// values the object renderer sets from it, the colour pulse, the colour overlay and the
// eye position in a rotated object's frame.
#pragma once
#include "model/scnobj.h"

// The fade record is the scene object's own (request, style, apply, timer, level, floor,
// output), so a stepped record is handed over as it is.
using EfcFade = OsoFade;
using EfcColorPulse = OsoColourAnim;

struct EfcFadeParams {
    float p10[4], p12[4], p24[4];  // fragment-program environment parameters 10, 12 and 24
    int alpha_style;               // 1: the style also lowers the object's alpha
};

void efc_fade_update(EfcFade* f);  // main thread, once a frame
// The parameters of a fade; false when it sets nothing.
bool efc_fade_params(const EfcFade& f, EfcFadeParams* out);
void efc_fade_apply(const EfcFade* f);
// Flash kinds whose value x weight becomes the model's alpha (values above 12 count as 12).
bool efc_flash_kind_translucent(int kind);  // render thread: sets the parameters, selects program 4
void efc_color_pulse_update(EfcColorPulse* p, float weight);
// Render thread: the overlay of five floats (a, then RGBA); alpha writes stay off until
// efc_overlay_restore puts the saved colour mask back.
void efc_overlay_apply(const float overlay[5]);
void efc_overlay_restore();
void efc_set_object_eye(const float position[3], float ax, float ay, float az);

// Texture scrolls of effect materials: two 16-bit phases (0..65535 = 0..1), the first at the
// record's speed per second, the second at one turn per second.
void efc_scroll_step(OsoScroll* s);
void efc_scroll_apply(const OsoScroll& s, int mode);  // modes 2, 10, 11: program parameter 0
void efc_scroll_reset(int mode);

// Render thread, around one object's draw. The tint: a draw value t not within 1e-5 of 1
// tints the next material colours by (t, t, t) until the caller turns the tint off.
void efc_tint_apply(float t);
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
