// Navigation sets: the per-stage navigation meshes (triangles) and circle sets read from
// "rom/bot/", their cells, neighbour links and the 50-unit grid that finds cells by
// position. Files are untrusted: every count, offset and neighbour id is checked and a
// bad file leaves the set empty with one log line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BotNaviAreaGraph;

enum : uint32_t {
    NAVI_CELL_CROSSINGS = 0x3F,    // bits 0..5: allowed crossings of a triangle
    NAVI_CELL_ONE_WAY = 0x100,     // one-way, direction by the object's side
    NAVI_CELL_COSTLY = 0x200,      // costs 10000 more (a closed gate)
    NAVI_CELL_ONE_WAY_SIDE = 0x400,
    NAVI_CELL_CONNECTOR = 0x1000,
    NAVI_CELL_CLOSED = 0x10000,
};
enum { NAVI_KIND_CIRCLE = 0, NAVI_KIND_MESH = 1 };
constexpr int NAVI_SET_COUNT = 4;
constexpr int NAVI_STAGE_COUNT = 237;
constexpr float NAVI_GRID_SQUARE = 50.0f;
// Cells and neighbours a file may hold: far beyond any stage, small enough that a hostile
// count cannot exhaust memory.
constexpr int32_t NAVI_MAX_CELLS = 200000;
constexpr int32_t NAVI_MAX_NEIGHBOURS = 64;

struct BotNaviCellData {
    uint32_t flags = 0;
    float cost = 0;
    int32_t core_words[2] = {};
    float danger_table[40] = {};   // 8 horizontal sectors x 5 elevation sectors
    float danger = 0;
    float setup_word = 0;
    float centre[3] = {};
    float second[3] = {};          // a circle cell keeps its radius in [0]
    float vertex[3][3] = {};
    float edge_normal[3][2] = {};  // (-dz, dx) of edge k's unit direction
    float edge_mid[3][3] = {};
    int32_t linked_id[2] = {-1, -1};
    uint8_t marker_a = 0, marker_b = 0;
    float setup_word2 = 0;
    int32_t platform = -1;
    uint8_t area = 0;
};

struct BotNaviLink {
    std::vector<int32_t> neighbours;   // -1: no neighbour
};

// A crowded grid square's cells again by finer squares (at most 16 a side over the bounds of
// the square's cells): each list holds, in id order, those of the square's cells whose bounds
// meet the finer square, and every cell whose inside the bounds may not hold.
struct BotNaviFineSquare {
    float x0 = 0, z0 = 0, step = 0;
    int32_t nx = 0, nz = 0;   // 0: the square is not divided
    std::vector<std::vector<int32_t>> lists;
};

struct BotNaviSet {
    int32_t kind = NAVI_KIND_MESH;
    int32_t cell_count = 0;
    std::vector<BotNaviCellData> cells;
    std::vector<BotNaviLink> links;
    BotNaviAreaGraph* area_graph = nullptr;   // mesh binary files only
    std::vector<std::vector<int32_t>> grid;
    int16_t grid_x_count = 0, grid_z_count = 0;
    int16_t grid_x_origin = 0, grid_z_origin = 0;
    std::vector<BotNaviFineSquare> fine;   // by grid square; empty when no square is divided
    // Mesh sets: the cells by the 50-unit square of their centre (the squares from
    // centre_min_x/z, centre_x_count across), for the look-ups that only take cells whose
    // centre is near the point.
    std::vector<std::vector<int32_t>> centre_grid;
    float centre_min_x = 0, centre_min_z = 0;
    int32_t centre_x_count = 0, centre_z_count = 0;
    // Mesh sets: by cell, a distance from its centre that none of its corners and edge
    // middles exceeds (a little over the farthest), for the nearest-cell walks.
    std::vector<float> cell_reach;
    // A number of its own for each parse that filled the set, 0 while empty: the objects built
    // over the set tell by it that their cells' tables still hold.
    uint32_t serial = 0;

    BotNaviSet() = default;
    BotNaviSet(const BotNaviSet&) = delete;
    BotNaviSet& operator=(const BotNaviSet&) = delete;
    ~BotNaviSet();
};

// The stage code of a stage id ("jav", "ruin01", ...); null outside 0..236.
const char* bot_navi_stage_code(int stage);
// The file name of set 0..3 for a stage ("" when the set has none).
std::string bot_navi_file_name(int set_number, int stage);

// Loads set `set_number` of the current stage into `set` (left empty when there is no file).
void bot_navi_set_load(int kind, int set_number, BotNaviSet* set);
void bot_navi_set_load_stage(int kind, int set_number, int stage, BotNaviSet* set);
// The mesh cells whose centre lies within `reach` (at most 150) of (x, z) across, and
// perhaps others, in ascending id order; false when the set has no such grid or the point
// is too far out for it (the caller then takes every cell).
bool bot_navi_cells_near_centre(const BotNaviSet& set, float x, float z, float reach, std::vector<int32_t>& out);
// Parses a file image (binary or text form); false with the reason, the set left empty.
bool bot_navi_set_parse(int kind, const uint8_t* data, size_t size, BotNaviSet* set, std::string* why);
// The same, through the kept parses: an image parsed before under the same key and kind, byte
// for byte, is copied from that parse (a set of its own, with its own serial). The few latest
// files are kept for the run.
bool bot_navi_set_parse_kept(int kind, const std::string& key, const uint8_t* data, size_t size, BotNaviSet* set,
                             std::string* why);
void bot_navi_set_free(BotNaviSet* set);

// The grid square index of a position, -1 outside the grid.
int32_t bot_navi_grid_square(const BotNaviSet& set, float x, float z);
// Of grid square `square`'s cells, the few that may hold (x, z) inside their edges: every
// such cell of the square, in id order, with perhaps some others. Null when the square is not
// divided or the point lies outside its finer squares (the caller then takes the square's list).
const std::vector<int32_t>* bot_navi_fine_cells(const BotNaviSet& set, int32_t square, float x, float z);
