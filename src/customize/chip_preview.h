// The sub-monitor's chip model: the 3D model of one chip (by its grade and family) with its
// cost on the number plates and its type icon on the face, turned by the preview's angle
// and drawn through camera slot 4. Set every frame by the sub Chip mode and the robot
// preview; an index outside 0..318 removes it. Main thread only.
#pragma once
#include <cstdint>

#include "model/scnobj.h"

// The model's object id for a chip row's grade and family (0 for a family above 2).
uint32_t chip_preview_object(int grade, int family);
void chip_preview_set(int chip, float angle);
int chip_preview_shown();  // -1 when none
// The scene-object instance of the chip shown (0: none, or its object is not loaded).
OsoHandle chip_preview_handle();
