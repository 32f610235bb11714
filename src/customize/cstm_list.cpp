// The category list: item lists, browsing, cursor status and the list's actions (see
// cstm_select.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/log.h"
#include "card/card_services.h"
#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "hud/msg_window.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

using bytes::get_u16le;
using bytes::put_u16le;

namespace cstm {

namespace {

constexpr uint32_t kInactive = TOUCH_ATTR_NO_FRONT | TOUCH_ATTR_NO_HITS;
// A purchase the title server has not settled in this time counts as failed.
constexpr int kPurchaseFrames = 1200;

// The position is the button's LB_ number, because start and browse index by it. A node inserted
// in a different place from its enum entry would make one button answer for another.
const char* const kButtonNodes[LB_COUNT] = {
    "t_win_page_L", "t_win_page_R", "t_win_page_L2", "t_win_page_R2", "t_win_page_rqwep_L", "t_win_page_rqwep_R",
    "t_btn_E_type", "t_btn_S_type", "t_seino", "t_btn_syousai", "t_btn_syousai2", "t_win_close", "t_equip", "t_buy",
    "t_close", "t_win_close", "t_chip_remove", "t_chip_syokika", "t_chip_reset", "t_install", "t_fab_install",
    "t_close_chip", "t_btn_E_rqwep_sentaku", "t_close_rqwep"};
const char* const kTabNodes[4] = {"t_tub_c_spe", "t_tub_c_str", "t_tub_c_act", "t_tub_c_fab"};
const char* const kDevNodes[3] = {"t_chip_left_kaihatutyu", "t_chip_left_yoyaku1", "t_chip_left_yoyaku2"};
const int32_t kViewVoices[7] = {0x44035703, 0x44035702, 0x44035703, 0x44035702, 0x4402570D, 0x4402570C, 0x4402570D};

// The view number selects what is listed, as member() tests it: 0 and 4 robot parts, 1 and 5 arms,
// 2 and 6 chips, 3 the arms with usage bit 0x100. Views from 4 up are the shop's. Parts and arms
// are shown in two levels, groups and then the items of a group; chips and view 3 are flat.
bool grouped(int view) { return view == 0 || view == 1 || view == 4 || view == 5; }
bool chip_view(int view) { return view == 2 || view == 6; }
bool shop_view(int view) { return view >= 4; }

// Four 16-bit slots per class: class 2, slot 1 is word 9, so 18 bytes past ARMS.
size_t arms_off(int cls, int slot) { return cdoff::ARMS + 2 * size_t(cls * 4 + slot); }
// A unit takes four bytes, the part id followed by its colour. Writing 16 bits here changes the
// part and leaves the colour alone; slot 3 starts at byte 12.
size_t part_off(int slot) { return cdoff::UNITS + 4 * size_t(slot); }

// Points into w.stats, so writes through it change the working copy at once; answer() passes them
// on with pdata_set_stats. The record's 16-bit words used here are the progress at 8, the
// developing chip at 10 and two reserves at 12 and 14, with 0 meaning empty.
uint8_t* chipdev(CustomizeTaskWork& w) { return w.stats.b + CSTM_STATS_CHIPDEV; }

// Items with the same key share a group. Parts group by their set id, arms by their record's
// group, and two fixed keys come before that lookup: an item that has both flags lands in 187,
// since that test runs first. An unknown item or a part without a record gets 0.
int group_key(uint32_t id, int view) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return 0;
    if (view == 0 || view == 4) {
        CstmPartRecord rec;
        return cstm_part_record_of_part(it->kind_value, &rec) ? rec.set_id : 0;
    }
    if (it->kind_word & 0x400000) return 187;  // the web service's items
    if (it->arms_flag & 1) return 188;          // the seed items
    return get_arms_record(int(std::min<uint32_t>(it->kind_value, 1010)), false).group;
}

// Looks at the first material entry alone: its index must be 34 or less and its amount non-zero.
// This decides whether the detail buttons work for an item.
bool has_material_cost(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    return it && it->cond.materials[0][0] <= 34 && it->cond.materials[0][1] != 0;
}

// The tag names both the text and the branch answer() takes, so the ranges must stay in step: 1 to
// 4 confirm an equip or a chip install, 5 and 6 a purchase, 7 to 13 equipping what was bought, 16
// to 18 a chip reset, 19 to 22 chip development. 14, 15 and 40 are notices with an OK button. Tags
// 2 and 4 share a text, yet 2 comes from changing a part and 4 from installing a chip. An unlisted
// tag gives an empty text.
void question_text(int tag, char* out, size_t cap) {
    char red1[256], red2[256], red3[256];
    const char* equip_now = "購入した機体パーツをすぐに装備しますか？\n";
    cstm_red_line(red1, sizeof red1, "！機体のチップ容量が足りないため、装着中チップが一部はずれます。");
    cstm_red_line(red2, sizeof red2, "！チップ容量が上限値に達するため、最大チップ容量が制限されます。");
    cstm_red_line(red3, sizeof red3, "！機体性能が上限に達するため、性能を最大限発揮できません。");
    switch (tag) {
    case 1: std::snprintf(out, cap, "チップ容量が上限値に達するため、\n最大チップ容量が制限されます。\nよろしいですか？"); break;
    case 2:
    case 4:
        std::snprintf(out, cap, "機体性能が上限値に達するため、\n効果が最大限に発揮されないチップがあります。\nよろしいですか？");
        break;
    case 3:
        std::snprintf(out, cap,
                      "チップ容量と機体性能が上限値に達するため、\n最大チップ容量が制限され、\nかつ効果が最大限に発揮されないチップがあります。\nよろしいですか？");
        break;
    case 5: std::snprintf(out, cap, "選択中のパーツを購入します。\n素材とＧＰを消費しますが、よろしいですか？"); break;
    case 6: std::snprintf(out, cap, "選択中の武器を購入します。\n素材とＧＰを消費しますが、よろしいですか？"); break;
    case 7: std::snprintf(out, cap, "%s", equip_now); break;
    case 8: std::snprintf(out, cap, "%s%s", equip_now, red1); break;
    case 9: std::snprintf(out, cap, "%s%s", equip_now, red2); break;
    case 10: std::snprintf(out, cap, "%s%s", equip_now, red3); break;
    case 11: std::snprintf(out, cap, "%s%s\n%s", equip_now, red1, red3); break;
    case 12: std::snprintf(out, cap, "%s%s\n%s", equip_now, red2, red3); break;
    case 13: std::snprintf(out, cap, "購入した武器をすぐに装備しますか？"); break;
    case 14: std::snprintf(out, cap, "新しい機体パーツが購入可能になりました。"); break;
    case 15: std::snprintf(out, cap, "新しい武器が購入可能になりました。"); break;
    case 16: std::snprintf(out, cap, "装着中のチップをすべて外します。\nよろしいですか？"); break;
    case 17: std::snprintf(out, cap, "装着しているチップを初期装備に戻します。\nよろしいですか？"); break;
    case 18: std::snprintf(out, cap, "カスタマイズ前のチップ装着状態に戻します。\nよろしいですか？"); break;
    case 19: {
        char a[128], b[128], c[128];
        cstm_red_line(a, sizeof a, "全国対戦・イベントバトル・ユニオンバトルをプレイすると、");
        cstm_red_line(b, sizeof b, "開発値が上昇します。");
        cstm_red_line(c, sizeof c, "必要開発値に達するとチップが完成します。");
        std::snprintf(out, cap, "選択中チップの開発を開始しますか？\n%s\n%s\n%s", a, b, c);
        break;
    }
    case 20: std::snprintf(out, cap, "選択中チップの開発を中止します。\n蓄積された開発値は0に戻りますが、よろしいですか？"); break;
    case 21:
        std::snprintf(out, cap,
                      "選択中チップの開発を予約します。\n進行中のチップ開発が完了すると、自動で開発が開始されます。\nよろしいですか？");
        break;
    case 22: std::snprintf(out, cap, "選択中チップの予約を取り消します。\nよろしいですか？"); break;
    case 40: std::snprintf(out, cap, "アイテムの購入が正しく完了しませんでした。"); break;
    default: std::snprintf(out, cap, "%s", ""); break;
    }
}

void ask(CustomizeTaskWork& w, int tag, bool notice) {
    char text[1024];
    question_text(tag, text, sizeof text);
    cstm_msg_open(w, tag, text, notice ? MSGWIN_OK : (MSGWIN_YES | MSGWIN_NO), CSTM_QUESTION_FRAMES);
}

// The chip development queue: a chip starts developing when nothing develops, else it
// takes a free reserve slot; a queued chip or a full queue leaves it unchanged.
bool chipdev_queue_add(uint8_t* rec, uint16_t chip) {
    // With 5 developing and no reserves, adding 7 gives 5/7/0, and adding 5 again is refused. Chip
    // 0 is refused too: it either equals an empty slot here or finds no free one below.
    if (get_u16le(rec + 10) == chip || get_u16le(rec + 12) == chip || get_u16le(rec + 14) == chip) return false;
    if (get_u16le(rec + 10) == 0) {
        put_u16le(rec + 8, 0);
        put_u16le(rec + 10, chip);
        return true;
    }
    for (size_t off : {size_t(12), size_t(14)})
        if (get_u16le(rec + off) == 0) {
            put_u16le(rec + off, chip);
            return true;
        }
    return false;
}

// Stops the developing chip: its progress goes back to 0 and the first reserve starts.
void chipdev_queue_advance(uint8_t* rec) {
    put_u16le(rec + 8, 0);
    // Moved front to back so that a slot is read before it is overwritten: 5/7/9 becomes 7/9/0.
    // With no reserves the developing slot ends at 0, which chipdev_queue_add takes as idle.
    put_u16le(rec + 10, get_u16le(rec + 12));
    put_u16le(rec + 12, get_u16le(rec + 14));
    put_u16le(rec + 14, 0);
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

void CategoryList::start(CustomizeTaskWork&, int m) {
    // Drops the lists and regions of an earlier run first, since the region pointers are
    // overwritten below.
    end();
    state = 0;
    view = -1;
    // Bit 0 lets the equip button go live; bit 1 is shop mode, with purchases and chip
    // development.
    mask = m;
    in_group = 0;
    pager = ItemPager{-1, 0, 0, 0, nullptr};
    bought_item = 0;
    part_slot = arms_slot = arms_class = chip_tab = req_arms_index = touched_row = 0;
    active = 0;
    equipped_type = selected_type = perf_view = 1;
    new_items = 0;
    // Indexed by kind: parts, arms, chips, view 3. open_list plays a voice while its flag is set
    // and then clears it, so a list opened again stays quiet. Chips and view 3 start with the flag
    // off.
    voice_pending[0] = voice_pending[1] = 1;
    voice_pending[2] = voice_pending[3] = 0;
    refresh_request = refresh_req_request = detail_request = 0;
    const uint32_t L = CSTM_LAYOUT_ROBOT, a = kInactive;
    for (int i = 0; i < LB_COUNT; ++i) region_make(&buttons[i], L, kButtonNodes[i], a);
    char name[24];
    for (int i = 0; i < 4; ++i) region_make(&chip_tabs[i], L, kTabNodes[i], a);
    for (int i = 0; i < 7; ++i) {
        std::snprintf(name, sizeof name, "t_win_%02d", i + 1);
        region_make(&rows[i], L, name, a);
    }
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "t_win_chip_%02d", i + 1);
        region_make(&chip_rows[i], L, name, a);
        std::snprintf(name, sizeof name, "t_chip_%02d", i + 1);
        region_make(&chip_slots[i], L, name, a);
    }
    for (int i = 0; i < 3; ++i) region_make(&dev_slots[i], L, kDevNodes[i], a);
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "t_btn_E_rqwep%02d", i + 1);
        region_make(&req_rows[i], L, name, a);
    }
}

