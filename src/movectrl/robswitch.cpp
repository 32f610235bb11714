// The animated weapon switch of the upper body: holster the held weapon, draw the next
// one and show or hide the weapons' part models in step with the switch action, plus
// the weapon flags the upper-body step leaves for the arms code.
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "model/robact.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmotion.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// The arms units' own part models and slots.
void part_state(ArmsUnit* u, int slot, int flag, float seconds) { arms_unit_slot_part_motion(&u, slot, flag, seconds); }
// These wrappers take u by value and pass the address of their own copy, so the caller's pointer
// cannot be changed through them.
void part_setup(ArmsUnit* u, int slot, int flag, float seconds) { arms_unit_slot_part_setup(slot, &u, flag, seconds); }
void select_slot(ArmsUnit* u, int slot) { arms_unit_select_slot(slot, &u); }
// 0x400 held, 0x800 set up: the slot's part is shown.
uint32_t part_flags(const ArmsUnit* u, int slot) {
    // The slot is checked against both the unit's count and the size of the array, and a bad one
    // reads as a part that is not shown.
    if (!u || slot < 0 || slot >= u->slot_count || slot >= int(sizeof u->slots / sizeof u->slots[0])) return 0;
    const RobPartAction* a = rob_act_get(u->slots[slot].model);
    return a ? a->flags & (RA_HELD | RA_SETUP) : 0;
}
// The shot motion ("shoot0") of the unit's current slot's part, forward or back.
void shoot(ArmsUnit* u, bool forward, float seconds) {
    if (u && u->current) rob_act_shoot(u->current->model, 0, forward, seconds);
}
bool has_dry_slot(const ArmsUnit* u) { return u && arms_unit_is_dry(*u); }
void set_unit_flag(ArmsUnit* u, uint32_t flag, bool on) {
    if (u) u->flags = on ? (u->flags | flag) : (u->flags & ~flag);
}

// Length of the part motions in an animated switch; the paths that complete a switch at once pass
// 0 in its place.
constexpr float kSwitchTime = 0.3f;

ArmsUnit* unit_of(const RobMotion& m, int link) { return (link >= 0 && link <= 7) ? m.links[link].unit : nullptr; }
int kind_of(const RobMotion& m, int link) { return (link >= 0 && link <= 7) ? m.links[link].kind : 0; }
// A link with a negative stored slot stands for whatever slot its unit has current; -1 is returned
// for a link without a unit.
int slot_of(const RobMotion& m, int link) {
    ArmsUnit* u = unit_of(m, link);
    if (!u) return -1;
    const int s = m.links[link].slot;
    return s >= 0 ? s : robmotion_current_slot(u);
}

void play_state(const RobMotion& m, int link, int flag, float t) {
    if (ArmsUnit* u = unit_of(m, link)) part_state(u, slot_of(m, link), flag, t);
}
void play_setup(const RobMotion& m, int link, int flag, float t) {
    if (ArmsUnit* u = unit_of(m, link)) part_setup(u, slot_of(m, link), flag, t);
}
void select(const RobMotion& m, int link) {
    if (ArmsUnit* u = unit_of(m, link)) select_slot(u, slot_of(m, link));
}
// The part is set up before it is held, with the slot selected in between; holster() undoes the
// two states in the opposite order.
void draw(const RobMotion& m, int link, float t) {
    play_setup(m, link, 1, t);
    select(m, link);
    play_state(m, link, 1, t);
}
void holster(const RobMotion& m, int link, float t) {
    play_state(m, link, 0, t);
    play_setup(m, link, 0, t);
}
bool has_switch_kind(const RobMotion& m, int link) { return arms_switch_kind(arms_link_arms_id(m, link)) != 0; }

// Every link with a shown part on a slot other than its unit's current one is hidden.
void hide_shown(const RobMotion& m, int except) {
    for (int link = 0; link < 8; ++link) {
        if (link == except) continue;
        ArmsUnit* u = unit_of(m, link);
        if (!u || !arms_type_has_switch_motion(arms_link_arms_type(m, link))) continue;
        const int slot = slot_of(m, link);
        // A part on its unit's current slot is spared even when it is reached through a link other
        // than except, so two links to one slot do not hide the weapon in use.
        if ((part_flags(u, slot) & 0xC00u) && slot != robmotion_current_slot(u)) holster(m, link, 0.f);
    }
}

}  // namespace

