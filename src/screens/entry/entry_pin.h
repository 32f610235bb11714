// Entry mode 6: the card's four-digit PIN on the main monitor's keypad. The PIN is checked
// by the card module against the digest the card item keeps; wrong tries count on the card
// item across insertions, and its lock-out returns the card. Entered digits never outlive
// the mode. Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/card_entry.h"
#include "screens/entry/entry_sub_confirm.h"  // ENTRY_PIN_LAYOUT

struct TouchRegion;
struct SprDraw;

enum EntryPinKey : int { PIN_KEY_ENTER = 0, PIN_KEY_CANCEL = 1, PIN_KEY_CORRECT = 2, PIN_KEY_DIGIT0 = 3 };

class EntryModePassword : public EntryModeBase {
public:
    void begin(CardEntryWork* w) override;
    bool update(CardEntryWork* w) override;
    void end(CardEntryWork* w) override;

    int32_t phase = 0;     // 0 opening, 1 keys, 2..4 wrong-PIN notice, 5 leaving, 6 left
    int32_t entered = 0;   // digits entered 0..4
    int32_t failed = 0;    // wrong tries in this mode
    uint8_t verified = 0;
    uint8_t locked = 0;    // the card item's tries are used up
    int32_t tries_left = 0;
    TouchRegion* regions[13] = {};  // enter, cancel, correct, then "t_a".."t_j"
};
EntryModeBase* entry_password_make();

// The wrong-PIN notice text (attempts left; 0: the card cannot be used).
void entry_txt_wrong_pin(SprDraw* box, uintptr_t left);
// Its text as a string (for tests and the printer).
void entry_wrong_pin_lines(int left, char* out, int cap);
// Empties the status block's entered digits.
void entry_pin_clear_digits(EntryStatus& s);
