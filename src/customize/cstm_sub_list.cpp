// The sub-monitor's item selection list (see cstm_sub_list.h).
#include "customize/cstm_sub_list.h"

#include <algorithm>
#include <cstdio>

#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_list_util.h"
#include "customize/cstm_sub_window.h"
#include "customize/cstm_task.h"
#include "card/pdata.h"
#include "customize/custom_data.h"

using namespace cstm_list_util;

namespace {

// The list kind picks one of three frames of animated slots: P for parts and arms, in the shop or
// not, C for chips and R for kReqArms. cstm_list_begin copies the shared view into the list's
// kind, then update and draw dispatch on that copy. Each frame's begin function fills the numbered
// slots and rows, and its update function reads event bits from the shared block to restart, show
// or hide them. The two use the same slot indices, so an index changed in one must change in the
// other.
enum { kParts, kArms, kChip, kReqArms, kShopParts, kShopArms, kDevChip };

// Frame P covers four kinds and frame C two; kReqArms is in neither predicate, so callers test it
// by itself for frame R.
bool frame_p(int kind) { return kind == kParts || kind == kArms || kind == kShopParts || kind == kShopArms; }
bool frame_c(int kind) { return kind == kChip || kind == kDevChip; }
bool arms_kind(int kind) { return kind == kArms || kind == kShopArms; }

// A slot shown again from its start when its trigger is set, hidden once it finished.
void flash(AetSlot& s, bool trigger) {
    // Frames set up different subsets of the slots, so a slot without an object is passed over.
    if (!s.obj) return;
    if (trigger) {
        aet_obj_restart(&s.obj);
        aet_obj_resume(&s.obj);
        set_loop(s.obj, false);
        show(s, true);
    }
}
// Adds hiding to flash: once the animation has finished, the slot disappears. The finished test is
// skipped on a trigger frame, so a restart always wins over hiding.
void flash_once(AetSlot& s, bool trigger) {
    flash(s, trigger);
    if (!trigger && s.obj && aet_obj_is_finished(&s.obj)) show(s, false);
}

// The press machine of the list's buttons: idle to "on_st" (looping), the press from "on_st"
// to `press_end` once; while it runs the busy flag reads 0. idle: -1 runs always, 0 paused,
// 1 running (the equip buttons pause their idle animation while they cannot be pressed).
void press(AetSlot& s, bool trigger, uint8_t* busy, const char* press_end = "on_end", int idle = -1) {
    if (!s.obj) return;
    // State 0 sets up the idle loop, 1 waits for a trigger, 2 plays the press. A press that ends
    // returns to 0, and the idle loop is set up again on the next call.
    switch (state(s)) {
    case 0:
        aet_obj_set_segment(&s.obj, nullptr, "on_st");
        set_loop(s.obj, true);
        set_state(s, 1);
        // Falling through lets a trigger that arrives on the set-up frame still start the press
        // instead of being lost.
        [[fallthrough]];
    case 1:
        if (idle == 0)
            aet_obj_pause(&s.obj);
        else if (idle == 1)
            aet_obj_resume(&s.obj);
        if (trigger) {
            aet_obj_set_segment(&s.obj, "on_st", press_end);
            set_loop(s.obj, false);
            // With idle 0 the object was paused a few lines above, so without this resume the
            // press would never advance or finish.
            aet_obj_resume(&s.obj);
            set_state(s, 2);
        }
        break;
    default:
        // The flag is lowered here and never raised, so several buttons can share one;
        // cstm_list_update sets it to 1 before the frame runs. It still reads 1 on the trigger
        // frame itself, because the press is first seen running on the next call.
        if (aet_obj_is_finished(&s.obj))
            set_state(s, 0);
        else if (busy)
            *busy = 0;
        break;
    }
}

// Puts the cursor on the row that shows the pager's entry, or hides it when that entry is not on
// the page. With top 10 and cursor 12 it goes to row 2; a cursor of -1 with top 0 lies before the
// page and hides it.
void cursor_place(AetSlot& s, const ItemPager& p, const ListRow* rows, int n) {
    if (!s.obj) return;
    const int r = p.cursor - p.top;
    if (p.cursor < p.top || p.cursor >= p.top + n || r < 0 || r >= n) {
        show(s, false);
        return;
    }
    place(s, rows[r].centre_x, rows[r].centre_y);
    show(s, true);
}

// A list_active of 0 means the brands are listed, which have their own cursor shapes; any other
// value gives the item cursor.
const char* cursor_comp_p(int kind, int list_active) {
    const bool arms = arms_kind(kind);
    if (list_active == 0) return arms ? "btn_brand_wep_sel" : "btn_brand_sel";
    return arms ? "btn_wep_sel" : "btn_parts_sel";
}

// Must run before row_slot, which places every slot at the centre found here. Row r takes the
// region numbered r + first_number, so "t_win_%02d" with 1 gives row 0 the region "t_win_01".
void setup_rows(ListRow* rows, int n, const char* region_fmt, int first_number) {
    for (int r = 0; r < n; ++r) {
        ListRow& row = rows[r];
        char name[32];
        std::snprintf(name, sizeof name, region_fmt, r + first_number);
        // Zeroed first so that the centre has a defined value even if the lookup writes nothing.
        row.centre_x = row.centre_y = 0;
        cstm_list_region_centre(name, &row.centre_x, &row.centre_y);
        row.highlight = 0;
        row.value = 0;
        row.state = 0;
    }
}
void row_slot(ListRow& row, AetSlot& s, const char* comp, const char* to = nullptr, bool loop = true,
              bool hidden = false) {
    // A null component leaves the slot as it was.
    if (!comp) return;
    setup(s, comp, nullptr, to, loop);
    place(s, row.centre_x, row.centre_y);
    if (hidden) show(s, false);
}

// ---- frame P ----------------------------------------------------------------------------

void begin_p(CustomizeSubWindowItemSelect& l, const CustomizeShared& sh) {
    AetSlot* s = l.slots;
    const int k = l.kind;
    const bool arms = arms_kind(k);
    setup(s[0], "btn_kirikae");
    // Parked paused and hidden; flash restarts and shows it when its event comes.
    aet_obj_pause(&s[0].obj);
    set_depth(s[0], 20.0f);
    show(s[0], false);
    setup(s[1], arms ? "win_base_act_wep_class" : "win_base_act_class", nullptr, nullptr, false);
    set_depth(s[1], 20.0f);
    aet_obj_pause(&s[1].obj);
    show(s[1], false);
    // The spare value holds the row whose class highlight was entered, with -1 for none.
    set_spare(s[1], -1);
    if (k == kArms) setup(s[10], "btn_soubi_E_type_C", nullptr, "on");
    if (k == kShopArms) setup(s[10], "btn_shop_type_C", nullptr, "on");
    if (k == kArms) setup(s[11], "btn_soubi_S_type_C", nullptr, "on");
    if (k == kShopParts || k == kShopArms) {
        setup(s[12], "btn_syousai", nullptr, "on");
        setup(s[13], "btn_syousai2", nullptr, "on");
    }
    setup(s[14], "btn_back");
    setup(s[15], "btn_equip");
    setup(s[16], "btn_buy");
    setup(s[22], "btn_close");
    setup(s[23], "btn_close2");
    setup(s[25], "btn_equip_black");
    setup(s[26], "btn_buy_black", "loop_st", "loop_end");
    setup(s[27], "btn_buy_black_txt01", "loop_st", "loop_end");
    setup(s[28], "win_shop_bought");
    // The toggle starts in the resting state that matches the event bit, 4 for "btn_page_seino" or
    // 1 for "btn_page_gaiyo". Starting from 0 would make page_machine play a change that nobody
    // asked for when the bit is clear.
    const bool seino = !bit(sh.events[1], 12);
    setup(s[36], seino ? "btn_page_seino" : "btn_page_gaiyo", nullptr, "on_st");
    set_state(s[36], seino ? 4 : 1);
    setup(s[37], arms ? "page_num_w" : "page_num");
    static const char* const kArrows[8] = {"btn_yaji_L", "btn_yaji_R", "btn_yaji_L2", "btn_yaji_R2",
                                           "btn_yaji_L_black", "btn_yaji_R_black", "btn_yaji_L2_black",
                                           "btn_yaji_R2_black"};
    // Slots 38 to 41 are the lit arrows and 42 to 45 their black versions in the same order, so
    // slot i and slot i + 4 belong together.
    for (int i = 0; i < 8; ++i) setup(s[38 + i], kArrows[i], nullptr, i < 4 ? "on" : nullptr);
    setup(s[46], cursor_comp_p(k, sh.list_active), "loop_st", "loop_end");
    show(s[46], false);
    set_spare(s[46], -1);
    if (k == kParts || k == kArms) setup(s[47], "btn_select_eff", nullptr, nullptr, false);
    if (k == kShopParts || k == kShopArms) setup(s[47], "btn_shop_eff", nullptr, nullptr, false);
    show(s[47], false);

    // The row centres have to be known before the loop below places the row slots.
    setup_rows(l.rows, CSTM_LIST_ROWS_P, "t_win_%02d", 1);
    const bool brand = sh.list_active == 0;
    for (ListRow& row : l.rows) {
        const char* button = brand ? (arms ? "btn_brand_wep" : "btn_brand") : (arms ? "btn_wep" : "btn_parts");
        row_slot(row, row.button, button, "on_st");
        row_slot(row, row.overlay, brand ? "btn_brand_black" : "btn_not_buy");
        // Outside mode 2 the cart slot is not set up at all.
        if (sh.mode_id == 2) row_slot(row, row.cart, brand ? "cart_icon_brand" : "cart_icon_item", "on_st");
        row_slot(row, row.new_mark, "info_new01");
        row_slot(row, row.state_mark, "info_equip");
    }
}

// Marker names for one row of the class highlight: start to mid plays on entering the row, mid to
// end on leaving it.
struct ClassMarkers {
    const char *start, *mid, *end;
};
// Each row starts at the marker where the one before it ends: row 2 enters from "02_end" to
// "03_st" and leaves from "03_st" to "03_end". The first row has no start marker and the last no
// end marker.
const ClassMarkers kClassMarkers[7] = {
    {nullptr, "01_st", "01_end"}, {"01_end", "02_st", "02_end"}, {"02_end", "03_st", "03_end"},
    {"03_end", "04_st", "04_end"}, {"04_end", "05_st", "05_end"}, {"05_end", "06_st", "06_end"},
    {"06_end", "07_st", nullptr},
};

// The callback receives page and page total packed in one number, so the text stays fixed until
// this is called again.
void page_text(AetSlot& s, const ItemPager& p, int n) {
    aet_node_set_callback("page_DM", &s.obj, cstm_node_page, cstm_list_page_value(p.count, p.top, n));
}
// The events after which the page text is rebuilt; the first update after begin rebuilds it as
// well.
bool page_trigger(const CustomizeShared& sh) {
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2];
    return bit(B, 15) || bit(C, 10) || bit(C, 12) || bit(A, 10);
}

