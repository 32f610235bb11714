// Chip loadouts: the sixteen chip slots a player fills on the customise screens. The chip
// capacity of four robot parts, cost and count of a loadout, adding, removing and trimming
// chips to the capacity, look-ups, and which weapon mode the weapon chips boost. The items
// are the customise item table's (the HUD's imports), the capacities the robot parts data's,
// the mode counters the arms table's, the chip rows what chip_table_set was given; without
// an item table nothing is a chip and every capacity is 0.
#pragma once
#include <cstdint>

constexpr int CHIP_COUNT = 319;
constexpr int CHIP_SLOTS = 16;
constexpr int CSTM_ITEM_COUNT = 18527;

struct ChipRow {
    int32_t cost;
    int32_t type;
    int32_t level;
    uint32_t flags;  // bit 0 in use, bit 1 has a value
    int32_t key;     // chip family
    int32_t value;
    float f[8];
};

// The customise data loader fills the chip table (at most 319 rows; the rest are cleared).
void chip_table_set(const ChipRow* rows, int count);

ChipRow* chip_row(int index);
// The loadout rules over the chip table and the parts' capacities (the customise module
// keeps its own over its item table: cstm_shared.h).
int chip_param_sum(const uint16_t* parts, bool no_cap);
int chip_capacity(const uint16_t* parts);
int chip_cost_sum(const uint16_t* loadout);
int chip_count(const uint16_t* loadout);
int chip_find_by_key(const uint16_t* loadout, int key);
int chip_list_add(int item, uint16_t* loadout);
bool chip_list_remove(uint16_t* loadout, int entry);
int chip_list_fill(const uint16_t* parts, uint16_t* out, const uint16_t* in);
int chip_pick_weapon_mode(const uint16_t* loadout, int arms, int* level);
int chip_pick_weapon_mode2(const uint16_t* loadout, int arms, int* level);
int chip_value_if_flagged(int index);
bool chip_debug_set(int index, char code, float value);
// The per-chip float that chip_debug_set code '2' writes.
float chip_debug_float(int index);
