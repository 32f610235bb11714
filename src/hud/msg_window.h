// The modal message window of the touch panel: a framed text with up to three buttons
// (OK, YES, NO), an optional class icon and an optional time-out that takes a default
// answer. The owner keeps the window pointer in a slot and passes the slot's address;
// an empty slot makes every operation a no-op that reports false. Main thread only.
#pragma once
#include <cstdint>

struct AetObj;
struct TouchRegion;

constexpr uint32_t MSGWIN_LAYOUT = 0x2002C;
constexpr uint32_t MSGWIN_ICON_LAYOUT = 0x120008;

enum : uint32_t {
    MSGWIN_OK = 0x1, MSGWIN_YES = 0x2, MSGWIN_NO = 0x4,
    MSGWIN_ICON_SNIPE = 0x20, MSGWIN_ICON_SUP = 0x40, MSGWIN_ICON_HEAVY = 0x80,
    MSGWIN_CUE_A = 0x100, MSGWIN_CUE_B = 0x200,
};
enum : int { MSGWIN_CHOICE_OK = 0, MSGWIN_CHOICE_YES = 1, MSGWIN_CHOICE_NO = 2 };
enum : int { MSGWIN_CLOSED = 0, MSGWIN_OPEN = 1, MSGWIN_ANSWERED = 2, MSGWIN_CLOSING = 3, MSGWIN_RESET = 4 };

struct MsgWinSlot {
    AetObj* obj;
    int32_t step;
    uint32_t spare;
    uint32_t word;
    int32_t flags;  // bit 0 draw, bit 1 update
    float value;
};

struct MsgWindow {
    MsgWinSlot slots[10];
    TouchRegion* regions[3];
    uint32_t state;
    int32_t choice;
    int32_t default_choice;
    uint8_t open_request;
    uint8_t choice_shown;
    uint8_t close_request;
    int32_t text_id;
    uint32_t style;
    uint32_t flags;
    uint32_t disabled;
    float priority;
    int32_t timeout;
    uint32_t spare;
    char text[1024];
    uint32_t mode;  // bit 0 text mode, bit 1 time-out active
};

void msgwin_create(MsgWindow** slot);
void msgwin_construct(MsgWindow* w);
void msgwin_init(MsgWindow* w);
bool overlay_entry_setup(int timeout, int text_id, MsgWindow* w, uint32_t style, uint32_t flags);
bool msgwin_open(MsgWindow** slot, uint32_t flags, int text_id, uint32_t style, int timeout);
bool msgwin_set_text(const char* text, MsgWindow** slot);
void msgwin_update(MsgWindow* w);
void msgwin_draw(MsgWindow* w);
void msgwin_reset(MsgWindow* w);
void msgwin_release(MsgWindow** slot);

// The built-in texts by id (1..12; "" for 0 and outside).
const char* msgwin_builtin_text(int id);
