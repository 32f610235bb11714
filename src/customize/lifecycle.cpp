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
