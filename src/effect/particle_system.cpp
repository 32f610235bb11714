// Particle instances and particles: pools, instance creation, emission, ageing, removal,
// and the system's start-up and shutdown.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "base/quat.h"
#include "base/rand.h"
#include "core/frametiming.h"
#include "effect/effect_manager.h"
#include "effect/locator.h"
#include "effect/particle_internal.h"

namespace {
constexpr float kEps = 0.00001f;
constexpr uint32_t kTag = make_tag('E', 'F', 'C', 'P');
// Callers create, move and stop instances by id, and particle_update emits, ages and removes.
// Particles 0 to live_particles - 1 are in use without gaps, while instances keep fixed slots,
// with the unused ones chained from free_head. Links are indexes with -1 as the end, so moving a
// particle means patching its neighbours and its owner.
ParticleSystem g_sys;

float urand() { return float(game_rand()) * 2.0f / 32767.0f - 1.0f; }  // -1..1
float len3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
void set3(float d[3], const float s[3]) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }
// 127 maps to 1. The result is not normalised.
void dir127(float d[3], const int8_t s[3]) {
    for (int i = 0; i < 3; ++i) d[i] = float(s[i]) / 127.0f;
}
// The input is copied first, so in and out may be the same array, which emit and instance_create
// rely on.
void rot(const Mat4& m, const float in[3], float out[3]) {
    const float v[3] = {in[0], in[1], in[2]};
    for (int r = 0; r < 3; ++r) out[r] = m.m[4 * r] * v[0] + m.m[4 * r + 1] * v[1] + m.m[4 * r + 2] * v[2];
}
void xform(const Mat4& m, const float in[3], float out[3]) {
    const float v[3] = {in[0], in[1], in[2]};
    for (int r = 0; r < 3; ++r) out[r] = m.m[4 * r] * v[0] + m.m[4 * r + 1] * v[1] + m.m[4 * r + 2] * v[2] + m.m[4 * r + 3];
}
void angles_of(const float d[3], float out[3]) {
    float py[2] = {0, 0};
    dir_to_pitch_yaw(Vec3{d[0], d[1], d[2]}, py);
    out[0] = py[0];
    out[1] = py[1] + float(M_PI);
    out[2] = 0;
}

int index_of(uint32_t id) { return int(id & 0xFFFF); }

// Resolves an id to its instance. The low 16 bits pick the slot, but the whole id must match, so
// one kept after its slot was reused gives null. 0 stands for no instance.
EmitterInstance* live(uint32_t id) {
    if (!g_sys.ready || !id) return nullptr;
    const int i = index_of(id);
    if (i >= PARTICLE_INSTANCES) return nullptr;
    EmitterInstance& in = g_sys.instances[i];
    return (in.flags & PI_ALIVE) && in.id == id ? &in : nullptr;
}

// Appends, so a batch lists its instances in order of creation.
void batch_link(EmitterInstance& in, int idx) {
    ParticleBatch& b = g_sys.batches[in.batch];
    in.next = -1;
    in.prev = b.last;
    if (b.last >= 0) g_sys.instances[b.last].next = idx;
    else b.first = idx;
    b.last = idx;
}

void batch_unlink(EmitterInstance& in) {
    ParticleBatch& b = g_sys.batches[in.batch];
    if (in.prev >= 0) g_sys.instances[in.prev].next = in.next;
    else b.first = in.next;
    if (in.next >= 0) g_sys.instances[in.next].prev = in.prev;
    else b.last = in.prev;
}

int record_index(const SubEmitterDef& r) { return int(&r - g_sys.file->records.data()); }

bool distance_driven(const EmitterInstance& in) { return in.record->flags & RF_DISTANCE; }

void stop_instance(EmitterInstance& in) {
    in.flags |= PI_RELEASED;
    // emit leaves ageing off for most persistent particles. Unless it is switched on here, they
    // would never reach the end of their life.
    if (in.flags & PI_PERSISTENT)
        for (int32_t p = in.first; p >= 0; p = g_sys.particles[p].next) g_sys.particles[p].flags |= PP_AGEING;
}

