// The enemy services: the accessor, and the real services over the enemy data and ids.
// Operations whose records are not built yet keep the null answers.
#include "enemy/enemy_services.h"

#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "enemy/ene_slots.h"
#include "enemy/enemy_services_null.h"

namespace {

class RealEnemyServices : public NullEnemyServices {
public:
    int ene_get_battle_enemy_mode() override { return ::ene_get_battle_enemy_mode(); }
    bool ene_is_variant_rule() override { return ::ene_is_variant_rule(); }
    const EneStageRow* ene_find_stage_entry(int stage) override { return ::ene_find_stage_entry(stage); }
    int ene_get_enemy_team(int stage) override { return ::ene_get_enemy_team(stage); }
    // The stage row's enemy-team word read as a flag: the same 1 or 0 as the enemies' team.
    int ene_stage_has_enemies(int stage) override { return ::ene_get_enemy_team(stage); }
    bool ene_member_is_ready(EnemyId id) override { return ::ene_member_is_ready(id); }
    int ene_get_marker_code(EnemyId id, bool flag) override { return ::ene_get_marker_code(id, flag); }
    EnemyId ene_get_slot_target_id(int slot) override { return ::ene_get_slot_target_id(slot); }
    int ene_boss_kind() override { return ::ene_boss() ? ::ene_boss_kind() : -1; }
};

NullEnemyServices g_null;
RealEnemyServices g_real;
EnemyServices* g_current = &g_null;

}  // namespace

EnemyServices& enemy_services() { return *g_current; }
void install_enemy_services(EnemyServices* s) { g_current = s ? s : &g_null; }
EnemyServices& enemy_services_real() { return g_real; }
