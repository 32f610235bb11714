// Item flight: motion under gravity, the collision of each frame's segment, bounces and
// landings, floating phases, orientation, sticking to the object hit and coming loose,
// the world matrix, the hovering bob and the sticky grenade's fly-by sound.
#include <algorithm>
#include <cmath>

#include "arms/armstable.h"
#include "base/geom_project.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "field/objaccess.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "model/colworld.h"
#include "model/fldcol.h"

using namespace item_detail;

namespace {

constexpr float kDeg = 57.29577951f;

bool alive_object(uint32_t h) { return h < 0xF0000000u && obj_handle_is_alive(h); }

// The handle a hit reports: a body's owner, or for the static field (which has no owner)
// kind 7 with the triangle id, as the weapon code reports it.
uint32_t hit_handle(const ColHit& h) {
    // A hit with no owner and no triangle id keeps the owner handle as it is, so callers still see
    // a value from 0xF0000000 up.
    if ((h.owner >> 28) == 0xF && h.hit_id != 0) return obj_handle_make(7, h.hit_id);
    return h.owner;
}

// A general affine inverse (part matrices may carry scale).
bool affine_inverse(const Mat4& m, Mat4& out) {
    const float a = m.m[0], b = m.m[1], c = m.m[2], d = m.m[4], e = m.m[5], f = m.m[6], g = m.m[8], h = m.m[9],
                i = m.m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    // A nearly flat matrix has no usable inverse. The function then returns false with out
    // untouched, and callers must not read it.
    const float det = a * A + b * B + c * C;
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float k = 1.0f / det;
    mat_identity(out);
    out.m[0] = A * k, out.m[1] = -(b * i - c * h) * k, out.m[2] = (b * f - c * e) * k;
    out.m[4] = B * k, out.m[5] = (a * i - c * g) * k, out.m[6] = -(a * f - c * d) * k;
    out.m[8] = C * k, out.m[9] = -(a * h - b * g) * k, out.m[10] = (a * e - b * d) * k;
    // The inverse's translation is the old one turned by the inverted 3x3 part and negated: a
    // plain shift of 5 along x becomes -5.
    const Vec3 t = {m.m[3], m.m[7], m.m[11]};
    out.m[3] = -(out.m[0] * t.x + out.m[1] * t.y + out.m[2] * t.z);
    out.m[7] = -(out.m[4] * t.x + out.m[5] * t.y + out.m[6] * t.z);
    out.m[11] = -(out.m[8] * t.x + out.m[9] * t.y + out.m[10] * t.z);
    return true;
}

// Angles use the same zyx order as euler_of, so a pose can go to a matrix and back. Changing one
// without the other would twist items.
Mat4 pose_matrix(const Vec3& pos, const Vec3& rot, float scale) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    if (scale != 1.0f) mat_scale(m, scale, scale, scale);
    return m;
}

// Matrices are stored by rows, so an axis is a column with stride 4. The translation sits at 3, 7
// and 11.
Vec3 axis(const Mat4& m, int c) { return {m.m[c], m.m[4 + c], m.m[8 + c]}; }

// Rotates the matrix's rotation part so that its column `c` turns toward `target` by at
// most `angle` radians (all the way when angle < 0).
void turn_axis(Mat4& m, int c, Vec3 target, float angle) {
    Vec3 a = axis(m, c);
    if (vec_normalize(a) < 1e-5f || vec_normalize(target) < 1e-5f) return;
    Vec3 k = vec3_cross(a, target);
    const float s = vec_normalize(k);
    const float full = std::atan2(s, vec3_dot(a, target));
    if (s < 1e-6f) return;  // parallel (or opposite: no unique turn)
    // If 1.2 radians remain and angle is 0.4, this call turns 0.4. Near the target the remaining
    // angle is smaller and ends the turn without overshoot.
    const float t = angle < 0 ? full : std::min(full, angle);
    const float ct = std::cos(t), st = std::sin(t);
    // Rodrigues rotation applied to every column.
    for (int col = 0; col < 3; ++col) {
        const Vec3 v = axis(m, col);
        const Vec3 kv = vec3_cross(k, v);
        const float kd = vec3_dot(k, v) * (1 - ct);
        const Vec3 r = {v.x * ct + kv.x * st + k.x * kd, v.y * ct + kv.y * st + k.y * kd,
                        v.z * ct + kv.z * st + k.z * kd};
        m.m[col] = r.x, m.m[4 + col] = r.y, m.m[8 + col] = r.z;
    }
}

