// The category select of the Robot and Shop modes (see cstm_select.h).
#include "customize/chip_table.h"
#include "customize/cstm_select.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "card/card_services.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

using bytes::get_u16le;

namespace cstm {

namespace {
// Runs the category select screen frame by frame: taps on its touch regions change the setup, open
// an item list or raise a closing question, and update() carries the result through to the shared
// state. Regions are created dead in begin() and switched on or off by activate() at the end of an
// update, so a tap acts on what the previous frame left live. Two small state machines drive it:
// confirm_state for the closing question, handoff_phase for passing the touch panel to the list
// and back. Edits go to w.edited and w.saved, while w.revert is what end() restores unless the
// visit was committed.
constexpr uint32_t kInactive = TOUCH_ATTR_NO_FRONT | TOUCH_ATTR_NO_HITS;

const char* const kPartNodes[4] = {"t_parts_head", "t_parts_body", "t_parts_arm", "t_parts_leg"};
const char* const kArmsSlotNodes[4] = {"t_wep_main", "t_wep_sub", "t_wep_opt", "t_wep_sp"};
const char* const kClassNodes[4] = {"t_wep_assalt", "t_wep_heavy", "t_wep_snipe", "t_wep_sup"};
const char* const kNetSetNodes[4] = {"t_btn_netset_A", "t_btn_netset_B", "t_btn_netset_C", "t_btn_netset_D"};
// The items that unlock the arms slots (class x 4 + slot) and the classes: the demo
// table's class items; 0 means always open.
const uint16_t kSlotUnlockItems[16] = {};
const uint16_t kClassItems[4] = {};

// Id 0 passes before the ownership lookup, so an entry without an unlock item needs no record in
// the item work.
bool owned_or_open(const CustomizeTaskWork& w, uint16_t id) {
    return id == 0 || cstm_item_work_is_owned(&w.item_work, id);
}

// Copies the parts, arms, chips and requested arms of `from` into `to`.
void copy_setup(CustomData& to, const CustomData& from) {
    // Units sit 4 bytes apart but just the 16-bit part number at the start of each is written; the
    // other two bytes keep the value `to` already had.
    for (int p = 0; p < 4; ++p) cd_set_u16(to, cdoff::UNITS + 4 * size_t(p), cd_part(from, p));
    // One copy covers everything from ARMS up to EMBLEM, so it depends on the arms and chips lying
    // between these two offsets. A field moved into or out of that range changes what is copied.
    std::memcpy(to.b + cdoff::ARMS, from.b + cdoff::ARMS, cdoff::EMBLEM - cdoff::ARMS);
    cd_set_u16(to, cdoff::REQ_ARMS, cd_u16(from, cdoff::REQ_ARMS));
}

// Opens the yes/no window for a closing question. The tag picks the text here and is read back
// from w.message_tag in update() to decide what a yes means, so both places must agree on the
// numbers.
void question(CustomizeTaskWork& w, int tag) {
    char red[256], text[1024];
    const char* head = nullptr;
    switch (tag) {
    case 23: head = "現在の設定を確定して、カスタマイズメニューに戻ります。\nよろしいですか？"; break;
    case 26: head = "現在の設定を変更せずに、カスタマイズメニューに戻ります。\nよろしいですか？"; break;
    default: break;
    }
    if (head) {
        std::snprintf(text, sizeof text, "%s", head);
    } else {
        // Tags 24 and 25 get here: the chips cost more than the machine's capacity, so the text
        // carries a red warning that some will come off. The two differ in their first sentence
        // alone.
        cstm_red_line(red, sizeof red, "！機体のチップ容量が足りないため、装着中チップが一部はずれます。");
        std::snprintf(text, sizeof text, "%s\n%s\nよろしいですか？",
                      tag == 25 ? "装備購入・チップ開発を完了して、カスタマイズメニューに戻ります。"
                                : "現在の設定を確定して、カスタマイズメニューに戻ります。",
                      red);
    }
    cstm_msg_open(w, tag, text, MSGWIN_YES | MSGWIN_NO, CSTM_QUESTION_FRAMES);
}
}  // namespace

// ---- helpers shared by the select, the list and the view ----------------------------

bool region_tapped(const TouchRegion* r) {
    // A null region counts as not tapped, and so does a dead one even if its pressed bit is set.
    // Callers can therefore test regions without checking the mode or the lock themselves.
    return r && !(r->attr & TOUCH_ATTR_NO_HITS) && (r->state & TOUCH_PRESSED);
}

// The flag is inverted: live means TOUCH_ATTR_NO_HITS is cleared. Other attribute bits, such as
// TOUCH_ATTR_NO_FRONT, stay as they were.
void region_set_live(TouchRegion* r, bool on) {
    if (!r) return;
    if (on) r->attr &= ~TOUCH_ATTR_NO_HITS;
    else r->attr |= TOUCH_ATTR_NO_HITS;
}

// Rebuilds the region in `slot`, destroying the old one first. `attr` is added to the attributes
// the region already has, not put in their place.
void region_make(TouchRegion** slot, uint32_t layout, const char* node, uint32_t attr) {
    touch_region_destroy(slot);
    // The node's shapes straight from the layout's "region" composition (as the touch
    // layer reads them), without a layout instance per region.
    const AetScene* scene = aet_find_scene(layout);
    const AetLayer* regions = scene ? aet_find_comp(aet_root_comp(scene), "region") : nullptr;
    const AetLayer* found = regions && node ? aet_layer_find(regions, node) : nullptr;
    if (found) {
        const int nested = found->kind == AET_ITEM_COMP && found->comp ? aet_count_layers(found->comp, 0) : 0;
        // Nested layers are taken from the highest index down, then the node's own layer at i ==
        // 0. With two nested layers the order is child 1, child 0, the node. Layers that yield no
        // region are skipped.
        for (int i = nested; i >= 0; --i) {
            const AetLayer* l = i == 0 ? found : aet_layer_by_order(found->comp, i - 1);
            AetRegion g;
            if (!l || !aet_region_from_layer(l, &g)) continue;
            if (g.kind == 1) touch_region_create_circle(slot, g.v[0], g.v[1], g.v[2]);
            else touch_region_create_rect(slot, g.v[0], g.v[1], g.v[2], g.v[3], g.v[4]);
        }
    }
    // With no scene, node or usable shape, an empty region is allocated so that the slot can still
    // carry attributes.
    if (!*slot) touch_region_alloc(slot);
    if (*slot) (*slot)->attr |= attr;
}

uint32_t item_kind(uint32_t id) { return cstm_item_kind(id); }

// Goes from item to part record and accepts slots 0 to 3 only, so a result other than -1 can index
// the four-entry part arrays.
int part_slot_of(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    CstmPartRecord rec;
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_PART ||
        !cstm_part_record_of_part(it->kind_value, &rec))
        return -1;
    return rec.slot >= 0 && rec.slot <= 3 ? rec.slot : -1;
}

