// The follow camera of normal play (state 0) with its aiming form, zoom, wide view, target
// turning and offset smoothing; the overhead and pull-back views (state 4); the camera's
// collision test against the stage and the scope check the player code asks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "base/objhandle.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "cmac/cmac.h"
#include "cmac/cmac_internal.h"
#include "render/render_imports.h"
#include "model/fldcol.h"
#include "stage/view_preset.h"

using namespace cmac;

// Places the camera behind a player each frame and keeps it out of the stage. The follow camera
// works in a fixed order, from base point and aim through aiming form, field of view, lag, sight
// correction, offsets and shake to collision and the orbit, and later steps use what earlier ones
// left in the CmacWork block. The overhead view reuses it with another aim, while the pull-back
// view moves along its own line. The scope check rebuilds the aiming eye without writing to the
// work block, so the two must change together to agree.
float cmac_zoom_progress = 1.f;

namespace {
// One set of settings shared by all camera tests. camera_collision_filter returns a reference to
// it, so the next call overwrites what an earlier caller still holds.
CameraQueryFilter g_filter;

// The stage's static collision as the camera tests it.
bool stage_segment(const float a[3], const float b[3], float hit[3]) {
    Vec3 out;
    if (!fldcol_segment_query_default(Vec3{a[0], a[1], a[2]}, out, Vec3{b[0], b[1], b[2]})) return false;
    hit[0] = out.x, hit[1] = out.y, hit[2] = out.z;
    return true;
}
bool stage_sweep(const float a[3], const float b[3], float radius, float hit[3]) {
    Vec3 out;
    if (!fldcol_thick_segment_query(Vec3{a[0], a[1], a[2]}, out, Vec3{b[0], b[1], b[2]}, radius)) return false;
    hit[0] = out.x, hit[1] = out.y, hit[2] = out.z;
    return true;
}
bool stage_ceiling(const float p[3], float* h, uint32_t* attributes) {
    *attributes = 0;
    return fldcol_ceiling_height(Vec3{p[0], p[1], p[2]}, h) != 0;
}
bool stage_ground(const float p[3], float* h) { return fldcol_ground_height(Vec3{p[0], p[1], p[2]}, h) != 0; }

// The eye-space direction of a sight angle pair (pitch, yaw), looking along -z.
Vec3 sight_dir(const float s[2]) {
    // Zero angles give (0, 0, -1), a positive pitch looks up and a positive yaw turns toward -x.
    const float cp = std::cos(s[0]);
    return {-std::sin(s[1]) * cp, std::sin(s[0]), -std::cos(s[1]) * cp};
}

// Each tick covers the given share of what is left: factor 0.5 over two ticks leaves a quarter of
// the gap, and zero ticks leave v as it was.
void smooth_ticks(float* v, const float* target, int n, float factor, int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < n; ++i) v[i] += (target[i] - v[i]) * factor;
}

float total_diff(const float* a, const float* b, int n) {
    float d = 0;
    for (int i = 0; i < n; ++i) d += std::fabs(a[i] - b[i]);
    return d;
}

int group_of(int arms) { return arms >= 0 ? camera_arms_info(arms).group : -1; }

// The sight's angles from the eye: the offset from the screen centre less the lens shift in
// pixels, at the focal distance.
void read_sight(const CmacRobotView& rv, float out[2]) {
    Camera* c = camera_table.current;
    out[0] = out[1] = 0;
    if (!c) return;
    // Updating first makes the pixel shift and the focal length match the field of view just set;
    // both callers change it shortly before.
    camera_update(c);
    const float ox = rv.movable_sight ? rv.sight_offset[0] : 0.f;
    const float oy = rv.movable_sight ? rv.sight_offset[1] : 0.f;
    // With the sight at the centre, a shift of 100 pixels at focal distance 1000 gives an angle of
    // about 0.1 rad. A focal distance of zero or less is replaced by 1, so the vector always
    // points forward.
    const Vec3 d{ox - c->shift_px[0], oy - c->shift_px[1], -(c->focal > 0.f ? c->focal : 1.f)};
    float a[2];
    if (vec_to_angles(d, a)) {
        out[0] = a[0];
        out[1] = a[1];
    }
}
}  // namespace

