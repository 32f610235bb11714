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

// Sets the maximum union level of rule `index` in the live block (the built-in image names none).
inline void set_rule_coop_max_level(int index, int16_t level) {
    uint8_t* p = gen_param_live() + GP_RULE_OFS + size_t(index) * GP_RULE_SIZE + 12;
    p[0] = uint8_t(uint16_t(level)), p[1] = uint8_t(uint16_t(level) >> 8);
}
