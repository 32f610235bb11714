// The results task "RSGM": game mode RESULT opens it; it shows the results pages one at
// a time (mode 0 General, 1 class points, 2 prizes, 3..7 event kinds, 8 and 9 the
// co-operative pages), keeps the shared frame and footer around them, starts the results
// music and background movie, watches the room's next-battle deadline and hands the
// player's rematch choice to the game flow at its end. Main thread only.
#pragma once
#include <cstdint>

#include <string>
#include <vector>

#include "card/pdata.h"  // the stats block fields (rsltstats)
#include "result/results/rslt_work.h"

struct TaskInfo;
struct TouchRegion;

// Opens the task and runs its init at once; null when the task table is full.
TaskInfo* rslt_task_create();
// The mode after `mode` (stored through next when set); true when none follows.
bool rslt_next_mode(int mode, int* next);
bool rslt_is_time_up();
int rslt_get_start_level();
RsltWork* rslt_work();  // the live task's work, or null
// The input script's waits for the results pages: "result page N" as page N opens,
// "result next lit" / "result next dark" as the next button lights and goes dark, and
// "result figures counted" once a counting page's figures stand at their end.
std::vector<std::string> rslt_script_waits();

// The music of the results: track by family (1 A, 2 B, 3 C), side and won.
int rslt_music_track(int family, int side, bool won);
// The whole choice as the init makes it from the stage's flag word (the player's choice, event,
// co-op).
int rslt_choose_music(uint32_t stage_flags);

// The task callbacks (tests drive them too).
void rslt_task_init(void* work);
void rslt_task_update(void* work);
void rslt_task_exit(void* work);
void rslt_task_draw(void* work);

// Page factory: the object of a mode number, null outside 0..9 (and for the pages not
// built yet, which report done at once through the base object).
RsltModeBase* rslt_make_mode(int mode);

// A sound of an animation scheduled after a number of frames (a full delayed list is logged);
// the animations stop theirs by cue id (snd_stop_by_key) when they are skipped.
void rslt_se_delayed(int32_t cue, int frames);
// The flag word of a stage's row in the per-stage parameters (bit 0 music family B, bit 2 C).
uint32_t rslt_stage_flag_word(int stage);
// This cabinet's player's ace bonus of the battle: kind 1 or 2, its plus flag and value;
// false: none.
bool rslt_ace_bonus(int32_t* kind, uint8_t* plus, int32_t* value);
// This cabinet's player index (0..23), -1 none.
int rslt_own_player();
// This cabinet's player's side (0 without one) and the battle's winning side (-1 unknown).
int rslt_own_side();
int rslt_winner_side();
