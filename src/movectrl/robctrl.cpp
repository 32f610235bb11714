// Robot controller: construction, reset, the special-movement choice, the body, the
// melee-hit table and the queries.
#include "movectrl/robctrl.h"

#include <initializer_list>

#include "arms/armstable.h"
#include "base/objhandle.h"
#include "field/objaccess.h"
#include "model/motdata.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"
#include "model/colworld.h"

namespace {

// Where the special movement's target stands: a player's robot from the player records,
// any other object from the object accessors; false when unknown.
bool target_position(int32_t handle, Vec3& out) {
    const ObjHandle h = uint32_t(handle);
    if (obj_handle_kind(h) == OBJ_KIND_PLAYER) return get_player_position(PlayerId(obj_handle_index(h)), out);
    return obj_handle_position(h, &out);
}

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

// The weapon a glide or type-26 test looks at: slot 3 of a unit with more than three
// slots, else its current slot.
int glide_slot_arms(const RobCtrl& c) {
    ArmsUnit* u = c.motion.main_unit;
    if (!u) return ARMS_NONE;
    const int slot = robmotion_slot_count(u) > 3 ? 3 : robmotion_current_slot(u);
    return slot < 0 ? ARMS_NONE : robmotion_slot_arms_id(u, slot);
}

// The weapon in the current slot of the linked unit, or of the main unit when cur_link is out of
// range or has no unit.
int held_arms(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = nullptr;
    if (m.cur_link >= 0 && m.cur_link <= 7) u = m.links[m.cur_link].unit;
    if (!u) u = m.main_unit;
    if (!u) return ARMS_NONE;
    const int slot = robmotion_current_slot(u);
    return slot < 0 ? ARMS_NONE : robmotion_slot_arms_id(u, slot);
}

// Frames of the turning motion (motion 1369 of bank 1) plus one; 24 while it is absent.
float turn_motion_length() {
    const MotionRecord* r = motion_get(1, 1369);
    return r ? float(r->frame_count) + 1.f : 24.f;
}

}  // namespace

// begin_flags and owner are left as they are, so move_ctrl_begin can set them before this call.
void MoveCtrl::clear_base() {
    move_dir = Vec3{0, 0, 0};
    move_speed = vert_speed = drive = 0;
    elapsed = 0;
    out_flags = 0;
    roll = yaw_turn_scale = pitch_turn_scale = 0;
    ctl_flags = 0;
}


