// Joint chains: preset rig, reset to a pose, the per-frame step and the write-back.
#include "model/jchain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/mtxstack.h"
#include "base/rand.h"
#include "sound/sound.h"
#include "model/fldcol.h"

namespace {

struct TreeRow {
    const char* name;
    int32_t slot, parent;
};

// The shared link tree: link index = position in this table.
const TreeRow kTree[JCHAIN_LINKS] = {
    {"MUNE_A", 2, -1},     {"KOSI", 12, 0},       {"MUNE_B", 3, 0},     {"MOMO_L", 13, 1},   {"SUNE_L", 15, 3},
    {"ASI_L", 17, 4},      {"TOE_L", 21, 5},      {"BOOSTER_L", 29, 3}, {"MOMO_R", 14, 1},   {"SUNE_R", 16, 8},
    {"ASI_R", 18, 9},      {"TOE_R", 22, 10},     {"BOOSTER_R", 30, 8}, {"KUBI", 1, 2},      {"KAO", 0, 13},
    {"WAKI_L", 4, 2},      {"KATA_L", 6, 15},     {"UDE_L", 8, 16},     {"TE_L", 10, 17},    {"BUKI_L", 28, 18},
    {"SKATA_B_L", 19, 16}, {"WAKI_R", 5, 2},      {"KATA_R", 7, 21},    {"UDE_R", 9, 22},    {"TE_R", 11, 23},
    {"BUKI_R", 27, 24},    {"SKATA_B_R", 20, 22}, {"MOUNTER_L", 25, 2}, {"COVER_L", 23, 2},  {"MOUNTER_R", 26, 2},
    {"COVER_R", 24, 2},
};

const int32_t kSlotToLink[JCHAIN_LINKS] = {14, 13, 0,  2,  15, 21, 16, 22, 17, 23, 18, 24, 1,  3,  8, 4,
                                           9,  5,  10, 20, 26, 6,  11, 28, 30, 27, 29, 25, 19, 7,  12};

constexpr int kRows = 6;
constexpr float kGravityPerStep = -0.0027240694f;  // 9.80665 / 3600
constexpr float kFollow = 0.16666667f;
constexpr float kLimitResponse = 0.2f;

JchainDesc g_preset[kRows][JCHAIN_LINKS];
bool g_preset_built = false;
JointChainSet g_sets[JCHAIN_POOL];
bool g_enabled = true;
float g_time = 1.0f;
// The field the chains meet: the stage's field collision (no stage loaded: nothing is hit).
// A sphere sweep stops with the sphere's centre where it first touches the field. The
// field's sweep looks a radius beyond both ends; a contact past `to` is not reached this step.
bool jc_sphere_sweep(const Vec3& from, const Vec3& to, float radius, Vec3* end) {
    FldColQuery q;
    fldcol_query_init(q);
    Vec3 out;
    if (!fldcol_swept_sphere_query(q, from, to, radius, out)) return false;
    const Vec3 travel = vec3_sub(to, from);
    if (vec3_dot(vec3_sub(out, from), travel) > vec3_dot(travel, travel) + 1e-6f) return false;
    *end = out;
    return true;
}
bool jc_line_query(const Vec3& from, const Vec3& to, Vec3* hit) {
    Vec3 out;
    if (!fldcol_segment_query_default(from, out, to)) return false;
    *hit = out;
    return true;
}
bool jc_sphere_push(const Vec3& centre, float radius, Vec3* out) {
    FldColQuery q;
    fldcol_query_init(q);
    Vec3 moved;
    if (!fldcol_sphere_query(centre, q, moved, radius, 0)) return false;
    *out = moved;
    return true;
}
float g_impact_pause = 1.0f;

void build_presets() {
    for (int r = 0; r < kRows; ++r) {
        for (int k = 0; k < JCHAIN_LINKS; ++k) {
            JchainDesc& d = g_preset[r][k];
            d = JchainDesc{};
            d.link = k;
            d.slot = kTree[k].slot;
            d.parent = kTree[k].parent;
            d.name = kTree[k].name;
            d.tip = k == 0 ? Vec3{0, 0.5f, 0} : Vec3{0, -0.5f, 0};
            for (int b = 0; b < 2; ++b) {
                for (int e = 0; e < 6; ++e) d.box[b][e] = (e & 1) ? 1.0f : -1.0f;
            }
        }
        g_preset[r][0].spheres[0] = {0x3, 0, -0.2f, 0, 0.6f};
        g_preset[r][1].spheres[0] = {0x4, -0.38f, -0.3f, 0, 0.35f};
        g_preset[r][1].spheres[1] = {0x4, 0.38f, -0.3f, 0, 0.35f};
        if (r == 3) {
            // Legs of this row: loose toes, boosters on the shins.
            g_preset[r][6].parent = -1;
            g_preset[r][11].parent = -1;
            g_preset[r][7].parent = 4;
            g_preset[r][12].parent = 9;
        }
    }
    g_preset_built = true;
}

bool live(const JointChainSet* s) { return s && (s->flags & JCHAIN_LIVE); }

Vec3 translation(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }
void set_translation(Mat4& m, const Vec3& p) {
    m.m[3] = p.x;
    m.m[7] = p.y;
    m.m[11] = p.z;
}

void quat_norm(Quat& q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n < 1e-12f) {
        q = {0, 0, 0, 1};
        return;
    }
    q = {q.x / n, q.y / n, q.z / n, q.w / n};
}

