/*
 * Owns the tuning tables of scoring: classes, missions, materials, seeds, aether values, weights
 * and limits. The defaults are compiled in or computed by the fill functions, and
 * score_static_tables_reset copies them into the shared g_ tables. Most accessors call ensure, so
 * the first use fills the tables, and score_tuning_apply then overwrites single values until the
 * next reset. The rest are helpers that read and write little-endian fields in the player's stats
 * block, with saturating adders.
 */
#include "score/score_tables.h"
#include "score/score_reward.h"
#include "score/score_results.h"
#include "score/score_upkeep.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/gameflow.h"
#include "score/score_env.h"

namespace {

// Indexed by class: 0..34 are seven groups of five, and 35..45 form the last group. fill_classes
// and class_position_in_group rely on this order.
const char* const kClassNames[kClassCount] = {
    "D5", "D4", "D3", "D2", "D1", "C5", "C4", "C3", "C2", "C1", "B5", "B4", "B3", "B2", "B1", "A5",
    "A4", "A3", "A2", "A1", "S5", "S4", "S3", "S2", "S1", "SS5", "SS4", "SS3", "SS2", "SS1", "EX5", "EX4",
    "EX3", "EX2", "EX1", "ACE", "AA", "AA1", "AA2", "AA3", "AA4", "AA5", "AA6", "AA7", "AA8", "AA9"};

const char* const kMaterialNames[kMaterialCount] = {
    "", "鉛板", "隕鉄塊", "チタン鋼", "ウーツ重鋼", "超剛性メタル", "エーテル卵", "エーテル胚", "エーテル素子",
    "エーテル群体", "エーテル集積体", "銅片", "銀片", "黄金片", "ソノチップ", "メタモチップ", "複層重合金属",
    "真鋼テクタイト", "エーテル融素子", "エーテル結晶体", "カロラチップ", "ルミノチップ", "破損ＩＣ", "ハニカム回路",
    "ペンタクル回路", "ロゼンジ重回路", "高磁性アグミナ", "モノリスＮＳＩ", "誘電ヘリックス", "コアシード",
    "ライトシード", "ナチュラルシード", "ディープシード", "ピュアシード", "プライマルシード"};

// Family and tier of materials 1..34 (our defaults).
const uint8_t kMaterialFamily[kMaterialCount] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 2, 2, 0, 0,
                                                 1, 1, 2, 2, 3, 3, 3, 3, 0, 3, 3, 255, 255, 255, 255, 255, 255};
const uint8_t kMaterialTier[kMaterialCount] = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 2, 3, 6, 7,
                                               6, 7, 4, 5, 1, 2, 3, 4, 6, 7, 7, 1, 2, 3, 4, 5, 6};

// Indexed by condition kind and used as printf formats with one int. Entry 24 has no %d, which is
// why mission_condition_text treats it apart.
const char* const kKindTexts[26] = {"",
                                    "%d機撃破",
                                    "近距離で%d機撃破",
                                    "近接戦闘武器で%d機撃破",
                                    "クリティカルで%d機撃破",
                                    "１回の出撃で%d機撃破",
                                    "%d機連続撃破",
                                    "遠距離砲撃で%d機撃破",
                                    "設置武器で%d機撃破",
                                    "%d回修理・再始動",
                                    "敵施設を%d回破壊",
                                    "プラントを%d回占拠",
                                    "プラント防衛を%d回",
                                    "ベース防衛を%d回",
                                    "コア攻撃で%dpt獲得",
                                    "総合スコア%dpt獲得",
                                    "戦闘スコア%dpt獲得",
                                    "占拠スコア%dpt獲得",
                                    "貢献スコア%dpt獲得",
                                    "強襲兵装で%dpt獲得",
                                    "重火力兵装で%dpt獲得",
                                    "遊撃兵装で%dpt獲得",
                                    "支援兵装で%dpt獲得",
                                    "総合順位%d位以上",
                                    "バトルに勝利・圧勝",
                                    "１バトルで大破%d回以内"};

