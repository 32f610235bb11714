// The token-battle, first-win-bonus and warning panels.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/strtbl.h"
#include "hud/popup.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "score/score_box.h"

using namespace bytes;

namespace {

bool valid_seed(int s) { return s >= kSeedFirst && s <= kSeedLast; }

// Adds seeds to a stats copy and the lifetime totals; what the holding limit keeps out is
// logged, not silently lost.
void add_seed(PlayerStats& st, int seed, int quantity) {
    // Quantities are two bytes per seed in the stats copy. Comparing before and after shows what
    // was refused: with 95 before, 10 to add and 99 after, 6 are logged.
    const int before = get_u16le(st.b + kMaterialBlockOffset + 2 * seed);
    pdata_add_counter(seed, quantity, st);
    const int after = get_u16le(st.b + kMaterialBlockOffset + 2 * seed);
    if (quantity > 0 && after - before < quantity)
        log_print(11, "rslt: seed %d: %d of %d over the holding limit were not added\n", seed, quantity - (after - before),
                  quantity);
    // The lifetime total is passed the whole quantity, including any part the holding limit
    // refused.
    pdata_add_material_total(seed, quantity);
}

// Printing a null string with %s is undefined, so a missing text becomes an empty one.
const char* text_or_empty(const char* t) { return t ? t : ""; }

void popup_text_cb(SprDraw* box, uintptr_t text) { rslt_cb_text(box, text); }

}  // namespace

// ---- the seed window's steps ----

void RsltSeedWindowPanel::window_begin() {
    state = 0;
    sub = 0;
    done = 0;
    written = 0;
    seed_window_begin(&window);
}

// Shared by both seed panels once they have read their awards and set state 2. State 2 shows the
// window and waits for it, state 3 writes the award, and state 4 keeps returning true.
bool RsltSeedWindowPanel::window_steps() {
    bool result = state >= 4;
    if (state == 2) {
        bool finished = false;
        if (sub == 0) {
            // With nothing to show the panel passes through state 3 in this same call; write() is
            // still called and decides for itself whether there is anything to store.
            if (!has_any()) finished = true;
            else {
                show();
                sub = 2;
            }
        } else if (sub == 2 && window.state == 0) {
            // A window state of 0 is taken as closed. It is first tested on the call after show(),
            // because sub only becomes 2 there.
            finished = true;
        }
        if (finished) state = 3;
    }
    if (state == 3) {
        write();
        state = 4;
        result = true;
    }
    seed_window_update(&window);
    done = result;
    return result;
}

void RsltSeedWindowPanel::window_end() {
    // If the panel is ended while its window is still up, the award is stored anyway. Below state
    // 2 nothing has been read yet, and at 4 it is already written.
    if (state >= 2 && state < 4) write();
    seed_window_end(&window);
}

// ---- token battle ----

void RsltTokenBattleInfo::begin(RsltWork*) {
    window_begin();
    has_award = 0;
    list = SeedAwardList();
}

void RsltTokenBattleInfo::show() { seed_window_show_list(&window, list, 0); }

void RsltTokenBattleInfo::write() {
    // The written flag keeps the award from being added twice, as both window_steps and window_end
    // can call this.
    if (written || !has_award) return;
    written = 1;
    PlayerStats st;
    pdata_get_stats(st);
    const int n = std::clamp(list.count, 0, 10);
    for (int i = 0; i < n; ++i) {
        const SeedAwardEntry& e = list.e[i];
        // Skips an entry whose grade_word has anything in its top byte, or whose seed is out of
        // range; the others are still added.
        if ((e.grade_word >> 24) || !valid_seed(e.seed)) continue;
        add_seed(st, e.seed, e.quantity);
    }
    // The loop changes only the local copy, so the counters are stored here, once for the whole
    // list.
    pdata_set_stats(st);
}

bool RsltTokenBattleInfo::update(RsltWork*) {
    if (state == 1) {
        has_award = rslt_award_list(list);
        if (list.count > 10 || list.count < 0) {
            log_print(11, "rslt: seed award list count %d held to 0..10\n", int(list.count));
            // A negative count becomes 0 here, so the test for an empty list below catches it too.
            list.count = std::clamp(list.count, 0, 10);
        }
        // An empty list shows no window and writes nothing.
        if (list.count == 0) has_award = 0;
        state = 2;
    }
    return window_steps();
}

void RsltTokenBattleInfo::end(RsltWork*) { window_end(); }
void RsltTokenBattleInfo::draw(RsltWork*) { seed_window_draw(&window); }

// ---- first-win bonus ----

void RsltFirstWinBonusInfo::begin(RsltWork*) {
    window_begin();
    read = 0;
    pair[0] = pair[1] = SeedPair();
}

