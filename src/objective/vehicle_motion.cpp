// Vehicle motion: who simulates, the driver's control block, the light ground model and
// the hovering model, the remote interpolation, and the collision steps both share (wall
// push-out, push-out between vehicles, ground following with a fitted ground plane).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/objhandle.h"
#include "base/quat.h"
#include "base/rand.h"
#include "core/frametiming.h"
#include "field/machine.h"
#include "objective/objective_internal.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "model/colworld.h"
#include "model/fldcol.h"

using namespace objective_detail;

namespace {

constexpr float kPi = 3.14159265f;
// Stands for "nothing found" in a contact's floor and ceiling. hover_model compares against it
// before it uses either height.
constexpr float kBig = 3.4028235e38f;

// A frame scale of zero or less reads as one whole step, so the counters driven by it keep
// running.
float step() { return frame_step_scale > 0 ? frame_step_scale : 1.0f; }

bool finite(float x) { return std::isfinite(x); }
bool finite3(const Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }

float wrap_pi(float a) {
    if (!finite(a)) return 0;
    return angle_wrap_pi(a);
}

// Turns the short way round. From 3.0 to -3.0 with k 0.5 the difference of -6.0 wraps to about
// 0.283, so the result is about 3.14 and not 0. k is not clamped here.
float yaw_blend(float from, float to, float k) { return wrap_pi(from + wrap_pi(to - from) * k); }

// World to body frame about the vehicle's yaw (x sideways, y up, z forward).
Vec3 to_body(const Vec3& w, float yaw) {
    // The added half turn matches the one that ends vehicle_build_matrix. At yaw 0 the cosine is
    // -1 and the sine 0, so world (1, 0, 2) becomes body (-1, 0, -2). Both places have to change
    // together.
    const float c = std::cos(yaw + kPi), s = std::sin(yaw + kPi);
    return {c * w.x - s * w.z, w.y, s * w.x + c * w.z};
}
// The exact inverse of to_body for the same yaw: the signs of the sine terms are swapped. The
// models convert with the old yaw and back with the new one, which is how carried motion swings
// round with the vehicle.
Vec3 to_world(const Vec3& b, float yaw) {
    const float c = std::cos(yaw + kPi), s = std::sin(yaw + kPi);
    return {c * b.x + s * b.z, b.y, -s * b.x + c * b.z};
}

// The normal becomes zero here and is written again only for a grounded vehicle, so read it
// together with bit 1 of flags.
void reset_contact(VehicleContact& c) {
    c.flags = 0;
    c.floor = -kBig;
    c.ceiling = kBig;
    c.surface = 0;
    c.tested = {0, 0, 0};
    c.normal = {0, 0, 0};
    for (int& s : c.states) s = 0;
    for (Vec3& p : c.points) p = {0, 0, 0};
    c.scale = 1.0f;
}

// The vehicle's own body and its riders' robots (they sit inside it): a rider's hit body
// under the vehicle's probes held a vehicle boarded in the air there for good, every move
// "blocked" by the robot on its seat.
ColIgnoreList self_list(const Vehicle& v) {
    // The list has four entries at most: the vehicle first, then riders in seat order. A key whose
    // top four bits are all set is left out.
    ColIgnoreList l;
    if ((v.key >> 28) != 0xFu) l.items[l.count++] = {v.key, 0};
    for (int i = 0; i < v.seat_count && i < VEHICLE_SEATS && l.count < 4; ++i)
        if (v.seats[i].rider >= 0) l.items[l.count++] = {obj_handle_make(OBJ_KIND_PLAYER, uint32_t(v.seats[i].rider)), 0};
    return l;
}

void ignore_self(const Vehicle& v) {
    const ColIgnoreList l = self_list(v);
    colquery_set_ignore_list(&l);
}

// A straight-down probe of length 9999 from `from`; false without a hit.
bool probe_down(const Vehicle& v, const Vec3& from, float& height, uint32_t& id) {
    // height and id are written only on a hit. The ignore list is set again right before the
    // query, because it applies to the next query made and not to a whole frame.
    if (!colworld()) return false;
    ignore_self(v);
    float y = 0;
    if (!colquery_ground(from, &y)) return false;
    ColHit h{};
    id = colquery_get_result_default(&h) ? h.hit_id : 0;
    height = y;
    return true;
}

// Moves pitch and roll by the share k of what is left and leaves the yaw alone, so the tilt eases
// in and does not snap.
void tilt_toward(Vec3& rot, const Vec3& up, float k) {
    float tx, tz;
    vehicle_tilt_from_up(up, tx, tz);
    rot.x = yaw_blend(rot.x, tx, k);
    rot.z = yaw_blend(rot.z, tz, k);
}

Vec3 current_up(const Vec3& rot) {
    Mat4 m;
    mat_identity(m);
    mat_rot_yxz(m, rot.x, 0, rot.z);
    Vec3 up;
    mat_transform_dir(m, {0, 1, 0}, up);
    return up;
}

// The parameters listed in a are divided by twice the scale, those in b multiplied by it. A scale
// of 0.5 changes nothing; 1.0 halves a and doubles b.
void scale_for_speed(float* p, float scale, const int* a, int na, const int* b, int nb) {
    // Written as a negated test so that NaN leaves the parameters alone too, as does the 0 that
    // vehicle_set_input stores for a scale that is not finite.
    if (!(scale >= 1e-5f)) return;
    for (int i = 0; i < na; ++i) p[a[i]] *= 0.5f / scale;
    for (int i = 0; i < nb; ++i) p[b[i]] *= 2.0f * scale;
}

// The light ground vehicle; returns the displacement and writes the new rotation.
Vec3 light_model(Vehicle& v, float dt, Vec3& rot) {
    const VehicleType& t = *v.block;
    float p[VEHICLE_PARAMS];
    // Works on a copy, since the type's block is shared and the scaling below would otherwise pile
    // up from frame to frame.
    std::copy(t.params, t.params + VEHICLE_PARAMS, p);
    for (int i : {0, 3, 6, 11, 12, 15}) p[i] *= dt;
    const int slow[] = {0, 6, 15}, heavy[] = {11, 12};
    scale_for_speed(p, v.input.speed_scale, slow, 3, heavy, 2);
    float ax[3];
    for (int i = 0; i < 3; ++i) ax[i] = std::fabs(v.input.axis[i]) < 0.07f ? 0.0f : v.input.axis[i];
    // drive[2] is the speed kept from the last frame, as travel per step. The input code clears
    // drive[0] but not this one.
    float speed = v.drive[2];
    // The stick adds speed only from rest or in the direction of travel. Held against it, the
    // vehicle first slows by p[3] a step and stops at exactly 0; the next step can then start the
    // other way.
    if (ax[1] != 0 && (speed == 0 || (ax[1] > 0) == (speed > 0))) {
        speed += ax[1] * p[0];
    } else if (speed > 0) {
        speed = std::max(0.0f, speed - p[3]);
    } else if (speed < 0) {
        speed = std::min(0.0f, speed + p[3]);
    }
    v.drive[0] = v.drive[1] = 0;
    v.drive[2] = speed;
    float rate = -(v.input.turn * p[15] * ax[0]);
    if (speed < 0) rate = -rate;  // steering reverses when backing
    Vec3 b = to_body(vec3_scale(v.vel, dt), rot.y);
    // Sideways travel is dropped, so the vehicle does not slide.
    b.x = 0;
    // The fall builds up through v.vel: each step takes a little more off the vertical travel
    // carried over. The contact read in this model is still the previous step's, as finish_step
    // resets it later.
    b.y -= (v.contact.surface & (1u << 15)) ? p[12] : p[11];
    const bool ground = (v.contact.flags & 2u) != 0;
    if (ground) {
        // On the ground the forward speed is the drive's, not added to what the vehicle
        // carries: added, the vehicle kept its speed for ever once the stick was let go.
        b.z = speed;
        // Steering works on the ground only. The heading turns at once, and the body's yaw follows
        // it by 2% of the gap per unit of dt.
        v.heading = wrap_pi(v.heading + rate);
        if (b.y != 0 || b.z != 0) rot.y = yaw_blend(rot.y, v.heading, dt * 0.02f);
    }
    Vec3 d = to_world(b, rot.y);
    tilt_toward(rot, ground ? v.contact.normal : current_up(rot), dt * 0.08f);
    const float len = std::sqrt(vec3_dot(d, d));
    // The limit covers the whole displacement, the fall included. With p[6] at 2.5, a step of (0,
    // -3, 4) has length 5 and is halved to (0, -1.5, 2).
    if (len > p[6] && len > 0) d = vec3_scale(d, p[6] / len);
    return d;
}

// The hovering tank.
Vec3 hover_model(Vehicle& v, float dt, Vec3& rot) {
    const VehicleType& t = *v.block;
    float p[VEHICLE_PARAMS];
    std::copy(t.params, t.params + VEHICLE_PARAMS, p);
    // Parameters 12, 16, 17 and 18 are not rates over time and stay unscaled: 16 and 17 are
    // heights above the floor, 18 a one-time cost.
    for (int i = 0; i < VEHICLE_PARAMS; ++i)
        if (i != 12 && i < 16) p[i] *= dt;
    for (int i : {19, 20, 21}) p[i] *= dt;
    const int a[] = {0, 1, 2, 6, 7, 8, 9, 10, 13, 14, 15}, b[] = {11};
    scale_for_speed(p, v.input.speed_scale, a, 11, b, 1);
    const uint8_t prev = v.move_bits_prev;
    uint8_t bits = 0;
    float ax[3];
    // Sideways movement needs a much firmer push of the stick than the other two axes.
    ax[0] = std::fabs(v.input.axis[0]) < 0.4f ? 0.0f : v.input.axis[0];
    ax[1] = std::fabs(v.input.axis[1]) < 0.07f ? 0.0f : v.input.axis[1];
    ax[2] = std::fabs(v.input.axis[2]) < 0.07f ? 0.0f : v.input.axis[2];
    Vec3 local = to_body(vec3_scale(v.vel, dt), rot.y);
    v.drive[0] = v.drive[1] = v.drive[2] = 0;
    const bool ground = (v.contact.flags & 2u) != 0;
    if (ax[2] != 0) {
        bits |= 1u << 6;
        // Unlike the light model, this one steers only while off the ground.
        if (!ground) v.heading = wrap_pi(v.heading - v.input.turn * ax[2] * p[15]);
    }
    rot.y = yaw_blend(rot.y, v.heading, dt * 0.07f);
    // Past the dead zone the stick acts as a switch: the push is p[0] or p[1] however far it is
    // held. Without it the carried travel runs down to 0 and does not cross it.
    if (ax[1] > 0) bits |= 1u << 5, v.drive[2] = p[0];
    else if (ax[1] < 0) bits |= 1u << 5, v.drive[2] = -p[1];
    else if (local.z > 0) local.z = std::max(0.0f, local.z - p[3]);
    else if (local.z < 0) local.z = std::min(0.0f, local.z + p[4]);
    if (ax[0] > 0) bits |= 1u << 3, v.drive[0] = -p[2];
    else if (ax[0] < 0) bits |= 1u << 4, v.drive[0] = p[2];
    else if (local.x > 0) local.x = std::max(0.0f, local.x - p[5]);
    else if (local.x < 0) local.x = std::min(0.0f, local.x + p[5]);
    // err is the height above the hover level, clear the height above the upper limit (negative
    // below it). With the floor at 10, p[16] 4 and p[17] 30, a vehicle at 16 has err 2 and clear
    // -24. Without a floor both stay 0, so neither climbing nor descending gets a push.
    float err = 0, clear = 0;
    if (v.contact.floor > -kBig) {
        err = v.pos.y - (v.contact.floor + p[16]);
        float top = v.contact.floor + p[17];
        // A low ceiling brings the limit down, leaving the probe height free above the vehicle.
        if (v.contact.ceiling < kBig) top = std::min(top, v.contact.ceiling - t.probe_height);
        clear = v.pos.y - top;
    }
    // An emptied gauge locks out climbing and descending until it has refilled past 0, then jumps
    // to full. From -1 with p[21] at 0.3 that takes four steps.
    if (v.gauge <= 0) {
        bits |= 1u << 2;
        v.gauge += p[21];
        if (v.gauge > 0) v.gauge = 1;
    } else {
        // The first step of a climb or descent costs p[18] once; the following ones cost p[19],
        // which is scaled by time. The previous step's bits 0 and 1 tell the two apart.
        const float cost = (prev & 3u) ? p[19] : p[18];
        const bool up = v.input.ascend != 0, down = v.input.descend != 0;
        if (up) {
            bits |= 1u << 0;
            // The cost is taken even when the vehicle is already at its upper limit and gets no
            // push.
            v.gauge -= cost;
            if (clear < 0) v.drive[1] = p[9];
        }
        if (down) {
            bits |= 1u << 1;
            v.gauge -= cost;
            if (err > 0) v.drive[1] = -p[10];
        }
        if (!up && !down) v.gauge = std::min(1.0f, v.gauge + p[20]);
        if (v.gauge < 0) v.gauge = -1;
    }
    // A spring toward the hover level, at full strength from 3 units away. At err 1.5 it pulls
    // down with half of p[11]; below the level it lifts.
    float vy = local.y - std::clamp(err / 3.0f, -1.0f, 1.0f) * p[11];
    // Damps the fall near or under the hover level, and the next line damps the rise within 5
    // units of the upper limit. Both stop at 0, so damping does not reverse the motion.
    if (err < 2 && vy <= 0) vy = std::min(0.0f, vy + dt / 270.0f);
    if (clear > -5 && vy > 0) vy = std::max(0.0f, vy - dt / 540.0f);
    if ((v.contact.surface & (1u << 15)) && !(bits & 1u) && vy > 0) vy = 0;
    MachineRef h = machine_ref_none();
    machine_find(v.key, h);
    // A new heavy hit does not restart a wobble that is still running.
    if (machine_get_last_damage(h) >= 6000 && v.wobble_timer < 1e-5f) {
        v.wobble_timer = 1;
        // A random value from 0 to 32767 gives -0.2618 to 0.2618 rad, 15 degrees either way.
        v.wobble.x = float(game_rand()) * 1.5979454e-05f - 0.2617994f;
        v.wobble.z = float(game_rand()) * 1.5979454e-05f - 0.2617994f;
        v.wobble.y = 0;
    }
    // The limits act on carried travel and push together, and differ by direction: forward p[6],
    // backward p[7], up p[13], down p[14].
    local.x = std::clamp(local.x + v.drive[0], -p[8], p[8]);
    local.y = std::clamp(vy + v.drive[1], -p[14], p[13]);
    local.z = std::clamp(local.z + v.drive[2], -p[7], p[6]);
    const Vec3 d = to_world(local, rot.y);
    Vec3 up;
    if (ground) {
        up = v.contact.normal;
    } else {
        // In the air the vehicle leans with its direction of travel, not its speed. Pure sideways
        // travel tilts the target by atan(0.2), about 11 degrees; standing still it is level.
        Vec3 n = local;
        if (vec_normalize(n) < 1e-5f) n = {0, 0, 0};
        up = to_world({n.x * 0.2f, 1.0f, n.z * 0.03f}, rot.y);
        vec_normalize(up);
    }
    if (v.wobble_timer > 1e-5f) {
        // The timer runs from 1 to 0 over 60 units of dt. The sine makes the weight 0 at the
        // start, 1 halfway and 0 at the end, so the wobble comes and goes without a jump.
        v.wobble_timer = std::max(0.0f, v.wobble_timer - dt / 60.0f);
        const float w = std::sin(kPi * v.wobble_timer);
        Vec3 wob = current_up({v.wobble.x, 0, v.wobble.z});
        up = vec3_add(vec3_scale(up, 1.0f - w), vec3_scale(wob, w));
        vec_normalize(up);
    }
    tilt_toward(rot, up, dt * 0.02f);
    v.move_bits = bits;
    return d;
}

// The wall push-out against the stage's meshes (the vehicles' push-out aside).
void push_stage_walls(Vehicle& v, Vec3& pos, VehicleContact& c) {
    if (!colworld()) return;
    const VehicleType& t = *v.block;
    Vec3 disp = vec3_sub(pos, v.pos);
    // At most five spheres, the number the memo's key holds.
    for (int i = 0; i < t.pushout_count && i < 5; ++i) {
        Vec3 centre;
        // The spheres are placed by the last frame's matrix and shifted by the displacement so
        // far, so a later sphere starts from where the earlier ones pushed the vehicle. The new
        // rotation does not count here.
        mat_transform_point(v.matrix, {t.pushout[i].x, t.pushout[i].y, t.pushout[i].z}, centre);
        centre = vec3_add(centre, disp);
        ignore_self(v);
        Vec3 out;
        if (colquery_sphere_push(centre, &out, t.pushout[i].r)) {
            c.push_hits[i] = 1;
            ColHit h{};
            if (colquery_get_result_default(&h)) c.wall_surface |= fldcol_hit_attr(h.hit_id, nullptr);
            if (finite3(out)) disp = vec3_add(disp, vec3_sub(out, centre));
        }
    }
    pos = vec3_add(v.pos, disp);
}

// The ground following's probes of the stage's meshes: the contact points, the fitted
// ground plane, the floor and the ceiling.
void probe_ground(const Mat4& m, Vehicle& v, Vec3& pos, VehicleContact& c) {
    const VehicleType& t = *v.block;
    c.tested = pos;
    // The arrays of points and states hold four contacts.
    const int n = std::clamp(t.contact_count, 0, 4);
    for (int i = 0; i < n; ++i) {
        Vec3 w;
        mat_transform_point(m, t.contacts[i], w);
        // A contact without ground in reach counts as hanging at full suspension length, which
        // still gives the plane fit a point.
        float ground = w.y - t.suspension;
        float hit;
        uint32_t id;
        if (probe_down(v, {w.x, w.y + t.probe_height, w.z}, hit, id)) {
            c.surface |= fldcol_hit_attr(id, nullptr) & 0xFFFFFFu;
            // With the contact at 10 and a suspension of 2, ground at 10.5 is state 3 (sunk in),
            // at 9 state 2 (resting) and at 7 state 1 (out of reach, the point stays at 8). Flag
            // bit 1 means grounded, bit 0 that some contact is sunk in.
            if (hit > w.y) {
                c.states[i] = 3;
                c.flags |= 3u;
                ground = hit;
            } else if (hit > w.y - t.suspension) {
                c.states[i] = 2;
                c.flags |= 2u;
                ground = hit;
            } else {
                c.states[i] = 1;
            }
        }
        c.points[i] = {w.x, ground + 0.01f, w.z};
    }
    // The ground plane through the three highest points.
    Vec3 normal{0, 1, 0};
    float plane = pos.y;
    if (n >= 3) {
        Vec3 pts[4];
        for (int i = 0; i < n; ++i) {  // highest first
            int j = i;
            for (; j > 0 && pts[j - 1].y < c.points[i].y; --j) pts[j] = pts[j - 1];
            pts[j] = c.points[i];
        }
        Vec3 nn = vec3_cross(vec3_sub(pts[1], pts[0]), vec3_sub(pts[2], pts[0]));
        // The cross product's sign depends on the order of the points, so it is turned to face up.
        // Points in a line give no direction and keep the vertical normal.
        if (nn.y < 0) nn = vec3_scale(nn, -1.0f);
        if (vec_normalize(nn) >= 1e-5f) normal = nn;
        // Solves the plane for its height at the vehicle's position. A nearly upright plane would
        // divide by almost 0, so the present height is used.
        plane = std::fabs(normal.y) < 1e-5f
                    ? pos.y
                    : pts[0].y - (normal.x * (pos.x - pts[0].x) + normal.z * (pos.z - pts[0].z)) / normal.y;
    } else if (n >= 1) {
        plane = c.points[0].y;
        for (int i = 1; i < n; ++i) plane = std::max(plane, c.points[i].y);
    }
    c.plane_height = plane;
    if (c.flags & 2u) {
        // The vehicle is lifted only when a contact is sunk in, and is not pulled down to the
        // plane.
        if (c.flags & 1u) pos.y = std::max(pos.y, plane);
        c.normal = normal;
        c.normal_copy = normal;
    }
    float hit;
    uint32_t id;
    // Taken after the lift and under the vehicle's centre, so the floor can differ from the
    // contact points. Without a hit it keeps the "nothing found" value.
    if (probe_down(v, {pos.x, pos.y + t.probe_height, pos.z}, hit, id)) {
        c.floor = hit;
        c.ground_id = id;
    }
    if (colworld()) {
        ignore_self(v);
        float ceil;
        if (colquery_ceiling(pos, &ceil)) c.ceiling = ceil;
    }
}

// A blocked move keeps the vehicle where it was: a line through everything in the world
// (robots too), so it is never remembered.
void block_check(const Vehicle& v, Vec3& pos) {
    if (!colworld()) return;
    // The segment runs half the probe height up, so it does not graze the ground it stands
    // on.
    const float lift = std::max(0.5f, v.block->probe_height * 0.5f);
    const ColSegment seg{{v.pos.x, v.pos.y + lift, v.pos.z}, 0.0f, {pos.x, pos.y + lift, pos.z}};
    // The ignore list is set only for a query that runs: left set by a vehicle standing
    // still, it hid this vehicle from the next query of the frame (a robot beside it
    // found it out of reach and could not board it).
    if (seg.start.x != seg.end.x || seg.start.y != seg.end.y || seg.start.z != seg.end.z) {
        ignore_self(v);
        // The whole move is given up, not cut short at the obstacle. finish_step then sees no
        // movement and the velocity becomes 0.
        if (colquery_line_any(seg)) pos = v.pos;
    }
}

// A 0 against a -0 counts as different, which costs one more run of the queries and cannot bring
// back a wrong answer.
template <class T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The memo's key for a step from `cand` turned to `rot`: everything the two mesh passes
// read. Floats are compared by their bits.
void memo_key(const Vehicle& v, const Vec3& cand, const Vec3& rot, VehicleStepMemo& k) {
    // Whatever push_stage_walls or probe_ground comes to read must be added here and in
    // memo_matches, or a step could reuse an answer that no longer holds.
    const VehicleType& t = *v.block;
    k.epoch = colworld_mesh_epoch();
    k.cand = cand;
    k.rot = rot;
    k.pos = v.pos;
    k.matrix = v.matrix;
    const ColIgnoreList l = self_list(v);
    k.ignore_count = l.count;
    // Unused entries are zeroed because memo_matches compares the whole array.
    for (int i = 0; i < 4; ++i) k.ignore[i] = i < l.count ? l.items[i].value : 0;
    for (int i = 0; i < 5; ++i) k.pushout[i] = t.pushout[i];
    k.pushout_count = t.pushout_count;
    for (int i = 0; i < 4; ++i) k.contacts[i] = t.contacts[i];
    k.contact_count = t.contact_count;
    k.probe_height = t.probe_height;
    k.suspension = t.suspension;
    k.before = v.contact;
}

bool memo_matches(const VehicleStepMemo& a, const VehicleStepMemo& b) {
    if (!a.valid || a.epoch != b.epoch || a.ignore_count != b.ignore_count || a.pushout_count != b.pushout_count ||
        a.contact_count != b.contact_count)
        return false;
    return same_bits(a.cand, b.cand) && same_bits(a.rot, b.rot) && same_bits(a.pos, b.pos) &&
           same_bits(a.matrix, b.matrix) && same_bits(a.ignore, b.ignore) && same_bits(a.pushout, b.pushout) &&
           same_bits(a.contacts, b.contacts) && same_bits(a.probe_height, b.probe_height) &&
           same_bits(a.suspension, b.suspension) && same_bits(a.before, b.before);
}

// Steps 3..5 of a frame: collision on the candidate pose, then the new velocity. The
// stage's answers are taken from the last step when it asked the same of the same stage
// (a vehicle at rest; `docs/decisions/objective.md`, machines and vehicles).
void finish_step(Vehicle& v, const Vec3& candidate_in, const Vec3& rot, float dt) {
    Vec3 cand = candidate_in;
    // A candidate that is not finite is replaced by the old position before it can reach the
    // queries.
    if (!finite3(cand)) cand = v.pos;
    Mat4 m;
    vehicle_build_matrix(cand, rot, m);
    reset_contact(v.contact);
    // Runs before the key is made: other vehicles move without changing the stage, so their push
    // has to show in the candidate.
    if (v.flags & VF_SIMULATED) vehicle_push_vehicles(m, v, cand);
    VehicleStepMemo key;
    // With other query settings the same step could get other answers, and the settings are not
    // part of the key.
    const bool memo = colworld() && colquery_settings_default();
    if (memo) memo_key(v, cand, rot, key);
    if (memo && memo_matches(v.step_memo, key)) {
        cand = v.step_memo.result;
        v.contact = v.step_memo.after;
    } else {
        push_stage_walls(v, cand, v.contact);
        // The wall push may have moved the candidate, and the ground probes start from this
        // matrix.
        vehicle_build_matrix(cand, rot, m);
        probe_ground(m, v, cand, v.contact);
        v.step_memo.valid = false;
        if (memo) {
            key.after = v.contact;
            key.result = cand;
            key.valid = true;
            v.step_memo = key;
        }
    }
    // Stays outside the memo because robots can step into the line while the stage stays the same.
    block_check(v, cand);
    const Vec3 moved = vec3_sub(cand, v.pos);
    // No division for a step of (almost) no time: the movement stands for the velocity.
    v.vel = dt >= 1e-5f ? vec3_scale(moved, 1.0f / dt) : moved;
    v.pos = cand;
    v.rot = finite3(rot) ? rot : v.rot;
}

}  // namespace

