// The chip development queue of the player data: the chip under development, the next two
// chips, the chip list and the chip reservations that arrive with the player's data.
// What a chip is, what it costs and the ownership bits of an item block are the customise
// item table's (score_imports).
#pragma once
#include <cstdint>

struct ChipDevelopRecord {
    uint8_t head[8] = {};  // not touched here
    uint16_t progress = 0;
    uint16_t current = 0;   // 0 = none
    uint16_t queue[2] = {0, 0};
};

struct ChipReservations {
    uint16_t ids[10] = {};
    int32_t count = 0;
};


constexpr int kChipListSize = 12;

int chip_queue_push(ChipDevelopRecord* record, int id);
bool chip_queue_cancel_current(ChipDevelopRecord* record);
bool chip_queue_complete(ChipDevelopRecord* record, uint8_t* item_block);
bool chip_queue_validate(ChipDevelopRecord* record, const uint8_t* item_block);
int chip_queue_take_reservations(ChipReservations* reservations, ChipDevelopRecord* record);
bool chip_list_validate(uint16_t* list, const uint8_t* item_block);

// The chip development points a battle brings its pilot: the title server's chip-point rate
// over time (general parameters 0x34, points per minute played; the minutes counted up to
// the battle time limit at 0x08 when it is set), at most the chip-point cap at 0x3A when set.
int32_t score_chip_points(float played_s);