// The trailing numbers give the index of the first value in the row. score_weight addresses
// entries by position, so inserting one in the middle shifts the meaning of those behind it.
const int16_t kWeightDefaults[kWeightCount] = {
    5, 3, 2, 3, 5, 2, 7, 4, 3, 1,  // 0
    -10, 30000, 2, 3, 2, -10, -3, 4, 15000, 4,  // 10
    4, 1, 2000, 2, 4000, 1, 2, 5000, 2, 2,  // 20
    5000, 5, 10, 3, 2, 100, 1, 1, 4, 2,  // 30
    8, 1, 2, 1, 2, 5, 0, 1, 5, 2,  // 40
    4, 1, 5, 1, 30, 1, 2, 1, 100, 3,  // 50
    2, 5, 10, 4, 3, 100, 1, 1, 5000, 1,  // 60
    3000, -20, 10, 20, 1, 1, 7000, 10, 1, 7000,  // 70
    10, 10, 1, 8000, 1, 1, 2, 1, 6000, 2,  // 80
    1, 2, 3, 2, 50, 3, 200, 1, 10, 3,  // 90
    100, 5, 2, 4, 1, 2, 2, -5, 1, 1,  // 100
    10, 2, 5, 2, 2, 1, 10000, 2, 1, 60,  // 110
    2, 3, 2,  // 120
};
const int32_t kLimitDefaults[kLimitCount] = {8, 8, 24, 50, 10, 5, 5, 30, 4, 20, 30, 8, 8, 15, 10, 5, 20, 10, 10, 15, 5};
const int32_t kThresholdDefaults[6] = {0, 50, 30, 5, 0, 0};

ClassRow g_classes[kClassCount];
MissionRowDef g_missions[kMissionRows];
MaterialDesc g_materials[kMaterialCount];
SeedRow g_seeds[kSeedRows];
AetherParams g_aether;
ScoreBlock68 g_block68;
float g_extra_reals[2];
int16_t g_weights[kWeightCount];
int32_t g_limits[kLimitCount];
int32_t g_thresholds[6];
// Set here as well as in the reset, because score_award_limit reads it without calling ensure.
int32_t g_award_limit = 12;
bool g_lists_cpu = false;
// The seed cap and highest seed kind are not touched by score_static_tables_reset; what
// score_set_seed_limits stored survives it.
int g_seed_cap = 3000;
int g_seed_max_kind = 31;
bool g_filled = false;

// Derives each row from the class number. Class 12, for example, gets flags 0, points -100..150,
// group 2 and mission row 3.
void fill_classes() {
    for (int c = 0; c < kClassCount; ++c) {
        ClassRow& r = g_classes[c];
        r.flags = c <= 9 ? 3 : c == 10 ? 2 : c <= 35 ? 0 : 4;
        r.max_points = c == 0 ? 250 : c <= 14 ? 150 : c <= 24 ? 200 : 250;
        r.min_points = c <= 10 ? 0 : -100;
        r.group = c < 35 ? c / 5 : 7;
        // Only classes 10..34 have a promotion mission, in rows 1..25; 0 stands for none.
        r.mission_row = (c >= 10 && c <= 34) ? c - 9 : 0;
        r.name = kClassNames[c];
        r.id_a = c < 30 ? 27 + c : 0;
        r.id_b = c < 30 ? 73 + c : 0;
    }
}