namespace cmac {
void collision_prepare(const CameraQueryFilter& f) { g_filter = f; }
bool collision_sweep(const float from[3], const float to[3], float radius, float hit[3]) {
    return stage_sweep(from, to, radius, hit);
}
}  // namespace cmac

const CameraQueryFilter& camera_collision_filter(uint32_t categories, uint32_t owner) {
    CameraQueryFilter f{};
    // An owner whose top four bits are 15, such as the all-ones value, names no object to ignore,
    // and its hit mask isn't asked for.
    if ((owner >> 28) != 15 && owner != 0xFFFFFFFFu) f.ignore[f.ignore_count++] = owner;
    uint32_t mask = 0x9fau;
    if (f.ignore_count) mask |= obj_handle_hit_mask(owner);
    for (uint32_t k : {0xc1000000u, 0xc0800000u, 0xc1800000u, 0xc2000000u}) mask |= obj_handle_hit_mask(k);
    f.exclusion_mask = mask;
    f.include_categories = categories | 0x40000u;
    f.exclude_categories = categories | 0x40001u;
    f.kind = 0x80000u;
    f.mode = 4;
    g_filter = f;
    return g_filter;
}

// Starts at a point 1.5 above the robot, goes straight up or down to a height with room, and from
// there out to the eye, shortening each leg at a hit. out is how far the eye had to move. The
// follow camera adds it to the orbit's target, which shifts the eye by the same amount.
void camera_collide(float out[3], const float target[3], const float robot[3], const float angles[3], float d,
                    uint32_t owner, float radius, const float* sight) {
    std::memset(out, 0, 12);
    const Vec3 P = v3(target), B = v3(robot);
    const Vec3 E0 = add(P, rotate(angles, Vec3{0, 0, d}));
    // The sight ray: from the eye through the sight's screen position (the axis without one).
    const float none[2] = {0, 0};
    Vec3 dir = rotate(angles, sight_dir(sight ? sight : none));
    vec_normalize(dir);
    // The point on the sight ray at orbit distance. Without a sight the ray runs back along the
    // axis and this is the target itself.
    const Vec3 A0 = add(E0, mul(dir, d));
    // Room above and below the robot.
    Vec3 q{B.x, P.y + 0.5f, B.z};
    // Infinite limits mean none was found, so the clamps below have no effect on that side.
    float ceiling = INFINITY, floor = -INFINITY, hgt = 0;
    uint32_t attr = 0;
    if (stage_ceiling(&q.x, &hgt, &attr)) {
        if (attr & 0x20020u) {
            q.y = hgt + 0.05f;
            if (!stage_ceiling(&q.x, &hgt, &attr)) hgt = INFINITY;
        }
        ceiling = hgt - 0.05f;
    }
    if (stage_ground(&q.x, &hgt)) floor = hgt + 0.05f;
    const float hx = B.x - E0.x, hz = B.z - E0.z;
    const float horiz = std::sqrt(hx * hx + hz * hz);
    const float dh = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    // The height of the sight ray where it has covered the horizontal distance to the robot. From
    // an eye at 5, falling 0.2 per unit over 6.76, that is about 3.65. A nearly vertical ray has
    // no usable slope and keeps the eye's height.
    float y = dh > 1e-5f ? E0.y + dir.y * (horiz / dh) : E0.y;
    y = std::min(y, ceiling);
    y = std::min(y, B.y + d);
    y = std::max(y, floor);
    // The order of the clamps decides conflicts: the floor wins over the ceiling, and the height
    // never ends more than d below the robot's base.
    y = std::max(y, B.y - d);
    const Vec3 up{B.x, B.y + 1.5f, B.z};
    uint32_t hits = 0;
    auto segment = [&](Vec3 from, Vec3& to, uint32_t categories, int bit) {
        camera_collision_filter(categories, owner);
        float hit[3];
        if (!stage_segment(&from.x, &to.x, hit)) return;
        Vec3 along = sub(to, from);
        vec_normalize(along);
        // Stops 0.05 short of the surface, so the next leg starts in front of it and not on it.
        to = sub(v3(hit), mul(along, 0.05f));
        hits |= 1u << bit;
    };
    auto sweep = [&](Vec3 from, Vec3& to, int bit) {
        camera_collision_filter(0xa0020u, owner);
        float hit[3];
        if (!stage_sweep(&from.x, &to.x, radius, hit)) return;
        to = v3(hit);
        hits |= 1u << bit;
    };
    Vec3 E = E0, A = A0;
    // The vertical leg may shorten clamped, so both later tests start from the shortened point.
    // The sweep with the radius then works on an end the thin line has already pulled in.
    for (int pass = 0; pass < 2; ++pass) {
        Vec3& end = pass == 0 ? E : A;
        Vec3 clamped{B.x, y, B.z};
        segment(up, clamped, 0xa0020u, pass * 3);
        segment(clamped, end, 0xa0020u, pass * 3 + 1);
        sweep(clamped, end, pass * 3 + 2);
    }
    if (hits) put(out, sub(E, E0));
}