Vec3 euler_of(const Mat4& m) {
    Vec3 r{};
    mtx_get_euler_zyx(&m, &r);
    return r;
}

void setup_query(const ItemWork& it, bool skip_owner) {
    ColIgnoreList l;
    // The owner is left out only on request, item_collide asks for it during the first 30 frames
    // so that a throw does not hit its thrower. The item itself is left out in every case.
    if (skip_owner && it.owner >= 0 && it.owner < 24) l.items[l.count++] = {obj_handle_make(0, uint32_t(it.owner)), 0};
    l.items[l.count++] = {it.key, 0};
    colquery_set_ignore_list(&l);
}

}  // namespace

// Velocity is updated before position, so this frame's acceleration already counts in its
// displacement. limit caps the speed when above zero, and dir_out receives the unit direction of
// travel that item_bounce needs.
void item_move(ItemWork& it, Vec3* dir_out, float limit, bool follow) {
    it.vel = vec3_add(it.vel, vec3_scale(it.accel, it.step));
    Vec3 d{};
    it.speed = vec3_normalize_len(it.vel, &d);
    if (dir_out) *dir_out = d;
    if (limit > 0) {
        it.speed = std::min(it.speed, limit);
        it.vel = vec3_scale(d, it.speed);
    }
    const Vec3 disp = vec3_scale(it.vel, it.step);
    // A stuck item moves in its carrier's space. Its world position follows when item_place_matrix
    // runs next, so pos is still the old one here.
    if (follow && alive_object(it.attach)) it.attach_pos = vec3_add(it.attach_pos, disp);
    else it.pos = vec3_add(it.pos, disp);
    const float dx = it.pos.x - it.prev_pos.x, dz = it.pos.z - it.prev_pos.z;
    // Travel adds up ground distance alone, measured from prev_pos, which this function does not
    // advance.
    it.travel += std::sqrt(dx * dx + dz * dz);
}

// Solves for the first crossing along a to b. From 0 to (10,0,0) with a sphere of radius 1 at
// (5,0,0): dd = 100, fd = -50, ff = 24, disc = 100, so t = 0.4 and the point is (4,0,0).
bool item_segment_sphere(const Vec3& a, const Vec3& b, const Vec3& c, float r, Vec3& out) {
    const Vec3 d = vec3_sub(b, a), f = vec3_sub(a, c);
    const float dd = vec3_dot(d, d), fd = vec3_dot(f, d), ff = vec3_dot(f, f) - r * r;
    if (ff <= 0) {  // the start lies inside
        out = a;
        return true;
    }
    // A segment without length can only hit by starting inside, which was settled above. This also
    // keeps dd from being a zero divisor.
    if (dd < 1e-10f) return false;
    const float disc = fd * fd - dd * ff;
    if (disc < 0) return false;
    const float t = (-fd - std::sqrt(disc)) / dd;
    if (t < 0 || t > 1) return false;
    out = vec3_add(a, vec3_scale(d, t));
    return true;
}

bool item_core_hit(const Vec3& from, const Vec3& to, ItemHit& hit) {
    for (int i = 0; i < 3; ++i) {
        const int core = ctpt_get_core(i);
        Vec3 c{}, p{};
        if (core < 0 || !ctpt_core_is_active(core) || !ctpt_get_core_position(i, c)) continue;
        if (!item_segment_sphere(from, to, c, 9.86f, p)) continue;
        // Replaces whatever hit item_collide stored before, without comparing distances. The first
        // core in slot order that is touched wins.
        hit = ItemHit{};
        hit.point = p;
        Vec3 n = vec3_sub(from, p);
        // When the start already lies inside the sphere, both points coincide and give no
        // direction, so the normal falls back to straight up.
        hit.normal = vec_normalize(n) > 1e-5f ? n : Vec3{0, 1, 0};
        // Builds a handle of kind 8 from the core's number, a kind item_stick accepts.
        hit.handle = (uint32_t(core) & 0x0FFFFFFFu) | 0x80000000u;
        hit.distance = point_dist(&from, &p);
        return true;
    }
    return false;
}