// The page toggle (overview / performance) of frame P, slot 36.
void page_machine(AetSlot& s, bool b12) {
    if (!s.obj) return;
    // States 0 to 2 belong to "btn_page_gaiyo" and 3 to 5 to "btn_page_seino": set up, rest,
    // leave. The machine rests in 1 while the bit is set and in 4 while it is clear.
    switch (state(s)) {
    case 0:
        setup(s, "btn_page_gaiyo", nullptr, "on_st");
        set_state(s, 1);
        [[fallthrough]];
    case 1:
        if (!b12) {
            aet_obj_set_segment(&s.obj, "on_st", "on_end");
            set_loop(s.obj, false);
            set_state(s, 2);
        }
        break;
    case 2:
        // If the bit flips back while the leaving animation runs, the rest of it is cut. The next
        // call sets up the other face, falls through to state 4, sees the bit set and starts
        // leaving at once, so the toggle still ends on the face that matches the bit.
        if (b12 || aet_obj_is_finished(&s.obj)) set_state(s, 3);
        break;
    case 3:
        setup(s, "btn_page_seino", nullptr, "on_st");
        set_state(s, 4);
        [[fallthrough]];
    case 4:
        if (b12) {
            aet_obj_set_segment(&s.obj, "on_st", "on_end");
            set_loop(s.obj, false);
            set_state(s, 5);
        }
        break;
    default:
        if (!b12 || aet_obj_is_finished(&s.obj)) set_state(s, 0);
        break;
    }
}

