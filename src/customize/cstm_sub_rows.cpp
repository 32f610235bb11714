// The item list's rows filled from the shared block: names and icons of the entry shown in
// each row, the equipped, cart, new and plate marks, the dark overlay and the cursor row's
// press (see cstm_sub_list.h).
#include <algorithm>
#include <cstdio>

#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub_list.h"
#include "customize/cstm_sub_list_util.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/cstm_sub_slots.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "base/bytes.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"

using namespace cstm_list_util;

// Writes x and y only on success; for a missing region or a kind other than 0 they keep their
// values and the caller gets false. The centre is cut to whole units: x 10 and width 25 give 22.
bool cstm_region_centre(uint32_t layout, const char* name, float* x, float* y) {
    AetRegion g;
    if (!aet_find_region(&g, layout, name) || g.kind != 0) return false;
    *x = float(int(g.v[0] + g.v[2] * 0.5f));
    *y = float(int(g.v[1] + g.v[3] * 0.5f));
    return true;
}

bool cstm_list_region_centre(const char* name, float* x, float* y) { return cstm_region_centre(kLayout, name, x, y); }

namespace {

// The entry a row shows (its item id in the low half), -1 past the entry count.
int64_t entry_of(const ItemPager& p, int r) {
    // Rows count from the top of the visible page: top 20 and row 3 read entry 23. A missing list
    // or a negative top also gives -1, which callers must test before narrowing to 32 bits, where
    // it would look like a large id.
    const int i = p.top + r;
    if (!p.items || i < 0 || i >= p.count || p.top < 0) return -1;
    return int64_t(p.items[i] & 0xFFFFu);
}

// Blanks a row without touching row.state; the callers set that to 0 themselves, which makes the
// row refill completely when an entry returns to it.
void hide_row(ListRow& row) {
    for (int i = 0; i < 7; ++i) show(row.slot(i), false);
    for (AetSlot& ic : row.icons)
        if (aet_obj_is_active(&ic.obj)) aet_obj_stop(&ic.obj);
    row.highlight = 0;
}

bool owned(const CustomizeShared& sh, uint32_t id) { return sh.item_work && cstm_item_work_is_owned(sh.item_work, id); }
bool requested(const CustomizeShared& sh, uint32_t id) {
    // Id 0 is refused first, because a zeroed request entry would otherwise match it. The five ids
    // are stored low byte first: 0x34, 0x12 is 0x1234.
    if (!sh.requested_items || !id) return false;
    for (int i = 0; i < 5; ++i)
        if ((uint32_t(sh.requested_items[2 * i]) | uint32_t(sh.requested_items[2 * i + 1]) << 8) == id) return true;
    return false;
}
int chip_of(uint32_t id) {
    const CustomItem* it = id >= 1 && id <= 18526 ? cstm_get_item(id) : nullptr;
    return it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP && it->kind_value <= 318 ? int(it->kind_value) : -1;
}

// The cursor row's press: "on_st" to "on_end" once, then back to its idle loop.
void row_press(AetSlot& s, bool trigger, uint8_t* busy) {
    if (!s.obj) return;
    // State 2 marks a running press: while it lasts, *busy is set to 0 on each call after the
    // triggering one. The call that finds it finished restores the idle loop and leaves *busy
    // alone; a new trigger restarts the press from the beginning.
    if (trigger) {
        aet_obj_set_segment(&s.obj, "on_st", "on_end");
        set_loop(s.obj, false);
        set_state(s, 2);
    } else if (state(s) == 2) {
        if (aet_obj_is_finished(&s.obj)) {
            aet_obj_set_segment(&s.obj, nullptr, "on_st");
            set_loop(s.obj, true);
            set_state(s, 0);
        } else if (busy) {
            *busy = 0;
        }
    }
}

// The brand of entry `i` of a category-level list (null when the main side published no
// brands for it, or they do not match the entry).
const CstmBrand* brand_of(const CustomizeShared& sh, int i, uint32_t key) {
    if (!sh.brands || i < 0 || i >= sh.brand_count) return nullptr;
    // The index alone is not enough: the brand's key must match the row's entry, and a positive
    // count needs an item array, so brand_item can index a returned brand by checking its count
    // alone.
    const CstmBrand& b = sh.brands[i];
    if (uint32_t(b.key) != key || b.count < 0 || (b.count > 0 && !b.items)) return nullptr;
    return &b;
}
uint32_t brand_item(const CstmBrand* b, int k) { return b && k >= 0 && k < b->count ? b->items[k] & 0xFFFFu : 0; }

// The text callback receives the address of these arrays, so they need static storage.
const char kWebName[] = "Orvix";
const char kSeedName[] = "シード";

// The brand row's name and icon: parts by the series of the brand's items, arms by its
// weapon type, the web service's and the seed brand by their own name and icon.
void brand_names(ListRow& row, const CstmBrand* b, bool arms) {
    const uint32_t first = brand_item(b, 0);
    AetObj** o = &row.button.obj;
    if (!b) {
        aet_node_set_callback("name_DM", o, cstm_node_blank, 0);
        aet_node_set_callback("icon_DM", o, cstm_node_blank, 0);
    } else if (!arms) {
        aet_node_set_callback("name_DM", o, cstm_node_part_series_name, first);
        aet_node_set_callback("icon_DM", o, cstm_node_part_series_icon, first);
    } else if (b->key == 187) {
        aet_node_set_callback("name_DM", o, aet_node_text_callback, reinterpret_cast<uintptr_t>(kWebName));
        aet_node_set_callback("icon_DM", o, cstm_node_web_brand_icon, 0);
    } else if (b->key == 188) {
        aet_node_set_callback("name_DM", o, aet_node_text_callback, reinterpret_cast<uintptr_t>(kSeedName));
        aet_node_set_callback("icon_DM", o, cstm_node_seed_brand_icon, 0);
    } else {
        aet_node_set_callback("name_DM", o, cstm_node_arms_type_name, first);
        aet_node_set_callback("icon_DM", o, cstm_node_arms_type_icon, first);
    }
}

bool brand_buyable(const CustomizeShared& sh, const CstmBrand* b) {
    // A missing brand, an empty one or absent item work all count as not buyable, so the brand's
    // row is darkened in the shop.
    if (!b || !sh.item_work) return false;
    for (int k = 0; k < b->count; ++k)
        if (cstm_shop_item_buyable(brand_item(b, k), sh.item_work, false, false)) return true;
    return false;
}
bool brand_requested(const CustomizeShared& sh, const CstmBrand* b) {
    for (int k = 0; b && k < b->count; ++k)
        if (requested(sh, brand_item(b, k)) && !owned(sh, brand_item(b, k))) return true;
    return false;
}

// The popularity icons of a row from the session block: for each class block looked in
// (all four, or only `only_class`), the best rank 1..3 at which one of `ids` is listed in
// the entries first..first + n - 1 gives one icon "info_trend_<kind><class><rank>", one
// sprite 0xB02F6 width apart from the row centre. Redrawn only while the session block
// holds data; otherwise the icons stay as they were.
void row_trends(ListRow& row, const CustomizeShared& sh, const char* kind, const uint32_t* ids, int n_ids,
                int first, int n, int only_class) {
    // The gate comes before the icons are stopped, so calls without this bit leave the row's icons
    // alone. Past it, a null session block or an empty id list leaves the row with none.
    if (!bit(sh.events[2], 16)) return;
    for (AetSlot& ic : row.icons)
        if (aet_obj_is_active(&ic.obj)) aet_obj_stop(&ic.obj);
    if (!sh.session_block || !ids || n_ids <= 0) return;
    static const char* const kClass[4] = {"as", "hvy", "snp", "sup"};
    const float step = float(std::max(spr_get_width(0xB02F6), 0));
    int shown = 0;
    for (int c = 0; c < 4 && shown < 4; ++c) {
        if (only_class >= 0 && c != only_class) continue;
        int best = 0;
        for (int e = first; e < first + n && e >= 0 && e < 12; ++e) {
            // Each class has 12 entries of three 16-bit ids, 6 bytes an entry: class 2, entry 5
            // starts at (24 + 5) * 6 = 174, and its rank 2 id is at 176.
            const uint8_t* at = sh.session_block + (size_t(c) * 12 + size_t(e)) * 6;
            // Later entries are searched only for ranks better than the best so far; setting best
            // also ends this loop, as the next rank is no longer below it.
            for (int rank = 1; rank <= 3 && (best == 0 || rank < best); ++rank) {
                const uint32_t listed = bytes::get_u16le(at + 2 * (rank - 1));
                if (!listed) continue;
                for (int k = 0; k < n_ids; ++k)
                    if ((ids[k] & 0xFFFFu) == listed) {
                        best = rank;
                        break;
                    }
            }
        }
        if (!best) continue;
        char name[40];
        std::snprintf(name, sizeof name, "info_trend_%s%s%d", kind, kClass[c], best);
        // Icons are packed by shown, not by class: hits for classes 0 and 2 take places 0 and 1.
        AetSlot& ic = row.icons[shown];
        setup(ic, name, nullptr, nullptr, true, 20.0f);
        place(ic, row.centre_x + float(shown) * step, row.centre_y);
        ++shown;
    }
}

void advance(ListRow& row) {
    for (int i = 0; i < ListRow::kSlots; ++i)
        if (row.slot(i).obj && (row.slot(i).flags & 0x2u)) aet_obj_update(row.slot(i).obj);
}

}  // namespace

