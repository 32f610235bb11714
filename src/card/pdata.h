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

struct PlayerData {
    uint32_t state = 0;    // non-zero: loaded; bit 6 blocks the start
    int32_t player_id = 0;
    uint32_t status = 0;   // raw status word; callers use the named helpers
    char name[32] = {};
    char nick[44] = {};
    float game_points = 0.0f;
    PlayerStats stats;
    CustomData custom;
};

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

// Save slot 0: the save record of the player in play.
PlayerSaveRecord& save_slot_record();
// Loads the player data from save slot 0; false (default record kept) when the
// slot's record does not check out.
bool save_slot_load_pdata(int slot = 0, bool keep_version_up = false);
// Builds save slot 0's record from the player data.
void save_slot_store_pdata(int slot = 0, int mode = 0);
}  // namespace cardimpl
