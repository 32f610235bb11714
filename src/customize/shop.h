// Shop purchases (game points, confirmed by the title server) and the exchange list
// (counters traded for items, counters and box draws; settled locally except counters
// bought with game points). The list comes from the title-server session's trade list.
#pragma once
#include <cstdint>

#include "base/localtime.h"

struct CustomItemWork;

constexpr int CSTM_EXCHANGE_MAX = 128;

struct CstmExchangeEntry {
    int32_t type = 0;   // 1 item, 2 box, 3 counter for tokens, 4 counter for game points
    int32_t value = 0;  // item id, box 1..47, counter 1..34
    DateRec expiry;     // year 0: none
};

struct CstmExchangeResult {
    int32_t counts[35] = {};  // counters gained
    uint16_t items[10] = {};  // items gained, zeros after the last
};

struct CstmCost {
    int token = -1;
    int amount = 0;
};

// Shop.
bool cstm_shop_item_buyable(uint32_t id, const CustomItemWork* w, bool check_points, bool need_link);
bool cstm_shop_request(CustomItemWork* w, uint32_t id);
int cstm_shop_poll(CustomItemWork* w);
int cstm_shop_apply(CustomItemWork* w, uint32_t id);
// The apply without the purchase's bookkeeping, and the bookkeeping alone: a caller that
// can still undo the purchase counts it once it stands.
int cstm_shop_apply_uncounted(CustomItemWork* w, uint32_t id);
void cstm_shop_count(uint32_t id, int price);

// Exchange list.
void cstm_exchange_list_build();
int cstm_exchange_count();
const CstmExchangeEntry* cstm_exchange_entry(int index);
bool cstm_exchange_index_invalid(int index);
int cstm_exchange_type(int index);
uint16_t cstm_exchange_item(int index);
int cstm_exchange_box(int index);
int cstm_exchange_counter(int index);
bool cstm_exchange_cost(int value, CstmCost* out, int type);
bool cstm_exchange_entry_cost(int* amount, int index, int* token);
int cstm_exchange_token(int index);
int cstm_exchange_amount(int index);
int cstm_exchange_points_price(int index);
int cstm_exchange_box_value(int index);
const char* cstm_exchange_name(int index);
int cstm_exchange_stock(const CustomItemWork* w, int index, bool points_mode, bool use_allowance);
int cstm_exchange_affordable(int index);
int cstm_exchange_take(CustomItemWork* w, CstmExchangeResult* result, int index, int count);
bool cstm_exchange_available(int index, bool check_points, bool need_link, bool use_allowance);
int cstm_exchange_max_count(int index, bool check_points, bool need_link, bool use_allowance);
bool cstm_exchange_request(CustomItemWork* w, int index, int count);
int cstm_exchange_poll(CustomItemWork* w);
int cstm_exchange_apply(int index);
int cstm_box_preview(uint16_t* out, int capacity, int index, const CustomItemWork* w, bool include_owned);

// Neighbour answers the exchange reads (the counter records, with their defaults).
const struct CstmBox* cstm_box_info(int box);
int cstm_counter_cap(int index);
// The highest token index the game rule lets the player hold (byte 109 of the general
// parameters unless the rule says otherwise).
int cstm_token_limit();
// The current player's avatar character (the customise block's character byte).
int cstm_player_chara();
