// Shop purchases and the exchange list (see shop.h).
#include "customize/shop.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "player/player.h"
#include "score/score_box.h"

namespace {

// The exchange functions name an entry by its position here, and a pending request keeps that
// position in the work block, so an index holds only until the next build.
CstmExchangeEntry g_list[CSTM_EXCHANGE_MAX];
int g_count = 0;

constexpr uint32_t kStatusPending = 0x400;  // player status: a customise purchase is pending

// The counters are 35 little-endian 16-bit words that start at byte 12 of the statistics block, so
// counter 29 lies at 12 + 58 = 70. An index outside 0 to 34 reads as 0 instead of touching other
// bytes.
int counter_of(const PlayerStats& st, int i) { return i >= 0 && i < 35 ? bytes::get_u16le(st.b + 12 + 2 * size_t(i)) : 0; }
// The clamp comes before the narrowing to 16 bits, so -3 is stored as 0 and 70000 as 65535 instead
// of wrapping round. A bad index writes nothing.
void set_counter(PlayerStats& st, int i, int v) {
    if (i >= 0 && i < 35) bytes::put_u16le(st.b + 12 + 2 * size_t(i), uint16_t(std::clamp(v, 0, 0xFFFF)));
}

// Stricter than counter_of: slot 0 can be read as a counter but gets no record here. For an index
// out of range `out` is left as it was.
bool counter_info(int index, CstmCounterInfo* out) {
    return index >= 1 && index <= 34 && cstm_counter_info_of_material(index, out);
}

// The rule names no token limit of its own: the general parameters' byte 109.
int token_limit() { return int8_t(gen_param_get(nullptr)[109]); }

}  // namespace

int cstm_token_limit() { return token_limit(); }

