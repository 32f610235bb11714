// The hint task: search, presentation choice, the prompt and window machines and their slots.
#include "attract/hint.h"

#include "attract/hint_search.h"
#include "attract/tutorial.h"
#include "hud/battle_hud.h"
#include "hud/cockpit.h"
#include "player/player.h"
#include "player/player_work.h"

#include <new>

#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "sound/cue_ids.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"
#include "base/geom_project.h"
#include "core/strtbl.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

#include <algorithm>

namespace {


// Runs the help windows as one task that searches for a hint, decides how to offer it and drives
// three animation slots. Each update picks at most one candidate, lets the prompt machine and then
// the window machine act on it, and last has update_slots play the matching segments. The update
// starts a slot by setting its state to 1, and the slot reports back by writing window_state 4 or
// prompt_state 5 once its closing animation has ended. Requests from game code are flags that the
// next enabled update reads and clears. Drawing places the marker and fades the slots.
struct Span {
    int first, last, marker, flags;
};
// The spans must cover 0 to 87 without a gap, as a row left out would stay all zero. Flag 0x1
// marks the beginners' hints that hint_init may drop; 0x4, 0x8 and 0x10 are read by
// prefers_button.
const Span kSpans[] = {
    {0, 11, 2, 0x1},   {12, 25, 0, 0x1},  {26, 43, 2, 0x2},  {44, 44, 0, 0x6},  {45, 46, 2, 0x6},
    {47, 49, 2, 0x2},  {50, 51, 0, 0x2},  {52, 53, 0, 0x6},  {54, 54, 2, 0x6},  {55, 64, 0, 0x6},
    {65, 66, 0, 0xa},  {67, 67, 2, 0xa},  {68, 68, 0, 0xa},  {69, 71, 0, 0x2},  {72, 76, 2, 0x2},
    {77, 77, 2, 0x12}, {78, 79, 0, 0x12}, {80, 83, 0, 0x2},  {84, 86, 2, 0x2},  {87, 87, 0, 0x1},
};

HintRow g_table[HINT_COUNT];
bool g_built = false;

// The text numbers follow from the hint number: hint 15 gets title 31 and main text 32, hint 87
// gets 175 and 176.
void build() {
    for (const Span& s : kSpans)
        for (int h = s.first; h <= s.last; ++h) g_table[h] = HintRow{2 * h + 1, 2 * h + 2, s.marker, s.flags};
    g_built = true;
}

// Hints chosen only when requested (category 9): a table, as the search asks every hint
// each frame.
struct RequestedOnly {
    bool of[HINT_COUNT];
    // These are the same hints that kRanges in hint_search.cpp leaves out. hint_category asks this
    // table first, so a hint listed here is not searched even if it also has a range there.
    constexpr RequestedOnly() : of() {
        for (int h = 11; h <= 25; ++h) of[h] = true;
        for (int h : {31, 40, 44, 45, 50, 51, 52, 53, 55, 57, 59, 62, 64, 66, 68, 69, 70, 71, 79, 80, 81, 82, 83, 86, 87})
            of[h] = true;
    }
};
constexpr RequestedOnly kRequestedOnly;

bool requested_only(int h) { return h >= 0 && h < HINT_COUNT && kRequestedOnly.of[h]; }

// A task that is found but not active, or has no work memory, counts as absent, so hint_work
// returns null and requests are refused.
TaskInfo* live() {
    TaskInfo* t = find_task_by_uid(HINT_TASK_ID);
    return t && (t->flags & TASK_ACTIVE) && t->work ? t : nullptr;
}

// The battle's end is the battle HUD's over flag.
bool battle_over() { return (battle_hud_work().flags & 0x100u) != 0; }

// The own player's hint flag (bit 21 of its record's flags): all hints, not only 15 and 86.
bool player_hint_flag() {
    // Without a local player or its record the answer is false, which leaves just hints 15 and 86
    // to search_hints.
    if (!has_local_player()) return false;
    const PlayerWork* w = get_player_work(get_local_player_index());
    return w && (w->flags & (1u << 21)) != 0;
}

// The first match ends the loop, so the lowest hint number wins when several fit in the same
// update.
void search_hints(HintWork* w) {
    const bool all = player_hint_flag();
    for (int h = 0; h < HINT_COUNT; ++h) {
        if (w->done[h]) continue;
        // Hints 15 and 86 are both of category 9, so without the player flag no target search runs
        // and a hint comes up by request alone.
        if (!all && h != 15 && h != 86) continue;
        const int cat = hint_category(h);
        if (cat == 31) continue;  // hints 74..76 are never chosen
        int32_t target = -1;
        const bool found = cat == 9 ? w->requested[h] != 0
                                    : hint_search_target(h, &target);
        if (found) {
            w->candidate = h;
            w->candidate_target = target;
            return;
        }
    }
}

// The open pass lets up to 88 hints share one reading of the battle. It is closed at once, so the
// marker lookup made while drawing reads the battle afresh.
void search(HintWork* w) {
    hint_search_pass(true);
    search_hints(w);
    hint_search_pass(false);
}

// True sends the candidate to the touch prompt, false straight to the window. Flag 0x4 can just
// turn a true into false, while 0x8 and 0x10 replace the value. With counters of 0, hint 44 (flags
// 0x6) opens directly, and hint 26 (flags 0x2) gets the prompt unless the player is a beginner.
bool prefers_button(const HintWork* w) {
    if (w->candidate < 0) return false;
    bool prefer = !w->beginner;
    const int flags = hint_row(w->candidate).flags;
    // The player records do not keep the card's three play counters yet: every counter reads
    // 0, so the hints of flag 0x8 and 0x10 open their window directly.
    auto counter = [](int) { return 0; };
    if (flags & 0x4) prefer = prefer && counter(0) >= 5;
    if (flags & 0x8) prefer = counter(1) > 0;
    if (flags & 0x10) prefer = counter(2) > 0;
    return prefer;
}

float window_layer(const HintWork* w) { return w->shown == 15 ? 20.0f : 12.0f; }

void region_enable(TouchRegion* r, bool on) {
    if (!r) return;
    if (on) r->attr &= ~TOUCH_ATTR_NO_HITS;
    else r->attr |= TOUCH_ATTR_NO_HITS;
}

// An empty or failed slot counts as finished; otherwise the window would stay in state 3, waiting
// for an animation that cannot end.
bool slot_done(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

// Must run after both machines in hint_update: a slot just set to 1 is then set up in the same
// update, and a window just set to 3 starts its end segment at once.
void update_slots(HintWork* w) {
    // Window slot.
    switch (w->slot_state[0]) {
    case 1:
        aet_obj_setup_segment_loop(0x2003d, 0, &w->slots[0], "win_information", nullptr, "loop_st", "loop_st",
                                   "loop_end", window_layer(w));
        aet_node_set_callback("help_title_DM", &w->slots[0], hint_text_draw, uintptr_t(w->shown));
        // The added 0x10000 selects the main text in hint_text_draw: hint 15 passes 15 for its
        // title and 65551 for its main text.
        aet_node_set_callback("help_main_DM", &w->slots[0], hint_text_draw, uintptr_t(w->shown + 0x10000));
        snd_se_request(65589, 1.0f, 2, 0.0f, 0.0f);
        w->slot_state[0] = 2;
        break;
    case 2:
        if (w->window_state == 3) {
            aet_obj_set_segment(&w->slots[0], "loop_end", nullptr);
            w->slot_state[0] = 3;
        }
        break;
    case 3:
        if (slot_done(&w->slots[0])) {
            // The window leaves state 3 only here, so its hint is marked done after the closing
            // animation and not when the countdown ends.
            w->window_state = 4;
            w->slot_state[0] = 0;
        }
        break;
    default: break;
    }
    // Marker slot.
    if (w->slot_state[1] == 1) {
        // Stopping first clears an earlier hint's marker, since a hint of marker kind 0 sets up
        // nothing in its place.
        aet_obj_stop(&w->slots[1]);
        const int kind = w->shown >= 0 ? hint_row(w->shown).marker : 0;
        if (kind == 1) aet_obj_setup_id(&w->slots[1], 0x20036, window_layer(w));
        else if (kind == 2) aet_obj_setup_comp(0x20035, AET_OBJ_ANCHOR_CENTRE, &w->slots[1], "base", 6.0f);
        w->slot_state[1] = 2;
    } else if (w->slot_state[1] == 2 && w->window_state == 3) {
        // The window slot tests its end one update after it starts closing, so window_state is
        // still 3 here and the marker goes as the window begins to close.
        aet_obj_stop(&w->slots[1]);
        w->slot_state[1] = 0;
    }
    // Prompt slot.
    switch (w->slot_state[2]) {
    case 1:
        aet_obj_setup_segment_loop(0x20048, 0, &w->slots[2], "btn_hinfo", "loop_st", "loop_end", "loop_st",
                                   "loop_end", window_layer(w));
        w->slot_state[2] = 2;
        break;
    case 2:
        // A press (3) and a timeout (4) both end in the "point" segment; the press first waits
        // until the slot reports its current segment done.
        if (w->prompt_state == 3) w->slot_state[2] = 3;
        else if (w->prompt_state == 4) w->slot_state[2] = 4;
        break;
    case 3:
        if (slot_done(&w->slots[2])) w->slot_state[2] = 4;
        break;
    case 4:
        aet_obj_set_segment(&w->slots[2], "point", nullptr);
        w->slot_state[2] = 5;
        break;
    case 5:
        if (slot_done(&w->slots[2])) {
            aet_obj_stop(&w->slots[2]);
            w->slot_state[2] = 0;
            w->prompt_state = 5;
        }
        break;
    default: break;
    }
    for (AetObj* s : w->slots)
        if (s) aet_obj_update(s);
}

void hint_init(void* p) {
    // The work is built in place in the task's memory, which is why hint_exit calls the destructor
    // by hand and frees nothing itself.
    auto* w = new (p) HintWork();
    w->suppressed = !hint_allowed();
    w->beginner = (game_flow().flags & cflag::TUTORIAL_OFFER) != 0;
    for (AetObj*& s : w->slots) aet_obj_ensure(&s);
    // The window's rectangle and the prompt's region of its layout, both disabled until shown.
    touch_region_create_rect(&w->touch[0], 317.0f, 371.0f, 390.0f, 100.0f, 0.0f);
    touch_region_create(&w->touch[1], 0x20048, "t_hinfo");
    for (TouchRegion* r : w->touch) region_enable(r, false);
    // Marking them done keeps them out of the search and makes hint_request refuse them: hints 0
    // to 25 and 87.
    if (!w->beginner)
        for (int h = 0; h < HINT_COUNT; ++h)
            if (hint_row(h).flags & 0x1) w->done[h] = 1;  // beginners' hints are not offered
}

void hint_update(void* p) {
    auto* w = static_cast<HintWork*>(p);
    w->suppressed = !hint_allowed();
    // A disabled task keeps its requests and states as they are, because the clearing at the end
    // is not reached.
    if (!w->enabled) return;
    const int step = frame_step_scale > 0 ? int(frame_step_scale) : 1;
    // Prompt and window share this countdown, and whichever opens restarts it. With a nominal rate
    // of 60 it starts at 300, and at a step of 2 it runs out after 150 updates.
    if (w->countdown > 0) w->countdown -= step;
    w->frames += step;
    search(w);
    bool prefer = prefers_button(w);
    const bool over = battle_over();
    const int seconds5 = int(nominal_fps) * 5;

    // Prompt.
    if (w->prompt_state == 0 && w->candidate >= 0 && w->window_state == 0 && !over && prefer && !w->suppressed) {
        // The candidate is reset at the end of each update, so the prompt must remember its own
        // hint.
        w->pending = w->candidate;
        w->prompt_state = 1;
    }
    if (w->prompt_state == 1) {
        w->prompt_state = 2;
        w->prompt_region = 1;
        region_enable(w->touch[1], true);
        w->countdown = seconds5;
        w->slot_state[2] = 1;
    } else if (w->prompt_state == 2) {
        // Zeroing the countdown takes the timeout path just below. That test comes before the
        // touch test, so a press in the same update is ignored.
        if (w->suppressed || over) w->countdown = 0;
        if (w->countdown < 1) {
            w->prompt_state = 4;
        } else if (w->touch[1] && (w->touch[1]->state & TOUCH_PRESSED)) {
            // This update's search may have found another hint or none, so the prompt's own is put
            // back. Clearing prefer lets the window block below open it in the same update.
            w->candidate = w->pending;
            prefer = false;
            snd_se_request(kCueWindowOpen, 1.0f, 2, 0.0f, 0.0f);
            w->prompt_state = 3;
        }
    } else if (w->prompt_state == 5) {
        w->prompt_state = 0;
        w->prompt_region = 0;
        region_enable(w->touch[1], false);
        w->pending = -1;
    }

    // Window.
    if (w->window_state == 0 && w->candidate >= 0 && !over && !prefer && !w->suppressed) {
        w->shown = w->candidate;
        w->shown_target = w->candidate_target;
        w->window_state = 1;
    }
    if (w->window_state == 1) {
        w->window_state = 2;
        w->countdown = seconds5;
        w->frames = 0;
        w->window_region = 1;
        region_enable(w->touch[0], true);
        w->slot_state[0] = 1;
        w->slot_state[1] = 1;
        ++w->opened;
    } else if (w->window_state == 2) {
        if (w->suppressed || over) w->countdown = 0;
        if (w->countdown < 1) w->window_state = 3;
    } else if (w->window_state == 4) {
        w->window_state = 0;
        if (w->shown >= 0 && w->shown < HINT_COUNT) w->done[w->shown] = 1;
        w->window_region = 0;
        region_enable(w->touch[0], false);
        w->shown = -1;
    }
    update_slots(w);
    // Candidate and requests last for one update. A request that loses to a lower hint number, or
    // arrives while a window is up, is dropped and has to be made again.
    w->candidate = -1;
    for (uint8_t& r : w->requested) r = 0;
}

void hint_exit(void* p) {
    auto* w = static_cast<HintWork*>(p);
    for (AetObj*& s : w->slots) aet_obj_release(&s);
    for (TouchRegion*& r : w->touch) touch_region_destroy(&r);
    w->~HintWork();
}

void hint_draw(void* p) {
    auto* w = static_cast<HintWork*>(p);
    if (!w->enabled) return;
    float at[2];
    // The place is worked out anew for each draw, so the marker follows a moving target. If there
    // is no place, just the marker is skipped and the window still draws.
    const bool marker = w->shown >= 0 && hint_marker_place(w->shown, w->shown_target, at);
    if (marker) aet_obj_set_pos(&w->slots[1], at[0], at[1], 0);
    const float opacity = w->shown == 15 ? 1.0f : std::clamp(cockpit_hud_opacity(), 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        if (!w->slots[i] || (i == 1 && !marker)) continue;
        aet_obj_set_alpha(&w->slots[i], opacity);
        aet_obj_draw(w->slots[i]);
    }
}

// The marker height above the target's position, by hint.
float marker_height(int h) {
    if (h == 4) return 1.0f;
    if (h == 9 || h == 10) return 0.0f;
    if (h == 27 || h == 28 || h == 35 || h == 36) return 2.0f;
    return 5.5f;
}

}  // namespace

bool hint_marker_place(int h, int32_t target, float out[2]) {
    if (h < 0 || h >= HINT_COUNT) return false;
    if (h == 11 || h == 86) {  // a fixed point of the screen
        out[0] = 705, out[1] = 525;
        return true;
    }
    if (h == 31 || h == 40) return false;  // no position
    float p[3] = {0, 0, 0};
    // Hint 15 and the hints without a target kind sit at the origin; the others need theirs.
    const bool origin_only = h == 15;
    // Hint 15 keeps p at zero, so its marker is projected from (0, 5.5, 0).
    if (!origin_only) {
        if (!hint_search_position(h, target, p)) return false;
    }
    const Vec3 world{p[0], p[1] + marker_height(h), p[2]};
    Vec3 px;
    if (calc_screen_position_norm(world, px) <= 0) return false;  // behind the camera
    out[0] = px.x, out[1] = px.y;
    return true;
}

bool hint_text_draw(SprDraw* s, uintptr_t value) {
    if (!s) return false;
    if (value < 0x10000) {
        // The signed 16-bit reading turns 0xFFFF into -1, which the range test then rejects
        // without drawing.
        const int h = int(int16_t(uint16_t(value)));
        if (h < 0 || h >= HINT_COUNT) return true;
        // The table number sits in the top byte and the entry below it: the title of hint 15 is
        // 0x0800001F.
        const char* t = strtbl_get(8u << 24 | uint32_t(hint_row(h).title));
        if (t && t[0]) spr_draw_text(10, t, s, 20.0f, 0xFF000000u, 1, 0);
        return true;
    }
    if (value < 0x20000) {
        const int h = int(value - 0x10000);
        if (h < 0 || h >= HINT_COUNT) return true;
        const char* t = strtbl_get(8u << 24 | uint32_t(hint_row(h).main));
        if (t && t[0]) spr_draw_text(-1, t, s, 14.0f, 0xFFFFC600u, 5, 0);
        return true;
    }
    return false;
}

const HintRow& hint_row(int hint) {
    // The table is built on first use, and a bad hint number falls back to row 0, so callers that
    // care must check the range themselves.
    if (!g_built) build();
    return g_table[hint >= 0 && hint < HINT_COUNT ? hint : 0];
}

int hint_category(int h) {
    if (h < 0 || h >= HINT_COUNT) return 31;
    if (h >= 74 && h <= 76) return 31;
    if (requested_only(h)) return 9;
    return hint_search_category(h);
}

// 22500 is 150 squared: a point exactly 150 pixels from the sight fails, while an eye distance of
// exactly 50 passes. Hint 63 reaches 200, and hints 9 and 10 have no distance limit.
bool hint_visible(int hint, float eye_distance, bool in_front, float sight_distance_px, bool line_clear) {
    const bool core = hint == 9 || hint == 10;
    const float limit = hint == 63 ? 200.0f : 50.0f;
    if (!core && eye_distance > limit) return false;
    if (!in_front) return false;
    if (sight_distance_px * sight_distance_px >= 22500.0f) return false;
    return line_clear;
}


TaskInfo* hint_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(HintWork)), HINT_TASK_ID, HINT_TASK_ID, 6,
                                 {hint_init, hint_update, hint_exit, hint_draw});
    if (!t) return nullptr;
    task_init_now(t);
    return t;
}