// The shortest rotation taking unit vector a onto unit vector b.
Quat quat_between(const Vec3& a, const Vec3& b) {
    const Vec3 c = vec3_cross(a, b);
    const float d = vec3_dot(a, b);
    Quat q = {c.x, c.y, c.z, 1.0f + d};
    if (q.w < 1e-6f) {
        // Opposite vectors: half a turn about any axis normal to a.
        Vec3 axis = std::fabs(a.x) < 0.9f ? vec3_cross(a, Vec3{1, 0, 0}) : vec3_cross(a, Vec3{0, 1, 0});
        vec3_normalize(axis);
        q = {axis.x, axis.y, axis.z, 0};
    }
    quat_norm(q);
    return q;
}

void rotation_from_quat(Mat4& m, const Quat& q) {
    const Vec3 p = translation(m);
    mat_identity(m);
    quat_to_mat(m, q);
    set_translation(m, p);
}

void euler_of(const JchainDesc& d, const Mat4& m, Vec3& e) {
    if (d.euler_order == 1) mtx_get_euler_yxz(&m, &e);
    else mtx_get_euler_zyx(&m, &e);
}

void rotate_toward(JointChainLink& l, const Vec3& from, const Vec3& to) {
    Vec3 a = from, b = to;
    if (vec_normalize(a) < MATH_EPS || vec_normalize(b) < MATH_EPS) return;
    l.q = quat_mul(quat_between(a, b), l.q);
    quat_norm(l.q);
    rotation_from_quat(l.matrix, l.q);
}

Vec3 link_dir(const JointChainLink& l) {
    Vec3 d;
    mat_transform_dir(l.matrix, l.desc->tip, d);
    return d;
}

// Pulls the link's direction back into its enabled limit boxes by `factor` of the overshoot.
bool clamp_limits(JointChainLink& l, float factor) {
    if (!l.parent) return false;
    const JchainDesc& d = *l.desc;
    if (!d.box_enable[0]) return false;
    const Vec3 wdir = link_dir(l);
    Mat4 pt;
    mat_transpose(l.parent->matrix, pt);
    pt.m[12] = pt.m[13] = pt.m[14] = 0;
    Vec3 v;
    mat_transform_dir(pt, wdir, v);
    const float len = vec_normalize(v);
    if (len < MATH_EPS) return false;
    const float f = factor > 1.0f ? 1.0f : factor;
    float* c[3] = {&v.x, &v.y, &v.z};
    bool moved = false;
    for (int a = 0; a < 3; ++a) {
        const float lo = d.box[0][2 * a], hi = d.box[0][2 * a + 1];
        if (*c[a] < lo) {
            *c[a] += (lo - *c[a]) * f;
            moved = true;
        } else if (*c[a] > hi) {
            *c[a] += (hi - *c[a]) * f;
            moved = true;
        }
    }
    if (!moved) return false;
    vec_normalize(v);
    Vec3 back;
    mat_transform_dir(l.parent->matrix, v, back);
    rotate_toward(l, wdir, back);
    return true;
}

