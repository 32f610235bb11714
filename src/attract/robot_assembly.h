// Robot assembly: a robot's fighting parameters computed from its four parts, the four
// arms of the chosen loadout, its sixteen chips and one ability. Nothing is stored: the
// record is rebuilt from scratch at every robot set-up and customise preview. The data
// comes from the customise item table, the robot parts data, the arms table and the chip
// effect table (the last through robot_assembly_set_chip_source). Main thread only.
#pragma once
#include <cstdint>
#include <vector>

// The player robot keeps a RobotAssembly of its own (the fields its readers use), so this
// one lives in a namespace of its own until the two are merged.
namespace robot_asm {

constexpr int ROBOT_PARAMS = 26;
constexpr int ROBOT_ABILITIES = 12;
constexpr int CHIP_EFFECT_COUNT = 319;

struct RobotParamBlock {
    float p[ROBOT_PARAMS];
};

// One row of the chip effect table as far as the assembly reads it.
struct ChipEffectRow {
    int32_t entry = 0;  // non-zero: the row is in use
    int8_t grade = 0;
    float extra = 0.0f;
    float value[4] = {};
    int32_t type = 0;   // 0..141
};

struct RobotAssembly {
    uint32_t ability_flags;
    int32_t explosive_detect, wall_lockon;
    float conquest_power, stealth, hp_regen, special_regen;
    int32_t spare_magazines;
    float reload_time, weapon_switch, stun_reduce, boost_consume, boost_regen;
    uint8_t fx00_on, fx01_on, fx02_on;
    float fx03_0, fx03_1, fx04, fx05, fx06;
    uint8_t fx07_on;
    float set_bonus_scale;
    float fx09, fx10, fx11;
    uint8_t fx12_on;
    float fx13;
    float part_fx[4];
    float fx14, fx15, fx16, fx17;
    uint32_t chip_kind_a;
    float fx22;
    uint8_t fx23_on;
    int32_t fx24;
    float fx26, fx27, fx28, fx29, fx43;
    int32_t slot_a_level, slot_b_level, slot_c_level;
    uint8_t fx47_on, fx48_on, fx49_on;
    uint32_t chip_kind_b;
    int32_t chip_kind_c;
    float slot_a_amount, slot_b_amount, slot_c_amount;
    float slot_a_extra, slot_b_extra, slot_c_extra;
    float fx50, fx51, fx52, fx53, fx54, fx55;
    uint8_t fx56_on;
    float fx57, fx58, fx59;
    uint8_t fx59_on;
    float fx60, fx61, fx66, arms_weight_scale, fx68;
    uint8_t fx69_on;
    float fx70, fx71;
    int32_t fx71_level;
    uint8_t fx72_on;
    float fx73_0, fx73_1;
    uint8_t fx81_on, fx82_on, fx83_on;
    float fx84;
    uint8_t fx85_on, fx86_on;
    float fx87;
    float fx89_1, fx89_0;
    float fx91;
    float fx90_0, fx90_1, fx90_2;
    float fx92;
    uint8_t fx97_on;
    float fx99, fx100, fx105, fx106, fx107;
    float fx88_value;
    int32_t fx88_index;
    float fx108_value;
    int32_t fx108_index;
    float fx109, fx110_0, fx110_1;
    uint8_t fx111_on;
    float fx111;
    uint8_t fx112_on;
    float fx118, fx119, fx120;
    uint8_t fx121_on;
    float fx122;
    uint8_t fx123_on;
    float fx124;
    uint8_t fx125_on, fx126_on;
    float fx127, fx128, fx130_2, fx130_3, fx129_3, fx131, fx132;
    uint8_t fx133_on;
    float fx134_0, fx134_1, fx135, fx136_0, fx136_1, fx136_2;
    uint8_t fx138_on;
    float fx139, fx140, fx141;
    RobotParamBlock base;
    RobotParamBlock part_params[4];
    float frame_weight;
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

// Where chip effect rows come from (null: no chip has an effect row).
using ChipEffectSource = const ChipEffectRow* (*)(int index);
void robot_assembly_set_chip_source(ChipEffectSource source);
const ChipEffectRow* chip_effect_get(int index);  // null outside 0..318 or without a row
// The index of the first of sixteen chips (item flag 0x200) whose effect row is in use and
// has `type`; -1 when none.
int chip_find_effect(int type, const uint16_t chips[16]);

bool robot_assembly_reset(RobotAssembly* a);
bool robot_assembly_build(RobotAssembly* a, const uint32_t parts[4], const uint16_t arms[4], const uint16_t chips[16],
                          int loadout, bool keep_unlimited);
void robot_assembly_add_ability(RobotAssembly* a, int ability);

bool robot_assembly_add_part(uint32_t item_id, int slot, RobotAssembly* a);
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

}  // namespace robot_asm
