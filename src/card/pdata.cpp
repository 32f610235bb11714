// Current player data and save slot 0.
#include "card/pdata.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/log_levels.h"

namespace {
PlayerData g_default;
PlayerData g_current;
bool g_loaded = false;
PlayerSaveRecord g_slot;
bool g_slot_init = false;
}  // namespace

namespace cardimpl {
PlayerData& pdata_current() {
    if (!g_loaded) {
        g_default = PlayerData();   // callers never see another player's leftovers
        return g_default;
    }
    return g_current;
}
bool pdata_is_loaded() { return g_loaded; }
void pdata_unload() {
    g_current = PlayerData();
    g_loaded = false;
}

void pdata_get_name(char* buf, size_t cap) {
    if (!buf || cap == 0) return;
    const PlayerData& pd = pdata_current();
    size_t n = strnlen(pd.name, sizeof pd.name);
    if (n > cap - 1) n = cap - 1;
    std::memcpy(buf, pd.name, n);
    buf[n] = 0;
}

float pdata_get_game_points() { return pdata_current().game_points; }

void pdata_expend_game_points(float amount, bool, PlayerData* pd) {
    if (!(amount > 0.0f) || !std::isfinite(amount)) return;
    PlayerData& p = pd ? *pd : pdata_current();
    p.game_points = p.game_points > amount ? p.game_points - amount : 0.0f;
}

void pdata_get_stats(PlayerStats& out) { out = pdata_current().stats; }
void pdata_set_stats(const PlayerStats& in) { pdata_current().stats = in; }
bool pdata_get_custom(CustomData& out) {
    out = pdata_current().custom;
    return true;
}
void pdata_set_custom(const CustomData& in) { pdata_current().custom = in; }

static void set_status_bit(uint32_t bit, bool on) {
    PlayerData& p = pdata_current();
    p.status = on ? (p.status | bit) : (p.status & ~bit);
}
void pdata_set_session_flag(bool on) { set_status_bit(1u << 9, on); }
void pdata_set_customise_flag(bool on) { set_status_bit(1u << 11, on); }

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
    PlayerData pd;
    pd.state = 1;
    pd.player_id = int32_t(save_rec_u32(rec, cardofs::CARD_ID));
    std::string name = save_get_name(rec);
    std::strncpy(pd.name, name.c_str(), sizeof pd.name - 1);
    std::memcpy(pd.nick, rec.b + cardofs::SAVE_NICK, sizeof pd.nick - 1);
    g_current = pd;
    g_loaded = true;
    return true;
}

void save_slot_store_pdata(int, int) {
    PlayerSaveRecord& rec = save_slot_record();
    const PlayerData& pd = pdata_current();
    save_set_name(pd.name, rec);
    save_set_nick_name(pd.nick, rec);
    save_record_seal(rec);
}
}  // namespace cardimpl
