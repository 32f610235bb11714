// The union stamp card.
#include "result/results/rslt_stamp_card.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_steps.h"
#include "screens/screens_env.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kCueRise = 0x1044B, kCueLand = 0x1044C, kCueLandSpecial = 0x104E6, kCueComplete = 0x1044D;

using rsltui::obj_done;

// A region's centre, truncated to whole pixels; (0, 0) when the layout has no such region.
void region_point(const char* name, float* x, float* y) {
    *x = *y = 0;
    // A missing layout region or one without shapes leaves the point at (0, 0). The centre is the
    // origin plus half the size, cut towards zero: an origin of 100 with a size of 51 gives 125.5,
    // stored as 125.
    TouchRegion* r = nullptr;
    if (touch_region_create(&r, STAMP_LAYOUT, name) > 0 && r && !r->shapes.empty()) {
        const TouchShape& s = r->shapes.front();
        *x = float(int(s.params[0] + s.params[2] * 0.5f));
        *y = float(int(s.params[1] + s.params[3] * 0.5f));
    }
    // The region only serves the lookup, so it is destroyed even when it came back without a
    // usable shape.
    if (r) touch_region_destroy(&r);
}
// Slots count from 0 and the layout's names from 1: slot 0 reads "t_nd01" and slot 9 reads
// "t_nd10".
void slot_point(int slot, float* x, float* y) {
    char name[16];
    std::snprintf(name, sizeof name, "t_nd%02d", slot + 1);
    region_point(name, x, y);
}

// Sets the animation up on first use and afterwards only shows it again, because a record that is
// reused may have been hidden by stamp_card_clear_oldest.
void ready_stamp(StampRecord& r) {
    if (!r.stamp.obj || !(r.stamp.obj->flags & AET_OBJ_SETUP)) {
        aet_obj_setup_comp(STAMP_LAYOUT, 0x4000000, &r.stamp.obj, "stamp", 7.0f);
        // Bit 0 lets stamp_draw_all draw the object and bit 1 lets stamp_update_all advance it, so
        // 3 turns both on.
        r.stamp.flags = 3;
    } else
        aet_obj_set_visible(&r.stamp.obj, true);
}
void ready_special(StampRecord& r) {
    if (!r.special) return;
    if (!r.spstamp.obj || !(r.spstamp.obj->flags & AET_OBJ_SETUP)) {
        aet_obj_setup_comp(STAMP_LAYOUT, 0x4000000, &r.spstamp.obj, "spstamp", 7.0f);
        r.spstamp.flags = 3;
    } else
        aet_obj_set_visible(&r.spstamp.obj, true);
}
void show_reward(StampCard* c) {
    aet_obj_set_segment_loop(&c->reward.obj, "loop_st", nullptr, nullptr, "loop_st");
    aet_obj_resume(&c->reward.obj);
    scr_se(kCueComplete);
}
// Puts a stamp on its slot, whatever state it was in. The record still needs stamp_update_all to
// see the closing animation end before it counts as done.
void land(StampCard* c, StampRecord& r, bool show = true) {
    // The objects are made ready before the card is cleared. On slot 9 the clearing can hide this
    // very record, and a later ready_stamp would make it visible again.
    ready_stamp(r);
    ready_special(r);
    // Slot 9 is the tenth and last, so landing there completes the card: one more reward is
    // pending and the ten old stamps make room for the next card.
    if (r.slot == 9) {
        ++c->pending;
        stamp_card_clear_oldest(c);
        if (show) show_reward(c);
    }
    aet_obj_set_pos(&r.stamp.obj, r.tx, r.ty, 0);
    aet_obj_set_segment(&r.stamp.obj, "loop_end", nullptr);
    aet_obj_resume(&r.stamp.obj);
    if (r.special) {
        aet_obj_set_pos(&r.spstamp.obj, r.tx, r.ty, 0);
        aet_obj_restart(&r.spstamp.obj);
        aet_obj_resume(&r.spstamp.obj);
    }
    r.state = 4;
}

}  // namespace

