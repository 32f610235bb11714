// The motion state's per-frame update from the robot model (motion events, the hit timer,
// the four attack channels of the upper motion and the model-data factors), and the robot
// model as the motion state plays it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "model/motdata.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "movectrl/robmotion.h"
#include "movectrl/robparam.h"
#include "movectrl/seqmot.h"

namespace {

struct ChannelBits {
    uint32_t RobMotion::*on_word;
    uint32_t on_bit;
    uint32_t hit_bit;  // in state2
};
const ChannelBits kChannels[4] = {
    {&RobMotion::state2, RM2_CHANNEL0_ON, RM2_CHANNEL0_HIT},
    {&RobMotion::state, RM_CHANNEL1_ON, RM2_CHANNEL1_HIT},
    {&RobMotion::state2, RM2_CHANNEL2_ON, RM2_CHANNEL2_HIT},
    {&RobMotion::state2, RM2_CHANNEL3_ON, RM2_CHANNEL3_HIT},
};

void idle(RobMotion& m, int i) {
    m.channel_kind[i] = 0;
    m.channel_len[i] = -1;
    m.channel_frame[i] = 0;
}

}  // namespace

uint32_t robmotion_update_from_model(RobMotion& m, const RobMotionModel* model, int ticks, float step) {
    m.motion_events = model ? model->events() : 0;
    m.state &= ~(RM_LOWER_FINISHED | RM_UPPER_FINISHED);
    if (model && model->finished(0)) m.state |= RM_LOWER_FINISHED;
    if (model && model->finished(1)) m.state |= RM_UPPER_FINISHED;

    m.hit_flags &= uint8_t(~7u);
    if (m.hit_timer > 0) m.hit_timer -= ticks;
    m.state &= ~RM_HIT_TIMER;
    m.hit_flags = m.hit_timer > 0 ? uint8_t(m.hit_flags | 0x10) : uint8_t(m.hit_flags & ~0x10u);

    if (robmotion_jump_stage(m) <= 0) m.state &= ~RM_JUMP_STAGE;
    m.state2 &= ~(RM2_CHANNEL1_HIT | RM2_CHANNEL0_HIT | RM2_CHANNEL3_HIT | RM2_CHANNEL2_HIT);

    const uint32_t upper_motion = model ? model->current_motion(1) : SEQ_NO_MOTION;
    const float upper_frame = model ? model->frame(1) : 0.f;
    uint32_t result = 0;
    int ended = 0;
    bool ended_now[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        const ChannelBits& b = kChannels[i];
        int kind = 0;
        const int v = model ? model->channel(i, &kind) : -1;
        if (v >= 0) {
            m.channel_motion = int32_t(upper_motion);
            m.channel_kind[i] = kind;
            m.channel_frame[i] = upper_frame;
            m.channel_len[i] = float(v);
            m.state |= RM_CHANNELS;
            if (m.*b.on_word & b.on_bit) m.state2 |= b.hit_bit;
            m.*b.on_word |= b.on_bit;
            result |= 1u << (2 * i);
            continue;
        }
        // Only a channel that has been active can end.
        const bool live = m.channel_len[i] >= 0.f || (m.*b.on_word & b.on_bit);
        if (!live) continue;
        if (int32_t(upper_motion) != m.channel_motion || m.channel_len[i] < upper_frame - m.channel_frame[i] - step) {
            ended_now[i] = true;
            ++ended;
            result |= 1u << (2 * i + 1);
        }
    }
    if (ended > 0) {
        if (!(m.state & RM_CHANNELS)) {
            for (int i = 0; i < 4; ++i) idle(m, i);
            m.channel_motion = -1;
        } else {
            for (int i = 0; i < 4; ++i) {
                if (!ended_now[i]) continue;
                const ChannelBits& b = kChannels[i];
                if (!(m.*b.on_word & b.on_bit)) {
                    idle(m, i);
                } else if (m.channel_kind[i] != 0) {
                    result &= ~(1u << (2 * i + 1));  // kept for this frame
                }
                m.*b.on_word &= ~b.on_bit;
            }
        }
        if (ended == 4) {
            m.state &= ~(RM_CHANNELS | RM_CHANNEL1_ON);
            m.state2 &= ~1u;
        }
    }

    if (model) {
        const RobModelData up = model->model_data(1), low = model->model_data(0);
        m.upper_speed = up.speed;
        m.lower_speed = low.speed;
        if (robmotion_move_class(m, false) == 9) m.upper_speed = m.lower_speed = 1;
        if (robmotion_action_type(m, false) == 9) m.lower_speed *= robparam_common().f(0x8C);
        for (int k = 0; k < 4; ++k) m.part_factors[k] = up.part_factors[k];
        m.jump_power = up.jump_power;
        m.model_word = up.word;
        m.model_vectors[0] = up.vector;
        m.model_values[0] = low.values[0];
        m.model_values[1] = low.values[1];
        m.model_vectors[1] = low.vector;
        m.motion_flags = (up.flag_value & 1) ? (m.motion_flags | 0x10) : (m.motion_flags & ~0x10u);
        m.motion_flags = (up.flag_byte & 1) ? (m.motion_flags | 0x100) : (m.motion_flags & ~0x100u);
    }
    return result;
}

