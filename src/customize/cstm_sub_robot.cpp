// The sub-monitor's Robot and Shop modes (see cstm_sub_mode.h). Display only: everything
// follows the shared block and its one-frame event bits.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/bytes.h"
#include "ui2d/debug_console.h"
#include "customize/chip_preview.h"
#include "customize/chip_table.h"
#include "customize/cstm_sub_slots.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "customize/cstm_table.h"
#include "customize/cstm_window.h"
#include "customize/custom_data.h"
#include "render/objset.h"
#include "ui2d/txt.h"
#include "ui2d/aet.h"

namespace {

using namespace cstm_sub_slots;

constexpr uint32_t kRobotLayout = 0x90006, kDecideLayout = 0x90003, kStockLayout = 0x90009;
// A share of 0..1 is multiplied by this to place a segment, so a share of 0.4 puts the next one at
// 50.8.
constexpr float kGaugeLength = 127.0f;

#define NAMED(comp) {kRobotLayout, comp, {}, AET_ROW_LOOP}
#define PAUSED(comp) {kRobotLayout, comp, {}, AET_ROW_PAUSE}
#define BUTTON(layout, comp, st, en) {layout, comp, {nullptr, st, st, en, nullptr, nullptr}, AET_ROW_LOOP}
// Row order is a contract: update addresses these slots by number, with 0-1 for the set bonuses,
// 4-7 for the gauge's blue, green, yellow and border, 8 for the weight difference, 10 for the chip
// names and 11-12 for the buttons. A row inserted in the middle shifts every index after it.
const AetSetupRow kRobotRows[CustomizeSubModeRobot::kSlots] = {
    NAMED("setbonus"), NAMED("setbonus2"), NAMED("graph_base"), NAMED("weight_base"),
    PAUSED("weight_gauge_B"), PAUSED("weight_gauge_G"), PAUSED("weight_gauge_Y"), PAUSED("weight_border"),
    PAUSED("weight_capacity"), NAMED("weight_over"),
    {kRobotLayout, "chip_left_kouka", {"01", nullptr, nullptr, nullptr, nullptr, nullptr}, AET_ROW_LOOP},
    BUTTON(kDecideLayout, "btn_kakutei", "loop_st", "loop_end"),
    BUTTON(kDecideLayout, "btn_cancel", "loop_st", "loop_end"),
};
const AetSetupRow kChipRows[CustomizeSubModeChip::kSlots] = {
    {kDecideLayout, nullptr, {}, AET_ROW_CREATE_ONLY}, {kDecideLayout, nullptr, {}, AET_ROW_CREATE_ONLY},
    BUTTON(kDecideLayout, "btn_kakutei", "loop_st", "loop_end"),
    BUTTON(kDecideLayout, "btn_cancel", "loop_st", "loop_end"),
    BUTTON(kDecideLayout, "btn_black_R", "loop_st", "loop_end"),
};
constexpr int kChipObjset = 740;
const AetSetupRow kShopRows[CustomizeSubModeShop::kSlots] = {
    PAUSED("chip_left_kaihatutyu"), PAUSED("chip_left_yoyaku1"), PAUSED("chip_left_yoyaku2"),
    PAUSED("chip_left_ef1"), PAUSED("chip_left_ef2"),
    BUTTON(kDecideLayout, "btn_kanryo", "loop_st", "loop_end"),
    BUTTON(kStockLayout, "btn_open_close", "loop01_st", "loop01_end"),
};
#undef NAMED
#undef PAUSED
#undef BUTTON

bool content(const AetSlot& s) { return s.r1 != 0.0f; }
void set_content(AetSlot& s, bool on) { s.r1 = on ? 1.0f : 0.0f; }



// Robot's slots 11-12 and the Shop's slot 5 are visible only in these two phases; the Shop's chip
// name slots and plate also show in views 2 and 6, whatever the phase.
bool phase_rests(int phase) { return phase == 0 || phase == 5; }

// A chip item's chip index (0..318 with a chip row), -1 otherwise.
int chip_index(uint32_t item, CstmChipRow* row) {
    const CustomItem* it = item >= 1 && item <= 18526 ? cstm_get_item(item) : nullptr;
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_CHIP || it->kind_value > 318) return -1;
    CstmChipRow r;
    // With a null row the table is still queried into a local one, so a chip without a table entry
    // gives -1 for callers that want only the index.
    if (!chip_table_row(int(it->kind_value), row ? row : &r)) return -1;
    return int(it->kind_value);
}