// Our default missions: the 25 promotion missions of classes B5..EX1 (timed, 1800 s)
// and the untimed rows of the later blocks.
void fill_missions() {
    static const int8_t kRewards[4] = {10, 30, 5, 15};
    for (int r = 0; r < kMissionRows; ++r) {
        MissionRowDef& m = g_missions[r];
        m = MissionRowDef();
        // These rows keep their default contents: row 0 means no mission, and the others sit
        // between the blocks.
        if (r == 0 || r == 26 || r == 72 || r == 118) continue;
        const bool promotion = r <= 25;
        m.count = 3;
        for (int s = 0; s < 3; ++s) {
            // The step of 7 gives three different kinds within a row. Row 1 gets kinds 4, 11 and
            // 18 with values 2, 3 and 60, as kinds from 14 up count points rather than events.
            const int kind = 1 + (r * 3 + s * 7) % 22;  // kinds 1..22 are counted in battle
            m.cond[s].kind = int8_t(kind);
            m.cond[s].reward = int8_t(1 + (r + s) % 3);
            m.cond[s].value = int16_t(kind >= 14 ? 50 + 10 * (r % 5) : 1 + (r + s) % 4);
        }
        m.time_limit = promotion ? 1800.0f : 0.0f;
        m.goal = kRewards[r % 4];
    }
}

void fill_materials() {
    for (int i = 0; i < kMaterialCount; ++i) {
        MaterialDesc& d = g_materials[i];
        d = MaterialDesc();
        d.index = uint16_t(i);
        d.name = kMaterialNames[i];
        if (i == 0) {
            // Index 0 is the empty material: it has no icon, and material_descriptor does not hand
            // it out.
            d.icon = -1;
            continue;
        }
        d.family = kMaterialFamily[i];
        d.tier = kMaterialTier[i];
        // The bank sits in the upper 16 bits and the icon number in the lower; tuning kind 83
        // replaces only the lower half.
        d.icon = (kMaterialIconBank << 16) | (kMaterialIconFirst + i);
        d.value = i == 29 ? 100 : 0;
        // Seeds 29..33 rank as themselves and 34 ranks as 33. Other materials are spread over
        // 29..33 by index, so material 7 gets 31.
        d.rank = uint16_t(i >= 29 ? (i < 34 ? i : 33) : 29 + (i % 5));
        d.amount = d.tier >= 6 ? 20 : d.tier >= 3 ? 5 : 1;
        d.description = d.family == kFamSeed ? "育成に使う種。" : "兵装の開発に使う素材。";
    }
}

void fill_seeds() {
    for (int i = 0; i < kSeedRows; ++i) {
        SeedRow& s = g_seeds[i];
        s = SeedRow();
        if (i == 0) continue;
        // Five seed kinds cycle while the count rises by one per round: row 1 is one seed of kind
        // 29, row 7 is two of kind 30.
        s.seed_kind = 29 + (i - 1) % 5;
        s.count = 1 + (i - 1) / 5;
        s.text = kMaterialNames[s.seed_kind];
        s.kind = (i - 1) % 4;
        s.index = i;
        if (i <= 12) {
            s.extra[0] = i;
            s.extra[1] = 10 * i;
            s.extra_text = kMaterialNames[s.seed_kind];
        }
    }
}

// Builds the set in a local and assigns it whole, so fields not named here return to their
// AetherParams defaults. The alternative set drops the sortie bonus and lowers the maximum from
// 500 to 200, while the two tuning sets are the same in both.
void fill_aether(bool alt) {
    AetherParams a;
    if (!alt) {
        a.sortie_bonus = 50, a.topup_floor = 20, a.drop2_amount = 0, a.drop_min = 10;
        a.kind5_limit = 500, a.aether_max = 500, a.loss_min = 0, a.transfer_base = 0;
    } else {
        a.sortie_bonus = 0, a.topup_floor = 0, a.drop2_amount = 10, a.drop_min = 10;
        a.kind5_limit = 1000, a.aether_max = 200, a.loss_min = 10, a.transfer_base = 10;
    }
    a.drop3_rate = 0.08f, a.drop4_rate = 0.03f;
    a.rate_delay = 30;
    a.sets[0] = {5000, 0.08f, 3, 1};
    a.sets[1] = {3000, 0.03f, 1, 1};
    a.damage_amount = 2;
    a.cpu_factor = 0.8f;
    g_aether = a;
}

