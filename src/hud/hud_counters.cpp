// Counter callbacks: a plan per kind, drawn with the digit sprites of its set.
#include "hud/hud_counters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {
HudCounterSpacing g_spacing;

// Clears add_flags too, so a case that needs a draw flag must set it after this call.
void set(HudCounterPlan* p, const char* fmt, int value, uint32_t digits, float advance) {
    std::snprintf(p->format, sizeof p->format, "%s", fmt);
    p->value = value;
    p->digits = digits;
    p->advance = advance;
    p->add_flags = 0;
}

bool draw(HudCounterKind kind, SprDraw* sprite, uintptr_t value) {
    HudCounterPlan plan;
    if (!sprite || !hud_counter_plan(kind, value, &plan)) return false;
    // The plan's flags go into a copy, so they don't build up in the node's own record from one
    // draw to the next.
    SprDraw copy = *sprite;
    copy.flags |= plan.add_flags;
    uint32_t digits[11];
    // The eleven sprite ids run on from plan.digits, so a digit set has to be consecutive in the
    // sprite table.
    for (int i = 0; i < 11; ++i) digits[i] = plan.digits + uint32_t(i);
    spr_draw_number(&copy, plan.value, plan.format, plan.advance, digits);
    return true;
}
}  // namespace

void hud_counters_set_spacing(const HudCounterSpacing& s) { g_spacing = s; }
const HudCounterSpacing& hud_counters_spacing() { return g_spacing; }

bool hud_counter_plan(HudCounterKind kind, uintptr_t value, HudCounterPlan* out) {
    const auto v32 = uint32_t(value);
    switch (kind) {
    case HUD_COUNTER_RESTART:
        set(out, "%d", std::clamp(int32_t(v32), 0, 99), 0x20CB3, g_spacing.number);
        return true;
    // The low 16 bits are the signed number, and anything above them picks the second digit set:
    // 0x1000A draws 10 from 0x2068B, 0xA draws 10 from 0x20680. The advance is the width of the
    // set's first sprite, or 0 if that isn't positive.
    case HUD_COUNTER_EXTENSION: {
        const uint32_t digits = v32 > 0xFFFF ? 0x2068B : 0x20680;
        const int w = spr_get_width(digits);
        set(out, "\x02:%d", int(int16_t(v32 & 0xFFFF)), digits, float(w > 0 ? w : 0));
        return true;
    }
    // The low half is the style and the high half the signed count: 0x00070001 gives "07",
    // 0x00070000 gives 7 padded with spaces to three places. Other styles draw nothing.
    case HUD_COUNTER_HAPPENING: {
        const int style = int(v32 & 0xFFFF);
        if (style != 0 && style != 1) return false;
        set(out, style == 1 ? "%02d" : "%3d", int(int16_t(v32 >> 16)), 0x2060C, -g_spacing.counter);
        out->add_flags = 0x10;
        return true;
    }
    case HUD_COUNTER_PORT_OFF:
        set(out, "\x02%d", std::clamp(int32_t(v32), 0, 999), 0x204D7, g_spacing.small);
        return true;
    case HUD_COUNTER_PORT_ON:
        set(out, "\x02%d", std::clamp(int32_t(v32), 0, 999), 0x204E2, g_spacing.large);
        return true;
    }
    return false;
}

uint32_t hud_happening_icon_sprite(uintptr_t index) {
    static const uint32_t kIcons[5] = {132632, 132630, 132594, 132631, 132592};
    // The index is 1-based. 0 means no icon, and hud_draw_happening_icon then returns false.
    return index >= 1 && index <= 5 ? kIcons[index - 1] : 0;
}

bool hud_draw_restart_count(SprDraw* s, uintptr_t v) { return draw(HUD_COUNTER_RESTART, s, v); }
bool hud_draw_extension_number(SprDraw* s, uintptr_t v) { return draw(HUD_COUNTER_EXTENSION, s, v); }
bool hud_draw_happening_count(SprDraw* s, uintptr_t v) { return draw(HUD_COUNTER_HAPPENING, s, v); }
bool hud_draw_port_off_number(SprDraw* s, uintptr_t v) { return draw(HUD_COUNTER_PORT_OFF, s, v); }
bool hud_draw_port_on_number(SprDraw* s, uintptr_t v) { return draw(HUD_COUNTER_PORT_ON, s, v); }

bool hud_draw_happening_icon(SprDraw* sprite, uintptr_t value) {
    const uint32_t id = hud_happening_icon_sprite(value);
    if (!sprite || !id) return false;
    SprDraw copy = *sprite;
    copy.sprite_id = id;
    // Replaces the node's flags, whereas draw() adds to them.
    copy.flags = 8;
    spr_draw(&copy);
    return true;
}
