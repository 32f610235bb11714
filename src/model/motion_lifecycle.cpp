// Start-up and teardown of the motion data and the motion-control pool.
#include "model/lifecycle.h"
#include "model/motctl.h"
#include "model/motdata.h"

void motion_db_load() { motion_data_load(); }

void motion_db_free() {
    motctl_free_all();
    motion_data_release();
}
