// The Token mode and its exchange window (see cstm_token.h). The window's layout
// animations take one update each until its layouts are drawn.
#include "customize/cstm_token.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/log.h"
#include "base/rand.h"
#include "card/card_services.h"
#include "customize/cstm_records.h"
#include "customize/cstm_select.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

using cstm::region_make;
using cstm::region_set_live;
using cstm::region_tapped;

namespace {

constexpr int32_t kTokenVoice = 0x44045702;
constexpr uint32_t kTokenLayout = 0x9000a;
// Every region this code makes starts with both flags set, so it takes no part in input until
// live() turns it on.
constexpr uint32_t kHidden = TOUCH_ATTR_NO_FRONT | TOUCH_ATTR_NO_HITS;
constexpr int kTagError = 40, kTagNothing = 41;
// 1200 updates: open_view() loads it and cstm_exres_update() takes one off per call, so an
// unanswered result closes by itself.
constexpr int kResultFrames = 20 * 60;
const char* const kErrorText = "アイテムの購入が正しく完了しませんでした。";
const char* const kNothingText = "交換できるアイテムがありませんでした。\nシードは消費していません。";
const char* const kButtons[7] = {"t_win_page_L", "t_win_page_R", "t_hyouji", "t_btn_type", "t_seino", "t_koukan", "t_kounyu"};
const char* const kWinButtons[6] = {"t_koukan_yaji_ue01",    "t_koukan_yaji_ue02", "t_koukan_yaji_shita01",
                                    "t_koukan_yaji_shita02", "t_koukan_yes",       "t_koukan_no"};
// Indexed by rank - 1, so callers must bring the rank into 1..7 first; counter_rank() can return
// 0.
const int32_t kRankCues[7] = {0x10057, 0x10055, 0x1005C, 0x10059, 0x1005A, 0x1028D, 0x10692};

// Returns 0 both for a counter outside 1..34 and for a failed lookup. Callers that index by rank
// lift that 0 to at least 1.
int counter_rank(int counter) {
    CstmCounterInfo info;
    if (counter < 1 || counter > 34 || !cstm_counter_info_of_material(counter, &info)) return 0;
    return info.rarity;
}

// The cost token of an entry of type 1..3, the sold token of type 4; -1 when none.
int entry_token(int index) {
    const int type = cstm_exchange_type(index);
    if (type == 4) return cstm_exchange_counter(index);
    CstmCost cost;
    const CstmExchangeEntry* e = cstm_exchange_entry(index);
    if (!e || !cstm_exchange_cost(e->value, &cost, type)) return -1;
    return cost.token;
}

// The counts are 16-bit little-endian values starting at byte 12 of the stats, so counter 5 is
// read at byte 22 and counter 34 at byte 80. The -1 that entry_token() can return comes out as 0
// held.
int held_counter(int counter) {
    if (counter < 0 || counter > 34) return 0;
    PlayerStats st;
    pdata_get_stats(st);
    return bytes::get_u16le(st.b + 12 + 2 * size_t(counter));
}

void live(TouchRegion* r, bool on) { region_set_live(r, on); }

}  // namespace

// ---- result display ---------------------------------------------------------------------

void cstm_exres_end(CstmExchangeResultView* v) {
    if (!v) return;
    touch_region_destroy(&v->ok_region);
    v->open = false;
}

