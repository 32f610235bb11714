// The demo staff-roll layout (layout bank 31), for romtool and the tests.
#pragma once
#include <vector>

#include "ui2d/aet_write.h"

// A white band across the bottom, the player information nodes, the leave button (the
// colour bars, top right) and its touch region; 1024x600, 240 frames.
std::vector<AetWScene> staff_roll_demo_scenes();
