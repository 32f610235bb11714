// The sub-monitor customise frame (see cstm_sub.h).
#include "customize/cstm_sub.h"

#include <algorithm>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_sub_mode.h"
#include "customize/custom_data.h"
#include "hud/overlay_env.h"
#include "model/scnobj.h"
#include "sound/movie_task.h"
#include "ui2d/touch.h"

namespace {

constexpr float kStandInPriority = 5.0f;
constexpr float kBackgroundDepth = 7.0f, kFrameDepth = 19.0f;
constexpr uint32_t kFrameLayout = 0x90003, kCameraLayout = 0x90006, kBusyLayout = 0x120001;
constexpr int kFrameRate = 60;
constexpr uint32_t kSlotUpdate = 0x2;  // a slot's update bit (set-up writes draw and update)

#define LOOP_MARKERS {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}
// The table's order is the slot order: aet_obj_setup_table fills s->background from it, and
// CSUB_BACKGROUND_SLOTS sizes both, so a new row needs a larger count.
const AetSetupRow kBackgroundRows[CSUB_BACKGROUND_SLOTS] = {
    {0, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kFrameLayout, "waku", LOOP_MARKERS, AET_ROW_LOOP},
};
// Rows line up with the CSUB_ indexes used on s->frame, so moving a row here redirects every
// element function that uses that index. The create-only rows name no composition; the operator,
// balloon and countdown code sets up such slots later, once the mode or the time is known.
const AetSetupRow kFrameRows[CSUB_FRAME_SLOTS] = {
    {kFrameLayout, "hedda_base", LOOP_MARKERS, AET_ROW_LOOP},
    {kFrameLayout, "time_base", {"loop_st", "loop_end", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP},
    {kFrameLayout, "title_base", LOOP_MARKERS, AET_ROW_LOOP},
    {0, nullptr, {}, AET_ROW_CREATE_ONLY}, {0, nullptr, {}, AET_ROW_CREATE_ONLY},
    {0, nullptr, {}, AET_ROW_CREATE_ONLY}, {0, nullptr, {}, AET_ROW_CREATE_ONLY},
    {0, nullptr, {}, AET_ROW_CREATE_ONLY}, {0, nullptr, {}, AET_ROW_CREATE_ONLY},
    {kFrameLayout, "title_text", LOOP_MARKERS, 0},
    {kFrameLayout, "robo_loading", {}, 0},
    {kCameraLayout, "btn_camera_cust_kitai", {"point02_st", nullptr, nullptr, nullptr, nullptr, nullptr},
     AET_ROW_SELECTED_ONLY | AET_ROW_PRIO_UP},
    {kBusyLayout, "loading2", {}, AET_ROW_PAUSE | AET_ROW_PRIO_UP},
};
#undef LOOP_MARKERS

// What changes with the mode: the operator's layout and three compositions, the touch region on
// that same layout, the title sprite and the balloon. The balloon name is looked up in
// kFrameLayout, not in the row's own layout.
struct ModeRow {
    uint32_t layout, title;
    const char *loop, *talk, *touch, *balloon, *region;
};
// Indexed by mode_id after clamping to 0..7, so the row order is the mode numbering and a new mode
// needs both a row and a wider clamp.
const ModeRow kModeRows[8] = {
    {0x120001, 0xB015D, "ope01_loop", "ope01_talk", "ope01_touch", "hukidasi_ope", "t_op"},
    {0x90003, 0xB015E, "mecha_w_loop", "mecha_w_talk", "mecha_w_touch", "hukidasi_mecha_w", "t_op"},
    {0x90003, 0xB015F, "mecha_loop", "mecha_talk", "mecha_touch", "hukidasi_mecha", "t_op2"},
    {0x90003, 0xB015C, "mecha_w_loop", "mecha_w_talk", "mecha_w_touch", "hukidasi_mecha_w", "t_op"},
    {0x120001, 0xB015B, "ope01_loop", "ope01_talk", "ope01_touch", "hukidasi_ope", "t_op"},
    {0x90003, 0xB0160, "ope02_loop", "ope02_talk", "ope02_touch", "hukidasi_ope02", "t_op2"},
    {0x120001, 0xB015D, "ope01_loop", "ope01_talk", "ope01_touch", "hukidasi_ope", "t_op"},
    {0x90003, 0xB015D, "mecha_loop", "mecha_talk", "mecha_touch", "hukidasi_mecha", "t_op"},
};

// Each element's state machine keeps its step in the slot's float r0. Steps are small whole
// numbers, which a float holds exactly, so comparing them with == after the cast is reliable.
int step_of(const AetSlot& s) { return int(s.r0); }
void set_step(AetSlot& s, int v) { s.r0 = float(v); }
void set_loop(AetSlot& s, bool on) {
    if (!s.obj) return;
    if (on)
        s.obj->flags |= AET_OBJ_LOOP;
    else
        s.obj->flags &= ~AET_OBJ_LOOP;
}
// Start to "loop_st", then "loop_st".."loop_end" looped.
void show_looped(AetSlot& s, uint32_t layout, const char* comp, float depth) {
    aet_obj_setup_segment_loop(layout, 0, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", depth);
    set_loop(s, true);
}
// From "loop_end" to the end, no more looping.
void play_tail(AetSlot& s) {
    aet_obj_set_segment(&s.obj, "loop_end", nullptr);
    set_loop(s, false);
}
// A missing object counts as finished, so a step waiting for an animation's end still moves on
// when the object could not be set up.
bool gone_or_finished(AetSlot& s) { return !s.obj || aet_obj_is_finished(&s.obj); }

// Swaps the still pictures for those of the current mode. shown_mode is stored before the early
// return, so a mode that draws itself does not bring the update back here every frame. Mode 4, for
// instance, picks kByMode[1], 0x90001, plus CSTM_LAYOUT_DECIDE; modes outside 1..5 leave both
// layouts 0 and get no picture.
void set_up_stand_in(CustomizeSubImpl* s) {
    for (AetObj*& o : s->art) aet_obj_release(&o);
    const int mode = s->shared.mode_id;
    s->shown_mode = mode;
    if (s->mode) return;  // the sub mode draws its own picture
    uint32_t layouts[2] = {0, 0};
    if (mode == 1 || mode == 2) {
        layouts[0] = CSTM_LAYOUT_ROBOT;
        layouts[1] = CSTM_LAYOUT_DECIDE;
    }
    if (mode >= 3 && mode <= 5) {
        static const uint32_t kByMode[3] = {0x90005, 0x90001, 0x9000a};  // paint, avatar, token
        layouts[0] = kByMode[mode - 3];
        layouts[1] = CSTM_LAYOUT_DECIDE;
    }
    for (int i = 0; i < 2; ++i)
        if (layouts[i]) aet_obj_setup_comp(layouts[i], 0x8000, &s->art[i], "art", kStandInPriority);
}

// Lets the mode clean up while the screen is still whole, then deletes it and clears the pointer.
// That makes a second call harmless and tells the rest of the code that no sub mode is present.
void end_mode(CustomizeSubImpl* s) {
    if (!s->mode) return;
    s->mode->end(*s);
    delete s->mode;
    s->mode = nullptr;
}

// Expects s->shared to be filled already, because the avatar parts and item work are read from it.
// The reset comes first, so that the later steps work on known values.
void customize_sub_init(CustomizeSubImpl* s) {
    customize_sub_reset(s);
    // The object drawing keeps one detail level for every screen: nothing to lower here.
    preview_init(s);
    custom_loader_clear(&s->loaders.next);
    custom_loader_clear(&s->loaders.shown);
    custom_loader_clear(&s->loaders.extra);
    avatar_cache_init(&s->avatar_cache);
    uint16_t parts[6];
    for (int i = 0; i < 6; ++i) parts[i] = cd_avatar(s->shared.saved, i);
    avatar_cache_setup(&s->avatar_cache, parts, s->shared.item_work);
    if (touch_region_create_rect(&s->turn_touch, 0, 64, 496, 426, 0) && s->turn_touch)
        s->turn_touch->attr |= TOUCH_ATTR_NO_HITS | TOUCH_ATTR_NO_FRONT;
    aet_obj_setup_table(kBackgroundRows, s->background, CSUB_BACKGROUND_SLOTS, kBackgroundDepth);
    // The sub-monitor's background movie: movie 7 ("sh_bg_movie_2"), looped.
    movie_task_create();
    movie_play(7, true, true);
    s->movie_started = true;
    aet_obj_setup_table(kFrameRows, s->frame, CSUB_FRAME_SLOTS, kFrameDepth);
    // The operator's region depends on the mode, so it is left empty here and created by
    // operator_elements on the first mode change.
    s->op_touch = nullptr;
    // The scene-object instances the robot preview is drawn with.
    s->opened_scene_objects = !task_is_alive(14);
    oso_task_create(0);
}

// ---- frame elements ------------------------------------------------------------------

void operator_elements(CustomizeSubImpl* s, const ModeRow& row) {
    const CustomizeShared& sh = s->shared;
    AetSlot& idle = s->frame[CSUB_OP_LOOP];
    if (s->mode_changed) set_step(idle, 0);
    if (step_of(idle) == 0) {
        show_looped(idle, row.layout, row.loop, kFrameDepth);
        set_step(idle, 1);
    }

    AetSlot& talk = s->frame[CSUB_OP_TALK];
    if (s->mode_changed) {
        aet_obj_setup_comp(row.layout, 0, &talk.obj, row.talk, kFrameDepth);
        set_loop(talk, true);
        set_step(talk, 0);
    }
    const bool talking = sh.voice_time > 0;
    // Step 0 is silent and step 1 is talking. The restart happens only on the change from one to
    // the other; doing it each frame would hold the animation on its start. After a mode change in
    // mid-speech the step is 0 again, so the new operator starts talking in the same frame.
    if (step_of(talk) == 0 && talking) {
        aet_obj_restart(&talk.obj);
        aet_obj_resume(&talk.obj);
        set_step(talk, 1);
    } else if (step_of(talk) == 1 && !talking) {
        aet_obj_pause(&talk.obj);
        set_step(talk, 0);
    }
    aet_obj_set_visible(&talk.obj, talking);

    AetSlot& touch = s->frame[CSUB_OP_TOUCH];
    if (s->mode_changed) {
        aet_obj_setup_comp(row.layout, 0, &touch.obj, row.touch, kFrameDepth);
        set_loop(touch, false);
        set_step(touch, 0);
        touch_region_destroy(&s->op_touch);
        touch_region_create(&s->op_touch, row.layout, row.region);
    }
    if (s->op_touch) {
        // While one of these event bits is set the region takes no hits, which keeps the reaction
        // from starting. A reaction already playing is not cut short.
        const bool blocked = (sh.events[3] & (0x400u | 0x800u)) || (sh.events[2] & (0x4000u | 0x8000000u));
        if (blocked)
            s->op_touch->attr |= TOUCH_ATTR_NO_HITS;
        else
            s->op_touch->attr &= ~TOUCH_ATTR_NO_HITS;
    }
    if (step_of(touch) == 0) {
        if (s->op_touch && (s->op_touch->state & TOUCH_PRESSED)) {
            aet_obj_restart(&touch.obj);
            aet_obj_resume(&touch.obj);
            set_step(touch, 1);
        }
    } else if (gone_or_finished(touch)) {
        set_step(touch, 0);
    }
    aet_obj_set_visible(&touch.obj, step_of(touch) == 1);
}

// Rebuilds the balloon when the mode or the text index changes and otherwise leaves it looping.
// The callback is attached after the set-up, as it belongs to the object just made. The cast
// through uint32_t keeps a negative index from being sign-extended in the wider argument.
void balloon_element(CustomizeSubImpl* s, const ModeRow& row) {
    AetSlot& b = s->frame[CSUB_BALLOON];
    if (s->mode_changed || s->balloon_index != s->last_balloon) set_step(b, 0);
    if (step_of(b) != 0) return;
    show_looped(b, kFrameLayout, row.balloon, kFrameDepth);
    aet_node_set_callback("hukidasi_DM", &b.obj, cstm_node_balloon, uintptr_t(uint32_t(s->balloon_index)));
    set_step(b, 1);
}

// Steps 0 to 3 name the next warning to show, 4 means the last one is up, 5 stops the animation
// and 6 waits for time to be left again. With time_left at 599, about 9.98 seconds, step 0 shows
// "time_count_01" and becomes 1; at 299 step 1 shows "time_count_02". At most one warning is
// started per call, so a sudden drop in time walks through the steps over several frames.
void time_warning_element(CustomizeSubImpl* s) {
    AetSlot& w = s->frame[CSUB_TIME_WARNING];
    const float secs = float(s->shared.time_left) * (1.0f / 60.0f);
    static const char* const kCounts[4] = {"time_count_01", "time_count_02", "time_count_03", "time_count_04"};
    static const float kAt[4] = {10, 5, 3, 1};
    int st = step_of(w);
    if (st >= 0 && st <= 3) {
        // Time above the threshold of the warning already shown means the clock went up, so the
        // sequence is stopped and starts over. At step 2, for example, this happens above kAt[1],
        // 5 seconds.
        if (st > 0 && secs > kAt[st - 1]) {
            st = 5;
        } else if (secs <= kAt[st]) {
            show_looped(w, kFrameLayout, kCounts[st], kFrameDepth);
            st += 1;
        }
    } else if (st == 4) {
        if (secs > 1 || secs <= 0) st = 5;
    }
    // A separate if rather than an else, so a step set to 5 just above is stopped in the same
    // call. Step 6 is left on a later call at the earliest.
    if (st == 5) {
        aet_obj_stop(&w.obj);
        st = 6;
    } else if (st == 6 && secs > 0) {
        st = 0;
    }
    set_step(w, st);
    aet_obj_set_visible(&w.obj, s->shared.mode_id == 0);
}

// Once time_left reaches 0, a player with a card and free time left gets "cons_sst" first; when
// that allowance runs out, its tail plays and "cons_gp" follows. Everyone else goes straight to
// "cons_gp". Step 3 is final here: time_left rising again does not take the notice back. The steps
// advance in every mode, though the result is visible only in mode 0.
void time_out_element(CustomizeSubImpl* s) {
    AetSlot& t = s->frame[CSUB_TIME_OUT];
    const float allowance = pdata_get_free_time();
    switch (step_of(t)) {
    case 0:
        if (s->shared.time_left > 0) break;
        if ((game_flow().flags & cflag::HAS_CARD) && allowance > 0) {
            show_looped(t, kFrameLayout, "cons_sst", kFrameDepth);
            set_step(t, 1);
        } else {
            show_looped(t, kFrameLayout, "cons_gp", kFrameDepth);
            set_step(t, 3);
        }
        break;
    case 1:
        if (allowance > 0) break;
        play_tail(t);
        set_step(t, 2);
        break;
    case 2:
        if (!gone_or_finished(t)) break;
        show_looped(t, kFrameLayout, "cons_gp", kFrameDepth);
        set_step(t, 3);
        break;
    default: break;
    }
    aet_obj_set_visible(&t.obj, s->shared.mode_id == 0);
}

void loading_element(CustomizeSubImpl* s) {
    AetSlot& l = s->frame[CSUB_LOADING];
    const int mode = s->shared.mode_id;
    // loading starts the indicator and done ends it, and both can be false: a loader_state other
    // than 2 or 3 leaves the indicator as it is. Modes 0 and 6 keep the defaults, so an indicator
    // still looping on arrival there plays out.
    bool loading = false, done = true;
    if (mode == 4) {
        loading = s->avatar_cache.state != 0 && s->avatar_cache.state != 3;
        done = !loading;
    } else if (mode != 0 && mode != 6) {
        done = s->loaders.loader_state == 3;
        loading = s->loaders.loader_state == 2;
    }
    switch (step_of(l)) {
    case 0:
        if (l.obj) l.obj->flags |= AET_OBJ_PAUSED;
        set_step(l, 1);
        break;
    case 1:
        if (!loading) break;
        aet_obj_set_segment_loop(&l.obj, nullptr, "loop_st", "loop_st", "loop_end");
        if (l.obj) l.obj->flags &= ~AET_OBJ_PAUSED;
        set_loop(l, true);
        set_step(l, 2);
        break;
    default:
        if (!done) break;
        // Going back to step 1 instead of 0 lets the tail play, since step 0 would pause the
        // object. A new load can then start the loop again, even before the tail is over.
        play_tail(l);
        set_step(l, 1);
        break;
    }
    bool visible = true;
    if (mode == 4) {
        aet_obj_set_pos(&l.obj, -95.0f, 220.0f, 0);
    } else if (mode == 5) {
        aet_obj_set_pos(&l.obj, 0, (s->shared.events[2] & 0x1000000u) ? 140.0f : 0.0f, 0);
        visible = s->shared.token.token_tab == 0 && s->shared.token.token_count >= 1;
    } else {
        aet_obj_set_pos(&l.obj, 0, 0, 0);
    }
    aet_obj_set_visible(&l.obj, visible);
}

// Steps below 10 mean the button is off and 10 means it is on. One branch at most runs per frame,
// so a toggle only acts when the button was already on. The toggle branches change the segment
// without calling set_loop, because the loop flag is still set from entering step 10.
void camera_element(CustomizeSubImpl* s) {
    AetSlot& c = s->frame[CSUB_CAMERA];
    const uint32_t ev = s->shared.events[3];
    const bool enabled = ev & 0x1000u, turned = ev & 0x2000u, toggled = ev & 0x4000u;
    if (enabled && step_of(c) < 10) {
        aet_obj_set_segment_loop(&c.obj, nullptr, "on_loop_st", "on_loop_st", "on_loop_end");
        set_loop(c, true);
        set_step(c, 10);
    } else if (!enabled && step_of(c) >= 10) {
        if (turned)
            aet_obj_set_segment(&c.obj, "point02_st", nullptr);
        else
            aet_obj_set_segment(&c.obj, "point01_st", "point01_end");
        set_loop(c, false);
        set_step(c, 0);
    } else if (step_of(c) == 10 && toggled) {
        if (turned)
            aet_obj_set_segment_loop(&c.obj, "on_loop_end", "off_loop_st", "off_loop_st", "off_loop_end");
        else
            aet_obj_set_segment_loop(&c.obj, "off_loop_end", "point01_st", "on_loop_st", "on_loop_end");
    }
    const int mode = s->shared.mode_id;
    aet_obj_set_visible(&c.obj, mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 6);
}

// Shows the busy sign only after 120 frames of uninterrupted waiting, so short waits do not flash
// it. r3 holds the frames left and drops by the elapsed count, beginning in the call that starts
// the wait; at one frame per call the sign appears on the 120th. If the wait ends sooner, the
// count is cleared and nothing is shown.
void busy_element(CustomizeSubImpl* s) {
    AetSlot& b = s->frame[CSUB_BUSY];
    const bool busy = s->shared.events[2] & 0x20000000u;
    int st = step_of(b);
    if (st == 0 && busy) {
        b.r3 = float(2 * kFrameRate);
        st = 1;
    } else if (st == 1 && !busy) {
        b.r3 = 0;
        set_step(b, 0);
        return;
    }
    if (st == 1) {
        b.r3 -= float(hud_frames_elapsed());
        if (b.r3 <= 0) {
            aet_obj_set_segment_loop(&b.obj, nullptr, "loop_st", "loop_st", "loop_end");
            // The slot's table row carries AET_ROW_PAUSE, so choosing the segment is not enough;
            // the object must also be resumed.
            aet_obj_resume(&b.obj);
            set_loop(b, true);
            st = 2;
        }
    } else if (st == 2 && !busy) {
        play_tail(b);
        st = 0;
    }
    set_step(b, st);
}

void frame_elements(CustomizeSubImpl* s) {
    const int mode = s->shared.mode_id;
    // The clamp lets mode -1 borrow row 0 instead of reading outside the table. The title is left
    // alone in that case, as the check on -1 below shows.
    const ModeRow& row = kModeRows[std::clamp(mode, 0, 7)];
    AetSlot& time = s->frame[CSUB_TIME];
    // The remaining time travels as the callback's argument, so it is set anew each frame. A
    // negative time is raised to 0 first, or the unsigned cast would turn it into a huge number.
    aet_node_set_callback("count_DM", &time.obj, cstm_node_count_digits,
                          uintptr_t(uint32_t(std::max(s->shared.time_left, 0))));
    aet_obj_set_visible(&time.obj, mode == 0);
    operator_elements(s, row);
    balloon_element(s, row);
    time_warning_element(s);
    time_out_element(s);
    if (s->mode_changed && mode != -1)
        aet_node_set_callback("title_txt_DM", &s->frame[CSUB_TITLE].obj, cstm_node_sprite_placed, row.title);
    loading_element(s);
    camera_element(s);
    busy_element(s);
    // Objects are updated after the element functions, so segments and flags chosen this frame
    // take effect in it. last_balloon is stored last, because balloon_element compares against the
    // previous frame's value.
    for (AetSlot& slot : s->frame)
        if (slot.obj) aet_obj_update(slot.obj);
    s->last_balloon = s->balloon_index;
}

}  // namespace

CustomizeSubImpl::CustomizeSubImpl() {
    custom_loader_clear(&loaders.next);
    custom_loader_clear(&loaders.shown);
    custom_loader_clear(&loaders.extra);
    avatar_cache_construct(&avatar_cache);
}

// After customize_sub_exit many of these members have been released once already, so the release
// calls here must accept emptied ones. Keep that in mind when adding a member to either place.
CustomizeSubImpl::~CustomizeSubImpl() {
    avatar_cache_destroy(&avatar_cache);
    preview_loaders_release(&loaders);
    aet_obj_free_array(background, CSUB_BACKGROUND_SLOTS);
    aet_obj_free_array(frame, CSUB_FRAME_SLOTS);
    for (AetObj*& o : art) aet_obj_release(&o);
    touch_region_destroy(&op_touch);
    touch_region_destroy(&turn_touch);
}

// Overwrites the mode pointer without deleting it, so a live mode must go through end_mode first.
// The two -1 values differ from any real mode or balloon index and make the first update treat
// both as changed. loader_state 3 is what loading_element reads as done, so no indicator starts by
// itself.
void customize_sub_reset(CustomizeSubImpl* s) {
    if (!s) return;
    s->mode = nullptr;
    s->mode_changed = 0;
    s->balloon_index = 0;
    s->robot = nullptr;
    s->robot_state = 0;
    for (uint32_t& h : s->preview.weapon_parts) h = 0;
    s->loaders.reload_pending = s->loaders.reload_both = 0;
    s->last_mode_id = -1;
    s->last_balloon = -1;
    s->saved_view_width = s->saved_view_height = 0;
    s->loaders.loader_state = 3;
    s->turn_reverse = 0;
    s->turn_speed = 0;
    s->robot_yaw = 0;
    s->list_flags[0] = s->list_flags[1] = s->list_flags[2] = 1;
}

// Returns null when the memory cannot be had or the constructor throws bad_alloc; in the second
// case the raw block is freed by hand, because placement new does not own it. shared is stored
// before customize_sub_init, which reads it.
CustomizeSubImpl* customize_sub_create(const CustomizeShared& shared) {
    void* p = mem_alloc_tagged(sizeof(CustomizeSubImpl), make_tag("CSUB"));
    if (!p) return nullptr;
    CustomizeSubImpl* s = nullptr;
    try {
        s = new (p) CustomizeSubImpl();
    } catch (const std::bad_alloc&) {
        log_print(3, "cstm: no memory for the sub-monitor screen\n");
        mem_free(p);
        return nullptr;
    }
    s->shared = shared;
    customize_sub_init(s);
    return s;
}

void customize_sub_update(CustomizeSubImpl* s) {
    if (!s) return;
    s->mode_changed = 0;
    if (s->shared.mode_id != s->last_mode_id) {
        s->mode_changed = 1;
        end_mode(s);
        create_customize_sub_mode(s);
        movie_pause(0);
    }
    if (s->mode) s->mode->update(*s);
    for (AetSlot& b : s->background)
        if (b.obj && (b.flags & kSlotUpdate)) aet_obj_update(b.obj);
    frame_elements(s);
    preview_update(s);
    preview_turn(s);
    if (s->shown_mode != s->shared.mode_id) set_up_stand_in(s);
    for (AetObj* o : s->art)
        if (o) aet_obj_update(o);
    // The cache loads in the Menu and the Avatar mode, elsewhere only while the preview
    // robot is not being rebuilt.
    const int mode = s->shared.mode_id;
    if (mode == 0 || mode == 4 || s->robot_state == 0) avatar_cache_drive(&s->avatar_cache, s->shared);
    s->last_mode_id = s->shared.mode_id;
}

void customize_sub_draw(CustomizeSubImpl* s) {
    if (!s) return;
    aet_obj_draw_array(s->background, CSUB_BACKGROUND_SLOTS);
    for (AetObj* o : s->art)
        if (o && !o->failed) aet_obj_draw(o);
    if (s->mode) s->mode->draw(*s);
    aet_obj_draw_array(s->frame, CSUB_FRAME_SLOTS);
}

// Takes the address of the caller's pointer so it can be cleared at the end; a second call then
// returns at once. The mode ends first, while the objects and loaders it may use still exist.
void customize_sub_exit(CustomizeSubImpl** slot) {
    if (!slot || !*slot) return;
    CustomizeSubImpl* s = *slot;
    end_mode(s);
    aet_obj_free_array(s->background, CSUB_BACKGROUND_SLOTS);
    if (s->movie_started) {
        movie_stop();
        movie_task_end();
    }
    s->movie_started = false;
    // The scene-object task goes with the screen that opened it, so the battle's own opening
    // (with its flags) is not skipped by a task left running from customise.
    if (s->opened_scene_objects)
        if (TaskInfo* t = find_task(14)) t->flags |= TASK_CLOSING;
    s->opened_scene_objects = false;
    aet_obj_free_array(s->frame, CSUB_FRAME_SLOTS);
    touch_region_destroy(&s->op_touch);
    avatar_cache_destroy(&s->avatar_cache);
    touch_region_destroy(&s->turn_touch);
    preview_exit(s);
    // The object was built by placement new in memory from mem_alloc_tagged, so the destructor is
    // called by hand and the block goes back through mem_free; a plain delete would use the wrong
    // allocator.
    s->~CustomizeSubImpl();
    mem_free(s);
    *slot = nullptr;
}
