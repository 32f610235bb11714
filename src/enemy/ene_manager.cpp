// The enemy task and the enemy manager's per-battle state and per-frame step.
#include "enemy/ene_manager.h"

#include <algorithm>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/object/ene_obj.h"
#include "enemy/ene_queries.h"
#include "enemy/zako/zako.h"
#include "enemy/ene_record.h"
#include "enemy/ene_slots.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Runs the enemy side of a co-operative battle as a task: it waits for the control points, sets up
// the battle from the situation snapshot, then steps the manager, boss, zako and objects in that
// order each frame. Two shared blocks carry the state: g_mgr is handed out read-only, while g_boss
// is open to writing and exchanges the serial, cost and rush values with the spawner.
// ene_manager_begin replaces both blocks, so values meant to survive it must be set afterwards.
// Opening the task again clears the initialised flag, which makes the next update set up anew.
EneManagerState g_mgr;
EneBossStatus g_boss;
float g_frame_override = 0;
uint32_t g_debug_word = 0;

// Indexed by enemy level. A core ratio of 0.85 sets the pinch flag at level 3 but not at levels 0
// to 2.
constexpr float kPinchThreshold[4] = {0.3f, 0.3f, 0.3f, 0.9f};
// Rows are levels 0, 1 and 2 or higher; columns are 2 to 10 players.
constexpr int kCostTable[3][9] = {
    {15, 15, 15, 16, 18, 19, 20, 22, 23},
    {15, 16, 16, 18, 20, 21, 22, 25, 26},
    {16, 19, 22, 23, 25, 26, 27, 29, 30},
};

// State 0 means held, 1 counting and 2 already asked. State 2 lasts until ene_manager_begin, so
// the end is requested once per battle. A hold returns early and keeps the accumulated frames,
// while a phase that is not overdue clears them.
void time_up_check(float frames) {
    if (g_mgr.time_up_state != 2) g_mgr.time_up_state = 0;
    if (ene_game_over() || ene_battle_hold() || ene_net_closing()) return;
    if (g_mgr.time_up_state != 2) g_mgr.time_up_state = 1;
    const EneEvent* phase = ene_current_phase_event();
    // The signed difference keeps the comparison right when the millisecond clock wraps past 32
    // bits.
    if (phase && phase->duration > 0 && int32_t(ene_situation_now() - ene_event_end_time(*phase)) > 0) {
        g_mgr.time_up_accum += frames;   // the frame advance already holds the time scale
        // The parameter is in seconds at 60 frames each: a value of 2 asks after 120 overdue
        // frames.
        if (g_mgr.time_up_state != 2 && g_mgr.time_up_accum >= ene_get_param(101) * 60.0f) {
            log_print(LOG_SEV_NOTICE, "enemy: the phase's time is up; the battle's end is asked\n");
            ene_request_time_up();
            g_mgr.time_up_state = 2;
        }
    } else {
        g_mgr.time_up_accum = 0;
    }
}

}  // namespace

EneBossStatus& ene_status_block() { return g_boss; }
const EneManagerState& ene_manager() { return g_mgr; }
bool ene_pinch() { return g_mgr.pinch; }
int ene_enemy_level() { return g_mgr.level; }
void ene_set_kill_flash() { g_mgr.kill_flash = 10.0f * 60.0f; }

float ene_kill_flash() { return g_mgr.kill_flash >= float(int(60.0f * 0.5f)) ? g_mgr.kill_flash : 0.0f; }

uint32_t ene_debug_word() { return g_debug_word; }
void ene_set_debug_word(uint32_t word) { g_debug_word = word; }

float ene_frame_advance() { return g_frame_override > 0 ? g_frame_override : frame_time_factor(); }
void ene_set_frame_advance_override(float frames) { g_frame_override = frames; }

// The check on own keeps a cabinet without a player (-1) from matching a master index of -1.
bool ene_is_master() {
    const int master = get_master_player();
    const int own = ene_own_player();
    return own >= 0 && master == own;
}

// Level 3 with 5 players reads row 2, column 3 and gives 23. Fewer than 2 players give 15, and
// more than 10 count as 10.
int ene_cost_limit_for(int level, int players) {
    const int n = std::min(players, 10);
    if (n < 2) return 15;
    const int row = std::clamp(level, 0, 3) >= 2 ? 2 : std::clamp(level, 0, 3);
    return std::clamp(kCostTable[row][n - 2], 0, 30);
}

int ene_count_participants() {
    int n = 0;
    for (int i = 0; i < 24; ++i) {
        const PlayerWork* w = get_player_work(i);
        if (!w) continue;
        // Bit 4 counts a player outright; bit 5 counts only while bit 9 of flags2 is clear.
        if ((w->flags & (1u << 4)) || ((w->flags & (1u << 5)) && !(w->flags2 & (1u << 9)))) ++n;
    }
    return n;
}

// A null snapshot starts from serial 0. The wipe of g_mgr also clears active and initialised, so
// the caller sets them after this returns.
void ene_manager_begin(const EneSnapshot* snapshot) {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    const int index = rule.index < 16 ? rule.index : 0;
    const uint8_t* gp = gen_param_rule(index);
    g_mgr = EneManagerState();
    ene_set_plain_robot_lock(false);
    g_mgr.group_set = gp ? gp[1] : 0;
    g_mgr.level = std::clamp(int(rule.difficulty), 0, 3);
    ene_set_current_group_table(ene_get_group_table(g_mgr.group_set, g_mgr.level));
    g_boss = EneBossStatus();
    ene_spawner_reset(snapshot ? snapshot->serial : 0);
    // Must follow the spawner's reset: the update copies this serial back to the spawner each
    // frame, and a left-over 0 would overwrite the snapshot's serial.
    g_boss.ack_serial = ene_spawner().ack_serial;
    ene_records_create();
    ene_situation_reset(snapshot);
    ene_slots_reset();
}

