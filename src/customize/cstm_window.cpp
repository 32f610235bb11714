// Shared drawing of the sub-monitor windows (see cstm_window.h).
#include "customize/chip_table.h"
#include "customize/cstm_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arms/armstable.h"
#include "core/strtbl.h"
#include "customize/robot_assembly.h"
#include "customize/cstm_records.h"
#include "customize/cstm_shared.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "base/bytes.h"
#include "model/robmodel.h"
#include "model/robparts.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

// The index is the parameter number that sheet_param_label takes. Entries 0 (weight) and 21 (chip
// capacity) are also read directly by the fill functions, so the order must stay in step with the
// numbers used there.
const char* const kLabels[22] = {
    "重量", "装甲", "射撃補正", "索敵", "ロックオン", "DEF回復", "ブースター", "SP供給率",
    "エリア移動", "DEF耐久", "反動吸収", "リロード", "武器変更", "予備弾数", "予備弾倉", "歩行",
    "ダッシュ", "通常移動", "高速移動", "加速", "重量耐性", "チップ容量",
};
// Lowest grade first, with grade g at index g - 1. Plain grades carry a full-width space so that
// they take as many characters as those with a sign.
const char* const kGrades[18] = {
    "E－", "E　", "E＋", "D－", "D　", "D＋", "C－", "C　", "C＋",
    "B－", "B　", "B＋", "A－", "A　", "A＋", "S－", "S　", "S＋",
};

// Grade reference ends by value slot: top, bottom.
struct Ends {
    // top earns grade 18 and bottom grade 1. top may be the smaller number, as in slot 1, where a
    // lower value is the better one.
    float top, bottom;
};
// A slot without a case gets two equal ends, which sheet_grade answers with grade 1.
Ends grade_ends(int j) {
    switch (j) {
    case 1: return {-0.438f, 0.39f};
    case 2: return {0.43f, -0.29f};
    case 3: return {1.35f, -0.45f};
    case 4: return {0.46f, -0.8f};
    case 5: return {1.562f, -0.625f};
    case 6: return {0.5f, -0.454f};
    case 7: return {1.36f, -0.62f};
    case 8: return {-0.616f, 0.5f};
    case 9: return {1.15f, -0.65f};
    case 10: return {0.575f, -0.325f};
    case 11: return {-0.5175f, 0.2925f};
    case 12: return {0.69f, -0.39f};
    case 13: return {0.72f, -0.05f};
    case 15: return {0.195f, -0.525f};
    case 16: return {-0.025f, -0.41f};
    case 17: return {7346.0f, 3530.0f};
    case 18: return {-0.81f, 0.72f};
    default: return {0, 0};
    }
}

// Pairs of arms id and donor id. sheet_fill_arms reads the donor's record for the stat rows that
// the arms' own record leaves at kind 0.
const int kRowRemap[][2] = {
    {101, 75}, {102, 76}, {103, 77}, {259, 258}, {291, 288}, {292, 289}, {293, 290}, {297, 294}, {298, 295},
    {299, 296}, {600, 599}, {303, 324}, {304, 325}, {305, 326}, {276, 273}, {277, 274}, {278, 275}, {413, 410},
    {414, 411}, {415, 412}, {499, 505}, {500, 506}, {501, 507}, {934, 933}, {992, 991}, {516, 515}, {442, 441},
    {561, 560}, {559, 563}, {619, 963}, {607, 606}, {723, 722}, {730, 729}, {726, 725}, {763, 760}, {764, 761},
    {765, 762}, {775, 772}, {776, 773}, {777, 774}, {940, 939}, {780, 781}, {843, 842}, {845, 844}, {881, 880},
    {944, 941}, {945, 942}, {946, 943}, {999, 998},
};
// A separate table for the damage categories. Some results, such as 775 to 772 and 940 to 939,
// land on ids for which sheet_damage_categories then shows no category.
const int kCategoryRemap[][2] = {
    {344, 423}, {345, 424}, {346, 425}, {347, 426}, {925, 426}, {775, 772}, {776, 773}, {777, 774}, {940, 939}, {619, 963},
};

const float kChartCentre[2] = {85.0f, 141.0f};
// Corner i belongs to chart[i] and marks where a full value of 1 lies. Neighbouring entries are
// neighbouring corners, which robot_chart_draw needs to draw the outline edge by edge.
const float kChartOuter[5][2] = {{85.5f, 78.0f}, {144.5f, 122.5f}, {122.5f, 192.5f}, {48.5f, 192.5f}, {26.0f, 122.5f}};

constexpr uint32_t kLayoutRobot = 0x90006, kLayoutToken = 0x9000A;

// Looks up once and does not follow the result through the table again. An id without an entry
// comes back unchanged, which callers use to tell that there is no donor.
int remap(const int (*table)[2], size_t n, int id) {
    for (size_t i = 0; i < n; ++i)
        if (table[i][0] == id) return table[i][1];
    return id;
}

// Ids outside 1 to 18526 give null without a lookup, so an empty slot holding 0 ends here. Callers
// test the result before using it.
const CustomItem* valid_item(uint32_t item) { return item >= 1 && item <= 18526 ? cstm_get_item(item) : nullptr; }

// Anything above 1010 becomes arms 0, including a negative number, which turns into a huge
// unsigned one.
int clamp_arms(uint32_t v) { return v <= 1010 ? int(v) : 0; }

// Round half away from zero.
double round_away(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

// Text longer than the field is cut and still terminated, and null is written as an empty string.
void set_label(ParamTextRow* r, const char* text) { std::snprintf(r->label, sizeof r->label, "%s", text ? text : ""); }
void set_text(ParamTextRow* r, const char* text) { std::snprintf(r->text, sizeof r->text, "%s", text ? text : ""); }


// A slot binds when it was not bound yet (state 0 in its first word) or an event asks.
bool take_refresh(AetSlot* slot, bool asked) {
    if (!slot) return false;
    if (slot->r0 != 0.0f && !asked) return false;
    // Marked before the caller binds anything. If the caller then finds nothing to bind, it gets
    // another turn only when an event asks or r0 has been set back to 0.
    slot->r0 = 1.0f;
    return true;
}

void bind(AetSlot* slot, const char* node, AetNodeDraw fn, uintptr_t value) {
    aet_node_set_callback(node, &slot->obj, fn, value);
}
// The node is handed the address of the row, not its contents. The sheet must therefore stay at
// the same address for as long as the node can call back, and later changes to the row show
// without a new bind.
uintptr_t row_value(const ParamSheet* s, int i) { return reinterpret_cast<uintptr_t>(&s->rows[i]); }
uintptr_t label_value(const ParamSheet* s, int i) { return reinterpret_cast<uintptr_t>(s->rows[i].label); }

// The layout's region rectangle by node name (x, y, w, h).
bool region_rect(uint32_t layout, const char* name, float out[4]) {
    const AetScene* scene = aet_find_scene(layout);
    const AetLayer* regions = scene ? aet_find_comp(aet_root_comp(scene), "region") : nullptr;
    const AetLayer* found = regions ? aet_layer_find(regions, name) : nullptr;
    AetRegion g;
    if (!found || !aet_region_from_layer(found, &g) || g.kind != 0) return false;
    for (int i = 0; i < 4; ++i) out[i] = g.v[i];
    return true;
}

void stretched_sprite(uint32_t id, float x, float y, float w, float h, float angle, uint32_t argb) {
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    // The scale is the wanted size over the sprite's own size: a sprite 10 wide drawn at w = 50
    // gets scale 5. If the sprite reports no size, w and h serve as the scale directly, which
    // avoids dividing by zero.
    const int sw = spr_get_width(id), sh = spr_get_height(id);
    r.scale[0] = sw > 0 ? w / float(sw) : w;
    r.scale[1] = sh > 0 ? h / float(sh) : h;
    r.rot[2] = angle;
    // robot_chart_draw passes the start point of an edge as the position and turns the sprite by
    // the edge's angle, so the anchor has to be the left end and not the middle.
    r.flags |= SPR_ALIGN_LC;
    r.color = argb;
    r.priority = 20.0f;
    spr_draw(&r);
}

}  // namespace

