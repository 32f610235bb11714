// The battle clock and the end decision of the battle HUD: the phase machine run by
// battle_hud_update, the time-limit extension of control-point battles, the co-op clock,
// the point snapshot of point battles, and the decision stored into the shared battle
// outcome. Every cabinet decides the end itself; the game server's and the other
// cabinets' decisions arrive through the same outcome record.
#pragma once
#include <cstdint>

#include "core/gamerule.h"

struct BattleHudWork;
struct HudPointSnapshot;
class AbstractNetForm;

// The shared battle outcome is the game flow's result record: winner (255 = none; the
// winning player in battle kind 5), factor = the end reason (0 a gauge emptied, 1 time
// up, 2 trial end, 3 mission end, 4 a goal reached), flag0 the received flag, valid =
// decided, battle_id = the result key, flag2 = crushing, flag3 and flag1 the other
// received bits.
using BattleOutcome = GameResultSummary;
BattleOutcome* get_battle_outcome();  // null when the game flow has no record

// The enemy manager's battle state, as the co-op rules read it.
struct EnemyBattleState {
    int32_t state;      // 0 preparing, 1 running, other: over
    uint32_t start_ms, end_ms;
    int32_t limit;      // seconds, <= 0 none
    uint8_t end;        // the battle is over for the enemies
    int32_t sequence;   // -1 none
    uint8_t flag_a, flag_b;
};


// The enemy manager's battle state of its current phase event: state 0 in the opening phase,
// 1 in the main phase; false without an event list or a phase event.
bool enemy_battle_state(EnemyBattleState* out);

// The synchronised network time the battle runs on (HudImports::battle_clock_ms).
uint32_t hud_battle_clock_ms();
// The input scripts' wait for the battle's start (the countdown's end: the robots are free).
extern const char* const kHudScriptWaitRunning;
// ms to frames: seconds x the frame rate, truncated. Differences are taken modulo 2^32 and
// read as signed, so a clock that wraps still counts forward and a passed time is negative.
int32_t hud_ms_to_frames(int32_t ms);

void hud_phase_machine(BattleHudWork* w, uint32_t prev_ms);
bool hud_extend_time_limit(BattleHudWork* w);
bool hud_point_margin_reached(const BattleHudWork* w);
bool hud_check_battle_end(BattleHudWork* w);
bool hud_coop_clock(BattleHudWork* w);
bool hud_point_snapshot(BattleHudWork* w);
// Copies the resume block's gauges and points when it is valid.
void hud_take_resume(BattleHudWork* w);
