// The navigation set-up (once per battle, when the control-point task lives) and upkeep
// (every later frame) of the stage's walking mesh: lift-stop and lift links, the control
// points' navigation points, barrier, gate and ground cells, steep cells and gas regions;
// the upkeep keeps barrier, gate and gas flags and costs in step with the battle.
#pragma once
#include <cstdint>
#include <vector>

struct BotNaviSet;

enum : uint32_t {
    NAVI_CELL_GATE = 0x800,          // data flag: a gate lies over the cell
    NAVI_CELL_GROUND_CHECK = 0x2000, // data flag: the ground is re-probed
    NAVI_CELL_IN_CP_AREA = 0x20000,
    NAVI_CELL_IN_DANGER = 0x40000,
    NAVI_CELL_STEEP = 0x80000,
};
enum : uint32_t { CP_NAVI_FOUND = 0x1, CP_NAVI_BLOCKED = 0x2, CP_NAVI_COVERS_CELL = 0x4 };

struct BotCpNaviPoint {
    uint32_t flags = 0;
    int32_t point = -1;
    int32_t sub = 0;
    int32_t cell = -1;   // the cell holding the point, -1 none
};

// The run-time words of a row-0 cell that the set-up adds.
struct BotNaviCellRun {
    uint32_t keys[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    float overhead = 3.4028235e38f;
    int32_t lift_stop = -1;
    int32_t unit = -1;
    uint8_t lift_up = 0, lift_down = 0;
    int32_t lift_id = -1;
    int32_t object_id = -1;
};

struct BotGasRegion {
    int32_t unit = 0;
    int32_t active = 0;
    std::vector<int32_t> cells;
};

struct BotNaviLists {
    std::vector<int32_t> unreachable_detectors;
    std::vector<int32_t> barrier_cells;
    std::vector<int32_t> gate_cells;
    std::vector<int32_t> ground_cells;
    std::vector<BotCpNaviPoint> cp_points;
    std::vector<BotGasRegion> gas;
    std::vector<BotNaviCellRun> cells;   // one per row-0 cell
    bool gate_state_seen = false;
    float danger_centre[3] = {};
};

// The manager's entry points: set-up over row 0 (sets the ready flag), upkeep (sets or
// clears the navigation-changed flag).
void bot_navi_setup();
void bot_navi_upkeep();
// The same over a given set (tests); the upkeep answers whether the mesh changed.
void bot_navi_setup_on(BotNaviSet* set);
bool bot_navi_upkeep_on(BotNaviSet* set);
const BotNaviLists& bot_navi_lists();

const BotCpNaviPoint& bot_cp_navi_point_find(int point, int sub);   // {0, -1, 0} when none
bool bot_cp_navi_point_blocked(int point);
bool bot_point_in_cp_area(int point, const float position[3]);
bool bot_detector_unreachable(int index);
void bot_detector_mark_unreachable(int index);
