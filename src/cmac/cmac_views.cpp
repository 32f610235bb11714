// The camera behaviours of the other states: down, machine seat, vehicle, sortie point,
// fixed overview, attached object and turret.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "base/quat.h"
#include "core/gameflow.h"
#include "field/field_camera.h"
#include "field/machine.h"
#include "field/marker.h"
#include "objective/ctpt.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "cmac/cmac.h"
#include "cmac/cmac_internal.h"
#include "render/render_imports.h"

using namespace cmac;

namespace {
// Radians per unit of turn speed, which comes to 0.25 degrees: at speed 1 a full turn takes 1440
// ticks.
constexpr float kTurnRate = 0.004363323f;  // a quarter degree
// Indexed by machine type 0..10. Classes 0 and 1 take the down view's angles from the machine's
// placement, class 1 turned by half a circle; class 2 doubles the distance to 16 and uses a fixed
// 25 degree tilt.
constexpr int kKillerClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};

// Repeats the step once per whole tick, so the result follows the tick count and not the number of
// frames. With factor 0.25 an offset of 1 heading for 0 is 0.5625 after two ticks; with zero ticks
// nothing moves.
void smooth_ticks(float* v, const float* target, int n, float factor, int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < n; ++i) v[i] += (target[i] - v[i]) * factor;
}

// A zero or negative frame step counts as 1, which keeps the division finite on a stopped clock.
float approach_factor(float rate) { return 0.85f / (frame_step() > 0.f ? frame_step() : 1.f) * rate; }

// The orbit every down view ends with: shake, collision and the camera.
void down_orbit(CmacWork* w, Vec3 point, const float angles[3], float distance, bool collide, uint32_t owner,
                const float robot[3]) {
    // Bit 1 is set at the end of this function, so the first orbit after it was clear has no shake
    // and no collision, and also drops the stored shake direction.
    const bool ran = w->camera_flags & 1u;
    float shake_pos[3] = {}, shake_ang[3] = {};
    if (ran) camera_shake_update(w, shake_pos, shake_ang);
    else std::memset(w->shake.direction, 0, sizeof w->shake.direction);
    float final_angles[3];
    compose(angles, shake_ang, final_angles);
    // The offsets are turned into the shaken view's frame, while the shake position is added along
    // world axes. Collision runs after this, so it tests the point that is really used.
    point = add(add(point, rotate(final_angles, v3(w->offsets))), v3(shake_pos));
    float corr[3] = {};
    if (ran && collide) camera_collide(corr, &point.x, robot, final_angles, distance, owner, 0.3f);
    // Stored even when no test ran, so a correction from an earlier frame cannot linger.
    std::memcpy(w->collision, corr, sizeof corr);
    point = add(point, v3(corr));
    w->distance = distance;
    camera_set_orbit(&point.x, final_angles, distance);
    w->camera_flags |= 1u;
}

const CmacSeatPreset kPresets[] = {
    // type 0
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {1.144f, 3.2f, 0}, 6.76f, {-0.19198622f, 0, 0}},
    // types 1, 6, 7, 10
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0.3f, 0.2f, -1.7f}, 0, {-0.19198622f, 0, 0}},
    // type 2
    {1, 1, 0.02f, 0.2f, 0.05f, kPi, {0, 5.0f, 10.0f}, 0, {-0.19198622f, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, 2.65f, 8.0f}, 0, {0, 0, 0}},
    // type 3
    {1, 1, 0.02f, 0.2f, 0.05f, kPi, {0, 3.5f, 15.6f}, 0, {0, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, 1.0f, 1.9f}, 0, {0, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, 1.0f, 1.9f}, 0, {0, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, 2.4f, 7.2f}, 0, {0, 0, 0}},
    // type 4
    {1, 1, 0.02f, 0.2f, 0.05f, kPi, {0, 3.4f, 13.0f}, 0, {-0.19198622f, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, 3.6f, 8.8f}, 0, {0, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, 3.6f, 8.8f}, 0, {0, 0, 0}},
    // types 5, 9
    {1, 1, 0.02f, 0.2f, 1.0f, 0.f, {0, 8.0f, 22.58f}, 0, {-0.20943952f, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {-0.82f, -1.0f, -0.44f}, 4.8f, {0, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0.98f, -0.7f, 0.56f}, 4.8f, {0, 0, 0}},
    // type 8
    {1, 1, 0.02f, 0.2f, 1.0f, 0.f, {0, 8.0f, 22.58f}, 0, {-0.20943952f, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, -1.32f, -1.58f}, 0, {0, 0, 0}},
    {0, 0, 0.02f, 0.2f, 0.05f, kPi, {0, -1.18f, -1.16f}, 0, {0, 0, 0}},
};
// Per machine type 0..10: the first preset and the count.
constexpr int kPresetFirst[11] = {0, 1, 2, 4, 8, 11, 1, 1, 14, 11, 1};
// The row groups must stay in step with kPresetFirst: for type 3, first 4 and count 4 cover rows 4
// to 7. Types 5 and 9 share rows 11 to 13, and 8 ends the table at row 16. Counts must stay above
// zero because the seat is reduced modulo the count.
constexpr int kPresetCount[11] = {1, 1, 2, 4, 3, 3, 1, 1, 3, 3, 1};

