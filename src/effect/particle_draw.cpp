// Particle drawing: texture frames and batches built at start-up, the camera snapshot,
// the per-particle evaluation and the per-frame draw preparation.
//
// The builders write view-space vertices (the instance matrices contain the camera's
// view); the effect renderer draws world-space vertices under the pass camera, so each
// written block is turned back by the snapshot's inverse view before it is queued.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/heap.h"
#include "base/log.h"
#include "core/frametiming.h"
#include "effect/effect_camera.h"
#include "effect/effect_manager.h"
#include "effect/fade.h"
#include "effect/locator.h"
#include "effect/particle_draw.h"
#include "effect/particle_internal.h"
#include "render/objdraw.h"
#include "render/objfile.h"
#include "render/objset.h"
#include "render/camera/camera.h"
#include "render/effect_batch.h"
#include "render/texture.h"
#include "render/spr.h"

namespace {
constexpr float kEps = 0.00001f;
constexpr uint32_t kTag = make_tag('E', 'F', 'C', 'P');
constexpr int kSpriteBank = 8;
constexpr int32_t kObjectBase = 0x140000;

ParticleEvalState& E = particle_eval;

// The input is copied first because to_world passes the same vertex as source and target.
void xform(const Mat4& m, const float in[3], float out[3]) {
    const float v[3] = {in[0], in[1], in[2]};
    for (int r = 0; r < 3; ++r) out[r] = m.m[4 * r] * v[0] + m.m[4 * r + 1] * v[1] + m.m[4 * r + 2] * v[2] + m.m[4 * r + 3];
}
// Leaves out the translation, as directions must turn with the matrix but not move.
void rot(const Mat4& m, const float in[3], float out[3]) {
    const float v[3] = {in[0], in[1], in[2]};
    for (int r = 0; r < 3; ++r) out[r] = m.m[4 * r] * v[0] + m.m[4 * r + 1] * v[1] + m.m[4 * r + 2] * v[2];
}

// The corner coordinates of one sprite: top-left, bottom-left, bottom-right, top-right.
void sprite_frame(float out[8], uint32_t id, bool flip_u, bool flip_v) {
    // The whole texture is the fallback when the sprite or its texture is missing. Otherwise
    // pixels become fractions, with v counted from the bottom: a 32x32 sprite at (64, 0) in a
    // 256x256 texture gives u 0.25 to 0.375 and v 1 down to 0.875.
    float u0 = 0, u1 = 1, vt = 1, vb = 0;
    const SprRec* r = spr_get_sprite_rec(id);
    const Texture* t = spr_get_entry(id);
    if (r && t && t->width > 0 && t->height > 0) {
        const float W = float(t->width), H = float(t->height);
        u0 = r->x / W;
        u1 = (r->x + r->width) / W;
        vt = (H - r->y) / H;
        vb = (H - (r->y + r->height)) / H;
    }
    if (flip_u) std::swap(u0, u1);
    if (flip_v) std::swap(vt, vb);
    const float c[8] = {u0, vt, u0, vb, u1, vb, u1, vt};
    std::memcpy(out, c, sizeof c);
}

// Both ends count, so 10 to 13 is 4 frames. A last number not above the first, such as 0, means a
// single frame.
int layer_count(uint16_t first, uint16_t last) { return last > first ? int(last) - int(first) + 1 : 1; }

}  // namespace

// Materials are compared by address, which works because sprite records get theirs from
// effect_state_intern. When the table is full the result is -1, and that makes the whole batch
// build fail.
int particle_batch_find_or_add(const EffectDrawState* material, int32_t sort_key, int32_t pass) {
    ParticleSystem& s = particle_sys();
    for (int i = 0; i < s.batch_count; ++i)
        if (s.batches[i].material == material && s.batches[i].sort_key == sort_key && s.batches[i].pass == pass) return i;
    if (s.batch_count >= PARTICLE_BATCHES) return -1;
    ParticleBatch& b = s.batches[s.batch_count];
    b = ParticleBatch{};
    b.material = material;
    b.sort_key = sort_key;
    b.pass = pass;
    return s.batch_count++;
}

