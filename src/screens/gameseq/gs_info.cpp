// The gift of materials, the covering wipe of the game's start and the conduct warning.
#include "screens/gameseq/gs_info.h"
#include "screens/screen_task.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "hud/popup.h"
#include "score/material_lottery.h"
#include "score/score_box.h"
#include "screens/screens_env.h"
#include "hud/wipe.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/touch.h"

// Runs three independent tasks, opened by tag, whose update functions take one step of a small
// state machine per call and close their own task at the end. The gift task draws its materials at
// init, shows them, credits them to the player's statistics on confirmation and leaves under a
// wipe. It reads g_gift only at init, so gsoi_set_gift has to come before that. The gift and wipe
// tasks add one to the game flow's result only while next_mode is the mode they check for. The
// warning task halves the music volume for as long as it holds its popup.
const char* const GSHA_TEXT =
    "※※※WARNING※※※\n過剰な自爆または味方機への誤射などの迷惑行為が確認されました。\n"
    "迷惑行為を継続した場合、即時にペナルティが与えられます。";

namespace {

constexpr uint32_t kTagGsoi = make_tag("GSOI");
constexpr uint32_t kTagGswt = make_tag("GSWT");
constexpr uint32_t kTagGsha = make_tag("GSHA");
constexpr float kPriority = 7.0f;
constexpr int32_t kVoiceGift = 0x44015697;
// Indexed by rarity minus one; the cue numbers follow no order, so a new rarity needs its own
// entry and a wider clamp in gsoi_rarity_cue.
constexpr int32_t kRarityCues[7] = {0x10057, 0x10055, 0x1005C, 0x10059, 0x1005A, 0x1028D, 0x10692};

struct Gift {
    int count = 0;
    int table = 1;
};
Gift g_gift;

// A material's rarity: its tier in the scoring's material table (1 for an unknown one).
int rarity_of(int material) {
    const MaterialDesc* d = material_descriptor(material);
    return d && d->tier > 0 ? int(d->tier) : 1;
}

TaskInfo* open_tagged(uint32_t tag, int size, int prio, TaskFunc init, TaskFunc update, TaskFunc exit,
                      TaskFunc draw) {
    return screen_task_open(tag, size, prio, init, update, exit, draw, "screens");
}
void close_self(uint32_t tag) { screen_task_close(tag, true); }
// Meant to be called on every update until it answers true. It first waits for a wipe already
// running, then starts its own once, with the caller's flag remembering that across calls.
bool wipe_leave(uint8_t& started, int kind) {
    if (!started) {
        if (wipe_is_active()) return false;
        wipe_start(kind);
        started = 1;
    }
    // A wipe that is no longer active counts as covered, otherwise the caller would wait for ever
    // on one that ended or did not start.
    if (!wipe_is_active()) return true;
    return wipe_is_covered();
}
void region_enable(TouchRegion* r, bool on) {
    if (!r) return;
    if (on) r->attr &= ~TOUCH_ATTR_NO_HITS;
    else r->attr |= TOUCH_ATTR_NO_HITS;
}
// A missing, failed or sceneless object counts as finished, so absent art cannot stall the states
// that wait on an animation.
bool done(AetSlot& s) { return !s.obj || s.obj->failed || !s.obj->scene || aet_obj_is_finished(&s.obj); }
// Only slots flagged for drawing advance; a hidden one stands still.
void step(AetSlot& s) {
    if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);
}

}  // namespace

void gsoi_set_gift(int count, int table) { g_gift = {count, table}; }
void gsoi_gift_reset() { g_gift = {}; }

// The rarest material decides the cue. Ids outside 1..34 are passed over, among them the -1 of
// empty items; with none left the rarity stays 1. A best rarity of 3 gives index 2, cue 0x1005C.
int32_t gsoi_rarity_cue(const int32_t* materials, int n) {
    int r = 1;
    for (int i = 0; i < n; ++i)
        if (materials[i] >= 1 && materials[i] <= 34) r = std::max(r, rarity_of(materials[i]));
    return kRarityCues[std::clamp(r - 1, 0, 6)];
}