namespace {

void mark_pending() {
    pdata_current().status |= kStatusPending;
    // The game-sequence overlay offers no one-update hide yet.
}

// A pending request's answer (state 0 while the session is busy with it): 1 once the
// purchase succeeded and `apply` gave the player what it bought, else -1.
int poll_request(CustomItemWork* w, bool (*apply)(CustomItemWork& w)) {
    if (!w) return -1;
    // Only state 0 is worked on. Once it is 1 or -1, later polls just return it, which keeps one
    // purchase from being applied twice.
    if (iw_get(*w, iwoff::REQ_STATE) == 0) {
        mark_pending();
        // The order of the tests matters: `apply` runs only for a purchase that succeeded, and if
        // it then refuses, the request ends as -1 all the same.
        if (!cstm_imports().purchase_busy())
            iw_set(*w, iwoff::REQ_STATE, cstm_imports().purchase_succeeded() && apply(*w) ? 1 : -1);
    }
    return iw_get(*w, iwoff::REQ_STATE);
}

// An item purchase sends the item with counter 255 and 0 units; a counter purchase sends item 0
// with the counter and its number of units.
bool send_request(uint16_t item, uint8_t counter, uint8_t units) {
    // The save slot's identity: card id and the card's load time (low and high words).
    const PlayerData& pd = pdata_current();
    CstmPurchaseRequest req;
    req.player1 = bytes::get_u32le(pd.source.b + cardofs::CARD_ID);
    req.player2 = bytes::get_u32le(pd.source.b + cardofs::LOAD_TIME);
    req.player3 = bytes::get_u32le(pd.source.b + cardofs::LOAD_TIME + 4);
    req.item = item;
    req.counter = counter;
    req.units = units;
    return cstm_imports().request_purchase(req);
}

void append_item(CstmExchangeResult* r, uint16_t id) {
    if (!r) return;
    // Both 0 and 0xFFFF count as a free slot. With all ten taken the id is missing from the report
    // only, since the caller has already set the ownership.
    for (uint16_t& slot : r->items)
        if (slot == 0 || slot == 0xFFFF) {
            slot = id;
            return;
        }
}

// Adds one to a counter, capped; a bought counter also counts in statistics row 2.
void gain_counter(int index, CstmExchangeResult* r, bool count_stat = true) {
    PlayerStats st;
    // The statistics are copied out, changed and written back whole. pay_tokens does the same, so
    // the two must run one after the other: a copy taken before the other's write would put the
    // old counters back.
    pdata_get_stats(st);
    // With a cap of 99, a counter of 98 becomes 99 and one of 99 stays there.
    set_counter(st, index, std::min(counter_of(st, index) + 1, cstm_counter_cap(index)));
    pdata_set_stats(st);
    if (count_stat) pdata_add_counter_stat(2, index, 1);
    // The report counts the unit gained even when the cap kept the counter where it was.
    if (r && index >= 0 && index < 35) r->counts[index] += 1;
}

void pay_tokens(int token, int amount) {
    PlayerStats st;
    pdata_get_stats(st);
    // set_counter stops at 0, so a shortage would not show here; cstm_exchange_take checks what
    // the player can afford before it comes this far. Spent tokens go to statistics row 1.
    set_counter(st, token, counter_of(st, token) - amount);
    pdata_set_stats(st);
    pdata_add_counter_stat(1, token, amount);
}

// One unit of a local exchange; false when nothing was settled (and nothing paid).
bool take_one(CustomItemWork* w, CstmExchangeResult* r, const CstmExchangeEntry& e, const CstmCost& cost) {
    // Types 1 to 3 are paid in tokens and settled here. Type 4 falls to the default, because it
    // costs game points and goes through cstm_exchange_request and cstm_exchange_apply.
    switch (e.type) {
    case 1:
        pay_tokens(cost.token, cost.amount);
        cstm_item_work_set_owned(w, uint32_t(e.value), true);
        append_item(r, uint16_t(e.value));
        return true;
    case 2: {
        const CstmBox* box = cstm_box_info(e.value);
        if (!box) return false;
        // A draw count of 0 marks a box that gives one item from the pool of its key; any other
        // count draws that many counters from the box's own contents.
        if (box->draw_count == 0) {
            // Draw first: the tokens are paid only for a drawn item.
            const uint16_t id = cstm_pool_draw(0x100000, w, 0x40A, cstm_player_chara(), box->pool_key);
            if (id == 0) return false;
            pay_tokens(cost.token, cost.amount);
            cstm_item_work_set_owned(w, id, true);
            append_item(r, id);
            return true;
        }
        uint32_t total = 0;
        // The count comes from the box record, so it is held to the size of the contents array.
        const int n = std::min<int>(box->content_count, CSTM_BOX_CONTENTS);
        for (int k = 0; k < n; ++k) total += box->contents[k].weight;
        // A total of 0 would divide by zero in the draw below. The test stands before the payment,
        // so such a box costs nothing.
        if (total == 0) return false;
        pay_tokens(cost.token, cost.amount);
        // One payment covers all draws of the box.
        for (int d = 0; d < box->draw_count; ++d) {
            const uint32_t pick = uint32_t(game_rand()) % total;
            uint32_t run = 0;
            for (int k = 0; k < n; ++k) {
                run += box->contents[k].weight;
                // Picks by running sum: weights 50, 30 and 20 make a total of 100, so a pick of 0
                // to 49 takes the first, 50 to 79 the second and 80 to 99 the third. The strict
                // comparison means that an entry of weight 0 is never picked.
                if (run > pick) {
                    // Counters won from a box are left out of statistics row 2, unlike those
                    // bought directly.
                    gain_counter(box->contents[k].counter, r, false);
                    break;
                }
            }
        }
        return true;
    }
    case 3:
        pay_tokens(cost.token, cost.amount);
        gain_counter(e.value, r);
        return true;
    default:
        return false;
    }
}

}  // namespace

const CstmBox* cstm_box_info(int box) {
    // Box numbers start at 1, so 0 can stand for no box. Callers have to test for null.
    if (box < 1 || box > CSTM_BOX_MAX) return nullptr;
    return cstm_table_box(box);
}

int cstm_counter_cap(int index) {
    return material_cap(index);
}

