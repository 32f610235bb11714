// The sub-monitor's Avatar mode (see cstm_sub_mode.h). Display only.
#include <algorithm>
#include <cstdio>

#include "customize/avatar_cache.h"
#include "customize/cstm_sub_slots.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "ui2d/aet.h"

namespace {

using namespace cstm_sub_slots;
// Binds the shared helper to the "on_st" marker that this mode's buttons and tabs rest on, so
// callers pass just the slot.
void highlight(AetSlot& s) { cstm_sub_slots::highlight(s, "on_st"); }
void unhighlight(AetSlot& s) { cstm_sub_slots::unhighlight(s, "on_st"); }

constexpr uint32_t kAvatarLayout = 0x90001, kDecideLayout = 0x90003;
// Steps of the avatar preview's load that `begin` runs before returning (each bounded).
constexpr int kPreviewLoadSteps = 64;

// LOOP leaves the marker names null, FROM fills just the first one, and CURSOR and BUTTON share
// one marker pattern but take their component from different layouts.
#define LOOP(comp) {kAvatarLayout, comp, {}, AET_ROW_LOOP}
#define FROM(comp, st) {kAvatarLayout, comp, {st, nullptr, nullptr, nullptr, nullptr, nullptr}, AET_ROW_LOOP}
#define CURSOR(comp) {kAvatarLayout, comp, {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP}
#define BUTTON(comp) {kDecideLayout, comp, {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP}
// The row order fixes the slot numbers written as literals below: 0 and 1 bases, 2 to 7 category
// tabs, 8 voice tab, 9 page number, 10 to 13 arrows, 14 to 17 their dark versions, 18 item cursor,
// 19 sample cursor, 20 to 22 buttons, 23 warning, 24 right-hand text. A row inserted in the middle
// shifts these numbers, so the literals must move with it.
const AetSetupRow kRows[CustomizeSubModeAvatar::kSlots] = {
    LOOP("win_avt_base"), LOOP("voice_base"),
    FROM("btn_avt_skin", "on_st"), FROM("btn_avt_head", "on_st"), FROM("btn_avt_face2", "on_st"),
    FROM("btn_avt_cloth", "on_st"), FROM("btn_avt_deco", "on_st"), FROM("btn_avt_face", "on_st"),
    FROM("btn_avt_voice", "on_st"),
    LOOP("page"),
    FROM("btn_yaji_L", "on"), FROM("btn_yaji_R", "on"), FROM("btn_yaji_L2", "on"), FROM("btn_yaji_R2", "on"),
    LOOP("btn_yaji_L_black"), LOOP("btn_yaji_R_black"), LOOP("btn_yaji_L2_black"), LOOP("btn_yaji_R2_black"),
    CURSOR("btn_item_sel"), CURSOR("btn_item_sel"),
    BUTTON("btn_kakutei"), BUTTON("btn_cancel"), BUTTON("btn_black_R"),
    LOOP("sp_warning"), LOOP("txt_right_base"),
};
#undef LOOP
#undef FROM
#undef CURSOR
#undef BUTTON

// Text for sample buttons 0 to 4. The callbacks are handed these pointers as integers, which works
// because string literals live as long as the program.
const char* const kSampleLabels[5] = {"了解", "ありがとう", "NICE", "敵機発見", "撃破"};
const char* const kItemComps[6] = {"btn_item_skin", "btn_item_head", "btn_item_face", "btn_item_body", "btn_item_decor",
                                   "btn_item_face"};


// Entry 0x00030012 gives item 0x0012. A missing list, an index out of range and a stored empty
// entry all give 0, so a caller that must tell "past the end" from "no item" has to check the
// range itself, as the item loop in update does.
uint16_t list_item(const CstmAvatarShared& a, int i) {
    // The Avatar mode's list holds 32-bit entries; the item id is the low half.
    return a.avatar_list && i >= 0 && i < a.avatar_list_count ? uint16_t(a.avatar_list[i] & 0xFFFF) : 0;
}

}  // namespace