const char* sheet_param_label(int k) { return k >= 0 && k < 22 ? kLabels[k] : ""; }
const char* sheet_grade_name(int g) { return g >= 1 && g <= 18 ? kGrades[g - 1] : ""; }
int sheet_row_donor(int arms_id) { return remap(kRowRemap, std::size(kRowRemap), arms_id); }

// Resets the rows, description, categories and level. The chart, the weights and the set bonus are
// not touched; robot_chart_fill writes those.
void sheet_clear(ParamSheet* s, int kind) {
    if (!s) return;
    for (ParamTextRow& r : s->rows) {
        r = ParamTextRow{};
        r.kind = uint8_t(kind);
        // 2 is the neutral mark, the same value sheet_compare starts from.
        r.mark = 2;
        r.compare = 0;
    }
    s->description = nullptr;
    for (int32_t& c : s->categories) c = 2;
    s->no_categories = 0;
    s->level = 0;
}

// Each category gets 2 for absent, 1 for at least half of the total weight and 0 for a smaller
// share. Weights 30, 70, 0, 0 give 0, 1, 2, 2, and an even 50 and 50 gives 1 for both.
void sheet_damage_categories(int arms_id, ParamSheet* s) {
    if (!s) return;
    for (int32_t& c : s->categories) c = 2;
    const int id = remap(kCategoryRemap, std::size(kCategoryRemap), clamp_arms(uint32_t(std::max(arms_id, 0))));
    // Tested after the remap, so ids that were mapped onto these are covered too. All four
    // categories stay at 2.
    if ((id >= 772 && id <= 774) || id == 939 || (id >= 941 && id <= 943) || id == 998) return;
    const ArmsRecord& rec = get_arms_record(id, false);
    if (rec.family == 51 || rec.family == 57) return;
    // These take their shares from their alternate record.
    const bool alt = id == 677 || id == 678 || id == 679 || id == 985;
    const ArmsRecord& src = alt ? get_arms_record(id, true) : rec;
    uint32_t sum = 0;
    for (uint16_t w : src.attr_weight) sum += w;
    // Without any weight there are no shares to compute, and the division below would be by zero.
    if (sum == 0) return;
    for (int i = 0; i < 4; ++i)
        if (src.attr_weight[i] > 0) s->categories[i] = double(src.attr_weight[i]) / double(sum) >= 0.5 ? 1 : 0;
}

// Rows 0 to 4 take the record's stats and row 7 the weight, the places rows_bind_arms and
// rows_bind_reqarms read. On a false return with a sheet given, the sheet has already been
// cleared, so nothing of the previous item remains.
bool sheet_fill_arms(uint32_t item, ParamSheet* s, const RobotAssembly* a, bool keep_own, bool remaining_ammo) {
    if (!s) return false;
    sheet_clear(s, 0);
    const CustomItem* it = valid_item(item);
    if (!it || it->kind_value == uint32_t(ARMS_NONE)) return false;
    int id = clamp_arms(it->kind_value);
    const ArmsRecord* rec = &get_arms_record(id, false);
    // Unless the caller keeps the item's own arms, the paired arms take over, one step only. From
    // here id and rec drive the stats, weight, description and categories, while the level still
    // comes from the item.
    if (!keep_own && rec->paired_arms != ARMS_NONE && rec->paired_arms >= 0 && rec->paired_arms < ARMS_COUNT) {
        id = rec->paired_arms;
        rec = &get_arms_record(id, false);
    }
    // Remembers for each row which arms its text is read from, because a donor may supply some
    // rows and not others.
    int ids[5];
    for (int i = 0; i < 5; ++i) {
        s->rows[i].kind = uint8_t(rec->stat_kinds[i]);
        ids[i] = id;
    }
    // There are four column marks for five rows: mark i - 1 belongs to row i, and row 0 keeps the
    // cleared column.
    for (int i = 1; i < 5; ++i) s->rows[i].column = uint8_t(rec->stat_marks[i - 1]);
    const int donor = sheet_row_donor(id);
    if (donor != id) {
        const ArmsRecord& d = get_arms_record(donor, false);
        for (int i = 0; i < 5; ++i) {
            // The donor only fills gaps. A row with a kind of its own keeps its own arms, kind and
            // column.
            if (s->rows[i].kind != 0) continue;
            s->rows[i].kind = uint8_t(d.stat_kinds[i]);
            if (i >= 1) s->rows[i].column = uint8_t(d.stat_marks[i - 1]);
            ids[i] = donor;
        }
    }
    for (int i = 0; i < 5; ++i) {
        ParamTextRow& r = s->rows[i];
        const int kind = r.kind;
        // Such a row keeps its kind and column but gets no text.
        if (kind >= PARAM_TEXT_KINDS) continue;
        // Kept aside and written back after the fill, so that the row's kind and column do not
        // depend on what the text functions leave in it.
        const uint8_t column = r.column;
        const ArmsRecord& rr = get_arms_record(ids[i], false);
        // The remaining magazines are shown only when the caller asks for them and supplies an
        // assembly. In every other case the row shows the ordinary text of its kind.
        if (kind == 4 && (rr.flags & 0x30u) && a && remaining_ammo)
            param_text_magazine_left(&r, ids[i], float(a->spare_magazines));
        else
            param_text_fill(&r, kind, ids[i]);
        r.kind = uint8_t(kind);
        r.column = column;
        // A reference row with compare 2 gives no better or worse mark in sheet_compare.
        r.compare = 2;
    }
    ParamTextRow& w = s->rows[7];
    set_label(&w, kLabels[0]);
    std::snprintf(w.text, sizeof w.text, "%.0f", double(rec->weight));
    w.kind = 59;
    w.value = rec->weight;
    // Compare 1 means that the smaller number is the better one.
    w.compare = 1;
    s->description = rec->desc_id ? strtbl_get(rec->desc_id) : nullptr;
    if (rec->flags & 0x100u) s->level = it->cond.level;
    sheet_damage_categories(id, s);
    return true;
}

