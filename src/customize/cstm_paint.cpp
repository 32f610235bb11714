// The Paint mode: unit colours, the emblem (base, main, their colours, or a ready-made
// set) and the paint fee (see cstm_modes.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "model/emblem.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

using bytes::get_u16le;
using bytes::put_u16le;

namespace {

// Runs the screen where the player recolours the units and picks emblem layers, making every edit
// directly in w.saved and leaving confirmation and payment to the shared fee steps. begin builds
// the lists from owned items and makes the touch regions. update then acts on at most one tap per
// call and finishes in publish, which passes list pointers and event bits to w.shared. The tab
// field decides what the cells show: colours on 0, the list named by emblem_list on 1. Colour
// choices point into emblem_colour_lists, so that vector must not reallocate while they are in
// use.
constexpr int32_t kPaintVoice = 0x44035715;
constexpr int kTagFee = 27, kTagSame = 28, kTagLeave = 29;
constexpr uint32_t kPaintLayout = 0x90005;
constexpr uint32_t kOption = TOUCH_ATTR_NO_FRONT;
// The index doubles as the part number: 0 to 3 name one unit, and 4 applies a colour to all four.
const char* const kUnits[5] = {"t_color_head", "t_color_body", "t_color_arm", "t_color_leg", "t_color_all"};
const char* const kLists[3] = {"t_color_base", "t_color_main", "t_color_set"};
const char* const kPages[4] = {"t_win_page_L", "t_win_page_R", "t_win_page_L2", "t_win_page_R2"};
const char* const kEmPages[4] = {"t_em_win_page_L", "t_em_win_page_R", "t_em_win_page_L2", "t_em_win_page_R2"};

// Looks at the low 16 bits of the id, so a stored-pair entry such as 0x10003 would be read as item
// 3; callers have to sort those out first. Returns null for a missing item, another kind, or a
// kind value beyond the definition table.
const EmblemDef* def_of(uint32_t id) {
    const CustomItem* it = cstm_get_item(id & 0xFFFF);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_EMBLEM || it->kind_value >= uint32_t(EMBLEM_DEFS))
        return nullptr;
    return emblem_def_get(int(it->kind_value));
}

// An id without a definition gives 0, so flag tests on an empty layer simply fail and need no null
// check.
uint32_t def_flags(uint32_t id) {
    const EmblemDef* d = def_of(id);
    return d ? d->flags : 0;
}

// Layer k of the emblem block: id and attribute byte.
uint16_t layer_id(const CustomData& cd, int k) { return get_u16le(cd.b + cdoff::EMBLEM + 4 * size_t(k)); }
// A layer takes four bytes: the id in little-endian order, the attribute, then a zero. Id 0x1234
// with attribute 5 is stored as 34 12 05 00. Id 0 stands for an empty layer.
void set_layer(CustomData& cd, int k, uint16_t id, uint8_t attr) {
    uint8_t* p = cd.b + cdoff::EMBLEM + 4 * size_t(k);
    put_u16le(p, id);
    p[2] = attr;
    p[3] = 0;
}

// Copies the paint fields and nothing else, so other settings in the target block survive. The 64
// emblem bytes hold the shown pair at layers 0 and 1 and also the stored pairs that follow it.
void copy_paint(CustomData& to, const CustomData& from) {
    std::memcpy(to.b + cdoff::UNITS, from.b + cdoff::UNITS, 16);
    std::memcpy(to.b + cdoff::EMBLEM, from.b + cdoff::EMBLEM, 64);
}

// Both copy slots take the same function, so whichever way the fee steps copy, just the unit
// colours and the emblem block move.
const CstmFeeQuestion kFeeQuestion{kTagFee, kTagSame, kTagLeave, cstm_paint_fee, bookkeep_paint_fee, copy_paint,
                                   copy_paint};

// Buttons 0 and 1 step one page, 2 and 3 jump to the ends, and the two groups sound different
// cues. A press that cannot move the list returns false without a cue, and callers then don't
// count it as a tap.
bool page_press(cstm::CstmListView& v, int b) {
    if (!v.turn(b)) return false;
    cstm_cue(b < 2 ? 0x100DC : 0x10323);
    return true;
}

}  // namespace

