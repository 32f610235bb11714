// Robot assembly: reset, the build over parts, arms, chips and set bonus, the chip
// effects, the abilities and the parameter limits.
#include "customize/robot_assembly.h"

#include <cstring>

#include "arms/armstable.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "card/custom_fields.h"
#include "customize/custom_data.h"
#include "model/robparts.h"

namespace {

// Ids come straight from set-up slots, so 0, 0xFFFF and anything past the item table give null
// before the table is read. The kind test is a bit mask: one shared bit between kind_word and kind
// is enough.
const CustomItem* item_of_kind(uint32_t id, uint32_t kind) {
    if (id == 0 || id == 0xFFFF || id >= uint32_t(CSTM_ITEM_COUNT)) return nullptr;
    const CustomItem* it = cstm_get_item(id);
    return it && (it->kind_word & kind) ? it : nullptr;
}

// The arms record of an arms item (record 0 for an id outside the table); null for another
// item or before the arms table is loaded.
const ArmsRecord* arms_of_item(uint32_t item_id) {
    const CustomItem* it = item_of_kind(item_id, CSTM_KIND_ARMS);
    if (!it || !arms_table_loaded()) return nullptr;
    int arms = int32_t(it->kind_value);
    if (arms < 0 || arms >= ARMS_COUNT) arms = 0;
    return &get_arms_record(arms, false);
}

// The arms group of the search device: a robot fitted with one carries it, so its enemy
// detections are the device's.
constexpr int kSearchDeviceGroup = 55;

// Every block addition skips parameter 23.
constexpr int kNeverAccumulated = 23;

}  // namespace

// The row number is the ability index. Three neighbouring rows share a bit, so ability_flags tells
// only which group was granted; the twelve columns after it each raise one counter by 1 and tell
// the abilities apart. Row 0 also serves any index past the end.
const RobotAbility robot_ability_table[ROBOT_ABILITIES] = {
    {0x1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "爆発物探知"},
    {0x1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "壁越ロックオン"},
    {0x1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "拠点制圧力アップ"},
    {0x2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, "ステルス効果"},
    {0x2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "HP自動回復"},
    {0x2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "特別装備回復力アップ"},
    {0x4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, "予備弾倉追加"},
    {0x4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "リロード時間短縮"},
    {0x4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "武器切替速度アップ"},
    {0x8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, "硬直軽減"},
    {0x8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, "ブースト消費軽減"},
    {0x8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, "ブースト回復速度アップ"},
};

const float robot_param_limits[3][ROBOT_PARAMS] = {
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, -0.5f, -0.5f, -1.0f, -1.0f, -1.0f, -0.75f, -1.0f, -0.6f, -0.9f, -0.5f, -0.6f, -0.5f, -0.1f, 0,
     -0.65f, -0.65f, 0, -0.9f, 0, 0, 0, 0, 0, 0, 0},
    {0, 1.0f, 0.6f, 2.0f, 1.0f, 2.0f, 1.0f, 1.5f, 1.0f, 7.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0, 0.225f, 0.0f, 0, 0.82f,
     0, 0, 0, 0, 0, 0, 0},
};

// The row is rebuilt from the chip table on each call and lives in static storage. The pointer
// stays usable, but the next call for the same index rewrites what it points at; other indices
// have their own rows. Null means an index out of range or no table row.
const ChipEffectRow* robot_assembly_table_chip_effect(int index) {
    static ChipEffectRow rows[CHIP_EFFECT_COUNT];
    CstmChipRow c;
    if (index < 0 || index >= CHIP_EFFECT_COUNT || !chip_table_row(index, &c)) return nullptr;
    ChipEffectRow& r = rows[index];
    r = ChipEffectRow{};
    r.entry = 1;
    r.grade = int8_t(c.grade);
    r.extra = c.extra;
    for (int k = 0; k < 4; ++k) r.value[k] = c.effects[k];
    r.type = c.type;
    return &r;
}

const ChipEffectRow* chip_effect_get(int index) {
    return robot_assembly_table_chip_effect(index);
}

