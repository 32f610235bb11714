// Bullet kinds 7..13: the air strike coming down on a marked point, the guided missile,
// the artillery shell, the column and body bursts at the shooter's robot, the beam and
// the strike field.
#include <algorithm>
#include <cmath>

#include "arms/arms_imports.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/bullet_kinds.h"
#include "base/geom_project.h"
#include "base/quat.h"
#include "core/gameflow.h"
#include "field/objaccess.h"
#include "effect/efc_links.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "stage/scnenv_data.h"

namespace {

constexpr float kPi = 3.14159265f;

bool alt_of(const BulletWork& b) { return (b.d.flags & bdesc::ALT_RECORD) != 0; }
// The meaning of an index depends on the kind: p[2] is a delay in seconds for strikes and beams,
// but a travelled distance for missiles.
const float* bparams(const BulletWork& b) { return get_arms_params(b.d.arms_id, alt_of(b)); }
int group_of(const BulletWork& b) { return get_arms_group(b.d.arms_id); }
// Truncates, so a time shorter than one frame becomes 0 frames.
int frames(float seconds) { return int(kFrameRate * seconds); }
bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}
float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }
// A vector too short to normalise comes back unchanged, not as a unit vector; callers that care
// must test the length, as beam_aim does.
Vec3 unit(const Vec3& v) {
    const float l = len(v);
    return l > 1e-5f ? vec3_scale(v, 1.0f / l) : v;
}

// The inverse of bullet_angles_from_dir: zero pitch and yaw point along -Z, and positive pitch
// points up.
Vec3 dir_of_angles(float pitch, float yaw) {
    const float c = std::cos(pitch);
    return {-std::sin(yaw) * c, std::sin(pitch), -std::cos(yaw) * c};
}

void back_off(BulletWork& b) {
    Vec3 q = b.pos;
    bullet_back_off(b, q, 0.01f);
    b.pos = q;
}

uint32_t effect(BulletEffect which, const BulletWork& b) {
    return efc_link_bullet_effect(which, b, false);
}

// Clears the pointer as well, so calling it again, as the field's phase 4 does in each update,
// does nothing.
void release_sound(void*& s) {
    if (s) snd_handle_release(reinterpret_cast<SoundRequest**>(&s));
    s = nullptr;
}

void follow_sound(void* s, const Vec3& at, float volume) {
    if (s) snd_handle_set_position(&at, 80.0f, static_cast<SoundRequest*>(s), volume, 0.0f);
}

// The eye is the translation column of the inverse view matrix. It is written even when the result
// is false, so a caller that goes on after false must supply its own value.
bool camera_eye(Vec3& eye) {
    const Mat4& inv = geom_camera().inverse_view_matrix();
    eye = {inv.m[3], inv.m[7], inv.m[11]};
    return geom_camera().focal_length() > 0;
}

uint32_t team_flags(const BulletWork& b) {
    return get_player_team(b.d.owner) == 0 ? 2048u : 4096u;
}

// The owner rule of the aim block's guidance word: this cabinet's player, no local
// player known, or the own id -2; never the master ids -6..-4.
bool guidance_owner(int owner) {
    if (owner >= -6 && owner <= -4) return false;
    if (owner == -2) return true;
    return !has_local_player() || arms_owner_is_pilot(owner);
}

// The warning effect ahead of a strike's landing.
void strike_warning(BulletWork& b, float lead_default) {
    const float* p = bparams(b);
    const float W = p[5] > 0 ? p[5] : lead_default;
    if (b.efc2 == 0 && b.age >= float(frames(std::max(0.0f, p[3] + p[2] - W)))) {
        b.efc2 = effect(BulletEffect::Warning, b);
        b.state |= bstate::FIELD_EFFECT;
    }
}

// ---- kind 7: air strike ----

void strike_start(BulletWork& b, BulletPool&) {
    // The strike first climbs almost straight up with a slight random lean; strike_update later
    // moves it above the target.
    b.dir = unit({arms_rand(-0.02f, 0.02f), 1.0f, arms_rand(-0.02f, 0.02f)});
    b.state &= ~(bstate::KEEP | bstate::RESTING);
    release_sound(b.sound);
    bullet_velocity_from_direction(b);
    b.query_mask = 8191;
}

bool quiet_strike(int id) { return in(id, {467, 551, 807, 808, 814, 815}); }