// The tens hold the unpaid cards and the units the next free slot: a progress of 37 gives slot 7
// and 3 pending.
void stamp_card_load(StampCard* c, uint8_t progress) {
    c->card_slot = progress % 10;
    c->pending = progress / 10;
}

void stamp_clear_all(StampCard* c) {
    for (StampRecord& r : c->rec) {
        r.in_use = r.done = r.bonus = r.special = 0;
        r.slot = -1;
        r.delay = 0;
        r.order = -1;
        aet_obj_ensure(&r.stamp.obj);
        aet_obj_ensure(&r.spstamp.obj);
        r.stamp.flags = r.spstamp.flags = 3;
        r.state = 0;
    }
    aet_obj_ensure(&c->reward.obj);
}

// Takes the first free record and numbers it with the running counter, which is what later tells
// two stamps on the same slot apart. Slot, delay and position keep their former values, so the
// caller must set them. Returns null when all 45 records are taken.
StampRecord* stamp_alloc(StampCard* c) {
    for (StampRecord& r : c->rec)
        if (!r.in_use) {
            r.order = c->counter++;
            r.in_use = 1;
            r.done = r.bonus = r.special = 0;
            r.state = 0;
            return &r;
        }
    log_print(14, "rslt: every stamp record is in use; a stamp is dropped\n");
    return nullptr;
}

// Shows a stamp that is already on the card: no flight, no cue, and card_slot does not move. It is
// done from the start, so stamp_all_done does not wait for it.
void stamp_place_static(StampCard* c, int slot) {
    if (slot < 0 || slot > 9) return;
    StampRecord* r = stamp_alloc(c);
    if (!r) return;
    r->done = 1;
    r->slot = slot;
    r->delay = 0;
    slot_point(slot, &r->x, &r->y);
    r->tx = r->x;
    r->ty = r->y;
    ready_stamp(*r);
    aet_obj_set_pos(&r->stamp.obj, r->x, r->y, 0);
    // Ratio 1 puts the animation at its end, the look of a stamp at rest.
    aet_obj_set_frame_ratio(&r->stamp.obj, 1.0f);
    r->state = 5;
}

// Issues a stamp that starts at one of twelve cells and flies to the next card slot. Null means a
// bad cell or no free record, and in both cases card_slot stays where it was.
StampRecord* stamp_from_cell(StampCard* c, int cell, int delay) {
    if (cell < 0 || cell > 11) return nullptr;
    StampRecord* r = stamp_alloc(c);
    if (!r) return nullptr;
    r->slot = c->card_slot;
    // The slot is claimed on issue, not on landing, so several stamps under way together get
    // different targets. After slot 9 the count returns to 0.
    c->card_slot = (c->card_slot + 1) % 10;
    r->delay = delay;
    char name[16];
    std::snprintf(name, sizeof name, "t_s%02d", cell + 1);
    region_point(name, &r->x, &r->y);
    slot_point(r->slot, &r->tx, &r->ty);
    r->state = 0;
    return r;
}

StampRecord* stamp_bonus(StampCard* c, int delay, bool special) {
    StampRecord* r = stamp_alloc(c);
    if (!r) return nullptr;
    r->bonus = 1;
    r->special = special;
    r->slot = c->card_slot;
    c->card_slot = (c->card_slot + 1) % 10;
    r->delay = delay;
    slot_point(r->slot, &r->x, &r->y);
    r->tx = r->x;
    r->ty = r->y;
    // Starting in state 3 skips the rise and the flight: the stamp waits out its delay and lands
    // where it stands.
    r->state = 3;
    return r;
}

// Frees at most one record per slot, the one with the lowest order. If slot 0 holds order 3 from
// the full card and order 13 for the next one, only 3 goes. Records are flagged and hidden, not
// moved, so callers may be looping over them.
void stamp_card_clear_oldest(StampCard* c) {
    for (int s = 0; s < 10; ++s) {
        StampRecord* oldest = nullptr;
        for (StampRecord& r : c->rec)
            if (r.in_use && r.slot == s && (!oldest || r.order < oldest->order)) oldest = &r;
        if (!oldest) continue;
        oldest->in_use = 0;
        aet_obj_set_visible(&oldest->stamp.obj, false);
        aet_obj_set_visible(&oldest->spstamp.obj, false);
    }
}