// A sortie marker's place for the view: the marker task's record of the key, its owner the
// player carrying it (-1 while it stands alone). False for a key the task does not hold.
bool sortie_marker_of(int key, int* owner, float* at) {
    // The outputs are written only when both the lookup and the position succeed, so on false the
    // caller's values stand.
    MarkerRef m = nullptr;
    Vec3 p;
    if (!marker_find(m, uint32_t(key)) || !marker_get_position(m, &p, 0)) return false;
    *owner = m->carrier;
    put(at, p);
    return true;
}

// Gives -1 for a negative point or one without a view. Callers compare with kind 1, so such a
// point is treated like the freely turning ones.
int sortie_point_kind(int point) {
    CtptCameraView v{};
    if (point < 0 || !render_imports().camera_control_point_view(point, &v)) return -1;
    return v.kind;
}
}  // namespace

// A type outside 0..10 gives null and leaves the index untouched. The seat wraps in both
// directions: with three presets, seat 4 gives 1, and seat -1 gives (-1 + 3) % 3 = 2.
const CmacSeatPreset* cmac_seat_preset(int type, int seat, int* index) {
    if (type < 0 || type > 10) return nullptr;
    const int n = kPresetCount[type];
    const int i = ((seat % n) + n) % n;
    if (index) *index = i;
    return &kPresets[kPresetFirst[type] + i];
}

// ---- down ----

void cmac_down_camera(CmacWork* w) {
    if (w->flags & 1u) {
        // Clears the held killer view (0x20) and the fixed eye (0x80) among others; the zeroed eye
        // makes the next fixed view capture a new one.
        w->camera_flags &= ~0xE0u;
        std::memset(w->fixed_eye, 0, sizeof w->fixed_eye);
    }
    const int kind = w->kill_record[1];
    // The killer id survives only for these three record kinds and in the range 0..23; otherwise
    // -1 sends the views to their fallback.
    if (!(kind == 1 || kind == 6 || kind == 7) || w->killer < 0 || w->killer >= 24) w->killer = -1;
    CmacRobotView rv;
    cmac_robot_view(w->followed, &rv);
    const int st = state_of(w->followed);
    const bool down = st == 6 || st == 7;
    const int dk = down ? rv.down_kind : -1;
    if (down && dk == 1) {
        // w->down_kind still holds the previous call's value here, so the eye is captured only on
        // the call that enters kind 1. It must therefore be updated after this branch.
        if (w->down_kind != 1) camera_get_eye(w->down_eye);
        cmac_down_killer_view(w);
    } else {
        cmac_down_look_at_killer(w);
    }
    w->down_kind = dk;
    // Set after the view has been built, so a request takes effect on the next call.
    if (rv.fixed_eye_request) w->camera_flags |= 0x80u;
    else w->camera_flags &= ~0x80u;
}

