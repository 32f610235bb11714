// The sub-monitor's Token mode (see cstm_sub_mode.h). Display only.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_sub_slots.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_preview.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "customize/cstm_table.h"
#include "customize/cstm_window.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "ui2d/aet.h"

namespace {

using namespace cstm_sub_slots;

// The second layout serves just the last row of the table, slot 36. The other rows and the later
// setups in this mode take the first.
constexpr uint32_t kTokenLayout = 0x9000A, kDecideLayout = 0x90003;

// Rows without a composition. Their slots (0, 2, 13, 16, 18, 22, 28 and 35) depend on the tab, the
// selected entry or an event bit, so begin and update put a composition in them with setup_loop or
// aet_obj_setup_comp.
#define EMPTY {kTokenLayout, nullptr, {}, AET_ROW_CREATE_ONLY}
#define LOOP(comp) {kTokenLayout, comp, {}, AET_ROW_LOOP}
#define FROM(comp, st) {kTokenLayout, comp, {st, nullptr, nullptr, nullptr, nullptr, nullptr}, AET_ROW_LOOP}
// A row's position is its slot number, and the code below addresses slots by literal number or by
// a base such as 4 + tab and 7 + rank. Inserting or moving a row therefore shifts the meaning of
// every later index in begin, update and draw.
const AetSetupRow kRows[CustomizeSubModeToken::kSlots] = {
    EMPTY, LOOP("tab_base_txt01"), EMPTY, {kTokenLayout, "btn_kirikae", {}, AET_ROW_LOOP | AET_ROW_PAUSE},
    FROM("btn_tab01", "on_end"), FROM("btn_tab02", "on_end"), FROM("btn_tab03", "on_end"),
    FROM("btn_tab_rare01", "on_st"), FROM("btn_tab_rare02", "on_st"), FROM("btn_tab_rare03", "on_st"),
    FROM("btn_tab_rare04", "on_st"), FROM("btn_tab_rare05", "on_st"), FROM("btn_tab_rare06", "on_st"),
    EMPTY, LOOP("info_pickup01"), LOOP("info_pickup02"), EMPTY, LOOP("win_shop_buki_icon"), EMPTY,
    LOOP("win_shop_arms1"), LOOP("win_shop_p2"), LOOP("btn_hyouji"), EMPTY, FROM("btn_shop_type_C", "on"),
    FROM("btn_koukan", "on_st"), FROM("btn_kounyu", "on_st"), LOOP("btn_koukan_black"), LOOP("btn_kounyu_black"),
    EMPTY, LOOP("page_num"), FROM("btn_yaji_L", "on"), FROM("btn_yaji_R", "on"), LOOP("btn_yaji_L_black"),
    LOOP("btn_yaji_R_black"), {kTokenLayout, "btn_sel", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    EMPTY, {kDecideLayout, "btn_kanryo", {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
};
#undef EMPTY
#undef LOOP
#undef FROM

// Both arrays are indexed by token_tab clamped to 0..2, so a value outside that range picks the
// nearest end instead of reading past the array.
const char* const kTabBases[3] = {"tab01_base", "tab02_base", "tab03_base"};
const char* const kTabChanges[3] = {"win01_base_change", "win02_base_change", "win03_base_change"};

void replay_on(AetSlot& s) {
    aet_obj_set_segment_loop(&s.obj, "on", nullptr, nullptr, "on");
    set_loop(s.obj, true);
}
// Plays "on_st" to "on_end" once, then loops from the start of the composition to "on_st". A press
// therefore falls back to idle without a step word to track it.
void replay_press(AetSlot& s) {
    aet_obj_set_segment_loop(&s.obj, "on_st", "on_end", nullptr, "on_st");
    set_loop(s.obj, true);
}
// Plays the object once from its start. The resume is needed because slot 3 is created paused, and
// the loop flag is cleared so that the play comes to an end, which the finished test on slot 35 in
// update relies on.
void start_shown(AetSlot& s) {
    aet_obj_restart(&s.obj);
    aet_obj_resume(&s.obj);
    set_loop(s.obj, false);
    aet_obj_set_visible(&s.obj, true);
}
// Puts a looping composition in the slot, replacing what was there. Callers bind node callbacks
// after this call, on the object it leaves in the slot. A null start or end means that end of the
// composition.
void setup_loop(AetSlot& s, const char* comp, const char* start, const char* end, float depth) {
    aet_obj_setup_segment_loop(kTokenLayout, 0, &s.obj, comp, start, end, nullptr, nullptr, depth);
    set_loop(s.obj, true);
}
// Passes the pointer itself as the callback argument and copies nothing, so the text has to live
// as long as the binding. Literals, the mode's own buffers and the sheets do; a local array such
// as `node` or `name` in update would not.
uintptr_t text(const char* t) { return reinterpret_cast<uintptr_t>(t); }

// The amounts are 16-bit little-endian values starting at byte 12, so counter 29 is read at 12 + 2
// * 29 = 70. Missing stats or a counter outside 0..34 reads as 0, which lets callers pass an
// unchecked counter.
int counter_amount(const CustomizeShared& sh, int counter) {
    if (!sh.stats || counter < 0 || counter > 34) return 0;
    return bytes::get_u16le(sh.stats->b + 12 + 2 * size_t(counter));
}

// The player's amount of the seed (counters 29..34) whose rarity is r + 1.
int seed_amount(const CustomizeShared& sh, int r) {
    // The first counter with the wanted rarity wins. If none of the six has it, the amount is 0.
    for (int c = 29; c <= 34; ++c) {
        CstmCounterInfo info;
        if (cstm_counter_info_of_material(c, &info) && info.rarity == r + 1) return counter_amount(sh, c);
    }
    return 0;
}

// Packs two values into one callback argument: bit 16 says whether this is the chosen rank, and
// the low 16 bits hold the amount. The chosen rank with 120 seeds gives 0x10078. The clamp keeps
// an amount from spilling into the flag.
void seed_counts(const CustomizeShared& sh, AetSlot* slots) {
    for (int r = 0; r < 6; ++r) {
        const uint32_t on = r == sh.token.token_rank ? 1u : 0u;
        aet_node_set_callback("seed_num_DM", &slots[7 + r].obj, cstm_node_seed_count,
                              on << 16 | uint32_t(std::clamp(seed_amount(sh, r), 0, 0xFFFF)));
    }
}

// Appends at the terminator, so the buffer must already hold a terminated string; callers empty it
// by writing 0 to its first byte. Text that doesn't fit is cut, and a full buffer is left as it
// is. `fmt` must take exactly one string.
void append(char* buf, size_t cap, const char* fmt, const char* s) {
    const size_t n = std::strlen(buf);
    if (n + 1 < cap) std::snprintf(buf + n, cap - n, fmt, s);
}
// Writes one number per line, so that the rarity and count columns stay level with the name
// column, which is a separate text.
void append_int(char* buf, size_t cap, int v) {
    const size_t n = std::strlen(buf);
    if (n + 1 < cap) std::snprintf(buf + n, cap - n, "%d\n", v);
}

}  // namespace

// Builds the objects and puts them straight into the resting state for the current tab, rank and
// event bits. The step words set here must agree with those update tests, or the first update
// would play a transition nobody asked for. The objects live until end releases them.
void CustomizeSubModeToken::begin(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const CstmTokenShared& t = sh.token;
    sheet_clear(&sheets[0], 0);
    sheet_clear(&sheets[1], 0);
    pickup[0] = pickup[1] = 0;
    rarity_text[0] = name_text[0] = count_text[0] = 0;
    aet_obj_setup_table(kRows, slots, kSlots, 19.0f);
    const int tab = std::clamp(t.token_tab, 0, 2);
    setup_loop(slots[0], kTabBases[tab], nullptr, nullptr, 19.0f);
    aet_obj_set_visible(&slots[1].obj, t.token_count <= 0);
    for (int i : {3, 25, 27, 36}) set_depth(slots[i], 20.0f);
    // Step 1 marks the tab button that is lit. Update has no record of the previous tab and finds
    // the button to switch off by this step alone.
    AetSlot& tb = slots[4 + tab];
    aet_obj_set_segment_loop(&tb.obj, nullptr, "loop_st", "loop_st", "on_st");
    set_step(tb, 1);
    // Buttons past token_rank_count are hidden. The chosen rank gets step 1, by which update later
    // finds the button to turn off.
    for (int r = 0; r < 6; ++r) {
        AetSlot& s = slots[7 + r];
        if (r >= t.token_rank_count) aet_obj_set_visible(&s.obj, false);
        if (r == t.token_rank) {
            aet_obj_set_segment_loop(&s.obj, "on_end", nullptr, "on_end", nullptr);
            set_step(s, 1);
        }
    }
    seed_counts(sh, slots);
    // Step 0 goes with the detail bit set and step 1 with it clear. Update compares the step with
    // the bit and plays a change only when the two disagree.
    if (sh.events[2] & 0x1000000u) {
        aet_obj_set_segment_loop(&slots[21].obj, "on_end02", "out01", nullptr, nullptr);
        set_step(slots[21], 0);
    } else {
        aet_obj_set_segment_loop(&slots[21].obj, "on_end01", "on_st02", nullptr, nullptr);
        set_step(slots[21], 1);
    }
    // Steps 1 and 4 are the two resting steps of the page button's cycle in update, one for each
    // composition. Starting in the one that matches the bit skips the exit play.
    if (sh.events[1] & 0x1000u) {
        setup_loop(slots[22], "btn_page_gaiyo", "on_st", nullptr, 19.0f);
        set_step(slots[22], 1);
    } else {
        setup_loop(slots[22], "btn_page_seino", "on_st", nullptr, 19.0f);
        set_step(slots[22], 4);
    }
    // Tab 2 has no such effect, so its slot stays empty. The object is made hidden and shows only
    // once start_shown plays it.
    if (tab < 2) {
        aet_obj_setup_comp(kTokenLayout, 0, &slots[35].obj, tab == 0 ? "btn_shop_eff" : "btn_shop_eff2", 20.0f);
        set_loop(slots[35].obj, false);
        aet_obj_set_visible(&slots[35].obj, false);
    }
    aet_obj_create_array(param_rows, 4);
    // Each button takes its place from a region node, "t_btn_01" to "t_btn_06". The position is
    // zeroed first because cstm_region_centre leaves its outputs untouched when the node is
    // missing. Update reuses it for the entry's button, the sold-out text and the cursor.
    for (int k = 0; k < 6; ++k) {
        TokenButton& b = shop_buttons[k];
        char name[12];
        std::snprintf(name, sizeof name, "t_btn_%02d", k + 1);
        b.x = b.y = 0;
        cstm_region_centre(kTokenLayout, name, &b.x, &b.y);
        // These three pieces look the same for any entry and are built once. The button itself and
        // the sold-out text depend on the entry, so update builds them.
        for (AetSlot* s : {&b.dim, &b.period, &b.band}) {
            const char* comp = s == &b.dim ? "btn_shop_black" : s == &b.period ? "btn_period" : "btn_pane_obi";
            aet_obj_setup_segment_loop(kTokenLayout, 0, &s->obj, comp, "in", "on", nullptr, nullptr, 19.0f);
            set_loop(s->obj, true);
            place(&s->obj, b.x, b.y);
        }
    }
    featured[0] = featured[1] = 0;
    sub.balloon_index = 12;
    // Makes the first update refresh and rebuild everything even when no event bit is set; without
    // it the detail window and the six buttons would stay empty until an event came.
    first = true;
}

// Brings the slots in line with the shared state: the event bits say what happened or is on, and
// the token fields say what is chosen. The detail window comes before the weapon panels because it
// fills the sheet they read, and the six exchange buttons come last.
void CustomizeSubModeToken::update(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const CstmTokenShared& t = sh.token;
    const uint32_t* ev = sh.events;
    const int tab = std::clamp(t.token_tab, 0, 2);
    // Becomes -1 when there is no list or the selection lies outside it. Later code tests e_valid
    // before asking for the entry's type or item.
    const int e = t.token_list && t.token_sel >= 0 && t.token_sel < t.token_count ? t.token_list[t.token_sel] : -1;
    const bool e_valid = e >= 0 && !cstm_exchange_index_invalid(e);
    // Gates the costly work: rebuilding the detail window, with its avatars and emblems, and
    // binding the nodes again. Visibility and button plays are handled on every update, outside
    // this test.
    const bool refresh = first || (ev[2] & (0x200000u | 0x400u | 0x1000u | 0x10000000u)) || (ev[0] & 0x1u) || (ev[1] & 0x200u);
    const bool weapon_view = tab == 0 && e_valid && (ev[2] & 0x1000000u);
    const bool tab_changed = ev[2] & 0x200000u;

    if (tab_changed) setup_loop(slots[0], kTabBases[tab], nullptr, nullptr, 19.0f);
    if (ev[2] & (0x200000u | 0x400u)) {
        aet_obj_set_visible(&slots[1].obj, t.token_count <= 0);
        aet_obj_setup_comp(kTokenLayout, 0, &slots[2].obj, kTabChanges[tab], 20.0f);
        set_loop(slots[2].obj, false);
    }
    if (ev[2] & 0x1000u) start_shown(slots[3]);
    // The new tab's button plays up to its lit loop, while the one still at step 1 plays its way
    // out. Going from tab 0 to tab 2 lights slot 6 and turns off slot 4; slot 5 is at step 0 and
    // isn't touched.
    for (int i = 0; i < 3; ++i) {
        AetSlot& s = slots[4 + i];
        if (tab_changed && i == tab) {
            aet_obj_set_segment_loop(&s.obj, nullptr, "loop_st", "loop_st", "on_st");
            set_step(s, 1);
        } else if (tab_changed && step_of(s) == 1) {
            aet_obj_set_segment_loop(&s.obj, "on_st", "on_end", "on_end", nullptr);
            set_step(s, 0);
        }
    }
    if (ev[2] & 0x400u)
        for (int r = 0; r < 6; ++r) {
            AetSlot& s = slots[7 + r];
            if (r == t.token_rank) {
                aet_obj_set_segment_loop(&s.obj, "on_st", "on_end", "on_end", nullptr);
                set_step(s, 1);
            } else if (step_of(s) == 1) {
                aet_obj_set_segment(&s.obj, nullptr, "on_st");
                set_loop(s.obj, false);
                set_step(s, 0);
            }
        }
    if ((ev[2] & (0x10000000u | 0x400u)) || (ev[0] & 0x400u)) seed_counts(sh, slots);

    // 13: the detail window of the selected entry.
    AetSlot& win = slots[13];
    // The emblem's pointer is handed to the window's callback, so the held avatars and emblems are
    // released in the same pass that stops the window, before a draw can come between. An entry
    // that matches no branch below leaves the window stopped.
    if (refresh) {
        pickup[0] = pickup[1] = 0;
        for (AvatarInst*& a : box_avatars) avatar_release(&a);
        for (EmblemInst*& m : box_emblems) emblem_release(&m);
        aet_obj_stop(&win.obj);
        const int type = e_valid ? cstm_exchange_type(e) : 0;
        if (type == 1) {
            const uint16_t item = cstm_exchange_item(e);
            setup_loop(win, "win_base_shop", nullptr, nullptr, 19.0f);
            // Fills sheets[1], whose text the genre nodes point into just below. The parameter
            // rows and the description further down read the same sheet, so this has to run before
            // them.
            sheet_fill_arms(item, &sheets[1], nullptr, (ev[1] & 0x800u) != 0, false);
            aet_node_set_callback("heiso_icon_DM", &win.obj, cstm_node_arms_class_icon, item);
            aet_node_set_callback("heiso_name_DM", &win.obj, cstm_node_arms_class_label, item);
            aet_node_set_callback("cate_eng_DM", &win.obj, cstm_node_arms_category_en, item);
            aet_node_set_callback("cate_name_DM", &win.obj, cstm_node_arms_category_name, item);
            aet_node_set_callback("name_DM", &win.obj, cstm_node_arms_name, item);
            aet_node_set_callback("star_DM", &win.obj, cstm_node_arms_stars, item);
            aet_node_set_callback("genre_tit_DM", &win.obj, aet_node_text_callback, text(sheets[1].rows[0].label));
            aet_node_set_callback("genre_DM", &win.obj, aet_node_text_callback, text(sheets[1].rows[0].text));
            aet_node_set_callback("cart_icon_DM", &win.obj, cstm_node_hide, 0);
        } else if (type == 2) {
            const int box_no = cstm_exchange_box(e);
            const CstmBox* box = cstm_box_info(box_no);
            // A missing box counts as value 0, which matches neither range below and so leaves the
            // window stopped.
            const int value = box ? box->value : 0;
            if (box && value >= 1 && value <= 4) {
                setup_loop(win, "win_gacha_sozai", nullptr, nullptr, 19.0f);
                rarity_text[0] = name_text[0] = count_text[0] = 0;
                std::vector<int> counters;
                for (int i = 0; i < std::min<int>(box->content_count, CSTM_BOX_CONTENTS); ++i) counters.push_back(box->contents[i].counter);
                // The sort is stable, so counters the comparison ranks alike keep their order in
                // the box.
                std::stable_sort(counters.begin(), counters.end(), [](int a, int b) { return cstm_cmp_counter_rarity(a, b); });
                // Each pass adds one line to all three texts, which keeps the columns level; a
                // counter without info still adds a rarity of 1 and "---". With 12 contents, ten
                // lines are written and the closing "など" follows.
                for (size_t i = 0; i < counters.size() && i < 10; ++i) {
                    const int c = counters[i];
                    CstmCounterInfo info;
                    const bool ok = c >= 1 && c <= 34 && cstm_counter_info_of_material(c, &info);
                    append_int(rarity_text, sizeof rarity_text, ok ? info.rarity : 1);
                    append(name_text, sizeof name_text, "%s\n", ok && info.name ? info.name : "---");
                    append_int(count_text, sizeof count_text, counter_amount(sh, c));
                }
                if (counters.size() > 10) append(name_text, sizeof name_text, "%s", "など");
                // The two pictures take the sorted list in reverse: nodes 01 show counters[1] and
                // nodes 02 show counters[0]. A box with a single counter therefore fills just the
                // 02 nodes, and the 01 nodes are bound with 0xFFFFFFFF.
                for (int n = 1; n <= 2; ++n) {
                    const size_t at = n == 1 ? 1 : 0;
                    const uint32_t c = at < counters.size() ? uint32_t(counters[at]) : 0xFFFFFFFFu;
                    char node[16];
                    std::snprintf(node, sizeof node, "icon%02d_DM", n);
                    aet_node_set_callback(node, &win.obj, cstm_node_material_icon, c);
                    std::snprintf(node, sizeof node, "name%02d_DM", n);
                    aet_node_set_callback(node, &win.obj, cstm_node_material_name, c);
                    std::snprintf(node, sizeof node, "rare%02d_DM", n);
                    aet_node_set_callback(node, &win.obj, cstm_node_material_rarity, c);
                }
                aet_node_set_callback("txt01_DM", &win.obj, cstm_node_exchange_name, uint32_t(e));
                aet_node_set_callback("txt02_DM", &win.obj, aet_node_text_callback, text("レア"));
                aet_node_set_callback("txt03_DM", &win.obj, aet_node_text_callback, text("素材名称"));
                aet_node_set_callback("txt04_DM", &win.obj, aet_node_text_callback, text("所持数"));
                aet_node_set_callback("txt05_DM", &win.obj, aet_node_text_callback, text(rarity_text));
                aet_node_set_callback("txt06_DM", &win.obj, aet_node_text_callback, text(name_text));
                aet_node_set_callback("txt07_DM", &win.obj, aet_node_text_callback, text(count_text));
            } else if (box && value >= 5 && value <= 7) {
                static const char* const kWins[3] = {"win_color", "win_emblem", "win_ava"};
                static const uint32_t kEmpty[3] = {0xB040F, 0xB040E, 0xB040D}, kOwned[3] = {0xB045F, 0xB045E, 0xB045D};
                // Values 5, 6 and 7 become 0, 1 and 2, the index into the window names and both
                // sprite tables: colour, emblem and avatar. Value 6 gives kind 1, so "win_emblem"
                // opens and bind_box_emblem fills its icons.
                const int kind = value - 5;
                setup_loop(win, kWins[kind], nullptr, nullptr, 19.0f);
                rarity_text[0] = name_text[0] = 0;
                // Cleared first, so that a cell the preview doesn't fill holds 0, which the loop
                // below treats as no item.
                featured[0] = featured[1] = 0;
                cstm_box_preview(featured, 2, e, sh.item_work, true);
                for (int f = 0; f < 2; ++f) {
                    char node[24];
                    const uint16_t item = featured[f];
                    if (kind == 1) {
                        bind_box_emblem(win, f, item);
                    } else if (kind == 0) {
                        std::snprintf(node, sizeof node, "icon%02d_DM", f + 1);
                        aet_node_set_callback(node, &win.obj, cstm_node_item_paint_icon, item);
                    } else {
                        bind_box_avatar(win, f, item);
                    }
                    std::snprintf(node, sizeof node, "name%02d_DM", f + 1);
                    aet_node_set_callback(node, &win.obj, cstm_node_item_name, item);
                    std::snprintf(node, sizeof node, "rare%02d_DM", f + 1);
                    aet_node_set_callback(node, &win.obj, cstm_node_item_rarity, item);
                    // Three cases for the cell's cover: no item takes the empty sprite, an owned
                    // item the owned sprite, and an item not yet owned has its cover hidden. Just
                    // the last sets pickup[f], which shows slot 14 or 15 further down.
                    int32_t sprite = -1;
                    if (!item) sprite = int32_t(kEmpty[kind]);
                    else if (sh.item_work && cstm_item_work_is_owned(sh.item_work, item)) sprite = int32_t(kOwned[kind]);
                    else pickup[f] = 1;
                    std::snprintf(node, sizeof node, "image%02d_black_DM", f + 1);
                    aet_node_set_callback(node, &win.obj, sprite >= 0 ? cstm_node_sprite_plain : cstm_node_hide, uint32_t(sprite));
                }
                // A second, longer preview supplies the text list. A line whose item is also one
                // of the two featured ones gets the PICKUP! mark, and the test for a nonzero item
                // keeps empty entries from matching an empty featured cell.
                uint16_t items[10] = {};
                const int n = cstm_box_preview(items, 10, e, sh.item_work, true);
                for (int i = 0; i < std::min(n, 10); ++i) {
                    const CustomItem* it = items[i] ? cstm_get_item(items[i]) : nullptr;
                    append_int(rarity_text, sizeof rarity_text, it ? int(it->sort_rank) : 1);
                    char name[160];
                    if (!cstm_node_text(CstmText::ItemName, items[i], name, sizeof name)) std::snprintf(name, sizeof name, "---");
                    const bool hot = items[i] && (items[i] == featured[0] || items[i] == featured[1]);
                    const size_t len = std::strlen(name_text);
                    if (len + 1 < sizeof name_text)
                        std::snprintf(name_text + len, sizeof name_text - len, "%s　%s\n", name,
                                      hot ? "\x1bZ8\x1bz8\x1d\x1bY2\x1d\x1b" "c#0xff72ff00\x1b?-1\x1dPICKUP!\x1b?0\x1d" : "");
                }
                // The call has room for ten items, so a full answer is treated as having more to
                // show and the closing "他" is added even at exactly ten.
                if (n >= 10) append(name_text, sizeof name_text, "%s", "他");
                aet_node_set_callback("txt01_DM", &win.obj, cstm_node_exchange_name, uint32_t(e));
                aet_node_set_callback("txt02_DM", &win.obj, aet_node_text_callback, text("レア"));
                aet_node_set_callback("txt03_DM", &win.obj, aet_node_text_callback, text("アイテム名称"));
                aet_node_set_callback("txt04_DM", &win.obj, aet_node_text_callback, text(rarity_text));
                aet_node_set_callback("txt05_DM", &win.obj, aet_node_text_callback, text(name_text));
            }
        } else if (type == 3 && sh.stats) {
            const int c = cstm_exchange_counter(e);
            setup_loop(win, "win_sozai", nullptr, nullptr, 19.0f);
            // With no counter the window still opens, but its nodes are left unbound.
            if (c != -1) {
                aet_node_set_callback("icon_sozai_DM", &win.obj, cstm_node_material_icon, uint32_t(c));
                aet_node_set_callback("name_DM", &win.obj, cstm_node_material_name, uint32_t(c));
                aet_node_set_callback("txt_DM", &win.obj, cstm_node_material_text, uint32_t(c));
                aet_node_set_callback("A01_DM", &win.obj, aet_node_text_callback, text("系統"));
                aet_node_set_callback("A02_DM", &win.obj, cstm_node_material_family, uint32_t(c));
                aet_node_set_callback("B01_DM", &win.obj, aet_node_text_callback, text("レア"));
                aet_node_set_callback("B02_DM", &win.obj, cstm_node_material_value, uint32_t(c));
                aet_node_set_callback("C01_DM", &win.obj, aet_node_text_callback, text("所持数"));
                aet_node_set_callback("C02_DM", &win.obj, cstm_node_number3, uint32_t(counter_amount(sh, c)));
            }
        }
    }
    aet_obj_set_visible(&win.obj, tab != 0 || (ev[2] & 0x1000000u));
    aet_obj_set_visible(&slots[14].obj, pickup[0]);
    aet_obj_set_visible(&slots[15].obj, pickup[1]);

    // The weapon panels.
    const uint16_t e_item = e_valid && cstm_exchange_type(e) == 1 ? cstm_exchange_item(e) : 0;
    const bool type_ab = e_item && cstm_weapon_has_linked_arms(e_item);
    if (refresh && type_ab) {
        // The same bit is passed to sheet_fill_arms above, so the panel's A or B heading and the
        // figures in the sheet change together.
        const bool a = ev[1] & 0x800u;
        setup_loop(slots[16], a ? "typeA_base_shop" : "typeB_base_shop", nullptr, nullptr, 19.0f);
        setup_loop(slots[18], a ? "typeA_txt_shop" : "typeB_txt_shop", nullptr, nullptr, 19.0f);
    }
    aet_obj_set_visible(&slots[16].obj, weapon_view && type_ab);
    aet_obj_set_visible(&slots[18].obj, weapon_view && type_ab);
    if (refresh) aet_node_set_callback("icon_DM", &slots[17].obj, cstm_node_arms_icon, e_item);
    aet_obj_set_visible(&slots[17].obj, weapon_view);
    if (refresh) rows_bind_arms(&slots[19], &sheets[1]);
    aet_obj_set_visible(&slots[19].obj, weapon_view && (ev[1] & 0x1000u));
    if (refresh)
        aet_node_set_callback("txt_DM", &slots[20].obj, cstm_node_description, reinterpret_cast<uintptr_t>(sheets[1].description));
    aet_obj_set_visible(&slots[20].obj, weapon_view && !(ev[1] & 0x1000u));

    // 21: the detail toggle.
    AetSlot& toggle = slots[21];
    const bool detail = ev[2] & 0x1000000u;
    // On arriving at tab 0 the toggle jumps to the segment that fits the bit. Otherwise it plays a
    // change once: when the bit comes on at step 1, "on_st02" to "on_end02" plays and the step
    // becomes 0, so the next update finds them agreeing and does nothing.
    if (tab_changed && tab == 0) {
        aet_obj_set_segment(&toggle.obj, detail ? "out01" : "on_st02", nullptr);
        set_step(toggle, detail ? 0 : 1);
    } else if (step_of(toggle) == 0 && !detail) {
        aet_obj_set_segment_loop(&toggle.obj, "on_st01", "on_end01", "on_end01", "on_st02");
        set_step(toggle, 1);
    } else if (step_of(toggle) == 1 && detail) {
        aet_obj_set_segment_loop(&toggle.obj, "on_st02", "on_end02", "on_end02", "out01");
        set_step(toggle, 0);
    }
    aet_obj_set_visible(&toggle.obj, tab == 0 && e_valid);

    // 22: the page button.
    AetSlot& pb = slots[22];
    const bool page_bit = ev[1] & 0x1000u;
    // A cycle of six steps, at most one per update. When the bit clears at step 1, the exit plays
    // (2), its end leads to 3, the other composition is set up there, and the button rests at 4.
    // Setting the bit again runs 4, 5, 0, 1 in the same way.
    switch (step_of(pb)) {
    case 0: setup_loop(pb, "btn_page_gaiyo", "on_st", nullptr, 19.0f); set_step(pb, 1); break;
    case 1:
        if (!page_bit) {
            aet_obj_set_segment(&pb.obj, "on_end", nullptr);
            set_loop(pb.obj, false);
            set_step(pb, 2);
        }
        break;
    // If the bit turns back during the exit, the wait is cut short but the cycle isn't reversed.
    // It goes on through 3 to 4, where the bit is seen set and the exit towards step 0 begins.
    case 2: if (page_bit || aet_obj_is_finished(&pb.obj)) set_step(pb, 3); break;
    case 3: setup_loop(pb, "btn_page_seino", "on_st", nullptr, 19.0f); set_step(pb, 4); break;
    case 4:
        if (page_bit) {
            aet_obj_set_segment(&pb.obj, "on_end", nullptr);
            set_loop(pb.obj, false);
            set_step(pb, 5);
        }
        break;
    default: if (!page_bit || aet_obj_is_finished(&pb.obj)) set_step(pb, 0); break;
    }
    aet_obj_set_visible(&pb.obj, weapon_view);
    if (ev[1] & 0x200u) replay_on(slots[23]);
    aet_obj_set_visible(&slots[23].obj, weapon_view && type_ab);
    if (ev[2] & 0x4000000u) replay_press(slots[24]);
    if (ev[0] & 0x200u) replay_press(slots[25]);
    aet_obj_set_visible(&slots[25].obj, t.token_seed_index != -1);
    if (refresh || (ev[0] & 0x400u)) {
        aet_obj_set_visible(&slots[26].obj, !(ev[2] & 0x2000000u));
        aet_obj_set_visible(&slots[27].obj, t.token_seed_index != -1 && !(ev[0] & 0x100u));
        AetSlot& why = slots[28];
        const char* comp = nullptr;
        // The tests run in order and the first to fail picks the text, so the link level matters
        // only when both counts are at least 1. If all pass, or there is no seed index, the slot
        // is stopped.
        if (t.token_seed_index != -1) {
            if (cstm_exchange_max_count(t.token_seed_index, false, false, false) < 1) comp = "btn_kounyu_black_txt01";
            else if (cstm_exchange_max_count(t.token_seed_index, false, false, true) < 1) comp = "btn_kounyu_black_txt02";
            else if (cstm_imports().link_level() == 0) comp = "btn_kounyu_black_txt03";
        }
        if (comp)
            setup_loop(why, comp, nullptr, nullptr, 20.0f);
        else
            aet_obj_stop(&why.obj);
    }
    if (refresh) {
        // Six entries to a page, rounded up, and one page even for an empty list. With 13 entries
        // there are (13 - 1) / 6 + 1 = 3 pages, and a top of 6 is page 2, packed as 0x30002 with
        // the total in the high half.
        const int pages = t.token_count > 0 ? (t.token_count - 1) / 6 + 1 : 1;
        aet_node_set_callback("page_DM", &slots[29].obj, cstm_node_page,
                              uint32_t(pages) << 16 | uint32_t((std::max(t.token_top, 0) / 6 + 1) & 0xFFFF));
    }
    if (ev[2] & 0x40000000u) replay_on(slots[30]);
    if (ev[2] & 0x80000000u) replay_on(slots[31]);
    aet_obj_set_visible(&slots[32].obj, ev[3] & 0x4u);
    aet_obj_set_visible(&slots[33].obj, ev[3] & 0x8u);
    AetSlot& cursor = slots[34];
    if (ev[0] & 0x1u) {
        aet_obj_set_segment_loop(&cursor.obj, nullptr, "loop_st", "loop_st", "loop_end");
        set_loop(cursor.obj, true);
    }
    // The cursor's place on the page: selection 8 with top 6 gives 2, the third button. The range
    // check also guards the index into shop_buttons, and a selection outside the visible page
    // hides the cursor.
    const int rel = t.token_sel - t.token_top;
    if (t.token_sel >= 0 && rel >= 0 && rel < std::min(t.token_page, 6)) {
        place(&cursor.obj, shop_buttons[rel].x, shop_buttons[rel].y);
        aet_obj_set_visible(&cursor.obj, true);
    } else {
        aet_obj_set_visible(&cursor.obj, false);
    }
    AetSlot& fx = slots[35];
    if (tab_changed) {
        if (tab < 2) {
            aet_obj_setup_comp(kTokenLayout, 0, &fx.obj, tab == 0 ? "btn_shop_eff" : "btn_shop_eff2", 20.0f);
            set_loop(fx.obj, false);
            aet_obj_set_visible(&fx.obj, false);
        } else {
            aet_obj_stop(&fx.obj);
        }
    }
    // Runs after the tab change above has set up the new effect hidden, so that one can start in
    // the same update. On tab 0 it plays just while the detail bit is set.
    if (((ev[0] & 0x1u) || (ev[2] & (0x200000u | 0x400u))) && e_valid && (tab != 0 || detail)) start_shown(fx);
    // The effect plays once, so it is hidden when done; otherwise its last frame would stay over
    // the button.
    if (fx.obj && aet_obj_is_finished(&fx.obj)) aet_obj_set_visible(&fx.obj, false);
    AetSlot& done = slots[36];
    if (ev[0] & 0x4u) {
        aet_obj_set_segment_loop(&done.obj, "loop_end", "end", "loop_st", "loop_end");
        set_loop(done.obj, true);
    }
    // Slots advance only here, so the finished tests above see the state left by the previous
    // update, and a segment chosen in this one starts moving at once.
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 0x2u)) aet_obj_update(s.obj);
    if (refresh) for (AetSlot& r : param_rows) rows_bind_arms(&r, &sheets[1]);
    for (AetSlot& r : param_rows) aet_obj_set_visible(&r.obj, weapon_view && (ev[1] & 0x1000u));

    // The six exchange buttons of the page.
    const bool rebuild = first || (ev[2] & 0x201400u);
    for (int k = 0; k < 6; ++k) {
        TokenButton& b = shop_buttons[k];
        const int i = t.token_top + k;
        // Cells past the end of the list get -1 and have all five pieces hidden. With 8 entries
        // and a top of 6, cells 0 and 1 show entries 6 and 7 and the other four are blank.
        const int x = t.token_list && i >= 0 && i < t.token_count ? t.token_list[i] : -1;
        if (rebuild) {
            const char* comp = x >= 0 ? cstm_exchange_button_comp(x) : nullptr;
            if (comp) {
                aet_obj_setup_segment_loop(kTokenLayout, 0, &b.button.obj, comp, "in", "on", nullptr, nullptr, 19.0f);
                set_loop(b.button.obj, true);
                place(&b.button.obj, b.x, b.y);
            } else {
                aet_obj_stop(&b.button.obj);
            }
        }
        AetSlot* all[5] = {&b.button, &b.dim, &b.sold_out, &b.period, &b.band};
        if (x < 0) {
            for (AetSlot* s : all) aet_obj_set_visible(&s->obj, false);
            continue;
        }
        aet_obj_set_visible(&b.button.obj, true);
        aet_obj_set_visible(&b.band.obj, true);
        if (refresh || (ev[0] & 0x400u)) {
            aet_node_set_callback("icon_DM", &b.button.obj, cstm_node_box_icon, uint32_t(x));
            aet_node_set_callback("name_DM", &b.button.obj, cstm_node_exchange_name, uint32_t(x));
            aet_node_set_callback("icon02_DM", &b.button.obj, cstm_node_exchange_icon, uint32_t(x));
            aet_node_set_callback("icon03_DM", &b.button.obj, cstm_node_exchange_counter_icon, uint32_t(x));
            const int stock = cstm_exchange_stock(sh.item_work, x, false, true);
            // Dimmed when either limit is below 1. A stock of 3 with nothing affordable dims the
            // button alone, while a stock of 0 also brings the sold-out text below for types 1 to
            // 3.
            aet_obj_set_visible(&b.dim.obj, std::min(stock, cstm_exchange_affordable(x)) < 1);
            const int type = cstm_exchange_type(x);
            if (stock < 1 && type >= 1 && type <= 3) {
                aet_obj_setup_segment_loop(kTokenLayout, 0, &b.sold_out.obj, type == 3 ? "btn_shop_black_txt01" : "btn_shop_black_txt04",
                                           "in", "on", nullptr, nullptr, 19.0f);
                set_loop(b.sold_out.obj, true);
                place(&b.sold_out.obj, b.x, b.y);
            } else {
                aet_obj_stop(&b.sold_out.obj);
            }
            aet_node_set_callback("period_DM", &b.period.obj, cstm_node_exchange_deadline, uint32_t(x));
            const CstmExchangeEntry* entry = cstm_exchange_entry(x);
            // An expiry year of 0 means the entry has no deadline, so the period tag stays hidden,
            // as it does when there is no entry record.
            aet_obj_set_visible(&b.period.obj, entry && entry->expiry.year != 0);
            aet_node_set_callback("ep_paint_DM", &b.band.obj, cstm_node_exchange_cost, uint32_t(x));
        }
        // All five pieces of the selected button get the same segments, so its overlays move
        // together with it.
        if (i == t.token_sel && (ev[0] & 0x1u))
            for (AetSlot* s : all) {
                aet_obj_set_segment_loop(&s->obj, "on", "out", "in", "on");
                set_loop(s->obj, true);
            }
        for (AetSlot* s : all)
            if (s->obj) aet_obj_update(s->obj);
    }
    // Cleared at the very end because both refresh and rebuild read it during this update.
    first = false;
}

void CustomizeSubModeToken::end(CustomizeSubImpl& sub) {
    aet_obj_free_array(slots, kSlots);
    aet_obj_free_array(param_rows, 4);
    // The buttons' objects belong neither to the table nor to param_rows, so the array calls above
    // don't cover them and they are released one by one.
    for (TokenButton& b : shop_buttons)
        for (AetSlot* s : {&b.button, &b.dim, &b.sold_out, &b.period, &b.band}) aet_obj_release(&s->obj);
    preview_arms_set(-1, -sub.robot_yaw);
    for (AvatarInst*& a : box_avatars) avatar_release(&a);
    for (EmblemInst*& m : box_emblems) emblem_release(&m);
}

// A featured emblem item, built and composed once while its window shows: the two cells draw
// in the same frame, and an emblem built for one draw gives its canvas slot back at once, so
// the second would compose over the first and both cells would show one picture.
void CustomizeSubModeToken::bind_box_emblem(AetSlot& win, int f, uint16_t item) {
    EmblemItems pair;
    if (item && cstm_item_emblem_pair(item, &pair)) {
        emblem_set(&box_emblems[f], pair);
        if (box_emblems[f]) {
            emblem_load(box_emblems[f], true);
            emblem_update(box_emblems[f], true);
        }
    }
    char node[24];
    std::snprintf(node, sizeof node, "icon%02d_DM", f + 1);
    // The callback gets the pointer to the held emblem, so the emblem has to stay alive while the
    // window is bound to it. Update releases it only when it also stops the window, and end only
    // after the slots are freed.
    aet_node_set_callback(node, &win.obj, cstm_node_emblem_held, reinterpret_cast<uintptr_t>(box_emblems[f]));
}

// A featured character item's avatar, drawn on the node of its part's kind (3 body, 4
// decoration, 1, 2 and 5 the head); the other two nodes, and all three for any other kind
// or no item, draw nothing.
void CustomizeSubModeToken::bind_box_avatar(AetSlot& win, int f, uint16_t item) {
    static const char* const kNodes[3] = {"char_icon_head%02d_DM", "char_icon_body%02d_DM", "char_icon_decor%02d_DM"};
    const CustomItem* it = item ? cstm_get_item(item) : nullptr;
    // Stays -1 for no item or an item of another kind. That leads to no part record, kind 0 and
    // shown -1, so no avatar is made and all three nodes are hidden.
    const int32_t part = it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_AVATAR ? int32_t(it->kind_value) : -1;
    const AvatarPart* rec = part >= 0 ? avatar_part_get(part) : nullptr;
    const int kind = rec ? rec->kind : 0;
    const int shown = kind == 3 ? 1 : kind == 4 ? 2 : (kind == 1 || kind == 2 || kind == 5) ? 0 : -1;
    if (shown >= 0) avatar_create_from_parts(&box_avatars[f], f, item, true, true);
    for (int n = 0; n < 3; ++n) {
        char node[32];
        std::snprintf(node, sizeof node, kNodes[n], f + 1);
        // The argument holds the part's kind in the high half and the cell in the low half. For a
        // decoration in the second cell, kind 4 and f 1 give 0x40001, bound to
        // "char_icon_decor02_DM". If the avatar couldn't be made, the node is hidden as well.
        if (n == shown && box_avatars[f])
            aet_node_set_callback(node, &win.obj, cstm_node_avatar_icon, uint32_t(kind) << 16 | uint32_t(f));
        else
            aet_node_set_callback(node, &win.obj, cstm_node_hide, 0);
    }
}

// Goes through the table in slot order, then the parameter rows and the exchange buttons. Slot 34,
// the cursor, is held back to the end so that it is drawn after the buttons it marks. Failed
// objects are skipped throughout.
void CustomizeSubModeToken::draw(CustomizeSubImpl&) {
    auto draw = [](AetSlot& s) {
        if (s.obj && !s.obj->failed && (s.flags & AET_SLOT_DRAW)) aet_obj_draw(s.obj);
    };
    // The parameter rows and button pieces are drawn from the bare object, without the slot's draw
    // flag that the table's slots must have.
    auto draw_obj = [](AetObj* o) {
        if (o && !o->failed) aet_obj_draw(o);
    };
    for (int i = 0; i < kSlots; ++i)
        if (i != 34) draw(slots[i]);
    for (AetSlot& r : param_rows) draw_obj(r.obj);
    for (TokenButton& b : shop_buttons)
        for (AetObj* o : {b.button.obj, b.period.obj, b.band.obj, b.dim.obj, b.sold_out.obj}) draw_obj(o);
    draw(slots[34]);
}