// Cuts the span from bottom to top into 18 equal steps and counts the whole steps from bottom to
// v. Slot 2 runs from -0.29 to 0.43, a step of 0.04; v = 0 lies 0.29 above the bottom, 2900 / 400
// = 7.25, so the grade is 8.
int sheet_grade(float v, int j) {
    const Ends e = grade_ends(j);
    // Negative when top is the smaller end. The distance is then negative as well and the signs
    // cancel: in slot 1, v = 0 gives -3900 / -460 = 8.47 and grade 9.
    const double w = (double(e.top) - double(e.bottom)) / 18.0;
    const double d = double(v) - double(e.bottom);
    // Step and distance are rounded to whole numbers before dividing, so small values are first
    // scaled to keep four decimals. Slot 17 has a step of 212, and a distance of 100 or more there
    // is divided unscaled.
    const double scale = d < 100.0 ? 10000.0 : 1.0;
    const double den = round_away(scale * w);
    // Equal ends have no steps to count.
    if (den == 0) return 1;
    const double n = round_away(scale * d) / den;
    const int g = int(n) + 1;
    // A value exactly at top counts 18 full steps and would give 19. Values beyond either end also
    // stay at the end grades.
    return std::clamp(g, 1, 18);
}

// Labels the row with parameter k and grades v on the scale of value slot j; the two numbers
// differ for some leg rows.
void sheet_fill_part_grade(ParamTextRow* row, int k, float v, int j) {
    if (!row) return;
    const int g = sheet_grade(v, j);
    set_label(row, sheet_param_label(k));
    set_text(row, sheet_grade_name(g));
    row->kind = uint8_t(k);
    // The grade is stored, not v. sheet_compare therefore sees two values within one grade as
    // equal, and higher is better even in slots whose raw values run the other way.
    row->value = float(g);
    row->compare = 0;
}

// Row 0 holds the part type, row 1 the armour grade, rows 2 to 5 four grades chosen by part slot,
// row 6 the chip capacity and row 7 the weight. rows_bind_parts relies on these places.
bool sheet_fill_part(uint32_t item, ParamSheet* s, int leg_type) {
    if (!s) return false;
    // 22 lies one past the last parameter label. Rows that keep it, the type row among them, have
    // value 0 and so compare as equal between two part sheets.
    sheet_clear(s, 22);
    s->no_categories = 1;
    const CustomItem* it = valid_item(item);
    CstmPartRecord rec;
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_PART || !cstm_part_record_of_part(it->kind_value, &rec))
        return false;
    static const char* const kSlotNames[4] = {"HEAD", "BODY", "ARM", "LEG"};
    // A slot number outside 0 to 3 is treated as the nearest valid one, which keeps the name
    // lookup in range.
    const int slot = std::clamp(rec.slot, 0, 3);
    set_label(&s->rows[0], "タイプ");
    set_text(&s->rows[0], kSlotNames[slot]);
    s->rows[0].kind = 22;
    sheet_fill_part_grade(&s->rows[1], 1, rec.values[1], 1);
    struct Pair {
        int label, value_slot;
    };
    Pair rows[4];
    switch (slot) {
    case 0: rows[0] = {2, 2}, rows[1] = {3, 3}, rows[2] = {4, 4}, rows[3] = {5, 5}; break;
    case 1: rows[0] = {6, 6}, rows[1] = {7, 7}, rows[2] = {8, 8}, rows[3] = {9, 9}; break;
    case 2: rows[0] = {10, 10}, rows[1] = {11, 11}, rows[2] = {12, 12}, rows[3] = {13, 13}; break;
    default:
        // Leg type 3 changes only the labels, from 15 and 16 to 17 and 18. The values are still
        // read and graded from slots 15 and 16.
        rows[0] = {leg_type == 3 ? 17 : 15, 15};
        rows[1] = {leg_type == 3 ? 18 : 16, 16};
        // Label and value slot cross over here: label 19 shows slot 18, and label 20 shows slot
        // 17. set_bonus_of makes the same swap.
        rows[2] = {19, 18};
        rows[3] = {20, 17};
        break;
    }
    for (int i = 0; i < 4; ++i) sheet_fill_part_grade(&s->rows[2 + i], rows[i].label, rec.values[rows[i].value_slot], rows[i].value_slot);
    ParamTextRow& c = s->rows[6];
    set_label(&c, kLabels[21]);
    // The capacity is kept in tenths: 125 is shown as 12.5, while value keeps 125 for the
    // comparison.
    std::snprintf(c.text, sizeof c.text, "%.1f", double(rec.chip_capacity) * 0.1);
    c.kind = 21;
    c.value = rec.chip_capacity;
    ParamTextRow& w = s->rows[7];
    set_label(&w, kLabels[0]);
    std::snprintf(w.text, sizeof w.text, "%.0f", double(rec.values[0]));
    w.kind = 0;
    w.value = rec.values[0];
    // A lighter part is the better one, unlike the graded rows and the capacity, where compare
    // stays 0.
    w.compare = 1;
    s->description = it->text_id ? strtbl_get(it->text_id) : nullptr;
    return true;
}

bool sheet_fill_chip_cost(const CstmChipRow* chip, int index, ParamSheet* s) {
    if (!s) return false;
    sheet_clear(s, 1);
    // Chip numbers run from 0 to 318. The index serves only for this check; the cost comes from
    // chip.
    if (!chip || index < 0 || index > 318) return false;
    // Row 1 and not row 0, because rows_bind_chip shows row 1.
    ParamTextRow& r = s->rows[1];
    set_label(&r, "COST");
    std::snprintf(r.text, sizeof r.text, "%d", chip->cost);
    r.value = float(chip->cost);
    r.kind = 0;
    r.compare = 0;
    return true;
}

// Marks each row of s against the rows of e with the same kind: 0 is better than e, 1 is worse, 2
// is equal or not compared. The marks of e itself are only set back to neutral.
void sheet_compare(ParamSheet* e, ParamSheet* s) {
    if (!e || !s) return;
    for (ParamTextRow& r : e->rows) r.mark = 2;
    for (ParamTextRow& r : s->rows) r.mark = 2;
    for (ParamTextRow& sr : s->rows)
        for (const ParamTextRow& er : e->rows) {
            if (er.kind != sr.kind) continue;
            int m = 2;
            if (er.compare == 0 || er.compare == 1) {
                if (er.value < sr.value) m = 0;
                else if (er.value > sr.value) m = 1;
                // For rows where less is better the verdict is turned round. A weight of 300 in e
                // against 250 in s first gives 1 and ends as 0, better.
                if (er.compare == 1 && m != 2) m = 1 - m;
            }
            // The search goes on after a match, so if several rows of e share the kind, the last
            // one decides.
            sr.mark = m;
        }
}

