// Entry mode 1: game points are bought for coins (three sizes), then the entry ends.
// Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/card_entry.h"

struct TouchRegion;

constexpr uint32_t ENTRY_GP_LAYOUT = 0xB0002;

// The cost entry (0..4) of size 0 S, 1 M, 2 L by the operator's price mode (outside 0..2
// reads as 0).
int entry_gp_cost_entry(int price_mode, int size);

class EntryModeGamePoint : public EntryModeBase {
public:
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;

    int32_t selected = 0;  // 0 S, 1 M, 2 L
    int32_t phase = 1;     // 1 choosing, 2 paying
    int32_t buying = 0;    // the cost entry being bought
    int32_t countdown = 0;
    int32_t limit = 0;
    int32_t last_voice = 0;
    TouchRegion* sizes[3] = {};
};
EntryModeBase* entry_gp_make();