namespace {
// Places the entries on one row (at most five) or two and picks the frame.
void lay_out(CstmExchangeResultView* v) {
    const int n = v->shown;
    v->large = n > 5;
    const int w = 120;  // the item cell's width until the layouts give one
    // Offsets are counted in cells from the middle of the row. With three entries o is -1, 0, 1
    // and x is -120, 0, 120; with four, o runs from -1.5 to 1.5, which is why even rows go through
    // the extra half before truncation.
    auto row = [&](int first, int m, int y) {
        for (int k = 0; k < m; ++k) {
            const float o = float(k) - float(m - 1) / 2.0f;
            v->entries[first + k].x = m % 2 == 0 ? int(std::trunc(o * float(w) + 0.5f)) : int(std::trunc(o * float(w)));
            v->entries[first + k].y = y;
        }
    };
    if (!v->large) row(0, n, 0);
    else {
        // The upper row takes the odd entry: seven entries split into four above and three below.
        const int top = (n + 1) / 2;
        row(0, top, -60);
        row(top, n - top, 60);
    }
    // The OK region belongs to one of the two frames, so it can be made only once the number of
    // entries is known.
    region_make(&v->ok_region, kTokenLayout, v->large ? "t_win_l_btn_yes" : "t_win_s_btn_yes", kHidden);
}

void open_view(CstmExchangeResultView* v, bool purchase) {
    // Must come before the reset below, which overwrites ok_region; a region still held there
    // would otherwise lose its last pointer here and not be destroyed.
    cstm_exres_end(v);
    *v = CstmExchangeResultView{};
    v->open = true;
    v->is_purchase = purchase;
    v->timer = kResultFrames;
}

// Appends one entry and picks the sound from the counter's rank. Counters 29..34, the range the
// mode uses for tokens, have their own pair of cues split at rank 2; the others use kRankCues.
// When ten entries are already listed, neither the list nor the cue changes.
void add_counter(CstmExchangeResultView* v, int counter, int amount) {
    if (v->shown >= 10) return;
    v->entries[v->shown++] = {counter, 0, amount, 0, 0};
    const int rank = std::max(1, counter_rank(counter));
    if (counter >= 29 && counter <= 34) v->cue = rank <= 2 ? 0x106AB : 0x106AC;
    else v->cue = kRankCues[std::min(rank, 7) - 1];
}
}  // namespace

void cstm_exres_open_exchange(CstmExchangeResultView* v, int entry, const CstmExchangeResult& result) {
    if (!v) return;
    open_view(v, false);
    const int type = cstm_exchange_type(entry);
    if (type == 1) {
        if (result.items[0]) v->entries[v->shown++] = {0, result.items[0], 1, 0, 0};
        v->cue = 0x101DC;
    } else if (type == 2) {
        // Box values 1..4 bring counters and the other values bring items. For counters, counts of
        // 2 for counter 3 and 1 for counter 7 become the units 3, 3, 7, each shown as its own
        // entry with amount 1.
        const int value = cstm_exchange_box_value(entry);
        if (value >= 1 && value <= 4) {
            // One entry per counter unit gained, in random order.
            std::vector<int> units;
            int best = 1;
            for (int c = 1; c <= 34; ++c)
                for (int k = 0; k < result.counts[c] && units.size() < 512; ++k) {
                    units.push_back(c);
                    // The best rank is taken over the gathered units, not over the ten that fit,
                    // so the cue can announce a unit that the shuffle leaves out of the display.
                    best = std::max(best, counter_rank(c));
                }
            // An empty list skips this loop, so the modulo is not reached with a size of zero.
            for (size_t k = 0; k < units.size(); ++k) std::swap(units[k], units[size_t(game_rand() % units.size())]);
            for (size_t k = 0; k < units.size() && v->shown < 10; ++k) v->entries[v->shown++] = {units[k], 0, 1, 0, 0};
            v->cue = kRankCues[std::clamp(best, 1, 7) - 1];
        } else {
            const uint32_t want = value == 5 ? CSTM_KIND_COLOUR : value == 6 ? CSTM_KIND_EMBLEM : CSTM_KIND_AVATAR;
            // Empty ids and items of another kind than the box promises are passed over; the list
            // stops growing at ten.
            for (uint16_t id : result.items)
                if (id && cstm_item_kind(id) == want && v->shown < 10) v->entries[v->shown++] = {0, id, 1, 0, 0};
            v->cue = 0x101DC;
        }
    } else if (type == 3) {
        const int c = cstm_exchange_counter(entry);
        // The range check guards the read of counts; a counter outside 0..34 is listed with amount
        // 0.
        add_counter(v, c, c >= 0 && c <= 34 ? result.counts[c] : 0);
    }
    lay_out(v);
    if (v->cue) cstm_cue(v->cue);
}

