// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "enemy/lifecycle.h"

void enemy_table_init() { }
void load_enemy_data() { }
void enemy_data_free() { }
