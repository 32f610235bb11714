// The current player's data: the record of the player in play, or the default
// record when none is loaded (never null). Loaded from and stored to save slot 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "card/cardrec.h"

constexpr size_t PDATA_STATS_SIZE = 1772;
constexpr size_t PDATA_CUSTOM_SIZE = 928;

struct PlayerStats {
    uint8_t b[PDATA_STATS_SIZE] = {};
};
struct CustomData {
    uint8_t b[PDATA_CUSTOM_SIZE] = {};
};

constexpr size_t PDATA_ITEMS_SIZE = 3092;
constexpr size_t PDATA_ITEMS_NEW = 3028;   // 24 x u16 new items inside the item block
constexpr int PDATA_TOKEN_KINDS = 35;
constexpr int PDATA_FRIENDS = 34;
constexpr int PDATA_COUNTERS = 35;

// The player's item block (held bitmap at 4, developed bitmap at 1516, new items at 3028).
struct CustomItemWork {
    uint8_t b[PDATA_ITEMS_SIZE] = {};
};

struct PdataFriend {
    uint32_t id = 0;
    uint8_t flag = 0;
};

struct PlayerData {
    uint32_t state = 0;    // non-zero: loaded; bit 6 blocks the start
    int32_t player_id = 0;
    uint32_t status = 0;   // raw status word; callers use the named helpers
    char name[32] = {};
    char nick[44] = {};
    char second_name[64] = {};
    float game_points = 0.0f;
    float free_time = 0.0f;          // the free-time reserve (seconds)
    uint32_t per_play = 0;           // per-play status word
    int32_t continue_countdown = 0;  // frames
    PlayerStats stats;
    CustomData custom;
    CustomItemWork items;
    uint32_t tokens[3][PDATA_TOKEN_KINDS] = {};   // gained, paid, bought
    PdataFriend friends[PDATA_FRIENDS];
    int32_t friend_capacity = 10;    // 0, 4 or 10
    int32_t misconduct = 0;
    int32_t material_totals[PDATA_COUNTERS] = {};
    int32_t allowances[PDATA_COUNTERS] = {};      // daily purchase allowance, -1 unlimited
    uint16_t wish_list[5] = {};
    // The save record this player was loaded from: the fields the player data does not
    // interpret go back unchanged.
    PlayerSaveRecord source;
};

// Status word bits with one meaning for every caller.
namespace pdstatus {
constexpr uint32_t SESSION = 1u << 9, CUSTOMISE = 1u << 11, NAME_REFUSED = 0x8000,
                   FORCED_RENAME = 0x80000, WEB_APPLIED = 0x100000;
}

namespace cardimpl {
PlayerData& pdata_current();
bool pdata_is_loaded();
void pdata_unload();   // back to the default record
// Copies at most cap-1 bytes of the name, always NUL-terminated.
void pdata_get_name(char* buf, size_t cap);
float pdata_get_game_points();
// Subtracts, never below 0; a negative or non-finite amount does nothing.
void pdata_expend_game_points(float amount, bool count_as_spent = true, PlayerData* pd = nullptr);
void pdata_get_stats(PlayerStats& out);
void pdata_set_stats(const PlayerStats& in);
bool pdata_get_custom(CustomData& out);
void pdata_set_custom(const CustomData& in);
void pdata_set_session_flag(bool on);    // status bit 9
void pdata_set_customise_flag(bool on);  // status bit 11
void pdata_set_forced_rename(bool on);   // status 0x80000
void pdata_set_orvix_applied(bool on);   // status 0x100000 (web data applied)
bool pdata_session_open();
void pdata_get_second_name(char* buf, size_t cap);
// Sets the name (at most 31 characters; an empty or missing name is refused and marks
// the name refused, 0x8000).
void pdata_set_name(const char* name);
void pdata_copy_custom_block(CustomItemWork& out);
void pdata_set_items(const CustomItemWork& in);
// All game points when amount <= 0.
void pdata_forfeit_game_points(float amount);
// Takes the points left (the record keeps 0); false when there were none.
bool pdata_take_unused_gp(float* amount_out = nullptr);
float pdata_get_free_time();
// Friends: ids are card ids; 0 marks a free entry. Capacity is 0, 4 or 10.
int pdata_friend_capacity();
int pdata_friend_count();
bool pdata_friend_can_add(uint32_t id);
bool pdata_friend_add(uint32_t id);
bool pdata_friend_remove(uint32_t id);
void pdata_friend_compact();
// Counters by material/kind index 0..34; false (or -1) outside.
bool pdata_add_material_total(int index, int amount);
int pdata_counter_allowance(int index);
int& pdata_misconduct_count();
// What the play-end upload takes: the new items, tokens 29..34 of the three rows, the
// first ten friends. The token rows are cleared after the upload was acknowledged.
bool pdata_new_items(uint16_t out[24]);
bool pdata_end_tokens(uint32_t gained[6], uint32_t paid[6], uint32_t bought[6]);
void pdata_clear_tokens();
int pdata_friend_ids(uint32_t ids[10], uint8_t flags[10]);

// Save slot 0: the save record of the player in play.
PlayerSaveRecord& save_slot_record();
// Loads the player data from save slot 0; false (default record kept) when the
// slot's record does not check out.
bool save_slot_load_pdata(int slot = 0, bool keep_version_up = false);
// Builds save slot 0's record from the player data.
void save_slot_store_pdata(int slot = 0, int mode = 0);
}  // namespace cardimpl