bool link_collide(const JointChainSet& s, const JointChainLink& self, Vec3& p, float margin) {
    bool pushed = false;
    for (const JointChainLink& o : s.links) {
        if (&o == &self || &o == self.parent || !o.desc) continue;
        if ((s.flags & JCHAIN_ENABLED) && o.desc->kind != 0) continue;
        const int ss = self.desc->slot;
        if (o.desc->slot == 3 && (ss == 0 || ss == 6 || ss == 7)) continue;
        for (const JchainSphere& sp : o.spheres) {
            if (!(sp.flags & 0x4)) continue;
            Vec3 c;
            mat_transform_point(o.matrix, Vec3{sp.x, sp.y, sp.z}, c);
            Vec3 r = vec3_sub(p, c);
            const float reach = sp.radius + margin;
            const float dist = std::sqrt(vec3_dot(r, r));
            if (dist >= reach) continue;
            if (dist < MATH_EPS) r = {0, 1, 0};
            else r = vec3_scale(r, 1.0f / dist);
            p = vec3_add(c, vec3_scale(r, reach));
            pushed = true;
        }
    }
    return pushed;
}

void root_step(JointChainSet& s, JointChainLink& l, float t) {
    rotation_from_quat(l.matrix, l.q);
    Vec3 pos = translation(l.matrix);
    if (s.flags & JCHAIN_PULL) pos = vec3_add(pos, vec3_scale(vec3_sub(s.target_pos, pos), kFollow));
    if (s.flags & JCHAIN_TURN) {
        Mat4 m;
        mat_identity(m);
        mat_rot_yxz(m, s.target_angles.x, s.target_angles.y, s.target_angles.z);
        Quat tq;
        mat_get_quat(m, tq);
        // The shorter way round.
        if (tq.x * l.q.x + tq.y * l.q.y + tq.z * l.q.z + tq.w * l.q.w < 0) tq = {-tq.x, -tq.y, -tq.z, -tq.w};
        quat_slerp(l.q, tq, kFollow);
        quat_norm(l.q);
    }
    // The ground line: the field within 3 units below the root makes supports possible.
    s.ground = false;
    {
        Vec3 hit;
        if (jc_line_query(pos, Vec3{pos.x, pos.y - 3.0f, pos.z}, &hit) && hit.y + 3.0f > pos.y) s.ground = true;
    }
    l.vel = vec3_add(l.vel, vec3_scale(s.gravity, t));
    Vec3 d = vec3_scale(l.vel, t);
    const Vec3 a = vec3_scale(l.ang_vel, t);
    JchainSupport sup;
    int w = 0;
    if (!(l.flags & 0x1) && s.ground) {
        Vec3 axis = d;
        if (vec_normalize(axis) < MATH_EPS) axis = {0, -1, 0};
        w = jchain_contacts(&s, axis, &sup);
    }
    s.flags &= ~JCHAIN_SETTLING;
    const Vec3 start = translation(l.matrix);
    Mat4 before;
    mat_copy(l.matrix, before);
    const int frames = t > 0 ? int(t) : 0;
    const float rest_time = float(int(60.0f * 0.5f));
    if (w == 0) {
        const float ang = std::sqrt(vec3_dot(a, a));
        if (ang > MATH_EPS) {
            Quat dq;
            quat_from_axis_angle(a.x / ang, a.y / ang, a.z / ang, ang, dq);
            l.q = quat_mul(dq, l.q);
            quat_norm(l.q);
        }
        pos = vec3_add(pos, d);
    } else if (w == 3) {
        for (int k = 0; k < frames; ++k) d = vec3_scale(d, s.resp[7]);
        if (std::sqrt(vec3_dot(d, d)) < s.resp[8]) {
            if (s.elapsed >= rest_time) {
                l.vel = {0, 0, 0};
                s.flags |= JCHAIN_SETTLING;
            }
        } else {
            pos = vec3_add(pos, d);
        }
    } else {
        // Turning about the support: the part of the step across the support's radius turns
        // the root round it at that radius; the part toward the support is left to the
        // sweep below, which stops it at the field.
        for (int k = 0; k < frames; ++k) d = vec3_scale(d, s.resp[6]);
        const Vec3 r = vec3_sub(pos, sup.point);
        const float rl = std::sqrt(vec3_dot(r, r));
        const float dr = rl > MATH_EPS ? vec3_dot(d, r) / rl : 0.0f;
        if (rl <= MATH_EPS || dr >= 0) {
            pos = vec3_add(pos, d);
        } else {
            const Vec3 rh = vec3_scale(r, 1.0f / rl);
            const Vec3 dt = vec3_sub(d, vec3_scale(rh, dr));
            Vec3 nr = vec3_add(r, dt);
            vec_normalize(nr);
            l.q = quat_mul(quat_between(rh, nr), l.q);
            quat_norm(l.q);
            pos = vec3_add(sup.point, vec3_scale(nr, rl + dr));
        }
        if (t > MATH_EPS) l.vel = vec3_scale(vec3_sub(pos, start), 1.0f / t);
        if (std::sqrt(vec3_dot(d, d)) < s.resp[8] && s.elapsed >= rest_time) {
            l.vel = {0, 0, 0};
            s.flags |= JCHAIN_SETTLING;
        }
    }
    rotation_from_quat(l.matrix, l.q);
    set_translation(l.matrix, pos);
    // Ground-contact spheres are swept from where they were; a hit holds the root so that
    // the sphere stands where the sweep stopped.
    {
        for (int k = 0; k < 4; ++k) {
            const JchainSphere& sp = l.spheres[k];
            if (!(sp.flags & 0x1) || !(sp.radius > 0)) continue;
            if (k > 0 && (s.flags & JCHAIN_ENABLED)) continue;
            Vec3 from, to, end;
            mat_transform_point(before, Vec3{sp.x, sp.y, sp.z}, from);
            mat_transform_point(l.matrix, Vec3{sp.x, sp.y, sp.z}, to);
            Vec3 travel = vec3_sub(to, from);
            const float len = std::sqrt(vec3_dot(travel, travel));
            if (len > sp.radius) to = vec3_add(from, vec3_scale(travel, sp.radius / len));
            if (!jc_sphere_sweep(from, to, sp.radius, &end)) continue;
            s.flags |= JCHAIN_HARD_CONTACT;
            pos = vec3_add(pos, vec3_sub(end, to));
            set_translation(l.matrix, pos);
            mat_copy(l.matrix, before);
        }
        // Held by the field: what the root really travelled is its velocity from here on.
        if ((s.flags & JCHAIN_HARD_CONTACT) && t > MATH_EPS) {
            s.impact_vel = l.vel;
            l.vel = vec3_scale(vec3_sub(pos, start), 1.0f / t);
        }
    }
    mat_transform_point(l.matrix, l.desc->tip, l.tip);
}