void ene_manager_end() {
    ene_slots_release();
    ene_situation_free();
    ene_records_free();
}

// Leaves the manager inactive, so the task does nothing until ene_task_init succeeds.
void ene_manager_reset_for_battle() {
    ene_manager_end();
    ene_obj_list_term();
    zako_list_destroy();
    ene_boss_task_exit();
    ene_manager_begin(nullptr);
    g_mgr.initialised = false;
}

void ene_manager_update() {
    const float frames = ene_frame_advance();
    const bool master = ene_is_master();
    g_mgr.cost_in_use = g_boss.cost_reserve;
    ene_spawner().ack_serial = g_boss.ack_serial;
    // The master's spawner decides the rush flag; other cabinets take it from the status block.
    if (master) g_boss.rush = ene_spawner().rush;
    else ene_spawner().rush = g_boss.rush;
    ene_situation_step(master);
    g_mgr.cost_limit = ene_cost_limit_for(g_mgr.level, ene_count_participants());
    // The pinch flag is decided further down, so the slots see a change one frame later.
    ene_slots_set_pinch(g_mgr.pinch);
    for (int i = 0; i < ENE_SLOT_COUNT; ++i) ene_slot_step(i);
    ene_records_step(frames);
    ene_spawner_step(frames);
    ene_drop_old_pending(ene_situation_now());
    // Comparing with last frame's progress sends the message on the frame that reaches 1.0 and not
    // on later ones. prev_progress must therefore be stored after this test.
    if (g_boss.present && g_boss.has_citadel && g_boss.citadel_progress >= 1.0f && g_mgr.prev_progress < 1.0f)
        ene_panel_message(5, 0);
    time_up_check(frames);
    g_mgr.kill_flash = std::max(0.0f, g_mgr.kill_flash - frames);
    const float ratio = g_boss.present ? g_boss.core_life_ratio : 1.0f;
    // Once set, the flag stays for the battle even if the ratio rises again. Without a boss the
    // ratio is 1.0, which is below no threshold.
    if (!g_mgr.pinch && ratio < kPinchThreshold[g_mgr.level]) g_mgr.pinch = true;
    g_mgr.prev_core_ratio = ratio;
    g_mgr.prev_progress = g_boss.present ? g_boss.citadel_progress : 0.0f;
    g_mgr.last_update = ene_situation_now();
    g_mgr.updated_once = true;
}

// ---- the task ----

void ene_task_init() {
    ene_fill_robot_variants();
    g_mgr.active = false;
    g_mgr.initialised = false;
    // Returning with initialised still false makes ene_task_update try again next frame. The later
    // returns leave it true, so a battle without enemies is not retried.
    if (!ene_control_point_task_running()) return;
    g_mgr.initialised = true;
    EneSnapshot snap;
    const bool have = ene_read_snapshot(snap);
    if (!is_coop_battle()) return;
    if (!have || snap.enabled == 0) {
        log_print(LOG_SEV_NOTICE, "enemy: co-operative battle without enemies (the situation's enemy byte is 0)\n");
        return;
    }
    ene_manager_begin(&snap);
    g_mgr.active = true;
    g_mgr.initialised = true;
    BossSetup setup;
    setup.start_progress = snap.boss_progress;
    setup.team = ene_get_enemy_team(-1);
    setup.kind = ene_get_stage_mode(-1);
    setup.status_word = snap.serial;
    // Bytes 0..3 hold the event keys and 4..7 their counts.
    for (int i = 0; i < 4; ++i) {
        setup.status_bytes[i] = snap.boss_keys[i];
        setup.status_bytes[4 + i] = snap.boss_counts[i];
    }
    setup.status_tail = snap.boss_downs;
    ene_boss_create_and_setup(setup);
    log_print(LOG_SEV_NOTICE, "enemy: co-operative battle: group set %d, level %d, stage mode %d, enemy team %d, boss %s\n",
              g_mgr.group_set, g_mgr.level, setup.kind, setup.team, ene_boss() ? "set up" : "none");
    ene_obj_list_init();
    zako_list_create();
    const int own = ene_own_player();
    if (own >= 0 && get_player_work(own)) std::copy(snap.join, snap.join + 14, g_mgr.join);
}

// The manager steps first, so the boss, zako and objects run after this frame's cost limit and
// slots are settled.
void ene_task_update() {
    if (!g_mgr.initialised) ene_task_init();
    if (!g_mgr.active) return;
    ene_manager_update();
    if (BossRecord* b = ene_boss()) ene_boss_update(*b);
    if (ZakoList* z = zako_list()) zako_list_update(*z);
    ene_obj_list_update();
}

// Clearing active makes a second exit harmless and stops later updates and drawing.
void ene_task_exit() {
    if (!g_mgr.active) return;
    ene_manager_end();
    ene_obj_list_term();
    zako_list_destroy();
    ene_boss_task_exit();
    g_mgr.active = false;
}

void ene_task_draw() {
    if (g_mgr.active) ene_boss_task_draw();
}

void ene_task_open() {
    // A task left from the last battle is kept: the reset makes it initialise again.
    ene_manager_reset_for_battle();
    if (find_task(ENE_TASK_ID)) return;
    open_task_once(0, ENE_TASK_ID, ENE_TASK_ID, ENE_TASK_PRIORITY,
                   {[](void*) { ene_task_init(); }, [](void*) { ene_task_update(); }, [](void*) { ene_task_exit(); },
                    [](void*) { ene_task_draw(); }},
                   "enemy");
}
