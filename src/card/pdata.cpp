// Current player data and save slot 0.
#include "card/pdata.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/log_redact.h"
#include "card/recmap.h"

namespace {
// A play without a card keeps its game points and names on this record for the length of
// its entry and credit; it starts afresh when the entry or the credit ends.
PlayerData g_guest;
PlayerData g_current;
bool g_loaded = false;
PlayerSaveRecord g_slot;
bool g_slot_init = false;
// The game points the previous play left unused (the cabinet keeps them until a start takes them).
float g_unused_gp = 0.0f;
}  // namespace

using namespace cardimpl;
PlayerData& pdata_current() { return g_loaded ? g_current : g_guest; }
bool pdata_is_loaded() { return g_loaded; }
void pdata_unload() {
    g_current = PlayerData();
    g_guest = PlayerData();   // nobody sees another player's leftovers
    g_loaded = false;
}
void cardimpl::pdata_guest_reset() {
    if (!g_loaded) g_guest = PlayerData();
}

// The names come from the card: they are handed out as they are shown, control
// characters escaped, so none reaches a text printer's escape sequences.
void pdata_get_name(char* buf, size_t cap) {
    if (!buf || cap == 0) return;
    const PlayerData& pd = pdata_current();
    const std::string name(pd.name, strnlen(pd.name, sizeof pd.name));
    text_escape_controls(name.c_str(), buf, cap);
}

float pdata_get_game_points() { return pdata_current().game_points; }

void pdata_expend_game_points(float amount, bool count_as_spent, PlayerData* pd) {
    if (!(amount > 0.0f) || !std::isfinite(amount)) return;
    PlayerData& p = pd ? *pd : pdata_current();
    const float taken = p.game_points > amount ? amount : (p.game_points > 0.0f ? p.game_points : 0.0f);
    p.game_points = p.game_points > amount ? p.game_points - amount : 0.0f;
    if (count_as_spent) p.gp_play_spent += taken;
}

void pdata_get_stats(PlayerStats& out) { out = pdata_current().stats; }

// The highest values reached never fall below the current ones.
static void keep_at_least(PlayerStats& st, size_t highest, size_t current) {
    if (st.b[highest] < st.b[current]) st.b[highest] = st.b[current];
}
void cardimpl::pdata_refresh_derived(PlayerStats& st) {
    keep_at_least(st, pdstats::RANK_HIGHEST, pdstats::RANK);
    keep_at_least(st, pdstats::SCRM_RANK_HIGHEST, pdstats::SCRM_RANK);
    keep_at_least(st, pdstats::TEAM_SCRM_RANK_HIGHEST, pdstats::TEAM_SCRM_RANK);
    keep_at_least(st, pdstats::AA_ROUND_HIGHEST, pdstats::AA_ROUND);
}
void pdata_set_stats(const PlayerStats& in) {
    PlayerStats& st = pdata_current().stats;
    st = in;
    pdata_refresh_derived(st);
}
bool pdata_get_custom(CustomData& out) {
    out = pdata_current().custom;
    return true;
}

// The customise block mirrors the developed set; a developed item is always held.
static void mirror_developed_from_custom(PlayerData& pd) {
    std::memcpy(pd.items.b + PDATA_ITEMS_DEVELOPED, pd.custom.b + PDATA_CUSTOM_ITEM_INFO, PDATA_ITEM_INFO_SIZE);
    for (size_t i = 0; i < PDATA_ITEM_INFO_SIZE; ++i) pd.items.b[PDATA_ITEMS_HELD + i] |= pd.items.b[PDATA_ITEMS_DEVELOPED + i];
}

// The customise block carries a copy of the item block's developed set; both are kept
// equal whichever of the two is stored.
void pdata_set_custom(const CustomData& in) {
    PlayerData& pd = pdata_current();
    pd.custom = in;
    mirror_developed_from_custom(pd);
}

static void set_status_bit(uint32_t bit, bool on) {
    PlayerData& p = pdata_current();
    p.status = on ? (p.status | bit) : (p.status & ~bit);
}
void pdata_set_session_flag(bool on) { set_status_bit(pdstatus::SESSION, on); }
void pdata_set_customise_flag(bool on) { set_status_bit(pdstatus::CUSTOMISE, on); }
void pdata_set_forced_rename(bool on) { set_status_bit(pdstatus::FORCED_RENAME, on); }
void pdata_set_orvix_applied(bool on) { set_status_bit(pdstatus::WEB_APPLIED, on); }
bool pdata_session_open() { return (pdata_current().status & pdstatus::SESSION) != 0; }

void pdata_get_second_name(char* buf, size_t cap) {
    if (!buf || cap == 0) return;
    const PlayerData& pd = pdata_current();
    const std::string name(pd.second_name, strnlen(pd.second_name, sizeof pd.second_name));
    text_escape_controls(name.c_str(), buf, cap);
}