// The tip pushed out of the field: the link is turned toward the tip as it would be; while
// one of its field-collision spheres (bit 1) lands inside the field, the tip follows that
// sphere's push out (radius + margin), scaled by how much farther from the link's origin
// the tip lies than the sphere, and the link is turned again (a few rounds at most: the
// link keeps its length, so one push does not take a turning sphere all the way out).
void field_push(JointChainLink& l, const Vec3& origin, Vec3& tip) {
    for (const JchainSphere& sp : l.spheres) {
        if (!(sp.flags & 0x2) || !(sp.radius > 0)) continue;
        for (int round = 0; round < 8; ++round) {
            rotate_toward(l, link_dir(l), vec3_sub(tip, origin));
            Vec3 c, out;
            mat_transform_point(l.matrix, Vec3{sp.x, sp.y, sp.z}, c);
            if (!jc_sphere_push(c, sp.radius + JCHAIN_FIELD_MARGIN, &out)) break;
            const Vec3 push = vec3_sub(out, c);
            const Vec3 tc = vec3_sub(tip, origin), cc = vec3_sub(c, origin);
            const float lt = std::sqrt(vec3_dot(tc, tc)), lc = std::sqrt(vec3_dot(cc, cc));
            // A sphere at the origin cannot be turned out: its push moves the tip as it is.
            const float lever = lc > MATH_EPS && lt > lc ? std::min(lt / lc, 8.0f) : 1.0f;
            tip = vec3_add(tip, vec3_scale(push, lever));
        }
    }
}