// Builds what does not depend on the list: the fixed slots, the centres of the 24 item cells and
// the sample buttons. Texts, icons and each cell's own button wait for the first update, which
// `first` forces to refresh everything.
void CustomizeSubModeAvatar::begin(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    aet_obj_setup_table(kRows, slots, kSlots, 19.0f);
    // The voice base and both cursors start hidden; update shows them once it knows the tab and
    // the selection.
    for (int i : {1, 18, 19}) aet_obj_set_visible(&slots[i].obj, false);
    for (int i : {20, 21, 22, 24}) set_depth(slots[i], 20.0f);
    const int cat = sh.avatar.avatar_category;
    // A category outside 0 to 5 lights no tab, which also keeps the slot index within the six tab
    // rows.
    if (cat >= 0 && cat <= 5) {
        AetSlot& b = slots[2 + cat];
        aet_obj_set_segment_loop(&b.obj, "on_end", nullptr, "on_end", nullptr);
        set_step(b, 1);
    }
    for (int k = 0; k < 24; ++k) {
        AvatarButton& b = item_buttons[k];
        char name[16];
        // Cells are named in four rows of six: k = 0 gives t_avt_A1, k = 13 gives t_avt_C2 and k =
        // 23 gives t_avt_D6.
        std::snprintf(name, sizeof name, "t_avt_%c%d", 'A' + k / 6, k % 6 + 1);
        b.x = b.y = 0;
        cstm_region_centre(kAvatarLayout, name, &b.x, &b.y);
        aet_obj_setup_segment_loop(kAvatarLayout, 0, &b.slot[1].obj, "item_none", "on_st", nullptr, nullptr, nullptr, 19.0f);
        aet_obj_setup_comp(kAvatarLayout, 0, &b.slot[2].obj, "sp_icon", 19.0f);
        aet_obj_setup_comp(kAvatarLayout, 0, &b.slot[3].obj, "info_new_item", 19.0f);
        // Starts at 1 because slot 0, the button itself, depends on the category and the item and
        // is created in update.
        for (int j = 1; j < 4; ++j) {
            set_loop(b.slot[j].obj, true);
            place(&b.slot[j].obj, b.x, b.y);
        }
        b.owned = false;
    }
    for (int k = 0; k < 6; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "t_sample_%d", k + 1);
        sample_x[k] = sample_y[k] = 0;
        cstm_region_centre(kAvatarLayout, name, &sample_x[k], &sample_y[k]);
        AetSlot& s = sample_buttons[k];
        aet_obj_setup_segment_loop(kAvatarLayout, 0, &s.obj, "btn_vo_sample", "on", nullptr, nullptr, nullptr, 19.0f);
        set_loop(s.obj, true);
        place(&s.obj, sample_x[k], sample_y[k]);
        // There are six buttons but five labels, so the last one gets no text; update keeps it
        // hidden.
        if (k < 5) {
            const uintptr_t label = reinterpret_cast<uintptr_t>(kSampleLabels[k]);
            aet_node_set_callback("sample_on_DM", &s.obj, aet_node_text_callback, label);
            aet_node_set_callback("sample_n_DM", &s.obj, aet_node_text_callback, label);
        }
    }
    // The preview's worn parts are brought in before the first picture (bounded).
    for (int i = 0; i < kPreviewLoadSteps && avatar_cache_fixed_pending(&sub.avatar_cache); ++i)
        if (!avatar_cache_step(&sub.avatar_cache, true)) break;
    sub.balloon_index = 11;
    // Makes the next update bind the fee notice, refresh all callbacks and create the item
    // buttons.
    first = true;
}