// Each list entry adds one unit, so a material listed twice gains two. Counters are indexed by the
// material id itself.
void gsoi_add_materials(uint16_t (&counters)[GSOI_MATERIALS], const int32_t* materials, int n, int special_cap) {
    for (int i = 0; i < n; ++i) {
        const int m = materials[i];
        if (m < 1 || m > 34) continue;
        const int cap = m >= 29 ? std::clamp(special_cap, 0, 0xFFFF) : MATERIAL_CAP;
        // A counter already above its cap is kept as it is, not lowered, and the 0xFFFF test keeps
        // the 16-bit value from wrapping to 0.
        if (counters[m] == 0xFFFF || counters[m] >= cap) continue;
        counters[m] = uint16_t(counters[m] + 1);
    }
}

// Offsets from the row's centre. With spacing 50, three items stand at -50, 0 and 50; four stand
// at -74.5, -24.5, 25.5 and 75.5, the even count taking the extra half pixel after truncation.
float gsoi_item_x(float spacing, int i, int n) {
    float x = std::trunc(spacing * (float(i) - float(n - 1) / 2.0f));
    if (n % 2 == 0) x += 0.5f;
    return x;
}

TaskInfo* gsoi_open() {
    return open_tagged(kTagGsoi, int(sizeof(GsoiWork)), 6, gsoi_init, gsoi_update, gsoi_exit, gsoi_draw);
}
GsoiWork* gsoi_work() { return screen_work<GsoiWork>(kTagGsoi); }

void gsoi_init(void* p) {
    GsoiWork* w = static_cast<GsoiWork*>(p);
    *w = GsoiWork{};
    aet_load_bank(18);
    spr_load_bank(64);
    // Counted in updates from the first one, so time spent waiting for the wipe and the window's
    // opening is included.
    w->timer = 300;
    w->count = std::clamp(g_gift.count, 0, GSOI_ITEMS);
    aet_obj_create_array(w->slots, 7);
    const char* frame[4] = {"waku", "hedda_base", "title_base", "title_text"};
    for (int i = 0; i < 4; ++i) {
        // Slots 1 to 4 hold the frame, 5 the window and 6 the talk.
        AetSlot& s = w->slots[1 + i];
        if (i < 3)
            aet_obj_setup_segment_loop(GSOI_FRAME_LAYOUT, 0, &s.obj, frame[i], "loop_st", "loop_end", "loop_st",
                                       "loop_end", kPriority);
        else
            aet_obj_setup_comp(GSOI_FRAME_LAYOUT, 0, &s.obj, frame[i], kPriority);
        s.flags |= AET_SLOT_DRAW;
    }
    touch_region_create(&w->ok_region, GSOI_LAYOUT, "t_ok");
    region_enable(w->ok_region, false);
    // Drawn once here, so what is shown is exactly what is credited later; -1 marks an empty item.
    for (int i = 0; i < GSOI_ITEMS; ++i) w->items[i].material = i < w->count ? material_pick_by_stage(g_gift.table) : -1;
    w->spacing = 0.0f;
    // This region lives only long enough to read its first shape's width as the item spacing.
    // Without it the spacing stays 0 and the items share one place.
    TouchRegion* item = nullptr;
    if (touch_region_create(&item, GSOI_LAYOUT, "t_item") > 0 && !item->shapes.empty())
        w->spacing = item->shapes.front().params[2];  // x, y, width, height, angle
    if (item) touch_region_destroy(&item);
    scr_movie_start();
}

