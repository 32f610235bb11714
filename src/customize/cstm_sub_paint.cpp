// The sub-monitor's Paint mode (see cstm_sub_mode.h). Display only.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "customize/cstm_records.h"
#include "customize/cstm_sub_slots.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_preview.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "model/emblem.h"
#include "ui2d/aet.h"

namespace {

using namespace cstm_sub_slots;
void highlight(AetSlot& s) { cstm_sub_slots::highlight(s, "on_sta"); }
void unhighlight(AetSlot& s) { cstm_sub_slots::unhighlight(s, "on_sta"); }

constexpr uint32_t kPaintLayout = 0x90005, kDecideLayout = 0x90003;

#define LOOP(comp) {kPaintLayout, comp, {}, AET_ROW_LOOP}
#define FROM(comp, st) {kPaintLayout, comp, {st, nullptr, nullptr, nullptr, nullptr, nullptr}, AET_ROW_LOOP}
#define BUTTON(comp) {kDecideLayout, comp, {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP}
#define ARROWS(sfx)                                                                                       \
    FROM("btn_yaji_L" sfx, "on"), FROM("btn_yaji_R" sfx, "on"), FROM("btn_yaji_L2" sfx, "on"),            \
        FROM("btn_yaji_R2" sfx, "on"), LOOP("btn_yaji_L_black" sfx), LOOP("btn_yaji_R_black" sfx),         \
        LOOP("btn_yaji_L2_black" sfx), LOOP("btn_yaji_R2_black" sfx)
const AetSetupRow kRows[CustomizeSubModePaint::kSlots] = {
    LOOP("btn_color_base"),
    {kPaintLayout, "em_base_ef", {}, AET_ROW_LOOP | AET_ROW_PAUSE},
    FROM("em_title_base", "color"),
    FROM("btn_bui_head", "on_sta"), FROM("btn_bui_body", "on_sta"), FROM("btn_bui_arm", "on_sta"),
    FROM("btn_bui_leg", "on_sta"), FROM("btn_all", "on_sta"),
    FROM("btn_bui_base", "on_sta"), FROM("btn_bui_main", "on_sta"), FROM("btn_bui_set", "on_sta"),
    LOOP("btn_yaji_color_base"), ARROWS(""),
    LOOP("btn_yaji_emblem_base"),
    FROM("btn_yaji_L_emblem", "on"), FROM("btn_yaji_R_emblem", "on"), FROM("btn_yaji_L2_emblem", "on"),
    FROM("btn_yaji_R2_emblem", "on"), LOOP("btn_yaji_L_black_emblem"), LOOP("btn_yaji_R_black_emblem"),
    LOOP("btn_yaji_L2_black_emblem"), LOOP("btn_yaji_R2_black_emblem"),
    LOOP("btn_yaji_color_base"), ARROWS(""),
    LOOP("btn_emblem_base"), LOOP("em_txt_set"),
    {kPaintLayout, "btn_color_sel", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {kPaintLayout, "btn_emblem_color_sel", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    BUTTON("btn_kakutei"), BUTTON("btn_cancel"), BUTTON("btn_black_R"),
    LOOP("txt_right_base"),
};
#undef LOOP
#undef FROM
#undef BUTTON
#undef ARROWS



// Packs the page total into the high half and the current page, counted from 1, into the low half.
// With 73 entries, 36 per page and top 36, that is 72 / 36 + 1 = 3 pages and 36 / 36 + 1 = page 2,
// so 0x30002. An empty list still reads as page 1 of 1, and a negative top counts as 0.
void page_text(AetSlot& s, int count, int top, int n) {
    const int pages = count > 0 ? (count - 1) / n + 1 : 1;
    const int page = std::max(top, 0) / n + 1;
    aet_node_set_callback("page_DM", &s.obj, cstm_node_page, uint32_t(pages) << 16 | uint32_t(page & 0xFFFF));
}

// Turns an item id into a callback argument. The range test comes first, so 0 and ids past 18526
// give a null row without a table lookup.
uintptr_t item_row(uint32_t id) { return reinterpret_cast<uintptr_t>(id >= 1 && id <= 18526 ? cstm_get_item(id) : nullptr); }

}  // namespace

void CustomizeSubModePaint::begin(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    emblem_preview = EmblemItems{};
    for (auto& p : position_pairs) p = EmblemItems{};
    for (auto& row : button_pairs) row = EmblemItems{};
    aet_obj_setup_table(kRows, slots, kSlots, 19.0f);
    set_depth(slots[1], 20.0f);
    aet_obj_set_visible(&slots[1].obj, false);
    // The emblem panels and both cursors stay hidden until the first update has worked out the tab
    // and the selection.
    for (int i = 38; i <= 41; ++i) aet_obj_set_visible(&slots[i].obj, false);
    for (int i = 42; i <= 45; ++i) set_depth(slots[i], 20.0f);
    // The part already selected starts on its lit frames, with step 1 recorded, instead of playing
    // the highlight animation on entry. The range test also keeps -1, no part, from indexing the
    // slots.
    if (sh.paint.paint_part >= 0 && sh.paint.paint_part <= 4) {
        AetSlot& b = slots[3 + sh.paint.paint_part];
        aet_obj_set_segment_loop(&b.obj, "on_end", nullptr, "on_end", nullptr);
        set_step(b, 1);
    }
    for (int k = 0; k < 36; ++k) {
        PaintButton& b = colour_buttons[k];
        char name[16];
        // Six rows of six, named by letter and digit: k = 13 gives 'A' + 2 and 1 + 1, so
        // "t_color_C2".
        std::snprintf(name, sizeof name, "t_color_%c%d", 'A' + k / 6, k % 6 + 1);
        // Cleared first, so the position is defined even if the lookup writes nothing.
        b.x = b.y = 0;
        cstm_region_centre(kPaintLayout, name, &b.x, &b.y);
        aet_obj_setup_segment_loop(kPaintLayout, 0, &b.slot[0].obj, "btn_color", "on_sta", nullptr, nullptr, nullptr, 19.0f);
        aet_obj_setup_segment_loop(kPaintLayout, 0, &b.slot[1].obj, "btn_emblem_none", "on_sta", nullptr, nullptr, nullptr, 19.0f);
        aet_obj_setup_comp(kPaintLayout, 0, &b.slot[2].obj, "info_new_color", 19.0f);
        // Button, none mark and new mark share one centre. Update keeps using the stored x and y
        // for the cursor and for rebuilding the button on a tab switch.
        for (AetSlot& s : b.slot) {
            set_loop(s.obj, true);
            place(&s.obj, b.x, b.y);
        }
        b.owned = false;
    }
    for (int k = 0; k < 18; ++k) {
        PaintButton& b = emblem_colour_buttons[k];
        char name[20];
        std::snprintf(name, sizeof name, "t_em_color_A%d", k + 1);
        b.x = b.y = 0;
        cstm_region_centre(kPaintLayout, name, &b.x, &b.y);
        // Only the first of the three slots is filled for these buttons, and update and draw touch
        // no other.
        aet_obj_setup_segment_loop(kPaintLayout, 0, &b.slot[0].obj, "btn_emblem_color", "on_sta", nullptr, nullptr, nullptr, 19.0f);
        set_loop(b.slot[0].obj, true);
        place(&b.slot[0].obj, b.x, b.y);
        b.owned = false;
    }
    sub.balloon_index = 10;
    // Forces the next update to bind all names, icons and page texts, whatever events arrive.
    first = true;
}

// Works from the shared block's event words: some bits trigger an animation or a rebinding for the
// frame they are set, while others are read every frame as plain states. The selected entry and
// emblem colour record are worked out on the way and reused by the button loops at the end, so
// those must stay after them.
void CustomizeSubModePaint::update(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const CstmPaintShared& p = sh.paint;
    const uint32_t* ev = sh.events;
    // List refresh follows the decide bit and the two selection bits, page refresh follows a
    // change of part or position and the four page arrows. Most bindings below run on either one,
    // so a frame without events leaves the node callbacks alone.
    bool list_refresh = (ev[0] & 0x1u) || (ev[2] & (0x80000u | 0x100000u));
    bool page_refresh = (ev[1] & 0x400000u) || (ev[2] & (0x40000u | 0x40000000u | 0x80000000u)) || (ev[3] & 0x3u);
    const bool colour_refresh = ev[3] & 0xF0u;
    const bool emblem_tab = p.paint_tab == 1;
    const int sel = p.paint_list_sel;
    const bool sel_valid = p.paint_list && sel >= 0 && sel < p.paint_list_count;
    // On the emblem tab an entry below 0x10000 is an item id, and a larger one is a saved emblem
    // set with its index in the low 16 bits: 0x10003 means set 3. Without a valid selection it is
    // 0.
    const uint32_t sel_entry = sel_valid ? p.paint_list[sel] : 0;

    // 0: fee notice, names of the cursor entry, the emblem preview.
    AetSlot& base = slots[0];
    if (first) {
        // Bound once, with the fee in the high half of the argument: a fee of 300 is passed as
        // 0x012C0000.
        aet_node_set_callback("txt_DM", &base.obj, cstm_node_gp_notice, uint32_t(cstm_paint_fee()) << 16);
        list_refresh = page_refresh = true;
    }
    if (list_refresh || page_refresh) {
        if (!emblem_tab) {
            aet_node_set_callback("color_name_DM", &base.obj, cstm_node_colour_name, item_row(sel_entry));
            aet_node_set_callback("rare_DM", &base.obj, cstm_node_rarity, item_row(sel_entry));
        } else if (!sel_valid) {
            aet_node_set_callback("color_name_DM", &base.obj, cstm_node_blank, 0);
            aet_node_set_callback("rare_DM", &base.obj, cstm_node_blank, 0);
        } else if (sel_entry < 0x10000u) {
            aet_node_set_callback("rare_DM", &base.obj, cstm_node_rarity, item_row(sel_entry));
            aet_node_set_callback("color_name_DM", &base.obj, cstm_node_emblem_name, item_row(sel_entry));
        } else {
            // The callbacks receive the address of the pair, so it has to be a member that
            // outlives this call. A local would be gone by the time the node is drawn.
            cstm_emblem_pair(sh.saved, int(sel_entry & 0xFFFF), &cursor_pair);
            aet_node_set_callback("color_name_DM", &base.obj, cstm_node_emblem_pair_name, reinterpret_cast<uintptr_t>(&cursor_pair));
            aet_node_set_callback("rare_DM", &base.obj, cstm_node_emblem_pair_rarity, reinterpret_cast<uintptr_t>(&cursor_pair));
        }
        cstm_emblem_pair(sh.saved, 0, &emblem_preview);
        aet_node_set_callback("emblem_pre_DM", &base.obj, cstm_node_emblem, reinterpret_cast<uintptr_t>(&emblem_preview));
    }
    // 1, 2: the tab switch.
    if (ev[2] & 0x20000u) {
        // The flash has been paused and hidden since begin. It is rewound, resumed and shown with
        // looping off, so each switch plays it once.
        AetSlot& fx = slots[1];
        aet_obj_restart(&fx.obj);
        aet_obj_resume(&fx.obj);
        set_loop(fx.obj, false);
        aet_obj_set_visible(&fx.obj, true);
        aet_obj_setup_segment(kPaintLayout, 0, &slots[2].obj, "em_title_base", emblem_tab ? "emblem" : "color",
                              emblem_tab ? "emblem" : "color", 19.0f);
    }
    // 3..7 part buttons, 8..10 emblem positions.
    if (ev[1] & 0x400000u) {
        // An index of -1 matches no button, so the whole group goes dark.
        for (int i = 0; i < 5; ++i)
            if (i == p.paint_part) highlight(slots[3 + i]);
            else unhighlight(slots[3 + i]);
        for (int i = 0; i < 3; ++i) unhighlight(slots[8 + i]);
    }
    if (ev[2] & 0x40000u) {
        for (int i = 0; i < 3; ++i)
            if (i == p.emblem_list) highlight(slots[8 + i]);
            else unhighlight(slots[8 + i]);
        // If a part event arrives in the same frame, the part buttons were already set above and
        // must not be cleared again here.
        if (!(ev[1] & 0x400000u))
            for (int i = 0; i < 5; ++i) unhighlight(slots[3 + i]);
    }
    if (list_refresh && p.paint_part != -1) {
        // Only the first four part buttons carry a swatch; "btn_all" in slot 7 has none. A saved
        // colour missing from the item list, or a null list, shows swatch 0.
        for (int u = 0; u < 4; ++u) {
            const uint16_t colour = cd_colour(sh.saved, u);
            bool listed = false;
            for (int i = 0; p.colour_items && i < p.colour_item_count && !listed; ++i)
                listed = (p.colour_items[i] & 0xFFFF) == colour;
            aet_node_set_callback("paint_DM", &slots[3 + u].obj, cstm_node_colour_swatch, listed ? colour : 0);
        }
    }
    if (list_refresh && p.emblem_list != -1) {
        for (int i = 0; i < 3; ++i) {
            // Each position shows its share of saved pair 0. With items 120 and 340, button 0
            // keeps (120, 0), button 1 keeps (0, 340) and button 2 keeps both.
            EmblemItems& pair = position_pairs[i];
            cstm_emblem_pair(sh.saved, 0, &pair);
            if (i == 0) pair.item_b = 0;
            if (i == 1) pair.item_a = 0;
            const bool none = pair.item_a == 0 && pair.item_b == 0;
            AetSlot& s = slots[8 + i];
            // Emblem and none mark are bound as opposites, so one node is blank whenever the other
            // draws.
            aet_node_set_callback("emblem_DM", &s.obj, none ? cstm_node_blank : cstm_node_emblem,
                                  reinterpret_cast<uintptr_t>(&pair));
            aet_node_set_callback("emblem_none_DM", &s.obj, none ? cstm_node_emblem_none : cstm_node_blank, 0);
        }
    }
    // 11..19 the colour page; 20..28 the emblem page; 29..37 the emblem colour page.
    if (list_refresh || page_refresh) page_text(slots[11], p.paint_list_count, p.paint_list_top, 36);
    // Event word and mask of each page arrow, in the slot order L, R, L2, R2. The same index a
    // therefore picks the lit arrow from 12 on the colour tab or from 21 on the emblem tab.
    static const uint32_t kArrowBits[4][2] = {{2, 0x40000000u}, {2, 0x80000000u}, {3, 0x1u}, {3, 0x2u}};
    for (int a = 0; a < 4; ++a) {
        if (!(ev[kArrowBits[a][0]] & kArrowBits[a][1])) continue;
        replay_arrow(slots[emblem_tab ? 21 + a : 12 + a]);
    }
    aet_obj_set_visible(&slots[11].obj, !emblem_tab);
    for (int i = 12; i <= 15; ++i) aet_obj_set_visible(&slots[i].obj, !emblem_tab);
    // Bit 2 dims both left arrows and bit 3 both right ones. Left and right alternate in the
    // table, hence 16 with 18 and 17 with 19. These bits are read every frame, so they must stay
    // set for as long as the arrow is dimmed.
    aet_obj_set_visible(&slots[16].obj, !emblem_tab && (ev[3] & 0x4u));
    aet_obj_set_visible(&slots[18].obj, !emblem_tab && (ev[3] & 0x4u));
    aet_obj_set_visible(&slots[17].obj, !emblem_tab && (ev[3] & 0x8u));
    aet_obj_set_visible(&slots[19].obj, !emblem_tab && (ev[3] & 0x8u));
    if (list_refresh || page_refresh) {
        page_text(slots[20], p.paint_list_count, p.paint_list_top, 24);
        aet_obj_set_visible(&slots[20].obj, emblem_tab);
    }
    for (int i = 21; i <= 24; ++i) aet_obj_set_visible(&slots[i].obj, emblem_tab);
    aet_obj_set_visible(&slots[25].obj, emblem_tab && (ev[3] & 0x4u));
    aet_obj_set_visible(&slots[27].obj, emblem_tab && (ev[3] & 0x4u));
    aet_obj_set_visible(&slots[26].obj, emblem_tab && (ev[3] & 0x8u));
    aet_obj_set_visible(&slots[28].obj, emblem_tab && (ev[3] & 0x8u));
    // Position 2, the set, has no colour choice of its own: the colour pager and its panel give
    // way to the "em_txt_set" panel in slot 39.
    const bool colours_shown = emblem_tab && p.emblem_list != 2;
    if (list_refresh || page_refresh || colour_refresh)
        page_text(slots[29], p.emblem_colour_count, p.emblem_colour_top, 18);
    aet_obj_set_visible(&slots[29].obj, colours_shown);
    static const uint32_t kColourArrows[4] = {0x10u, 0x20u, 0x40u, 0x80u};
    for (int a = 0; a < 4; ++a) {
        if (ev[3] & kColourArrows[a]) replay_arrow(slots[30 + a]);
        aet_obj_set_visible(&slots[30 + a].obj, colours_shown);
    }
    aet_obj_set_visible(&slots[34].obj, colours_shown && (ev[3] & 0x100u));
    aet_obj_set_visible(&slots[36].obj, colours_shown && (ev[3] & 0x100u));
    aet_obj_set_visible(&slots[35].obj, colours_shown && (ev[3] & 0x200u));
    aet_obj_set_visible(&slots[37].obj, colours_shown && (ev[3] & 0x200u));
    aet_obj_set_visible(&slots[38].obj, colours_shown);
    aet_obj_set_visible(&slots[39].obj, emblem_tab && p.emblem_list == 2);

    // 40: the colour cursor.
    AetSlot& cursor = slots[40];
    if ((ev[0] & 0x1u) || (ev[2] & 0x80000u)) replay_cursor(cursor);
    const int page = emblem_tab ? 24 : 36;
    // The cursor shows only while the selection lies on the visible page. With top 36 and a full
    // page of 36, selection 40 lands on button 4, while 72 hides it. The emblem tab reuses the
    // first 24 colour button positions. The test for sel >= 0 covers a negative selection.
    if (sel >= p.paint_list_top && sel < p.paint_list_top + std::min(p.paint_list_page, page) && sel >= 0) {
        const PaintButton& b = colour_buttons[std::clamp(sel - p.paint_list_top, 0, 35)];
        place(&cursor.obj, b.x, b.y);
        aet_obj_set_visible(&cursor.obj, true);
    } else {
        aet_obj_set_visible(&cursor.obj, false);
    }
    // 41: the emblem colour cursor, at the chosen colour of the cursor emblem.
    const CstmEmblemColourChoice* rec = nullptr;
    // The position is checked before it indexes the arrays, since -1 and 2 have no colour record.
    // The selection must also fall inside that position's own count, which is separate from the
    // list count.
    if (colours_shown && sel_valid && p.emblem_list >= 0 && p.emblem_list <= 1 && p.emblem_colour_sel[p.emblem_list] &&
        sel < p.emblem_colour_sel_counts[p.emblem_list])
        rec = &p.emblem_colour_sel[p.emblem_list][sel];
    // A record without colours counts as none, which hides the cursor here and every emblem colour
    // button below.
    if (rec && !(rec->colours && !rec->colours->empty())) rec = nullptr;
    AetSlot& ccursor = slots[41];
    if (ev[2] & 0x100000u) replay_cursor(ccursor);
    // Position of the chosen colour on the page: chosen 20 with top 18 gives button 2. Without a
    // record, -1 hides the cursor.
    const int at = rec ? rec->chosen - p.emblem_colour_top : -1;
    if (rec && at >= 0 && at < 18 && rec->chosen < p.emblem_colour_count) {
        place(&ccursor.obj, emblem_colour_buttons[at].x, emblem_colour_buttons[at].y);
        aet_obj_set_visible(&ccursor.obj, true);
    } else {
        aet_obj_set_visible(&ccursor.obj, false);
    }
    two_state_button(slots[42], ev[0] & 0x4u);
    two_state_button(slots[43], ev[0] & 0x8u);
    // The dimmed button covers OK in every frame in which bit 1 is clear.
    aet_obj_set_visible(&slots[44].obj, !(ev[0] & 0x2u));
    if (list_refresh || (ev[1] & 0x400000u) || (ev[2] & 0x40000u)) {
        uint32_t id = sel_entry;
        if (emblem_tab && sel_entry >= 0x10000u) {
            // A local is enough here because only an item id is taken from the pair, never its
            // address.
            EmblemItems pair;
            cstm_emblem_pair(sh.saved, int(sel_entry & 0xFFFF), &pair);
            // A set shows one credit: the first item's when it has a text, otherwise the second's.
            // If that id is 0 or has no text, the node is hidden.
            id = pair.item_a && cstm_item_credit_text(pair.item_a) ? pair.item_a : pair.item_b;
        }
        const char* credit = id ? cstm_item_credit_text(id) : nullptr;
        aet_node_set_callback("txt_right_DM", &slots[45].obj, credit ? aet_node_text_callback : cstm_node_hide,
                              reinterpret_cast<uintptr_t>(credit));
    }
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 0x2u)) aet_obj_update(s.obj);