// Only the ratios count, so the vector need not have unit length: (0, 1, 1) gives x = pi/4, (1, 1,
// 0) gives z = -pi/4. A zero vector, as in a reset contact, reads as level.
void vehicle_tilt_from_up(const Vec3& up, float& x, float& z) {
    if (!finite3(up) || (std::fabs(up.x) < 1e-5f && std::fabs(up.y) < 1e-5f && std::fabs(up.z) < 1e-5f)) {
        x = z = 0;
        return;
    }
    x = std::atan2(up.z, std::sqrt(up.x * up.x + up.y * up.y));
    z = std::atan2(-up.x, up.y);
}

// The position ends up in elements 3, 7 and 11, which other steps read back. The half turn comes
// last, so it turns the model inside its own frame.
void vehicle_build_matrix(const Vec3& pos, const Vec3& rot, Mat4& out) {
    mat_identity(out);
    mat_translate(out, pos.x, pos.y, pos.z);
    mat_rot_yxz(out, rot.x, rot.y, rot.z);
    mat_rot_y(out, kPi);
}

bool vehicle_set_input(Vehicle* v, const VehicleInput& in) {
    if (!v || !vehicle_manager()) return false;
    v->input = in;
    // Input from the player code is checked: what is not finite reads as no input.
    for (float& a : v->input.axis) a = finite(a) ? std::clamp(a, -1.0f, 1.0f) : 0.0f;
    if (!finite(v->input.speed_scale)) v->input.speed_scale = 0;
    // A turn factor of 0 also reads as 1, so it cannot be used to switch steering off.
    if (!finite(v->input.turn) || std::fabs(v->input.turn) < 1e-5f) v->input.turn = 1.0f;
    v->drive[0] = 0;
    return true;
}

