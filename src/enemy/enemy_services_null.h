// The null enemy services: no enemy task, every answer neutral. Fakes derive from it.
#pragma once
#include "enemy/enemy_services.h"

// Gives each question of the interface a fixed neutral answer and keeps no state, so callers can
// ask about enemies without first testing whether there are any.
class NullEnemyServices : public EnemyServices {
public:
    int ene_get_battle_enemy_mode() override { return 0; }
    bool ene_is_variant_rule() override { return false; }
    const EneStageRow* ene_find_stage_entry(int) override { return nullptr; }
    int ene_get_enemy_team(int) override { return 0; }
    bool ene_member_is_ready(EnemyId) override { return false; }
    bool ene_member_flag_is_set(EnemyId) override { return false; }
    // 10 is the invalid code; 0 would pass for a real marker.
    int ene_get_marker_code(EnemyId, bool) override { return 10; }
    EnemyId ene_get_slot_target_id(int) override { return ENEMY_ID_NONE; }
    int ene_stage_has_enemies(int) override { return 0; }
    bool ene_phase_6_or_7() override { return false; }
    void ene_set_timer(int, int) override {}
    int ene_boss_kind() override { return -1; }
};
