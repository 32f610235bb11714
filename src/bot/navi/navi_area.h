// The area graph of a navigation mesh with moving platforms: numbered groups of cells on
// the static ground or on one platform, which pairs of areas can connect, their state this
// frame, and the next cell to head for when the destination rides another platform.
#pragma once
#include <cstdint>
#include <vector>

struct BotNaviCellData;
struct BotNaviSet;
class BotNavi;

struct BotNaviAreaPair {
    uint8_t a, b;
};
struct BotNaviAreaLink {
    uint8_t a = 0, b = 0;
    uint8_t unreachable = 0, usable = 0;
    float cost = 0;
};
struct BotNaviPlatformArea {
    int32_t platform;   // -1 static ground
    uint8_t area;
};

struct BotNaviAreaGraph {
    std::vector<BotNaviAreaPair> pairs;
    std::vector<BotNaviAreaLink> links;
    std::vector<BotNaviPlatformArea> platform_areas;
    std::vector<std::vector<int32_t>> area_cells;   // index = area number
    uint8_t max_area = 0;
    int32_t cell_count = 0;
    BotNaviCellData* cells = nullptr;
    uint8_t staged = 0;   // the stage set-up ran (it appends pairs: once per loaded set)
};

// The platforms are the stage's moving floors (stage objects of kind 5, named by their owner
// key), read from the stage-object task and the collision world (navi_platform.cpp).
// Displacement of platform `id` from its rest place; false when it is not a platform.
bool navi_platform_displacement(int32_t id, float out[3]);
// Place of platform `id` now; false when it is not a platform.
bool navi_platform_position(int32_t id, float out[3]);
// The platform whose collision body a line straight down from the point meets, -1 none.
int32_t navi_platform_under(const float point[3]);

BotNaviAreaGraph* area_graph_create(int32_t cell_count, BotNaviCellData* cells);
void area_graph_destroy(BotNaviAreaGraph* graph);
void area_graph_set_pairs(BotNaviAreaGraph* graph, const BotNaviAreaPair* pairs, int count);
void area_graph_add_platform_area(const BotNaviCellData& cell, BotNaviAreaGraph* graph);
void area_graph_build_cells(BotNaviAreaGraph* graph);
void area_graph_build_links(BotNaviAreaGraph* graph);
void area_graph_link_static_areas(BotNaviAreaGraph* graph, BotNavi* navi);
void area_graph_update(BotNaviAreaGraph* graph);

struct BotNaviLinkState {
    uint8_t usable;
    float cost;
};
BotNaviLinkState area_graph_link_state(const BotNaviAreaGraph* graph, int a, int b);
bool area_graph_present(const BotNaviSet* set);
bool area_graph_cells_differ(const BotNaviAreaGraph* graph, int cell_a, int cell_b);

struct BotNaviHop {
    int32_t cell;
    int32_t area;
};
BotNaviHop area_graph_next_hop(const BotNaviSet* set, int to_cell, BotNavi* navi, int from_cell);

// The bots' stage set-up of a mesh set's graph, once per loaded set: every cell's platform
// (the platform under its centre; -1 without pairs), the platform areas, the area cells,
// the links and the pairs between static areas joined on the ground.
void area_graph_stage_setup(BotNaviSet* set);

// The path search of the bots' movement: ready with a set whose graph has more than one
// area; a search accepts two cells that ride different platforms and answers the cell to
// head for next and the area it leads into (false: not accepted).
bool bot_path_ready(const BotNaviSet* set);
bool bot_path_search(const BotNaviSet* set, BotNavi* navi, int32_t from_cell, int32_t to_cell, int32_t* cell_out,
                     uint8_t* area_out);

// A cell's centre plus the current displacement of the platform that carries it.
void area_cell_position(const BotNaviCellData& cell, float out[3]);
void area_cell_offset(const BotNaviCellData& cell, float out[3]);