// Puts the movement state back to its initial values and picks the parameter row. The model, the
// body and the aim targets are not touched; robctrl_reset deals with those before calling this.
void robctrl_reset_params(RobCtrl& c, int variant) {
    const RobCtrlAssembly* assembly = c.assembly;
    RobMotion motion = c.motion;
    const int player = c.player_id;
    RobCtrl fresh;
    // Every field from pos to ctrl_kind back to its initial value, the melee table cleared.
    c.pos = fresh.pos, c.prev_pos = fresh.prev_pos, c.walk_vel = fresh.walk_vel, c.extra_vel = fresh.extra_vel;
    c.push_vel = fresh.push_vel, c.anchor = fresh.anchor, c.anchor_offset = fresh.anchor_offset, c.status = 0;
    c.net_pos = c.net_prev_pos = c.net_vel = Vec3{0, 0, 0};
    c.net_has_vel = 0;
    c.ground_point = Vec3{0, 0, 0};
    c.ground_hit = 0, c.ride_handle = -1;
    for (int i = 0; i < 2; ++i) {
        c.foot_point[i] = Vec3{0, 0, 0};
        c.foot_attr[i] = 0, c.foot_hit[i] = -1, c.foot_supported[i] = 0;
    }
    c.centre_point = Vec3{0, 0, 0};
    c.centre_attr = 0, c.centre_hit = -1;
    c.on_ground = c.was_on_ground = c.jump_air = c.jump_req = c.special_seq_on = c.type55_fired = 0;
    c.jump_phase = 0, c.jump_boost = 1, c.near_ceiling = 0;
    c.motion_fx = c.motion_fx2 = 0;
    c.liquid_height = FLT_MAX;
    c.liquid_hit = c.immersion = c.prev_immersion = c.liquid_kind = 0;
    c.rot = c.aim_rot = c.look_rot = Vec3{0, 0, 0};
    c.dash_frames = c.posture_frames = c.guard_frames = c.hover_frames = 0;
    c.air_height = 0, c.energy_max = 1, c.energy = 1, c.energy_lock = 0;
    c.slide_vel = Vec3{0, 0, 0};
    c.slide_count = 0;
    c.impulse_vel = c.impulse_last = c.ext_vel = Vec3{0, 0, 0};
    c.vert_speed = c.lift = c.landing_speed = 0;
    c.gravity_on = 1, c.ctrl_kind = 0;
    // The clear follows the melee_recorded bits, so those must still be intact here.
    robctrl_clear_melee_hits(c);
    c.motion_word = 0, c.motion_word_hi = 0, c.reported_arms = -1, c.launch = -1;
    c.ceiling_point = Vec3{0, 0, 0};
    c.ceiling_hit = 0, c.ceiling_attr = -1;
    c.ceiling_height = FLT_MAX, c.body_ground_height = 0;
    c.ride_obj = -1;
    c.ride_carry = c.ride_offset = c.ride_point = c.ride_motion = Vec3{0, 0, 0};
    c.current_strength = 0, c.current_node = 0;
    c.deep_liquid = c.no_collision = c.strict_blocked = c.follow_blocked = 0;
    c.extra_top_count = 0;
    c.yaw_drift = 0;
    c.target_rot = Vec3{0, 0, 0};
    c.replica_ramp_frames = 0;
    c.param_variant = variant == 1 ? 1 : 0;
    // These are the plain row values; the assembly and the load come in with
    // robctrl_update_effective_params.
    c.params = robparam_row(c.param_variant);
    c.assembly = assembly;
    c.motion = motion;
    c.player_id = player;
}

void robctrl_init_state(RobCtrl& c) { robctrl_reset_params(c, 0); }

void robctrl_construct(RobCtrl& c, const RobCtrlAssembly* assembly, int player_id, ArmsUnit* main_unit,
                       ArmsUnit* second_handle) {
    c.assembly = assembly;
    c.player_id = player_id;
    robctrl_init_state(c);
    robmotion_construct(c.motion, main_unit, second_handle);
    c.motion.owner_player = player_id;
    for (MoveCtrl* mc : {static_cast<MoveCtrl*>(&c.glide_attack3), static_cast<MoveCtrl*>(&c.glide_attack4),
                         static_cast<MoveCtrl*>(&c.stamp), static_cast<MoveCtrl*>(&c.after_fire)}) {
        mc->begin_flags = 0;
        // The movements live inside c and point back at it, so a copy of the controller would hold
        // pointers to the old one until move_ctrl_begin sets the owner again.
        mc->owner = &c;
        mc->clear_base();
    }
    c.special = nullptr;
    c.turn_motion_length = 24;
}

// Leaves c without model and body. Until a model is set again, robctrl_select_special chooses
// nothing.
void robctrl_reset(RobCtrl& c) {
    // A body still registered is taken out of the world first, so it is never lost.
    robctrl_unregister_body(c);
    c.gait = 2;
    c.model = nullptr;
    c.move_mode = c.prev_move_mode = 0;
    c.dash_done = c.boost_done = c.guard_done = c.heavy_fall = c.free_aim = c.prev_free_aim = c.reload_req = 0;
    c.net_snap = 0;
    c.aim_target_count = 0;
    for (int32_t& h : c.aim_targets) h = -1;
    c.target_handle = -1;
    c.special_arg = c.type12_mode = 0;
    c.stick_mag = c.cur_speed = 0;
    c.action_state = c.loco_state = c.upper_request = c.lower_request = -1;
    c.move_input = c.carry_dir = c.raw_stick = c.move_target = c.look_target = c.look_angles = Vec3{0, 0, 0};
    c.boost_req = c.boost_req_prev = c.boost_held = 0;
    c.type8_pressed = c.type15_pressed = c.type19_toggle = 0;
    c.boost_window = c.boost_idle = c.fall_clamp = 0;
    robctrl_reset_params(c, 0);
    robmotion_reset(c.motion);
    c.ground_speed = 1;
    c.fx_hold = 0;
    // A motion of 47 frames gives 48; an absent one gives 24, the value set at construction.
    c.turn_motion_length = turn_motion_length();
    c.turn_frames = 20;
    c.ramp_threshold = 0.2f;
    c.special = nullptr;
    c.special_state = c.second_jump = 0;
    c.pending_slot = -1, c.pending_count = 0;
    c.hit_report = -1, c.prev_ride_handle = -1;
    c.stick_dir4 = -1, c.special_timer = -1;
}