int cstm_player_chara() {
    CustomData cd;
    // Without a customise block to read the answer is character 0, and the pool calls then run
    // with that.
    return pdata_get_custom(cd) ? cd_chara(cd) : 0;
}

// ---- shop -----------------------------------------------------------------------------

bool cstm_shop_item_buyable(uint32_t id, const CustomItemWork* w, bool check_points, bool need_link) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || cstm_item_work_is_owned(w, id)) return false;
    // Bit 0x800 must be set and bits 16 to 20 must all be clear: 0x2800 passes, while 0x40800
    // fails because of bit 18.
    if (!(it->cond.acquire & 0x800) || (it->cond.acquire & 0x1F0000)) return false;
    // A balance equal to the price is enough.
    if (check_points && float(it->cond.price) > pdata_get_game_points()) return false;
    if (need_link && !(cstm_imports().link_level() > 0)) return false;
    return cstm_item_acquire_met(w, id);
}

bool cstm_shop_request(CustomItemWork* w, uint32_t id) {
    if (!w) return false;
    // The fields of an earlier request are cleared first, so a refusal leaves no old item or
    // exchange behind. Shop and exchange requests share REQ_STATE, so a work block can follow one
    // request at a time.
    iw_set(*w, iwoff::REQ_ITEM, 0);
    iw_set(*w, iwoff::EXCH_COUNT, 0);
    iw_set(*w, iwoff::EXCH_INDEX, -1);
    if (cstm_shop_item_buyable(id, w, true, true) && send_request(uint16_t(id), 255, 0)) {
        mark_pending();
        // State 0 is what poll_request waits on, so it is set only after the request has been
        // sent.
        iw_set(*w, iwoff::REQ_STATE, 0);
        iw_set(*w, iwoff::REQ_ITEM, int32_t(id));
        return true;
    }
    iw_set(*w, iwoff::REQ_STATE, -1);
    return false;
}

int cstm_shop_poll(CustomItemWork* w) {
    // The item id is read back from the work block, where cstm_shop_request put it, because a
    // lambda that captures nothing is needed for the plain function pointer.
    return poll_request(w, [](CustomItemWork& w) { return cstm_shop_apply(&w, uint32_t(iw_get(w, iwoff::REQ_ITEM))) > 0; });
}

int cstm_shop_apply(CustomItemWork* w, uint32_t id) {
    const int price = cstm_shop_apply_uncounted(w, id);
    if (price > 0) cstm_shop_count(id, price);
    return price;
}

void cstm_shop_count(uint32_t, int price) {
    if (price > 0) bookkeep_parts_fee(uint32_t(price));
}

int cstm_shop_apply_uncounted(CustomItemWork* w, uint32_t id) {
    // Points, ownership and conditions are tested again, as they may have changed since the
    // request. The link is not, as nothing more is sent.
    if (!cstm_shop_item_buyable(id, w, true, false)) return 0;
    // Needs no null test: an id without an item is not buyable and has already returned.
    const CustomItem* it = cstm_get_item(id);
    if (it->cond.acquire & 0x2000) {
        PlayerStats st;
        pdata_get_stats(st);
        // Each pair is a counter index and an amount, so {3, 5} lowers counter 3 from 12 to 7.
        // Pairs with amount 0 are skipped, and all changes go into one copy that is written back
        // once.
        for (const auto& m : it->cond.materials)
            if (m[1] != 0 && m[0] < 35) set_counter(st, m[0], counter_of(st, m[0]) - m[1]);
        pdata_set_stats(st);
    }
    const int price = it->cond.price;
    pdata_expend_game_points(float(price), true);
    cstm_item_work_set_owned(w, id, true);
    return price;
}

// ---- exchange list --------------------------------------------------------------------

