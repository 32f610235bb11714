// The results frame, footer, buttons and shared node callbacks.
#include "result/result_imports.h"
#include "result/results/rslt_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/mtxstack.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "platform/script.h"
#include "player/player.h"
#include "player/player_work.h"
#include "result/event/sevs_frame.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score_tables.h"
#include "screens/screens_env.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kCueLocked = 0x100BF, kCuePressed = 0x100CE, kCueDetails = 0x100BE, kCueTimeUp = 0x1001B;
// The digits 0 to 9 follow each other from this sprite; rslt_draw_digits adds the digit to it.
constexpr uint32_t kDigit0 = 0x4001AB;  // the seconds digits of sprite bank 64

void se(int32_t cue) { scr_se(cue); }

// True only once a composition has been set up, so a slot that merely holds a bare object from
// aet_obj_ensure counts as empty.
bool has(const AetSlot& s) { return s.obj && (s.obj->flags & AET_OBJ_SETUP); }
// An empty slot counts as finished, so code waiting for an animation does not wait on one that was
// not set up.
bool finished(AetSlot& s) { return !has(s) || aet_obj_is_finished(&s.obj); }
// A face without a set-up object (its layout is missing) counts as finished.
bool done(AetObj* const* o) { return !*o || (*o)->failed || !((*o)->flags & AET_OBJ_SETUP) || aet_obj_is_finished(o); }

using rsltui::region_enable;
constexpr auto pressed = rsltui::region_pressed;

constexpr auto own_player = rslt_own_player;

// Frame slots: composition, layout (0: layout A, 1: layout B, else the id), markers.
struct FrameRow {
    // Null leaves the slot with a bare object; rslt_frame_update, rslt_plate_setup or
    // rslt_balloon_show fills some of these later.
    const char* comp;
    int layout;
    bool loop;
};
// The row number is the slot number that the rest of the code uses directly (2 and 3 backgrounds,
// 4 plate, 7 title, 8 to 10 operator, 11 balloon), so rows cannot be reordered or removed on their
// own.
const FrameRow kFrameRows[RSLT_FRAME_SLOTS] = {
    {nullptr, 0, false},      {"waku", 0x120001, true},  {nullptr, 1, false},        {"gauge_base", 1, false},
    {nullptr, 1, false},      {"hedda_base", 0, true},   {"title_base", 0, true},    {"title_text", 0, false},
    {nullptr, 0, false},      {nullptr, 0, false},       {nullptr, 0, false},        {nullptr, 0, false},
    {nullptr, 0, false},      {nullptr, 0, false},       {nullptr, 0, false},        {nullptr, 0, false},
};

// Slot 1 shows the third case: its 0x120001 is neither 0 nor 1 and comes back unchanged as the
// layout id.
uint32_t layout_of(const RsltFrame& f, int which) {
    return which == 0 ? f.layout_a : which == 1 ? f.layout_b : uint32_t(which);
}

// The first marker is null, so the part ahead of loop_st plays once as an intro before the run
// cycles between loop_st and loop_end.
void setup_loop(AetSlot& s, uint32_t layout, const char* comp, float prio) {
    aet_obj_setup_segment_loop(layout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", prio);
    s.flags = 3;
}

}  // namespace

// Adds the five grade bytes and cuts the sum at 15 and 22: five grades of 3 give 15 and band 1, a
// sum of 21 is still band 1, and 22 is band 2.
int rslt_grade_band(const PlayerStats& st) {
    int grades = 0;
    for (int i = 0; i < 5; ++i) grades += st.b[rsltstats::GRADES + i];
    return grades < 15 ? 0 : grades < 22 ? 1 : 2;
}

// Classes go in groups of five, with everything from 35 to 45 in the last group. Class 23 is group
// 4 and so band 1; class 35 is band 4. The table's 6 is folded to 0, so classes 0 to 19 all give
// band 0, as does a class out of range. The result is always a valid index into the five band
// counters.
int rslt_class_band(int cls) {
    if (cls < 0 || cls > 45) return 0;
    static const int kGroups[8] = {6, 6, 6, 0, 1, 2, 3, 4};
    const int g = cls >= 35 ? 7 : cls / 5;
    const int b = kGroups[g];
    return b == 6 ? 0 : b;
}

// Reads a little-endian 16-bit value from bytes 6 and 7: 0x10, 0x27 gives 0x2710, or 10000. A
// missing block or a stored zero falls back to 50000, so callers never compare against a limit of
// 0.
int rslt_band_limit() {
    const uint8_t* gp = gen_param_get(nullptr);
    const int v = gp ? int(gp[6] | gp[7] << 8) : 0;
    return v > 0 ? v : 50000;
}

// Returns whole seconds, or -1 when there is no deadline or it has been reached; the last 999 ms
// still return 0, which keeps the timer plate visible.
int rslt_rematch_seconds() {
    const ResultImports& l = result_imports();
    const int64_t deadline = l.next_battle_deadline();
    if (deadline <= 0) return -1;
    const uint32_t now = l.sync_time();
    // Only the low 32 bits are compared, so the difference survives a wrap of the clock: with a
    // deadline whose low word is 3000 and a clock 1000 short of wrapping, 4000 ms are left and the
    // result is 4.
    const int32_t left = int32_t(uint32_t(deadline) - now);
    return left > 0 ? left / 1000 : -1;
}

// ---- buttons ----

void rslt_button_setup(uint8_t decide, RsltButton* b, const char* face, const char* black, const char* region) {
    // The state is not touched here. The caller sets it, or calls rslt_button_restart.
    b->decide = decide;
    aet_obj_setup_comp(RSLT_LAYOUT_CMN, 0, &b->face.obj, face, RSLT_BUTTON_PRIORITY);
    aet_obj_setup_comp(RSLT_LAYOUT_CMN, 0, &b->black.obj, black, RSLT_BUTTON_PRIORITY);
    b->face.flags = b->black.flags = 3;
    // Created only when the pointer is null, so setting a button up again keeps its region. The
    // pointer must therefore be null or valid on entry, never uninitialised.
    if (region && !b->region) touch_region_create(&b->region, RSLT_LAYOUT_CMN, region);
}

// Goes back to the locked state with both animations at the given step: 0 replays the intros,
// while 2 puts the face straight into its held pose and leaves the cover at rest.
void rslt_button_restart(RsltButton* b, int step) {
    b->state = 0;
    b->face.r3 = float(step);
    b->black.r3 = float(step);
}