    // The colour (or emblem) buttons of the page.
    for (int k = 0; k < 36; ++k) {
        PaintButton& b = colour_buttons[k];
        const int i = p.paint_list_top + k;
        // The tabs use different compositions for the same 36 buttons, so a switch sets the button
        // up again, then restores its loop and position.
        if (ev[2] & 0x20000u) {
            aet_obj_setup_segment_loop(kPaintLayout, 0, &b.slot[0].obj, emblem_tab ? "btn_emblem" : "btn_color", "on_sta",
                                       nullptr, nullptr, nullptr, 19.0f);
            set_loop(b.slot[0].obj, true);
            place(&b.slot[0].obj, b.x, b.y);
        }
        // Past the end of the list, or past the 24 buttons of an emblem page, the button is hidden
        // and its objects are not updated. Clearing owned matters because draw tests that flag,
        // not visibility, for the ownership mark.
        if (!p.paint_list || i < 0 || i >= p.paint_list_count || (emblem_tab && k > 23)) {
            for (AetSlot& s : b.slot) aet_obj_set_visible(&s.obj, false);
            b.owned = false;
            continue;
        }
        const uint32_t entry = p.paint_list[i];
        aet_obj_set_visible(&b.slot[0].obj, true);
        if (list_refresh || page_refresh) {
            if (!emblem_tab) {
                aet_node_set_callback("color_icon_DM", &b.slot[0].obj, cstm_node_colour_swatch, entry & 0xFFFF);
            } else {
                // Each button has its own pair because the bound callback keeps its address. It is
                // emptied first so that a single emblem leaves the other half 0.
                EmblemItems& pair = button_pairs[k];
                pair = EmblemItems{};
                const int pos = p.emblem_list;
                if (entry >= 0x10000u) {
                    cstm_emblem_pair(sh.saved, int(entry & 0xFFFF), &pair);
                } else {
                    const CustomItem* it = cstm_get_item(entry);
                    const EmblemDef* d = it && it->kind_value < uint32_t(EMBLEM_DEFS) ? emblem_def_get(int(it->kind_value)) : nullptr;
                    // Chooses the half that a single emblem fills. Position 1 uses the second;
                    // position 2 uses it only if the definition has both flags 0x4 and 0x2, so
                    // flags 0x6 go to item_b and 0x4 alone to item_a. An unknown item has no
                    // definition and falls to the first half in position 2.
                    const bool second = pos == 1 || (pos == 2 && d && (d->flags & 0x4) && (d->flags & 0x2));
                    if (second) pair.item_b = uint16_t(entry);
                    else pair.item_a = uint16_t(entry);
                }
                aet_node_set_callback("emblem_icon_DM", &b.slot[0].obj, cstm_node_emblem, reinterpret_cast<uintptr_t>(&pair));
            }
        }
        aet_obj_set_visible(&b.slot[1].obj, entry == 0);
        // A saved set is not an item id, so it has no new or owned state to look up.
        if (emblem_tab && entry >= 0x10000u) {
            aet_obj_set_visible(&b.slot[2].obj, false);
            b.owned = false;
        } else {
            aet_obj_set_visible(&b.slot[2].obj, sh.item_work && cstm_item_work_is_recent(sh.item_work, entry));
            b.owned = sh.item_work && cstm_item_work_is_owned(sh.item_work, entry);
        }
        // Tied to the event bits because restarting in every frame would hold the animation at its
        // start. Button and none mark restart together to stay in step.
        if (i == sel && ((ev[0] & 0x1u) || (ev[2] & 0x80000u)))
            for (int j = 0; j < 2; ++j) {
                aet_obj_set_segment_loop(&b.slot[j].obj, "on_sta", "on_end", nullptr, "on_sta");
                set_loop(b.slot[j].obj, true);
            }
        for (AetSlot& s : b.slot)
            if (s.obj) aet_obj_update(s.obj);
    }
    // The emblem colour buttons.
    for (int k = 0; k < 18; ++k) {
        PaintButton& b = emblem_colour_buttons[k];
        // Without a record the test stops before chosen is read. Otherwise buttons past the colour
        // count are hidden: 20 colours with top 18 leave two visible.
        const bool shown = rec && k + p.emblem_colour_top < p.emblem_colour_count;
        aet_obj_set_visible(&b.slot[0].obj, shown);
        if (shown && (ev[2] & 0x100000u) && k + p.emblem_colour_top == rec->chosen) {
            aet_obj_set_segment_loop(&b.slot[0].obj, "on_sta", "on_end", "on_sta", nullptr);
            set_loop(b.slot[0].obj, true);
        }
        if (b.slot[0].obj) aet_obj_update(b.slot[0].obj);
    }
    first = false;
}