// Runs in three stages: the climb until p[2] seconds, the fall over the target point, and, for
// timed strikes, a rest at the landing place. DESCENDING and RESTING mark the last two.
void strike_update(BulletWork& b, BulletPool&) {
    bullet_move_step(b, false, 0);
    bullet_angles_from_dir(b);
    if (b.state & bstate::RESTING) {
        follow_sound(b.sound, b.pos, 1.0f);
        // Age was restarted at the landing, so p[7] is the resting time. Dropping KEEP does not
        // end the strike by itself; it lets the limits in bullet_check_end count again.
        if ((b.state & bstate::KEEP) && b.age >= float(int(bparams(b)[7] * kFrameRate))) b.state &= ~bstate::KEEP;
        return;
    }
    const float* p = bparams(b);
    const int id = b.d.arms_id;
    // Has to happen before the sweep below, which works with this mask.
    if (quiet_strike(id)) b.query_mask &= ~0x808u;
    const bool hit = bullet_sweep(b, team_flags(b));
    strike_warning(b, 2.0f);
    const float H = p[4];
    if (!(b.state & bstate::DESCENDING) && b.age >= float(frames(p[2]))) {
        const Vec3& t = b.d.target_point;
        // The drop height is chosen so that the fall to H above the target takes p[3] seconds.
        // With 60 frames of fall, a speed of 2 per frame and H = 0, it starts 120 above the
        // target. pos_prev moves along with pos so that the jump does not count as a flown
        // segment.
        b.pos = b.pos_prev = {t.x, t.y + H + float(frames(p[3])) * b.speed_pf, t.z};
        b.dir = {0, -1, 0};
        bullet_velocity_from_direction(b);
        b.state |= bstate::DESCENDING | bstate::RETRAIL;
        b.d.flags &= ~bdesc::NO_SWEEP;
        int cue = 65926;
        // Strikes that end above the ground keep the default cue. Those with no height choose by
        // arms id, and the quiet ones get -1, which plays nothing.
        if (H < 1e-5f)
            cue = in(id, {466, 806, 809}) ? 66601 : quiet_strike(id) ? -1 : id == 563 ? 66774 : 65914;
        if (cue >= 0) snd_se_play_at(cue, &t, 80.0f, 1.0f, 0.0f, false);
        // Leaves before the landing tests: the sweep result still belongs to the climb and says
        // nothing about the new position.
        return;
    }
    bool landed = false;
    // A step can carry the strike past its height, so it is put back exactly. With the target at
    // 10, H = 5 and a step from 16 to 14, it lands at 15.
    if ((b.state & bstate::DESCENDING) && b.pos.y <= b.d.target_point.y + H) {
        b.pos.y = b.d.target_point.y + H;
        landed = true;
    }
    // A sweep hit counts as a landing in either stage, even above the planned height.
    if (hit) {
        landed = true;
        if (in(id, {466, 806, 809}))
            snd_se_play_at(66600, &b.pos, 80.0f, 1.0f, 0.0f, false);
        else
            bullet_hit_sound(b);
    }
    if (!landed) return;
    if (b.d.flags & bdesc::TIMED) {
        // A timed strike stays as a resting bullet. KEEP holds off the end limits, and the age
        // restarts so that p[7] is measured from here.
        b.state |= bstate::KEEP | bstate::RESTING;
        b.age = 0;
        b.vel = {0, 0, 0};
        const int cue = get_arms_record(id, alt_of(b)).bullet_sound;
        if (cue >= 0) b.sound = snd_se_play_at_held(cue, &b.pos, 80.0f, 1.0f, 0.0f);
        bullet_end_sound(b);
        b.trail_efc = 0;
        b.efc2 = 0;
    } else {
        b.state |= bstate::END;
        back_off(b);
        b.efc2 = 0;
    }
}

// ---- kind 8: missile ----

bool pilot_guided(const BulletWork& b) { return (b.d.flags & bdesc::PILOT_GUIDED) != 0; }

// False for owners that are not players and for players without a current arms unit.
bool owner_zoomed(const BulletWork& b) {
    if (!arms_owner_is_player(b.d.owner)) return false;
    const ArmsUnit* u = player_current_arms_unit(b.d.owner);
    return u && (u->flags & aflag::ZOOM);
}

// The missile's homing point; false when it has none (the lock is then dropped).
bool homing_point(BulletWork& b, Vec3& out) {
    if (pilot_guided(b)) {
        // Only the side that guides the missile has an aim point, and only while net_mode is 1,
        // the value set at creation; a missile that has ended has moved on to 2.
        if (!guidance_owner(b.d.owner) || b.net_mode != 1) return false;
        const GeomCamera& cam = geom_camera();
        if (cam.focal_length() <= 0) return false;
        Vec3 v;
        calc_view_position(b.pos, v);
        // View space looks along -Z, so subtracting 30 puts the point 30 beyond the missile: one
        // at -50 is steered toward depth -80. The aim thus stays ahead of the missile as it flies.
        const float depth = v.z - 30.0f;
        if (owner_zoomed(b)) {
            const Mat4& inv = cam.inverse_view_matrix();
            // Zoomed aim is the centre of the view; otherwise the sight position is used, or the
            // centre when there is none.
            mat_transform_point(inv, Vec3{0, 0, depth}, out);
            return true;
        }
        float s[2] = {0, 0};
        if (!arms_set_sight(s, false)) s[0] = s[1] = 0;
        calc_view_position_scaled({s[0], s[1], depth}, out);
        return true;
    }
    if (b.d.flags & bdesc::TARGET_POINT) {
        out = b.d.target_point;
        // A top nibble of 0xF marks a handle without an object. In that case target_point is a
        // world position; with an anchor it is local to the anchor's part and is transformed again
        // on each call, so it follows the moving object.
        if ((b.d.anchor_target >> 28) != 0xF) {
            // An anchor that names an object whose part cannot be had gives no point: the
            // missile flies on straight instead of turning toward a stale place.
            Mat4 m;
            if (!obj_handle_part_matrix(b.d.anchor_target, b.d.anchor_part, &m)) return false;
            Vec3 w;
            mat_transform_point(m, b.d.target_point, w);
            out = w;
        }
        return true;
    }
    if ((b.d.homing_target >> 28) == 0xF) return false;
    return obj_handle_position(b.d.homing_target, &out);
}

// Missiles not guided by a pilot always pass. For guided ones, leaving zoom clears GUIDANCE, and
// since only missile_start sets it, zooming in again does not bring the guidance back. The aim
// block is told the current state on the way.
bool guidance_holds(BulletWork& b) {
    if (!pilot_guided(b)) return true;
    const bool zoomed = owner_zoomed(b);
    if (!zoomed) b.state &= ~bstate::GUIDANCE;
    const bool holds = (b.state & bstate::GUIDANCE) && zoomed;
    if (guidance_owner(b.d.owner)) arms_task_aim_block(uint8_t((b.state & bstate::GUIDANCE) ? 1 : 0));
    return holds;
}