HintWork* hint_work() {
    TaskInfo* t = live();
    return t ? static_cast<HintWork*>(t->work) : nullptr;
}

bool hint_request_eruption_view() {
    HintWork* w = hint_work();
    if (!w || w->eruption_view_guard) return false;
    w->eruption_view_request = 1;
    return true;
}

namespace {
// The weapon hints and the arms kind each one waits for.
const int kWeaponHint[][2] = {{16, 88}, {17, 66}, {18, 72}, {19, 89}, {20, 101}, {21, 93},
                              {22, 81}, {23, 97}, {24, 95}, {25, 18},  {87, 84}};
}  // namespace

// True means that the request was recorded, not that a window will open. A weapon hint needs its
// own arms kind: hint 17 is accepted with trigger 66 and refused with HINT_TRIGGER_NONE.
bool hint_request(int32_t trigger, int hint) {
    HintWork* w = hint_work();
    if (!w || hint < 0 || hint >= HINT_COUNT || w->done[hint]) return false;
    for (const auto& row : kWeaponHint)
        if (row[0] == hint && row[1] != trigger) return false;
    w->requested[hint] = 1;
    return true;
}

bool hint_busy() {
    const HintWork* w = hint_work();
    return w && (w->window_state != 0 || w->prompt_state != 0);
}

bool hint_weapon_used(int32_t arms_kind) {
    // The second column is matched here, not the hint number: arms kind 18 asks for hint 25, while
    // hint 18 waits for arms kind 72.
    for (const auto& row : kWeaponHint)
        if (row[1] == arms_kind) return hint_request(arms_kind, row[0]);
    return false;
}

// No hints in the tutorial's battle (its battle state value is set while it runs) nor while
// the battle HUD's no-hints flag 0x100000 is set.
bool hint_allowed() {
    const TutorialWork* t = tutorial_work();
    return !(t && t->battle_state != 0) && !(battle_hud_work().flags & 0x100000u);
}