void cstm_exres_open_purchase(CstmExchangeResultView* v, int entry, int quantity) {
    if (!v) return;
    open_view(v, true);
    add_counter(v, cstm_exchange_counter(entry), quantity);
    lay_out(v);
    if (v->cue) cstm_cue(v->cue);
}

// Runs one step per update: turn the region on, wait for a tap or the timer, turn the region off,
// then close. The timer also runs in the first step, so it stands at 1199 when the wait begins.
void cstm_exres_update(CstmExchangeResultView* v, CustomizeTaskWork& w) {
    if (!v || !v->open) return;
    v->timer -= 1;
    const bool may_close = v->timer <= 0 || region_tapped(v->ok_region);
    switch (v->state) {
    case 0:
        live(v->ok_region, true);
        v->state = 1;
        break;
    case 1:
        if (!may_close) break;
        cstm_cue(0x100CE);
        v->timer = 0;
        v->state = 2;
        // The acknowledgement bit depends on what was obtained. Both bits lie outside kMask in
        // CustomizeModeToken::update(), which is what lets them survive the merge at the end of
        // the same update.
        if (v->is_purchase) w.shared.events[0] |= 0x400;
        else w.shared.events[2] |= 0x10000000;
        break;
    case 2:
        live(v->ok_region, false);
        cstm_cue(0x100E5);
        v->state = 3;
        break;
    default:
        v->open = false;
        touch_region_destroy(&v->ok_region);
        break;
    }
}

// ---- exchange window --------------------------------------------------------------------

void cstm_exwin_begin(CstmExchangeWindow* win) {
    // Makes the regions once for the whole mode; cstm_exwin_open() resets the other fields but
    // relies on these being there. Ending first releases the regions of an earlier begin.
    if (!win) return;
    cstm_exwin_end(win);
    for (int i = 0; i < 6; ++i) region_make(&win->buttons[i].region, kTokenLayout, kWinButtons[i], kHidden);
}

void cstm_exwin_end(CstmExchangeWindow* win) {
    if (!win) return;
    for (auto& b : win->buttons) touch_region_destroy(&b.region);
    cstm_exres_end(&win->result_view);
    win->open = false;
    win->state = 0;
    win->entry = -1;
}

namespace {
// Buttons 0 and 1 raise the quantity, 2 and 3 lower it, 4 confirms and 5 cancels. With a maximum
// of 0 the quantity is still 1, so 0 to 4 are all disabled and only cancelling remains; with a
// maximum of 1, confirming is allowed as well.
void button_flags(CstmExchangeWindow* win) {
    for (auto& b : win->buttons) b.disabled = false;
    if (win->quantity >= win->max_quantity) win->buttons[0].disabled = win->buttons[1].disabled = true;
    if (win->quantity <= 1) win->buttons[2].disabled = win->buttons[3].disabled = true;
    if (win->max_quantity < win->quantity) win->buttons[4].disabled = true;
}

void hide_buttons(CstmExchangeWindow* win) {
    for (auto& b : win->buttons) live(b.region, false);
}
}  // namespace

void cstm_exwin_open(CstmExchangeWindow* win, CustomizeTaskWork& w, int entry) {
    // A refused entry leaves the window closed. The mode still goes to its window state, finds the
    // window not open on its next update and returns to browsing.
    if (!win || cstm_exchange_index_invalid(entry)) return;
    win->open = true;
    win->state = 0;
    win->entry = entry;
    win->quantity_selectable = win->is_purchase = false;
    win->quantity = 1;
    win->pressed_exchange = win->nothing_drawn = false;
    win->result = CstmExchangeResult{};
    const int type = cstm_exchange_type(entry);
    // For a purchase, cost and holdings are in game points; for an exchange they are in the
    // entry's token, and the maximum is the smaller of stock and what the player can afford.
    if (type == 4) {
        win->is_purchase = win->quantity_selectable = true;
        win->max_quantity = cstm_exchange_max_count(entry, true, false, true);
        win->unit_cost = cstm_exchange_points_price(entry);
        win->held = int(pdata_get_game_points());
    } else {
        win->max_quantity = std::min(cstm_exchange_stock(&w.item_work, entry, false, true), cstm_exchange_affordable(entry));
        win->unit_cost = cstm_exchange_amount(entry);
        const int v = cstm_exchange_box_value(entry);
        // Type 1 and the counter boxes with values 1..4 are fixed at a quantity of one.
        win->quantity_selectable = type == 3 || (type == 2 && (v < 1 || v > 4));
        win->held = held_counter(entry_token(entry));
    }
    win->max_quantity = std::clamp(win->max_quantity, 0, 99);
    button_flags(win);
}

