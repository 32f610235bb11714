// Start-up and teardown of the enemy data.
#include "enemy/lifecycle.h"

#include "enemy/ene_data.h"
#include "enemy/ene_id.h"

void enemy_table_init() { ene_param_init(); }
void load_enemy_data() { ene_load_enemy_data(); }
void enemy_data_free() {
    ene_set_current_group_table(nullptr);
    ene_data_unload();
}