void cmac_down_look_at_killer(CmacWork* w) {
    if (w->camera_flags & 0x80u) {
        cmac_down_fixed_eye(w);
        return;
    }
    const int id = w->followed;
    CmacRobotView rv;
    cmac_robot_view(id, &rv);
    float base[3] = {0, 0, 0};
    if (rv.has_controller) std::memcpy(base, rv.base, sizeof base);
    cmac_lag_filter(w, base, rv.camera_bits & ~2u, rv.lag, frame_step(), whole_ticks());
    float look[3] = {};
    Vec3 kp;
    const int k = w->killer;
    float pd[2];
    // The tests run left to right, so no position is asked for without a killer. If there is none,
    // it is the own player, or no direction can be formed, the view falls back to the followed
    // player's aim.
    if (k != -1 && !own_player(k) && position_of(k, kp) && vec_to_angles(sub(kp, v3(base)), pd)) {
        look[0] = pd[0];
        look[1] = pd[1];
    } else {
        aim_angles_of(id, look);
    }
    compose(look, w->tilt, look);
    w->camera_flags |= 4u;
    float out[3];
    cmac_angle_approach(out, w->angles, look, approach_factor(1.f));
    std::memcpy(w->angles, out, sizeof out);
    w->fov = w->base_fov;
    set_fov(w->fov, w->lens_shift);
    const float zero[3] = {0, 0, 0};
    // Offsets left by another view fade at a quarter per tick once an orbit has run; before that
    // they are dropped at once.
    if (w->camera_flags & 1u) smooth_ticks(w->offsets, zero, 3, 0.25f, whole_ticks());
    else std::memset(w->offsets, 0, sizeof w->offsets);
    down_orbit(w, v3(base), w->angles, 5.5f, true, 0xFFFFFFFFu, base);
}

void cmac_down_killer_view(CmacWork* w) {
    const int k = w->killer;
    if (k == -1 || k == -2 || own_player(k)) {
        cmac_down_look_at_killer(w);
        return;
    }
    int cls = -1, machine = -1;
    // The machine stays -1 unless the killer is targetable or in state 6. The class then stays -1
    // too, which means distance 8 and the ordinary tilt.
    if ((targetable(k) || state_of(k) == 6) && (machine = int(machine_of_player(k))) >= 0) {
        const int type = machine_type_of(machine);
        cls = (type >= 0 && type <= 10) ? kKillerClass[type] : 0;
    }
    const float distance = cls == 2 ? 16.0f : 8.0f;
    Vec3 point{0, 0, 0};
    Mat4 bone;
    // The translation sits in elements 3, 7 and 11 of the matrix; without a bone the player's
    // position serves.
    if (get_player_bone2_matrix(k, bone)) point = {bone.m[3], bone.m[7], bone.m[11]};
    else position_of(k, point);
    Vec3 me{0, 0, 0};
    position_of(w->followed, me);
    float angles[3] = {};
    float place[3], place_angles[3];
    // Once held, only the angles are frozen: the orbit point is still read anew on each call and
    // follows the killer.
    if (w->camera_flags & 0x20u) {
        std::memcpy(angles, w->angles, sizeof angles);
    } else if ((cls == 0 || cls == 1) && machine_placement_of(machine, place, place_angles)) {
        std::memcpy(angles, place_angles, sizeof angles);
        if (cls == 1) angles[1] = angle_wrap_pi(angles[1] + kPi);
    } else {
        float pd[2] = {0, 0};
        // The height difference is replaced by a fixed drop of 2, so the pitch depends on
        // horizontal distance alone: at 20 units the slope is 2/20, about 5.7 degrees.
        vec_to_angles(Vec3{point.x - me.x, -2.f, point.z - me.z}, pd);
        const float look[3] = {pd[0], pd[1], 0};
        const float twenty_five[3] = {0.43633232f, 0, 0};
        compose(look, cls == 2 ? twenty_five : w->tilt, angles);
    }
    // The view is chosen once, then held (and kept clear of the stage).
    std::memcpy(w->angles, angles, sizeof angles);
    // Read before the bit is set, so the call that chooses the view skips collision and later
    // calls apply it.
    const bool held = w->camera_flags & 0x20u;
    w->camera_flags |= 0x20u;
    w->fov = w->base_fov;
    set_fov(w->fov, w->lens_shift);
    const float zero[3] = {0, 0, 0};
    smooth_ticks(w->offsets, zero, 3, 0.25f, whole_ticks());
    down_orbit(w, point, angles, distance, held, machine >= 0 ? uint32_t(machine) : 0xFFFFFFFFu, &point.x);
}

void cmac_down_fixed_eye(CmacWork* w) {
    // All zeros means that no eye has been captured yet. After the first capture the eye stays put
    // and only the target follows the player.
    if (w->fixed_eye[0] == 0.f && w->fixed_eye[1] == 0.f && w->fixed_eye[2] == 0.f) camera_get_eye(w->fixed_eye);
    w->fov = w->base_fov;
    set_fov(w->fov, w->lens_shift);
    Vec3 p{0, 0, 0};
    position_of(w->followed, p);
    camera_set_eye_target(w->fixed_eye, &p.x, w->angles[2]);
}

