// Fuzz target: the light-effect definition file. An accepted file is walked the way the
// lookup walks it: every definition number of the index resolves inside the array.
#include <cstdint>
#include <string>

#include "stage/light_efc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LightEfcFile f;
    std::string err;
    if (!light_efc_parse(data, size, f, err)) return 0;
    volatile float sink = 0;
    for (uint16_t k : f.index)
        if (k) sink = sink + f.defs.at(k).target[7];
    return 0;
}
