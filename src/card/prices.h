// Game-point prices: the price set chosen by the operator (mode 0..2; other
// values read as mode 0) and the price of one play kind.
#pragma once

int gp_price_mode();
// set 0: the operator's current choice (the only set the game asks for); a play
// kind outside 0..7 reads the first price; a negative price reads 0.
namespace cardimpl {
int op_setting_get_price(int set, int play_kind);
}  // namespace cardimpl