void ensure() {
    // A lazy fill uses the normal aether set; the alternative one needs an explicit reset with
    // true.
    if (!g_filled) score_static_tables_reset(false);
}

// Converting a NaN or an out-of-range float to int is undefined in C++, so those cases are settled
// first. Otherwise it cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
int trunc_int(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return int(-2147483647 - 1);
    return int(v);
}

}  // namespace

void score_static_tables_reset(bool alt) {
    // Marked before the filling starts, so an accessor reached during the reset does not start the
    // reset again through ensure.
    g_filled = true;
    reward_tables_reset();
    event_result_params_reset();
    upkeep_tables_reset();
    fill_classes();
    fill_missions();
    fill_materials();
    fill_seeds();
    fill_aether(alt);
    g_block68 = ScoreBlock68();
    g_extra_reals[0] = 0.7f, g_extra_reals[1] = 0.5f;  // reward points: win and loss factors
    // Discards what score_set_weight and the tuning changed, so tuning has to be applied after a
    // reset.
    std::memcpy(g_weights, kWeightDefaults, sizeof g_weights);
    std::memcpy(g_limits, kLimitDefaults, sizeof g_limits);
    std::memcpy(g_thresholds, kThresholdDefaults, sizeof g_thresholds);
    g_award_limit = 12;
    g_lists_cpu = false;
}

const ClassRow& class_row(int cls) {
    ensure();
    // Out-of-range classes are clamped, unlike mission_row, which returns null: -3 gives row 0 and
    // 99 gives row 45.
    return g_classes[cls < 0 ? 0 : cls >= kClassCount ? kClassCount - 1 : cls];
}
const MissionRowDef* mission_row(int row) {
    ensure();
    return row >= 0 && row < kMissionRows ? &g_missions[row] : nullptr;
}
const AetherParams& aether_params() {
    ensure();
    return g_aether;
}
AetherParams& aether_params_mut() {
    ensure();
    return g_aether;
}
const ScoreBlock68& score_block68() {
    ensure();
    return g_block68;
}
int16_t score_weight(int i) {
    ensure();
    return i >= 0 && i < kWeightCount ? g_weights[i] : 0;
}
const int16_t* score_weights() {
    ensure();
    return g_weights;
}
int32_t score_limit(int i) {
    ensure();
    return i >= 0 && i < kLimitCount ? g_limits[i] : 0;
}
void score_set_weight(int i, int16_t v) {
    ensure();
    if (i >= 0 && i < kWeightCount) g_weights[i] = v;
}
int32_t score_kind_threshold(int kind) {
    ensure();
    return kind >= 0 && kind < 6 ? g_thresholds[kind] : 0;
}
int32_t score_award_limit() { return g_award_limit; }
bool score_lists_cpu() { return g_lists_cpu; }
void score_set_lists_cpu(bool on) { g_lists_cpu = on; }
void score_set_seed_limits(int cap, int highest_kind) {
    // The cap is held to 0..65535 because the counters it limits are 16 bits wide.
    g_seed_cap = cap < 0 ? 0 : cap > 65535 ? 65535 : cap;
    g_seed_max_kind = highest_kind;
}
int score_seed_max_kind() { return g_seed_max_kind; }
float score_reward_factor(bool won) {
    ensure();
    return g_extra_reals[won ? 0 : 1];
}

// ---- materials ----
const char* material_name(int index) {
    ensure();
    // Clamps to 1..34, so index 0 yields the name of material 1; material_descriptor answers null
    // for it instead.
    return g_materials[index < 1 ? 1 : index > 34 ? 34 : index].name;
}
int material_cap(int index) {
    if (index < 0 || index > kSeedLast) return 0;
    return index >= kSeedFirst ? g_seed_cap : kMaterialCap;
}
const MaterialDesc* material_descriptor(int index) {
    ensure();
    return index >= 1 && index <= 34 ? &g_materials[index] : nullptr;
}
// With the default highest kind of 31, seeds from 32 up are refused.
bool material_allowed(int index) { return index >= kSeedFirst && index <= kSeedLast && index <= g_seed_max_kind; }
const SeedRow* seed_table_row(int index) {
    ensure();
    return index >= 1 && index < kSeedRows ? &g_seeds[index] : nullptr;
}