// States: -1 hidden, 0 locked, 1 lit and waiting, 2 playing the press, 3 press finished, 4
// retired. Each call steps the face's state, then the cover, then advances both objects, so call
// it once a frame.
void rslt_button_update(RsltButton* b, RsltWork* w) {
    // The step counters live in the slots' spare word.
    int fs = int(b->face.r3), bs = int(b->black.r3);
    AetObj** face = &b->face.obj;
    // A change of state runs the switch again at once, so the new state's step 0 is not a frame
    // late. With the lock just over and a touch present, one call goes 0, 1, 2 and starts the
    // press animation. The guard bounds the passes.
    for (int guard = 0; guard < 4; ++guard) {
        bool again = false;
        switch (b->state) {
        case 0:
            if (fs == 0) {
                aet_obj_set_segment(face, nullptr, "loop_st");
                aet_obj_resume(face);
                fs = 1;
            } else if (fs == 1) {
                if (done(face)) fs = 2;
            }
            // Not an else of the test above: an intro that has just ended is put into its held
            // pose in the same frame, and a restart at step 2 enters here directly.
            if (fs == 2) {
                aet_obj_set_segment(face, "loop_st", "loop_end");
                aet_obj_pause(face);
                fs = 3;
            } else if (fs == 3 && pressed(b->region)) {
                // Only a face already at rest answers a touch with the locked sound; touches
                // during the intro are silent.
                se(kCueLocked);
            }
            // The lock alone decides when the button lights. If it ends while the intro is still
            // running, state 1 replaces the intro with the loop.
            if (w->lock_frames <= 0) {
                b->state = 1;
                fs = 0;
                again = true;
            }
            break;
        case 1:
            if (fs == 0) {
                aet_obj_set_segment_loop(face, "loop_st", "loop_end", "loop_st", "loop_end");
                // Set again because the press and the hide steps clear this flag, and the button
                // may be restarted after them.
                if (*face) (*face)->flags |= AET_OBJ_LOOP;
                aet_obj_resume(face);
                fs = 1;
            }
            // The lock is tested before the touch, so a touch in the frame that locks again is
            // lost. Step 3 skips the intro, and the face's loop keeps running under the cover.
            if (w->lock_frames > 0) {
                b->state = 0;
                fs = 3;
            } else if (pressed(b->region) || (b->decide && rslt_is_time_up())) {
                // A button with `decide` set is also pressed when the time runs out, without any
                // touch; other buttons need the touch.
                b->state = 2;
                fs = 0;
                again = true;
            }
            break;
        case 2:
            if (fs == 0) {
                // The loop flag goes first so that the closing segment runs once and done() can
                // see its end, which is what leads to state 3.
                if (*face) (*face)->flags &= ~AET_OBJ_LOOP;
                aet_obj_set_segment(face, "loop_end", nullptr);
                aet_obj_resume(face);
                se(kCuePressed);
                fs = 1;
            } else if (done(face)) {
                b->state = 3;
                fs = 0;
                again = true;
            }
            break;
        case 3:
        case 4:
            // Runs once per entry, since the step then stays at 1. Whoever moves the button to
            // state 3 or 4 from a live state must reset the step to 0, or the face stays on
            // screen.
            if (fs == 0) {
                if (*face) (*face)->flags &= ~AET_OBJ_LOOP;
                aet_obj_set_segment(face, "loop_end", nullptr);
                aet_obj_finish(face);
                aet_obj_set_visible(face, false);
                fs = 1;
            }
            break;
        default:
            break;
        }
        if (!again) break;
    }
    // The dimmed cover.
    AetObj** black = &b->black.obj;
    // Cover steps: 0 starts the intro, 1 waits for it, 2 rests, 3 starts the closing animation, 4
    // waits for it and returns to 0. Nothing in this function moves it to 3; rslt_button_retire
    // does.
    switch (bs) {
    case 0:
        aet_obj_set_segment(black, nullptr, "loop_st");
        aet_obj_resume(black);
        bs = 1;
        break;
    case 1:
        if (done(black)) {
            aet_obj_set_segment(black, "loop_st", "loop_end");
            bs = 2;
        }
        break;
    case 3:
        aet_obj_set_segment(black, "loop_end", nullptr);
        aet_obj_set_visible(black, true);
        bs = 4;
        break;
    case 4:
        if (done(black)) {
            aet_obj_set_segment(black, "loop_st", "loop_end");
            aet_obj_set_visible(black, false);
            bs = 0;
        }
        break;
    default:
        break;
    }
    // Up to step 2 the cover is shown exactly while the button is locked. In steps 3 and 4 its
    // closing animation must stay visible although the state is already 4, so this line keeps out.
    if (bs <= 2) aet_obj_set_visible(black, b->state == 0);
    // States 3 and 4 are left alone here because their step 0 has already hidden the face.
    if (b->state == -1) aet_obj_set_visible(face, false);
    else if (b->state <= 2) aet_obj_set_visible(face, true);
    b->face.r3 = float(fs);
    b->black.r3 = float(bs);
    if (*face) aet_obj_update(*face);
    if (*black) aet_obj_update(*black);
}

void rslt_button_draw(RsltButton* b) {
    if (b->face.obj && (b->face.flags & AET_SLOT_DRAW)) aet_obj_draw(b->face.obj);
    if (b->black.obj && (b->black.flags & AET_SLOT_DRAW)) aet_obj_draw(b->black.obj);
}

// Ends the button without a press. From a live state the face's step is reset so that state 4
// hides it, and the cover plays its closing animation only if the lock is still running; otherwise
// it is sent to rest. A button that is hidden, finished or already retired keeps its steps, so
// nothing replays.
void rslt_button_retire(RsltButton* b, bool lock_running) {
    if (b->state != 3 && b->state != 4 && b->state != -1) {
        b->face.r3 = 0;
        b->black.r3 = lock_running ? 3 : 2;
    }
    b->state = 4;
}

void rslt_button_release(RsltButton* b) {
    aet_obj_release(&b->face.obj);
    aet_obj_release(&b->black.obj);
    if (b->region) touch_region_destroy(&b->region);
    // Cleared so that a second release does nothing to the region and a later rslt_button_setup
    // creates a new one.
    b->region = nullptr;
}

void rslt_frame_retire_next(RsltFrame* f, bool lock_running) { rslt_button_retire(&f->next, lock_running); }

// ---- frame ----

