// What the battle HUD reads of its neighbours that no module keeps yet: the client game
// setting's flag word and resume block, the enemy side's battle state, orders, boss and
// guard facts of co-op battles, the point snapshot of point battles, the stage's
// scene-event predicates and the control-point progress the time limit follows. Their owner writes
// them here (the owner pushes, as for any lower module's data); until one does they stay
// empty and the HUD gives its neutral answer (no flags, no resume, no enemy side, no
// order). Tests fill them for the rules they drive. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "hud/announce.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"

struct HudBattleFacts {
    // The client game setting.
    uint32_t setting_flags = 0;  // bit 3 co-op trial end; campaign bits 4..11 and 14
    bool resume_valid = false;
    float resume_gauges[2] = {1.0f, 1.0f};
    int32_t resume_points[2] = {0, 0};
    // Point battles: the team points and words of the last snapshot.
    bool snapshot_valid = false;
    HudPointSnapshot snapshot{};
    // The enemy side of co-op battles.
    bool gauge_latch = false;         // the enemy side's gauge latch
    bool order_valid = false;
    HudCoopOrder order{};
    // The order record of `order_key`: flags, state, seconds to its end.
    bool order_record_valid = false;
    int32_t order_key = 0;
    uint32_t order_flags = 0;
    int32_t order_state = 0;
    float order_to_end = 0.0f;
    float boss_sub_value = 0.0f;
    int32_t state3_entries = 0;
    int32_t living_kind5 = 0;
    std::vector<HudPoint3> kind5_enemies;  // active living kind-5 enemies
    bool boss_intro = false;      // the boss intro runs, on side `boss_intro_side`
    int32_t boss_intro_side = 0;
    int32_t base_event_side = -1;  // the kind-5 entry's side
};
HudBattleFacts& hud_battle_facts();
void hud_battle_facts_reset();
