// The prize lottery.
#include "result/results/rslt_prize_lottery.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/log.h"
#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "model/emblem.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_prize_plan.h"
#include "score/score.h"
#include "score/score_box.h"

namespace {

// Draws the contents of prize boxes in weighted stages: a material category, then a material from
// that category's chance rows, then a quantity whose odds depend on the material's tier.
// material_draw_prize runs these stages for one record after another, bends the odds by boost
// tickets and shuffles the finished records. prize_add_material writes an opened box into the
// player's stats block. The callbacks at the end turn a material or item id into a sprite or text,
// and draw nothing for an id they cannot show.
const float kQuantity[7][5] = {
    {75, 15, 5, 3.5f, 1.5f}, {80, 12, 4, 2.7f, 1.3f}, {84, 10, 3, 2, 1}, {87, 9, 2.5f, 1, 0.5f},
    {89, 8, 2, 0.8f, 0.2f},  {92, 7, 0.7f, 0.2f, 0.1f}, {100, 0, 0, 0, 0},
};
// Indexed by PrizePlan::tier, not by the number in the box name: row 3 is box_05 and row 4 is
// box_04. Rows 6 to 9 serve the scan bonus and reuse the cue of the plain box with the same
// number.
const PrizeBoxTier kTiers[10] = {
    {"box_01", "box_cate", 0x10056},      {"box_02", "box_cate", 0x10054},      {"box_03", "box_cate", 0x1005B},
    {"box_05", "box_cate", 0x101D8},      {"box_04", "box_cate", 0x10058},      {"box_06", "box_cate", 0x105A5},
    {"box_03_scan", "box_scan_cate", 0x1005B}, {"box_05_scan", "box_scan_cate", 0x101D8},
    {"box_04_scan", "box_scan_cate", 0x10058}, {"box_06_scan", "box_scan_cate", 0x105A5},
};

// A material without a descriptor counts as tier 1, which gives it the first row of the quantity
// table.
int grade_of(int material) {
    const MaterialDesc* d = material_descriptor(material);
    return d ? int(d->tier) : 1;
}

// Bends one weight by 1 + v/100 and rescales the others so the total stays.
void bend(float* w, int n, int target, float v) {
    // With weights 50, 30, 20, target 0 and v = 20, the target becomes 60 and the others shrink by
    // 40/50 to 24 and 16. A target that outgrows the old total leaves the others at 0.
    float total = 0;
    for (int i = 0; i < n; ++i) total += w[i];
    const float old_rest = total - w[target];
    w[target] *= 1.0f + v / 100.0f;
    // With no other weight to rescale, the division below would be by zero.
    if (old_rest <= 0) return;
    const float new_rest = total - w[target];
    const float k = new_rest > 0 ? new_rest / old_rest : 0.0f;
    for (int i = 0; i < n; ++i)
        if (i != target) w[i] *= k;
}

// Scales a draw to a percentage: 16384 gives 50 and 32767 gives 100.
int rand100() { return int(int64_t(game_rand()) * 100 / 32767); }

}  // namespace


void prize_quantity_weights(int g, float x, float out[5]) {
    g = std::clamp(g, 0, 6);
    float sum = 0;
    // Runs from the largest quantity down, so high quantities claim their share first and quantity
    // 1 gets what is left of 100. Row 0 with x = 2 gives 3, 7, 10 and 30, leaving 50; with x = 0
    // quantity 1 gets all 100.
    for (int q = 4; q >= 1; --q) {
        float w = std::ceil(kQuantity[g][q] * x * 10.0f) * 0.1f;
        w = std::clamp(w, 0.0f, std::max(0.0f, 100.0f - sum));
        out[q] = w;
        sum += w;
    }
    out[0] = std::max(0.0f, 100.0f - sum);
}

