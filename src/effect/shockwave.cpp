// The shock-wave task "SKWV": a fixed pool of waves kept in spawn order, their growth per
// frame, the hit test that damageable objects run against them and the strength at a point.
#include "effect/shockwave.h"

#include <cmath>
#include <cstring>

#include "base/geom.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/mat.h"
#include "base/quat.h"
#include "base/task.h"
#include "base/objhandle.h"
#include "base/task_open.h"
#include "arms/armsparam.h"
#include "core/frametiming.h"
#include "effect/efc_links.h"
#include "field/objaccess.h"
#include "player/player.h"
#include "player/player_queries.h"
#include "model/colworld.h"

namespace {
constexpr uint32_t kTag = make_tag('S', 'K', 'W', 'V');
// Waves never move between slots, so a pointer from a spawn holds until shockwave_update drops
// that wave; the next spawn may then reuse the slot for another.
ShockWave g_pool[SKWV_MAX];
bool g_used[SKWV_MAX];
// Only the first g_count entries are valid. Each names a slot marked in g_used, so a free slot
// also means there is room here.
int g_order[SKWV_MAX];  // pool slots in spawn order
int g_count = 0;
bool g_open = false;  // the task's init ran and its exit has not

Vec3 v3(const float* p) { return {p[0], p[1], p[2]}; }
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float len(Vec3 a) { return std::sqrt(dot(a, a)); }
void put(float* o, Vec3 v) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
}

// Gates spawning. An entry whose init is still pending is not enough by itself, because g_open is
// set only by shockwave_init.
bool task_live() {
    const TaskInfo* t = find_task_by_uid(int(kTag));
    return g_open && t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && !(t->flags & TASK_CLOSING);
}

// The owner's player index for the owner mask, -1 when the filter does not apply, -2 when the
// owner is never hit by its own kind of wave (enemy ids -10 and -56..-63).
int owner_index(int32_t id) {
    if (id >= 0 && id < 24) return id;
    if (id == -4 || id == -5 || id == -6) {
        const int m = get_master_player();
        return (m >= 0 && m < 24) ? m : -1;
    }
    // Must come before the wider range below, which also contains -56..-63.
    if (id == -10 || (id >= -63 && id <= -56)) return -2;
    // Maps -32 to 0, -40 to 8 and -55 to 23, so every index from this function fits a 32-bit mask.
    if (id >= -63 && id <= -32) return -(id + 32);
    return -1;
}

// Called from the hit test alone, so an attached wave's position and direction are only as fresh
// as its last test. If the part's matrix cannot be had, the last values stay in use.
void move_attached(ShockWave& w) {
    if (w.attach_handle == 0xFFFFFFFFu) return;
    Mat4 M;
    if (!obj_handle_part_matrix(w.attach_handle, w.attach_part, &M)) return;
    Vec3 p, d;
    mat_transform_point(M, v3(w.attach_offset), p);
    mat_transform_dir(M, v3(w.attach_direction), d);
    put(w.position, p);
    put(w.direction, d);
}

// The handle's top four bits give its kind: 0x10000000 is kind 1. Kinds answered with false are
// hit even through walls.
bool needs_sight(const ShockWave& w, uint32_t handle) {
    if ((w.flags & SKWV_NO_SIGHT) || w.attack[1] == 7) return false;
    switch (handle >> 28) {
    case 0: case 1: case 4: return true;
    case 3: case 11: return false;  // field objects of kind 7 and enemies of category 3: no such records kept
    default: return false;
    }
}
}  // namespace

ShockwaveSightQuery shockwave_sight_query(const ShockWave& w, uint32_t target) {
    ShockwaveSightQuery q{};
    const bool kind1 = (target >> 28) == 1;
    q.filter_flags = kind1 ? 64u : 8u;
    if (kind1) {
        q.hit_mask = 2u;
    } else {
        q.hit_mask = 0x9FEu;
        for (uint32_t sub : {0x2000000u, 0x1800000u, 0x1000000u, 0x800000u}) q.hit_mask |= obj_handle_hit_mask(sub);
    }
    const int team = player_team_of(w.attack[0]);
    // Team 1 with a weapon of group 20 ends as 0x800080 | 0x200000 | 4 = 0xA00084. The arms id in
    // attack[2] is read only when attack[1] is 1.
    uint32_t word = team == 0 ? 0x400080u : team == 1 ? 0x800080u : 0x80u;
    if (w.attack[1] == 1) {
        const int group = get_arms_group(w.attack[2]);
        if (group == 20 || group == 102) word |= 0x200000u;
    }
    q.query_word = word | 4u;
    q.categories = 0x22020u;
    q.ignore = w.sight_ignore;
    return q;
}