void link_step(JointChainSet& s, JointChainLink& l, float t) {
    // The origin stays fixed to the parent; the tip carries the inertia.
    Vec3 origin;
    mat_transform_point(l.parent->matrix, l.trans, origin);
    set_translation(l.matrix, origin);
    const Vec3 old_tip = l.tip;
    l.vel = vec3_add(l.vel, vec3_scale(s.gravity, t));
    Vec3 tip = vec3_add(old_tip, vec3_scale(l.vel, t));
    field_push(l, origin, tip);
    link_collide(s, l, tip, 0.0f);
    rotate_toward(l, link_dir(l), vec3_sub(tip, origin));
    if (clamp_limits(l, s.resp[4] * t)) l.flags |= 0x4;
    else l.flags &= ~0x4u;
    mat_transform_point(l.matrix, l.desc->tip, l.tip);
    if (t > MATH_EPS) l.vel = vec3_scale(vec3_sub(l.tip, old_tip), s.resp[0] / t);
    l.ang_vel = vec3_scale(l.ang_vel, s.resp[1]);
}

void follow_step(JointChainLink& l) {
    Mat4 m;
    if (l.parent) mat_copy(l.parent->matrix, m);
    else mat_identity(m);
    mat_translate(m, l.trans.x, l.trans.y, l.trans.z);
    if (l.desc->euler_order == 1) mat_rot_yxz(m, l.euler.x, l.euler.y, l.euler.z);
    else mat_rot_zyx(m, l.euler.x, l.euler.y, l.euler.z);
    mat_copy(m, l.matrix);
    mat_get_quat(l.matrix, l.q);
}

void walk(JointChainSet& s, JointChainLink* l, float t, int depth) {
    for (; l; l = l->sibling) {
        if (depth > JCHAIN_LINKS) return;  // a cycle cannot come from the preset, but stay bounded
        if (s.flags & JCHAIN_SIMULATE) {
            if (l->flags & 0x1) l->vel = vec3_add(l->vel, l->imp_lin);
            if (l->flags & 0x2) l->ang_vel = vec3_add(l->ang_vel, l->imp_ang);
            if (l->desc->slot == 2) root_step(s, *l, t);
            else if (l->parent) link_step(s, *l, t);
            const bool angular = l->flags & 0x2;
            l->flags &= ~0x3u;
            if (angular && l->parent) {
                l->parent->flags |= 0x2;
                l->parent->imp_ang = l->imp_ang;
            }
        } else {
            follow_step(*l);
        }
        walk(s, l->child, t, depth + 1);
    }
}

}  // namespace

void jchain_globals_reset() {
    if (!g_preset_built) build_presets();
    g_enabled = true;
    for (JointChainSet& s : g_sets) s = JointChainSet{};
}

void jchain_set_enabled(bool on) { g_enabled = on; }
bool jchain_enabled() { return g_enabled; }
void jchain_set_time_factor(float t) { g_time = t; }

const JchainDesc* jchain_preset(int row, int link) {
    if (!g_preset_built) build_presets();
    if (row < 0 || row >= kRows || link < 0 || link >= JCHAIN_LINKS) return nullptr;
    return &g_preset[row][link];
}

JointChainSet* jchain_set_create() {
    if (!g_preset_built) build_presets();
    for (JointChainSet& s : g_sets) {
        if (s.flags & JCHAIN_LIVE) continue;
        s = JointChainSet{};
        s.flags = JCHAIN_LIVE | JCHAIN_GRAVITY | JCHAIN_SIMULATE | JCHAIN_CREATED;
        s.slot_to_link = kSlotToLink;
        const float r[9] = {0.98f, 0.95f, 0.02f, 0.05f, kLimitResponse, 0, 0.99f, 0.97f, 0.02f};
        std::memcpy(s.resp, r, sizeof r);
        s.gravity_scale = s.impulse_scale = 1.0f;
        s.link_count = JCHAIN_LINKS;
        s.hit_handle = 0xffffffffu;
        jchain_set_setup(2, &s);
        return &s;
    }
    return nullptr;
}

void jchain_set_free(JointChainSet* s) {
    if (s) *s = JointChainSet{};
}

