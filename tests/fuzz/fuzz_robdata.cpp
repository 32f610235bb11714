// Fuzz target: the robot data file. An accepted file is walked the way the part lookups
// and the drawing walk it.
#include <cstdint>
#include <string>

#include "model/robdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RobDataImage img;
    std::string err;
    // No dictionary is loaded: every name takes the "not found" answer.
    if (!rob_data_parse(data, size, img, err)) return 0;
    volatile size_t sink = 0;
    for (const RobKindData& k : img.kinds)
        for (const auto& slot : k.slots)
            for (const RobPartEntry& e : slot) {
                sink = sink + e.name.size() + e.locators.size();
                for (const RobSwapGroup& g : e.groups) sink = sink + g.a.size() + g.b.size() + g.name.size();
            }
    return 0;
}
