// Fuzz target: the robot data file. An accepted file is walked the way the part lookups
// and the drawing walk it.
#include <cstdint>
#include <string>

#include "model/robdata.h"

namespace {
int32_t any_id(const char* n) { return n[0] == 'c' ? 0x10000 : -1; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RobDataImage img;
    std::string err;
    const RobDataNames names{any_id, any_id, any_id, any_id};
    if (!rob_data_parse(data, size, names, img, err)) return 0;
    volatile size_t sink = 0;
    for (const RobKindData& k : img.kinds)
        for (const auto& slot : k.slots)
            for (const RobPartEntry& e : slot) {
                sink = sink + e.name.size() + e.locators.size();
                for (const RobSwapGroup& g : e.groups) sink = sink + g.a.size() + g.b.size() + g.name.size();
            }
    return 0;
}