void cstm_exwin_update(CstmExchangeWindow* win, CustomizeTaskWork& w) {
    if (!win) return;
    // Cleared before the open check, so the flag lasts a single update even when the window is
    // closed by the next one.
    win->error_opened = false;
    if (!win->open) return;
    win->busy = false;
    for (auto& b : win->buttons) b.pressed = false;
    // The limit and the points are read again until the player confirms. If the limit drops below
    // the chosen quantity, say to 3 with 5 chosen, button_flags() at the end of the update
    // disables confirming until the quantity is lowered.
    if (win->is_purchase && win->state <= 1) {
        win->max_quantity = std::clamp(cstm_exchange_max_count(win->entry, true, false, true), 0, 99);
        win->held = int(pdata_get_game_points());
    }
    switch (win->state) {
    case 0:
        for (int i = 0; i < 6; ++i) live(win->buttons[i].region, i >= 4 || win->quantity_selectable);
        win->state = 1;
        break;
    case 1:
        for (int i = 0; i < 6; ++i) {
            CstmExchangeWindow::Button& b = win->buttons[i];
            if (!region_tapped(b.region) || (i < 4 && !win->quantity_selectable)) continue;
            if (b.disabled) {
                cstm_cue(0x100BF);
                continue;
            }
            b.pressed = true;
            if (i <= 1) {
                // The step is cut at the maximum: 95 plus 10 with a maximum of 99 gives 99.
                // Lowering stops at 1 in the same way, so 7 minus 10 gives 1.
                win->quantity = std::min(win->quantity + (i == 0 ? 1 : 10), win->max_quantity);
                cstm_cue(0x100DC);
            } else if (i <= 3) {
                win->quantity = std::max(win->quantity - (i == 2 ? 1 : 10), 1);
                cstm_cue(0x100DC);
            } else if (i == 4) {
                cstm_cue(0x101A0);
                win->pressed_exchange = true;
                win->state = 2;
                // Leaves the button loop, not just this branch, so a cancel tapped in the same
                // update as the confirm is ignored.
                break;
            } else {
                cstm_cue(0x100DA);
                win->state = 6;
                break;
            }
            // The loop goes on after a quantity change, so the flags are renewed here for the
            // buttons still to be checked in this pass.
            button_flags(win);
        }
        break;
    case 2:
        // A purchase is only requested here and is then polled in state 3; an exchange is settled
        // within this one update.
        if (win->is_purchase) {
            cstm_exchange_request(&w.item_work, win->entry, win->quantity);
            pdata_set_items(w.item_work);
            win->state = 3;
            break;
        } else {
            // The item work is handed back right after the settlement and again at the end,
            // because the unlock, recent and save steps in between work on it through a pointer.
            // Stats are read back after the settlement so that w.stats reflects it.
            const int settled = cstm_exchange_take(&w.item_work, &win->result, win->entry, win->quantity);
            pdata_set_items(w.item_work);
            pdata_get_stats(w.stats);
            pdata_copy_custom_block(w.item_work);
            cstm_item_work_eval_unlocks(&w.item_work, 0);
            cstm_item_work_collect_recent(&w.item_work);
            for (uint16_t id : win->result.items)
                if (id && cstm_item_kind(id) == CSTM_KIND_ARMS) cstm_item_work_recent_update(&w.item_work, id, false);
            cstm_item_work_save(&w.item_work);
            pdata_set_items(w.item_work);
            // This path skips the commit and the result view; it waits for the message in states 7
            // and 8 and then closes.
            if (settled == 0) {
                // Nothing was drawn or taken: nothing was paid, and the player is told so
                // instead of an empty result.
                win->nothing_drawn = true;
                cstm_msg_open(w, kTagNothing, kNothingText, MSGWIN_OK, 600);
                win->state = 7;
                break;
            }
            cstm_commit_custom(nullptr);
            win->state = 4;
        }
        break;
    case 3: {
        pdata_copy_custom_block(w.item_work);
        // Zero means still waiting and keeps state 3, a positive value leads to the result, a
        // negative one to the error message. busy was cleared at the top of the update, so it is
        // true just in the updates that find the purchase pending.
        const int r = cstm_exchange_poll(&w.item_work);
        pdata_set_items(w.item_work);
        if (r == 0) {
            win->busy = true;
        } else {
            pdata_get_stats(w.stats);
            if (r > 0) {
                win->state = 4;
            } else {
                cstm_msg_open(w, kTagError, kErrorText, MSGWIN_OK, 600);
                win->error_opened = true;
                win->state = 7;
            }
        }
        break;
    }
    case 4:
        // The result view has its own OK region, so the window's buttons are turned off before it
        // opens.
        hide_buttons(win);
        if (win->is_purchase) cstm_exres_open_purchase(&win->result_view, win->entry, win->quantity);
        else cstm_exres_open_exchange(&win->result_view, win->entry, win->result);
        win->state = 5;
        break;
    case 5:
        // The view is still open when it reaches state 3. It can finish because the window stays
        // open for the closing states and keeps calling cstm_exres_update() below.
        if (!win->result_view.open || win->result_view.state == 3) win->state = 9;
        break;
    case 6: win->state = 9; break;
    case 7: {
        const int a = cstm_msg_answer(w);
        if (a >= 0 || a == -2) {
            // Giving up the tag comes first; state 8 then waits for the message itself to be gone
            // before the window closes.
            w.message_tag = 0;
            win->state = 8;
        }
        break;
    }
    case 8:
        if (!cstm_msg_is_open(w)) win->state = 9;
        break;
    // Both ways of leaving pass through here. After a cancel tap the states go 6, 9, 10, and open
    // drops on the third update after the tap.
    case 9:
        hide_buttons(win);
        win->state = 10;
        break;
    default:
        win->open = false;
        hide_buttons(win);
        break;
    }
    button_flags(win);
    // While an exchange is under way the player's record is marked busy.
    if (win->pressed_exchange && win->open) pdata_current().status |= 0x400;
    else if (win->pressed_exchange) {
        // Happens once, in the update where the window closes after a confirmed exchange; a
        // cancelled window has not set pressed_exchange and leaves the status alone. If the mode
        // ends earlier, CustomizeModeToken::end() clears the bit.
        pdata_current().status &= ~0x400;
        win->pressed_exchange = false;
    }
    // Runs after the state switch, so a view opened in state 4 gets its first step in the same
    // update.
    cstm_exres_update(&win->result_view, w);
    if (win->error_opened) w.shared.events[0] |= 0x400;
}

