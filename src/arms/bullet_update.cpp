// The per-frame frame of one bullet around its kind's update, the movement primitives
// and the collision sweep with its hit classification.
#include <algorithm>
#include <cmath>

#include "arms/arms_imports.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/geom_project.h"
#include "core/gamerule.h"
#include "effect/efc_links.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "base/objhandle.h"
#include "model/colworld.h"

namespace {

bool tiny(const Vec3& v) { return std::fabs(v.x) < 1e-5f && std::fabs(v.y) < 1e-5f && std::fabs(v.z) < 1e-5f; }

// Yaw 0 faces -Z and pitch is measured from the horizontal plane: dir (-1, 0, 0) gives yaw pi/2
// and pitch 0. A near-zero dir has no heading, so all angles become 0.
void angles_from_dir(BulletWork& b) {
    if (tiny(b.dir)) {
        b.pitch = b.yaw = 0;
    } else {
        b.pitch = std::atan2(b.dir.y, std::sqrt(b.dir.x * b.dir.x + b.dir.z * b.dir.z));
        b.yaw = std::atan2(-b.dir.x, -b.dir.z);
    }
    b.roll = 0;
}

// The static field has no owner: its hits carry kind 7 with the triangle id.
uint32_t hit_owner(const ColHit& h) {
    if ((h.owner >> 28) == 0xF && h.hit_id != 0) return obj_handle_make(7, h.hit_id);
    return h.owner;
}

void flyby_check(const Vec3& a, BulletWork& b, int cue, const Vec3& e) {
    const Mat4& inv = geom_camera().inverse_view_matrix();
    // The eye is the translation column of the inverse view matrix.
    const Vec3 eye{inv.m[3], inv.m[7], inv.m[11]};
    Vec3 test;
    float radius;
    const Vec3 seg = vec3_sub(e, a);
    // These three cues test the end of the step, unless the eye lies behind its start, with a wide
    // radius. Other cues test the point of the step closest to the eye: a step from the origin to
    // (0, 0, -10) with the eye at (6, 0, -4) gives t 0.4, a point 6 away, and plays because 6 is
    // within 10.
    if (cue == 65883 || cue == 65920 || cue == 66119) {
        if (vec3_dot(seg, vec3_sub(eye, a)) < 0) return;
        test = e;
        radius = cue == 65883 ? 40.0f : 80.0f;
    } else {
        const float len2 = vec3_dot(seg, seg);
        if (len2 < 1e-10f) return;
        const float t = vec3_dot(vec3_sub(eye, a), seg) / len2;
        if (t < 0 || t > 1) return;
        test = vec3_add(a, vec3_scale(seg, t));
        radius = 10.0f;
    }
    if (point_dist_sq(&eye, &test) <= radius * radius) {
        snd_se_play_at(cue, &test, 80.0f, 1.0f, 0.0f, false);
        // Set only when the sound really plays, so a step that misses the radius leaves later
        // frames free to try again.
        b.state |= bstate::FLYBY_PLAYED;
    }
}

}  // namespace

void bullet_velocity_from_direction(BulletWork& b) {
    b.vel = vec3_scale(b.dir, b.speed_pf);
    angles_from_dir(b);
}

void bullet_direction_from_velocity(BulletWork& b) {
    b.speed_pf = std::sqrt(vec3_dot(b.vel, b.vel));
    // Below the threshold the old dir is kept, so a stopped bullet still has a heading and the
    // division cannot blow up.
    if (b.speed_pf >= 1e-5f) b.dir = vec3_scale(b.vel, 1.0f / b.speed_pf);
    angles_from_dir(b);
}