bool shockwave_line_of_sight(const ShockWave& w, const float from[3], const float to[3], uint32_t target,
                             const void* query_volume) {
    (void)query_volume;  // the query takes no volume of its own
    const ShockwaveSightQuery q = shockwave_sight_query(w, target);
    colquery_set_default_flags(q.filter_flags, q.hit_mask);
    colquery_set_masks(q.categories);
    // The collision query settings are shared state, so the ignore list is reset before this
    // wave's handle is set and again after the test. The flags and masks stay as set here.
    colquery_set_ignore_list(nullptr);
    if (q.ignore != 0xFFFFFFFFu) colquery_set_ignore(q.ignore, 0);
    ColSegment seg{{from[0], from[1], from[2]}, 0.f, {to[0], to[1], to[2]}};
    const bool blocked = colquery_line_any(seg);
    colquery_set_ignore_list(nullptr);
    return !blocked;
}

// Slot contents are left alone, since shockwave_spawn zeroes a slot before using it.
void shockwave_init() {
    std::memset(g_used, 0, sizeof g_used);
    g_count = 0;
    g_open = true;
}

void shockwave_exit() {
    std::memset(g_used, 0, sizeof g_used);
    g_count = 0;
    g_open = false;
}

int shockwave_count() { return g_count; }

// Grows every wave first, then drops the dead ones. With a step of 1, a wave of max_radius 50
// grows by 5: it reaches 50 on the 10th update, is marked full on the 11th when 55 is clamped, and
// is dropped on the 12th.
void shockwave_update(float step) {
    for (int i = 0; i < g_count; ++i) {
        ShockWave& w = g_pool[g_order[i]];
        // Tested before growing, so a wave that has just become full stays one more frame at its
        // full radius and can still be hit-tested.
        if (w.flags & SKWV_FULL) w.flags |= SKWV_DEAD;
        w.radius += w.growth * step;
        if (w.radius > w.max_radius) {
            w.flags |= SKWV_FULL;
            w.radius = w.max_radius;
        }
    }
    // Compacts in place and keeps the spawn order: slots 4, 7, 2 with 7 dead become 4, 2. The
    // write index never passes the read index.
    int kept = 0;
    for (int i = 0; i < g_count; ++i) {
        const int s = g_order[i];
        if (g_pool[s].flags & SKWV_DEAD) g_used[s] = false;
        else g_order[kept++] = s;
    }
    g_count = kept;
}

void shockwave_task_open() {
    TaskInfo* t = open_task_with(0, TASK_TID_TAGGED, int(kTag), 6,
                                 {[](void*) { shockwave_init(); },
                                  [](void*) { shockwave_update(frame_time_factor()); },
                                  [](void*) { shockwave_exit(); }, nullptr}, "shockwave", 11);
    if (!t) return;
}

// Returns null when the task is not live, the radius is zero, the position is null or the pool is
// full. The given radius is the final one; the wave itself starts at 0.
ShockWave* shockwave_spawn(const float position[3], const int32_t attack[10], float radius, int damage, int group,
                           float power, float power2) {
    if (!task_live() || radius == 0.f || !position) return nullptr;
    int slot = -1;
    for (int i = 0; i < SKWV_MAX && slot < 0; ++i)
        if (!g_used[i]) slot = i;
    if (slot < 0) {
        log_print(3, "shockwave: %d waves live, spawn refused\n", SKWV_MAX);
        return nullptr;
    }
    ShockWave& w = g_pool[slot];
    std::memset(&w, 0, sizeof w);
    g_used[slot] = true;
    g_order[g_count++] = slot;
    w.flags = SKWV_NEW;
    std::memcpy(w.position, position, sizeof w.position);
    if (attack) std::memcpy(w.attack, attack, sizeof w.attack);
    // Done after the copy, so the first byte of attack[3] is 1 and attack[6] is the group whatever
    // the caller's record held.
    reinterpret_cast<uint8_t*>(&w.attack[3])[0] = 1;
    w.attack[6] = group;
    w.max_radius = radius;
    // The hit test skips a wave unless one of the two low bits is set.
    w.active = 1;
    // A tenth of the full radius per unit of step.
    w.growth = radius * 0.1f;
    w.damage = damage;
    w.group = group;
    w.power = power;
    w.power2 = power2;
    for (uint32_t& h : w.hits) h = 0xFFFFFFFFu;
    // All ones means "none" for this handle and for attach_handle; the zero left by the memset
    // would count as a real handle.
    w.sight_ignore = 0xFFFFFFFFu;
    w.attach_handle = 0xFFFFFFFFu;
    efc_link_shockwave(w.position, radius, w.attack[1] == 1 ? w.attack[2] : -1);
    return &w;
}