namespace {
// The pilot's avatar in the pool (the battle's, or an enemy unit's for a record it drives);
// the battle gives its own back when it ends, so a pilot without one gets it made here from
// the avatar parts of the pilot's entry.
AvatarInst* rslt_pilot_avatar(int p) {
    const int key = get_player_avatar_key(p);
    // Both this path and the creation below hand the caller a reference, which rslt_frame_release
    // gives back.
    if (AvatarInst* a = avatar_find(key)) return a;
    const PlayerWork* w = get_player_work(p);
    // Made only when the key is the pilot's own: an enemy unit's key must not be filled with the
    // pilot's parts. The entry must also be in use. Null is a normal result, and such a pilot is
    // drawn without an avatar.
    if (!w || w->enemy_id != -1 || key != avatar_player_key(p) || !(w->entry.valid || w->state != 0)) return nullptr;
    AvatarInst* a = nullptr;
    avatar_create_from_items_or_default(&a, key, w->entry.avatar);
    return a;
}
}  // namespace

void rslt_frame_setup(RsltWork* w) {
    RsltFrame& f = w->frame;
    // The union bank wins over the event bank when both are set. The event bank has one layout for
    // both roles, so layout_a and layout_b are equal there.
    if (w->bank_union) f.layout_a = 0x170001, f.layout_b = 0x170003;
    else if (w->bank_event) f.layout_a = f.layout_b = 0x100002;
    else f.layout_a = 0x120001, f.layout_b = 0xA0004;
    for (int i = 0; i < RSLT_FRAME_SLOTS; ++i) {
        AetSlot& s = f.slots[i];
        const FrameRow& r = kFrameRows[i];
        const float prio = (i == 0 || i == 1 || i == 3) ? 6.0f : 7.0f;
        if (r.comp) {
            const uint32_t id = layout_of(f, r.layout);
            if (r.loop) setup_loop(s, id, r.comp, prio);
            else aet_obj_setup_comp(id, 0, &s.obj, r.comp, prio);
        } else {
            aet_obj_ensure(&s.obj);
        }
        s.flags = 3;
        // 0 in r3 marks a slot's one-time work as still to do; rslt_frame_update does it on the
        // first frame that needs the slot and then sets 1.
        s.r3 = 0;
    }
    aet_obj_create_array(f.ribbons, RSLT_RIBBON_SLOTS);
    f.ribbons_made = 0;
    // Hidden until the state is changed from outside the button's own update, which does nothing
    // in state -1. The region must be cleared before rslt_button_setup, which creates one only
    // over a null pointer.
    f.next.state = -1;
    f.next.region = nullptr;
    f.next.decide = 0;
    // The first argument makes the next button press itself when the time is up.
    rslt_button_setup(1, &f.next, "btn_next", "btn_black", "t_01");
    touch_region_create(&f.op_region, f.layout_a, "t_op");
    // Holding these references keeps the avatars in the pool for the life of the frame;
    // rslt_cb_avatar looks them up there by key on each draw.
    for (int p = 0; p < 24; ++p) f.avatars[p] = rslt_pilot_avatar(p);  // reference held
    f.emblem = nullptr;
    const int own = own_player();
    EmblemInst* e = nullptr;
    if (own >= 0 && emblem_find(own, &e) && e) f.emblem = e;
    f.name[0] = f.alias[0] = 0;
    f.name_word = f.alias_colour = 0;
    std::memset(f.plate_value, 0, sizeof f.plate_value);
    f.hide_frame = 0;
    f.next_lit = 0;
}

void rslt_frame_update(RsltWork* w) {
    RsltFrame& f = w->frame;
    // A hidden frame takes no touches and stands still: the talk timer, the operator and the next
    // button do not advance either.
    if (f.hide_frame) {
        region_enable(f.next.region, false);
        region_enable(f.op_region, false);
        return;
    }
    region_enable(f.next.region, true);
    // Stops at exactly 0, which is what ends the talking animation below.
    if (w->talk_time > 0) w->talk_time = std::max(0.0f, w->talk_time - frame_time_factor());
    const bool off0 = w->mode != 0;
    AetSlot& s2 = f.slots[2];
    // Slot 2 is the background of mode 0 and slot 3 that of the other modes. Slot 2 gets a
    // composition only with the union bank, but r3 is set either way so the test is made once.
    if (s2.r3 == 0) {
        if (w->bank_union) setup_loop(s2, f.layout_b, "cnsl_rank_union_bg", 6.0f);
        s2.r3 = 1;
    }
    aet_obj_set_visible(&s2.obj, !off0);
    aet_obj_set_visible(&f.slots[3].obj, off0);
    AetSlot& s7 = f.slots[7];
    if (s7.r3 == 0) {
        aet_node_set_callback("title_txt_DM", &s7.obj, rslt_cb_title_sprite, 0);
        s7.r3 = 1;
    }
    if (off0) {
        // The operator's slots are set up on the first frame outside mode 0, so a frame that stays
        // in mode 0 never builds them.
        AetSlot& s8 = f.slots[8];
        if (s8.r3 == 0) {
            setup_loop(s8, f.layout_a, "ope01_loop", 7.0f);
            s8.r3 = 1;
        }
        AetSlot& s9 = f.slots[9];
        if (s9.r3 == 0) {
            setup_loop(s9, f.layout_a, "ope01_talk", 7.0f);
            s9.r3 = 1;
        }
        const bool talking = w->talk_time > 0;
        // r0 holds whether she was talking in the previous frame. Restarting only on the change
        // lets the animation run on; restarting on every talking frame would hold it at its start.
        if (talking && s9.r0 == 0) {
            aet_obj_restart(&s9.obj);
            aet_obj_resume(&s9.obj);
        } else if (!talking && s9.r0 != 0) {
            aet_obj_pause(&s9.obj);
        }
        s9.r0 = talking ? 1.0f : 0.0f;
        aet_obj_set_visible(&s9.obj, talking);
        AetSlot& s10 = f.slots[10];
        // Slot 10's r3 is 0 before setup, 1 while idle and hidden, and 2 while the touch reaction
        // plays. A touch during the reaction starts it over.
        if (s10.r3 == 0) {
            aet_obj_setup_comp(f.layout_a, 0, &s10.obj, "ope01_touch", 7.0f);
            aet_obj_set_visible(&s10.obj, false);
            s10.flags = 3;
            s10.r3 = 1;
        }
        if (pressed(f.op_region)) {
            aet_obj_restart(&s10.obj);
            aet_obj_resume(&s10.obj);
            aet_obj_set_visible(&s10.obj, true);
            s10.r3 = 2;
        } else if (s10.r3 == 2 && finished(s10)) {
            aet_obj_set_visible(&s10.obj, false);
            s10.r3 = 1;
        }
    }
    // The updates come after all the setup and visibility changes above, so a slot made in this
    // frame already advances in it.
    for (AetSlot& s : f.slots)
        if (s.obj) aet_obj_update(s.obj);
    for (AetSlot& s : f.ribbons)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
    rslt_button_update(&f.next, w);
    // A script touches the next button once it takes a touch (a touch while it is locked is lost).
    const uint8_t lit = f.next.state == 1;
    // Reported only on a change. rslt_frame_setup clears next_lit, so the first report is the
    // button lighting up, not the dark state before it.
    if (lit != f.next_lit) plat_script_state_entered(lit ? "result next lit" : "result next dark");
    f.next_lit = lit;
}