void robmotion_arms_parts_play(ArmsUnit* u, int slot, int flag) {
    if (!u) return;
    part_state(u, slot, flag, 0.f);
    part_setup(u, slot, flag, 0.f);
}
uint32_t robmotion_arms_part_flags(const ArmsUnit* u, int slot) { return u ? part_flags(u, slot) : 0; }

// 255 means "none" in the byte-sized request and stage fields, while 0 is the rest value of the
// special links' states. cur_link is kept, so the weapon in hand stays the same.
void robmotion_reset_weapon_switch(RobMotion& m) {
    m.motion_flags &= ~RMF_SPECIAL_SWITCH;
    m.active_link = m.cur_link;
    m.switch_byte = m.req_slot = m.req_slot2 = m.req_type_ab = m.switch_stage = 255;
    m.switch_reason = 0;
    const uint8_t arg = m.link4_arg;
    m.switch_flag = m.link4_state = m.link4_flag = m.link5_flag = m.link5_state = 0;
    m.type12_state = m.link6_state = m.link6_level = m.link6_flag = 0;
    m.link4_arg = arg;
    m.arms_override = -1;
    m.link7_state = 0;
}

namespace {

// Opens the switch by moving the stage from 255 (none) to 0. The later steps raise it: 1 when the
// old part is no longer held, 2 when it is put away, 3 when the target is set up and 4 when the
// target is held. Since the stage leaves 255 once per switch, the event for leaving link 5 is
// raised only once.
void note_target(RobMotion& m, int target) {
    m.motion_flags &= ~2u;
    if (target != 6) m.motion_flags |= 4u;
    else m.motion_flags &= ~4u;
    if (m.switch_stage == 255) {
        if (target != 5 && m.cur_link == 5) m.switch_events |= 1u << 7;
        m.switch_stage = 0;
    }
}

// Waits for the upper motion to change, so that the part moves with the holster motion. Stage 1
// then blocks a second run. Which event bit is raised depends on whether the old weapon has a
// switch kind.
void holster_step(RobMotion& m) {
    if (m.switch_stage != 255 && m.switch_stage >= 1) return;
    if (!(m.state & RM_UPPER_CHANGED)) return;
    play_state(m, m.cur_link, 0, kSwitchTime);
    m.switch_events |= has_switch_kind(m, m.cur_link) ? (1u << 3) : (1u << 1);
    m.switch_stage = 1;
}

void holstered_step(RobMotion& m) {
    if (m.switch_stage != 255 && m.switch_stage >= 2) return;
    // The motion's event 8 times this step. A current link without a unit has no part to wait for,
    // so it passes as soon as holster_step() has reached stage 1.
    if (!((m.motion_events & (1u << 8)) || (!unit_of(m, m.cur_link) && m.switch_stage == 1))) return;
    play_setup(m, m.cur_link, 0, kSwitchTime);
    m.switch_stage = 2;
}

// active_link trails the target until draw_begin_step() moves it, so in the early stages only the
// override and stray parts are handled. At stage 3 or 4 a difference means that the target changed
// in mid-switch: the part already coming out is put away at once, and the true result makes
// draw_begin_step() start again for the new target.
bool hide_others_step(RobMotion& m, int target) {
    if (target == m.active_link) return false;
    bool finished = false;
    if (m.switch_stage == 3 || m.switch_stage == 4) {
        if (m.switch_stage == 4) play_state(m, m.active_link, 0, 0.f);
        play_setup(m, m.active_link, 0, 0.f);
        if (target == 4) m.motion_flags |= 2u;
        if (target == 6) m.motion_flags |= 4u;
        finished = true;
    }
    // This override lasts until draw_begin_step() writes its own. Reason 3, for example, gives
    // ARMS_NONE here and -1 once the draw begins.
    if (m.switch_stage <= 4) {
        if (one_of(m.switch_reason, {2, 4, 6})) m.arms_override = -1;
        else if (one_of(m.switch_reason, {3, 5})) m.arms_override = ARMS_NONE;
    }
    hide_shown(m, target);
    return finished;
}

void draw_begin_step(RobMotion& m, int target, bool forced) {
    // A draw normally begins when the upper motion enters phase 1. A link with kind bit 4 on
    // either side skips that wait, and a forced run ignores the stage, so a switch already at 4
    // goes back to 3.
    const bool early = m.switch_stage == 255 || m.switch_stage < 3;
    const bool run = forced || (early && m.upper_phase == 1 && (m.state & RM_UPPER_PHASE)) ||
                     (early && ((kind_of(m, m.cur_link) & 4) || (kind_of(m, target) & 4)));
    if (!run) return;
    m.active_link = target;
    switch (m.switch_reason) {
        case 2: m.arms_override = m.link4_arg ? 574 : ARMS_NONE; break;
        case 4: m.arms_override = ARMS_NONE; break;
        case 3: case 5: case 7: case 8: m.arms_override = -1; break;
        default: break;
    }
    play_setup(m, target, 1, kSwitchTime);
    // Link 7 raises no event here; draw_step() raises its own bit 8.
    if (target != 7) m.switch_events |= has_switch_kind(m, target) ? (1u << 2) : 1u;
    m.switch_stage = 3;
}

void draw_step(RobMotion& m, int target) {
    const bool early = m.switch_stage == 255 || m.switch_stage < 4;
    if (!early) return;
    const bool no_unit = !unit_of(m, target);
    const bool staged = m.switch_stage != 255 && m.switch_stage >= 3;
    // Event 7 of the motion times the moment the weapon is in hand. A target without a unit needs
    // no event and passes once stage 3 is reached, which can be in the same frame.
    if (!((m.motion_events & (1u << 7)) || (no_unit && staged))) return;
    // The event came before draw_begin_step() ran, so the skipped work is made up at once: the old
    // part is put away and the new one set up without a timed motion.
    if (m.switch_stage == 255 || m.switch_stage < 3) {
        holster(m, m.cur_link, 0.f);
        if (no_unit) {
            m.cur_link = target;
            m.switch_stage = 4;
            if (target == 7) m.switch_events |= 1u << 8;
            return;
        }
        play_setup(m, target, 1, 0.f);
    }
    select(m, target);
    play_state(m, target, 1, kSwitchTime);
    if (target == 7) m.switch_events |= 1u << 8;
    m.switch_stage = 4;
    // Until here cur_link names the old weapon, which the holster steps rely on to find its parts.
    m.cur_link = target;
}

// The upper motion's fire event: a charged dual weapon's sub-unit (the second of the pair
// on the boost and guard classes) and, in the body-fire actions, the body arms the main
// weapon's type names fire with it.
void fire_event(RobMotion& m, ArmsUnit* U, int T) {
    if (U && U->current && U->current_slot >= 0 && U->current_slot < 4 &&
        get_arms_record(U->current->arms_id, false).group == 60 && arms_unit_current_variant(&U) >= 1) {
        const int cls = robmotion_move_class(m, false);
        robmotion_fire_dual(m, U->current_slot, cls == 4 || cls == 5, U->current->charge_level);
    }
    if ((T != 14 && T != 20) || robmotion_posture(m, true) == 0) return;
    // index8 is limited to 0 through 11 before it is handed on.
    const int c = m.index8 < 0 ? 0 : m.index8 > 11 ? 11 : m.index8;
    if (T == 20) {
        robmotion_fire_body(m, 0, c, true);
        return;
    }
    // Without a main unit the type is -1, which matches neither case, so nothing is fired. Type 5
    // fires body arms 1 and type 6 body arms 0.
    const int type = m.main_unit ? arms_unit_slot_group(&m.main_unit, -1) : -1;
    if (type == 5 || type == 6) robmotion_fire_body(m, type == 5 ? 1 : 0, c, false);
}

}  // namespace

