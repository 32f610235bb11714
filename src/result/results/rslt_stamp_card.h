// The union stamp card of the co-operative prize screen: ten slots that persist from play to
// play as one byte of the stats block, stamps that fly from opened boxes or are issued as
// bonuses, the card that completes on the tenth slot and the pending card rewards.
// Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

constexpr uint32_t STAMP_LAYOUT = 0x170005;
constexpr int STAMP_RECORDS = 45;

struct StampRecord {
    uint8_t in_use = 0, done = 0, bonus = 0, special = 0;
    int32_t slot = -1;
    int32_t delay = 0;
    int32_t order = -1;
    AetSlot stamp{};
    AetSlot spstamp{};
    int32_t state = 0;  // 0 waiting, 1 rising, 2 flying, 3 stamping, 4 finishing, 5 resting
    float x = 0, y = 0, tx = 0, ty = 0;
};

struct StampCard {
    int32_t card_slot = 0;
    int32_t pending = 0;    // completed cards not yet paid
    int32_t counter = 0;    // stamp order counter
    StampRecord rec[STAMP_RECORDS];
    AetSlot reward{};       // layer [3] "reward"
    int32_t landing_cues = 0;  // ours (tests)
};

// The card position from the stats block's stamp progress byte (slot mod 10, rewards / 10).
void stamp_card_load(StampCard* c, uint8_t progress);
void stamp_clear_all(StampCard* c);
StampRecord* stamp_alloc(StampCard* c);
void stamp_place_static(StampCard* c, int slot);
StampRecord* stamp_from_cell(StampCard* c, int cell, int delay);
StampRecord* stamp_bonus(StampCard* c, int delay, bool special);
void stamp_card_clear_oldest(StampCard* c);
void stamp_update_all(StampCard* c);
void stamp_finish_all(StampCard* c);
bool stamp_all_done(const StampCard* c);
void stamp_draw_all(StampCard* c);
void stamp_free_all(StampCard* c);
// The stats block's stamp progress byte (ours: byte 1768): rewritten with the card slot.
constexpr int STAMP_PROGRESS_BYTE = 1768;
void stamp_card_store(const StampCard* c);