void cstm_exchange_list_build() {
    g_count = 0;
    // The expiry is written only for entries that have one, so without this reset an old date
    // would stay on a new entry in the same place.
    for (auto& e : g_list) e = CstmExchangeEntry();
    const CstmTradeEntry* trades = nullptr;
    const int n = cstm_imports().trade_list(&trades);
    if (!trades || n <= 0) return;
    const int limit = token_limit();
    // Entries that are filtered out take no place; the limit applies to those kept.
    for (int i = 0; i < n && g_count < CSTM_EXCHANGE_MAX; ++i) {
        const CstmTradeEntry& t = trades[i];
        CstmCost cost;
        // Type 4 is paid in game points and needs no token cost. The other types must cost a
        // nonzero amount of a token from 29 to 34 within the limit: with a limit of 31, an entry
        // that costs token 32 is dropped.
        bool ok = t.type == 4;
        if (!ok && cstm_exchange_cost(t.value, &cost, t.type))
            ok = cost.token >= 29 && cost.token <= 34 && cost.token <= limit && cost.amount != 0;
        // The same limit holds for what is gained: with a limit of 31, counter 32 cannot be
        // offered, while counter 12 is no token and is not affected.
        if ((t.type == 3 || t.type == 4) && t.value >= 29 && t.value <= 34 && t.value > limit) ok = false;
        // Only type 4 needs this range test, since for type 3 the cost lookup has already refused
        // a counter outside 1 to 34.
        if (t.type == 4 && (t.value < 1 || t.value > 34)) ok = false;
        if (!ok) continue;
        CstmExchangeEntry& e = g_list[g_count++];
        e.type = t.type;
        e.value = t.value;
        if (t.days != 0) {
            const DateRec base{2015, 2, 1, 0, 0, 0, 0};
            DateRec out;
            // The days count from the base date, so 2 adds 172800 seconds. Days outside 1 to
            // 99999, or a failed addition, leave the expiry at none, but the entry stays in the
            // list.
            if (t.days > 0 && t.days < 100000 && date_add_seconds(&base, &out, float(t.days) * 86400.0f)) e.expiry = out;
        }
    }
}

int cstm_exchange_count() { return g_count; }
bool cstm_exchange_index_invalid(int i) { return i < 0 || i >= g_count; }
// The pointer leads into the list itself, so the next build changes what it shows.
const CstmExchangeEntry* cstm_exchange_entry(int i) { return cstm_exchange_index_invalid(i) ? nullptr : &g_list[i]; }
// An invalid index gives type 0, which matches no case. The functions below can therefore test the
// type alone before they read the entry.
int cstm_exchange_type(int i) { return cstm_exchange_index_invalid(i) ? 0 : g_list[i].type; }
uint16_t cstm_exchange_item(int i) { return cstm_exchange_type(i) == 1 ? uint16_t(g_list[i].value) : 0; }
int cstm_exchange_box(int i) { return cstm_exchange_type(i) == 2 ? g_list[i].value : 0; }
int cstm_exchange_counter(int i) {
    const int t = cstm_exchange_type(i);
    // Answers -1 and not 0 for no counter, since 0 is a slot of the counter block.
    return t == 3 || t == 4 ? g_list[i].value : -1;
}

// Looks up the token cost by type. Type 4 and unknown types have none and give false, with token
// -1 and amount 0 in `out`.
bool cstm_exchange_cost(int value, CstmCost* out, int type) {
    CstmCost c;
    bool found = false;
    if (type == 1) {
        if (const CustomItem* it = cstm_get_item(uint32_t(value))) {
            // The marker 0xFFFF becomes -1 while the lookup still counts as found, so a caller
            // must test the token as well as the result. Counter records use a marker of 0xFF
            // instead.
            c.token = it->cond.token_kind == 0xFFFF ? -1 : it->cond.token_kind;
            c.amount = it->cond.token_count;
            found = true;
        }
    } else if (type == 2) {
        if (const CstmBox* b = cstm_box_info(value)) {
            c.token = b->token_index == 0xFFFF ? -1 : b->token_index;
            c.amount = b->token_amount;
            found = true;
        }
    } else if (type == 3) {
        CstmCounterInfo info;
        if (counter_info(value, &info)) {
            c.token = info.token_index == 0xFF ? -1 : info.token_index;
            c.amount = info.token_amount;
            found = true;
        }
    }
    // A token outside the 35 counters voids the whole cost, so no caller sees an amount without a
    // usable token.
    if (c.token >= 35) c = CstmCost(), found = false;
    if (out) *out = c;
    return found;
}