void emit(EmitterInstance& I, int idx, float age, int number) {
    if (g_sys.live_particles >= PARTICLE_MAX) return;
    // The slot after the last live particle. It is claimed near the end by raising live_particles,
    // so an early return leaves the pool as it was.
    const int32_t slot = g_sys.live_particles;
    Particle& p = g_sys.particles[slot];
    const SubEmitterDef& R = *I.record;
    // PP_NEW makes the update skip this particle's first ageing step, because age already holds
    // its share of the current step.
    p.flags = PP_ALIVE | PP_NEW | PP_AGEING;
    // About two particles in three bounce: 3 * r exceeds 1 once r is above a third.
    if ((R.flags & RF_BOUNCE) && 3.0f * float(game_rand()) / 32767.0f > 1.0f) p.flags |= PP_BOUNCE;
    p.owner = idx;
    p.age = age;
    p.emitted_at = I.travelled;
    // A negative life takes the frame count of layer 0 instead.
    const int base_life = R.life >= 0 ? R.life : I.frames->count[0];
    float life = float(base_life) * I.life_scale;
    if (R.life_random) life *= 1.0f + urand() * float(R.life_random) / 255.0f;
    // A base of 60 with life_random 51 gives lives from 48 to 72. The minimum of 1 keeps the
    // inverse positive and finite.
    p.inv_life = 1.0f / (life > 1.0f ? life : 1.0f);
    p.t = 0;
    p.child[0] = p.child[1] = 0;
    // Spawn position.
    float pos[3];
    if (R.flags & RF_SPHERE) {
        float v[3] = {urand(), urand(), urand()};
        // extents[1] blends from the emitter's direction at 0 to a random one at 1, and extents[0]
        // is the radius.
        for (int k = 0; k < 3; ++k) v[k] = v[k] * I.extents[1] + I.dir[k] * (1.0f - I.extents[1]);
        const float l = len3(v);
        if (l != 0.f)
            for (float& c : v) c /= l;
        for (int k = 0; k < 3; ++k) pos[k] = I.origin[k] + v[k] * I.extents[0];
    } else if (R.flags & RF_BOX) {
        float off[3] = {urand() * I.extents[0], urand() * I.extents[1], urand() * I.extents[2]};
        const int32_t loc = int32_t(I.flags >> PI_LOCATOR_SHIFT);
        // Turns the box with its locator when positions are not held in local space.
        if (!(I.flags & PI_LOCAL_SPACE) && loc) rot(locator_get_world(loc, (R.flags & RF_POSITION_ONLY) ? 1 : 0), off, off);
        for (int k = 0; k < 3; ++k) pos[k] = I.origin[k] + off[k];
    } else if (std::fabs(I.extents[0]) < kEps) {
        set3(pos, I.origin);
    } else {
        // Normalised below, so particles start on the surface of the sphere and not inside it. If
        // the draw is zero, straight up is used.
        float v[3] = {urand(), urand(), urand()};
        const float l = len3(v);
        if (l != 0.f)
            for (float& c : v) c /= l;
        else v[1] = 1.0f;
        for (int k = 0; k < 3; ++k) pos[k] = I.origin[k] + v[k] * I.extents[0];
    }
    if (R.flags & RF_PROJECT) {
        const float* n = I.dir2;
        // Signed distance to the plane through the origin with normal dir2. With n = (0,1,0), the
        // origin at height 2 and pos at 5, t is -3 and the particle lands at 2. The normal must
        // have length 1.
        const float t = (n[0] * I.origin[0] + n[1] * I.origin[1] + n[2] * I.origin[2]) -
                        (n[0] * pos[0] + n[1] * pos[1] + n[2] * pos[2]);
        if (std::fabs(t) >= kEps)
            for (int k = 0; k < 3; ++k) pos[k] += t * n[k];
    }
    float base[3];
    if (R.flags & RF_SPHERE) {
        // Sphere particles head inward, from where they spawn toward the origin.
        for (int k = 0; k < 3; ++k) base[k] = I.origin[k] - pos[k];
        const float l = len3(base);
        if (l != 0.f)
            for (float& c : base) c /= l;
    } else {
        set3(base, I.dir);
    }
    float dir[3];
    for (int k = 0; k < 3; ++k) {
        // Spread 0 keeps the base direction on this axis and 127 makes it fully random.
        const float s = float(R.spread[k]) / 127.0f;
        dir[k] = base[k] * (1.0f - s) + urand() * s;
    }
    const float dl = len3(dir);
    if (dl != 0.f)
        for (float& c : dir) c /= dl;
    // Divided by 60 once, while instance_create divides accel by 3600, which is 60 twice, so both
    // use the same time unit.
    float speed = I.speed / 60.0f;
    if (R.speed_random) speed *= 1.0f + urand() * float(R.speed_random) / 255.0f;
    float vel[3] = {speed * dir[0], speed * dir[1], speed * dir[2]};
    if (I.flags & PI_CALLBACK) {
        auto fn = reinterpret_cast<EmitterParticleCallback>(const_cast<void*>(I.user));
        // The callback can refuse the particle. This must happen before the linking below, while
        // nothing refers to the slot yet.
        if (!fn(pos, dir, vel, float(base_life), int32_t(I.flags >> PI_LOCATOR_SHIFT))) return;
    }
    // Link at the end of the instance's list.
    p.next = -1;
    p.prev = I.last;
    if (I.last >= 0) g_sys.particles[I.last].next = slot;
    else I.first = slot;
    I.last = slot;
    if ((I.flags & PI_PERSISTENT) && (I.flags & PI_COUNT_SOURCE)) {
        const auto* table = static_cast<const EmitterSpawnPoint*>(I.user);
        // The table replaces the position and direction computed above, while vel keeps its value.
        // Distances add up from point to point: starting from 0 with gaps of 3 and 4, the
        // particles get 0, 3 and 7 and travelled_prev ends at 7, so strip_v spans the texture
        // once.
        emitter_spawn_point_get(uint32_t(number), pos, dir, table);
        float d = 0;
        if (p.prev >= 0) {
            const float* q = g_sys.particles[p.prev].spawn;
            const float w[3] = {pos[0] - q[0], pos[1] - q[1], pos[2] - q[2]};
            d = len3(w);
        }
        p.emitted_at = I.travelled + d;
        I.travelled = I.travelled_prev = p.emitted_at;
        p.age = 0;
        // Without ageing the particle stays until stop_instance turns ageing back on.
        if (R.kind != 15) p.flags &= ~PP_AGEING;
    }
    set3(p.spawn, pos);
    set3(p.dir, dir);
    set3(p.vel, vel);
    // One factor for start, delta and the three axes, so a random size keeps the particle's
    // proportions.
    const float J = 1.0f + (R.size_random ? urand() * float(R.size_random) / 255.0f : 0.0f);
    for (int k = 0; k < 3; ++k) {
        p.size_start[k] = I.size_start[k] * J;
        p.size_delta[k] = I.size_delta[k] * J;
        p.angles[k] = I.angles[k] + (R.angle_random ? urand() * float(R.angle_random) / 255.0f * float(M_PI) : 0.0f);
        p.spin[k] = R.spin[k] * urand();
    }
    std::memcpy(p.colour_start, I.colour_start, sizeof p.colour_start);
    std::memcpy(p.colour_delta, I.colour_delta, sizeof p.colour_delta);
    // Start and delta take the same factor, so the fade keeps its shape.
    p.colour_start[3] = int16_t(float(p.colour_start[3]) * I.alpha);
    p.colour_delta[3] = int16_t(float(p.colour_delta[3]) * I.alpha);
    p.phase = (R.flags & RF_RANDOM_PHASE) ? float(game_rand()) / 32767.0f * 0.99f : 0.0f;
    std::memcpy(p.clip, I.clip, sizeof p.clip);
    I.particle_count++;
    g_sys.live_particles++;
    // Children follow their particle.
    const int ri = record_index(R);
    for (int c = 0; c < 2; ++c) {
        // Child records sit directly behind their parent: child 0 is record ri + 1 and child 1 is
        // ri + 2.
        if (R.child[c] == -1) continue;
        EmitterParams cp;
        // Flags 1 and 4 mark the child as already in local space and attached, so instance_create
        // takes the parent's values without converting them again. The layer bits are passed on.
        cp.flags = (((I.flags >> PI_LAYER_SHIFT) & 3u) << 4) | 1u | 4u;
        cp.update_cull = I.update_cull;
        cp.position = p.spawn;
        cp.direction = p.dir;
        cp.direction2 = I.dir2;
        cp.scale = I.scale;
        // The slot may move if a child emits at once; nothing emits during creation.
        g_sys.particles[slot].child[c] =
            instance_create(g_sys.file->records[size_t(ri + 1 + c)], int32_t(I.flags >> PI_LOCATOR_SHIFT), cp);
    }
}

