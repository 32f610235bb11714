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

// Task 60: role 0 the battle server, 1 the lobby server (not built: the task runs
// with nothing to drive).
void start_game_server_task(int role, uint8_t seed, bool skip_gap);
void stop_game_server_task();
bool game_server_working();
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

// Take-over replay, run inside the seeding pass.
void gs_replay_game_setting(const NetForm_GameRule& rule, const NetForm_GameOption& option,
                            const NetForm_Master& master, uint32_t battle_clock);
void gs_replay_member(const NetForm_Player& player, const NetForm_EntryPlayer5& entry);
void gs_replay_kind3_bot(const NetForm_EneNotify& notify, const NetForm_Player& player);

// The battle mode's player-report store for the host hooks: copies the payload of
// the form into the running battle mode's record of its pid.
void gs_store_player_form(const NetForm_Player& form);