ShockWave* shockwave_spawn_plain(int damage, const float position[3], const int32_t attack[10], float radius,
                                 int group, float power, float power2) {
    return shockwave_spawn(position, attack, radius, damage, group, power, power2);
}

// The half angle must be in the unit vec_angle_between returns. Power is fixed at 1, and a null
// axis leaves the direction zero.
ShockWave* shockwave_spawn_cone(int damage, const float axis[3], const float position[3], float half_angle,
                                const int32_t attack[10], float radius, int group, float power2) {
    ShockWave* w = shockwave_spawn(position, attack, radius, damage, group, 1.f, power2);
    if (!w) return nullptr;
    if (axis) std::memcpy(w->direction, axis, sizeof w->direction);
    w->half_angle = half_angle;
    w->flags |= SKWV_CONE;
    return w;
}

// The offset's length matters: it is the capsule's length, so it must not be normalised. From
// position (0,0,0), an offset of (0,10,0) spans heights 0 to 10.
ShockWave* shockwave_spawn_capsule(int damage, const float offset[3], const float position[3],
                                   const int32_t attack[10], float radius, int group, bool falloff, bool no_sight,
                                   float power2) {
    ShockWave* w = shockwave_spawn(position, attack, radius, damage, group, 1.f, power2);
    if (!w) return nullptr;
    if (offset) std::memcpy(w->direction, offset, sizeof w->direction);
    w->flags |= SKWV_CAPSULE;
    if (falloff) w->flags |= SKWV_FALLOFF;
    if (no_sight) w->flags |= SKWV_NO_SIGHT;
    return w;
}

// Set the wave's direction first, as it is converted here. On failure nothing is written and the
// wave stays unattached.
bool shockwave_attach(ShockWave* w, int part, uint32_t handle, const float offset[3]) {
    if (!w || !offset) return false;
    Mat4 m;
    if (!obj_handle_part_matrix(handle, part, &m)) return false;
    w->attach_handle = handle;
    w->attach_part = part;
    std::memcpy(w->attach_offset, offset, sizeof w->attach_offset);
    // The direction is kept in the part's space (the rotation's transpose turns it back).
    const Vec3 d = v3(w->direction);
    // The transpose undoes the matrix only for a pure rotation, so this relies on a part matrix
    // without scale.
    put(w->attach_direction, Vec3{m.m[0] * d.x + m.m[4] * d.y + m.m[8] * d.z, m.m[1] * d.x + m.m[5] * d.y + m.m[9] * d.z,
                                  m.m[2] * d.x + m.m[6] * d.y + m.m[10] * d.z});
    return true;
}

