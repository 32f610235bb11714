// The heat-map holder (see heatmap.h): constructed with the program's globals, destroyed
// at exit; the second array of sequences goes first, then the first, then the list.
#include "field/heatmap.h"

HeatMapManager::~HeatMapManager() {
    for (auto& s : second) s.clear();
    for (auto& s : first) s.clear();
    entries.clear();
}

namespace {
HeatMapManager g_heat_map;
}

HeatMapManager& heat_map_manager() { return g_heat_map; }
