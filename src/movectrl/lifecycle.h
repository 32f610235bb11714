// Entry points of the robot movement and motion control module that the start-up, the frame step and
// the teardown call. Not built yet: they do nothing until the module lands.
#pragma once

void robot_params_load();
void robot_params_release();