void bullet_move_step(BulletWork& b, bool range_limited, float cap) {
    if (b.d.flags & bdesc::ANCHOR_POS) {
        b.pos = b.anchor_pos;
        // Depends on pos_prev, which bullet_update_one stores before the kind's update runs.
        // Anchored bullets return early and skip acceleration, cap and range.
        b.vel = vec3_sub(b.anchor_pos, b.pos_prev);
        const float l = std::sqrt(vec3_dot(b.vel, b.vel));
        b.speed_pf = l;
        if (l >= 1e-5f) b.dir = vec3_scale(b.vel, 1.0f / l);
        if (b.d.flags & bdesc::ANCHOR_DIR) {
            b.dir = b.anchor_dir;
            b.vel = vec3_scale(b.anchor_dir, b.speed_pf);
        }
        b.step_len = b.age_step * b.speed_pf;
        b.travelled += b.step_len;
        return;
    }
    // Velocity changes before the position does: speed 10 with a deceleration of 2 and an age_step
    // of 1 moves 8 this frame, not 10.
    b.vel = vec3_add(b.vel, vec3_scale(b.accel, b.age_step));
    b.speed_pf = std::sqrt(vec3_dot(b.vel, b.vel));
    if (b.speed_pf >= 1e-5f) b.dir = vec3_scale(b.vel, 1.0f / b.speed_pf);
    if (cap > 0) {
        b.speed_pf = std::min(b.speed_pf, cap);
        b.vel = vec3_scale(b.dir, b.speed_pf);
    }
    Vec3 step = vec3_scale(b.vel, b.age_step);
    b.step_len = b.speed_pf * b.age_step;
    if (range_limited) {
        // L stays -1 while no limit is reached; otherwise it ends as the nearer of the two limits
        // that this step reaches.
        float L = -1;
        if ((b.d.flags & bdesc::ENDS_AT_RANGE) && b.travelled + b.step_len >= b.d.range) L = b.d.range;
        if (b.d.max_distance != 0 && b.travelled + b.step_len >= b.d.max_distance && (L < 0 || b.d.max_distance < L))
            L = b.d.max_distance;
        if (L >= 0) {
            // The last step deliberately runs past the limit. With range 100, travelled 96 and a
            // step of 10, the bullet moves 4 + 5 = 9 and ends at 105, or at 115 if explosive. The
            // max keeps the remainder from going negative once the limit is already passed.
            b.step_len = std::max(0.0f, L - b.travelled) + (bullet_arms_explosive(b) ? 15.0f : 5.0f);
            step = vec3_scale(b.dir, b.step_len);
        }
    }
    b.pos = vec3_add(b.pos, step);
    b.travelled += b.step_len;
}

void ballistic_position(const Vec3& a, const Vec3& u, const Vec3& p0, float t, Vec3* pos, Vec3* vel) {
    if (pos) *pos = vec3_add(vec3_add(p0, vec3_scale(u, t)), vec3_scale(a, t * t * 0.5f));
    if (vel) *vel = vec3_add(u, vec3_scale(a, t));
}

// The position is worked out afresh from the launch point and age, so rounding errors do not build
// up from frame to frame. The launch speed is divided by the frame rate because age counts frames.
// step_len is the straight chord from pos_prev, not the length of the arc.
void bullet_move_ballistic(BulletWork& b) {
    const Vec3 u = vec3_scale(b.d.direction, b.d.speed / kFrameRate);
    ballistic_position(b.accel, u, b.pos_start, b.age, &b.pos, &b.vel);
    b.speed_pf = std::sqrt(vec3_dot(b.vel, b.vel));
    if (b.speed_pf >= 1e-5f) b.dir = vec3_scale(b.vel, 1.0f / b.speed_pf);
    b.step_len = std::sqrt(point_dist_sq(&b.pos_prev, &b.pos));
    b.travelled += b.step_len;
}

bool bullet_arms_explosive(const BulletWork& b) {
    return get_arms_info_bit4(b.d.arms_id, b.d.charge_stage, (b.d.flags & bdesc::ALT_RECORD) != 0);
}

