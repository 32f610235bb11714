// The results task: init, page switching, timers, music, the deadline watch and the exit.
#include "result/result_imports.h"
#include "result/results/rslt_task.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "hud/battle_clock.h"
#include "hud/hud_request.h"
#include "hud/wipe.h"
#include "platform/script.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/render_core.h"
#include "result/event/rslt_event_modes.h"
#include "stage/scene.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_general.h"
#include "result/results/rslt_coop_exp.h"
#include "result/results/rslt_coop_prize.h"
#include "result/results/rslt_prize.h"
#include "result/results/rslt_rank.h"
#include "screens/gameseq/gsrw.h"
#include "screens/screens_env.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "render/spr.h"

namespace {

// The tag identifies the task: it is opened under this value, and find_work and the closing step
// look it up again by it.
constexpr uint32_t kTag = make_tag("RSGM");
constexpr uint32_t kFlowSolo = 0x40, kFlowEndRequested = 0x4000, kFlowGpOut = 0x10000;

// Music tracks by family (A, B, C) x (side 0 won, side 0 otherwise, side 1 won, side 1 otherwise).
constexpr int kTracks[3][4] = {{27, 25, 14, 9}, {76, 78, 77, 79}, {127, 129, 128, 130}};
constexpr int kTrackEvent = 131, kTrackCoop = 81;

// Rounds to the nearest whole tick, so 1.6 counts as 2 and 0.4 as 0. A negative scale gives 0,
// which keeps the timers from running backwards.
int frame_ticks() {
    const int s = int(std::lround(frame_step_scale));
    return s < 0 ? 0 : s;
}

// The sub-type sits in bits 12 to 15 of the event code: 0x3005 gives 3.
int event_subtype() { return (game_flow().event_code >> 12) & 0xF; }
// Play type 6 with an event code whose sub-type is not 2 or 5 (and which is not 0).
bool is_event_battle() {
    const GameFlowState& g = game_flow();
    if (g.play_type != 6 || g.event_code == 0) return false;
    const int s = event_subtype();
    return s != 2 && s != 5;
}
bool coop() { return is_coop_battle(); }

bool solo_or_offline_rated_kind() {
    const GameFlowState& g = game_flow();
    return (g.flags & kFlowSolo) || g.play_type == 3 || g.play_type == 4 || g.play_type == 5;
}

// Asks for a layout bank and its sprite bank as a pair. The flag is raised even when one fails, so
// it means "asked for", and rslt_task_exit frees the pair on that basis.
void load(RsltWork* w, int layout, int sprite, uint8_t* flag) {
    // Both banks are asked for, whichever fails.
    const bool layout_ok = aet_load_bank(layout);
    const bool sprite_ok = spr_load_bank(sprite);
    const bool ok = layout_ok && sprite_ok;
    if (!ok) log_print(11, "rslt: layout bank %d or sprite bank %d did not load\n", layout, sprite);
    if (flag) *flag = 1;
    (void)w;
}

// The one way from outside the callbacks to the task's work. It accepts a task that still awaits
// its init and returns null when there is none, so the accessors built on it each have their own
// answer for that case.
RsltWork* find_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->tid == TASK_TID_TAGGED && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && t->work
               ? static_cast<RsltWork*>(t->work)
               : nullptr;
}

void free_banks(int layout, int sprite) {
    aet_free_bank(layout);
    spr_free_bank(sprite);
}

// Any one of these conditions is enough to pass over page 0. An absent or invalid battle outcome
// does not count as one.
bool first_page_skipped() {
    if (rslt_own_void_mark()) return true;
    const GameFlowState& g = game_flow();
    if (g.flags & (kFlowGpOut | kFlowEndRequested)) return true;
    const BattleOutcome* o = get_battle_outcome();
    return o && o->valid && o->factor == 2;
}

}  // namespace

void rslt_se_delayed(int32_t cue, int frames) {
    if (!snd_se_request_delayed(cue, frames))
        log_print(11, "rslt: the delayed sound list is full; cue 0x%X not scheduled\n", unsigned(cue));
}

