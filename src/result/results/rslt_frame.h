// The results frame (header, operator, player plate, ribbons, next button), the footer
// (class-band counters, details window, rematch timer plate, time-up notice), the button
// protocol every results button follows, and the node callbacks the pages share.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "result/results/rslt_work.h"

struct PlayerStats;
struct SprDraw;

constexpr uint32_t RSLT_LAYOUT_CMN = 0x120001;   // layout bank 18, scene 1
constexpr uint32_t RSLT_LAYOUT_FOOTER = 0x12000B;
constexpr float RSLT_BUTTON_PRIORITY = 21.0f;

void rslt_frame_setup(RsltWork* w);
void rslt_frame_update(RsltWork* w);
void rslt_frame_release(RsltWork* w);
void rslt_frame_draw(RsltWork* w);

// Buttons: set-up does not touch the state.
void rslt_button_setup(uint8_t decide, RsltButton* b, const char* face, const char* black, const char* region);
void rslt_button_update(RsltButton* b, RsltWork* w);
void rslt_button_draw(RsltButton* b);
void rslt_button_retire(RsltButton* b, bool lock_running);
void rslt_button_release(RsltButton* b);
void rslt_frame_retire_next(RsltFrame* f, bool lock_running);
// A page restarts a button: state 0 with both step counters set.
void rslt_button_restart(RsltButton* b, int step);

void rslt_balloon_show(RsltFrame* f, int text_index);
void rslt_plate_setup(RsltFrame* f);

void rslt_myrank_setup(RsltWork* w);
void rslt_myrank_update(RsltWork* w);
void rslt_myrank_draw(RsltWork* w);
void rslt_myrank_close(RsltMyRank* m);
void rslt_myrank_release(RsltWork* w);

// The player's difficulty band 0..2 from the five grade bytes of a stats block.
int rslt_grade_band(const PlayerStats& stats);
// Class band of a class index (0..45 by groups of five; 6 counts as band 0).
int rslt_class_band(int cls);
// The footer's band limit (the general parameters' 16-bit value at 6; 50000 unset).
int rslt_band_limit();
// Whole seconds to the next-battle deadline; -1 when none is set or it has passed.
int rslt_rematch_seconds();

// Shared node callbacks.
bool rslt_cb_title_sprite(SprDraw* s, uintptr_t);
bool rslt_cb_sprite(SprDraw* s, uintptr_t sprite);
bool rslt_cb_balloon_text(SprDraw* s, uintptr_t index);
bool rslt_cb_text(SprDraw* s, uintptr_t text);
bool rslt_cb_avatar(SprDraw* s, uintptr_t player);
bool rslt_cb_level(SprDraw* s, uintptr_t level);
bool rslt_cb_number(SprDraw* s, uintptr_t value);
bool rslt_cb_class_icon(SprDraw* s, uintptr_t cls);
bool rslt_cb_difficulty(SprDraw* s, uintptr_t band);
bool rslt_cb_band_icon(SprDraw* s, uintptr_t band);
bool rslt_cb_band_count(SprDraw* s, uintptr_t count);
bool rslt_cb_rematch_seconds(SprDraw* s, uintptr_t seconds);
bool rslt_cb_nothing(SprDraw* s, uintptr_t);
void rslt_draw_sprite_shifted(const SprDraw* node, uint32_t sprite, float x);
// The same on whole pixels (a figure's glyph or a word between two pixels comes out blurred).
void rslt_draw_sprite_on_pixels(const SprDraw* node, uint32_t sprite, float x);
// The sprite centred on the node's own sprite box.
void rslt_draw_sprite_centred(const SprDraw* node, uint32_t sprite);
bool rslt_cb_sprite_scaled(SprDraw* s, uintptr_t sprite);  // -1 none
bool rslt_cb_token_icon(SprDraw* s, uintptr_t index);      // 0..4 (held)
bool rslt_cb_number_text(SprDraw* s, uintptr_t frame);     // the frame's plate number
bool rslt_cb_alias_text(SprDraw* s, uintptr_t frame);      // the frame's alias in its colour
// The alias text in its colour word; control bytes of the alias are dropped. The length written.
int rslt_alias_markup(uint32_t colour, const char* alias, size_t alias_size, char* out, size_t size);
// Digits of the results' number nodes (the seconds digits of sprite bank 64); "--" draws two
// minus glyphs.
int rslt_draw_digits(const SprDraw* node, int value, const char* format);

// The player plate's ribbons: this cabinet's player's three ribbon counts (0..999) and the
// marks they lay out (composition of layout 0x20088 and offset), at most 12.
struct RsltRibbonMark {
    const char* comp;
    float x, y;
};
void rslt_own_ribbon_counts(int out[3]);
int rslt_ribbon_marks(const int counts[3], RsltRibbonMark out[RSLT_RIBBON_SLOTS]);
bool rslt_cb_ribbon_counts(SprDraw* s, uintptr_t);
// The emblem held in an emblem holder (EmblemInst**); nothing when it is empty.
bool emblem_node_draw(SprDraw* s, uintptr_t holder);

// Values of the panels.
int token_bonus_of_kind(int kind);
float coop_difficulty_gauge(float value, int* tier);
