// Empty entry points of a module that is not built yet (listed in the decisions log).
#include "customize/lifecycle.h"

void custom_data_init() { }
void custom_data_free() { }
void cstm_param_table_init() { }