void pdata_set_name(const char* name) {
    PlayerData& pd = pdata_current();
    const size_t n = name ? strnlen(name, sizeof pd.name) : 0;
    if (n == 0) {
        pd.status |= pdstatus::NAME_REFUSED;
        return;
    }
    std::memset(pd.name, 0, sizeof pd.name);
    std::memcpy(pd.name, name, n < sizeof pd.name ? n : sizeof pd.name - 1);
    pd.status &= ~pdstatus::NAME_REFUSED;
}

void pdata_copy_custom_block(CustomItemWork& out) { out = pdata_current().items; }
void pdata_set_items(const CustomItemWork& in) {
    PlayerData& pd = pdata_current();
    pd.items = in;
    std::memcpy(pd.custom.b + PDATA_CUSTOM_ITEM_INFO, pd.items.b + PDATA_ITEMS_DEVELOPED, PDATA_ITEM_INFO_SIZE);
}

void pdata_forfeit_game_points(float amount) {
    PlayerData& p = pdata_current();
    if (std::isnan(amount) || amount == INFINITY) return;   // bad input takes nothing
    if (!(amount > 0.0f)) p.game_points = 0.0f;
    else p.game_points = p.game_points > amount ? p.game_points - amount : 0.0f;
}

void cardimpl::pdata_keep_unused_game_points() {
    PlayerData& p = pdata_current();
    g_unused_gp = p.game_points > 0.0f && std::isfinite(p.game_points) ? p.game_points : 0.0f;
    p.game_points = 0.0f;
}

bool pdata_unused_game_points(float* out) {
    if (out) *out = g_unused_gp;
    return g_unused_gp > 0.0f;
}

bool pdata_take_unused_gp(float* amount_out) {
    const float left = g_unused_gp;
    g_unused_gp = 0.0f;
    if (amount_out) *amount_out = left;
    if (!(left > 0.0f)) return false;
    PlayerData& p = pdata_current();
    const float sum = (p.game_points > 0.0f && std::isfinite(p.game_points) ? p.game_points : 0.0f) + left;
    p.game_points = std::isfinite(sum) ? sum : left;
    return true;
}

float pdata_get_free_time() { return pdata_current().free_time; }

int pdata_friend_capacity() {
    const int c = pdata_current().friend_capacity;
    return c == 0 || c == 4 || c == 10 ? c : 0;
}
int pdata_friend_count() {
    int n = 0;
    for (const PdataFriend& f : pdata_current().friends) n += f.id != 0;
    return n;
}
static int friend_index(uint32_t id) {
    const PlayerData& pd = pdata_current();
    for (int i = 0; i < PDATA_FRIENDS; ++i)
        if (id != 0 && pd.friends[i].id == id) return i;
    return -1;
}
// A listed key is accepted unless it carries the second mark (the mode select offers to take
// it off); an unlisted one while the list has room.
bool pdata_friend_can_add(uint32_t id) {
    if (id == 0) return false;
    const int i = friend_index(id);
    if (i >= 0) return !(pdata_current().friends[i].flag & 0x2);
    return pdata_friend_count() < pdata_friend_capacity();
}
bool pdata_friend_add(uint32_t id) {
    if (friend_index(id) >= 0 || !pdata_friend_can_add(id)) return false;
    for (PdataFriend& f : pdata_current().friends)
        if (f.id == 0) {
            f = PdataFriend{id, 0};
            return true;
        }
    return false;
}
bool pdata_friend_remove(uint32_t id) {
    const int i = friend_index(id);
    if (i < 0 || !pdata_friend_can_add(id)) return false;
    pdata_current().friends[i] = PdataFriend();
    pdata_friend_compact();
    return true;
}
void pdata_friend_compact() {
    PdataFriend* f = pdata_current().friends;
    int out = 0;
    for (int i = 0; i < PDATA_FRIENDS; ++i)
        if (f[i].id != 0) f[out++] = f[i];
    for (; out < PDATA_FRIENDS; ++out) f[out] = PdataFriend();
}

bool pdata_add_material_total(int index, int amount) {
    if (index < 0 || index >= PDATA_COUNTERS) return false;
    int32_t& v = pdata_current().material_totals[index];
    const int64_t sum = int64_t(v) + amount;
    v = int32_t(sum > INT32_MAX ? INT32_MAX : sum < 0 ? 0 : sum);
    return true;
}
int pdata_counter_allowance(int index) {
    if (index < 0 || index >= PDATA_COUNTERS) return -1;
    return pdata_current().allowances[index];
}
int& pdata_misconduct_count() { return pdata_current().misconduct; }