// The robot model the motion state plays on.

namespace {

// Frames of a motion: its record in the motion data (bank = motion set, low half the
// number), else kRobMotionFrames for a motion the data does not hold.
float motion_frames(uint32_t motion) {
    if (motion == SEQ_NO_MOTION) return kRobMotionFrames;
    const MotionRecord* r = motion_get(int(motion >> 16), int(motion & 0xFFFFu));
    return r && r->frame_count > 0 ? float(r->frame_count) : kRobMotionFrames;
}

// A strike reaches from the robot's chest (metres above its feet) across a 120-degree arc.
constexpr float kStrikeHeight = 1.5f;
constexpr float kStrikeArcCos = 0.5f;
constexpr int kPilotedKind = 2;  // the kind of a robot without a model
// The aim bone's range: 30 degrees up, 45 down (a positive pitch looks down).
constexpr float kAimPitchUp = 0.5235988f;
constexpr float kAimPitchDown = 0.7853982f;

}  // namespace

void RobMotionModel::tick(float step) {
    if (frozen_) return;
    for (Half& h : half_) {
        h.ended = false;
        h.frame += h.speed * step;
        if (h.frame >= h.length) {
            h.ended = true;
            h.frame = h.loop ? h.frame - h.length : h.length;
        }
    }
}

int RobMotionModel::robot_kind() const {
    const int k = model ? model->kind : kPilotedKind;
    return k < 0 ? 0 : k > 5 ? 5 : k;
}

uint32_t RobMotionModel::events() const { return model ? rob_body_event_bits(model->body) : 0; }
bool RobMotionModel::finished(int half) const { return at(half).ended; }
uint32_t RobMotionModel::current_motion(int half) const { return at(half).motion; }
float RobMotionModel::frame(int half) const { return at(half).frame; }
float RobMotionModel::length(int half) const { return at(half).length; }
float RobMotionModel::speed(int half) const { return at(half).speed; }
bool RobMotionModel::looping(int half) const { return at(half).loop; }

void RobMotionModel::set_motion(int half, uint32_t motion) {
    Half& h = at(half);
    h.motion = motion;
    h.frame = 0.0f;
    h.speed = 1.0f;
    h.ended = false;
    h.length = motion_frames(motion);
    if (!model || motion == SEQ_NO_MOTION) return;
    if (half == 1)
        rob_body_restart_upper(model->body, motion);
    else
        rob_body_restart_lower(model->body, motion);
    set_loop(half, h.loop);
}

void RobMotionModel::set_frame(int half, float f) {
    at(half).frame = f;
    if (!model) return;
    if (half == 1)
        rob_body_set_jump_upper(model->body, f);
    else
        rob_body_set_jump_lower(model->body, f);
}

void RobMotionModel::set_speed(int half, float s) {
    at(half).speed = s;
    if (!model) return;
    if (half == 1)
        rob_body_set_speed_upper(model->body, s);
    else
        rob_body_set_speed_lower(model->body, s);
}

void RobMotionModel::set_loop(int half, bool l) {
    at(half).loop = l;
    if (!model) return;
    if (half == 1)
        rob_body_set_loop_upper(model->body, l);
    else
        rob_body_set_loop_lower(model->body, l);
}

void RobMotionModel::blend_start(int half, float frames) {
    if (!model) return;
    if (half == 1)
        rob_body_blend_upper(model->body, frames);
    else
        rob_body_blend_lower(model->body, frames);
}

void RobMotionModel::mark_changed(int half) {
    if (!model) return;
    if (half == 1)
        rob_body_keep_no_overshoot_upper(model->body);
    else
        rob_body_keep_no_overshoot_lower(model->body);
}

void RobMotionModel::set_offsets(const Vec3& lower, const Vec3& upper) {
    if (!model) return;
    // A zero offset is no override: the pose is evaluated without the IK pass.
    auto put = [&](const Vec3& v, int kind) {
        if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) rob_body_set_ik_offset(model->body, v, kind);
    };
    put(lower, 17);
    put(upper, 18);
}

int RobMotionModel::foot_event(int foot) const { return model ? rob_body_foot_event(model->body, foot == 1) : -1; }

void RobMotionModel::set_ground_contact(const RobGroundContact& g) {
    if (!model) return;
    RobGround& r = model->ground;
    const int32_t hits[3] = {g.ground_hit, g.foot_hit[0], g.foot_hit[1]};
    const Vec3 points[3] = {g.ground_point, g.foot_point[0], g.foot_point[1]};
    for (int i = 0; i < 3; ++i) {
        r.hit_id[i] = hits[i] == -1 ? 0u : uint32_t(hits[i]);  // a hit id kept as a signed word; -1 none
        r.owner[i] = 0xFFFFFFFFu;
        r.point[i] = points[i];
    }
    if (g.ride_handle != -1) r.owner[0] = uint32_t(g.ride_handle);
    r.height_limit = FLT_MAX;
    model->flags |= RM_SKIP_PROBE;
}