// Adds a signed amount to a 16-bit material counter, stopping at 0 and at the cap. With a cap of
// 3000, 2990 + 20 gives 3000 and 5 - 10 gives 0. A count already above the cap is not cut down:
// 3500 + 5 stays 3500, while 3500 - 100 gives 3400.
bool pdata_add_counter(int index, int amount, uint8_t* block) {
    if (!block || index < 0 || index > kSeedLast) return false;
    uint8_t* p = block + kMaterialBlockOffset + 2 * index;
    const int count = p[0] | (p[1] << 8);
    const int cap = material_cap(index);
    int next;
    // The sum is formed in 64 bits so that a huge amount cannot overflow before the comparison.
    if (int64_t(count) + amount <= cap) {
        next = u16_add_signed(uint16_t(count), amount);
    } else if (count <= cap) {
        next = cap;
    } else {
        next = amount < 0 ? u16_add_signed(uint16_t(count), amount) : count;
    }
    p[0] = uint8_t(next), p[1] = uint8_t(next >> 8);
    return true;
}

// ---- tuning ----
bool score_tuning_apply(int kind, int row, uint32_t bits) {
    // The tables must be filled before a value is changed; otherwise a later first access would
    // reset them and lose the change. True means the kind is known, even when the row is out of
    // range and nothing was stored.
    ensure();
    float value;
    // The value arrives as the bit pattern of a float; integer settings are truncated from it.
    std::memcpy(&value, &bits, sizeof value);
    const int iv = trunc_int(value);
    // Keeps the low eight bits only, so 300 is stored as 44 and -1 as 255.
    const uint8_t bv = uint8_t(iv);
    const bool class_ok = row >= 0 && row < kClassCount;
    if (kind == 13 || kind == 14) {
        if (!class_ok) return true;
        (kind == 13 ? g_classes[row].max_points : g_classes[row].min_points) = iv;
        return true;
    }
    if (kind >= 15 && kind <= 25) {
        // The row names a class, not a mission: class 12 changes mission row 3. Classes without a
        // mission are accepted and ignored.
        if (!class_ok || g_classes[row].mission_row <= 0 || g_classes[row].mission_row >= kMissionRows) return true;
        MissionRowDef& m = g_missions[g_classes[row].mission_row];
        if (kind == 15) {
            m.time_limit = value;
        } else if (kind == 16) {
            m.goal = iv;
        } else {
            // Kinds 17..25 are three slots of three fields. Kind 21 gives 4 / 3 = 1 and 4 % 3 = 1,
            // the value of the second slot.
            MissionSlot& s = m.cond[(kind - 17) / 3];
            const int field = (kind - 17) % 3;
            if (field == 0) s.kind = int8_t(bv);
            if (field == 1) s.value = int16_t(iv);
            if (field == 2) s.reward = int8_t(bv);
        }
        return true;
    }
    if (kind == 37 || kind == 38) {
        // The same number goes to the block and to the event result parameters, which hold their
        // own copy; the two must change together.
        g_block68.w[kind - 37] = uint16_t(iv);
        (kind == 37 ? event_result_params().time_base : event_result_params().gauge_weight) = int16_t(iv);
        return true;
    }
    if ((kind >= 40 && kind <= 42) || (kind >= 46 && kind <= 48)) {
        // Two separate runs of kinds share six slots: 40..42 map to 0..2 and 46..48 to 3..5. The
        // pointer list below has to keep that order.
        g_block68.r[kind <= 42 ? kind - 40 : kind - 43] = value;
        EventResultParams& p = event_result_params();
        float* fields[] = {&p.time_exponent, &p.class_step, &p.counter_factor, &p.point_battle_factor,
                           &p.all_points_factor, &p.personal_rate};
        *fields[kind <= 42 ? kind - 40 : kind - 43] = value;
        return true;
    }
    if (kind == 67 || kind == 68) {
        g_extra_reals[kind - 67] = value;
        return true;
    }
    AetherParams& a = g_aether;
    switch (kind) {
    case 71: a.sortie_bonus = bv; return true;
    case 72: a.topup_floor = bv; return true;
    case 73: a.drop2_amount = bv; return true;
    case 74: a.drop_min = bv; return true;
    case 75: a.drop3_rate = value; return true;
    case 76: a.drop4_rate = value; return true;
    case 77: a.drop5_rate = value; return true;
    case 78: a.drop6_rate = value; return true;
    case 79: a.drop5_amount = bv; return true;
    case 80: a.drop6_amount = bv; return true;
    case 81: a.drop3_cap = bv; return true;
    case 82: a.drop4_cap = bv; return true;
    case 83: case 84: case 85:
        if (row < 0 || row >= kMaterialCount) return true;
        if (kind == 83) g_materials[row].icon = (g_materials[row].icon & ~0xFFFF) | (iv & 0xFFFF);
        // A rank outside the seed range 29..34 is ignored, yet the call still reports the kind as
        // known.
        if (kind == 84 && iv >= 29 && iv <= 34) g_materials[row].rank = uint16_t(iv);
        if (kind == 85) g_materials[row].value = uint16_t(iv);
        return true;
    case 88: a.rate_delay = iv; return true;
    case 89: a.sets[0].a = iv; return true;
    case 90: a.sets[0].c = iv; return true;
    case 91: a.sets[0].b = value; return true;
    case 92: a.sets[0].d = iv; return true;
    case 93: a.sets[1].a = iv; return true;
    case 94: a.sets[1].c = iv; return true;
    case 95: a.sets[1].b = value; return true;
    case 96: a.sets[1].d = iv; return true;
    case 97: a.damage_amount = iv; return true;
    case 98: a.cpu_factor = value; return true;
    case 100: case 101:
        if (row < 0 || row >= kSeedRows) return true;
        if (kind == 100 && iv >= 29 && iv <= 34) g_seeds[row].seed_kind = iv;
        if (kind == 101) g_seeds[row].count = iv;
        return true;
    // Accepted without effect, so the caller does not take it for an unknown kind.
    case 39: return true;
    default: return false;
    }
}