void gsoi_update(void* p) {
    GsoiWork* w = static_cast<GsoiWork*>(p);
    // Set for just the one update in which the timer reaches 0.
    w->timed_out = 0;
    if (w->timer > 0 && --w->timer == 0) w->timed_out = 1;
    const bool big = w->count >= 6;
    switch (w->state) {
    case 0: {
        // Input, window and cue wait until the wipe has gone.
        if (wipe_is_active()) break;
        region_enable(w->ok_region, true);
        aet_obj_setup_segment(GSOI_LAYOUT, 0, &w->slots[5].obj, big ? "win_l" : "win_s", "loop_st", nullptr, kPriority);
        w->slots[5].flags |= AET_SLOT_DRAW;
        aet_obj_setup_segment_loop(GSOI_LAYOUT, 0, &w->ok.obj, "btn_ok", "loop_st", "loop_end", "loop_st", "loop_end",
                                   kPriority);
        w->ok.flags |= AET_SLOT_DRAW;
        int32_t mats[GSOI_ITEMS];
        for (int i = 0; i < GSOI_ITEMS; ++i) {
            mats[i] = w->items[i].material;
            GsoiItem& it = w->items[i];
            if (it.material < 0) continue;
            aet_obj_setup_segment_loop(GSOI_LAYOUT, 0, &it.obj.obj, "item", "loop_st", "loop_end", "loop_st",
                                       "loop_end", kPriority);
            aet_obj_set_pos(&it.obj.obj, gsoi_item_x(w->spacing, i, w->count), 0.0f, 0.0f);
            it.obj.flags |= AET_SLOT_DRAW;
        }
        scr_se(gsoi_rarity_cue(mats, GSOI_ITEMS));
        w->state = 1;
        break;
    }
    case 1:
        if (!done(w->slots[5])) break;
        aet_obj_setup_segment_loop(GSOI_LAYOUT, 0, &w->slots[5].obj, big ? "win_l" : "win_s", "loop_st", "loop_end",
                                   "loop_st", "loop_end", kPriority);
        aet_obj_setup_comp(GSOI_LAYOUT, 0, &w->slots[6].obj, big ? "talk_l" : "talk_s", kPriority);
        w->slots[6].flags |= AET_SLOT_DRAW;
        snd_play_voice_exclusive(kVoiceGift);
        w->state = 2;
        break;
    case 2:
        // The timer test catches a timeout that fell in an earlier state, when timed_out has
        // already been cleared; the gift is then credited on this state's first update.
        if (!scr_region_pressed(w->ok_region) && !w->timed_out && w->timer > 0) break;
        {
            // The whole statistics block is read, changed in its material counters only and
            // written back. They are 16-bit little-endian, so material 3 lies 6 bytes in. Leaving
            // state 2 in the same update keeps the gift from being credited twice.
            PlayerStats st;
            pdata_get_stats(st);
            uint16_t counters[GSOI_MATERIALS];
            for (int m = 0; m < GSOI_MATERIALS; ++m)
                counters[m] = bytes::get_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m));
            int32_t mats[GSOI_ITEMS];
            for (int i = 0; i < GSOI_ITEMS; ++i) mats[i] = w->items[i].material;
            // The special cap of 0xFFFF lets materials 29 to 34 fill the whole counter, while the
            // others stop at MATERIAL_CAP.
            gsoi_add_materials(counters, mats, GSOI_ITEMS, 0xFFFF);
            for (int m = 0; m < GSOI_MATERIALS; ++m)
                bytes::put_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m), counters[m]);
            pdata_set_stats(st);
        }
        aet_obj_set_segment(&w->ok.obj, "loop_end", "point");
        scr_se(0x100CE);
        w->state = 3;
        break;
    case 3:
        if (!done(w->ok)) break;
        aet_obj_set_segment(&w->ok.obj, "point", nullptr);
        aet_obj_set_segment(&w->slots[5].obj, "loop_end", nullptr);
        aet_obj_pause(&w->slots[6].obj);
        w->slots[6].flags &= ~AET_SLOT_DRAW;
        // Empty items had no object set up, hence the test.
        for (GsoiItem& it : w->items)
            if (it.obj.obj) aet_obj_set_segment(&it.obj.obj, "loop_end", nullptr);
        w->state = 4;
        break;
    case 4:
        if (!done(w->slots[5])) break;
        region_enable(w->ok_region, false);
        scr_se(0x100DD);
        w->state = 5;
        break;
    case 5:
        if (wipe_leave(w->wipe_started, 1)) {
            GameFlowState& g = game_flow();
            // If another mode has been requested meanwhile, the result is left alone, but the task
            // still closes.
            if (g.next_mode == INFORMATION) g.result += 1;
            close_self(kTagGsoi);
            // State 6 does nothing, so a further update before the task ends cannot raise the
            // result again.
            w->state = 6;
        }
        break;
    default:
        break;
    }
    // Animations step after the state switch, so a segment set above already moves in this update.
    for (AetSlot& s : w->slots) step(s);
    step(w->ok);
    // Only from state 4 on: the finish seen in state 3 is followed by one more segment of the
    // button.
    if (w->state >= 4 && done(w->ok)) w->ok.flags &= ~AET_SLOT_DRAW;
    for (GsoiItem& it : w->items) step(it.obj);
}