// The nodes hold addresses of the pairs in this object, so the compositions must be freed while it
// still exists.
void CustomizeSubModePaint::end(CustomizeSubImpl&) {
    aet_obj_free_array(slots, kSlots);
    for (PaintButton& b : colour_buttons) aet_obj_free_array(b.slot, 3);
    for (PaintButton& b : emblem_colour_buttons) aet_obj_free_array(b.slot, 3);
}

void CustomizeSubModePaint::draw(CustomizeSubImpl&) {
    auto draw = [](AetSlot& s) {
        if (s.obj && !s.obj->failed && (s.flags & AET_SLOT_DRAW)) aet_obj_draw(s.obj);
    };
    // Both cursors are left out here and drawn after all the buttons.
    for (int i = 0; i < kSlots; ++i)
        if (i != 40 && i != 41) draw(slots[i]);
    for (PaintButton& b : colour_buttons) {
        // These slots were set up one by one, not from the table, so their draw flag is not
        // consulted.
        for (AetObj* o : {b.slot[0].obj, b.slot[1].obj, b.slot[2].obj})
            if (o && !o->failed) aet_obj_draw(o);
        // The mark is a sprite drawn directly at the button's centre, right after its button, and
        // has no object that could be hidden.
        if (b.owned) {
            const float at[2] = {b.x, b.y};
            cstm_draw_mark_sprite(at);
        }
    }
    for (PaintButton& b : emblem_colour_buttons)
        if (b.slot[0].obj && !b.slot[0].obj->failed) aet_obj_draw(b.slot[0].obj);
    draw(slots[40]);
    draw(slots[41]);
}