// For steps that emit nothing; otherwise update_instance moves the origin in pieces between
// particles. travelled_prev keeps the total from before the move, which strip_v divides by.
void apply_move(EmitterInstance& I) {
    if (I.pending_distance < kEps) return;
    I.travelled_prev = I.travelled;
    I.travelled += I.pending_distance;
    for (int k = 0; k < 3; ++k) I.origin[k] += I.pending_move[k];
}

bool culled(const EmitterInstance& I) {
    // The negated comparison also switches the test off for a NaN distance, not just for zero or
    // less.
    if (!(I.update_cull > 0) || !I.matrix) return false;
    float v[3];
    xform(*I.matrix, I.origin, v);
    return len3(v) > I.update_cull * g_sys.snap.zoom;
}

void update_instance(EmitterInstance& I, int idx, float s) {
    const SubEmitterDef& R = *I.record;
    if (!(I.flags & PI_FINISHED)) {
        float& A = I.accumulator;
        // An emitter without a duration runs until it is stopped.
        const bool has_duration = R.duration > kEps;
        if ((I.flags & PI_PAUSED) || culled(I)) {
            // Cleared so that no burst of saved-up particles follows when the emitter resumes.
            A = 0;
        } else if (R.flags & RF_DISTANCE) {
            // The rate is a spacing here: moving 5 at a rate of 2 adds 2.5, so two particles come
            // out and 0.5 carries over. The limits cap a tiny spacing or a long jump at 16 per
            // step.
            A += std::fmin(I.pending_distance / std::fmax(I.rate, 0.001f), 16.0f);
        } else if (I.flags & PI_PERSISTENT) {
            // Persistent kinds emit just what a count source supplies for this update.
            A = 0;
            if (I.flags & PI_COUNT_SOURCE) {
                const auto* table = static_cast<const EmitterSpawnPoint*>(I.user);
                // The table holds 8 entries: a larger count would read past it.
                A = float(table && table[0].word < 8 ? table[0].word : (table ? 8u : 0u));
            }
        } else if (I.flags & PI_SINGLE) {
            A = 1;
        } else {
            A += I.rate * s;
            // Caps the emission at what the remaining time allows, so a long step cannot overrun
            // the duration.
            if (has_duration) A = std::fmin(A, I.remaining * I.rate);
        }
        // The file's rates are untrusted: at most one pool's worth of particles per update,
        // and a rate that is not a number emits nothing.
        if (std::isnan(A)) A = 0;
        if (A > float(PARTICLE_MAX)) A = float(PARTICLE_MAX);
        if (A >= 1.0f) {
            const int n = int(A);
            for (int i = 0; i < n; ++i) {
                // Spreads the births over the step: s = 1 and n = 4 give ages 0.75, 0.5, 0.25 and
                // 0. The origin advances by a quarter of the pending move after each, so a fast
                // emitter leaves an even line instead of clumps.
                emit(I, idx, s * float(n - 1 - i) / float(n), i);
                if (I.pending_distance >= kEps) {
                    I.travelled_prev = I.travelled;
                    I.travelled += I.pending_distance / float(n);
                    for (int k = 0; k < 3; ++k) I.origin[k] += I.pending_move[k] / float(n);
                }
            }
            A -= float(n);
            if (I.flags & PI_SINGLE) I.flags |= PI_FINISHED;
        } else {
            apply_move(I);
        }
        I.remaining -= s;
        if (I.remaining < kEps && has_duration) I.flags |= PI_FINISHED;
        // Tested after the emission above, so an instance released right after its creation still
        // gets this step's particles.
        if (I.flags & PI_RELEASED) I.flags |= PI_FINISHED;
    } else {
        // A finished instance keeps following its moves while its last particles live.
        apply_move(I);
    }
    I.pending_distance = 0;
    if (I.flags & PI_COUNT_SOURCE) {
        // The spawn table serves a single update. Dropping the pointer means the caller's table
        // need not outlive it, and a new one must be supplied for more points.
        I.flags &= ~PI_COUNT_SOURCE;
        I.user = nullptr;
    }
}