// A value of 0 lies a fifth of the way from the centre to the corner, so even an all-zero chart
// keeps a visible shape. Corner 1 at 0.5 has f = 0.6 and lands at 85 + 59.5 * 0.6 = 120.7 and 141
// - 18.5 * 0.6 = 129.9.
void robot_chart_vertex(int i, float value, float out[2]) {
    i = std::clamp(i, 0, 4);
    // The finite test comes first because clamp would let a NaN through.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    const float f = 0.2f + 0.8f * v;
    out[0] = kChartCentre[0] + (kChartOuter[i][0] - kChartCentre[0]) * f;
    out[1] = kChartCentre[1] + (kChartOuter[i][1] - kChartCentre[1]) * f;
}

void robot_chart_draw(const ParamSheet* s, uint32_t argb) {
    if (!s) return;
    float v[5][2];
    // All corners are computed before drawing, since each edge also needs the following corner,
    // and the last edge leads back to corner 0.
    for (int i = 0; i < 5; ++i) robot_chart_vertex(i, s->chart[i], v[i]);
    for (int i = 0; i < 5; ++i) {
        const float* a = v[i];
        const float* b = v[(i + 1) % 5];
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        stretched_sprite(0xB03BB, a[0], a[1], std::sqrt(dx * dx + dy * dy), 4.0f, std::atan2(dy, dx), argb);
        SprDraw d;
        spr_draw_init(&d);
        d.sprite_id = 0xB03BA;
        d.pos[0] = a[0];
        d.pos[1] = a[1];
        d.flags |= SPR_ALIGN_CC;
        d.color = argb;
        d.priority = 20.0f;
        spr_draw(&d);
    }
}

// Centres a row of icons in the layout's region, with the region's width as the distance between
// them. Category i uses slot i, whatever its place on screen.
void category_icons_show(const ParamSheet* s, int kind, AetSlot slots[4]) {
    if (!s || !slots || s->no_categories) return;
    static const char* const kRegions[4] = {"t_category01", "t_category02", "t_rqwep_category01", "t_category01"};
    static const char* const kIcons[4] = {"category_bullet", "category_burst", "category_laser", "category_fight"};
    kind = std::clamp(kind, 0, 3);
    // Stays zero if the region is not found, which puts the icons at the origin.
    float rect[4] = {};
    region_rect(kind == 3 ? kLayoutToken : kLayoutRobot, kRegions[kind], rect);
    const float cx = float(int(rect[0] + rect[2] * 0.5f)), cy = float(int(rect[1] + rect[3] * 0.5f)), step = rect[2];
    int shown = 0;
    for (int32_t c : s->categories)
        if (c != 2) ++shown;
    if (shown == 0) {
        // With no category at all, slot 0 shows the hyphen and the other three are stopped, so no
        // icon of an earlier item stays.
        aet_obj_setup_comp(kLayoutRobot, 0, &slots[0].obj, "category_hyphen", 19.0f);
        aet_obj_set_pos(&slots[0].obj, cx, cy, 0);
        for (int i = 1; i < 4; ++i) aet_obj_stop(&slots[i].obj);
        return;
    }
    // Half of the gaps between icons go to the left of the centre. With cx = 100, a step of 40 and
    // three icons, start is 60 and the icons stand at 60, 100 and 140.
    const float start = cx - float(shown - 1) * 0.5f * step;
    // Counts only the icons shown, so an absent category leaves no gap in the row.
    int t = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = s->categories[i];
        if (c == 2) {
            aet_obj_stop(&slots[i].obj);
            continue;
        }
        // 0 is the smaller share and plays the first loop; 1 is a share of at least half and plays
        // the second.
        if (c == 0)
            aet_obj_setup_segment_loop(kLayoutRobot, 0, &slots[i].obj, kIcons[i], nullptr, "loop_st", "loop_st", "loop_end", 19.0f);
        else
            aet_obj_setup_segment_loop(kLayoutRobot, 0, &slots[i].obj, kIcons[i], nullptr, "loop_st2", "loop_st2", "loop_end2", 19.0f);
        if (slots[i].obj) slots[i].obj->flags |= AET_OBJ_LOOP;
        aet_obj_set_pos(&slots[i].obj, float(int(step * float(t) + start)), cy, 0);
        ++t;
    }
}

// Binds the icon, title and stock number of the header. This happens on the slot's first call and
// afterwards only when one of the tested events is set.
void window_header_bind(const CustomizeShared& sh, AetSlot* slot) {
    const uint32_t* ev = sh.events;
    const bool asked = (ev[2] & (0x400u | 0x8000u)) || (ev[0] & 0x400u) || (sh.chip_group == 3 && (ev[0] & 0x40000000u));
    if (!take_refresh(slot, asked)) return;
    static const uint32_t kIcon[3][4] = {
        {0xB01BA, 0xB01B8, 0xB01B7, 0xB01BB}, {0xB01BF, 0xB01C1, 0xB01BE, 0xB01C0}, {0xB01BC, 0xB01BD, 0xB01B6, 0xB01B9}};
    static const uint32_t kTitle[3][4] = {
        {0xB020D, 0xB020A, 0xB0209, 0xB020E}, {0xB020F, 0xB0213, 0xB020B, 0xB0211}, {0xB0210, 0xB0212, 0xB0208, 0xB020C}};
    const int view = sh.view;
    // Views 0 to 2 and 4 to 6 share their icons in pairs. Any other view keeps group -1, and its
    // icon and title are not bound here.
    int group = -1, index = 0;
    if (view == 0 || view == 4) group = 0, index = sh.part_slot;
    if (view == 1 || view == 5) group = 1, index = sh.arms_slot;
    if (view == 2 || view == 6) group = 2, index = sh.chip_group;
    if (group >= 0) {
        index = std::clamp(index, 0, 3);
        bind(slot, "icon_DM", cstm_node_sprite, kIcon[group][index]);
        bind(slot, "title_DM", cstm_node_sprite_at_node, kTitle[group][index]);
    }
    const CstmBadge* badge = nullptr;
    if (view == 0 && sh.part_badges) badge = &sh.part_badges[std::clamp(sh.part_slot, 0, 3)];
    // The arms badges are a flat table of four slots for each class: class 2, slot 1 is entry 9.
    if (view == 1 && sh.arms_badges) badge = &sh.arms_badges[std::clamp(sh.arms_class, 0, 3) * 4 + std::clamp(sh.arms_slot, 0, 3)];
    if (view == 2 && sh.chip_badges) badge = &sh.chip_badges[std::clamp(sh.chip_group, 0, 3)];
    if (view == 3) badge = sh.req_badge;
    if (view >= 0 && view <= 3 && badge)
        bind(slot, "num_DM", cstm_node_stock_count_dev, (uintptr_t(uint32_t(badge->count) & 0xFFFF) << 16) | uint32_t(view));
    else
        bind(slot, "num_DM", cstm_node_hide, 0);
}