// ---- machines ----

void cmac_machine_seat_camera(CmacWork* w) {
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    position_of(w->followed, pos);
    get_player_rotation(w->followed, rot);
    const float r[3] = {rot.x, rot.y, rot.z};
    // The eye offset turns with the player's body, while the view direction below comes from the
    // aim, so the two can differ.
    const Vec3 eye = add(pos, rotate(r, Vec3{0, 3.8f, -0.5f}));
    float aim[3] = {};
    aim_angles_of(w->followed, aim);
    float angles[3];
    compose(aim, w->tilt, angles);
    set_fov(w->base_fov, w->lens_shift);
    camera_set_look(&eye.x, angles);
}

// Makes the next vehicle view start at its goal instead of gliding from stale values; preset -1
// matches no real index.
void cmac_vehicle_reset(CmacWork* w) {
    w->vehicle.first = 1;
    w->vehicle.preset = -1;
}

void cmac_vehicle_camera(CmacWork* w) {
    if (w->machine < 0) return;
    CmacRobotView rv;
    cmac_robot_view(w->followed, &rv);
    int index = 0;
    const CmacSeatPreset* p = cmac_seat_preset(machine_type_of(w->machine), rv.seat, &index);
    if (!p) return;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    position_of(w->followed, pos);
    get_player_rotation(w->followed, rot);
    // The vehicle manager keeps no seat transform of its own: the player's frame stands.
    float seat_pos[3] = {pos.x, pos.y, pos.z}, seat_rot[3] = {rot.x, rot.y, rot.z};
    float aim[3] = {};
    aim_angles_of(w->followed, aim);
    const Vec3 eye = add(v3(seat_pos), rotate(seat_rot, v3(p->eye)));
    float angles[3];
    compose(aim, p->tilt, angles);
    // The roll is wrapped first so that the limits compare correctly. A limit of kPi leaves it
    // free and 0 keeps it level; a negative limit would break the clamp's ordering.
    angles[2] = std::clamp(angle_wrap_pi(angles[2]), -p->roll_limit, p->roll_limit);
    float distance = len(v3(p->eye));
    // The target lies ahead of the eye by the orbit distance, so orbiting back by the same
    // distance lands on the preset eye.
    Vec3 target = add(eye, rotate(angles, Vec3{0, 0, -distance}));
    // A seat change alters the preset index and so cuts straight to the new view.
    if (p->smoothing && index == w->vehicle.preset && !w->vehicle.first) {
        const float s = frame_step();
        // Turns a per-tick rate into one for this frame's step: rate 0.2 over a step of 2 gives 1
        // - 0.8 * 0.8 = 0.36, the same as two single ticks. Rate 1 reaches the goal at once.
        auto k = [s](float rate) { return 1.f - std::pow(1.f - rate, s); };
        target = add(v3(w->vehicle.point), mul(sub(target, v3(w->vehicle.point)), k(p->position_rate)));
        distance = w->vehicle.distance + (distance - w->vehicle.distance) * k(p->distance_rate);
        Vec3 out;
        euler_lerp_yxz(v3(w->vehicle.angles), v3(angles), k(p->rotation_rate), out);
        put(angles, out);
    }
    if (p->collision) {
        // The machine itself is left out; its own categories differ from the follow camera's.
        CameraQueryFilter f{};
        f.ignore[f.ignore_count++] = uint32_t(w->machine);
        f.exclusion_mask = 0x1fau;
        f.include_categories = 0xc0000u;
        f.exclude_categories = 0xc0001u;
        f.kind = 0x80000u;
        f.mode = 4;
        collision_prepare(f);
        const Vec3 cam = add(target, rotate(angles, Vec3{0, 0, distance}));
        float hit[3];
        if (collision_sweep(seat_pos, &cam.x, 0.5f, hit)) {
            // The eye stops at the hit; the target keeps its place along the view.
            const float full = len(sub(cam, v3(seat_pos)));
            const float part = len(sub(v3(hit), v3(seat_pos)));
            const float cut = full - part;
            // With 16 from seat to camera and a hit 12 from the seat, the cut is 4 and a distance
            // of 16 becomes 12. It never goes below zero.
            distance = std::max(distance - cut, 0.f);
        }
    }
    // The values are kept after the collision cut, so the next smoothed frame starts from the
    // shortened distance.
    put(w->vehicle.point, target);
    std::memcpy(w->vehicle.angles, angles, sizeof angles);
    w->vehicle.distance = distance;
    w->vehicle.preset = index;
    w->vehicle.first = 0;
    set_fov(w->base_fov, w->lens_shift);
    camera_set_orbit(&target.x, angles, distance);
}

