// The ranking board's sequencing of page entries and event slots.
#include "attract/rank_board.h"

#include <cstring>
#include <new>

#include "attract/rank_view.h"
#include "base/task.h"
#include "core/genparam.h"
#include "score/event_sched.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "render/spr.h"

namespace {

// Indexed by mode. Modes 0 and 1 begin their chain of pages here; the event modes add the slot
// number to it in slot_entry.
const int kFirstEntry[5] = {0, 2, 4, 10, 4};

// The top four bits of an event id are its category: 0x2005 gives 2.
int category_of(uint16_t id) { return id >> 12; }
bool event_mode(const RankBoardWork* b) { return b->mode >= 2; }

// Outside the event modes event_ids stays all zero, so pages there come out as category 0.
uint16_t slot_event(const RankBoardWork* b, int entry) {
    if (entry < 0 || entry >= RANK_ENTRIES) return 0;
    return b->event_ids[rank_page_entries[entry].event_slot];
}

// Event pages live in entries 4 to 9: in mode 2, slot 3 gives entry 7. Mode 3 starts at 10, so
// each of its slots is held to 9.
int slot_entry(const RankBoardWork* b, int slot) {
    int e = kFirstEntry[b->mode] + slot;
    return e < 4 ? 4 : e > 9 ? 9 : e;
}

// The view_open test lets both seq_step and seq_end call this without closing the view twice.
void view_close(RankBoardWork* b) {
    if (b->view_open) rank_view_board_close();
    b->view_open = false;
}

void seq_begin(RankBoardWork*) {
    aet_load_bank(18);
    aet_load_bank(7);
    spr_load_bank(64);
    spr_load_bank(9);
    spr_load_bank(124);
    spr_load_bank(94);
}

void seq_end(RankBoardWork* b) {
    view_close(b);
    aet_free_bank(7);
    spr_free_bank(9);
    aet_free_bank(18);
    spr_free_bank(64);
    spr_free_bank(124);
    spr_free_bank(94);
}

// Runs one page after another: 0 copies the cache entry, 2 opens the view, 3 steps it, 4 closes it
// and moves on, 5 is the end. One call can fall through several states. True comes back once, when
// the chain ends.
bool seq_step(RankBoardWork* b) {
    const int e = b->entry;
    const RankPageEntry& pe = rank_page_entries[e];
    const int cat = category_of(slot_event(b, e));
    if (b->state == 0) {
        const RankCacheEntry* src = rank_cache_entry(e);
        if (src && src->valid) {
            b->copy = *src;
            b->copy_empty = false;
            for (int r = 0; r < RANK_ROWS; ++r) {
                uint8_t* row = b->copy.answer + RANK_ROWS_OFS + size_t(r) * RANK_ROW_SIZE;
                // A row whose first two bytes are both zero counts as empty and is reset for its
                // position.
                if (row[0] == 0 && row[1] == 0) rank_row_reset(row, r);
            }
        } else {
            for (int r = 0; r < RANK_ROWS; ++r)
                rank_row_reset(b->copy.answer + RANK_ROWS_OFS + size_t(r) * RANK_ROW_SIZE, r);
            b->copy_empty = true;
        }
        b->state = 2;
    }
    if (b->state == 2) {
        // Without cached data these pages are skipped; the others are still shown, with reset
        // rows.
        if (b->copy_empty && (pe.zone == 1 || pe.kind == 2 || pe.kind == 4)) {
            b->state = 4;
            return false;
        }
        rank_view_board_open(b, e, cat == 2, cat == 3 || cat == 4);
        b->view_open = true;
        ++b->pages;
        b->state = 3;
    }
    if (b->state == 3) {
        bool seen = false, modified = false;
        const bool done = rank_view_board_step(&seen, &modified);
        if (!done) return false;
        RankCacheEntry* dst = rank_cache_entry(e);
        // The view's result goes back to the cache once per entry. The flag is set after the copy,
        // because the copy's own vetted value is still 0 and would overwrite it.
        if (dst && !b->copy.vetted && seen) {
            if (modified) *dst = b->copy;
            dst->vetted = 1;
        }
        b->state = 4;
    }
    if (b->state == 4) {
        view_close(b);
        // A next of 10 marks the end of the chain.
        if (pe.next == 10) {
            b->state = 5;
            return true;
        }
        b->entry = pe.next;
        b->state = 0;
    }
    return false;
}

// Looks only past the current slot, so events never repeat and the search ends with -1. A ranking
// event needs a valid cache entry for the same id with something non-zero in answer bytes 4 to 11;
// a category 1 event needs its parameters and days left.
int next_slot(const RankBoardWork* b) {
    for (int s = b->slot + 1; s < 6; ++s) {
        const uint16_t id = b->event_ids[s];
        if (id == 0 || !(event_sched_eval_id(id) & (0x02 | 0x40))) continue;
        const int cat = category_of(id);
        if (cat == 0 || cat == 2 || cat == 3 || cat == 4) {
            const RankCacheEntry* c = rank_cache_entry(slot_entry(b, s));
            uint64_t marker = 0;
            for (int k = 0; k < 8; ++k) marker |= uint64_t(c->answer[4 + k]) << (8 * k);
            if (c->valid && c->event_id == id && marker != 0) return s;
        } else if (cat == 1) {
            if (gen_param_find_event(nullptr, id) >= 0 && event_days_left_id(id) != 0) return s;
        }
    }
    return -1;
}

void slot_start(RankBoardWork* b) {
    if (b->slot_started || b->slot < 0) return;
    const int cat = category_of(b->event_ids[b->slot]);
    if (cat == 1) {
        force_page_begin(b);
        snd_bgm_play(23);
    } else if (cat == 0 || cat == 2 || cat == 3 || cat == 4) {
        b->entry = slot_entry(b, b->slot);
        b->state = 0;
        b->copy_empty = true;
        seq_begin(b);
        snd_bgm_play(2);
    }
    b->slot_started = true;
}

// Must run before slot changes, since the category read from the old slot decides which banks and
// view are released.
void slot_end(RankBoardWork* b) {
    if (!b->slot_started) return;
    if (category_of(b->event_ids[b->slot]) == 1) {
        force_page_end(b);
    } else {
        seq_end(b);
    }
    b->slot_started = false;
    snd_bgm_stop(0);
}

// A finished slot only sets next_slot; the switch happens on the following call. When nothing is
// left, it answers true at once and the last slot is released by board_exit.
bool event_step(RankBoardWork* b) {
    if (b->slot != b->next_slot) {
        slot_end(b);
        b->slot = b->next_slot;
        slot_start(b);
    }
    if (b->slot >= 0 && b->slot_started) {
        const int cat = category_of(b->event_ids[b->slot]);
        if (cat < 5) {
            const bool done = cat == 1 ? force_view_step(&b->standings) : seq_step(b);
            if (done) b->next_slot = next_slot(b);
        }
    }
    return b->next_slot == -1;
}

void board_init(void* p) {
    auto* b = static_cast<RankBoardWork*>(p);
    b->state = 0;
    // The mode is stored unchecked by rank_board_open and indexes kFirstEntry, so it is limited to
    // 0..4 before use.
    b->mode = b->mode < 0 ? 0 : b->mode > 4 ? 4 : b->mode;
    b->entry = kFirstEntry[b->mode];
    b->copy_empty = true;
    if (!event_mode(b)) {
        seq_begin(b);
        return;
    }
    rkpl_get_event_ids(b->event_ids);
    // With slot at -1 the search starts at slot 0, and the first event_step sees a difference and
    // starts the slot found. If none is found, the board closes on its first update.
    b->slot = -1;
    b->next_slot = next_slot(b);
    b->slot_started = false;
}

void board_update(void* p) {
    auto* b = static_cast<RankBoardWork*>(p);
    const bool done = event_mode(b) ? event_step(b) : seq_step(b);
    if (done) close_current_task();
}

void board_exit(void* p) {
    auto* b = static_cast<RankBoardWork*>(p);
    if (event_mode(b)) slot_end(b);
    else seq_end(b);
    // The work was built by placement new in rank_board_open, so its destructor is called by hand,
    // after the views and banks are released.
    b->~RankBoardWork();
}

void board_draw(void* p) {
    auto* b = static_cast<RankBoardWork*>(p);
    if (!event_mode(b)) {
        if (b->view_open) rank_view_board_draw();
    } else if (b->slot_started) {
        if (category_of(b->event_ids[b->slot]) == 1) force_view_draw(&b->standings);
        else if (b->view_open) rank_view_board_draw();
    }
}

TaskInfo* find_board() {
    for (TaskInfo* t = task_head(); t; t = t->next)
        if (t->flags && t->tid == RANK_BOARD_TASK_ID && t->uid == RANK_BOARD_TASK_ID) return t;
    return nullptr;
}

}  // namespace

