// Entry points of the enemies module that the start-up and the teardown call.
#pragma once

void enemy_table_init();   // the enemy parameters from their defaults
void load_enemy_data();    // rom/enemy.bin; a refused file leaves battles without enemies
void enemy_data_free();
void enemy_install();      // the enemy imports and the boss effect's scene
