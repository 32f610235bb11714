// A navigation object: one user's view of a navigation set (per-cell search state,
// penalties), the backward A* route search between two cells and the position queries.
// Mesh and circle kinds; every operation goes through this base. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct BotNaviSet;
struct BotNaviCellData;

enum : uint32_t {
    NAVI_SIDE = 0x1,              // the side of one-way cells
    NAVI_LINKED_USABLE = 0x2,     // cells with a second linked id may be used
    NAVI_STRAIGHT_NO_PENALTY = 0x4,
    NAVI_ANY_CROSSING = 0x8,
    NAVI_NO_COSTLY_CHARGE = 0x10,
};
enum : uint32_t { ROUTE_ONE_WAY = 0x1, ROUTE_MARKER_B = 0x2, ROUTE_MARKER_A = 0x4 };

struct BotNaviRoute {
    uint32_t flags = 0;
    int32_t word = 1;                // 1 after a mesh search, 0 after a found circle route
    std::vector<int32_t> cells;      // from the start cell to the goal cell inclusive
    int32_t first_one_way = -1;
    int32_t count() const { return int32_t(cells.size()); }
};

// A route longer than this is inconsistent data: no route.
constexpr int32_t NAVI_ROUTE_MAX_CELLS = 10000;
constexpr int NAVI_WORK_LIST = 100;

class BotNavi {
public:
    virtual ~BotNavi() = default;
    // Builds the per-object cells over `set` (none when it has no cells).
    virtual void setup(const BotNaviSet* set) = 0;
    virtual void reset() = 0;
    // Stores the elapsed step and lets every cell's penalty decay.
    virtual void update(int32_t elapsed) = 0;
    virtual void release() = 0;
    // The cell containing `point` (true), else the nearest candidate (false); mask 0: all.
    virtual bool locate(const float point[3], uint32_t mask, int32_t* cell_out) = 0;
    virtual void cells_at(const float point[3], std::vector<int32_t>& list) = 0;
    virtual bool route(BotNaviRoute* out, int32_t from, int32_t to) = 0;
    // The farthest route index from `start` the mover at `point` can head for in a line.
    virtual int32_t smooth(const BotNaviRoute& route, const float point[3], int32_t start, const float final_target[3]) = 0;
    virtual void set_cell_weight(int32_t cell, float weight) = 0;
    virtual float get_cell_weight(int32_t cell) = 0;
    virtual const BotNaviCellData* cell_data(int32_t cell, BotNaviCellData* copy_out) = 0;
    virtual int32_t find_safe_cell(int32_t cell, float radius, const float (*threats)[3], int count) = 0;
    virtual void flood(int32_t origin, float radius, int32_t from) = 0;
    virtual void platform_offset(float out[3], int32_t cell) = 0;
    virtual bool area_exit(int32_t cell, int area, float point_out[3]) = 0;

    int32_t cell_count = 0;
    int32_t state = 0;
    int32_t stamp_counter = 0;
    int32_t search_stamp = 0;
    float target[3] = {};
    int32_t decay_step = 0;
    int32_t work[NAVI_WORK_LIST] = {};
    int32_t work_count = 0;
    float danger_scale = 1.0f;
    float route_weight = 1.0f;
    const BotNaviSet* set = nullptr;
    uint32_t flags = 0;
    std::vector<int32_t> scratch;

    // Search state of the last route (for tests and the area graph's ground cost).
    virtual float cell_g(int32_t cell) const = 0;
    virtual float cell_h(int32_t cell) const = 0;
    virtual float cell_safety(int32_t cell) const = 0;
};

// kind: NAVI_KIND_MESH or NAVI_KIND_CIRCLE (navi_set.h).
BotNavi* bot_navi_create(int kind);

// What the circle locate asks of the stage: whether the line between two points is
// blocked by the field. Null: never blocked.
using BotNaviLineBlocked = bool (*)(const float from[3], const float to[3]);
void bot_navi_set_line_query(BotNaviLineBlocked query);

// The 2D segment classification of smoothing: 0 collinear, 5 parallel, 2 crossing,
// 3 only A's parameter in range, 4 only B's, 1 neither.
int segment_classify(const float a0[2], const float a1[2], const float b0[2], const float b1[2]);
