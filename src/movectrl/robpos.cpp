// The position step: where the robot goes this frame by its movement mode, the network
// follow, the collision against the stage and the other robots, ceiling, floor and
// liquid, gravity with the terminal fall speed, landing grades and the foot probes.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "base/log.h"
#include "core/launch.h"
#include "core/gameflow.h"
#include "field/objaccess.h"
#include "enemy/boss/ene_boss.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/colworld.h"
#include "model/fldcol.h"

namespace {

constexpr float kHeavyGravity = -0.01362034771591425f;
const Vec3 kCentre{0.f, 1.5f, 0.f};

float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool same_point(const Vec3& a, const Vec3& b);

// The places in the step that ask the field (each keeps its last answer).
enum FieldProbeSlot { kProbeBody, kProbeAnchor, kProbeStill, kProbeCeiling, kProbeLiquid, kProbeFloat, kProbeFoot };
static_assert(kProbeFoot + 2 <= ROB_FIELD_PROBES);

// A vertical field query (up: the ceiling's, else the ground's) from `from` through `q`, as
// fldcol_*_query_height answers it. A robot that stands still asks the same queries step
// after step: while the field is unchanged (its epoch: equal numbers, equal answers) and the
// point and filters are the same bits, the answer and the hit the query records are those of
// the last call at that place, without the walk through the field's bodies.
int field_probe(RobCtrl& c, int slot, bool up, const Vec3& from, FldColQuery& q, float* out) {
    RobFieldProbe& m = c.field_probes[slot];
    // A moving robot asks from a new point every step: only the point is kept for it, and the
    // whole answer from the second step at one point on.
    const bool again = same_point(m.from, from) && m.up == uint8_t(up);
    uint32_t epoch = 0;
    uint32_t filter[7];
    if (again) {
        epoch = fldcol_epoch();
        filter[0] = q.required, filter[1] = q.spare_mask, filter[2] = q.examined, filter[3] = q.include;
        filter[4] = q.exclude, filter[5] = q.skip_owner, filter[6] = uint32_t(q.skip_owner_kind);
        if (m.valid && m.epoch == epoch && std::memcmp(m.filter, filter, sizeof filter) == 0) {
            std::memcpy(q.masks, m.masks, sizeof q.masks);
            q.hit = m.hit;
            if (m.hit) {
                q.hit_poly = m.hit_poly;
                q.hit_point = m.hit_point;
                std::memcpy(q.hit_plane, m.hit_plane, sizeof q.hit_plane);
                q.hit_count_vertices = m.hit_count_vertices;
                std::memcpy(q.hit_idx, m.hit_idx, sizeof q.hit_idx);
                q.hit_body = m.hit_body;
            }
            if (m.result && out) *out = m.height;
            return m.result;
        }
    }
    float h = 0.f;
    const int r = up ? fldcol_ceiling_query_height(from, q, &h) : fldcol_ground_query_height(from, q, &h);
    m.valid = again ? 1 : 0;
    m.up = uint8_t(up);
    m.from = from;
    if (again) {
        m.epoch = epoch;
        std::memcpy(m.filter, filter, sizeof filter);
        m.result = r;
        m.height = h;
        std::memcpy(m.masks, q.masks, sizeof m.masks);
        m.hit = q.hit;
        m.hit_poly = q.hit_poly;
        m.hit_point = q.hit_point;
        std::memcpy(m.hit_plane, q.hit_plane, sizeof m.hit_plane);
        m.hit_count_vertices = q.hit_count_vertices;
        std::memcpy(m.hit_idx, q.hit_idx, sizeof m.hit_idx);
        m.hit_body = q.hit_body;
    }
    if (r && out) *out = h;
    return r;
}

// The ground below a point: the field ground under the body centre (kinds 2 and 4).
bool field_ground(RobCtrl& c, int slot, const Vec3& p, float& y, uint32_t& hit) {
    FldColQuery& q = fldcol_default_query();
    q.include = 2 | 4;
    float h = 0.f;
    const int r = field_probe(c, slot, false, Vec3{p.x, p.y + 1.5f, p.z}, q, &h);
    hit = r ? fldcol_query_hit_id(q) : 0;
    q.include = 2;
    if (r) y = h;
    return r != 0;
}

bool same_point(const Vec3& a, const Vec3& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// The owner's record asks to ride the object under the robot (second flag word, bit 14).
bool has_ride_bit(const RobCtrl& c) {
    const PlayerWork* w = get_player_work(c.player_id);
    return w && (w->flags2 & 0x4000u) != 0;
}

// The robot stays where it was, loses its velocities and move requests; the event is
// counted and logged.
void refuse_position(RobCtrl& c, const Vec3& bad) {
    c.move_target = c.move_input = c.walk_vel = c.ext_vel = c.extra_vel = Vec3{0, 0, 0};
    c.stick_mag = 0.f;
    c.cur_speed = 0.f;
    if (!std::isfinite(c.net_pos.x) || !std::isfinite(c.net_pos.y) || !std::isfinite(c.net_pos.z)) c.net_pos = c.pos;
    if (!std::isfinite(c.net_vel.x) || !std::isfinite(c.net_vel.y) || !std::isfinite(c.net_vel.z)) c.net_vel = Vec3{0, 0, 0};
    if (!std::isfinite(c.vert_speed)) c.vert_speed = 0.f;
    app_set_error_flags(0x200001);
    log_print(12, "ply_rob_ctrl(%d): next_pos=(%f, %f, %f), rob_pos=(%f, %f, %f)\n", c.player_id, double(bad.x),
              double(bad.y), double(bad.z), double(c.pos.x), double(c.pos.y), double(c.pos.z));
}

int arms_group_of(int id) { return get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false).group; }

}  // namespace