// The order matters: clear_base would wipe what start sets in the shared fields, and start can
// read the flags and the owner.
void move_ctrl_begin(uint32_t begin_flags, MoveCtrl& mc, RobCtrl& c, const Vec3& target, const Vec3& second) {
    mc.begin_flags = begin_flags;
    mc.owner = &c;
    mc.clear_base();
    mc.start(target, second);
}

// Chooses the special movement from the upper action type, and for the glide attacks also from the
// weapon and the lower move class. Flag 4 of upper_perm asks for a start.
void robctrl_select_special(RobCtrl& c) {
    if (!c.model) {
        c.special = nullptr;
        return;
    }
    const bool requested = c.motion.upper_perm & 4;
    const int upper_type = robmotion_action_type(c.motion, true);
    if (robctrl_holds_glide_weapon(c) && robmotion_move_class(c.motion, false) == 5 && upper_type == 7) {
        // Without a request the function returns with c.special unchanged, so a running movement
        // goes on while the state still fits. A state that fits no movement reaches the end and
        // clears it.
        if (!requested) return;
        MoveCtrl* mc = robmotion_posture(c.motion, false) != 0 ? static_cast<MoveCtrl*>(&c.glide_attack3)
                                                              : static_cast<MoveCtrl*>(&c.glide_attack4);
        Vec3 target = c.ground_point;
        // A handle with its four top bits set is no handle.
        const bool no_handle = (uint32_t(c.target_handle) >> 28) == 0xF;
        // A handle of -1 has its top bits set and is skipped, leaving the ground point as target.
        // A handle tried here is cleared even when its position is unknown, so it serves one
        // start.
        if (c.aim_target_count == 0 && !no_handle) {
            Vec3 p{};
            if (target_position(c.target_handle, p)) target = p;
            c.target_handle = -1;
        }
        c.special = mc;
        move_ctrl_begin(uint32_t(c.special_arg), *mc, c, target, c.look_rot);
        return;
    }
    if (upper_type == 14 || upper_type == 20) {
        if (!requested) return;
        MoveCtrl* mc = upper_type == 14 ? static_cast<MoveCtrl*>(&c.stamp) : static_cast<MoveCtrl*>(&c.after_fire);
        c.special = mc;
        move_ctrl_begin(0, *mc, c, c.ground_point, c.look_rot);
        return;
    }
    c.special = nullptr;
}

// Flag 1 of body_registered marks an existing body; flags 2 and 4 are used by robctrl_push_apart.
// If creation fails, flag 1 stays clear, so a later call tries again, and c does not join the
// push-apart list.
void robctrl_register_body(RobCtrl& c) {
    if (c.body_registered & 1) return;
    // The body's centre stands 1.5 above the feet.
    if (!colbody_create(&c.body, 0.f, 1.5f, 0.f, 1.f, 16)) return;
    colbody_set_owner(&c.body, ROBCTRL_BODY_OWNER);
    c.body_registered |= 1;
    robctrl_live_add(c);
}

// A second call finds a null body and destroys nothing. Clearing the whole byte also drops the
// push-apart flags.
void robctrl_unregister_body(RobCtrl& c) {
    robctrl_live_remove(c);
    if (c.body_registered && c.body) colbody_destroy(&c.body);
    c.body = nullptr;
    c.body_registered = 0;
}

