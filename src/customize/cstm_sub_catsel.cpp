// The sub-monitor's category select of the Robot and Shop modes (see cstm_sub_list.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_list.h"
#include "customize/cstm_sub_list_util.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "render/objset.h"
#include "render/spr.h"

using namespace cstm_list_util;

namespace {

// Loaded in cstm_catsel_begin and released by cstm_catsel_end or the destructor, whichever comes
// first; objset_held records whether there is something to release.
constexpr int kObjset = 740;

// Indexes are used as literals below: 4 to 7 parts, 8 to 11 arms, 12 to 15 class tabs, 16 chip
// tab, 17 to 21 new marks, 22 to 26 locks, 27 to 32 net-set buttons, 33 to 37 their dark versions,
// 38 the dark chip base. The two null entries have no fixed art: 1 depends on the mode and 39, the
// act window, on the view.
const char* const kFrame[CSTM_CATSEL_SLOTS] = {
    "1ran_base", nullptr, "1ran_rqwep_base", "chip_gauge", "btn_parts_base_head", "btn_parts_base_body",
    "btn_parts_base_arm", "btn_parts_base_leg", "btn_wep_base_main", "btn_wep_base_sub", "btn_wep_base_opt",
    "btn_wep_base_sp", "btn_assalt", "btn_heavy", "btn_snipe", "btn_sup", "btn_chip", "info_new_assalt",
    "info_new_heavy", "info_new_snipe", "info_new_sup", "info_new_chip", "btn_assalt_lock", "btn_heavy_lock",
    "btn_snipe_lock", "btn_sup_lock", "btn_chip_lock", "btn_netset_base", "btn_netset_A", "btn_netset_B",
    "btn_netset_C", "btn_netset_D", "btn_netset_reset", "btn_netset_A_black", "btn_netset_B_black",
    "btn_netset_C_black", "btn_netset_D_black", "btn_netset_reset_black", "chip_base_black", nullptr};

// In these two phases the net-set buttons and the requested-arms row may be shown.
bool rests(int phase) { return phase == 0 || phase == 5; }
// Node callbacks take an integer argument, so the float travels as its bit pattern: 0.5 becomes
// 0x3F000000. Copying the bytes avoids the undefined behaviour of a pointer cast.
uint32_t ratio_bits(float r) {
    uint32_t b;
    std::memcpy(&b, &r, sizeof b);
    return b;
}
// Turns an item id into its chip number, or -1 when the id is out of range, the item is not a chip
// or its number is above 318. Callers treat -1 as an empty chip slot.
int chip_of(uint32_t id) {
    const CustomItem* it = id >= 1 && id <= 18526 ? cstm_get_item(id) : nullptr;
    return it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP && it->kind_value <= 318 ? int(it->kind_value) : -1;
}

// Tabs: the one of `sel` plays its loop, the others in state 1 go back to their idle.
void tabs_select(AetSlot* tabs, int n, int sel) {
    // State 1 marks a tab that was lit. Testing it keeps tabs that are already idle from having
    // their animation set again.
    for (int t = 0; t < n; ++t) {
        if (t == sel) {
            aet_obj_set_segment_loop(&tabs[t].obj, "on_st", "on_end", "on_end", nullptr);
            set_state(tabs[t], 1);
        } else if (state(tabs[t]) == 1) {
            aet_obj_set_segment(&tabs[t].obj, nullptr, "on_st");
            set_state(tabs[t], 0);
        }
    }
}

// The popularity icons of a row from the session block: entry `entry` of each class
// block looked in (all four, or only `only_class`), one icon per class that ranks the item.
void trend_icons(ListRow& row, const CustomizeShared& sh, uint32_t item, int entry, int only_class, float depth) {
    // Old icons are stopped before the early return, so a row also loses them when the ranking is
    // switched off or its item becomes 0.
    for (AetSlot& ic : row.icons)
        if (aet_obj_is_active(&ic.obj)) aet_obj_stop(&ic.obj);
    if (sh.mode_id != 1 || !bit(sh.events[2], 16) || !sh.session_block || !item) return;
    static const char* const kClass[4] = {"as", "hvy", "snp", "sup"};
    // Icons are spaced by the width of one sprite; a negative width is taken as 0, which stacks
    // them on the centre.
    const float step = float(std::max(spr_get_width(0xB02F6), 0));
    int n = 0;
    for (int c = 0; c < 4 && n < 4; ++c) {
        if (only_class >= 0 && c != only_class) continue;
        // The block holds four classes of twelve entries, and an entry is three little-endian
        // 16-bit item ids, first rank first. Class 1, entry 5 starts at byte (12 + 5) * 6 = 102.
        const uint8_t* e = sh.session_block + (size_t(c) * 12 + size_t(entry)) * 6;
        for (int rank = 1; rank <= 3; ++rank) {
            if (bytes::get_u16le(e + 2 * (rank - 1)) != item) continue;
            char name[32];
            std::snprintf(name, sizeof name, "info_trend_%s%d", kClass[c], rank);
            // n counts icons, not classes, so the icons close up: an item ranked in classes 0 and
            // 2 gets icons at offsets 0 and one step. A single-class lookup puts its icon on the
            // row centre.
            AetSlot& ic = row.icons[n];
            setup(ic, name, nullptr, nullptr, true, depth);
            place(ic, row.centre_x + (only_class >= 0 ? 0.0f : float(n) * step), row.centre_y);
            ++n;
            // One icon per class is enough, so the search stops at the best rank found.
            break;
        }
    }
}

// The null check is needed because aet_obj_rewind is given the object itself, not its slot. The
// rewind starts the press animation over even when it is still playing from an earlier press.
void replay(AetSlot& s) {
    if (!s.obj) return;
    aet_obj_set_segment_loop2(&s.obj, "on_st", "on_end", "on_st", nullptr, nullptr, nullptr);
    aet_obj_rewind(s.obj);
}

void row_centre(ListRow& row, const char* region) {
    row.centre_x = row.centre_y = 0;
    cstm_list_region_centre(region, &row.centre_x, &row.centre_y);
}
// Places the slot on the centre stored in the row, so row_centre has to be called for the row
// first.
void row_slot(ListRow& row, AetSlot& s, const char* comp, const char* to, bool hidden) {
    setup(s, comp, nullptr, to, true);
    place(s, row.centre_x, row.centre_y);
    if (hidden) show(s, false);
}

void advance(ListRow* rows, int n) {
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < ListRow::kSlots; ++i) {
            AetSlot& s = rows[r].slot(i);
            if (s.obj && (s.flags & 0x2u)) aet_obj_update(s.obj);
        }
}
void draw_slot(AetSlot& s) {
    if ((s.flags & AET_SLOT_DRAW) && s.obj) aet_obj_draw(s.obj);
}

