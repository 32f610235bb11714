// Controller life cycle and placement: creation, attach, destruction, energy refill,
// placement on the field, and the lock that holds a robot in a fixed pose.
#include <cfloat>
#include <new>

#include "arms/arms.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"
#include "player/robot_assembly.h"
#include "model/colworld.h"
#include "model/fldcol.h"

namespace {

// Runs one heap-allocated controller through its whole life, always reached through a holder whose
// pointer may be null. Creation stores the new controller in the holder before attaching it, and
// destruction detaches it from the body and sound systems before freeing it and clearing the
// holder. Placement rebuilds the motion state, probes for ground and then snaps the robot to the
// requested pose. Lock and unlock share action state 9 and model flag bit 24; placement clears
// both, so it also ends a lock.
RobCtrl* ctl(const RobCtrlHolder* h) { return h ? *h : nullptr; }

// Stage ground under a point (the field bodies of kinds 2 and 4), as the position step probes it.
bool field_ground_at(const Vec3& p, float& y, uint32_t& hit) {
    // The query comes back by reference, so the wider mask would outlive this call. It is put back
    // to 2 on hit and miss alike, after the hit id has been read.
    FldColQuery& q = fldcol_default_query();
    q.include = 2 | 4;
    float h = 0.f;
    // The probe starts 1.5 above the point, so ground slightly higher than the point can still be
    // found: for p.y = 10 it starts at 11.5. On a miss y keeps the caller's value and hit becomes
    // 0.
    const int r = fldcol_ground_query_height(Vec3{p.x, p.y + 1.5f, p.z}, q, &h);
    hit = r ? fldcol_query_hit_id(q) : 0;
    q.include = 2;
    if (r) y = h;
    return r != 0;
}

// The address passed on is that of the local parameter, so a callee that rewrites the pointer
// cannot change the caller's copy. Null is accepted, which lets callers pass a unit that may be
// absent.
void quiet_unit(ArmsUnit* u) {
    if (!u) return;
    arms_unit_release(*u);
    arms_unit_cancel_mode(&u);
}

}  // namespace

bool robctrl_create(RobCtrlHolder* h, int player_id, RobMotionModel* model, ArmsUnit* arms_holder,
                    const RobCtrlAssembly* assembly, const int32_t* extra, ArmsUnit* second_holder) {
    if (!h) return false;
    RobCtrl* c = new (std::nothrow) RobCtrl();
    if (!c) return false;
    robctrl_construct(*c, assembly, player_id, arms_holder, second_holder);
    *h = c;
    // Attach finds the controller through the holder, so the holder must be filled first. If
    // attach fails, destroy uses the same holder and leaves it null.
    if (!robctrl_attach(h, model, extra)) {
        robctrl_destroy(h);
        return false;
    }
    return true;
}

// The reset comes first, so model and player data set here survive it. A null model still counts
// as success, but then no body is registered; a null extra leaves player_data as the reset left
// it.
bool robctrl_attach(RobCtrlHolder* h, RobMotionModel* model, const int32_t* extra) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    robctrl_reset(*c);
    if (model) {
        c->model = model;
        model->links = c->motion.links;
        robctrl_register_body(*c);
    }
    if (extra) c->player_data = extra;
    return true;
}

// The special movement is only unlinked here, not deleted. The motion is a member of the
// controller, so its cleanup has to run before the delete.
void robctrl_free(RobCtrl* c) {
    if (!c) return;
    c->special = nullptr;
    robmotion_destroy(c->motion);
    delete c;
}

// Body and sounds are released while the controller is still intact, and the holder is cleared
// last. A second call therefore stops at the null check instead of freeing twice.
void robctrl_destroy(RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return;
    robctrl_unregister_body(*c);
    robctrl_sound_release_all(*c);
    robctrl_reset(*c);
    robctrl_free(c);
    *h = nullptr;
}

void robctrl_reset_energy(const RobCtrlHolder* h) {
    RobCtrl* c = ctl(h);
    if (!c) return;
    const float cap = robctrl_assembly(*c).energy_capacity;
    c->energy = c->energy_max = cap;
    c->energy_lock = 0;
}