// Ignores a target outside 0 to 23 or a channel outside 0 to 3, the table's size. A second hit for
// the same pair replaces the first. Target 5 sets bit 0x20, which the clear needs to find the
// entry.
void robctrl_record_melee_hit(int target, int channel, const Vec3& point, RobCtrl& c, int value) {
    if (target < 0 || target > 23 || channel < 0 || channel > 3) return;
    MeleeHit& h = c.melee_hits[target][channel];
    h.recorded = 1;
    h.value = value;
    h.point = point;
    c.melee_recorded[channel] |= 1u << target;
}

void robctrl_clear_melee_hits(RobCtrl& c) {
    for (int ch = 0; ch < 4; ++ch) {
        // Each round drops the lowest set bit: 0b10010 visits targets 1 and 4, then ends. The loop
        // test also keeps 0 from __builtin_ctz, which is undefined for it. The point is left as it
        // was, so it means something only while recorded is set.
        for (uint32_t bits = c.melee_recorded[ch]; bits; bits &= bits - 1) {
            MeleeHit& h = c.melee_hits[__builtin_ctz(bits)][ch];
            h.recorded = 0;
            h.value = -1;
        }
        c.melee_recorded[ch] = 0;
    }
}

// The returned pointer looks into c and follows later changes; out, when given, gets a copy of
// this moment.
const Vec3* robctrl_get_ground_point(RobCtrl& c, Vec3* out) {
    if (out) *out = c.ground_point;
    return &c.ground_point;
}

void robctrl_set_angles(RobCtrl& c, const Vec3* rot, const Vec3* aim_rot) {
    if (rot) c.rot = *rot;
    if (aim_rot) c.aim_rot = *aim_rot;
}

const Vec3* robctrl_get_look_rot(RobCtrl& c, Vec3* out) {
    if (out) *out = c.look_rot;
    return &c.look_rot;
}

void robctrl_set_move_mode(RobCtrl& c, int mode) {
    // Setting the current mode again must not overwrite the previous one: after 2, 5, 5
    // prev_move_mode is still 2.
    if (mode != c.move_mode) c.prev_move_mode = c.move_mode;
    c.move_mode = mode;
}

float robctrl_landing_impact(const RobCtrl& c) { return robparam_landing_impact(c.landing_speed); }

bool robctrl_in_second_jump(const RobCtrl& c) {
    return c.motion.lower_seq == 27 || (robmotion_action_type(c.motion, true) == 5 && c.motion.jump_kind >= 2);
}

bool robctrl_is_kind3(const RobCtrl& c) { return c.model && c.model->robot_kind() == 3; }
bool robctrl_kind3_floats(const RobCtrl& c) { return robctrl_is_kind3(c) && c.immersion && c.liquid_kind && c.hover_low; }
// The assembly's defaults, 0 and 1, fail both tests, so the flag needs both values changed.
bool robctrl_assembly_kind3_flag(const RobCtrl& c) {
    return c.assembly && c.assembly->kind3_value > 0.f && c.assembly->kind3_limit < 1.f && robctrl_is_kind3(c);
}

bool robctrl_holds_glide_weapon(const RobCtrl& c) { return one_of(glide_slot_arms(c), {217, 218, 789, 797}); }
bool robctrl_holds_arms_218_789(const RobCtrl& c) { return one_of(glide_slot_arms(c), {218, 789}); }
// This test and the next ask the current link's unit, while the two above ask the glide slot, so
// they can see different weapons at the same moment.
bool robctrl_holds_arms_558(const RobCtrl& c) { return held_arms(c) == 558; }
bool robctrl_holds_special_arms(const RobCtrl& c) {
    return one_of(held_arms(c), {557, 558, 559, 561, 604, 607, 703, 778, 780});
}

bool robctrl_held_type26_flag(const RobCtrl& c) {
    const int id = glide_slot_arms(c);
    if (id == ARMS_NONE) return false;
    const ArmsRecord& r = get_arms_record(id, false);
    return r.group == 26 && r.params[0] == 1.f;
}

