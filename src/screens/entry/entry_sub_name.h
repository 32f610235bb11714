// The name keyboard of the entry's touch panel (mode 3): the portrait frame, the ten name
// cells with the cursor, the fourteen function buttons (lit on their pages, greyed while
// disabled) and the sixty keys labelled from the status. The name-entry mode does the
// typing; this screen only draws what the status says. Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/entry_sub.h"

// The function button's idle and lit compositions for a variant (lit: null when it has none)
// and whether it is lit on a page; its cover (null for the publication button).
const char* name_sub_button_idle(int button, int variant);
const char* name_sub_button_lit(int button, int variant);
bool name_sub_button_lit_on(int button, int page);
const char* name_sub_button_cover(int button);

class EntrySubNameEntry : public EntrySubMode {
public:
    ~EntrySubNameEntry() override;
    void begin(EntrySubMonitor* sub) override;
    void update(EntrySubMonitor* sub) override;
    void draw(EntrySubMonitor* sub) override;

    AetSlot frames[2]{};
    AetSlot cursor{};
    int32_t cell_x[10] = {}, cell_y[10] = {};
    AetSlot buttons[14]{};
    AetSlot covers[14]{};
    uint8_t cover_pressed[14] = {};
    uint8_t button_lit[14] = {};  // shown as lit (for tests)
    AetSlot keys[60]{};
    int32_t prev_page = 7;
    const EntryStatus* source = nullptr;
};

void entry_sub_name_register();
