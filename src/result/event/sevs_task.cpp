// The event-report task "SEVS": the event chosen, the screen switch behind the wipe, the
// shared pieces (backdrop, operator frame, avatar, emblem, music, movie) and the EVENT
// mode's done counter; the results modes' embedding.
#include <cmath>
#include <cstring>
#include <new>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "core/gamerule.h"
#include "customize/cstm_preview.h"
#include "customize/custom_data.h"
#include "hud/popup.h"
#include "hud/wipe.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "platform/script.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_screen_steps.h"
#include "score/event_sched.h"
#include "score/score.h"
#include "screens/screens_env.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet.h"
#include "render/spr.h"

namespace {

using sevs::frames;

// Picks one event to report, shows its screen and tells the game flow when it is done. Init fills
// a SevsWork with the event, the first screen number and the shared pieces; from then on the
// work's fields carry control between updates. A screen that reports itself finished starts a
// wipe, and behind it either the prize screen is switched in or the task counts as finished. The
// backdrop and the frame belong to the task and are only lent to screens. The embed functions
// build the same pieces for a caller that has its own SevsWork, without task or wipe.
constexpr uint32_t kTag = 0x53455653u;  // "SEVS"
constexpr int kMovie = 6;               // "sh_bg_movie_1"
constexpr int32_t kTrackResult = 131, kTrackReport = 114;
constexpr size_t kEntrySize = 16;

// Events passed in this credit whose reported mark could not be stored.
uint16_t g_passed[PDATA_STATS_EVENT_SLOTS] = {};

// Empty words hold 0, so id 0 counts as passed while there is a free word. Callers test for 0
// themselves first.
bool passed(uint16_t id) {
    for (uint16_t p : g_passed)
        if (p == id) return true;
    return false;
}

// An id already kept is not stored twice, and a full list leaves the new id out.
void remember_pass(uint16_t id) {
    if (passed(id)) return;
    for (uint16_t& p : g_passed)
        if (p == 0) {
            p = id;
            return;
        }
}

// Marks an event reported; when the six words are full the mark is kept for the credit.
void mark(uint16_t id) {
    if (pdata_event_mark_reported(id)) return;
    log_print(11, "sevs: event %u cannot be marked reported (the reported words are full); passed for this credit\n",
              unsigned(id));
    remember_pass(id);
}


// Runs in each update, so the balance and the prices are current. If the event is no longer found
// its record becomes zeros, and sevs_prize_follows then finds no price.
void refresh(SevsWork& w) {
    pdata_get_stats(w.stats);
    if (gen_param_find_event(w.event_record, w.event_id) < 0) std::memset(w.event_record, 0, sizeof w.event_record);
}

// A new screen lent the frame and the backdrop, the frame's flags cleared for its begin.
SEVSBase* make_screen(SevsWork* w, int32_t number) {
    SEVSBase* s = sevs_screen_create(number);
    if (s) {
        s->frame = w->frame;
        s->backdrop = w->backdrop;
        if (w->frame) w->frame->flags = 0;
    }
    return s;
}

// Picks the event and its screen kind (step 4 of the init).
void choose_event(SevsWork& w, bool* result_kind) {
    *result_kind = false;
    if (pdata_event_unreported_count() <= 0) return;
    // Pending final results go before any running event, and their first word is the event id.
    if (score_event_pending_report(w.final_result)) {
        w.event_id = bytes::get_u16le(w.final_result);
        *result_kind = true;
        mark(w.event_id);
        return;
    }
    std::memset(w.final_result, 0, sizeof w.final_result);
    for (int i = 0; i < PDATA_STATS_EVENT_SLOTS; ++i) {
        const uint16_t id = bytes::get_u16le(w.stats.b + PDATA_STATS_EVENTS + kEntrySize * size_t(i));
        if (id == 0 || gen_param_find_event(nullptr, id) < 0 || pdata_event_is_reported(id) || passed(id)) continue;
        // Marked before the schedule is looked at, so an event with neither bit set below is
        // marked too and the loop goes on to the next slot.
        mark(id);
        const uint32_t st = result_imports().sched_eval(id);
        EventResult found;
        // State 0x4 without a stored result leads to a result screen with results_missing set.
        // With state 0x6 and a result found, this test fails and the next one picks the interim
        // report instead.
        if ((st & 0x4) && pdata_event_result_find(found, id) == -1) {
            w.event_id = id;
            w.results_missing = 1;
            *result_kind = true;
            return;
        }
        if (st & 0x2) {
            w.event_id = id;
            return;
        }
    }
}

// A failed creation leaves a null pointer in the work, and the report goes on without that piece.
void avatar_and_emblem(SevsWork& w) {
    const PlayerData& pd = pdata_current();
    uint16_t parts[6];
    for (int i = 0; i < 6; ++i) parts[i] = cd_avatar(pd.custom, i);
    if (avatar_create_for(&w.avatar, w.owner_key, parts)) {
        avatar_collect_sprites(w.avatar);
        avatar_update(w.avatar, false);
    } else {
        w.avatar = nullptr;
    }
    EmblemItems items;
    cstm_emblem_items(pd.custom, &items);
    if (emblem_create_for(&w.emblem, w.owner_key, items))
        emblem_update(w.emblem, false);
    else
        w.emblem = nullptr;
}

}  // namespace