void missile_start(BulletWork& b, BulletPool&) {
    Vec3 hp;
    const bool has = homing_point(b, hp);
    b.state = has ? (b.state | bstate::LOCK) : (b.state & ~bstate::LOCK);
    // An untargeted missile does not lock on a point beside or behind it: a dot product of zero or
    // less with its direction drops the lock.
    if (has && !pilot_guided(b) && !(b.d.flags & bdesc::TARGETED) && vec3_dot(vec3_sub(hp, b.pos), b.dir) <= 0)
        b.state &= ~bstate::LOCK;
    b.state &= ~(bstate::GUIDANCE | bstate::REMOTE_ENDED);
    if (pilot_guided(b)) {
        const bool z = owner_zoomed(b);
        // For a pilot-guided missile zoom alone decides the lock, overriding the result above.
        b.state = z ? (b.state | bstate::LOCK | bstate::GUIDANCE) : (b.state & ~(bstate::LOCK | bstate::GUIDANCE));
        if (guidance_owner(b.d.owner)) arms_task_aim_block(uint8_t(z ? 1 : 0));
    }
    // Makes missile_update send one form as soon as one frame of time has passed.
    if (arms_owner_here(b.d.owner) && (b.d.flags & bdesc::TARGET_POINT)) b.timer_a = 1;
    // Both ends of the remote path start at the current state, so remote_path has a valid,
    // motionless path before any state has been received.
    b.path_a0 = b.path_a1 = {b.pitch, b.yaw, b.roll};
    b.path_p0 = b.path_p1 = b.pos;
    b.path_d0 = b.path_d1 = b.vel;
    b.query_mask = 8191;
    // Must come after all the lock decisions above. It records how the missile started;
    // missile_update drops LOCK later without touching this flag.
    b.state = (b.state & bstate::LOCK) ? (b.state & ~bstate::HOMING_UNLOCKED) : (b.state | bstate::HOMING_UNLOCKED);
}

// A cubic curve that starts at p0 when t is 0 and ends at p1 when t is 1; c0 and c1 set the
// directions in which it leaves and arrives.
Vec3 bezier(const Vec3& p0, const Vec3& c0, const Vec3& c1, const Vec3& p1, float t) {
    const float u = 1 - t;
    Vec3 r = vec3_scale(p0, u * u * u);
    r = vec3_add(r, vec3_scale(c0, 3 * u * u * t));
    r = vec3_add(r, vec3_scale(c1, 3 * u * t * t));
    return vec3_add(r, vec3_scale(p1, t * t * t));
}

// The vector holds pitch, yaw and roll in x, y and z, the layout in which missile_start fills
// path_a0 and path_a1.
Quat quat_of_angles(const Vec3& a) {
    Quat qy, qx, qz;
    quat_from_axis_angle(0, 1, 0, a.y, qy);
    quat_from_axis_angle(1, 0, 0, a.x, qx);
    quat_from_axis_angle(0, 0, 1, a.z, qz);
    return quat_mul(quat_mul(qy, qx), qz);
}

// A remote copy of a pilot-guided missile follows the two latest received states.
void remote_path(BulletWork& b) {
    const float period = float(b.net_period);
    const float k = b.net_period != 0 ? 1.0f / period : 1.0f;
    // The share of the period already played, growing as remote_hold falls. With a period of 12, a
    // hold of 12 gives 1/12, and a hold of 1 or less gives 1, the end of the path.
    const float g = std::clamp((period - float(std::max(b.remote_hold - 1, 0))) * k, 0.0f, 1.0f);
    const Vec3 span = vec3_sub(b.path_p1, b.path_p0);
    const float dist = len(span);
    // Over less than one unit a curve is not worth shaping, and a straight blend is used.
    if (dist < 1.0f) {
        b.pos = vec3_add(b.path_p0, vec3_scale(span, g));
    } else {
        // The control points lie half the distance along the end directions, but at most 15 units:
        // 5 for a gap of 10, 15 for a gap of 100.
        const float E = std::min(15.0f, dist * 0.5f);
        const Vec3 c0 = vec3_add(b.path_p0, vec3_scale(unit(b.path_d0), E));
        const Vec3 c1 = vec3_sub(b.path_p1, vec3_scale(unit(b.path_d1), E));
        const int steps = std::max(1, b.net_period);
        // Equal steps of t do not cover equal distances on the curve, so its length is measured
        // first with one chord per frame of the period.
        float total = 0;
        Vec3 prev = b.path_p0;
        for (int i = 1; i <= steps; ++i) {
            const Vec3 q = bezier(b.path_p0, c0, c1, b.path_p1, float(i) / float(steps));
            total += len(vec3_sub(q, prev));
            prev = q;
        }
        const float want = g * total;
        float t = 0.001f, covered = 0;
        prev = b.path_p0;
        Vec3 q = bezier(b.path_p0, c0, c1, b.path_p1, t);
        covered += len(vec3_sub(q, prev));
        // Walks the curve in steps of 0.001 until the wanted length is covered, which keeps the
        // speed even. For a length of 20 and g = 0.5 it stops after 10. The test on t bounds the
        // loop if rounding leaves the sum short.
        while (covered < want && t < 1.0f) {
            prev = q;
            t = std::min(1.0f, t + 0.001f);
            q = bezier(b.path_p0, c0, c1, b.path_p1, t);
            covered += len(vec3_sub(q, prev));
        }
        b.pos = q;
    }
    Quat q0 = quat_of_angles(b.path_a0);
    const Quat q1 = quat_of_angles(b.path_a1);
    // The blended rotation is left in q0, which is what the matrix below is built from.
    quat_slerp(q0, q1, g);
    Mat4 m;
    mat_identity(m);
    quat_to_mat(m, q0);
    // Forward is the negated third column, in line with angles of zero pointing along -Z.
    const Vec3 f = {-m.m[2], -m.m[6], -m.m[10]};
    b.pitch = std::asin(std::clamp(f.y, -1.0f, 1.0f));
    b.yaw = std::atan2(-f.x, -f.z);
    // The path sets the position directly, so velocity, direction, speed and travelled distance
    // are worked out backwards from the displacement. The sweep and the distance limits then see
    // the same fields as for a bullet that moved itself.
    if (b.age_step >= 1e-5f) b.vel = vec3_scale(vec3_sub(b.pos, b.pos_prev), 1.0f / b.age_step);
    const float l = len(b.vel);
    b.dir = l >= 1e-5f ? vec3_scale(b.vel, 1.0f / l) : b.vel;
    b.speed_pf = l;
    b.step_len = b.speed_pf * b.age_step;
    b.travelled += b.step_len;
}