void list_rows_parts(const CustomizeShared& sh, ListRow* rows, int n, uint8_t* busy) {
    if (!rows) return;
    const uint32_t A = sh.events[0], B = sh.events[1], C = sh.events[2];
    const bool trigger = bit(B, 15) || bit(C, 10) || bit(C, 12) || bit(A, 10);
    const ItemPager& p = sh.cursor_entry;
    // Views 1 and 5 list arms, views 4 and 5 are the shop, so 5 is both; list_active 0 means that
    // the rows hold brands rather than single items.
    const bool arms = sh.view == 1 || sh.view == 5, shop = sh.view == 4 || sh.view == 5;
    const bool brand = sh.list_active == 0;
    const int cls = std::clamp(sh.arms_class, 0, 3);
    for (int r = 0; r < n; ++r) {
        ListRow& row = rows[r];
        const int64_t e = entry_of(p, r);
        if (e < 0) {
            hide_row(row);
            row.state = 0;
            continue;
        }
        const uint32_t id = uint32_t(e);
        // A row is filled when it is new (state 0) or when a trigger bit is set; otherwise its
        // callbacks, marks and plates stay as they are and only the press and the animation below
        // run.
        if (row.state == 0 || trigger) {
            show(row.button, true);
            const CstmBrand* b = brand ? brand_of(sh, p.top + r, id) : nullptr;
            if (!brand) {
                if (arms) {
                    aet_node_set_callback("star_DM", &row.button.obj, cstm_node_arms_stars, id);
                    aet_node_set_callback("name_DM", &row.button.obj, cstm_node_arms_name, id);
                    aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_arms_icon, id);
                } else {
                    aet_node_set_callback("name_DM", &row.button.obj, cstm_node_part_name, id);
                    aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_part_series_icon, id);
                }
            } else {
                brand_names(row, b, arms);
            }
            // Trend entries: the part slot in every class block, or the arms slot in the
            // block of the class shown.
            const int slot_entry = arms ? 4 + std::clamp(sh.arms_slot, 0, 3) : std::clamp(sh.part_slot, 0, 3);
            if (brand)
                row_trends(row, sh, "cls_", b ? b->items : nullptr, b ? b->count : 0, slot_entry, 1, arms ? cls : -1);
            else
                row_trends(row, sh, "", &id, 1, slot_entry, 1, arms ? cls : -1);
            // The equipped mark belongs to views 0 and 1 at item level; shop views and brand rows
            // leave it off.
            bool equipped = false;
            if (!brand && sh.view == 0) equipped = id == cd_part(sh.edited, std::clamp(sh.part_slot, 0, 3));
            if (!brand && sh.view == 1) equipped = id == cd_arms(sh.edited, cls, std::clamp(sh.arms_slot, 0, 3));
            show(row.state_mark, equipped);
            // The cart mark needs mode 2, and a refill drops it once the item is owned, even if
            // the request is still listed.
            if (brand)
                show(row.cart, sh.mode_id == 2 && brand_requested(sh, b));
            else
                show(row.cart, sh.mode_id == 2 && requested(sh, id) && !owned(sh, id));
            if (shop && brand) {
                // The brand darkens unless some item of it can be bought now.
                show(row.alert, false);
                show(row.overlay, !brand_buyable(sh, b));
                show(row.new_mark, false);
            } else if (shop) {
                // The order decides: ownership wins, and the unlock row is consulted only for
                // items that are not owned.
                const char* plate = owned(sh, id) ? "btn_shop_bought"
                                    : cstm_item_unlock_row(id)  ? "btn_shop_misikyu"
                                                           : "btn_shop_mikaiho";
                setup(row.alert, plate);
                place(row.alert, row.centre_x, row.centre_y);
                // Without item work nothing counts as buyable, so the row darkens.
                show(row.overlay, !(sh.item_work && cstm_shop_item_buyable(id, sh.item_work, false, false)));
                show(row.new_mark, sh.item_work && cstm_item_work_is_recent(sh.item_work, id));
            } else {
                show(row.alert, false);
                show(row.overlay, false);
                show(row.new_mark, false);
            }
            row.state = 1;
        }
        // The press is checked on every call, outside the refill, because bit 0 lasts one frame.
        // Cursor and top are both list positions: top 20 and cursor 23 press row 3. Only the brand
        // level passes busy on.
        const bool cursor_row = p.cursor == p.top + r;
        row_press(row.button, cursor_row && bit(A, 0), brand ? busy : nullptr);
        if (sh.mode_id == 2) row_press(row.cart, cursor_row && bit(A, 0), nullptr);
        advance(row);
    }
}