// Tests the path from prev_pos to pos, so prev_pos must hold the position before the move. The
// result stays in it.hit and seg_from for item_bounce and item_stick. The old hit is cleared
// first.
bool item_collide(ItemWork& it) {
    it.hit = ItemHit{};
    if (!colworld()) return false;
    setup_query(it, it.state_age < 30.0f);
    ColSegment seg{it.prev_pos, 0.0f, it.pos};
    // The wide item's path is shifted up and forward by its radius. item_bounce takes the forward
    // part back when it places the item.
    if (it.def->arms_id == 607 && it.def->shape.count > 0) {
        const float r = it.def->shape.spheres[0][3];
        const Vec3 lift = vec3_add({0, r, 0}, vec3_scale(it.dir, r));
        seg.start = vec3_add(seg.start, lift);
        seg.end = vec3_add(seg.end, lift);
    }
    it.seg_from = seg.start;
    ColHit h{};
    const bool line = colquery_line(seg, nullptr) && colquery_get_result_default(&h);
    if (line) {
        it.hit.handle = hit_handle(h);
        it.hit.id = h.hit_id;
        it.hit.point = h.point;
        it.hit.normal = h.normal;
        it.hit.distance = point_dist(&seg.start, &h.point);
        // A part number is kept just for hits on handle kind 0 whose tag is of kind 2. Other hits
        // use part 0.
        it.hit.part = ((it.hit.handle >> 28) == 0 && h.tag_kind == 2) ? int32_t(h.tag_a) : 0;
    }
    // The large barrier also stops at the cores (a core hit counts without a line hit).
    const bool core = it.def->arms_id == 703 && item_core_hit(seg.start, seg.end, it.hit);
    if (!line && !core) return false;
    it.flags |= IF_HIT;
    if ((it.hit.handle >> 28) == 0) it.query_skip |= 1u;
    if ((it.hit.handle >> 28) == 12 && (it.hit.handle & 0x0F800000u) == 0) it.query_skip |= 1u << 12;
    return true;
}

// The wide item (arms 607) flies as a sphere: after the back-off it is pushed out of
// whatever its sphere still overlaps (also after a landing).
static void item_push_wide(ItemWork& it) {
    if (it.def->arms_id != 607 || it.def->shape.count <= 0 || !colworld()) return;
    const float r = it.def->shape.spheres[0][3];
    if (!(r > 0)) return;
    // The flight's own query: the item itself (and its owner early in the flight) left out.
    setup_query(it, it.state_age < 30.0f);
    Vec3 free{};
    // The pushed position is taken over only if all three coordinates are finite, so a bad result
    // cannot spoil the item's position.
    if (colquery_sphere_push(it.pos, &free, r) && std::isfinite(free.x) && std::isfinite(free.y) && std::isfinite(free.z))
        it.pos = free;
    colquery_set_ignore_list(nullptr);
}