void free_instance(EmitterInstance& I, int idx) {
    I.flags &= ~PI_ALIVE;
    // Must come before next and prev are reused for the free list. The id stays in the slot, so
    // the next instance_create can raise its generation.
    batch_unlink(I);
    I.next = g_sys.free_head;
    I.prev = -1;
    g_sys.free_head = idx;
    g_sys.live_instances--;
}

// Removes particle i: the last particle moves into its slot.
void remove_particle(int32_t i) {
    Particle& p = g_sys.particles[i];
    p.flags &= ~PP_ALIVE;
    // Children are stopped and not killed, so their own particles live out their time.
    instance_stop(&p.child[0]);
    instance_stop(&p.child[1]);
    EmitterInstance& I = g_sys.instances[p.owner];
    // Unlinking comes before the copy below: if the last particle is a neighbour of this one, its
    // links are already corrected when it moves.
    if (p.prev >= 0) g_sys.particles[p.prev].next = p.next;
    else I.first = p.next;
    if (p.next >= 0) g_sys.particles[p.next].prev = p.prev;
    else I.last = p.prev;
    I.particle_count--;
    // The lowered count is also the index of the last particle. If that is slot i, nothing has to
    // move.
    const int32_t last = --g_sys.live_particles;
    if (i == last) return;
    Particle& m = g_sys.particles[last];
    p = m;
    EmitterInstance& O = g_sys.instances[p.owner];
    // The neighbours, or the owner's first and last, still hold the old index and must now name i.
    if (p.prev >= 0) g_sys.particles[p.prev].next = i;
    else O.first = i;
    if (p.next >= 0) g_sys.particles[p.next].prev = i;
    else O.last = i;
}

