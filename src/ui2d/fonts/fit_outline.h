// Glyph outlines and stem hints as the glyph programs of .fit fonts produce them, and the
// two program interpreters ("FWJ1": relative variable-length values; "FWJM": absolute
// bytes with packed curve deltas). Coordinates are 26.6 fixed point: font units x 64 out
// of the interpreters, pixels x 64 after the scaler.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui2d/fonts/fit_array.h"

// Result codes shared by the font modules.
enum : int32_t {
    kFitOk = 0,
    kFitBadData = -1,
    kFitBadMode = -35,
    kFitPastEnd = -39,
    kFitNoMemory = -108,
};

enum GlyphElementKind : int32_t { kElemMove = 0, kElemLine = 1, kElemCubic = 2, kElemQuad = 3 };

// One outline element: kind, then up to three points (x, y): the end point first, then
// the control points (cubic: first and second control; quadratic: the one control).
struct GlyphElement {
    int32_t kind;
    int32_t pt[6];
};

struct GlyphOutline {
    static constexpr int kMaxContours = 72;
    int32_t contours = 0;                        // contours present
    int32_t contour_elements[kMaxContours] = {};  // elements per contour, in element order
    FitArray<GlyphElement> elements{256, 16};
    int32_t total = 0;                           // elements over all contours
    int32_t advance = 0;                         // 26.6
    int32_t units_per_em = 0;
    int32_t error = 0;

    void clear();
};

struct StemHint {
    int32_t pos;    // 26.6 font units
    int32_t width;  // 26.6; -21 x 64 marks a ghost edge
};

struct HintMaskEvent {
    int32_t contour;
    int32_t element;
    uint8_t mask[8];  // bit 7 - (i % 8) of byte i / 8 belongs to stem i
};

struct StemHints {
    static constexpr int kMaxStems = 64;
    static constexpr uint32_t kTag = 0x5354454D;  // "STEM"
    int32_t h_count = 0;  // horizontal stems (edges on the y axis), stored first
    int32_t v_count = 0;
    StemHint stems[kMaxStems] = {};
    FitArray<HintMaskEvent> events{8, 16};
    int32_t class_selector = 0;
    int32_t error = 0;

    void clear();
};

// Run a glyph program into `hints` and `outline` (either may be null: the program is then
// only checked). `stem_widths` are the face's 15 standard widths. For "FWJ1" the program
// starts after the class selector byte. Returns 0 or -1 (bad data) / -108.
int32_t fwj1_run_glyph(const uint8_t* prog, size_t len, StemHints* hints, GlyphOutline* outline,
                       const int32_t stem_widths[15]);
// `y_offset` is units per em minus ascent: "FWJM" y bytes count from the em box bottom.
int32_t fwjm_run_glyph(const uint8_t* prog, size_t len, StemHints* hints, GlyphOutline* outline,
                       const int32_t stem_widths[15], int32_t y_offset);
