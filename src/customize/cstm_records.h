// The records customise reads of its neighbours (medals, counters, trades, purchases, chips,
// robot parts) and the answers it makes of them.
#pragma once
#include <cstdint>

struct CstmBox;
struct PlayerSaveRecord;
struct CstmTransferRequest;

// A medal record as the material and medal view reads it (medals 0..168).
struct CstmMedalInfo {
    uint32_t flags = 0;       // 0x8 / 0x10 the page, 0x800 hidden, 0x40..0x400 the category
    int16_t order = 0;        // display order
    int32_t value = 0;
    const char* name = nullptr;
    const char* text = nullptr;
    int32_t icon = -1;
    const char* unit = nullptr;  // the unit of its progress count
};

// A counter record (counters 1..34) as the exchange and the shared routines read it.
struct CstmCounterInfo {
    int8_t family = -1;        // 0..3, -1 seeds
    int8_t rarity = 1;         // 1..6
    int32_t icon = -1;         // sprite id
    const char* name = nullptr;
    const char* text = nullptr;  // description
    uint8_t token_index = 0xFF;  // what a token exchange of it costs
    uint16_t token_amount = 0;
    int32_t points_price = 0;    // game points of a points exchange
};

// One trade entry the title-server session received.
struct CstmTradeEntry {
    int32_t type = 0, value = 0, days = 0;
};

// The 16-byte purchase request handed to the session.
struct CstmPurchaseRequest {
    uint32_t player1 = 0;
    uint16_t item = 0;
    uint8_t counter = 255;
    uint8_t units = 0;
    uint32_t player2 = 0, player3 = 0;
};

// A chip-table row (chips 0..318).
struct CstmChipRow {
    int32_t cost = 0;
    uint8_t grade = 0;
    uint8_t family = 0;  // rows with bit 0x2 have an action group
    float extra = 0;     // the slot effects' extra value
    float effects[4] = {};
    int32_t type = 0;    // the system key
    int8_t group = 0;    // the chip tab it is listed under (0..2)
    // What the chip's texts and icons show.
    int8_t stars = 0;
    int32_t power_source = -1;  // an arms id, or -2 for the fixed power below
    float power = 0;
    int32_t action_kind = -1;   // 0..2 of a chip with an action group, -1 none
    int32_t icon_type = 0;      // 0..141, the type icons
    const char* name = nullptr;
    const char* text = nullptr;
};

// A robot part record as customise reads it (by a part item's kind value).
struct CstmPartRecord {
    int32_t slot = 0;          // 0 head, 1 body, 2 arm, 3 leg
    float values[26] = {};     // by value slot; multipliers as offsets from 1.0
    float chip_capacity = 0;   // the part's chip-capacity parameter
    uint16_t set_id = 0;
};

// The set bonus of four robot parts (the robot part records); false: not a set.
bool cstm_set_bonus(const uint16_t part_items[4], float out[26]);
// A copy of save slot 0's record (false while no player is loaded), for the transfer answer.
bool cstm_save_record(PlayerSaveRecord& out);

// A counter record: the material record of the scoring tables (family, rank, icon, name,
// text; the seed family reads -1; its token cost and game-point price). A robot part record from the parts data (a part item's kind value is its part
// id; false for no row or a kind beyond the legs). The chip rows are chip_table_row's.
bool cstm_counter_info_of_material(int index, CstmCounterInfo* out);
bool cstm_part_record_of_part(uint32_t part, CstmPartRecord* out);

// A medal record 0..167 of the field's medal table (its flag word, display order, threshold
// as the value, icon, and the name, description and unit texts); false for any other index.
bool cstm_medal_info(int index, CstmMedalInfo* out);
// The two material exchange settings: the lower pieces needed per piece and the highest rank
// that can be made.
void cstm_exchange_settings(int* needed, int* highest_rank);
// A pilot class 0..45's name (the scoring's class table); null outside.
const char* cstm_class_name(int cls);

// A career condition of an item (its first medal pair: a 16-bit flag word and a count):
// false unless flag 0x8000 is set; then whether the current player's medal award counts
// meet the medal filter of the flag word's low bits (the field's medal summary).
bool cstm_career_condition_met(uint16_t flags, uint16_t value);
// How many more a career medal of the stock page needs: its threshold less the current
// player's career count (its stats block) modulo the threshold; 0 for a medal without one.
int cstm_medal_remaining(int medal);