// pager.items points into top_items and the brands point into the groups' item vectors, so they
// are emptied together; clearing the vectors alone would leave dangling pointers.
void CategoryList::free_lists() {
    top_items.clear();
    groups.clear();
    brands.clear();
    pager = ItemPager{-1, 0, 0, 0, nullptr};
}

void CategoryList::end() {
    free_lists();
    for (TouchRegion*& r : buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : chip_tabs) touch_region_destroy(&r);
    for (TouchRegion*& r : rows) touch_region_destroy(&r);
    for (TouchRegion*& r : chip_rows) touch_region_destroy(&r);
    for (TouchRegion*& r : chip_slots) touch_region_destroy(&r);
    for (TouchRegion*& r : dev_slots) touch_region_destroy(&r);
    for (TouchRegion*& r : req_rows) touch_region_destroy(&r);
}

// ---- building -----------------------------------------------------------------------------

bool CategoryList::member(const CustomizeTaskWork& w, int v, int slot, int cls, int tab, uint32_t id) const {
    // An id passes two tests: the view's own kind, slot, class or tab test, then ownership. Own
    // views list owned items; shop views also take unlocked or obtainable ones.
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    const uint32_t kind = it->kind_word & CSTM_KIND_MASK;
    switch (v) {
    case 0:
    case 4:
        if (kind != CSTM_KIND_PART || part_slot_of(id) != slot) return false;
        break;
    case 1:
    case 5: {
        if (kind != CSTM_KIND_ARMS || it->kind_value >= 1011) return false;
        // Usage bits 0 to 3 are the classes, 4 to 7 the slots, and 0x100 sets arms apart for view
        // 3. Class 2 with slot 1 needs 0x4 and 0x20, so 0x24 is listed and 0x124 is not.
        const uint32_t usage = cstm_arms_usage(it->kind_value);
        if (!(usage & (1u << cls)) || !(usage & (16u << slot)) || (usage & 0x100)) return false;
        break;
    }
    case 2:
    case 6:
        if (kind != CSTM_KIND_CHIP || chip_index_of(id) < 0) return false;
        // Tab 3 is not a chip group: it lists the chips held in chip_slots_saved, whichever group
        // they belong to.
        if (tab == 3) {
            bool fab = false;
            for (uint16_t c : w.chip_slots_saved) fab = fab || c == id;
            if (!fab) return false;
        } else if (chip_group_of(id) != tab) {
            return false;
        }
        break;
    case 3:
        if (kind != CSTM_KIND_ARMS || it->kind_value >= 1011 || !(cstm_arms_usage(it->kind_value) & 0x100)) return false;
        break;
    default: return false;
    }
    if (!shop_view(v)) return cstm_item_work_is_owned(&w.item_work, id);
    return cstm_item_work_is_unlocked(&w.item_work, id) || cstm_item_work_is_owned(&w.item_work, id) ||
           cstm_item_is_obtainable(id);
}