// n_lit must not exceed the lit arrows the frame has set up: frames P and C pass 4, frame R passes
// 2 because it fills just slots 38 and 39.
void arrows(AetSlot* s, const CustomizeShared& sh, int n_lit) {
    const uint32_t C = sh.events[2], D = sh.events[3];
    const bool trig[4] = {bit(C, 30), bit(C, 31), bit(D, 0), bit(D, 1)};
    for (int i = 0; i < n_lit; ++i)
        if (trig[i]) aet_obj_set_segment(&s[38 + i].obj, nullptr, "on");
}

void update_p(CustomizeSubWindowItemSelect& l, CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2], D = sh.events[3];
    AetSlot* s = l.slots;
    const int k = l.kind;
    const ItemPager& p = sh.cursor_entry;
    flash(s[0], bit(C, 12));
    if (sh.list_active == 0) {  // the class highlight while the brands are listed
        if (bit(A, 0)) {
            // The clamp keeps the row inside the seven-entry marker table even when the cursor is
            // off the page.
            const int r = std::clamp(p.cursor - p.top, 0, 6);
            aet_obj_set_segment(&s[1].obj, kClassMarkers[r].start, kClassMarkers[r].mid);
            aet_obj_resume(&s[1].obj);
            show(s[1], true);
            set_spare(s[1], r);
        }
        if (bit(B, 15)) {
            // Uses the row stored on entering, not the cursor's present row, so the leaving
            // segment continues the one that was played. A stored -1 is clamped to row 0.
            const int r = std::clamp(spare(s[1]), 0, 6);
            aet_obj_set_segment(&s[1].obj, kClassMarkers[r].mid, kClassMarkers[r].end);
            aet_obj_resume(&s[1].obj);
            show(s[1], true);
            set_spare(s[1], -1);
        }
    }
    // Type variant buttons.
    if (k == kArms) {
        // Both indices are clamped to 0..3 before the lookup. Slot 10 speaks for the arms in that
        // edited position and slot 11 for the item under the cursor; an id of 0 skips the linked
        // arms test and hides the button.
        const uint32_t eq = cd_arms(sh.edited, std::clamp(sh.arms_class, 0, 3), std::clamp(sh.arms_slot, 0, 3));
        const bool e = eq && cstm_weapon_has_linked_arms(eq), c = sh.cursor_item && cstm_weapon_has_linked_arms(sh.cursor_item);
        show(s[10], e);
        if (e && bit(B, 8)) aet_obj_set_segment_loop(&s[10].obj, "on", nullptr, nullptr, "on");
        show(s[11], c);
        if (c && bit(B, 9)) aet_obj_set_segment_loop(&s[11].obj, "on", nullptr, nullptr, "on");
    } else if (k == kShopArms) {
        // In the shop, slot 10 follows the cursor item and its event is bit 9, whereas for kArms
        // slot 10 follows the equipped arms and bit 8.
        const bool c = sh.cursor_item && cstm_weapon_has_linked_arms(sh.cursor_item);
        show(s[10], c);
        if (c && bit(B, 9)) aet_obj_set_segment_loop(&s[10].obj, "on", nullptr, nullptr, "on");
    }
    if (k == kShopParts || k == kShopArms) {
        // A medal index of -1 hides both detail buttons. Otherwise exactly one shows: slot 12 if
        // the item has a union condition, slot 13 if not.
        const bool any = bit(A, 4) && cstm_item_medal_index(sh.cursor_item) != -1;
        const bool uni = any && cstm_item_has_union_condition(sh.cursor_item);
        show(s[12], any && uni);
        show(s[13], any && !uni);
        if (any && bit(B, 13)) aet_obj_set_segment_loop(&s[uni ? 12 : 13].obj, "on", nullptr, nullptr, "on");
    }
    uint8_t* busy1 = &sub.list_flags[1];
    uint8_t* busy2 = &sub.list_flags[2];
    press(s[14], bit(B, 14), busy2);
    show(s[14], sh.list_active == 1);
    const bool robot = bit(uint32_t(sh.view_flags), 0), shop = bit(uint32_t(sh.view_flags), 1);
    // The idle animation runs while bit 6 is set and is paused otherwise; slot 25, the black
    // version, is shown in the paused case.
    press(s[15], bit(A, 7), busy1, nullptr, bit(A, 6) ? 1 : 0);
    show(s[15], robot);
    // The state is compared before and after the press call to catch the frame on which the press
    // starts or ends. The depth goes to 20 for the length of the press and back to 19 afterwards,
    // so it is written on the change and not every frame.
    const int before = state(s[16]);
    press(s[16], bit(A, 9), nullptr, "on_end", bit(A, 5) ? 0 : 1);
    if (before != 2 && state(s[16]) == 2) set_depth(s[16], 20.0f);
    if (before == 2 && state(s[16]) == 0) set_depth(s[16], 19.0f);
    show(s[16], shop && bit(A, 4));
    press(s[22], bit(B, 18), busy1);
    press(s[23], bit(B, 19), busy1);
    show(s[23], sh.list_active == 0);
    show(s[25], robot && !bit(A, 6));
    // The black buy button needs both bits 5 and 8 clear; once bit 5 is set, the "win_shop_bought"
    // slot takes its place.
    show(s[26], shop && bit(A, 4) && !bit(A, 5) && !bit(A, 8));
    const int level = cstm_imports().link_level();
    show(s[27], shop && level == 0 && bit(A, 4) && !bit(A, 5));
    show(s[28], shop && bit(A, 5));
    page_machine(s[36], bit(B, 12));
    if (l.first || page_trigger(sh)) page_text(s[37], p, CSTM_LIST_ROWS_P);
    arrows(s, sh, 4);
    // One bit serves both left arrows and the other both right arrows, so a black pair always
    // appears together.
    show(s[42], bit(D, 2));
    show(s[44], bit(D, 2));
    show(s[43], bit(D, 3));
    show(s[45], bit(D, 3));
    // The cursor shape differs between brands and items, so it is set up again on this event. The
    // same bit is in the placement test below, which gives the new object its position.
    if (bit(B, 15)) setup(s[46], cursor_comp_p(k, sh.list_active), "loop_st", "loop_end");
    if (bit(A, 0)) aet_obj_set_segment_loop(&s[46].obj, nullptr, "loop_st", "loop_st", "loop_end");
    // Frame P moves the cursor just on these events, while frames C and R place it on every
    // update.
    if (bit(B, 15) || bit(B, 17) || bit(C, 12) || bit(A, 0)) cursor_place(s[46], p, l.rows, CSTM_LIST_ROWS_P);
    flash_once(s[47], bit(A, 0) && bit(B, 16));
    update_all(s, CSTM_LIST_SLOTS);
    // Rows get the second busy flag, the one the back button also lowers.
    list_rows_parts(sh, l.rows, CSTM_LIST_ROWS_P, busy2);
}