void rslt_frame_draw(RsltWork* w) {
    RsltFrame& f = w->frame;
    aet_obj_draw_array(f.slots, RSLT_FRAME_SLOTS);
    aet_obj_draw_array(f.ribbons, RSLT_RIBBON_SLOTS);
    rslt_button_draw(&f.next);
}

void rslt_frame_release(RsltWork* w) {
    RsltFrame& f = w->frame;
    aet_obj_free_array(f.slots, RSLT_FRAME_SLOTS);
    aet_obj_free_array(f.ribbons, RSLT_RIBBON_SLOTS);
    rslt_button_release(&f.next);
    if (f.op_region) touch_region_destroy(&f.op_region);
    f.op_region = nullptr;
    // Gives back the references taken in rslt_frame_setup. Clearing each entry keeps a second
    // release from dropping the same reference twice.
    for (void*& a : f.avatars) {
        AvatarInst* inst = static_cast<AvatarInst*>(a);
        if (inst) avatar_release(&inst);
        a = nullptr;
    }
    if (f.emblem) {
        EmblemInst* e = f.emblem;
        emblem_release(&e);
        f.emblem = nullptr;
    }
}

// The balloon is built on the first call and starts inside its loop with no intro. Later calls
// only swap the text index, and the animation runs on.
void rslt_balloon_show(RsltFrame* f, int text_index) {
    AetSlot& s = f->slots[11];
    if (!has(s)) {
        aet_obj_setup_segment_loop(0x120001, AET_OBJ_LOOP, &s.obj, "hukidasi", "loop_st", "loop_end", "loop_st",
                                   "loop_end", 7.0f);
        s.flags = 3;
    }
    aet_node_set_callback("hukidasi_DM", &s.obj, rslt_cb_balloon_text, uintptr_t(text_index));
}

// May be called again to refresh the plate: the object is rebuilt, while the ribbon marks are made
// once per frame setup. Several callbacks keep pointers into `f`, so the frame must not move or go
// away while the plate exists.
void rslt_plate_setup(RsltFrame* f) {
    AetSlot& s = f->slots[4];
    if (has(s)) aet_obj_release(&s.obj);
    aet_obj_setup_comp(f->layout_b, 0, &s.obj, "chara_base", 6.0f);
    s.flags = 3;
    const int own = own_player();
    // Without an own player this passes -1; the casts keep the sign, and rslt_cb_avatar draws
    // nothing for it.
    aet_node_set_callback("chara_DM", &s.obj, rslt_cb_avatar, uintptr_t(intptr_t(own)));
    pdata_get_name(f->name, sizeof f->name);
    // The alias is the player data's title string (its nickname); the data keeps no colour
    // word for it: white. It was never read, so the plate's alias line stayed empty.
    const PlayerData& pd = pdata_current();
    std::memset(f->alias, 0, sizeof f->alias);
    // Copies at most one byte less than the alias field holds, so the zeros from the memset always
    // leave a terminator.
    std::memcpy(f->alias, pd.nick, std::min(sizeof pd.nick, sizeof f->alias - 1));
    f->alias_colour = int32_t(0xFFFFFFFFu);
    // The name and the alias move to their second nodes when the emblem has an extra part.
    const bool second = emblem_has_extra_parts(f->emblem);
    aet_node_set_callback(second ? "name2_DM" : "name_DM", &s.obj, rslt_cb_text, uintptr_t(f->name));
    // The node of the pair that is not in use gets an empty callback, so its placeholder does not
    // show beside the real text.
    aet_node_set_callback(second ? "name_DM" : "name2_DM", &s.obj, rslt_cb_nothing, 0);
    aet_node_set_callback(second ? "torina_DM" : "torina2_DM", &s.obj, rslt_cb_nothing, 0);
    aet_node_set_callback(second ? "torina2_DM" : "torina_DM", &s.obj, rslt_cb_alias_text, uintptr_t(f));
    PlayerStats st;
    pdata_get_stats(st);
    // Little-endian bytes: 0x39, 0x30, 0, 0 give 12345. The frame keeps the number because
    // rslt_cb_number_text reads it at draw time.
    f->plate_number = int32_t(uint32_t(st.b[rsltstats::PLATE_VALUE]) | uint32_t(st.b[rsltstats::PLATE_VALUE + 1]) << 8 |
                              uint32_t(st.b[rsltstats::PLATE_VALUE + 2]) << 16 |
                              uint32_t(st.b[rsltstats::PLATE_VALUE + 3]) << 24);
    aet_node_set_callback("sub_info02_DM", &s.obj, rslt_cb_number_text, uintptr_t(f));
    aet_node_set_callback("cls_icon_DM", &s.obj, rslt_cb_class_icon, uintptr_t(st.b[rsltstats::CLASS]));
    aet_node_set_callback("lv_DM", &s.obj, rslt_cb_level,
                          uintptr_t(st.b[rsltstats::LEVEL] | st.b[rsltstats::LEVEL + 1] << 8));
    aet_node_set_callback("difficulty_DM", &s.obj, rslt_cb_difficulty, uintptr_t(rslt_grade_band(st)));
    // Passes the address of the frame's pointer, not the emblem, so the draw sees null once
    // rslt_frame_release has cleared it.
    aet_node_set_callback("emblem_DM", &s.obj, emblem_node_draw, uintptr_t(&f->emblem));
    aet_node_set_callback("scrank_icon_DM", &s.obj, sevs_rank_icon_node,
                          uintptr_t(st.b[rsltstats::SCRM_RANK] | st.b[rsltstats::SCRM_RANK + 1] << 8));
    if (!is_normal_battle()) {
        aet_node_set_callback("ribbon_DM", &s.obj, rslt_cb_nothing, 0);
        return;
    }
    aet_node_set_callback("ribbon_DM", &s.obj, rslt_cb_ribbon_counts, 0);
    if (f->ribbons_made) return;
    int counts[3] = {};
    rslt_own_ribbon_counts(counts);
    RsltRibbonMark marks[RSLT_RIBBON_SLOTS];
    const int n = rslt_ribbon_marks(counts, marks);
    AetRegion at{};
    // The marks' positions are relative to this region: a mark at x 20 with the region at x 300
    // lands at 320. Without a usable region they are placed from 0, 0.
    const bool has_region = aet_find_region(&at, f->layout_b, "t_ribbon") && at.kind == 0;
    for (int i = 0; i < n; ++i) {
        AetSlot& r = f->ribbons[i];
        aet_obj_release(&r.obj);
        aet_obj_setup_segment_loop(0x20088, AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE, &r.obj, marks[i].comp, nullptr,
                                   "loop_st", "loop_st", "loop_end", 7.0f);
        r.flags = 3;
        aet_obj_set_pos(&r.obj, marks[i].x + (has_region ? at.v[0] : 0.0f), marks[i].y + (has_region ? at.v[1] : 0.0f),
                        0.0f);
    }
    // Set even when there were no ribbons, so refreshing the plate does not count them again.
    f->ribbons_made = 1;
}

