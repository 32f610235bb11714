// Collision queries of the movement: the sphere sweep through the stage, the floor under
// the robot, the body sweeps that keep a long body out of walls, the immersion class of a
// liquid surface and the push-apart of overlapping robots.
#include <cfloat>
#include <cmath>

#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "model/colworld.h"
#include "model/fldcol.h"

namespace {

// Field bodies the movement resolves against: ordinary field parts and the character
// collision parts.
constexpr uint32_t kMoveKinds = 2 | 4;

float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

void set_masks(FldColQuery& q, uint32_t m) {
    q.spare_mask = m;
    q.examined = m | q.required;
}

// The default query is shared, so masks left from a movement sweep would change the next caller's
// results. The include and exclude fields are not touched here; the sweep sets those itself.
void restore(FldColQuery& q) {
    q.required = 1;
    q.spare_mask = 0x40000;
    q.examined = 0x40001;
    q.skip_owner = 0xFFFFFFFFu;
    q.skip_owner_kind = 15;
}

// Nearest sphere contact from a to b over the movement's field bodies; out = the sphere
// centre where it stops, hit = that contact's hit id.
bool sphere_cast(FldColQuery& q, const Vec3& a, const Vec3& b, float r, Vec3& out, uint32_t& hit) {
    if (!fldcol_swept_sphere_query(q, a, b, r, out)) return false;
    hit = fldcol_query_hit_id(q);
    return true;
}

}  // namespace

// Moves a sphere from o + s to o + e and corrects e in place. The cast and the push-out change
// only e.x and e.z; the height they find goes to out_h, relative to o. Returns the last nonzero
// hit id, or 0.
uint32_t robctrl_field_sweep(bool wide, const Vec3& o, Vec3& e, const Vec3& s, float r, float* out_h, bool end_check) {
    FldColQuery& q = fldcol_default_query();
    float h = o.y + e.y;
    const uint32_t M = wide ? 0x560020u : 0x160020u;
    q.include = kMoveKinds;
    q.exclude = 1;
    uint32_t last = 0;
    const Vec3 A = vec3_add(o, s);
    Vec3 B = vec3_add(o, e);
    const Vec3 dAB = vec3_sub(B, A);
    if (len(dAB) >= 1e-5f) {
        set_masks(q, M);
        Vec3 stop{};
        uint32_t id = 0;
        if (sphere_cast(q, A, B, r * 0.5f, stop, id)) {
            last = id;
            Vec3 u = dAB;
            vec_normalize(u);
            const Vec3 qp = vec3_sub(stop, vec3_scale(u, 0.01f));
            h = qp.y;
            e.x = qp.x - o.x;
            e.z = qp.z - o.z;
        }
        restore(q);
    }
    // A second pass handles a push that lands in another surface, as in a corner. It starts from
    // the corrected x and z but the unchanged e.y.
    for (int pass = 0; pass < 2; ++pass) {
        set_masks(q, M);
        Vec3 pushed{};
        const Vec3 centre = vec3_add(o, e);
        const int moved = fldcol_sphere_query(centre, q, pushed, r, last);
        const uint32_t id = fldcol_query_hit_id(q);
        restore(q);
        if (!moved) break;
        if (id) last = id;
        h = pushed.y;
        e.x = pushed.x - o.x;
        e.z = pushed.z - o.z;
    }
    // Tests the line from the start to a point r beyond the end. With r = 1, a path from 0 to 5 is
    // tested to 6, and a wall at 5.5 leaves the end at 4.5. A wall within r of the start puts e
    // back to s.
    if (end_check) {
        const Vec3 A2 = vec3_add(o, s);
        Vec3 u = vec3_sub(vec3_add(o, e), A2);
        vec_normalize(u);
        const Vec3 end = vec3_add(vec3_add(o, e), vec3_scale(u, r));
        set_masks(q, M);
        Vec3 c{};
        if (fldcol_segment_query(end, q, c, A2)) {
            const Vec3 d = vec3_sub(c, A2);
            if (len(d) <= r) e = s;
            else e = vec3_sub(vec3_sub(c, vec3_scale(u, r)), o);
            const uint32_t id = fldcol_query_hit_id(q);
            if (id) last = id;
            h = o.y + e.y;
        }
        restore(q);
    }
    q.include = 2;
    q.exclude = 1;
    if (out_h) *out_h = h - o.y;
    return last;
}