void CategoryList::build(CustomizeTaskWork& w) {
    // Existing pointers into the lists end here. A pager copy or items pointer taken before a
    // build must not be used after it.
    free_lists();
    new_items = 0;
    if (view < 0 || view > 6) return;
    const int slot = (view == 1 || view == 5) ? arms_slot : part_slot;
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        if (!member(w, view, slot, arms_class, chip_tab, id)) continue;
        ids.push_back(id);
        // Read in state 6 of actions(), which shows the notice for newly buyable items and clears
        // the flag.
        if (cstm_item_work_unlock_change(&w.item_work, id) > 0) new_items = 1;
    }
    std::stable_sort(ids.begin(), ids.end(), [](uint32_t a, uint32_t b) {
        return cstm_cmp_item_code(uint16_t(a), uint16_t(b));
    });
    // The equipped item comes from w.edited. w.saved may already hold an item being previewed, put
    // there by take_row. For chip views this stays 0, and the target below is used instead.
    uint32_t equipped = 0;
    if (view == 0 || view == 4) equipped = cd_part(w.edited, part_slot);
    if (view == 1 || view == 5) equipped = cd_u16(w.edited, arms_off(arms_class, arms_slot));
    if (view == 3) equipped = cd_u16(w.edited, cdoff::REQ_ARMS);

    int cursor = -1;
    if (grouped(view)) {
        for (uint32_t id : ids) {
            const int key = group_key(id, view);
            auto g = std::find_if(groups.begin(), groups.end(), [&](const ItemGroup& x) { return x.key == key; });
            if (g == groups.end()) {
                groups.push_back(ItemGroup{});
                // push_back may move the vector, so g is taken afresh. The ids are already sorted,
                // so the group's code is that of its first item in that order, and it decides the
                // group's place.
                g = groups.end() - 1;
                g->key = key;
                const CustomItem* it = cstm_get_item(id);
                g->code = it ? int32_t(it->code) : 0;
            }
            g->items.push_back(id);
        }
        std::stable_sort(groups.begin(), groups.end(), [](const ItemGroup& a, const ItemGroup& b) { return a.code < b.code; });
        for (size_t gi = 0; gi < groups.size(); ++gi) {
            ItemGroup& g = groups[gi];
            // A group counts as locked until an item that is not blocked turns up; take_row
            // ignores taps on a locked group.
            g.locked = 1;
            int first_free = -1, at = -1;
            for (size_t k = 0; k < g.items.size(); ++k) {
                const uint32_t id = g.items[k];
                if (cstm_item_work_is_unlocked(&w.item_work, id) && cstm_item_work_is_recent(&w.item_work, id)) g.has_new = 1;
                if (cstm_is_requested(w, id) && !cstm_item_work_is_owned(&w.item_work, id)) g.has_requested = 1;
                const bool blocked = cstm_item_is_blocked(id);
                if (!blocked) g.locked = 0;
                if (!blocked && first_free < 0) first_free = int(k);
                if (id == equipped) at = int(k);
            }
            if (at >= 0) cursor = int(gi);
            const int n = int(g.items.size());
            g.pager.count = n;
            g.pager.page_size = std::min(n, 7);
            // The group opens on the equipped item, else on the first one not blocked, else on its
            // first. The page follows from whole pages: cursor 9 with 7 to a page gives 7 * (9 /
            // 7) = 7.
            g.pager.cursor = at >= 0 ? at : (first_free >= 0 ? first_free : 0);
            g.pager.top = g.pager.page_size > 0 ? g.pager.page_size * (g.pager.cursor / g.pager.page_size) : 0;
            g.pager.items = g.items.data();
            // In a grouped view top_items holds group keys instead of item ids, so an item has to
            // be read through groups, as cursor_item() does.
            top_items.push_back(uint32_t(g.key));
        }
        for (const ItemGroup& g : groups) brands.push_back(CstmBrand{g.key, int32_t(g.items.size()), g.items.data()});
        if (cursor < 0 && !groups.empty()) cursor = 0;
        pager.page_size = std::min(int(groups.size()), 7);
    } else {
        top_items = ids;
        pager.page_size = std::min(int(ids.size()), chip_view(view) ? 12 : 4);
        auto pos = [&](uint32_t id) {
            for (size_t i = 0; i < top_items.size(); ++i)
                if (id != 0 && top_items[i] == id) return int(i);
            return -1;
        };
        if (chip_view(view)) {
            uint16_t chips[16];
            cstm_chips_of(w.saved, chips);
            const uint8_t* dev = chipdev(w);
            uint32_t target = 0;
            // build_start says where a chip list opens: -5 on build_item, -2 to -4 on the
            // developing chip and the two reserves, -1 on the first installed chip found in this
            // tab, 0 to 11 on that chip slot. For example, -3 reads offset 10 + 2 * 1 = 12, the
            // first reserve. A target missing from the list gives cursor -1, which falls back to
            // the first row.
            if (build_start == -5) target = build_item;
            else if (build_start >= -4 && build_start <= -2) target = get_u16le(dev + 10 + 2 * size_t(-2 - build_start));
            else if (build_start == -1) {
                for (uint16_t c : chips)
                    if (c && pos(c) >= 0) {
                        target = c;
                        break;
                    }
            } else if (build_start >= 0 && build_start <= 11) {
                target = cstm_chip_overflow_item(chips, build_start);
            }
            cursor = pos(target);
        } else {
            cursor = pos(equipped);
        }
        if (cursor < 0 && !top_items.empty()) cursor = 0;
    }
    // The list as built, for a run's log (which group and row holds which item).
    if (log_filter_pass(14)) {
        std::string text;
        for (const ItemGroup& g : groups) {
            text += " [";
            for (uint32_t id : g.items) text += " " + std::to_string(id);
            text += " ]";
        }
        if (groups.empty())
            for (uint32_t id : top_items) text += " " + std::to_string(id);
        log_print(14, "cstm: list of view %d slot %d:%s\n", view, slot, text.c_str());
    }
    pager.count = int(top_items.size());
    pager.items = top_items.empty() ? nullptr : top_items.data();
    // An empty list has cursor -1, which cursor_item() answers with 0.
    pager.cursor = pager.count > 0 ? cursor : -1;
    pager.top = pager.page_size > 0 && pager.cursor > 0 ? pager.page_size * (pager.cursor / pager.page_size) : 0;
    // The start position holds for one build; the next one is back at the default.
    build_start = -1;
}