// All three counts are zeroed first, so a missing player or work record gives zeros. Larger counts
// stop at 999 and negative ones at 0.
void rslt_own_ribbon_counts(int out[3]) {
    out[0] = out[1] = out[2] = 0;
    const int own = own_player();
    const PlayerWork* pw = own >= 0 ? get_player_work(own) : nullptr;
    if (!pw) return;
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(int(pw->entry.ribbon[i]), 0, 999);
}

// Turns the counter's layout into compositions: each entry's column picks the name and its
// position is copied. The result never exceeds RSLT_RIBBON_SLOTS, the size of `out`, and columns 0
// and 7 share a composition.
int rslt_ribbon_marks(const int counts[3], RsltRibbonMark out[RSLT_RIBBON_SLOTS]) {
    static const char* kComps[9] = {"effect_1",  "effect_1_big", "effect_5",   "effect_10", "effect_20",
                                    "effect_50", "effect_100",   "effect_1",   "effect_1_1"};
    SprCounterEntry e[SPR_COUNTER_ENTRIES];
    const int n = std::min(spr_counter_layout(e, counts[0], counts[1], counts[2]), RSLT_RIBBON_SLOTS);
    for (int i = 0; i < n; ++i) {
        out[i].comp = kComps[std::clamp(e[i].column, 0, 8)];
        out[i].x = e[i].x;
        out[i].y = e[i].y;
    }
    return n;
}

bool rslt_cb_ribbon_counts(SprDraw* s, uintptr_t) {
    int c[3];
    rslt_own_ribbon_counts(c);
    // Count 2 in style 2 first, then count 1 and count 0, each where the previous ended.
    spr_draw_counter_default(s, c[0], c[1], c[2]);
    return true;
}

bool emblem_node_draw(SprDraw* s, uintptr_t holder) {
    EmblemInst* const* h = reinterpret_cast<EmblemInst* const*>(holder);  // the frame's holder
    // Both a null holder and a null emblem are normal and leave the node blank.
    EmblemInst* e = h ? *h : nullptr;
    if (e && !emblem_is_empty(h)) emblem_draw(e, s, 0);
    return true;
}

// ---- footer ----

void rslt_myrank_setup(RsltWork* w) {
    RsltMyRank& m = w->myrank;
    PlayerStats st;
    pdata_get_stats(st);
    // The number of non-zero counters chooses the footer's form: none shows no counters, one shows
    // the plain plate, and two or more add the details button and window.
    m.band_count = 0;
    for (int i = 0; i < 5; ++i) {
        m.bands[i] = uint16_t(st.b[rsltstats::BANDS + 2 * i] | st.b[rsltstats::BANDS + 2 * i + 1] << 8);
        if (m.bands[i]) ++m.band_count;
    }
    m.details_open = m.rematch_timer_start = 0;
    m.maxed_mask = 0;
    for (int i = 0; i < 10; ++i) {
        aet_obj_ensure(&m.slots[i].obj);
        m.slots[i].flags = 3;
        m.slots[i].r3 = 0;
    }
    // Built now but paused and hidden, so rslt_myrank_update only has to start it when the time
    // runs out.
    aet_obj_setup_comp(0x120001, AET_OBJ_PAUSED, &m.slots[10].obj, "rslt_end", 21.0f);
    aet_obj_set_visible(&m.slots[10].obj, false);
    m.slots[10].flags = 3;
    m.end_shown = 0;
    m.rematch_closing = 0;
    touch_region_create(&m.details_region, RSLT_LAYOUT_FOOTER, "t_syousai");
}

