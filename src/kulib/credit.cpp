// Coin credit over the emulated coin mech.
// Configuration block (16 bytes): 0..3 u32 coins since the counters were
// cleared (the header), 4 free play, 5 coins per credit, 6 credit limit,
// 7..14 credits of cost entries 0..7, 15 coin chutes.
// Counters (8 words): 0..3 coins per chute, 4 total coins, 5 coin credits
// (bonus credits included), 6 service credits, 7 total credits.
#include "kulib/credit.h"

#include <cstring>
#include <mutex>

#include "base/bytes.h"
#include "kulib/ku_internal.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/board.h"

namespace {

// Turns coins and service credits taken from the board into a credit balance and charges entry
// costs against it. kuCreditInit merges the caller's saved state with the stored setting and opens
// the module. ku_credit_poll brings credits in and ku_credit_pay takes them out, both working on
// the one record c under g_mu. Changes raise flags, which a caller collects through
// ku_credit_changed and ku_coin_counter_changed before fetching fresh copies with the refresh and
// getter calls.
std::mutex g_mu;
struct Credit {
    bool open = false;
    KuCreditState state{};
    uint8_t config[16] = {};
    uint32_t counters[8] = {};
    uint8_t bonus[24] = {};
    int max_coins = 9;
    bool credit_changed = false, counter_changed = false;
};
Credit c;
CoinSetting g_coin_setting{0, 0, 0};

constexpr uint8_t kValid = 0x5A;

// Adds without wrapping. The test compares against the maximum minus n, so it cannot overflow
// itself: with n = 1, 0xFFFFFFFE becomes 0xFFFFFFFF and then stays there.
void sat_inc(uint32_t& v, uint32_t n = 1) { v = (v > 0xFFFFFFFFu - n) ? 0xFFFFFFFFu : v + n; }

// Takes free play from byte 2, coins per credit from byte 3 and the costs of entries 0..4 from
// bytes 4..8. Entries 5..7 keep the cost of 1 that init gives them. A coins-per-credit value of 0
// or above max_coins falls back to 1, so max_coins must be set before this runs. Call with g_mu
// held.
void setting_to_config(const uint8_t* b) {
    c.config[4] = b[2];
    c.config[5] = (b[3] >= 1 && b[3] <= c.max_coins) ? b[3] : 1;
    for (int i = 0; i < 5; ++i) c.config[7 + i] = b[4 + i];
    // The state carries its own copy of this value and the coin loop compares against that copy,
    // so both must change together.
    c.state.coins_per_credit = c.config[5];
}

bool free_play() { return c.config[4] != 0; }

}  // namespace

CoinSetting& coin_setting() { return g_coin_setting; }

int kuCreditInit(KuCreditState* state, uint8_t* config, uint32_t* counters, int credit_limit, int max_coins, int chutes) {
    if (!state || !config || !counters || credit_limit < 1 || credit_limit > 255 || max_coins < 1 || max_coins > 255 ||
        chutes < 1 || chutes > 4)
        return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (c.open) return KU_ERR_ALREADY;
    c = Credit{};
    c.max_coins = max_coins;
    // Carry the saved credit and counters over the power cycle when they are sane.
    if (state->valid == kValid && state->credits <= credit_limit) c.state = *state;
    c.state.limit = uint8_t(credit_limit);
    c.state.valid = kValid;
    std::memcpy(c.counters, counters, sizeof c.counters);
    // Only the coin count in the first four bytes is taken from the caller's block; the rest is
    // rebuilt from the arguments and the stored setting.
    std::memcpy(c.config, config, 4);
    for (int i = 0; i < kKuCostEntries; ++i) c.config[7 + i] = 1;
    c.config[6] = uint8_t(credit_limit);
    c.config[15] = uint8_t(chutes);
    KuSysCredit rec;
    ku_sysdata_default_credit(&rec);
    int h = ku_sysdata_handle(KU_SYSDATA_CREDIT);
    KuSysCredit stored;
    // The defaults stay in force unless the stored record reads back correctly.
    if (ku_sysdata_read(h, &stored) == KU_OK) rec = stored;
    setting_to_config(rec.bytes);
    // The setting may now ask for fewer coins than were saved. With 3 coins saved and 2 per
    // credit, the partial count is dropped and not turned into a credit.
    if (c.state.coins >= c.state.coins_per_credit) c.state.coins = 0;
    c.open = true;
    *state = c.state;
    std::memcpy(config, c.config, sizeof c.config);
    return KU_OK;
}

int ku_credit_state_valid(const KuCreditState* state) {
    if (!state) return KU_ERR_ARG;
    // The bonus position has to stay below 24 because it indexes the 24-byte bonus pattern.
    if (state->valid != kValid || state->coins_per_credit == 0 || state->limit == 0 || state->credits > state->limit ||
        state->bonus_index >= 24)
        return -1;
    return 0;
}

void ku_credit_apply_setting(const uint8_t bytes16[16]) {
    if (!bytes16) return;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return;
    setting_to_config(bytes16);
    c.credit_changed = true;
}

int ku_credit_changed() {
    std::lock_guard<std::mutex> lock(g_mu);
    int r = c.credit_changed ? 1 : 0;
    // Reading clears the flag, so one change is reported to one caller only; a second poller would
    // miss it.
    c.credit_changed = false;
    return r;
}

int ku_coin_counter_changed() {
    std::lock_guard<std::mutex> lock(g_mu);
    int r = c.counter_changed ? 1 : 0;
    c.counter_changed = false;
    return r;
}

