// Enemy services for callers' tests: writable answers, and the timer calls listed in
// `calls`. Install with install_enemy_services(&fake), uninstall with null.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "enemy/enemy_services_null.h"

// Most answers are plain fields returned whatever the arguments, so one value serves each stage or
// team asked about.
class FakeEnemyServices : public NullEnemyServices {
public:
    int battle_enemy_mode = 0;
    bool variant_rule = false;
    // Not owned: the row must outlive its use here. Null means no entry for any stage.
    const EneStageRow* stage_row = nullptr;
    int enemy_team = 0;
    // The two lists are independent; an id that should be both ready and flagged must be put in
    // both.
    std::vector<EnemyId> ready_ids, live_ids;
    // Starts equal to the answer for ENEMY_ID_NONE; set another value to tell the two apart.
    int marker_code = 10;
    std::array<EnemyId, 18> slot_targets;
    int stage_has_enemies = 0;
    bool phase_6_or_7 = false;
    int boss_kind = -1;
    std::vector<std::string> calls;

    FakeEnemyServices() { slot_targets.fill(ENEMY_ID_NONE); }
    int ene_get_battle_enemy_mode() override { return battle_enemy_mode; }
    bool ene_is_variant_rule() override { return variant_rule; }
    const EneStageRow* ene_find_stage_entry(int) override { return stage_row; }
    int ene_get_enemy_team(int) override { return enemy_team; }
    bool ene_member_is_ready(EnemyId id) override;
    bool ene_member_flag_is_set(EnemyId id) override;
    int ene_get_marker_code(EnemyId id, bool) override { return id == ENEMY_ID_NONE ? 10 : marker_code; }
    EnemyId ene_get_slot_target_id(int slot) override;
    int ene_stage_has_enemies(int) override { return stage_has_enemies; }
    bool ene_phase_6_or_7() override { return phase_6_or_7; }
    void ene_set_timer(int which, int frames) override;
    int ene_boss_kind() override { return boss_kind; }
};
