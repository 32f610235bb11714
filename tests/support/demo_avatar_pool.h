// The avatar pool over the demo avatar data, for tests that make pilots' portraits: items
// 100 and 101 are the data's two parts; the model's item look-ups are replaced for the
// fixture's life. ASSERT on `loaded` before use.
#pragma once
#include <cstdint>
#include <vector>

#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/model_imports.h"
#include "support/scoped_imports.h"

struct DemoAvatarPool {
    bool loaded = false;
    ScopedImports<ModelImports> items{model_imports()};
    DemoAvatarPool() {
        const std::vector<uint8_t> img = avatar_write(avatar_demo_data());
        loaded = avatar_data_load_from(img.data(), img.size(), [](const char*) { return int32_t(-1); });
        items->avatar_part = [](uint16_t item) -> int32_t { return item >= 100 && item < 102 ? item - 100 : -1; };
        items->avatar_item = [](int32_t part) -> uint16_t { return part >= 0 && part < 2 ? uint16_t(100 + part) : 0; };
        avatar_pool_construct();
        avatar_pool_enable();
    }
};