// The final results of an ended event with EP lead on to its prize exchange while one of
// its prizes can be paid for (a price above 0, within the balance).
bool sevs_prize_follows(const SevsWork& w) {
    // The prize screen itself fails this test, so the task finishes after it and does not queue it
    // again.
    if (w.current_screen != SEVS_END_RESULT && w.current_screen != SEVS_TEAM_END_RESULT) return false;
    // Widened to 64 bits so that a balance above 0x7FFFFFFF stays positive in the comparison. With
    // prices 0, 300 and 500 and a balance of 320, the second price decides.
    const int64_t balance = int64_t(bytes::get_u32le(w.stats.b + pdstats::EVENT_POINT));
    for (int k = 0; k < 3; ++k) {
        const int16_t price = int16_t(bytes::get_u16le(w.event_record + sevsrec::PRICES + 2 * size_t(k)));
        if (price > 0 && price <= balance) return true;
    }
    return false;
}

// The names stand in the order of the screen numbers and must move with them; the last two lie
// beyond the ten screens of the factory. Out of range, such as -1, gives null.
const char* sevs_script_wait(int n) {
    static const char* const kNames[SEVS_SCRIPT_WAITS] = {
        "event report",         "event end result", "event battle result",  "event team report",
        "event team end result", "event team result", "event scramble result", "event team scramble result",
        "event ranking result", "event prize",      "event prize pick",     "event prize drawn"};
    return n >= 0 && n < SEVS_SCRIPT_WAITS ? kNames[n] : nullptr;
}

// The top four bits of the event id: 0x1005 gives 1 and 0x500A gives 5.
int sevs_event_category(uint16_t code) { return code >> 12; }

// Category 5 has a result screen but no interim report, so it gives -1 while the event runs. Init
// turns -1 into nothing_to_show.
int sevs_screen_for(int category, bool result) {
    switch (category) {
    case 0: case 3: case 4: return result ? SEVS_END_RESULT : SEVS_REPORT;
    case 1: return result ? SEVS_TEAM_END_RESULT : SEVS_TEAM_REPORT;
    case 5: return result ? SEVS_RANKING_END_RESULT : -1;
    default: return -1;
    }
}

// out is zeroed first in every case, so a caller may test its first word instead of the return
// value. Id 0 is refused because it would match an empty slot.
bool sevs_find_entry(const PlayerStats& stats, uint16_t event_id, uint8_t out[16]) {
    std::memset(out, 0, kEntrySize);
    if (event_id == 0) return false;
    for (int i = 0; i < PDATA_STATS_EVENT_SLOTS; ++i) {
        const uint8_t* e = stats.b + PDATA_STATS_EVENTS + kEntrySize * size_t(i);
        if (bytes::get_u16le(e) == event_id) {
            std::memcpy(out, e, kEntrySize);
            return true;
        }
    }
    return false;
}

// Counts with the same four tests by which choose_event skips a slot; the two must change
// together. It reads the current player's stats, not the copy in the task's work.
int sevs_open_event_count() {
    const PlayerStats& st = pdata_current().stats;
    int n = 0;
    for (int i = 0; i < PDATA_STATS_EVENT_SLOTS; ++i) {
        const uint16_t id = bytes::get_u16le(st.b + PDATA_STATS_EVENTS + kEntrySize * size_t(i));
        n += id != 0 && gen_param_find_event(nullptr, id) >= 0 && !pdata_event_is_reported(id) && !passed(id);
    }
    return n;
}

