// Writer of rom/avatar_data.bin from parsed records (romtool and tests).
#pragma once
#include <cstdint>
#include <vector>

#include "model/avatar.h"

std::vector<uint8_t> avatar_write(const AvatarData& data);
// The demo: one group (bank "spr_avatar_demo.bin", two colours), a base part and a hair
// part drawn from sprites "AVT_DEMO_BASE", "AVT_DEMO_HAIR" and "AVT_DEMO_EYES".
AvatarData avatar_demo_data();