bool robctrl_upper_busy(const RobCtrl& c) {
    const int t = robmotion_action_type(c.motion, true);
    return t == 21 || (t == 8 && c.motion.lower_phase == 1);
}

// Within 8 to 21 only 9, 12 and 15 are plain; numbers outside that range are plain too.
bool action_type_is_plain(int t) { return !(one_of(t, {8, 10, 11, 13, 14}) || (t >= 16 && t <= 21)); }

// Fills the four attack channels from the motion's flag words. The outputs are cleared first, so
// after a false return, and for a channel that is off, hit_kind is -1.
bool robctrl_get_attack_channels(AttackChannel out[4], const RobCtrl& c) {
    const RobMotion& m = c.motion;
    for (int i = 0; i < 4; ++i) out[i] = AttackChannel{};
    if (!(m.state & RM_CHANNELS)) return false;
    const bool on[4] = {(m.state2 & 1u) != 0, (m.state & RM_CHANNEL1_ON) != 0, (m.state2 & RM2_CHANNEL2_ON) != 0,
                        (m.state2 & RM2_CHANNEL3_ON) != 0};
    const bool hit[4] = {(m.state2 & RM2_CHANNEL0_HIT) != 0, (m.state2 & RM2_CHANNEL1_HIT) != 0, (m.state2 & RM2_CHANNEL2_HIT) != 0,
                         (m.state2 & RM2_CHANNEL3_HIT) != 0};
    const int low_class = robmotion_move_class(m, false);
    // The bases below are even and the bonus is 0 or 1, so the sum keeps the two apart: kind 9
    // gives 14, or 15 in move class 4 or 5.
    const int bonus = (low_class == 4 || low_class == 5) ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        if (!on[i]) continue;
        const int k = m.channel_kind[i];
        int base = 0;
        switch (k) {
            case 3: base = 2; break;
            case 4: case 5: base = 4; break;
            case 6: base = 6; break;
            case 7: case 8: base = 12; break;
            case 9: base = 14; break;
            case 10: base = 16; break;
            default: break;
        }
        out[i] = AttackChannel{k, bonus + base, hit[i]};
    }
    return true;
}

int robctrl_action_type(const RobCtrl& c, bool upper) { return robmotion_action_type(c.motion, upper); }
int robctrl_move_class(const RobCtrl& c, bool upper) { return robmotion_move_class(c.motion, upper); }

namespace {
// The carried load counts only with flag 8 of ctl_flags set; a link of kind 7 adds its weapon's
// weight in either case. A load of 5 with the flag clear and a linked weapon of 3 gives 3.
float extra_load(const RobCtrl& c, float carried_load) {
    float w = (c.ctl_flags & 0x8) ? carried_load : 0.f;
    const RobMotion& m = c.motion;
    if (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].kind == 7)
        w += get_arms_record(arms_link_arms_id(m, m.cur_link), false).weight;
    return w;
}
// The static object lets a reference be returned when there is no assembly; a local one would be
// gone on return.
const RobMoveAssembly& move_assembly(const RobCtrl& c) {
    static const RobMoveAssembly kNeutral{};
    return c.assembly ? c.assembly->move : kNeutral;
}
}  // namespace

// Starts from the base row, not from the last effective values, so the load does not add up over
// repeated calls.
void robctrl_update_effective_params(RobCtrl& c, float carried_load) {
    robparam_effective(c.params, robparam_row(c.param_variant), move_assembly(c), extra_load(c, carried_load),
                       robmotion_posture(c.motion, false) == 1);
}

// The base row is used here too, so s, v and k do not build up from one call to the next.
void robctrl_scale_params(RobCtrl& c, float s, float v, float k, float carried_load) {
    const float f = robparam_scale(c.params, robparam_row(c.param_variant), move_assembly(c), extra_load(c, carried_load),
                                   robmotion_posture(c.motion, false) == 1, s, v, k);
    c.motion.motion_rate = f;
}