// Returns the oldest wave that reaches the target, or null. It does not record the hit: the caller
// does that with shockwave_list_push, or the same wave is returned again next time. Read contact
// only after a non-null result, as it is written before the cone and sight tests.
ShockWave* shockwave_hit_objects(const float* sphere, const float* quad, uint32_t target, uint32_t owner_mask,
                                 float* contact, const void* query_volume) {
    for (int i = 0; i < g_count; ++i) {
        ShockWave& w = g_pool[g_order[i]];
        if ((w.flags & SKWV_DEAD) || !(w.active & 3)) continue;
        const int owner = owner_index(w.attack[0]);
        // Owner 3 is skipped when the mask has bit 0x8; an owner of -1 ignores the mask.
        if (owner == -2 || (owner >= 0 && (owner_mask & (1u << owner)))) continue;
        bool listed = false;
        for (int h = 0; h < w.hit_count && h < SKWV_HITS; ++h) listed = listed || w.hits[h] == target;
        if (listed) continue;
        // Has to run before position and direction are read below.
        move_attached(w);
        Vec3 centre = v3(w.position);
        const float r = w.radius;
        const Vec3 offset = v3(w.direction);
        const bool capsule = w.flags & SKWV_CAPSULE;
        if (!sphere) {
            // With neither shape given, the first wave past the filters is the answer and contact
            // is untouched.
            if (!quad) return &w;
            Vec3 corners[4];
            for (int c = 0; c < 4; ++c) corners[c] = v3(quad + 3 * c);
            Vec3 at{0, 0, 0};
            if (!sphere_quad_hit(corners, Sphere{centre.x, centre.y, centre.z, r}, contact ? &at : nullptr)) continue;
            // A capsule reports the middle of its segment instead of the touching point.
            if (capsule) at = add(centre, mul(offset, 0.5f));
            if (contact) put(contact, at);
            return &w;
        }
        const Vec3 t = v3(sphere);
        const float tr = sphere[3];
        if (capsule) {
            Vec3 near;
            closest_point_on_segment(centre, add(centre, offset), t, near);
            const Vec3 gap = sub(t, near);
            const float d = len(gap);
            if (d > r + tr) continue;
            // Splits the gap in proportion to the radii: with r 6, tr 2 and a distance of 8, the
            // point lies 6 from the segment, where both surfaces touch. For a nearly zero gap the
            // segment point itself is used.
            if (contact) put(contact, d > 1e-6f ? add(near, mul(gap, r / (r + tr > 0.f ? r + tr : 1.f))) : near);
            // The line of sight of a capsule starts at its middle.
            centre = add(centre, mul(offset, 0.5f));
        } else {
            const Vec3 gap = sub(t, centre);
            const float d = len(gap);
            if (d > r + tr) continue;
            if (contact) put(contact, d > 1e-6f ? add(centre, mul(gap, r / (r + tr > 0.f ? r + tr : 1.f))) : centre);
            if (w.flags & SKWV_CONE) {
                // Younger waves are not tried after this, whereas a blocked line of sight below
                // only moves on to the next wave.
                if (vec_angle_between(offset, gap) > w.half_angle) return nullptr;  // ends the search
            }
        }
        if (!needs_sight(w, target)) return &w;
        float from[3];
        put(from, centre);
        if (shockwave_line_of_sight(w, from, sphere, target, query_volume)) return &w;
    }
    return nullptr;
}

// Measures against max_radius, not the current radius, so the strength at a point does not change
// as the wave grows.
float shockwave_strength_at(const float point[3], const ShockWave* w) {
    if (!w || !point || w->max_radius == 0.f) return 0.f;
    const Vec3 p = v3(point), pos = v3(w->position), off = v3(w->direction);
    // Falls linearly: power 1 and max_radius 50 give 0.6 at distance 20. There is no clamp, so the
    // value is negative beyond max_radius.
    if (!(w->flags & SKWV_CAPSULE)) return (1.f - len(sub(p, pos)) / w->max_radius) * w->power;
    if (w->flags & SKWV_FALLOFF) {
        Vec3 axis = off;
        vec_normalize(axis);
        // Uses the distance from the capsule's axis line, so the position along the axis has no
        // effect.
        return (1.f - point_line_dist(p, axis, pos) / w->max_radius) * w->power;
    }
    const float l2 = dot(off, off);
    // Fraction along the segment: for offset (0,10,0), a point 4 up gives 40 / 100 = 0.4. Outside
    // 0..1 the strength is zero; inside, it is the full power up to max_radius.
    const float t = l2 > 0.f ? dot(sub(p, pos), off) / l2 : 0.f;
    if (t < 0.f || t > 1.f) return 0.f;
    return len(sub(p, add(pos, mul(off, t)))) <= w->max_radius ? w->power : 0.f;
}

// True means only that a wave was given: once SKWV_HITS handles are held, a further one is not
// stored.
bool shockwave_list_push(ShockWave* w, uint32_t handle) {
    if (!w) return false;
    if (w->hit_count < SKWV_HITS) w->hits[w->hit_count++] = handle;
    return true;
}

float shockwave_get_damage(const ShockWave* w) { return w ? float(w->damage) : 0.f; }
bool shockwave_get_position(const ShockWave* w, float out[3]) {
    if (!w || !out) return false;
    std::memcpy(out, w->position, sizeof w->position);
    return true;
}
// Gives the final radius, not the one reached so far.
float shockwave_get_radius(const ShockWave* w) { return w ? w->max_radius : 0.f; }
float shockwave_get_power(const ShockWave* w) { return w ? w->power : 0.f; }
