// Text at a sprite's place: the template's position, scale, colour and priority handed
// to the text printer.
#include <cmath>

#include "ui2d/txt.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"

namespace {
struct Place {
    float x, y, sx, sy;
};
// A matrix gives its translation as the position and the lengths of its first two axis vectors as
// the scale, so rotation and mirroring are lost: an x axis of (0, 2, 0) reads as scale 2.
Place place_of(const SprDraw& t) {
    if (t.flags & SPR_USE_MATRIX) {
        const float* m = t.matrix;
        return {m[12], m[13], std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6])};
    }
    return {t.pos[0], t.pos[1], t.scale[0], t.scale[1]};
}
// The RGB bits stay and the two alphas multiply: 128 and 128 over 255 give 64. A divisor of 510
// halves the result, so two full alphas give 127.
uint32_t scale_alpha(uint32_t color, uint32_t tmpl_alpha, uint32_t div) {
    return (color & 0xFFFFFFu) | ((color >> 24) * tmpl_alpha / div) << 24;
}
}  // namespace

bool spr_draw_text(int font, const char* text, const SprDraw* t, float char_size, uint32_t color, uint32_t flags,
                   uint32_t shadow_color) {
    if (!t || !text) return false;
    const Place p = place_of(*t);
    if (font != -1) txt_reset(font);
    txt_set_size(char_size, char_size);
    txt_set_scale(p.sx, p.sy);
    const uint32_t ta = t->color >> 24;
    // A shadow colour of 0 leaves the printer's shadow setting as it is.
    if (shadow_color) txt_set_shadow(1.f, scale_alpha(shadow_color, ta, 510));
    float x = p.x, y = p.y;
    const float w = float(spr_get_width(t->sprite_id)) * p.sx, h = float(spr_get_height(t->sprite_id)) * p.sy;
    // The anchor moves to the middle or the far edge of the sprite's scaled box: x 100, width 64
    // and scale 2 give 164 centred and 228 at the right. Bits 0x1 and 0x8 win over 0x2 and 0x10.
    if (flags & 0x1) x += w / 2;
    else if (flags & 0x2) x += w;
    if (flags & 0x8) y += h / 2;
    else if (flags & 0x10) y += h;
    txt_locate(x, y);
    txt_set_flags(flags);
    txt_push_color(scale_alpha(color, ta, 255));
    txt_push_priority(t->priority);
    txt_printf("%s", text);
    txt_pop_priority();
    txt_pop_color();
    txt_set_flags(0);
    return true;
}

bool spr_draw_node_text(const AetNodeParams* params, const char* text, const SprDraw* placement) {
    if (!params || !text || !placement) return false;
    txt_reset(params->font);
    txt_set_spacing(params->spacing_x, params->spacing_y);
    txt_set_style(params->style);
    // Font -1: the font chosen above stays, so the spacing and style are not reset again.
    return spr_draw_text(-1, text, placement, params->size, params->color, params->align, params->shadow);
}

// Colour and priority are set here, not pushed, so nothing in this function restores the earlier
// values.
bool spr_text_from_record(const SprDraw* t) {
    if (!t) return false;
    const Place p = place_of(*t);
    txt_locate(p.x, p.y);
    txt_set_scale(p.sx, p.sy);
    txt_set_color(t->color);
    txt_set_priority(t->priority);
    return true;
}
