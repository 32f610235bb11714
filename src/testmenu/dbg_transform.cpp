// The free transform the picture test screens share: translation (L1 + right stick),
// pivot and rotation (R1), both scales (R1 + R2, or the right stick alone), resets on the
// thumb buttons; and the screens' seven background colours.
#include <cstring>

#include "input/pad_state.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "testmenu/dbg_screens.h"

namespace {
// Applies pad buttons to a transform held elsewhere, reached through the pointers in DbgTransform,
// and writes the background colours into the display's clear colour. Each call of the step picks
// one mode from the held shoulder buttons, so the same stick directions move, scale or rotate
// depending on the mode. Rotation is kept in radians and wrapped after each one-degree step.
enum : uint32_t {
    kU = 0x20, kD = 0x10, kL = 0x80, kR = 0x40, kU2 = 1u << 25, kD2 = 1u << 24, kL2s = 1u << 27, kR2s = 1u << 26,
    kR2 = 0x2000, kL1 = 0x4000, kR1 = 0x8000, kThumbL = 0x10000, kThumbR = 0x20000,
};
constexpr float kDeg = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kDeg359 = 6.2657323f;
const uint32_t kBackgrounds[7] = {0x7F7F7F, 0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
}  // namespace

void dbg_transform_reset(DbgTransform& t) {
    t.trans[0] = screen_width() * 0.5f;
    t.trans[1] = screen_height() * 0.5f;
    t.centre[0] = 110.f;
    t.centre[1] = 150.f;
    t.scale[0] = t.scale[1] = 1.f;
    *t.rot = 0.f;
}

void dbg_transform_step(DbgTransform& t, const PadState& pad, bool whole_degrees) {
    const auto rep = [&](uint32_t b) { return (pad.repeat & b) != 0; };
    const auto pressed = [&](uint32_t b) { return (pad.pressed & b) != 0; };
    const auto held = [&](uint32_t b) { return (pad.held & b) != 0; };
    float& rot = *t.rot;
    // Must be tested before R1 alone, which would otherwise catch this combination and move the
    // pivot.
    if (held(kR1) && held(kR2)) {
        if (rep(kR2s)) t.scale[0] += 0.01f;
        if (rep(kL2s)) t.scale[0] -= 0.01f;
        if (rep(kU2)) t.scale[1] += 0.01f;
        if (rep(kD2)) t.scale[1] -= 0.01f;
    } else if (held(kR1)) {
        if (rep(kR)) t.centre[0] += 1;
        if (rep(kL)) t.centre[0] -= 1;
        if (rep(kU)) t.centre[1] -= 1;
        if (rep(kD)) t.centre[1] += 1;
        if (pressed(kThumbL)) t.centre[0] = 110.f, t.centre[1] = 150.f;
        if (rep(kU2)) rot += kDeg;
        if (rep(kD2)) rot -= kDeg;
        // The upper limit sits half a degree past 359, so rounding gathered over many steps cannot
        // send 359 to 0 too early.
        if (whole_degrees) {
            // Stepping past 359 degrees comes back to 0, below 0 goes to 359.
            if (rot > kDeg359 + 0.5f * kDeg) rot = 0.f;
            if (rot < 0.f) rot = kDeg359;
        } else {
            // Here the excess is kept: a step past the full turn subtracts 2 pi rather than
            // starting again from exactly 0.
            if (rot >= kTwoPi) rot -= kTwoPi;
            if (rot < 0) rot += kTwoPi;
        }
        if (pressed(kThumbR)) rot = 0;
    } else if (held(kL1)) {
        if (rep(kR2s)) t.trans[0] += 1;
        if (rep(kL2s)) t.trans[0] -= 1;
        if (rep(kU2)) t.trans[1] -= 1;
        if (rep(kD2)) t.trans[1] += 1;
    } else {
        // Without a shoulder button both axes change by the same amount, so equal scales stay
        // equal.
        if (rep(kU2)) t.scale[0] += 0.01f, t.scale[1] += 0.01f;
        if (rep(kD2)) t.scale[0] -= 0.01f, t.scale[1] -= 0.01f;
        if (pressed(kThumbL)) dbg_transform_reset(t);
        if (pressed(kThumbR)) t.scale[0] = t.scale[1] = 1.f;
    }
}

void dbg_set_background(int index) {
    // The double remainder brings any index into 0..6, negative ones included: -1 gives -1 + 7 =
    // 6, yellow.
    const uint32_t c = kBackgrounds[((index % 7) + 7) % 7];
    game_display.clear_color[0] = float((c >> 16) & 0xFF) / 255.f;
    game_display.clear_color[1] = float((c >> 8) & 0xFF) / 255.f;
    game_display.clear_color[2] = float(c & 0xFF) / 255.f;
    // The table entries have no top byte, so the alpha written is 0.
    game_display.clear_color[3] = float(c >> 24) / 255.f;
}

// Writes the same value as background 0, since 0x7F is 127.
void dbg_reset_background() {
    const float grey[4] = {127.f / 255.f, 127.f / 255.f, 127.f / 255.f, 0.f};
    std::memcpy(game_display.clear_color, grey, sizeof grey);
}