// Events whose mark could not be stored are forgotten here and can be chosen again afterwards.
void sevs_credit_reset() { std::memset(g_passed, 0, sizeof g_passed); }

TaskInfo* sevs_task_create() {
    TaskInfo* t = open_task_with(int(sizeof(SevsWork)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {sevs_task_init, sevs_task_update, sevs_task_exit, sevs_task_draw}, "sevs");
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    return t;
}

// Only asks for the closing by a flag; a task that is not active or is protected is left alone.
void sevs_task_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
}

// Gives null unless the task is active or awaiting its init and has work memory. The tag is
// checked together with the task id kind.
SevsWork* sevs_task_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->tid == TASK_TID_TAGGED && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && t->work
               ? static_cast<SevsWork*>(t->work)
               : nullptr;
}

// Expects two slots, or null when their allocation failed; the update and draw functions accept
// null in the same way.
void sevs_backdrop_setup(AetSlot* slots) {
    if (!slots) return;
    aet_obj_ensure(&slots[0].obj);  // no layout: the screens set it up
    slots[0].flags = 3;
    aet_obj_setup_segment_loop(SEVS_LAYOUT_FRAME, AET_OBJ_LOOP, &slots[1].obj, "waku", nullptr, "loop_st", "loop_st",
                               "loop_end", 7.0f);
    slots[1].flags = 3;
}

void sevs_backdrop_update(AetSlot* slots) {
    if (!slots) return;
    for (int i = 0; i < 2; ++i)
        if ((slots[i].flags & 2) && slots[i].obj) aet_obj_update(slots[i].obj);
}

void sevs_backdrop_draw(AetSlot* slots) {
    if (!slots) return;
    for (int i = 0; i < 2; ++i)
        if ((slots[i].flags & AET_SLOT_DRAW) && slots[i].obj && !slots[i].obj->failed) aet_obj_draw(slots[i].obj);
}

void sevs_embed_open(SevsEmbed* h, SevsWork* w) {
    if (!w || !h) return;
    h->backdrop = new (std::nothrow) AetSlot[2]{};
    sevs_backdrop_setup(h->backdrop);
    h->frame = new (std::nothrow) SevsFrame;
    if (h->frame) {
        sevs_frame_construct(h->frame);
        sevs_frame_setup(h->frame, w);
    }
    h->screen = sevs_screen_create(w->current_screen);
    if (h->screen) {
        plat_script_state_entered(sevs_script_wait(w->current_screen));
        h->screen->frame = h->frame;
        h->screen->backdrop = h->backdrop;
        // Cleared after the frame's set-up and before begin, which sets its own start flags.
        if (h->frame) h->frame->flags = 0;
        h->screen->begin(w);
    }
}

// The frame and the backdrop go before the screen here, as in sevs_task_exit, so a screen's end
// and destructor must not use those two lent pointers. The handle is emptied last, which makes a
// second close find nothing.
void sevs_embed_close(SevsEmbed* h, SevsWork* w) {
    if (!w || !h) return;
    if (h->backdrop) {
        aet_obj_free_array(h->backdrop, 2);
        delete[] h->backdrop;
    }
    if (h->frame) {
        sevs_frame_release(h->frame);
        sevs_frame_destruct(h->frame);
        delete h->frame;
    }
    screen_object_release(h->screen, w);
    *h = SevsEmbed{};
}

void sevs_task_init(void* work) {
    SevsWork& w = *static_cast<SevsWork*>(work);
    aet_load_bank(18);
    aet_load_bank(16);
    spr_load_bank(64);
    spr_load_bank(18);
    // Resets the whole work, so it has to come before the stats, the event and the shared pieces
    // are written into it.
    w = SevsWork{};
    pdata_get_stats(w.stats);
    bool result_kind = false;
    choose_event(w, &result_kind);
    // An event missing from the parameters keeps the initial pending_screen. The screen comes from
    // the id's category and from whether choose_event found results or a running event.
    if (w.event_id && gen_param_find_event(w.event_record, w.event_id) >= 0)
        w.pending_screen = sevs_screen_for(sevs_event_category(w.event_id), result_kind);
    if (w.pending_screen == -1) w.nothing_to_show = 1;
    avatar_and_emblem(w);
    w.backdrop = new (std::nothrow) AetSlot[2]{};
    sevs_backdrop_setup(w.backdrop);
    w.frame = new (std::nothrow) SevsFrame;
    if (w.frame) {
        sevs_frame_construct(w.frame);
        sevs_frame_setup(w.frame, &w);
    }
    snd_bgm_change(result_kind ? kTrackResult : kTrackReport);
    movie_task_create();
    movie_play(kMovie, true, true);
    movie_set_layer(7.0f);
}

