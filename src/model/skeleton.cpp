// Skeleton evaluation: lazy key decoding, Hermite curves, the bone walk, IK chains
// and pose blending.
#include "model/skeleton.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "base/quat.h"

namespace {

EvalContext g_ctx = {};
constexpr uint16_t kEndWord = 0x2001;

bool is_end_word(uint16_t h) { return (h & 0x3fff) == kEndWord; }
bool is_constant(uint16_t h) { return (h & 0x3fff) == 0x2000; }
int payload_of(uint16_t h) { return h >> 14; }

// A payload half past the end of the image reads as 0.
float half_at(const MotChannel& c, const uint8_t* p) {
    return p >= c.first && c.end - p >= 2 ? half_to_float(bytes::get_u16le(p)) : 0.0f;
}

const uint8_t* key_decode(const MotChannel& c, const uint8_t* p, MotKey& k) {
    const MotWords w{c.first, c.end};
    const uint16_t h = mot_word_at(w, p);
    k = MotKey{float(h & 0x1fff), 0.0f, 0.0f, 0.0f};
    const int n = payload_of(h);
    p += 2;
    if (n >= 1) k.value = half_at(c, p);
    if (n >= 2) k.in_tangent = k.out_tangent = half_at(c, p + 2);
    if (n == 3) k.out_tangent = half_at(c, p + 4);
    return p + 2 * n;
}

// Counts the channel's key run at `pos` and leaves `pos` after it.
void channel_scan_keys(MotChannel& c, const uint8_t*& pos, const uint8_t* end) {
    c.first = pos;
    c.end = end;
    c.count = 0;
    c.left = 0;
    const MotWords w{pos, end};
    uint16_t h = mot_word_at(w, pos);
    if (is_end_word(h)) return;
    if (is_constant(h)) {
        c.a = MotKey{0, 0, 0, half_to_float(end - pos >= 4 ? bytes::get_u16le(pos + 2) : 0)};
        c.count = 1;
        pos = end - pos >= 4 ? pos + 4 : end;
        return;
    }
    uint32_t count = 0;
    const uint8_t* p = pos;
    do {
        ++count;
        const int n = payload_of(h);
        p = (end - p) >= 2 * (1 + n) ? p + 2 * (1 + n) : end;
        h = mot_word_at(w, p);
    } while (p < end && (h & 0x1fff) != 0 && !is_end_word(h));
    pos = p;
    c.count = uint16_t(count > 0xffff ? 0xffff : count);
    if (c.count >= 2) {
        c.left = uint16_t(c.count - 2);
        c.pos = key_decode(c, key_decode(c, c.first, c.a), c.b);
    } else {
        key_decode(c, c.first, c.a);
        c.pos = c.first;
    }
}

void channel_rewind(MotChannel& c) {
    c.left = uint16_t(c.count - 2);
    c.pos = key_decode(c, key_decode(c, c.first, c.a), c.b);
}

// Most channels hold no keys or one: those answer here without the call (nine channels a
// bone, every bone, both halves of every robot, every frame).
inline float channel_value(MotChannel& c, float t) {
    if (c.count >= 2) return channel_eval(c, t);
    return c.count == 1 ? c.a.value : c.rest;
}

Vec3 channel_eval3(MotChannel* c, float t) { return {channel_value(c[0], t), channel_value(c[1], t), channel_value(c[2], t)}; }

// A bone's three channels from `k`, the ones without keys to walk from its held values.
inline float bone_channel(Bone& b, int k, float t) { return (b.keyed >> k) & 1 ? channel_eval(b.ch[k], t) : b.held[k]; }
inline Vec3 bone_channels3(Bone& b, int k, float t) {
    return {bone_channel(b, k, t), bone_channel(b, k + 1, t), bone_channel(b, k + 2, t)};
}

void hold_channels(Bone& b) {
    b.keyed = 0;
    b.values_held = 0;
    for (int k = 0; k < 9; ++k) {
        const MotChannel& c = b.ch[k];
        if (c.count >= 2) b.keyed = uint16_t(b.keyed | 1u << k);
        b.held[k] = c.count == 1 ? c.a.value : c.rest;
    }
}

// The top matrix turned in place: the same sums as multiplying by the rotation's matrix,
// without the terms of its zeros and ones (three of these per bone, every robot, every frame).
void mul_top_rot(int axis, float s, float c) { mtx_rotate_sc(axis, s, c); }

void rotate_top(int axis, float angle) {
    if (angle == 0.0f) return;
    float sc[2];
    math_sincos(angle, sc);
    mul_top_rot(axis, sc[0], sc[1]);
}

void apply_scale(const Vec3& s) {
    if (std::fabs(1.0f - s.x) > 0.01f || std::fabs(1.0f - s.y) > 0.01f || std::fabs(1.0f - s.z) > 0.01f)
        mtx_scale_xyz(s.x, s.y, s.z);
}

// The top matrix taken from the parent's world to the bone's.
void bone_local_matrix(const Bone& b) {
    if (b.trans.x != 0.0f || b.trans.y != 0.0f || b.trans.z != 0.0f) mtx_translate_vec(b.trans);
    if (b.local_frame) mtx_reset_rotation();
    rotate_top(2, b.rot.z);
    rotate_top(1, b.rot.y);
    rotate_top(0, b.rot.x);
    apply_scale(b.scale);
}

void rotate_on(Mat4& m, int axis, float angle) {
    if (angle == 0.0f) return;
    float sc[2];
    math_sincos(angle, sc);
    if (axis == 0) mat_rot_x_sc(m, sc[0], sc[1]);
    else if (axis == 1) mat_rot_y_sc(m, sc[0], sc[1]);
    else mat_rot_z_sc(m, sc[0], sc[1]);
}

// The same steps as bone_local_matrix on `m` instead of the stack's top: a plain bone's world
// is made in place from its parent's (no push, copy out and pop per bone).
void bone_local_matrix_on(const Bone& b, Mat4& m) {
    if (b.trans.x != 0.0f || b.trans.y != 0.0f || b.trans.z != 0.0f) mat_translate(m, b.trans.x, b.trans.y, b.trans.z);
    if (b.local_frame) {
        const float x = m.m[3], y = m.m[7], z = m.m[11];
        mat_identity(m);
        m.m[3] = x;
        m.m[7] = y;
        m.m[11] = z;
    }
    rotate_on(m, 2, b.rot.z);
    rotate_on(m, 1, b.rot.y);
    rotate_on(m, 0, b.rot.x);
    const Vec3& sc = b.scale;
    if (std::fabs(1.0f - sc.x) > 0.01f || std::fabs(1.0f - sc.y) > 0.01f || std::fabs(1.0f - sc.z) > 0.01f)
        mat_scale(m, sc.x, sc.y, sc.z);
}

bool zero_triple(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Two zero triples (either sign) are both the identity rotation, whose blend is the same at
// every weight: made once. Most bones of a blending walk turn neither way.
const Vec3& zero_blend() {
    static const Vec3 r = [] {
        Vec3 o;
        euler_lerp_zyx({0, 0, 0}, {0, 0, 0}, 0.5f, o);
        return o;
    }();
    return r;
}

// kind: 0 translation, 1 rotation, 2 scale, 3 IK target.
void bone_blend(const Bone& b, Vec3& eval, Vec3& last, Vec3& cap, int kind) {
    last = eval;
    const uint32_t mode = g_ctx.mode;
    if (!(mode & EVAL_BLEND)) return;
    const bool height = (mode & EVAL_CAPTURE) && (mode & EVAL_ROOT_HEIGHT);
    if (kind == 0 && b.index == g_ctx.root_bone && height) {
        g_ctx.root_dy = eval.y - cap.y;
        cap.y = eval.y;
    } else if (kind == 1) {
        if (zero_triple(cap) && zero_triple(eval)) eval = zero_blend();
        else euler_lerp_zyx(cap, eval, g_ctx.weight, eval);
        last = eval;
        return;
    } else if (kind == 3 && height) {
        cap.y += g_ctx.root_dy;
    }
    const float w = g_ctx.weight;
    eval = {cap.x + (eval.x - cap.x) * w, cap.y + (eval.y - cap.y) * w, cap.z + (eval.z - cap.z) * w};
    last = eval;
}

void scale_step(Bone& b, float t) {
    b.values_held = 0;
    if (g_ctx.mode & EVAL_CAPTURE) b.cap_scale = b.last_scale;
    b.scale = bone_channels3(b, 6, t);
    bone_blend(b, b.scale, b.last_scale, b.cap_scale, 2);
    apply_scale(b.scale);
}

// The values and blend state of a walk that neither captures nor blends (most walks): what
// bone_blend leaves then, without its calls (nine channels a bone, every bone walked).
// Most bones have no keyed channel: their values stay as the last plain walk left them.
inline void plain_values(Bone& b, float t) {
    if (b.values_held) return;
    b.trans = b.last_trans = bone_channels3(b, 0, t);
    b.rot = b.last_rot = bone_channels3(b, 3, t);
    b.scale = b.last_scale = bone_channels3(b, 6, t);
    b.values_held = b.keyed == 0;
}

// The bone's translation, rotation and scale at `t`, captured and blended as the walk asks.
void bone_local_values(Bone& b, float t) {
    const uint32_t mode = g_ctx.mode;
    if (!(mode & (EVAL_CAPTURE | EVAL_BLEND))) {
        plain_values(b, t);
        return;
    }
    b.values_held = 0;
    if (mode & EVAL_CAPTURE) {
        b.cap_trans = b.last_trans;
        if (b.index == g_ctx.root_bone) {
            g_ctx.root_offset.x = b.last_trans.x;
            g_ctx.root_offset.z = b.last_trans.z;
            b.cap_trans.x = 0.0f;
            b.cap_trans.z = 0.0f;
        }
        b.cap_rot = b.last_rot;
        if ((mode & EVAL_TURN) && b.index == g_ctx.turn_bone)
            b.cap_rot.y = angle_wrap_pi(b.cap_rot.y + g_ctx.turn_angle);
        b.cap_scale = b.last_scale;
    }
    b.trans = bone_channels3(b, 0, t);
    b.rot = bone_channels3(b, 3, t);
    b.scale = bone_channels3(b, 6, t);
    bone_blend(b, b.trans, b.last_trans, b.cap_trans, 0);
    bone_blend(b, b.rot, b.last_rot, b.cap_rot, 1);
    bone_blend(b, b.scale, b.last_scale, b.cap_scale, 2);
}

void bone_local_transform(Bone& b, float t) {
    bone_local_values(b, t);
    bone_local_matrix(b);
}

void bone_apply_ik_overrides(Bone& b) {
    for (IkOverride& o : g_ctx.ik) {
        if (o.bone != b.index) continue;
        o.reported = b.ik_target;
        if (o.mode & 1) b.ik_target = o.v;
        else if (o.mode & 2) b.ik_target = vec3_add(b.ik_target, o.v);
        o.mode = 0;
    }
}

void store_top(Bone& b) { mtx_get_current(&b.world); }

// Cosine clamped into [-1, 1]; the sine is 0 at the clamps.
void law_of_cosines(float c, float& cos_out, float& sin_out) {
    if (c > 1.0f) { cos_out = 1.0f; sin_out = 0.0f; }
    else if (c < -1.0f) { cos_out = -1.0f; sin_out = 0.0f; }
    else if (std::isnan(c)) { cos_out = 1.0f; sin_out = 0.0f; }
    else { cos_out = c; sin_out = std::sqrt(1.0f - c * c); }
}

void bone_ik_solve(Skeleton& s, Bone& root, float t) {
    // The chain shape was checked when the skeleton file was read.
    Bone* j1 = root.children[0];
    Bone* j2 = root.chain == 2 ? j1->children[0] : nullptr;
    Bone* eff = (j2 ? j2 : j1)->children[0];
    if (!eff->ch[0].count && !eff->ch[1].count && !eff->ch[2].count) {
        bone_local_transform(*j1, t);
        store_top(*j1);
        if (j2) {
            bone_local_transform(*j2, t);
            store_top(*j2);
        }
        return;
    }
    j1->trans = {0, 0, 0};
    j1->values_held = 0;
    if (j2) j2->values_held = 0;
    const uint32_t mode = g_ctx.mode;
    if (mode & EVAL_CAPTURE) {
        root.cap_ik = {root.last_ik.x - g_ctx.root_offset.x, root.last_ik.y, root.last_ik.z - g_ctx.root_offset.z};
        if (mode & EVAL_TURN) {
            Mat4 r;
            mat_identity(r);
            mat_rot_y(r, g_ctx.turn_angle);
            mat_transform_point_to(r, root.cap_ik, root.cap_ik);
        }
    }
    const Vec3 target = channel_eval3(&eff->ch[0], t);
    if (s.motion_flags & MOTION_FLAG_IK_RELATIVE) {
        mtx_transform_point(target, root.ik_target);
    } else {
        root.ik_target = target;
        bone_apply_ik_overrides(root);
    }
    bone_blend(root, root.ik_target, root.last_ik, root.cap_ik, 3);
    Vec3 local;
    mtx_push();
    mtx_invert_rigid();
    mtx_transform_point(root.ik_target, local);
    mtx_pop();

    float zang = 0.0f, yang = 0.0f;
    const float rxy2 = local.x * local.x + local.y * local.y;
    if (rxy2 > 0.0001f) {
        const float r = std::sqrt(rxy2);
        mul_top_rot(2, local.y / r, local.x / r);
        zang = math_atan2(local.y, local.x);
        local = {r, 0.0f, local.z};
    }
    const float rxz2 = local.x * local.x + local.z * local.z;
    if (rxz2 > 0.0001f) {
        const float r = std::sqrt(rxz2);
        mul_top_rot(1, -local.z / r, local.x / r);
        yang = math_atan2(-local.z, local.x);
        local = {r, local.y, 0.0f};
    }
    const float dist = local.x;
    if (!j2) {
        j1->rot = {0.0f, yang, zang};
        scale_step(*j1, t);
        store_top(*j1);
        return;
    }
    const float l1 = j2->desc->rest[0], l2 = eff->desc->rest[0];
    float c1, s1, c2, s2;
    law_of_cosines((dist * dist + l1 * l1 - l2 * l2) / (2.0f * l1 * dist), c1, s1);
    if (s1 != 0.0f && j2->chain == 0) s1 = -s1;
    mul_top_rot(2, s1, c1);
    j1->rot = {0.0f, yang, zang};
    scale_step(*j1, t);
    store_top(*j1);
    if (l1 != 0.0f) mtx_translate_vec({l1, 0.0f, 0.0f});
    j2->trans = {l1, 0.0f, 0.0f};
    law_of_cosines((l1 * l1 + l2 * l2 - dist * dist) / (2.0f * l1 * l2), c2, s2);
    if (s2 != 0.0f && j2->chain == 1) s2 = -s2;
    mul_top_rot(2, s2, -c2);
    j2->rot = {0.0f, 0.0f, math_atan2(s2, -c2)};
    scale_step(*j2, t);
    store_top(*j2);
}

// The other kinds work on the matrix stack (the IK solve reads and turns its top), loaded
// with the parent's world.
void bone_eval_on_stack(Skeleton& s, Bone& b, float t, const Mat4& parent) {
    mtx_push_load(parent);
    switch (b.kind) {
        case 2:
            bone_local_transform(b, t);
            mtx_push();
            bone_ik_solve(s, b, t);
            mtx_pop();
            break;
        case 3:
            mtx_pop();
            mtx_push_load(b.world);
            break;
        case 4: {
            b.values_held = 0;
            const Vec3 tr = {b.desc->rest[0], 0.0f, 0.0f};
            b.trans = tr;
            if (tr.x != 0.0f) mtx_translate_vec(tr);
            if (b.local_frame) mtx_reset_rotation();
            b.rot = {0, 0, 0};
            scale_step(b, t);
            break;
        }
        default: break;
    }
    store_top(b);
    mtx_pop();
}

const Mat4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The same steps the walk takes for a plain bone, from the values and parent the walk left:
// a pending bone's parent is pending too or was made by that walk.
void settle_bone(Bone& b) {
    if (!b.pending) return;
    if (b.parent) settle_bone(*b.parent);
    b.world = b.parent ? b.parent->world : kIdentity;
    bone_local_matrix_on(b, b.world);
    b.pending = 0;
}

void settle_all(Skeleton& s) {
    for (Bone& b : s.bones) settle_bone(b);
}

bool mark_plain(Bone& b) {
    bool plain = b.kind <= 1;
    for (int c = 0; c < b.child_count; ++c) plain = mark_plain(*b.children[c]) && plain;
    b.plain = plain ? 1 : 0;
    return plain;
}

// One bone of the walk, its parent's world made (the walk runs in depth-first order).
inline void bone_eval(Skeleton& s, Bone& b, float t, const Mat4& parent) {
    if (b.kind <= 1) {
        bone_local_values(b, t);
        if (s.defer && b.plain) {
            b.pending = 1;
        } else {
            b.world = parent;
            bone_local_matrix_on(b, b.world);
        }
    } else {
        bone_eval_on_stack(s, b, t, parent);
    }
}

// The walk as one pass over the walked bones in depth-first order (the order a walk down the
// children takes), without reading a bone's children: a left-out subtree is one jump.
void skel_walk(Skeleton& s, float t) {
    const bool skipping = s.skip & 0x80000000u;
    const uint32_t skip_bone = s.skip & 0x7fffffffu;
    const WalkStep* o = s.order.data();
    const size_t n = s.order.size();
    Bone* bones = s.bones.data();
    for (size_t i = 0; i < n;) {
        const WalkStep& w = o[i];
        if (skipping && uint32_t(w.bone) == skip_bone) {
            i = size_t(w.end);
            continue;
        }
        Bone& b = bones[w.bone];
        bone_eval(s, b, t, w.parent >= 0 ? bones[w.parent].world : kIdentity);
        ++i;
    }
}

void order_walk(Skeleton& s, int bone, int parent) {
    const size_t at = s.order.size();
    s.order.push_back(WalkStep{int16_t(bone), int16_t(parent), 0});
    const Bone& b = s.bones[size_t(bone)];
    for (int c = 0; c < b.child_count; ++c)
        if ((b.walked_children >> c) & 1) order_walk(s, b.children[c]->index, bone);
    s.order[at].end = int16_t(s.order.size());
}

// The walk's order, made again whenever the walked children change.
void make_order(Skeleton& s) {
    s.order.clear();
    if (!s.bones.empty()) order_walk(s, 0, -1);
}

int skeleton_depth(const Skeleton& s, int b) {
    int best = 0;
    for (int c = 0; c < s.bones[size_t(b)].child_count; ++c) {
        const int d = skeleton_depth(s, s.bones[size_t(b)].children[c]->index);
        if (d > best) best = d;
    }
    return best + 1;
}

// Leaves each visited bone's mark in `state` (1 before the marker, 2 from it on, 0 not
// visited); the list is matched against it afterwards, once per entry instead of once per bone.
void mark_walk(const Skeleton* s, int b, int32_t marker, bool& mark, uint8_t* state) {
    if ((s->skip & 0x80000000u) && uint32_t(b) == (s->skip & 0x7fffffffu)) return;
    if (b == marker) mark = true;
    state[b] = mark ? 2 : 1;
    const MotBoneDesc& d = s->header->bones[size_t(b)];
    for (int c = 0; c < d.child_count; ++c) mark_walk(s, d.children[c], marker, mark, state);
}

}  // namespace

EvalContext& eval_context() { return g_ctx; }

void eval_setup(uint32_t mode, float weight, float turn_angle, int32_t root_bone, int32_t turn_bone) {
    g_ctx.mode = mode & ~uint32_t(0x18);
    g_ctx.weight = weight;
    g_ctx.turn_angle = turn_angle;
    g_ctx.root_bone = root_bone;
    g_ctx.turn_bone = turn_bone;
    g_ctx.root_dy = 0.0f;
    g_ctx.root_offset = {0, 0, 0};
}

float channel_eval(MotChannel& c, float t) {
    if (c.count == 0) return c.rest;
    if (c.count == 1) return c.a.value;
    if (t < c.a.frame) {
        if (c.left == c.count - 2) return c.a.value;
        channel_rewind(c);
        if (t < c.a.frame) return c.a.value;
    }
    if (std::fabs(c.a.frame - t) < 0.0001f) return c.a.value;
    while (c.b.frame <= t) {
        if (std::fabs(c.b.frame - t) < 0.0001f || c.left == 0) return c.b.value;
        c.a = c.b;
        --c.left;
        c.pos = key_decode(c, c.pos, c.b);
    }
    const float span = c.b.frame - c.a.frame;
    if (!(span > 0.0f)) return c.b.value;  // keys out of order in the file
    const float d = t - c.a.frame, h = 1.0f / span, s = d * h;
    const float s2 = s * s, s3 = s2 * s, d2 = d * d, d3 = d2 * d;
    return (2 * s3 - 3 * s2 + 1) * c.a.value + (3 * s2 - 2 * s3) * c.b.value + (d3 * h * h - 2 * d2 * h + d) * c.a.out_tangent +
           (d3 * h * h - d2 * h) * c.b.in_tangent;
}

Skeleton* skel_create(const MotSkeletonHeader* header, int set) {
    if (!header) return nullptr;
    Skeleton* s = new Skeleton{};
    s->set = set;
    s->header = header;
    s->id = header->id;
    s->bone_count = header->bone_count;
    s->bones.resize(size_t(header->bone_count));
    for (int i = 0; i < header->bone_count; ++i) {
        Bone& b = s->bones[size_t(i)];
        std::memset(&b, 0, sizeof b);
        const MotBoneDesc& d = header->bones[size_t(i)];
        b.index = i;
        b.desc = &d;
        b.kind = d.kind;
        b.chain = d.chain;
        b.local_frame = d.local_frame;
        b.child_count = d.child_count;
        for (int k = 0; k < 9; ++k) b.ch[k].rest = d.rest[k];
        hold_channels(b);
        for (int c = 0; c < d.child_count; ++c) b.children[c] = &s->bones[d.children[c]];
        b.walked_children = 0xffff;
        mat_identity(b.world);
    }
    // After the loop: a child later in the list is cleared when its turn comes.
    for (Bone& b : s->bones)
        for (int c = 0; c < b.child_count; ++c) b.children[c]->parent = &b;
    if (!s->bones.empty()) {
        s->depth = skeleton_depth(*s, 0);
        mark_plain(s->bones[0]);
    }
    make_order(*s);
    return s;
}

void skel_free(Skeleton* s) { delete s; }

int skel_bind_motion(const MotionRecord* motion, Skeleton* s) {
    if (!s || !motion) return 0;
    s->motion_flags = motion->flags;
    s->frame_count = motion->frame_count;
    s->start_frame = 0;
    s->end_frame = motion->frame_count;
    s->channels = motion->channels;
    if (motion == s->bound && s->bound_generation == motion_data_generation()) {
        // A restart: the scan would find every run where it did, and only the keyed channels
        // have moved since (the others and the held values stay as that scan left them).
        s->key_pos = s->bound_key_end;
        for (Bone& b : s->bones)
            if (b.keyed)
                for (int k = 0; k < 9; ++k)
                    if ((b.keyed >> k) & 1) channel_rewind(b.ch[k]);
        return 1;
    }
    s->key_pos = motion->keys.begin;
    const bool wide = motion->flags & MOTION_FLAG_WIDE_CHANNELS;
    const uint8_t* cur = motion->channels.begin;
    auto member = [&](const uint8_t* p, int k) -> uint16_t {
        // Past the end of the image no bone matches.
        if (wide) return motion->channels.end - p >= 2 * k + 2 ? bytes::get_u16le(p + 2 * k) : 0xffff;
        return motion->channels.end - p > k ? p[k] : 0xffff;
    };
    for (Bone& b : s->bones) {
        uint16_t mask = 0;
        if (member(cur, 0) == uint16_t(b.index)) {
            mask = member(cur, 1);
            cur += wide ? 4 : 2;
        }
        // A channel without keys now or before is not touched: its count stays 0 and its held
        // value its rest (a channel's rest is its bone's, set at creation). Most channels of
        // most bones are such, and a bind writes every bone.
        b.keyed = 0;
        b.values_held = 0;
        // A bone with no channel in this motion and no keys from before holds its rest values
        // already (a channel without keys holds its rest): nothing else of it to write.
        if (mask == 0 && b.counted == 0) continue;
        uint16_t counted = 0;
        for (int k = 0; k < 9; ++k) {
            MotChannel& c = b.ch[k];
            if (mask & kMotChannelBits[k]) {
                channel_scan_keys(c, s->key_pos, motion->keys.end);
            } else if ((b.counted >> k) & 1) {
                c.count = 0;
                c.left = 0;
            } else {
                b.held[k] = b.desc->rest[k];
                continue;
            }
            if (c.count >= 2) b.keyed = uint16_t(b.keyed | 1u << k);
            if (c.count >= 1) counted = uint16_t(counted | 1u << k);
            b.held[k] = c.count == 1 ? c.a.value : c.rest;
        }
        b.counted = counted;
    }
    s->bound = motion;
    s->bound_generation = motion_data_generation();
    s->bound_key_end = s->key_pos;
    return 1;
}

void skel_eval(Skeleton* s, float t) {
    if (!s || s->bones.empty()) return;
    // A skeleton that cannot fit on what is left of the stack is not evaluated: a
    // failed push would make the walk pop its caller's matrices.
    if (mtx_depth() + s->depth + 4 >= MTX_STACK_SIZE) {
        log_print(2, "skeleton: no room on the matrix stack for skeleton %u\n", unsigned(s->id));
        return;
    }
    // A pending bone the walk does not reach again would later be made from its parent's new
    // world: when the walk leaves out other bones than the last one, the pending are made first.
    if (s->defer && s->skip != s->walk_skip) settle_all(*s);
    s->walk_skip = s->skip;
    skel_walk(*s, t);
}

void skel_defer_worlds(Skeleton* s, bool on) {
    if (!s) return;
    if (!on) settle_all(*s);
    s->defer = on;
    s->walk_skip = s->skip;
}

const Mat4* skel_bone_world(Skeleton* s, int bone) {
    if (!s || bone < 0 || bone >= s->bone_count || size_t(bone) >= s->bones.size()) return nullptr;
    Bone& b = s->bones[size_t(bone)];
    settle_bone(b);
    return &b.world;
}

void skel_set_needed(Skeleton* s, const int32_t* bones, int count) {
    if (!s) return;
    settle_all(*s);  // the bones walked change
    s->needed.clear();
    for (Bone& b : s->bones) b.walked_children = 0xffff;
    if (!bones || count <= 0 || s->bones.empty()) {
        make_order(*s);
        return;
    }
    const size_t n = s->bones.size();
    std::vector<int32_t> parent(n, -1);
    for (const Bone& b : s->bones)
        for (int c = 0; c < b.child_count; ++c) parent[size_t(b.children[c]->index)] = b.index;
    s->needed.assign(n, 0);
    for (int k = 0; k < count; ++k) {
        // Each bone is marked once, so the climb ends even on a malformed tree.
        for (int32_t b = bones[k]; b >= 0 && size_t(b) < n && !s->needed[size_t(b)]; b = parent[size_t(b)])
            s->needed[size_t(b)] = 1;
    }
    for (Bone& b : s->bones) {
        b.walked_children = 0;
        for (int c = 0; c < b.child_count; ++c)
            if (s->needed[size_t(b.children[c]->index)]) b.walked_children = uint16_t(b.walked_children | 1u << c);
    }
    make_order(*s);
}

void bone_mark_walk(const Skeleton* s, int32_t marker, const uint8_t* list, int count, int stride, uint8_t* out) {
    if (!s || !s->header || s->bones.empty() || count <= 0 || stride < 4 || s->header->bone_count <= 0) return;
    // Every robot's body asks this every frame with the same marker.
    std::vector<uint8_t>& state = s->marks;
    if (state.size() != size_t(s->header->bone_count) || s->marks_marker != marker || s->marks_skip != s->skip) {
        state.assign(size_t(s->header->bone_count), 0);
        bool mark = false;
        mark_walk(s, 0, marker, mark, state.data());
        s->marks_marker = marker;
        s->marks_skip = s->skip;
    }
    for (int k = 0; k < count; ++k) {
        const int32_t b = int32_t(bytes::get_u32le(list + size_t(k) * size_t(stride)));
        if (b >= 0 && b < int32_t(state.size()) && state[size_t(b)] != 0) out[k] = state[size_t(b)] == 2 ? 1 : 0;
    }
}