bool material_draw_prize(LotteryRecord* rec, int count, int table, float x, bool normal_only, bool coop) {
    if (!rec || count < 0 || table < 0 || table > 37) return false;
    const BoostList& boosts = pdata_current().boosts;
    // The IC-category chance: the rule's in a co-operative battle, else the general parameters'.
    float p = float(coop ? battle_setup().rule.ic_chance : int8_t(gen_param_get(nullptr)[kGpIcChance]));
    // The first three or four records draw their category from equal thirds; the records after
    // them use the weights earned by the player's scores.
    const int fixed_picks = coop ? 3 : 4;
    const float fixed[4] = {33.333332f, 33.333332f, 33.333332f, 0};
    float player[4] = {33.333332f, 33.333332f, 33.333332f, 0};
    const int32_t s[3] = {score_get_battle_score(-2), score_get_capture_score(-2), score_get_contrib_score(-2)};
    // Negative scores count as 0. Scores of 100, 50 and 50 weigh 100, 65 and 65, so the shares are
    // about 43.5, 28.3 and 28.3 percent. Without any positive score the equal thirds stay.
    const float w1 = float(std::max(s[0], 0)), w2 = 1.3f * float(std::max(s[1], 0)), w3 = 1.3f * float(std::max(s[2], 0));
    const float t = w1 + w2 + w3;
    if (t > 0) player[0] = 100 * w1 / t, player[1] = 100 * w2 / t, player[2] = 100 * w3 / t;
    BoostEntry b0, b1;
    const bool has0 = !coop && boost_find_kind(&b0, 0, boosts) >= 0;
    const bool has1 = !coop && boost_find_kind(&b1, 1, boosts) >= 0;
    if (has0) {
        // Bends the three score categories and leaves out the fourth, whose weight is 0 here
        // because it is drawn through p. A ticket for target 3 therefore scales p instead.
        if (b0.target <= 2) bend(player, 3, b0.target, float(b0.value));
        else if (b0.target == 3) p *= 1.0f + float(b0.value) / 100.0f;
    }
    p = std::clamp(p, 0.0f, 100.0f);
    if (x < 0) {
        log_print(11, "rslt: prize quantity factor %g held to 0\n", double(x));
        x = 0;
    }
    for (int i = 0; i < count; ++i) {
        LotteryRecord& r = rec[i];
        // These defaults stay when the table has no row for the category or a weighted pick fails.
        r.material = 6;
        r.quantity = 1;
        const int e = rand100();
        int32_t cat = 0;
        // A chance of 0 never draws the IC category (a draw of 0 would otherwise still hit it).
        if (!normal_only && p > 0 && float(e) <= p) cat = 3;
        else {
            const float* w = i < fixed_picks ? fixed : player;
            RsltWeightRow rows[4];
            for (int c = 0; c < 4; ++c) rows[c] = {w[c], c};
            rslt_pick_weighted(4, rows, &cat);
        }
        const RsltWeightRow* src = material_chance_entries(table, cat);
        if (!src) continue;
        RsltWeightRow rows[7];
        float ws[7];
        // Works on copies, as the chance table is shared and must keep its own weights.
        for (int g = 0; g < 7; ++g) rows[g] = src[g], ws[g] = src[g].weight;
        // This ticket's target is a bit mask, unlike the index in b0: 0x5 bends grades 0 and 2.
        if (has1) {
            // Grades in the mask are bent one after the other, each keeping the total.
            for (int g = 0; g < 6; ++g)
                if (b1.target & (1u << g)) bend(ws, 7, g, float(b1.value));
            for (int g = 0; g < 7; ++g) rows[g].weight = ws[g];
        }
        int32_t m = r.material;
        if (rslt_pick_weighted(7, rows, &m)) r.material = m;
        if (r.material < 0 || r.material > 34) {
            log_print(11, "rslt: prize table %d gave material %d; kept 6\n", table, int(r.material));
            r.material = 6;
        }
        // Tiers count from 1 and the quantity rows from 0. Material 0 takes row 0 without a
        // lookup.
        const int cls = r.material >= 1 && r.material <= 34 ? std::clamp(grade_of(r.material) - 1, 0, 6) : 0;
        float q[5];
        prize_quantity_weights(cls, x, q);
        RsltWeightRow qr[5];
        for (int k = 0; k < 5; ++k) qr[k] = {q[k], k + 1};
        int32_t qv = 1;
        if (rslt_pick_weighted(5, qr, &qv)) r.quantity = qv;
    }
    // Mixes the equal-thirds records among the score-weighted ones, so a box's place does not tell
    // how it was drawn.
    if (count >= 2)
        for (int i = 0; i < count - 1; ++i) std::swap(rec[i], rec[game_rand() % count]);
    return true;
}

