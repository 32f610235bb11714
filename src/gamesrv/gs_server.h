// The game server a cabinet hosts inside its own main loop: task 60 and the
// accessors other systems use to reach the battle server. Every accessor acts on
// the process-wide battle server and answers "nothing" (0, false, -1, the default
// form) when none runs. Main thread only.
#pragma once
#include <cstdint>

class AbstractNetForm;
class NetForm_GameRule;
class NetForm_GameOption;
class NetForm_Master;
class NetForm_EntryPlayer5;
class NetForm_Player;
class NetForm_EneNotify;

constexpr int kGameServerTaskId = 60;

// Task 60: role 0 the battle server, 1 the lobby server.
void start_game_server_task(int role, uint8_t seed, bool skip_gap);
void stop_game_server_task();
bool game_server_working();
// One step of task 60 out of the task loop (the take-over's seeding pass runs one).
void game_server_task_step();
int game_server_role();  // -1 when none runs

uint32_t gs_get_server_time();
int gs_current_mode();  // the battle server's mode number, -1 without a server
const NetForm_GameRule& gs_get_game_rule();
const NetForm_GameOption& gs_get_game_option();
bool gs_is_member(int slot);
int gs_member_count();
bool gs_has_master();
void gs_stamp_and_route(int destination, int pid, AbstractNetForm& form, uint32_t time_stamp, uint32_t src_spid);
void gs_queue_form(int destination, AbstractNetForm& form, int pid);
void gs_send_form(int destination, AbstractNetForm& form, int pid);
void gs_flush_destination(int destination);
void gs_send_server_status(int destination, int pid);
void gs_seed_situation_value(uint16_t value);

// Game setting and mode sequence.
void gs_send_to_destination(int destination, AbstractNetForm& form);
void gs_get_deadlines(uint32_t* entry_close, uint32_t* mode_end);
void gs_end_round(int winner_team);
void gs_start_battle();
void gs_apply_game_setting();
void gs_send_game_rule(int destination);
void gs_send_map_vote_result(int destination);
void gs_send_select_team_result(int destination);

// Members (slots 0..23; anything else is ignored or answers -1 / 0 / false).
int gs_find_member(uint32_t spid);
int gs_team_count(int team);
int gs_player_entry_count();
int gs_watcher_entry_count();
int gs_bot_count();
void gs_arm_member_timer(int slot);
void gs_touch_member(int slot);
void gs_set_serial_base(uint32_t spid, uint32_t value);
void gs_set_kind3_team(int team);
void gs_bot_report(const NetForm_EneNotify& form);
void gs_send_entry(int slot, int destination);
void gs_announce_entry(int slot);
void gs_send_leave(int slot);
void gs_users_mark_participants();

// Teams and bots (joined: a joined-user index 0..27).
int gs_team_for_entry(int joined);
int gs_balanced_team(int joined);
int gs_team_for_slot(int slot);
void gs_assign_teams();
bool gs_add_bot_step();
bool gs_reduce_bot_step();
bool gs_shed_bot(int slot);
bool gs_remove_marked_bots();
int gs_add_kind3_bot(int eneid, int host_slot);
void gs_drop_kind3_bot(int slot);
bool gs_check_room_close(int team);
void gs_record_decide();

// Take-over replay, run inside the seeding pass.
void gs_replay_game_setting(const NetForm_GameRule& rule, const NetForm_GameOption& option,
                            const NetForm_Master& master, uint32_t battle_clock);
void gs_replay_member(const NetForm_Player& player, const NetForm_EntryPlayer5& entry);
void gs_replay_kind3_bot(const NetForm_EneNotify& notify, const NetForm_Player& player);

// The battle mode's player-report store for the host hooks: copies the payload of
// the form into the running battle mode's record of its pid.
void gs_store_player_form(const NetForm_Player& form);