// Moves p.y at speed k and tests it against the higher of the ground and fallback.y. The ground is
// probed from the place before the move. Returns true when p rests on the floor.
bool robctrl_body_floor(RobCtrl& c, Vec3& p, const Vec3& off, const Vec3& fallback, float* out_floor, float k,
                        bool no_snap) {
    const Vec3 Q = vec3_add(p, off);
    float g = 0.f;
    bool hit = false;
    if (colworld()) {
        colquery_set_default_flags(0x10, 0x1E19FA);
        colquery_set_masks((c.hover_low == 0 || c.immersion != 0) ? 0x120020u : 0x100000u);
        hit = colquery_ground(Q, &g) != 0;
    }
    // Without a body below, the stage ground found by the probe is the floor.
    if (!hit || g < fallback.y) g = fallback.y;
    if (out_floor) *out_floor = g;
    p.y = p.y + robctrl_frame_step() * k;
    bool on = false;
    // Over a floor at 10, a p.y of 10.4 is pulled down to 10, so small drops do not lift the robot
    // off the ground. With no_snap it stays at 10.4, and only about 10.05 or lower lands.
    if (!no_snap && p.y - g <= 0.5f) {
        p.y = g;
        on = true;
    }
    if (p.y <= g + 0.05f) {
        p.y = g;
        on = true;
    }
    return on;
}

namespace {
struct BodySample {
    int part;
    Vec3 off;
    float factor;
};
const BodySample kSamples[3] = {{3, {0.2f, -0.1f, -0.2f}, 0.9f}, {3, {0.2f, -0.1f, 1.0f}, 0.9f}, {0, {0, 0, 0}, 0.f}};

bool sample_point(const RobCtrl& c, int entry, Vec3& out) {
    Mat4 m{};
    const BodySample& b = kSamples[entry];
    if (b.part < 0 || b.part >= 31 || !c.model->part_matrix(b.part, m)) return false;
    mat_transform_point(m, b.off, out);
    return true;
}
}  // namespace

// Sweeps the lead sample from its place at B to its place at P, then tests two more samples around
// the result for kind 0. Only x and z of P are corrected; the height found goes to out_h.
uint32_t robctrl_body_sweep(RobCtrl& c, Vec3& P, float* out_h, const Vec3& B, uint8_t* out_samples) {
    const RobMotion& m = c.motion;
    const MotionSeqInfo& low = robmotion_info(m, false);
    const bool cramped = (m.lower_seq != 27 && (low.flags & 0x20)) ||
                         (robmotion_action_type(m, true) == 5 && m.jump_kind >= 2) || low.posture == 1;
    // The scale grows by 0.025 a call but drops at once: after a cramped pose at 0.5 it takes
    // about 20 calls to return to 1.
    if (m.link5_state == 1 || m.link5_state == 3) {
        if (c.body_scale < 1.f) c.body_scale = 1.f;
        if (c.body_scale < 1.3f) c.body_scale += 0.025f;
        if (c.body_scale > 1.3f) c.body_scale = 1.3f;
    } else if (cramped) {
        c.body_scale = 0.5f;
    } else {
        if (c.body_scale < 1.f) c.body_scale += 0.025f;
        if (c.body_scale > 1.f) c.body_scale = 1.f;
    }
    uint8_t samples = 0;
    uint32_t last = 0;
    if (c.model) {
        Vec3 W = P;
        Vec3 S0{};
        if (sample_point(c, 0, S0)) {
            S0.y = std::fmax(S0.y, P.y + 1.5f);
            // Taking B off here and passing it as the sweep's start makes e a position of the
            // robot rather than of the sample.
            const Vec3 o = vec3_sub(S0, B);
            Vec3 e = P;
            float h = 0.f;
            const uint32_t id = robctrl_field_sweep(true, o, e, B, c.body_scale * 0.9f, &h, false);
            if (id) {
                W = e;
                last = id;
            }
            if (out_h) *out_h = h;
        }
        samples = 1;
        if (c.ctrl_kind == 0) {
            Mat4 R;
            mat_identity(R);
            mat_rot_yxz(R, c.rot.x, c.rot.y, c.rot.z);
            Vec3 ax{}, az{};
            mat_transform_dir(R, Vec3{1, 0, 0}, ax);
            mat_transform_dir(R, Vec3{0, 0, 1}, az);
            const Vec3 T0 = vec3_add(W, vec3_sub(S0, B));
            for (int entry = 1; entry <= 2; ++entry) {
                Vec3 S{};
                if (!sample_point(c, entry, S)) continue;
                Vec3 Q = vec3_add(vec3_sub(S, B), W);
                Q.y = std::fmax(Q.y, P.y + 1.5f);
                const Vec3 d = vec3_sub(Q, T0);
                Vec3 L = vec3_scale(ax, vec3_dot(d, ax));
                Vec3 F = vec3_scale(az, vec3_dot(d, az));
                L.y = 0.f;
                F.y = 0.f;
                const float zc = vec3_dot(d, az);
                Vec3 from = vec3_add(T0, L), to = vec3_add(vec3_add(T0, L), F);
                // The ends are swapped for a sample in front, so both cases sweep from front to
                // back. A sample 0.4 ahead starts there and ends level with the lead sample.
                if (zc >= 0.f) {
                    const Vec3 t = from;
                    from = to;
                    to = t;
                }
                Vec3 e = to;
                const uint32_t id = robctrl_field_sweep(true, Vec3{0, 0, 0}, e, from,
                                                        kSamples[entry].factor * c.body_scale, nullptr, false);
                if (id) {
                    const Vec3 corr = vec3_sub(e, to);
                    W = vec3_add(W, Vec3{corr.x, 0.f, corr.z});
                    last = id;
                }
            }
            samples = 3;
        }
        P = W;
    }
    c.body_samples = samples;
    if (out_samples) *out_samples = samples;
    return last;
}

