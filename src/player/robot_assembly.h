// The robot assembly record: a robot's effective fighting parameters, rebuilt from its parts,
// arms, chips and ability at every robot set-up and customise preview (the build lives with
// the customise code, customize/robot_assembly.h). Each player record holds one; code
// that needs one for an owner without a player uses a freshly reset one, in which every
// multiplier is neutral. Plain data: copied whole, no pointers.
#pragma once
#include <cstdint>

constexpr int ROBOT_PARAMS = 26;

struct RobotParamBlock {
    float p[ROBOT_PARAMS];
};

struct RobotAssembly {
    // The record as the build writes it (fxN: written by chip effect type N).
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
    // Fields the robot, arms and bullets read under their own names. The build writes none
    // of them yet, so they keep their neutral reset values.
    // damage
    float attr_resist[4];
    float attr_bonus[4];
    float damage_factor;
    float shock_radius_bonus;
    float reaction_full_life_factor;
    float reaction_part_factor[2];
    float arms_group_factor_bonus;
    // weapons
    float spread_factor, kick_mul, recharge_mul, charge_mul;
    float zoom_bonus;
    uint8_t charge_clamp;
    float recoil_factor, bullet_speed_bonus, field_fire_cost, spread_div, range_bonus;
    float strike_visibility;
    uint8_t strike_options[3];
    // detection: the seconds added to every detection the robot makes and to every mark it
    // sets, and whether it carries a search device (its enemy detections are the device's)
    float spotting_bonus, mark_bonus;
    uint8_t search_device;
    // ammunition and weapon timing (multipliers 1.0 after a reset; supply_time seconds, 0 none)
    float reload_mul, mag_mul, ammo_mul, rate_bonus, heat_time_mul, supply_time, zoom_load_mul;
    // movement
    float capacity_bonus[2];
    float load_factor, reload_factor, overload_penalty, jump_factor;
    int32_t pose_arms_kind, pose_arms_index;  // the two ids (-1 after a reset)
    float posture_bonus[2];
    float load;
    float speed[2];
    float capacity, drag_mul, vertical_mul;
    int32_t boost_style, air_boost_style, boost_type;
    float terrain_sense, dash_speed_bonus;
    uint8_t boost_keep_speed;
    float boost_length, slow_sense, upper_motion_speed, heavy_arms_motion_mul;
    float energy_cost_base, energy_cost_mul, energy_regen, energy_regen_mul, energy_capacity;
    float dash_time_mul, dash_cost_mul, hit_time_mul, charge_cost_mul, jump_cost_mul;
    uint8_t air_step, air_step_dir;
    float air_step_cost_mul, attack_cut, move_spread_mul;
    int32_t kneel_kind;
    float kneel_steady;
    uint8_t kneel_steady_block, ground_steady;
    float ground_steady_value;
    uint8_t auto_reload;
    float reload_speed_mul;
    int32_t second_jump_kind, special_kind, special_arg;
    float special_values[4];
    uint8_t stick_flick;
    // the map's options: destroyed-object marks, the search option, the low-life display
    uint8_t mark_destroyed, search_option, low_life_display;
    // the target info's: the marker-range factor (1.0 after a reset), the sight range for
    // enemy support items (0: none) and the recycle ability of the robot's own items
    float marker_range, item_sight;
    uint8_t recycle;
};

// Clears the record, sets every multiplier to 1.0 and the id fields to -1. False for null.
bool robot_assembly_reset(RobotAssembly* a);
