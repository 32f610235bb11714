// The material and medal view with the material exchange (see cstm_select.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "card/card_services.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_sub_slots.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace cstm {

namespace {
constexpr uint32_t kInactive = TOUCH_ATTR_NO_FRONT | TOUCH_ATTR_NO_HITS;
// Serves both as the display limit for counts and as the most of one material an exchange may
// leave in hand.
constexpr int kHeldCap = 9999;
// The order is shared: index b here is also row b of kButtonArt and the button number tested in
// update(), where 0 to 2 double as page numbers.
const char* const kButtonNodes[8] = {"t_sozai",       "t_kunsyo",      "t_kunsyo_b",    "t_win_page_L",
                                     "t_win_page_R",  "t_win_page_L2", "t_win_page_R2", "t_koukan"};
// The order is minus, plus, yes, no, which update() relies on when it reads dlg_buttons 0 to 3.
const char* const kDialogNodes[4] = {"t_koukan_L", "t_koukan_R", "t_koukan_yes", "t_koukan_no"};

bool counter(int m, CstmCounterInfo* out) {
    return m >= 1 && m <= 34 && cstm_counter_info_of_material(m, out);
}

// Clamping keeps the price of one piece between 1 and 10, so an exchange is never free, and the
// highest obtainable rarity between 2 and 8.
void settings(int* needed, int* highest) {
    int n = 3, h = 8;
    cstm_exchange_settings(&n, &h);
    *needed = std::clamp(n, 1, 10);
    *highest = std::clamp(h, 2, 8);
}

int rows_of(int page) { return page == 0 ? 28 : 24; }
// Each button's face and the cover it shows while it cannot be used.
const char* const kButtonArt[8][2] = {{"btn_sozai", nullptr},          {"btn_kunsyo", nullptr},
                                      {"btn_kunsyo_b", nullptr},       {"btn_yaji_L", "btn_yaji_L_black"},
                                      {"btn_yaji_R", "btn_yaji_R_black"}, {"btn_yaji_L2", "btn_yaji_L2_black"},
                                      {"btn_yaji_R2", "btn_yaji_R2_black"}, {"btn_koukan", "btn_koukan_black"}};
constexpr float kArtPriority = 22.0f;  // over the sub-monitor's rows and windows (depth 19 to 21), which share the screen
// An occupied slot is left alone, so a slot that must show another composition has to be released
// first, as show_art() does with base.
void art(AetObj** slot, const char* comp) {
    if (!*slot) aet_obj_setup_comp(CSTM_LAYOUT_STOCK, 0, slot, comp, kArtPriority);
}
void row_name(int page, int r, char* out, size_t size) {
    const int per_line = page == 0 ? 7 : 6;
    std::snprintf(out, size, "%s_%c%d", page == 0 ? "t_sozai" : "t_souko", 'A' + r / per_line, r % per_line + 1);
}
}  // namespace

int StockView::held(int m) const {
    if (!stats) return 0;
    // Counts are 16-bit little-endian: material m at byte 12 + 2m, medal m at 108 + 2m, so
    // material 5 is at 22. A number out of range, such as the -1 of a missing lower material,
    // counts as 0.
    if (page == 0) return m >= 0 && m < 35 ? bytes::get_u16le(stats->b + 12 + 2 * size_t(m)) : 0;
    return m >= 0 && m <= 168 ? bytes::get_u16le(stats->b + 108 + 2 * size_t(m)) : 0;
}

bool StockView::exchange_of(int m, int* lower, int* needed) {
    CstmCounterInfo info;
    int need = 0, highest = 0;
    settings(&need, &highest);
    // Both outputs are reset before the checks, so after a false result callers see -1 and 0 and
    // not stale values.
    if (lower) *lower = -1;
    if (needed) *needed = 0;
    if (!counter(m, &info) || info.rarity < 1 || info.rarity > highest) return false;
    for (int k = 1; k <= 34; ++k) {
        CstmCounterInfo other;
        // The lower material is the first one of the same family exactly one rarity below: a piece
        // of rarity 3 in family 1 is paid for with rarity 2 of family 1.
        if (k == m || !counter(k, &other) || other.family != info.family || other.rarity != info.rarity - 1) continue;
        if (lower) *lower = k;
        if (needed) *needed = need;
        return true;
    }
    return false;
}