// y is the surface height, FLT_MAX for none, and x the base height used when no part is covered.
// The highest class is tested first: a surface at 1.5 with part 1 at 1.6 and part 12 at 1.4 gives
// 3.
int robctrl_immersion_class(const RobMotionModel* model, float y, float x) {
    if (y == FLT_MAX) return 0;
    if (model) {
        Mat4 m{};
        if (model->part_matrix(1, m) && y > m.m[7]) return 4;
        if (model->part_matrix(12, m) && y > m.m[7]) return 3;
        if (model->part_matrix(15, m) && y > m.m[7] + 0.1f) return 2;
        if (model->part_matrix(16, m) && y > m.m[7] + 0.1f) return 2;
    }
    return y > x + 0.1f ? 1 : 0;
}

namespace {
// Borrowed pointers: a controller must leave the list before it is destroyed.
RobCtrl* g_live[32] = {};
}  // namespace

// The movement's list of robots with a body in the world (push-apart partners).
void robctrl_live_add(RobCtrl& c) {
    // Removal leaves gaps, so the whole list is searched before a free slot is taken; otherwise c
    // could be entered twice. With 32 robots listed, another is not added.
    for (RobCtrl*& p : g_live)
        if (p == &c) return;
    for (RobCtrl*& p : g_live)
        if (!p) {
            p = &c;
            return;
        }
}
int robctrl_live_count() {
    int n = 0;
    for (RobCtrl* p : g_live) n += p ? 1 : 0;
    return n;
}
void robctrl_live_remove(RobCtrl& c) {
    for (RobCtrl*& p : g_live)
        if (p == &c) p = nullptr;
}