namespace cstm {

// ---- list views ---------------------------------------------------------------------------

void CstmListView::reset() {
    sel = -1;
    count = top = page = 0;
    entries.clear();
}

// The page shrinks to the list when there are few entries: 10 entries with a limit of 24 give a
// page of 10, and an empty list gives 0. Code that divides by page therefore tests it first. The
// selection is dropped, so a caller that wants one must set it afterwards.
void CstmListView::set(std::vector<uint32_t> list, int max_page) {
    entries = std::move(list);
    count = int32_t(entries.size());
    page = std::min(count, max_page);
    top = 0;
    sel = -1;
}

bool CstmListView::turn(int button) {
    switch (button) {
    case 0:
        if (at_first()) return false;
        // Clamped because top need not be a multiple of page.
        top = std::max(0, top - page);
        return true;
    case 1:
        if (at_last()) return false;
        top += page;
        return true;
    case 2:
        if (at_first()) return false;
        top = 0;
        return true;
    case 3:
        if (at_last() || page <= 0) return false;
        // Start of the last page, counted in whole pages: 50 entries at 24 per page give 24 * (49
        // / 24) = 48. Subtracting 1 keeps an exact fit such as 48 entries on 24 instead of an
        // empty page at 48.
        top = page * ((count - 1) / page);
        return true;
    default: return false;
    }
}

// Moves to the page that holds the selection: entry 30 with 24 per page gives top 24. With no
// selection or an empty list it goes back to the start.
void CstmListView::show_selected() { top = sel >= 0 && page > 0 ? page * (sel / page) : 0; }

// ---- Paint --------------------------------------------------------------------------------

CstmListView& CustomizeModePaint::view() {
    // An emblem_list outside 0 to 2 falls back to the colours, so the array is not indexed with
    // -1.
    return tab == 1 && emblem_list >= 0 && emblem_list <= 2 ? emblem_views[emblem_list] : colour_view;
}

void CustomizeModePaint::build_lists(CustomizeTaskWork& w) {
    // Base and main start with id 0, the choice of no emblem on that layer. These two lists are
    // therefore never empty, which update relies on when it falls back to index 0.
    std::vector<uint32_t> colours, base{0}, main{0}, sets;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const uint32_t kind = cstm_item_kind(id);
        if (kind == CSTM_KIND_COLOUR) {
            const CustomItem* it = cstm_get_item(id);
            if (it && it->kind_value != 0 && cstm_item_work_is_owned(&w.item_work, id)) colours.push_back(id);
        } else if (kind == CSTM_KIND_EMBLEM && cstm_item_work_is_owned(&w.item_work, id)) {
            const EmblemDef* d = def_of(id);
            // The flag tests run in order of priority: 0x8 keeps an emblem out of all lists, then
            // 0x4 sends it to the sets, 0x2 to main and 0x1 to base. An emblem with flags 0x6 is
            // thus listed once, as a set.
            if (!d || (d->flags & 0x8)) continue;
            if (d->flags & 0x4) sets.push_back(id);
            else if (d->flags & 0x2) main.push_back(id);
            else if (d->flags & 0x1) base.push_back(id);
        }
    }
    auto by_code = [](uint32_t a, uint32_t b) { return cstm_cmp_item_code(uint16_t(a), uint16_t(b)); };
    std::stable_sort(colours.begin(), colours.end(), by_code);
    std::stable_sort(base.begin(), base.end(), by_code);
    std::stable_sort(main.begin(), main.end(), by_code);
    std::stable_sort(sets.begin(), sets.end(), by_code);
    // Stored pairs 1..6 of the saved block join the set list.
    for (int k = 1; k <= 6; ++k) {
        // Pair k uses layers 2k and 2k + 1, so pair 3 is layers 6 and 7. Pair 0 is the emblem
        // being shown and is not listed.
        const uint16_t a = layer_id(w.saved, 2 * k), b = layer_id(w.saved, 2 * k + 1);
        if (a == 0 && b == 0) continue;
        bool usable = true;
        for (uint16_t id : {a, b}) {
            if (id == 0) continue;
            // One empty half is accepted, but a half that is not owned, or is itself a set or a
            // barred emblem, drops the whole pair.
            if (!cstm_item_work_is_owned(&w.item_work, id) || (def_flags(id) & 0xC)) usable = false;
        }
        // Bit 16 marks a stored pair, which cannot clash with a 16-bit item id; the low bits carry
        // k. Pairs are added after the sort because the comparison cuts values to 16 bits and
        // would take them for items.
        if (usable) sets.push_back(0x10000u | uint32_t(k));
    }
    colour_view.set(std::move(colours), 36);
    emblem_views[0].set(std::move(base), 24);
    emblem_views[1].set(std::move(main), 24);
    emblem_views[2].set(std::move(sets), 24);
    for (int n = 0; n < 3; ++n) emblem_views[n].sel = cstm_emblem_list_index(n, &emblem_views[n].entries, &w.saved);
    // The set list and the base and main lists exclude each other. If either shown layer holds a
    // set emblem, the other two lists lose their selection; otherwise the set list does.
    if ((def_flags(layer_id(w.saved, 0)) & 0x4) || (def_flags(layer_id(w.saved, 1)) & 0x4)) {
        emblem_views[0].sel = emblem_views[1].sel = -1;
        emblem_list = 2;
    } else {
        emblem_views[2].sel = -1;
        emblem_list = 1;
    }
    // The colour lists of the base and main emblems, once per definition.
    emblem_colour_lists.clear();
    // The choices keep pointers to the vectors stored in here, and growth past the reserved space
    // would move those and leave the pointers dangling.
    emblem_colour_lists.reserve(64);
    emblem_colour_count = emblem_colour_top = emblem_colour_page = 0;
    for (int n = 0; n < 2; ++n) {
        emblem_colour_choice[n].assign(emblem_views[n].entries.size(), CstmEmblemColourChoice{});
        for (size_t i = 0; i < emblem_views[n].entries.size(); ++i) {
            const uint32_t id = emblem_views[n].entries[i];
            const CustomItem* it = cstm_get_item(id);
            const EmblemDef* d = def_of(id);
            // Only colour set 0 offers a choice.
            const EmblemPalette* pal = d && d->palette == 0 ? emblem_palette_of(int(it->kind_value)) : nullptr;
            if (!pal || pal->colours.empty()) continue;
            const int32_t key = int32_t(it->kind_value);
            const std::vector<uint8_t>* list = nullptr;
            for (const auto& e : emblem_colour_lists)
                if (e.first == key) list = &e.second;
            if (!list) {
                std::vector<uint8_t> pos;
                // Positions are stored in one byte, like the attribute in the emblem layer, so the
                // list stops at position 254.
                const size_t n_colours = std::min<size_t>(pal->colours.size(), 255);
                for (size_t c = 0; c < n_colours; ++c) pos.push_back(uint8_t(c));
                // Sorts palette positions, not the colours themselves. Palette values 30, 10, 20
                // give the list 1, 2, 0, and a cell index has to go through this list to reach the
                // attribute that is stored.
                std::stable_sort(pos.begin(), pos.end(),
                                 [pal](uint8_t a, uint8_t b) { return pal->colours[a] < pal->colours[b]; });
                if (emblem_colour_lists.size() == emblem_colour_lists.capacity()) continue;  // keeps the pointers valid
                emblem_colour_lists.emplace_back(key, std::move(pos));
                list = &emblem_colour_lists.back().second;
            }
            CstmEmblemColourChoice& r = emblem_colour_choice[n][i];
            r.key = key;
            r.colours = list;
            if (layer_id(w.saved, n) == id) {
                const uint8_t attr = w.saved.b[cdoff::EMBLEM + 4 * size_t(n) + 2];
                // Turns the stored palette position back into an index in the sorted list: with
                // the list 1, 2, 0, attribute 2 gives chosen 1. An attribute not found there falls
                // back to the first colour.
                const auto at = std::find(list->begin(), list->end(), attr);
                r.chosen = at == list->end() ? 0 : int32_t(at - list->begin());
            }
        }
    }
    if (emblem_list == 0 || emblem_list == 1) take_colour_fields(emblem_list);
}