// ---- frame C ----------------------------------------------------------------------------

bool developing(const CustomizeShared& sh) {
    return sh.stats && (sh.stats->b[CSTM_STATS_CHIPDEV + 10] | sh.stats->b[CSTM_STATS_CHIPDEV + 11]) != 0;
}
const uint8_t* chipdev(const CustomizeShared& sh) { return sh.stats ? sh.stats->b + CSTM_STATS_CHIPDEV : nullptr; }

// The chip list's equip button outside development: "btn_hazusu" (states 0..2) and
// "btn_soutyaku" (3..5).
void equip_face(AetSlot& s, const CustomizeShared& sh) {
    const uint32_t A = sh.events[0];
    // With both bits clear the face is "btn_soutyaku", as it is when bit 11 is set.
    const bool soutyaku = bit(A, 11) || !bit(A, 13);
    const int want = soutyaku ? 4 : 1;
    // Returning early keeps an idle loop from restarting. Any other state is replaced, so a press
    // still running is cut off when the cursor moves to another chip.
    if (state(s) == want) return;
    setup(s, soutyaku ? "btn_soutyaku" : "btn_hazusu", nullptr, "on_st");
    set_state(s, want);
}
void equip_machine(AetSlot& s, const CustomizeShared& sh) {
    const uint32_t A = sh.events[0];
    // Each press leads to the opposite face: from 4 a press goes to 5, then 0 and 1, so
    // "btn_soutyaku" gives way to "btn_hazusu", and the other way round from 1.
    switch (state(s)) {
    case 0: setup(s, "btn_hazusu", nullptr, "on_st"); set_state(s, 1); break;
    case 1:
        if (bit(A, 14)) {
            aet_obj_set_segment(&s.obj, "on_st", nullptr);
            set_loop(s.obj, false);
            set_state(s, 2);
        }
        break;
    case 2:
        // The opposite press arriving before this one has finished jumps straight into the other
        // face's press, so no input waits for the animation.
        if (bit(A, 12)) {
            setup(s, "btn_soutyaku", "on_st", nullptr, false);
            set_state(s, 5);
        } else if (aet_obj_is_finished(&s.obj)) {
            set_state(s, 3);
        }
        break;
    case 3: setup(s, "btn_soutyaku", nullptr, "on_st"); set_state(s, 4); break;
    case 4:
        if (bit(A, 12)) {
            aet_obj_set_segment(&s.obj, "on_st", nullptr);
            set_loop(s.obj, false);
            set_state(s, 5);
        }
        break;
    default:
        if (bit(A, 14)) {
            setup(s, "btn_hazusu", "on_st", nullptr, false);
            set_state(s, 2);
        } else if (aet_obj_is_finished(&s.obj)) {
            set_state(s, 0);
        }
        break;
    }
}

