// Scoring's imports: the customise item table (chips and the ownership bits of an item-info
// bitmap) and the conduct warning screen, both of the front end above the battle layer; and
// the wall clock of the event schedule, kept as an entry because tests set the date.
// Defaults: a game without those layers (no item is a chip, no screen opens) and the
// machine's clock. Start-up installs the real ones (score_install). Tests replace the item
// entries and `now_utc` (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct ScoreImports {
    bool (*item_is_chip)(int id);
    int32_t (*chip_cost)(int id);                             // development points; -1 not a chip
    bool (*item_owned)(const uint8_t* info, int id);          // in the 756-byte item-info layout
    bool (*item_set_owned)(uint8_t* info, int id);
    void (*misconduct_warning)();                             // opened once per battle
    bool (*now_utc)(int64_t* out);                            // seconds since 1970 UTC; false unreadable
};

ScoreImports& score_imports();
// The machine's clock (the event schedule's clock outside tests).
bool score_machine_clock(int64_t* out);
// Start-up: the real implementations of the layers above, and the check of each entry.
class ImportsRows;
void score_install();
void score_imports_check(ImportsRows& rows);
