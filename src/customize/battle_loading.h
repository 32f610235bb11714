// The battle set-up's loading: the scene data of the game flow's stage, this cabinet's pilot's
// robot and the starting set (customise's battle loads), with a 30-second limit whose failure
// shows a notice and wipes; the loaded data shared by reference until the last user releases
// it. The set-up block it steps is the core's (core/battlesetup.h). It sits in customise, the
// lowest front-end folder its callers (the game modes, the tutorial's battle, live watching)
// include, beside the robot loads and the loading screen shown over it. Main thread only.
#pragma once

void setup_load_start();
bool setup_load_step();  // true while the loading goes on
void setup_load_release();
void setup_release();
// The shared random table's index from the scene's clock, once a frame of the battle.
void setup_random_update();
// At the process's end, before the tasks close (the notice is a popup window) and the
// object sets go (the robot loads hold them): the failure's notice closed, both robot loads
// released.
void setup_teardown();

extern const char* const setup_load_failed_text;