void robctrl_place(const RobCtrlHolder* h, const Vec3* pos, const Vec3* rot, const Vec3* aim) {
    RobCtrl* c = ctl(h);
    if (!c) return;
    // A null argument keeps the current value. All three are copied before the reset, so they hold
    // even if the caller passes pointers to the controller's own fields.
    const Vec3 P = pos ? *pos : c->pos;
    const Vec3 R = rot ? *rot : c->rot;
    const Vec3 A = aim ? *aim : c->look_rot;
    // Read now because step 4 zeroes the field; the old value then becomes prev_immersion.
    const int immersion = c->immersion;

    // 1, 2. Kinematics and requests back to rest.
    robctrl_reset_params(*c, (c->model && c->model->robot_kind() == 3) ? 1 : 0);
    c->action_state = c->loco_state = c->upper_request = c->lower_request = 0;
    robctrl_set_move_mode(*c, 0);
    c->fx_hold = c->boost_idle = c->fall_clamp = 0;
    c->aim_target_count = 0;
    for (int32_t& t : c->aim_targets) t = -1;

    // 3. The motion starts again.
    if (c->model) {
        // Undoes the freeze and the flag bit set by robctrl_lock, before the motion is set up
        // again.
        c->model->freeze(false, 0, nullptr, 0);
        c->model->set_flag_word(0, 1u << 24);
        robmotion_setup_state(c->motion);
        robmotion_reset_weapon_switch(c->motion);
        // The pose item from the assembly (item kind 12), then the body's own arms and the
        // sub-units of the dual weapons in the player's slots.
        const RobotAssembly* a = get_player_assembly(c->player_id);
        // Without an assembly, or with an item of another kind, the index is -1.
        const int pose = (a && a->pose_arms_kind == 12) ? a->pose_arms_index : -1;
        robmotion_setup_pose_arms(c->model->model, c->motion, pose);
        robmotion_setup_body_units(c->motion);
        for (int slot = 0; slot < 4; ++slot)
            robmotion_setup_dual_arms(c->motion, slot, robmotion_slot_arms_id(c->motion.main_unit, slot));
        robctrl_update_effective_params(*c, 0.f);
        robctrl_finish_frame(*c, 0, 0);
    }

    // 4. Speeds and effect words.
    c->vert_speed = -0.013620348f;
    c->stick_mag = c->cur_speed = 0.f;
    c->motion_fx = c->motion_fx2 = 0;
    c->prev_immersion = immersion;
    c->immersion = 0;

    // 5. Ground under the position.
    Vec3 p = P;
    float gy = -FLT_MAX;
    uint32_t hit = 0;
    // With no field ground, the fallback keeps x and z but gets -FLT_MAX as its height, the same
    // value that marks "no floor" in fy.
    const Vec3 fallback = field_ground_at(p, gy, hit) ? Vec3{p.x, gy, p.z} : Vec3{p.x, -FLT_MAX, p.z};
    float fy = -FLT_MAX;
    const bool on = robctrl_body_floor(*c, p, Vec3{0.f, 1.5f, 0.f}, fallback, &fy, 0.f, false);
    c->on_ground = c->was_on_ground = on ? 1 : 0;
    // If fy is still -FLT_MAX after the floor test, the point's own height stands in, so the
    // sentinel never reaches ground_point.
    c->ground_point = Vec3{p.x, fy > -FLT_MAX ? fy : p.y, p.z};
    ColHit res{};
    // A collision result supplies both owner and hit id. A field hit supplies only the id, so the
    // owner stays all ones and is stored as -1 in ride_handle and foot_hit.
    uint32_t owner = 0xFFFFFFFFu, word = 0;
    if (colworld() && colquery_get_result_default(&res)) {
        owner = res.owner;
        word = res.hit_id;
    } else if (hit) {
        word = hit;
    }
    c->ride_handle = int32_t(owner);
    c->foot_hit[0] = c->foot_hit[1] = int32_t(owner);
    c->ground_hit = int32_t(word);
    c->foot_attr[0] = c->foot_attr[1] = int32_t(word);
    for (int i = 0; i < 2; ++i) {
        Mat4 m{};
        if (c->model && c->model->part_matrix(17 + i, m)) {
            // Moves each part's x and z by the offset between the ground point and the requested
            // position, and takes the height from the ground. With ground_point.x = 5 and P.x = 4,
            // the foot's x grows by 1.
            c->foot_point[i] = Vec3{m.m[3] + (c->ground_point.x - P.x), c->ground_point.y, m.m[11] + (c->ground_point.z - P.z)};
        } else {
            c->foot_point[i] = c->ground_point;
        }
    }
    // The robot stands on the probed point at once (the snap of the next frame keeps it there).
    c->pos = c->prev_pos = on ? p : P;

    // 6. Anchor and snap.
    c->anchor_offset = Vec3{0, 0, 0};
    c->anchor = Vec3{p.x, P.y, p.z};
    robctrl_snap_to(h, &P, &R, &A);
}

