// Entry points of the customise module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void custom_data_init();
void custom_data_free();
void cstm_param_table_init();
