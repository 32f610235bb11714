// Numbers, rank plates, tally counters, lines, outlines, fills, letterbox bars and the
// loading spinner: each call builds sprite draw records from a caller's template and
// queues them; nothing is kept between calls.
#pragma once
#include <cstdint>

struct SprDraw;

constexpr uint32_t SPR_WHITE_TEXEL = (2u << 16) | 4710u;

// Digit table: eleven sprite ids for "0".."9" and ":" (a minus sign draws with ":").
int spr_draw_number(const SprDraw* tmpl, int value, const char* format, float advance, const uint32_t digits[11]);
bool spr_draw_rank_icon(const SprDraw* tmpl, int value, bool style_b, bool with_plate);
// The rank class of a value: how many of the thresholds lie below value + 1 (0..7).
int spr_rank_class(int value);

float spr_draw_counter(int style, const SprDraw* tmpl, int count, float x_offset);
void spr_draw_counter_default(const SprDraw* tmpl, int count0, int count1, int count2);
struct SprCounterEntry {
    int32_t style;
    int32_t column;  // 1 unit, 2 five, 3 ten, 4..6 big icons, 0 / 8 the grid's extra units
    float x, y;      // centre
};
constexpr int SPR_COUNTER_ENTRIES = 12;
int spr_counter_layout(SprCounterEntry* entries, int count0, int count1, int count2);

void spr_draw_line(float thickness, uint32_t color, const float from[2], const float to[2], float priority);
void spr_draw_rect(const float corner[2], const float size[2], uint32_t color, float priority);
void spr_draw_fullscreen(uint32_t color, float priority);
void spr_draw_letterbox(float amount);
void spr_draw_spinner(int frame_count, float priority, float x, float y);
