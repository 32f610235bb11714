// Shared between the scene-object files and instances.
#pragma once
#include <cstdint>

// Stage id -> the stage's own scene-object file number (0 = none); data of the stages.
int32_t* oso_stage_files();
