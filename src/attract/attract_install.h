// Start-up: the robot assembly's chip effects.
#pragma once

void attract_install();
