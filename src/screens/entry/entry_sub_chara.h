// The character screen of the entry's touch panel (mode 2): the thirteen character buttons
// around the portrait of the selected one, the touched button's flash, the decide button
// and the loading plate until the portraits are ready. Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/entry_sub.h"

class EntrySubChara : public EntrySubMode {
public:
    ~EntrySubChara() override;
    void begin(EntrySubMonitor* sub) override;
    void update(EntrySubMonitor* sub) override;
    void draw(EntrySubMonitor* sub) override;

    struct Chara {
        AetSlot slot;
        int32_t step;
        int32_t x, y;
        int32_t gender;
        char type_text[64];
        int32_t index;
    };
    AetSlot slots[5]{};
    int32_t decide_step = 0, loading_step = 0;
    Chara charas[13]{};
};

void entry_sub_chara_register();