bool build_pools() {
    g_sys.instances = static_cast<EmitterInstance*>(mem_alloc_tagged(sizeof(EmitterInstance) * PARTICLE_INSTANCES, kTag));
    g_sys.particles = static_cast<Particle*>(mem_alloc_tagged(sizeof(Particle) * PARTICLE_MAX, kTag));
    // Needs g_sys.file to be set already. When an allocation fails, the caller's free_pools
    // releases the others.
    const size_t nrec = g_sys.file->records.size();
    g_sys.frames = static_cast<ParticleFrames*>(mem_alloc_tagged(sizeof(ParticleFrames) * (nrec ? nrec : 1), kTag));
    if (!g_sys.instances || !g_sys.particles || !g_sys.frames) return false;
    std::memset(g_sys.instances, 0, sizeof(EmitterInstance) * PARTICLE_INSTANCES);
    std::memset(g_sys.particles, 0, sizeof(Particle) * PARTICLE_MAX);
    // The memory arrives raw, so each constructor is run by hand.
    for (size_t i = 0; i < (nrec ? nrec : 1); ++i) new (&g_sys.frames[i]) ParticleFrames();
    for (int i = 0; i < PARTICLE_INSTANCES; ++i) {
        EmitterInstance& in = g_sys.instances[i];
        in.next = i + 1 < PARTICLE_INSTANCES ? i + 1 : -1;
        in.prev = -1;
        in.first = in.last = -1;
        in.id = uint32_t(i);  // generation 0: the first use makes it 1
    }
    g_sys.free_head = 0;
    return true;
}

void free_pools() {
    // The record count comes from the file, so this has to run before g_sys is reset or the file
    // is freed.
    if (g_sys.frames && g_sys.file) {
        for (size_t i = 0; i < g_sys.file->records.size(); ++i)
            for (auto& f : g_sys.frames[i].frames) mem_free(f);
    }
    mem_free(g_sys.frames);
    mem_free(g_sys.particles);
    mem_free(g_sys.instances);
    g_sys.frames = nullptr;
    g_sys.particles = nullptr;
    g_sys.instances = nullptr;
}
}  // namespace

ParticleSystem& particle_sys() { return g_sys; }

bool particle_system_init_with(const ParticleFile* file) {
    // A running system is replaced. With a null file the old one is still shut down before false
    // is returned.
    if (g_sys.ready) particle_system_exit();
    g_sys = ParticleSystem{};
    if (!file) return false;
    g_sys.file = file;
    if (!build_pools() || !particle_batches_build()) {
        log_print(3, "particle system: start-up failed; no particle effect is shown\n");
        free_pools();
        g_sys = ParticleSystem{};
        return false;
    }
    std::memset(&particle_eval, 0, sizeof particle_eval);
    particle_sincos_init();
    particle_snapshot_take(g_sys.snap);
    // Set last, because id lookup, creation and the update refuse to work until it is true.
    g_sys.ready = true;
    return true;
}

bool particle_system_init() {
    if (!particle_file_load()) return false;
    return particle_system_init_with(particle_file_current());
}

void particle_system_exit() {
    free_pools();
    // Noted before the reset clears the pointer. A file given to particle_system_init_with that is
    // not the current one is left to its owner.
    const bool held = g_sys.file == particle_file_current();
    g_sys = ParticleSystem{};
    if (held) particle_file_free();
}