// Either pointer may be null. On failure the outputs are 0 and -1, on which cstm_exchange_token
// and cstm_exchange_amount rely.
bool cstm_exchange_entry_cost(int* amount, int index, int* token) {
    CstmCost c;
    const bool ok = !cstm_exchange_index_invalid(index) && cstm_exchange_cost(g_list[index].value, &c, g_list[index].type);
    if (!ok) c = CstmCost();
    if (amount) *amount = c.amount;
    if (token) *token = c.token;
    return ok;
}

int cstm_exchange_token(int i) {
    int t = -1;
    cstm_exchange_entry_cost(nullptr, i, &t);
    return t;
}

int cstm_exchange_amount(int i) {
    int a = 0;
    cstm_exchange_entry_cost(&a, i, nullptr);
    return a;
}

int cstm_exchange_points_price(int i) {
    CstmCounterInfo info;
    // Gives 0 for types paid in tokens, so a caller that divides by it must first know that the
    // entry is available, as cstm_exchange_max_count does.
    return cstm_exchange_type(i) == 4 && counter_info(g_list[i].value, &info) ? info.points_price : 0;
}

int cstm_exchange_box_value(int i) {
    const CstmBox* b = cstm_exchange_type(i) == 2 ? cstm_box_info(g_list[i].value) : nullptr;
    return b ? b->value : 0;
}

const char* cstm_exchange_name(int i) {
    switch (cstm_exchange_type(i)) {
    case 1:
        if (const CustomItem* it = cstm_get_item(uint32_t(g_list[i].value))) return strtbl_get(it->text_id);
        return nullptr;
    case 2:
        if (const CstmBox* b = cstm_box_info(g_list[i].value)) return strtbl_get(b->text_id);
        return nullptr;
    case 3:
    case 4: {
        CstmCounterInfo info;
        return counter_info(g_list[i].value, &info) ? info.name : nullptr;
    }
    default: return nullptr;
    }
}

int cstm_exchange_stock(const CustomItemWork* w, int index, bool points_mode, bool use_allowance) {
    // Counts the units that could be taken, without asking whether the player can pay;
    // cstm_exchange_affordable answers that.
    const int type = cstm_exchange_type(index);
    const int value = type ? g_list[index].value : 0;
    switch (type) {
    case 1: {
        if (points_mode || cstm_item_work_is_owned(w, uint32_t(value))) return 0;
        const CustomItem* it = cstm_get_item(uint32_t(value));
        // An item can be taken once: 1 while it is not owned and has acquire bit 0x1000, else 0.
        return it && (it->cond.acquire & 0x1000) ? 1 : 0;
    }
    case 2: {
        const CstmBox* b = cstm_box_info(value);
        if (points_mode || !b) return 0;
        // At most 10 at a time, which is also the number of item slots in CstmExchangeResult.
        if (b->draw_count == 0) return std::min(cstm_pool_count_keyed(b->pool_key, w, cstm_player_chara()), 10);
        const int n = std::min<int>(b->content_count, CSTM_BOX_CONTENTS);
        if (n == 0) return 0;
        // One unknown counter among the contents rules out the whole box. Otherwise the stock is a
        // flat 99; the caps of the counters inside are applied only when gain_counter adds them.
        for (int k = 0; k < n; ++k) {
            CstmCounterInfo info;
            if (!counter_info(b->contents[k].counter, &info)) return 0;
        }
        return 99;
    }
    case 3:
    case 4: {
        // Type 3 has stock only outside points mode and type 4 only within it.
        if ((type == 3) == points_mode) return 0;
        if (value < 1 || value > 34) return 0;
        PlayerStats st;
        pdata_get_stats(st);
        int room = std::max(0, cstm_counter_cap(value) - counter_of(st, value));
        if (points_mode && use_allowance) {
            int allow = pdata_counter_allowance(value);
            // An allowance of -1 sets no limit and is read as 99; any other negative value ends as
            // 0.
            if (allow == -1) allow = 99;
            room = std::min(room, std::max(allow, 0));
        }
        return room;
    }
    default: return 0;
    }
}