// While the upper action is of type 4 the switch advances by stages, and the chosen target is kept
// in next_link. In the first frame of any other action the switch is completed from the stage it
// had reached, and all its working fields return to rest. Thus an interrupted switch still ends
// with the new weapon in hand.
void robmotion_update_weapon_switch(RobMotion& m, int mode, float value) {
    if (m.link4_state > 0) {
        m.motion_flags &= ~RMF_SPECIAL_SWITCH;
        m.link5_state = m.link5_flag = m.link6_state = m.link6_flag = 0;
        m.link7_state = 0;
    }
    int code = 0;
    const int target = robmotion_pick_switch_target(m, &code);
    const int T = robmotion_action_type(m, true);
    if (T == 4) {
        if (target >= 0) {
            m.next_link = target;
            m.switch_reason = code;
            if (target != m.cur_link && (m.link4_state == 1 || m.link5_state == 1 || m.link6_state == 1)) {
                ArmsUnit* u = unit_of(m, m.cur_link);
                const int type = arms_link_arms_type(m, m.cur_link);
                // Only an ordinary weapon on links 0 to 3 that is not dry is remembered; otherwise
                // alt_link falls back to 0.
                const bool keep = (!u || !has_dry_slot(u)) && m.cur_link >= 0 && m.cur_link <= 3 &&
                                  !has_switch_kind(m, m.cur_link) && !one_of(type, {22, 30, 32, 57, 105, 31, 89});
                m.alt_link = keep ? m.cur_link : 0;
            }
            // A target with kind bit 4 has no holster phase. Jumping to stage 2 passes over
            // holster_step() and holstered_step(), and draw_begin_step() then accepts the same
            // kind bit in this frame.
            if ((kind_of(m, target) & 4) && (m.switch_stage == 255 || m.switch_stage < 2)) {
                m.switch_stage = 2;
                holster(m, m.cur_link, 0.f);
            }
            if (code >= 1 && code <= 9) {
                // The order matters: each step tests the stage the one before it may have raised,
                // so several stages can pass in one frame.
                note_target(m, target);
                holster_step(m);
                holstered_step(m);
                const bool forced = hide_others_step(m, target);
                draw_begin_step(m, target, forced);
                draw_step(m, target);
            }
            m.upper_rate = (kind_of(m, target) & 1) ? value : 1.f;
            m.switch_flag = 0;
            if (target >= 0 && target <= 3) m.req_slot2 = m.req_type_ab = 255;
        } else {
            m.upper_rate = value;
            m.switch_flag = 0;
        }
        return;
    }
    if (m.next_link >= 0) {
        if (m.next_link != m.cur_link) {
            const int st = m.switch_stage == 255 ? 0 : m.switch_stage;
            // Up to stage 2 the target still has to be set up and drawn, and at stage 0 the old
            // part is also still held. At stage 3 only the selection and the held state are
            // missing. At stage 4 draw_step() has already moved cur_link.
            if (st <= 2) {
                if (st == 0) play_state(m, m.cur_link, 0, 0.f);
                play_setup(m, m.cur_link, 0, 0.f);
                draw(m, m.next_link, 0.f);
            } else if (st == 3) {
                select(m, m.next_link);
                play_state(m, m.next_link, 1, 0.f);
            }
        }
        // From 2 to 9, even reasons enter a special link and odd ones leave it: 2 and 3 belong to
        // link 4, 4 and 5 to link 5, 6 and 7 to link 6, 8 and 9 to link 7. Only the odd ones clear
        // the link's state.
        switch (m.switch_reason) {
            case 2: m.motion_flags |= 2u, m.link4_flag = 0; break;
            case 3: m.motion_flags &= ~2u, m.link4_flag = 0, m.link4_state = 0; break;
            case 4: m.link5_flag = 0; break;
            case 5: m.link5_flag = 0, m.link5_state = 0; break;
            case 6:
                m.motion_flags |= 4u;
                // If this frame's pick is already code 7, leaving link 6, the flag is kept for
                // that switch.
                if (code != 7) m.link6_flag = 0;
                break;
            case 7: m.motion_flags &= ~4u, m.link6_flag = 0, m.link6_state = 0; break;
            case 8:
                if (code != 9) m.motion_flags &= ~RMF_SPECIAL_SWITCH;
                break;
            case 9: m.link7_state = 0, m.motion_flags &= ~RMF_SPECIAL_SWITCH; break;
            default: break;
        }
        m.switch_flag = 0;
        if (m.next_link <= 3) m.req_slot2 = m.req_type_ab = 255;
        m.cur_link = m.next_link;
    } else if (mode == 2 && target >= 0 && target != m.cur_link &&
               (m.switch_reason == 0 || (m.switch_reason == 1 && m.req_slot == 255)) && T == 0) {
        // In mode 2 a new target is taken over without stages, but only from action type 0 and
        // with no other switch reason or slot request pending.
        holster(m, m.cur_link, 0.f);
        draw(m, target, 0.f);
        m.cur_link = target;
    }
    m.switch_reason = 0;
    // The held weapon is shown, the other shown parts hidden.
    if (ArmsUnit* u = unit_of(m, m.cur_link)) {
        if (arms_type_has_switch_motion(arms_link_arms_type(m, m.cur_link)) &&
            (part_flags(u, slot_of(m, m.cur_link)) & 0xC00u) != 0xC00u) {
            play_setup(m, m.cur_link, 1, 0.f);
            play_state(m, m.cur_link, 1, 0.f);
        }
    }
    hide_shown(m, m.cur_link);
    m.active_link = m.cur_link;
    m.req_slot = 255;
    // The steps take 255 as "no switch begun", and next_link below 0 keeps the completion above
    // from running again.
    m.switch_stage = 255;
    m.next_link = -1;
}