void CategoryList::open_list(CustomizeTaskWork& w) {
    state = 0;
    touched_row = 0;
    bought_item = 0;
    in_group = grouped(view) ? 0 : 1;
    active = 1;
    equipped_type = selected_type = perf_view = 1;
    refresh_request = refresh_req_request = detail_request = 0;
    if (view == 1 || view == 5 || view == 3) {
        const uint32_t id = view == 3 ? cd_u16(w.saved, cdoff::REQ_ARMS) : cd_u16(w.saved, arms_off(arms_class, arms_slot));
        if (cstm_weapon_has_linked_arms(id)) equipped_type = selected_type = cstm_weapon_default_type(id) ? 1 : 0;
    }
    // The own and shop views of a kind share a flag, so whichever opens first plays the voice.
    const int pending = view == 0 || view == 4 ? 0 : view == 1 || view == 5 ? 1 : view == 3 ? 3 : 2;
    if (view >= 0 && view <= 6 && voice_pending[pending]) {
        voice_pending[pending] = 0;
        cstm_play_mode_voice(w, kViewVoices[view]);
    }
}

// ---- queries ------------------------------------------------------------------------------

ItemPager CategoryList::active_pager() const {
    if (grouped(view) && in_group && pager.cursor >= 0 && pager.cursor < int(groups.size()))
        return groups[size_t(pager.cursor)].pager;
    return pager;
}

// Points at the group's pager inside a group, at the list's own otherwise. A pointer into groups
// dies with the next build().
ItemPager* CategoryList::active_pager_edit() {
    if (grouped(view) && in_group && pager.cursor >= 0 && pager.cursor < int(groups.size()))
        return &groups[size_t(pager.cursor)].pager;
    return &pager;
}

uint32_t CategoryList::cursor_item() const {
    // At group level the answer is the item under the chosen group's own cursor, so the status
    // flags and the purchase already refer to a concrete item there. 0 means nothing is selected.
    if (grouped(view) && !in_group) {
        if (pager.cursor < 0 || pager.cursor >= int(groups.size())) return 0;
        const ItemPager& g = groups[size_t(pager.cursor)].pager;
        return g.cursor >= 0 && g.cursor < g.count && g.items ? g.items[g.cursor] : 0;
    }
    const ItemPager p = active_pager();
    return p.cursor >= 0 && p.cursor < p.count && p.items ? p.items[p.cursor] : 0;
}

// ---- per frame ------------------------------------------------------------------------------

bool CategoryList::update(CustomizeTaskWork& w, bool view_open) {
    // Events last for one update. browse() below still works with the flags left by the last
    // status() call, which comes after it.
    for (uint32_t& e : ev) e = 0;
    equipped_now = 0;
    bool finished = false;
    // While view_open is set, rows and buttons are ignored, yet states 2 to 7 go on, so a purchase
    // or question under way still finishes.
    if (active && !view_open) {
        switch (state) {
        case 0: browse(w); break;
        case 1:
            // State 1 holds the list still until this flag arrives, then switches between the
            // group level and the items. Browsing resumes at state 0.
            if (sub_list_flag(w, 2)) {
                in_group ^= 1;
                state = 0;
                ev[1] |= 1u << 15;
            }
            break;
        case 8: break;
        default: actions(w); break;
        }
    } else if (active && state >= 2 && state <= 7) {
        actions(w);
    }
    if (state == 8 || equipped_now) finished = true;
    status(w);
    w.shared.buy_item = can_buy ? uint16_t(cursor_item()) : 0;
    w.shared.touched_row = touched_row;
    // A row is event word, bit and flag: a set can_buy turns on bit 8 of ev[0]. Here the flags
    // join the one-time events raised during the update.
    const uint8_t st[][3] = {{0, 4, unlocked}, {0, 5, owned}, {0, 6, can_equip}, {0, 8, can_buy},
                             {0, 11, chip_can_install}, {0, 13, chip_installed}, {0, 15, dev_can_start},
                             {0, 18, dev_running}, {0, 21, dev_can_reserve}, {0, 24, dev_reserved},
                             {0, 27, fab_can_add}, {0, 29, fab_can_remove}, {0, 31, chips_present},
                             {1, 2, chips_not_initial}, {1, 5, chips_changed}, {1, 10, equipped_type},
                             {1, 11, selected_type}, {1, 12, perf_view}, {3, 2, at_first_page},
                             {3, 3, at_last_page}};
    for (const auto& s : st)
        if (s[2]) ev[s[0]] |= 1u << s[1];
    return finished;
}

// The caller has checked that the row holds an entry; idx is used without a test here. A choice is
// a preview: parts, arms and view 3 items go into w.saved, while w.edited keeps the equipped one
// until an equip button writes it. For chips the cursor moves alone, because w.saved holds the
// installed set.
void CategoryList::take_row(CustomizeTaskWork& w, int row) {
    ItemPager* p = active_pager_edit();
    const int idx = p->top + row;
    if (grouped(view) && !in_group) {
        ItemGroup& g = groups[size_t(idx)];
        if (g.locked) return;
        const uint32_t item = g.pager.cursor >= 0 && g.pager.cursor < g.pager.count ? g.items[size_t(g.pager.cursor)] : 0;
        const size_t off = (view == 0 || view == 4) ? part_off(part_slot) : arms_off(arms_class, arms_slot);
        if (item == cd_u16(w.saved, off)) {
            cstm_cue(0x100BE);
        } else {
            cd_set_u16(w.saved, off, uint16_t(item));
            cstm_cue(0x100DD);
            ev[1] |= 1u << 16;
        }
        state = 1;
    } else {
        const uint32_t item = p->items[idx];
        if (idx == p->cursor || cstm_item_is_blocked(item)) return;
        if (chip_view(view)) {
            cstm_cue(0x100BE);
        } else if (view == 3) {
            cd_set_u16(w.saved, cdoff::REQ_ARMS, uint16_t(item));
            cstm_cue(0x100DD);
            ev[1] |= 1u << 16;
        } else {
            const size_t off = (view == 0 || view == 4) ? part_off(part_slot) : arms_off(arms_class, arms_slot);
            cd_set_u16(w.saved, off, uint16_t(item));
            cstm_cue(0x100DD);
            ev[1] |= 1u << 16;
        }
    }
    touched_row = row;
    p->cursor = idx;
    ev[0] |= 1u;
}

