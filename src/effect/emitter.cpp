// Emitter groups: the pool of 640 groups, the spawn with distance culling and direction
// patterns, and the group operations.
#include "effect/emitter.h"

#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "base/quat.h"
#include "effect/effect_camera.h"
#include "effect/effect_manager.h"
#include "effect/locator.h"
#include "effect/particle_internal.h"
#include "render/camera/camera.h"

// Turns one emitter index into a set of particle instances held under one handle, and lets the
// holder steer, stop or kill them together. emitter_spawn moves a slot from the free list to the
// active list and records the ids that instance_create returns; later calls look the group up by
// handle and visit the ids still alive. emitter_groups_step refreshes the camera values used for
// culling and returns released or empty groups to the free list. emitter_groups_init must come
// first: until then spawns give 0 and lookups find nothing.
struct EmitterGroup {
    // Pool indices, -1 at either end. The active list uses both; the free list uses next alone.
    int32_t next, prev;
    // Slot index in the low 16 bits, generation above. It is kept while the slot is free, because
    // the next spawn counts on from it.
    uint32_t handle;
    uint32_t flags;  // bit 0 release requested, bit 1 in use
    // Entries used in ids. Releasing an instance zeroes its entry but leaves count alone, so loops
    // must skip zeros.
    int32_t count;
    uint32_t ids[EMITTER_GROUP_IDS];
    uint32_t owner;  // the effect that spawned it, 0 none
};