namespace {
const char* const kFamilies[4] = {"鋼材", "エネルギー", "希少金属", "集積回路"};

const char* medal_category(uint32_t flags) {
    if (flags & 0x40) return "攻撃系";
    if (flags & 0x80) return "支援系";
    if (flags & 0x100) return "特別系";
    if (flags & 0x200) return "ランキング";
    if (flags & 0x400) return "イベント";
    return "";
}

// A text in a colour of its own, for the exchange part of the detail.
struct ColouredText {
    const char* text;
    uint32_t colour;
};
// Kept outside bind_info() because the node callbacks are given the addresses of these entries and
// read them later. The text pointers lead into the view's info, so build_info() has to be followed
// by bind_info().
ColouredText g_exchange_texts[3];


bool coloured_text(SprDraw* s, uintptr_t user) {
    const ColouredText* t = reinterpret_cast<const ColouredText*>(user);
    if (!t || !t->text) return true;
    return spr_draw_text(10, t->text, s, 12.0f, t->colour, 0, 0);
}
}  // namespace

void StockView::build_info() {
    info = StockInfo{};
    const int item = cursor >= 0 && cursor < count ? list[size_t(cursor)] : -1;
    if (item < 0) return;
    info.kind = page;
    info.index = item;
    info.held = held(item);
    std::snprintf(info.held_text, sizeof info.held_text, "%d", std::clamp(info.held, 0, kHeldCap));
    if (page == 0) {
        CstmCounterInfo c;
        if (!counter(item, &c)) return;
        info.name = c.name;
        info.text = c.text;
        info.icon = c.icon;
        std::snprintf(info.group, sizeof info.group, "%s系", c.family == -1 ? "シード" : kFamilies[std::clamp<int>(c.family, 0, 3)]);
        std::snprintf(info.value, sizeof info.value, "%d", int(c.rarity));
        int lower = -1, needed = 0;
        if (exchange_of(item, &lower, &needed)) {
            CstmCounterInfo lc;
            info.available = 1;
            info.lower = lower;
            info.needed = needed;
            info.lower_held = held(lower);
            info.enough = info.lower_held >= needed;
            if (counter(lower, &lc)) {
                info.lower_icon = lc.icon;
                info.lower_name = lc.name;
            }
            std::snprintf(info.needed_text, sizeof info.needed_text, "%d個", needed);
            std::snprintf(info.lower_held_text, sizeof info.lower_held_text, "(%d)", std::min(info.lower_held, kHeldCap));
        }
        info.exchange_colour = info.enough ? 0xFFFFFFFFu : 0xFF666666u;
    } else {
        CstmMedalInfo m;
        if (!cstm_medal_info(item, &m)) return;
        info.name = m.name;
        info.text = m.text;
        info.icon = m.icon;
        std::snprintf(info.group, sizeof info.group, "%s", medal_category(m.flags));
        std::snprintf(info.value, sizeof info.value, "%d", int(m.value));
        if (m.flags & 0x10) {
            const int left = cstm_medal_remaining(item);
            std::snprintf(info.progress, sizeof info.progress, "獲得まであと%d%s", left, m.unit ? m.unit : "");
        }
    }
    int n = std::snprintf(info.detail, sizeof info.detail, "%s", info.text ? info.text : "");
    // n is the full length of the text even if it was cut, so the size check both keeps detail + n
    // inside the buffer and drops the progress line when no room is left. The literal is split
    // after the escape byte because a hex escape would swallow the following C as another digit.
    if (info.progress[0] && n >= 0 && size_t(n) < sizeof info.detail)
        std::snprintf(info.detail + n, sizeof info.detail - size_t(n), "\n\n\x1b" "C#0xffff0000\x1b?-1\x1d%s\x1b?0\x1d",
                      info.progress);
}