void CategoryList::browse(CustomizeTaskWork& w) {
    // Rows.
    TouchRegion* const* row_set = chip_view(view) ? chip_rows : view == 3 ? req_rows : rows;
    const int row_count = chip_view(view) ? 12 : view == 3 ? 4 : 7;
    const ItemPager p = active_pager();
    for (int r = 0; r < row_count; ++r) {
        if (!region_tapped(row_set[r])) continue;
        if (p.top + r >= 0 && p.top + r < p.count) {
            take_row(w, r);
            break;
        }
    }
    // Chip tabs and jumps.
    if (chip_view(view)) {
        for (int t = 0; t < 4; ++t) {
            if (!region_tapped(chip_tabs[t]) || t == chip_tab || (t == 3 && (mask & 2))) continue;
            chip_tab = t;
            build_start = -1;
            build(w);
            cstm_cue(0x100E0);
            break;
        }
        uint16_t chips[16];
        cstm_chips_of(w.saved, chips);
        // Jumps start from 15 places: 0 to 11 are the chip slots, 12 to 14 the development queue.
        // k = 13 reads offset 10 + 2 * 1 = 12, the first reserve. A place whose chip has a
        // negative group is passed over.
        for (int k = 0; k < 15; ++k) {
            const bool slot = k < 12;
            if (!region_tapped(slot ? chip_slots[k] : dev_slots[k - 12])) continue;
            const uint32_t chip =
                slot ? cstm_chip_overflow_item(chips, k) : get_u16le(chipdev(w) + 10 + 2 * size_t(k - 12));
            const int group = chip_group_of(chip);
            if (group < 0) continue;
            const int old_top = pager.top, old_cursor = pager.cursor;
            // A chip of another tab needs a new list, opened on it by start code -5. In the same
            // tab the cursor moves to it, or stays put if the chip is not listed.
            if (group != chip_tab) {
                chip_tab = group;
                build_start = -5;
                build_item = chip;
                build(w);
                ev[2] |= 1u << 10;
            } else {
                for (int i = 0; i < pager.count; ++i)
                    if (pager.items[i] == chip) pager.cursor = i;
                if (pager.page_size > 0) pager.top = pager.page_size * (pager.cursor / pager.page_size);
            }
            if (pager.cursor != old_cursor) ev[2] |= 1u << 11;
            if (pager.top != old_top) ev[2] |= 1u << 12;
            ev[1] |= 1u << (slot ? 26 : 27 + (k - 12));
            cstm_cue(0x100BE);
            break;
        }
    }
    // Window buttons.
    ItemPager* ap = active_pager_edit();
    const uint32_t item = cursor_item();
    // Runs while state is 0: after a row tap that set state 1, or a button that opened a question,
    // later buttons are not looked at in this update.
    for (int b = 0; b < LB_COUNT && state == 0; ++b) {
        if (!region_tapped(buttons[b])) continue;
        switch (b) {
        case LB_PAGE_L:
        case LB_RQ_PAGE_L:
            if (!at_first_page) {
                // Paging moves top and leaves the cursor, so the selected item may be on a page
                // that is not shown, and the action buttons still refer to it.
                ap->top -= ap->page_size;
                cstm_cue(0x100DC);
                ev[2] |= (1u << 30) | (1u << 12);
            }
            break;
        case LB_PAGE_R:
        case LB_RQ_PAGE_R:
            if (!at_last_page) {
                ap->top += ap->page_size;
                cstm_cue(0x100DC);
                ev[2] |= (1u << 31) | (1u << 12);
            }
            break;
        case LB_PAGE_L2:
            if (!at_first_page) {
                ap->top = 0;
                cstm_cue(0x10323);
                ev[3] |= 1u;
                ev[2] |= 1u << 12;
            }
            break;
        case LB_PAGE_R2:
            if (!at_last_page) {
                // The -1 keeps a full last page from being followed by an empty one: 14 items with
                // 7 to a page give 7 * (13 / 7) = 7, and 15 give 14.
                ap->top = ap->page_size > 0 ? ap->page_size * ((ap->count - 1) / ap->page_size) : 0;
                cstm_cue(0x10323);
                ev[3] |= 2u;
                ev[2] |= 1u << 12;
            }
            break;
        case LB_E_TYPE: {
            const uint32_t eq = cd_u16(w.edited, arms_off(arms_class, arms_slot));
            if (view == 1 && cstm_weapon_has_linked_arms(eq)) {
                equipped_type ^= 1;
                ev[1] |= 1u << 8;
                cstm_cue(0x100BE);
            } else if (view == 5 && cstm_weapon_has_linked_arms(item)) {
                selected_type ^= 1;
                ev[1] |= 1u << 9;
                cstm_cue(0x100BE);
            }
            break;
        }
        case LB_S_TYPE:
            if (view == 1 && can_equip && cstm_weapon_has_linked_arms(item)) {
                selected_type ^= 1;
                ev[1] |= 1u << 9;
                cstm_cue(0x100BE);
            }
            break;
        case LB_SEINO:
            if (!chip_view(view) && view != 3) {
                perf_view ^= 1;
                cstm_cue(0x100BE);
            }
            break;
        case LB_DETAIL:
        case LB_DETAIL2:
            if ((view == 4 || view == 5) && unlocked && !owned && has_material_cost(item)) {
                detail_request = 1;
                ev[1] |= 1u << 13;
                cstm_cue(0x100BE);
            }
            break;
        case LB_WIN_CLOSE:
            if (!chip_view(view) && view != 3) {
                state = 1;
                ev[1] |= 1u << 14;
                cstm_cue(0x100DB);
            }
            break;
        case LB_CLOSE:
        case LB_WIN_CLOSE2:
            // Leaving without equipping drops the preview: part ids and the bytes from ARMS up to
            // CHIPS go back to what w.edited holds. Colours are not copied. The size relies on
            // CHIPS lying after ARMS in the record.
            for (int s = 0; s < 4; ++s) cd_set_u16(w.saved, part_off(s), cd_part(w.edited, s));
            std::memcpy(w.saved.b + cdoff::ARMS, w.edited.b + cdoff::ARMS, cdoff::CHIPS - cdoff::ARMS);
            state = 8;
            ev[1] |= 1u << (b == LB_CLOSE ? 18 : 19);
            cstm_cue(0x100DB);
            break;
        case LB_CLOSE_CHIP:
            // Nothing to put back: chip changes were written to w.saved and w.edited together.
            state = 8;
            ev[1] |= 1u << 18;
            cstm_cue(0x100DB);
            break;
        case LB_CLOSE_RQ:
            cd_set_u16(w.saved, cdoff::REQ_ARMS, cd_u16(w.edited, cdoff::REQ_ARMS));
            state = 8;
            ev[1] |= 1u << 18;
            cstm_cue(0x100DB);
            break;
        default: break;
        }
        // The range test needs LB_CHIP_REMOVE to LB_FAB_INSTALL to stay consecutive in the enum.
        if (b == LB_EQUIP || b == LB_BUY || (b >= LB_CHIP_REMOVE && b <= LB_FAB_INSTALL) || b == LB_RQ_EQUIP) {
            // The action buttons.
            uint16_t units[8], chips[16];
            cstm_units_of(w.edited, units);
            if (b == LB_EQUIP && can_equip) {
                if (view == 0) {
                    cstm_chips_of(w.edited, chips);
                    uint16_t with[8];
                    std::memcpy(with, units, sizeof with);
                    // A trial set with the new part in place; parts sit at the even indexes,
                    // colours at the odd. The chips should cost no more than a tenth of the parts'
                    // sum: with a sum of 1200, chips costing 121 raise the question.
                    with[2 * part_slot] = uint16_t(item);
                    const bool drop = cstm_part_exceeds_capacity_cap(units, item) ||
                                      cstm_chip_cost_sum(chips) > cstm_item_param_sum(with, false) / 10;
                    uint16_t saved_chips[16];
                    cstm_chips_of(w.saved, saved_chips);
                    const bool limit = cstm_chip_effect_capped(units, item, saved_chips);
                    if (drop || limit) {
                        ask(w, drop && limit ? 3 : drop ? 1 : 2, false);
                        state = 3;
                    } else {
                        equip_part_or_arms(w, item);
                    }
                } else if (view == 1) {
                    equip_part_or_arms(w, item);
                }
            } else if (b == LB_BUY && !owned && can_buy) {
                ask(w, view == 4 ? 5 : 6, false);
                state = 3;
                ev[0] |= 1u << 9;
                cstm_cue(0x100DE);
            } else if (b == LB_CHIP_REMOVE && chips_present) {
                ask(w, 16, false);
                state = 3;
                ev[1] |= 1u;
                cstm_cue(0x100DA);
            } else if (b == LB_CHIP_INIT && chips_not_initial) {
                ask(w, 17, false);
                state = 3;
                ev[1] |= 1u << 3;
                cstm_cue(0x100DA);
            } else if (b == LB_CHIP_RESET && chips_changed) {
                ask(w, 18, false);
                state = 3;
                ev[1] |= 1u << 6;
                cstm_cue(0x100DB);
            } else if (b == LB_INSTALL) {
                if (mask & 2) {
                    // The flags come from status(), which lets a chip start when the queue is idle
                    // and reserve otherwise. With none set, tag stays 0 and the tap does nothing.
                    const int tag = dev_can_start ? 19 : dev_running ? 20 : dev_can_reserve ? 21 : dev_reserved ? 22 : 0;
                    if (tag) {
                        ask(w, tag, false);
                        state = 3;
                        ev[0] |= 1u << (tag == 19 ? 16 : tag == 20 ? 19 : tag == 21 ? 22 : 25);
                        cstm_cue(0x100CE);
                    }
                } else if (chip_can_install) {
                    cstm_chips_of(w.saved, chips);
                    if (cstm_chip_effect_capped(units, item, chips)) {
                        ask(w, 4, false);
                        state = 3;
                    } else {
                        install_chip(w, item);
                    }
                } else if (chip_installed) {
                    cstm_chips_of(w.saved, chips);
                    cstm_chip_remove_at(chips, cstm_chip_index_in_list(item, chips));
                    cstm_set_chips(w.saved, chips);
                    cstm_set_chips(w.edited, chips);
                    ev[0] |= 1u << 14;
                    cstm_cue(0x100DE);
                }
            } else if (b == LB_FAB_INSTALL) {
                if (fab_can_add) {
                    const int at = cstm_fab_slots_free_index(w.chip_slots_saved, item);
                    if (at >= 0) w.chip_slots_saved[at] = uint16_t(item);
                    ev[0] |= 1u << 28;
                    cstm_cue(0x106E1);
                    refresh_req_request = 1;
                } else if (fab_can_remove) {
                    cstm_fab_slots_remove(item, w.chip_slots_saved);
                    if (chip_tab == 3) {
                        // Tab 3 lists chip_slots_saved itself, so the removed chip must leave the
                        // list. The next entry becomes the target, or the previous one at the end:
                        // removing the last of three opens on items[1]. The target is read before
                        // build() empties the list.
                        const int at = pager.cursor;
                        build_start = -5;
                        build_item = at + 1 < pager.count ? pager.items[at + 1] : at > 0 ? pager.items[at - 1] : 0;
                        build(w);
                    }
                    ev[0] |= 1u << 30;
                    cstm_cue(0x100DE);
                    refresh_req_request = 1;
                }
            } else if (b == LB_RQ_EQUIP && can_equip && view == 3) {
                cd_set_u16(w.edited, cdoff::REQ_ARMS, uint16_t(item));
                ev[0] |= 1u << 7;
                cstm_cue(0x100DE);
                equipped_now = 1;
                state = 8;
            }
        }
    }
}