// The development button: four faces of three states each, chosen every frame.
void develop_machine(AetSlot& s, const CustomizeShared& sh) {
    const uint32_t A = sh.events[0];
    struct Face {
        const char* comp;
        int first, press_bit;
    };
    static const Face kFaces[4] = {{"btn_kaihatu_stop", 0, 19}, {"btn_kaihatu", 3, 16},
                                   {"btn_yoyaku_stop", 6, 25}, {"btn_yoyaku", 9, 22}};
    // The tests are in order of priority: bit 18 beats the rest, and the "btn_yoyaku" face is what
    // remains when none applies.
    int f = 3;
    if (bit(A, 18))
        f = 0;
    else if (bit(A, 15) || (bit(A, 5) && cstm_chipdev_idle(chipdev(sh))))
        f = 1;
    else if (bit(A, 24))
        f = 2;
    const int st = state(s);
    // Each face owns three states from its first. With face 2 chosen, states 6 to 8 are kept,
    // while state 4 is replaced by 7, the resting state of that face. The press bit is not looked
    // at on such a frame.
    if (st < kFaces[f].first || st > kFaces[f].first + 2) {
        setup(s, kFaces[f].comp, nullptr, "on_st");
        set_state(s, kFaces[f].first + 1);
        return;
    }
    const Face& face = kFaces[st / 3];
    switch (st % 3) {
    case 0: setup(s, face.comp, nullptr, "on_st"); set_state(s, st + 1); break;
    case 1:
        if (bit(A, face.press_bit)) {
            aet_obj_set_segment(&s.obj, "on_st", "on_end");
            set_loop(s.obj, false);
            set_state(s, st + 1);
        }
        break;
    default:
        // Moves on to the first state of the next face, 5 to 6 and 11 back to 0. If that face is
        // not the one chosen on the next frame, the range test above puts the right one in.
        if (aet_obj_is_finished(&s.obj)) set_state(s, (st + 1) % 12);
        break;
    }
}

// The favourite button: "btn_fab_kaijo" (0..2), "btn_fab_touroku" (3..5), "btn_fab_kaijo2" (6).
void favourite_face(AetSlot& s, const CustomizeShared& sh) {
    const uint32_t A = sh.events[0];
    // Group 3 has a single face that stays in state 6. On leaving the group, 6 matches neither 1
    // nor 4, so the normal face is set up again.
    if (sh.chip_group == 3) {
        if (state(s) != 6) setup(s, "btn_fab_kaijo2", nullptr, "on_st");
        set_state(s, 6);
        return;
    }
    const bool touroku = bit(A, 27) || !bit(A, 29);
    const int want = touroku ? 4 : 1;
    if (state(s) == want) return;
    setup(s, touroku ? "btn_fab_touroku" : "btn_fab_kaijo", nullptr, "on_st");
    set_state(s, want);
}
void favourite_machine(AetSlot& s, const CustomizeShared& sh) {
    const uint32_t A = sh.events[0];
    // Works like equip_machine for states 0 to 5.
    switch (state(s)) {
    case 0: setup(s, "btn_fab_kaijo", nullptr, "on_st"); set_state(s, 1); break;
    case 1:
        if (bit(A, 30)) {
            aet_obj_set_segment(&s.obj, "on_st", "on_end");
            set_loop(s.obj, false);
            set_state(s, 2);
        }
        break;
    case 2:
        if (bit(A, 28)) {
            setup(s, "btn_fab_touroku", "on_st", nullptr, false);
            set_state(s, 5);
        } else if (aet_obj_is_finished(&s.obj)) {
            set_state(s, 3);
        }
        break;
    case 3: setup(s, "btn_fab_touroku", nullptr, "on_st"); set_state(s, 4); break;
    case 4:
        if (bit(A, 28)) {
            aet_obj_set_segment(&s.obj, "on_st", "on_end");
            set_loop(s.obj, false);
            set_state(s, 5);
        }
        break;
    case 5:
        if (bit(A, 30)) {
            setup(s, "btn_fab_kaijo", "on_st", nullptr, false);
            set_state(s, 2);
        } else if (aet_obj_is_finished(&s.obj)) {
            set_state(s, 0);
        }
        break;
    default:
        // State 6 replays the press and goes back to its idle loop without changing face.
        if (bit(A, 30)) aet_obj_set_segment_loop(&s.obj, "on_st", nullptr, nullptr, "on_st");
        break;
    }
}

