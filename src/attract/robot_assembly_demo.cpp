// Demo data of the robot assembly: chip effect rows for the demo chips and three demo
// robots made of items of the customise demo table.
#include "attract/robot_assembly.h"

namespace robot_asm {

namespace {

struct DemoChipRow {
    int index;
    ChipEffectRow row;
};
// Chips 0, 1, 2 and 318 are the chips of the customise demo table.
const DemoChipRow kRows[] = {
    {0, {1, 1, 0.0f, {0.2f, 0, 0, 0}, 31}},           // parameter 2
    {1, {1, 2, 0.0f, {0.0001f, 0, 0, 0}, 17}},        // heavy frame bonus
    {2, {1, 1, 0.0f, {0.1f, 0.2f, 0.3f, 0.4f}, 74}},  // parameters 2..5
    {3, {1, 1, 0.0f, {0.5f, 0.25f, 0, 0}, 94}},       // loadout 1 only
    {4, {1, 1, 0.0f, {0.7f, 1.0f, 0, 0}, 88}},
    {5, {1, 1, 0.0f, {0.7f, 2.0f, 0, 0}, 88}},        // index out of 0..1: ignored
    {6, {1, 1, 0.0f, {3.7f, 0, 0, 0}, 24}},
    {7, {1, 1, 0.0f, {0.5f, 0, 0, 0}, 30}},           // parameter 1
    {8, {1, 1, 0.0f, {0.5f, 0, 0, 0}, 8}},            // set bonus scale
    {9, {1, 2, 1.5f, {0.3f, 0, 0, 0}, 25}},
    {10, {1, 1, 0.0f, {0.2f, 0, 0, 0}, 59}},
    {11, {1, 3, 0.0f, {4.0f, 0, 0, 0}, 6}},
    {318, {1, 3, 0.0f, {0.1f, 0.2f, 0.3f, 0.4f}, 137}},
};

}  // namespace

const ChipEffectRow* robot_assembly_demo_chip_effect(int index) {
    for (const DemoChipRow& r : kRows)
        if (r.index == index) return &r.row;
    return nullptr;
}

// Part items 122..125 form the first demo robot (one series), 134..137 the second, a mix
// the third; arms items carry their arms id (9712: arms 90); chips 4459, 4503, 4510 and
// 18173 are chip effects 0, 1, 2 and 318.
const DemoRobot demo_robots[DEMO_ROBOT_COUNT] = {
    {"DEMO_A", {122, 123, 124, 125}, {21, 33, 40, 46}, {4459, 4503}, 0, 4},
    {"DEMO_B", {134, 135, 136, 137}, {47, 53, 65, 68}, {4510, 4510, 18173}, 1, -1},
    {"DEMO_C", {146, 147, 136, 125}, {80, 72, 111, 9712}, {4459, 18173, 0xFFFF, 0, 4503}, 2, 0xFFFF},
};

}  // namespace robot_asm