// The order matters: speed first, then steering, then the move, then the sweep over the new
// segment, and last the test for having passed the homing point.
void missile_update(BulletWork& b, BulletPool&) {
    const float* p = bparams(b);
    const int id = b.d.arms_id;
    const bool here = arms_owner_here(b.d.owner);
    if (here && (b.d.flags & bdesc::TARGET_POINT) && b.timer_a > 0) {
        b.timer_a -= b.age_step;
        if (b.timer_a <= 0) bullet_send_form(b, true);
    }
    float S = 0.5f, L = 1.0f;
    if (id == 954 || id == 955) S = 0.6f, L = 0.8f;
    if (id == 956) S = 1.0f, L = 1.5f;
    const int Sf = frames(S), Lf = frames(L);
    const float ramp = Lf > 0 ? std::clamp((b.age - float(Sf)) / float(Lf), 0.0f, 1.0f) : 1.0f;
    // The start speed holds for S seconds and then changes evenly to p[1] times itself over L
    // seconds. With a start of 3 and p[1] = 2 it is 4.5 halfway through the ramp and 6 from its
    // end on.
    b.speed_pf = b.speed0_pf + (p[1] * b.speed0_pf - b.speed0_pf) * ramp;
    bullet_velocity_from_direction(b);
    // Other homing missiles are steered on every machine; only a pilot-guided one needs its
    // owner's view, so elsewhere it replays received states.
    const bool steers = here || !pilot_guided(b);
    Vec3 hp;
    const bool has_point = homing_point(b, hp);
    if (!has_point) b.state &= ~bstate::LOCK;
    // guidance_holds stands last on purpose: it changes the guidance state and the aim block, and
    // should run only when the missile would really steer.
    if (steers && (b.state & bstate::LOCK) && b.travelled > p[2] && guidance_holds(b)) {
        // p[0] is a turn in degrees per frame, scaled by the length of this update.
        float rate = p[0] * kPi / 180.0f * b.age_step;
        if (group_of(b) == 11) {
            // Group 11 loses its turning ability with distance. With p[6] = 100 and a far end of
            // 300, half of the rate is left after 200, and from 300 on it flies straight.
            const float far = std::min(b.d.max_distance > 0 ? b.d.max_distance : p[7], p[7]);
            if (far > p[6]) rate *= std::clamp(1.0f - (b.travelled - p[6]) / (far - p[6]), 0.0f, 1.0f);
        }
        const Vec3 want = unit(vec3_sub(hp, b.pos));
        const float angle = std::acos(std::clamp(vec3_dot(b.dir, want), -1.0f, 1.0f));
        Vec3 axis = vec3_cross(b.dir, vec3_sub(hp, b.pos));
        // A target dead ahead or exactly behind gives no usable axis, and the direction is then
        // kept. Turning by the smaller of angle and rate prevents swinging past the target.
        if (angle > 1e-6f && len(axis) > 1e-6f) {
            Quat q;
            quat_from_axis_angle(axis.x, axis.y, axis.z, std::min(angle, rate), q);
            Vec3 nd;
            quat_rotate_vec(b.dir, q, nd);
            b.dir = unit(nd);
        }
        bullet_velocity_from_direction(b);
    }
    if (steers) {
        bullet_move_step(b, true, 0);
        bullet_angles_from_dir(b);
    } else {
        remote_path(b);
    }
    // net_mode 2 marks the missile as ended; the form sent by missile_end carries this to the
    // other machines. Returning here keeps the passing test below from moving the impact point.
    if (bullet_sweep(b, 0)) {
        b.state |= bstate::END;
        b.net_mode = 2;
        back_off(b);
        bullet_hit_sound(b);
        return;
    }
    if (has_point && (b.state & bstate::LOCK) && p[3] == 0) {
        const Vec3 n = vec3_sub(b.pos_start, hp);  // the plane faces back toward the start
        // A negative value means the missile has crossed the plane through its homing point. The
        // lock is then dropped, so it flies on instead of circling back.
        if (vec3_dot(vec3_sub(b.pos, hp), n) < 0) {
            b.state &= ~bstate::LOCK;
            if (b.travelled > p[2] && !(b.d.flags & bdesc::TARGET_POINT)) {
                const Vec3 seg = vec3_sub(b.pos, b.pos_prev);
                const float den = vec3_dot(seg, n);
                if (std::fabs(den) > 1e-9f) {
                    // Finds where this step crossed the plane, so that a fast missile is not
                    // judged by its end point. Starting 3 before the plane and ending 1 behind it
                    // gives t = 0.75. A crossing within 1 unit of the point ends the missile
                    // there.
                    const float t = vec3_dot(vec3_sub(hp, b.pos_prev), n) / den;
                    const Vec3 x = vec3_add(b.pos_prev, vec3_scale(seg, std::clamp(t, 0.0f, 1.0f)));
                    if (len(vec3_sub(x, hp)) <= 1.0f) {
                        b.pos = x;
                        b.state |= bstate::END;
                        b.net_mode = 2;
                    }
                }
            }
        }
    }
    // The copy ends only once remote_hold has run out, so it finishes its path to the last
    // received state before it disappears.
    if (pilot_guided(b) && !here && b.net_mode != 1 && b.remote_hold < 1) {
        b.state |= bstate::END;
        bullet_hit_sound(b);
    }
}

