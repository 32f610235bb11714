// Robot assembly: a robot's fighting parameters computed from its four parts, the four
// arms of the chosen loadout, its sixteen chips and one ability. Nothing is stored: the
// record is rebuilt from scratch at every robot set-up and customise preview. The data
// comes from the customise item table, the robot parts data, the arms table and the chip
// effect rows of the customise chip table. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/robot_assembly.h"

constexpr int ROBOT_ABILITIES = 12;
constexpr int CHIP_EFFECT_COUNT = 319;

// One row of the chip effect table as far as the assembly reads it.
struct ChipEffectRow {
    int32_t entry = 0;  // non-zero: the row is in use
    int8_t grade = 0;
    float extra = 0.0f;
    float value[4] = {};
    int32_t type = 0;   // 0..141
};

// The ability table: category bits, the twelve addends, the name (UTF-8).
struct RobotAbility {
    uint32_t bits;
    int32_t add_explosive_detect, add_wall_lockon;
    float add_conquest_power, add_stealth, add_hp_regen, add_special_regen;
    int32_t add_spare_magazines;
    float add_reload_time, add_weapon_switch, add_stun_reduce, add_boost_consume, add_boost_regen;
    char name[64];
};
extern const RobotAbility robot_ability_table[ROBOT_ABILITIES];
// Rows 0..2: enable, lower offset, upper offset, per parameter.
extern const float robot_param_limits[3][ROBOT_PARAMS];

// The chip effect row of an index: the customise chip table's (null outside 0..318 or
// without a row).
const ChipEffectRow* chip_effect_get(int index);
// The chip effect rows of the customise chip table (a row for every chip the table holds;
// its cost makes the row in use). Rows stay valid until
// the next call for the same index.
const ChipEffectRow* robot_assembly_table_chip_effect(int index);
// The index of the first of sixteen chips (item flag 0x200) whose effect row is in use and
// has `type`; -1 when none.
int chip_find_effect(int type, const uint16_t chips[16]);

bool robot_assembly_build(RobotAssembly* a, const uint32_t parts[4], const uint16_t arms[4], const uint16_t chips[16],
                          int loadout, bool keep_unlimited);
// The build from a customisation: its four parts, the loadout's four arms and its chips with
// the ones its parts bring.
struct CustomData;
bool robot_assembly_build_custom(const CustomData& cd, int loadout, RobotAssembly* a);
void robot_assembly_add_ability(RobotAssembly* a, int ability);

bool robot_assembly_add_part(uint32_t item_id, int slot, RobotAssembly* a);
// An arms item's weight; a search device (arms group 55) also marks the robot as carrying one.
bool robot_assembly_add_arms_weight(uint32_t item_id, RobotAssembly* a);
bool robot_assembly_apply_chip(int effect_index, RobotAssembly* a, int loadout);
bool robot_assembly_add_chip_block(const RobotParamBlock* block, RobotAssembly* a, float scale);
void robot_param_block_add_scaled(RobotParamBlock* dst, const RobotParamBlock* src, float scale);
void robot_param_block_clamp(RobotParamBlock* block);

// Demo data: chip effect rows for the chips of the customise demo table (chips 0, 1, 2
// and 318) and a few more types, and three demo robots built from demo items.
const ChipEffectRow* robot_assembly_demo_chip_effect(int index);
struct DemoRobot {
    const char* name;
    uint32_t parts[4];
    uint16_t arms[4];
    uint16_t chips[16];
    int loadout;
    int ability;  // -1 none
};
constexpr int DEMO_ROBOT_COUNT = 3;
extern const DemoRobot demo_robots[DEMO_ROBOT_COUNT];
// The demo robot parts data (rom/robot_parts_data.bin) for the demo table's part items, and
// the values it holds: parameter k of model m's part in slot s, series n's set bonus k.
std::vector<uint8_t> robot_assembly_demo_parts_file();
float robot_assembly_demo_part_param(int model, int slot, int k);
float robot_assembly_demo_series_inc(int series, int k);
int robot_assembly_demo_chip_capacity(int model, int slot);
// The demo series' part type (1 heavy, 2 light, 3 standard, 4 long range, 10 hover).
int robot_assembly_demo_part_type(int model);
// The display name of the demo part of model m (any number; the series' name) in slot s
// (0..3), as the parts data's string block holds it.
std::string robot_assembly_demo_part_name(int model, int slot);