// Gives the horizontal velocity that takes c to a distance of 3 from robots near its predicted
// place. Kind 0 is not pushed, and flag 2 skips a single call.
void robctrl_push_apart(RobCtrl& c, const Vec3& P, const Vec3& V, Vec3& out) {
    out = Vec3{0, 0, 0};
    if (c.ctrl_kind == 0) return;
    if (c.body_registered & 2) {
        c.body_registered &= uint8_t(~2u);
        return;
    }
    float s = robctrl_frame_step();
    if (s < 1e-5f) s = 1.f;
    const Vec3 C0 = vec3_add(vec3_add(P, vec3_scale(V, s)), Vec3{0, 1.5f, 0});
    Vec3 D{V.x, 0.f, V.z};
    const bool has_dir = vec3_dot(V, V) >= 1e-5f && vec3_dot(D, D) > 0.f;
    if (has_dir) vec_normalize(D);
    Vec3 A{0, 0, 0};
    for (RobCtrl* o : g_live) {
        if (!o || o == &c) continue;
        const int kind = o->ctrl_kind;
        if (c.ctrl_kind == 2 && kind != 0) continue;
        const Vec3 C = vec3_add(C0, A);
        const Vec3 bc = vec3_add(o->pos, Vec3{0, 1.5f, 0});
        if (point_dist_sq(&C, &bc) >= 9.f) continue;  // a sphere of 2.0 against the body of 1.0
        const Vec3 d{bc.x - C.x, 0.f, bc.z - C.z};
        const float q = vec3_dot(d, d);
        Vec3 push{};
        if (q >= 1e-5f) {
            // K is the distance to the other body along the travel direction, and the push goes
            // sideways to it. With d = (1, 0, 2) and D = (0, 0, 1), K is 2 and O is sqrt(5) - 1 =
            // 1.24; the side distance becomes 2.24 and the whole distance 3.
            const float K = has_dir ? vec3_dot(d, D) : 0.f;
            const float O = std::fmax(std::sqrt(std::fmax(9.f - K * K, 0.f)) - std::sqrt(std::fmax(q - K * K, 0.f)), 0.f);
            Vec3 w = vec3_sub(vec3_scale(D, has_dir ? K : 0.f), d);
            if (vec_normalize(w) >= 1e-5f) push = vec3_scale(w, O);
        } else {
            // With the centres on top of each other d gives no direction, so one is taken from c's
            // own motion, else against the other's walk, else -z.
            Vec3 u{};
            if (has_dir) {
                u = D;
            } else {
                u = Vec3{-o->walk_vel.x, 0.f, -o->walk_vel.z};
                if (vec3_dot(u, u) < 1e-10f) u = Vec3{0, 0, -1};
                else vec_normalize(u);
            }
            push = vec3_scale(Vec3{u.z, 0.f, -u.x}, 3.f);  // u turned by pi/2 about the vertical axis
        }
        A = vec3_add(A, vec3_scale(push, 1.f / s));
    }
    out = A;
    c.body_registered |= 4;
}

// Eases the push from c.push_vel towards N. The length closes 0.9 of the gap per tick when rising
// but 0.08 when falling: in one tick 0 to 1 gives 0.9, while 1 to 0 gives 0.92.
void robctrl_smooth_push(Vec3& N, const RobCtrl& c) {
    const Vec3 O = c.push_vel;
    const int n = robctrl_frame_ticks();
    const float lo = len(O), ln = len(N);
    const float m = lo + (ln - lo) * float(n) * (ln > lo ? 0.9f : 0.08f);
    Vec3 dir{};
    if (lo < 1e-5f) {
        dir = N;
    } else {
        dir = O;
        if (ln >= 1e-5f) {
            Vec3 a = O, b = N;
            vec_normalize(a);
            vec_normalize(b);
            float cs = vec3_dot(a, b);
            // Rounding can put the cosine just past 1, where acos gives NaN.
            cs = cs > 1.f ? 1.f : (cs < -1.f ? -1.f : cs);
            // Turns a tenth of the angle per call, so 90 degrees apart gives 9. Parallel or
            // opposite vectors have no axis and keep the old direction.
            const float ang = std::acos(cs) * 0.1f;
            Vec3 axis = vec3_cross(a, b);
            if (vec_normalize(axis) >= 1e-5f) {
                // Rodrigues' rotation of a about the axis by ang.
                const Vec3 kxa = vec3_cross(axis, a);
                dir = vec3_add(vec3_add(vec3_scale(a, std::cos(ang)), vec3_scale(kxa, std::sin(ang))),
                               vec3_scale(axis, vec3_dot(axis, a) * (1.f - std::cos(ang))));
            }
        }
    }
    if (m < 0.001f || vec_normalize(dir) < 1e-5f) {
        N = Vec3{0, 0, 0};
        return;
    }
    N = vec3_scale(dir, m);
}