void begin_c(CustomizeSubWindowItemSelect& l, const CustomizeShared& sh) {
    AetSlot* s = l.slots;
    const bool dev = bit(uint32_t(sh.view_flags), 1);
    const uint32_t A = sh.events[0];
    setup(s[0], "btn_kirikae_chip");
    aet_obj_pause(&s[0].obj);
    set_depth(s[0], 20.0f);
    show(s[0], false);
    setup(s[2], "win_base_change_chip");
    aet_obj_pause(&s[2].obj);
    set_depth(s[2], 20.0f);
    show(s[2], false);
    static const char* const kTabs[4] = {"btn_tab_c_spe", "btn_tab_c_str", "btn_tab_c_act", "btn_tab_c_fab"};
    for (int t = 0; t < 4; ++t) setup(s[3 + t], kTabs[t], nullptr, "on_st");
    const int g = sh.chip_group;
    // Opens the current group's tab already selected, with state 1 as update_c expects. The
    // development list does not select the fourth tab.
    if (g >= 0 && g <= 3 && !(l.kind == kDevChip && g == 3)) {
        setup(s[3 + g], kTabs[g], "on_end", nullptr);
        set_state(s[3 + g], 1);
    }
    static const char* const kNew[3] = {"info_new_chip_spe", "info_new_chip_str", "info_new_chip_act"};
    for (int t = 0; t < 3; ++t) {
        setup(s[7 + t], kNew[t]);
        show(s[7 + t], false);
    }
    // In development this slot is left to develop_machine, which sets up its face from the event
    // bits on the first update that shows it.
    if (!dev) {
        const bool hazusu = bit(A, 13);
        setup(s[17], hazusu ? "btn_hazusu" : "btn_soutyaku", nullptr, "on_st");
        set_state(s[17], hazusu ? 1 : 4);
    }
    if (sh.chip_group == 3) {
        setup(s[18], "btn_fab_kaijo2", nullptr, "on_st");
        set_state(s[18], 6);
    } else if (bit(A, 29)) {
        setup(s[18], "btn_fab_kaijo", nullptr, "on_st");
        set_state(s[18], 1);
    } else {
        setup(s[18], "btn_fab_touroku", nullptr, "on_st");
        set_state(s[18], 4);
    }
    static const char* const kSub[3] = {"btn_sub_remove", "btn_sub_syokika", "btn_sub_reset"};
    for (int t = 0; t < 3; ++t) setup(s[19 + t], kSub[t], nullptr, "on_st");
    setup(s[22], "btn_close_chip");
    setup(s[24], "btn_kaihatu_ef");
    aet_obj_pause(&s[24].obj);
    show(s[24], false);
    setup(s[29], "btn_soutyaku_black");
    setup(s[30], "btn_kaijo_black");
    setup(s[31], "btn_kaihatu_black");
    static const char* const kSubBlack[3] = {"btn_sub_remove_black", "btn_sub_syokika_black", "btn_sub_reset_black"};
    for (int t = 0; t < 3; ++t) setup(s[32 + t], kSubBlack[t]);
    setup(s[35], "btn_yoyaku_no");
    setup(s[37], "page_num_c");
    static const char* const kArrows[8] = {"btn_yaji_L", "btn_yaji_R", "btn_yaji_L2", "btn_yaji_R2",
                                           "btn_yaji_L_black", "btn_yaji_R_black", "btn_yaji_L2_black",
                                           "btn_yaji_R2_black"};
    for (int i = 0; i < 8; ++i) setup(s[38 + i], kArrows[i], nullptr, i < 4 ? "on" : nullptr);
    setup(s[46], "btn_chip_sel", "loop_st", "loop_end");
    show(s[46], false);

    setup_rows(l.chip_rows, CSTM_LIST_ROWS_C, "t_win_chip_%02d", 1);
    for (ListRow& row : l.chip_rows) {
        row_slot(row, row.overlay, "btn_chip_black", nullptr, true, true);
        aet_node_set_callback("txt_chip_DM", &row.overlay.obj, cstm_node_blank, 0);
        row_slot(row, row.new_mark, "info_new01");
        row_slot(row, row.state_mark, "info_equip_chip");
        row_slot(row, row.extra, "info_fab_icon");
    }
}

void update_c(CustomizeSubWindowItemSelect& l, CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2], D = sh.events[3];
    AetSlot* s = l.slots;
    const ItemPager& p = sh.cursor_entry;
    const bool dev = bit(uint32_t(sh.view_flags), 1);
    // False for an empty list or no cursor, which hides the buttons that act on a chip.
    const bool valid = p.cursor != -1 && p.count > 0;
    flash(s[0], bit(C, 12));
    flash(s[2], bit(C, 10));
    if (bit(C, 10)) {
        for (int t = 0; t < 4; ++t) {
            AetSlot& tab = s[3 + t];
            if (t == sh.chip_group) {
                aet_obj_set_segment_loop(&tab.obj, "on_st", "on_end", "on_end", nullptr);
                set_state(tab, 1);
            } else if (state(tab) == 1) {
                // State 1 marks the selected tab, so just the tab that loses the selection is
                // returned to its idle segment.
                aet_obj_set_segment(&tab.obj, nullptr, "on_st");
                set_state(tab, 0);
            }
        }
    }
    for (int t = 0; t < 3; ++t) show(s[7 + t], sh.chip_badges && sh.chip_badges[t].has_new);
    // Equip (or develop) button.
    if (!valid || (dev && !bit(A, 4))) {
        show(s[17], false);
    } else {
        show(s[17], true);
        if (dev) {
            develop_machine(s[17], sh);
        } else {
            // The face is corrected before the machine runs, so a press bit on the same frame acts
            // on the face that belongs to the present chip.
            if (bit(A, 0) || bit(C, 10) || bit(C, 11) || bit(B, 1) || bit(B, 4) || bit(B, 7)) equip_face(s[17], sh);
            equip_machine(s[17], sh);
        }
    }
    if (!valid || dev) {
        show(s[18], false);
    } else {
        show(s[18], true);
        if (bit(A, 0) || bit(C, 10) || bit(C, 11) || bit(B, 1) || bit(B, 4) || bit(B, 7)) favourite_face(s[18], sh);
        favourite_machine(s[18], sh);
    }
    const bool sub_trig[3] = {bit(B, 0), bit(B, 3), bit(B, 6)};
    for (int t = 0; t < 3; ++t) {
        show(s[19 + t], !dev);
        if (!dev && sub_trig[t]) aet_obj_set_segment_loop(&s[19 + t].obj, "on_st", "on_end", nullptr, "on_st");
    }
    // The chip frame has one close button for both close events; frame P has a separate button for
    // each.
    press(s[22], bit(B, 18) || bit(B, 19), &sub.list_flags[1]);
    flash(s[24], bit(A, 17) || bit(A, 20) || bit(A, 23) || bit(A, 26));
    if (!valid || (dev && !bit(A, 4)))
        show(s[29], false);
    else if (dev)
        show(s[29], !(bit(A, 5) || bit(A, 15) || bit(A, 18) || bit(A, 21) || bit(A, 24)));
    else
        show(s[29], !(bit(A, 11) || bit(A, 13)));
    show(s[30], valid && !dev && !(bit(A, 27) || bit(A, 29)));
    show(s[31], dev && bit(A, 5));
    // These bits mean the action is available, so the black cover shows when the bit is clear.
    const bool sub_black[3] = {!bit(A, 31), !bit(B, 2), !bit(B, 5)};
    for (int t = 0; t < 3; ++t) show(s[32 + t], !dev && sub_black[t]);
    // Shown when the reserve slot cannot be used while a development is running. The developing
    // test comes first and is false without stats, so the reserve check is never reached with a
    // null pointer.
    show(s[35], dev && valid && bit(A, 4) && !bit(A, 5) && !bit(A, 17) && !bit(A, 18) && !bit(A, 23) && !bit(A, 24) &&
                    developing(sh) && !cstm_chipdev_can_reserve(chipdev(sh)));
    if (l.first || page_trigger(sh)) page_text(s[37], p, CSTM_LIST_ROWS_C);
    arrows(s, sh, 4);
    show(s[42], bit(D, 2));
    show(s[44], bit(D, 2));
    show(s[43], bit(D, 3));
    show(s[45], bit(D, 3));
    if (bit(A, 0)) aet_obj_set_segment_loop(&s[46].obj, nullptr, "loop_st", "loop_st", "loop_end");
    cursor_place(s[46], p, l.chip_rows, CSTM_LIST_ROWS_C);
    update_all(s, CSTM_LIST_SLOTS);
    list_rows_chips(sh, l.chip_rows, CSTM_LIST_ROWS_C);
}

