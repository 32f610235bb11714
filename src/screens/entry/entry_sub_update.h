// The card-writing screen of the entry's touch panel (modes 4 registration, 5 update and 9
// version-up): the write's composition while the card is written, then its end composition
// on success, and a debug line of the write's state. Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/entry_sub.h"

// The screen's compositions by main mode: layout, running and finished compositions.
struct EntrySubUpdateComps {
    uint32_t layout;
    const char* running;
    const char* finished;
};
EntrySubUpdateComps entry_sub_update_comps(int32_t mode);
// The debug console's line for the status ("" none).
const char* entry_sub_update_text(int32_t mode, const EntryStatus& status);

class EntrySubUpdate : public EntrySubMode {
public:
    explicit EntrySubUpdate(int32_t mode) : comps_(entry_sub_update_comps(mode)), mode_(mode) {}
    ~EntrySubUpdate() override;
    void update(EntrySubMonitor* sub) override;
    void draw(EntrySubMonitor* sub) override;

    AetSlot slot{};
    int32_t step = 0;

private:
    EntrySubUpdateComps comps_;
    int32_t mode_;
};

// Registers the card-writing screen for modes 4, 5 and 9.
void entry_sub_update_register();
