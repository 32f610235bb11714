// Parameter texts of a weapon's sheet: 59 callbacks by parameter kind, each filling one
// row (label, value text, the number two weapons are compared by, and which way is
// better) from the arms record, with the graded scales and the per-weapon level lists.
#pragma once
#include <cstdint>

struct ParamTextRow {
    char label[64] = {};
    char text[128] = {};
    uint8_t kind = 0;
    uint8_t column = 0;
    float value = 0.0f;
    int32_t mark = 0;
    int32_t compare = 0;  // 0: larger is better, 1: smaller is better
};

constexpr int PARAM_TEXT_KINDS = 59;
using ParamTextFn = bool (*)(ParamTextRow* row, int arms_id);
extern const ParamTextFn param_text_table[PARAM_TEXT_KINDS];

// Kind 0..58 through the table; false for another kind or a null row.
bool param_text_fill(ParamTextRow* row, int kind, int arms_id);
// Kind 4's form with the magazine factor of a set-up.
bool param_text_magazine_left(ParamTextRow* row, int arms_id, float factor);

// The grade texts (29 entries) and the grading of a number on a threshold list.
const char* param_grade_text(int index);
int param_grade(float x, const float* thresholds, int n, bool descending);

// The process-wide weapon factor the burst-accuracy rating reads (0.2 at start).
float param_text_shared_factor();
void param_text_set_shared_factor(float k);
// (spare + 1) x rounds x round(factor x 1000) / 1000, in integers.
int cstm_arms_ammo_scaled(int arms_id, float factor);
