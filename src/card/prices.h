// Game-point prices: the price set chosen by the operator (mode 0..2; other
// values read as mode 0), the price of one play kind and the purchase entries.
#pragma once
#include "card/card_services.h"
#include <cstdint>

int gp_price_mode();

// One purchase entry: the credits it costs (the coin setting's cost entry), the game
// points of the chosen price set and the bonus over the one-credit rate.
struct GpCostEntry {
    int credits = 0;
    int game_points = 0;
    int bonus = 0;
};
constexpr int GP_COST_ENTRIES = 8;
// False outside 0..7.
bool gp_cost_entry(int i, GpCostEntry& out);
// Offered: purchases allowed (operator flag bit 3), the coin setting prices the entry
// and it gives game points.
bool gp_cost_open(int i);
// Open and the credits in hand pay for it (or free play).
bool gp_cost_affordable(int i);

struct GpTutorialPrices {
    uint16_t basic = 0;
    uint16_t rules = 0;
};
GpTutorialPrices gp_price_settings();
// 1: unspent game points are not exchanged for materials.
bool gp_exchange_off();
void gp_set_exchange_off(bool on);

struct PriceSet {
    int16_t price[8] = {};
};

// set 0: the operator's current choice (the only set the game asks for); a play
// kind outside 0..7 reads the first price; a negative price reads 0.
