// Entry points of the robot movement and motion control module that the start-up and
// the teardown call.
#pragma once

void robot_params_load();
void robot_params_release();
// Reads rom/seqmot.bin; false (logged) when it is missing or refused.
bool motion_sequences_load();
void motion_sequences_release();