void jchain_set_setup(int row, JointChainSet* s) {
    if (!s) return;
    row = row < 0 ? 0 : row >= kRows ? kRows - 1 : row;
    s->row = row;
    for (JointChainLink& l : s->links) l = JointChainLink{};
    for (int k = 0; k < JCHAIN_LINKS; ++k) {
        JointChainLink& l = s->links[k];
        l.desc = &g_preset[row][k];
        l.q = {0, 0, 0, 1};
        mat_identity(l.matrix);
        const int32_t p = l.desc->parent;
        if (p < 0 || p >= JCHAIN_LINKS) continue;
        l.parent = l.attach = &s->links[p];
        // Append as the parent's last child so the walk keeps the table order.
        JointChainLink** slot = &s->links[p].child;
        while (*slot) slot = &(*slot)->sibling;
        *slot = &l;
    }
}

void jchain_set_simulate(int row, JointChainSet* s, const Mat4* world) {
    if (!live(s) || !world) return;
    if (row != s->row) jchain_set_setup(row, s);
    s->flags &= ~uint32_t(0x3e0);
    s->target_pos = s->target_angles = {0, 0, 0};
    s->hit_handle = 0xffffffffu;
    s->elapsed = 0;
    s->settle_timer = float(int(60.0f * 2));
    s->cooldown = 0;
    for (JointChainLink& l : s->links) {
        mat_copy(world[l.desc->slot], l.matrix);
        euler_of(*l.desc, l.matrix, l.euler);
        l.euler = {angle_wrap_pi(l.euler.x), angle_wrap_pi(l.euler.y), angle_wrap_pi(l.euler.z)};
        mat_get_quat(l.matrix, l.q);
        l.vel = l.ang_vel = l.imp_lin = l.imp_ang = {0, 0, 0};
        l.flags = 0;
        mat_copy(l.matrix, l.prev_world);
        std::memcpy(l.spheres, l.desc->spheres, sizeof l.spheres);
        mat_transform_point(l.matrix, l.desc->tip, l.tip);
    }
    for (JointChainLink& l : s->links) {
        if (!l.parent) {
            l.trans = translation(l.matrix);
            mat_copy(l.matrix, l.local);
            continue;
        }
        // Relative to the parent: its rotation transposed times the offset and the rotation.
        Mat4 pt;
        mat_transpose(l.parent->matrix, pt);
        pt.m[12] = pt.m[13] = pt.m[14] = 0;
        pt.m[3] = pt.m[7] = pt.m[11] = 0;
        const Vec3 off = vec3_sub(translation(l.matrix), translation(l.parent->matrix));
        mat_transform_dir(pt, off, l.trans);
        Mat4 rot;
        mat_copy(l.matrix, rot);
        set_translation(rot, {0, 0, 0});
        mat_mul(pt, rot, l.local);
        set_translation(l.local, l.trans);
        euler_of(*l.desc, l.local, l.euler);
    }
}

void jchain_set_update(JointChainSet* s) {
    if (!live(s)) return;
    const float t = g_time;
    s->step_t = t;
    s->gravity = {0, (s->flags & JCHAIN_GRAVITY) ? s->gravity_scale * kGravityPerStep : 0.0f, 0};
    s->elapsed += t;
    if (s->elapsed >= float(int(60.0f * 3))) s->hit_handle = 0xffffffffu;
    if (s->flags & JCHAIN_SETTLING) s->settle_timer -= t;
    else s->settle_timer = float(int(60.0f * 2));
    if ((s->flags & JCHAIN_HALTED) || s->settle_timer < 0) return;
    s->flags &= ~JCHAIN_HARD_CONTACT;
    walk(*s, &s->links[0], t, 0);
    if (s->flags & JCHAIN_HARD_CONTACT) {
        const JointChainLink* root = nullptr;
        for (const JointChainLink& l : s->links)
            if (l.desc && l.desc->slot == 2) root = &l;
        if (root) {
            const Vec3 step = vec3_scale(s->impact_vel, t);
            // Only a root that was still moving fast when it hit makes a sound; then a pause.
            if (vec3_dot(step, step) > 0.0625f && !(s->cooldown > 0)) {
                const Vec3 at = translation(root->matrix);
                snd_se_play_at(JCHAIN_IMPACT_CUE, &at, 80.0f, 1.0f, 0.0f, false);
                const float lo = float(int(60.0f * 0.5f)), hi = float(int(60.0f * g_impact_pause));
                s->cooldown = hi - lo < 1e-5f ? lo : lo + (hi - lo) * float(game_rand()) / 32767.0f;
            }
        }
    }
    if (s->cooldown > 0) s->cooldown -= t;
}

