// Entry points of the enemies module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void enemy_table_init();
void load_enemy_data();
void enemy_data_free();