// Anything that is not a chip, or has a kind value above 318, gives -1; a valid result is 0 to
// 318.
int chip_index_of(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_CHIP || it->kind_value > 318) return -1;
    return int(it->kind_value);
}

// Gives -1 both for items that are not chips and for chips without a table row. Callers use that
// to recognise a slot that holds no chip they can show.
int chip_group_of(uint32_t id) {
    const int n = chip_index_of(id);
    CstmChipRow r;
    if (n < 0 || !chip_table_row(n, &r)) return -1;
    return r.group;
}

// Without a sub screen this is true for any entry, so the hand-off in update() never waits for a
// window that does not exist. With one, entries outside 0 to 2 read as false.
bool sub_list_flag(const CustomizeTaskWork& w, int entry) {
    return !w.sub_screen || (entry >= 0 && entry < 3 && w.sub_screen->list_flags[entry]);
}

}  // namespace cstm

using namespace cstm;

// Releases the same resources as end() but leaves w untouched; restoring an uncommitted setup
// happens in end() alone.
CustomizeCategorySelect::~CustomizeCategorySelect() {
    destroy_regions();
    list.end();
    stock_view.end();
}

void CustomizeCategorySelect::destroy_regions() {
    for (TouchRegion** r : {part_regions, arms_slot_regions, class_regions, net_set_regions})
        for (int i = 0; i < 4; ++i) touch_region_destroy(&r[i]);
    for (TouchRegion*& r : chip_regions) touch_region_destroy(&r);
    for (TouchRegion*& r : reserve_regions) touch_region_destroy(&r);
    for (TouchRegion** r : {&chip_list_region, &dev_region, &req_arms_region, &net_set_reset_region, &decide_region,
                            &back_region, &stock_region})
        touch_region_destroy(r);
}

