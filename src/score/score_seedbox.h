// What the score keeps of a battle for its cut-scenes: the seed-box list of a battle with
// seed boxes (each box's seed kind, the kind it changes into, whether it changes) and the
// ace-battle mode. Both are forgotten when the score task starts a battle. Main thread only.
#pragma once
#include <cstdint>

constexpr int SCORE_SEEDBOX_ENTRIES = 10;  // the boxes any reader shows
constexpr int SCORE_SEEDBOX_COUNT_MAX = 99;

struct ScoreSeedBox {
    int8_t seed_kind = 0, new_kind = 0;
    uint8_t changes = 0;  // non-zero: the box changes into `new_kind`
};
struct ScoreSeedBoxList {
    int32_t count = 0;  // may exceed the entries kept; readers show ten at most
    ScoreSeedBox box[SCORE_SEEDBOX_ENTRIES];
};

// The list; false when the battle has none.
bool score_seedbox_list(ScoreSeedBoxList* out);
// Sets the list (a count below 0 clears it; above the cap is held to it, logged). Only the
// first SCORE_SEEDBOX_ENTRIES boxes are kept.
void score_seedbox_set(const ScoreSeedBox* boxes, int count);
void score_seedbox_clear();

// The ace-battle mode: 0 none, 1 or 2 (any other value set counts as 0, logged).
int score_ace_mode();
void score_set_ace_mode(int mode);