int cstm_exchange_affordable(int index) {
    int amount = 0, token = -1;
    if (!cstm_exchange_entry_cost(&amount, index, &token) || amount == 0 || token < 0) return 0;
    PlayerStats st;
    pdata_get_stats(st);
    // Whole units only: 17 tokens at 5 each give 3. An amount of 0 has already returned, so the
    // division is defined.
    return counter_of(st, token) / amount;
}

int cstm_exchange_take(CustomItemWork* w, CstmExchangeResult* result, int index, int count) {
    if (result) *result = CstmExchangeResult();
    if (count <= 0 || cstm_exchange_index_invalid(index)) return 0;
    // The whole call is refused when stock or tokens fall short of `count`. Points mode is off
    // here, so a type 4 entry has stock 0 and cannot be taken this way.
    if (std::min(cstm_exchange_stock(w, index, false, true), cstm_exchange_affordable(index)) < count) return 0;
    CstmCost cost;
    if (!cstm_exchange_cost(g_list[index].value, &cost, g_list[index].type) || cost.token < 0) return 0;
    int settled = 0;
    for (int u = 0; u < count; ++u)
        if (take_one(w, result, g_list[index], cost)) ++settled;
    return settled;
}

namespace {
// How many more of counter `value` the player may take: up to its cap, and within the
// card's allowance for it when `use_allowance` (an allowance of -1 sets no limit).
int exchange_room(int value, bool use_allowance) {
    PlayerStats st;
    pdata_get_stats(st);
    int room = std::max(0, cstm_counter_cap(value) - counter_of(st, value));
    if (use_allowance) {
        const int allow = pdata_counter_allowance(value);
        if (allow != -1) room = std::min(room, std::max(allow, 0));
    }
    return room;
}
}  // namespace

bool cstm_exchange_available(int index, bool check_points, bool need_link, bool use_allowance) {
    if (cstm_exchange_type(index) != 4) return false;
    const int value = g_list[index].value;
    CstmCounterInfo info;
    if (!counter_info(value, &info)) return false;
    const int room = exchange_room(value, use_allowance);
    // A price below 1 makes the entry unavailable, which also keeps cstm_exchange_max_count from
    // dividing by 0.
    if (room < 1 || info.points_price < 1) return false;
    if (check_points && float(info.points_price) > pdata_get_game_points()) return false;
    if (need_link && !(cstm_imports().link_level() > 0)) return false;
    return true;
}

int cstm_exchange_max_count(int index, bool check_points, bool need_link, bool use_allowance) {
    if (!cstm_exchange_available(index, check_points, need_link, use_allowance)) return 0;
    const int value = g_list[index].value;
    int room = exchange_room(value, use_allowance);
    if (check_points) {
        const float units = pdata_get_game_points() / float(cstm_exchange_points_price(index));
        // The comparison is made in float, so the conversion to int only happens for values below
        // `room` and cannot overflow. With 1000 points at 300 each, units is 3.33: a room of 10
        // gives 3 and a room of 2 gives 2.
        room = std::min(room, units >= float(room) ? room : units > 0 ? int(units) : 0);
    }
    return room;
}

bool cstm_exchange_request(CustomItemWork* w, int index, int count) {
    if (!w) return false;
    const int max = cstm_exchange_max_count(index, true, true, true);
    // The units travel in one byte, hence the limit of 255 beside the maximum. Entries of other
    // types than 4 have a maximum of 0 and are refused here.
    if (count > 0 && count <= max && count <= 255) {
        const bool points = cstm_exchange_type(index) == 4;
        if (send_request(0, points ? uint8_t(g_list[index].value) : 255, points ? uint8_t(count) : 0)) {
            mark_pending();
            iw_set(*w, iwoff::REQ_STATE, 0);
            // Index and count are kept for the poll, so the list must stay as it is until the
            // request is answered.
            iw_set(*w, iwoff::EXCH_INDEX, index);
            iw_set(*w, iwoff::EXCH_COUNT, count);
            return true;
        }
    }
    iw_set(*w, iwoff::REQ_STATE, -1);
    return false;
}

