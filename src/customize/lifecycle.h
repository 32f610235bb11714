// Entry points of the customise module that the start-up and the teardown call.
#pragma once

void custom_data_init();       // the item table (rom/cstm_item.bin) and the chip table
void custom_data_free();       // frees it