// ---- the mode ---------------------------------------------------------------------------

namespace cstm {

CustomizeModeToken::~CustomizeModeToken() { release(); }

// Reached from end() and again from the destructor, so whatever is added here must bear being run
// twice.
void CustomizeModeToken::release() {
    cstm_exwin_end(&window);
    for (TouchRegion*& r : cells) touch_region_destroy(&r);
    for (TouchRegion*& r : tabs) touch_region_destroy(&r);
    for (TouchRegion*& r : ranks) touch_region_destroy(&r);
    for (TouchRegion*& r : buttons) touch_region_destroy(&r);
    touch_region_destroy(&leave_region);
}

// Tab 0..2 selects entry type 1..3 and rank r selects token 29 + r, so rank 3 lists the entries
// that cost token 32. Type 4 entries do not appear here; they are kept in purchase_entries.
void CustomizeModeToken::build_list() {
    entries.clear();
    static const int kTypes[3] = {1, 2, 3};
    for (int i = 0; i < cstm_exchange_count(); ++i)
        if (cstm_exchange_type(i) == kTypes[std::clamp(tab, 0, 2)] && entry_token(i) == 29 + rank) entries.push_back(i);
    count = int32_t(entries.size());
    // page is both the number of cells in use and the paging step. An empty list gives 0, which
    // makes flags() report first and last page together.
    page = std::min(count, 6);
    top = 0;
    // Set to 0 even for an empty list, so users of selected must compare it with count before
    // indexing entries.
    selected = 0;
}

// The slots are in token order, so the lowest token on sale wins.
int CustomizeModeToken::first_purchase() const {
    for (int32_t e : purchase_entries)
        if (e != -1) return e;
    return -1;
}

void CustomizeModeToken::preview(CustomizeTaskWork& w) {
    preview_slot = preview_class = 0;
    const int entry = selected >= 0 && selected < count ? entries[size_t(selected)] : -1;
    uint16_t item = 0;
    if (entry >= 0 && cstm_exchange_type(entry) == 1) {
        item = cstm_exchange_item(entry);
        const CustomItem* it = cstm_get_item(item);
        if (it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_ARMS) {
            const int arms = it->kind_value <= 1010 ? int(it->kind_value) : 0;
            const uint32_t f = get_arms_record(arms, false).flags;
            if (!(f & 0x100)) {
                // Counting down lets the lowest set bit win, as it is written last. Flags of 0x46
                // have class bits 1 and 2 and slot bit 2, giving class 1 and slot 2, which is
                // position 6, or byte 12, in the arms array written below.
                for (int b = 3; b >= 0; --b) {
                    if (f & (0x1u << b)) preview_class = b;
                    if (f & (0x10u << b)) preview_slot = b;
                }
            }
        }
    }
    // Written even when nothing suitable is selected: item 0 then goes to class 0, slot 0.
    bytes::put_u16le(w.saved.b + cdoff::ARMS + 2 * size_t(preview_class * 4 + preview_slot), item);
}

void CustomizeModeToken::flags(CustomizeTaskWork& w) {
    const int entry = selected >= 0 && selected < count ? entries[size_t(selected)] : -1;
    // The same limit that cstm_exwin_open() computes, so the exchange button works only when at
    // least one can be taken.
    can_exchange = entry >= 0 &&
                   std::min(cstm_exchange_stock(&w.item_work, entry, false, true), cstm_exchange_affordable(entry)) > 0;
    const int p = first_purchase();
    can_buy_tokens = p >= 0 && cstm_exchange_available(p, false, true, true);
    at_first = top <= 0;
    // With 14 entries and a page of 6, top 6 gives 12 and more follow; top 12 gives 18 and is the
    // last page.
    at_last = top + page >= count;
}

void CustomizeModeToken::begin(CustomizeTaskWork& w) {
    w.camera_button_enabled = 1;
    w.camera_turned = 0;
    // The preview writes its weapon into saved, so that copy is refreshed from edited before the
    // first preview.
    w.saved = w.edited;
    live(w.camera_region, true);
    state = 0;
    tab = 0;
    rank_count = 4;
    rank = 3;
    preview_slot = preview_class = 0;
    for (int32_t& e : purchase_entries) e = -1;
    selected = -1;
    count = top = page = 0;
    preview_on = false;
    type_view = spec_view = true;
    can_exchange = can_buy_tokens = at_first = at_last = false;
    // Indexed by type - 1 and token - 29; the search for the starting tab and rank reads it.
    bool present[3][6] = {};
    for (int i = 0; i < cstm_exchange_count(); ++i) {
        const int type = cstm_exchange_type(i), t = entry_token(i);
        if (t < 29 || t > 34) continue;
        if (type >= 1 && type <= 3) present[type - 1][t - 29] = true;
        else if (type == 4) purchase_entries[t - 29] = i;
    }
    int best = 0;
    const int limit = cstm_token_limit();
    for (int t = 29; t <= 34; ++t) {
        const int r = counter_rank(t);
        // Tokens of rank 5 and above count only up to the limit, lower ranks regardless of it. The
        // result sets how many rank tabs exist, four at least and six at most.
        if (r < 5 || t <= limit) best = std::max(best, r);
    }
    rank_count = std::clamp(best, 4, 6);
    tab = 0;
    rank = rank_count - 1;
    bool found = false;
    // Starts on the highest rank that has any entry, and on the leftmost tab within it. If nothing
    // is found, the first tab and the top rank stay chosen. build_list() depends on both, so it
    // comes afterwards.
    for (int r = rank_count - 1; r >= 0 && !found; --r)
        for (int t = 0; t < 3 && !found; ++t)
            if (present[t][r]) {
                tab = t;
                rank = r;
                found = true;
            }
    cstm_exwin_begin(&window);
    build_list();
    if (tab != 0) {
        w.camera_button_enabled = 0;
    } else {
        preview_on = true;
        w.camera_button_enabled = count > 0 ? 1 : 0;
        if (count > 0) w.camera_turned = 0;
        preview(w);
    }
    flags(w);
    for (int i = 0; i < 6; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "t_btn_%02d", i + 1);
        region_make(&cells[i], kTokenLayout, name, kHidden);
        std::snprintf(name, sizeof name, "t_btn_tab_rare%02d", i + 1);
        // Ranks from rank_count on get no region and keep their null pointer.
        if (i < rank_count) region_make(&ranks[i], kTokenLayout, name, kHidden);
    }
    for (int i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "t_btn_tab%02d", i + 1);
        region_make(&tabs[i], kTokenLayout, name, kHidden);
    }
    for (int i = 0; i < 7; ++i) region_make(&buttons[i], kTokenLayout, kButtons[i], kHidden);
    region_make(&leave_region, CSTM_LAYOUT_DECIDE, "t_01", kHidden);
    cstm_play_mode_voice(w, kTokenVoice);
}

