// Writers of .fit font images: the nibble stream that glyph programs are made of, an
// encoder from absolute outlines to "FWJ1" programs, and the container writer for both
// kinds. romtool builds the demo fonts with them; tests build their fixtures with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FitNibbleWriter {
public:
    void nibble(int32_t v);
    void byte(int32_t v) { nibble(v >> 4); nibble(v); }
    void s12(int32_t v) { nibble(v >> 8); nibble(v >> 4); nibble(v); }
    // The variable-length value of "FWJ1" programs; false when outside -1024..1023.
    bool var(int32_t v);
    // Pads an odd last nibble with zero.
    std::vector<uint8_t> bytes() const { return data_; }
    size_t nibbles() const { return count_; }

private:
    std::vector<uint8_t> data_;
    size_t count_ = 0;
};

struct FitSourceOp {
    char op;            // 'm' move, 'l' line, 'c' cubic (c1, c2, end), 'k' hint mask
    int32_t v[6];       // absolute font units
    uint8_t mask[8];    // for 'k': bit 7 - (i % 8) of byte i / 8 = stem i
};

struct FitSourceGlyph {
    uint16_t code = 0;
    int32_t class_selector = 0;
    int32_t advance = 0;
    // Pairs (position, width) as the program stores them: a ghost edge of width -21 lies
    // 21 units below its stored position.
    std::vector<int32_t> hstems;
    std::vector<int32_t> vstems;
    std::vector<FitSourceOp> ops;  // each contour starts with 'm'; contours close implicitly
};

// The "FWJ1" program of a glyph (class selector byte first); empty with `error` set when
// a value does not fit the encoding.
std::vector<uint8_t> fit_encode_fwj1(const FitSourceGlyph& g, const int32_t stem_widths[15], std::string* error);

struct FitImageGlyph {
    uint16_t code;
    uint8_t selector;  // "FWJM": stored in the entry (0..15); "FWJ1": ignored
    std::vector<uint8_t> program;
};

struct FitImageSource {
    bool fwjm = false;
    uint32_t encoding = 0;  // 0: 8-bit names
    std::string name;
    std::string text;
    int32_t units_per_em = 1000;
    int32_t ascent = 880;
    int32_t stem_widths[15] = {};
    std::vector<std::pair<int32_t, int32_t>> classes;  // (vertical, horizontal) widths
    std::vector<FitImageGlyph> glyphs;                 // any order; codes unique
};

// The whole file image.
std::vector<uint8_t> fit_write_image(const FitImageSource& src);