namespace {
constexpr float kEps = 0.00001f;
// Spawn distance per dist_class, used when the caller passes a negative spawn_cull; 0 means the
// class is not culled at spawn.
constexpr float kSpawnCull[PARTICLE_DIST_CLASSES] = {0,   100, 100, 200, 100, 500, 500, 0,   100, 100, 40,
                                                     50,  100, 150, 200, 250, 300, 400, 500, 0,   0,   0};
constexpr float kUpdateCull[PARTICLE_DIST_CLASSES] = {0,  100, 100, 200, 100, 100, 100, 200, 100, 100, 40,
                                                      50, 50,  50,  200, 250, 300, 400, 500, 100, 200, 500};
// n directions spread evenly over a full turn, starting at a0 and leaning by tilt; plain adds one
// more instance along the caller's own direction.
struct Pattern {
    bool plain;
    int n;
    float a0, tilt;  // degrees
};
// Indexed by dir_pattern. Entry 4, for example, makes four instances: the plain one, then three at
// -90, 30 and 150 degrees. Entry 0 is not read, since the spawn handles pattern 0 itself.
constexpr Pattern kPatterns[11] = {{true, 0, 0, 0},    {false, 2, 0, 0},    {true, 2, 0, 0},     {false, 3, -90, 15},
                                   {true, 3, -90, 15}, {false, 4, 45, 15},  {true, 4, 45, 15},   {false, 6, 0, 15},
                                   {true, 6, 0, 15},   {false, 5, -90, 15}, {true, 5, -90, 15}};

// Init and exit reset this whole object by assignment, spawn_cull included, so
// emitter_set_spawn_cull has to be called after init to last.
struct Groups {
    bool ready = false;
    bool spawn_cull = true;
    EmitterGroup* pool = nullptr;
    int32_t active_first = -1, active_last = -1, free_head = -1;
    int active = 0;
    // Eye position from the last step that found a camera. Until there has been one, distances are
    // measured from the world origin with zoom 1.
    float camera[3] = {0, 0, 0};
    float zoom = 1;
};
Groups g;

// Expects e to be on the active list. Its own links stay as they were, so the caller must set them
// before reusing the slot.
void unlink_active(EmitterGroup& e) {
    if (e.prev >= 0) g.pool[e.prev].next = e.next;
    else g.active_first = e.next;
    if (e.next >= 0) g.pool[e.next].prev = e.prev;
    else g.active_last = e.prev;
}

// True when the spawn point is too far from the camera. Without a position there is nothing to
// measure, so the spawn goes ahead.
bool culled(const EmitterParams& P, const EmitterDef& d, int32_t locator) {
    if (!P.position) return false;
    float dist = P.spawn_cull;
    // A distance of zero from the caller switches the test off; a negative one asks for the class
    // table.
    if (std::fabs(dist) < kEps) return false;
    if (dist < 0) {
        dist = kSpawnCull[d.dist_class];
        if (dist == 0) return false;
    }
    float w[3] = {P.position[0], P.position[1], P.position[2]};
    // Flag bit 0 marks the position as relative to the locator, so it is brought into world space
    // before it is compared with the camera.
    if ((P.flags & 1u) && locator != 0) {
        const Mat4& m = locator_get_world(locator, 0);
        const float v[3] = {w[0], w[1], w[2]};
        for (int r = 0; r < 3; ++r) w[r] = m.m[4 * r] * v[0] + m.m[4 * r + 1] * v[1] + m.m[4 * r + 2] * v[2] + m.m[4 * r + 3];
    }
    const float dx = w[0] - g.camera[0], dy = w[1] - g.camera[1], dz = w[2] - g.camera[2];
    // With scale 1, a 100 unit class and zoom 2.1 the limit is 210 units. Both sides are compared
    // squared, which saves the root.
    const float lim = P.scale * dist * g.zoom;
    return dx * dx + dy * dy + dz * dz > lim * lim;
}

// An id of 0, a failed create, takes no entry. True means the array is now full, and the caller
// must stop there or the next id would be written past its end.
bool add(EmitterGroup& grp, uint32_t id) {
    if (id) grp.ids[grp.count++] = id;
    return grp.count >= EMITTER_GROUP_IDS;
}

// Calls f for each instance of the group that is still alive. A null, zero or stale handle does
// nothing, which is why the setters below do not check theirs.
template <typename F>
void each_live(const uint32_t* handle, F f) {
    if (!handle) return;
    EmitterGroup* grp = emitter_group_lookup(*handle);
    if (!grp) return;
    ParticleSystem& s = particle_sys();
    for (int i = 0; i < grp->count; ++i) {
        const uint32_t id = grp->ids[i];
        if (!id || !instance_alive(id)) continue;
        // The low 16 bits of an id are the instance index. The entry is passed by reference so
        // that f can zero it and drop the instance from the group.
        f(s.instances[id & 0xFFFF], grp->ids[i]);
    }
}

float len3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Records the step from the current origin without changing the origin: from (1,0,0) to (4,4,0)
// gives a move of (3,4,0) and a distance of 5. A second call replaces the first instead of adding
// to it.
void set_move(EmitterInstance& in, const float position[3]) {
    for (int k = 0; k < 3; ++k) in.pending_move[k] = position[k] - in.origin[k];
    in.pending_distance = len3(in.pending_move);
    if (in.record->kind == 6) in.accumulator += 1.0f;
}

// Lets go of the instances without killing them. With only_endless, those with a finite duration
// are left to run out by themselves; either way each live entry is zeroed and the group is given
// up.
void release_group(const uint32_t* handle, bool persistent_age, bool only_endless) {
    EmitterGroup* grp = handle ? emitter_group_lookup(*handle) : nullptr;
    if (!grp) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t& slot) {
        if (!only_endless || in.record->duration <= kEps) {
            in.flags |= PI_RELEASED;
            // Persistent instances also need each of their particles marked as ageing; the flag on
            // the instance alone does not touch particles that already exist.
            if (persistent_age && (in.flags & PI_PERSISTENT))
                for (int32_t p = in.first; p >= 0; p = particle_sys().particles[p].next)
                    particle_sys().particles[p].flags |= PP_AGEING;
        }
        slot = 0;
    });
    // Only a request: the slot stays on the active list until the next emitter_groups_step.
    grp->flags |= 1u;
}
}  // namespace