int RobMotionModel::channel(int i, int* kind) const {
    if (kind) *kind = model ? rob_body_op6_second_upper(model->body, i) : 0;
    return model ? rob_body_op6_first_upper(model->body, i) : -1;
}

void RobMotionModel::debug_motion_name(uint32_t motion, char* out, int size) const {
    if (out && size > 0) std::snprintf(out, size_t(size), "motion %u", motion);
}

// The controller's model faces +z (its angles turned by pi); the robot model stands at the
// body yaw facing -z, so the aim comes back to the look's own yaw, and its pitch (positive
// looking down) turns the upper body's front down about the model's x axis, within the aim
// bone's range (30 degrees up, 45 down), which the motion application hands over again.
void RobMotionModel::set_orientation(const Vec3&, const Vec3& aim) {
    if (!std::isfinite(aim.x) || !std::isfinite(aim.y)) return;
    aim_yaw_ = aim.y - float(M_PI);
    aim_set_ = true;
    set_aim_pitch(-std::min(std::max(aim.x, -kAimPitchUp), kAimPitchDown));
}

void RobMotionModel::set_aim_pitch(float angle) {
    if (!std::isfinite(angle)) return;
    aim_pitch_ = angle;
    if (model && aim_set_) rob_model_set_aim(model, Vec3{angle, aim_yaw_, 0.0f});
}

bool RobMotionModel::take_root_travel(Vec3& out) {
    out = Vec3{0, 0, 0};
    MotionBody* b = model ? rob_body_fields(model->body) : nullptr;
    if (!b) return false;
    const Vec3 t = b->world_root_travel;
    b->world_root_travel = Vec3{0, 0, 0};
    // The word is the application's (owner angles always set); with both root locks in it
    // the motion's root stays out of the movement.
    const bool free_root = (flag_word_ & 0x100u) && !(flag_word_ & 0x60000u);
    if (!free_root || !std::isfinite(t.x) || !std::isfinite(t.z)) return false;
    out = Vec3{t.x, 0.0f, t.z};
    return true;
}

bool RobMotionModel::part_matrix(int part, Mat4& out) const {
    return model && rob_model_copy_bone_matrix(model, part, &out);
}

void RobMotionModel::set_stance(int stance) {
    stance_ = stance;
    if (model && stance >= 0) model->held_item = stance;
}

bool RobMotionModel::top_height(float& out) const {
    Vec3 size;
    if (!model || !rob_model_size(model, &size)) return false;
    out = (placed_ ? position_ : model->position).y + size.y;
    return std::isfinite(out);
}

// The foot's offset from the body's origin, not its world point: a body not updated since
// its robot moved on (down, respawned, placed) keeps the pose's shape, not its old place.
bool RobMotionModel::foot_point(int part, Vec3& out) const {
    Mat4 m;
    const MotionBody* b = model ? rob_body_fields(model->body) : nullptr;
    if ((part != 17 && part != 18) || !b || !rob_body_posed_lower(model->body) || !part_matrix(part, m)) return false;
    const Vec3 at = placed_ ? position_ : model->position;
    const Vec3 p{at.x + m.m[3] - b->placed.m[3], at.y + m.m[7] - b->placed.m[7], at.z + m.m[11] - b->placed.m[11]};
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    out = p;
    return true;
}

void RobMotionModel::freeze(bool on, int, const Vec3*, int) {
    frozen_ = on;
    if (model) rob_body_freeze(on, model->body, 0, false, false);
}

// A channel's blade against a target sphere: the model's own blade sweep where its weapon
// part records one; otherwise the held weapon's reach in front of the robot (the demo
// weapons' parts carry no blade nodes).
bool RobMotionModel::melee_hit(int ch, const Vec3& centre, float radius, Vec3& point, int& value) const {
    if (!model) return false;
    value = 0;
    if (rob_hit_trail_vs_sphere(model, RobQuery{centre, radius}, &point, ch)) return true;
    const ArmsUnit* u = arms && arms_unit_is_live(*arms) ? *arms : nullptr;
    if (!u || !u->current || u->current->arms_id < 0 || u->current->arms_id >= ARMS_COUNT) return false;
    const float reach = get_arms_record(u->current->arms_id, false).range;
    const Vec3 from{model->position.x, model->position.y + kStrikeHeight, model->position.z};
    const Vec3 to{centre.x - from.x, centre.y - from.y, centre.z - from.z};
    const float dist = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    if (!std::isfinite(dist) || dist - radius > reach) return false;
    // Yaw 0 faces -z; the strike covers the half-angle kStrikeArcCos about the facing.
    const float yaw = model->angles.y;
    const float ahead = -std::sin(yaw) * to.x - std::cos(yaw) * to.z;
    if (dist > radius && ahead < kStrikeArcCos * dist) return false;
    const float k = dist > 1e-4f ? std::max(0.0f, dist - radius) / dist : 0.0f;
    point = Vec3{from.x + to.x * k, from.y + to.y * k, from.z + to.z * k};
    return true;
}

void RobMotionModel::set_part_display(int link, int slot, bool on) {
    if (!links || link < 0 || link > 7 || !links[link].unit) return;
    arms_unit_part_call(&links[link].unit, slot, on);
}