// Returns true when the item has come to rest. slide carries the outcome on to item_orient: -1 at
// rest, above 0 sliding on a surface, 0 bounced and flying.
bool item_bounce(ItemWork& it, const Vec3& dir_in) {
    Vec3 dir = dir_in;
    // Back off toward the segment start.
    Vec3 seg = vec3_sub(it.hit.point, it.seg_from);
    const float len = vec_normalize(seg);
    // Stops 0.01 short of the surface so that the next segment does not start in it. A shorter
    // approach limits the distance, which keeps the item from backing past its start.
    it.pos = vec3_sub(it.hit.point, vec3_scale(seg, std::min(0.01f, len)));
    if (it.def->arms_id == 607 && it.def->shape.count > 0)
        it.pos = vec3_sub(it.pos, vec3_scale(it.dir, it.def->shape.spheres[0][3]));
    const int material = it.hit.id ? fldcol_hit_material(it.hit.id, &it.hit.point) : -1;
    const uint32_t hk = it.hit.handle >> 28;
    const bool robot = hk == 0;
    // A stick angle of 180 or more holds on any surface except material 24, whatever its slope.
    if (it.def->stick_angle >= 180.0f && material != 24) {
        it.slide = -1;
        item_push_wide(it);
        return true;
    }
    // After 360 frames in this state the next contact ends the flight, unless it is a robot. The
    // normal is forced upward so that item_orient stands the item upright.
    if (it.state_age > 360.0f && !robot) {
        it.slide = -1;
        it.hit.normal = {0, 1, 0};
        item_push_wide(it);
        return true;
    }
    Vec3 n = it.hit.normal;
    vec_normalize(n);
    // The elevation of the normal: 90 degrees for a floor, 0 for a wall. With a stick angle of 40
    // the item settles where this exceeds 50.
    const float pitch = std::asin(std::clamp(n.y, -1.0f, 1.0f)) * kDeg;
    const bool composite_marker = hk == 12 && (it.hit.handle & 0x0F800000u) == 0;
    float K = it.def->bounce;
    bool bounce = true;
    if ((it.kind == 11 || it.kind == 31) && hk == 2 && item_key_def(it.hit.handle) == 116) {
        K = 0.95f;
    } else if (pitch > 90.0f - it.def->stick_angle && !robot && !composite_marker && material != 24) {
        bounce = false;
        // Landing keeps an eighth of the speed, at most 0.1: a speed of 0.4 becomes 0.05, and 2
        // becomes 0.1.
        it.speed = std::min(it.speed * 0.125f, 0.1f);
        if (it.speed < 0.001f || (it.def->flags & ITEM_DEF_REST_AT_ONCE)) {
            it.slide = -1;
        } else {
            // Removes the part of the direction that points into the surface, so the remaining
            // speed runs along it.
            Vec3 along = vec3_sub(dir, vec3_scale(n, vec3_dot(dir, n)));
            vec_normalize(along);
            it.vel = vec3_scale(along, it.speed);
            it.slide = 0.1f;
        }
    }
    if (bounce) {
        it.speed = std::min(it.speed * K, 0.1f);
        // Rest is decided before the speed is raised to its floor of 0.02; after that line the
        // test could not succeed.
        it.slide = it.speed < 0.001f ? -1.0f : 0.0f;
        it.speed = std::max(it.speed, 0.02f);
        Vec3 r = vec3_sub(dir, vec3_scale(n, 2.0f * vec3_dot(dir, n)));
        // The mirrored direction gets the normal's own y. On a floor, (0.8,-0.6,0) mirrors to
        // (0.8,0.6,0), turns into (0.8,1,0) and is normalized; off an upright wall the item leaves
        // level.
        r.y = n.y;
        vec_normalize(r);
        it.vel = vec3_scale(r, it.speed);
    }
    item_push_wide(it);
    return it.slide == -1.0f;
}

void item_orient(Mat4& m, ItemWork& it, bool follow_flight) {
    // During the floating phases the item turns upright; otherwise onto the surface hit.
    const Vec3 target = (it.kind_data[1] > 0 && it.phase == 1) ? Vec3{0, 1, 0} : it.hit.normal;
    if (follow_flight) turn_axis(m, 2, it.dir, 0.4f * it.step);
    // A slide of zero means free flight, so the item is not turned to a surface. A positive slide
    // turns it gradually, a negative one at once.
    if (std::fabs(it.slide) >= 0.00001f) {
        if (it.slide > 0) {
            if (it.def->flags & ITEM_DEF_DISTANCE_LIMITED) {
                Vec3 d = vec3_sub(it.prev_pos, it.pos);
                if (vec_normalize(d) > 1e-5f) it.dir = d;
                turn_axis(m, 1, it.dir, -1);
            } else {
                turn_axis(m, 1, target, it.slide * it.step);
            }
        } else {
            turn_axis(m, 1, target, -1);
        }
    }
    it.rot = euler_of(m);
    Mat4 part, inv;
    // Carries the new rotation into the carrier's space. Otherwise item_place_matrix would rebuild
    // rot from the old attach_rot and undo the turn.
    if (alive_object(it.attach) && obj_handle_part_matrix(it.attach, it.attach_part, &part) && affine_inverse(part, inv)) {
        Mat4 local;
        mat_mul(inv, pose_matrix(it.pos, it.rot, 1.0f), local);
        it.attach_rot = euler_of(local);
    }
}