void emitter_params_init(EmitterParams* p, int draw_layer) {
    if (!p) return;
    *p = EmitterParams{};
    // The draw layer sits in bits 4 and 5, so layer 2 gives 0x20. Only the low two bits of the
    // argument count.
    p->flags = uint32_t(draw_layer & 3) << 4;
}

bool emitter_groups_ready() { return g.ready; }
void emitter_set_spawn_cull(bool on) { g.spawn_cull = on; }
int emitter_active_groups() { return g.active; }

bool emitter_groups_init() {
    if (g.ready) return true;
    g = Groups{};
    g.pool = static_cast<EmitterGroup*>(mem_alloc_tagged(sizeof(EmitterGroup) * EMITTER_GROUPS, make_tag('E', 'F', 'C', 'G')));
    if (!g.pool) return false;
    std::memset(g.pool, 0, sizeof(EmitterGroup) * EMITTER_GROUPS);
    for (int i = 0; i < EMITTER_GROUPS; ++i) {
        // Chains the slots in index order, with -1 after the last.
        g.pool[i].next = i + 1 < EMITTER_GROUPS ? i + 1 : -1;
        g.pool[i].prev = -1;
        // Generation 1 is never handed out on first use, as the spawn counts up before it returns
        // a handle: slot 5 goes from 0x00010005 to 0x00020005.
        g.pool[i].handle = uint32_t(i) | 1u << 16;
    }
    g.free_head = 0;
    g.ready = true;
    return true;
}

void emitter_groups_exit() {
    if (!g.ready) return;
    mem_free(g.pool);
    g = Groups{};
}

EmitterGroup* emitter_group_lookup(uint32_t handle) {
    if (!g.ready || !handle) return nullptr;
    const uint32_t i = handle & 0xFFFF;
    if (i >= uint32_t(EMITTER_GROUPS)) return nullptr;
    EmitterGroup& e = g.pool[i];
    // The in-use bit rejects a freed slot, which still holds its old handle; the comparison
    // rejects a handle from an earlier use of the slot.
    return (e.flags & 2u) && e.handle == handle ? &e : nullptr;
}

// Writes the live ids packed from the front and returns how many; entries of out beyond that are
// left untouched.
int emitter_group_instances(uint32_t handle, uint32_t out[EMITTER_GROUP_IDS]) {
    int n = 0;
    each_live(&handle, [&](EmitterInstance& in, uint32_t&) { out[n++] = in.id; });
    return n;
}

namespace {
// Kept outside Groups, so an observer survives init and exit.
EmitterSpawnObserver g_observer = nullptr;
}
void emitter_set_spawn_observer(EmitterSpawnObserver fn) { g_observer = fn; }