// Returns the effect index of the first chip, in slot order, whose effect has this type. Index 0
// is a valid result, so test for >= 0; -1 means none was found or the list is null.
int chip_find_effect(int type, const uint16_t chips[16]) {
    if (!chips) return -1;
    for (int i = 0; i < 16; ++i) {
        const CustomItem* it = item_of_kind(chips[i], CSTM_KIND_CHIP);
        if (!it) continue;
        const ChipEffectRow* r = chip_effect_get(int32_t(it->kind_value));
        if (r && r->entry != 0 && r->type == type) return int32_t(it->kind_value);
    }
    return -1;
}

// Adds src times s on top of dst, so repeated calls accumulate. Parameter 23 of dst keeps its
// value whatever src holds.
void robot_param_block_add_scaled(RobotParamBlock* dst, const RobotParamBlock* src, float s) {
    if (!dst || !src) return;
    for (int i = 0; i < ROBOT_PARAMS; ++i)
        if (i != kNeverAccumulated) dst->p[i] = src->p[i] * s + dst->p[i];
}

void robot_param_block_clamp(RobotParamBlock* b) {
    if (!b) return;
    for (int i = 0; i < ROBOT_PARAMS; ++i) {
        const float lower = robot_param_limits[1][i], upper = robot_param_limits[2][i];
        // A parameter is left alone when its switch is 0 or its range is empty; without the second
        // test an all-zero range would pin it to exactly 1.0.
        if (robot_param_limits[0][i] == 0.0f || !(upper > lower)) continue;
        const float lo = 1.0f + lower, hi = 1.0f + upper;
        if (b->p[i] < lo) b->p[i] = lo;
        else if (b->p[i] > hi) b->p[i] = hi;
    }
}

// Each part counts twice: in the robot's base block and in the block of its own slot. A slot
// outside 0..3 still adds to the base. On false nothing has been changed.
bool robot_assembly_add_part(uint32_t item_id, int slot, RobotAssembly* a) {
    if (!a) return false;
    const CustomItem* it = item_of_kind(item_id, CSTM_KIND_PART);
    if (!it) return false;
    const RobPartRow* row = rob_parts_get(it->kind_value);
    if (!row) return false;
    RobotParamBlock block;
    // Copies the full length of block.p, so the row's params must hold at least ROBOT_PARAMS
    // floats.
    std::memcpy(block.p, row->params, sizeof block.p);
    robot_param_block_add_scaled(&a->base, &block, 1.0f);
    if (slot >= 0 && slot <= 3) robot_param_block_add_scaled(&a->part_params[slot], &block, 1.0f);
    return true;
}

// Weight goes into parameter 0 of the base alone, not into the part blocks. The search device flag
// is set here and not cleared by a later weapon.
bool robot_assembly_add_arms_weight(uint32_t item_id, RobotAssembly* a) {
    const ArmsRecord* r = a ? arms_of_item(item_id) : nullptr;
    if (!r) return false;
    a->base.p[0] += r->weight;
    if (r->group == kSearchDeviceGroup) a->search_device = 1;
    return true;
}

// The base takes the whole block, while the part blocks take just parameter 1, so that a chip or
// bonus on it reaches every part equally.
bool robot_assembly_add_chip_block(const RobotParamBlock* block, RobotAssembly* a, float s) {
    if (!block || !a) return false;
    robot_param_block_add_scaled(&a->base, block, s);
    for (auto& pp : a->part_params) pp.p[1] += block->p[1] * s;
    return true;
}

