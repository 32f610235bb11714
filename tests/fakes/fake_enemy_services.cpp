/*
 * Answers enemy queries from lists and a slot table the test fills, and logs timer calls.
 * ENEMY_ID_NONE is never ready or flagged, even if listed.
 */
#include "fake_enemy_services.h"

#include <algorithm>

bool FakeEnemyServices::ene_member_is_ready(EnemyId id) {
    return id != ENEMY_ID_NONE && std::find(ready_ids.begin(), ready_ids.end(), id) != ready_ids.end();
}

bool FakeEnemyServices::ene_member_flag_is_set(EnemyId id) {
    return id != ENEMY_ID_NONE && std::find(live_ids.begin(), live_ids.end(), id) != live_ids.end();
}

EnemyId FakeEnemyServices::ene_get_slot_target_id(int slot) {
    // Slots outside the table, such as -1 or 18, answer ENEMY_ID_NONE.
    return slot >= 0 && slot < int(slot_targets.size()) ? slot_targets[size_t(slot)] : ENEMY_ID_NONE;
}

void FakeEnemyServices::ene_set_timer(int which, int frames) {
    calls.push_back("ene_set_timer " + std::to_string(which) + " " + std::to_string(frames));
}