bool vehicle_get_pose(Vec3* rot, Vec3* pos, const Vehicle* v) {
    if (!v || !vehicle_manager()) return false;
    if (rot) *rot = v->rot;
    if (pos) *pos = v->pos;
    return true;
}

// Moves up to ground under the probe's start, but down by less than 0.5. At height 10, ground at
// 9.6 gives 9.61 and ground at 9.4 changes nothing. The vehicle must have its type block.
void vehicle_ground_clamp(Vec3& pos, const Vehicle& v) {
    float hit;
    uint32_t id;
    if (probe_down(v, {pos.x, pos.y + v.block->probe_height, pos.z}, hit, id) && hit > pos.y - 0.5f)
        pos.y = hit + 0.01f;
}

void vehicle_set_pose(const Vec3& pos_in, Vehicle& v, const Vec3& rot_in) {
    const Vec3 pos = finite3(pos_in) ? pos_in : v.pos;
    const Vec3 rot = finite3(rot_in) ? rot_in : v.rot;
    v.pos = pos;
    v.rot = rot;
    reset_contact(v.contact);
    if (v.block && !(v.block->flags & VTF_IMMOVABLE)) {
        // The ground probes work from this matrix, so it has to hold the new pose first.
        vehicle_build_matrix(v.pos, v.rot, v.matrix);
        Vec3 p = v.pos;
        vehicle_ground_follow(v.matrix, v, p, v.contact);
        v.pos = p;
        float tx = 0, tz = 0;
        if (v.contact.flags & 2u) vehicle_tilt_from_up(v.contact.normal, tx, tz);
        // Only the yaw of the requested rotation is kept; the tilt comes from the ground, or is
        // level without contact.
        v.rot = {tx, rot.y, tz};
        v.heading = wrap_pi(rot.y);
    } else if (v.block) {
        vehicle_ground_clamp(v.pos, v);
        v.heading = wrap_pi(rot.y);
        v.rot.x = v.rot.z = 0;
    }
    vehicle_build_matrix(v.pos, v.rot, v.matrix);
    // Clears the old motion, and the two history poses are made equal so that a remote vehicle
    // does not glide in from its former place.
    v.vel = {0, 0, 0};
    v.hist_pos[0] = v.hist_pos[1] = v.pos;
    v.hist_rot[0] = v.hist_rot[1] = v.rot;
}