void force_page_begin(RankBoardWork* b) {
    aet_load_bank(7);
    spr_load_bank(9);
    force_view_open(&b->standings, b->slot >= 0 && b->slot < 6 ? b->event_ids[b->slot] : 0);
}

void force_page_end(RankBoardWork* b) {
    // The view closes before the banks it was opened on are freed, the reverse of
    // force_page_begin.
    force_view_close(&b->standings);
    aet_free_bank(7);
    spr_free_bank(9);
}

TaskInfo* rank_board_open(int mode) {
    TaskInfo* t = open_task(int(sizeof(RankBoardWork)), RANK_BOARD_TASK_ID, RANK_BOARD_TASK_ID, 6);
    if (!t) return nullptr;
    auto* b = new (t->work) RankBoardWork();
    // Set after construction, which would reset the mode to 0.
    b->mode = mode;
    t->init = board_init;
    t->update = board_update;
    t->exit = board_exit;
    t->draw = board_draw;
    return t;
}

RankBoardWork* rank_board_work() {
    TaskInfo* t = find_board();
    return t && t->work && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) ? static_cast<RankBoardWork*>(t->work)
                                                                         : nullptr;
}

void rank_board_close() {
    TaskInfo* t = find_board();
    if (t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
}

// A closing board already counts as gone here, while rank_board_work can still return its work.
bool rank_board_is_gone() {
    TaskInfo* t = find_board();
    return !t || (t->flags & TASK_CLOSING) || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING));
}

bool rank_board_shows_force() {
    const RankBoardWork* b = rank_board_is_gone() ? nullptr : rank_board_work();
    return b && b->slot >= 0 && b->slot < 6 && category_of(b->event_ids[b->slot]) == 1;
}

uint32_t rank_board_event_state(uint16_t id) { return event_sched_eval_id(id); }