// Resets the select for a new visit and creates its regions, all dead until the first activate().
// Of the mask bits tested here and later, 2 selects the shop behaviour, 4 allows the back button
// and 8 enables the stock view.
void CustomizeCategorySelect::begin(CustomizeTaskWork& w, int m) {
    mask = m;
    w.camera_button_enabled = 0;
    w.camera_turned = 1;
    pdata_copy_custom_block(w.item_work);
    region_set_live(w.camera_region, true);
    confirm_state = handoff_phase = handoff_phase_prev = 0;
    committed = 0;
    buttons_live = refresh_badges = refresh_req_badge = 1;
    std::memset(net_set_usable, 0, sizeof net_set_usable);
    net_set_applied = 0;
    list.start(w, m);
    stock_view.begin(&w.stats);
    // Replaces the 0 set above. In mode 2 the visit counts as committed from the start, so end()
    // keeps the setup whatever the player answers.
    committed = w.mode_id == 2;
    // In the shop the flags stay 0 from the memset, so no net set can be applied there.
    if (!(mask & 2))
        for (int i = 0; i < 4; ++i) net_set_usable[i] = cstm_net_set_is_valid(w.net_sets[i]);
    const uint32_t L = CSTM_LAYOUT_ROBOT;
    for (int i = 0; i < 4; ++i) {
        region_make(&part_regions[i], L, kPartNodes[i], kInactive);
        region_make(&arms_slot_regions[i], L, kArmsSlotNodes[i], kInactive);
        region_make(&class_regions[i], L, kClassNodes[i], kInactive);
        region_make(&net_set_regions[i], L, kNetSetNodes[i], kInactive);
    }
    for (int i = 0; i < 12; ++i) {
        char name[16];
        // Node names count from 01 while the array counts from 0: chip_regions[0] is t_chip_01 and
        // chip_regions[11] is t_chip_12.
        std::snprintf(name, sizeof name, "t_chip_%02d", i + 1);
        region_make(&chip_regions[i], L, name, kInactive);
    }
    region_make(&chip_list_region, L, "t_wep_chip", kInactive);
    region_make(&dev_region, L, "t_chip_left_kaihatutyu", kInactive);
    region_make(&reserve_regions[0], L, "t_chip_left_yoyaku1", kInactive);
    region_make(&reserve_regions[1], L, "t_chip_left_yoyaku2", kInactive);
    region_make(&req_arms_region, L, "t_rqwep", kInactive);
    region_make(&net_set_reset_region, L, "t_btn_netset_reset", kInactive);
    region_make(&decide_region, CSTM_LAYOUT_DECIDE, "t_01", kInactive);
    region_make(&back_region, CSTM_LAYOUT_DECIDE, "t_02", kInactive);
    region_make(&stock_region, CSTM_LAYOUT_STOCK, "t_open_close", kInactive);
    // Published here because export_state() first runs at the end of the first update, and readers
    // would otherwise see an old class until then.
    w.shared.arms_class = list.arms_class;
}