void CustomizeModePaint::take_colour_fields(int list) {
    // Zeroed first, so each early return below leaves an empty colour grid instead of the previous
    // emblem's.
    emblem_colour_count = emblem_colour_top = emblem_colour_page = 0;
    if (list < 0 || list > 1) return;
    const CstmListView& v = emblem_views[list];
    if (v.sel < 0 || size_t(v.sel) >= emblem_colour_choice[list].size()) return;
    const CstmEmblemColourChoice& r = emblem_colour_choice[list][size_t(v.sel)];
    if (!r.colours) return;
    emblem_colour_count = int32_t(r.colours->size());
    emblem_colour_page = std::min(emblem_colour_count, 18);
    // Opens the page that holds the chosen colour: with 40 colours and chosen 20, the page is 18
    // and top becomes 18.
    emblem_colour_top = emblem_colour_page > 0 ? emblem_colour_page * (r.chosen / emblem_colour_page) : 0;
}

// Writes layers 0 and 1 from the base and main selections. The stored pairs behind them are not
// touched. An emblem without a colour list gets attribute 0.
void CustomizeModePaint::rebuild_layers(CustomizeTaskWork& w) {
    for (int n = 0; n < 2; ++n) {
        const CstmListView& v = emblem_views[n];
        if (v.sel < 0 || v.sel >= v.count) {
            set_layer(w.saved, n, 0, 0);
            continue;
        }
        const CstmEmblemColourChoice* r =
            size_t(v.sel) < emblem_colour_choice[n].size() ? &emblem_colour_choice[n][size_t(v.sel)] : nullptr;
        uint8_t attr = 0;
        if (r && r->colours && r->chosen >= 0 && size_t(r->chosen) < r->colours->size()) attr = (*r->colours)[size_t(r->chosen)];
        set_layer(w.saved, n, uint16_t(v.entries[size_t(v.sel)]), attr);
    }
}

