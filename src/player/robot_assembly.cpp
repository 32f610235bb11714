// The robot assembly record's reset.
#include "player/robot_assembly.h"

#include <cstring>

bool robot_assembly_reset(RobotAssembly* a) {
    if (!a) return false;
    // The clear comes first because it wipes the whole record. The lines below name only the
    // fields whose reset value is not zero, so a new field starts at 0 unless it is added here.
    std::memset(a, 0, sizeof *a);
    a->stealth = a->hp_regen = a->special_regen = 1.0f;
    a->reload_time = a->weapon_switch = a->stun_reduce = a->boost_consume = a->boost_regen = 1.0f;
    a->set_bonus_scale = 1.0f;
    a->fx09 = a->fx10 = a->fx11 = 1.0f;
    a->fx22 = a->fx26 = a->fx28 = a->fx29 = a->fx43 = 1.0f;
    a->slot_a_amount = a->slot_b_amount = a->slot_c_amount = 1.0f;
    a->fx51 = a->fx52 = a->fx57 = a->fx61 = a->fx66 = 1.0f;
    a->arms_weight_scale = a->fx68 = a->fx70 = a->fx71 = 1.0f;
    a->fx73_0 = a->fx73_1 = a->fx84 = a->fx87 = 1.0f;
    a->fx90_0 = a->fx90_1 = a->fx90_2 = a->fx92 = a->fx100 = 1.0f;
    a->fx105 = a->fx106 = a->fx107 = 1.0f;
    // The clear leaves 0 here, which could be read as the first index, so these integers get -1
    // instead.
    a->fx88_index = a->fx108_index = -1;
    a->fx109 = a->fx110_0 = a->fx110_1 = a->fx111 = 1.0f;
    a->fx118 = a->fx120 = a->fx122 = a->fx128 = a->fx141 = 1.0f;
    // The base block and the four part blocks are filled the same way: 5 blocks of 26 values, 130
    // floats at 1.0.
    for (float& v : a->base.p) v = 1.0f;
    for (auto& b : a->part_params)
        for (float& v : b.p) v = 1.0f;
    a->spread_factor = a->kick_mul = a->recharge_mul = a->charge_mul = 1.0f;
    a->drag_mul = a->vertical_mul = 1.0f;
    a->heavy_arms_motion_mul = a->energy_cost_mul = a->energy_regen_mul = 1.0f;
    a->dash_time_mul = a->dash_cost_mul = a->hit_time_mul = a->charge_cost_mul = a->jump_cost_mul = 1.0f;
    a->air_step_cost_mul = a->move_spread_mul = a->reload_speed_mul = 1.0f;
    a->reload_mul = a->mag_mul = a->ammo_mul = a->heat_time_mul = a->zoom_load_mul = 1.0f;
    a->pose_arms_kind = a->pose_arms_index = -1;
    a->marker_range = 1.0f;
    return true;
}