void ku_credit_refresh(KuCreditState* state) {
    if (!state) return;
    std::lock_guard<std::mutex> lock(g_mu);
    // While the module is closed the caller's record is left as it was.
    if (c.open) *state = c.state;
}

int kuCreditGetCoinCounter(uint32_t* out8) {
    if (!out8) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return KU_ERR_NOT_INIT;
    std::memcpy(out8, c.counters, sizeof c.counters);
    return KU_OK;
}

int kuCreditGetConfig(uint8_t* out16) {
    if (!out16) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return KU_ERR_NOT_INIT;
    std::memcpy(out16, c.config, sizeof c.config);
    return KU_OK;
}

int kuCreditClearCounters() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return KU_ERR_NOT_INIT;
    // Clears the coin count in the block's header and the eight counters. The balance, the partial
    // coins and the settings stay.
    std::memset(c.config, 0, 4);
    std::memset(c.counters, 0, sizeof c.counters);
    c.counter_changed = true;
    c.credit_changed = true;
    return KU_OK;
}

int kuCreditGetCostState(int player, int entry) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return KU_ERR_NOT_INIT;
    if (player < 0 || player > 3 || entry < 0 || entry >= kKuCostEntries) return KU_ERR_ARG;
    if (free_play()) return 2;
    // One shared credit pool: every player slot sees the cabinet's credits.
    if (c.state.credits >= c.config[7 + entry]) return 2;
    if (c.state.credits > 0 || c.state.coins > 0) return 1;
    return 0;
}

int ku_credit_flag(int entry) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open || entry < 0 || entry >= kKuCostEntries) return 0;
    return (free_play() || c.config[7 + entry] != 0) ? 1 : 0;
}

int ku_credit_set_bonus(const uint8_t* pattern24) {
    if (!pattern24) return KU_ERR_ARG;
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return KU_ERR_NOT_INIT;
    std::memcpy(c.bonus, pattern24, sizeof c.bonus);
    return KU_OK;
}

int ku_credit_pay(int player, int entry) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return KU_ERR_NOT_INIT;
    if (player < 0 || player > 3 || entry < 0 || entry >= kKuCostEntries) return KU_ERR_ARG;
    // Free play succeeds without touching the balance or raising the changed flag.
    if (free_play()) return KU_OK;
    uint8_t cost = c.config[7 + entry];
    // The check keeps the unsigned subtraction from wrapping: 5 credits less a cost of 3 leaves 2,
    // while 2 credits are refused and stay as they are.
    if (c.state.credits < cost) return -1;
    c.state.credits = uint8_t(c.state.credits - cost);
    c.credit_changed = true;
    return KU_OK;
}

// Collects what the board has gathered and books it in one go. The lock is not held while the
// board is asked, so the open state is tested again before anything is booked.
int ku_credit_poll() {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (!c.open) return 0;   // coins wait in the mech until the module opens
    }
    int coins[4];
    for (int i = 0; i < 4; ++i) coins[i] = board_coin_take(i);
    int service = board_service_take();
    std::lock_guard<std::mutex> lock(g_mu);
    if (!c.open) return 0;
    int events = service;
    // Adds n credits one at a time. Credits beyond the limit do not raise the balance but are
    // still counted, so the counters can run ahead of it. Callers raise the changed flags
    // themselves.
    auto add_credit = [&](int n, int counter) {
        for (int i = 0; i < n; ++i) {
            if (c.state.credits < c.state.limit) ++c.state.credits;
            sat_inc(c.counters[counter]);
            sat_inc(c.counters[7]);
        }
    };
    int chutes = c.config[15] ? c.config[15] : 1;
    for (int ch = 0; ch < 4; ++ch) {
        for (int k = 0; k < coins[ch]; ++k) {
            ++events;
            // A coin from a chute number outside the configured count is booked to chute 0.
            sat_inc(c.counters[ch < chutes ? ch : 0]);
            sat_inc(c.counters[4]);
            uint32_t since = bytes::get_u32le(c.config);
            bytes::put_u32le(c.config, since == 0xFFFFFFFFu ? since : since + 1);
            c.counter_changed = true;
            c.credit_changed = true;
            // In free play a coin is counted but buys no credit and does not advance the bonus
            // pattern.
            if (free_play()) continue;
            if (++c.state.coins >= c.state.coins_per_credit) {
                c.state.coins = 0;
                add_credit(1, 5);
            }
            // Each paid coin advances the pattern by one position, whether or not it completed a
            // credit, and wraps after 24. With 2 coins per credit and a pattern starting 0, 1, the
            // first coin adds nothing; the second completes a credit and earns one bonus, so the
            // balance rises by 2.
            uint8_t bonus = c.bonus[c.state.bonus_index];
            c.state.bonus_index = uint8_t((c.state.bonus_index + 1) % 24);
            if (bonus) add_credit(bonus, 5);
        }
    }
    // Service credits skip the coin count and the bonus pattern, go to counter 6, and are added in
    // free play as well.
    if (service > 0) {
        add_credit(service, 6);
        c.counter_changed = true;
        c.credit_changed = true;
    }
    return events;
}

int ku_credit_current() {
    std::lock_guard<std::mutex> lock(g_mu);
    return c.open ? c.state.credits : 0;
}

void ku_credit_exit() {
    std::lock_guard<std::mutex> lock(g_mu);
    // Only closes the module. The next kuCreditInit starts from a cleared record, so the balance
    // survives only in the copy the caller passes back in.
    c.open = false;
}

void ku_credit_test_reset() {
    std::lock_guard<std::mutex> lock(g_mu);
    c = Credit{};
    g_coin_setting = CoinSetting{0, 0, 0};
}
