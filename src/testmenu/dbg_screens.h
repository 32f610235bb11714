// The debug test screens' pieces that tests drive directly.
#pragma once
#include <cstdint>
#include <string>

struct PadState;

// The free transform of the picture test screens (pointers into the screen's work).
struct DbgTransform {
    float* trans;
    float* centre;
    float* scale;
    float* rot;
};
// Translation to the screen centre, pivot (110, 150), scales 1, rotation 0.
void dbg_transform_reset(DbgTransform& t);
// One frame's transform buttons. whole_degrees: the rotation runs 0..359 degrees (past 359
// back to 0, below 0 to 359) instead of wrapping by a full turn.
void dbg_transform_step(DbgTransform& t, const PadState& pad, bool whole_degrees);
// The test screens' background colours 0..6 (grey, white, black, red, green, blue, yellow)
// and the grey they leave behind.
void dbg_set_background(int index);
void dbg_reset_background();

constexpr int FONT_TEST_ROWS = 18;
struct FontTestWork {
    std::string* text = nullptr;
    int32_t font_count = 0;
    int32_t row = 0;
    int32_t font = 10;
    int32_t width = 0, height = 0;
    float gap_x = 0, gap_y = 0;
    uint8_t border = 0;
    int32_t border_width = 1;
    uint32_t border_colour = 0xFF000000u;
    uint8_t border_extra = 0;
    uint8_t origin_mode = 0;
    int32_t align = 0;
    int32_t slant = 0;
    uint8_t help = 0;
};
// One frame of the font test's buttons.
void fnt_test_step(FontTestWork& w, const PadState& pad);
// The key "String" of "fnttest.conf" in the debug folder into `text`; false (text kept)
// when the file or the key is missing.
bool fnt_test_load_conf(std::string& text);

// The emblem test: two layers ("BASE", "MAIN") picked from the emblem definitions, their
// colours, and the emblem's transform on screen.
struct EmblemInst;
constexpr int EMB_TEST_DEFS = 1194;
constexpr int EMB_TEST_TABLE_MAX = 64;
struct EmblemTestLayer {
    int16_t list[EMB_TEST_DEFS];  // candidate definition numbers
    int32_t index;                // -1: no part
    int32_t count;
    char name[48];
    uint16_t part;  // 0xFFFF: none
    uint8_t colour;
    int32_t table_size;
    uint32_t colours[EMB_TEST_TABLE_MAX];
    uint8_t values[EMB_TEST_TABLE_MAX];  // the companion colour held at each index
};
struct EmblemTestWork {
    float centre[2], trans[2], scale[2], rot;
    uint32_t edge_flags;  // 0x10000000: edge line
    EmblemInst* emblem;
    int32_t layer, component;
    EmblemTestLayer layers[2];
    int32_t bg, page;
    uint8_t table_mode, value_mode;
};
// Lists and transform of a fresh screen (no sprite bank, no emblem yet).
void emb_test_setup(EmblemTestWork& w);
// One frame's buttons; true when the emblem must be rebuilt.
bool emb_test_step(EmblemTestWork& w, const PadState& pad);
// Resolves both layers, makes a new emblem instance and keeps the two packed words.
void emb_test_build(EmblemTestWork& w);
// The two words kept for the run ({part id, colour index << 16, colour value << 24} per
// layer) and the debug-display switch that restores them on the next open.
uint32_t emb_test_memory(int layer);
bool emb_test_debug_display();