// Requests the hand-off. The phase switch comes later in the same update(), so the list is built
// and the buttons go dead in the frame of the tap. Callers set the list's slot or tab fields
// before that switch runs.
void CustomizeCategorySelect::open_view(int view) {
    list.view = view;
    handoff_phase = 1;
    cstm_cue(0x100BD);
}

// Runs one frame and returns true when the select may be closed. The order matters: taps, then the
// answer to the question, then the hand-off, the stock view, and last the badges, region states
// and export that depend on them.
bool CustomizeCategorySelect::update(CustomizeTaskWork& w) {
    bool done = false;
    uint32_t ev0 = 0, ev1 = 0, ev2 = 0;
    // The list's bits are those of a frame it runs in: once it has closed (its close is
    // bit 18) they must not be exported again, or every later frame repeats the close.
    for (uint32_t& e : list.ev) e = 0;
    const bool shop = (mask & 2) != 0;
    bool toggle_view = false;
    int view_target = -1;

    // Taps are read in the idle state only. State 1 waits for an answer, 2 waits for the window to
    // close after a no, and 3 is finishing.
    if (confirm_state == 0) {
        uint16_t saved_chips[16];
        cstm_chips_of(w.saved, saved_chips);
        for (int i = 0; i < 4; ++i) {
            if (!region_tapped(part_regions[i])) continue;
            list.part_slot = i;
            list.build_start = -1;
            // Views 0 to 2 are parts, arms and chips; 4 to 6 are the same three lists in the shop.
            open_view(shop ? 4 : 0);
            ev1 |= 1u << 22;
            break;
        }
        for (int i = 0; i < 4; ++i) {
            // The unlock table is indexed class x 4 + slot: class 2 with slot 1 reads entry 9. A
            // locked slot ignores the tap without a sound.
            if (!region_tapped(arms_slot_regions[i]) ||
                !owned_or_open(w, kSlotUnlockItems[list.arms_class * 4 + i]))
                continue;
            list.arms_slot = i;
            open_view(shop ? 5 : 1);
            ev1 |= 1u << 23;
            break;
        }
        for (int i = 0; i < 4; ++i) {
            // Switching class opens no list. It changes which arms the next slot tap shows, and a
            // tap on the current class does nothing.
            if (!region_tapped(class_regions[i]) || i == list.arms_class || !owned_or_open(w, kClassItems[i])) continue;
            list.arms_class = i;
            cstm_cue(0x100E0);
            ev1 |= 1u << 24;
            break;
        }
        for (int i = 0; i < 12; ++i) {
            if (!region_tapped(chip_regions[i])) continue;
            // Looks the slot up through the equipped chips, since one chip may cover several
            // slots. A result of 0 means there is nothing to open.
            const uint16_t chip = cstm_chip_overflow_item(saved_chips, i);
            if (chip == 0) continue;
            list.chip_tab = chip_group_of(chip) < 0 ? 0 : chip_group_of(chip);
            list.build_start = i;
            open_view(shop ? 6 : 2);
            ev1 |= 1u << 25;
            break;
        }
        // Opens the chip list on the tab of the first equipped chip that has a group, or tab 0
        // when none has. This tap also skips the branch below, so decide, back and the other
        // buttons are not read in that frame.
        const bool chip_list = region_tapped(chip_list_region);
        if (chip_list) {
            list.chip_tab = 0;
            for (int i = 0; i < 16; ++i) {
                const int g = chip_group_of(saved_chips[i]);
                if (g >= 0) {
                    list.chip_tab = g;
                    break;
                }
            }
            list.build_start = 0;
            open_view(shop ? 6 : 2);
            ev1 |= 1u << 25;
        } else {
            TouchRegion* const dev[3] = {dev_region, reserve_regions[0], reserve_regions[1]};
            for (int k = 0; k < 3; ++k) {
                if (!region_tapped(dev[k])) continue;
                // Three consecutive 16-bit chip numbers start at offset 10 of the development
                // block: k = 0 is the chip in development, 1 and 2 the reserves.
                const uint16_t chip = get_u16le(w.stats.b + CSTM_STATS_CHIPDEV + 10 + 2 * size_t(k));
                if (chip_group_of(chip) < 0) continue;
                list.chip_tab = chip_group_of(chip);
                // Gives -2, -3 or -4, the start codes that build() takes for the developing and
                // reserved chips. No shop test is needed, as activate() keeps these regions dead
                // outside the shop.
                list.build_start = -2 - k;
                open_view(6);
                ev1 |= 1u << (27 + k);
                break;
            }
            if (region_tapped(req_arms_region) && pdata_has_selected_item()) {
                list.req_arms_index = 0;
                open_view(3);
                ev1 |= 1u << 30;
            }
            for (int i = 0; i < 4; ++i) {
                if (!region_tapped(net_set_regions[i]) || !net_set_usable[i]) continue;
                const uint8_t* set = w.net_sets[i];
                // Both copies receive the set, so the display and the setup to be committed stay
                // in step. The set holds four units of 4 bytes, then 64 bytes of arms and chips at
                // 16, then the requested arms at 80.
                for (CustomData* cd : {&w.saved, &w.edited}) {
                    for (int p = 0; p < 4; ++p) cd_set_u16(*cd, cdoff::UNITS + 4 * size_t(p), get_u16le(set + 4 * size_t(p)));
                    std::memcpy(cd->b + cdoff::ARMS, set + 16, 64);
                    const uint16_t req = get_u16le(set + 80);
                    // Requested arms that are not owned, or whose condition is not met, are left
                    // out; the previous choice then stays.
                    if (cstm_item_work_is_owned(&w.item_work, req) && cstm_item_simple_met(req))
                        cd_set_u16(*cd, cdoff::REQ_ARMS, req);
                }
                net_set_applied = 1;
                cstm_cue(0x100BD);
                ev2 |= 1u << (4 + i);
            }
            // Puts back all that copy_setup() covers, so part, arms and chip changes made after
            // the net set was applied are undone too.
            if (region_tapped(net_set_reset_region) && net_set_applied) {
                copy_setup(w.saved, w.revert);
                copy_setup(w.edited, w.revert);
                net_set_applied = 0;
                cstm_cue(0x100DB);
                ev2 |= 1u << 9;
            }
            if (region_tapped(decide_region)) {
                uint16_t chips[16];
                cstm_chips_of(w.edited, chips);
                const int capacity = cstm_chip_capacity(w.edited);
                const int cost = cstm_chip_cost_sum(chips);
                // Outside the shop a question is always asked: a capacity of 100 against a cost of
                // 120 gives tag 24 with the warning, a cost of exactly 100 gives tag 23. The shop
                // asks only when the chips do not fit.
                if (!shop) {
                    question(w, capacity < cost ? 24 : 23);
                    confirm_state = 1;
                } else if (capacity >= cost) {
                    // Skips the question. The check further down finishes the select in this same
                    // frame if no message window is open.
                    confirm_state = 3;
                } else {
                    question(w, 25);
                    confirm_state = 1;
                }
                cstm_cue(0x100CE);
                ev0 |= 1u << 2;
            }
            if (region_tapped(back_region)) {
                question(w, 26);
                confirm_state = 1;
                cstm_cue(0x100DA);
                ev0 |= 1u << 3;
            }
            // An open message blocks this button. The toggle is just noted here and carried out in
            // the stock view step, because the list can ask for it as well.
            if (region_tapped(stock_region) && !cstm_msg_is_open(w)) {
                cstm_cue(stock_view.open ? 0x100DB : 0x100BE);
                toggle_view = true;
                ev2 |= 1u << 13;
            }
        }
    }

    if (confirm_state == 1) {
        const int answer = cstm_msg_answer(w);
        const int tag = w.message_tag;
        if (answer == 1 && (tag == 23 || tag == 24 || tag == 25)) {
            committed = 1;
            uint16_t units[8], chips[16], fitted[16];
            cstm_units_of(w.edited, units);
            cstm_chips_of(w.edited, chips);
            // The fitted chips replace those in w.edited before anything is compared or committed,
            // so the comparison with w.revert and the commit both see the final chips.
            cstm_item_list_fill(units, fitted, chips);
            cstm_set_chips(w.edited, fitted);
            // If the slot chips differ from those in the stats, the stats are stored and read back
            // first and the setup is then committed without a comparison. Otherwise it is
            // committed only if it differs from w.revert.
            if (std::memcmp(w.chip_slots_saved, w.stats.b + CSTM_STATS_FAB_CHIPS, sizeof w.chip_slots_saved) != 0) {
                std::memcpy(w.stats.b + CSTM_STATS_FAB_CHIPS, w.chip_slots_saved, sizeof w.chip_slots_saved);
                pdata_set_stats(w.stats);
                pdata_get_stats(w.stats);
                cstm_commit_custom(&w.edited);
            } else if (!cstm_custom_equal(&w.edited, &w.revert)) {
                cstm_commit_custom(&w.edited);
            }
            confirm_state = 3;
            done = true;
            w.message_tag = 0;
        } else if (answer == 1 && tag == 26) {
            // Leaves without touching `committed`, so end() restores the setup unless the visit
            // was already counted as committed.
            confirm_state = 3;
            done = true;
            w.message_tag = 0;
        } else if (answer == 2 || answer == -2) {
            // Goes through state 2 rather than straight to 0, so that taps are not read while the
            // window is still closing.
            confirm_state = 2;
            w.message_tag = 0;
        }
    }
    if ((confirm_state == 2 || confirm_state == 3) && !cstm_msg_is_open(w)) {
        if (confirm_state == 2) confirm_state = 0;
        else done = true;
    }

    // The hand-off of the touch panel to the category list and back.
    handoff_phase_prev = handoff_phase;
    switch (handoff_phase) {
    case 1:
        buttons_live = 0;
        w.camera_button_enabled = 1;
        w.camera_turned = 0;
        list.build(w);
        handoff_phase = 2;
        break;
    case 2:
        // Holds here, with the buttons dead, until the sub-monitor reports its category window
        // open. The list then opens and gets its first update in the same frame through the
        // fallthrough.
        if (!sub_list_flag(w, 0)) break;
        list.open_list(w);
        handoff_phase = 3;
        ev1 |= 1u << 17;
        [[fallthrough]];
    case 3: {
        const bool finished = list.update(w, stock_view.open);
        if (list.refresh_request) refresh_badges = 1;
        if (list.refresh_req_request) refresh_req_badge = 1;
        // The list's requests are cleared once they are copied to the select's own flags; left
        // set, they would force a recount every frame.
        list.refresh_request = list.refresh_req_request = 0;
        if (list.detail_request) {
            list.detail_request = 0;
            toggle_view = true;
            ev2 |= 1u << 13;
            const CustomItem* it = cstm_get_item(list.cursor_item());
            // The view is aimed at a medal only if the item has no unlock row and its first medal
            // number is at most 168. Otherwise it opens with no target.
            if (it && !cstm_item_unlock_row(list.cursor_item()) && it->cond.medals[0][0] <= 168)
                view_target = it->cond.medals[0][0];
        }
        if (finished) handoff_phase = 4;
        break;
    }
    case 4:
        // Waits for the sub-monitor's press animation to end before the list is marked inactive.
        // The buttons come back one frame later, in phase 5.
        if (!sub_list_flag(w, 1)) break;
        list.active = 0;
        w.camera_button_enabled = 0;
        handoff_phase = 5;
        ev1 |= 1u << 20;
        break;
    case 5:
        list.view = -1;
        buttons_live = 1;
        w.camera_turned = 1;
        handoff_phase = 0;
        break;
    default: break;
    }

    // The material and medal view.
    if (mask & 8) {
        if (toggle_view) {
            if (stock_view.open) {
                stock_view.close();
            } else {
                CstmMedalInfo medal;
                int page = 0;
                // Flag 0x10 is tested first, so a medal with both flags opens page 2 and one with
                // 0x8 alone page 1. Page 0 is opened without a target.
                if (view_target >= 0 && cstm_medal_info(view_target, &medal))
                    page = (medal.flags & 0x10) ? 2 : (medal.flags & 0x8) ? 1 : 0;
                stock_view.open_page(page, page == 0 ? -1 : view_target);
            }
            ev2 |= 1u << 15;
        }
        if (stock_view.update(w)) {
            refresh_badges = 1;
            ev2 |= 1u << 15;
        }
        // Handled here and not in activate(), because this button must stay live while the view is
        // open in order to close it. The event bit is the one exported last frame, as
        // export_state() has not run yet.
        region_set_live(stock_region, stock_view.dlg_state == 0 && !(w.shared.events[2] & (1u << 29)));
    }

    badges(w);
    activate(w);
    export_state(w, ev0, ev1, ev2);
    return done;
}