bool particle_system_ready() { return g_sys.ready; }
int particle_live_count() { return g_sys.live_particles; }
int particle_instance_count() { return g_sys.live_instances; }
void particle_set_min_draw_layer(int layer) { g_sys.min_draw_layer = layer; }
int particle_min_draw_layer() { return g_sys.min_draw_layer; }
// Stays true after a stop until particle_update frees the slot, so it also covers the time in
// which the last particles fade.
bool instance_alive(uint32_t id) { return live(id) != nullptr; }

uint32_t instance_create(const SubEmitterDef& R, int32_t L, const EmitterParams& P) {
    // 0 means that nothing was created. The same result follows below for a record outside the
    // file or one without a batch.
    if (!g_sys.ready || g_sys.free_head < 0) return 0;
    const int ri = record_index(R);
    if (ri < 0 || size_t(ri) >= g_sys.file->records.size()) return 0;
    ParticleFrames& F = g_sys.frames[ri];
    if (F.batch < 0) return 0;
    if (L < 0 || L >= LOCATOR_COUNT) L = 0;  // a locator id outside the pool follows nothing
    const int idx = g_sys.free_head;
    EmitterInstance& I = g_sys.instances[idx];
    g_sys.free_head = I.next;
    // Read before the slot is cleared on the next line. Skipping 0 on wrap-around keeps ids
    // nonzero: slot 5 gets 0x10005 on its first use.
    const uint32_t generation = ((I.id >> 16) + 1) & 0xFFFF;
    I = EmitterInstance{};
    I.id = uint32_t(generation ? generation : 1) << 16 | uint32_t(idx);
    I.batch = F.batch;
    batch_link(I, idx);
    I.record = &R;
    I.kind = &particle_kind_table[R.kind];
    I.frames = &F;
    I.first = I.last = -1;
    const bool dist = R.flags & RF_DISTANCE;
    const bool target_kind = R.kind == 9 || R.kind == 12 || R.kind == 14;
    // Flag 4 attaches in every case. The record's own flag is ignored for distance-driven and
    // target kinds, and flag 8 lets the distance-driven ones attach after all.
    bool attached = (P.flags & 4u) || ((R.flags & RF_ATTACH) && !dist && !target_kind);
    if ((P.flags & 8u) && dist) attached = true;
    const int pos_only = (R.flags & RF_POSITION_ONLY) ? 1 : 0;
    I.matrix = &locator_get_matrix(L, pos_only);
    I.rate = R.rate;
    I.remaining = R.duration;
    const float s = P.rate_scale;
    if (s < 1.0f) {
        if (dist) {
            // The rate is a spacing, so thinning out divides: a scale of 0.5 doubles the gap. A
            // scale near 0 would divide by zero and changes nothing.
            if (std::fabs(s) >= kEps) I.rate /= s;
        } else if (R.duration > kEps) {
            I.rate *= s;
            // If less than one particle would remain, exactly one is emitted: rate 0.1 over 20 at
            // scale 0.25 makes 0.5, so both become 1, which also sets PI_SINGLE below.
            if (I.rate * I.remaining < 1.0f) I.rate = I.remaining = 1.0f;
        }
    }
    float r_dir[3], r_dir2[3];
    dir127(r_dir, R.dir);
    dir127(r_dir2, R.dir2);
    if (P.placement) {
        Mat4 M;
        std::memcpy(M.m, P.placement, sizeof M.m);
        // A placement matrix takes precedence over position, direction and direction2.
        I.origin[0] = M.m[3], I.origin[1] = M.m[7], I.origin[2] = M.m[11];
        rot(M, r_dir, I.dir);
        rot(M, r_dir2, I.dir2);
    } else {
        if (P.position) set3(I.origin, P.position);
        set3(I.dir, P.direction ? P.direction : r_dir);
        set3(I.dir2, P.direction2 ? P.direction2 : r_dir2);
    }
    angles_of(I.dir2, I.angles);
    for (int k = 0; k < 3; ++k) {
        const float m = P.size ? P.size[k] : 1.0f;
        I.size_start[k] = R.size_start[k] * m;
        I.size_delta[k] = (R.size_end[k] - R.size_start[k]) * m;
        I.extents[k] = R.extents[k] * m;
    }
    const float u = P.scale;
    if (std::fabs(u - 1.0f) < kEps) {
        for (int k = 0; k < 3; ++k) I.accel[k] = R.accel[k] / 3600.0f;
        I.speed = R.speed;
    } else {
        for (int k = 0; k < 3; ++k) {
            I.size_start[k] *= u;
            I.size_delta[k] *= u;
            I.extents[k] *= u;
            I.accel[k] = R.accel[k] * u / 3600.0f;
        }
        I.speed = R.speed * u;
        // The spacing grows with the effect, so a scaled trail keeps its look.
        if (dist) I.rate *= u;
    }
    if (P.placement) {
        Mat4 M;
        std::memcpy(M.m, P.placement, sizeof M.m);
        rot(M, I.accel, I.accel);
    }
    int16_t end[4];
    particle_colour_expand(R.colour_start, I.colour_start);
    particle_colour_expand(R.colour_end, end);
    if (P.colour) {
        // Both ends are tinted before the difference is taken, so the fade arrives at the tinted
        // end colour.
        particle_colour_scale(I.colour_start, P.colour);
        particle_colour_scale(end, P.colour);
    }
    for (int k = 0; k < 4; ++k) I.colour_delta[k] = int16_t(end[k] - I.colour_start[k]);
    // Without a plane the distance is FLT_MAX, which the conversion below tests for.
    if (P.clip_plane) std::memcpy(I.clip, P.clip_plane, sizeof I.clip);
    else I.clip[0] = 0, I.clip[1] = 1, I.clip[2] = 0, I.clip[3] = FLT_MAX;
    // Kind 6 starts with one particle due, so its ribbon has a first point before it moves.
    I.accumulator = R.kind == 6 ? 1.0f : 0.0f;
    uint32_t flags = 0;
    if (P.flags & 1u) flags |= PI_LOCAL_SPACE;
    if (!(P.flags & 1u) && L != 0 && attached) {
        flags |= PI_LOCAL_SPACE;
        // The caller gave world values, but an attached instance works in its locator's space. The
        // angles derive from dir2 and so are computed again.
        const Mat4& D = locator_get_inverse(L, pos_only);
        xform(D, I.origin, I.origin);
        rot(D, I.dir, I.dir);
        rot(D, I.dir2, I.dir2);
        rot(D, I.accel, I.accel);
        angles_of(I.dir2, I.angles);
        if (I.clip[3] != FLT_MAX) {
            float pt[3] = {0, 0, 0};
            const float* n = I.clip;
            // A plane's distance cannot be transformed by itself, so a point on the plane is taken
            // along instead. For n = (0,1,0) and distance 2 that is (0,2,0); if the inverse lowers
            // it by 5, the new distance is -3.
            if (std::fabs(n[0]) >= kEps) pt[0] = I.clip[3] / n[0];
            else if (std::fabs(n[1]) >= kEps) pt[1] = I.clip[3] / n[1];
            else if (std::fabs(n[2]) >= kEps) pt[2] = I.clip[3] / n[2];
            xform(D, pt, pt);
            rot(D, I.clip, I.clip);
            I.clip[3] = I.clip[0] * pt[0] + I.clip[1] * pt[1] + I.clip[2] * pt[2];
        }
    }
    const float k = R.drag / 60.0f;
    if (std::fabs(k) >= kEps) {
        I.drag = k;
        I.drag_inv = 1.0f / k;
        // From here on accel holds acceleration divided by drag: k = 0.1 multiplies it by 10.
        for (float& a : I.accel) a *= 1.0f / k;
    } else {
        I.drag = 0;
        I.drag_inv = 1.0f;
    }
    I.update_cull = P.update_cull;
    I.alpha = P.alpha;
    I.life_scale = P.life_scale;
    I.scale = P.scale;
    flags |= PI_ALIVE;
    // Tested before a target overwrites accel, so the flag reflects the record's acceleration and
    // not the target.
    if (std::fabs(I.accel[0]) >= kEps || std::fabs(I.accel[1]) >= kEps || std::fabs(I.accel[2]) >= kEps) flags |= PI_ACCEL;
    if (std::fabs(R.spin[0]) >= kEps || std::fabs(R.spin[1]) >= kEps || std::fabs(R.spin[2]) >= kEps) flags |= PI_SPIN;
    if (target_kind) {
        flags |= PI_TARGET;
        // accel doubles as the target. It is stored after the locator and drag steps, so the
        // caller's values are kept as given.
        if (P.target) set3(I.accel, P.target);
    }
    if (R.kind == 10 || R.kind == 13 || R.kind == 15) flags |= PI_PERSISTENT;
    // A rate and a duration of 1 also mean a single particle, after which the instance finishes.
    if (target_kind || (std::fabs(I.remaining - 1.0f) < kEps && std::fabs(I.rate - 1.0f) < kEps)) flags |= PI_SINGLE;
    flags |= ((P.flags >> 4) & 3u) << PI_LAYER_SHIFT;
    flags |= uint32_t(R.draw_mode & 3) << PI_DRAW_MODE_SHIFT;
    if ((R.flags & RF_NO_FRUSTUM) || (P.flags & 2u)) flags |= PI_NO_FRUSTUM;
    if (attached) flags |= PI_ATTACHED;
    flags |= uint32_t(L) << PI_LOCATOR_SHIFT;
    I.flags = flags;
    g_sys.live_instances++;
    return I.id;
}