void missile_end(BulletWork& b, BulletPool&) {
    if (pilot_guided(b) && arms_owner_here(b.d.owner)) {
        // Also covers missiles that end by age or distance, where missile_update did not set the
        // mode; the form must leave before the record is retired.
        b.net_mode = 2;
        bullet_send_form(b, true);
    }
    bullet_blast(b);
    arms_task_aim_block(0);
}

// ---- kind 9: artillery ----

void artillery_start(BulletWork& b, BulletPool&) {
    bullet_velocity_from_direction(b);
    // bullet_create already put gravity into accel; p[0] scales it for this weapon, which makes
    // the arc flatter or steeper.
    b.accel = vec3_scale(b.accel, bparams(b)[0]);
}

void artillery_update(BulletWork& b, BulletPool&) {
    bullet_move_ballistic(b);
    // Gravity bends the velocity during the move, so the angles are refreshed afterwards to keep
    // the shell pointing along its arc.
    bullet_angles_from_dir(b);
    if (bullet_sweep(b, 0)) {
        b.state |= bstate::END;
        bullet_hit_sound(b);
        back_off(b);
        b.efc2 = 0;
    }
}

// ---- kinds 10 and 12: bursts at the shooter's robot ----

void burst_start(BulletWork& b, BulletPool&) {
    b.vel = {0, 0, 0};
    b.state |= bstate::END;
}

void burst_end(BulletWork& b, BulletPool&) {
    const uint32_t src = b.d.source;
    // Only a handle with a zero top nibble is read as a player's robot; for other sources, or a
    // robot that is gone, nothing is started.
    if ((src >> 28) != 0) return;
    const int player = obj_handle_index(src);
    Vec3 base;
    if (!get_player_robot(player) || !get_player_position(player, base)) return;
    if (b.d.kind == 10) {
        // The column runs from just above the robot's base to 4 m higher.
        b.pos = {base.x, base.y + 0.1f, base.z};
        const Vec3 top = vec3_add(b.pos, Vec3{0, 4, 0});
        bullet_start_shockwave(b, &top, true, src);
    } else {
        // The robot's upper point is its bone-2 point; a body more than 4 m tall takes its
        // centre 4 m below that point.
        Mat4 m;
        // With the base at 0 and the bone at 6 the base becomes 2, so the burst sits at 2.1; with
        // the bone at 3 it stays at 0.1.
        if (get_player_bone2_matrix(player, m) && m.m[7] > base.y + 4.0f) base.y = m.m[7] - 4.0f;
        b.pos = {base.x, base.y + 0.1f, base.z};
        bullet_start_shockwave(b, nullptr, false, src);
    }
}

// ---- kind 11: beam ----

void beam_switch(const BulletWork& b, int a, int c) {
    if (group_of(b) != 80) return;
    uint32_t model = 0;
    if (arms_owner_is_player(b.d.owner))
        if (const ArmsUnit* u = player_current_arms_unit(b.d.owner))
            if (u->current) model = u->current->model;
    arms_part_pair(model, a, c);
}

// Turns an end into a fade: END is taken back and phase 3 runs for a quarter of a second. net_mode
// 3 makes the copies on other machines do the same, so only the owner's side sends it.
void beam_enter_stop(BulletWork& b, bool send) {
    b.state &= ~bstate::END;
    b.phase = 3;
    b.timer_a = 0.25f * kFrameRate;
    b.net_mode = 3;
    if (send) bullet_send_form(b, true);
}

void beam_start(BulletWork& b, BulletPool&) {
    // From here on pos_start is the near end of the beam and pos its tip.
    b.pos_start = b.pos_start2 = b.pos;
    b.net_mode = 0;
    b.query_mask = 8186;
    b.model2 = effect(BulletEffect::BeamModel, b);
    b.speed_pf = len(b.vel);
    if (b.speed_pf > 1e-6f) b.dir = vec3_scale(b.vel, 1.0f / b.speed_pf);
    b.step_len = b.age_step * b.speed_pf;
    b.phase = 0;
    beam_switch(b, 1, 0);
}