uint32_t robctrl_update_position(RobCtrl& c, uint32_t impulse_flags) {
    RobMotion& m = c.motion;
    const float s = robctrl_frame_step();
    const int n = robctrl_frame_ticks();
    const MotionSeqInfo& low = robmotion_info(m, false);
    const MotionSeqInfo& up = robmotion_info(m, true);
    uint32_t result = 0;

    // 1. Velocities.
    const bool frozen = (c.ctl_flags & 0x20) != 0;
    const Vec3 walk = frozen ? Vec3{0, 0, 0} : c.walk_vel;
    Vec3 extra = frozen ? Vec3{0, 0, 0} : c.extra_vel;
    Vec3 vel = vec3_add(c.ext_vel, walk);

    // 2. Ride carry-over: leaving an object lets its velocity die away.
    if (c.prev_ride_handle != -1 && (uint32_t(c.prev_ride_handle) >> 28) != 15 && !c.on_ground &&
        c.prev_ride_handle != c.ride_handle) {
        for (int i = 0; i < n; ++i) c.ride_carry = vec3_sub(c.ride_carry, vec3_scale(c.ride_carry, 0.01f));
    }
    vel = vec3_add(vel, c.ride_carry);

    // 3/4. Mode.
    Vec3 p0 = c.pos;
    bool pushed = false;
    const int mode = c.move_mode;
    if (mode == 3) {
        c.push_vel = Vec3{0, 0, 0};
        p0 = c.move_target;
        result |= 1;
    } else if (mode == 4) {
        c.push_vel = Vec3{0, 0, 0};
        p0 = c.move_target;
        Vec3 off{};
        float ang = 0.f;
        if (low.move_class == 8 && c.model && c.model->attach_offset(off, ang)) {
            Mat4 R;
            mat_identity(R);
            mat_rot_yxz(R, c.rot.x, c.rot.y, c.rot.z);
            Vec3 d{};
            mat_transform_dir(R, Vec3{-off.x, 0.f, -off.z}, d);
            p0 = vec3_add(p0, d);
        }
        result |= 1;
    } else if (mode == 5) {
        c.push_vel = Vec3{0, 0, 0};
        p0 = c.net_pos;
        result |= 1;
    } else if (mode == 6) {
        const float sd = s < 1e-5f ? 1.f : s;
        vel = c.net_has_vel ? c.net_vel : vec3_scale(vec3_sub(c.net_pos, c.pos), 1.f / sd);
        c.net_prev_pos = c.net_pos;
        c.net_pos = vec3_add(c.net_pos, vec3_scale(vel, s));
        Vec3 push{};
        robctrl_push_apart(c, c.pos, vec3_add(vel, extra), push);
        robctrl_smooth_push(push, c);
        c.push_vel = push;
        vel = vec3_add(vel, c.push_vel);
        Vec3 p = vec3_add(c.pos, vec3_scale(vec3_add(vel, extra), s));
        const Vec3 before = p;
        Vec3 step = vec3_sub(p, c.pos);
        if (len(step) <= 6.f * float(n)) {
            robctrl_follow_motion(c, step);
            robctrl_follow_step(c, p, step, s);
            p = vec3_add(c.pos, step);
        }
        pushed = len(c.push_vel) >= 1e-5f;
        if (c.ctl_flags & 0x10) {
            p = before;
            c.strict_blocked = 0;
        }
        bool blocked = false;
        if (!pushed && colworld()) {
            colquery_set_default_flags(0x10, 0x1E1000 | 0x88);
            colquery_set_masks(0x22020);
            const ColSegment seg{vec3_add(c.pos, kCentre), 0.1f, vec3_add(p, kCentre)};
            if (colquery_line_any(seg)) {
                if (c.ctl_flags & 0x10) c.strict_blocked = 1;
                else blocked = !c.strict_blocked;
            }
        }
        c.follow_blocked = blocked ? 1 : 0;
        if (!blocked) p0 = p;
    } else {
        if (c.ctrl_kind == 0) {
            c.push_vel = Vec3{0, 0, 0};
        } else {
            Vec3 push{};
            robctrl_push_apart(c, c.pos, vec3_add(vel, extra), push);
            c.push_vel = push;
            vel = vec3_add(vel, c.push_vel);
        }
        if (mode != 2) result |= 1;
    }

    // 5. Slope and platform.
    robctrl_slope_step(vec3_add(vel, extra), c, impulse_flags);
    if (c.on_ground) vel = vec3_add(vel, c.slide_vel);

    Vec3 p = p0;
    bool on_ground = false;
    float floor_y = c.body_ground_height;
    Vec3 fallback = p0;
    uint32_t ground_hit = uint32_t(c.ground_hit);
    const bool free_move = mode >= 0 && mode <= 3 ? true : (mode > 6);
    // A velocity or target that is not a number is refused before any query uses it.
    bool bad = !finite3(p0) || !finite3(vec3_add(vel, extra));
    if (bad) {
        const Vec3 rejected = vec3_add(p0, vec3_scale(vec3_add(vel, extra), s));
        refuse_position(c, rejected);
        p = p0 = c.pos;
        vel = extra = Vec3{0, 0, 0};
    }
    // The root motion of a motion that frees the root (taken every frame, so none is left
    // over for a later one) carries the robot in free movement, through the same collisions.
    Vec3 travel{0, 0, 0};
    if (c.model && (!c.model->take_root_travel(travel) || frozen || !free_move || bad)) travel = Vec3{0, 0, 0};
    if (free_move) {
        Vec3 move = vec3_add(vel, extra);
        p = vec3_add(vec3_add(p0, vec3_scale(move, s)), travel);
        if (!c.no_collision) {
            // In a co-operative battle the body may not pass through the enemies' bodies,
            // except those of the boss kinds the robots climb on (4 and 5).
            const int boss = ene_present_boss_kind();
            if (is_coop_battle() && colworld() && boss != 4 && boss != 5) {
                colquery_set_default_flags(4, 16);
                colquery_set_masks(0x800);
                colquery_set_ignore(ROBCTRL_BODY_OWNER, 0);
                const ColSegment seg{vec3_add(p0, kCentre), 0.1f, vec3_add(p, kCentre)};
                Vec3 hit{};
                if (colquery_line(seg, &hit)) {
                    ColHit h{};
                    colquery_get_result_default(&h);
                    const Vec3 to = vec3_add(h.point, vec3_scale(h.normal, 0.01f));
                    Vec3 stop{};
                    const ColSegment sweep{vec3_add(p0, kCentre), 1.f, to};
                    if (colquery_swept_sphere(sweep, &stop)) {
                        p = vec3_sub(stop, kCentre);
                        p0 = p;
                    }
                }
            }
            // Current drift (liquids with a current).
            if (c.submersion < 1.5f && c.on_ground && c.current_strength > 0.f) {
                Vec3 drift = c.ride_carry;
                if (std::fabs(drift.x) < 1e-5f && std::fabs(drift.z) < 1e-5f) drift = Vec3{0, 0, 0};
                drift = vec3_scale(drift, 4.f);
                if (vec3_dot(drift, vel) < 0.f) move = drift;
                else move = vec3_add(vel, vec3_add(extra, drift));
                p = vec3_add(vec3_add(p0, vec3_scale(move, s)), travel);
            }
            // Push-out of the robot and field-object bodies.
            if (colworld()) {
                colquery_set_default_flags(2, 0x1E1000 | 0xCC);
                colquery_set_masks(0x100);
                Vec3 out{};
                if (colquery_sphere_push(vec3_add(p, Vec3{0, 1.f, 0}), &out, 1.f)) {
                    p.x = out.x;
                    p.z = out.z;
                }
            }
            // Walls: the body sweep, then the ground probe.
            float h = 0.f;
            robctrl_body_sweep(c, p, &h, p0, nullptr);
            Vec3 e = p;
            robctrl_field_sweep(false, kCentre, e, p0, 1.f, &h, false);
            p.x = e.x;
            p.z = e.z;
        }
        float gy = -FLT_MAX;
        uint32_t hit = 0;
        const bool found = !c.no_collision && field_ground(c, kProbeBody, p, gy, hit);
        if (found) {
            fallback = Vec3{p.x, gy, p.z};
            ground_hit = hit;
        } else {
            fallback = Vec3{p.x, -FLT_MAX, p.z};
            ground_hit = 0;
        }
        if (c.ctrl_kind == 0) {
            const uint32_t before = c.status & 1u;
            c.status &= ~1u;
            float ay = 0.f;
            uint32_t ahit = 0;
            const Vec3 ap = vec3_add(c.anchor, vec3_sub(p, p0));
            // An anchor that stands where the body does (the usual case) has the answer of
            // the probe just made; the same bits, so the same query.
            if (!c.no_collision && same_point(ap, p)) {
                if (found) ay = gy;
                ahit = hit;
            } else {
                field_ground(c, kProbeAnchor, ap, ay, ahit);
            }
            if (ahit != ground_hit) c.status |= 2u;
            c.anchor_offset = vec3_sub(Vec3{ap.x, ay, ap.z}, c.anchor);
            (void)before;
        } else {
            c.anchor_offset = vec3_sub(p, c.anchor);
        }
    } else {
        c.anchor_offset = vec3_sub(p0, c.anchor);
        if (!pushed) {
            float gy = 0.f;
            uint32_t hit = 0;
            if (field_ground(c, kProbeStill, p0, gy, hit)) {
                fallback = Vec3{p0.x, gy, p0.z};
                ground_hit = hit;
            } else {
                fallback = Vec3{p0.x, -FLT_MAX, p0.z};
            }
        }
    }

    // 8. Landing permission.
    const bool may_land = (low.posture >= 2 && low.posture <= 4) || !c.on_ground || (impulse_flags & 2);

    // 9. Ceiling and the robot's top.
    float top = p.y;
    bool has_top = false;
    if (c.model) {
        float t = 0.f;
        if (c.model->top_height(t)) {
            top = t;
            has_top = true;
        }
    }
    for (int i = 0; i < c.extra_top_count && i < 3; ++i)
        if (!has_top || c.extra_tops[i].y > top) {
            top = c.extra_tops[i].y;
            has_top = true;
        }
    if (mode != 6) {
        FldColQuery& q = fldcol_default_query();
        q.include = 2 | 4;
        q.spare_mask = 0x160020;
        q.examined = 0x160020 | q.required;
        float hy = 0.f;
        const Vec3 from{p.x, p.y + 1.5f + 0.5f, p.z};
        const int r = c.no_collision ? 0 : field_probe(c, kProbeCeiling, true, from, q, &hy);
        if (r) {
            c.ceiling_height = hy;
            c.ceiling_point = Vec3{p.x, hy, p.z};
            c.ceiling_hit = int32_t(fldcol_query_hit_id(q));
            c.ceiling_attr = int32_t(fldcol_hit_attr(uint32_t(c.ceiling_hit), &c.ceiling_point));
        } else {
            c.ceiling_height = FLT_MAX;
            c.ceiling_point = Vec3{0, 0, 0};
            c.ceiling_hit = 0;
            c.ceiling_attr = -1;
        }
        q.include = 2;
        q.spare_mask = 0x40000;
        q.examined = 0x40001;
    }

    // 10. Body floor (vertical motion of the previous frame's speed, floor snap).
    const float v = c.vert_speed;
    {
        const bool no_snap = v > 0.f || !c.on_ground;
        float fy = 0.f;
        const Vec3 head{0.f, (has_top ? top - p.y : 0.f) + 1.5f, 0.f};
        if (fallback.y == -FLT_MAX) {
            p.y += s * v;
            on_ground = false;
        } else {
            on_ground = robctrl_body_floor(c, p, head, fallback, &fy, v, no_snap);
            floor_y = fy;
        }
    }

    // 11. Overlap guard (free movement).
    if (free_move && colworld() && !c.no_collision) {
        colquery_set_default_flags(0x10, 0x1E1000 | 0x88);
        colquery_set_masks(0x162020);
        const ColSegment seg{vec3_add(p, Vec3{0, 0.5f, 0}), 0.1f, vec3_add(p, kCentre)};
        if (colquery_line_any(seg)) {
            p = p0;
            floor_y = c.body_ground_height;
            c.current_node = 0;
            on_ground = c.on_ground;
        }
    }

    // 12. A position that is not a number never reaches the robot (replicas included:
    // their positions come from the network).
    if (!finite3(p)) {
        refuse_position(c, p);
        p = finite3(p0) ? p0 : c.pos;
        floor_y = c.body_ground_height;
        on_ground = c.on_ground;
    }

    // 13. Follow snap.
    if (mode == 6 && low.move_class != 8 && p.y - floor_y < 2.f && (low.posture == 0 || low.posture == 1) &&
        fallback.y != -FLT_MAX) {
        p.y = floor_y;
        on_ground = true;
    }

    // 14. Ride record: a robot whose record carries the ride bit rides the object under its
    // head ray; otherwise standing on a body of the collision world rides its owner.
    c.prev_ride_handle = c.ride_handle;
    c.ride_handle = -1;
    bool ray_ride = false;
    if (colworld() && !c.no_collision && has_ride_bit(c)) {
        const Vec3 head{0.f, (has_top ? top - p.y : 0.f) + 1.5f, 0.f};
        colquery_set_default_flags(4, 16);
        colquery_set_masks(0x1FFF);
        const ColSegment ray{vec3_add(p, head), 0.f, Vec3{p.x, p.y - 0.5f, p.z}};
        Vec3 hit{};
        ColHit res{};
        Vec3 at{};
        if (colquery_line(ray, &hit) && colquery_get_result_default(&res) && res.owner != 0xFFFFFFFFu &&
            res.owner != ROBCTRL_BODY_OWNER && obj_handle_position(res.owner, &at)) {
            ray_ride = true;
            c.ride_handle = int32_t(res.owner);
            if (c.ride_obj != int32_t(res.owner)) c.ride_point = Vec3{0, 0, 0};  // a new object: no velocity yet
            c.ride_obj = int32_t(res.owner);
            c.current_node = 0;
        }
    }
    if (!ray_ride) {
        c.ride_obj = -1;
        c.current_node = 0;
        if (on_ground && colworld() && !c.no_collision) {
            ColHit res{};
            if (colquery_get_result_default(&res) && res.owner != 0xFFFFFFFFu &&
                std::fabs(res.point.y - floor_y) < 1e-3f && res.owner != ROBCTRL_BODY_OWNER) {
                c.ride_handle = int32_t(res.owner);
                // A body tagged as a current (kind 1) names the node its water flows to.
                if (res.tag_kind == 1) c.current_node = int32_t(res.tag_a);
            }
        }
    }
    c.body_ground_height = floor_y;
    c.ground_hit = int32_t(ground_hit);

    // 15. Liquid.
    {
        FldColQuery& q = fldcol_default_query();
        q.include = 2 | 4;
        q.spare_mask = 0;
        q.examined = q.required;
        float sy = 0.f;
        const Vec3 from{p.x, p.y + 0.01f, p.z};
        const int r = field_probe(c, kProbeLiquid, true, from, q, &sy);
        const uint32_t hit = r ? fldcol_query_hit_id(q) : 0;
        q.include = 2;
        q.spare_mask = 0x40000;
        q.examined = 0x40001;
        const uint32_t attr = hit ? fldcol_hit_attr(hit, &from) : 0;
        c.prev_immersion = c.immersion;
        if (hit && (attr & 0x20020u)) {
            const int mat = fldcol_hit_material(hit, &from);
            if (mat == 19) {
                c.immersion = robctrl_is_kind3(c) ? (c.immersion < 1 ? c.immersion : 1) : 1;
                c.liquid_kind = 2;
            } else {
                c.immersion = robctrl_immersion_class(c.model, sy, p.y);
                c.liquid_kind = (attr & 0x20000u) ? 3 : 1;
            }
            c.liquid_height = sy;
            c.liquid_hit = int32_t(hit);
        } else {
            c.immersion = 0;
            c.liquid_height = FLT_MAX;
            c.liquid_hit = 0;
            c.liquid_kind = 0;
        }
        // A kind-3 robot above a liquid surface floats on it: a probe downward finds it.
        if (robctrl_is_kind3(c) && c.liquid_kind == 0 && !c.no_collision) {
            FldColQuery& d = fldcol_default_query();
            d.include = 2 | 4;
            d.spare_mask = 0;
            d.examined = d.required;
            float gy = 0.f;
            const Vec3 at{p.x, p.y + 0.1f, p.z};
            const int g = field_probe(c, kProbeFloat, false, at, d, &gy);
            const uint32_t ghit = g ? fldcol_query_hit_id(d) : 0;
            d.include = 2;
            d.spare_mask = 0x40000;
            d.examined = 0x40001;
            const uint32_t ga = ghit ? fldcol_hit_attr(ghit, &at) : 0;
            if (ghit && (ga & 0x20020u))
                c.liquid_kind = fldcol_hit_material(ghit, &at) == 19 ? 2 : (ga & 0x20000u) ? 3 : 1;
        }
        if (attr & 0x40000u) c.deep_liquid = 1;
        else if (low.move_class != 9 && c.action_state != 9) c.deep_liquid = 0;
        c.submersion = c.liquid_height == FLT_MAX ? FLT_MAX : std::fmax(0.f, c.liquid_height - top);
    }

    // 16. Gravity.
    float v2 = v;
    if (c.special) {
        v2 = c.special->vert_speed;
        c.vert_speed = v2;
    } else if (!(mode == 6 || (on_ground && v <= 0.f) || !c.gravity_on)) {
        float lift_extra = v <= 0.f ? c.lift : 0.f;
        float factor = 1.f;
        if (c.heavy_fall && c.motion.main_unit) {
            const int id = robmotion_slot_arms_id(c.motion.main_unit, 3);
            if (id >= 0 && id < ARMS_COUNT && arms_group_of(id) == 26) factor = get_arms_record(id, false).params[2];
        }
        float F = ((c.ctl_flags & 1) && !c.heavy_fall) ? c.params.at(0xF8) : robparam_row(0).at(0xF8);
        F *= factor;
        const float g = (mode == 3 || !(c.ctl_flags & 1) || v > 0.f || c.heavy_fall) ? kHeavyGravity : c.params.at(0xD0);
        if (low.posture == 4 && v <= 0.f && c.hover_frames < robparam_common().i(0x98)) lift_extra = g * -0.9999f;
        const float a = c.params.gravity_scale * g + lift_extra;
        float L = a > 0.f ? 0.f : F;
        const bool unbounded = v > 0.f || c.fall_clamp == 0 || c.fall_clamp == 2;
        // The elapsed time is taken whole, fractions of a frame included.
        v2 = s * a + v;
        if (!c.blocking_arms_motion && !unbounded) {
            if (c.fall_clamp == 1) v2 = std::fmax(v2, L);
            // A fall already at the terminal speed stays there (a strict comparison let it
            // pass the terminal speed one frame after reaching it).
            else if (c.fall_clamp == 3 && v2 < 0.f && v > v2 && v >= L) v2 = std::fmax(v2, L);
        }
        (void)L;
        c.vert_speed = v2;
    }

    // 17. Landing.
    if (mode != 6 && on_ground && may_land && v2 <= 0.f && m.jump_step == 0 &&
        !(robctrl_is_kind3(c) && low.posture == 1)) {
        c.loco_state = 0;
        m.index3 = -1;
        const float i = robparam_landing_impact(v);
        const RobParamCommon& cm = robparam_common();
        int grade = -1;
        if (i >= float(cm.i(0x18))) grade = 2;
        else if (i >= float(cm.i(0x14))) grade = 1;
        else if (i >= float(cm.i(0x10))) grade = 0;
        if (grade >= 0) {
            m.index3 = grade;
            m.state |= RM_HIT_TIMER;
            c.landing_speed = v;
        }
        result |= 4;
        if (up.action_type == 14 || up.action_type == 20) {
            m.index3 = -1;
            m.state &= ~RM_HIT_TIMER;
            c.landing_speed = 0.f;
        }
    }

    // 18. Height limits.
    if (!c.gravity_on && p.y < p0.y) p.y = p0.y;
    if (mode == 4 && fallback.y != -FLT_MAX) p.y = fallback.y;
    if (mode != 6 && has_top && c.ceiling_height != FLT_MAX) {
        if (p.y > p0.y && top - p0.y + p.y + 0.2f >= c.ceiling_height) {
            p.y = p0.y;
            result |= 4;
        }
        if (c.ceiling_height <= p.y + top - p0.y + 1.4f) c.near_ceiling = 1;
    }
    if (impulse_flags & 8) result |= 4;

    // 19. Posture request in the air.
    if (mode != 6 && !on_ground && ((impulse_flags & 2) || low.action_type == 0)) {
        if (!(low.posture >= 2 && low.posture <= 4) &&
            !(robctrl_is_kind3(c) && low.posture == 1 && c.liquid_kind != 0 && c.launch == -1) &&
            c.upper_request != 14 && c.upper_request != 20)
            robctrl_set_loco_state(c, 2);
    }

    // 20. Airborne.
    if (mode != 6 && !on_ground && v2 <= 0.f && m.jump_step == 0) {
        const bool kind3_liquid = robctrl_is_kind3(c) && c.liquid_kind != 0 && low.posture == 1;
        const bool keep = kind3_liquid || low.action_type == 14 || low.action_type == 15 || low.action_type == 19;
        if (!keep && p.y - floor_y > 0.5f && !(low.posture >= 2 && low.posture <= 4)) {
            c.loco_state = 3;
            if (low.action_type == 14) {
                c.upper_request = c.lower_request = 0;
                m.upper_perm |= 4;
                m.lower_perm |= 4;
            }
        }
    }

    // 21. Write-back.
    c.was_on_ground = c.on_ground;
    c.prev_pos = c.pos;
    c.pos = p;
    c.on_ground = on_ground ? 1 : 0;
    c.ground_point = Vec3{p.x, floor_y, p.z};
    if (c.model) c.model->set_position(p);

    // 22. Foot probes.
    for (int f = 0; f < 2; ++f) {
        Vec3 fp = p;
        if (c.model) c.model->foot_point(17 + f, fp);
        float gy = 0.f;
        uint32_t hit = 0;
        const bool found = field_ground(c, kProbeFoot + f, Vec3{fp.x, fp.y - 1.5f + 0.5f, fp.z}, gy, hit);
        float rise = found ? gy - fp.y : 0.f;
        if (rise > 0.5f) rise = 0.5f;
        const uint32_t attr = hit ? fldcol_hit_attr(hit, &fp) : 0;
        const bool unsupported = !found || fp.y - gy >= 1.5f || (attr & 2u) || attr == 0;
        c.foot_point[f] = Vec3{fp.x, found ? gy : fp.y, fp.z};
        c.foot_attr[f] = int32_t(attr);
        c.foot_hit[f] = int32_t(hit);
        c.foot_supported[f] = (!unsupported && on_ground) ? 1 : 0;
        m.foot_heights[f] = rise;
    }

    // 23. Result.
    if ((on_ground && v2 <= 0.f) || robctrl_kind3_floats(c)) return result | 0x40;
    c.air_height += p.y - p0.y;
    return result;
}