// The zoom divides the tangent, not the angle. From a base of 0.873, zoom 2 gives about 0.54, and
// zoom 1/3, used by the wide view, widens it to about 1.30.
float cmac_zoom_fov(float base_fov, float zoom) { return std::atan(std::tan(base_fov) / zoom); }

float cmac_wide_view_factor(int counter, float length) {
    // The length comes from the robot's motion values: keep the tick counts representable.
    if (!(length > 0.f)) return 0.f;
    length = std::min(length, 1e6f);
    // A quarter rises, half holds and a quarter falls: with length 60 the factor is 1/3 at tick 5,
    // 1 from 15 to 45 and 2/3 at tick 50. A length below 4 makes the rise zero ticks long; a
    // counter from 0 up then skips that branch and its division.
    const int in = int(length * 0.25f);
    const int out_from = int(length) - in;
    float e;
    if (counter < in) e = float(counter) / float(in);
    else if (counter < out_from) e = 1.f;
    else {
        const float span = length - float(out_from);
        e = span > 0.f ? (length - float(counter)) / span : 0.f;
    }
    return std::clamp(e, 0.f, 1.f);
}

void cmac_follow_camera(CmacWork* w, const float* override_angles) {
    const int id = w->followed;
    CmacRobotView rv;
    cmac_robot_view(id, &rv);
    const float step = frame_step();
    const int ticks = whole_ticks();
    // 1, 2: the base point and the aim.
    float base[3] = {0, 0, 0};
    if (rv.has_controller) std::memcpy(base, rv.base, sizeof base);
    float aim[3] = {};
    if (override_angles) std::memcpy(aim, override_angles, sizeof aim);
    else aim_angles_of(id, aim);
    const int held_group = group_of(rv.held_arms);
    if (held_group == 41 && state_of(id) == 15) aim[0] *= 0.75f;
    compose(aim, w->tilt, aim);
    uint32_t control = rv.camera_bits;
    // Clearing bit 0 makes this frame count as a first one: the offsets are copied, and shake and
    // collision are left out. Coming from state 4 is the exception, where the lagged point and the
    // offsets carry on. State 4 itself resets the lag filter in each frame.
    if ((w->flags & 1u) && w->previous != 4) {
        control |= 2u;
        w->camera_flags &= ~1u;
    }
    if (w->state == 4) control |= 2u;
    const bool ran = w->camera_flags & 1u;  // a state change snaps like the first frame
    // 5, 6: scope and aim state.
    const bool scope = rv.scope_zoom > 0.f;
    float zoom = 0.f;
    int snap_flag = 0, target = -1;
    bool aiming = get_player_aim_state(id, zoom, snap_flag, target);
    if (target != -1 || held_group == 41 || held_group == 80) aiming = true;
    // A scope's zoom replaces the one from the aim state, and the wide view applies only without a
    // scope.
    if (scope) zoom = rv.scope_zoom;
    // 7: the wide-view ramp.
    float ramp = 0.f;
    bool wide = false;
    if (robot_wide_view_flag(id) && !scope) {
        // The factor is read before the counter moves on, so a ramp of 4 ticks or more begins at
        // 0.
        ramp = cmac_wide_view_factor(w->wide_view, rv.wide_view_ticks);
        w->wide_view += ticks;
        zoom = 1.f / 3.0f;
        wide = true;
    } else {
        w->wide_view = 0;
    }
    // 8: the aiming form; entering or leaving it snaps.
    const bool form = (w->camera_flags & 1u) && w->killer == -1 && (scope || aiming || wide);
    bool snap = !ran || (w->flags & 1u) || snap_flag;
    if (form != (w->aiming != 0)) {
        w->aiming = form ? 1 : 0;
        // Bit 3 makes the offsets move quickly to the new row until they arrive.
        w->camera_flags |= 8u;
        w->zoom = form ? zoom : 1.f;
        snap = true;
    }
    // 9: the field of view.
    const float K = w->base_fov;
    if (form) {
        if (zoom >= 1e-5f) {
            const float J = cmac_zoom_fov(K, zoom);
            if (snap) {
                // The wide view starts from its ramp, not at its full width.
                w->fov = wide ? (J - K) * ramp + K : J;
                w->zoom_start[0] = J;
                w->zoom_start[1] = zoom;
            } else {
                // Without a ramp the view closes 8% of the gap per tick; during the ramp it
                // follows the factor directly.
                for (int t = 0; t < ticks; ++t) w->fov = ramp == 0.f ? w->fov + (J - w->fov) * 0.08f : (J - K) * ramp + K;
            }
            // True only while the view is still narrowing. Going from zoom 2 to 4, the view
            // shrinks from about 0.54 to 0.29; halfway the progress is 0.5 and the reported zoom
            // 3. Widening skips this and reports the new zoom at once.
            if (w->fov - J >= 0.005f) {
                const float span = w->zoom_start[0] - J;
                const float p = std::clamp(span != 0.f ? (w->zoom_start[0] - w->fov) / span : 1.f, 0.f, 1.f);
                w->zoom = w->zoom_start[1] + (zoom - w->zoom_start[1]) * p;
                cmac_zoom_progress = p;
            } else {
                w->zoom_start[0] = J;
                w->zoom_start[1] = zoom;
                w->zoom = zoom;
                cmac_zoom_progress = 1.f;
            }
        }
    } else if (!ran || snap) {
        w->fov = K;
    } else {
        // Leaving the aiming form snaps, so this slow 1% return covers only what is left in later
        // frames.
        for (int t = 0; t < ticks; ++t) w->fov += (K - w->fov) * 0.01f;
    }
    // 10: the row.
    const CameraOffsetRow& row = form ? (wide && ramp > 0.f ? camera_offset_table_row(1, rv.variant)
                                                            : camera_offset_row(rv.variant, camera_arms_info(rv.held_arms), true))
                                      : camera_offset_row(rv.variant, CameraArmsInfo{}, false);
    // 11, 12: the lag filter and the camera's lens.
    cmac_lag_filter(w, base, control, rv.lag, step, ticks);
    set_fov(w->fov, w->lens_shift);
    // 13: the sight's angles, read again on a snap.
    if (snap) {
        // Must follow set_fov, because the angles depend on the lens. saved_sight keeps the last
        // reading made outside the aiming form, so the difference between the two is the sight's
        // shift caused by aiming.
        read_sight(rv, w->sight);
        if (!form) std::memcpy(w->saved_sight, w->sight, sizeof w->sight);
    }
    // 14: offsets, and the sight correction that keeps the crosshair where it was.
    float offs[3] = {row.side, row.height, row.forward};
    const float distance = row.distance;
    Vec3 sight_corr{0, 0, 0};
    if (total_diff(w->sight, w->saved_sight, 2) >= 1e-5f) {
        const float turned[3] = {aim[0] - (w->sight[0] - w->saved_sight[0]),
                                 aim[1] - (w->sight[1] - w->saved_sight[1]), aim[2]};
        // Turning the aim would swing the eye around the target. Moving the target by the
        // difference of the two orbit vectors keeps the eye in place, and only the direction
        // changes.
        sight_corr = sub(rotate(aim, Vec3{0, 0, distance}), rotate(turned, Vec3{0, 0, distance}));
        std::memcpy(aim, turned, sizeof aim);
    }
    // 15: the turn factor; some weapons turn the view with the robot's body.
    float turn = 0.85f;
    if (group_of(rv.arms_in_use) == 41) {
        if (robot_turn_flag(id)) {
            w->camera_flags |= 4u;
            // At a step of 1 this holds the present angles, and bit 2 stays set, so the view eases
            // toward the aim once the flag is gone.
            turn = 1.f;
        }
        Mat4 bone;
        if ((rv.arms_in_use == rv.current_arms || rv.current_arms < 0) &&
            get_player_bone2_matrix(id, bone)) {
            Vec3 e;
            mtx_get_euler_yxz(&bone, &e);
            // Only the yaw comes from the bone; pitch and roll stay those of the aim.
            aim[1] = angle_wrap_pi(e.y + kPi);
        }
    }
    // 16: weapons whose view sits at the muzzle.
    const int held = rv.held_arms;
    if ((held >= 687 && held <= 690) || held == 840 || held == 990) {
        // The same offsets as variant 2 in the tables, but the orbit distance remains that of the
        // row chosen above.
        offs[0] = 1.2f;
        offs[1] = 1.312f;
        offs[2] = -1.0f;
    }
    // 17: a locked target far above lifts the view.
    float speed = 1.f;
    Vec3 me, them;
    if (target != -1 && position_of(id, me) && position_of(target, them)) {
        float pd[2];
        // The aim may lag the target's pitch by 0.37 at most: with the target at 0.9 and the aim
        // at 0.2 it is raised to 0.53.
        if (vec_to_angles(sub(them, me), pd) && aim[0] < pd[0] - 0.37f) {
            const float lifted[3] = {pd[0] - 0.37f, aim[1], aim[2]};
            const float before = rotate(aim, Vec3{0, 0, distance}).y;
            const float after = rotate(lifted, Vec3{0, 0, distance}).y;
            // Looking further up drops the eye behind the robot. The height lost is added to the
            // offset, about 2.07 for that example at distance 6.76, limited to the head height.
            offs[1] += std::min(std::max(before - after, 0.f), rv.head_height);
            aim[0] = lifted[0];
            speed = 20.f;
        }
    }
    // 18, 19: turning toward the aim.
    if (w->camera_flags & 4u) {
        float cur[3];
        // Easing starts from the angles the camera really has, which another view may have set;
        // the stored ones serve only when it gives none.
        if (!camera_get_angles(cur)) std::memcpy(cur, w->angles, sizeof cur);
        float out[3];
        // The share left is divided by the step: 0.85 at step 1, 0.425 at step 2. A step of zero
        // holds the view still.
        cmac_angle_approach(out, cur, aim, step > 0.f ? turn / step : 1.f);
        if (total_diff(out, aim, 3) < 1e-5f) w->camera_flags &= ~4u;
        std::memcpy(aim, out, sizeof aim);
    }
    std::memcpy(w->angles, aim, sizeof aim);
    // 20: offsets smoothing.
    if (!ran) {
        std::memcpy(w->offsets, offs, sizeof offs);
    } else if (w->camera_flags & 8u) {
        // Half the gap per tick after a change of form, against 1/30 otherwise, or 20/30 while a
        // high target lifts the view.
        smooth_ticks(w->offsets, offs, 3, 0.5f, ticks);
        if (total_diff(w->offsets, offs, 3) < 1e-5f) w->camera_flags &= ~8u;
    } else {
        smooth_ticks(w->offsets, offs, 3, speed * 0.033333335f, ticks);
    }
    // 21, 22: the shake and the final rotation.
    float shake_pos[3] = {}, shake_ang[3] = {};
    if (ran) camera_shake_update(w, shake_pos, shake_ang);
    else std::memset(w->shake.direction, 0, sizeof w->shake.direction);
    float final_angles[3];
    // The shake goes only into this frame's orbit; w->angles was stored before it and holds the
    // aim without it.
    compose(aim, shake_ang, final_angles);
    const Vec3 world = rotate(final_angles, v3(w->offsets));
    // 23, 24: collision and the orbit.
    Vec3 point = add(add(add(v3(base), sight_corr), world), v3(shake_pos));
    float corr[3] = {};
    // A first frame places the camera without a collision test, so its correction is zero.
    if (ran) camera_collide(corr, &point.x, base, final_angles, distance, 0xFFFFFFFFu, 0.3f, w->sight);
    std::memcpy(w->collision, corr, sizeof corr);
    point = add(point, v3(corr));
    w->distance = distance;
    camera_set_orbit(&point.x, final_angles, distance);
    // Set at the end, since the lag filter and the form test above use this bit to recognise a
    // first frame.
    w->camera_flags |= 1u;
}