// On the owner's machine the beam starts at the muzzle and points at the aim of a CPU player or at
// the local sight. Without an aim the last direction stays. Elsewhere the direction comes from the
// stored pitch and yaw.
void beam_aim(BulletWork& b) {
    if (arms_owner_here(b.d.owner)) {
        Mat4 m;
        // When the muzzle has no matrix, the previous start point stays in use.
        if (muzzle_matrix(b.muzzle, m)) b.pos_start = {m.m[3], m.m[7], m.m[11]};
        Vec3 target;
        bool have = false;
        if (arms_owner_is_player(b.d.owner) && is_player_cpu(b.d.owner)) {
            if (const PlayerWork* w = get_player_work(b.d.owner)) {
                Vec3 muzzle = b.pos_start;  // kept when the weapon part has no muzzle nodes
                (void)get_player_weapon_muzzle(b.d.owner, muzzle);
                target = vec3_add(muzzle, vec3_scale(dir_of_angles(w->view_angles.x, w->view_angles.y),
                                                     b.d.max_distance));
                have = true;
            }
        } else if (geom_camera().focal_length() > 0) {
            float s[2];
            if (arms_set_sight(s, false)) {
                calc_view_position_scaled({s[0], s[1], -b.d.max_distance}, target);
                have = true;
            }
        }
        if (have) {
            const Vec3 d = unit(vec3_sub(target, b.pos_start));
            // unit returns a near-zero vector as it is, so this rejects a target that coincides
            // with the muzzle.
            if (len(d) > 0.5f) b.dir = d;
        }
        bullet_angles_from_dir(b);
    } else {
        b.dir = dir_of_angles(b.pitch, b.yaw);
        if (arms_owner_is_player(b.d.owner)) {
            Vec3 v;
            if (get_player_velocity(b.d.owner, v)) (void)v;  // carried ground: not reported
        }
    }
}

// Phase 0 sets up, 1 waits p[2] seconds, 2 extends the beam, 3 fades it and 4 is over. The phases
// are tested one after another, so with no waiting time the beam comes out in its first update.
void beam_update(BulletWork& b, BulletPool&) {
    const int g = group_of(b);
    const bool here = arms_owner_here(b.d.owner);
    // Below phase 3 only, so that a fade already running is not restarted. A copy also stops when
    // its owner leaves the battle.
    if (g == 80 && b.phase < 3) {
        if (here && (b.state & bstate::END)) {
            beam_enter_stop(b, true);
        } else if (!here && (b.net_mode == 3 || !is_player_in_battle(b.d.owner))) {
            beam_enter_stop(b, false);
        }
    }
    if (b.age >= b.max_age) {
        // KEEP has to go, because bullet_check_end would otherwise erase the END set here.
        b.state &= ~bstate::KEEP;
        b.state |= bstate::END;
        return;
    }
    if (g != 80 && g != 98) return;  // other groups only age out
    bullet_hit_clear(b.hit);
    if (g == 80) beam_aim(b);
    const float* p = bparams(b);
    if (b.phase == 0) {
        b.state |= bstate::KEEP;
        effect(BulletEffect::NodeMuzzle, b);
        b.timer_a = p[2] * kFrameRate;
        b.phase = 1;
    }
    if (b.phase == 1) {
        b.timer_a -= float(arms_ticks());
        if (b.timer_a <= 0) {
            if (g == 98) {
                // The near end waits for the time the tip needs to cover the bolt's length: 30 at
                // 10 per frame gives 3 frames. After that both ends move, and the bolt keeps that
                // length.
                b.timer_a = (p[5] > 0 ? p[5] : 30.0f) / std::max(b.speed_pf, 1e-5f);
                const int cue = get_arms_record(b.d.arms_id, alt_of(b)).bullet_sound;
                if (cue >= 0 && !b.sound) b.sound = snd_se_play_at_held(cue, &b.pos, 80.0f, 1.0f, 0.0f);
            }
            b.phase = 2;
            beam_switch(b, 1, 1);
        }
    }
    if (b.phase == 2) {
        if (g == 98) {
            if (b.timer_a > 0) {
                b.timer_a -= b.age_step;
            } else {
                b.pos_start = vec3_add(b.pos_start, vec3_scale(b.dir, b.step_len));
                // The near end has caught up with the tip, so nothing is left of the bolt. The
                // timer is already used up, and phase 3 below therefore ends it in this same
                // update.
                if (b.travelled > 0 && vec3_dot(vec3_sub(b.pos, b.pos_start), b.dir) < 0) {
                    b.pos_start = b.pos;
                    b.phase = 3;
                }
            }
        }
        if (b.phase == 2) {
            // A group 98 bolt stops its tip at the first hit and lets the near end run up to it. A
            // group 80 beam keeps pushing outward and is cut back by the sweep each time.
            if (!(g == 98 && (b.state & bstate::BEAM_HIT))) {
                b.pos = vec3_add(b.pos, vec3_scale(b.dir, b.step_len));
                b.travelled += b.step_len;
            }
            if (b.travelled >= b.d.max_distance && b.d.max_distance > 0) {
                b.travelled = b.d.max_distance;
                b.pos = vec3_add(b.pos_start, vec3_scale(b.dir, b.d.max_distance));
            } else if (g == 80) {
                // The muzzle and the aim may have changed since the last update, so the tip is put
                // back on the current line at the length reached.
                b.pos = vec3_add(b.pos_start, vec3_scale(b.dir, b.travelled));
            }
            const Vec3 keep_prev = b.pos_prev;
            const float keep_step = b.step_len;
            // Borrows the record for a sweep over the whole beam from its near end, not just this
            // update's step. The range end is masked meanwhile, and the flags, previous position
            // and step length are all put back afterwards.
            b.pos_prev = b.pos_start;
            b.step_len = std::max(b.step_len, 1.0f);
            const uint32_t keep_flags = b.d.flags;
            b.d.flags &= ~bdesc::ENDS_AT_RANGE;
            const bool hit = bullet_sweep(b, 0);
            b.d.flags = keep_flags;
            b.pos_prev = keep_prev;
            b.step_len = keep_step;
            if (hit) {
                const Vec3 tip = vec3_sub(b.hit.point, vec3_scale(b.dir, p[0]));
                const float moved = len(vec3_sub(b.pos, tip));
                b.pos = tip;
                // The length shrinks by the part cut off plus 0.2, so the beam can grow again once
                // the obstacle is gone: 50 with a cut of 20 leaves 29.8.
                b.travelled = std::max(0.0f, b.travelled - (moved + 0.2f));
                // The impact effect, and for group 98 also the impact and its sound, start only on
                // the first hit.
                if (!(b.state & bstate::BEAM_HIT)) {
                    b.state |= bstate::BEAM_HIT;
                    effect(BulletEffect::NodeImpact, b);
                    if (g == 98) {
                        bullet_spawn_impact(b, false);
                        bullet_hit_sound(b);
                    }
                }
            }
        }
    }
    if (b.phase == 3) {
        beam_switch(b, 0, 0);
        // Repeated in each update of the fade, so that no limit can cut it short.
        b.state &= ~bstate::END;
        b.state |= bstate::KEEP | bstate::NO_LIGHT;
        if (b.timer_a > 0) {
            b.timer_a = std::max(0.0f, b.timer_a - b.age_step);
            b.fade = b.timer_a / 15.0f;
        } else {
            b.phase = 4;
            // Both changes are needed, since END has no effect while KEEP is set.
            b.state &= ~bstate::KEEP;
            b.state |= bstate::END;
        }
    }
    // The sound sits at the beam point nearest the eye.
    Vec3 eye;
    if (b.sound && camera_eye(eye)) {
        const Vec3 seg = vec3_sub(b.pos, b.pos_start);
        const float l2 = vec3_dot(seg, seg);
        // Projects the eye onto the beam and keeps the result between the two ends: an eye level
        // with the 30 mark of a 100 long beam gives 0.3. A beam without length uses its start.
        const float t = l2 > 1e-9f ? std::clamp(vec3_dot(vec3_sub(eye, b.pos_start), seg) / l2, 0.0f, 1.0f) : 0.0f;
        follow_sound(b.sound, vec3_add(b.pos_start, vec3_scale(seg, t)), b.fade);
    }
}