int cstm_exchange_poll(CustomItemWork* w) {
    return poll_request(w, [](CustomItemWork& w) {
        const int index = iw_get(w, iwoff::EXCH_INDEX);
        const int count = std::clamp(iw_get(w, iwoff::EXCH_COUNT), 0, 255);
        bool any = false;
        // Each unit is checked and paid on its own, and one that goes through is enough for
        // success: if 2 of 3 can be applied, the request still ends as 1.
        for (int u = 0; u < count; ++u)
            if (cstm_exchange_apply(index) > 0) any = true;
        return any;
    });
}

int cstm_exchange_apply(int index) {
    if (!cstm_exchange_available(index, true, false, true)) return 0;
    const int value = g_list[index].value;
    const int price = cstm_exchange_points_price(index);
    pdata_expend_game_points(float(price), true);
    gain_counter(value, nullptr);
    PlayerData& pd = pdata_current();
    // Only an allowance above 0 is used up, so -1 (no limit) stays -1.
    if (value >= 0 && value < PDATA_COUNTERS && pd.allowances[value] > 0) --pd.allowances[value];
    return price;
}

int cstm_box_preview(uint16_t* out, int capacity, int index, const CustomItemWork* w, bool include_owned) {
    // Cleared before the first return, so a refused call leaves zeros and not old ids.
    if (out && capacity > 0) std::memset(out, 0, sizeof(uint16_t) * size_t(capacity));
    if (cstm_exchange_type(index) != 2) return 0;
    const CstmBox* b = cstm_box_info(g_list[index].value);
    if (!b || b->draw_count != 0 || b->pool_key == 0) return 0;
    // Shared by all calls, so two previews must not run at the same time.
    static uint16_t ids[CSTM_ITEM_COUNT];
    int n = 0;
    cstm_pool_collect(w, ids, CSTM_ITEM_COUNT, &n, 0x40A, cstm_player_chara(), 0x100000, b->pool_key, !include_owned);
    struct Rec {
        bool owned, pool_a;
        uint32_t key;
        uint8_t rank;
        uint16_t id;
    };
    std::vector<Rec> recs;
    recs.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const CustomItem* it = cstm_get_item(ids[i]);
        // Three numbers are drawn for each item even when the sort does not use the key, so a
        // preview of 20 items moves the game's generator on by 60 draws.
        const uint32_t r1 = uint32_t(game_rand()), r2 = uint32_t(game_rand()), r3 = uint32_t(game_rand());
        const uint32_t key = (r3 + ((((r1 & 1) << 1 | (r2 & 1)) << 14) + r1 * r2) * 2) & 0x7FFFFFFF;
        recs.push_back({cstm_item_work_is_owned(w, ids[i]), (it->cond.acquire & 0x40000) != 0, key, it->sort_rank, ids[i]});
    }
    // The key was drawn once per record before the sort; drawing inside the comparison would give
    // no consistent order. With owned items included, the pool flag comes first, then items not
    // owned, then the random key. Otherwise it is items not owned, then the higher rank. Ties go
    // to the higher id.
    std::stable_sort(recs.begin(), recs.end(), [include_owned](const Rec& x, const Rec& y) {
        if (include_owned) {
            if (x.pool_a != y.pool_a) return x.pool_a;
            if (x.owned != y.owned) return !x.owned;
            if (x.key != y.key) return x.key < y.key;
            return x.id > y.id;
        }
        if (x.owned != y.owned) return !x.owned;
        if (x.rank != y.rank) return x.rank > y.rank;
        return x.id > y.id;
    });
    for (int i = 0; i < n && i < capacity && out; ++i) out[i] = recs[size_t(i)].id;
    // Returns the number found, not the number written: 30 items with a capacity of 8 fill 8
    // places and return 30.
    return n;
}
