// Start-up: the cut-scene player's neighbours, the robot assembly's chip effects.
#pragma once

void attract_install();
