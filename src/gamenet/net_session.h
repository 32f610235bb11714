// The network session as the rest of the game sees it: free functions that find the
// session task and its current sender. Without the task every function answers its
// neutral value (false, 0, -1) and does nothing. Main thread only.
#pragma once
#include <cstdint>

class AbstractNetForm;
class NetGameSetupImpl;
class NetworkTask;
class SenderIF;

// ---- the task and its sender --------------------------------------------------------
NetworkTask* net_get_task();
SenderIF* net_get_sender();  // never null: the null sender without a task or sender

// ---- sending forms --------------------------------------------------------------------
// Stamps (battle clock, own member id, pid when the id fits a byte) and queues a copy
// into the reliable or unreliable bundle by the form's reliable bit.
void net_queue_form(AbstractNetForm& form, int player_id);
void net_queue_my_form(AbstractNetForm& form);
// Stamps and sends at once to the game server; false when refused or without a task.
bool net_send_form(AbstractNetForm& form, int player_id);
bool net_send_my_form(AbstractNetForm& form);
// Hex dump through the network logger at level 7.
void net_trace_bytes(const uint8_t* bytes, int length);

// ---- battle clock -------------------------------------------------------------------
uint32_t net_get_sync_time();  // ms of the battle clock
bool net_is_time_synced();
void net_start_time_sync();

// ---- queries ------------------------------------------------------------------------
bool net_is_online();
bool net_is_ms_connected();
bool net_is_gs_connected();
bool net_is_match_succeeded();
bool net_is_match_failed();
bool net_is_matching_finished();
bool net_is_matching_slot0_usable();
bool net_is_fallback_active();
uint8_t net_get_server_flag();
int net_get_my_player_id();
bool net_can_start_network_battle(int flag);
bool net_is_matching_unreachable();
uint32_t net_get_cabinet_node_id();
// Venue start-up checks (a stage 0..4, or the whole sequence for a negative stage), the
// venue clock's start-up step and the link monitor; 3 / 3 / false without the task.
int net_get_startup_check_result(int stage);
int net_get_venue_sync_result();
bool net_is_link_down();
// The operator's connect test. The game-server check makes the current sender forget and
// probe its matching slots again at once (false without the task or a sender); linked is
// matching slot 0 fresh again, a probe answered since. The local check runs the venue
// check again by hand (false without the task); its state is that check's result:
// 1 running, 2 passed, 3 failed (also without the task).
bool net_start_gs_check();
bool net_gs_linked();
bool net_start_local_gs_check();
int net_get_local_gs_state();

// ---- actions ------------------------------------------------------------------------
bool net_retry_matching();
bool net_send_matching_request(bool extended);
// The session may refresh its server links: its task exists and its network client holds
// no server link, open, opening or closing (matching server, distributor, game server).
bool net_may_refresh();
// The refresh (the card check asks for it): while the session may, the current sender
// forgets its matching slots' probes and probes them again at once; false when it did not
// (not idle, no slot address known, or a sender without links: the local and null ones).
bool net_refresh_matching_slots();
bool net_connect_distributor();
bool net_send_to_matching_server(AbstractNetForm& form);
bool net_leave_lobby(int kind, int flag);
bool net_leave_and_close(int kind, int flag);
bool net_send_game_out(int player_id, int kind, int flag);
bool net_request_fallback();
void net_set_player_id(int id);
bool net_send_game_server_request(int request, int param8);
bool net_update_shared_flags(const uint32_t* flags);
bool net_send_arise_event(int player_id, int factor, int subject, int object, int param);
bool net_send_arise_event4(int player_id, int factor, int subject, int object, int optparam, uint32_t param);
bool net_run_seeding_pass();
// The extend-image install without a name (no reboot when it completes).
void net_request_extend_image_install();
// Fallback allowed: set and cleared by the battle HUD and game-mode control.
void net_set_fallback_allowed(bool allowed);

// ---- battle set-up receiver -----------------------------------------------------------
// Destroys the held receiver, if any, and stores a fresh one.
void net_reset_game_setup(NetGameSetupImpl*& holder);
void net_free_game_setup(NetGameSetupImpl*& holder);
