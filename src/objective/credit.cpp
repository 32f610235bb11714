// Play credit and the coin-bonus pattern.
#include "objective/credit.h"

#include <cstring>

#include "card/card_services.h"
#include "card/closing.h"
#include "card/opsetting.h"
#include "card/prices.h"
#include "core/gameflow.h"
#include "hud/closing_notice.h"
#include "kulib/credit.h"

namespace {

// Decides whether a play may start and builds the coin-bonus table for the credit library.
// Starting needs two independent answers: the closing-time rule, which weighs prices against what
// remains, and the library's cost state. The choice tables must be set before closing_best_value
// can give a useful result.
ClosingChoiceTables g_tables;

int closing_remaining() { return closing_time_display(); }

// Bit 4 of the operator's option word: the prices come from the chosen price set.
bool price_set_selected() { return (op_setting_flags() & 0x10u) != 0; }

// The closing notice's display setting picks the choice row: row 0 until the notice offers
// a setting of its own.
int display_setting() { return 0; }

int price_of(int kind) {
    PriceSet set;
    // The set is read only after the getter has succeeded; in all other cases the plain price is
    // used.
    if (price_set_selected() && op_setting_get_price_set(set) && kind >= 0 && kind < 8)
        return set.price[kind];
    return op_setting_get_price(0, kind);
}

}  // namespace

void credit_set_choice_tables(const ClosingChoiceTables& t) { g_tables = t; }

bool play_closing_allows(int kind) {
    if (!closing_notice_allows_play() || (game_flow().flags & cflag::PLAY_STOPPED)) return false;
    const int remaining = closing_remaining();
    // A negative remainder means that no closing limit applies.
    if (remaining < 0 || kind < 0) return true;
    if (kind <= 3) return remaining >= price_of(kind);
    // Kind 4 is measured by game points, not price: with 300 remaining, 299 points pass and 300 do
    // not.
    if (kind == 4) return !(pdata_get_game_points() >= float(remaining));
    return true;
}

int credit_cost_state(int kind, int slot) {
    if (kind < 0 || kind > 4) return 0;
    if (slot < 0 || slot > 3) slot = 0;
    const int s = kuCreditGetCostState(slot, kind);
    return s == 1 || s == 2 ? s : 0;  // errors of the library read as no credits
}

bool credit_can_start(int kind, int slot) { return play_closing_allows(kind) && credit_cost_state(kind, slot) == 2; }

int credit_kind_enough(int kind) { return credit_cost_state(kind, 0) == 2 ? 1 : 0; }

bool credit_kind_flag(int kind) { return kind >= 0 && kind <= 4 && ku_credit_flag(kind) != 0; }

int closing_best_value() {
    const int remaining = closing_remaining();
    if (remaining < 0) return 0;
    int row = display_setting();
    if (row < 0 || row > 2) row = 0;
    int best = 0;
    for (int kind : g_tables.kinds[row]) {
        if (kind < 0 || kind > 4) break;
        // Stops at the first kind that costs too much, so a row must list its kinds by rising
        // price. With 250 remaining and prices 100, 200, 300, the second kind's value is returned.
        if (price_of(kind) > remaining) break;
        best = g_tables.value[kind];
    }
    return best;
}

void coin_bonus_pattern(uint8_t* out, int setting, int length) {
    if (!out || length <= 0) return;
    std::memset(out, 0, size_t(length));
    int every = 0, add = 0;
    // The setting encodes a period and an amount: 7 gives every 4 and add 2, so entries 3, 7, 11
    // and so on become 2. Setting 0 or one above 13 leaves all zeros.
    if (setting >= 1 && setting <= 5) every = 5, add = setting;
    else if (setting >= 6 && setting <= 9) every = 4, add = setting - 5;
    else if (setting >= 10 && setting <= 12) every = 3, add = setting - 9;
    else if (setting == 13) every = 2, add = 1;
    if (!every) return;
    for (int i = every - 1; i < length; i += every) out[i] = uint8_t(out[i] + add);
}

bool coin_bonus_apply() {
    CoinSetting& c = coin_setting();
    const int setting = c.setting >= 0 && c.setting <= 13 ? c.setting : 0;
    // Setting 0 is always permitted; an empty mask permits 0 and 1. A mask of 0x20 becomes 0x21,
    // settings 0 and 5.
    const uint32_t allowed = c.allowed_mask ? (uint32_t(c.allowed_mask) | 1u) : 3u;
    // An error already recorded is kept.
    if (!((allowed >> setting) & 1u) && c.error_state == 0) c.error_state = 24;
    uint8_t pattern[24];
    coin_bonus_pattern(pattern, setting, 24);
    return ku_credit_set_bonus(pattern) == 0;
}