void StockView::bind_info() {
    AetObj** w = &window;
    if (!*w) return;
    // A node with nothing to show gets the callback that draws nothing, so its
    // placeholder stays hidden.
    auto bind = [w](const char* node, AetNodeDraw fn, uintptr_t user, bool on) {
        aet_node_set_callback(node, w, on ? fn : cstm_node_hide, on ? user : 0);
    };
    static const char* const kLabels[3] = {"系統", "レア", "所持数"};
    const char* const label_nodes[3] = {"A01_DM", "B01_DM", "C01_DM"};
    const char* const value_nodes[3] = {"A02_DM", "B02_DM", "C02_DM"};
    const char* const values[3] = {info.group, info.value, info.held_text};
    const bool any = info.kind >= 0;
    for (int i = 0; i < 3; ++i) {
        bind(label_nodes[i], aet_node_text_callback, reinterpret_cast<uintptr_t>(kLabels[i]), any);
        bind(value_nodes[i], aet_node_text_callback, reinterpret_cast<uintptr_t>(values[i]), any);
    }
    bind("name_DM", aet_node_text_callback, reinterpret_cast<uintptr_t>(info.name), any && info.name);
    bind("txt_DM", cstm_node_description, reinterpret_cast<uintptr_t>(info.detail), any);
    bind(page == 0 ? "icon_sozai_DM" : "icon_DM", cstm_node_sprite, uint32_t(info.icon), any && info.icon >= 0);
    // One window serves all pages, so the icon node of the other page type is hidden explicitly;
    // otherwise it could keep an earlier picture.
    bind(page == 0 ? "icon_DM" : "icon_sozai_DM", cstm_node_sprite, 0, false);
    const int rows = rows_of(page);
    // Rounds up: 50 medals at 24 rows give 49 / 24 + 1 = 3 pages. The node value packs the page
    // count in the upper 16 bits and the current page in the lower: top 24 is page 2, so
    // 0x00030002.
    const uint32_t pages = count > 0 ? uint32_t((count - 1) / rows + 1) : 0;
    bind("page_DM", cstm_node_page, pages << 16 | uint32_t(top / rows + 1), count > 0);
    const bool ex = any && page == 0;
    g_exchange_texts[0] = {info.available ? info.lower_name : "なし", info.exchange_colour};
    g_exchange_texts[1] = {info.needed_text, info.exchange_colour};
    g_exchange_texts[2] = {info.lower_held_text, info.exchange_colour};
    bind("kunsho_DM", cstm_node_sprite, uint32_t(info.lower_icon), ex && info.lower_icon >= 0);
    for (int i = 0; i < 3; ++i) {
        static const char* const kNodes[3] = {"kunsho_name_DM", "kunsho_num_DM", "kunsho_have_num_DM"};
        bind(kNodes[i], coloured_text, reinterpret_cast<uintptr_t>(&g_exchange_texts[i]), ex);
    }
}

void StockView::begin(const PlayerStats* s) {
    // Clears the regions and art of an earlier begin(), so a second call does not leave them
    // behind. Row regions are made later, in update(), since their number depends on the page.
    end();
    stats = s;
    for (int i = 0; i < 8; ++i) region_make(&buttons[i], CSTM_LAYOUT_STOCK, kButtonNodes[i], kInactive);
    for (int i = 0; i < 4; ++i) region_make(&dlg_buttons[i], CSTM_LAYOUT_STOCK, kDialogNodes[i], kInactive);
}

void StockView::end() {
    close();
    for (TouchRegion*& r : buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : rows) touch_region_destroy(&r);
    for (TouchRegion*& r : dlg_buttons) touch_region_destroy(&r);
    release_art();
    rows_page = -1;
}

