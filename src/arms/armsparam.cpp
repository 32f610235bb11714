// Arms parameter accessors over the arms table.
#include "arms/armsparam.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "arms/armstable.h"
#include "base/mat.h"
#include "core/strtbl.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

bool in_runs(int id, std::initializer_list<std::pair<int, int>> runs) {
    for (const auto& r : runs)
        if (id >= r.first && id <= r.second) return true;
    return false;
}

const float* row_of(int kind) { return target_attr_mul[(kind < 0 || kind >= ARMS_TARGET_KINDS) ? 0 : kind]; }

// Attacker bonuses apply to players 0..23 only, and class-8 records skip them unless kept.
void attacker_bonus(const ArmsRecord& r, int attacker, bool keep_bonus, float b[4]) {
    b[0] = b[1] = b[2] = b[3] = 0.f;
    if (r.arms_class == 8 && !keep_bonus) return;
    if (attacker < 0 || attacker > 23) return;
    RobotAssembly a;
    robot_assembly_reset(&a);
    if (const RobotAssembly* got = get_player_assembly(attacker, nullptr)) a = *got;
    for (int i = 0; i < 4; ++i) b[i] = a.attr_bonus[i];
}

float weight_sum(const ArmsRecord& r) {
    return float(r.attr_weight[0]) + float(r.attr_weight[1]) + float(r.attr_weight[2]) + float(r.attr_weight[3]);
}

}  // namespace

int arms_level_of_stage(int stage) {
    static const int kLevels[5] = {0, 0, 1, 2, 0};
    return kLevels[stage < 0 ? 0 : (stage > 4 ? 4 : stage)];
}

int get_arms_attr_sum(int arms_id, int target_kind, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    const float* m = row_of(target_kind);
    float s = 0.f;
    for (int i = 0; i < 4; ++i) s += float(r.attr_weight[i]) * m[i];
    return int(s);
}

int get_arms_param_value(int arms_id, int attacker, int target_kind, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    const float* m = row_of(target_kind);
    float b[4];
    attacker_bonus(r, attacker, false, b);
    float s = 0.f;
    for (int i = 0; i < 4; ++i) s += float(r.attr_weight[i]) * m[i] * (1.f + b[i]);
    return int(s);
}

float compute_arms_param(int attacker, float base, int target_kind, int arms_id, bool alt, bool keep_bonus) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    const float s = weight_sum(r);
    if (!(s > 0.f)) return 0.f;
    float b[4];
    attacker_bonus(r, attacker, keep_bonus, b);
    const float* m = row_of(target_kind);
    float out = 0.f;
    for (int i = 0; i < 4; ++i) out += (float(r.attr_weight[i]) / s) * base * m[i] * (b[i] + 1.f);
    return out;
}

float get_arms_group_damage(int arms_id, int target_kind, int attacker, bool alt) {
    const int g = get_arms_record(arms_id, false).group;
    const float* p = get_arms_params(arms_id, alt);
    float x = 0.f;
    if (g == 28)
        x = in_runs(arms_id, {{466, 467}, {551, 551}, {806, 809}, {814, 815}}) ? p[6] : 0.f;
    else if (g == 65)
        x = p[3];
    else if (g == 80)
        x = p[1];
    return compute_arms_param(attacker, x, target_kind, arms_id, alt, false);
}

uint32_t get_arms_attr_mask(int arms_id, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    uint32_t m = 0;
    for (int i = 0; i < 4; ++i)
        if (r.attr_weight[i]) m |= 1u << i;
    return m;
}

float get_arms_attr_ratio(int arms_id, int attr, bool alt) {
    if (arms_id > ARMS_COUNT - 1 || attr < 0 || attr > 3) return 0.f;
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    const float s = weight_sum(r);
    return s > 0.f ? float(r.attr_weight[attr]) / s : 0.f;
}

float arms_target_factor(int target_kind) {
    static constexpr float kFactor[12] = {1.0f, 1.0f, 1.1f, 1.0f, 1.0f, 1.0f, 1.0f, 1.2f, 1.2f, 0.8f, 1.1f, 0.8f};
    return target_kind >= 0 && target_kind < 12 ? kFactor[target_kind] : 1.0f;
}

int arms_target_kind(int handle_kind, int sub_class) {
    switch (handle_kind) {
        case 0: return 1;
        case 1: return sub_class == 1 ? 3 : (sub_class == 2 ? 4 : 0);
        case 2: return 9;
        case 3:
            switch (sub_class) {
                case 0: return 5;
                case 1: case 6: return 6;
                case 2: return 7;
                case 3: return 8;
                case 7: return 10;
                default: return 0;
            }
        case 4: case 8: return 2;
        case 11: return sub_class == 3 ? 2 : 0;
        default: return 0;
    }
}