void item_face_up(Mat4& m, ItemWork& it) {
    // On contact it tilts gradually to the surface. In the air it tumbles by 0.349 radians, about
    // 20 degrees, per call.
    if (it.flags & IF_HIT) turn_axis(m, 1, it.hit.normal, 0.2f * it.step);
    else mat_rot_x(m, -0.349f);
    it.rot = euler_of(m);
}

namespace {

void start_rise(ItemWork& it) {
    it.phase = 1;
    // The rise rate is given per second and velocity per frame: 30 becomes 0.5. Acceleration is
    // cleared so that the climb stays even.
    it.vel = {0, it.kind_data[0] / 60.0f, 0};
    it.accel = {0, 0, 0};
    it.query_skip |= 1u;
    // floating measures the length of the rise with this age, so it must start at zero here.
    it.state_age = 0;
    it.attach = ITEM_KEY_NONE;
    it.float_angles = it.rot;
    model_play(it.model, "float0");
    switch (it.kind) {
    case 12: play_cue(66111, it.pos); start_held_cue(it, 66112); break;
    case 17: play_cue(66402, it.pos); start_held_cue(it, 66403); break;
    case 22: play_cue(66509, it.pos); start_held_cue(it, 66508); break;
    case 27: play_cue(66402, it.pos); start_held_cue(it, 66926); break;
    case 29: start_held_cue(it, 67192); break;
    default: break;
    }
}

bool flying_sentry(const ItemWork& it) {
    const int a = it.def->arms_id;
    return (a >= 763 && a <= 765) || a == 881;
}

// The floating phases; returns the landing result to report.
bool floating(ItemWork& it, bool landed) {
    if (it.phase == 0) {
        bool wait_over = false;
        if (it.hover_wait > 0) {
            it.hover_wait -= it.step;
            if (it.hover_wait <= 0) it.hover_wait = 0, wait_over = true;
        }
        // These arms need no ground: when the wait ends in the air they report a landing directly
        // and skip the rise. If they do land, they rise like the others.
        if (flying_sentry(it) && !landed) {
            it.slide = -1;
            if (wait_over) {
                start_held_cue(it, 67192);
                return true;
            }
            return false;
        }
        if (landed || wait_over) start_rise(it);
        return false;
    }
    // A positive slide lets item_orient turn the item upright by 0.1 radians per frame.
    it.slide = 0.1f;
    if (it.model && !model_busy(it.model)) model_play(it.model, "float2");
    // The duration is in seconds: a value of 2 ends the rise after 120 frames. The phase returns
    // to 0 as the landing is reported.
    if (it.state_age > 60.0f * it.kind_data[1]) {
        it.phase = 0;
        return true;
    }
    return false;
}

}  // namespace

// One frame of flight, true when the item has landed. The order matters: move, refresh the world
// position, collide, bounce, then orient from the slide and hit those steps left.
bool item_flight_step(ItemWork& it) {
    Vec3 dir{};
    item_move(it, &dir, 0, true);
    // A stuck item has only moved within its carrier, so its world position must be rebuilt before
    // the collision segment is taken.
    if (it.attach < 0xF0000000u) item_place_matrix(it);
    bool landed = false;
    it.flags &= ~IF_HIT;
    if (item_collide(it)) {
        landed = item_bounce(it, dir);
        // Surfaces with this attribute bit destroy a live item. It returns at once, before any
        // floating or turning.
        if ((it.flags & IF_LIVE) && it.hit.id && (fldcol_hit_attr(it.hit.id, &it.hit.point) & 0x20000u)) {
            mark_dead(it);
            return false;
        }
    }
    if (it.kind_data[1] > 0) landed = floating(it, landed);
    // Only the rotation is needed for turning, so the pose is built at the origin.
    Mat4 m = pose_matrix({0, 0, 0}, it.rot, 1.0f);
    if (it.kind == 32) item_face_up(m, it);
    else item_orient(m, it, true);
    it.state_age += it.step;
    return landed;
}

