// The information overlay's message entries and its two banks of entry records, which
// other screens write while the overlay runs (the battle-intro captions' bonus notice, the
// tutorial's hold of entry 3). Plain records; the overlay clears them when it opens.
#pragma once
#include <cstdint>

constexpr int INFO_MESSAGE_ENTRIES = 3, INFO_MESSAGE_RECORDS = 5;
constexpr int INFO_ENTRY_BANKS = 2, INFO_ENTRY_RECORDS = 8;

struct InfoMessageRecord {
    int32_t phase = 0, counter = 0, aux_counter = 0, display_mode = 0;
};
struct InfoMessageEntry {
    InfoMessageRecord rec[INFO_MESSAGE_RECORDS];
};
struct InfoEntryRecord {
    int32_t state = 0, timer = 0, repeat = 0;
};

// Message entry 0..2, or null while the overlay does not exist or for another index.
InfoMessageEntry* info_overlay_entry(int entry);
// Record 0..7 of bank 0..1, or null likewise.
InfoEntryRecord* info_overlay_record(int bank, int index);