// Turns one chip effect into changes on the assembly. Fields written with += stack over several
// chips; those written with = keep the last chip's value. Parameter changes are gathered in s and
// added at the end. True means the index was in range, even if it has no row or its type is not
// handled.
bool robot_assembly_apply_chip(int effect_index, RobotAssembly* a, int loadout) {
    if (!a || effect_index < 0 || effect_index >= CHIP_EFFECT_COUNT) return false;
    RobotParamBlock s{};
    const ChipEffectRow* r = chip_effect_get(effect_index);
    if (r) {
        const float* v = r->value;
        const int32_t grade = r->grade;
        // With several chips of this slot the amounts add up, but level and extra come from the
        // last one applied. Without with_extra, an extra left by an earlier chip stays.
        auto slot_a = [&](bool with_extra) {
            a->slot_a_level = grade;
            a->slot_a_amount += v[0];
            if (with_extra) a->slot_a_extra = r->extra;
        };
        auto slot_b = [&](bool with_extra) {
            a->slot_b_level = grade;
            a->slot_b_amount += v[0];
            if (with_extra) a->slot_b_extra = r->extra;
        };
        switch (r->type) {
        case 0: a->fx00_on = 1; break;
        case 1: a->fx01_on = 1; break;
        case 2: a->fx02_on = 1; break;
        case 3: a->fx03_0 += v[0]; a->fx03_1 += v[1]; break;
        // The value is a factor, so only its distance from 1 is summed: 1.2 adds 0.2.
        case 4: a->fx04 += v[0] - 1.0f; break;
        case 5: a->fx05 += v[0]; break;
        case 6: a->fx06 = v[0]; break;
        case 7: a->fx07_on = 1; break;
        case 8: a->set_bonus_scale += v[0]; break;
        case 9: a->fx09 += v[0]; break;
        case 10: a->fx10 += v[0]; break;
        case 11: a->fx11 += v[0]; break;
        case 12: a->fx12_on = 1; break;
        case 13: a->fx13 += v[0]; break;
        case 14: a->fx14 += v[0]; break;
        case 15: a->fx15 += v[0]; break;
        case 16: a->fx16 += v[0]; break;
        // Scales with the frame weight above 2000: at 2350 the value is added 350 times, at 1900
        // not at all. frame_weight must be set before the chips are applied, and build takes it
        // from the parts without the arms.
        case 17: {
            const float over = a->frame_weight - 2000.0f;
            a->fx17 += v[0] * (over > 0.0f ? over : 0.0f);
            break;
        }
        // Each of these types reads the value at its own position: type 20 adds v[2] to
        // part_fx[2].
        case 18: case 19: case 20: case 21: a->part_fx[r->type - 18] += v[r->type - 18]; break;
        case 22: a->fx22 += v[0]; break;
        case 23: a->fx23_on = 1; break;
        case 24: a->fx24 = int32_t(v[0]); break;
        case 25: case 45: case 65: case 78: case 79: case 80: slot_a(true); break;
        case 63: slot_a(false); break;
        case 26: a->fx26 += v[0]; break;
        case 27: a->fx27 += v[0]; break;
        case 28: a->fx28 += v[0]; break;
        case 29: a->fx29 += v[0]; break;
        // Types 30 to 42 map in runs onto parameters 1-4, 6-8, 10-12 and 15-17; type 34, for
        // instance, gives 34 - 28 = 6. Parameters 5, 9, 13 and 18, missing from these runs, belong
        // to types 113 to 116. Plain assignment still stacks across chips, since s starts at zero
        // on every call.
        case 30: case 31: case 32: case 33: s.p[r->type - 29] = v[0]; break;
        case 34: case 35: case 36: s.p[r->type - 28] = v[0]; break;
        case 37: case 38: case 39: s.p[r->type - 27] = v[0]; break;
        case 40: case 41: case 42: s.p[r->type - 25] = v[0]; break;
        case 43: a->fx43 += v[0]; break;
        case 44: case 46: case 62: slot_b(true); break;
        case 117: slot_b(false); break;
        case 47: a->slot_c_level = grade; a->fx47_on = 1; break;
        case 48: a->slot_b_level = grade; a->fx48_on = 1; break;
        case 49: a->fx49_on = 1; break;
        case 50: a->fx50 += v[0]; break;
        case 51: a->fx51 += v[0]; break;
        case 52: a->fx52 += v[0]; break;
        case 53: a->fx53 += v[0]; break;
        case 54: a->fx54 += v[0]; break;
        case 55: a->fx55 += v[0]; break;
        case 56: a->fx56_on = 1; break;
        case 57: a->fx57 += v[0]; break;
        case 58: a->fx58 += v[0]; break;
        case 59: a->fx59 += v[0]; if (grade == 1) a->fx59_on = 1; break;
        case 60: a->fx60 += v[0]; break;
        case 61: a->fx61 += v[0]; break;
        case 64:
            a->slot_c_level = grade;
            a->slot_c_amount += v[0];
            a->slot_c_extra = r->extra;
            break;
        // Unlike type 64, the level is taken from v[2], cut to an integer, and not from the grade;
        // type 129 does the same.
        case 98:
            a->slot_c_level = int32_t(v[2]);
            a->slot_c_amount += v[0];
            a->slot_c_extra = r->extra;
            break;
        case 129:
            a->slot_c_amount += v[0];
            a->slot_c_level = int32_t(v[2]);
            a->fx129_3 = v[3];
            a->slot_c_extra = r->extra;
            break;
        case 66: a->fx66 += v[0]; break;
        case 67: a->arms_weight_scale += v[0]; break;
        case 68: a->fx68 += v[0]; break;
        case 69: a->fx69_on = 1; break;
        case 70: a->fx70 += v[0]; break;
        case 71: a->fx71 += v[0]; a->fx71_level = grade; break;
        case 72: a->fx72_on = 1; break;
        case 73: a->fx73_0 += v[0]; a->fx73_1 += v[1]; break;
        // Types 74 to 77 set four neighbouring parameters at once, starting at 2, 6, 10 and 15.
        case 74: for (int k = 0; k < 4; ++k) s.p[2 + k] = v[k]; break;
        case 75: for (int k = 0; k < 4; ++k) s.p[6 + k] = v[k]; break;
        case 76: for (int k = 0; k < 4; ++k) s.p[10 + k] = v[k]; break;
        case 77: for (int k = 0; k < 4; ++k) s.p[15 + k] = v[k]; break;
        case 81: a->fx81_on = 1; break;
        case 82: case 101: case 102: case 103: case 104: a->slot_a_level = int32_t(v[0]); a->fx82_on = 1; break;
        case 83: a->fx83_on = 1; break;
        case 84: a->fx84 += v[0]; break;
        case 85: a->fx85_on = 1; break;
        case 86: a->fx86_on = 1; break;
        case 87: a->fx87 += v[0]; break;
        case 88: case 108: {
            const int32_t index = int32_t(v[1]);
            // The value is stored only for index 0 or 1; with another index the chip leaves both
            // fields as they were.
            if (index != 0 && index != 1) break;
            if (r->type == 88) a->fx88_value = v[0], a->fx88_index = index;
            else a->fx108_value = v[0], a->fx108_index = index;
            break;
        }
        case 89: a->fx89_0 = v[0]; a->fx89_1 = v[1]; break;
        case 90: a->fx90_0 += v[0]; a->fx90_1 += v[1]; a->fx90_2 += v[2]; break;
        case 91: a->fx91 += v[0]; break;
        case 92: a->fx92 += v[0]; break;
        // Types 93 to 96 each work in a single loadout, 0 to 3, so the same chips can give
        // different parameters per loadout. The comma keeps both assignments under the if.
        case 93: if (loadout == 0) s.p[6] = v[0], s.p[16] = v[1]; break;
        case 94: if (loadout == 1) s.p[1] = v[0], s.p[17] = v[1]; break;
        case 95: if (loadout == 2) s.p[2] = v[0], s.p[11] = v[1]; break;
        case 96: if (loadout == 3) s.p[7] = v[0], s.p[8] = v[1]; break;
        case 97: a->fx97_on = 1; break;
        case 99: a->fx99 = v[0]; break;
        case 100: a->fx100 = v[0]; break;
        case 105: a->fx105 += v[0]; break;
        case 106: a->fx106 += v[0]; break;
        case 107: a->fx107 += v[0]; break;
        case 109: a->fx109 += v[0]; break;
        case 110: a->fx110_0 += v[0]; a->fx110_1 += v[1]; break;
        case 111: a->fx111_on = 1; a->fx111 += v[0]; break;
        case 112: a->fx112_on = 1; break;
        case 113: s.p[5] = v[0]; break;
        case 114: s.p[9] = v[0]; break;
        case 115: s.p[13] = v[0]; break;
        case 116: s.p[18] = v[0]; break;
        case 118: a->fx118 += v[0]; break;
        case 119: a->fx119 += v[0]; break;
        case 120: a->fx120 += v[0]; break;
        case 121: a->fx121_on = 1; break;
        case 122: a->fx122 += v[0]; break;
        case 123: a->fx123_on = 1; break;
        case 124: a->fx124 = v[0]; break;
        case 125: a->fx125_on = 1; break;
        case 126: a->fx126_on = 1; break;
        case 127: a->fx127 = v[0]; break;
        case 128: a->fx128 += v[0]; break;
        // Shares fx22 with type 22, so the two add up; kKindA also gives both the same code.
        case 130: a->fx22 += v[0]; a->fx130_2 += v[2]; a->fx130_3 += v[3]; break;
        case 131: a->fx131 += v[0]; break;
        case 132: a->fx132 += v[0]; break;
        case 133: a->fx133_on = 1; break;
        case 134: a->fx134_0 += v[0]; a->fx134_1 += v[1]; break;
        case 135: a->fx135 += v[0]; break;
        case 136: a->fx136_0 += v[0]; a->fx136_1 += v[1]; a->fx136_2 += v[2]; break;
        // A combined effect: it feeds the fields of types 26, 111 and 110, and stacks with chips
        // of those types.
        case 137:
            a->fx26 += v[0];
            a->fx111_on = 1;
            a->fx111 += v[1];
            a->fx110_0 += v[2];
            a->fx110_1 += v[3];
            break;
        case 138: a->fx138_on = 1; break;
        case 139: a->fx139 += v[0]; break;
        case 140: a->fx140 += v[0]; break;
        case 141: a->fx141 += v[0]; break;
        default: break;
        }
    }
    robot_assembly_add_chip_block(&s, a, 1.0f);
    return true;
}