// When the line check gives the move up, pos returns to v.pos while c still describes the place
// that was tried.
void vehicle_ground_follow(const Mat4& m, Vehicle& v, Vec3& pos, VehicleContact& c) {
    probe_ground(m, v, pos, c);
    block_check(v, pos);
}

void vehicle_push_vehicles(const Mat4& m, Vehicle& v, Vec3& pos) {
    VehicleManager* mg = vehicle_manager();
    if (!mg) return;
    const VehicleType& t = *v.block;
    // The other vehicles of class 2 in play.
    for (int k = 0;; ++k) {
        Vehicle* o = vehicle_at(k);
        if (!o) break;
        if (o == &v || o->key == v.key || !(o->flags & VF_IN_PLAY) || machine_class_of_type(o->type) != 2) continue;
        const VehicleType& ot = *o->block;
        for (int i = 0; i < ot.pushout_count; ++i) {
            Vec3 theirs;
            mat_transform_point(o->matrix, {ot.pushout[i].x, ot.pushout[i].y, ot.pushout[i].z}, theirs);
            for (int j = 0; j < t.pushout_count; ++j) {
                Vec3 ours;
                mat_transform_point(m, {t.pushout[j].x, t.pushout[j].y, t.pushout[j].z}, ours);
                // m was built before any push, so the distance already pushed is added and later
                // pairs see it.
                ours = vec3_add(ours, vec3_sub(pos, {m.m[3], m.m[7], m.m[11]}));
                Vec3 d = vec3_sub(ours, theirs);
                const float dist = vec_normalize(d);
                const float need = ot.pushout[i].r + t.pushout[j].r + 4.0f;
                // With radii 10 and 12 the centres are kept 26 apart; at 20 this vehicle moves
                // away by 6 and the other stays put. Centres that coincide give no direction and
                // are skipped.
                if (dist < need && dist >= 1e-5f) pos = vec3_add(pos, vec3_scale(d, need - dist));
            }
        }
    }
}