// Events after which the row names, icons and popularity marks are bound again. Bits 4 to 7 and 9
// of the third word are also the ones that play the net-set buttons in update_frame.
bool refresh_bits(const CustomizeShared& sh) {
    const uint32_t A = sh.events[0], C = sh.events[2];
    return bit(A, 3) || bit(A, 7) || bit(A, 10) || (C & 0xF0u) || bit(C, 9);
}

// Brings the fixed slots in line with the shared block, advances them and then works out whether
// the act window has finished. It writes list_flags[0], which its own next run reads.
void update_frame(CustomizeSubCategorySelect& cs, CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2];
    AetSlot* s = cs.slots;
    const bool shop = sh.mode_id == 2, robot = sh.mode_id == 1;
    // arms_badges is four classes of four slots, so class 2 starts at entry 8. The clamp keeps a
    // bad class from indexing outside it.
    const int cls = std::clamp(sh.arms_class, 0, 3);
    const CstmBadge* arms = sh.arms_badges ? sh.arms_badges + 4 * cls : nullptr;
    // The shop's completion figures: all four part slots for the body, and just the shown class
    // for the arms, which is why a class change (bit 24) triggers them too. With 30 owned of 120
    // the ratio is 0.25; a total of 0 gives 0 rather than a division by zero.
    if (shop && (cs.first || bit(A, 10) || bit(B, 24)) && sh.part_badges && arms) {
        int c = 0, t = 0, wc = 0, wt = 0;
        for (int i = 0; i < 4; ++i) c += sh.part_badges[i].count, t += sh.part_badges[i].total;
        for (int i = 0; i < 4; ++i) wc += arms[i].count, wt += arms[i].total;
        aet_node_set_callback("num_kitai_syo_DM", &s[1].obj, cstm_node_percent, ratio_bits(t > 0 ? float(c) / float(t) : 0.0f));
        aet_node_set_callback("num_wep_syo_DM", &s[1].obj, cstm_node_percent, ratio_bits(wt > 0 ? float(wc) / float(wt) : 0.0f));
    }
    if (robot) {
        show(s[2], rests(sh.phase) || sh.view == 3);
        const int n = sh.req_badge ? sh.req_badge->count : 0;
        // Mode in the low 16 bits, count in the high 16, so one callback serves both modes.
        aet_node_set_callback("num_DM", &s[2].obj, cstm_node_stock_count, uint32_t(sh.mode_id) | uint32_t(n) << 16);
    } else {
        show(s[2], false);
    }
    if (cs.first || bit(A, 0) || bit(A, 12) || bit(A, 14) || bit(B, 1) || bit(B, 4) || bit(B, 7) || bit(B, 18) ||
        bit(B, 19) || bit(B, 25) || (C & 0xF0u) || (C & 0xE00u)) {
        uint16_t chips[16], units[8];
        // Part and colour alternate in the array: entries 0 and 1 are the first part and its
        // colour, 2 and 3 the second.
        for (int i = 0; i < 16; ++i) chips[i] = cd_chip(sh.saved, i);
        for (int u = 0; u < 4; ++u) units[2 * u] = cd_part(sh.saved, u), units[2 * u + 1] = cd_colour(sh.saved, u);
        int used = cstm_chip_cost_sum(chips);
        const int chip = chip_of(sh.cursor_item);
        // While the chip view is open, the cost of the chip under the cursor is added in advance,
        // so the gauge shows the result of fitting it. A chip that is already fitted is not
        // counted twice.
        if (sh.view == 2 && !bit(B, 18) && !bit(B, 19) && chip >= 0 && cstm_chip_index_in_list(sh.cursor_item, chips) == -1) {
            CstmChipRow row;
            if (chip_table_row(chip, &row)) used += row.cost;
        }
        const int cap = cstm_item_param_sum(units, false), cap2 = cstm_item_param_sum(units, true);
        AetParam p;
        // The gauge is a paused animation whose frame is the capacity, clamped to the range the
        // animation has. Without parameters there is no object to set and the step is skipped.
        if (aet_obj_get_params(&p, &s[3].obj)) aet_obj_set_frame(&s[3].obj, std::clamp(float(cap), p.start, p.end));
        // Three values share one word at eight bits each. Chip costs are a tenth of the capacity's
        // unit, hence the factor: cost 12 with capacities 150 and 160 packs to 0xA09678.
        const uint32_t packed = (uint32_t(used * 10) & 0xFFu) | (uint32_t(cap) & 0xFFu) << 8 | (uint32_t(cap2) & 0xFFu) << 16;
        aet_node_set_callback("capacity_DM", &s[3].obj, cstm_node_chip_capacity, packed);
    }
    for (int k = 0; k < 4; ++k) {
        const CstmBadge* pb = sh.part_badges ? &sh.part_badges[k] : nullptr;
        // The Robot mode counts what is there and the Shop mode what can be bought; a missing
        // badge table counts as 0.
        const int n = pb ? (robot ? pb->count : pb->buyable) : 0;
        aet_node_set_callback("num_DM", &s[4 + k].obj, cstm_node_stock_count, uint32_t(sh.mode_id) | uint32_t(n) << 16);
        const CstmBadge* ab = arms ? &arms[k] : nullptr;
        const int m = ab ? (robot ? ab->count : ab->buyable) : 0;
        aet_node_set_callback("num_DM", &s[8 + k].obj, cstm_node_stock_count, uint32_t(sh.mode_id) | uint32_t(m) << 16);
    }
    if (bit(B, 24)) tabs_select(&s[12], 4, cls);
    // The chip tab stays lit after its event until bit 18 or 19 arrives. The state test makes it
    // go out once instead of on each of those events.
    if (bit(B, 25)) {
        aet_obj_set_segment_loop(&s[16].obj, "on_st", "on_end", "on_end", nullptr);
        set_state(s[16], 1);
    } else if (state(s[16]) == 1 && (bit(B, 18) || bit(B, 19))) {
        aet_obj_set_segment(&s[16].obj, nullptr, "on_st");
        set_state(s[16], 0);
    }
    for (int c = 0; c < 4; ++c) {
        // A class tab carries the new mark if at least one of its four arms slots has something
        // new.
        bool any = false;
        for (int k = 0; k < 4 && sh.arms_badges; ++k) any = any || sh.arms_badges[4 * c + k].has_new;
        show(s[17 + c], shop && any);
    }
    bool chip_new = false;
    for (int k = 0; k < 4 && sh.chip_badges; ++k) chip_new = chip_new || sh.chip_badges[k].has_new;
    show(s[21], shop && chip_new);
    // Item ids 1 to 4 stand for the four classes here: the lock of class tab id - 1 shows until
    // that id is owned. Without item work all four stay locked.
    for (int id = 1; id <= 4; ++id)
        show(s[21 + id], !(sh.item_work && cstm_item_work_is_owned(sh.item_work, uint32_t(id))));
    const bool nets = rests(sh.phase) && cs.net_set_usable;
    show(s[27], nets);
    for (int i = 0; i < 5; ++i) {
        AetSlot& b = s[28 + i];
        show(b, nets);
        // Buttons A to D use event bits 4 to 7 and the reset button bit 9. Their dark versions
        // follow bits 0 to 3 and 8, and show while that bit is clear.
        if (nets && bit(C, i < 4 ? 4 + i : 9)) aet_obj_set_segment_loop(&b.obj, "on_st", "on_end", nullptr, "on_st");
        show(s[33 + i], nets && !bit(C, i < 4 ? i : 8));
    }
    // Equivalent to every view except -1, 2, 3 and 6, which leave the chip area bright.
    show(s[38], sh.view == 0 || sh.view == 1 || sh.view == 4 || sh.view == 5 || sh.view < -1 || sh.view > 6);
    // The act window.
    AetSlot& act = s[39];
    static const char* const kAct[7] = {"win_base_act", "win_base_act_wep", "win_base_act_chip", "win_base_act_rqwep",
                                        "win_base_act", "win_base_act_wep", "win_base_act_chip"};
    // The act window runs in three stretches: phase 1 sets up the art of the view and plays to
    // point01, phase 2 goes on from there to stop, and phase 4 plays from stop to the end. The
    // clamp gives view -1 the art of view 0.
    if (sh.phase == 1) {
        // list_flags[0] still holds the earlier value here, so the second stretch starts after the
        // first has been seen to finish.
        setup(act, kAct[std::clamp(sh.view, 0, 6)], nullptr, "point01", false);
    } else if (sh.phase == 2 && sub.list_flags[0]) {
        aet_obj_set_segment(&act.obj, "point01", "stop");
        set_loop(act.obj, false);
        aet_obj_resume(&act.obj);
    } else if (sh.phase == 4 && sub.list_flags[1]) {
        aet_obj_set_segment(&act.obj, "stop", nullptr);
        aet_obj_resume(&act.obj);
        show(act, true);
    }
    update_all(s, CSTM_CATSEL_SLOTS);
    // Done after update_all so that the finished test sees this frame's position. The flag is 1 by
    // default, and a missing window counts as finished so that phase 2 does not wait for it.
    sub.list_flags[0] = 1;
    if (sh.phase == 1 || (sh.phase == 2 && !bit(B, 17))) sub.list_flags[0] = !act.obj || aet_obj_is_finished(&act.obj);
}