const char* get_arms_name(int arms_id) {
    const char* s = strtbl_get(get_arms_record(arms_id, false).name_id);
    return s ? s : "";
}
const char* get_arms_description(int arms_id) {
    const uint32_t id = get_arms_record(arms_id, false).desc_id;
    const char* s = id ? strtbl_get(id) : nullptr;
    return s ? s : "";
}
int get_arms_mag_size(int arms_id) { return get_arms_record(arms_id, false).mag_size; }
int get_arms_record_class(int arms_id) { return get_arms_record(arms_id, false).arms_class; }
int get_arms_group(int arms_id) { return arms_table_loaded() ? get_arms_record(arms_id, false).group : -1; }
uint32_t get_arms_flags(int arms_id, bool alt) { return get_arms_record(arms_id, alt).flags; }
float get_arms_value_a(int arms_id, bool alt) { return get_arms_record(arms_id, alt).value_a; }
float get_arms_shot_range(int arms_id, bool alt) { return get_arms_record(arms_id, alt).range; }
float get_arms_bullet_speed(int arms_id, bool alt) { return get_arms_record(arms_id, alt).bullet_speed; }
float get_arms_value_d(int arms_id, bool alt) { return get_arms_record(arms_id, alt).value_d; }
int32_t get_arms_param8(int arms_id) { return int32_t(get_arms_record(arms_id, false).param8); }
const char* get_arms_block_a(int arms_id) { return get_arms_record(arms_id, false).block_a; }

const char* get_arms_family_name(int arms_id) {
    const ArmsFamily* f = arms_family(get_arms_record(arms_id, false).family);
    return f ? f->name : nullptr;
}

int64_t get_arms_family_icon(int arms_id) {
    const ArmsFamily* f = arms_family(get_arms_record(arms_id, false).family);
    return f ? int64_t(f->icon) : -1;
}

uint32_t get_arms_icon_id(int arms_id) { return arms_info_icon(arms_id); }
bool get_arms_info_bit6(int arms_id) { return arms_id >= 0 && (arms_info_flags(arms_id) & 0x40); }
bool get_arms_info_bit9(int arms_id) { return arms_id >= 0 && (arms_info_flags(arms_id) & ainfo::ZOOM_SIGHT); }

bool arms_uses_alternate(int arms_id, int level) {
    if (get_arms_record(arms_id, false).alt_index == ARMS_ALT_COUNT) return false;
    if (!in_runs(arms_id, {{677, 679}, {767, 770}, {906, 909}, {936, 936}, {985, 985}, {987, 987}})) return false;
    return level >= 2;
}

const ArmsRecord& get_arms_record_for_level(int level, int arms_id) {
    return get_arms_record(arms_id, arms_uses_alternate(arms_id, level));
}

float get_arms_level_scale(int arms_id, int level, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    if (!(r.flags & ARMS_FLAG_CHARGE)) return 1.f;
    const float inv = r.params[2] > 0.f ? 1.f / r.params[2] : 0.f;
    return 1.f + (r.params[1] - 1.f) * float(level) * inv;
}

float get_arms_level_width(bool alt, int arms_id, int level) {
    const int g = get_arms_record(arms_id, false).group;
    if (g != 60 && g != 93) return 0.f;
    const float* p = get_arms_params(arms_id, alt);
    const float r = p[2] > 0.f ? 1.f / p[2] : 0.f;
    return ((p[3] - 1.f) * float(level) * r + 1.f) * p[4];
}

bool arms_side_vector(Vec3& out, const Vec3& dir, int level, int arms_id) {
    const float w = get_arms_level_width(arms_uses_alternate(arms_id, level), arms_id, level);
    if (w < 1e-5f) return false;
    Vec3 v{-dir.z, 0.f, dir.x};
    vec3_normalize(v);
    out = vec3_scale(v, w);
    return true;
}

bool get_arms_info_bit4(int arms_id, int level, bool alt) {
    if (!(arms_info_flags(arms_id) & ainfo::EXPLOSIVE)) return false;
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    if (r.flags & ARMS_FLAG_CHARGE) return float(level) == r.params[2];
    return true;
}

int get_arms_total_rounds(int arms_id, float ammo_mul) {
    const ArmsRecord& r = get_arms_record(arms_id, false);
    const double scaled = double(ammo_mul) * 1000.0;
    if (!(std::fabs(scaled) < 1e12)) return 0;  // no meaningful multiplier
    const __int128 m = std::llround(scaled);
    const __int128 total = (__int128(r.spare_mags) + 1) * __int128(r.mag_size) * m / 1000;
    // A damaged record must not wrap into a plausible count.
    if (total > INT32_MAX) return INT32_MAX;
    if (total < INT32_MIN) return INT32_MIN;
    return int(total);
}