// Serves views 4 to 6, for which window_header_bind hides its own number. It shows the count and
// its share of the total.
void window_count_bind(const CustomizeShared& sh, AetSlot* slot) {
    const uint32_t* ev = sh.events;
    const bool asked = (ev[2] & (0x400u | 0x8000u)) || (ev[1] & 0x8000u) || (ev[0] & 0x400u);
    if (!take_refresh(slot, asked)) return;
    const CstmBadge* badge = nullptr;
    const char* node = "num_kou_DM";
    if (sh.view == 4 && sh.part_badges) badge = &sh.part_badges[std::clamp(sh.part_slot, 0, 3)];
    if (sh.view == 5 && sh.arms_badges)
        badge = &sh.arms_badges[std::clamp(sh.arms_class, 0, 3) * 4 + std::clamp(sh.arms_slot, 0, 3)];
    if (sh.view == 6 && sh.chip_badges) {
        badge = &sh.chip_badges[std::clamp(sh.chip_group, 0, 3)];
        node = "num_kai_DM";
    }
    if (!badge) return;
    bind(slot, node, cstm_node_number2, uint32_t(std::max(badge->count, 0)));
    // A total of zero gives a share of 0 and avoids the division.
    const float ratio = badge->total > 0 ? float(badge->count) / float(badge->total) : 0.0f;
    uint32_t bits;
    // The callback value is an integer, so the float travels as its bit pattern: 3 of 4 gives
    // 0.75, passed as 0x3F400000. A plain conversion would cut it to 0.
    std::memcpy(&bits, &ratio, sizeof bits);
    bind(slot, "num_syo_DM", cstm_node_percent, bits);
}

// Row 0 of the sheet has no node here; nodes 01 to 04 show rows 1 to 4, and the weight comes from
// row 7.
void rows_bind_arms(AetSlot* slot, const ParamSheet* s) {
    if (!slot || !s) return;
    static const char* const kTitles[4] = {"para_tit_01_DM", "para_tit_02_DM", "para_tit_03_DM", "para_tit_04_DM"};
    static const char* const kValues[4] = {"para01_DM", "para02_DM", "para03_DM", "para04_DM"};
    for (int i = 0; i < 4; ++i) {
        bind(slot, kTitles[i], aet_node_text_callback, label_value(s, i + 1));
        bind(slot, kValues[i], cstm_node_row_label_coloured, row_value(s, i + 1));
    }
    bind(slot, "weight_DM", cstm_node_row_label_marked, row_value(s, 7));
}

// Row 1 gives only its label. In place of its value stands the class icon, taken from cls, with a
// negative class treated as 0.
void rows_bind_reqarms(AetSlot* slot, const ParamSheet* s, int cls) {
    if (!slot || !s) return;
    bind(slot, "para_tit_01_DM", aet_node_text_callback, label_value(s, 1));
    bind(slot, "class_icon_DM", cstm_node_class_icon, uint32_t(std::max(cls, 0)));
    bind(slot, "para_tit_02_DM", aet_node_text_callback, label_value(s, 2));
    bind(slot, "para02_DM", cstm_node_row_label_coloured, row_value(s, 2));
    bind(slot, "para_tit_03_DM", aet_node_text_callback, label_value(s, 3));
    bind(slot, "para03_DM", cstm_node_row_label_coloured, row_value(s, 3));
    bind(slot, "weight_DM", cstm_node_row_label_marked, row_value(s, 7));
}

// Follows the layout sheet_fill_part writes: nodes 01 to 05 show the graded rows 1 to 5. The type
// in row 0 is not bound.
void rows_bind_parts(AetSlot* slot, const ParamSheet* s) {
    if (!slot || !s) return;
    static const char* const kTitles[5] = {"para_tit_01_DM", "para_tit_02_DM", "para_tit_03_DM", "para_tit_04_DM",
                                           "para_tit_05_DM"};
    static const char* const kValues[5] = {"para01_DM", "para02_DM", "para03_DM", "para04_DM", "para05_DM"};
    for (int i = 0; i < 5; ++i) {
        bind(slot, kTitles[i], aet_node_text_callback, label_value(s, i + 1));
        bind(slot, kValues[i], cstm_node_row_label_coloured, row_value(s, i + 1));
    }
    bind(slot, "c_capa_DM", cstm_node_row_label_marked, row_value(s, 6));
    bind(slot, "weight_DM", cstm_node_row_label_marked, row_value(s, 7));
}

void rows_bind_chip(AetSlot* slot, const ParamSheet* s) {
    if (!slot || !s) return;
    bind(slot, "para_tit_01_DM", aet_node_text_callback, label_value(s, 1));
    bind(slot, "para01_DM", cstm_node_row_label, row_value(s, 1));
}

// ---- the robot chart -------------------------------------------------------------------