namespace {

// Opening plays up to in_st and then loops to out_st; closing plays on from out_st to the end. The
// loop flag is cleared by the close, so the open has to set it again.
void footer_open_close(AetSlot& s, bool open) {
    if (!has(s)) return;
    if (open) {
        aet_obj_set_segment_loop(&s.obj, nullptr, "in_st", "in_st", "out_st");
        s.obj->flags |= AET_OBJ_LOOP;
    } else {
        s.obj->flags &= ~AET_OBJ_LOOP;
        aet_obj_set_segment(&s.obj, "out_st", nullptr);
    }
    aet_obj_resume(&s.obj);
}

// The band-counter slots 0..8, made on the first update off the General page.
void footer_bands(RsltWork* w) {
    RsltMyRank& m = w->myrank;
    // r3 of slot 0 guards the whole set, which is built once. rslt_myrank_close also sets it, so
    // counters not built before a close stay unbuilt.
    if (m.band_count < 1 || m.slots[0].r3 != 0) return;
    const int limit = rslt_band_limit();
    PlayerStats st;
    pdata_get_stats(st);
    const int band = rslt_class_band(st.b[rsltstats::CLASS]);
    const bool one = m.band_count == 1;
    AetSlot& s0 = m.slots[0];
    aet_obj_setup_segment_loop(RSLT_LAYOUT_FOOTER, AET_OBJ_LOOP, &s0.obj, one ? "my_rank_A" : "my_rank_B", "in_st",
                               "out_st", "in_st", "out_st", 7.0f);
    aet_node_set_callback("rank00_DM", &s0.obj, rslt_cb_band_icon, uintptr_t(band));
    // The plate shows the counter of the band the player's current class belongs to, even when
    // that counter is 0 and other bands are not.
    aet_node_set_callback("number00_DM", &s0.obj, rslt_cb_band_count, uintptr_t(m.bands[band]));
    s0.r3 = 1;
    AetSlot& s3 = m.slots[3];
    aet_obj_setup_segment_loop(RSLT_LAYOUT_FOOTER, AET_OBJ_LOOP, &s3.obj, one ? "icon_max_A" : "icon_max_B", "in_st",
                               "out_st", "in_st", "out_st", 7.0f);
    aet_obj_set_visible(&s3.obj, m.bands[band] >= limit);
    s3.r3 = 1;
    if (one) return;
    aet_obj_setup_segment_loop(RSLT_LAYOUT_FOOTER, AET_OBJ_LOOP, &m.slots[1].obj, "my_rank_btn", "in_st", "out_st",
                               "in_st", "out_st", 7.0f);
    aet_node_set_segment(&m.slots[1].obj, "my_rank_btn_naka", "last", nullptr, "last", nullptr);
    m.slots[1].r3 = 1;
    AetSlot& s2 = m.slots[2];
    aet_obj_setup_segment(RSLT_LAYOUT_FOOTER, 0, &s2.obj, "my_rank_window", "out_st", nullptr, 7.0f);
    // Jumps to the end of the closing segment, so the window starts closed and waits for the
    // details button.
    aet_obj_finish(&s2.obj);
    char marker[8];
    // The marker name is the number of rows: three non-zero counters pick marker 03. Holding the
    // node on that one marker keeps the window at that size.
    std::snprintf(marker, sizeof marker, "%02d", std::clamp(m.band_count, 2, 5));
    aet_node_set_range(&s2.obj, "my_rank_window_naka", marker, marker);
    aet_node_pause(&s2.obj, "my_rank_window_naka");
    m.maxed_mask = 0;
    int n = 1;
    // Rows are filled from the highest band down and skip zero counters, so a row number is not a
    // band number. With only bands 1 and 4 filled, band 4 is row 1 and band 1 is row 2. The maxed
    // mask counts rows: band 4 at the limit sets bit 0.
    for (int b = 4; b >= 0; --b) {
        if (!m.bands[b]) continue;
        char node[24];
        std::snprintf(node, sizeof node, "rank%02d_DM", n);
        aet_node_set_callback(node, &s2.obj, rslt_cb_band_icon, uintptr_t(b));
        std::snprintf(node, sizeof node, "number%02d_DM", n);
        aet_node_set_callback(node, &s2.obj, rslt_cb_band_count, uintptr_t(m.bands[b]));
        if (m.bands[b] >= limit) m.maxed_mask |= uint8_t(1u << (n - 1));
        ++n;
    }
    s2.r3 = 1;
    // One icon per window row, matched by mask bit. They start closed like the window, and the
    // details button opens and closes them together with it.
    for (int i = 0; i < 5; ++i) {
        AetSlot& s = m.slots[4 + i];
        char comp[24];
        std::snprintf(comp, sizeof comp, "icon_max_B%02d", i + 1);
        aet_obj_setup_segment(RSLT_LAYOUT_FOOTER, 0, &s.obj, comp, "out_st", nullptr, 7.0f);
        aet_obj_finish(&s.obj);
        aet_obj_set_visible(&s.obj, (m.maxed_mask >> i) & 1);
        s.r3 = 1;
    }
}

}  // namespace

void rslt_myrank_update(RsltWork* w) {
    RsltMyRank& m = w->myrank;
    if (w->mode != 0) {
        footer_bands(w);
        // Slots 1, 2 and 4 to 8 are only built with two or more counters, so the details button is
        // ignored below that.
        if (m.band_count >= 2 && pressed(m.details_region)) {
            m.details_open = !m.details_open;
            aet_node_set_segment(&m.slots[1].obj, "my_rank_btn_naka", m.details_open ? nullptr : "loop_end",
                                 m.details_open ? "loop_st" : "last", m.details_open ? "loop_st" : nullptr,
                                 m.details_open ? "loop_end" : nullptr);
            footer_open_close(m.slots[2], m.details_open);
            for (int i = 4; i <= 8; ++i) footer_open_close(m.slots[i], m.details_open);
            scr_se(kCueDetails);
        }
    }
    // Slot 9: the rematch timer plate.
    AetSlot& s9 = m.slots[9];
    // Needs the start request and w->rematch in the same update; has() keeps a repeated request
    // from restarting a plate already shown.
    if (m.rematch_timer_start && w->rematch && !has(s9)) {
        setup_loop(s9, 0x120001, "btn_rematch_time", 7.0f);
        m.rematch_closing = 0;
    }
    if (has(s9)) {
        // When the rematch ends the plate plays its closing part first. Only after that is the
        // object released and replaced by a bare one, so has() turns false and a later request can
        // build it again.
        if (!w->rematch && !m.rematch_closing) {
            if (s9.obj) s9.obj->flags &= ~AET_OBJ_LOOP;
            aet_obj_set_segment(&s9.obj, "loop_end", nullptr);
            m.rematch_closing = 1;
        } else if (m.rematch_closing && aet_obj_is_finished(&s9.obj)) {
            aet_obj_release(&s9.obj);
            aet_obj_ensure(&s9.obj);
            m.rematch_closing = 0;
        }
        // Tested again because the branch above may just have released the plate.
        if (has(s9)) {
            const int secs = rslt_rematch_seconds();
            aet_node_set_callback("rematch_count_DM", &s9.obj, rslt_cb_rematch_seconds, uintptr_t(std::max(secs, 0)));
            aet_obj_set_visible(&s9.obj, secs >= 0);
        }
    }
    // Slot 10: the time-up notice.
    const bool up = rslt_is_time_up();
    // end_shown holds the previous frame's answer, so the notice and its sound start once per
    // time-up. If the time-up is taken back, the notice is hidden and can play again.
    if (up && !m.end_shown) {
        aet_obj_set_visible(&m.slots[10].obj, true);
        aet_obj_restart(&m.slots[10].obj);
        aet_obj_resume(&m.slots[10].obj);
        scr_se(kCueTimeUp);
    } else if (!up && m.end_shown) {
        aet_obj_set_visible(&m.slots[10].obj, false);
    }
    m.end_shown = up;
    for (AetSlot& s : m.slots)
        if (s.obj) aet_obj_update(s.obj);
    // The start request lasts for one update, whether or not it was used.
    m.rematch_timer_start = 0;
}

