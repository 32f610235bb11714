// The scoring module: the score task and its records, the adder, the score events, the
// ranking, the milestone messages, the rank missions, the score clock, the aether
// events and the accessors. Player ids: 0..23, -2 this cabinet's own player (player 0
// when none is set); every other id is refused (0, false, null or the stated value).
// Main thread only.
#pragma once
#include <cstdint>

#include "score/score_record.h"

struct BattleRankMove;  // core/gameflow.h

// ---- task and records ----
void score_tables_reset();
bool score_task_create();
void score_task_init();
void score_task_update();
void score_task_exit();
bool score_task_open();
ScoreWork* score_work();            // null while the task is closed
ScoreEntry* score_get_entry(int id);
// The record of an id (-2 or 0..23), null otherwise. Records exist with or without the task.
ScoreRecord* score_record(int id);
// The record index of an id, -1 when refused.
int score_resolve(int id);
void score_record_setup(int id);
bool score_set_remote_totals(int id, int sum_a, int sum_b, int sum_c, int kills, int downed);
bool score_set_remote_ext(int id, int aether, int transferred, const int32_t kind_sums[6], int rate);
bool score_player_listed(int id);
bool score_joined_early();
// The own player has reached the sortie screen: from now on its time in the battle counts
// (time played, time in top place, the mission clock). Only the first call of a battle counts.
void score_mark_sortied();
int score_find_slot6(uint8_t* table, uint16_t key, bool take_free);
void score_sample_teams(ScoreWork& work);
bool score_timeline_sample(ScoreWork& work, bool force);
void score_rank_streak_update(ScoreWork& work);
void score_aether_share_update();
void score_detection_flush_all();

// ---- adder ----
int score_add_event(ScoreRecord* record, bool alt_sound);
int score_sum_battle(const ScoreRecord* record, int kind);
int score_sum_capture(const ScoreRecord* record, int kind);
int score_sum_contrib(const ScoreRecord* record, int kind);

// ---- ranking ----
int score_compare_players(int a, int b, int criterion);
int score_compare_kind(int a, int b, int kind);
int score_best_of_team_kind(int team, int kind);
int score_rank_build(RankTable& table, int criterion);
const RankTable& score_rank_table();
// Place in the overall list (0-based; -1 when not listed), and in the team's list.
int score_overall_place(int id);
int score_team_place(int id);
// The player's grade letter of the battle: 0 S, 1 A, 2 B, 3 anything else.
int score_grade_of_player(int id);
// The grade letters of battle kinds 5 and 6 by human place, for a count of human players.
const char* score_kind56_grade_string(int human_count);

// ---- milestone messages ----
bool score_auto_message(int group, ScoreRecord* record);
// Tests one entry of a group and sends its message when it fires.
bool score_auto_message_check(int group, int entry, ScoreRecord* record);

// ---- rank missions ----
bool mission_progress(ScoreRecord* record, int kind, int amount);
bool mission_hud_enabled();
void mission_setup(ScoreRecord& record, const uint8_t* stats);
void mission_display_update(ScoreWork& work);
// The mission panel's layout slots: set up at task init, released at exit, drawn by the task.
void mission_display_build(ScoreWork& work);
void mission_display_release(ScoreWork& work);
void mission_display_draw(const ScoreWork& work);

// ---- score clock and repair links ----
bool score_clock_start(float offset_s, uint32_t start_ms);
bool score_clock_step(float step_s, uint32_t now_ms);
bool score_clock_end(uint32_t now_ms);
bool score_reset_half_phase();
bool start_score_reversal(int player, uint32_t mask);
bool count_score_reversal(int player, int strike, float damage);
int count_score_reversal_assist(int player);
int score_ratio_level(float ratio);

// ---- aether ----
int score_aether_event(int player, int event, int amount, int extra, int* dropped, int* lost, int* transferred,
                       int* killer_share);
int score_aether_level(int player, int extra);

// ---- misconduct ----
int score_penalty_add(int player, int cause);
void score_diversion_step(int player);

// ---- accessors ----
void score_on_player_down(int player);
void score_reset_victim(int player, int victim);
void score_reset_point(int player, int point);
void score_reset_all_points(int player);
int score_aether_event_9(int player);
int score_aether_event_8(int player);
// A robot brought into play: its entry's first placement or a return from a down. The sortie
// counts for its robot type (count_score_sortie); in the Aether battles the entry's first
// sortie brings the sortie bonus (event 9) and every later one tops the Aether carried up to
// the floor (event 8). Answers the Aether change (0 when refused).
int score_sortie(int player, int robot_type);
int score_kind56_level(int player);
void score_reset_rank_counters(int player);
void score_clear_sortie_bonus(int player);
void score_set_flag12(int player);
int score_get_kill_streak(int player);
int score_get_capture_count(int player);
int score_get_battle_score(int player);
int score_get_capture_score(int player);
int score_get_contrib_score(int player);
int score_get_points_sum(int player);
int score_get_aether(int player, float* ratio);
int score_get_sortie_bonus(int player);
bool score_get_coop_tally(CoopTally* out);
int score_get_rank_streak(int player);
int score_get_rank_base(int player);
float score_get_rank_real();
int score_get_team_place_bits(int player);
bool score_copy_rank_table(RankTable* out);
bool score_copy_result_block(uint8_t out[392]);
bool score_copy_player_result(int player, uint8_t out[292]);
bool score_copy_missions(MissionCondition out[3], int32_t* points);
bool score_copy_rewards(uint8_t out[84]);
// The rank move of this cabinet's pilot in the battle the last tally settled (a class result,
// or the level of an Aether event); false when that tally was of another battle, or its
// result moves no rank (an event or co-operative result).
bool score_battle_rank_move(BattleRankMove* out);
int score_get_handicap_counted(int player);
// The misconduct warnings counted against the player in this battle, and whether the
// battle stopped its rating for misconduct (the severe mark); 0 for a refused id.
int score_get_warnings(int player);
bool score_get_severe_mark(int player);
int score_get_event_mode();
bool score_victim_capped(int player, int victim);
bool score_kind5_complete(int player);
bool score_mark_team_places();
CoopTally& score_coop_tally();
// The co-operative order phases (0 first, 1 second) from the enemy manager's two boss gauges:
// the time (whole seconds, held to the phase limit when it has one) and count, both -1 when the
// phase did not happen; false when neither happened.
struct CoopOrderPhase {
    int32_t time = -1, count = -1;
    int32_t limit = 0;  // seconds, 0 none
};
bool coop_order_phase(CoopOrderPhase out[2]);
// The own player's best results of the current event (and of the sub-type-5 event of
// play types 1 and 2), kept in the event slots of the player's stats block.
bool score_event_record_update();
bool score_sub5_record_update();
