// Loads the built-in general-parameter image into the live block, as the launch does.
#pragma once
#include <cstdint>
#include <vector>

#include "core/genparam.h"

inline void load_default_gen_param() {
    std::vector<uint8_t> b(GEN_PARAM_SIZE);
    gen_param_build_defaults(b.data());
    gen_param_load(b.data());
}