void beam_end(BulletWork& b, BulletPool&) { b.model2 = 0; }

// ---- kind 13: strike field ----

void field_start(BulletWork& b, BulletPool&) {
    b.dir = {0, 1, 0};
    b.state &= ~(bstate::KEEP | bstate::RESTING);
    release_sound(b.sound);
    b.phase = 0;
    bullet_velocity_from_direction(b);
    b.query_mask = 8191;
    // Replaces the 15 seconds set at creation; since the age restarts at the landing, this limit
    // does too.
    b.max_age = float(frames(20.0f));
}

// The radius runs evenly from p[4] to the shockwave radius over p[7] seconds: from 2 to 10 it is 6
// at half time. Without a duration the full radius applies at once. Once the age passes the span,
// growth continues at the same rate.
float field_reach(const BulletWork& b) {
    const float* p = bparams(b);
    const float H = p[4], R = bullet_shockwave_radius(b);
    const int span = frames(p[7]);
    const float k = (p[7] > 0 && span > 0) ? b.age / float(span) : 1.0f;
    return H + (R - H) * k;
}

// The scene's screen effect of a strike field (kind 10): the approach strength grades the
// screen as the field comes near the eye, the inside strength blurs it while the eye is
// within the field.
void field_screen_effect(const BulletWork& b) {
    if (!game_cutscene_objects_visible()) return;
    const bool live = b.phase >= 2 && b.phase <= 5;
    if (live) scrfx_request(10);
    const float fade = (b.phase == 4 || b.phase == 5) ? b.fade : 1.0f;
    Vec3 eye;
    if (!camera_eye(eye)) eye = {0, 0, 0};
    // The strength falls by 0.002 per unit of distance: 0.8 at 100 units and 0 from 500 on.
    const float approach = live ? std::clamp(1.0f - 0.002f * len(vec3_sub(eye, b.pos)), 0.0f, 1.0f) * fade : 0.0f;
    const bool inside = b.phase >= 3 && b.phase <= 5 && len(vec3_sub(eye, b.d.target_point)) <= b.field_size;
    // Also called outside the live phases, where both strengths are 0.
    scrfx_set_impact(b.d.target_point, inside ? fade : 0.0f, approach);
}