// ---- sortie point ----

void cmac_sortie_reset(CmacWork* w) {
    // The defaults come first and the selection is applied last, over them. Point and marker must
    // be -1 by then so that whatever is selected counts as new.
    CmacSortieView& s = w->sortie;
    const float target[3] = {-122.2f, 152.7f, 115.8f}, angles[3] = {-0.5f, 11.2f, 0};
    std::memcpy(s.target, target, sizeof target);
    std::memcpy(s.previous, target, sizeof target);
    std::memcpy(s.angles, angles, sizeof angles);
    std::memset(s.shift, 0, sizeof s.shift);
    s.distance = 100.f;
    s.fov = 0.83775806f;
    s.point = s.marker = -1;
    s.drag = s.release = 0;
    s.drag_amount = 0.f;
    s.speed = 0.f;
    cmac_sortie_target(w);
}

void cmac_sortie_target(CmacWork* w) {
    CmacSortieView& s = w->sortie;
    const RenderImports& l = render_imports();
    int point = -1, marker = -1;
    l.camera_sortie_selection(&point, &marker);
    if (point < 0 && marker == -1) {
        const int def = -1;  // the player records keep no default sortie point
        const bool open = game_sortie_screen_open();
        if (!open && def >= 0) {
            point = def;
        } else {
            float base[3];
            // Without a base position the target already stored stays in use.
            if (ctpt_team_base_position(get_player_team(w->followed), base)) {
                std::memcpy(s.target, base, sizeof base);
                std::memcpy(s.previous, base, sizeof base);
            }
            s.point = -1;
            return;
        }
    }
    // A selected marker takes precedence over a selected point.
    if (marker != -1) {
        int owner = -1;
        float at[3] = {0, 0, 0};
        if (sortie_marker_of(marker, &owner, at)) {
            Vec3 p;
            // A carried marker is followed through its carrier, 1.5 above that player's position;
            // a lone one uses its own place.
            if (owner >= 0 && position_of(owner, p)) put(at, add(p, Vec3{0, 1.5f, 0}));
            std::memcpy(s.previous, at, sizeof at);
        }
        s.angles[0] = -0.7853982f;
        s.angles[1] = s.angles[2] = 0.f;
        s.distance = 30.f;
        // A new marker is jumped to and drops the old collision shift. For the same marker only
        // s.previous moves, and the camera function brings the target after it.
        if (marker != s.marker) {
            std::memset(s.shift, 0, sizeof s.shift);
            std::memcpy(s.target, s.previous, sizeof s.target);
        }
        s.marker = marker;
        return;
    }
    s.marker = -1;
    CtptCameraView v{};
    if (!l.camera_control_point_view(point, &v)) return;  // keeps the previous target
    std::memcpy(s.target, v.position, sizeof s.target);
    std::memcpy(s.previous, v.position, sizeof s.previous);
    // Angles and distance are set only when the point changes; redoing this each frame would undo
    // the turning of the view.
    if (point != s.point) {
        if (v.kind == 1) {
            // The distance is the gap between viewpoint and point and the angles look along it, so
            // the orbit's eye falls on the viewpoint.
            const Vec3 d = sub(v3(v.position), v3(v.viewpoint));
            float pd[2] = {0, 0};
            vec_to_angles(d, pd);
            s.angles[0] = pd[0];
            s.angles[1] = pd[1];
            s.distance = len(d);
        } else if (v.kind == 2) {
            s.angles[0] = v.degrees * 0.017453292f;
            s.distance = v.distance;
        } else {
            s.angles[0] = -0.7853982f;
            s.distance = (v.flags & 0x10u) ? 150.f : 70.f;
        }
    }
    s.point = point;
}

