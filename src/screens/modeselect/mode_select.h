// The mode select "GSMS" (game mode SELECT): one task that shows one of four screens at a
// time (0 main, 1 event information, 2 co-operative information, 3 exercise settings),
// counts the credit's free selection time down with its warning beeps, and writes the
// chosen play type into the game flow once a screen decides. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/screen_object.h"

struct TaskInfo;
struct TouchRegion;
struct PopupWindow;
struct MsBadgeInputs;
struct MsOwnProfileSource;

struct ExerciseSetting {
    int32_t rule_entry = 0;
    uint8_t cpu_on = 1;
    int32_t strength = 0;
    int32_t difficulty = 0;
    uint8_t toggle1 = 1;
    uint8_t toggle2 = 1;
};

constexpr int MODE_SELECT_RESTRICTIONS = 400;

struct ModeSelectWork {
    int32_t choice;
    int32_t current_screen;
    int32_t pending_screen;
    int32_t select_time;     // frames
    int32_t select_seconds;
    int32_t popup_time;      // frames
    int32_t popup_seconds;
    uint8_t paused;
    uint8_t confirmed;
    uint8_t timer_hold;
    uint8_t decided;
    uint8_t wipe_request;
    uint8_t timer_hold2;
    uint8_t store_coop;
    ModeSelectBase* screen;
    uint16_t regular_event;
    uint16_t coop_event;
    uint16_t rush_event;
    uint32_t rush_state;
    PopupWindow* popup;
    uint8_t restrictions[MODE_SELECT_RESTRICTIONS];
    int32_t exercise_list;
    ExerciseSetting solo_setting;
    ExerciseSetting store_setting;
};

// The credit's free selection frames left (900 at the start of a credit and of a game
// setting); the task copies it in and writes it back.
extern int32_t mode_select_time_left;
void mode_select_reset_time();  // 900 frames

TaskInfo* gsms_open();
bool gsms_close();
bool gsms_is_on_main();
ModeSelectWork* gsms_work();  // null without the task
ModeSelectBase* mode_select_create(ModeSelectWork* w, int number);
// The play type a choice stores (choice 0: 4 with exercise list 1, else 3; others by table).
int mode_select_play_type(int choice, int exercise_list);
// What an input script may wait for here: an information page's join lighting (the event's,
// the co-operative one's), reported when the page opens with it lit or when it lights.
std::vector<std::string> mode_select_script_waits();

void gsms_init(void* work);
void gsms_update(void* work);
void gsms_exit(void* work);
void gsms_draw(void* work);

// The player's team word (the player data's; 0: no team, so the clan battle is off) and
// whether the pilot qualifies for a rush event's window (the player data keeps no rush
// entries: no).
int32_t ms_team_word();
bool ms_rush_player_qualifies(uint16_t rush_event, int window);
// The pilot's grade band (0..2) from the sum of the five grade bytes, as the rule builder
// reads it: up to 14, 15..21, 22 and more.
int ms_grade_band();