void CustomizeModePaint::begin(CustomizeTaskWork& w) {
    cstm_edit_begin(w);
    state = 0;
    // Starts on the colour tab with all units chosen. build_lists below still sets emblem_list to
    // 1 or 2, but view() ignores it while tab is 0.
    tab = 0;
    part = 4;
    colour_view.reset();
    for (CstmListView& v : emblem_views) v.reset();
    emblem_list = -1;
    build_lists(w);
    for (int i = 0; i < 36; ++i) {
        char name[24];
        // Six cells to a row, with a letter for the row and a digit from 1: cell 13 becomes
        // t_color_C2.
        std::snprintf(name, sizeof name, "t_color_%c%d", 'A' + i / 6, i % 6 + 1);
        region_make(&cells[i], kPaintLayout, name, kOption);
    }
    for (int i = 0; i < 5; ++i) region_make(&unit_buttons[i], kPaintLayout, kUnits[i], kOption);
    for (int i = 0; i < 3; ++i) region_make(&list_buttons[i], kPaintLayout, kLists[i], kOption);
    for (int i = 0; i < 4; ++i) {
        region_make(&page_buttons[i], kPaintLayout, kPages[i], kOption);
        region_make(&em_page_buttons[i], kPaintLayout, kEmPages[i], kOption);
        // Made from the same names as page_buttons, so the two sets share their places. update
        // keeps one set live on the colour tab and the other on the emblem tab.
        region_make(&colour_page_buttons[i], kPaintLayout, kPages[i], kOption);
    }
    for (int i = 0; i < 18; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "t_em_color_A%d", i + 1);
        region_make(&colour_cells[i], kPaintLayout, name, kOption);
    }
    cstm_decide_regions(&confirm_region, &leave_region, kOption);
    const uint32_t none[4] = {0, 0, 0, 0};
    // Publishes once without events, so the shared block and can_confirm are filled before the
    // first update reads them.
    publish(w, none);
    cstm_play_mode_voice(w, kPaintVoice);
}