// Returns 1 once a group has been taken, even if no instance could be created; such an empty group
// is collected by the next step. On 0, *out is 0 as well. With a null out nobody can steer the
// group, but it is still collected once its instances have died.
int emitter_spawn(uint32_t* out, int index, int32_t locator, const EmitterParams& params) {
    if (out) *out = 0;
    ParticleSystem& s = particle_sys();
    if (!g.ready || !s.ready || !s.file) return 0;
    // Called before the index and distance checks, so the observer also sees requests that are
    // then refused.
    if (g_observer) g_observer(index, locator, params);
    const EmitterDef* d = particle_def(*s.file, index);
    if (!d) return 0;
    if (g.spawn_cull && culled(params, *d, locator)) return 0;
    if (g.free_head < 0) return 0;
    const int gi = g.free_head;
    EmitterGroup& grp = g.pool[gi];
    g.free_head = grp.next;
    grp.next = -1;
    grp.prev = g.active_last;
    if (g.active_last >= 0) g.pool[g.active_last].next = gi;
    else g.active_first = gi;
    g.active_last = gi;
    // A new generation makes handles from the slot's last use stale. It skips 0 on wrapping: after
    // 0xFFFF comes 1, so a handle is never 0, not even for slot 0.
    uint32_t gen = ((grp.handle >> 16) + 1) & 0xFFFF;
    if (!gen) gen = 1;
    grp.handle = gen << 16 | uint32_t(gi);
    grp.flags = 2u;
    grp.count = 0;
    std::memset(grp.ids, 0, sizeof grp.ids);
    // Lets emitter_release_persistent_of find the group later; 0 when no effect operation is
    // running.
    grp.owner = effect_current_owner();
    if (out) *out = grp.handle;
    g.active++;

    // Works on a copy, since the definition's factors and the pattern directions are written into
    // it.
    EmitterParams P = params;
    P.rate_scale *= d->rate;
    float colour[4];
    if (d->flags & 1u) {
        // The definition's packed multiplier 0xAARRGGBB, times the caller's own.
        const uint32_t c = d->colour_mul;
        // Reorders to red, green, blue, alpha: 0x80FF0000 becomes 1, 0, 0, 0.502.
        const float own[4] = {float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f,
                              float(c >> 24) / 255.0f};
        for (int k = 0; k < 4; ++k) colour[k] = own[k] * (params.colour ? params.colour[k] : 1.0f);
        P.colour = colour;
    }
    if (d->flags & 2u) P.scale *= d->scale;
    // Comes after the definition's scale is applied, so the default distance grows with it: class
    // 1 at scale 2 gives 200.
    if (P.update_cull < 0) P.update_cull = kUpdateCull[d->dist_class] * P.scale;
    const float* saved_dir = P.direction;
    const float* saved_dir2 = P.direction2;
    for (int k = 0; k < 6; ++k) {
        const int st = d->start[k];
        // start holds up to six positions relative to the definition's first record; negative or
        // out-of-range ones are skipped.
        if (st < 0 || uint32_t(st) >= d->count) continue;
        const SubEmitterDef& R = s.file->records[d->first + uint32_t(st)];
        if (R.dir_pattern == 0) {
            if (add(grp, instance_create(R, locator, P))) return 1;
            continue;
        }
        // Pattern numbers above 10 use the last entry, so the table is not read past its end.
        const Pattern& pat = kPatterns[R.dir_pattern > 10 ? 10 : R.dir_pattern];
        if (pat.plain && add(grp, instance_create(R, locator, P))) return 1;
        Mat4 frame;
        // Flag 64 aims the pattern by the locator's world matrix, turned half round about y.
        // Otherwise the frame comes from the caller's direction, or from a half turn about y when
        // there is none.
        if ((P.flags & 64u) && locator != 0) {
            frame = locator_get_world(locator, 0);
            mat_rot_y(frame, float(M_PI));
        } else {
            mat_identity(frame);
            float py[2] = {0, float(M_PI)};
            if (P.direction) dir_to_pitch_yaw(Vec3{P.direction[0], P.direction[1], P.direction[2]}, py);
            mat_rot_y(frame, py[1]);
            mat_rot_x(frame, py[0]);
        }
        const float c = std::cos(pat.tilt * float(M_PI) / 180.0f), sn = std::sin(pat.tilt * float(M_PI) / 180.0f);
        for (int j = 0; j < pat.n; ++j) {
            const float a = pat.a0 * float(M_PI) / 180.0f + 2.0f * float(M_PI) * float(j) / float(pat.n);
            // The directions fan out around the frame's z axis and lean towards its -z: a tilt of
            // 15 at -90 degrees gives (0, -0.966, -0.259).
            const Vec3 local{c * std::cos(a), c * std::sin(a), -sn};
            Vec3 w;
            mat_transform_dir(frame, local, w);
            const float dv[3] = {w.x, w.y, w.z};
            P.direction = dv;
            P.direction2 = dv;
            const bool full = add(grp, instance_create(R, locator, P));
            // dv goes out of scope with each pass, and the next sub-emitter needs the caller's
            // directions again, so both pointers are put back before anything can leave the loop.
            P.direction = saved_dir;
            P.direction2 = saved_dir2;
            if (full) return 1;
        }
    }
    return 1;
}