void rslt_myrank_draw(RsltWork* w) { aet_obj_draw_array(w->myrank.slots, RSLT_FOOTER_SLOTS); }

// Closes the details at once, without the closing animation: the button is pinned to its last
// marker, and the window and its row icons jump to their end.
void rslt_myrank_close(RsltMyRank* m) {
    m->details_open = 0;
    if (m->band_count >= 2) {
        aet_node_set_range(&m->slots[1].obj, "my_rank_btn_naka", "last", "last");
        for (int i : {2, 4, 5, 6, 7, 8}) {
            AetSlot& s = m->slots[i];
            if (!has(s)) continue;
            s.obj->flags &= ~AET_OBJ_LOOP;
            aet_obj_set_segment(&s.obj, "out_st", nullptr);
            aet_obj_finish(&s.obj);
        }
    }
    for (AetSlot& s : m->slots) s.r3 = 1;
}

void rslt_myrank_release(RsltWork* w) {
    RsltMyRank& m = w->myrank;
    aet_obj_free_array(m.slots, RSLT_FOOTER_SLOTS);
    if (m.details_region) touch_region_destroy(&m.details_region);
    m.details_region = nullptr;
}

// ---- callbacks ----

namespace {

// `on_pixels`: an upright sprite at its own size lands on whole pixels (a scaled or turned
// one is filtered anyway).
void draw_shifted(const SprDraw* node, uint32_t sprite, float x, bool on_pixels) {
    // Works on a copy, so the node's own sprite and position are unchanged for whoever draws it
    // next.
    SprDraw d = *node;
    d.sprite_id = sprite;
    d.texture = nullptr;
    // A node drawn through its matrix ignores pos: the shift goes into the matrix (local units).
    if (d.flags & SPR_USE_MATRIX) {
        // Elements 12 and 13 are the translation, 0 and 1 the direction and scale of the local x
        // axis. With x 10 and a scale of 0.5 the sprite moves 5 right; turned by 90 degrees at
        // full scale it moves 10 along y instead.
        d.matrix[12] += x * d.matrix[0];
        d.matrix[13] += x * d.matrix[1];
        if (on_pixels && d.matrix[0] == 1.0f && d.matrix[1] == 0.0f && d.matrix[4] == 0.0f && d.matrix[5] == 1.0f)
            d.matrix[12] = std::round(d.matrix[12]), d.matrix[13] = std::round(d.matrix[13]);
    } else {
        d.pos[0] += x;
        if (on_pixels && d.scale[0] == 1.0f && d.scale[1] == 1.0f && d.rot[2] == 0.0f)
            d.pos[0] = std::round(d.pos[0]), d.pos[1] = std::round(d.pos[1]);
    }
    spr_draw(&d);
}

}  // namespace

void rslt_draw_sprite_shifted(const SprDraw* node, uint32_t sprite, float x) { draw_shifted(node, sprite, x, false); }

void rslt_draw_sprite_on_pixels(const SprDraw* node, uint32_t sprite, float x) { draw_shifted(node, sprite, x, true); }

void rslt_draw_sprite_centred(const SprDraw* node, uint32_t sprite) {
    SprDraw d = *node;
    const int ow = spr_get_width(node->sprite_id), oh = spr_get_height(node->sprite_id);
    const int nw = spr_get_width(sprite), nh = spr_get_height(sprite);
    d.sprite_id = sprite;
    d.texture = nullptr;
    // Keeps the new sprite on the old one's centre: a 48 wide sprite in place of a 64 wide one
    // moves by 8. An axis whose size is unknown is left as it is.
    if (ow > 0 && nw > 0) d.pos[0] += float(ow - nw) * 0.5f;
    if (oh > 0 && nh > 0) d.pos[1] += float(oh - nh) * 0.5f;
    spr_draw(&d);
}

// Comparing only the low 32 bits lets a -1 passed as a pointer-sized value match.
bool rslt_cb_sprite_scaled(SprDraw* s, uintptr_t sprite) {
    // The node record carries its matrix (and so its scale); -1 draws nothing.
    if (uint32_t(sprite) != 0xFFFFFFFFu) rslt_draw_sprite_shifted(s, uint32_t(sprite), 0);
    return true;
}

bool rslt_cb_token_icon(SprDraw* s, uintptr_t index) {
    // Ours: the five token-battle icons follow each other from 0x400100.
    rslt_draw_sprite_shifted(s, 0x400100u + uint32_t(std::min<uintptr_t>(index, 4)), 0);
    return true;
}

bool rslt_cb_number_text(SprDraw* s, uintptr_t frame) {
    const RsltFrame* f = reinterpret_cast<const RsltFrame*>(frame);
    return f ? rslt_cb_number(s, uintptr_t(intptr_t(f->plate_number))) : true;
}

// Returns 0 with an empty `out` when there is no alias. Otherwise it is snprintf's length, which
// may exceed `size` if the text was cut, so use it only as a test for text.
int rslt_alias_markup(uint32_t colour, const char* alias, size_t alias_size, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!alias || !alias[0]) return 0;
    // The alias is the player's data: its own control bytes are dropped so only our colour
    // codes reach the text printer.
    char clean[64];
    size_t n = 0;
    // The cast matters where char is signed: bytes from 0x80 up, as in multi-byte text, would
    // otherwise be negative and be dropped as control bytes. alias_size also bounds the read when
    // the alias has no terminator.
    for (size_t i = 0; i < alias_size && alias[i] && n + 1 < sizeof clean; ++i)
        if (uint8_t(alias[i]) >= 0x20 && alias[i] != 0x7F) clean[n++] = alias[i];
    clean[n] = 0;
    // The literal is split after the escape because c is a hex digit and would otherwise be read
    // as part of it.
    return std::snprintf(out, size, "\x1b" "c#0x%08x\x1b?-1\x1d%s\x1b?0\x1d", unsigned(colour), clean);
}

bool rslt_cb_alias_text(SprDraw* s, uintptr_t frame) {
    const RsltFrame* f = reinterpret_cast<const RsltFrame*>(frame);
    char text[160];
    if (!f || rslt_alias_markup(uint32_t(f->alias_colour), f->alias, sizeof f->alias, text, sizeof text) <= 0) return true;
    return rslt_cb_text(s, uintptr_t(text));
}

