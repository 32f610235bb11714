// Aim and hit search: from the sight point, a spread offset and a weapon range to a
// target point, then to the object a projectile hits, through the collision world.
#include <algorithm>
#include <cmath>

#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/geom.h"
#include "base/geom_project.h"
#include "field/objaccess.h"
#include "field/machine.h"
#include "base/numeric.h"
#include "player/player.h"
#include "player/player_mend.h"
#include "player/player_work.h"
#include "base/objhandle.h"
#include "model/colworld.h"

float arms_rand(float lo, float hi) { return rand_range_float(hi, lo); }

void arms_pitch_yaw(const Vec3& d, float& pitch, float& yaw) {
    if (std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f && std::fabs(d.z) < 1e-5f) {
        pitch = yaw = 0;
        return;
    }
    pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    yaw = std::atan2(-d.x, -d.z);
}

void arms_dir_from_angles(Vec3& out, float pitch, float yaw, float dp, float dy) {
    const float p = pitch + dp, y = yaw + dy;
    // (0, 0, -1) pitched about X, then turned about Y.
    const Vec3 a = {0.0f, std::sin(p), -std::cos(p)};
    out = {a.x * std::cos(y) + a.z * std::sin(y), a.y, -a.x * std::sin(y) + a.z * std::cos(y)};
}

void arms_random_cone_dir(Vec3& out, float pitch, float yaw, float a) {
    const float dp = arms_rand(-a, a);
    const float dy = arms_rand(-a, a);
    arms_dir_from_angles(out, pitch, yaw, dp, dy);
}

bool arms_hit_distance(const Vec3& start, const Vec3& hit, float* out, bool found, bool see_through) {
    float d;
    bool r = true;
    if (!found)
        d = 100000.0f;
    else if (see_through)
        d = 0.0f, r = false;
    else
        d = std::sqrt(point_dist_sq(&start, &hit)) + 0.1f;
    if (out) *out = d;
    return r;
}

namespace {
uint32_t hit_handle(const ColHit& h);
}

bool arms_hit_from_query(const Vec3& point, HitRecord& out, const ColHit& res) {
    const uint32_t handle = hit_handle(res);
    const uint32_t kind = handle >> 28;
    if (kind == 9 || kind == 10 || kind == 13 || kind == 14 || kind == 15) return false;
    out.handle = handle;
    out.point = point;
    out.normal = res.normal;
    if (kind == 0 && res.tag_kind == 2) out.part = int32_t(res.tag_a);
    if (kind == 11) out.part = 0;  // weak points are the enemy code's to tell
    return true;
}

void arms_hit_copy(HitRecord& dst, const HitRecord& src) { dst = src; }

namespace {

// The handle a hit reports: a body's owner, or for the static field (which has no
// owner) kind 7 with the triangle id, so that walls stop shots like any object.
uint32_t hit_handle(const ColHit& h) {
    if ((h.owner >> 28) == 0xF && h.hit_id != 0) return obj_handle_make(7, h.hit_id);
    return h.owner;
}

bool from_query(const ColHit& res, HitRecord& out) { return arms_hit_from_query(res.point, out, res); }

void load_skip(const HandleList4* skip) {
    ColIgnoreList l;
    if (skip) {
        l.count = int32_t(skip->count > 4 ? 4 : skip->count);
        for (int i = 0; i < l.count; ++i) l.items[i] = {skip->pairs[i].handle, skip->pairs[i].value};
    }
    colquery_set_ignore_list(&l);
}

bool query(const Vec3& from, const Vec3& to, const HandleList4* skip, const Vec3* side, ColHit& res) {
    if (!colworld()) return false;
    load_skip(skip);
    // The muzzle sits inside the shooter's own movement body, whose hit would end every shot there.
    colquery_set_ignore(ROBCTRL_BODY_OWNER, 0);
    int hit;
    if (side) {
        const Vec3 half = {std::fabs(side->x), std::fabs(side->y), std::fabs(side->z)};
        hit = colquery_box_sweep({from, half, to, half}, nullptr);
    } else {
        hit = colquery_line({from, 0.0f, to}, nullptr);
    }
    return hit && colquery_get_result_default(&res);
}

bool see_through_surface(const ColHit& res) {
    if (res.hit_id == 0) return false;
    return (fldcol_hit_attr(res.hit_id, &res.point) & 0x20020u) != 0;
}

}  // namespace