int emitter_spawn_handle(int32_t locator, int emitter, uint32_t* out, const EmitterParams& p) {
    if (!g.ready) {
        if (out) *out = 0;
        return 0;
    }
    return emitter_spawn(out, emitter, locator, p);
}

int emitter_fire(int32_t locator, int emitter, const EmitterParams& p) {
    return g.ready ? emitter_spawn(nullptr, emitter, locator, p) : 0;
}

void emitter_groups_step() {
    if (!g.ready) return;
    if (const Camera* c = effect_scene_camera()) {
        std::memcpy(g.camera, c->eye, sizeof g.camera);
        const float t = std::tan(c->fov_y / 2.0f);
        // Narrow views push the cull distance out. A 50 degree view gives 1 and a 25 degree view
        // gives 0.466 / 0.222, about 2.1; a tangent near zero falls back to 1 to avoid the
        // division.
        g.zoom = std::fabs(t) < kEps ? 1.0f : std::tan(25.0f * float(M_PI) / 180.0f) / t;
    }
    for (int32_t i = g.active_first; i >= 0;) {
        EmitterGroup& e = g.pool[i];
        // Read before the slot can join the free list, which overwrites next.
        const int32_t next = e.next;
        bool alive = false;
        for (int k = 0; k < e.count && !alive; ++k) alive = e.ids[k] && instance_alive(e.ids[k]);
        // A released group is freed even if instances from it still run; they carry on without a
        // group.
        if ((e.flags & 1u) || !alive) {
            e.flags = 0;
            e.count = 0;
            unlink_active(e);
            e.prev = -1;
            e.next = g.free_head;
            g.free_head = i;
            g.active--;
        }
        i = next;
    }
}

void emitter_kill(uint32_t* handle) {
    if (!handle) return;
    // The caller's handle is cleared before the lookup, so a stale one is zeroed too.
    const uint32_t h = *handle;
    *handle = 0;
    EmitterGroup* grp = emitter_group_lookup(h);
    if (!grp) return;
    each_live(&h, [](EmitterInstance& in, uint32_t& slot) {
        uint32_t id = in.id;
        instance_kill(&id);
        slot = 0;
    });
    grp->flags |= 1u;
}

void emitter_stop(uint32_t* handle) {
    if (!handle) return;
    const uint32_t h = *handle;
    *handle = 0;
    release_group(&h, true, false);
}

// For an owner that goes away: endless instances are released, finite ones finish normally, and
// persistent particles are not set ageing as emitter_stop does.
void emitter_detach(uint32_t* handle) {
    if (!handle) return;
    const uint32_t h = *handle;
    *handle = 0;
    release_group(&h, false, true);
}

void emitter_stop_distance_driven(const uint32_t* handle) {
    each_live(handle, [](EmitterInstance& in, uint32_t&) {
        if (!(in.record->flags & RF_DISTANCE)) return;
        uint32_t id = in.id;
        instance_stop(&id);
    });
}

// Attached instances are skipped and keep the position they have.
void emitter_move(const uint32_t* handle, const float position[3]) {
    if (!position) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        if (!(in.flags & PI_ATTACHED)) set_move(in, position);
    });
}

// Picks instances by their record's distance flag and, unlike emitter_move, includes attached
// ones.
void emitter_move_distance_driven(const uint32_t* handle, const float position[3]) {
    if (!position) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        if (in.record->flags & RF_DISTANCE) set_move(in, position);
    });
}

// Places the origin directly, with no pending move or distance, so it is a jump and not a
// movement.
void emitter_set_origin(const uint32_t* handle, const float position[3]) {
    if (!position) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        if (!(in.flags & PI_ATTACHED)) std::memcpy(in.origin, position, sizeof in.origin);
    });
}