void cmac_overhead_camera(CmacWork* w) {
    const PlayerWork* p = get_player_work(w->followed);
    if (p && (p->flags & (1u << 15))) cmac_pull_back_camera(w);
    else cmac_overhead_follow(w);
}

void cmac_overhead_follow(CmacWork* w) {
    float aim[3] = {};
    aim_angles_of(w->followed, aim);
    const PlayerWork* p = get_player_work(w->followed);
    const bool forced = p && (p->flags & (1u << 14));
    // About 76 degrees down. The default tilt adds 11 more in the follow camera, which ends just
    // short of straight down.
    if (forced) aim[0] = -1.3264502f;
    // Without a turn in progress the follow camera takes the new aim at once.
    w->camera_flags &= ~4u;
    cmac_follow_camera(w, aim);
    int preset = 2;
    // The view was already drawn up for this frame; the return to state 0 comes with the next
    // update.
    if (!forced || targetable(w->followed)) {
        w->requested = 0;
        preset = 0;
    }
    view_preset_apply_to_stage(preset);  // the scene's draw distances: near, or far when forced
}

// V is a point beside and above the robot, H lies 6.76 behind it. The eye slides from a tenth of
// the way between them out to H while looking at V.
void cmac_pull_back_camera(CmacWork* w) {
    const int id = w->followed;
    const int ticks = whole_ticks();
    const float step = frame_step();
    Vec3 robot{0, 0, 0};
    position_of(id, robot);
    float aim[3] = {};
    aim_angles_of(id, aim);
    float r[3];
    compose(aim, w->tilt, r);
    Vec3 V = add(robot, rotate(r, Vec3{1.144f, 3.2f, 0}));
    const Vec3 H = add(V, rotate(r, Vec3{0, 0, 6.76f}));
    // A wall between the two: look at the robot's chest instead.
    Vec3 along = sub(H, V);
    const float l = len(along);
    // Each end is trimmed by 0.1 before the test, so a line of 0.2 or less would have nothing left
    // to check.
    if (l > 0.2f) {
        along = mul(along, 1.f / l);
        const Vec3 a = add(V, mul(along, 0.1f)), b = sub(H, mul(along, 0.1f));
        float hit[3];
        camera_collision_filter(0xa0020u, 0xFFFFFFFFu);
        if (stage_segment(&a.x, &b.x, hit)) V = add(robot, Vec3{0, 1.5f, 0});
    }
    // Only entering the state restarts the slide; a change between the two overhead forms doesn't.
    if (w->flags & 1u) w->pull_back_ticks = 0;
    Vec3 point;
    // The first two ticks keep recording the start point, so the slide leaves from the latest one.
    if (w->pull_back_ticks < 2) {
        point = add(V, mul(sub(H, V), 0.1f));
        put(w->pull_back_start, point);
    } else {
        const Vec3 start = v3(w->pull_back_start);
        // The factor is 1/123: the slide begins at tick 2, is about half done at 64 and stays at H
        // from 125 on.
        point = add(start, mul(sub(H, start), std::min(float(w->pull_back_ticks - 2) * 0.008130081f, 1.f)));
    }
    w->pull_back_ticks += ticks;
    // Look from the point at V.
    float look[3] = {0, 0, 0};
    float pd[2];
    if (vec_to_angles(sub(V, point), pd)) {
        look[0] = pd[0];
        look[1] = pd[1];
    }
    if (w->camera_flags & 4u) {
        float out[3];
        cmac_angle_approach(out, w->angles, look, step > 0.f ? 0.85f / step : 1.f);
        if (total_diff(out, look, 3) < 1e-5f) w->camera_flags &= ~4u;
        std::memcpy(look, out, sizeof look);
    }
    std::memcpy(w->angles, look, sizeof look);
    const float zero[3] = {0, 0, 0};
    // This view doesn't use the offsets, but the follow camera goes on from them after state 4, so
    // they fade to zero meanwhile.
    smooth_ticks(w->offsets, zero, 3, 0.033333335f, ticks);
    for (int t = 0; t < ticks; ++t) w->fov += (w->base_fov - w->fov) * 0.01f;
    set_fov(w->fov, w->lens_shift);
    w->distance = len(sub(V, point));
    camera_set_orbit(&V.x, look, w->distance);
    w->camera_flags |= 1u;
}