bool arms_ray_test(const Vec3& from, const Vec3& to, HitRecord& out, const HandleList4* skip, uint32_t,
                   uint32_t, bool through, bool, uint32_t, const Vec3* side) {
    out.see_through = 0;
    ColHit res;
    bool made = false;
    if (query(from, to, skip, side, res) && from_query(res, out)) {
        made = true;
        if (see_through_surface(res)) out.see_through = 1;
    }
    if (made && out.see_through && through) {
        ColHit res2;
        HitRecord second = out;
        if (query(out.point, to, skip, nullptr, res2) && from_query(res2, second)) {
            second.see_through = 0;
            out = second;
        }
    }
    return made;
}

bool arms_muzzle_blocked(const ArmsSlot& slot, const Vec3& muzzle, Vec3* out_start, HitRecord* out_hit,
                         const HandleList4& skip, uint32_t shooter) {
    if (!out_start || !out_hit) return false;
    Mat4 root;
    if (!muzzle_root_matrix(slot.muzzle, root)) return false;
    const Vec3 r = {root.m[3], root.m[7], root.m[11]};
    HandleList4 list = skip;
    handle_list4_add(list, shooter, 1);
    const ArmsRecord& rec = arms_slot_record(slot);
    Vec3 side, dir = vec3_sub(muzzle, r);
    vec3_normalize(dir);
    const bool has_side = arms_side_vector(side, dir, arms_level_variant(slot.charge_level), slot.arms_id);
    HitRecord h;
    if (!arms_ray_test(r, muzzle, h, &list, (rec.flags & 0x80) ? 0x2000 : 0x20020, shooter, rec.arms_class != 8,
                       arms_info_flags(slot.arms_id) & ainfo::QUERY_EXTRA, 0x8000, has_side ? &side : nullptr))
        return false;
    *out_hit = h;
    *out_start = vec3_sub(h.point, vec3_scale(dir, 0.1f));
    return true;
}

namespace {

bool camera_eye(Vec3& eye) {
    const Mat4& inv = geom_camera().inverse_view_matrix();
    eye = {inv.m[3], inv.m[7], inv.m[11]};
    return true;
}

bool own_view(int owner) {
    if (owner == -2 || owner == -3) return true;
    if (arms_owner_is_master(owner)) return false;
    if (!has_local_player()) return true;
    return owner == get_local_player_index();
}

float zoom_factor_of(int owner) {
    PlayerWork* w = get_player_work(owner);
    if (!w || !w->arms_unit || !w->arms_unit->current) return 0.0f;
    ArmsUnit* u = w->arms_unit;
    if (u->flags & aflag::ZOOM) return arms_unit_zoom_value(-1, &u);
    const int g = arms_slot_group(*u->current);
    if (g == 41) return 1.2f;
    if (g == 80) return 1.05f;
    return 0.0f;
}

}  // namespace

bool arms_lock_point(const ArmsUnit& unit, float range, Vec3& out) {
    const int owner = unit.owner;
    Vec3 E, P;
    if (own_view(owner)) {
        camera_eye(E);
        float sight[2] = {0, 0};
        if (!(unit.flags & aflag::ZOOM)) arms_set_sight(sight, false);
        calc_view_position_scaled({sight[0], sight[1], -range}, P);
    } else {
        const PlayerWork* w = get_player_work(owner);
        Mat4 bone;
        if (!w || !get_player_bone0_matrix(owner, bone)) return false;
        E = {bone.m[3], bone.m[7], bone.m[11]};
        // The record's pitch is positive looking down (as the robot's shots read it); the
        // rotation about x turns -z up for a positive angle.
        Mat4 rot;
        mat_identity(rot);
        mat_rot_yxz(rot, -w->view_angles.x, w->view_angles.y, w->view_angles.z);
        Vec3 wa;
        mat_transform_dir(rot, {0, 0, -range}, wa);
        P = vec3_add(E, wa);
    }
    HandleList4 skip;
    handle_list4_init(skip);
    if (arms_owner_is_player(owner)) handle_list4_add(skip, obj_handle_make(OBJ_KIND_PLAYER, uint32_t(owner)), 0);
    handle_list4_add(skip, unit.owner_id, 0);
    HitRecord h;
    out = arms_ray_test(E, P, h, &skip, 0x62020, unit.owner_id, false, false, 0x62021, nullptr) ? h.point : P;
    return true;
}

