// The boss motion's base: construction defaults, start, advance, apply and the progress rule.
#include "enemy/boss/ene_boss_motion.h"

#include <algorithm>

#include "base/mtxstack.h"
#include "model/scnobj.h"
#include "model/colworld.h"

namespace ene {

// Turns a boss's progress along its route into a pose and hands that pose to the scene. The start
// seeds both progress values and a first pose; after that, the advance asks the derived class's
// pose_at for a new pose, and the apply passes it to the model and its collision body. The
// progress step changes only the numbers, so a new progress shows in the pose at the next advance.
EneBossMotion::EneBossMotion() = default;
EneBossMotion::~EneBossMotion() = default;

void motion_start(EneBossMotion& m, int32_t route, uint32_t object, double start_progress) {
    m.route = route;
    m.object = object;
    m.progress = start_progress;
    m.local_progress = start_progress;
    m.correction = 0;
    m.correction_frames = 0;
    m.pose_at(m.pose, float(start_progress));
    mtx_get_euler_zyx(&m.pose, &m.pose_angles);
    // With the previous pose equal to the current one, the difference between them is zero until
    // the first advance.
    m.prev_pose = m.pose;
    m.prev_angles = m.pose_angles;
}

void motion_advance(EneBossMotion& m) {
    m.prev_pose = m.pose;
    m.prev_angles = m.pose_angles;
    m.pose_at(m.pose, float(m.local_progress));
    mtx_get_euler_zyx(&m.pose, &m.pose_angles);
}

void motion_apply(EneBossMotion& m) {
    OsoInstance* inst = oso_get_instance(m.object);
    if (!inst) return;
    const Vec3 pos{m.pose.m[3], m.pose.m[7], m.pose.m[11]};
    inst->placement.pos = pos;
    inst->placement.rot = m.pose_angles;
    // The model's root takes the pose, so its nodes (core, sub-cores, guns) are where the
    // boss stands before they are read this frame.
    oso_set_node_matrix(m.object, 0, m.pose);
    oso_draw(m.object, -1.0f);
    if (ColBody** slot = oso_get_collision_slot(m.object); slot && *slot) colbody_set_matrix(&pos, &m.pose_angles, slot);
}

void motion_progress_step(EneBossMotion& m, int mode, bool authority, double speed, double frame_tick, double cap) {
    if (mode == 1) {
        m.local_progress += frame_tick * m.progress_rate * speed;
        if (authority) m.progress = m.local_progress;
    }
    if (m.correction_frames > 0) {
        // The divisor falls with the remainder, so the steps stay equal: a correction of 0.05 over
        // 5 frames adds 0.01 each time, and the last step divides by 1.
        const double step = m.correction / m.correction_frames;
        m.correction -= step;
        m.local_progress += step;
        --m.correction_frames;
    }
    m.local_progress = std::min(m.local_progress, cap);
    m.progress = std::min(m.progress, cap);
}

void motion_receive_progress(EneBossMotion& m, double progress) {
    m.progress_delta = progress - m.progress;
    m.progress = progress;
    m.progress_source = 5;
    // The gap is measured afresh from the local progress, so it replaces an unfinished correction
    // instead of adding to it.
    m.correction = progress - m.local_progress;
    m.correction_frames = 5;
}

}  // namespace ene
