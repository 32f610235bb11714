// Entry points of the player records that the start-up calls.
#pragma once

void player_install();  // the player records' services and links, the robots' movement