// The chip's name as the results screens show it (no colour of its own).
bool node_chip_name(SprDraw* s, uintptr_t chip) {
    // The callback value is the chip index, not a string pointer, and the name is looked up at
    // each call. A missing row or name returns true without passing any text on.
    CstmChipRow r;
    if (!chip_table_row(int(chip), &r) || !r.name) return true;
    return aet_node_text_callback(s, reinterpret_cast<uintptr_t>(r.name));
}

void update_slots(AetSlot* slots, int n) {
    for (int i = 0; i < n; ++i)
        if (slots[i].obj && (slots[i].flags & 0x2u)) aet_obj_update(slots[i].obj);
}

}  // namespace

// Turns weights into gauge shares where 3000 is empty and 8000 is full. Blue is the carried weight
// up to the capacity, green the extra weight that still fits, yellow what lies beyond the
// capacity. With capacity 6000, weight 5000 and extra 2000: cap 0.6, blue 0.4, green 0.2 out of
// the extra's 0.4, yellow 0.2, and the label stops at 0.775 instead of 0.8.
CstmWeightGauge cstm_weight_gauge(const ParamSheet& s) {
    auto norm = [](float w) { return std::clamp((w - 3000.0f) / 5000.0f, 0.0f, 1.0f); };
    CstmWeightGauge g;
    g.cap = norm(s.capacity);
    const float carried = norm(s.weight);
    // The extra share is the difference of two clamped positions, so the part of it that lies
    // below 3000 takes no length: weight 2000 plus 1500 gives 500 / 5000 = 0.1, not 0.3.
    const float extra = std::clamp((std::clamp(s.weight + s.extra_weight - 3000.0f, 0.0f, 8000.0f) -
                                    std::clamp(s.weight - 3000.0f, 0.0f, 8000.0f)) / 5000.0f,
                                   0.0f, 1.0f);
    g.blue = std::min(g.cap, carried);
    g.green = std::min(g.cap - g.blue, extra);
    g.yellow = std::clamp(carried + extra - g.blue - g.green, 0.0f, 1.0f - g.cap);
    g.label = std::clamp(carried + extra, 0.0f, 0.775f);
    return g;
}

// ---- Robot ------------------------------------------------------------------------------

void CustomizeSubModeRobot::begin(CustomizeSubImpl& sub) {
    cstm_catsel_begin(&category, &sub);
    aet_obj_setup_table(kRobotRows, slots, kSlots, 19.0f);
    for (int i = 2; i < kSlots; ++i) set_depth(slots[i], 20.0f);
    // The callback gets the address of candidate, not a copy, so later refills need no new
    // registration; candidate must stay at that address until end frees the slots.
    aet_node_set_callback("txt_DM", &slots[9].obj, cstm_node_mobility_down, reinterpret_cast<uintptr_t>(&candidate));
    sub.balloon_index = 1;
    sheet_clear(&equipped, 0);
    sheet_clear(&candidate, 0);
    robot_chart_fill(&equipped, &candidate, sub.shared);
    // Event bits last one frame, so a change made before this mode opened leaves none to see;
    // first makes the next update run its event-gated blocks once regardless.
    first = true;
}