namespace {

struct KindCode {
    int type;
    uint32_t code;
};
// Order is priority, not code order: the first entry whose type is fitted wins. Several types may
// share a code, and codes start at 1 because 0 stands for none.
constexpr KindCode kKindA[] = {{22, 1}, {49, 1}, {23, 2}, {24, 3}, {25, 4}, {45, 5}, {63, 6}, {65, 7}, {78, 8},
                               {79, 9}, {80, 10}, {81, 11}, {82, 12}, {101, 12}, {102, 12}, {103, 12}, {104, 12},
                               {130, 1}};
constexpr KindCode kKindB[] = {{44, 2}, {46, 3}, {48, 1}, {62, 4}, {97, 5}, {117, 6}};
constexpr KindCode kKindC[] = {{47, 1}, {64, 2}, {98, 3}, {129, 4}};

template <size_t N>
uint32_t first_kind(const KindCode (&list)[N], const uint16_t chips[16]) {
    // The list is the outer loop, so the chip's slot does not matter: with type 24 in slot 0 and
    // type 23 in slot 5, kKindA gives 2.
    for (const KindCode& k : list)
        if (chip_find_effect(k.type, chips) >= 0) return k.code;
    return 0;
}

}  // namespace

// The steps depend on their order: parts, frame weight, arms, chips, set bonus, limits. Null
// parts, arms or chips are skipped. The result is true when at least one part was added; arms and
// chips do not affect it.
bool robot_assembly_build(RobotAssembly* a, const uint32_t parts[4], const uint16_t arms[4], const uint16_t chips[16],
                          int loadout, bool keep_unlimited) {
    if (!robot_assembly_reset(a)) return false;
    bool any = false;
    for (int slot = 0; slot < 4; ++slot)
        if (parts) any |= robot_assembly_add_part(parts[slot] & 0xFFFF, slot, a);
    // Taken before the arms add their weight to parameter 0, and before the chips, since effect
    // type 17 reads it.
    a->frame_weight = a->base.p[0];
    // Four parts have been summed into parameter 1, so its distance from 1 is quartered: 1.4
    // becomes 1.1. The part blocks keep their own part's full value.
    a->base.p[1] = (a->base.p[1] - 1.0f) * 0.25f + 1.0f;
    for (int k = 0; k < 4; ++k)
        if (arms) robot_assembly_add_arms_weight(arms[k], a);
    if (chips) {
        for (int k = 0; k < 16; ++k) {
            const CustomItem* it = item_of_kind(chips[k], CSTM_KIND_CHIP);
            if (it) robot_assembly_apply_chip(int32_t(it->kind_value), a, loadout);
        }
    }
    // Both are on for every built robot, with or without chips of types 0 and 1.
    a->fx00_on = 1;
    a->fx01_on = 1;
    static const uint16_t kNoChips[16] = {};
    const uint16_t* list = chips ? chips : kNoChips;
    a->chip_kind_a = first_kind(kKindA, list);
    a->chip_kind_b = first_kind(kKindB, list);
    a->chip_kind_c = int32_t(first_kind(kKindC, list));
    float bonus[ROB_PARAMS];
    // Must follow the chips, because type 8 raises set_bonus_scale. The bonus is spread like a
    // chip block: all but parameter 23 into the base, parameter 1 into the part blocks.
    if (parts && rob_parts_full_set(parts, bonus)) {
        for (int i = 0; i < ROBOT_PARAMS; ++i)
            if (i != kNeverAccumulated) a->base.p[i] += bonus[i] * a->set_bonus_scale;
        for (auto& pp : a->part_params) pp.p[1] += bonus[1] * a->set_bonus_scale;
    }
    // Limiting comes last so that it acts on the total: a penalty can first offset a bonus that
    // alone would pass the limit. With keep_unlimited the raw sums remain.
    if (!keep_unlimited) {
        robot_param_block_clamp(&a->base);
        for (auto& pp : a->part_params) robot_param_block_clamp(&pp);
    }
    return any;
}