// Moves each unfinished stamp one step through its states, then advances the animations. The
// second loop also covers records that are free or done, since their objects remain set up.
void stamp_update_all(StampCard* c) {
    for (StampRecord& r : c->rec) {
        if (!r.in_use || r.done) continue;
        if (r.delay > 0) r.delay -= int(frame_step_scale);
        switch (r.state) {
        case 0:
            if (r.delay > 0) break;
            ready_stamp(r);
            aet_obj_set_segment(&r.stamp.obj, nullptr, "loop_st");
            aet_obj_resume(&r.stamp.obj);
            aet_obj_set_pos(&r.stamp.obj, r.x, r.y, 0);
            r.state = 1;
            break;
        case 1:
            if (!obj_done(r.stamp)) break;
            aet_obj_set_segment(&r.stamp.obj, "loop_st", "loop_end");
            aet_obj_resume(&r.stamp.obj);
            scr_se(kCueRise);
            r.state = 2;
            break;
        case 2:
            // Each update covers 30 percent of the distance left, so 100 pixels become 70, then
            // 49. The flight ends with the animation rather than on arrival, and land then sets
            // the exact target.
            r.x += (r.tx - r.x) * 0.3f;
            r.y += (r.ty - r.y) * 0.3f;
            aet_obj_set_pos(&r.stamp.obj, r.x, r.y, 0);
            if (!obj_done(r.stamp)) break;
            r.state = 3;
            [[fallthrough]];
        case 3:
            // For a stamp from a cell the delay already ran out in state 0, so this wait matters
            // for bonus stamps.
            if (r.delay > 0) break;
            land(c, r);
            scr_se(r.special ? kCueLandSpecial : kCueLand);
            ++c->landing_cues;
            break;
        case 4:
            if (!obj_done(r.stamp)) break;
            r.done = 1;
            r.state = 5;
            break;
        default: break;
        }
    }
    for (StampRecord& r : c->rec) {
        if (r.stamp.obj && (r.stamp.flags & 2)) aet_obj_update(r.stamp.obj);
        if (r.spstamp.obj && (r.spstamp.flags & 2)) aet_obj_update(r.spstamp.obj);
    }
}

// Lands everything still waiting or moving at once. Stamps already in state 4 or later are left to
// run out.
void stamp_finish_all(StampCard* c) {
    const int pending_before = c->pending;
    for (StampRecord& r : c->rec) {
        if (!r.in_use || r.done || r.state >= 4) continue;
        r.delay = 0;
        // The reward is held back here and shown once after the loop, so two cards completed
        // together do not restart it or sound its cue twice.
        land(c, r, false);
        // One landing cue, for the last stamp handed out.
        if (r.order == c->counter - 1) {
            scr_se(r.special ? kCueLandSpecial : kCueLand);
            ++c->landing_cues;
        }
    }
    if (c->pending != pending_before) show_reward(c);
}

bool stamp_all_done(const StampCard* c) {
    for (const StampRecord& r : c->rec)
        if (r.in_use && !r.done) return false;
    return true;
}

void stamp_draw_all(StampCard* c) {
    for (StampRecord& r : c->rec) {
        if (r.stamp.obj && (r.stamp.flags & 1)) aet_obj_draw(r.stamp.obj);
        if (r.spstamp.obj && (r.spstamp.flags & 1)) aet_obj_draw(r.spstamp.obj);
    }
}

void stamp_free_all(StampCard* c) {
    for (StampRecord& r : c->rec) {
        aet_obj_release(&r.stamp.obj);
        aet_obj_release(&r.spstamp.obj);
    }
    aet_obj_release(&c->reward.obj);
}

// Reads the whole stats block, changes one byte and writes it back, which keeps the other bytes.
// The stored value is 0 to 9, so its tens digit, read as pending by stamp_card_load, is 0.
void stamp_card_store(const StampCard* c) {
    PlayerStats st;
    pdata_get_stats(st);
    st.b[STAMP_PROGRESS_BYTE] = uint8_t(std::clamp(c->card_slot, 0, 9));
    pdata_set_stats(st);
}