void gsoi_exit(void* p) {
    GsoiWork* w = static_cast<GsoiWork*>(p);
    // The objects and the region go before the banks their layouts come from.
    aet_obj_free_array(w->slots, 7);
    aet_obj_free_array(&w->ok, 1);
    for (GsoiItem& it : w->items) aet_obj_free_array(&it.obj, 1);
    if (w->ok_region) touch_region_destroy(&w->ok_region);
    aet_free_bank(18);
    spr_free_bank(64);
    adx_stop_voices();
    scr_movie_stop();
}

void gsoi_draw(void* p) {
    GsoiWork* w = static_cast<GsoiWork*>(p);
    aet_obj_draw_array(w->slots, 7);
    for (GsoiItem& it : w->items) aet_obj_draw_array(&it.obj, 1);
    aet_obj_draw_array(&w->ok, 1);
}

// ---- GSWT ----

namespace {
// The task is opened without an init function, so wipe_leave relies on this flag being 0 in the
// work memory it is given.
struct GswtWork {
    uint8_t started;
};
}  // namespace

TaskInfo* gswt_open() { return open_tagged(kTagGswt, int(sizeof(GswtWork)), 5, nullptr, gswt_update, nullptr, nullptr); }

void gswt_update(void* p) {
    GswtWork* w = static_cast<GswtWork*>(p);
    if (!wipe_leave(w->started, 0)) return;
    GameFlowState& g = game_flow();
    if (g.next_mode == GAME_START) g.result += 1;
    close_self(kTagGswt);
}

// ---- GSHA ----

TaskInfo* gsha_open() { return open_tagged(kTagGsha, int(sizeof(GshaWork)), 6, gsha_init, gsha_update, gsha_exit, nullptr); }

void gsha_init(void* p) {
    GshaWork* w = static_cast<GshaWork*>(p);
    *w = GshaWork{};
    // Paired with gsha_exit, which sets full volume rather than the level found here.
    snd_bgm_set_volume(0.5f);
}

void gsha_update(void* p) {
    GshaWork* w = static_cast<GshaWork*>(p);
    switch (w->state) {
    case 0:
        // If no popup opens, notice stays null and the next states fall through one per update, so
        // the task still ends.
        if (popup_open(&w->notice, 8, 0x1101, 10.0f) && w->notice) popup_set_text(&w->notice, GSHA_TEXT);
        w->state = 1;
        break;
    case 1:
        // A timeout alone does not advance the state; it moves the cursor, and the wait goes on
        // until the result reads 0.
        if (!w->notice || popup_get_result(&w->notice) == 0) w->state = 2;
        else if (popup_is_timed_out(&w->notice)) popup_set_cursor(&w->notice, 4);
        break;
    case 2:
        if (!w->notice || popup_is_closed(&w->notice)) {
            if (w->notice) popup_close(&w->notice);
            // Cleared so that gsha_exit does not close the popup a second time.
            w->notice = nullptr;
            w->state = 3;
        }
        break;
    default:
        close_self(kTagGsha);
        break;
    }
}

void gsha_exit(void* p) {
    GshaWork* w = static_cast<GshaWork*>(p);
    // Reached with a popup still open when the task is ended before state 2 has finished.
    if (w->notice) popup_close(&w->notice);
    w->notice = nullptr;
    snd_bgm_set_volume(1.0f);
}
