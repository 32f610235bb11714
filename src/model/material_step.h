// Stepping and shading of the material state records scene objects and robot models
// share: the fade record that owners step once a frame and hand to a scene-object instance
// (oso_set_fade), the fragment-program values the object renderer sets from it, the colour
// pulse, the texture scrolls and the draw tint.
#pragma once
#include "model/material_state.h"

struct EfcFadeParams {
    float p10[4], p12[4], p24[4];  // fragment-program environment parameters 10, 12 and 24
    int alpha_style;               // 1: the style also lowers the object's alpha
};

void efc_fade_update(OsoFade* f);  // main thread, once a frame
// The parameters of a fade; false when it sets nothing.
bool efc_fade_params(const OsoFade& f, EfcFadeParams* out);
// Render thread: sets the parameters, selects program 4.
void efc_fade_apply(const OsoFade* f);
// Flash kinds whose value x weight becomes the model's alpha (values above 12 count as 12).
bool efc_flash_kind_translucent(int kind);
void efc_color_pulse_update(OsoColourAnim* p, float weight);

// Texture scrolls of effect materials: two 16-bit phases (0..65535 = 0..1), the first at the
// record's speed per second, the second at one turn per second.
void efc_scroll_step(OsoScroll* s);
void efc_scroll_apply(const OsoScroll& s, int mode);  // modes 2, 10, 11: program parameter 0
void efc_scroll_reset(int mode);

// Render thread, around one object's draw. The tint: a draw value t not within 1e-5 of 1
// tints the next material colours by (t, t, t) until the caller turns the tint off.
void efc_tint_apply(float t);