// Writes the row as eight little-endian 32-bit values whatever the host's byte order. Nothing is
// written when the class is out of range.
bool score_get_table_row(int cls, uint8_t out[32]) {
    if (!out || cls < 0 || cls >= kClassCount) return false;
    const ClassRow& r = class_row(cls);
    std::memset(out, 0, 32);
    auto put = [&](int ofs, int32_t v) {
        for (int i = 0; i < 4; ++i) out[ofs + i] = uint8_t(uint32_t(v) >> (8 * i));
    };
    put(0, r.flags), put(4, r.max_points), put(8, r.min_points), put(12, r.group), put(16, r.mission_row);
    // 20: name index (the class itself); 24, 28: the display ids.
    put(20, cls), put(24, r.id_a), put(28, r.id_b);
    return true;
}

bool stats_clamp_class_points(uint8_t* stats) {
    if (!stats) return false;
    // Byte 609 holds the class and offset 8 the class points.
    const int cls = stats[609];
    if (cls >= kClassCount) return false;
    const ClassRow& r = class_row(cls);
    const int32_t cp = stats_i32(stats, 8);
    const int32_t clamped = cp > r.max_points ? r.max_points : cp < r.min_points ? r.min_points : cp;
    // True only when the stored points changed: class 12 with 180 points is set to 150 and reports
    // true, with 120 it reports false.
    if (clamped == cp) return false;
    stats_set_i32(stats, 8, clamped);
    return true;
}