// Builds from a saved set-up; loadout selects the four arms and also decides which of the chip
// types 93 to 96 apply. The normal limits are in force.
bool robot_assembly_build_custom(const CustomData& cd, int loadout, RobotAssembly* a) {
    uint16_t units[8], chips[16], list[16];
    for (int u = 0; u < 4; ++u) {
        units[2 * u] = cd_part(cd, u);
        units[2 * u + 1] = cd_colour(cd, u);
    }
    for (int i = 0; i < 16; ++i) chips[i] = cd_chip(cd, i);
    // Units hold part and colour in turn, which is why the parts are read back from the even
    // places. The build gets the filled list, not the raw chips, and reads all 16 entries, so the
    // fill has to write every one.
    cstm_item_list_fill(units, list, chips);
    const uint32_t parts[4] = {units[0], units[2], units[4], units[6]};
    uint16_t arms[4];
    for (int k = 0; k < 4; ++k) arms[k] = cd_arms(cd, loadout, k);
    return robot_assembly_build(a, parts, arms, list, loadout, false);
}

// Repeating an ability raises its counter again but leaves the flags unchanged. The build does not
// call this, and it starts with a reset, so abilities are a separate step after it.
void robot_assembly_add_ability(RobotAssembly* a, int ability) {
    if (!a) return;
    // The unsigned cast turns a negative index into a large one, so the single upper check catches
    // it: -1 becomes 65535 and takes row 0.
    const uint16_t index = uint16_t(ability);
    const RobotAbility& r = robot_ability_table[index < ROBOT_ABILITIES ? index : 0];
    a->ability_flags |= r.bits;
    a->explosive_detect += r.add_explosive_detect;
    a->wall_lockon += r.add_wall_lockon;
    a->conquest_power += r.add_conquest_power;
    a->stealth += r.add_stealth;
    a->hp_regen += r.add_hp_regen;
    a->special_regen += r.add_special_regen;
    a->spare_magazines += r.add_spare_magazines;
    a->reload_time += r.add_reload_time;
    a->weapon_switch += r.add_weapon_switch;
    a->stun_reduce += r.add_stun_reduce;
    a->boost_consume += r.add_boost_consume;
    a->boost_regen += r.add_boost_regen;
}