// Part, arms and requested rows show the edited data, while the chip rows show the saved data.
// Callbacks are bound again just on refresh events; marks and visibility are set on each run.
void update_rows(CustomizeSubCategorySelect& cs, CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2];
    const bool shop = sh.mode_id == 2, robot = sh.mode_id == 1;
    const int cls = std::clamp(sh.arms_class, 0, 3);
    const float icon_depth = sh.view == 3 ? 7.0f : 19.0f;
    for (int k = 0; k < 4; ++k) {
        ListRow& row = cs.part_rows[k];
        const uint32_t item = cd_part(sh.edited, k);
        // State 0 means the row was just built and has no callbacks yet, so it is bound without
        // waiting for an event.
        if (row.state == 0 || refresh_bits(sh)) {
            if (robot) {
                aet_node_set_callback("name_DM", &row.button.obj, cstm_node_part_name, item);
                aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_part_series_icon, item);
            } else {
                aet_node_set_callback("name_DM", &row.button.obj, cstm_node_part_buy_label, uint32_t(k));
            }
            // Part slots are entries 0 to 3 of a class block and are looked up in all four
            // classes. Arms slots are entries 4 to 7 and use the shown class alone; the requested
            // arms are entry 11.
            trend_icons(row, sh, item, k, -1, row.state == 1 && sh.view == 3 ? 7.0f : 19.0f);
            row.state = 1;
        }
        const CstmBadge* b = sh.part_badges ? &sh.part_badges[k] : nullptr;
        show(row.new_mark, shop && b && b->has_new);
        show(row.cart, shop && b && b->has_requested);
        if (sh.part_slot == k && bit(B, 22)) {
            replay(row.button);
            if (shop) replay(row.cart);
        }
    }
    for (int k = 0; k < 4; ++k) {
        ListRow& row = cs.arms_rows[k];
        const uint32_t item = cd_arms(sh.edited, cls, k);
        // Bit 24 is the class change: the same four rows then show the arms of another class.
        if (row.state == 0 || bit(B, 24) || refresh_bits(sh)) {
            if (robot) {
                aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_arms_icon, item);
                aet_node_set_callback("star_DM", &row.button.obj, cstm_node_arms_stars, item);
                aet_node_set_callback("name_DM", &row.button.obj, cstm_node_arms_name, item);
            } else {
                aet_node_set_callback("name_DM", &row.button.obj, cstm_node_arms_buy_label, uint32_t(k));
            }
            trend_icons(row, sh, item, 4 + k, cls, row.state == 1 && sh.view == 3 ? 7.0f : 19.0f);
            row.state = 1;
        }
        // Slot locks follow the four class ids, four per class: class 2, slot 1 is id 5 + 8 + 1 =
        // 14.
        show(row.overlay, !(sh.item_work && cstm_item_work_is_owned(sh.item_work, uint32_t(5 + 4 * cls + k))));
        const CstmBadge* b = sh.arms_badges ? &sh.arms_badges[4 * cls + k] : nullptr;
        show(row.new_mark, shop && b && b->has_new);
        show(row.cart, shop && b && b->has_requested);
        if (sh.arms_slot == k && bit(B, 23)) {
            replay(row.button);
            // The cart lies on the button, so both replay together.
            if (shop) replay(row.cart);
        }
    }
    // Chips: the first twelve of the saved sixteen, dark past the capacity.
    if (cs.first || bit(A, 0) || bit(A, 12) || bit(A, 14) || bit(A, 30) || bit(B, 1) || bit(B, 4) || bit(B, 7) ||
        bit(B, 18) || bit(B, 19) || bit(B, 25) || (C & 0xF0u) || (C & 0xE00u)) {
        uint16_t units[8];
        for (int u = 0; u < 4; ++u) units[2 * u] = cd_part(sh.saved, u), units[2 * u + 1] = cd_colour(sh.saved, u);
        // Brings the capacity to the unit of the chip costs: 150 becomes 15.
        const int cap10 = cstm_item_param_sum(units, false) / 10;
        int sum = 0;
        for (int r = 0; r < 12; ++r) {
            ListRow& row = cs.chip_rows[r];
            const uint32_t id = cd_chip(sh.saved, r);
            const int chip = chip_of(id);
            CstmChipRow info;
            int cost = 0;
            if (chip >= 0) {
                char region[16];
                std::snprintf(region, sizeof region, "t_chip_%02d", r + 1);
                row_centre(row, region);
                const bool known = chip_table_row(chip, &info);
                cost = known ? info.cost : 0;
                // An unknown chip costs 0 and falls into group 0, which gets the same art as any
                // group other than 1 and 2.
                const int g = known ? info.group : 0;
                // The button is created again just when its group changes or it does not exist
                // yet; otherwise the callbacks below are enough.
                if (row.value != g || !row.button.obj) {
                    setup(row.button, g == 1 ? "btn_chip_C_s" : g == 2 ? "btn_chip_B_s" : "btn_chip_A_s");
                    row.value = g;
                }
                aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_chip_type_icon_small, uint32_t(chip));
                aet_node_set_callback("star_DM", &row.button.obj, cstm_node_chip_stars, uint32_t(chip));
                // Paused because its frame is no animation here: it is set from the cost further
                // down.
                aet_obj_pause(&row.button.obj);
                set_loop(row.button.obj, false);
                show(row.button, true);
                // Compares the running total including this chip. With a capacity of 15 and costs
                // 6, 5, 4 and 3 the totals are 6, 11, 15 and 18, so the fourth chip is dark. Dark
                // chips stay in the total, so order matters.
                show(row.overlay, sum + cost > cap10);
                const bool sel = !bit(B, 18) && !bit(B, 19) && (sh.view == 2 || sh.view == 6) && sh.cursor_item == id;
                show(row.alert, sel);
                const int c = std::clamp(cost, 1, 12);
                char from[4], to[4];
                std::snprintf(from, sizeof from, "%02d", c);
                std::snprintf(to, sizeof to, "%02d", c + 1);
                // The selection art has one stretch per cost, named by two digits: cost 3 loops
                // from "03" to "04". Cost 12 has no following marker and runs to the end. The
                // clamp keeps costs outside 1 to 12 on existing names.
                aet_obj_set_segment(&row.alert.obj, from, c < 12 ? to : nullptr);
            } else {
                // An empty slot adds cost 0 to the total and hides its art but keeps the button
                // object, so a chip of the same group can use it again.
                row.centre_x = row.centre_y = 0;
                show(row.button, false);
                show(row.overlay, false);
                show(row.alert, false);
            }
            // Button and dark cover show the same cost frame, so they have to be set together.
            for (AetSlot* s : {&row.button, &row.overlay}) {
                AetParam p;
                if (aet_obj_get_params(&p, &s->obj)) aet_obj_set_frame(&s->obj, std::clamp(float(cost), p.start, p.end));
                place(*s, row.centre_x, row.centre_y);
            }
            place(row.alert, row.centre_x, row.centre_y);
            sum += cost;
            row.state = 1;
        }
    }
    // Requested arms.
    ListRow& req = cs.req_row[0];
    const uint32_t req_item = cd_u16(sh.edited, cdoff::REQ_ARMS);
    if (req.state == 0 || refresh_bits(sh)) {
        if (robot) {
            aet_node_set_callback("icon_DM", &req.button.obj, cstm_node_arms_icon, req_item);
            aet_node_set_callback("star_DM", &req.button.obj, cstm_node_arms_stars, req_item);
            aet_node_set_callback("name_DM", &req.button.obj, cstm_node_arms_name, req_item);
        } else {
            aet_node_set_callback("name_DM", &req.button.obj, cstm_node_arms_buy_label, 0);
        }
        trend_icons(req, sh, req_item, 11, -1, icon_depth);
        req.state = 1;
    }
    if (sh.req_arms_index == 0 && bit(B, 30)) replay(req.button);
    if (robot) {
        const bool has = pdata_has_selected_item();
        const bool on = rests(sh.phase) || sh.view == 3;
        // The row shows at rest or in its own view 3, and the cover lies on it as long as no item
        // is selected in the player data.
        show(req.button, on);
        for (AetSlot& ic : req.icons) show(ic, on);
        show(req.overlay, on && !has);
    } else {
        // Hiding the button is enough: the cover starts hidden in begin, and trend_icons makes
        // icons just in mode 1.
        show(req.button, false);
    }
    // Runs after the visibility and frames above are set, so the new settings apply to this frame.
    advance(cs.part_rows, 4);
    advance(cs.arms_rows, 4);
    advance(cs.chip_rows, 12);
    advance(cs.req_row, 1);
}