// Digits are spaced by the zero sprite's width plus 2, or by 26 when that width is unknown.
// `format` decides the padding, so 7 with %02d is drawn as 07.
int rslt_draw_digits(const SprDraw* node, int value, const char* format) {
    uint32_t digits[11];
    for (int i = 0; i < 10; ++i) digits[i] = kDigit0 + uint32_t(i);
    digits[10] = kDigit0;
    const int w = spr_get_width(kDigit0);
    return spr_draw_number(node, value, format, float(w > 0 ? w + 2 : 26), digits);
}

// Returning true without drawing leaves the node blank, which is how unused plate nodes are
// emptied.
bool rslt_cb_nothing(SprDraw*, uintptr_t) { return true; }

bool rslt_cb_title_sprite(SprDraw* s, uintptr_t) {
    // Co-operative battles win over any event. Otherwise the event title needs play type 6 and an
    // event code whose upper four bits are neither 2 nor 5: 0x3012 has sub-type 3 and gets it,
    // while 0x5012 gets the normal title.
    const uint32_t id = is_coop_battle() ? 0x87014C : (game_flow().play_type == 6 && game_flow().event_code &&
                                                       ((game_flow().event_code >> 12) & 0xF) != 2 &&
                                                       ((game_flow().event_code >> 12) & 0xF) != 5)
                                                          ? 0x120074
                                                          : 0x4001A7;
    rslt_draw_sprite_shifted(s, id, 0);
    return true;
}

bool rslt_cb_sprite(SprDraw* s, uintptr_t sprite) {
    rslt_draw_sprite_shifted(s, uint32_t(sprite), 0);
    return true;
}

bool rslt_cb_balloon_text(SprDraw* s, uintptr_t index) {
    // Indexes above 4 use the fifth text. Index 2 reads string 0x80000B3, and an empty string
    // leaves the balloon blank.
    const uint32_t i = uint32_t(std::min<uintptr_t>(index, 4));
    const char* text = strtbl_get(0x80000B1u + i);
    if (!text || !*text) return true;
    spr_draw_text(13, text, s, 13.0f, 0xFF000000u, 0, 0);
    return true;
}

bool rslt_cb_text(SprDraw* s, uintptr_t text) {
    // The text takes its layout from the node being drawn, so this works only from inside a node
    // callback; elsewhere there may be no current node and nothing is drawn.
    AetNode* n = aet_current_node();
    if (text && n) aet_node_draw_text(&n->params, reinterpret_cast<const char*>(text), s);
    return true;
}

bool rslt_cb_avatar(SprDraw* s, uintptr_t player) {
    const int p = int(intptr_t(player));
    if (p < 0 || p > 23) return true;
    AvatarInst* a = avatar_find(get_player_avatar_key(p));
    if (a) {
        avatar_draw(a, s, 4);
        avatar_release(&a);  // the find's reference is dropped
    }
    return true;
}

bool rslt_cb_level(SprDraw* s, uintptr_t level) {
    // Levels are stored from 0 and shown from 1: 0 prints as 1, and anything from 998 up prints as
    // 999.
    const int lv = std::clamp(int(level), 0, 998);
    char text[64];
    std::snprintf(text, sizeof text, "\x1bZ11\x1bz11\x1d\x1bY3\x1d\x1b?-1\x1dLv.\x1b?0\x1d%d", lv + 1);
    return rslt_cb_text(s, uintptr_t(text));
}

bool rslt_cb_number(SprDraw* s, uintptr_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(intptr_t(value)));
    return rslt_cb_text(s, uintptr_t(text));
}

bool rslt_cb_class_icon(SprDraw* s, uintptr_t cls) {
    rslt_draw_sprite_shifted(s, uint32_t(class_emblem_sprite(int(std::min<uintptr_t>(cls, 45)))), 0);
    return true;
}

bool rslt_cb_difficulty(SprDraw* s, uintptr_t band) {
    // Entries 2 and 3 are the same sprite, so the clamp to 3 shows any larger value as band 2, the
    // highest that rslt_grade_band returns.
    static const uint32_t k[4] = {0x400187, 0x400170, 0x4001B6, 0x4001B6};
    rslt_draw_sprite_centred(s, k[std::min<uintptr_t>(band, 3)]);
    return true;
}

bool rslt_cb_band_icon(SprDraw* s, uintptr_t band) {
    // Indexed by the bands of rslt_class_band. The sprite ids do not follow the band order, so
    // they cannot be computed from the first one.
    static const uint32_t k[5] = {0x400116, 0x400119, 0x40011A, 0x400118, 0x400117};
    rslt_draw_sprite_shifted(s, k[std::min<uintptr_t>(band, 4)], 0);
    return true;
}

bool rslt_cb_band_count(SprDraw* s, uintptr_t count) {
    char text[64];
    // A counter at or above the limit is printed in a colour of its own, by the same test that
    // shows the max icons.
    if (int(count) < rslt_band_limit()) std::snprintf(text, sizeof text, "%d", int(count));
    else std::snprintf(text, sizeof text, "\x1b" "c#0xffffea00\x1b?-1\x1d%d\x1b?0\x1d", int(count));
    return rslt_cb_text(s, uintptr_t(text));
}

bool rslt_cb_rematch_seconds(SprDraw* s, uintptr_t seconds) {
    // Kept to two digits: 125 seconds show as 99 until the count falls below that.
    rslt_draw_digits(s, std::clamp(int(seconds), 0, 99), "%02d");
    return true;
}

int token_bonus_of_kind(int kind) {
    static const int k[5] = {15, 20, 25, 30, 35};
    return kind >= 0 && kind <= 4 ? k[kind] : 0;
}

// Maps the value onto a gauge of three equal thirds, although the tiers 0 to 15, 15 to 22 and 22
// to 50 differ in width. A value of 18 is 3/7 into tier 1, so the position is (3/7 + 1) / 3, about
// 0.476. Negative or NaN gives 0, and 50 or more gives a full gauge in tier 2.
float coop_difficulty_gauge(float value, int* tier) {
    static const float t[4] = {0, 15, 22, 50};
    int tr = 0;
    float pos = 0;
    if (value < 0 || std::isnan(value)) {
        tr = 0, pos = 0;
    } else if (value >= 50) {
        tr = 2, pos = 1.0f;
    } else {
        for (int i = 1; i <= 3; ++i)
            if (value < t[i]) {
                tr = i - 1;
                pos = ((value - t[i - 1]) / (t[i] - t[i - 1]) + float(i - 1)) * 0.33333334f;
                break;
            }
    }
    // `tier` may be null when only the position is wanted.
    if (tier) *tier = tr;
    return pos;
}
