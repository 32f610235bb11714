// What the enemy manager asks of its neighbours: the network session (through the
// imports), the game setting's situation snapshot, the battle's hold, the control points,
// the HUD and the markers. Where a neighbour gives no such answer yet the function says
// so and answers the neutral value.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

// The part of the game setting a cabinet receives when it enters a running battle.
struct EneSnapshot {
    uint8_t enabled = 0;   // non-zero: enemies in this battle
    uint8_t highest_key = 0;
    uint8_t serial = 0;
    uint8_t base_appearances = 0, counted_key = 0, base_successes = 0;
    uint32_t conquered_mask = 0;   // bits 0..19
    uint32_t failed_mask = 0;      // bits 0..19
    uint8_t join[14] = {};
    // The boss values of a running battle: route progress, event keys and confirmed
    // counts, down count (0 at the battle's start).
    float boss_progress = 0;
    uint8_t boss_keys[4] = {}, boss_counts[4] = {};
    int32_t boss_downs = 0;
};

// Network (through the imports, enemy_imports.h). The battle clock in ms; this cabinet's
// session member id (0 none); whether the network task runs and whether it closes.
uint32_t ene_now_ms();
uint32_t ene_own_spid();
bool ene_net_task_exists();
bool ene_net_closing();
int ene_own_player();   // clamped to 0..23; -1 none
bool ene_send_now(AbstractNetForm& form);
void ene_queue(AbstractNetForm& form);
void ene_queue_as(AbstractNetForm& form, int player);

// The game: the control-point task runs; the situation snapshot of the game setting
// (false: none); the battle's hold (the HUD's battle-over bit stops the enemy clock); the
// game-over word; the game mode's time-up request.
bool ene_control_point_task_running();
bool ene_read_snapshot(EneSnapshot& out);
bool ene_battle_hold();
bool ene_game_over();
void ene_request_time_up();
// Control points: 0 not usable for the enemy team's spawns, 1 a neutral point, 2 a point
// the enemy team holds; the players' core point and the boss's (-1 none).
int ene_cp_spawn_weight(int control_point);
int ene_players_core_point();
int ene_boss_core_point();
// The HUD: an enemy-panel message with a value; an announcement; the enemy panel's
// marker-notice countdown (frames); the alert bits the boss raises in guided battles (0x40 a
// sub-core hit, 0x400000 a core struck, with the guide's core check).
void ene_panel_message(int message, int value);
// Pushes the orders the HUD reads into its battle facts: the current order (the first running
// appearance) and the order record of the HUD's order key; both cleared without an event list.
void ene_push_hud_orders();
bool ene_announce(int announcement);  // false: the HUD is busy, ask again
void ene_marker_notice(int frames);
constexpr uint32_t ENE_ALERT_SUBCORE_HIT = 0x40u, ENE_ALERT_CORE_STRUCK = 0x400000u;
void ene_hud_alert(uint32_t bits);
// The stage's jump marks toward the boss's boarding points (count 0 clears them).
void ene_scene_mark_jumps(int count, const Vec3* points);
// The detection time of an enemy in the players' base, in seconds.
int ene_detection_seconds();
// The marker list: the class of the marker that names the id (-1: none).
int ene_marker_class(uint32_t id);