void prize_add_material(int quantity, int material) {
    if (material < 0 || material > 34) return;
    PlayerStats st;
    pdata_get_stats(st);
    // The counter is read before and after the addition to learn how much really fitted: if 5 of 8
    // were added, the log reports 3 of 8.
    const int before = bytes::get_u16le(st.b + kMaterialBlockOffset + 2 * material);
    pdata_add_counter(material, quantity, st);
    const int after = bytes::get_u16le(st.b + kMaterialBlockOffset + 2 * material);
    if (quantity > 0 && after - before < quantity)
        log_print(11, "rslt: material %d: %d of %d over the limit were not added\n", material, quantity - (after - before),
                  quantity);
    pdata_set_stats(st);
}

const PrizeBoxTier& prize_box_tier(int tier) { return kTiers[std::clamp(tier, 0, 9)]; }
int32_t prize_grade_cue(int grade) {
    static const int32_t k[7] = {0x10057, 0x10055, 0x1005C, 0x10059, 0x1005A, 0x1028D, 0x10692};
    return k[std::clamp(grade, 1, 7) - 1];
}
int32_t prize_quantity_cue(int quantity) {
    static const int32_t k[5] = {0x10507, 0x10507, 0x10507, 0x10508, 0x10509};
    return k[std::clamp(quantity, 1, 5) - 1];
}

// Materials 0 and 1 share the name of material 1, while material_icon_cb draws no icon for 0.
bool material_name_text_cb(SprDraw* s, uintptr_t m) {
    if (m > 34) return true;
    return rslt_cb_text(s, uintptr_t(material_name(m <= 1 ? 1 : int(m))));
}
bool material_icon_cb(SprDraw* s, uintptr_t m) {
    const MaterialDesc* d = m >= 1 && m <= 34 ? material_descriptor(int(m)) : nullptr;
    if (!d || d->icon < 0) return true;
    return rslt_cb_sprite(s, uintptr_t(uint32_t(d->icon)));
}
bool paint_item_icon_cb(SprDraw* s, uintptr_t id) {
    const CustomItem* it = id >= 1 && id <= 18526 ? cstm_get_item(uint32_t(id)) : nullptr;
    if (!it || !(it->kind_word & 2) || it->kind_value > 229) return true;
    rslt_draw_sprite_shifted(s, 0x4001B7u + it->kind_value, 0);
    return true;
}
bool title_item_name_text_cb(SprDraw* s, uintptr_t id) {
    const CustomItem* it = id >= 1 && id <= 18526 ? cstm_get_item(uint32_t(id)) : nullptr;
    if (!it || !(it->kind_word & 0x800)) return true;
    return rslt_cb_text(s, uintptr_t(cstm_item_display_name(uint32_t(id))));
}
const char* rslt_paint_item_name(uint32_t id) {
    const CustomItem* it = id >= 1 && id <= 18526 ? cstm_get_item(id) : nullptr;
    return it && (it->kind_word & 0x2) ? cstm_item_display_name(id) : nullptr;
}
bool paint_item_name_text_cb(SprDraw* s, uintptr_t id) {
    const char* name = rslt_paint_item_name(uint32_t(id));
    return name ? rslt_cb_text(s, uintptr_t(name)) : true;
}
bool emblem_item_name_text_cb(SprDraw* s, uintptr_t id) {
    const CustomItem* it = id >= 1 && id <= 18526 ? cstm_get_item(uint32_t(id)) : nullptr;
    if (!it || !(it->kind_word & 0x400) || it->kind_value >= 1194) return true;
    // The definition's name text (its fifth word), not its sprite name.
    const EmblemDef* d = emblem_def_get(int(it->kind_value));
    const char* name = d ? strtbl_get(d->word4) : nullptr;
    if (!name || !*name) return true;
    return rslt_cb_text(s, uintptr_t(name));
}