// Returns true only when b.hit holds a classified contact. The old hit is cleared first so a miss
// cannot show the previous one, but NO_SWEEP returns before that clear and leaves b.hit as it was.
bool bullet_sweep(BulletWork& b, uint32_t) {
    if (b.d.flags & bdesc::NO_SWEEP) return false;
    bullet_hit_clear(b.hit);
    b.state &= ~(bstate::CRITICAL | bstate::HIT_ALIVE);
    b.hit_surface = 0;
    b.hit_result = 0;
    if (std::fabs(b.step_len) < 1e-5f) return false;
    Vec3 from = b.pos_prev;
    const Vec3 to = b.pos;
    if (b.d.flags & bdesc::ENDS_AT_RANGE) {
        // Such a bullet is not traced until it is within 0.15 of its range. The trace then reaches
        // back over the last stretch: at travelled 105 it covers 95 to 105, or 75 to 105 if
        // explosive. The min stops it from reaching back behind the launch point.
        if (b.travelled < std::max(b.d.range - 0.15f, 0.0f)) return false;
        const float g = std::min(b.travelled, bullet_arms_explosive(b) ? 30.0f : 10.0f);
        from = vec3_sub(b.pos, vec3_scale(b.dir, g));
    }
    b.pos_sweep = from;
    if (!colworld()) return false;
    // A local copy, so adding the shooter below does not use up an entry in the bullet's own list.
    HandleList4 skip = b.d.hits;
    // The shooter's own robot is never hit (its muzzle may start inside its own hit spheres):
    // the solo kind's rule, and in the team kinds what the team filter does for the owner (the
    // robots' hit bodies carry no team category here). Its robot's hit body is owned by the
    // robot's object handle (none before the robot is set up).
    if (player_battle_kind() == kBattleKindSolo || arms_owner_is_player(b.d.owner))
        if (const PlayerWork* w = get_player_work(b.d.owner); w && w->object_handle)
            handle_list4_add(skip, w->object_handle, 0);
    ColHit res{};
    bool hit = false;
    // Robots are not swept again after a robot hit: such hits are stepped over.
    for (int tries = 0; tries < 4 && !hit; ++tries) {
        ColIgnoreList l;
        l.count = int32_t(std::min<uint32_t>(skip.count, 4));
        for (int i = 0; i < l.count; ++i) l.items[i] = {skip.pairs[i].handle, skip.pairs[i].value};
        colquery_set_ignore_list(&l);
        if (b.state & bstate::IGNORE_LAST_BODY) colquery_set_ignore(2, 2);
        // A hit on a movement body would end the sweep with no hit and let the bullet
        // through the robot behind it.
        colquery_set_ignore(ROBCTRL_BODY_OWNER, 0);
        int r;
        if (b.d.flags & bdesc::WIDE) {
            const Vec3 h = {std::fabs(b.d.size.x), std::fabs(b.d.size.y), std::fabs(b.d.size.z)};
            r = colquery_box_sweep({from, h, to, h}, nullptr);
        } else {
            r = colquery_line({from, 0.0f, to}, nullptr);
        }
        if (!r || !colquery_get_result_default(&res)) return false;
        // Bit 0 of query_mask is cleared by bullet_note_hit after a robot hit. From then on the
        // trace restarts 0.01 past each robot it meets; four robots in a row use up the tries and
        // count as a miss. pos_sweep keeps the original start.
        if ((hit_owner(res) >> 28) == 0 && !(b.query_mask & 1)) {
            Vec3 d = vec3_sub(to, from);
            vec_normalize(d);
            from = vec3_add(res.point, vec3_scale(d, 0.01f));
            continue;
        }
        hit = true;
    }
    if (!hit) return false;
    b.hit.handle = hit_owner(res);
    b.hit.point = res.point;
    b.hit.normal = res.normal;
    b.hit.material = res.hit_id;
    b.hit.key = obj_handle_key(b.hit.handle);
    b.hit.hit_kind = uint16_t(res.tag_kind);
    if ((b.hit.handle >> 28) == 0 && res.tag_kind == 2) b.hit.part = int32_t(res.tag_a);
    if (res.shape_flags & COL_MOVING) b.hit.attribute |= 1u << 25;
    if (res.hit_id) b.hit_surface |= fldcol_hit_attr(res.hit_id, &res.point) & 0xFFFFFFu;
    const uint32_t kind = b.hit.handle >> 28;
    // Bits gather over the bullet's sweeps and are not reset here. The bit is set before the
    // switch, so even a kind that is then rejected leaves its mark.
    b.hit_kinds |= 1u << kind;
    switch (kind) {
    case 0: {
        b.hit_surface |= 0x80;
        const int p = obj_handle_index(b.hit.handle);
        if (get_player_life_ratio(p) > 1e-5f) b.state |= bstate::HIT_ALIVE;
        return true;
    }
    case 2:
        b.hit_surface |= 0x80;
        b.hit_result = -1;
        return true;
    case 1: case 3: case 4: case 5: case 6: case 7: case 8:
        return true;
    case 11:
        b.hit_result = 0;
        return true;
    case 12: {
        // Bits 23 to 27 select a subkind, and values 0 to 4 are accepted: handle 0xC1000000 has
        // subkind 2 and counts, 0xC2800000 has 5 and is dropped.
        const uint32_t sub = b.hit.handle & 0x0F800000u;
        if (sub == 0 || sub == 0x800000 || sub == 0x1000000 || sub == 0x1800000 || sub == 0x2000000) {
            b.hit_kinds |= 0x1000;
            return true;
        }
        bullet_hit_clear(b.hit);
        return false;
    }
    default:
        bullet_hit_clear(b.hit);
        return false;
    }
}

void bullet_note_hit(BulletWork& b) {
    if (b.hit_kinds & 1) b.query_mask &= ~1u;
    const uint32_t kind = b.hit.handle >> 28;
    if (b.hit.attribute & (1u << 25)) {
        b.state |= bstate::HIT_MOVING;
    }
    // The sweep leaves hit_result at 0 for kind 3, so 1 or 2 must be written between the sweep and
    // this call. The handle then joins the list that later sweeps ignore; the duplicate check
    // saves its four entries.
    if (kind == 3 && (b.hit_result == 1 || b.hit_result == 2)) {
        bool present = false;
        for (uint32_t i = 0; i < b.d.hits.count && i < 4; ++i) present |= b.d.hits.pairs[i].handle == b.hit.handle;
        if (!present) handle_list4_add(b.d.hits, b.hit.handle, 0);
    }
}