void StockView::build(int target) {
    list.clear();
    if (page == 0) {
        // Materials 29 to 34, which counter() accepts, are not listed. The stable sort keeps
        // numbers that compare equal in rising order.
        for (int m = 1; m <= 28; ++m) list.push_back(m);
        std::stable_sort(list.begin(), list.end(), [](int a, int b) { return cstm_cmp_material_order(a, b); });
    } else {
        // Page 1 wants bit 0x8 and page 2 bit 0x10, so a medal with both appears on both pages;
        // bit 0x800 keeps it off either.
        const uint32_t want = page == 1 ? 0x8 : 0x10;
        for (int n = 0; n <= 167; ++n) {
            CstmMedalInfo info;
            if (cstm_medal_info(n, &info) && (info.flags & want) && !(info.flags & 0x800)) list.push_back(n);
        }
        std::stable_sort(list.begin(), list.end(), [](int a, int b) { return cstm_cmp_medal_order(a, b); });
    }
    count = int(list.size());
    page_size = std::min(count, rows_of(page));
    cursor = count > 0 ? 0 : -1;
    for (int i = 0; i < count; ++i)
        if (list[size_t(i)] == target) cursor = i;
    // Starts on the cursor's page, at a multiple of page_size, which paging in update() depends
    // on: with 24 rows, cursor 30 gives 24 * (30 / 24) = 24. A target not in the list leaves the
    // cursor on the first item.
    top = page_size > 0 && cursor > 0 ? page_size * (cursor / page_size) : 0;
}

void StockView::open_page(int p, int target) {
    open = 1;
    page = std::clamp(p, 0, 2);
    // An impossible page number, together with changed, makes the next update() rebuild the row
    // regions even if the page is the same as before. shown_page does the same for the pictures in
    // show_art().
    rows_page = -1;
    changed = 1;
    state = 0;
    build(target);
    if (!window) aet_obj_setup_comp(CSTM_LAYOUT_STOCK, 0x8000, &window, "souko_win", kArtPriority);
    for (int b = 0; b < 8; ++b)
        for (int k = 0; k < 2; ++k)
            if (kButtonArt[b][k]) art(&button_art[b][k], kButtonArt[b][k]);
    art(&cursor_art, "btn_pce_sel");
    art(&empty_art, "no_item");
    shown_page = -1;
}

void StockView::release_art() {
    aet_obj_release(&window);
    aet_obj_release(&base);
    for (auto& b : button_art)
        for (AetObj*& o : b) aet_obj_release(&o);
    for (auto& r : row_art)
        for (AetObj*& o : r) aet_obj_release(&o);
    aet_obj_release(&cursor_art);
    aet_obj_release(&empty_art);
    shown_page = -1;
}