// Works from the event bits of this frame: fixed slots first, then the 24 cells, then the samples.
// `first` is cleared last because the fixed part and the cell loop both test it.
void CustomizeSubModeAvatar::update(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const CstmAvatarShared& a = sh.avatar;
    const uint32_t* ev = sh.events;
    // Callbacks are rebound when the selection, the category, the voice tab or the page changes.
    // The last four bits are the same ones that replay the arrows through kArrowBits.
    bool refresh = (ev[0] & 0x1u) || (ev[2] & (0x200000u | 0x400000u | 0x40000000u | 0x80000000u)) || (ev[3] & 0x3u);
    const bool voice_tab = a.avatar_voice_tab == 1;
    const int sel = a.avatar_list_sel;
    const uint16_t sel_item = list_item(a, sel);
    const CustomItem* sel_row = sel_item ? cstm_get_item(sel_item) : nullptr;

    AetSlot& base = slots[0];
    if (first) {
        // The fee goes in the upper 16 bits of the argument and the constant 1 in the lower 16.
        aet_node_set_callback("txt_DM", &base.obj, cstm_node_gp_notice, uint32_t(cstm_avatar_fee()) << 16 | 1u);
        refresh = true;
    }
    if (refresh) {
        const uintptr_t row = reinterpret_cast<uintptr_t>(sel_row);
        aet_node_set_callback("name_DM", &base.obj, voice_tab ? cstm_node_voice_name : cstm_node_avatar_part_name, row);
        aet_node_set_callback("rare_DM", &base.obj, cstm_node_rarity, row);
        // The cells pass category 0 to 5 and cell 0 to 23 to this same callback. Here 6 and 24 lie
        // just past both ranges, so the argument cannot match that of a cell.
        aet_node_set_callback("avt_DM", &base.obj, cstm_node_avatar_portrait, (6u << 16) | 24u);
    }
    aet_obj_set_visible(&slots[1].obj, voice_tab);
    if (ev[2] & 0x200000u) {
        for (int i = 0; i < 6; ++i)
            if (i == a.avatar_category) highlight(slots[2 + i]);
            else unhighlight(slots[2 + i]);
        unhighlight(slots[8]);
    }
    // Comes after the category block so that the voice tab's own state wins when both bits are
    // set. The category tabs are put out just when the category bit is clear, otherwise the tab
    // lit above would go dark again.
    if (ev[2] & 0x400000u) {
        if (a.avatar_voice_button == 0) highlight(slots[8]);
        else unhighlight(slots[8]);
        if (!(ev[2] & 0x200000u))
            for (int i = 0; i < 6; ++i) unhighlight(slots[2 + i]);
    }
    if (refresh) {
        // An empty list still counts as one page. With 49 items there are 48 / 24 + 1 = 3 pages,
        // and a list top of 24 gives page 2.
        const int pages = a.avatar_list_count > 0 ? (a.avatar_list_count - 1) / 24 + 1 : 1;
        const int page = std::max(a.avatar_list_top, 0) / 24 + 1;
        aet_node_set_callback("page_DM", &slots[9].obj, cstm_node_page, uint32_t(pages) << 16 | uint32_t(page & 0xFFFF));
    }
    aet_obj_set_visible(&slots[9].obj, !voice_tab);
    // Pairs of event word and bit, in the order of arrow slots 10 to 13.
    static const uint32_t kArrowBits[4][2] = {{2, 0x40000000u}, {2, 0x80000000u}, {3, 0x1u}, {3, 0x2u}};
    for (int i = 0; i < 4; ++i) {
        if (ev[kArrowBits[i][0]] & kArrowBits[i][1]) replay_arrow(slots[10 + i]);
        aet_obj_set_visible(&slots[10 + i].obj, !voice_tab);
    }
    // Bit 2 of the fourth event word darkens both left arrows and bit 3 both right arrows. The
    // voice tab has no paging, so arrows and dark versions are hidden there.
    aet_obj_set_visible(&slots[14].obj, !voice_tab && (ev[3] & 0x4u));
    aet_obj_set_visible(&slots[16].obj, !voice_tab && (ev[3] & 0x4u));
    aet_obj_set_visible(&slots[15].obj, !voice_tab && (ev[3] & 0x8u));
    aet_obj_set_visible(&slots[17].obj, !voice_tab && (ev[3] & 0x8u));
    AetSlot& cursor = slots[18];
    if (ev[0] & 0x1u) replay_cursor(cursor);
    // The cursor is placed by its position in the window: selection 30 with top 24 sits on cell 6.
    // A selection on another page or past the end hides it, and the test also keeps the cell index
    // within 0 to 23.
    if (sel >= 0 && sel >= a.avatar_list_top && sel < a.avatar_list_top + 24 && sel < a.avatar_list_count) {
        const AvatarButton& b = item_buttons[sel - a.avatar_list_top];
        place(&cursor.obj, b.x, b.y);
        aet_obj_set_visible(&cursor.obj, true);
    } else {
        aet_obj_set_visible(&cursor.obj, false);
    }
    AetSlot& scursor = slots[19];
    if (ev[2] & 0x800000u) replay_cursor(scursor);
    if (voice_tab && a.avatar_sample >= 0 && a.avatar_sample <= 4) {
        place(&scursor.obj, sample_x[a.avatar_sample], sample_y[a.avatar_sample]);
        aet_obj_set_visible(&scursor.obj, true);
    } else {
        aet_obj_set_visible(&scursor.obj, false);
    }
    two_state_button(slots[20], ev[0] & 0x4u);
    two_state_button(slots[21], ev[0] & 0x8u);
    // The dark version covers the button while bit 1 of the first event word is clear.
    aet_obj_set_visible(&slots[22].obj, !(ev[0] & 0x2u));
    if (refresh) {
        aet_obj_set_visible(&slots[23].obj, cstm_avatar_part_is_exclusive(cd_avatar(sh.saved, 2)));
        const char* credit = sel_item ? cstm_item_credit_text(sel_item) : nullptr;
        aet_node_set_callback("txt_right_DM", &slots[24].obj, credit ? aet_node_text_callback : cstm_node_hide,
                              reinterpret_cast<uintptr_t>(credit));
    }
    // The cells and samples are advanced in their own loops below, after their visibility for this
    // frame is set.
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 0x2u)) aet_obj_update(s.obj);

    // Clamped because it indexes kItemComps, which has six entries.
    const int cat = std::clamp(a.avatar_category, 0, 5);
    const bool reset = first || (ev[2] & (0x200000u | 0x400000u)) || (cat == 2 && (ev[2] & 0x1000u));
    for (int k = 0; k < 24; ++k) {
        AvatarButton& b = item_buttons[k];
        const int i = a.avatar_list_top + k;
        const uint16_t item = list_item(a, i);
        // A new category or tab needs another button component, so slot 0 is set up again and,
        // being a new object, must be looped and placed again too.
        if (reset) {
            const char* comp = voice_tab ? "btn_item_voice"
                                         : (cstm_avatar_part_is_expression(item) ? "btn_item_expression" : kItemComps[cat]);
            aet_obj_setup_segment_loop(kAvatarLayout, 0, &b.slot[0].obj, comp, "on_st", nullptr, nullptr, nullptr, 19.0f);
            set_loop(b.slot[0].obj, true);
            place(&b.slot[0].obj, b.x, b.y);
        }
        // Cells past the end of the list are hidden and not advanced. `owned` has to be cleared as
        // well, because draw paints the mark sprite from that flag without looking at the slots.
        if (!a.avatar_list || i < 0 || i >= a.avatar_list_count) {
            for (AetSlot& s : b.slot) aet_obj_set_visible(&s.obj, false);
            b.owned = false;
            continue;
        }
        aet_obj_set_visible(&b.slot[0].obj, true);
        if (refresh) {
            if (voice_tab)
                aet_node_set_callback("avt_DM", &b.slot[0].obj, cstm_node_voice_pitch_icon, item);
            else if (cat == 0)
                aet_node_set_callback("avt_DM", &b.slot[0].obj, cstm_node_avatar_slot_mark,
                                      uint32_t(item) << 16 | uint32_t(std::clamp(a.avatar_chara, 0, 20)));
            else
                aet_node_set_callback("avt_DM", &b.slot[0].obj, cstm_node_avatar_portrait, uint32_t(cat) << 16 | uint32_t(k));
        }
        // Item 0 inside the list is a real entry meaning "nothing worn", so its cell shows the
        // item_none art.
        aet_obj_set_visible(&b.slot[1].obj, !voice_tab && item == 0);
        aet_obj_set_visible(&b.slot[2].obj, !voice_tab && cstm_avatar_part_is_exclusive(item));
        aet_obj_set_visible(&b.slot[3].obj, sh.item_work && cstm_item_work_is_recent(sh.item_work, item));
        b.owned = sh.item_work && cstm_item_work_is_owned(sh.item_work, item);
        // When the selection moves, the button and the item_none art of the chosen cell play
        // together, so whichever is visible animates.
        if (i == sel && (ev[0] & 0x1u))
            for (int j = 0; j < 2; ++j) {
                aet_obj_set_segment_loop(&b.slot[j].obj, "on_st", "on_end", nullptr, "on_st");
                set_loop(b.slot[j].obj, true);
            }
        for (AetSlot& s : b.slot)
            if (s.obj) aet_obj_update(s.obj);
    }
    // Buttons 0 to 4 show on the voice tab; the sixth stays hidden. The chosen sample replays its
    // animation on the same bit that replays the sample cursor.
    for (int k = 0; k < 6; ++k) {
        AetSlot& s = sample_buttons[k];
        aet_obj_set_visible(&s.obj, voice_tab && k <= 4);
        if (k == a.avatar_sample && (ev[2] & 0x800000u)) replay_arrow(s);
        if (s.obj) aet_obj_update(s.obj);
    }
    first = false;
}