// A robot that is not this cabinet's view looks along its own eyes: the ray from its head
// along its view angles, (ax, ay) pixels off the centre, `range` long.
static bool eye_ray(int owner, float ax, float ay, float range, Vec3& eye, Vec3& end) {
    Mat4 bone;
    PlayerWork* w = get_player_work(owner);
    if (!w || !get_player_bone0_matrix(owner, bone)) return false;
    eye = {bone.m[3], bone.m[7], bone.m[11]};
    Mat4 rot;
    mat_identity(rot);
    mat_rot_yxz(rot, -w->view_angles.x, w->view_angles.y, w->view_angles.z);  // positive pitch looks down
    float fov = 0.8726646f;
    const float z = zoom_factor_of(owner);
    if (z >= 1e-5f) fov = std::atan(std::tan(0.8726646f) / z);
    float h = geom_camera().screen_height();
    if (h <= 0) h = 768.0f;
    Vec3 a = {ax, ay, -(h * 0.5f / std::tan(fov / 2.0f))};
    vec3_normalize(a);
    Vec3 wa;
    mat_transform_dir(rot, vec3_scale(a, range), wa);
    end = vec3_add(eye, wa);
    return true;
}

bool arms_hit_search(HitRecord& out, float ax, float ay, float range, const Vec3& start, const Vec3* dir, int owner,
                     uint32_t shooter, const HandleList4& exclude, int arms_id, int charge_level) {
    // The shooter's own body is never the hit: a view ray from a robot's eye starts inside its
    // head's hit sphere, and the muzzle may start inside its arm's.
    HandleList4 skip = exclude;
    handle_list4_add(skip, shooter, 0);
    Vec3 T = start;
    Vec3 view_from{};
    bool view_ray = false;
    if (dir) {
        float p, y;
        arms_pitch_yaw(*dir, p, y);
        Vec3 u;
        arms_dir_from_angles(u, p, y, 0, 0);
        if (std::fabs(dir->x) < 1e-5f && std::fabs(dir->y) < 1e-5f && std::fabs(dir->z) < 1e-5f) u = {0, 0, 0};
        T = vec3_add(start, vec3_scale(u, range));
    } else if (own_view(owner)) {
        float sight[2] = {0, 0};
        arms_set_sight(sight, false);
        Vec3 v;
        calc_view_position(start, v);
        calc_view_position_scaled({sight[0] + ax, sight[1] + ay, -(std::fabs(v.z) + range)}, T);
        Vec3 E;
        camera_eye(E);
        Vec3 R = vec3_sub(T, E);
        vec3_normalize(R);
        Vec3 rv;
        mat_transform_dir(geom_camera().view_matrix(), R, rv);
        const float k = std::fabs(rv.z) < 1e-5f ? 0.0f : v.z / rv.z;
        view_from = vec3_add(E, vec3_scale(R, k));
        view_ray = true;
    } else {
        view_ray = eye_ray(owner, ax, ay, range, view_from, T);
    }
    HitRecord work;
    work.point = T;
    const bool through = get_arms_record(arms_id, false).arms_class != 8;
    const bool extra = arms_info_flags(arms_id) & ainfo::QUERY_EXTRA;
    if (view_ray) {
        HitRecord h;
        if (arms_ray_test(view_from, T, h, &skip, 0x2000, shooter, through, extra, 0x8000, nullptr)) {
            work = h;
            Vec3 L = vec3_sub(h.point, start);
            vec3_normalize(L);
            T = vec3_add(h.point, vec3_scale(L, 0.01f));
        }
    }
    Vec3 L = vec3_sub(T, start);
    vec3_normalize(L);
    Vec3 side;
    const bool has_side = arms_side_vector(side, L, arms_level_variant(charge_level), arms_id);
    HitRecord h;
    if (arms_ray_test(start, T, h, &skip, 0x2000, shooter, through, extra, 0x8000, has_side ? &side : nullptr))
        work = h;
    out = work;
    return hit_is_target(out);
}

bool arms_hit_near_muzzle(const ArmsSlot& slot, const Vec3& point) {
    if (!(arms_info_flags(slot.arms_id) & ainfo::NEAR_MUZZLE)) return false;
    Vec3 m;
    arms_slot_muzzle_pos(m, slot);
    return point_dist_sq(&m, &point) <= 100.0f;
}

namespace {

bool skipped(uint32_t h, const HandleList4& skip) {
    for (uint32_t i = 0; i < skip.count && i < 4; ++i)
        if (skip.pairs[i].handle == h) return true;
    return false;
}

}  // namespace

