// The results task's work and the shared frame, footer and button records every results
// page writes. Plain records; the task (rslt_task.h) and the frame code (rslt_frame.h)
// own them. Main thread only.
#pragma once
#include <cstdint>

#include "screens/screen_object.h"
#include "ui2d/aet_obj.h"

struct TouchRegion;
struct AvatarInst;
struct EmblemInst;

constexpr int RSLT_MODE_NONE = 10;

// A results button: a face and its dimmed cover from layout 0x120001.
// States: -1 idle, 0 waiting, 1 active, 2 pressed, 3 gone, 4 retired.
struct RsltButton {
    AetSlot face;
    AetSlot black;
    int32_t state;
    TouchRegion* region;
    uint8_t decide;  // also pressed by the room's time-up
};

constexpr int RSLT_FRAME_SLOTS = 16;
constexpr int RSLT_RIBBON_SLOTS = 12;

struct RsltFrame {
    uint32_t layout_a;  // frame parts
    uint32_t layout_b;  // gauge base and player plate
    AetSlot slots[RSLT_FRAME_SLOTS];
    AetSlot ribbons[RSLT_RIBBON_SLOTS];
    uint8_t ribbons_made;
    TouchRegion* op_region;
    void* avatars[24];  // avatar instances by player index (reference held), or null
    EmblemInst* emblem;  // this cabinet's emblem instance (reference held), or null
    char name[64];
    int32_t name_word;
    char alias[64];
    int32_t alias_colour;
    uint8_t plate_value[64];
    int32_t plate_number;
    RsltButton next;
    uint8_t hide_frame;
    uint8_t next_lit;  // our own: the next button's state as the input script was last told it
};

constexpr int RSLT_FOOTER_SLOTS = 11;

struct RsltMyRank {
    AetSlot slots[RSLT_FOOTER_SLOTS];
    int32_t band_count;
    uint16_t bands[5];
    uint8_t details_open;
    uint8_t maxed_mask;
    TouchRegion* details_region;
    uint8_t rematch_timer_start;
    // Our own: the time-up plate's last shown state and the rematch plate's closing state.
    uint8_t end_shown;
    uint8_t rematch_closing;
};

struct RsltWork {
    int32_t mode;
    int32_t next_mode;
    RsltModeBase* page;
    RsltFrame frame;
    RsltMyRank myrank;
    int32_t limit_frames;
    float talk_time;
    int32_t lock_frames;
    int32_t bgm_track;
    uint8_t no_countdown;
    int32_t start_level;
    uint8_t bank_chip, bank_result, bank_event, bank_union;
    uint8_t hold_timers;
    uint8_t time_up;
    uint8_t rematch;
    // Our own: the music was started (so the exit stops only what it started).
    uint8_t bgm_started;
};