void list_rows_chips(const CustomizeShared& sh, ListRow* rows, int n) {
    if (!rows) return;
    const uint32_t A = sh.events[0], C = sh.events[2], D = sh.events[3];
    const bool trigger = bit(C, 10) || bit(C, 12) || bit(A, 12) || bit(A, 14) || bit(A, 17) || bit(A, 20) ||
                         bit(A, 23) || bit(A, 26) || bit(A, 28) || bit(A, 30) || bit(D, 1) || bit(D, 4) || bit(D, 7);
    const bool new_face = bit(C, 10) || bit(C, 12) || (sh.chip_group == 3 && bit(A, 30));
    const ItemPager& p = sh.cursor_entry;
    // Fitting is judged against the saved data, not the edited copy. units interleaves the four
    // parts with their colours (part 0, colour 0, part 1, colour 1 and so on), the layout handed
    // to the capacity check.
    uint16_t chips[16], units[8];
    for (int i = 0; i < 16; ++i) chips[i] = cd_chip(sh.saved, i);
    for (int u = 0; u < 4; ++u) units[2 * u] = cd_part(sh.saved, u), units[2 * u + 1] = cd_colour(sh.saved, u);
    const uint8_t* dev = sh.stats ? sh.stats->b + CSTM_STATS_CHIPDEV : nullptr;
    for (int r = 0; r < n; ++r) {
        ListRow& row = rows[r];
        const int64_t e = entry_of(p, r);
        const int chip = e < 0 ? -1 : chip_of(uint32_t(e));
        if (chip < 0) {
            hide_row(row);
            row.state = 0;
            continue;
        }
        const uint32_t id = uint32_t(e);
        if (!(row.state == 0 || trigger)) {
            advance(row);
            continue;
        }
        CstmChipRow info;
        const bool known = chip_table_row(chip, &info);
        // The face composition differs by grade, so it is set up again for a new row, for a
        // missing object, or in view 2 on the events in new_face; other refreshes change only the
        // callbacks and marks.
        if (row.state == 0 || (sh.view == 2 && new_face) || !row.button.obj) {
            static const char* const kFaces[3] = {"btn_chip_A", "btn_chip_C", "btn_chip_B"};
            setup(row.button, kFaces[known ? std::clamp(int(info.grade), 0, 2) : 0]);
            // The shop's chip plate plays these compositions at a plain position: the
            // row does the same (no centre anchor).
            if (row.button.obj) row.button.obj->flags &= ~uint32_t(AET_OBJ_ANCHOR_CENTRE);
            aet_obj_set_pos(&row.button.obj, row.centre_x, row.centre_y, 0);
        }
        show(row.button, true);
        aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_chip_type_icon_small, uint32_t(chip));
        aet_node_set_callback("star_DM", &row.button.obj, cstm_node_chip_stars, uint32_t(chip));
        const bool fitted = cstm_chip_index_in_list(id, chips) != -1;
        const char* alert = nullptr;
        bool dark = false;
        // The first rule that fails gives the reason: same action, then system, then capacity,
        // which darkens the row without a plate. A chip that is already fitted skips the checks,
        // as it is in the list they compare with.
        if (sh.view == 2 && !fitted) {
            if (cstm_chip_same_action_in_list(id, chips) != -1) {
                dark = true, alert = "btn_chip_alert_action";
            } else if (known && cstm_chip_find_system(info.type, chips) != -1) {
                dark = true, alert = "btn_chip_alert_system";
            } else if (cstm_chip_exceeds_capacity(id, chips, units)) {
                dark = true;
            }
        } else if (sh.view == 6) {
            // Exactly one status wins, tested in this order: owned, in development, first or
            // second reservation, then whether the item has an unlock row.
            if (owned(sh, id))
                alert = "btn_chip_kaihatu_s";
            else if (cstm_chipdev_is_developing(id, dev))
                alert = "btn_chip_kaihatu_t";
            else if (const int res = cstm_chipdev_reserve_index(dev, id); res == 0 || res == 1)
                alert = res == 0 ? "btn_chip_kaihatu_y1" : "btn_chip_kaihatu_y2";
            else
                alert = cstm_item_unlock_row(id) ? "btn_chip_misikyu" : "btn_chip_mikaiho";
        }
        show(row.overlay, dark);
        if (alert) {
            setup(row.alert, alert);
            place(row.alert, row.centre_x, row.centre_y);
        } else {
            show(row.alert, false);
        }
        show(row.state_mark, fitted);
        show(row.extra, sh.chip_slots_saved && cstm_fab_slots_contain(id, sh.chip_slots_saved));
        show(row.new_mark, sh.item_work && cstm_item_work_is_recent(sh.item_work, id));
        // The chip is looked for in three entries, 8 to 10, of all four classes, and the best rank
        // found in a class gives its icon.
        row_trends(row, sh, "chip_", &id, 1, 8, 3, -1);
        row.state = 1;
        advance(row);
    }
}