// Makes the item the equipped one in w.edited and ends the list through state 8. Chip views and
// view 3 get false and change nothing, since they have their own paths. For arms, the type shown
// for the selection becomes the equipped one.
bool CategoryList::equip_part_or_arms(CustomizeTaskWork& w, uint32_t item) {
    if (view == 0 || view == 4) {
        cd_set_u16(w.edited, part_off(part_slot), uint16_t(item));
    } else if (view == 1 || view == 5) {
        cd_set_u16(w.edited, arms_off(arms_class, arms_slot), uint16_t(item));
        equipped_type = selected_type;
    } else {
        return false;
    }
    cstm_cue(0x100DE);
    ev[0] |= 1u << 7;
    equipped_now = 1;
    state = 8;
    return true;
}

void CategoryList::install_chip(CustomizeTaskWork& w, uint32_t item) {
    uint16_t chips[16];
    cstm_chips_of(w.saved, chips);
    cstm_chip_insert(uint16_t(item), chips);
    cstm_set_chips(w.saved, chips);
    cstm_set_chips(w.edited, chips);
    ev[0] |= 1u << 12;
    cstm_cue(0x100DE);
}

// ---- the action states (purchase, questions, notices) ------------------------------------------

bool CategoryList::actions(CustomizeTaskWork& w) {
    // State 2 waits for the purchase, 3 for an answer. 4 asks whether to equip what was bought, 5
    // reports a failure, 6 shows the new-items notice, and 7 returns to browsing. States 4 to 7
    // wait for the previous message window to close before going on.
    switch (state) {
    case 2: {
        // The purchase: granted, paid and counted only once the title server confirmed it
        // and the card write that carries it was accepted.
        pdata_copy_custom_block(w.item_work);
        // REQ_ITEM and REQ_STATE live in the item block that was just copied from the player data.
        // State 0 is pending, 1 granted, and a negative value failed.
        const uint32_t id = uint32_t(iw_get(w.item_work, iwoff::REQ_ITEM));
        int result = iw_get(w.item_work, iwoff::REQ_STATE);
        if (result == 0) {
            if (cstm_imports().purchase_busy()) {
                if (++purchase_frames >= kPurchaseFrames) {
                    log_print(11, "cstm: purchase of %u not settled in time\n", id);
                    result = -1;
                }
            } else if (!(cstm_imports().purchase_succeeded())) {
                result = -1;
            } else {
                // Copies for the way back: the steps below change points, items and unlocks before
                // it is known whether the card takes them.
                PlayerData before = pdata_current();
                const CustomItemWork work_before = w.item_work;
                const int price = cstm_shop_apply_uncounted(&w.item_work, id);
                if (price <= 0) {
                    result = -1;
                } else {
                    pdata_get_stats(w.stats);
                    cstm_item_work_eval_unlocks(&w.item_work, 0);
                    cstm_item_work_collect_recent(&w.item_work);
                    cstm_item_work_recent_update(&w.item_work, id, false);
                    bought_item = int32_t(id);
                    cstm_item_work_save(&w.item_work);
                    // The state goes into the block before it is stored and committed, so the card
                    // write carries the purchase as settled.
                    iw_set(w.item_work, iwoff::REQ_STATE, 1);
                    pdata_set_items(w.item_work);
                    if (cstm_commit_custom(nullptr)) {
                        log_print(13, "cstm: bought item %u for %d\n", id, price);
                        // Counted after the commit, so a refused purchase does not reach the
                        // bookkeeping.
                        cstm_shop_count(id, price);
                        result = 1;
                    } else {
                        // The card cannot take the purchase: the player keeps points and
                        // items as they were.
                        log_print(11, "cstm: card write refused, purchase of %u undone\n", id);
                        pdata_current() = before;
                        w.item_work = work_before;
                        save_slot_store_pdata(0, 0);
                        bought_item = 0;
                        result = -1;
                    }
                }
            }
            // work_before was copied while the state was 0, so after an undo the failure has to be
            // written again, or the stored block would still show a pending purchase.
            if (result != 0) {
                iw_set(w.item_work, iwoff::REQ_STATE, result);
                pdata_set_items(w.item_work);
            }
        }
        if (result == 0) {
            ev[2] |= 1u << 29;
        } else if (result < 0) {
            pdata_get_stats(w.stats);
            state = 5;
        } else {
            refresh_request = 1;
            ev[0] |= 1u << 10;
            state = 4;
        }
        break;
    }
    case 3: answer(w); break;
    case 4:
        if (!cstm_msg_is_open(w)) {
            int tag = 0;
            if (view == 4) {
                uint16_t units[8], chips[16], with[8];
                cstm_units_of(w.saved, units);
                cstm_chips_of(w.saved, chips);
                const int capacity = cstm_chip_capacity(w.saved);
                const int cost = cstm_chip_cost_sum(chips);
                std::memcpy(with, units, sizeof with);
                const int slot = part_slot_of(uint32_t(bought_item));
                if (slot >= 0) with[2 * slot] = uint16_t(bought_item);
                uint16_t edited_chips[16];
                cstm_chips_of(w.edited, edited_chips);
                const bool drop = cstm_chip_cost_sum(edited_chips) > cstm_item_param_sum(with, false) / 10;
                const bool limit = cstm_chip_effect_capped(units, uint32_t(bought_item), chips);
                // Picks the warning for the bought part: chips costing more than the capacity give
                // 8, the drop test alone 9, neither 7. Capped effects turn these into 11, 12 and
                // 10. Capacity 80 with a chip cost of 95 and capped effects gives 11.
                tag = capacity < cost ? (limit ? 11 : 8) : drop ? (limit ? 12 : 9) : (limit ? 10 : 7);
            } else if (view == 5) {
                tag = 13;
            }
            ask(w, tag, false);
            cstm_cue(0x100D3);
            state = 3;
        }
        break;
    case 5:
        if (!cstm_msg_is_open(w)) {
            ask(w, 40, true);
            state = 3;
        }
        break;
    case 6:
        if (!cstm_msg_is_open(w)) {
            if (new_items) {
                ask(w, view == 4 ? 14 : view == 5 ? 15 : 0, true);
                new_items = 0;
                state = 3;
            } else {
                state = 0;
            }
        }
        break;
    case 7:
        if (!cstm_msg_is_open(w)) state = 0;
        break;
    default: break;
    }
    return state == 8;
}