// The beam's radius sweep against bodies: the sphere shapes of robots, machines and enemies
// (the body kinds the beam can touch) met by a sphere of radius r moved from `from` to `to`;
// the first contact along the way.
bool arms_body_radius_sweep(const Vec3& from, const Vec3& to, float r, const HandleList4& skip, HitRecord& out) {
    ColBody* b = nullptr;
    if (!colworld_first_body(&b)) return false;
    const Vec3 d = vec3_sub(to, from);
    const float dd = vec3_dot(d, d);
    float best = 2.0f;
    for (; b; b = b->next) {
        const uint32_t kind = b->owner >> 28;
        if ((b->flags & COL_DISABLED) || !(kind == 0 || kind == 1 || kind == 11) || skipped(b->owner, skip)) continue;
        for (int i = 0; i < int(b->shapes.size()); ++i) {
            Sphere sp;
            if (!colbody_shape_sphere(b, i, &sp)) continue;
            const Vec3 c = {sp.x, sp.y, sp.z};
            const Vec3 f = vec3_sub(from, c);
            const float R = sp.r + r, cc = vec3_dot(f, f) - R * R;
            float t;
            if (cc <= 0) {
                t = 0;  // starts inside
            } else {
                if (dd < 1e-10f) continue;
                const float bb = vec3_dot(f, d), disc = bb * bb - dd * cc;
                if (disc < 0 || bb > 0) continue;
                t = (-bb - std::sqrt(disc)) / dd;
                if (t > 1) continue;
            }
            if (t >= best) continue;
            best = t;
            out = HitRecord{};
            out.handle = b->owner;
            const ColShape& shape = b->shapes[size_t(i)];
            if (kind == 0 && shape.tag.kind == 2) out.part = int32_t(shape.tag.a);
            const Vec3 at = vec3_add(from, vec3_scale(d, t));
            Vec3 n = vec3_sub(at, c);
            if (vec3_dot(n, n) > 1e-10f) vec3_normalize(n);
            else n = {0, 1, 0};
            out.normal = n;
            out.point = vec3_sub(at, vec3_scale(n, r));  // the touched surface
        }
    }
    return best <= 1.0f;
}

namespace {

// The sight search of the beam groups 80 and 98: each muzzle's ray toward the sight point
// (group 80: two muzzles from the muzzle; group 98: one, along the camera ray from the
// muzzle's depth). A blocked barrel ends the search with its hit; a hit on the ray becomes
// the result. A hit on a machine of the shooter's own team is dropped.
void beam_sight_search(const ArmsUnit& unit, const ArmsSlot& s, float range, HitRecord& out) {
    const int g = arms_slot_group(s);
    MuzzleRef mz = s.muzzle;
    mz.current = mz.first;
    const int tries = g == 80 ? 2 : 1;
    float sight[2] = {0, 0};
    arms_set_sight(sight, false);
    HandleList4 skip = unit.exclude;
    handle_list4_add(skip, unit.owner_id, 0);
    for (int i = 0; i < tries; ++i) {
        Mat4 mm;
        muzzle_matrix(mz, mm);
        const Vec3 M = {mm.m[3], mm.m[7], mm.m[11]};
        ArmsSlot probe = s;
        probe.muzzle = mz;
        Vec3 bs;
        HitRecord block;
        if (arms_muzzle_blocked(probe, M, &bs, &block, unit.exclude, unit.owner_id)) {
            out = block;
            break;
        }
        Vec3 start = M, end;
        if (g == 98) {
            Vec3 v;
            calc_view_position(M, v);
            const float zM = std::fabs(v.z);
            calc_view_position_scaled({sight[0], sight[1], -zM}, start);
            calc_view_position_scaled({sight[0], sight[1], -(range + zM)}, end);
        } else {
            calc_view_position_scaled({sight[0], sight[1], -range}, end);
        }
        const float* p = get_arms_params(s.arms_id, arms_uses_alternate(s.arms_id, arms_level_variant(s.charge_level)));
        const float radius = std::max(0.0f, p[0]);
        HitRecord h;
        if (arms_ray_test(start, end, h, &skip, 8186, unit.owner_id, false, false, 0x8005, nullptr)) {
            out = h;
            // The sweep stops short of the hit by its own radius.
            Vec3 ray = vec3_sub(end, start);
            if (vec3_dot(ray, ray) > 1e-10f) vec3_normalize(ray);
            end = vec3_sub(h.point, vec3_scale(ray, radius));
        }
        HitRecord body;
        if (arms_body_radius_sweep(M, end, radius, skip, body)) {
            out = body;
            break;
        }
        if (hit_is_target(out) && arms_hit_near_muzzle(probe, out.point)) {
            const Vec3 fwd = {mm.m[2], mm.m[6], mm.m[10]};
            const int view_owner = (unit.flags & aflag::FOR_OWNER) ? unit.owner : -1;
            arms_hit_search(out, 0, 0, range, M, &fwd, view_owner, unit.owner_id, unit.exclude, s.arms_id,
                            s.charge_level);
        }
        if (mz.count >= 2) muzzle_advance(mz);
    }
    if ((out.handle >> 28) == 1 && obj_handle_team(out.handle) == get_player_team(unit.owner))
        out = HitRecord{};
}

}  // namespace

