// Node draw callbacks that put counters and icons into the HUD information panel and the
// status banner: the restart countdown, the time-extension number, the happening icons
// and counters, and the two ND-port numbers. Each copies the node's sprite record, draws
// with the number or sprite drawing of the 2D layer and answers true (false where it
// draws nothing). Main thread only.
#pragma once
#include <cstdint>

struct SprDraw;

enum HudCounterKind {
    HUD_COUNTER_RESTART, HUD_COUNTER_EXTENSION, HUD_COUNTER_HAPPENING, HUD_COUNTER_PORT_OFF, HUD_COUNTER_PORT_ON,
};

// Digit spacing of the arms HUD record: number, counter, small and large.
struct HudCounterSpacing {
    float number = 18.0f, counter = 14.0f, small = 12.0f, large = 20.0f;
};
void hud_counters_set_spacing(const HudCounterSpacing& s);
const HudCounterSpacing& hud_counters_spacing();

// What a counter callback draws: the number drawing's format and value, the first of its
// eleven digit sprites, the advance, and draw flags added to the record.
struct HudCounterPlan {
    char format[16];
    int value;
    uint32_t digits;
    float advance;
    uint32_t add_flags;
};
// False when the value draws nothing.
bool hud_counter_plan(HudCounterKind kind, uintptr_t value, HudCounterPlan* out);
// The happening icon sprite of index 1..5, 0 for others.
uint32_t hud_happening_icon_sprite(uintptr_t index);

bool hud_draw_restart_count(SprDraw* sprite, uintptr_t value);
bool hud_draw_extension_number(SprDraw* sprite, uintptr_t value);
bool hud_draw_happening_icon(SprDraw* sprite, uintptr_t value);
bool hud_draw_happening_count(SprDraw* sprite, uintptr_t value);
bool hud_draw_port_off_number(SprDraw* sprite, uintptr_t value);
bool hud_draw_port_on_number(SprDraw* sprite, uintptr_t value);