// The stage comes after the other vehicles, so a push from a neighbour into a wall is corrected,
// the same order as in finish_step.
void vehicle_push_walls(Vehicle& v, Vec3& pos, const Mat4& m, VehicleContact& c) {
    if (v.flags & VF_SIMULATED) vehicle_push_vehicles(m, v, pos);
    push_stage_walls(v, pos, c);
}

void vehicle_step_local(Vehicle& v) {
    if (!(v.flags & VF_IN_PLAY)) return;
    const float dt = step() * frame_speed_factor;
    Vec3 rot = v.rot;
    v.drive[0] = 0;
    const Vec3 disp = v.block->move_kind == 2 ? hover_model(v, dt, rot) : light_model(v, dt, rot);
    finish_step(v, vec3_add(v.pos, finite3(disp) ? disp : Vec3{0, 0, 0}), rot, dt);
}

void vehicle_step_remote(Vehicle& v) {
    if (!(v.flags & VF_IN_PLAY)) return;
    // interp counts from 6 down to 0: at 6 the older pose is shown, at 3 the midpoint, at 0 the
    // newest.
    const float t = float(6 - std::clamp(v.interp, 0, 6)) / 6.0f;
    const Vec3 pos = vec3_add(v.hist_pos[1], vec3_scale(vec3_sub(v.hist_pos[0], v.hist_pos[1]), t));
    Vec3 rot;
    euler_lerp_yxz(v.hist_rot[1], v.hist_rot[0], t, rot);
    finish_step(v, pos, rot, step() * frame_speed_factor);
    // Keeps the heading in line with the shown yaw, so a cabinet that takes over the simulation
    // does not start by turning the vehicle.
    v.heading = wrap_pi(v.rot.y);
}