// The stage row's flag word (bits 0 and 2 pick the music family).
uint32_t rslt_stage_flag_word(int stage) { return scn_row(stage).flags; }

// The scoring keeps no ace bonus in its record yet: none.
bool rslt_ace_bonus(int32_t*, uint8_t*, int32_t*) { return false; }

int rslt_own_player() { return get_local_player_index(); }
int rslt_own_side() {
    const int p = get_local_player_index();
    // A player index outside 0 to 23 falls back to side 0.
    return p >= 0 && p < 24 ? get_player_team(p) : 0;
}
int rslt_winner_side() { return hud_get_winner_team(); }

// A family outside 1 to 3 is read as the first, and a side other than 1 as side 0. Family 2, side
// 1, not won picks row 1, column 3, which is track 79.
int rslt_music_track(int family, int side, bool won) {
    const int f = family >= 1 && family <= 3 ? family - 1 : 0;
    const int s = side == 1 ? 1 : 0;
    return kTracks[f][s * 2 + (won ? 0 : 1)];
}

// Later choices override earlier ones: the stage's flags, then the player's own setting in a plain
// rule battle, then the event track, then the co-operative track.
int rslt_choose_music(uint32_t sf) {
    // Bit 2 is tested before bit 0, so a word with both set, such as 5, gives family 3.
    int family = (sf & 4) ? 3 : (sf & 1) ? 2 : 1;
    const int side = rslt_own_side();
    if (is_plain_rule_battle()) {
        const int choice = pdata_bgm_kind_for_side(side);
        if (choice >= 1 && choice <= 3) family = choice;
    }
    const int winner = rslt_winner_side();
    // A winner of -1 counts as not won for either side.
    int track = rslt_music_track(family, side, winner != -1 && winner == side);
    if (is_event_battle()) track = kTrackEvent;
    if (coop()) track = kTrackCoop;
    return track;
}

// Gives the page that follows a mode and returns true when none does; next then holds the mode
// itself. The chains are 0, 8, 9 for a co-operative battle and 0, 1, 2 for an ordinary one, while
// an event battle ends after its single event page.
bool rslt_next_mode(int mode, int* next) {
    int n = mode;  // "none follows" is the mode itself
    switch (mode) {
    case 0:
        if (coop()) {
            n = 8;
        } else if (solo_or_offline_rated_kind()) {
            const int rated = battle_setup().rule.rated_results;
            // With rated results the ranking page comes next, except in an aether battle, which
            // goes straight to page 2. Without them n stays 0 and the results end after this page.
            if (rated != 0) n = is_aether_battle() ? 2 : 1;
        } else if (!is_event_battle()) {
            n = 1;
        } else {
            switch (event_subtype()) {
            case 0: n = 3; break;
            case 1: n = 4; break;
            case 3: n = 5; break;
            case 4: n = 6; break;
            default: break;  // 6..15: no event page
            }
        }
        break;
    case 1: n = 2; break;
    case 8: n = 9; break;
    default: break;
    }
    if (next) *next = n;
    return n == mode;
}

RsltWork* rslt_work() { return find_work(); }

bool rslt_is_time_up() {
    const RsltWork* w = find_work();
    return w && w->time_up;
}

int rslt_get_start_level() {
    const RsltWork* w = find_work();
    return w ? w->start_level : -1;
}

std::vector<std::string> rslt_script_waits() {
    std::vector<std::string> names;
    // The page names must come first and in page order, because rslt_task_update uses the mode as
    // an index into this list. New names belong after them.
    for (int m = 0; m <= 9; ++m) names.push_back("result page " + std::to_string(m));
    // The next button lighting and going dark (a page's touch before it lights is lost).
    names.push_back("result next lit");
    names.push_back("result next dark");
    names.push_back("result figures counted");
    return names;
}