bool robmotion_update_upper_arms(RobMotion& m, RobMotionModel* model, int mode, float value) {
    if (!model) return true;
    // The switch runs first because it can change cur_link, from which the unit and held slot
    // below are taken.
    robmotion_update_weapon_switch(m, mode, value);
    // The bits for links 4 and 6 are set again whenever those links are at rest, even if
    // note_target() cleared them in this frame.
    if (m.link4_state == 0) m.motion_flags |= 2u;
    if (m.link6_state == 0) m.motion_flags |= 4u;
    ArmsUnit* U = unit_of(m, m.cur_link);
    if (!U) U = m.main_unit;
    const int T = robmotion_action_type(m, true);
    const uint32_t E = m.motion_events;
    ArmsSlot* held = U ? U->current : nullptr;
    const int arms_id = held ? held->arms_id : ARMS_NONE;
    const int type = held ? get_arms_record(arms_id, false).group : -1;
    if (U) set_unit_flag(U, 0x100, T == 1 || T == 3);
    // The reload motion lasts what is left of the slot's reload.
    if ((m.state & RM_RELOAD_ENTERED) && held) m.reload_frames = held->reload_frames - held->reload_progress;
    // These weapons fire from another muzzle in their variant motions: back to the first.
    const bool settled = m.next_link < 0 && m.switch_stage == 255;
    if (settled && held && ((m.state & RM_UPPER_IDLE_ENTERED) || (m.index4_prev != 0 && m.index4 == 0)) &&
        (one_of(arms_id, {767, 768, 769, 770, 936})) && m.index4_req == 0)
        held->muzzle.current = held->muzzle.first;
    // The pump weapons' shot motion runs forward with the upper motion and back after it.
    if (one_of(type, {19, 40, 79})) {
        // Converts motion frames to seconds at 60 a second: frame 30 gives 0.5.
        const float t = model->frame(1) * (1.f / 60.f);
        if (E & (1u << 5)) {
            shoot(U, true, t);
            if (arms_id != 558) m.motion_flags |= 1u;
        }
        // Bit 0 of motion_flags records that a return motion is owed. If the action leaves types 1
        // and 3 before event 4 arrives, the part is still run back.
        if ((E & (1u << 4)) || ((m.motion_flags & 1u) && T != 1 && T != 3)) {
            shoot(U, false, t);
            m.motion_flags &= ~1u;
        }
    } else {
        m.motion_flags &= ~1u;
    }
    if (U) {
        if (T == 4) arms_unit_cancel_mode(&U);
        if (E & (1u << 3)) arms_unit_play_reload(&U);
        if (E & (1u << 2)) arms_unit_part_motion(&U, 1, kSwitchTime);
    }
    if (mode != 2 && (E & 1u)) fire_event(m, U, T);
    // A weapon without a switch motion (the equipment) is put away at rest while its part
    // is neither held nor set up and no special link is being drawn.
    if (held && (T == 0 || T == 5) && !m.link4_state && !m.link5_state && !m.link6_state &&
        !(part_flags(U, U->current_slot) & 0xC00u) && arms_switch_kind(arms_id) != 1) {
        arms_unit_part_motion(&U, 0, 0.f);
        arms_unit_part_setup(&U, 0, 0.f);
    }
    if (mode == 2) {
        // Mode 2 plays only the shot motion; the unit flags below and fire_event() above are left
        // out.
        if (E & 2u) shoot(U, true, 0.f);
    } else if (U && (E & 2u)) {
        set_unit_flag(U, 0x80, true);
        if (one_of(type, {32, 30, 22, 57, 105})) m.switch_flag = 1;
    } else if (U && (E & (1u << 25))) {
        U->flags2 |= 0x8u;
    }
    return true;
}