bool pdata_new_items(uint16_t out[24]) {
    if (!pdata_is_loaded()) return false;
    const CustomItemWork& w = pdata_current().items;
    for (int i = 0; i < 24; ++i) out[i] = uint16_t(w.b[PDATA_ITEMS_NEW + 2 * i] | (w.b[PDATA_ITEMS_NEW + 2 * i + 1] << 8));
    return true;
}
bool pdata_end_tokens(uint32_t gained[6], uint32_t paid[6], uint32_t bought[6]) {
    if (!pdata_is_loaded()) return false;
    const PlayerData& pd = pdata_current();
    for (int i = 0; i < 6; ++i) {
        gained[i] = pd.tokens[0][29 + i];
        paid[i] = pd.tokens[1][29 + i];
        bought[i] = pd.tokens[2][29 + i];
    }
    return true;
}
bool pdata_add_counter_stat(int row, int index, int amount) {
    if (!pdata_is_loaded() || row < 0 || row > 2 || index < 0 || index >= PDATA_TOKEN_KINDS || amount < 0) return false;
    uint32_t& n = pdata_current().tokens[row][index];
    n = n > UINT32_MAX - uint32_t(amount) ? UINT32_MAX : n + uint32_t(amount);
    return true;
}
void pdata_clear_tokens() {
    if (!pdata_is_loaded()) return;
    std::memset(pdata_current().tokens, 0, sizeof pdata_current().tokens);
}
int pdata_friend_ids(uint32_t ids[10], uint8_t flags[10]) {
    const PlayerData& pd = pdata_current();
    int n = 0;
    for (int i = 0; i < 10; ++i) {
        ids[i] = pd.friends[i].id;
        flags[i] = pd.friends[i].flag;
        n += ids[i] != 0;
    }
    return n;
}

PlayerSaveRecord& save_slot_record() {
    if (!g_slot_init) {
        save_record_init(g_slot);
        g_slot_init = true;
    }
    return g_slot;
}

bool save_slot_load_pdata(int slot, bool) {
    if (slot != 0 && slot != 24 && slot != -2 && slot != -3) return false;
    const PlayerSaveRecord& rec = save_slot_record();
    if (!save_record_valid(rec)) {
        log_print(LOG_SEV_ERROR, "card: save slot record fails its check; player data not loaded\n");
        return false;
    }
    const int32_t id = int32_t(save_rec_u32(rec, cardofs::CARD_ID));
    // What the save record has no room for (the title server's answers: friends,
    // tokens, counters, events, rankings, boosts, the item block's other parts and the
    // play state) stays while the same card is reloaded; another card starts afresh.
    PlayerData pd = g_loaded && g_current.player_id == id ? g_current : PlayerData();
    // A card entry loads the card while it runs: the start stays blocked until it ends.
    pd.status |= pdata_current().status & pdstatus::START_BLOCKED;
    pd.state = 1;
    pd.source = rec;
    pd.player_id = id;
    std::memset(pd.name, 0, sizeof pd.name);
    std::string name = save_get_name(rec);
    std::strncpy(pd.name, name.c_str(), sizeof pd.name - 1);
    std::memcpy(pd.nick, rec.b + cardofs::SAVE_NICK, sizeof pd.nick);
    std::memcpy(pd.custom.b, rec.b + cardofs::SAVE_CUSTOM, sizeof pd.custom.b);
    mirror_developed_from_custom(pd);
    pd.stats = PlayerStats();
    recmap_save_to_stats(rec, pd.stats);
    pd.misconduct = bytes::get_u16le(rec.b + cardofs::SAVE_CHEAT_COUNT);
    pd.status &= ~pdstatus::NAME_REFUSED;
    if (save_rec_u32(rec, cardofs::SAVE_FLAGS) & SAVE_FLAG_NAME_REFUSED) pd.status |= pdstatus::NAME_REFUSED;
    g_current = pd;
    g_loaded = true;
    return true;
}

void save_slot_store_pdata(int, int) {
    PlayerSaveRecord& rec = save_slot_record();
    const PlayerData& pd = pdata_current();
    // Fields the player data does not hold come from the slot while it still holds this
    // player's record, else from the record the player data was loaded from.
    if (g_loaded && !(save_record_valid(rec) &&
                      save_rec_u32(rec, cardofs::CARD_ID) == save_rec_u32(pd.source, cardofs::CARD_ID)))
        rec = pd.source;
    // The player data keeps 31 characters of the name: an unchanged name keeps its
    // full stored text.
    if (save_get_name(rec).substr(0, sizeof pd.name - 1) != pd.name) save_set_name(pd.name, rec);
    std::memcpy(rec.b + cardofs::SAVE_NICK, pd.nick, sizeof pd.nick);
    std::memcpy(rec.b + cardofs::SAVE_CUSTOM, pd.custom.b, sizeof pd.custom.b);
    recmap_stats_to_save(pd.stats, rec);
    const int32_t cheats = pd.misconduct < 0 ? 0 : (pd.misconduct > 0xFFFF ? 0xFFFF : pd.misconduct);
    bytes::put_u16le(rec.b + cardofs::SAVE_CHEAT_COUNT, uint16_t(cheats));
    uint32_t flags = save_rec_u32(rec, cardofs::SAVE_FLAGS) & ~SAVE_FLAG_NAME_REFUSED;
    if (pd.status & pdstatus::NAME_REFUSED) flags |= SAVE_FLAG_NAME_REFUSED;
    save_rec_set_u32(rec, cardofs::SAVE_FLAGS, flags);
    save_record_seal(rec);
}