// Returns a new page that the caller must release, as rslt_task_update and rslt_task_exit do
// through screen_object_release, or null for a mode without a page.
RsltModeBase* rslt_make_mode(int mode) {
    switch (mode) {
    case 0: return new RsltModeGeneral();
    case 1: return new RsltModeRank();
    case 2: return new RsltModePrize();
    case 8: return new RsltModeCoopExp();
    case 9: return new RsltModeCoopPrize();
    case 3: case 4: case 5: case 6: case 7:
        return rslt_make_event_mode(mode);
    default: return nullptr;
    }
}

TaskInfo* rslt_task_create() {
    TaskInfo* t = open_task_with(int(sizeof(RsltWork)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {rslt_task_init, rslt_task_update, rslt_task_exit, rslt_task_draw}, "rslt");
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    // Runs the init at once instead of leaving it for a later frame, so the work is filled in when
    // the caller gets the task.
    task_init_now(t);
    return t;
}

void rslt_task_init(void* work) {
    RsltWork* w = static_cast<RsltWork*>(work);
    const GameFlowState& g = game_flow();
    // This pair is needed for every kind of battle, so it has no flag and the exit frees it
    // unconditionally.
    load(w, 18, 64, nullptr);
    // load only ever raises a flag, so all four must be cleared before the optional banks are
    // asked for.
    w->bank_chip = w->bank_result = w->bank_event = w->bank_union = 0;
    if (rslt_has_chip_develop()) load(w, 22, 124, &w->bank_chip);
    if (coop()) load(w, 23, 135, &w->bank_union);
    else if (is_event_battle()) load(w, 16, 18, &w->bank_event);
    // The results' own pages (the ranking's change among them, which an event battle's results
    // show as well) are in bank 10: without it the event battle's ranking page drew nothing.
    if (!coop()) load(w, 10, 12, &w->bank_result);
    game_display.clear_color[0] = game_display.clear_color[1] = game_display.clear_color[2] = 0.0f;
    game_display.clear_color[3] = 1.0f;

    w->page = nullptr;
    rslt_frame_setup(w);
    rslt_myrank_setup(w);
    w->limit_frames = 0;
    w->lock_frames = 0;
    w->talk_time = 0;
    w->no_countdown = w->hold_timers = w->time_up = w->rematch = 0;
    // Only a follow-up kind of 2 turns on the deadline watch in rslt_task_update. The exit also
    // passes this flag on as the rematch offer.
    if (g.notice_kind == 2) w->rematch = 1;
    log_print(LOG_SEV_NOTICE, "rslt: the battle's follow-up kind %d%s\n", int(g.notice_kind),
              g.notice_kind >= 5 ? " (the room does not go on)" : "");
    PlayerStats st;
    pdata_get_stats(st);
    w->start_level = st.b[rsltstats::LEVEL_HIGHEST];
    w->mode = RSLT_MODE_NONE;
    const bool status_bit5 = false;  // the system status word's bit 5 has no owner yet
    w->no_countdown = status_bit5 && g.play_type == 4;
    // With no mode current and page 0 requested, the first update opens the page through its
    // normal switching step.
    w->next_mode = 0;
    // If page 0 is to be skipped but nothing follows it, rslt_next_mode hands back 0 and page 0
    // opens after all.
    if (first_page_skipped()) rslt_next_mode(0, &w->next_mode);

    // A stage number outside 0 to 236 uses row 0, so the table is not read with it.
    const int stage = g.stage_id >= 0 && g.stage_id <= 236 ? g.stage_id : 0;
    // The track is only chosen here; the first update starts it.
    w->bgm_track = rslt_choose_music(rslt_stage_flag_word(stage));
    movie_task_create();
    movie_play(coop() ? 8 : 6, true, true);
    movie_set_layer(6.0f);
}

void rslt_task_update(void* work) {
    RsltWork* w = static_cast<RsltWork*>(work);
    // Worked out afresh each frame, so it drops back to 0 if the deadline moves on or disappears.
    w->time_up = 0;
    if (w->rematch) {
        // A deadline of 0 or below is "none": it never ends the results by itself.
        const int64_t deadline = result_imports().next_battle_deadline();
        if (deadline > 0) {
            const uint32_t now = result_imports().sync_time();
            // The difference is taken in 32 unsigned bits and then read as signed, so it survives
            // a wrap of the clock: deadline 0x10 and now 0xFFFFFFF0 leave 32. This holds while the
            // two are less than half the range apart.
            const int32_t left_ms = int32_t(uint32_t(deadline) - now);
            if (left_ms <= 0) w->time_up = 1;
        }
    }
    // The hold lasts one frame, since it is cleared right after this block. A page that wants the
    // timers stopped must set it again in each update.
    if (!w->hold_timers) {
        const int n = frame_ticks();
        // A timer may step past zero, for instance from 1 to -1 with two ticks, so readers should
        // test for 0 or below.
        if (w->limit_frames > 0 && !(w->mode == 0 && w->no_countdown)) w->limit_frames -= n;
        if (w->lock_frames > 0) w->lock_frames -= n;
    }
    w->hold_timers = 0;
    if (w->bgm_track != -1) {
        snd_bgm_play(w->bgm_track);
        w->bgm_started = 1;
        // Marks the request as served; otherwise the track would be asked for again every frame.
        w->bgm_track = -1;
    }
    // A request for the page already open is ignored. The old page is released before the new one
    // is made, so two pages never hold the shared work together.
    if (w->next_mode != RSLT_MODE_NONE && w->next_mode != w->mode) {
        screen_object_release(w->page, w);
        if (w->next_mode < 0 || w->next_mode > 9) log_print(11, "rslt: no page for mode %d\n", w->next_mode);
        w->page = rslt_make_mode(w->next_mode);
        w->mode = w->next_mode;
        // Cleared before begin runs, so a request that a page makes in begin is not wiped out.
        w->next_mode = RSLT_MODE_NONE;
        if (w->page) {
            log_print(LOG_SEV_NOTICE, "rslt: page %d opens\n", w->mode);
            if (w->mode >= 0 && w->mode <= 9) plat_script_state_entered(rslt_script_waits()[size_t(w->mode)].c_str());
        }
        if (w->page) w->page->begin(w);
    }
    // The page goes first, so the frame and the rank display work with what it set in this same
    // frame.
    const bool done = w->page ? w->page->update(w) : false;
    rslt_frame_update(w);
    rslt_myrank_update(w);
    if (done) {
        // When a page follows, its number is left in next_mode and the switch happens in the next
        // update; the finished page is still drawn this frame.
        if (rslt_next_mode(w->mode, &w->next_mode)) {
            w->next_mode = RSLT_MODE_NONE;
            GameFlowState& g = game_flow();
            if (g.next_mode == RESULT) ++g.result;
            TaskInfo* t = find_task_by_uid(int32_t(kTag));
            // The task is not destroyed here, only marked for closing, and a protected task is
            // left unmarked.
            if (t && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
        }
    }
}

void rslt_task_exit(void* work) {
    RsltWork* w = static_cast<RsltWork*>(work);
    set_rematch_offered(w->rematch != 0);
    // The page, frame and rank display are released before the banks are freed below, while the
    // work and its graphics are still there.
    screen_object_release(w->page, w);
    rslt_frame_release(w);
    rslt_myrank_release(w);
    // Music is stopped only if an update started it, so closing before the first update leaves the
    // current sound alone.
    if (w->bgm_started) {
        snd_bgm_stop(0);
        w->bgm_started = 0;
    }
    if (w->bank_chip) free_banks(22, 124);
    if (w->bank_result) free_banks(10, 12);
    if (w->bank_event) free_banks(16, 18);
    if (w->bank_union) free_banks(23, 135);
    free_banks(18, 64);
    w->bank_chip = w->bank_result = w->bank_event = w->bank_union = 0;
    movie_stop();
    movie_task_end();
}

// The page is drawn first, the frame over it and the rank display last. Hiding the frame affects
// neither of the others.
void rslt_task_draw(void* work) {
    RsltWork* w = static_cast<RsltWork*>(work);
    if (w->page) w->page->draw(w);
    if (!w->frame.hide_frame) rslt_frame_draw(w);
    rslt_myrank_draw(w);
}