// Recounts the badges on request only, since a full refresh walks the whole id range 25 times: 4
// part slots, 16 arms slots, 4 chip tabs and the requested arms.
void CustomizeCategorySelect::badges(CustomizeTaskWork& w) {
    if (!refresh_badges && !refresh_req_badge) return;
    const bool shop = (mask & 2) != 0;
    auto fill = [&](CstmBadge& b, int view, int slot, int cls, int tab, bool open) {
        b = CstmBadge{};
        for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
            if (!list.member(w, view, slot, cls, tab, id)) continue;
            ++b.total;
            const bool unlocked = cstm_item_work_is_unlocked(&w.item_work, id);
            const bool owned = cstm_item_work_is_owned(&w.item_work, id);
            if (unlocked && cstm_item_work_is_recent(&w.item_work, id)) b.has_new = 1;
            if (!owned && cstm_is_requested(w, id)) b.has_requested = 1;
            // In the shop `count` is the owned share of `total`: 10 members with 4 unlocked and
            // owned give 4 of 10. A locked arms slot keeps its total but counts 0. Elsewhere both
            // numbers are equal.
            if (shop && unlocked && owned && open) ++b.count;
            if (shop && unlocked && !owned) {
                const CustomItem* it = cstm_get_item(id);
                if (it && (it->cond.acquire & 0x800) && !(it->cond.acquire & 0x1F0000) &&
                    cstm_item_acquire_met(&w.item_work, id))
                    ++b.buyable;
            }
        }
        if (!shop) b.count = b.total;
    };
    if (refresh_badges) {
        for (int p = 0; p < 4; ++p) fill(part_badges[p], shop ? 4 : 0, p, 0, 0, true);
        for (int c = 0; c < 4; ++c)
            for (int s = 0; s < 4; ++s)
                fill(arms_badges[c * 4 + s], shop ? 5 : 1, s, c, 0, owned_or_open(w, kSlotUnlockItems[c * 4 + s]));
        for (int t = 0; t < 4; ++t) fill(chip_badges[t], shop ? 6 : 2, 0, 0, t, true);
        fill(req_badge, 3, 0, 0, 0, true);
    } else if (refresh_req_badge) {
        // The smaller request recounts chip tab 3 alone; a full refresh already includes it.
        fill(chip_badges[3], shop ? 6 : 2, 0, 0, 3, true);
    }
    refresh_badges = refresh_req_badge = 0;
}

