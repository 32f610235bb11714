// The motion state's per-frame update from the robot model: motion events, the hit
// timer, the four attack channels of the upper motion and the model-data factors.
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