// Finds a point x in front of the surface by going back along the path. With x 0.02 and a cosine
// of 0.5 it goes back 0.04, limited to 0.1 and to the path's start. A grazing path uses the
// contact point itself, a zero or negative x moves along the normal, and handle kind 0xF leaves
// out untouched.
void bullet_back_off(BulletWork& b, Vec3& out, float x) {
    if ((b.hit.handle >> 28) == 0xF) return;
    if (x > 0) {
        const float c = std::fabs(vec3_dot(b.hit.normal, b.dir));
        if (c < 1e-5f) {
            out = b.hit.point;
            return;
        }
        Vec3 u = vec3_sub(b.hit.point, b.pos_sweep);
        const float dist = vec_normalize(u);
        out = vec3_sub(b.hit.point, vec3_scale(u, std::min({x / c, dist, 0.1f})));
    } else {
        out = vec3_add(b.hit.point, vec3_scale(b.hit.normal, x));
    }
}

void bullet_update_one(BulletPool& pool, BulletWork& b) {
    if (!(b.state & bstate::LIVE)) return;
    b.age_step = arms_dt();
    b.pos_prev = b.pos;
    b.pos_sweep = b.pos;
    if (b.row->update) b.row->update(b, pool);
    // The kind's update may have ended the bullet, so LIVE is tested again before anything else
    // uses it.
    if (!(b.state & bstate::LIVE)) return;
    bullet_rebuild_world(b);
    if (b.state & bstate::RETRAIL) {
        b.state &= ~bstate::RETRAIL;
        b.trail_efc = efc_link_bullet_effect(BulletEffect::Trail, b, false);
    }
    bullet_flyby_sound(b);
    if (bullet_check_end(b, pool)) return;
    if (b.state & bstate::SENDS_FORMS) {
        // With net_period 3, the countdown goes 2, 1, 0 and a form goes out every third frame; a
        // period of 0 or 1 sends every frame.
        if (b.net_countdown >= 1) --b.net_countdown;
        if (b.net_countdown < 1) {
            bullet_send_form(b, false);
            b.net_countdown = b.net_period;
        }
    }
    if (b.remote_hold >= 1) --b.remote_hold;
    b.age += b.age_step;
    // The shift copies this frame's HIDDEN into WAS_HIDDEN for the next frame, so the two flags
    // must stay neighbouring bits.
    b.state = (b.state & ~bstate::WAS_HIDDEN) | ((b.state & bstate::HIDDEN) << 1);
}

// Fly-by: heard by everyone but the owner, once, near the eye.
void bullet_flyby_sound(BulletWork& b) {
    const int cue = get_arms_record(b.d.arms_id, (b.d.flags & bdesc::ALT_RECORD) != 0).flyby_sound;
    if (cue >= 0 && (b.d.flags & bdesc::THIRD_PERSON) && !(b.state & bstate::FLYBY_PLAYED) && !arms_owner_is_pilot(b.d.owner))
        flyby_check(b.pos_prev, b, cue, b.pos);
}

bool hit_is_soft_surface(const BulletHit& h) {
    if (h.material == 0) return false;
    return (fldcol_hit_attr(h.material, &h.point) & 0x20000u) != 0;
}

// Turns a resting bullet's X axis toward its up axis laid into the contact plane, by at
// most 0.2 rad a frame.
void bullet_tumble_matrix(BulletWork& b) {
    Vec3 up = {b.world.m[1], b.world.m[5], b.world.m[9]};
    const Vec3 n = b.hit.normal;
    up = vec3_sub(up, vec3_scale(n, vec3_dot(up, n)));
    // If the up axis is parallel to the normal, nothing is left of it in the plane and there is no
    // direction to turn to.
    if (vec_normalize(up) < 1e-5f) return;
    Vec3 x = {b.world.m[0], b.world.m[4], b.world.m[8]};
    const float c = std::clamp(vec3_dot(x, up), -1.0f, 1.0f);
    const float angle = std::acos(c);
    const float step = std::min(angle, 0.2f * b.age_step);
    if (angle < 1e-5f) return;
    Vec3 axis = vec3_cross(x, up);
    // The cross product also vanishes when the two axes are exactly opposite, so no turn is made
    // then either.
    if (vec_normalize(axis) < 1e-5f) return;
    b.roll += step * axis.z;
    b.yaw += step * axis.y;
    b.pitch += step * axis.x;
}