namespace {

constexpr float kTiny = 1e-5f;

// Places value between low and high, with 0 for a range too narrow to divide by. The result may
// fall outside 0 to 1; robot_chart_vertex limits it when drawing.
float ratio(float value, float low, float high) {
    const float d = high - low;
    return std::fabs(d) < kTiny ? 0.0f : (value - low) / d;
}
float recip(float x) { return std::fabs(x) >= kTiny ? 1.0f / x : 0.0f; }

int leg_type_of(const CustomData& cd) {
    const uint16_t pair[2] = {cd_part(cd, 3), cd_colour(cd, 3)};
    return rob_model_kind_of_items(pair);
}

// Reports at most the first two non-zero bonuses, by the parameter numbers of kLabels. Unused
// places hold -1.
void set_bonus_of(const CustomData& cd, ParamSheet* s) {
    s->has_set_bonus = 0;
    s->set_bonus[0] = s->set_bonus[1] = -1;
    const uint16_t parts[4] = {cd_part(cd, 0), cd_part(cd, 1), cd_part(cd, 2), cd_part(cd, 3)};
    float v[26] = {};
    if (!cstm_set_bonus(parts, v)) return;
    s->has_set_bonus = 1;
    const int leg = leg_type_of(cd);
    int n = 0;
    for (int i = 0; i <= 20 && n < 2; ++i) {
        float x = 0;
        if (i <= 14) x = v[i];
        else if (i <= 16) x = leg == 2 ? v[i] : 0.0f;
        else if (i <= 18) x = leg == 3 ? v[i - 2] : 0.0f;
        else x = i == 19 ? v[18] : v[17];
        if (x != 0.0f) s->set_bonus[n++] = i;
    }
}

// Fills the five chart values by placing a weighted sum of the robot's parameters between the same
// sum taken at the low and the high limits. extra_weight must be set beforehand, because the
// mobility value reads it.
void chart_of(const RobotAssembly& a, ParamSheet* s) {
    // The chart formulas name the parameters 4 above their place in the block (their
    // weight is 4, the weight capacity 21, the armour of part slot j 30 + j): the block's
    // weight is parameter 0 and its weight capacity parameter 17, the legs' weight tolerance.
    const RobParamRecord& U = rob_parts_range(0);
    const RobParamRecord& L = rob_parts_range(1);
    // The limits are read with 1 added, while P reads the robot's own block as it stands.
    auto u = [&](int k) { return U.v[k - 4] + 1.0f; };
    auto l = [&](int k) { return L.v[k - 4] + 1.0f; };
    auto P = [&](int k) { return a.base.p[k - 4]; };
    float fsum = 0, asum = 0, lsum = 0, hsum = 0;
    for (int j = 0; j < 4; ++j) {
        fsum += a.part_fx[j];
        const float aj = a.part_params[j].p[1];
        // An armour entry of -1 is left out of the sum, as are limits that come to zero below.
        if (std::fabs(aj + 1.0f) >= kTiny) asum += aj;
        if (std::fabs(l(30 + j)) >= kTiny) lsum += l(30 + j);
        if (std::fabs(u(30 + j)) >= kTiny) hsum += u(30 + j);
    }
    // The armour sum enters with a minus, so smaller values score higher. That is why the low end
    // subtracts hsum and the high end lsum.
    s->chart[0] = ratio((1.0f - 0.25f * fsum) * (-0.25f * asum) + 0.25f * P(13), 0.25f * l(13) - 0.25f * hsum,
                        0.25f * u(13) - 0.25f * lsum);
    // Parameter 15 counts by its reciprocal, so a smaller one scores higher. Its limits are
    // therefore swapped: the low end uses u(15) and the high end l(15).
    s->chart[1] = ratio(3 * P(6) + 2 * P(14) + recip(P(15)) * 4 + P(16) + 1.5f * P(17),
                        3 * l(6) + 2 * l(14) + 4 * recip(u(15)) + l(16) + 1.5f * l(17),
                        3 * u(6) + 2 * u(14) + 4 * recip(l(15)) + u(16) + 1.5f * u(17));
    s->chart[2] = ratio(2 * P(10) + P(11) + P(9), 2 * l(10) + l(11) + l(9), 2 * u(10) + u(11) + u(9));
    s->chart[3] = ratio(2 * P(7) + P(8), 2 * l(7) + l(8), 2 * u(7) + u(8));
    // The share of overload, full at 4000 above the capacity. An excess of 1000 gives 0.25, and
    // with a penalty of 0.4 q becomes 0.9.
    const float over = std::clamp((P(4) + s->extra_weight - P(21)) * 0.00025f, 0.0f, 1.0f);
    const float q = 1.0f - a.overload_penalty * over;
    // However heavy the load, neither speed term falls below 0.35.
    const float x = std::max(q * P(19), 0.35f), y = std::max(q * P(20), 0.35f);
    const float sum = P(19) + P(20);
    const float r = std::fabs(sum) < kTiny ? 0.0f : (x + y) / sum;
    // The loss in percent: with r = 0.9 it is 100 - 90 = 10. The small addition keeps a result
    // just under a whole number, such as 89.9999, from being cut to 89.
    s->mobility_down = 100 - int(100.0f * r + 0.001f);
    // The low end assumes both speeds at their floor of 0.35, hence 5 * 0.35 = 1.75 as the first
    // factor. Parameters 22 and 12 score higher when smaller, so their limits are swapped.
    s->chart[4] = ratio(5 * (1 - P(22) / 15) * y + x + recip(P(12)), 1.75f * (1 - u(22) / 15) + 0.35f + recip(u(12)),
                        5 * (1 - l(22) / 15) * u(20) + u(19) + recip(l(12)));
    for (float& c : s->chart)
        if (!std::isfinite(c)) c = 0;
}

// The chips come in separately and are not read from cd, so that robot_chart_fill can pass a list
// with a chip on trial.
void assemble(const CustomData& cd, int cls, const uint16_t chips[16], RobotAssembly* a) {
    const uint32_t parts[4] = {cd_part(cd, 0), cd_part(cd, 1), cd_part(cd, 2), cd_part(cd, 3)};
    uint16_t arms[4];
    for (int k = 0; k < 4; ++k) arms[k] = cd_arms(cd, cls, k);
    robot_assembly_build(a, parts, arms, chips, cls, false);
}

}  // namespace

