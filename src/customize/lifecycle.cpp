// Start-up and teardown of the customise data.
#include "customize/lifecycle.h"

#include "customize/chip_table.h"
#include "customize/cstm_table.h"

void custom_data_init() {
    cstm_table_init();
    chip_table_load_builtin();
}
void custom_data_free() {
    cstm_table_release();
    chip_table_free();
}
// The tuning entries of the general parameter block reach the rows through
// cstm_item_set_param once a tuning kind is assigned to the item table.
void cstm_param_table_init() {}
