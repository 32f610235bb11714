// The live game-settings block and its kind-7 setter.
#include "core/gamesettings.h"

#include <cmath>

namespace {
GameSettingsBlock g_block;

// The value truncated and kept inside the field's range (a large tuning value does not
// wrap into a negative or small one).
template <class T>
void store(T& field, float value, int32_t highest) {
    double v = std::trunc(double(value));
    if (v > double(highest)) v = double(highest);
    field = T(int32_t(v));
}
}  // namespace

GameSettingsBlock& game_settings_block() { return g_block; }
void game_settings_reset() { g_block = GameSettingsBlock{}; }

bool gen_param_set_game_value(int position, float value) {
    if (!(value >= 0.0f)) return true;  // negative (and NaN) values leave the field alone
    GameSettingsBlock& b = g_block;
    switch (position) {
    case 0: store(b.rule_base, value, INT16_MAX); break;
    case 1: store(b.setting_a, value, INT16_MAX); break;
    case 2: store(b.flow_value, value, INT16_MAX); break;
    case 18: store(b.prize_part_draws, value, UINT8_MAX); break;
    case 19: store(b.prize_paint_draws, value, UINT8_MAX); break;
    case 20: store(b.setting_b, value, INT16_MAX); break;
    case 21: store(b.forced_ends_per_day, value, UINT8_MAX); break;
    case 26: store(b.score_a, value, UINT8_MAX); break;
    case 27: store(b.score_b, value, UINT8_MAX); break;
    case 56: store(b.pdata_value, value, INT16_MAX); break;
    default: break;
    }
    return true;
}