// Returns true only on the change into the locked state. Calling it on a locked robot still
// freezes the model with the new pose arguments, but leaves movement and arms alone and returns
// false.
bool robctrl_lock(const RobCtrlHolder* h, int pose_arg, const Vec3* dir, int motion_arg) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    RobMotion& m = c->motion;
    robctrl_cancel_link_switches(*c);
    if (c->model) {
        if (m.arms_override != robmotion_arms_id(m) || m.special_arms != -1) {
            const MotionSeqEntry& lo = robmotion_resolve(m, false, 1, m.index4);
            const MotionSeqEntry& up = robmotion_resolve(m, true, 1, m.index4);
            // Layer 0 takes the lower motion and layer 1 the upper one; SEQ_NO_MOTION leaves that
            // layer as it is.
            if (lo.lower_motion[0] != SEQ_NO_MOTION) c->model->set_motion(0, lo.lower_motion[0]);
            if (up.upper_motion[0] != SEQ_NO_MOTION) c->model->set_motion(1, up.upper_motion[0]);
        }
        c->model->set_flag_word(1u << 24, 0);
        c->model->freeze(true, pose_arg, dir, motion_arg);
    }
    if (c->action_state == 9 || robmotion_move_class(m, false) == 9) return false;
    c->action_state = 9;
    c->move_target = c->move_input = Vec3{0, 0, 0};
    robctrl_set_move_mode(*c, 0);
    c->walk_vel = Vec3{0, 0, 0};
    c->stick_mag = c->cur_speed = 0.f;
    m.jump_kind = 1;
    if (ArmsUnit* u = m.main_unit) {
        quiet_unit(u);
        arms_unit_end_group29(&u);
        // The flags are read after the calls above, so this tests the state they leave behind.
        if (u->flags & aflag::STRIKE) robctrl_arms_special_end(u);
        arms_unit_end_group26(&u);
        arms_unit_end_group39(&u);
        arms_unit_end_group55(&u);
        arms_unit_clear_slots(&u);
        arms_unit_end_group74(&u);
        arms_unit_end_group27(&u);
    }
    quiet_unit(robmotion_unit_holder(m));
    return true;
}

// The model is thawed before the state check, so that happens even when the result is false. In
// that case look and dir are ignored.
bool robctrl_unlock(const RobCtrlHolder* h, const Vec3* look, const Vec3* dir) {
    RobCtrl* c = ctl(h);
    if (!c) return false;
    if (c->model) {
        c->model->set_flag_word(0, 1u << 24);
        c->model->freeze(false, 0, nullptr, 0);
    }
    const bool was = c->action_state == 9 || robmotion_move_class(c->motion, false) == 9;
    if (!was) return false;
    c->action_state = 0;
    if (look) {
        c->look_target = *look;
        robctrl_set_angles(*c, look, look);
    }
    // Applied after look, so when both are given, look_rot ends up with the angles taken from dir.
    if (dir) {
        robctrl_set_look_angles(*dir, *c);
        c->look_rot = c->look_angles;
    }
    c->move_target = c->move_input = c->walk_vel = Vec3{0, 0, 0};
    c->stick_mag = c->cur_speed = 0.f;
    c->motion.jump_kind = 1;
    robctrl_set_move_mode(*c, 0);
    return true;
}
