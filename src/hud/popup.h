// Popup notice windows over any screen: a framed text with up to three answer buttons
// (OK, NO, YES), an optional game-point button, count-down, class or card-renewal icon
// and card reminder. Windows queue: only the front one is active; a newer window pushes
// the older ones aside (they close with their default answers). While any window exists,
// only popup buttons (touch group 0x1000) react. Owners keep the window pointer in a slot
// of their own and pass the slot's address. Task 71. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

struct AetObj;
struct TouchRegion;
struct SprDraw;

constexpr int POPUP_TASK = 71;
constexpr uint32_t POPUP_SIZED_LAYOUT = 0x2002C;
constexpr uint32_t POPUP_LAYOUT = 0x2003E;
constexpr uint32_t POPUP_ICON_LAYOUT = 0x120008;
constexpr uint32_t POPUP_TOUCH_GROUP = 0x1000;

enum : uint32_t {
    POPUP_OK = 0x1, POPUP_NO = 0x2, POPUP_YES = 0x4, POPUP_GP = 0x8,
    POPUP_COUNT10 = 0x10, POPUP_COUNT20 = 0x20, POPUP_CARD = 0x80,
    POPUP_DEFAULT_OK = 0x100, POPUP_DEFAULT_NO = 0x200, POPUP_DEFAULT_YES = 0x400,
    POPUP_SIZE4 = 0x1000, POPUP_SIZE6 = 0x2000, POPUP_SIZE8 = 0x4000,
    POPUP_NOT_BLOCKING = 0x8000, POPUP_AUTO_CLOSE = 0x10000,
    POPUP_CUE_D0 = 0x20000, POPUP_CUE_CF = 0x40000, POPUP_CUE_1F = 0x400000,
    POPUP_ICON_HEAVY = 0x80000, POPUP_ICON_SNIPE = 0x100000, POPUP_ICON_SUP = 0x200000, POPUP_ICON_RENEWAL = 0x800000,
};
enum : int { POPUP_ANSWER_OK = 0, POPUP_ANSWER_NO = 1, POPUP_ANSWER_YES = 2, POPUP_ANSWER_GP = 3 };
enum : uint32_t {
    POPUP_W_ALIVE = 0x1, POPUP_W_CLOSE = 0x2, POPUP_W_REMOVE = 0x4, POPUP_W_ANSWERED = 0x8, POPUP_W_TEXT = 0x10,
    POPUP_W_BLOCKING = 0x40, POPUP_W_PUSHED = 0x80,
};

struct PopupSlot {
    AetObj* obj;
    int32_t step;
};

struct PopupButton {
    uint8_t enabled;
    int32_t index;
    PopupSlot slots[2];  // the button (the game-point button: its lamp) and the lamp's effect
    TouchRegion* region;
    int32_t step;        // the button's press and closing steps
    int32_t lamp;        // game-point button: -1 unknown, 0 off, 1 on
};

using PopupTextCallback = void (*)(SprDraw* box, uintptr_t value);

struct PopupWindow {
    uint32_t flags;
    int32_t style;
    int32_t state;  // 0 new, 1 open, 2 answered, 3 closing, 4 closed
    PopupSlot slots[7];  // frame background, frame, spare, count-down, card reminder, icon, opening flash
    PopupButton buttons[4];
    float priority;
    uint32_t options;
    int32_t result;
    int32_t selected;
    int32_t time_left;
    float countdown_seconds;
    float seconds;
    uint8_t countdown_pending;
    int32_t size;
    char* text;
    PopupTextCallback text_cb;
    uintptr_t text_value;
    PopupWindow* next;
    // The screen that opened the window: when it ends, the window is closed for it.
    const void* owner;
    int32_t owner_tid, owner_uid;
    const void* owner_work;
    PopupWindow** slot_ref;  // the owner's slot, emptied when the window goes while it still names it
};


void popup_task_open();
void popup_task_close();
bool popup_open(PopupWindow** slot, int style, uint32_t options, float seconds);
bool popup_close(PopupWindow** slot);
bool popup_is_closed(PopupWindow* const* slot);
int popup_get_result(PopupWindow* const* slot);
bool popup_set_priority(PopupWindow** slot, float priority);
bool popup_set_text(PopupWindow** slot, const char* text);
bool popup_set_text_callback(PopupWindow** slot, PopupTextCallback cb, uintptr_t value);
bool popup_set_cursor(PopupWindow** slot, int choice);
bool popup_set_countdown(PopupWindow** slot, float seconds);
bool popup_is_timed_out(PopupWindow* const* slot);
bool popup_is_busy();

// The task's frame (also run by the task itself) and drawing.
void popup_task_update();
void popup_task_draw();
int popup_window_count();
bool popup_exists(const PopupWindow* w);
PopupWindow* popup_front();