void CategoryList::answer(CustomizeTaskWork& w) {
    // -1 means no reply yet, so the state stays 3 and the question is polled again. 2 and -2 take
    // the refusing path: after a purchase (tags 7 to 13) it still goes through state 6 for the
    // notice of new items, otherwise to 7.
    const int a = cstm_msg_answer(w);
    if (a == -1) return;
    const int tag = w.message_tag;
    const uint32_t item = cursor_item();
    uint16_t chips[16];
    if (a == 2 || a == -2) {
        state = tag >= 7 && tag <= 13 ? 6 : 7;
    } else if ((tag >= 1 && tag <= 4) || (tag >= 7 && tag <= 13)) {
        // The same tags act differently by view: an own part, weapon or chip is fitted from the
        // cursor, while the shop views fit bought_item, which is what was paid for.
        if (view == 0) {
            equip_part_or_arms(w, item);
        } else if (view == 2) {
            install_chip(w, item);
            state = 6;
        } else if (view == 4 || view == 5) {
            if (view == 4) {
                uint16_t units[8], fitted[16];
                // The chips are fitted again to the robot with the bought part, since its capacity
                // may no longer carry them. Both copies take the result.
                cstm_units_of(w.saved, units);
                const int slot = part_slot_of(uint32_t(bought_item));
                if (slot >= 0) units[2 * slot] = uint16_t(bought_item);
                cstm_chips_of(w.saved, chips);
                cstm_item_list_fill(units, fitted, chips);
                cstm_set_chips(w.saved, fitted);
                cstm_set_chips(w.edited, fitted);
                if (slot >= 0) cd_set_u16(w.edited, part_off(slot), uint16_t(bought_item));
            } else {
                cd_set_u16(w.edited, arms_off(arms_class, arms_slot), uint16_t(bought_item));
            }
            cstm_commit_custom(&w.edited);
            cstm_cue(0x100DE);
            state = 6;
        } else {
            state = 6;
        }
    } else if (tag == 5 || tag == 6) {
        purchase_frames = 0;
        cstm_shop_request(&w.item_work, item);
        // The request is written to the player data at once, because state 2 starts by copying the
        // block back from there and would otherwise lose it.
        pdata_set_items(w.item_work);
        state = 2;
    } else if (tag == 16 || tag == 17 || tag == 18) {
        // The three tags replace the whole list: empty for 16, the initial set for 17, the list in
        // w.revert for 18. The done event is one bit above the one raised with the question.
        cstm_chips_of(w.saved, chips);
        if (tag == 16) std::memset(chips, 0, sizeof chips);
        if (tag == 17) cstm_chips_set_initial(chips);
        if (tag == 18) cstm_chips_of(w.revert, chips);
        cstm_set_chips(w.saved, chips);
        cstm_set_chips(w.edited, chips);
        ev[1] |= 1u << (tag == 16 ? 1 : tag == 17 ? 4 : 7);
        state = 7;
    } else if (tag >= 19 && tag <= 22) {
        uint8_t* dev = chipdev(w);
        bool changed = false;
        // chipdev_queue_add decides between developing and reserving, so both tags use it. If it
        // refuses, nothing is stored and no event is raised.
        if (tag == 19 || tag == 21) changed = chipdev_queue_add(dev, uint16_t(item));
        if (tag == 20) {
            chipdev_queue_advance(dev);
            changed = true;
        }
        if (tag == 22) changed = cstm_chipdev_unreserve(item, dev);
        if (changed) {
            pdata_set_stats(w.stats);
            pdata_get_stats(w.stats);
            ev[0] |= 1u << (tag == 19 ? 17 : tag == 20 ? 20 : tag == 21 ? 23 : 26);
        }
        if (tag != 20 && tag != 22) cstm_cue(0x100DE);
        state = 7;
    } else {
        state = 7;
    }
    w.message_tag = 0;
}