int class_group(int cls) { return cls < 0 || cls >= kClassCount ? -1 : class_row(cls).group; }

int class_position_in_group(int cls) {
    if (cls < 0 || cls >= kClassCount) return 0;
    // The sizes add up to the 46 classes and must match the groups of fill_classes. Class 17 is in
    // group 3, so 17 - 15 gives position 2.
    static const int kSizes[8] = {5, 5, 5, 5, 5, 5, 5, 11};
    int base = 0;
    for (int g = 0; g < class_row(cls).group; ++g) base += kSizes[g];
    return cls - base;
}

// Walks the stretches, taking each length off n until n falls inside one. Class 7 passes the first
// five, leaving 2 in a descending stretch: 0x2013A - 2 = 0x20138. The lengths must total 46, or
// later classes move to a wrong icon.
int32_t class_emblem_sprite(int cls) {
    // The icons of bank 2 by class run in these descending and ascending stretches.
    static const int32_t kStretch[7][2] = {{0x20140, 0x2013C}, {0x2013A, 0x20131}, {0x20125, 0x20121}, {0x2014C, 0x20148},
                                           {0x20151, 0x2014D}, {0x20145, 0x20141}, {0x20126, 0x20130}};
    int n = cls < 0 ? 0 : cls > 45 ? 45 : cls;
    for (const auto& s : kStretch) {
        const int len = (s[0] > s[1] ? s[0] - s[1] : s[1] - s[0]) + 1;
        if (n < len) return s[0] > s[1] ? s[0] - n : s[0] + n;
        n -= len;
    }
    return kStretch[6][1];
}

int class_grade_band(int cls) {
    if (cls < 0 || cls >= kClassCount) return 6;
    // Indexed by class group. Groups 0..2 give 6, the same answer as an invalid class; class 22 is
    // in group 4 and gives band 1.
    static const int kBands[8] = {6, 6, 6, 0, 1, 2, 3, 4};
    return kBands[class_row(cls).group];
}

int coop_grade_sum(const uint8_t* stats) {
    if (!stats) return 0;
    int s = 0;
    for (int i = 655; i <= 659; ++i) s += stats[i];
    return s;
}
// A sum of 14 is still band 0, 15..21 is band 1 and 22 or more is band 2. A null stats block sums
// to 0 and so lands in band 0.
int grade_band_of_sum(int sum) { return sum <= 14 ? 0 : sum <= 21 ? 1 : 2; }
int pdata_get_grade_band(const uint8_t* stats) { return grade_band_of_sum(coop_grade_sum(stats)); }

bool level_allows_mode(int mode, int level) {
    // Mode 1 opens at level 10, modes 2 and 3 at level 17; other modes have no level limit.
    if (mode == 1) return level > 9;
    if (mode == 2 || mode == 3) return level > 16;
    return true;
}

const char* mission_kind_text(int kind) { return kind >= 1 && kind <= 25 ? kKindTexts[kind] : ""; }

// Returns false without touching the buffer when the condition, row or kind is invalid, so the
// caller must not show the buffer then. Long text is cut to size and still terminated.
bool mission_condition_text(int condition, char* buffer, size_t size, int row) {
    if (!buffer || size == 0 || condition < 0 || condition > 2) return false;
    const MissionRowDef* m = mission_row(row);
    if (!m) return false;
    const int kind = m->cond[condition].kind;
    if (kind < 1 || kind > 25) return false;
    if (kind == 24)
        std::snprintf(buffer, size, "%s", kKindTexts[24]);
    else
        std::snprintf(buffer, size, kKindTexts[kind], int(m->cond[condition].value));
    return true;
}