void list_rows_reqarms(const CustomizeShared& sh, ListRow* rows, int n) {
    if (!rows) return;
    const uint32_t C = sh.events[2];
    // Fewer bits refill this list than the other two, and it handles no press: between refills a
    // filled row is only advanced.
    const bool trigger = bit(C, 10) || bit(C, 12);
    const ItemPager& p = sh.cursor_entry;
    const uint32_t current = cd_u16(sh.edited, cdoff::REQ_ARMS);
    for (int r = 0; r < n; ++r) {
        ListRow& row = rows[r];
        const int64_t e = entry_of(p, r);
        if (e < 0) {
            hide_row(row);
            row.state = 0;
            continue;
        }
        const uint32_t id = uint32_t(e);
        if (row.state == 0 || trigger) {
            show(row.button, true);
            aet_node_set_callback("star_DM", &row.button.obj, cstm_node_arms_stars, id);
            aet_node_set_callback("name_DM", &row.button.obj, cstm_node_arms_name, id);
            aet_node_set_callback("icon_DM", &row.button.obj, cstm_node_arms_icon, id);
            show(row.state_mark, id == current);
            // Dark means not owned here, unlike the shop rows, where it means not buyable now.
            show(row.overlay, !owned(sh, id));
            show(row.new_mark, sh.item_work && cstm_item_work_is_recent(sh.item_work, id));
            row_trends(row, sh, "", &id, 1, 11, 1, -1);
            row.state = 1;
        }
        advance(row);
    }
}
