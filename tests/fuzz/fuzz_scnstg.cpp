// Fuzz target: the stage-set file. An accepted file is walked as loading and drawing walk
// it: names, occluder corners, tile sizes and volume planes.
#include <cstdint>
#include <string>

#include "stage/scene_stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScnsFile f;
    std::string err;
    if (!scnstg_parse(data, size, f, err)) return 0;
    volatile float sink = 0;
    for (const ScnsPlaced& p : f.objects) {
        sink = sink + float(p.name.size()) + p.matrix[15] + p.tile_size[1];
        for (const ScnsOccluder& q : p.occluders) sink = sink + q.corner[3].z + q.normal.x;
    }
    for (const ScnsVolume& v : f.volumes) sink = sink + v.plane[5][3];
    return 0;
}
