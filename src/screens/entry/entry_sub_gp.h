// The game-point screen of the entry's touch panel (mode 1): the three sizes lit, black or
// short of credits by what the inserted credits buy, the bought size's plate and flash,
// bonus plates and the over-limit marks on sizes above what the credits reach. Main thread
// only.
#pragma once
#include <cstdint>

#include "screens/entry/entry_sub.h"

// The over-limit mask (bit per size): the sizes whose price is above the largest price the
// credits reach, scanning S, M, L and stopping at the first they do not reach; 0 when they
// reach none.
uint32_t entry_sub_gp_over_limit(int credits, const int (&price)[3]);

class EntrySubGP : public EntrySubMode {
public:
    ~EntrySubGP() override;
    void begin(EntrySubMonitor* sub) override;
    void update(EntrySubMonitor* sub) override;
    void draw(EntrySubMonitor* sub) override;

    AetSlot slots[18]{};
    int32_t steps[18] = {};
    int32_t remembered[3] = {-1, -1, -1};  // the size buttons' affordable state shown
    uint32_t over_limit = 0;
    uint32_t affordable = 0;  // bit per size
    // The node values: game points, price and bonus of each size.
    int32_t points[3] = {}, prices[3] = {}, bonuses[3] = {};
};

void entry_sub_gp_register();