void cmac_sortie_camera(CmacWork* w) {
    CmacSortieView& s = w->sortie;
    int point = -1, marker = -1;
    render_imports().camera_sortie_selection(&point, &marker);
    if ((w->flags & 1u) || (point < 0 && marker == -1)) cmac_sortie_reset(w);
    else cmac_sortie_target(w);
    // Only points turn; markers and kind 1 points keep their set direction.
    if (s.marker == -1 && s.point >= 0 && sortie_point_kind(s.point) != 1) {
        if (s.drag) {
            s.angles[1] -= s.drag_amount * kTurnRate;
        } else {
            // Letting go turns the last drag into a speed of at most 10 either way, which then
            // loses a tenth of its excess over 1 per call: 10, 9.1, 8.29.
            if (s.release) s.speed = std::clamp(-s.drag_amount, -10.f, 10.f);
            else if (s.speed > 1.f || s.speed < -1.f) s.speed += ((s.speed > 0.f ? 1.f : -1.f) - s.speed) * 0.1f;
            // Speeds within -1..1 are replaced by +1, so an undisturbed view turns steadily in the
            // positive direction.
            const float speed = (s.speed > 1.f || s.speed < -1.f) ? s.speed : 1.f;
            s.angles[1] += speed * frame_step() * kTurnRate;
        }
        s.angles[1] = angle_wrap_pi(s.angles[1]);
    }
    float target[3];
    // The collision shift goes into this copy only; added to s.target it would pile up from frame
    // to frame.
    std::memcpy(target, s.target, sizeof target);
    if (s.marker != -1) {
        // Sideways movement is followed at once, while height eases by a quarter per tick, which
        // softens vertical jumps.
        s.target[0] = s.previous[0];
        s.target[2] = s.previous[2];
        for (int t = 0; t < whole_ticks(); ++t) s.target[1] += (s.previous[1] - s.target[1]) * 0.25f;
        float shift[3];
        camera_collide(shift, s.target, s.target, s.angles, s.distance, uint32_t(s.marker), 0.5f);
        // A larger shift is taken immediately so the view clears an obstacle at once; a smaller
        // one is approached by a thirtieth per tick, so the camera drifts back slowly.
        if (len(v3(shift)) > len(v3(s.shift))) std::memcpy(s.shift, shift, sizeof shift);
        else
            for (int t = 0; t < whole_ticks(); ++t)
                for (int i = 0; i < 3; ++i) s.shift[i] += (shift[i] - s.shift[i]) * 0.033333335f;
        put(target, add(v3(s.target), v3(s.shift)));
    }
    // Drag input lasts for one call and must be written again before the next.
    s.drag = s.release = 0;
    s.drag_amount = 0.f;
    set_fov(s.fov, nullptr);
    camera_set_orbit(target, s.angles, s.distance);
}

// ---- fixed views ----

void cmac_fixed_overview(CmacWork* w) {
    set_fov(w->fov, nullptr);
    const float eye[3] = {-260.f, 293.7f, 37.6f}, angles[3] = {-0.85f, -1.37f, 0};
    camera_set_look(eye, angles);
}

void cmac_attached_camera(CmacWork* w) {
    // No player record carries an attached object: the view looks straight down from the origin.
    const float eye[3] = {0, 0, 0}, angles[3] = {-kPi / 2.f, 0, 0};
    set_fov(w->base_fov, nullptr);
    camera_set_look(eye, angles);
}

void cmac_turret_camera(CmacWork* w) {
    CmacRobotView rv;
    cmac_robot_view(w->followed, &rv);
    float pos[3], dir[3];
    // When the item cannot be read, the last stored eye and angles are shown again.
    if (render_imports().camera_turret_item(rv.turret_index, pos, dir)) {
        Vec3 d = v3(dir);
        const float l = vec_normalize(d);
        put(w->turret_eye, add(add(v3(pos), mul(d, 0.5f)), Vec3{0, 0.2f, 0}));
        // A direction of almost no length has no usable angles, so the previous ones stay.
        if (l >= 1e-5f) {
            w->turret_angles[0] = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
            // Yaw 0 looks along -Z, hence both signs are flipped: a direction of +X gives -90
            // degrees.
            w->turret_angles[1] = std::atan2(-d.x, -d.z);
            w->turret_angles[2] = 0;
        }
    }
    camera_set_look(w->turret_eye, w->turret_angles);
}