bool jchain_ground_contact(const JointChainSet* s) { return live(s) && s->ground; }

int jchain_contacts(const JointChainSet* s, const Vec3& axis, JchainSupport* out) {
    if (!out) return 0;
    *out = JchainSupport{};
    if (!live(s)) return 0;
    Vec3 down = axis;
    if (vec_normalize(down) < MATH_EPS) return 0;
    const JointChainLink* root = nullptr;
    for (const JointChainLink& l : s->links)
        if (l.desc && l.desc->slot == 2) root = &l;
    if (!root) return 0;
    const Vec3 rp = translation(root->matrix);
    struct Contact {
        Vec3 p;
        float along;
    } c[16];
    int n = 0;
    // A sphere touches when a short sweep along the axis meets the field at once.
    constexpr float kTouch = 0.05f;
    for (const JointChainLink& l : s->links) {
        if (!l.desc || (!l.parent && &l != root)) continue;  // loose links are not stepped
        for (const JchainSphere& sp : l.spheres) {
            if (!(sp.flags & 0x1) || !(sp.radius > 0) || n >= 16) continue;
            Vec3 centre, end;
            mat_transform_point(l.matrix, Vec3{sp.x, sp.y, sp.z}, centre);
            const float along = vec3_dot(vec3_sub(centre, rp), down);
            if (along < -0.00001f) continue;  // behind the root along the axis: faces away
            if (!jc_sphere_sweep(centre, vec3_add(centre, vec3_scale(down, kTouch)), sp.radius, &end)) continue;
            c[n++] = {vec3_add(centre, vec3_scale(down, sp.radius)), along};
        }
    }
    out->count = n;
    if (n == 0) return 0;
    if (n == 1) {
        out->point = out->seg[0] = out->seg[1] = c[0].p;
        return 1;
    }
    // The two farthest along the axis carry the body.
    std::sort(c, c + n, [](const Contact& a, const Contact& b) { return a.along > b.along; });
    out->seg[0] = c[0].p;
    out->seg[1] = c[1].p;
    const Vec3 e = vec3_sub(c[1].p, c[0].p);
    const float ee = vec3_dot(e, e);
    float u = ee > MATH_EPS ? vec3_dot(vec3_sub(rp, c[0].p), e) / ee : 0.0f;
    u = u < 0 ? 0 : u > 1 ? 1 : u;
    out->point = vec3_add(c[0].p, vec3_scale(e, u));
    if (n == 2) return 2;
    // Resting when a further contact lies on the root's side of the plane through the
    // segment and the axis (the supports reach round the root), else turning about it.
    Vec3 pn = vec3_cross(e, down);
    if (vec_normalize(pn) < MATH_EPS) return 2;
    const float rs = vec3_dot(pn, vec3_sub(rp, c[0].p));
    for (int k = 2; k < n; ++k) {
        const float ks = vec3_dot(pn, vec3_sub(c[k].p, c[0].p));
        if (std::fabs(rs) < 1e-5f || ks * rs > 0) return 3;
    }
    return 2;
}
void jchain_set_impact_pause(float seconds) { g_impact_pause = seconds; }

void jchain_set_sync(const JointChainSet* s, Mat4* world) {
    if (!live(s) || !world) return;
    for (const JointChainLink& l : s->links) {
        if (l.desc && l.desc->slot >= 0 && l.desc->slot < JCHAIN_LINKS) mat_copy(l.matrix, world[l.desc->slot]);
    }
}

void jchain_apply_impulse(int slot, const Vec3& v, JointChainSet* s) {
    if (!live(s)) return;
    if (slot < 0 || slot >= JCHAIN_LINKS) slot = 2;
    const int32_t k = s->slot_to_link[slot];
    if (k < 0 || k >= JCHAIN_LINKS) return;
    JointChainLink& l = s->links[k];
    l.flags |= 0x2;
    l.imp_ang = vec3_scale(v, s->impulse_scale);
    s->flags &= ~JCHAIN_SETTLING;
    s->settle_timer = float(int(60.0f * 2));
    s->elapsed = 0;
    s->last_impulse = v;
}