void StockView::show_art(bool refresh, bool can_exchange) {
    using cstm_sub_slots::place;
    if (shown_page != page) {
        // The page's detail base and the tabs: the chosen one held on, the others off.
        aet_obj_release(&base);
        art(&base, page == 0 ? "sozai_base" : "souko_base");
        for (int b = 0; b < 3; ++b) {
            if (b == page) aet_obj_play_loop(&button_art[b][0], "on_end", nullptr, "on_end", nullptr);
            else aet_obj_play_loop(&button_art[b][0], "on_st", "on_end", "on_st", "on_end");
        }
        // The rows' pictures at their regions' centres.
        for (int r = 0; r < 28; ++r) {
            // All 28 rows are released, also for a page with 24, so the last four of page 0 do not
            // stay on screen.
            for (AetObj*& o : row_art[r]) aet_obj_release(&o);
            if (r >= rows_of(page)) continue;
            char name[24];
            row_name(page, r, name, sizeof name);
            float x = 0, y = 0;
            if (!cstm_region_centre(CSTM_LAYOUT_STOCK, name, &x, &y)) continue;
            art(&row_art[r][0], "btn_pce");
            art(&row_art[r][1], "btn_pce_black");
            for (AetObj*& o : row_art[r]) place(&o, x, y);
        }
        shown_page = page;
        // The new row pieces have no text or icon callbacks yet, so they must be filled even if
        // the caller saw no change.
        refresh = true;
    }
    // These drive the dark covers: buttons 3 and 5 lead back, 4 and 6 forward. With no items both
    // are true and all four arrows are covered.
    const bool first = top <= 0, last = top + page_size >= count;
    aet_obj_set_visible(&button_art[3][1], first);
    aet_obj_set_visible(&button_art[5][1], first);
    aet_obj_set_visible(&button_art[4][1], last);
    aet_obj_set_visible(&button_art[6][1], last);
    aet_obj_set_visible(&button_art[7][1], !can_exchange);
    aet_obj_set_visible(&empty_art, count == 0);
    if (refresh) {
        // Each row: the item's icon and held count; a row held 0 times is greyed.
        for (int r = 0; r < rows_of(page) && r < 28; ++r) {
            const int i = top + r;
            const bool shown = i >= 0 && i < count;
            const int item = shown ? list[size_t(i)] : -1;
            int32_t icon = -1;
            if (shown && page == 0) {
                CstmCounterInfo c;
                if (counter(item, &c)) icon = c.icon;
            } else if (shown) {
                CstmMedalInfo m;
                if (cstm_medal_info(item, &m)) icon = m.icon;
            }
            const int n = shown ? held(item) : 0;
            // The text lives in row_texts because the node callback is given its address and reads
            // it later.
            std::snprintf(row_texts[r], sizeof row_texts[r], "%d", std::clamp(n, 0, kHeldCap));
            AetObj** plate = &row_art[r][0];
            aet_obj_set_visible(plate, shown);
            aet_obj_set_visible(&row_art[r][1], shown && n == 0);
            if (!*plate) continue;
            aet_node_set_callback("count_DM", plate, shown ? aet_node_text_callback : cstm_node_hide,
                                  shown ? reinterpret_cast<uintptr_t>(row_texts[r]) : 0);
            const bool with_icon = shown && icon >= 0;
            aet_node_set_callback(page == 0 ? "icon_sozai_DM" : "icon_DM", plate, with_icon ? cstm_node_sprite : cstm_node_hide,
                                  with_icon ? uint32_t(icon) : 0u);
            aet_node_set_callback(page == 0 ? "icon_DM" : "icon_sozai_DM", plate, cstm_node_hide, 0);
        }
    }
    // The cursor's frame on its row while the row is on this page.
    const int cr = cursor - top;
    // The cursor can be off the shown page, since paging moves top and leaves the cursor alone;
    // the frame is then hidden.
    const bool on_page = cursor >= 0 && cr >= 0 && cr < rows_of(page) && cr < 28 && row_art[cr][0];
    aet_obj_set_visible(&cursor_art, on_page);
    if (on_page) {
        char name[24];
        row_name(page, cr, name, sizeof name);
        float x = 0, y = 0;
        if (cstm_region_centre(CSTM_LAYOUT_STOCK, name, &x, &y)) place(&cursor_art, x, y);
    }
    for (AetObj* o : {window, base, cursor_art, empty_art})
        if (o) aet_obj_update(o);
    for (auto& b : button_art)
        for (AetObj* o : b)
            if (o) aet_obj_update(o);
    for (auto& r : row_art)
        for (AetObj* o : r)
            if (o) aet_obj_update(o);
}

// The touch regions are only switched off here, not destroyed, so the view can be opened again
// without begin(). An exchange dialog in progress is dropped.
void StockView::close() {
    open = 0;
    list.clear();
    count = 0;
    cursor = -1;
    for (TouchRegion* r : buttons) region_set_live(r, false);
    for (TouchRegion* r : rows) region_set_live(r, false);
    for (TouchRegion* r : dlg_buttons) region_set_live(r, false);
    dlg_state = 0;
    dlg_active = 0;
    state = 0;
    release_art();
}