// True for a player without a weapon, or with one that has no active scope zoom. Otherwise the
// scope height may exceed neither the weapon height nor the height of the eye the aiming view
// would have.
bool cmac_scope_clear(int player) {
    CmacRobotView rv;
    cmac_robot_view(player, &rv);
    if (rv.held_arms < 0) return true;
    const CameraArmsInfo arms = camera_arms_info(rv.held_arms);
    const bool zooms = arms.word5 == 10 || (arms.flags & 0x20000000u);
    // The negated comparison also treats a NaN zoom as no scope.
    if (!zooms || !(rv.scope_zoom > 0.f)) return true;
    const float h = rv.scope_height;
    if (h > rv.weapon_height) return false;
    // The aiming view's eye: aim and tilt, the scope's field of view on the primary camera,
    // the sight correction and table 2's row lowered by 0.2.
    const CmacWork* w = cmac_work();
    // Without a camera task the work block is null; these are the values cmac_params_reset would
    // set.
    const float tilt_default[3] = {-0.19198622f, 0, 0};
    const float* tilt = w ? w->tilt : tilt_default;
    const float base_fov = w ? w->base_fov : 0.87266463f;
    float aim[3] = {};
    aim_angles_of(player, aim);
    compose(aim, tilt, aim);
    float sight[2] = {0, 0};
    if (camera_push(CAMERA_PRIMARY)) {
        Camera* c = camera_table.current;
        if (c) {
            const float saved = c->fov_y;
            c->fov_y = cmac_zoom_fov(base_fov, rv.scope_zoom);
            read_sight(rv, sight);
            // The primary camera is borrowed only for the reading. Its field of view goes back
            // first, then the update brings the derived values in line, and the pop pairs with the
            // successful push.
            c->fov_y = saved;
            camera_update(c);
        }
        camera_pop();
    }
    const float saved_sight[2] = {w ? w->saved_sight[0] : 0.f, w ? w->saved_sight[1] : 0.f};
    const float turned[3] = {aim[0] - (sight[0] - saved_sight[0]), aim[1] - (sight[1] - saved_sight[1]), aim[2]};
    const CameraOffsetRow& row = camera_offset_table_row(2, rv.variant);
    // The same eye-keeping shift as in the follow camera, here without lag, smoothing, shake or
    // collision.
    const Vec3 corr = sub(rotate(aim, Vec3{0, 0, row.distance}), rotate(turned, Vec3{0, 0, row.distance}));
    const Vec3 target = add(add(v3(rv.base), corr), rotate(turned, Vec3{row.side, row.height - 0.2f, row.forward}));
    const Vec3 eye = add(target, rotate(turned, Vec3{0, 0, row.distance}));
    return !(h > eye.y);
}