// Resetting the slots also clears their flags and state, so a later begin starts from an empty
// frame.
void free_all(CustomizeSubCategorySelect& cs) {
    aet_obj_free_array(cs.slots, CSTM_CATSEL_SLOTS);
    for (AetSlot& s : cs.slots) s = AetSlot{};
    for (ListRow& r : cs.part_rows) list_row_free(r);
    for (ListRow& r : cs.arms_rows) list_row_free(r);
    for (ListRow& r : cs.chip_rows) list_row_free(r);
    list_row_free(cs.req_row[0]);
}

}  // namespace

// Covers a select that is deleted without cstm_catsel_end. After an end, objset_held is false and
// the object set is not released twice.
CustomizeSubCategorySelect::~CustomizeSubCategorySelect() {
    free_all(*this);
    if (objset_held) objset_free(kObjset);
}

// Builds the frame and rows for the current mode. Row states are set to 0 and `first` to true, so
// the first update binds all texts and works out both gauges.
void cstm_catsel_begin(CustomizeSubCategorySelect* cs, CustomizeSubImpl* sub) {
    if (!cs || !sub) return;
    const CustomizeShared& sh = sub->shared;
    sub->list_flags[0] = sub->list_flags[1] = sub->list_flags[2] = 1;
    cs->list_open = 0;
    cs->sheets[0] = ParamSheet{};
    cs->sheets[1] = ParamSheet{};
    cs->net_set_usable = 0;
    // One valid set of the four is enough to bring up the net-set buttons, and just in the Robot
    // mode.
    if (sh.mode_id == 1 && sh.net_sets)
        for (int i = 0; i < 4; ++i)
            if (cstm_net_set_is_valid(sh.net_sets + size_t(i) * CSTM_NET_SET_BYTES)) cs->net_set_usable = 1;
    cs->list.open = 0;
    cs->first = true;
    AetSlot* s = cs->slots;
    for (int i = 0; i < CSTM_CATSEL_SLOTS; ++i) {
        const bool to_st = (i >= 12 && i <= 16) || (i >= 28 && i <= 32);
        setup(s[i], kFrame[i], nullptr, to_st ? "on_st" : nullptr);
    }
    // The gauge must stand still, because update_frame sets its frame from the capacity.
    aet_obj_pause(&s[3].obj);
    setup(s[1], sh.mode_id == 2 ? "1ran_base_txt_num" : "1ran_base_txt");
    const int cls = std::clamp(sh.arms_class, 0, 3);
    // The current class starts on its lit end frame. State 1 is recorded so that tabs_select can
    // put it out when another class is chosen.
    aet_obj_set_segment(&s[12 + cls].obj, "on_end", nullptr);
    set_state(s[12 + cls], 1);
    for (int i = 17; i <= 26; ++i) show(s[i], false);
    for (int i = 27; i <= 37; ++i) set_depth(s[i], 20.0f);
    for (int i = 27; i <= 32; ++i) show(s[i], cs->net_set_usable);
    for (int i = 33; i <= 38; ++i) show(s[i], false);
    const bool shop = sh.mode_id == 2;
    static const char* const kPartRegions[4] = {"t_parts_head", "t_parts_body", "t_parts_arm", "t_parts_leg"};
    static const char* const kArmsRegions[4] = {"t_wep_main", "t_wep_sub", "t_wep_opt", "t_wep_sp"};
    for (int k = 0; k < 4; ++k) {
        ListRow& p = cs->part_rows[k];
        row_centre(p, kPartRegions[k]);
        row_slot(p, p.button, shop ? "btn_parts_shop" : "btn_parts", "on_st", false);
        if (shop) row_slot(p, p.cart, "cart_icon_category", "on_st", true);
        // Visible from the start; update_rows sets it from the badges in the first update.
        row_slot(p, p.new_mark, "info_new01", nullptr, false);
        p.state = 0;
        ListRow& a = cs->arms_rows[k];
        row_centre(a, kArmsRegions[k]);
        row_slot(a, a.button, shop ? "btn_wep_shop" : "btn_wep", "on_st", false);
        row_slot(a, a.overlay, "btn_lock", nullptr, true);
        if (shop) row_slot(a, a.cart, "cart_icon_category", "on_st", true);
        row_slot(a, a.new_mark, "info_new01", nullptr, false);
        a.state = 0;
    }
    // The chip button is not made here because its art depends on the chip's group, which
    // update_rows looks up. Value 4 matches none of the groups 0 to 2, and the missing object
    // forces the set-up anyway.
    for (ListRow& c : cs->chip_rows) {
        c.centre_x = c.centre_y = 0;
        setup(c.overlay, "btn_chip_ABC_s_black", nullptr, nullptr, false);
        aet_obj_pause(&c.overlay.obj);
        place(c.overlay, 0, 0);
        show(c.overlay, false);
        setup(c.alert, "btn_chip_s_sel", nullptr, "01", true, 20.0f);
        place(c.alert, 0, 0);
        show(c.alert, false);
        c.highlight = 0;
        c.value = 4;
        c.state = 0;
    }
    ListRow& r = cs->req_row[0];
    row_centre(r, "t_rqwep");
    row_slot(r, r.button, "btn_rqwep", "on_st", false);
    row_slot(r, r.overlay, "btn_rqwep_black_kaihou", nullptr, true);
    r.state = 0;
    cs->objset_held = objset_load(kObjset);
}

