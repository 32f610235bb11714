// The touch screens of the PIN keypad (entry mode 6) and of the yes/no confirmation of a
// pending web-service registration (7) or card re-issue (8), with that operation's progress
// and outcome. They draw what the entry's status says and answer only through the
// sub-monitor's busy bits. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screens/entry/entry_sub.h"

constexpr uint32_t ENTRY_PIN_LAYOUT = 0xC0005;
constexpr uint32_t ENTRY_CONFIRM_LAYOUT = 0xC0004;
constexpr uint32_t ENTRY_STATUS_LAYOUT = 0xC0003;
// Progress bits the registration and re-issue modes write.
enum : uint32_t { CONFIRM_YES_RUNNING = 0x1, CONFIRM_NO_RUNNING = 0x2, CONFIRM_FAILED = 0x4, CONFIRM_DONE = 0x8 };

// Registers the keypad for mode 6 and the confirmation for modes 7 and 8.
void entry_sub_confirm_register();

class EntrySubPassword : public EntrySubMode {
public:
    ~EntrySubPassword() override;
    void begin(EntrySubMonitor* sub) override;
    void update(EntrySubMonitor* sub) override;
    void draw(EntrySubMonitor* sub) override;
    void draw_late(EntrySubMonitor* sub) override;

    struct Button {
        AetSlot body, cover;
    };
    struct Key {
        AetSlot body, cover;
        int32_t x, y;
    };
    AetSlot frame{}, effect{};
    Button buttons[3]{};  // decide, cancel, correct
    Key keys[10]{};
    int32_t frame_step = 0;
};

class EntrySubConfirm : public EntrySubMode {
public:
    ~EntrySubConfirm() override;
    void begin(EntrySubMonitor* sub) override;
    void update(EntrySubMonitor* sub) override;
    void draw(EntrySubMonitor* sub) override;

    struct Button {
        AetSlot body, cover;
        int32_t step;
    };
    int32_t result_index = -1;
    AetSlot frame[2]{};  // "confirm_waku", the title
    AetSlot status{};
    int32_t status_step = 0;
    Button buttons[2]{};  // yes, no
    uint8_t ready = 0;
    uint8_t finish = 0;
    int32_t text_index = 0;  // 0 registration, 1 re-issue
    float hold = 0.0f;
    const EntryStatus* source = nullptr;  // the monitor's status copy, for the texts
};

// Texts of the confirmation (index clamped to 0..1). The first carries the application's
// date and time, read from the card identification block and word as nine little-endian
// 32-bit fields (seconds, minutes, hours, day, month 0..11, years since 1900, ...).
void confirm_text_a(char* out, size_t size, int32_t index, const EntryStatus& status);
const char* confirm_title_b(int32_t index);
const char* confirm_text_b(int32_t index);
// The status animation for a text index and step 0..3 ("" outside).
const char* confirm_status_comp(int32_t index, int32_t step);

// Node callbacks: user is the confirmation screen (texts) or a status field of the monitor
// (the entered digit of a star place, the digit printed on a key).
bool confirm_cb_text_a(SprDraw* node, uintptr_t screen);
bool confirm_cb_title_b(SprDraw* node, uintptr_t screen);
bool confirm_cb_text_b(SprDraw* node, uintptr_t screen);
bool pin_cb_star(SprDraw* node, uintptr_t entered_digit);
bool pin_cb_digit(SprDraw* node, uintptr_t key_digit);