bool CustomizeModeToken::update(CustomizeTaskWork& w) {
    uint32_t ev[4] = {0, 0, 0, 0};
    // Leaving is reported one update after the tap, so the update with the tap still publishes its
    // event bit.
    if (state == 2) return true;
    if (state == 1) {
        if (!window.open) state = 0;
    } else {
        // At most one action is taken per update, in the order cells, tabs, ranks, buttons, leave.
        bool taken = false;
        for (int n = 0; n < 6 && !taken; ++n) {
            if (!region_tapped(cells[n]) || top + n >= count || top + n == selected) continue;
            taken = true;
            selected = top + n;
            if (tab == 0) preview(w);
            cstm_cue(0x100BE);
            ev[0] |= 0x1;
        }
        for (int t = 0; t < 3 && !taken; ++t) {
            if (!region_tapped(tabs[t]) || t == tab) continue;
            taken = true;
            tab = t;
            build_list();
            if (tab == 0) {
                preview_on = true;
                preview(w);
            }
            w.camera_button_enabled = tab != 0 || count == 0 ? 0 : 1;
            w.camera_turned = 0;
            cstm_cue(0x100E0);
            ev[2] |= 0x200000;
        }
        for (int r = 0; r < rank_count && !taken; ++r) {
            if (!region_tapped(ranks[r]) || r == rank) continue;
            taken = true;
            rank = r;
            build_list();
            if (tab == 0) preview(w);
            if (count == 0) {
                w.camera_button_enabled = 0;
                w.camera_turned = 0;
            } else {
                w.camera_button_enabled = 1;
            }
            cstm_cue(0x100E0);
            ev[2] |= 0x400;
        }
        const int entry = selected >= 0 && selected < count ? entries[size_t(selected)] : -1;
        for (int b = 0; b < 7 && !taken; ++b) {
            if (!region_tapped(buttons[b])) continue;
            switch (b) {
            case 0:
                // In this switch, continue refuses the tap and goes to the next button with taken
                // still false, while break reaches the line that sets taken. Paging leaves the
                // selection where it was.
                if (at_first) continue;
                top = std::max(0, top - page);
                cstm_cue(0x100DC);
                ev[2] |= 0x1000 | 0x40000000u;
                break;
            case 1:
                if (at_last) continue;
                top += page;
                cstm_cue(0x100DC);
                ev[2] |= 0x1000 | 0x80000000u;
                break;
            case 2:
                if (tab != 0 || entry < 0) continue;
                preview_on = !preview_on;
                cstm_cue(0x100BE);
                break;
            case 3: {
                const uint16_t item = entry >= 0 && cstm_exchange_type(entry) == 1 ? cstm_exchange_item(entry) : 0;
                // The switch is refused unless the preview is on and the selected weapon has
                // linked arms.
                if (tab != 0 || !preview_on || !cstm_weapon_has_linked_arms(item)) continue;
                type_view = !type_view;
                cstm_cue(0x100BE);
                ev[1] |= 0x200;
                break;
            }
            case 4:
                if (tab != 0 || !preview_on) continue;
                spec_view = !spec_view;
                cstm_cue(0x100BE);
                break;
            case 5:
                if (!can_exchange) continue;
                cstm_exwin_open(&window, w, entry);
                state = 1;
                cstm_cue(0x100DE);
                ev[2] |= 0x4000000;
                break;
            default:
                if (!can_buy_tokens) continue;
                cstm_exwin_open(&window, w, first_purchase());
                state = 1;
                cstm_cue(0x100DE);
                ev[0] |= 0x200;
                break;
            }
            taken = true;
        }
        if (!taken && region_tapped(leave_region)) {
            cstm_cue(0x100CE);
            state = 2;
            ev[0] |= 0x4;
        }
    }
    flags(w);
    // Must run before the event merge below, since the window and its result view write their bits
    // straight into w.shared.events.
    cstm_exwin_update(&window, w);
    // While the window is open the whole browsing screen, the camera region included, takes no
    // taps.
    const bool shown = state != 1;
    for (TouchRegion* r : cells) live(r, shown);
    for (TouchRegion* r : tabs) live(r, shown);
    for (TouchRegion* r : ranks) live(r, shown);
    for (TouchRegion* r : buttons) live(r, shown);
    live(leave_region, shown);
    live(w.camera_region, shown);

    CstmTokenShared& s = w.shared.token;
    s.token_sel = selected;
    s.token_count = count;
    s.token_top = top;
    s.token_page = page;
    // Points into the vector's own storage, which rebuilding the list can move, so it is published
    // again on each update that gets this far.
    s.token_list = entries.data();
    s.token_seed_index = first_purchase();
    s.token_tab = tab;
    s.token_rank = rank;
    s.token_rank_count = rank_count;
    s.token_preview_slot = preview_slot;
    s.token_preview_class = preview_class;
    if (can_buy_tokens) ev[0] |= 0x100;
    if (type_view) ev[1] |= 0x800;
    if (spec_view) ev[1] |= 0x1000;
    if (preview_on) ev[2] |= 0x1000000;
    if (can_exchange) ev[2] |= 0x2000000;
    if (window.open) ev[2] |= 0x8000000;
    if (window.busy) ev[2] |= 0x20000000;
    if (at_first) ev[3] |= 0x4;
    if (at_last) ev[3] |= 0x8;
    // The window raised its own acknowledgement and error bits this frame; keep them.
    static const uint32_t kMask[4] = {0x1 | 0x4 | 0x100 | 0x200, 0x200 | 0x800 | 0x1000,
                                      0x400 | 0x1000 | 0x200000 | 0x1000000 | 0x2000000 | 0x4000000 | 0x8000000 |
                                          0x20000000 | 0xC0000000u,
                                      0xF};
    // Bits inside the mask are replaced and the rest are kept. With 0x705 stored and 0x100 raised,
    // the mask 0x305 leaves 0x400 and the result is 0x500. A new bit put into ev must be added to
    // kMask or it is dropped.
    for (int i = 0; i < 4; ++i) w.shared.events[i] = (w.shared.events[i] & ~kMask[i]) | (ev[i] & kMask[i]);
    return false;
}

void CustomizeModeToken::end(CustomizeTaskWork& w) {
    entries.clear();
    count = 0;
    // Resets the shared block too, because its token_list pointer leads into entries.
    w.shared.token = CstmTokenShared{};
    release();
    // Covers a mode that ends while the window is still open after a confirm.
    if (pdata_current().status & 0x400) pdata_current().status &= ~0x400;
    snd_stop_cues_and_streams(true);
}

}  // namespace cstm
