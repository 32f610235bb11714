// Writer of the stage-set file, for the tests' fixtures and tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "stage/scene_stage.h"

struct ScnsWriteObject {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8_t tile_col = 0, tile_row = 0;
    uint16_t bits = 0;
    std::string name;  // empty: no name
    std::vector<ScnsOccluder> occluders;
    bool has_tile_size = false;
    float tile_size[2] = {0, 0};
};

std::vector<uint8_t> scnstg_write(const std::vector<ScnsWriteObject>& objects, const std::vector<ScnsVolume>& volumes);
