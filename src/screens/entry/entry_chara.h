// Entry mode 2, the character selection of a new pilot: thirteen characters with their
// portraits and voices, decided in the entry's message window (or kept as selected when
// the time runs out), then the name entry. Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/card_entry.h"

struct TouchRegion;

constexpr uint32_t ENTRY_CHARA_LAYOUT = 0xC0001;
constexpr int ENTRY_CHARA_ROWS = 13;

struct EntryModeCharaRow {
    int32_t preset;
    int32_t chara;
    int32_t voices[5];
};
// Row i of the character table (null outside 0..12).
const EntryModeCharaRow* entry_chara_row(int i);
// The whole table as the card entry's voice rows (character number and its five voices).
void entry_chara_voice_rows(EntryCharaVoice (&out)[ENTRY_CHARA_ROWS]);

class EntryModeSelectChara : public EntryModeBase {
public:
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;

    int32_t selected = 0;
    TouchRegion* rows[ENTRY_CHARA_ROWS] = {};
    TouchRegion* voice_key = nullptr;
    TouchRegion* decide_key = nullptr;
    int32_t phase = 0;
    uint8_t ready = 0;
};
EntryModeBase* entry_select_chara_make();
