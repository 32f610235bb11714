// Fuzz target: the robot parameter file. An accepted file is installed and both rows
// are read through the conversion.
#include <cstdint>
#include <string>

#include "movectrl/robparam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RobParamCommon c{};
    RobParamFileRow rows[2]{};
    std::string err;
    if (!robparam_parse(data, size, c, rows, err)) return 0;
    robparam_install(c, rows);
    volatile float sink = robparam_row(0).special_mul[3] + robparam_row(1).drag_keep[9] + robparam_landing_impact(1.f);
    (void)sink;
    return 0;
}