// s1 describes the edited set and s2 the saved one, both for the current arms class. In view 2 the
// saved set also carries the chip under the cursor, and in view 3 the weight of the required arms
// is added to both.
void robot_chart_fill(ParamSheet* s1, ParamSheet* s2, const CustomizeShared& sh) {
    if (!s1 || !s2) return;
    const int cls = std::clamp(sh.arms_class, 0, 3);
    // While one of these three event bits is set, neither the trial chip nor the required arms are
    // counted.
    const bool steady = !(sh.events[1] & (0x7u << 18));
    uint16_t chips[16], own[16];
    // Copies, so that trying a chip changes neither set.
    for (int i = 0; i < 16; ++i) {
        chips[i] = cd_chip(sh.saved, i);
        own[i] = cd_chip(sh.edited, i);
    }
    // The chip under the cursor tried in the saved set: it replaces a fitted chip of its
    // system, else of its action group, and is then put in.
    const ItemPager& p = sh.cursor_entry;
    if (sh.view == 2 && steady && p.items && p.cursor >= 0 && p.cursor < p.count) {
        const uint32_t id = p.items[p.cursor] & 0xFFFF;
        const CustomItem* it = valid_item(id);
        CstmChipRow row;
        // A chip that is already in the list is not tried again, and the set is shown as it is.
        if (it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP && it->kind_value <= 318 &&
            cstm_chip_index_in_list(id, chips) < 0) {
            // Both lookups answer a chip number; the list position is where that chip sits.
            int n = chip_table_row(int(it->kind_value), &row) ? cstm_chip_find_system(row.type, chips) : -1;
            if (n < 0) n = cstm_chip_same_action_in_list(id, chips);
            int at = -1;
            // Turns the chip number into a list position. If nothing was found, n is negative and
            // the loop does not run.
            for (int i = 0; i < 16 && n >= 0 && at < 0; ++i) {
                const CustomItem* c = valid_item(chips[i]);
                if (c && (c->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP && int(c->kind_value) == n) at = i;
            }
            // Taken out before the new chip goes in, so the two never stand in the list together.
            if (at >= 0) cstm_chip_remove_at(chips, at);
            cstm_chip_insert(uint16_t(id), chips);
        }
    }
    RobotAssembly a1{}, a2{};
    assemble(sh.saved, cls, chips, &a2);
    assemble(sh.edited, cls, own, &a1);
    set_bonus_of(sh.edited, s1);
    set_bonus_of(sh.saved, s2);
    // Cleared on every call, because chart_of adds it to the weight and a value from an earlier
    // view would otherwise remain.
    s1->extra_weight = s2->extra_weight = 0;
    if (sh.view == 3 && steady) {
        const CustomItem* r2 = valid_item(cd_u16(sh.saved, cdoff::REQ_ARMS));
        const CustomItem* r1 = valid_item(cd_u16(sh.edited, cdoff::REQ_ARMS));
        // The scale belongs to the assembled robot, so this has to follow assemble, and it must
        // precede chart_of. The weight shown below does not include it.
        if (r2) s2->extra_weight = get_arms_record(clamp_arms(r2->kind_value), false).weight * a2.arms_weight_scale;
        if (r1) s1->extra_weight = get_arms_record(clamp_arms(r1->kind_value), false).weight * a1.arms_weight_scale;
    }
    s1->weight = a1.base.p[0];
    s1->capacity = a1.base.p[17];
    s2->weight = a2.base.p[0];
    s2->capacity = a2.base.p[17];
    chart_of(a1, s1);
    chart_of(a2, s2);
}

// ---- unlock conditions and materials ----------------------------------------------------

namespace {

constexpr uint32_t kGrey = 0xFF666666u, kWhite = 0xFFFFFFFFu;

// The player values the conditions compare with (stats block offsets as the item work's
// tests read them).
struct Progress {
    // Without a stats block every value reads as 0, so conditions show no progress instead of
    // failing.
    const uint8_t* b = nullptr;
    uint32_t u32(size_t o) const { return b ? bytes::get_u32le(b + o) : 0; }
    int32_t i32(size_t o) const { return int32_t(u32(o)); }
    // Chips are measured by their own play time and score, other items by the general ones.
    uint32_t play_time(uint32_t kind) const { return kind == CSTM_KIND_CHIP ? u32(976) : u32(96); }
    int32_t score(uint32_t kind) const { return kind == CSTM_KIND_CHIP ? i32(972) : i32(4); }
    // The class values lie 28 bytes apart: class 2 is read at 868 + 56 = 924.
    int32_t class_score(uint32_t c) const { return c < 4 ? i32(868 + 28 * size_t(c)) : 0; }
    int counter(int i) const { return b && i >= 0 && i < 35 ? bytes::get_u16le(b + 12 + 2 * size_t(i)) : 0; }
    int medal(int i) const { return b && i >= 0 && i < 168 ? bytes::get_u16le(b + 108 + 2 * size_t(i)) : 0; }
    int union_level() const { return b ? bytes::get_u16le(b + 652) : 0; }
};

// A need of zero or less counts as met. Otherwise 30 of 120 gives 0.25, and more than needed stays
// at 1.
float progress_ratio(double have, double need) {
    if (need <= 0) return 1.0f;
    const double r = have / need;
    return float(std::clamp(std::isfinite(r) ? r : 0.0, 0.0, 1.0));
}

// Cut to the row's 64 bytes at a character boundary.
void set_row_text(CstmInfoRow& r, const char* t) {
    size_t n = t ? strnlen(t, sizeof r.text - 1) : 0;
    // Never end inside a UTF-8 sequence.
    if (t && t[n] != 0)
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    if (n) std::memcpy(r.text, t, n);
    r.text[n] = 0;
}

// An unknown item leaves the row at kind 0, which unlock_conditions_bind shows as empty. A part's
// name is preceded by that of its series.
void required_entry(CstmInfoRow& r, uint16_t id, const CustomItemWork* work) {
    const CustomItem* it = valid_item(id);
    if (!it) return;
    const uint32_t kind = it->kind_word & CSTM_KIND_MASK;
    char name[128] = {};
    if (kind == CSTM_KIND_PART) {
        char series[64] = {};
        cstm_node_text(CstmText::PartSeriesName, id, series, sizeof series);
        cstm_node_text(CstmText::PartName, id, name, sizeof name);
        char both[160];
        std::snprintf(both, sizeof both, "%s／%s", series, name);
        set_row_text(r, both);
    } else if (kind == CSTM_KIND_ARMS) {
        cstm_node_text(CstmText::ArmsName, id, name, sizeof name);
        set_row_text(r, name);
    } else {
        cstm_node_text(CstmText::ItemName, id, name, sizeof name);
        set_row_text(r, name);
    }
    r.kind = 32;
    r.value = id;
    r.owned = work && cstm_item_work_is_owned(work, id);
}

void count_row(CstmCountRow& r, const char* name, int need, int have, int icon) {
    r.name = name;
    r.need = need;
    r.have = have;
    r.icon = icon;
    // Grey as long as the player has fewer than needed; exactly enough is already white.
    r.colour = have < need ? kGrey : kWhite;
}

}  // namespace

// Entries 0 and 1 hold up to two play conditions, entries 2 to 4 the required items. A record
// without a valid item comes back empty.
void unlock_conditions_fill(uint32_t item, CstmUnlockRecord* rec, const PlayerStats* stats, const CustomItemWork* work) {
    if (!rec) return;
    *rec = CstmUnlockRecord{};
    const CustomItem* it = valid_item(item);
    if (!it) return;
    const Progress pr{stats ? stats->b : nullptr};
    const uint32_t kind = it->kind_word & CSTM_KIND_MASK;
    const CustomCondition& c = it->cond;
    int n = 0;
    auto add = [&](int k, const char* text, float ratio, int value) {
        // Only two conditions have room, so the order of the add calls below decides which ones
        // are kept: the class level comes first and the play time last.
        if (n >= 2) return;
        CstmInfoRow& r = rec->entries[n++];
        set_row_text(r, text);
        r.kind = k;
        r.ratio = std::clamp(ratio, 0.0f, 1.0f);
        r.value = value;
        if (k == 1024) r.cls = value;
    };
    // An unlock row for the item replaces the play conditions of its own record. The required
    // items further down still come from that record.
    if (const CustomUnlockRow* u = cstm_item_unlock_row(item)) {
        if (u->flags & 0x400) add(1024, "", 0, u->level);
        if ((u->flags & 0x2) && u->threshold != 0) add(2, "バトル時間", progress_ratio(pr.play_time(kind), u->threshold), int32_t(u->threshold));
    } else {
        if (c.unlock & 0x400) add(1024, "", 0, c.level);
        if (c.unlock & 0x4) add(1, "バトルスコア", progress_ratio(pr.score(kind), c.threshold2), c.threshold2);
        if (c.unlock & 0x8) {
            const char* cls = cstm_class_name(int(c.key_value));
            char text[64];
            std::snprintf(text, sizeof text, "[%s]バトルスコア", cls ? cls : "");
            add(5, text, progress_ratio(pr.class_score(c.key_value), c.threshold2), c.threshold2);
        }
        if (c.unlock & 0x2) add(2, "バトル時間", progress_ratio(pr.play_time(kind), c.threshold1), int32_t(c.threshold1));
    }
    if (c.unlock & 0x20) {
        int k = 2;
        for (uint16_t id : c.required)
            if (id != 0 && k < 5) required_entry(rec->entries[k++], id, work);
    }
}

namespace {

const char* const kNone = "なし";

// Every branch binds all three nodes, so nothing bound for an earlier condition stays. A class
// condition shows a plate, the others their progress.
void bind_condition(AetSlot* slot, const CstmInfoRow& r, const char* txt, const char* plate, const char* num) {
    if (r.kind == 0) {
        bind(slot, txt, aet_node_text_callback, reinterpret_cast<uintptr_t>(kNone));
        bind(slot, plate, cstm_node_blank, 0);
        bind(slot, num, cstm_node_blank, 0);
        return;
    }
    bind(slot, txt, cstm_node_row_text_coloured, reinterpret_cast<uintptr_t>(&r));
    if (r.kind == 1024) {
        bind(slot, plate, cstm_node_class_plate, reinterpret_cast<uintptr_t>(&r));
        bind(slot, num, cstm_node_blank, 0);
    } else {
        bind(slot, plate, cstm_node_blank, 0);
        bind(slot, num, cstm_node_achievement, reinterpret_cast<uintptr_t>(&r.ratio));
    }
}

}  // namespace

// Shows only the first play condition, next to the three required items; two_conditions_bind is
// the one that shows both.
void unlock_conditions_bind(AetSlot* slot, const CstmUnlockRecord* rec) {
    if (!slot || !rec) return;
    bind_condition(slot, rec->entries[0], "class_txt_DM", "class_plate_DM", "tassei_num_DM");
    static const char* const kNames[3] = {"sozai_name01_DM", "sozai_name02_DM", "sozai_name03_DM"};
    static const char* const kNums[3] = {"sozai_num01_DM", "sozai_num02_DM", "sozai_num03_DM"};
    for (int i = 0; i < 3; ++i) {
        const CstmInfoRow& r = rec->entries[2 + i];
        if (r.kind == 0) {
            // The word for none appears only on the first line; further empty lines stay blank.
            bind(slot, kNames[i], i == 0 ? aet_node_text_callback : cstm_node_blank, reinterpret_cast<uintptr_t>(kNone));
            bind(slot, kNums[i], cstm_node_blank, 0);
        } else {
            bind(slot, kNames[i], cstm_node_row_text_coloured, reinterpret_cast<uintptr_t>(&r));
            bind(slot, kNums[i], cstm_node_material_need, reinterpret_cast<uintptr_t>(&r));
        }
    }
}

void two_conditions_bind(AetSlot* slot, const CstmUnlockRecord* rec) {
    if (!slot || !rec) return;
    bind_condition(slot, rec->entries[0], "play_info_DM", "class_plate_DM", "tassei_num_DM");
    bind_condition(slot, rec->entries[1], "play_info2_DM", "class_plate2_DM", "tassei_num2_DM");
    // The second condition's nodes are hidden when it is empty.
    const bool second = rec->entries[1].kind != 0;
    // Set in both directions, so that the nodes return when a later record has a second condition.
    aet_node_set_visible_by_name("play_info2_DM", &slot->obj, second);
    aet_node_set_visible_by_name("tassei_num2_DM", &slot->obj, second);
}

// Entry 0 holds the medal and entries 1 to 3 the materials. The record is filled even without a
// slot. The nodes receive addresses inside rec, so it has to outlive the binding.
void materials_fill(AetSlot* slot, CstmMaterialRecord* rec, const PlayerStats* stats, uint32_t item) {
    if (!rec) return;
    *rec = CstmMaterialRecord{};
    const CustomItem* it = valid_item(item);
    const Progress pr{stats ? stats->b : nullptr};
    if (it) {
        const CustomCondition& c = it->cond;
        CstmMedalInfo medal;
        const int m = c.medals[0][0];
        // 0xFFFF stands for no medal, and 168 is the same limit Progress::medal uses. A skipped
        // entry keeps a null name.
        if (m != 0xFFFF && m < 168 && cstm_medal_info(m, &medal))
            count_row(rec->entries[0], medal.name, c.medals[0][1], pr.medal(m), medal.icon);
        for (int k = 0; k < 3; ++k) {
            const int counter = c.materials[k][0];
            CstmCounterInfo info;
            if (counter == 0xFFFF || c.materials[k][1] == 0 || !cstm_counter_info_of_material(counter, &info)) continue;
            // The material keeps its own place: if the first is unused, the second still goes to
            // entry 2 and its nodes.
            count_row(rec->entries[1 + k], info.name, c.materials[k][1], pr.counter(counter), info.icon);
        }
    }
    if (!slot) return;
    struct Nodes {
        const char *name, *icon, *need, *have;
    };
    static const Nodes kNodes[4] = {
        {"kunsho_name_DM", "kunsho_DM", "kunsho_num_DM", "kunsho_have_num_DM"},
        {"sozai_name01_DM", "sozai01_DM", "sozai_num01_DM", "sozai_have_num01_DM"},
        {"sozai_name02_DM", "sozai02_DM", "sozai_num02_DM", "sozai_have_num02_DM"},
        {"sozai_name03_DM", "sozai03_DM", "sozai_num03_DM", "sozai_have_num03_DM"},
    };
    for (int i = 0; i < 4; ++i) {
        const CstmCountRow& r = rec->entries[i];
        const Nodes& n = kNodes[i];
        // A null name marks an entry that was not filled; it shows the word for none and blanks
        // its other nodes.
        if (!r.name) {
            bind(slot, n.name, aet_node_text_callback, reinterpret_cast<uintptr_t>(kNone));
            for (const char* e : {n.icon, n.need, n.have}) bind(slot, e, cstm_node_blank, 0);
            continue;
        }
        const uintptr_t v = reinterpret_cast<uintptr_t>(&r);
        bind(slot, n.name, cstm_node_row_name, v);
        bind(slot, n.icon, cstm_node_row_icon, v);
        bind(slot, n.need, cstm_node_row_count, v);
        bind(slot, n.have, cstm_node_row_have, v);
    }
    bind(slot, "GP_DM", cstm_node_gp, it ? it->cond.price : 0);
}

// Looks along the item's conditions for the first with the 0x800000 bit and shows its medal and
// union level. Without one the whole object is hidden.
void union_level_bind(AetSlot* slot, CstmMaterialRecord* rec, const PlayerStats* stats, uint32_t item) {
    if (!slot || !rec) return;
    const CustomItem* it = valid_item(item);
    const CustomCondition* c = it ? &it->cond : nullptr;
    // The guard ends the walk even if the conditions lead back to one another.
    for (int guard = 0; c && !(c->acquire & 0x800000u) && guard <= CSTM_CONDITION_MAX; ++guard) c = cstm_condition_next(c);
    // Tested again because the walk can also stop at the guard, with a condition in hand that
    // lacks the bit.
    if (!c || !(c->acquire & 0x800000u)) {
        aet_obj_set_visible(&slot->obj, false);
        return;
    }
    const Progress pr{stats ? stats->b : nullptr};
    CstmMedalInfo medal;
    const int m = c->medals[0][0];
    CstmCountRow& md = rec->entries[0];
    if (m != 0xFFFF && m < 168 && cstm_medal_info(m, &medal)) count_row(md, medal.name, c->medals[0][1], pr.medal(m), medal.icon);
    const uintptr_t mv = reinterpret_cast<uintptr_t>(&md);
    bind(slot, "kunsho2_name_DM", md.name ? cstm_node_row_name : cstm_node_blank, mv);
    bind(slot, "kunsho2_DM", md.name ? cstm_node_row_icon : cstm_node_blank, mv);
    bind(slot, "kunsho2_num_DM", md.name ? cstm_node_row_level : cstm_node_blank, mv);
    bind(slot, "kunsho2_have_num_DM", md.name ? cstm_node_row_have : cstm_node_blank, mv);
    // Entry 4 lies behind the four that materials_fill uses, so both can share one record.
    CstmCountRow& u = rec->entries[4];
    u.name = "ユニオンレベル";
    u.need = int(c->key_value);
    u.have = pr.union_level();
    u.colour = u.have < u.need ? 0xFF524A09u : 0xFFF2DB34u;
    // Undoes the hiding from an earlier item that had no such condition.
    aet_obj_set_visible(&slot->obj, true);
}
