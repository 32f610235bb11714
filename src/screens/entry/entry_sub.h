// The card entry's sub-monitor (the touch panel's screen): the frame common to every
// entry step (operator with balloon, title, seconds left with the last-ten-seconds
// count-down, clock, background movie) and one sub screen per main mode, switched when
// the main side's mode number changes. It follows the main side through a copy of the
// entry's status block and answers only through its busy bits. Main thread only.
#pragma once
#include <cstdint>

#include "screens/entry/card_entry.h"
#include "ui2d/aet_obj.h"

struct TouchRegion;
struct EntrySubMonitor;

constexpr uint32_t ENTRY_SUB_LAYOUT = 0x120001;
constexpr int32_t ENTRY_SUB_CUE_TICK = 0x100E1;
constexpr int ENTRY_SUB_BALLOONS = 18;
enum : uint32_t { ENTRY_SUB_BUSY_KEYPAD = 0x1, ENTRY_SUB_BUSY_RESULT = 0x2 };
enum EntrySubPanel {
    SUB_HEADER = 0, SUB_TIME = 1, SUB_TITLE_BASE = 2, SUB_OP_LOOP = 3, SUB_OP_TALK = 4, SUB_OP_TOUCH = 5,
    SUB_BALLOON = 6, SUB_COUNTDOWN = 7, SUB_TITLE_TEXT = 8, SUB_PANEL_SLOTS = 9,
};

// The sub screens: end comes before update in this family, and draw_late draws over the
// frame's panel.
class EntrySubMode {
public:
    virtual ~EntrySubMode() = default;
    virtual void begin(EntrySubMonitor*) {}
    virtual void end(EntrySubMonitor*) {}
    virtual void update(EntrySubMonitor*) {}
    virtual void draw(EntrySubMonitor*) {}
    virtual void draw_late(EntrySubMonitor*) {}
};
using EntrySubMaker = EntrySubMode* (*)(int32_t mode);
// Installs the sub screen of a main mode 0..9 (null: none).
void entry_sub_register(int32_t mode, EntrySubMaker maker);
void entry_sub_modes_reset();
EntrySubMode* entry_sub_mode_create(int32_t mode);

struct AvatarPortrait {
    int32_t index;  // 13 none
    uint8_t shown;
    uint8_t style;
};

struct EntrySubMonitor {
    EntryStatus status;
    AetSlot base[3];   // empty, "waku", "time_server"
    AetSlot panel[SUB_PANEL_SLOTS];
    int32_t panel_step[SUB_PANEL_SLOTS];
    AvatarPortrait portrait;
    EntrySubMode* screen;
    int32_t screen_number;
    uint8_t changed;
    int32_t loader_state;
    int32_t last_second;
    uint32_t busy;
    TouchRegion* op_touch;
    int32_t arms_parts[4];
    void* preview_robot;
    float saved_view[2];
    int32_t balloon_bound;  // the balloon index the balloon node draws
    int32_t title_bound;    // the title sprite the title node draws (-1 none)
};

void entry_sub_create(const EntryStatus* status, EntrySubMonitor** out);
void entry_sub_construct(EntrySubMonitor* sub);
void entry_sub_reset(EntrySubMonitor* sub);
void entry_sub_set_status(EntrySubMonitor* sub, const EntryStatus& status);
// The frame's parts of reset and update.
void entry_sub_frame_setup_base(EntrySubMonitor* sub);
void entry_sub_frame_setup_panel(EntrySubMonitor* sub);
void entry_sub_frame_update_base(EntrySubMonitor* sub);
void entry_sub_frame_update_panel(EntrySubMonitor* sub);
void entry_sub_update(EntrySubMonitor* sub);
void entry_sub_draw(EntrySubMonitor* sub);
void entry_sub_exit(EntrySubMonitor* sub);
void entry_sub_destruct(EntrySubMonitor* sub);
void entry_sub_destroy(EntrySubMonitor* sub);  // destruct and free

// Texts and sprites of the frame.
const char* entry_balloon_text(int32_t index);  // "" outside 0..17
int32_t entry_title_sprite(int32_t mode);       // -1 outside 0..9

// Node callbacks of the frame; aet_cb_sprite_id is shared with the other menu screens.
bool aet_cb_sprite_id(SprDraw* node, uintptr_t sprite_id);
bool entry_cb_seconds(SprDraw* node, uintptr_t frames);
bool entry_cb_balloon(SprDraw* node, uintptr_t index);