// ---- frame R ----------------------------------------------------------------------------

void begin_r(CustomizeSubWindowItemSelect& l) {
    AetSlot* s = l.slots;
    setup(s[0], "btn_kirikae_ba");
    aet_obj_pause(&s[0].obj);
    set_depth(s[0], 20.0f);
    show(s[0], false);
    setup(s[15], "btn_sentaku");
    setup(s[22], "btn_close_rqwep");
    setup(s[25], "btn_sentaku_black");
    setup(s[37], "page_num_r");
    setup(s[38], "btn_yaji_rqwep_L", nullptr, "on");
    setup(s[39], "btn_yaji_rqwep_R", nullptr, "on");
    setup(s[42], "btn_yaji_L_rqwep_black");
    setup(s[43], "btn_yaji_R_rqwep_black");
    setup(s[46], "btn_rqwep_sel", "loop_st", "loop_end");
    show(s[46], false);
    setup(s[47], "btn_rqwep_select_eff", nullptr, nullptr, false);
    show(s[47], false);
    setup_rows(l.req_rows, CSTM_LIST_ROWS_R, "t_btn_E_rqwep%02d", 1);
    for (ListRow& row : l.req_rows) {
        row_slot(row, row.button, "btn_rqwep", "on_st");
        // The overlay and the alert start hidden.
        row_slot(row, row.overlay, "btn_rqwep_black", nullptr, true, true);
        row_slot(row, row.alert, "btn_rqwep_alert_use", nullptr, true, true);
        row_slot(row, row.new_mark, "info_new01");
        row_slot(row, row.state_mark, "info_select");
    }
}

void update_r(CustomizeSubWindowItemSelect& l, CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2], D = sh.events[3];
    AetSlot* s = l.slots;
    const ItemPager& p = sh.cursor_entry;
    flash(s[0], bit(C, 12));
    press(s[15], bit(A, 7), &sub.list_flags[1], nullptr, bit(A, 6) ? 1 : 0);
    press(s[22], bit(B, 18) || bit(B, 19), &sub.list_flags[1]);
    show(s[25], !bit(A, 6));
    if (l.first || page_trigger(sh)) page_text(s[37], p, CSTM_LIST_ROWS_R);
    // Two, because slots 40 and 41 have no object in this frame.
    arrows(s, sh, 2);
    show(s[42], bit(D, 2));
    show(s[43], bit(D, 3));
    if (bit(A, 0)) aet_obj_set_segment_loop(&s[46].obj, nullptr, "loop_st", "loop_st", "loop_end");
    cursor_place(s[46], p, l.req_rows, CSTM_LIST_ROWS_R);
    flash_once(s[47], bit(A, 0));
    // Runs after the triggers above, so every slot has its segment and visibility for this frame
    // before it is updated.
    update_all(s, CSTM_LIST_SLOTS);
    list_rows_reqarms(sh, l.req_rows, CSTM_LIST_ROWS_R);
}

void draw_rows(ListRow* rows, int n, bool cart, bool extra) {
    for (int r = 0; r < n; ++r) {
        ListRow& row = rows[r];
        // The array order is the draw order, with the icons and then the highlight sprite after
        // it. Null entries leave out the cart or extra slot for frames that do not use them.
        AetSlot* drawn[7] = {&row.button, &row.overlay, &row.alert, cart ? &row.cart : nullptr, &row.new_mark,
                             &row.state_mark, extra ? &row.extra : nullptr};
        for (AetSlot* s : drawn)
            if (s && (s->flags & AET_SLOT_DRAW)) aet_obj_draw(s->obj);
        for (AetSlot& i : row.icons)
            if (i.flags & AET_SLOT_DRAW) aet_obj_draw(i.obj);
        if (row.highlight) {
            const float at[3] = {row.centre_x, row.centre_y, 0};
            cstm_draw_mark_sprite(at);
        }
    }
}

