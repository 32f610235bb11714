// Play credit and the coin bonus: whether a play kind (0..4) may start (the coin
// accounting's cost state, the operator's prices and the closing-time notice) and the
// per-coin bonus pattern of the operator's coin setting. Main thread only.
#pragma once
#include <cstdint>

// The closing-time choice: three play kinds per display setting and a value per kind.
struct ClosingChoiceTables {
    int kinds[3][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 4}};
    int value[5] = {1, 2, 3, 4, 5};
};
void credit_set_choice_tables(const ClosingChoiceTables& t);

bool play_closing_allows(int play_kind);
int credit_cost_state(int play_kind, int slot);
bool credit_can_start(int play_kind, int slot);
int credit_kind_enough(int play_kind);
bool credit_kind_flag(int play_kind);
int closing_best_value();
void coin_bonus_pattern(uint8_t* out, int setting, int length);
bool coin_bonus_apply();