bool arms_find_sight_target(ArmsUnit& unit, ArmsSightResult& out) {
    arms_unit_wake(unit);
    out = ArmsSightResult{};
    if (!unit.current) return false;
    const ArmsSlot& s = *unit.current;
    const ArmsRecord& rec = arms_slot_record(s);
    const float range = rec.range;
    bool found = false;
    HitRecord h;
    Vec3 M{};
    const int g = rec.group;
    if (range >= 1e-5f && (g == 80 || g == 98)) {
        // Beams report their hit but never rest the sight on it.
        beam_sight_search(unit, s, range, h);
    } else if (range >= 1e-5f) {
        arms_slot_muzzle_pos(M, s);
        const int view_owner = (unit.flags & aflag::FOR_OWNER) ? unit.owner : -1;
        Vec3 start;
        if (unit.flags & aflag::AIM_VALID)
            found = arms_hit_search(h, 0, 0, range, M, &unit.aim_dir, view_owner, unit.owner_id, unit.exclude,
                                    s.arms_id, s.charge_level);
        else if (arms_muzzle_blocked(s, M, &start, &h, unit.exclude, unit.owner_id))
            found = true;
        else
            found = arms_hit_search(h, 0, 0, range, M, nullptr, view_owner, unit.owner_id, unit.exclude, s.arms_id,
                                    s.charge_level);
        if (found && (g == 31 || g == 89)) {
            Mat4 m;
            if (obj_handle_part_matrix(h.handle, -1, &m)) {
                const Vec3 p = {m.m[3], m.m[7], m.m[11]};
                if (point_dist_sq(&p, &M) >= range * range) h = HitRecord{}, found = false;
            }
        }
    }
    const GeomCamera& cam = geom_camera();
    float px = 0, py = 0;
    if (found) {
        Vec3 sp;
        if (calc_screen_position(h.point, sp) > 0) px = sp.x, py = sp.y;
    } else {
        float sight[2] = {0, 0};
        arms_set_sight(sight, false);
        px = sight[0], py = sight[1];
    }
    out.x = cam.screen_width() * 0.5f + px;
    out.y = cam.screen_height() * 0.5f - py;
    out.hit = h;
    return found;
}

namespace {

// The machine on the camera's ray through a sight point (pixels from the screen centre)
// towards view depth `depth`: its handle (-1 none) and the point hit.
int machine_on_sight(const float sight[2], float depth, Vec3& pos) {
    Vec3 eye, far;
    calc_view_position_scaled({sight[0], sight[1], 0.0f}, eye);
    calc_view_position_scaled({sight[0], sight[1], depth}, far);
    return machine_pick(eye, vec3_sub(far, eye), pos);
}

}  // namespace

void arms_find_target_on_sight(ArmsUnit& unit, HitRecord& out) {
    arms_unit_wake(unit);
    if (!unit.task_block || !unit.current) return;
    const ArmsRecord& rec = arms_slot_level_record(*unit.current);
    const float range = rec.range;
    float sight[2] = {0, 0};
    arms_set_sight(sight, false);
    Vec3 M{};
    arms_slot_muzzle_pos(M, *unit.current);
    out = HitRecord{};
    auto in_range = [&](const Vec3& q) { return range <= 0 || point_dist_sq(&q, &M) <= range * range; };
    Vec3 P;
    int p = -1;
    if (own_view(unit.owner)) {
        p = player_find_on_sight(unit.owner, 0x8070, {sight[0], sight[1]}, -range, P);
    } else {
        // Another cabinet's or a bot's robot aims with its own eyes, not this screen's sight.
        Vec3 eye, end;
        if (eye_ray(unit.owner, 0, 0, range > 0 ? range : 1000.0f, eye, end))
            p = player_find_on_line(unit.owner, 0x8070, eye, end, P);
    }
    const bool player = p >= 0 && in_range(P);
    if (player) out.handle = uint32_t(p);
    // A machine on the sight replaces the player when it is in range and strictly nearer.
    Vec3 Q;
    const int m = machine_on_sight(sight, -range, Q);
    if (m >= 0 && in_range(Q) && (!player || point_dist_sq(&Q, &M) < point_dist_sq(&P, &M)))
        out.handle = (uint32_t(m) & 0x0FFFFFFFu) | 0x10000000u;
}