float get_arms_group_param_a(int arms_id, bool alt, bool c, bool d) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    const float* p = r.params;
    switch (r.group) {
        case 27: return c ? p[0] : p[2];
        case 31: case 57: case 74: return p[0];
        case 32: return p[3];
        case 51: return c ? p[3] : p[2];
        case 59: return c ? p[1] : p[5];
        case 76: return d ? p[1] : p[3];
        case 89: return d ? p[0] : p[1];
        default: return 0.f;
    }
}

float get_arms_group_param_b(int arms_id, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    switch (r.group) {
        case 23: case 25: case 55: case 103: return r.params[4];
        case 67: return r.params[6];
        case 90: return r.params[1];
        default: return 0.f;
    }
}

float get_arms_group_param_c(int arms_id, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    if (r.group == 28) return r.params[0];
    if (r.group == 67) return r.params[1];
    return 0.f;
}

float get_arms_group_param_sum(int arms_id, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    if (r.group == 28 || r.group == 83) return r.params[3] + r.params[2];
    if (r.group == 67) return r.params[4] + r.params[3];
    return 0.f;
}

float get_arms_group_param_d(bool alt, int arms_id) {
    const int g = get_arms_record(arms_id, false).group;
    const float* p = get_arms_params(arms_id, alt);
    if (g == 7 && in_runs(arms_id, {{680, 682}, {928, 928}})) return p[2];
    if (g == 96) return p[4];
    return 1.f;
}

float get_arms_group_param_e(bool alt, int arms_id) {
    return get_arms_record(arms_id, false).group == 105 ? get_arms_params(arms_id, alt)[1] : 0.f;
}

bool get_arms_pair_params(int arms_id, float* a, float* b, bool alt) {
    const ArmsRecord& r = get_arms_record(arms_id, alt);
    float va, vb;
    if (r.group == 63) {
        va = r.params[0];
        vb = r.params[1];
    } else if (r.group == 7 && alt && in_runs(arms_id, {{767, 770}, {936, 936}})) {
        va = r.params[7];
        vb = r.params[6];
    } else {
        return false;
    }
    if (a) *a = va;
    if (b) *b = vb;
    return true;
}

int get_arms_follow_up_id(int arms_id) {
    static const int kPairs[][2] = {{344, 423}, {345, 424}, {346, 425}, {347, 426},
                                    {547, 548}, {778, 779}, {810, 811}, {925, 926}};
    for (const auto& p : kPairs)
        if (p[0] == arms_id) return p[1];
    return ARMS_NONE;
}

int get_arms_partner_id(int arms_id) {
    static const int kPairs59[][2] = {{944, 941}, {945, 942}, {946, 943}, {999, 998}};
    static const int kPairs73[][2] = {{413, 410}, {414, 411}, {415, 412}};
    const int g = get_arms_record(arms_id, false).group;
    int partner = ARMS_NONE;
    if (g == 59) {
        for (const auto& p : kPairs59)
            if (p[0] == arms_id) partner = p[1];
    } else if (g == 73) {
        for (const auto& p : kPairs73)
            if (p[0] == arms_id) partner = p[1];
    }
    if (partner == ARMS_NONE || !(get_arms_record(partner, false).flags & ARMS_FLAG_IN_USE)) return ARMS_NONE;
    return partner;
}

int get_arms_id_category(int arms_id) {
    if (in_runs(arms_id, {{84, 86}, {212, 212}, {519, 519}, {851, 851}})) return 0;
    if (in_runs(arms_id, {{588, 590}})) return 1;
    if (in_runs(arms_id, {{697, 699}, {886, 886}})) return 2;
    if (in_runs(arms_id, {{700, 702}, {887, 887}})) return 3;
    return -1;
}

bool arms_in_id_list_a(int id) { return in_runs(id, {{687, 690}, {840, 840}, {990, 990}}); }
bool arms_in_id_list_b(int id) {
    return in_runs(id, {{687, 690}, {735, 746}, {840, 840}, {870, 871}, {972, 973}, {990, 990}});
}
bool arms_in_id_list_c(int id) { return in_runs(id, {{557, 561}, {563, 563}, {603, 607}, {703, 703}, {778, 778}, {780, 780}}); }
bool arms_in_id_list_d(int id) { return in_runs(id, {{744, 746}, {871, 871}, {973, 973}}); }
bool arms_has_alt_pair_params(int id) { return in_runs(id, {{767, 770}, {936, 936}}); }
bool arms_is_group58_mode2(int id, int mode) {
    return get_arms_record(id, false).group == 58 && in_runs(id, {{906, 909}, {987, 987}}) && mode == 2;
}