// Bit 21 of the second event word says whether the item list should be open, and list_open
// remembers what was done about it. The list begins and updates in the same call, and gets one
// last update in the call that ends it. Frame and rows follow after the list.
void cstm_catsel_update(CustomizeSubCategorySelect* cs, CustomizeSubImpl* sub) {
    if (!cs || !sub) return;
    const CustomizeShared& sh = sub->shared;
    const bool open_bit = bit(sh.events[1], 21);
    if (cs->list_open == 0 && open_bit) {
        cstm_list_begin(&cs->list, sub, cs->sheets);
        cs->list_open = 1;
        // In view 3 the frame and rows are moved to depth 7 while the list is open.
        if (sh.view == 3) cstm_catsel_set_depth(cs, 7.0f);
    }
    if (cs->list_open) {
        cstm_list_update(&cs->list, sub, cs->sheets);
        if (!open_bit) {
            cstm_list_end(&cs->list, sub, cs->sheets);
            cs->list_open = 0;
            if (sh.view == 3) cstm_catsel_set_depth(cs, 19.0f);
        }
    }
    update_frame(*cs, *sub);
    update_rows(*cs, *sub);
    cs->first = false;
}

// The order matters: the dark chip base, slot 38, comes after the chip rows it covers, the list
// after that, and the act window, slot 39, at the very end.
void cstm_catsel_draw(CustomizeSubCategorySelect* cs, CustomizeSubImpl* sub) {
    if (!cs || !sub) return;
    for (int i = 0; i < 38; ++i) draw_slot(cs->slots[i]);
    for (ListRow& r : cs->part_rows) {
        draw_slot(r.button), draw_slot(r.cart), draw_slot(r.new_mark);
        for (AetSlot& ic : r.icons) draw_slot(ic);
    }
    for (ListRow& r : cs->arms_rows) {
        draw_slot(r.button), draw_slot(r.overlay), draw_slot(r.cart), draw_slot(r.new_mark);
        for (AetSlot& ic : r.icons) draw_slot(ic);
    }
    for (ListRow& r : cs->chip_rows) draw_slot(r.button), draw_slot(r.overlay), draw_slot(r.alert);
    ListRow& q = cs->req_row[0];
    draw_slot(q.button), draw_slot(q.overlay);
    for (AetSlot& ic : q.icons) draw_slot(ic);
    draw_slot(cs->slots[38]);
    if (cs->list.open) cstm_list_draw(&cs->list, sub, cs->sheets);
    draw_slot(cs->slots[39]);
}

// Frees the frame and rows, then closes a list that is still open, which needs `sub`. Clearing
// list_open and objset_held leaves nothing for the destructor to release again.
void cstm_catsel_end(CustomizeSubCategorySelect* cs, CustomizeSubImpl* sub) {
    if (!cs) return;
    free_all(*cs);
    if (cs->list.open) cstm_list_end(&cs->list, sub, cs->sheets);
    cs->list_open = 0;
    if (cs->objset_held) objset_free(kObjset);
    cs->objset_held = false;
}

// Moves slots 0 to 26 and all rows together. The net-set buttons, the dark chip base and the act
// window, slots 27 to 39, keep their own depth.
void cstm_catsel_set_depth(CustomizeSubCategorySelect* cs, float depth) {
    if (!cs) return;
    for (int i = 0; i <= 26; ++i) set_depth(cs->slots[i], depth);
    auto rows = [depth](ListRow* r, int n) {
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < ListRow::kSlots; ++i) set_depth(r[k].slot(i), depth);
    };
    rows(cs->part_rows, 4);
    rows(cs->arms_rows, 4);
    rows(cs->chip_rows, 12);
    rows(cs->req_row, 1);
}
