/*
 * Flies the probe and turns what it sees into score. scouter_update drives one frame: where the
 * owner is controlled it moves the probe and looks for enemies, elsewhere it applies the last
 * received pose. Ending runs through the valid flag: the helpers only clear it, and the next
 * scouter_update starts the fade that finally deactivates the probe. Sightings are player bits in
 * new_detections, and detections remembers those already handled.
 */
#include "score/score_scouter.h"

#include <algorithm>
#include <cmath>

#include "base/mat.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score_env.h"
#include "score/score_events.h"
#include "score/score_internal.h"
#include "model/fldcol.h"

namespace {

constexpr float kSpeedStep = 18.055555f;  // units/s, also the gain per 3 seconds
constexpr float kSpeedMax = 36.11111f;
constexpr float kPi = 3.14159265f;

float frame_s() { return 1.0f / 60.0f; }
bool owner_here(int owner) { return is_player_controlled_here(owner); }

// The own or the master player, simulated here: its successes are announced.
bool owner_shown(int owner) {
    const bool own = has_local_player() && owner == get_local_player_index();
    return (own || owner == get_master_player()) && is_player_controlled_here(owner);
}

// An entered player not on the owner's team (the records keep no visibility bit of their
// own: a remote player counts as visible).
bool detectable(int owner, int p, Vec3& pos) {
    // pos is filled only when the earlier tests pass, so callers may read it only after a true
    // result.
    const PlayerWork* w = get_player_work(p);
    if (!w || !(w->flags & pflag::ENTERED)) return false;
    if (is_same_team(owner, p)) return false;
    return get_player_position(p, pos);
}

}  // namespace

// The probe has no body in the collision world yet: nothing hits it, nothing to release.
void scouter_destroy(Scouter* s) {
    if (!s) return;
    s->active = 0;
}

void scouter_move(Scouter* s) {
    const float dt = frame_s();
    for (int i = 0; i < 3; ++i) s->previous[i] = s->position[i];
    float local[3] = {0, 0, 0};
    if (s->phase == 0) {
        // A climb angle of 90 degrees sends the whole step upwards. Phase 1 then runs in this same
        // call, so the launch frame already moves.
        s->climb_angle = kPi / 2, s->speed = kSpeedStep, s->climb = 0, s->phase = 1;
    }
    if (s->phase == 1) {
        local[1] = s->speed * dt * std::sin(s->climb_angle);
        local[2] = -s->speed * dt * std::cos(s->climb_angle);
        s->climb += local[1];
        // Speed doubles over the first three seconds, covering about 81 of the 130 units; the rest
        // at full speed makes a climb of roughly 4.35 seconds.
        if (s->climb >= 130.0f) s->phase = 2;
    } else {
        local[2] = -(s->speed * dt);
    }
    s->speed = std::fmin(kSpeedMax, s->speed + kSpeedStep * dt / 3.0f);
    const float yaw = s->angles[1];
    const float c = std::cos(yaw), sn = std::sin(yaw);
    // These are the frame's displacements in the probe's own axes, taken before the yaw is
    // applied. At yaw 0 forward is -z.
    s->velocity[0] = local[0], s->velocity[1] = local[1], s->velocity[2] = local[2];
    s->position[0] += local[0] * c + local[2] * sn;
    s->position[1] += local[1];
    s->position[2] += -local[0] * sn + local[2] * c;
}

void scouter_detect(Scouter* s) {
    const Vec3 from{s->position[0], s->position[1], s->position[2]};
    for (int p = 0; p < 24; ++p) {
        Vec3 pos;
        if (p == s->owner || !detectable(s->owner, p, pos)) continue;
        bool seen;
        if (s->kind == 0) {
            const float dx = pos.x - from.x, dz = pos.z - from.z;
            // Kind 0 sees within 100 units measured on the ground plane; height is ignored.
            // Comparing squares avoids a root.
            seen = dx * dx + dz * dz <= 10000.0f;
        } else {
            seen = fldcol_segment_test_default(pos, from) == 0;  // no wall between them
        }
        if (seen) s->new_detections |= 1u << p;
    }
}