void CustomizeSubModeRobot::update(CustomizeSubImpl& sub) {
    cstm_catsel_update(&category, &sub);
    const CustomizeShared& sh = sub.shared;
    const uint32_t a = sh.events[0], b = sh.events[1], c = sh.events[2];
    if ((a & (0x81u | 0x5000u)) || (b & (0x92u | 0x11E0000u)) || (c & (0xE00u | 0xF0u)))
        robot_chart_fill(&equipped, &candidate, sh);
    const ParamSheet& s = candidate;
    const CstmWeightGauge g = cstm_weight_gauge(s);

    // Set bonuses.
    const bool arms_views = sh.view == 1 || sh.view == 2 || sh.view == 3;
    for (int i = 0; i < 2; ++i) {
        AetSlot& slot = slots[i];
        const bool has = !arms_views && (s.has_set_bonus & 0xFF) && s.set_bonus[i] != -1;
        if (has) {
            // The node value packs the bonus id into the low bits and a flag into bit 16, set when
            // the first bonus is the only one: id 5 alone gives 0x10005.
            const uint32_t plus = i == 0 && s.set_bonus[1] == -1 ? 1u : 0u;
            aet_node_set_callback("txt_DM", &slot.obj, cstm_node_set_bonus, uint32_t(s.set_bonus[i]) | plus << 16);
        }
        aet_obj_set_visible(&slot.obj, has);
    }
    if (first || (b & 0x1000000u))
        aet_node_set_callback("heiso_DM", &slots[2].obj, cstm_node_weapon_class_name, uint32_t(std::clamp(sh.arms_class, 0, 3)));

    // The weight gauge.
    aet_obj_set_frame_ratio(&slots[4].obj, g.blue);
    // Green starts where blue ends, but yellow starts at the capacity mark, even when green stops
    // short of it; yellow's share is then 0.
    aet_obj_set_frame_ratio(&slots[5].obj, g.green);
    aet_obj_set_pos(&slots[5].obj, g.blue * kGaugeLength, 0, 0);
    aet_obj_set_frame_ratio(&slots[6].obj, g.yellow);
    aet_obj_set_pos(&slots[6].obj, g.cap * kGaugeLength, 0, 0);
    aet_obj_set_frame_ratio(&slots[7].obj, g.cap);
    const float diff = s.weight + s.extra_weight - s.capacity;
    // A non-finite difference becomes 0 and the rest is limited to 1e9 either way, because
    // converting an out-of-range float to int32_t is undefined. The cast drops the fraction, so
    // -12.7 is passed as -12.
    const int32_t diff_i = std::isfinite(diff) ? int32_t(std::clamp(diff, -1e9f, 1e9f)) : 0;
    aet_node_set_callback("weight_DM", &slots[8].obj, cstm_node_weight_diff, uintptr_t(uint32_t(diff_i)));
    aet_obj_set_frame_ratio(&slots[8].obj, g.label);
    aet_obj_set_visible(&slots[9].obj, s.weight + s.extra_weight > s.capacity);

    // The fitted chips, alerted past the capacity.
    AetSlot& chips = slots[10];
    if (first || (a & (0x1u | 0x5000u)) || (b & (0x92u | 0xC0000u)) || (c & (0xF0u | 0x200u))) {
        const int cap = cstm_chip_capacity(sh.saved);
        int total = 0, n = 0;
        // Entries that hold no chip are skipped and the names close up, so chips in entries 0 and
        // 5 go to chip1_DM and chip2_DM. At most 12 names are set although 16 entries are scanned.
        for (int i = 0; i < 16 && n < 12; ++i) {
            CstmChipRow row;
            const int chip = chip_index(cd_chip(sh.saved, i), &row);
            if (chip < 0) continue;
            // The total includes this chip before its name is judged, so the chip that crosses the
            // capacity is itself alerted: costs 4, 4, 4 against 10 give 4, 8, 12, and the third
            // name gets the alert callback.
            total += row.cost;
            char node[16];
            std::snprintf(node, sizeof node, "chip%d_DM", n + 1);
            aet_node_set_callback(node, &chips.obj, total > cap ? cstm_node_chip_name_alert : node_chip_name, uint32_t(chip));
            ++n;
        }
        if (n == 0) {
            aet_obj_set_visible(&chips.obj, false);
        } else {
            AetParam p;
            // The playhead's offset within the old segment is carried into the new one, so a
            // refresh does not restart the animation: head 42 in a segment from 40 becomes 62 in
            // one from 60, capped at the new end.
            const float into = aet_obj_get_params(&p, &chips.obj) ? p.head - p.start : 0.0f;
            char from[4], to[4];
            std::snprintf(from, sizeof from, "%02d", n);
            std::snprintf(to, sizeof to, "%02d", n + 1);
            aet_obj_set_segment(&chips.obj, from, n < 12 ? to : nullptr);
            if (aet_obj_get_params(&p, &chips.obj)) aet_obj_set_frame(&chips.obj, std::min(p.start + into, p.end));
            aet_obj_set_visible(&chips.obj, true);
        }
    }

    two_state_button(slots[11], a & 0x4u);
    two_state_button(slots[12], a & 0x8u);
    aet_obj_set_visible(&slots[11].obj, phase_rests(sh.phase));
    aet_obj_set_visible(&slots[12].obj, phase_rests(sh.phase));
    update_slots(slots, kSlots);
    first = false;
}