bool RsltFirstWinBonusInfo::has_any() const { return valid_seed(pair[0].seed) || valid_seed(pair[1].seed); }
void RsltFirstWinBonusInfo::show() { seed_window_show_pair(&window, pair[0], pair[1]); }

void RsltFirstWinBonusInfo::write() {
    if (written || !read) return;
    written = 1;
    PlayerStats st;
    pdata_get_stats(st);
    for (int i = 0; i < 2; ++i) {
        if (!valid_seed(pair[i].seed)) continue;
        add_seed(st, pair[i].seed, pair[i].quantity);
        // One byte counter for each of the two pairs. It stops at 255 instead of wrapping round to
        // 0.
        uint8_t& c = st.b[rsltstats::FIRST_WIN + i];
        if (c < 255) ++c;
    }
    pdata_set_stats(st);
}

bool RsltFirstWinBonusInfo::update(RsltWork*) {
    if (state == 1) {
        RsltScoreBlock b;
        if (rslt_score_block(b)) {
            pair[0] = b.first_win[0];
            pair[1] = b.first_win[1];
        }
        // Set even when no score block was found. The pairs then keep their values from begin(),
        // and write() still checks each seed.
        read = 1;
        state = 2;
    }
    return window_steps();
}

void RsltFirstWinBonusInfo::end(RsltWork*) { window_end(); }
void RsltFirstWinBonusInfo::draw(RsltWork*) { seed_window_draw(&window); }

// ---- warning ----

RsltWarningInfo::~RsltWarningInfo() {
    if (notice) popup_close(&notice);
}

void RsltWarningInfo::begin(RsltWork*) {
    state = 0;
    step = 0;
    done = 0;
    has_record = 0;
    message[0] = 0;
    notice = nullptr;
    severe = 0;
    notice_flags = 0;
}

// State 0 idles, 1 reads the score block, 2 runs the notice through its steps, 3 waits until no
// notice is held and 4 reports done. A battle without severity or warnings goes through without
// opening a notice.
bool RsltWarningInfo::update(RsltWork*) {
    if (state == 0) {
        done = 0;
        return false;
    }
    if (state == 4) {
        done = 1;
        return true;
    }
    if (state == 1) {
        has_record = rslt_score_block(record);
        block = has_record ? &record : nullptr;
        state = 2;
    }
    bool result = false;
    if (state == 2) {
        bool finished = false;
        if (step == 0) {
            if (!block || (!block->severe && block->warnings < 1)) finished = true;
            else step = 1;
        }
        if (step == 1) {
            // Either the battle's own record or the stored misconduct count reaching the threshold
            // is enough for the stronger text.
            severe = block->severe || pdata_misconduct_count() >= RSLT_WARNING_THRESHOLD;
            std::snprintf(message, sizeof message, "%s", text_or_empty(strtbl_get(severe ? 0x80000B9u : 0x80000B8u)));
            notice_flags = severe ? 0x2101 : 0x1101;
            if (!popup_open(&notice, 8, notice_flags, 5.0f)) {
                // Nothing would ever answer a window that did not open.
                log_print(11, "rslt: the warning notice could not be opened\n");
                finished = true;
            } else {
                // The callback receives the address of message, so the text has to stay in this
                // object for as long as the notice can draw.
                popup_set_text_callback(&notice, popup_text_cb, uintptr_t(message));
                popup_set_priority(&notice, 21.0f);
                step = 2;
            }
        } else if (step == 2) {
            if (!notice) finished = true;
            else {
                if ((popup_is_timed_out(&notice) || rslt_is_time_up()) && notice->result == -1) {
                    const uint32_t o = notice->options;
                    // Answers for the player when time runs out, taking the first choice present
                    // in the order 0x100, 0x200, 0x400. Options of 0x600 give 1; with none of the
                    // three bits the result is 255. A result other than -1 is an answer already
                    // given and is left alone.
                    notice->result = notice->selected = (o & 0x100) ? 0 : (o & 0x200) ? 1 : (o & 0x400) ? 2 : 255;
                    notice->flags |= POPUP_W_ANSWERED;
                }
                if (notice->result != -1 || notice->state >= 3) step = 3;
            }
        }
        if (step == 3) {
            // An answered notice is closed only after it reaches state 4, not at the moment of the
            // answer.
            if (!notice || notice->state == 4) {
                if (notice) popup_close(&notice);
                finished = true;
            }
        }
        if (finished) state = 3;
    }
    if (state == 3 && !notice) {
        state = 4;
        result = true;
    }
    done = result;
    return result;
}

void RsltWarningInfo::end(RsltWork*) {
    if (notice) {
        // The panel may end with the notice still open, so it is marked as no longer alive before
        // it is closed, without waiting for an answer.
        notice->flags &= ~POPUP_W_ALIVE;
        popup_close(&notice);
    }
}
