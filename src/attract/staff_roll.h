// The staff-roll screen (task "STFR"): the staff-roll movies on the main monitor with a
// band layout, the player's card information timed to the movie, and a touch button that
// leaves early after a confirmation. Main thread only.
#pragma once
#include <cstdint>

struct TaskInfo;

// What the screen shows of the player from the player data: the title (the alias) with its
// colour, the class, the class points and the play time.
struct StaffRollCard {
    char title[64];        // empty: no title
    uint32_t title_color;  // ARGB
    int32_t class_index;   // 0..45
    int32_t points;
    int32_t play_seconds;
};
// The current player's card information as the screen shows it.
void staff_roll_card(StaffRollCard& out);

constexpr uint32_t STAFF_ROLL_LAYOUT = 0x1f0000;
constexpr int STAFF_ROLL_LAYOUT_BANK = 31, STAFF_ROLL_SPRITE_BANK = 222;

TaskInfo* staff_roll_open();
// The screen's state (0, 1, 3, 4, 5, 6; 6 ended) and button countdown in frames; -1 and
// 0 without the task. For tests and the test menu.
int staff_roll_state();
float staff_roll_countdown();
// The text shown for a play time: hours, then minutes of the hour.
void staff_roll_play_time_text(int32_t seconds, char* out, int cap);
