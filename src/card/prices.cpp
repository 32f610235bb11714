/*
 * Turns the operator's settings and the coin configuration into game-point prices and purchase
 * entries. The price lookups decode eight little-endian 16-bit prices from a 16-byte set, and the
 * purchase functions build on them in layers: affordable asks open, and open asks for the entry's
 * costs. The exchange switch is the one piece of state kept here; prices are fetched anew at each
 * call.
 */
#include "card/prices.h"

#include <cstdint>

#include "base/bytes.h"
#include "card/opsetting.h"
#include "kulib/credit.h"

namespace {
bool g_exchange_off = false;
constexpr uint32_t kFlagPurchase = 0x8;
}  // namespace

int gp_price_mode() {
    int m = operator_settings().gp_bonus;
    return m >= 0 && m <= 2 ? m : 0;
}

bool gp_cost_entry(int i, GpCostEntry& out) {
    out = GpCostEntry();
    if (i < 0 || i >= GP_COST_ENTRIES) return false;
    uint8_t config[16] = {};
    if (kuCreditGetConfig(config) == 0) out.credits = config[7 + i];
    out.game_points = op_setting_get_price(0, i);
    const int rate = op_setting_get_price(0, 0);
    const int plain = out.credits * rate;
    // With a rate of 100, an entry of 3 credits and 350 points has a bonus of 50; a one-credit
    // entry has none.
    out.bonus = out.credits > 1 && out.game_points > plain ? out.game_points - plain : 0;
    return true;
}

bool gp_cost_open(int i) {
    GpCostEntry e;
    return (op_setting_flags() & kFlagPurchase) && gp_cost_entry(i, e) && e.game_points > 0 && ku_credit_flag(i) != 0;
}

bool gp_cost_affordable(int i) { return gp_cost_open(i) && kuCreditGetCostState(0, i) == 2; }

GpTutorialPrices gp_price_settings() {
    GpTutorialPrices p;
    p.basic = uint16_t(op_setting_get_price(0, 0));
    p.rules = uint16_t(op_setting_get_price(0, 1));
    return p;
}

bool gp_exchange_off() { return g_exchange_off; }
void gp_set_exchange_off(bool on) { g_exchange_off = on; }

int op_setting_get_price(int, int play_kind) {
    uint8_t set[16];
    ::op_setting_get_price_set(set);
    if (play_kind < 0 || play_kind > 7) play_kind = 0;
    int v = int16_t(bytes::get_u16le(set + 2 * play_kind));
    return v > 0 ? v : 0;
}
bool op_setting_get_price_set(PriceSet& out) {
    uint8_t set[16];
    ::op_setting_get_price_set(set);
    for (int i = 0; i < 8; ++i) out.price[i] = int16_t(bytes::get_u16le(set + 2 * i));
    return true;
}