void vehicle_motion(Vehicle& v) {
    const VehicleType& t = *v.block;
    MachineRef h = machine_ref_none();
    machine_find(v.key, h);
    if (t.flags & VTF_IMMOVABLE) {
        Mat4 obj;
        // An attached vehicle takes its pose from the object carrying it, with no motion model or
        // collision. Without an attachment it stays as it is.
        if (v.attached != -1 && objective_detail::object_matrix(v.attached, obj)) {
            Mat4 m = obj;
            mat_translate(m, v.attach_pos.x, v.attach_pos.y, v.attach_pos.z);
            mat_rot_yxz(m, v.attach_rot.x, v.attach_rot.y, v.attach_rot.z);
            v.matrix = m;
            v.pos = {m.m[3], m.m[7], m.m[11]};
            machine_set_pose(v.rot, v.pos, v.key);
        }
        return;
    }
    // On placement, or when life rises from 0, the machine's pose is taken over and the motion
    // starts from rest.
    if (v.placement == 1 || (v.life_ratio_prev <= 0 && v.life_ratio > 0)) {
        Vec3 pos, rot;
        if (machine_get_position(&pos, &rot, h)) vehicle_set_pose(pos, v, rot);
        v.drive[0] = v.drive[1] = v.drive[2] = 0;
        v.flags |= VF_RESTING;
        v.spawn = v.pos;
        v.move_bits = uint8_t(machine_get_cflag(h));
        v.repair_glow = v.barrier_pulse = v.handover = 0;
        if (player_master_here()) v.flags |= VF_SIMULATED;
        else v.flags &= ~VF_SIMULATED;
    }
    const int driver = v.seat_count >= 1 ? v.seats[0].rider : -1;
    if (driver >= 0 && is_player_controlled_here(driver)) {
        v.control = 1;
        vehicle_step_local(v);
        // Keeps the history at the present pose, so a later change to remote starts interpolating
        // from here.
        v.hist_pos[0] = v.hist_pos[1] = v.pos;
        v.hist_rot[0] = v.hist_rot[1] = v.rot;
        machine_set_motion(v.rot, v.key, v.pos, v.move_bits);
        // Stays set once the driver gets off, so this cabinet goes on simulating the empty vehicle
        // until the handover time runs out.
        v.flags |= VF_SIMULATED;
    } else if (driver < 0 && (v.flags & VF_SIMULATED)) {
        v.control = 2;
        vehicle_step_local(v);
        v.hist_pos[0] = v.hist_pos[1] = v.pos;
        v.hist_rot[0] = v.hist_rot[1] = v.rot;
        machine_set_motion(v.rot, v.key, v.pos, v.move_bits);
    } else {
        v.control = 3;
        Vec3 pos = v.pos, rot = v.rot;
        machine_get_position(&pos, &rot, h);
        v.move_bits = uint8_t(machine_get_cflag(h));
        const Vec3& np = v.hist_pos[0];
        const Vec3& nr = v.hist_rot[0];
        // A repeated pose must not restart the interpolation. np and nr refer to the history
        // itself, so the comparison has to come before the shift below.
        if (std::fabs(pos.x - np.x) >= 1e-5f || std::fabs(pos.y - np.y) >= 1e-5f || std::fabs(pos.z - np.z) >= 1e-5f ||
            rot.x != nr.x || rot.y != nr.y || rot.z != nr.z) {
            v.hist_pos[1] = v.hist_pos[0];
            v.hist_rot[1] = v.hist_rot[0];
            v.hist_pos[0] = pos;
            v.hist_rot[0] = rot;
            v.interp = 6;
        }
        vehicle_step_remote(v);
        v.flags &= ~VF_SIMULATED;
    }
    v.interp = std::max(0, v.interp - 1);
    vehicle_build_matrix(v.pos, v.rot, v.matrix);
    if (driver >= 0) {
        // Reset while someone drives. Once the seat is empty it runs for 180 steps at scale 1,
        // then the master's cabinet takes over; the check repeats in later frames, so a change of
        // master is followed.
        v.handover = 3.0f * 60.0f;
    } else {
        v.handover -= step();
        if (v.handover <= 0) {
            if (player_master_here()) v.flags |= VF_SIMULATED;
            else v.flags &= ~VF_SIMULATED;
        }
    }
}