bool CustomizeModePaint::update(CustomizeTaskWork& w) {
    uint32_t ev[4] = {0, 0, 0, 0};
    bool done = false;
    switch (state) {
    case 0: {
        bool taken = false;
        // 1. Cells of the list shown.
        CstmListView& v = view();
        for (int n = 0; n < 36 && !taken; ++n) {
            if (!region_tapped(cells[n])) continue;
            const int idx = v.top + n;
            // A cell past the end of the list, or the entry already selected, does not count as a
            // tap, so the later checks still run.
            if (idx < 0 || idx >= v.count || idx == v.sel) continue;
            const uint32_t value = v.entries[size_t(idx)];
            const bool pair = value >= 0x10000;
            // Stored pairs are not items, so they skip the blocked test and are accepted on the
            // emblem tab alone.
            if (pair ? tab != 1 : cstm_item_is_blocked(value)) continue;
            taken = true;
            v.sel = idx;
            cstm_cue(0x100BE);
            if (tab == 0) {
                emblem_list = -1;
                for (int u = 0; u < 4; ++u)
                    if (part == 4 || part == u) put_u16le(w.saved.b + cdoff::UNITS + 4 * size_t(u) + 2, uint16_t(value));
                ev[0] |= 0x1;
            } else if (emblem_list == 2) {
                emblem_views[0].sel = emblem_views[1].sel = -1;
                // Both layers are emptied first because a single set emblem fills just one of
                // them, and the other must not keep what it held before.
                set_layer(w.saved, 0, 0, 0);
                set_layer(w.saved, 1, 0, 0);
                if (pair) {
                    const int k = int(value & 0xFFFF);
                    // k is at least 1, so source and target cannot overlap. Pair 2 copies the 8
                    // bytes at offset 16, ids and attributes together, over layers 0 and 1.
                    std::memcpy(w.saved.b + cdoff::EMBLEM, w.saved.b + cdoff::EMBLEM + 8 * size_t(k), 8);
                } else {
                    const uint32_t f = def_flags(value);
                    if (f & 0x2) set_layer(w.saved, 1, uint16_t(value), 0);
                    else if (f & 0x1) set_layer(w.saved, 0, uint16_t(value), 0);
                }
                ev[2] |= 0x80000;
            } else {
                part = -1;
                for (int k = 0; k < 2; ++k)
                    if (emblem_views[k].sel < 0) emblem_views[k].sel = 0;
                emblem_views[2].sel = -1;
                // Each entry remembers its chosen colour, so returning to an emblem tried earlier
                // brings back that colour and its page.
                take_colour_fields(emblem_list);
                rebuild_layers(w);
                ev[2] |= 0x80000;
            }
        }
        // 2. Unit buttons.
        for (int b = 0; b < 5 && !taken; ++b) {
            if (!region_tapped(unit_buttons[b]) || (tab == 0 && part == b)) continue;
            taken = true;
            if (tab == 1) ev[2] |= 0x20000;
            tab = 0;
            part = b;
            emblem_list = -1;
            const uint16_t units[8] = {
                get_u16le(w.saved.b + 0), get_u16le(w.saved.b + 2),  get_u16le(w.saved.b + 4),
                get_u16le(w.saved.b + 6), get_u16le(w.saved.b + 8),  get_u16le(w.saved.b + 10),
                get_u16le(w.saved.b + 12), get_u16le(w.saved.b + 14)};
            // With all units chosen there is no single colour to mark, so nothing is selected and
            // show_selected goes to the first page.
            colour_view.sel = b == 4 ? -1 : cstm_colour_list_index(b, units, &colour_view.entries);
            colour_view.show_selected();
            ev[1] |= 0x400000;
            cstm_cue(0x100E0);
        }
        // 3. Emblem-list buttons.
        for (int b = 0; b < 3 && !taken; ++b) {
            if (!region_tapped(list_buttons[b]) || (tab == 1 && emblem_list == b)) continue;
            taken = true;
            if (tab == 0) ev[2] |= 0x20000;
            tab = 1;
            emblem_list = b;
            part = -1;
            CstmListView& e = emblem_views[b];
            if (e.sel >= 0 && e.page > 0) {
                e.show_selected();
                emblem_colour_count = emblem_colour_top = emblem_colour_page = 0;
                if (b < 2) take_colour_fields(b);
            } else {
                e.top = 0;
            }
            ev[2] |= 0x40000;
            cstm_cue(0x100E0);
        }
        // 4. Page buttons of the list, then of the emblem list (both on the list shown).
        for (TouchRegion* const* set : {page_buttons, em_page_buttons}) {
            for (int b = 0; b < 4 && !taken; ++b) {
                if (!region_tapped(set[b])) continue;
                if (!page_press(view(), b)) continue;
                taken = true;
                ev[2] |= 0x1000;
                // The four page events straddle two words: the single steps take bits 30 and 31 of
                // word 2, the jumps bits 0 and 1 of word 3.
                if (b == 0) ev[2] |= 0x40000000u;
                if (b == 1) ev[2] |= 0x80000000u;
                if (b == 2) ev[3] |= 0x1;
                if (b == 3) ev[3] |= 0x2;
            }
        }
        // 5. Emblem colour cells and 6. their page buttons (not on the set list).
        if (tab == 1 && (emblem_list == 0 || emblem_list == 1)) {
            CstmListView& e = emblem_views[emblem_list];
            CstmEmblemColourChoice* r = e.sel >= 0 && size_t(e.sel) < emblem_colour_choice[emblem_list].size()
                                            ? &emblem_colour_choice[emblem_list][size_t(e.sel)]
                                            : nullptr;
            for (int n = 0; n < 18 && !taken && r && r->colours; ++n) {
                if (!region_tapped(colour_cells[n])) continue;
                const int idx = emblem_colour_top + n;
                if (n >= emblem_colour_count || idx >= int(r->colours->size()) || idx == r->chosen) continue;
                taken = true;
                r->chosen = idx;
                // The emblem id stays as it is, so changing the attribute byte is enough and
                // rebuild_layers is not needed. What is stored is the palette position, not the
                // cell index.
                w.saved.b[cdoff::EMBLEM + 4 * size_t(emblem_list) + 2] = (*r->colours)[size_t(idx)];
                ev[2] |= 0x100000;
                cstm_cue(0x100BE);
            }
            // A temporary list view lends its paging rules to the colour grid. It has no entries
            // of its own, and only its top is copied back.
            CstmListView colours;
            colours.count = emblem_colour_count;
            colours.top = emblem_colour_top;
            colours.page = emblem_colour_page;
            for (int b = 0; b < 4 && !taken; ++b) {
                if (!region_tapped(colour_page_buttons[b]) || !page_press(colours, b)) continue;
                taken = true;
                emblem_colour_top = colours.top;
                ev[3] |= 0x10u << b;
            }
        }
        // 7. Confirm, 8. leave.
        if (!taken) taken = cstm_fee_ask_step(w, kFeeQuestion, confirm_region, leave_region, can_confirm, ev[0], state);
        break;
    }
    default:
        // While the fee question is open, the lists and buttons above are not read. done can
        // become true in this step and nowhere else in update.
        cstm_fee_answer_step(w, kFeeQuestion, state, done);
        break;
    }

    // Visibility by tab.
    for (int n = 24; n < 36; ++n) region_set_live(cells[n], tab == 0);
    for (int b = 0; b < 4; ++b) {
        region_set_live(page_buttons[b], tab == 0);
        region_set_live(em_page_buttons[b], tab == 1);
        region_set_live(colour_page_buttons[b], tab == 1);
    }
    for (TouchRegion* r : colour_cells) region_set_live(r, tab == 1);
    publish(w, ev);
    return done;
}