void free_rows(CustomizeSubWindowItemSelect& l) {
    for (ListRow& r : l.rows) list_row_free(r);
    for (ListRow& r : l.chip_rows) list_row_free(r);
    for (ListRow& r : l.req_rows) list_row_free(r);
}

}  // namespace

// Gives a row's named slots and icons one index range: 0 to 6 are the named slots, 7 to 10 the
// icons, so 8 is icons[1]. Values outside are clamped to the first or last slot.
AetSlot& ListRow::slot(int i) {
    AetSlot* seven[7] = {&button, &overlay, &alert, &cart, &new_mark, &state_mark, &extra};
    return i < 7 ? *seven[std::max(i, 0)] : icons[std::min(i - 7, 3)];
}

void list_row_free(ListRow& r) {
    for (int i = 0; i < ListRow::kSlots; ++i) {
        aet_obj_release(&r.slot(i).obj);
        // Clearing the flags drops the draw bit, so draw_rows will not draw the released object.
        r.slot(i).flags = 0;
    }
}

// Returns 0 for an unknown kind, which cstm_list_page_value turns into a value of 0.
int cstm_list_page_rows(int kind) {
    if (frame_p(kind)) return CSTM_LIST_ROWS_P;
    if (frame_c(kind)) return CSTM_LIST_ROWS_C;
    return kind == kReqArms ? CSTM_LIST_ROWS_R : 0;
}

uint32_t cstm_list_page_value(int count, int top, int n) {
    if (n <= 0) return 0;
    // With 23 entries, top 10 and 5 rows, the page is 10 / 5 + 1 = 3 and the total 22 / 5 + 1 = 5,
    // packed as 0x00050003. An empty list with more than one row per page gives -1 / n = 0 and so
    // reads as page 1 of 1.
    const int page = top / n + 1, total = (count - 1) / n + 1;  // truncating, as the page text reads
    return (uint32_t(page) & 0xFFFFu) | (uint32_t(total) & 0xFFFFu) << 16;
}

// The list owns its slots, its rows and the detail window.
CustomizeSubWindowItemSelect::~CustomizeSubWindowItemSelect() {
    aet_obj_free_array(slots, CSTM_LIST_SLOTS);
    free_rows(*this);
    delete window;
}

void cstm_list_begin(CustomizeSubWindowItemSelect* l, CustomizeSubImpl* sub, ParamSheet* sheets) {
    if (!l || !sub) return;
    delete l->window;
    l->window = nullptr;
    l->kind = -1;
    l->open = 1;
    const CustomizeShared& sh = sub->shared;
    // The view is copied once, so a later change of the shared view does not switch frames until
    // the list is begun again.
    l->kind = sh.view;
    // Forces the page text to be written on the first update, when no page event may have come
    // yet.
    l->first = true;
    if (frame_p(l->kind))
        begin_p(*l, sh);
    else if (frame_c(l->kind))
        begin_c(*l, sh);
    else if (l->kind == kReqArms)
        begin_r(*l);
    if (l->kind >= 0 && l->kind <= 6) {
        l->window = cstm_detail_window_create(l->kind);
        // A kind may have no detail window; the later calls all test the pointer.
        if (l->window) l->window->begin(*sub, sheets);
    }
}

void cstm_list_update(CustomizeSubWindowItemSelect* l, CustomizeSubImpl* sub, ParamSheet* sheets) {
    if (!l || !sub) return;
    // Both flags start each update at 1, and a press or the rows may lower them during it. They
    // must be set before the frame runs, or that result would be overwritten.
    sub->list_flags[1] = 1;
    sub->list_flags[2] = 1;
    if (frame_p(l->kind))
        update_p(*l, *sub);
    else if (frame_c(l->kind))
        update_c(*l, *sub);
    else if (l->kind == kReqArms)
        update_r(*l, *sub);
    else
        update_all(l->slots, CSTM_LIST_SLOTS);
    if (l->window) l->window->update(*sub, sheets);
    // Cleared last, since the frame update above reads it.
    l->first = false;
}

void cstm_list_draw(CustomizeSubWindowItemSelect* l, CustomizeSubImpl* sub, ParamSheet* sheets) {
    if (!l || !sub) return;
    // Drawn in the order window, rows, slots, so the cursor and buttons come after the rows they
    // belong to.
    if (l->window) l->window->draw(*sub, sheets);
    if (frame_p(l->kind))
        draw_rows(l->rows, CSTM_LIST_ROWS_P, true, false);
    else if (frame_c(l->kind))
        draw_rows(l->chip_rows, CSTM_LIST_ROWS_C, false, true);
    else if (l->kind == kReqArms)
        draw_rows(l->req_rows, CSTM_LIST_ROWS_R, false, false);
    aet_obj_draw_array(l->slots, CSTM_LIST_SLOTS);
}

void cstm_list_end(CustomizeSubWindowItemSelect* l, CustomizeSubImpl* sub, ParamSheet* sheets) {
    if (!l) return;
    aet_obj_free_array(l->slots, CSTM_LIST_SLOTS);
    // Resetting the slots also clears their stored states, so the machines start afresh if the
    // list is begun again.
    for (AetSlot& s : l->slots) s = AetSlot{};
    free_rows(*l);
    if (l->window) {
        // The window's own end needs the sub-monitor, so it is skipped when sub is null; the
        // window is deleted either way.
        if (sub) l->window->end(*sub, sheets);
        delete l->window;
        l->window = nullptr;
    }
    l->open = 0;
}