// Frees the objects of the three slot groups that begin and update fill. The preview cache belongs
// to the screen and is left alone.
void CustomizeSubModeAvatar::end(CustomizeSubImpl&) {
    aet_obj_free_array(slots, kSlots);
    for (AvatarButton& b : item_buttons) aet_obj_free_array(b.slot, 4);
    aet_obj_free_array(sample_buttons, 6);
}

// Both cursors are held back and drawn last, after the cells and samples they mark.
void CustomizeSubModeAvatar::draw(CustomizeSubImpl&) {
    auto draw = [](AetSlot& s) {
        if (s.obj && !s.obj->failed && (s.flags & AET_SLOT_DRAW)) aet_obj_draw(s.obj);
    };
    for (int i = 0; i < kSlots; ++i)
        if (i != 18 && i != 19) draw(slots[i]);
    for (AvatarButton& b : item_buttons) {
        // These slots are set up through their object alone, so there are no slot flags to test;
        // visibility is kept on the object.
        for (AetSlot& s : b.slot)
            if (s.obj && !s.obj->failed) aet_obj_draw(s.obj);
        if (b.owned) {
            const float at[2] = {b.x, b.y};
            cstm_draw_mark_sprite(at);
        }
    }
    for (AetSlot& s : sample_buttons)
        if (s.obj && !s.obj->failed) aet_obj_draw(s.obj);
    draw(slots[18]);
    draw(slots[19]);
}