void sevs_task_update(void* work) {
    SevsWork& w = *static_cast<SevsWork*>(work);
    w.switched = 0;
    if (!w.nothing_to_show) {
        refresh(w);
        if (popup_is_busy()) w.popup_busy = 1;
        // A step of more than one frame can take the count below zero, as from 1 to -1 with two
        // frames, so the screens test for <= 0. An open popup holds the count.
        if (w.countdown > 0 && !w.popup_busy) w.countdown -= frames();
        w.popup_busy = 0;
        bool switching = true;
        // A wipe already running is used as it is, otherwise one is started. Until the wipe covers
        // the picture no switch is made; in the update that finds it covered, the switch can
        // follow at once.
        if (w.wipe_wait) {
            if (!wipe_is_active())
                wipe_start(1);
            else if (wipe_is_covered())
                w.wipe_wait = 0;
            switching = !w.wipe_wait;
        }
        if (switching &&
            screen_switch_step(ScreenOwner::EventReports, w.screen, w.current_screen, w.pending_screen, &w, make_screen,
                               false))
        {
            w.switched = 1;
            plat_script_state_entered(sevs_script_wait(w.current_screen));
        }
        sevs_backdrop_update(w.backdrop);
        if (w.frame) sevs_frame_update(w.frame, &w);
        // The screen comes after the frame, so it reads button flags from this same update. While
        // another screen is pending, or once the task is finished, the old one is no longer
        // updated but is still drawn.
        if (w.screen && !w.finished && w.pending_screen < 0 && w.screen->update(&w)) {
            w.wipe_wait = 1;
            if (sevs_prize_follows(w)) {
                log_print(LOG_SEV_NOTICE, "sevs: event %04x: the prize exchange follows its final results (%d EP)\n",
                          unsigned(w.event_id), int(bytes::get_u32le(w.stats.b + pdstats::EVENT_POINT)));
                w.pending_screen = SEVS_PRIZE;
            } else {
                w.finished = 1;
            }
        }
    }
    GameFlowState& g = game_flow();
    // Waits for wipe_wait to clear, so the mode is not left before the picture is covered. It adds
    // 1 in each further update, not just once, and only while the next mode is EVENT.
    if ((w.finished || w.nothing_to_show) && !w.wipe_wait && g.next_mode == EVENT) g.result += 1;
}

// The order is the layering: the frame goes over the screen's normal drawing, and draw_late is for
// what must lie over the frame.
void sevs_task_draw(void* work) {
    SevsWork& w = *static_cast<SevsWork*>(work);
    if (w.nothing_to_show) return;
    sevs_backdrop_draw(w.backdrop);
    if (w.screen) w.screen->draw(&w);
    if (w.frame) sevs_frame_draw(w.frame);
    if (w.screen) w.screen->draw_late(&w);
}

void sevs_task_exit(void* work) {
    SevsWork& w = *static_cast<SevsWork*>(work);
    if (w.backdrop) {
        aet_obj_free_array(w.backdrop, 2);
        delete[] w.backdrop;
        w.backdrop = nullptr;
    }
    if (w.frame) {
        sevs_frame_release(w.frame);
        sevs_frame_destruct(w.frame);
        delete w.frame;
        w.frame = nullptr;
    }
    // Comes before the banks are freed, since the screen's objects were set up from layouts and
    // may still be held until here.
    screen_object_release(w.screen, &w);
    avatar_release(&w.avatar);
    emblem_release(&w.emblem);
    aet_free_bank(16);
    aet_free_bank(18);
    spr_free_bank(18);
    spr_free_bank(64);
    movie_stop();
    movie_task_end();
}
