// The enemy task and the enemy manager: the per-battle selection of enemy data, the
// battle-wide counters, the cost limit, the pinch flag and the time-up check, and the
// per-frame order of the event schedule, the named-unit slots, the records and the
// spawner. The boss status block is the boss manager's view shared with the manager.
#pragma once
#include <cstdint>

struct EneSnapshot;

// The boss status block: what the boss form carries for the HUD, the manager and the
// director. It lives with the manager so that the counters the game server relays keep
// working whether or not a boss record exists; the boss record reads and writes it.
struct EneBossStatus {
    bool present = false;       // a boss manager exists in this battle
    bool has_citadel = false;
    float core_life_ratio = 1.0f;
    float citadel_progress = 0.0f;
    int cost_reserve = 0;       // cost in use, from the game server
    int ack_serial = 0;         // acknowledged spawn serial
    uint8_t keys[4] = {0, 0, 0, 0};
    uint8_t counts[4] = {0, 0, 0, 0};
    int down_count = 0;
    int pending_kind = 0;       // the director's pending appearance kind (0 none)
    bool rush = false;
    uint8_t alert = 0, alert_near = 0;   // a down ends within 15 s, within 5 s
};
using BossStatus = EneBossStatus;
EneBossStatus& ene_status_block();

struct EneManagerState {
    bool active = false;
    bool initialised = false;
    int group_set = 0;
    int level = 0;
    int cost_limit = 15;
    int cost_in_use = 0;
    float kill_flash = 0;
    bool pinch = false;
    float prev_core_ratio = 1.0f;
    float prev_progress = 0.0f;
    int time_up_state = 0;
    float time_up_accum = 0;
    uint32_t last_update = 0;
    bool updated_once = false;
    uint8_t join[14] = {};
};
const EneManagerState& ene_manager();

constexpr int ENE_TASK_ID = 7;
constexpr int ENE_TASK_PRIORITY = 6;
// Opened with the battle tasks: resets the manager for the battle and opens the task.
void ene_task_open();
void ene_task_init();
void ene_task_update();
void ene_task_exit();
void ene_task_draw();
// Battle preparation: end, begin(null), task not initialised.
void ene_manager_reset_for_battle();
void ene_manager_begin(const EneSnapshot* snapshot);
void ene_manager_update();
void ene_manager_end();
bool ene_is_master();
int ene_enemy_level();
int ene_cost_limit_for(int level, int players);
int ene_count_participants();
void ene_set_kill_flash();
// The kill-flash countdown while at least half a second of it remains, else 0.
float ene_kill_flash();
bool ene_pinch();
// Frames the current frame stands for (the frame time factor); tests may fix it.
float ene_frame_advance();
void ene_set_frame_advance_override(float frames);   // <= 0: the frame timing's
// The enemy debug word (process-wide, 0 at start): bit 8 switches the zako minds off.
uint32_t ene_debug_word();
void ene_set_debug_word(uint32_t word);