// ---- status and buttons ----------------------------------------------------------------------

void CategoryList::status(CustomizeTaskWork& w) {
    // Cleared first, so flags of another view do not linger after the early return or in views
    // that skip a block below.
    unlocked = owned = can_equip = can_buy = chip_can_install = chip_installed = dev_can_start = dev_running =
        dev_can_reserve = dev_reserved = fab_can_add = fab_can_remove = chips_present = chips_not_initial =
            chips_changed = 0;
    const ItemPager p = active_pager();
    at_first_page = p.top <= 0;
    // Top 7 with 7 to a page and 14 entries is the last page. An empty list is first and last page
    // at once, so paging does nothing.
    at_last_page = p.top + p.page_size >= p.count;
    if (view < 0 || view > 6) return;
    const uint32_t item = cursor_item();
    unlocked = cstm_item_work_is_unlocked(&w.item_work, item);
    owned = cstm_item_work_is_owned(&w.item_work, item);
    // No 16-bit item id can equal this, so in chip views, which have no single equipped item, the
    // comparison below does not exclude anything.
    uint32_t equipped = 0xFFFFFFFFu;
    if (view == 0 || view == 4) equipped = cd_part(w.edited, part_slot);
    if (view == 1 || view == 5) equipped = cd_u16(w.edited, arms_off(arms_class, arms_slot));
    if (view == 3) equipped = cd_u16(w.edited, cdoff::REQ_ARMS);
    can_equip = item != 0 && item != equipped && cstm_item_work_owned_usable(&w.item_work, item);
    if (mask & 2) can_buy = unlocked && cstm_shop_item_buyable(item, &w.item_work, true, true);
    uint16_t units[8], chips[16], revert_chips[16];
    cstm_units_of(w.edited, units);
    cstm_chips_of(w.saved, chips);
    cstm_chips_of(w.revert, revert_chips);
    if (view == 2) {
        chip_can_install = cstm_chip_can_install(item, chips, units);
        chip_installed = cstm_chip_index_in_list(item, chips) >= 0;
        chips_present = cstm_chip_count(chips) > 0;
        chips_not_initial = !cstm_chips_are_initial(chips);
        // Compares the 16 entries in order, so the same chips in other slots count as changed.
        chips_changed = std::memcmp(chips, revert_chips, sizeof chips) != 0;
        fab_can_add = cstm_fab_slots_free_index(w.chip_slots_saved, item) >= 0;
        fab_can_remove = cstm_fab_slots_contain(item, w.chip_slots_saved);
    }
    if (view == 6) {
        const uint8_t* dev = chipdev(w);
        dev_running = cstm_chipdev_is_developing(item, dev);
        dev_reserved = cstm_chipdev_reserve_index(dev, item) >= 0;
        if (cstm_item_is_chip(item) && unlocked && !owned && !dev_running) {
            // Starting and reserving exclude each other: an idle queue offers a start, a busy one
            // a reserve if there is room and the chip is not in it yet.
            dev_can_start = cstm_chipdev_idle(dev);
            dev_can_reserve = !dev_can_start && cstm_chipdev_can_reserve(dev) && !dev_reserved;
        }
    }
}

void CategoryList::set_buttons_active(bool on, bool view_open) {
    const bool live = on && !view_open;
    // The regions are switched off first and the view's own set is switched on after, so buttons
    // of a previous view cannot answer.
    for (int i = 0; i < LB_COUNT; ++i) region_set_live(buttons[i], false);
    for (TouchRegion* r : chip_tabs) region_set_live(r, false);
    for (TouchRegion* r : rows) region_set_live(r, false);
    for (TouchRegion* r : chip_rows) region_set_live(r, false);
    for (TouchRegion* r : chip_slots) region_set_live(r, false);
    for (TouchRegion* r : dev_slots) region_set_live(r, false);
    for (TouchRegion* r : req_rows) region_set_live(r, false);
    if (!live) return;
    const bool shop = (mask & 2) != 0;
    if (chip_view(view)) {
        for (int t = 0; t < 4; ++t) region_set_live(chip_tabs[t], t < 3 || !shop);
        for (TouchRegion* r : chip_rows) region_set_live(r, true);
        for (TouchRegion* r : chip_slots) region_set_live(r, true);
        if (shop)
            for (TouchRegion* r : dev_slots) region_set_live(r, true);
        for (int b : {LB_PAGE_L, LB_PAGE_R, LB_PAGE_L2, LB_PAGE_R2, LB_CHIP_REMOVE, LB_CHIP_INIT, LB_CHIP_RESET,
                      LB_INSTALL, LB_CLOSE_CHIP})
            region_set_live(buttons[b], true);
        if (!shop) region_set_live(buttons[LB_FAB_INSTALL], true);
    } else if (view == 3) {
        for (TouchRegion* r : req_rows) region_set_live(r, true);
        for (int b : {LB_RQ_PAGE_L, LB_RQ_PAGE_R, LB_RQ_EQUIP, LB_CLOSE_RQ}) region_set_live(buttons[b], true);
    } else {
        for (TouchRegion* r : rows) region_set_live(r, true);
        for (int b : {LB_PAGE_L, LB_PAGE_R, LB_PAGE_L2, LB_PAGE_R2, LB_E_TYPE, LB_S_TYPE, LB_SEINO, LB_CLOSE})
            region_set_live(buttons[b], true);
        region_set_live(buttons[in_group ? LB_WIN_CLOSE2 : LB_WIN_CLOSE], true);
        if (mask & 1) region_set_live(buttons[LB_EQUIP], true);
        if (shop) {
            // Depends on the cursor and on owned, so this has to run again after the selection or
            // a purchase changes them.
            const bool detail = has_material_cost(cursor_item()) && !owned;
            region_set_live(buttons[LB_BUY], true);
            region_set_live(buttons[LB_DETAIL], detail);
            region_set_live(buttons[LB_DETAIL2], detail);
        }
    }
}

}  // namespace cstm