// Sets the regions from this frame's final state. It has to run after the hand-off and stock view
// steps, or a button could take one more tap after a list or the view has opened.
void CustomizeCategorySelect::activate(CustomizeTaskWork& w) {
    const bool on = buttons_live && !stock_view.open;
    for (int i = 0; i < 4; ++i) {
        region_set_live(part_regions[i], on);
        region_set_live(arms_slot_regions[i], on);
        region_set_live(class_regions[i], on);
    }
    for (TouchRegion* r : chip_regions) region_set_live(r, on);
    region_set_live(chip_list_region, on);
    // The camera region also stays live while the list is up, when the other buttons are dead.
    region_set_live(w.camera_region, on || w.camera_button_enabled);
    const bool dev = (mask & 2) != 0;
    region_set_live(dev_region, on && dev);
    for (TouchRegion* r : reserve_regions) region_set_live(r, on && dev);
    region_set_live(req_arms_region, on && !dev);
    for (TouchRegion* r : net_set_regions) region_set_live(r, on && !dev);
    region_set_live(net_set_reset_region, on && !dev);
    region_set_live(decide_region, on);
    region_set_live(back_region, on && (mask & 4));
    list.set_buttons_active(list.active != 0, stock_view.open != 0);
}

// Publishes the state for other readers of w.shared. The badge and brand pointers refer to members
// of this object and its list, so they hold only while those live and are not rebuilt.
void CustomizeCategorySelect::export_state(CustomizeTaskWork& w, uint32_t ev0, uint32_t ev1, uint32_t ev2) {
    CustomizeShared& s = w.shared;
    s.cursor_item = uint16_t(list.cursor_item());
    s.buy_item = list.can_buy ? uint16_t(list.cursor_item()) : 0;
    s.cursor_entry = list.active_pager();
    s.view = list.view;
    s.phase = handoff_phase_prev;
    s.view_flags = mask;
    s.list_active = list.in_group;
    s.touched_row = list.touched_row;
    s.part_slot = list.part_slot;
    s.arms_slot = list.arms_slot;
    s.arms_class = list.arms_class;
    s.chip_group = int8_t(list.chip_tab);
    s.req_arms_index = list.req_arms_index;
    s.entries = list.active_pager().items;
    // Brand rows are offered at the top level only, and only if there is exactly one brand per top
    // item, so a row number can index both lists.
    const bool brand_level = !list.in_group && !list.brands.empty() && list.brands.size() == list.top_items.size();
    s.brands = brand_level ? list.brands.data() : nullptr;
    s.brand_count = brand_level ? int32_t(list.brands.size()) : 0;
    s.part_badges = part_badges;
    s.arms_badges = arms_badges;
    s.chip_badges = chip_badges;
    s.req_badge = &req_badge;
    // The list's bits, then the select's own.
    s.events[0] = list.ev[0] | ev0;
    uint32_t e1 = list.ev[1] | ev1;
    if (list.active) e1 |= 1u << 21;
    s.events[1] = e1;
    uint32_t e2 = list.ev[2] | ev2;
    for (int i = 0; i < 4; ++i)
        if (net_set_usable[i]) e2 |= 1u << i;
    if (net_set_applied) e2 |= 1u << 8;
    if (stock_view.open) e2 |= 1u << 14;
    // Bit 16 belongs to another writer and survives; the remaining bits are rebuilt every update,
    // which makes the tap events last a single frame.
    s.events[2] = (s.events[2] & (1u << 16)) | e2;
    // Bits 10 to 14 are kept from the shared word, and the same bits from the list are masked off
    // so they cannot disturb them.
    s.events[3] = (s.events[3] & (0x1Fu << 10)) | (list.ev[3] & ~(0x1Fu << 10));
}

// Closes the visit. Without a commit both working copies go back to w.revert, which also undoes an
// applied net set.
void CustomizeCategorySelect::end(CustomizeTaskWork& w) {
    destroy_regions();
    if (!committed) {
        w.edited = w.revert;
        w.saved = w.revert;
    }
    list.end();
    stock_view.end();
}

void CustomizeCategorySelect::draw(CustomizeTaskWork&) { stock_view.draw(); }