// Handles browsing taps through state and the dialog through dlg_state, then refreshes texts,
// pictures and live regions from the result. The return value tells whether the selection, page or
// counts changed.
bool StockView::update(CustomizeTaskWork& w) {
    if (!open) return false;
    bool view_changed = false;
    stats = &w.stats;
    if (changed && rows_page != page) {
        for (int r = 0; r < 28; ++r) {
            touch_region_destroy(&rows[r]);
            if (r >= rows_of(page)) continue;
            const int per_line = page == 0 ? 7 : 6;
            char name[24];
            std::snprintf(name, sizeof name, "%s_%c%d", page == 0 ? "t_sozai" : "t_souko", 'A' + r / per_line,
                          r % per_line + 1);
            region_make(&rows[r], CSTM_LAYOUT_STOCK, name, TOUCH_ATTR_NO_FRONT);
        }
        rows_page = page;
    }
    int lower = -1, needed = 0;
    const int material = cursor >= 0 && cursor < count ? list[size_t(cursor)] : -1;
    const bool can_exchange = page == 0 && exchange_of(material, &lower, &needed) && held(lower) >= needed;

    switch (state) {
    case 0: {
        for (int r = 0; r < rows_of(page); ++r) {
            if (!region_tapped(rows[r]) || top + r >= count || top + r == cursor) continue;
            cursor = top + r;
            cstm_cue(0x100BE);
            view_changed = true;
            break;
        }
        for (int b = 0; b < 8; ++b) {
            if (!region_tapped(buttons[b])) continue;
            if (b <= 2) {
                if (b != page) {
                    page = b;
                    changed = 1;
                    build(-1);
                    cstm_cue(0x100E0);
                    view_changed = true;
                }
            } else if (b == 3 && top > 0) {
                // top is a multiple of page_size, so it cannot fall below 0. The cursor stays
                // where it is, and the detail goes on showing its item.
                top -= page_size;
                view_changed = true;
                cstm_cue(0x100DC);
            } else if (b == 4 && top + page_size < count) {
                top += page_size;
                view_changed = true;
                cstm_cue(0x100DC);
            } else if (b == 5 && top > 0) {
                top = 0;
                view_changed = true;
                cstm_cue(0x10323);
            } else if (b == 6 && top + page_size < count) {
                // Start of the last page: count 50 with 24 rows gives 24 * (49 / 24) = 48.
                top = page_size > 0 ? page_size * ((count - 1) / page_size) : 0;
                view_changed = true;
                cstm_cue(0x10323);
            } else if (b == 7 && page == 0) {
                if (can_exchange) {
                    state = 1;
                    cstm_cue(0x100CE);
                } else {
                    cstm_cue(0x100BF);
                }
            }
        }
        break;
    }
    case 1:
        // Opening takes one call of its own. State 2 then waits until dlg_active drops, so
        // browsing taps are not read while the dialog is up.
        dlg_count = 1;
        dlg_state = 0;
        dlg_active = 1;
        state = 2;
        break;
    case 2:
        if (!dlg_active) state = 3;
        break;
    default:
        state = 0;
        break;
    }

    // The exchange dialog.
    if (dlg_active) {
        const int have_lower = held(lower), have = held(material);
        // The cost is worked out anew on each call, before the taps. The purchase runs one call
        // after yes, so it uses the cost of the final count.
        dlg_cost = dlg_count * needed;
        const bool minus_off = dlg_count <= 1;
        // Plus is refused if the next count could not be paid for, would pass 9999 in hand, or
        // would exceed 9. At 3 per piece with 8 in hand, a count of 2 would need 9 for the next
        // step, so it stops there.
        const bool plus_off = have_lower < (dlg_count + 1) * needed || have + dlg_count + 1 > kHeldCap || dlg_count > 8;
        const bool yes_off = have_lower < dlg_cost || have + dlg_count > kHeldCap || needed == 0;
        switch (dlg_state) {
        case 0: dlg_state = 1; break;
        case 1:
            if (region_tapped(dlg_buttons[0])) {
                if (minus_off) cstm_cue(0x100BF);
                else {
                    dlg_count = std::clamp(dlg_count - 1, 1, 9);
                    cstm_cue(0x100DC);
                }
            } else if (region_tapped(dlg_buttons[1])) {
                if (plus_off) cstm_cue(0x100BF);
                else {
                    dlg_count = std::clamp(dlg_count + 1, 1, 9);
                    cstm_cue(0x100DC);
                }
            } else if (region_tapped(dlg_buttons[2])) {
                if (yes_off) cstm_cue(0x100BF);
                else {
                    cstm_cue(0x10292);
                    dlg_state = 2;
                }
            } else if (region_tapped(dlg_buttons[3])) {
                cstm_cue(0x100DA);
                // Skips state 2, so cancelling joins the same closing steps 5 and 6 without
                // touching the counts.
                dlg_state = 4;
            }
            break;
        case 2: {
            PlayerStats& st = w.stats;
            // The cursor does not move while the dialog is up, so lower and material are the pair
            // that was confirmed, and the yes test has already compared the lower count with the
            // cost. Two pieces at 3 each take 6 from lower and add 2 to material.
            const size_t lo = 12 + 2 * size_t(lower), hi = 12 + 2 * size_t(material);
            bytes::put_u16le(st.b + lo, uint16_t(bytes::get_u16le(st.b + lo) - dlg_cost));
            bytes::put_u16le(st.b + hi, uint16_t(std::min(kHeldCap, bytes::get_u16le(st.b + hi) + dlg_count)));
            // Stored first and then read again, so the view goes on with the stats as the player
            // data returns them.
            pdata_set_stats(st);
            pdata_get_stats(st);
            changed = 1;
            view_changed = true;
            dlg_state = 3;
            break;
        }
        case 3:
        case 4: dlg_state = 5; break;
        case 5: dlg_state = 6; break;
        default: dlg_active = 0; break;
        }
    }

    if (dlg_active) {
        const int have_lower = held(lower), have = held(material);
        std::snprintf(dlg_texts[0], sizeof dlg_texts[0], "%d", dlg_count);
        std::snprintf(dlg_texts[1], sizeof dlg_texts[1], "%d", dlg_cost);
        std::snprintf(dlg_texts[2], sizeof dlg_texts[2], "(%d)", std::min(have_lower, kHeldCap));
        std::snprintf(dlg_texts[3], sizeof dlg_texts[3], "(%d)", std::min(have, kHeldCap));
    }
    const bool refresh = changed || view_changed;
    if (refresh) {
        build_info();
        bind_info();
    }
    show_art(refresh, can_exchange);

    // Buttons and rows take touches only while browsing.
    const bool browsing = state == 0;
    for (int b = 0; b < 8; ++b) region_set_live(buttons[b], browsing && (b != 7 || page == 0));
    for (int r = 0; r < 28; ++r) region_set_live(rows[r], browsing && top + r < count);
    // Dialog buttons are live only in dlg_state 1, the one state that reads their taps.
    for (TouchRegion* r : dlg_buttons) region_set_live(r, dlg_active && dlg_state == 1);
    changed = 0;
    return view_changed;
}

// Pieces that failed to set up are skipped. The cursor frame is drawn after the rows, and each
// button's face before its dark cover.
void StockView::draw() {
    if (!open) return;
    auto draw = [](AetObj* o) {
        if (o && !o->failed) aet_obj_draw(o);
    };
    draw(window);
    draw(base);
    for (auto& r : row_art)
        for (AetObj* o : r) draw(o);
    draw(cursor_art);
    for (auto& b : button_art)
        for (AetObj* o : b) draw(o);
    draw(empty_art);
}

}  // namespace cstm