// Unlike the guarded adders further down, this one does not ask score_recording_allowed; a caller
// that must respect it has to check first.
bool stats_add_achievement(uint8_t* stats, int index, int amount) {
    if (!stats || index < 0 || index >= kAchievementCount) return false;
    // The 16-bit achievement (medal) counters at offset 108 + 2 x index, where the settlement,
    // the customise screens and the records read them.
    const int ofs = 108 + 2 * index;
    uint16_t v = u16_add_signed(stats_u16(stats, ofs), amount);
    // The sum has already been held to 0..65535, so this second limit cannot be missed through a
    // wrap: 65000 + 1000 becomes 65535 and then 9999.
    if (v > 9999) v = 9999;
    stats_set_u16(stats, ofs, v);
    return true;
}

// Null outputs are skipped, so a caller can ask for just the values it needs.
void score_player_tuning(int32_t* a, float* b, bool alternative, int32_t* c, int32_t* d) {
    const PlayerTuningSet& s = aether_params().sets[alternative ? 1 : 0];
    if (a) *a = s.a;
    if (b) *b = s.b;
    if (c) *c = s.c;
    if (d) *d = s.d;
}

// ---- guarded adders ----
bool score_recording_allowed() {
    const ScoreEnv& e = score_env();
    return !(e.flow_flags & cflag::LATE_NIGHT) && !(e.flow_flags & cflag::NET_ABORT) && e.play_type != 4;
}

// Reads byte by byte, so the offset needs no alignment and the result does not depend on the
// host's byte order.
int32_t stats_i32(const uint8_t* s, int o) {
    return int32_t(uint32_t(s[o]) | uint32_t(s[o + 1]) << 8 | uint32_t(s[o + 2]) << 16 | uint32_t(s[o + 3]) << 24);
}
void stats_set_i32(uint8_t* s, int o, int32_t v) {
    for (int i = 0; i < 4; ++i) s[o + i] = uint8_t(uint32_t(v) >> (8 * i));
}
uint16_t stats_u16(const uint8_t* s, int o) { return uint16_t(s[o] | (s[o + 1] << 8)); }
void stats_set_u16(uint8_t* s, int o, uint16_t v) {
    s[o] = uint8_t(v), s[o + 1] = uint8_t(v >> 8);
}

void stats_add_i32(uint8_t* p, int32_t amount) {
    if (!p || !score_recording_allowed()) return;
    // Summed in 64 bits and then held to the int32 range; a full counter stays at its limit
    // instead of wrapping negative.
    int64_t v = int64_t(stats_i32(p, 0)) + amount;
    if (v > 2147483647) v = 2147483647;
    if (v < -2147483648LL) v = -2147483648LL;
    stats_set_i32(p, 0, int32_t(v));
}
void stats_add_u8(uint8_t* p, int32_t amount) {
    if (!p || !score_recording_allowed()) return;
    const int v = int(*p) + amount;
    *p = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
void stats_add_u32(uint8_t* p, int32_t amount) {
    if (!p || !score_recording_allowed()) return;
    // The stored bits are reread as unsigned: FF FF FF FF counts as 4294967295, not as -1.
    int64_t v = int64_t(uint32_t(stats_i32(p, 0))) + amount;
    if (v < 0) v = 0;
    if (v > 4294967295LL) v = 4294967295LL;
    stats_set_i32(p, 0, int32_t(uint32_t(v)));
}
void stats_inc_u16(uint8_t* p) {
    if (!p || !score_recording_allowed()) return;
    const uint16_t v = stats_u16(p, 0);
    // Stops at 65535, where one more would wrap the counter to 0.
    if (v < 65535) stats_set_u16(p, 0, uint16_t(v + 1));
}
// Saturating add for 16-bit counters: 5 - 10 gives 0 and 65530 + 10 gives 65535. It has no
// recording gate, so counters outside the stats block can use it too.
uint16_t u16_add_signed(uint16_t v, int32_t amount) {
    const int64_t r = int64_t(v) + amount;
    return uint16_t(r < 0 ? 0 : r > 65535 ? 65535 : r);
}

#include "score/lifecycle.h"
void score_tables_init() { score_static_tables_reset(false); }
