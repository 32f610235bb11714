// Entry mode 3, the name entry: the player name typed on the touch keyboard (pages and
// labels of name_keys.h), checked for NG words, confirmed in the entry's message window,
// or "Soldier" and a number when the time runs out. Also the forced rename of a registered
// card whose name is refused. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "screens/entry/card_entry.h"
#include "screens/entry/name_keys.h"

struct TouchRegion;

constexpr uint32_t ENTRY_NAME_LAYOUT = 0xC0002;
constexpr uint32_t ENTRY_VOICE_LAYOUT = 0xC0000;
constexpr int NAME_FUNCTION_KEYS = 14;
enum NameFunctionKey : int {
    NAME_KEY_HANKAKU = 0, NAME_KEY_ZENKAKU, NAME_KEY_HIRAGANA, NAME_KEY_KATAKANA, NAME_KEY_KANJI, NAME_KEY_ENG,
    NAME_KEY_SYMBOL, NAME_KEY_DELETE, NAME_KEY_UP, NAME_KEY_DOWN, NAME_KEY_RIGHT, NAME_KEY_LEFT, NAME_KEY_DECIDE,
    NAME_KEY_PUBLISH,
};

class EntryModeNameEntry : public EntryModeBase {
public:
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;

    std::string typed;
    std::string default_name;
    int32_t phase = 0;
    int32_t cooldown = 0;
    NameCells cells;
    TouchRegion* char_keys[NAME_KEYS] = {};
    TouchRegion* function_keys[NAME_FUNCTION_KEYS] = {};
    TouchRegion* voice_key = nullptr;
    int32_t page = 0;
    int32_t reading_key = 0;
    int32_t variant = 0;
    int32_t variant_count = 1;
    const char* const* labels = nullptr;
    uint8_t enables[NAME_FUNCTION_KEYS] = {};
    bool fixed = false;  // a name was decided (typed or the time-out's)
};
EntryModeBase* entry_name_entry_make();

// The message-window texts of the name entry (on the work's message window).
void name_msg_confirm(CardEntryWork* w, const char* name);
void name_msg_ng_word(CardEntryWork* w, const char* name);
void name_msg_decided(CardEntryWork* w, const char* name);
void name_msg_empty(CardEntryWork* w);
// The name is empty or spaces only (narrow or wide).
bool name_is_blank(const char* name);