namespace {

bool frames_sprite(const SubEmitterDef& R, ParticleFrames& F) {
    EffectDrawState key{};
    key.blend = R.blend;
    key.kind = R.material;
    key.format = R.format;
    key.soft = R.mat_param;
    key.reduced = (R.flags & RF_MAT_OPTION) ? 1 : 0;
    key.polygon_offset = R.mat_float == 1 ? 1.2f : float(R.mat_float);
    for (int l = 0; l < 2; ++l) {
        const int n = layer_count(R.tex_first[l], R.tex_last[l]);
        F.count[l] = n;
        F.frames[l] = static_cast<float(*)[8]>(mem_alloc_tagged(sizeof(float[8]) * size_t(n), kTag));
        if (!F.frames[l]) return false;
        for (int j = 0; j < n; ++j)
            sprite_frame(F.frames[l][j], spr_make_id(kSpriteBank, R.tex_first[l] + j), R.flags & RF_HFLIP, R.flags & RF_VFLIP);
        // The draw state takes the texture of the first sprite alone, so the frames of one range
        // are expected to lie on the same texture. Sprite number 0 means that the layer has no
        // texture.
        const Texture* tex = R.tex_first[l] ? spr_get_entry(spr_make_id(kSpriteBank, R.tex_first[l])) : nullptr;
        (l == 0 ? key.texture0 : key.texture1) = tex;
    }
    const EffectDrawState* material = effect_state_intern(key);
    if (!material) return false;
    // RF_PASS4 wins over RF_PASS7 when both are set. Material 4 has its own two passes: 8 with
    // either flag, 11 with neither.
    int32_t pass = (R.flags & RF_PASS4) ? 4 : (R.flags & RF_PASS7) ? 7 : 10;
    if (R.material == 4) pass = (R.flags & (RF_PASS4 | RF_PASS7)) ? 8 : 11;
    static constexpr int32_t kSortBase[4] = {100, 110, 120, -10000};
    // The low two blend bits choose the base and the record shifts it: blend 1 with sort_add 5
    // gives 115. draw_batch and draw_strip later pass this key as the draw's depth.
    F.batch = particle_batch_find_or_add(material, kSortBase[R.blend & 3] + R.sort_add, pass);
    return F.batch >= 0;
}

// Object records share one batch whose material is null. That null is what sends their instances
// to draw_objects instead of the vertex builders.
bool frames_object(const SubEmitterDef& R, ParticleFrames& F) {
    F.count[0] = layer_count(R.tex_first[0], R.tex_last[0]);
    F.count[1] = 1;
    F.object_ids[0] = kObjectBase + R.tex_first[0];
    F.batch = particle_batch_find_or_add(nullptr, 0, 4);
    return F.batch >= 0;
}

// Turns n written vertices of the format from view space back to world space.
void to_world(float* v, int n, int format) {
    const Mat4& inv = particle_sys().snap.inverse_view;
    const int stride = particle_vertex_stride(format) / 4;
    // Offsets here are in floats. Format 5 keeps its normal at 9 and format 6 at 11, with a second
    // direction at 14 in format 6; these are rotated without being moved.
    const int normal = format == 5 ? 9 : format == 6 ? 11 : -1;
    for (int i = 0; i < n; ++i, v += stride) {
        xform(inv, v, v);
        if (normal >= 0) rot(inv, v + normal, v + normal);
        if (format == 6) rot(inv, v + 14, v + 14);
    }
}

// Queued draws of a frame are numbered into the material word above the blend byte, so the
// object drawing's merge of equal neighbours (which assumes adjacent vertex ranges) never
// joins two of them.
uint32_t g_draw_serial = 0;

void queue(const EffectDrawState* material, int32_t first, int32_t count, float depth, int pass) {
    ObjEffectBatch b;
    // The blend stays in the low byte and the serial fills the upper 24 bits, so the third draw of
    // a frame with blend 1 gets 0x301.
    b.material = uint32_t(material->blend) | (++g_draw_serial & 0xFFFFFFu) << 8;
    b.first = uint32_t(first);
    b.count = uint32_t(count);
    b.depth = depth;
    b.user = material;
    put_effect_batch(b, pass > 23 ? 23 : pass);
}

}  // namespace

void particle_queue_draw(const EffectDrawState* material, int32_t first, int32_t count, float depth, int pass) {
    queue(material, first, count, depth, pass);
}

