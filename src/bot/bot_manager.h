// The bot task (id 64) and the bot manager: the pool of 24 bot records, the navigation sets
// and point sets of the stage, the team blocks and the schedule that gives one bot (one per
// elapsed tick) its full decision pass each frame while the others hold their controls.
// Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"

struct BotNaviSet;
struct TaskInfo;

constexpr int BOT_POOL = 24;
enum : uint32_t {
    BOT_BUILT = 0x1, BOT_ASSIGNED = 0x2, BOT_STARTED = 0x4, BOT_AIM_REQUEST = 0x10, BOT_AIM_VALID = 0x20,
    BOT_TEAM_ALERT = 0x40, BOT_ALERT2 = 0x80,
};
enum : uint32_t { BOTMGR_ACTIVE = 0x1, BOTMGR_NAVI_READY = 0x2, BOTMGR_NAVI_CHANGED = 0x4 };


TaskInfo* bot_task_open();
void bot_manager_begin();
void bot_manager_update();
void bot_manager_end();
uint32_t bot_manager_flags();
uint32_t bot_manager_tick();
uint32_t bot_manager_tick_sum();
// Ticks of the frame being run (at least 1).
int bot_manager_frame_ticks();
uint32_t bot_manager_seed();
int32_t bot_manager_camera_slot();
const uint8_t* bot_run_table();   // one byte per assigned bot, in pool order
const BotNaviSet* bot_navi_data(int row);   // rows 0..3; row 0 is the stage's walking mesh
BotNaviSet* bot_navi_data_edit(int row);     // the navigation set-up and upkeep annotate row 0
void bot_manager_set_flags(uint32_t set, uint32_t clear);
int32_t bot_team_program(int team);

// A free record of the running bot task; null when none is free or the task is closed.
BotWork* bot_work_take_free();
// `grade` is the place's grade, kept when it lies in 0..7 (0 otherwise): with the grade bonus
// it picks the bot's skill row.
void bot_work_assign(int player, int level, BotWork* work, int grade = 0);
// The player code's release of a place: the record is free again, what it built is kept.
void bot_work_release(BotWork* work);
BotWork* bot_work_validate(BotWork* work);
BotWork* bot_work_at(int index);   // pool record 0..23 (tests, the player code's release)
BotWork* bot_work_of_player(int player);   // the record assigned to a player, null none
// While held (nested), bot_work_of_player answers from one walk of the pool; a caller holds
// it over lookups that assign or release no record.
void bot_work_players_hold(bool on);
int bot_count_assigned();
void bot_team_alert(int team);
int32_t bot_alert_timer(int team);
void bot_clear_alert_timer(int team);
void bot_work_notify_event(int bit, BotWork* work);
void bot_work_set_self(BotWork* work, const BotSelfState& status);
bool bot_work_set_tutorial(BotWork* work, int value);
int bot_work_get_aim_point(const BotWork* work, float out[3]);
// The strike point of the bot driving `player`: -1 without a strike request or without a
// bot for that player, 0 while no point is chosen, 1 with the point (only its x and z are
// written). The pool record is the one assigned to the player, not the player's number.
int bot_strike_point(int player, Vec3& out);
// Tells the bot driving `player` about a team notice from `owner`.
void bot_team_notice(int player, int owner, int value, int team_flag);
// Player 0..23: own and other base distances of its team entry, and its flag word; else -1.
int bot_player_entry(int player, float* out_a, float* out_b);
bool bot_is_near_base(int team, int player);
bool bot_point_near_base(int team, const float point[3]);
// The zeroed pad state a bot place without a record reads.
const uint8_t* bot_idle_pad_state(int* size);
