// Start-up and teardown of the robot parameters.
#include "movectrl/lifecycle.h"

#include "movectrl/robparam.h"

void robot_params_load() { robparam_load(); }
void robot_params_release() { robparam_release(); }

#include "movectrl/seqmot.h"

bool motion_sequences_load() { return seqmot_load(); }
void motion_sequences_release() { seqmot_unload(); }