namespace {
int format_of(const EffectDrawState* m) { return m ? m->format : 0; }

// Space for n vertices of the batch's format in this frame's block (null when refused).
float* alloc(const EffectDrawState* m, int n, int32_t* first) {
    void* out = nullptr;
    *first = effect_alloc_vertices(m->stride, &out, n);
    return *first < 0 ? nullptr : static_cast<float*>(out);
}

// PI_SKIP is set before anything can fail, so draw_batch later passes over this instance whether
// or not it produced vertices. Each instance becomes a draw of its own, to be ordered by its own
// depth.
void draw_sorted(EmitterInstance& in, const ParticleBatch& b, int pass) {
    if (in.flags & PI_SKIP) return;
    in.flags |= PI_SKIP;
    if (in.vertex_count < 3) return;
    int32_t first;
    float* out = alloc(b.material, in.vertex_count, &first);
    if (!out) return;
    // Rejected particles write nothing, so n can be below the reserved count; just n vertices are
    // converted and queued.
    const int n = particle_build_instance(b.material, in, out, in.vertex_count);
    if (n < 3) return;
    to_world(out, n, format_of(b.material));
    float o[3];
    // The instance matrix includes the view, so o[2] is the origin's view-space z, negative in
    // front of the camera.
    xform(*in.matrix, in.origin, o);
    queue(b.material, first, n, o[2], pass);
}

// Strips: every vertex pair joins the next with a quad; the quads are written out whole
// (corners b, b+1, b+3, b+2) so the renderer draws them like any quad batch.
std::vector<float> g_strip;
// The strip is built in a scratch buffer first, because each inner pair belongs to two quads and
// has to be written twice. Ten vertices are five pairs, hence four segments and 16 output
// vertices.
void draw_strip(EmitterInstance& in, const ParticleBatch& b) {
    if (in.flags & PI_SKIP) return;
    in.flags |= PI_SKIP;
    if (in.vertex_count < 3) return;
    const int format = format_of(b.material);
    const int stride = particle_vertex_stride(format) / 4;
    g_strip.resize(size_t(in.vertex_count) * size_t(stride));
    const int n = particle_build_instance(b.material, in, g_strip.data(), in.vertex_count);
    if (n < 4) return;
    const int segments = n / 2 - 1;
    int32_t first;
    float* out = alloc(b.material, segments * 4, &first);
    if (!out) return;
    uint16_t idx[4];
    for (int s = 0; s < segments; ++s) {
        // Asking for four vertices yields one quad starting at pair s: for s = 1 the corners are
        // 2, 3, 5, 4.
        particle_strip_indices(4, idx, 2 * s);
        for (int k = 0; k < 4; ++k)
            std::memcpy(out + (4 * s + k) * stride, g_strip.data() + size_t(idx[k]) * size_t(stride),
                        sizeof(float) * size_t(stride));
    }
    to_world(out, segments * 4, format);
    queue(b.material, first, segments * 4, float(b.sort_key), b.pass);
}

// Writes the batch's remaining instances back to back, so that a single draw covers them.
// vertex_total also counts instances that are hidden or already drawn, which makes the reservation
// an upper limit; each build gets only the room left over.
void draw_batch(ParticleBatch& b) {
    if (b.vertex_total <= 2) return;
    int32_t first;
    float* out = alloc(b.material, b.vertex_total, &first);
    if (!out) return;
    ParticleSystem& s = particle_sys();
    const int stride = particle_vertex_stride(format_of(b.material)) / 4;
    int written = 0;
    for (int32_t i = b.first; i >= 0; i = s.instances[i].next) {
        EmitterInstance& in = s.instances[i];
        if (in.flags & PI_SKIP) continue;
        in.flags |= PI_SKIP;
        if (in.vertex_count <= 2) continue;
        written += particle_build_instance(b.material, in, out + size_t(written) * size_t(stride), b.vertex_total - written);
    }
    if (written <= 2) return;
    to_world(out, written, format_of(b.material));
    queue(b.material, first, written, float(b.sort_key), b.pass);
}

// Refraction objects ("ef_refrac_" names) draw the screen copy through the object, coloured
// by the particle: render-side hooks around the object's entry, the colour in its word.
bool refraction_object(int32_t id) {
    const ObjObject* o = objset_get_object(id);
    return o && o->name.compare(0, 10, "ef_refrac_") == 0;
}
// Unpacks the word made by pack_colour into red, green, blue, alpha bytes. refraction_after undoes
// the two steps in reverse order.
void refraction_before(uint32_t argb, int node) {
    if (node >= 0) return;  // an occlusion prune, not a draw
    const uint8_t c[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
    efc_refraction_setup();
    particle_refraction_begin(c);
}
void refraction_after(uint32_t, int node) {
    if (node >= 0) return;
    particle_refraction_end();
    efc_refraction_end();
}
const ObjEntryCallbacks kRefractionHooks{refraction_before, refraction_after};

// Clamps to 0..1 and truncates, with alpha in the top byte: (1, 0.5, 0, 1) becomes 0xFFFF7F00.
uint32_t pack_colour(const float c[4]) {
    auto byte = [](float v) { return uint32_t(v <= 0.f ? 0.f : v >= 1.f ? 255.f : v * 255.f); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

void draw_objects(EmitterInstance& in) {
    ParticleSystem& s = particle_sys();
    if (!in.kind->model) return;
    // The whole state is copied here and put back after the loop, so the per-particle settings
    // held in it do not reach later draws.
    ObjDrawState saved = objdraw_state;
    for (int32_t i = in.first; i >= 0; i = s.particles[i].next) {
        Particle& p = s.particles[i];
        if (!particle_evaluate(in, p)) continue;
        Mat4 m;
        in.kind->model(in, p, m);
        int n = 0;
        if (in.frames->count[0] > 1) {
            const uint32_t rf = in.record->flags;
            const float phase = (rf & (RF_REROLL | RF_RANDOM_PHASE)) ? p.phase : p.t;
            // Picks the object by phase: with 4 objects, 0.6 gives number 2. A phase of 1.0 would
            // give 4, one past the end, so it is held at 3.
            n = int(float(in.frames->count[0]) * phase);
            if (n >= in.frames->count[0]) n = in.frames->count[0] - 1;
        }
        const int32_t id = in.frames->object_ids[0] + n;
        objdraw_set_matrix(m.m);
        if (refraction_object(id)) {
            ObjDrawState& st = objdraw_state;
            // Layer, hooks and colour word apply to this one entry and are put back at once,
            // because the next particle may pick an object without the refraction prefix.
            const int layer = objdraw_set_layer(9);
            st.entry_cb = &kRefractionHooks;
            st.callback_word = pack_colour(E.C);
            put_obj_immediate(id);
            st.entry_cb = saved.entry_cb;
            st.callback_word = saved.callback_word;
            objdraw_set_layer(layer);
            continue;
        }
        objdraw_set_colour(E.C);
        // An alpha that differs from 1 goes through the translucent path, the others are drawn
        // directly.
        if (std::fabs(E.C[3] - 1.0f) >= kEps) put_obj_trnsl(id, E.C[3]);
        else put_obj_immediate(id);
    }
    objdraw_state = saved;
}
}  // namespace

// frames[i] belongs to records[i], so lookups by record number rely on this order. The first
// record that fails ends the build, leaving the earlier ones filled in.
bool particle_batches_build() {
    ParticleSystem& s = particle_sys();
    s.batch_count = 0;
    for (size_t i = 0; i < s.file->records.size(); ++i) {
        const SubEmitterDef& R = s.file->records[i];
        const bool ok = R.tex_source == 1 ? frames_object(R, s.frames[i]) : frames_sprite(R, s.frames[i]);
        if (!ok) return false;
    }
    return true;
}

void particle_snapshot_take(ParticleSnapshot& s) {
    s = ParticleSnapshot{};
    mat_identity(s.view);
    mat_identity(s.inverse_view);
    const Camera* c = effect_scene_camera();
    // Without a camera the defaults and the two identity matrices set above remain.
    if (!c) return;
    s.focal = c->focal != 0.f ? c->focal : 1.0f;
    s.inv_focal = 1.0f / s.focal;
    const float w = c->width > 0 ? c->width : 640.0f, h = c->height > 0 ? c->height : 480.0f;
    // Limits are pixels from the view centre and span 1.25 times the view: a width of 640 gives
    // -400 to 400, a height of 480 gives -300 to 300.
    s.x_min = -0.625f * w, s.x_max = 0.625f * w;
    s.y_min = -0.625f * h, s.y_max = 0.625f * h;
    s.centre_x = c->shift_px[0], s.centre_y = c->shift_px[1];
    std::memcpy(s.eye, c->eye, sizeof s.eye);
    const float t = std::tan(c->fov_y / 2.0f);
    // Zoom is relative to a 50 degree vertical field of view: exactly 1 there and larger for a
    // narrower view. fov_y is in radians, and a tangent near zero falls back to 1.
    s.zoom = std::fabs(t) < kEps ? 1.0f : std::tan(25.0f * float(M_PI) / 180.0f) / t;
    std::memcpy(s.view.m, c->view, sizeof s.view.m);
    // The rigid inverse is enough for a view matrix that only rotates and moves; to_world depends
    // on it to undo the view exactly.
    s.inverse_view = s.view;
    mat_rigid_inverse(s.inverse_view);
}

// Leaves its results in the shared particle_eval, so they must be used before the next particle is
// evaluated. False means that the particle is not drawn this frame. The call also changes state: a
// bounce restarts the particle, and live child instances receive new motion, size and colour.
bool particle_evaluate(EmitterInstance& I, Particle& p) {
    if (p.flags & PP_KILL) return false;
    const float a = p.age;
    float pos[3], vel[3];
    if (I.flags & PI_TARGET) {
        std::memcpy(pos, I.origin, sizeof pos);
        std::memcpy(vel, I.pending_move, sizeof vel);
    } else if (I.flags & PI_PERSISTENT) {
        // Persistent particles have their current position in `spawn`; age does not enter into it.
        std::memcpy(pos, p.spawn, sizeof pos);
        std::memcpy(vel, p.vel, sizeof vel);
    } else if (I.drag == 0.0f) {
        for (int k = 0; k < 3; ++k) {
            const float g = (I.flags & PI_ACCEL) ? I.accel[k] : 0.0f;
            // Position comes straight from the age, not from stepping. With velocity 2,
            // acceleration -0.1 and age 10, vel is 1 and the particle is 10 from its spawn point.
            vel[k] = g * a + p.vel[k];
            pos[k] = p.spawn[k] + vel[k] * a;
        }
        if (!(I.flags & PI_ACCEL))
            for (int k = 0; k < 3; ++k) pos[k] = p.spawn[k] + p.vel[k] * a;
    } else {
        const float K = I.drag_inv, k = I.drag;
        // The slowed time rises ever more slowly towards K: with drag 0.5 and drag_inv 2, b(2) is
        // 1 and b(6) is 1.5. A dragged particle thus covers a limited distance from its start
        // velocity.
        auto b = [&](float x) { return K * (1.0f - 1.0f / (k * x + 1.0f)); };
        const float prev = a - 1.0f > 0.0f ? a - 1.0f : 0.0f;
        const float ba = b(a), c = ba - b(prev);
        E.drag_factor = ba;
        for (int q = 0; q < 3; ++q) {
            const float g = (I.flags & PI_ACCEL) ? I.accel[q] : 0.0f;
            pos[q] = p.spawn[q] + g * a + ba * (p.vel[q] - g);
            // Equals the position now minus the position one unit of age earlier, or since birth
            // when younger than that.
            vel[q] = (p.vel[q] - g) * c + g * (a - prev);
        }
    }
    // Size and colour come before the plane test, which uses E.S for its offsets and E.C for the
    // bounce.
    particle_eval_size(I, p, p.t);
    particle_eval_colour(I, p, p.t);
    // FLT_MAX in the distance marks a particle without a plane. Otherwise d is the signed
    // distance, positive on the side the normal points to, which requires a unit normal.
    if (p.clip[3] != FLT_MAX) {
        const float* n = p.clip;
        const float d = n[0] * pos[0] + n[1] * pos[1] + n[2] * pos[2] - p.clip[3];
        if (I.record->flags & RF_CLAMP) {
            const float h = I.kind->clamp_offset * E.S[1];
            // Pushes the particle out along the normal until it is h away: d = -0.2 and h = 0.5
            // move it by 0.7.
            if (d < h)
                for (int k = 0; k < 3; ++k) pos[k] += n[k] * (h - d);
        } else if (!(p.flags & PP_BOUNCE)) {
            if (!(I.record->flags & RF_NO_HIDE) && d < I.kind->hide_offset * E.S[1]) return false;
        } else if (d < -0.01f) {
            // A bounce starts a new flight from age 0 at the point on the plane. PP_BOUNCE is
            // cleared, so it happens once; after that the particle falls under the hide test.
            p.age = 0;
            p.t = 0;
            p.flags &= ~PP_BOUNCE;
            const float nv = n[0] * vel[0] + n[1] * vel[1] + n[2] * vel[2];
            for (int k = 0; k < 3; ++k) {
                p.spawn[k] = pos[k] - n[k] * d;
                // Halves the velocity and reverses its part along the normal: with the normal up,
                // (2, -4, 0) has nv = -4 and becomes (1, 2, 0).
                p.vel[k] = 0.5f * vel[k] - nv * n[k];
            }
            for (int k = 0; k < 4; ++k) {
                // Colours are stored with 5 fraction bits, and 255 times 32 is 8160. The new
                // flight starts from the colour just shown, limited to the 16-bit range.
                const float x = E.C[k] * 8160.0f;
                p.colour_start[k] = int16_t(x > 32767.f ? 32767.f : x < -32768.f ? -32768.f : x);
            }
        }
    }
    std::memcpy(E.local, pos, sizeof E.local);
    std::memcpy(E.V, vel, sizeof E.V);
    if (I.record->kind == 15) std::memcpy(E.P, pos, sizeof E.P);
    else xform(*I.matrix, pos, E.P);
    if (!(I.flags & PI_NO_FRUSTUM)) {
        const ParticleSnapshot& s = particle_sys().snap;
        const float z = E.P[2];
        // The camera looks down negative z. This test must come first, because it also keeps the
        // divisions below away from zero.
        if (z < -550.0f || z > -0.1f) return false;
        const float x = E.P[0] * s.focal / -z + s.centre_x, y = E.P[1] * s.focal / -z + s.centre_y;
        // Only the particle's centre is tested, so the limits wider than the view leave room for
        // its extent. With focal 600, x = 50 at z = -100 lands 300 from the centre, inside 400.
        if (x < s.centre_x + s.x_min || x > s.centre_x + s.x_max || y < s.centre_y + s.y_min || y > s.centre_y + s.y_max)
            return false;
    }
    // A dragged particle turns by the same slowed time as it moves, so its rotation levels off
    // together with its flight.
    const float spin_t = I.drag != 0.0f ? E.drag_factor : a;
    for (int k = 0; k < 3; ++k) E.A[k] = (I.flags & PI_SPIN) ? p.angles[k] + p.spin[k] * spin_t : p.angles[k];
    particle_eval_frames(p, I, p.t);
    ParticleSystem& sys = particle_sys();
    for (int c = 0; c < 2; ++c) {
        // The id carries a generation, so it is checked before its low 16 bits are used as an
        // index; the slot may hold another instance by now. Particles rejected above never get
        // here and leave their children as they were.
        if (!p.child[c] || !instance_alive(p.child[c])) continue;
        EmitterInstance& ch = sys.instances[p.child[c] & 0xFFFF];
        float len2 = 0;
        for (int k = 0; k < 3; ++k) {
            // The origin itself is not changed here; the child gets the offset and its length as a
            // pending move.
            ch.pending_move[k] = pos[k] - ch.origin[k];
            len2 += ch.pending_move[k] * ch.pending_move[k];
        }
        ch.pending_distance = std::sqrt(len2);
        const SubEmitterDef& R = *ch.record;
        int16_t cs[4], ce[4];
        particle_colour_expand(R.colour_start, cs);
        particle_colour_expand(R.colour_end, ce);
        for (int k = 0; k < 3; ++k) {
            // Scaled from the record's values, not the child's current ones, so repeated frames do
            // not compound: a record size of 2 under a parent size of 1.5 gives 3 each time.
            ch.size_start[k] = R.size_start[k] * E.S[k];
            ch.size_delta[k] = (R.size_end[k] - R.size_start[k]) * E.S[k];
        }
        for (int k = 0; k < 4; ++k) {
            const float s0 = float(cs[k]) * E.C[k], e0 = float(ce[k]) * E.C[k];
            ch.colour_start[k] = int16_t(std::fmax(-32768.f, std::fmin(32767.f, s0)));
            // The delta is taken after both ends are multiplied by the parent's colour, so start
            // plus delta meets the scaled end colour, within truncation and the 16-bit limits.
            ch.colour_delta[k] = int16_t(std::fmax(-32768.f, std::fmin(32767.f, e0 - s0)));
        }
    }
    return true;
}

// Returns the number of vertices written. Rejected particles leave no gap, and a particle is
// started only when all its vertices fit below `limit`.
int particle_build_instance(const EffectDrawState* material, EmitterInstance& in, float* out, int limit) {
    const int format = format_of(material);
    const ParticleVertexBuilder fn = format >= 0 && format <= 6 ? in.kind->builders[format] : nullptr;
    if (!fn) return 0;  // a kind paired with a format it does not build writes nothing
    const int per = in.kind->vertex_count;
    const int stride = particle_vertex_stride(format) / 4;
    ParticleSystem& s = particle_sys();
    int n = 0;
    for (int32_t i = in.first; i >= 0 && n + per <= limit; i = s.particles[i].next) {
        Particle& p = s.particles[i];
        if (!particle_evaluate(in, p)) continue;
        fn(in, p, out + size_t(n) * size_t(stride));
        n += per;
    }
    return n;
}

// Turns a strip of n vertices, starting at index b, into quads. For n = 6 and b = 0 it writes 0,
// 1, 3, 2, 2, 3, 5, 4 and returns 8. The count fits an even n, and `out` needs room for that many.
int particle_strip_indices(int n, uint16_t* out, int b) {
    if (n < 4) return 0;
    for (int s = 0; s < n / 2 - 1; ++s, b += 2) {
        *out++ = uint16_t(b);
        *out++ = uint16_t(b + 1);
        *out++ = uint16_t(b + 3);
        *out++ = uint16_t(b + 2);
    }
    return 2 * n - 4;
}

// Reorders packed ARGB into red, green, blue, alpha and adds 5 fraction bits: 0x80FF0000 gives
// 8160, 0, 0, 4096.
void particle_colour_expand(uint32_t c, int16_t out[4]) {
    out[0] = int16_t(((c >> 16) & 255) << 5);
    out[1] = int16_t(((c >> 8) & 255) << 5);
    out[2] = int16_t((c & 255) << 5);
    out[3] = int16_t(((c >> 24) & 255) << 5);
}

// Saturates instead of wrapping: 8160 times 5 would be 40800 and is held at 32767.
void particle_colour_scale(int16_t c[4], const float m[4]) {
    for (int k = 0; k < 4; ++k) {
        const float x = float(c[k]) * m[k];
        c[k] = int16_t(x > 32767.f ? 32767.f : x < -32768.f ? -32768.f : x);
    }
}

// Works in two passes over the batches. The first fixes each instance's matrix and visibility and
// draws strips and depth-sorted instances singly; the second draws what is left, batch by batch.
// PI_SKIP links them, as whoever handles an instance sets it.
void particle_draw_prepare() {
    ParticleSystem& s = particle_sys();
    if (!s.ready) return;
    // Taken before any drawing, since the frustum test and to_world read this snapshot.
    particle_snapshot_take(s.snap);
    g_draw_serial = 0;
    const float step = frame_time_factor() * effect_time_scale();
    // A step near zero, as when time stands still, gives 1 instead of a division by zero.
    E.inv_step = std::fabs(step) < kEps ? 1.0f : 1.0f / step;
    E.strip_prev_particle = nullptr;
    for (int bi = 0; bi < s.batch_count; ++bi) {
        ParticleBatch& b = s.batches[bi];
        b.vertex_total = 0;
        for (int32_t i = b.first; i >= 0; i = s.instances[i].next) {
            EmitterInstance& in = s.instances[i];
            b.vertex_total += in.vertex_count;
            const int layer = int((in.flags >> PI_LAYER_SHIFT) & 3u);
            // Set or cleared anew each frame, because the drawing functions leave the flag set
            // behind them.
            if (layer < s.min_draw_layer || (in.flags & PI_HIDDEN)) in.flags |= PI_SKIP;
            else in.flags &= ~PI_SKIP;
            const int pos_only = (in.record->flags & RF_POSITION_ONLY) ? 1 : 0;
            // Looking the matrix up also marks the locator in use, so it is done for hidden
            // instances too; otherwise their record could be given away. Index 0 is the view-world
            // matrix and 1 the position-only one, while unattached instances use locator 0, the
            // plain view.
            in.matrix = (in.flags & PI_ATTACHED) ? &locator_get_matrix(int32_t(in.flags >> PI_LOCATOR_SHIFT), pos_only)
                                                 : &locator_get_matrix(0, 0);
            if (!b.material) continue;
            const int kind = in.record->kind;
            if (kind == 6 || kind == 10 || kind == 13 || kind == 15) {
                // Cleared for every instance so that a strip does not continue from the one before
                // it.
                E.strip_counter = 0;
                draw_strip(in, b);
            } else {
                const uint32_t mode = (in.flags >> PI_DRAW_MODE_SHIFT) & 3u;
                if (mode == 1 || mode == 2) {
                    int pass = b.pass;
                    // Moves the draw seven passes earlier but not below 0: pass 10 becomes 3, pass
                    // 4 becomes 0.
                    if (in.flags & PI_PASS_SHIFT) pass = b.pass - 7 > 0 ? b.pass - 7 : 0;
                    draw_sorted(in, b, pass > 23 ? 23 : pass);
                }
            }
        }
    }
    // Runs after the first pass is complete, when each remaining instance has its matrix and its
    // skip flag.
    for (int bi = 0; bi < s.batch_count; ++bi) {
        ParticleBatch& b = s.batches[bi];
        if (b.vertex_total <= 0) continue;
        if (b.material) {
            draw_batch(b);
            continue;
        }
        for (int32_t i = b.first; i >= 0; i = s.instances[i].next) {
            EmitterInstance& in = s.instances[i];
            if (in.flags & PI_SKIP) continue;
            in.flags |= PI_SKIP;
            draw_objects(in);
        }
    }
    s.updated_since_draw = false;
}

// Turns a queued batch back into an effect draw. `user` is the draw state that queue stored, so
// that state must still exist when the renderer gets here.
void particle_effect_draw(const ObjEffectBatch* batch, const ObjEffectBatch*) {
    if (!batch || !batch->user) return;
    EffectBatch b{static_cast<const EffectDrawState*>(batch->user), int32_t(batch->first), int32_t(batch->count), nullptr};
    effect_draw_batch(b, true);
}

// Bytes come in red, green, blue, alpha order and become 0..1. Each begin needs its
// particle_refraction_end, which puts the colour mask back.
void particle_refraction_begin(const uint8_t colour[4]) {
    if (!colour) return;
    const float overlay[5] = {-1800.0f, float(colour[0]) / 255.0f, float(colour[1]) / 255.0f, float(colour[2]) / 255.0f,
                              float(colour[3]) / 255.0f};
    efc_overlay_apply(overlay);
}

void particle_refraction_end() { efc_overlay_restore(); }

const EffectDrawState* instance_material_of(int emitter) {
    ParticleSystem& s = particle_sys();
    if (!s.ready || !s.file) return nullptr;
    const EmitterDef* d = particle_def(*s.file, emitter);
    if (!d || d->count == 0) return nullptr;
    const int b = s.frames[d->first].batch;
    return b >= 0 && b < s.batch_count ? s.batches[b].material : nullptr;
}

// The count is zeroed first, so a failed lookup does not leave an old value with the caller. The
// returned array stays the system's: borrow it, do not free it.
const float* instance_frames_of(int emitter, int* count) {
    ParticleSystem& s = particle_sys();
    if (count) *count = 0;
    if (!s.ready) return nullptr;
    const EmitterDef* d = particle_def(*s.file, emitter);
    if (!d || d->count == 0) return nullptr;
    const ParticleFrames& f = s.frames[d->first];
    if (count) *count = f.count[0];
    return f.frames[0] ? f.frames[0][0] : nullptr;
}