// Uses the hit left by item_collide. The attachment fields are written after every test has
// passed, so a refusal leaves them unchanged.
void item_stick(ItemWork& it) {
    if ((it.def->flags & ITEM_DEF_NEVER_STICKS) || it.hit.handle >= 0xD0000000u) return;
    const uint32_t h = it.hit.handle;
    bool allowed = false;
    switch (h >> 28) {
    case 0: case 1: case 3: case 4: case 5: case 6: case 8: case 11:
        allowed = true;
        break;
    case 2: {
        // Only onto items of arms group 30, or the large barrier (group 39, arms 703).
        if (ItemWork* other = item_get(h)) {
            const int g = get_arms_record(other->def->arms_id, false).group;
            allowed = g == 30 || (g == 39 && other->def->arms_id == 703);
        }
        break;
    }
    case 12: {
        const uint32_t sub = h & 0x0F800000u;
        // Five sub-kinds are accepted, the values 0 to 4 in the bits from 23 up.
        allowed = sub == 0 || sub == 0x800000u || sub == 0x1000000u || sub == 0x1800000u || sub == 0x2000000u;
        break;
    }
    default:
        break;
    }
    Mat4 part, inv;
    if (!allowed || !obj_handle_part_matrix(h, it.hit.part, &part) || !affine_inverse(part, inv)) return;
    it.attach = h;
    it.attach_part = it.hit.part;
    Mat4 local;
    // Stores the pose relative to the part, which item_place_matrix multiplies back. With an
    // unrotated part at (10,0,0) and the item at (12,1,0), attach_pos is (2,1,0).
    mat_mul(inv, pose_matrix(it.pos, it.rot, 1.0f), local);
    it.attach_pos = {local.m[3], local.m[7], local.m[11]};
    it.attach_rot = euler_of(local);
}

// Names the player answerable for a release: the player in the handle, the owner of a causing
// item, or else this item's own owner.
int item_release_cause_player(const ItemWork& it, uint32_t cause) {
    switch (cause >> 28) {
    case 0: return int(cause & 0xFFFFFFF);
    case 2:
        // The causing item may be gone already: its key still names its owner.
        if (ItemWork* other = item_get(cause)) return other->owner;
        return item_key_owner(cause);
    default: return it.owner;
    }
}

void item_detach(ItemWork& it, uint32_t cause) {
    // Kept aside because attach is cleared further down, while the line test still needs the old
    // carrier.
    const uint32_t stuck = it.attach;
    it.prev_pos = it.pos;
    it.state = 5;
    it.state_age = 0;
    it.vel = {0, 0, 0};
    it.dir = {0, -1, 0};
    it.query_skip |= 1u;
    it.slide = 0.05f;
    Vec3 from{};
    if (stuck < 0xF0000000u && obj_handle_position(stuck, &from) && colworld()) {
        ColIgnoreList l;
        l.items[l.count++] = {stuck, 0};
        colquery_set_ignore_list(&l);
        ColHit h{};
        // Looks from the carrier to the item, ignoring the carrier. If something stands between,
        // the item is moved to the near side, up to 0.1 off the surface, so it does not fall
        // behind it.
        if (colquery_line({from, 0.0f, it.pos}, nullptr) && colquery_get_result_default(&h)) {
            Vec3 back = vec3_sub(from, h.point);
            const float d = vec_normalize(back);
            it.pos = vec3_add(h.point, vec3_scale(back, std::min(0.1f, d)));
        }
        // The position may just have jumped; without this the next collision segment would span
        // the jump.
        it.prev_pos = it.pos;
    }
    it.flags |= IF_SURFACE_CHECK;
    it.attach = ITEM_KEY_NONE;
    it.attach_part = 0;
    model_destroy(it.fx_model);
    if (it.kind != 7 && it.kind != 34) release_sounds(it);
    if (cause >= 0xF0000000u) return;
    // Only the machine simulating the responsible player reports the release, so it is not sent by
    // each one. Without a cause, nothing is reported.
    if (controlled_here(item_release_cause_player(it, cause))) item_report_update(it, true);
}

