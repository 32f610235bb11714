// The heat-map holder: a process-wide object reserved for recording where things happen
// on the field, per player. Nothing fills or reads it; it keeps its empty containers and
// starting cursor values for the whole run.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "base/mat.h"

class HeatMapManager {
public:
    struct Entry {
        int32_t player = -1;
        Vec3 pos{0, 0, 0};
    };
    struct CursorA {
        int32_t count_a = 0, count_b = 0;
        int32_t index = -1;
        float scale = 1.0f;
        uint8_t flag = 0;
        int32_t index_a = -1, index_b = -1;
        int32_t value = 1;
    };
    struct CursorB {
        int32_t count_a = 0, count_b = 0;
        int32_t index_a = -1, index_b = -1;
        uint8_t flag = 0;
    };

    HeatMapManager() = default;
    virtual ~HeatMapManager();

    std::list<Entry> entries;
    std::vector<Vec3> first[24];
    std::vector<Vec3> second[24];
    CursorA cursor_a;
    CursorB cursor_b;
};

HeatMapManager& heat_map_manager();