void CustomizeSubModeRobot::end(CustomizeSubImpl& sub) {
    cstm_catsel_end(&category, &sub);
    aet_obj_free_array(slots, kSlots);
}

// Decides whether draw lays the candidate's chart over the equipped one and prints its values.
// Slot and class indexes are clamped to 0..3 before they are used; views outside 0..3 report no
// difference.
bool CustomizeSubModeRobot::candidate_differs(const CustomizeSubImpl& sub) const {
    const CustomizeShared& sh = sub.shared;
    const uint16_t item = sh.cursor_item;
    const int slot = std::clamp(sh.part_slot, 0, 3);
    switch (sh.view) {
    case 0: return item != cd_part(sh.edited, slot);
    case 1:
        return item != cd_arms(sh.edited, std::clamp(sh.arms_class, 0, 3), std::clamp(sh.arms_slot, 0, 3)) ||
               item != cd_part(sh.edited, slot);
    case 2:
        for (int i = 0; i < 16; ++i)
            if (cd_chip(sh.edited, i) == item) return false;
        return true;
    case 3: return item != cd_u16(sh.edited, cdoff::REQ_ARMS);
    default: return false;
    }
}

void CustomizeSubModeRobot::draw(CustomizeSubImpl& sub) {
    aet_obj_draw_array(slots, kSlots);
    robot_chart_draw(&equipped, 0xFFFFFFFFu);
    const bool differs = candidate_differs(sub);
    if (differs) robot_chart_draw(&candidate, 0xFFFFF400u);
    cstm_catsel_draw(&category, &sub);
    // The chart values on the debug console.
    txt_select_layer(1);
    txt_locate_cell(13, 27);
    txt_select_layer(0);
    static const char* const kNames[5] = {"AP", "SH", "EN", "SE", "MV"};
    auto print = [](const char* title, const ParamSheet& s) {
        con_printf("%s\n", title);
        for (int i = 0; i < 5; ++i) con_printf("%s : %f\n", kNames[i], double(s.chart[i]));
        con_printf("WG : %.0f/%.0f\n", double(s.weight + s.extra_weight), double(s.capacity));
    };
    print("EQUIP", equipped);
    if (differs) print("SELECT", candidate);
}

// ---- Shop -------------------------------------------------------------------------------

void CustomizeSubModeShop::begin(CustomizeSubImpl& sub) {
    cstm_catsel_begin(&category, &sub);
    aet_obj_setup_table(kShopRows, slots, kSlots, 20.0f);
    aet_obj_set_visible(&slots[3].obj, false);
    aet_obj_set_visible(&slots[4].obj, false);
    set_depth(slots[6], 21.0f);
    // The plate stays at 0,0 when any lookup below fails. Otherwise it takes the centre of a kind
    // 0 region, read as x, y, width and height and cut to whole units: x 100 and width 45 give
    // 122.
    plate_x = plate_y = 0;
    const AetScene* scene = aet_find_scene(kRobotLayout);
    const AetLayer* regions = scene ? aet_find_comp(aet_root_comp(scene), "region") : nullptr;
    const AetLayer* found = regions ? aet_layer_find(regions, "t_chip_left_kaihatutyu") : nullptr;
    AetRegion g;
    if (found && aet_region_from_layer(found, &g) && g.kind == 0) {
        plate_x = float(int(g.v[0] + g.v[2] * 0.5f));
        plate_y = float(int(g.v[1] + g.v[3] * 0.5f));
    }
    chip_plate = AetSlot{};
    plate_content = false;
    sub.balloon_index = 6;
    first = true;
}