void CustomizeModePaint::publish(CustomizeTaskWork& w, const uint32_t ev_in[4]) {
    const CstmListView& v = view();
    list_at_first = v.at_first();
    list_at_last = v.at_last();
    if (emblem_list == 0 || emblem_list == 1) {
        // These two flags keep their last values while the set list or no emblem list is active.
        // With no colours, 0 < 1 and 0 + 0 >= 0 both hold, so both ends are reported.
        colours_at_first = emblem_colour_top < 1;
        colours_at_last = emblem_colour_top + emblem_colour_page >= emblem_colour_count;
    }
    // An unchanged block can be confirmed whatever the points. With a changed one, a fee of 100
    // against 60 points turns this off.
    can_confirm = cstm_custom_equal(&w.edited, &w.saved) || float(cstm_paint_fee()) <= pdata_get_game_points();
    CstmPaintShared& s = w.shared.paint;
    s.paint_list_sel = v.sel;
    s.paint_list_count = v.count;
    s.paint_list_top = v.top;
    s.paint_list_page = v.page;
    // The shared block receives raw pointers into this mode's vectors, valid until a list is
    // rebuilt or cleared. That is why publish runs again at the end of each update.
    s.paint_list = v.entries.data();
    s.paint_tab = tab;
    s.paint_part = part;
    s.emblem_list = emblem_list;
    s.colour_items = colour_view.entries.data();
    s.colour_item_count = colour_view.count;
    for (int n = 0; n < 3; ++n) {
        s.emblem_lists[n] = emblem_views[n].entries.data();
        s.emblem_list_counts[n] = emblem_views[n].count;
    }
    s.emblem_colour_count = emblem_colour_count;
    s.emblem_colour_top = emblem_colour_top;
    s.emblem_colour_page = emblem_colour_page;
    for (int n = 0; n < 2; ++n) {
        s.emblem_colour_sel[n] = emblem_colour_choice[n].data();
        s.emblem_colour_sel_counts[n] = int32_t(emblem_colour_choice[n].size());
    }
    uint32_t ev[4] = {ev_in[0], ev_in[1], ev_in[2], ev_in[3]};
    if (can_confirm) ev[0] |= 0x2;
    if (list_at_first) ev[3] |= 0x4;
    if (list_at_last) ev[3] |= 0x8;
    if (colours_at_first) ev[3] |= 0x100;
    if (colours_at_last) ev[3] |= 0x200;
    static const uint32_t kMask[4] = {0xF, 0x400000, 0x1000 | 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0xC0000000u, 0x3FF};
    // Replaces just the bits this mode owns and leaves the rest of the shared words alone. A tap
    // event thus lasts until the next publish, which clears it unless it is raised again.
    for (int i = 0; i < 4; ++i) w.shared.events[i] = (w.shared.events[i] & ~kMask[i]) | (ev[i] & kMask[i]);
}

void CustomizeModePaint::end(CustomizeTaskWork& w) {
    pdata_copy_custom_block(w.item_work);
    // These updates must land in item_work before pdata_set_items receives it below, or they would
    // be missing from what is handed over.
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_kind(id) & (CSTM_KIND_COLOUR | CSTM_KIND_EMBLEM)) cstm_item_work_recent_update(&w.item_work, id, false);
    pdata_set_items(w.item_work);
    // The shared pointers are dropped before the vectors they point into are cleared, so no reader
    // is left with a stale list.
    w.shared.paint = CstmPaintShared{};
    colour_view.reset();
    for (CstmListView& v : emblem_views) v.reset();
    for (auto& c : emblem_colour_choice) c.clear();
    emblem_colour_lists.clear();
    for (TouchRegion*& r : cells) touch_region_destroy(&r);
    for (TouchRegion*& r : unit_buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : list_buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : page_buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : em_page_buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : colour_cells) touch_region_destroy(&r);
    for (TouchRegion*& r : colour_page_buttons) touch_region_destroy(&r);
    touch_region_destroy(&confirm_region);
    touch_region_destroy(&leave_region);
    snd_stop_cues_and_streams(true);
}

}  // namespace cstm
