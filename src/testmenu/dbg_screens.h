// The debug test screens' pieces that tests drive directly.
#pragma once
#include <cstdint>
#include <string>

struct PadState;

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