void emitter_set_direction(const uint32_t* handle, const float direction[3]) {
    if (!direction) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        if (!(in.flags & PI_ATTACHED)) std::memcpy(in.dir, direction, sizeof in.dir);
    });
}

void emitter_set_rate(const uint32_t* handle, float rate) {
    each_live(handle, [&](EmitterInstance& in, uint32_t&) { in.rate = rate; });
}

void emitter_set_clip_plane(const uint32_t* handle, const float plane[4]) {
    if (!plane) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) { std::memcpy(in.clip, plane, sizeof in.clip); });
}

void emitter_set_alpha(const uint32_t* handle, float alpha) {
    each_live(handle, [&](EmitterInstance& in, uint32_t&) { in.alpha = alpha; });
}

// Returns 1 for a valid group even when none of its instances is alive, and 0 for a dead handle.
int emitter_set_hidden(const uint32_t* handle, bool hidden) {
    if (!handle || !emitter_group_lookup(*handle)) return 0;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        in.flags = hidden ? (in.flags | PI_HIDDEN) : (in.flags & ~PI_HIDDEN);
    });
    return 1;
}

void emitter_set_paused(const uint32_t* handle, bool paused) {
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        in.flags = paused ? (in.flags | PI_PAUSED) : (in.flags & ~PI_PAUSED);
    });
}

// Stores the pointer, not a copy, so the table must outlive its use by the instances. It shares
// the user field with the particle callback.
void emitter_set_count_source(const uint32_t* handle, const EmitterSpawnPoint* table) {
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        in.user = table;
        in.flags = (in.flags & ~PI_CALLBACK) | (table ? PI_COUNT_SOURCE : 0u);
    });
}

void emitter_set_callback(const uint32_t* handle, EmitterParticleCallback fn) {
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        in.user = reinterpret_cast<const void*>(fn);
        in.flags = (in.flags & ~PI_COUNT_SOURCE) | (fn ? PI_CALLBACK : 0u);
    });
}

void emitter_set_particle_positions(const uint32_t* handle, const float position[3]) {
    if (!position) return;
    each_live(handle, [&](EmitterInstance& in, uint32_t&) {
        for (int32_t p = in.first; p >= 0; p = particle_sys().particles[p].next)
            std::memcpy(particle_sys().particles[p].spawn, position, 3 * sizeof(float));
    });
}

// Sets the two-bit draw mode field to 1, clearing it first so that old bits do not mix in.
// Distance-driven instances keep their mode.
void emitter_draw_apart(const uint32_t* handle) {
    each_live(handle, [](EmitterInstance& in, uint32_t&) {
        if (in.record->flags & RF_DISTANCE) return;
        in.flags = (in.flags & ~(3u << PI_DRAW_MODE_SHIFT)) | (1u << PI_DRAW_MODE_SHIFT) | PI_PASS_SHIFT;
    });
}

// The table must have eight entries, as indices 0 to 7 are accepted. Either output may be null
// when it is not wanted.
bool emitter_spawn_point_get(uint32_t i, float* position, float* direction, const EmitterSpawnPoint* table) {
    if (i > 7 || !table) return false;
    if (position) std::memcpy(position, table[i].position, 3 * sizeof(float));
    if (direction) std::memcpy(direction, table[i].direction, 3 * sizeof(float));
    return true;
}

// Stops the persistent instances of each group the effect spawned, including groups whose handle
// it did not keep. Owner 0 is refused, because it would match the groups spawned outside any
// effect.
void emitter_release_persistent_of(uint32_t owner) {
    if (!g.ready || !owner) return;
    for (int32_t i = g.active_first; i >= 0; i = g.pool[i].next) {
        EmitterGroup& e = g.pool[i];
        if (e.owner != owner) continue;
        const uint32_t h = e.handle;
        each_live(&h, [](EmitterInstance& in, uint32_t&) {
            if (!(in.flags & PI_PERSISTENT)) return;
            uint32_t id = in.id;
            instance_stop(&id);
        });
    }
}