uint32_t instance_create_by_number(int emitter, int number, int32_t locator, const EmitterParams& p) {
    if (!g_sys.ready) return 0;
    const EmitterDef* d = particle_def(*g_sys.file, emitter);
    // Numbers count within the emitter, from 0 to count - 1; anything else, or an unknown emitter,
    // gives 0.
    if (!d || (number & 0x8000) || number < 0 || uint32_t(number) >= d->count) return 0;
    return instance_create(g_sys.file->records[d->first + uint32_t(number)], locator, p);
}

int instance_kill(uint32_t* id) {
    if (!id) return 0;
    EmitterInstance* in = live(*id);
    if (!in) return 0;
    // The next update removes the particles, and the one after it frees the slot. If there are
    // none, the next update frees it.
    in->flags |= PI_FINISHED;
    for (int32_t p = in->first; p >= 0; p = g_sys.particles[p].next) g_sys.particles[p].flags |= PP_KILL;
    *id = 0;
    return 1;
}

int instance_stop(uint32_t* id) {
    if (!id) return 0;
    EmitterInstance* in = live(*id);
    if (!in) return 0;
    // Ends emission but lets existing particles live out their life, unlike instance_kill.
    stop_instance(*in);
    *id = 0;
    return 1;
}

void instance_move(uint32_t id, const float position[3]) {
    EmitterInstance* in = live(id);
    if (!in || !position || (in->flags & PI_ATTACHED)) return;
    // Measured from the current origin, so a second call before the update replaces the first
    // instead of adding to it.
    for (int k = 0; k < 3; ++k) in->pending_move[k] = position[k] - in->origin[k];
    in->pending_distance = len3(in->pending_move);
    // Each call makes one more ribbon particle due, even if the position has not changed.
    if (in->record->kind == 6) in->accumulator += 1.0f;
}

