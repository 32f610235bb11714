// The staff-roll screen (task "STFR"): the staff-roll movies on the main monitor with a
// band layout, the player's card information timed to the movie, and a touch button that
// leaves early after a confirmation. Main thread only.
#pragma once
#include <cstdint>

struct SprDraw;
struct TaskInfo;

// What the screen shows of the player beyond the player data record.
struct StaffRollCard {
    char title[64];        // empty: no title
    uint32_t title_color;  // ARGB
    int32_t class_index;   // 0..45
    int32_t points;
    int32_t play_seconds;
};

// Neighbours the screen reaches that are not in this folder. Every member may stay null:
// no card extras, no portrait or emblem, no confirmation window (the button then does
// nothing), a wipe that is always covered and a touch panel that is never touched.
struct StaffRollLinks {
    void (*card)(StaffRollCard& out) = nullptr;
    // Portrait (which 0) and emblem (which 1) of the current player, made at open.
    void (*portraits_create)() = nullptr;
    bool (*portrait_draw)(int which, SprDraw* sprite) = nullptr;
    void (*portraits_release)() = nullptr;
    // The notice window: a handle or -1; its answer (0, 1, 2, or -1 while open); whether
    // it timed out and whether it reached its closed state; picking the default answer.
    int (*popup_open)(int style, uint32_t flags, float seconds, float priority, const char* text) = nullptr;
    int (*popup_answer)(int popup) = nullptr;
    bool (*popup_timed_out)(int popup) = nullptr;
    bool (*popup_closed)(int popup) = nullptr;
    void (*popup_pick_default)(int popup) = nullptr;
    void (*popup_release)(int popup) = nullptr;
    void (*wipe_start)(int kind) = nullptr;
    bool (*wipe_active)() = nullptr;
    bool (*wipe_covered)() = nullptr;
    int (*touch_status)() = nullptr;  // non-zero while the panel is touched
};
void staff_roll_set_links(const StaffRollLinks& links);

constexpr uint32_t STAFF_ROLL_LAYOUT = 0x1f0000;
constexpr int STAFF_ROLL_LAYOUT_BANK = 31, STAFF_ROLL_SPRITE_BANK = 222;

TaskInfo* staff_roll_open();
// The screen's state (0, 1, 3, 4, 5, 6; 6 ended) and button countdown in frames; -1 and
// 0 without the task. For tests and the test menu.
int staff_roll_state();
float staff_roll_countdown();
// The text shown for a play time: hours, then minutes of the hour.
void staff_roll_play_time_text(int32_t seconds, char* out, int cap);