void scouter_move_and_detect(Scouter* s) {
    scouter_move(s);
    scouter_detect(s);
    const float dx = s->position[0] - s->launch[0], dz = s->position[2] - s->launch[2];
    // The range is tested after detection, so a player seen on the frame that leaves the range
    // still counts.
    if (dx * dx + dz * dz > s->range * s->range) s->valid = 0;
}

bool scouter_apply_received(Scouter* s) {
    if (!s->received.pending) {
        ++s->missed_frames;
        return true;
    }
    for (int i = 0; i < 3; ++i) s->position[i] = s->received.position[i], s->angles[i] = s->received.angles[i];
    s->valid = s->received.valid;
    s->received.pending = false;
    // False means the sender has begun ending its probe while this copy still flies;
    // scouter_update then clears valid.
    return !(s->received.state >= 1 && s->state == 0);
}

void scouter_update(Scouter* s) {
    if (!s || !s->active) return;
    s->new_detections = 0;
    if (s->state == 0) {
        // Lifetime counts down first, so a value of 1 ends the flight on this update. State 1 is
        // handled further down in the same call.
        if (--s->lifetime <= 0 || !s->valid) s->state = 1;
    }
    if (s->state == 0) {
        if (owner_here(s->owner)) scouter_move_and_detect(s);
        else if (!scouter_apply_received(s)) s->valid = 0;
    }
    if (s->state == 1) {
        s->state = 2;
        // Three seconds in frames, 180 at 60 fps. The countdown starts on the next update.
        s->fade = int(3.0f * score_env().fps);
        // The end's shock wave and impact effect have no table rows of ours yet.
    } else if (s->state == 2) {
        if (--s->fade <= 0) {
            scouter_destroy(s);
            return;
        }
    }
    // Each enemy scores once per probe.
    const uint32_t fresh = s->new_detections & ~s->detections;
    // In this update only the owner_here branch sets new bits, so a received probe adds no score
    // here.
    for (int p = 0; p < 24; ++p) {
        if (!((fresh >> p) & 1u) || is_friend_player(p)) continue;
        const int pts = count_score_scouter_detection(s->owner, p, true);
        if (pts > 0 && owner_shown(s->owner))
            scoreimpl::notice_text("索敵に成功", s->owner, 0, 6, pts, 0);
    }
    s->detections |= s->new_detections;
}

void scouter_steer(Scouter* s, const ScouterInput& in) {
    if (!s || !s->active || s->state != 0 || !s->valid || !owner_here(s->owner)) return;
    // NaN or infinite input counts as no input; otherwise it would stay in the angles and position
    // for good.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    constexpr float kDeg = 3.14159265f / 180.0f;
    const float pitch = std::clamp(finite(in.stick_y) * -2.0f + finite(in.camera_y) * 20.0f, -60.0f, 60.0f);
    const float yaw = finite(in.stick_x) * -20.0f + finite(in.camera_x) * -2.0f;
    s->angles[0] += pitch * kDeg;
    // Wraps the yaw into -pi..pi: 3.1 plus 0.35 gives 3.45, stored as about -2.83.
    s->angles[1] = std::remainder(s->angles[1] + yaw * kDeg, 2.0f * 3.14159265f);
    s->angles[2] = 0;  // the probe flies level: the roll follows no turn
    const float up = in.up ? 0.025f : in.down ? -0.025f : 0.0f;
    const float push = in.forward ? -0.1f : 0.0f;
    const float c = std::cos(s->angles[1]), sn = std::sin(s->angles[1]);
    float next[3] = {s->position[0] + push * sn, s->position[1] + up, s->position[2] + push * c};
    const Vec3 from{s->position[0], s->position[1], s->position[2]}, to{next[0], next[1], next[2]};
    // A step that would cross the field is dropped: the probe keeps its place and the next update
    // ends it.
    if (fldcol_segment_test_default(to, from) != 0) {
        s->valid = 0;
        return;
    }
    std::copy(next, next + 3, s->position);
}
