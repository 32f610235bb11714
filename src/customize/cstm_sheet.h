// The parameter sheet of an item on the sub-monitor and the row records of the windows'
// node tables (conditions, material needs, medal and material rows). The shared window
// drawing fills them; the node callbacks read them.
#pragma once
#include <cstdint>

#include "customize/param_text.h"

struct ParamSheet {
    ParamTextRow rows[8];  // row 0 is the genre row
    const char* description = nullptr;
    float chart[5] = {};
    float weight = 0, extra_weight = 0, capacity = 0;
    int32_t mobility_down = 0;  // percent
    uint32_t has_set_bonus = 0;
    int32_t set_bonus[2] = {-1, -1};
    uint8_t no_categories = 0;
    int32_t categories[4] = {2, 2, 2, 2};  // 2 none, 0 secondary, 1 primary
    int32_t level = 0;
};

// A condition or class row: its text (first, so the record reads as its text), the kind,
// the achieved ratio 0..1, a value, the owned flag, the class and the text colour.
struct CstmInfoRow {
    char text[64] = {};
    int32_t kind = 0;
    float ratio = 0;
    int32_t value = 0;
    uint8_t owned = 0;
    int32_t cls = 0;
    uint32_t colour = 0xFFFFFFFFu;
};

// A medal or material row: name, the count needed, the count held, icon sprite (-1 none)
// and the text colour.
struct CstmCountRow {
    const char* name = nullptr;
    int32_t need = 0;
    int32_t have = 0;
    int32_t icon = -1;
    uint32_t colour = 0xFFFFFFFFu;
};