void instance_move_distance_driven(uint32_t id, const float position[3]) {
    EmitterInstance* in = live(id);
    // Attached instances are accepted here, unlike in instance_move, so the position must be in
    // the same space as origin.
    if (!in || !position || !distance_driven(*in)) return;
    for (int k = 0; k < 3; ++k) in->pending_move[k] = position[k] - in->origin[k];
    in->pending_distance = len3(in->pending_move);
    if (in->record->kind == 6) in->accumulator += 1.0f;
}

void particle_update() {
    if (!g_sys.ready) return;
    // Taken before the time test, so the snapshot stays current while effects stand still.
    particle_snapshot_take(g_sys.snap);
    const float ts = effect_time_scale();
    if (std::fabs(ts) < kEps) return;
    const float s = frame_time_factor() * ts;
    // Instances go before particles, so those emitted in this step are also tested and counted
    // below.
    for (int i = 0; i < PARTICLE_INSTANCES; ++i) {
        EmitterInstance& I = g_sys.instances[i];
        if (!(I.flags & PI_ALIVE)) continue;
        I.vertex_count = 0;
        if ((I.flags & PI_FINISHED) && I.particle_count == 0) free_instance(I, i);
        else update_instance(I, i, s);
    }
    for (int32_t i = 0; i < g_sys.live_particles;) {
        Particle& p = g_sys.particles[i];
        if (!(p.flags & PP_KILL)) {
            if (p.flags & PP_NEW) p.flags &= ~PP_NEW;
            else if (p.flags & PP_AGEING) p.age += s;
            p.t = p.age * p.inv_life;
            if (p.t < 1.0f) {
                // vertex_count was zeroed above and adds up the surviving particles, giving the
                // vertices to reserve for the instance.
                g_sys.instances[p.owner].vertex_count += g_sys.instances[p.owner].kind->vertex_reserve;
                ++i;
                continue;
            }
        }
        remove_particle(i);  // slot i now holds the former last particle
    }
    // Allows particle_eval_frames to draw new random phases for this update.
    g_sys.updated_since_draw = true;
}
