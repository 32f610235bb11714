// What other subsystems use of the enemies: one interface, a null default (no enemy
// task: every answer neutral) and the real one that start-up installs. Callers use
// enemy_services().x(); tests install a fake (tests/fakes/fake_enemy_services.h). The
// id field accessors and ene_get_kind_category are plain functions (enemy_id_fields.h).
#pragma once
#include "enemy/enemy_id_fields.h"

struct EneStageRow;

class EnemyServices {
public:
    virtual ~EnemyServices() = default;
    virtual int ene_get_battle_enemy_mode() = 0;                  // 0..3
    virtual bool ene_is_variant_rule() = 0;
    virtual const EneStageRow* ene_find_stage_entry(int stage) = 0;  // null: none or not loaded
    virtual int ene_get_enemy_team(int stage) = 0;                // 0 or 1; -1 = the battle's
    virtual bool ene_member_is_ready(EnemyId id) = 0;             // a plain robot member
    virtual bool ene_member_flag_is_set(EnemyId id) = 0;          // a live enemy unit
    virtual int ene_get_marker_code(EnemyId id, bool flag) = 0;   // 0..17; 10 invalid
    virtual EnemyId ene_get_slot_target_id(int slot) = 0;         // slot 0..17; -1 none
    virtual int ene_stage_has_enemies(int stage) = 0;             // stage -1 = current; 1/0
    virtual bool ene_phase_6_or_7() = 0;
    virtual void ene_set_timer(int which, int frames) = 0;        // which 0..1
    virtual int ene_boss_kind() = 0;                              // -1 none
};

EnemyServices& enemy_services();
// Null restores the default.
void install_enemy_services(EnemyServices* s);
EnemyServices& enemy_services_real();