// Phase 0 sets up, 1 climbs, 2 falls, 3 is the standing field, 4 fades a strike that never landed
// and 5 fades a field that did.
void field_update(BulletWork& b, BulletPool&) {
    const float* p = bparams(b);
    // END is treated as a request to fade. It is taken back and the half-second timer starts; a
    // landed field goes to phase 5, the earlier phases to 4.
    if (b.state & bstate::END) {
        b.state &= ~bstate::END;
        if (b.phase == 3)
            b.phase = 5;
        else if (b.phase < 4 || b.phase >= 6)
            b.phase = 4;
        b.timer_a = 0.5f * kFrameRate;
    }
    // Only the phases in flight move and sweep; a standing field stays where it landed. Both steps
    // precede the switch because phase 2 needs the hit result.
    if (b.phase == 1 || b.phase == 2 || b.phase == 4) {
        bullet_move_step(b, false, 0);
        bullet_angles_from_dir(b);
        b.query_mask &= ~0x808u;
    }
    bool hit = false;
    if (b.phase == 1 || b.phase == 2 || b.phase == 4) {
        hit = bullet_sweep(b, team_flags(b));
        strike_warning(b, 5.0f);
    }
    switch (b.phase) {
    case 0:
        b.phase = 1;
        b.model2 = effect(BulletEffect::FieldModel, b);
        // One held sound marks the target point while the other travels with the bullet; the
        // landing replaces both with the field's own.
        b.sound = snd_se_play_at_held(67224, &b.d.target_point, 80.0f, 1.0f, 0.0f);
        b.sound2 = snd_se_play_at_held(67223, &b.pos, 80.0f, 1.0f, 0.0f);
        break;
    case 1:
        if (b.age >= float(frames(p[2]))) {
            const Vec3& t = b.d.target_point;
            // The same placement as in strike_update: p[3] seconds of fall above the height p[4].
            b.pos = b.pos_prev = {t.x, t.y + p[4] + float(frames(p[3])) * b.speed_pf, t.z};
            b.dir = {0, -1, 0};
            bullet_velocity_from_direction(b);
            b.state |= bstate::RETRAIL;
            b.phase = 2;
        }
        break;
    case 2:
        // Unlike the air strike, the field has no height test: only a sweep hit lands it.
        if (hit) {
            back_off(b);  // the field stands on the ground it touched, not below it
            snd_se_play_at(66600, &b.pos, 80.0f, 1.0f, 0.0f, false);
            b.state |= bstate::KEEP;
            b.phase = 3;
            // field_reach grows with age, so the growth has to start from zero here.
            b.age = 0;
            b.timer_a = p[7] * kFrameRate;
            b.vel = {0, 0, 0};
            b.trail_efc = 0;
            b.efc2 = 0;
            release_sound(b.sound);
            release_sound(b.sound2);
            b.sound = snd_se_play_at_held(67232, &b.d.target_point, 80.0f, 1.0f, 0.0f);
        }
        break;
    case 3:
        b.field_size = field_reach(b);
        b.timer_a -= b.age_step;
        if (b.timer_a <= 0) {
            b.phase = 5;
            b.timer_a = 30.0f;
        }
        break;
    case 4:
        release_sound(b.sound);
        release_sound(b.sound2);
        b.fade = std::clamp(b.timer_a / 30.0f, 0.0f, 1.0f);
        break;
    case 5:
        b.field_size = field_reach(b);
        b.fade = std::clamp(b.timer_a / 30.0f, 0.0f, 1.0f);
        break;
    default:
        break;
    }
    // Shared by both fades. When the timer is out, KEEP is cleared along with END, because a
    // landed field still carries it and could not be released.
    if (b.phase == 4 || b.phase == 5) {
        if (b.timer_a > 0) {
            b.timer_a = std::max(0.0f, b.timer_a - b.age_step);
            b.state |= bstate::RESTING;
        } else {
            b.state &= ~bstate::KEEP;
            b.state |= bstate::END;
            back_off(b);
            b.efc2 = 0;
            return;
        }
    }
    field_screen_effect(b);
    Vec3 eye;
    if ((b.phase == 3 || b.phase == 5) && b.sound && camera_eye(eye)) {
        const Vec3 off = vec3_sub(eye, b.d.target_point);
        const float d = len(off);
        // Inside the field the sound sits at the eye, outside at the nearest point of its edge:
        // with a radius of 20 and the eye 80 away, a quarter of the way out from the centre. The
        // division is reached only when d exceeds the radius, so d is not zero.
        const Vec3 at = d <= b.field_size ? eye : vec3_add(b.d.target_point, vec3_scale(off, b.field_size / d));
        follow_sound(b.sound, at, b.fade);
    }
    follow_sound(b.sound2, b.pos, b.fade);
}

}  // namespace

// Pitch and yaw of the bullet from its direction (0 for no direction).
void bullet_angles_from_dir(BulletWork& b) {
    // Yaw is measured from -Z toward -X, so the direction (-1, 0, 0) gives a quarter turn.
    // dir_of_angles turns the result back into the same unit direction. Roll is reset in both
    // cases.
    const Vec3& d = b.dir;
    if (std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f && std::fabs(d.z) < 1e-5f) {
        b.pitch = b.yaw = 0;
    } else {
        b.pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
        b.yaw = std::atan2(-d.x, -d.z);
    }
    b.roll = 0;
}


// The implementations live in the unnamed namespace; these forwarders are the names the behaviour
// table can link to.
void bk_strike_start(BulletWork& b, BulletPool& p) { strike_start(b, p); }
void bk_strike_update(BulletWork& b, BulletPool& p) { strike_update(b, p); }
void bk_missile_start(BulletWork& b, BulletPool& p) { missile_start(b, p); }
void bk_missile_update(BulletWork& b, BulletPool& p) { missile_update(b, p); }
void bk_missile_end(BulletWork& b, BulletPool& p) { missile_end(b, p); }
void bk_artillery_start(BulletWork& b, BulletPool& p) { artillery_start(b, p); }
void bk_artillery_update(BulletWork& b, BulletPool& p) { artillery_update(b, p); }
void bk_burst_start(BulletWork& b, BulletPool& p) { burst_start(b, p); }
void bk_burst_end(BulletWork& b, BulletPool& p) { burst_end(b, p); }
void bk_beam_start(BulletWork& b, BulletPool& p) { beam_start(b, p); }
void bk_beam_update(BulletWork& b, BulletPool& p) { beam_update(b, p); }
void bk_beam_end(BulletWork& b, BulletPool& p) { beam_end(b, p); }
void bk_field_start(BulletWork& b, BulletPool& p) { field_start(b, p); }
void bk_field_update(BulletWork& b, BulletPool& p) { field_update(b, p); }
