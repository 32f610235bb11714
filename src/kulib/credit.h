// Coin credit: coins from the board's coin mech become credits by the credit
// setting; the counters and the credit state are copied into the game's backup
// record on request. One module state per process.
#pragma once
#include <cstdint>

struct KuCreditState;

constexpr int kKuCostEntries = 8;

// state, config (16 bytes) and counters (8 words) are the game's copies; kulib
// keeps its own and fills these on refresh. -2 null or bad values, -4 already.
int kuCreditInit(KuCreditState* state, uint8_t* config, uint32_t* counters, int credit_limit, int max_coins_per_credit,
                 int chutes);
int ku_credit_state_valid(const KuCreditState* state);   // 0 when valid, -1 otherwise, -2 null
int ku_credit_changed();          // non-zero when credits changed since the last call
int ku_coin_counter_changed();    // non-zero when the counters changed since the last call
void ku_credit_refresh(KuCreditState* state);
int kuCreditGetCoinCounter(uint32_t* out8);     // 0, -2 null, -3 before init
int kuCreditGetConfig(uint8_t* out16);          // 0, -2 null, -3 before init
int kuCreditClearCounters();                    // 0, -3
// 2 enough credits (or free play), 1 some credits or coins, 0 none; -2 bad player/entry, -3 before init.
int kuCreditGetCostState(int player, int entry);
int ku_credit_flag(int entry);                  // non-zero when the entry is payable for player 0
int ku_credit_set_bonus(const uint8_t* pattern24);   // 0, -2 null, -3 before init
// Takes the entry's credits from the player's credits; 0, -1 not enough, -2, -3.
int ku_credit_pay(int player, int entry);
// Reloads the credit setting bytes (the credit system-data record).
void ku_credit_apply_setting(const uint8_t bytes16[16]);
// Takes coins and service credits from the coin mech (the input step does,
// once per frame); returns how many coins and service credits arrived.
int ku_credit_poll();
int ku_credit_current();          // credits now (0 before init)
void ku_credit_exit();

// The operator's coin setting (signed 0..13), the allowed-settings mask and
// the input error state (24: coin setting not allowed).
struct CoinSetting {
    int8_t setting;
    uint16_t allowed_mask;
    int error_state;
};
CoinSetting& coin_setting();