void CustomizeSubModeShop::update(CustomizeSubImpl& sub) {
    cstm_catsel_update(&category, &sub);
    const CustomizeShared& sh = sub.shared;
    const uint32_t a = sh.events[0], b = sh.events[1], c = sh.events[2];
    const uint8_t* stats = sh.stats ? sh.stats->b : nullptr;
    constexpr size_t kDev = CSTM_STATS_CHIPDEV;
    // In the development record, offset 8 holds the progress and offset 10 starts three 16-bit
    // item ids, the first being the chip in development.
    const uint16_t developing = stats ? bytes::get_u16le(stats + kDev + 10) : 0;
    if (first || (a & 0x4920000u)) {
        for (int i = 0; i < 3; ++i) {
            AetSlot& s = slots[i];
            set_content(s, false);
            if (!stats) continue;
            const uint16_t item = bytes::get_u16le(stats + kDev + 10 + 2 * size_t(i));
            const int chip = chip_index(item, nullptr);
            if (chip < 0) continue;
            aet_node_set_callback("chip_name_DM", &s.obj, node_chip_name, uint32_t(chip));
            if (i == 0) {
                const uint32_t progress = bytes::get_u16le(stats + kDev + 8);
                // Progress and total share one 32-bit value, hence the 16-bit mask: 300 of 1000 is
                // passed as 0x03E8012C and the ratio is 0.3. A total of 0 counts as complete,
                // which also avoids dividing by zero.
                const uint32_t total = uint32_t(std::max(cstm_chip_develop_cost(item), 0)) & 0xFFFF;
                aet_node_set_callback("chip_status_DM", &s.obj, cstm_node_chip_progress, progress | total << 16);
                const float r = total ? std::clamp(float(progress) / float(total), 0.0f, 1.0f) : 1.0f;
                aet_obj_set_frame_ratio(&s.obj, r);
            }
            set_content(s, true);
        }
    }
    const bool chip_views = sh.view == 2 || sh.view == 6;
    for (int i = 0; i < 3; ++i)
        aet_obj_set_visible(&slots[i].obj, (phase_rests(sh.phase) || chip_views) && content(slots[i]));
    for (int i = 0; i < 2; ++i) {
        // Bit 28 plays slot 3 and bit 29 slot 4. The rows are set up paused and hidden by begin,
        // so each event restarts, resumes and shows the effect, with looping off so that it runs
        // once.
        if (!(b & (0x10000000u << i))) continue;
        AetSlot& s = slots[3 + i];
        aet_obj_restart(&s.obj);
        aet_obj_resume(&s.obj);
        if (s.obj) s.obj->flags &= ~AET_OBJ_LOOP;
        aet_obj_set_visible(&s.obj, true);
    }
    two_state_button(slots[5], a & 0x4u);
    aet_obj_set_visible(&slots[5].obj, phase_rests(sh.phase));
    AetSlot& tab = slots[6];
    if (c & 0x2000u) {
        // Bit 0x2000 in c starts a tab change and 0x4000 picks the side. With 0x2000 in b the tab
        // goes straight to the target loop; otherwise it plays the transition segment first and
        // then that loop.
        const bool at_once = b & 0x2000u;
        if (c & 0x4000u) {
            if (at_once)
                aet_obj_set_segment_loop(&tab.obj, "loop02_sta", "loop02_end", "loop02_sta", "loop02_end");
            else
                aet_obj_set_segment_loop(&tab.obj, "loop01_end", "loop02_sta", "loop02_sta", "loop02_end");
        } else {
            if (at_once)
                aet_obj_set_segment_loop(&tab.obj, "loop01_st", "loop01_end", "loop01_st", "loop01_end");
            else
                aet_obj_set_segment_loop(&tab.obj, "loop02_end", "close", "loop01_st", "loop01_end");
        }
        if (tab.obj) tab.obj->flags |= AET_OBJ_LOOP;
    }
    // The developing chip's plate.
    if (first || (a & (0x20000u | 0x100000u))) {
        aet_obj_release(&chip_plate.obj);
        plate_content = false;
        CstmChipRow row;
        const int chip = stats ? chip_index(developing, &row) : -1;
        if (chip >= 0) {
            // Grades do not follow letter order: 1 selects btn_chip_C and 2 btn_chip_B. Values
            // outside 0..2 are clamped, so 0xFF, read as -1, selects btn_chip_A.
            static const char* const kPlates[3] = {"btn_chip_A", "btn_chip_C", "btn_chip_B"};
            aet_obj_setup_segment_loop(kRobotLayout, 0, &chip_plate.obj, kPlates[std::clamp(int(int8_t(row.grade)), 0, 2)],
                                       "on_st", nullptr, "on_st", nullptr, 20.0f);
            aet_node_set_callback("icon_DM", &chip_plate.obj, cstm_node_chip_type_icon, uint32_t(chip));
            aet_node_set_callback("star_DM", &chip_plate.obj, cstm_node_chip_stars, uint32_t(chip));
            aet_node_set_callback("cost_DM", &chip_plate.obj, cstm_node_chip_cost, uint32_t(chip));
            if (chip_plate.obj) chip_plate.obj->flags |= AET_OBJ_LOOP;
            aet_obj_set_pos(&chip_plate.obj, plate_x, plate_y, 0);
            plate_content = chip_plate.obj != nullptr;
        }
    }
    if (b & 0x8000000u) aet_obj_set_segment_loop(&chip_plate.obj, "on_st", "on_end", nullptr, "on_st");
    aet_obj_set_visible(&chip_plate.obj, (phase_rests(sh.phase) || chip_views) && plate_content);
    update_slots(slots, kSlots);
    // The plate is not part of slots, so it needs its own update here, its own draw and its own
    // release in end.
    if (chip_plate.obj) aet_obj_update(chip_plate.obj);
    first = false;
}