// For a free item the pose makes the matrix. For a stuck one the carrier's part does, and pos and
// rot are read back from it, so direct changes to them are overwritten.
void item_place_matrix(ItemWork& it) {
    if (it.attach >= 0xF0000000u) {
        it.matrix = pose_matrix(it.pos, it.rot, it.scale);
    } else {
        Mat4 part;
        if (!obj_handle_part_matrix(it.attach, it.attach_part, &part)) {
            it.attach = ITEM_KEY_NONE;  // the object no longer gives its part: the item comes loose
            // The last matrix, position and rotation stay in force for this call; the next one
            // treats the item as free.
            return;
        }
        mat_mul(part, pose_matrix(it.attach_pos, it.attach_rot, it.scale), it.matrix);
        it.pos = {it.matrix.m[3], it.matrix.m[7], it.matrix.m[11]};
        it.rot = euler_of(it.matrix);
    }
    Vec3 up;
    // The item's up vector is its local z axis, not y. The angle limits in item_hit_test are
    // measured from it.
    mat_transform_dir(it.matrix, {0, 0, 1}, up);
    it.up = up;
}

void item_bob(const Vec3* amplitudes, const Vec3* periods, ItemWork& it) {
    Vec3 p = periods ? *periods : Vec3{200, 160, 80};
    // A period near zero would divide by zero below, so if one is bad all three go back to the
    // defaults.
    if (std::fabs(p.x) < 0.00001f || std::fabs(p.y) < 0.00001f || std::fabs(p.z) < 0.00001f) {
        dbg_print("値に0は使えません:intvl(%f, %f, %f)\n", double(p.x), double(p.y), double(p.z));
        p = {200, 160, 80};
    }
    const Vec3 a = amplitudes ? *amplitudes : Vec3{0, 0, 0};
    constexpr float kTwoPi = 6.28318530718f;
    // Adds a small shift per call instead of setting a position, and the cosine cancels out over a
    // full period. Amplitude 2 and period 200 add 0.01 at age 0 and take off 0.01 at age 100.
    it.pos.x += std::cos(kTwoPi * std::fmod(it.age, p.x) / p.x) * a.x * 0.005f;
    it.pos.y += std::cos(kTwoPi * std::fmod(it.age, p.y) / p.y) * a.y * 0.005f;
    it.pos.z += std::cos(kTwoPi * std::fmod(it.age, p.z) / p.z) * a.z * 0.005f;
}

void item_flyby_sound(const Vec3& from, const Vec3& to, ItemWork& it) {
    if (it.flags & IF_FLYBY_PLAYED) return;
    // The local player's own items make no fly-by sound, nor do those with owner -2 or -3.
    if (has_local_player() && (it.owner == get_local_player_index() || it.owner == -2 || it.owner == -3))
        return;
    const Mat4& inv = geom_camera().inverse_view_matrix();
    const Vec3 eye{inv.m[3], inv.m[7], inv.m[11]};
    const Vec3 d = vec3_sub(to, from);
    // Skips an item whose path leads away from the camera.
    if (vec3_dot(d, vec3_sub(eye, from)) < 0) return;
    // Compares squares, so 6400 means within 80 units of the segment's end. The flag is set only
    // after the cue plays, so a segment that fails can be followed by one that passes.
    if (point_dist_sq(&eye, &to) > 6400.0f) return;
    play_cue(65920, it.pos);
    it.flags |= IF_FLYBY_PLAYED;
}