void CustomizeSubModeShop::end(CustomizeSubImpl& sub) {
    cstm_catsel_end(&category, &sub);
    aet_obj_free_array(slots, kSlots);
    aet_obj_release(&chip_plate.obj);
}

void CustomizeSubModeShop::draw(CustomizeSubImpl& sub) {
    aet_obj_draw_array(slots, kSlots);
    if (chip_plate.obj && !chip_plate.obj->failed) aet_obj_draw(chip_plate.obj);
    cstm_catsel_draw(&category, &sub);
}

// ---- Chip -------------------------------------------------------------------------------

void CustomizeSubModeChip::begin(CustomizeSubImpl& sub) {
    aet_obj_setup_table(kChipRows, slots, kSlots, 19.0f);
    for (int i = 2; i < kSlots; ++i) set_depth(slots[i], 20.0f);
    sub.balloon_index = 13;
    // Remembers the load's result, so that end frees the set only when this mode holds it.
    objset_held = objset_load(kChipObjset);
}

void CustomizeSubModeChip::update(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const uint32_t a = sh.events[0];
    set_step(slots[0], 1);
    two_state_button(slots[2], a & 0x4u);
    two_state_button(slots[3], a & 0x8u);
    aet_obj_set_visible(&slots[4].obj, !(a & 0x2u));
    update_slots(slots, kSlots);
    const CstmChipShared& c = sh.chip;
    int chip = -1;
    // A missing or empty list, or a selection outside it, leaves chip at -1, the same value end
    // passes to clear the preview.
    if (c.chip_list && c.chip_list_count >= 1 && c.chip_list_sel >= 0 && c.chip_list_sel < c.chip_list_count) {
        const uint16_t item = c.chip_list[c.chip_list_sel];
        const CustomItem* it = item >= 1 && item <= 18526 ? cstm_get_item(item) : nullptr;
        chip = it ? int(it->kind_value) : -1;
    }
    chip_preview_set(chip, -sub.robot_yaw);
}

void CustomizeSubModeChip::end(CustomizeSubImpl&) {
    aet_obj_free_array(slots, kSlots);
    // The preview is cleared before the object set goes, so no chip is still selected when the set
    // is freed.
    chip_preview_set(-1, 0);
    if (objset_held) objset_free(kChipObjset);
    objset_held = false;
}

void CustomizeSubModeChip::draw(CustomizeSubImpl&) {
    // Slot 1 is left out of the loop and drawn last, so it lies over the buttons.
    for (int i = 0; i < kSlots; ++i)
        if (i != 1 && slots[i].obj && (slots[i].flags & AET_SLOT_DRAW) && !slots[i].obj->failed) aet_obj_draw(slots[i].obj);
    if (slots[1].obj && (slots[1].flags & AET_SLOT_DRAW) && !slots[1].obj->failed) aet_obj_draw(slots[1].obj);
}
