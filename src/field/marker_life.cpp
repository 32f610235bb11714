// The life of one marker: the update order, the state machine from the drop to the blast
// and the respawn, carrying, throwing and deploying, the flight of a dropped or thrown
// marker, the hazard meter that declares a marker lost, the trail of a carried marker
// and the blast. The master's cabinet leaves states 0, 8 and 9 on its own; the other
// cabinets follow the forms (marker_forms.cpp).
#include <algorithm>
#include <cmath>

#include "core/frametiming.h"
#include "field/field_targets.h"
#include "field/field_imports.h"
#include "field/item.h"
#include "field/marker_internal.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"
#include "player/player.h"
#include "score/score_events.h"
#include "sound/sound.h"

using namespace marker_detail;

namespace {

constexpr float kGravity = 0.0027240694f;  // units per frame squared
constexpr float kMaxStep = 0.89f;          // below the sweep radius: no tunnelling
constexpr float kSweepRadius = 0.9f;
constexpr float kThrowCap = 53.4f;
constexpr float kDeg45 = 0.7853982f;

float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }
// A vector of almost no length returns the up axis, so callers always get a unit vector and never
// divide by zero.
Vec3 norm(const Vec3& v) {
    const float l = len(v);
    return l > 1e-6f ? vec3_scale(v, 1.0f / l) : Vec3{0, 1, 0};
}

// Rotation by angles about x, y, z (z-y-x order): the column of the up axis.
Vec3 turn(const Vec3& v, const Vec3& r) {
    const float cx = std::cos(r.x), sx = std::sin(r.x), cy = std::cos(r.y), sy = std::sin(r.y);
    const float cz = std::cos(r.z), sz = std::sin(r.z);
    // Rz then Ry then Rx applied to v (v' = Rx * Ry * Rz * v).
    Vec3 a{v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
    Vec3 b{a.x * cy + a.z * sy, a.y, -a.x * sy + a.z * cy};
    return {b.x, b.y * cx - b.z * sx, b.y * sx + b.z * cx};
}

// Angles (x, z; heading y kept) whose up axis is `up`.
Vec3 angles_for_up(const Vec3& up, float yaw) {
    // With heading 0, an up axis of (1, 0, 0) gives x angle 0 and z angle -90 degrees, and turn()
    // maps (0, 1, 0) back onto it.
    const Vec3 u = norm(up);
    // Undo the heading, then read the tilt about x and z.
    const float cy = std::cos(-yaw), sy = std::sin(-yaw);
    const Vec3 l{u.x * cy + u.z * sy, u.y, -u.x * sy + u.z * cy};
    const float ax = std::atan2(l.z, std::sqrt(l.x * l.x + l.y * l.y));
    const float az = -std::atan2(l.x, l.y);
    return {ax, yaw, az};
}

bool frame_running() { return !timers_held(); }

// The reverse of marker_get_center: the centre lies one unit along the turned up axis. Both must
// use the same length, and this has to run after any change of rot or flight_pos.
void base_from_centre(MarkerWork& m) { m.pos = vec3_sub(m.flight_pos, turn({0, 1, 0}, m.rot)); }

bool robot_node(int player, Mat4& out) {
    return player_ok(player) && robot_node_matrix(player, 27, out);
}

// The translation is the fourth entry of each row.
Vec3 mat_pos(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }

}  // namespace

// ---- helpers ------------------------------------------------------------------------------

bool marker_is_master() {
    const int master = get_master_player();
    if (master < 0) return false;
    // The clamp turns "no player" (-1) into 0, so the separate test below is needed to keep a
    // cabinet without a player from passing as master when player 0 is.
    const int me = std::clamp(my_player(), 0, MARKER_PLAYERS - 1);
    return my_player() >= 0 && me == master;
}

uint32_t marker_now() { return field_imports().battle_clock_ms(); }

Vec3 marker_get_center(const MarkerWork& m) { return vec3_add(m.pos, turn({0, 1, 0}, m.rot)); }

// Callers switch to state 7 or 14 before calling this, because the form carries the state and
// marker_receive acknowledges a reset only for those two. Called first, the reset would never be
// answered.
void marker_reset(MarkerWork& m) {
    m.vital = m.vital_prev = m.vital_max;
    m.team = m.carrier = m.last_carrier = m.deployer = -1;
    m.trail_count = 0;
    if (marker_is_master()) {
        NetForm_SetMarker f;
        marker_fill_set_form(m, f);
        send(f, my_player());
    }
}

// ---- the control-point test and the blast ----------------------------------------------------

static void marker_near_point(MarkerWork& m, bool three_d) {
    const MarkerParam& p = *m.param;
    for (int point = 0; point < 20; ++point) {
        if (!point_requested(point)) continue;
        Vec3 c[8];
        float r[8];
        // The clamp keeps the count inside the two arrays of eight.
        const int n = std::clamp(point_zones(point, c, r, 8), 0, 8);
        for (int z = 0; z < n; ++z) {
            const Vec3 d = vec3_sub(m.pos, c[z]);
            // While armed the test is flat and uses armed_radius; at the blast it is in space and
            // uses blast_radius. One zone in reach is enough, and the resulting flag keeps
            // state_step from counting the marker as failed.
            const bool in = three_d ? vec3_dot(d, d) <= (r[z] + p.blast_radius) * (r[z] + p.blast_radius)
                                    : d.x * d.x + d.z * d.z <= (r[z] + p.armed_radius) * (r[z] + p.armed_radius);
            if (in) {
                m.flags |= MKF_DISCOVERED;
                return;
            }
        }
    }
}

static void marker_fire(MarkerWork& m) {
    Vec3 centre = marker_get_center(m);
    Mat4 node;
    if (m.model && model_node_matrix(m.model, 0, node)) centre = mat_pos(node);
    // The blast is credited to the deployer, then the last carrier, and failing both to -11 or -12
    // for team 0 or 1. It must fire before state 11 runs, since that clears the team.
    int owner = m.deployer != -1 ? m.deployer : m.last_carrier;
    if (owner == -1) owner = m.team == 0 ? -11 : m.team == 1 ? -12 : -1;
    blast(m.key, centre, m.param->blast_radius, m.param->blast_power, owner, m.kind == 1 ? 3 : 1);
    if (sounds_permitted()) snd_se_play_at(66391, &centre, 300.0f, 1.0f, 0.0f, false);
    // Opens the check in states 11..13 that, a second later, decides whether the blast counts as a
    // failure.
    m.flags |= MKF_BLAST_CHECK;
}

// ---- flight -----------------------------------------------------------------------------------

void marker_flight_reset(MarkerWork& m) {
    m.flight_time = m.flight_total = 0;
    m.flight_pos = m.flight_start = marker_get_center(m);
    m.flight_vel = {0, 0, 0};
    m.upright_axis = {0, 1, 0};
    m.bounce_angles[0] = m.bounce_angles[1] = 0;
    m.flying = m.landed_sound = m.wake = 0;
}

void marker_flight_start_at(MarkerWork& m, const Vec3& centre, const Vec3& vel) {
    // The reset comes first because it clears flying, position and velocity, which are then set
    // for the new arc.
    marker_flight_reset(m);
    m.flying = 1;
    m.flight_pos = m.flight_start = centre;
    m.flight_vel = vel;
}

static void marker_flight_launch(MarkerWork& m, int carrier, bool thrown) {
    marker_flight_reset(m);
    m.flying = 1;
    Vec3 start = marker_get_center(m);
    Mat4 node;
    if (robot_node(carrier, node)) {
        const Vec3 to = mat_pos(node);
        MarkerContact c;
        // If something stands between the marker's centre and the robot's node, the flight starts
        // on the node's side of it, up to 0.2 past the hit and never beyond the node. Otherwise
        // the marker could start behind a wall.
        if (probe_segment(start, to, m.key, c)) {
            const Vec3 d = vec3_sub(to, c.point);
            const float l = len(d);
            start = vec3_add(c.point, vec3_scale(norm(d), std::min(l, 0.2f)));
        }
    }
    m.flight_pos = m.flight_start = start;
    base_from_centre(m);
    if (thrown) {
        Vec3 rot{0, 0, 0};
        get_player_rotation(carrier, rot);
        const Vec3 dir = turn({0, 0, -1}, {rot.x + 0.17453f, rot.y, 0});
        // throw_speed is per second and the flight counts in frames: 30 becomes 0.5 per frame. A
        // marker that is dropped, not thrown, keeps zero velocity and falls straight down.
        Vec3 v = vec3_scale(dir, m.param->throw_speed / 60.0f);
        const float l = len(v);
        if (l > kThrowCap) v = vec3_scale(v, kThrowCap / l);
        m.flight_vel = v;
    }
}

bool marker_flight_step(MarkerWork& m, float n) {
    if (!m.flying) {
        // A resting marker is left alone unless marker_wake_all asked for it. It then falls again
        // from where it lies, and the reset clears the wake mark.
        if (!m.wake) return false;
        marker_flight_reset(m);
        m.flying = 1;
    }
    // Written as a negated test so that NaN is caught along with 0 and negative values; n is a
    // divisor below.
    if (!(n > 0)) n = 1;
    // 1. Turn toward the upright axis.
    const Vec3 up = turn({0, 1, 0}, m.rot);
    // Five percent of the way per frame, capped at 1 so that a long update cannot overshoot the
    // axis.
    const float f = std::min(0.05f * n, 1.0f);
    const Vec3 target = norm(vec3_add(vec3_scale(up, 1.0f - f), vec3_scale(norm(m.upright_axis), f)));
    m.rot = angles_for_up(target, m.rot.y);
    // 2. The arc point.
    const float t = m.flight_time;
    // The point is computed from the start of the arc, not from the last position. What the step
    // cap cuts off is therefore not lost: the marker lags behind and catches up in later steps.
    // After 10 frames the fall is about 0.27 units.
    Vec3 arc = vec3_add(m.flight_start, vec3_scale(m.flight_vel, t));
    arc.y -= kGravity * t * t;
    // 3. Capped move.
    Vec3 move = vec3_sub(arc, m.flight_pos);
    const float ml = len(move);
    if (ml > kMaxStep) move = vec3_scale(move, kMaxStep / ml);
    // The speed per frame actually moved, after the cap; the bounce and the test for rest both use
    // it.
    const Vec3 vel = vec3_scale(move, 1.0f / n);
    Vec3 next = vec3_add(m.flight_pos, move);
    // 4. The sweep; without a collision world the spawn point's height is the ground.
    MarkerContact c;
    bool contact = false;
    if (probes_ready()) {
        contact = probe_sweep(m.flight_pos, next, kSweepRadius, m.key, c);
        if (contact) {
            MarkerContact g;
            // Looks straight down from the contact. Where the ground is steeper than 45 degrees,
            // its normal becomes the axis the marker turns toward; on gentler ground the axis
            // stays as it was.
            const Vec3 below{c.point.x, c.point.y - 9999.0f, c.point.z};
            if (probe_segment(c.point, below, m.key, g) && g.normal.y < std::cos(kDeg45))
                m.upright_axis = norm(g.normal);
            next = c.point;
        }
    } else {
        // flight_pos is the centre, one unit above the base, so the ground for it is the spawn
        // height plus 1.
        const float floor_y = m.spawn_pos.y + 1.0f;
        if (next.y <= floor_y) {
            contact = true;
            next.y = floor_y;
            c.point = next;
            c.normal = {0, 1, 0};
        }
    }
    // 5. Move when the way back is clear.
    MarkerContact back;
    // If something lies between the new point and the old one, the marker stays where it was, so
    // it is not pushed through a thin wall.
    if (!probe_segment(next, m.flight_pos, m.key, back)) m.flight_pos = next;
    // 6. Bounce.
    if (contact) {
        // A contact begins a new arc at the present point. Time and start must change together, or
        // the next arc point would jump.
        m.flight_time = 0;
        m.flight_start = m.flight_pos;
        const Vec3 nrm = norm(c.normal);
        const float vl = len(vel);
        // Mirrors the velocity at the surface, then mixes in one percent of the normal so that the
        // path leans away from it, and restores the speed.
        Vec3 r = vec3_sub(vel, vec3_scale(nrm, 2.0f * vec3_dot(vel, nrm)));
        r = norm(vec3_add(vec3_scale(norm(r), 0.99f), vec3_scale(nrm, 0.01f)));
        r = vec3_scale(r, vl);
        const float pitch = std::atan2(r.y, std::sqrt(r.x * r.x + r.z * r.z));
        m.bounce_angles[0] = pitch;
        m.bounce_angles[1] = std::atan2(r.x, r.z);
        // Steep rebounds keep 30 percent of their speed: a fall at 0.5 on flat ground comes back
        // up at 0.15. Flatter ones leave at a fixed 0.1, whatever the speed before.
        if (pitch > kDeg45) r = vec3_scale(r, 0.3f);
        else r = vec3_scale(norm(vec3_scale(r, 0.9f)), 0.1f);
        m.flight_vel = r;
        // Played for the first contact of a flight only; marker_flight_reset allows it again.
        if (!m.landed_sound) {
            m.landed_sound = 1;
            if (sounds_permitted()) snd_se_play_at(66387, &m.flight_pos, 80.0f, 1.0f, 0.0f, false);
        }
    }
    // 7. The base follows the centre.
    base_from_centre(m);
    // 8. Time and rest.
    m.flight_time += n;
    m.flight_total += n;
    // flight_total runs on through bounces, unlike flight_time. Rest is possible from 300 frames
    // on, once the speed is below 0.01 per frame, and is forced at 1200, so a marker that keeps
    // bouncing still comes to a stop.
    if (m.flight_total >= 300 && (m.flight_total >= 1200 || vec3_dot(vel, vel) < 0.0001f)) m.flying = 0;
    return m.flying != 0;
}

// ---- hazard meter -------------------------------------------------------------------------------

void marker_hazard_step(MarkerWork& m, float dt) {
    // Both flags are worked out anew on each update and must be cleared before the early return,
    // or a destroyed marker would keep them. MKF_HAZARD_FULL also blocks marker_deploy.
    m.flags &= ~(MKF_LOSING_PLACE | MKF_HAZARD_FULL);
    if ((m.flags & MKF_REPORTED) || m.vital <= 0 || !(m.flags & MKF_PRESENT)) return;
    const MarkerParam& p = *m.param;
    float h = m.hazard;
    bool lost = false, area = false, timeout = false;
    if (m.state == 3) {
        const Vec3 d = vec3_sub(m.pos, m.spawn_pos);
        // Far from its spawn point a resting marker fills the meter by 4 per second, but only
        // after away_grace seconds; coming back within the radius restarts the grace time.
        if (vec3_dot(d, d) > p.away_radius * p.away_radius) {
            if (m.away_time >= p.away_grace) h += 4.0f * dt;
            m.away_time += dt;
        } else {
            m.away_time = 0;
        }
    }
    const int cover = area_coverage(m.pos);
    // Partly covered ground adds 24 per second after its own grace time. Full cover counts as lost
    // at once.
    if (cover == 1) {
        if (m.area_time >= p.area_grace) h += 24.0f * dt;
        m.area_time += dt;
        area = true;
    } else if (cover == 2) {
        lost = area = true;
    } else {
        m.area_time = 0;
    }
    MarkerContact c;
    const Vec3 from{m.pos.x, m.pos.y + 0.01f, m.pos.z};
    if (probe_segment(from, {from.x, from.y + 9999.0f, from.z}, m.key, c)) {
        // Reads the surface above the marker. Bit 0x20000 means lost, 0x20 adds 12 per second, and
        // material 19 is exempt from both. Bit 0x40000 means lost whatever the material.
        if ((c.surface & 0x20020u) && c.material != 19) {
            if (c.surface & 0x20000u) lost = true;
            else h += 12.0f * dt;
            area = true;
        }
        if (c.surface & 0x40000u) lost = area = true;
    }
    for (int i = 0; i < MARKER_PLAYERS; ++i) {
        Vec3 pp;
        if (!is_player_on_field(i) || !get_player_position(i, pp)) continue;
        const Vec3 d = vec3_sub(pp, m.pos);
        // Any player nearby, of either team, lowers the meter by 6 per second. The break keeps
        // several players from adding up: against the 24 of a covered area the meter still rises
        // by 18.
        if (vec3_dot(d, d) <= p.guard_radius * p.guard_radius) {
            h -= 6.0f * dt;
            break;
        }
    }
    // Wipes what was gathered above for a marker that is carried, reviving or deployed. The tests
    // that follow can still fill the meter in one step, so they have to come after it.
    if (m.state == 4 || m.state == 6 || m.state == 8) h = 0, m.area_time = 0;
    if (lost) {
        m.flags |= MKF_LOSING_PLACE;
        // A carried marker only gets the warning flag; its carrier can still bring it out. Without
        // a carrier the meter fills at once.
        if (m.carrier == -1) h = p.hazard_limit;
    }
    // Hold limit: a kind 1 marker owned by a team but not deployed runs out hold_limit_ms after
    // occupied_time, even while carried. The unsigned difference stays right when the clock wraps.
    if (m.kind == 1 && m.team != -1 && m.deployer == -1 &&
        int32_t(marker_now() - uint32_t(m.occupied_time)) >= m.hold_limit_ms) {
        h = p.hazard_limit;
        timeout = true;
    }
    if (marker_is_master() && m.state != 2) {
        float dmg = 0;
        int kind = -1;
        uint32_t id = 0;
        // Once set, the flag stays until the next drop, so leaving the boss area does not save the
        // marker. It also stops marker_damage_intake.
        if (boss_area(m.pos, 0.5f, dmg, kind, id) && dmg > 0 && kind >= 0 && kind <= 3) m.flags |= MKF_BOSS_AREA;
    }
    if (m.flags & MKF_BOSS_AREA) h = p.hazard_limit;
    h = std::max(h, 0.0f);
    if (m.state == 2 || m.state == 14) h = 0;
    if (h >= p.hazard_limit) {
        // The form goes out at once and again about every 3 s while the meter is full. Nothing
        // changes state here; on_touch does that when the form arrives, and the repeat covers one
        // that had no effect.
        if (m.hazard_resend <= 0 && marker_is_master()) {
            // Later lines win: the boss area (4) over the hold limit (3), over bad ground (5),
            // over the plain reason (2). on_touch treats each differently.
            int sw = 2;
            if (area) sw = 5;
            if (timeout) sw = 3;
            if (m.flags & MKF_BOSS_AREA) sw = 4;
            marker_send_touch(m.key, sw, m.state, my_player());
        }
        m.hazard_resend += dt;
        if (m.hazard_resend >= 3.0f) m.hazard_resend = 0;
        m.flags |= MKF_HAZARD_FULL;
    } else {
        m.hazard_resend = 0;
        m.flags &= ~MKF_HAZARD_FULL;
    }
    m.hazard = h;
}

// ---- carrying ---------------------------------------------------------------------------------

float marker_goal_distance(const MarkerWork& m) {
    // -1 stands for "no goal". marker_transport_step accepts only distances above 0, so a neutral
    // marker earns nothing.
    if (m.team == -1) return -1.0f;
    Vec3 goal{0, 0, 0};
    if (!goal_position(m.team, goal)) goal = {0, 0, 0};
    return len(vec3_sub(m.pos, goal));
}

static void marker_transport_step(MarkerWork& m) {
    const float d = marker_goal_distance(m);
    // Only a new closest distance counts. With a best of 100, reaching 90 gains 10; going back to
    // 95 and then on to 88 gains just 2 more, so walking to and fro earns nothing.
    if (d > 0 && d < m.transport_best) {
        const float gain = m.transport_best - d;
        m.transport_total += gain;
        m.transport_best = d;
        if (here(m.carrier)) count_score_bunker_carry(m.carrier, &m.transport_total, d);
    }
}

static void marker_trail_nearest(MarkerWork& m) {
    // trail_count keeps growing after the ring is full, so the number of valid entries is the
    // smaller of the two. An empty trail gives the marker's own position as return point.
    const int n = std::min(m.trail_count, MARKER_TRAIL);
    float best = 0;
    int at = -1;
    for (int i = 0; i < n; ++i) {
        const Vec3 d = vec3_sub(m.trail[i], m.pos);
        const float d2 = vec3_dot(d, d);
        if (at < 0 || d2 < best) best = d2, at = i;
    }
    m.return_point = at >= 0 ? m.trail[at] : m.pos;
}

static void marker_trail_step(MarkerWork& m) {
    marker_trail_nearest(m);
    Vec3 p = m.pos;
    if (m.carrier != -1) get_player_position(m.carrier, p);
    // Only good ground is recorded: open on the area map, with no 0x40000 surface below or above.
    // The trail supplies the return point, which must not lie where the marker would be lost.
    if (area_coverage(p) != 0) return;
    MarkerContact c;
    if (probe_segment(p, {p.x, p.y - 9999.0f, p.z}, m.key, c) && (c.surface & 0x40000u))
        return;
    if (probe_segment(p, {p.x, p.y + 9999.0f, p.z}, m.key, c) && (c.surface & 0x40000u))
        return;
    const int n = std::min(m.trail_count, MARKER_TRAIL);
    for (int i = 0; i < n; ++i) {
        const Vec3 d = vec3_sub(m.trail[i], p);
        // Points closer than 10 units (100 squared) to a stored one are skipped, so standing still
        // does not flush the ring.
        if (vec3_dot(d, d) < 100.0f) return;
    }
    // When the ring is full the oldest point is overwritten. The counter stops at the largest int
    // instead of overflowing.
    m.trail[m.trail_count % MARKER_TRAIL] = p;
    if (m.trail_count < 0x7FFFFFFF) ++m.trail_count;
    m.flags |= MKF_TRAIL;
}

static void marker_release_notice(MarkerWork& m, float frames) {
    // Covers a marker that was reset while the local player still holds it; marker_release cannot
    // help, since it demands state 4. After 60 frames a release is sent, and repeated every 60
    // until the carrier is cleared.
    const bool due = (m.state == 6 || m.state == 7 || m.state == 14) && m.carrier != -1 && m.carrier == my_player();
    if (!due) {
        m.release_frames = 60;
        return;
    }
    m.release_frames -= int32_t(frames);
    if (m.release_frames <= 0) {
        marker_send_touch(m.key, 0, m.state, m.carrier);
        m.release_frames = 60;
    }
}

// Only asks. Carrier, team and state change when the touch form with sw 1 reaches on_touch, so
// true means the request was sent, not that the player has the marker.
bool marker_request_pickup(uint32_t key, int player) {
    MarkerWork* m = marker_lookup(work(), key);
    if (!m || !player_ok(player) || m->vital <= 0) return false;
    if (m->team != -1 && m->team != team_of(player)) return false;
    marker_send_touch(key, 1, m->state, player);
    return true;
}

bool marker_release(uint32_t key, int player, bool thrown) {
    MarkerTaskWork* w = work();
    MarkerWork* m = marker_lookup(w, key);
    if (!m || !player_ok(player) || m->carrier != player || m->state != 4) return false;
    set_state(*m, 5);
    marker_flight_launch(*m, player, thrown);
    // Cleared before the update form is filled, so the form names no carrier. The launch above
    // takes the player as an argument and does not depend on it.
    m->carrier = -1;
    w->carried[player] = -1;
    if (here(player)) {
        marker_send_touch(key, 0, 5, player);
        NetForm_UpdateMarker f;
        marker_fill_update_form(*m, f);
        send(f, player);
    }
    return true;
}

bool marker_deploy(int player, uint32_t key) {
    MarkerTaskWork* w = work();
    MarkerWork* m = marker_lookup(w, key);
    // Refused while the hazard meter is full, because the loss of the marker has already been
    // reported or is about to be.
    if (!m || !player_ok(player) || m->carrier != player || m->state != 4 || (m->flags & MKF_HAZARD_FULL)) return false;
    set_state(*m, 8);
    m->deployer = player;
    const uint32_t now = marker_now();
    // An arm_delay of 2.5 s puts arm_time 2500 ms ahead. It must be set before the update form is
    // filled, which sends it as the time in state 8.
    m->arm_time = int32_t(now + uint32_t(marker_param(0).arm_delay * 1000.0f));
    m->deploy_time = int32_t(now);
    marker_send_touch(key, 0, 8, player);
    m->rot = {0, m->rot.y, 0};
    marker_notify_deploy(*m);
    NetForm_UpdateMarker f;
    marker_fill_update_form(*m, f);
    send(f, player);
    // Cleared only after the form is filled, unlike in marker_release: receivers take last_carrier
    // from it.
    m->carrier = -1;
    w->carried[player] = -1;
    return true;
}

void marker_wake_all() {
    MarkerTaskWork* w = work();
    if (!w) return;
    for (MarkerWork& m : w->list->records)
        if (m.state == 3 && !m.flying) m.wake = 1;
}

// ---- one update -----------------------------------------------------------------------------

static void state_step(MarkerWork& m, bool entered, bool master, float frames) {
    const MarkerParam& p = *m.param;
    const auto hide = [&] { m.flags &= ~(MKF_PRESENT | MKF_SHOWN); };
    switch (m.state) {
    case 0:
        hide();
        m.timer = 0;
        // The other cabinets stay in state 0 until a form moves them on.
        if (master) set_state(m, 1);
        break;
    case 1:
        hide();
        if (m.timer >= m.drop_delay) set_state(m, 2);
        break;
    case 2: {
        // A new drop begins here. All marks that hold once per drop are cleared, which lets
        // scoring, discovery and loss reports happen again.
        if (entered) {
            m.pos = {m.spawn_pos.x, m.spawn_pos.y + 60.0f, m.spawn_pos.z};
            m.rot = m.spawn_rot;
            m.flags &= ~(MKF_CORE_SCORED | MKF_RESET_ACK | MKF_REPORTED | MKF_BOSS_SCORED | MKF_DISCOVERED |
                         MKF_BLAST_CHECK | MKF_BOSS_AREA | MKF_QUICK | MKF_QUICK_DEPLOYED);
            m.flags |= MKF_FRESH;
            hud_event_flag(m.param_row == 2 ? 3 : 0);
        }
        // The height falls from 60 to 0 over 10 s, fast at first and then slowing: after 5 s k is
        // 0.5 and the marker is 15 units up.
        const float k = 1.0f - m.timer * 0.1f;
        m.pos.y = m.spawn_pos.y + 60.0f * std::max(k, 0.0f) * std::max(k, 0.0f);
        if (m.timer >= 10.0f) {
            set_state(m, 3);
            m.guard_frames = int32_t(frames_of(3.0f));
            marker_flight_reset(m);
        }
        break;
    }
    case 3: {
        const bool was = m.flying != 0;
        const bool now = marker_flight_step(m, frames);
        // The master sends the resting place once, when the flight ends. The others take over the
        // position and so correct any drift of their own flight.
        if (was && !now && master) marker_send_update(m);
        break;
    }
    case 4: {
        m.flags &= ~MKF_SHOWN;
        Mat4 node;
        if (robot_node(m.carrier, node)) {
            m.pos = mat_pos(node);
            m.rot = {std::atan2(node.m[9], node.m[10]), std::atan2(-node.m[8], std::sqrt(node.m[9] * node.m[9] +
                                                                                       node.m[10] * node.m[10])),
                     std::atan2(node.m[4], node.m[0])};
        } else if (m.carrier != -1) {
            Vec3 p2;
            if (get_player_position(m.carrier, p2)) m.pos = {p2.x, p2.y + 1.0f, p2.z};
        }
        const int st = player_motion_state(m.carrier);
        if (m.carrier != -1 && (st == 12 || st == 13 || !robot_shown(m.carrier))) m.flags &= ~MKF_PRESENT;
        marker_transport_step(m);
        break;
    }
    case 5:
        if (!marker_flight_step(m, frames)) set_state(m, 3);
        break;
    case 6:
        m.team = -1;
        // Cleared so that state 7 reacts only to the answer to its own reset, not to an old one.
        m.flags &= ~MKF_RESET_ACK;
        marker_flight_step(m, frames);
        // If the vital is above 0 again there is nothing to wait for, so the timer jumps to the
        // end of reset_time.
        if (m.vital > 0 && m.timer < p.reset_time) m.timer = p.reset_time;
        if (m.timer >= p.reset_time) {
            set_state(m, 7);
            marker_reset(m);
        }
        break;
    case 7:
        marker_flight_step(m, frames);
        // Waits for the reset to come back, then gives 5 s of guard time; without an answer the
        // reset is repeated every 5 s.
        if (m.flags & MKF_RESET_ACK) {
            set_state(m, 3);
            m.guard_frames = int32_t(frames_of(5.0f));
        } else if (m.timer >= 5.0f) {
            marker_reset(m);
            m.timer = 0;
        }
        break;
    case 8:
        // arm_time lies ahead of the clock, so the signed difference is negative until it is
        // reached.
        if (master && int32_t(marker_now() - uint32_t(m.arm_time)) >= 0) set_state(m, 9);
        break;
    case 9:
        marker_near_point(m, false);
        if (master && m.timer >= p.fire_delay) set_state(m, 10);
        break;
    case 10:
        m.flags &= ~MKF_PRESENT;
        // Waits until a form confirms state 10, so that the cabinets blast at about the same time.
        // After 1 s it goes off anyway, in case none comes.
        if (m.remote_state == 10 || m.timer >= 1.0f) {
            marker_near_point(m, true);
            marker_fire(m);
            set_state(m, 11);
        }
        break;
    case 11:
    case 12:
    case 13: {
        m.team = -1;
        m.flags &= ~MKF_PRESENT;
        if (entered) {
            item_remove_attached(m.key, nullptr);
            marker_end_effects(m);
        }
        if ((m.flags & MKF_BLAST_CHECK) && m.timer > 1.0f) {
            // A second after the blast, the deployer is charged with a failure if it hit no boss
            // and the marker was not discovered. The delay leaves time for those flags to arrive.
            if (!(m.flags & (MKF_BOSS_SCORED | MKF_DISCOVERED)) && here(m.deployer))
                count_score_marker_failed(m.deployer);
            m.flags &= ~MKF_BLAST_CHECK;
        }
        const float delay = (m.flags & MKF_QUICK) ? m.quick_respawn_delay : m.respawn_delay;
        if (m.timer >= delay) {
            set_state(m, 14);
            marker_reset(m);
        }
        break;
    }
    case 14:
        m.flags &= ~MKF_PRESENT;
        break;
    default:
        break;
    }
}

void marker_update(MarkerWork& m, float dt) {
    if (!(m.flags & MKF_LIVE) || !m.param) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Kept for prev_state at the end. A state set during this update or by a form before the next
    // one then differs from it, which is how the next update recognises an entry.
    const int start_state = m.state;
    const bool ack_at_start = (m.flags & MKF_RESET_ACK) != 0;
    const bool entered = m.state != m.prev_state;
    if (entered) m.timer = 0;
    // Only the state timer stops while the battle flow holds the timers; the rest of the update
    // runs on.
    if (frame_running()) m.timer += dt;
    // The small addition keeps rounding from losing a frame: 0.99999 still counts as 1.
    const float frames = std::max(std::floor(dt * 60.0f + 0.0001f), 0.0f);
    if (m.guard_frames > 0) m.guard_frames -= int32_t(frames);
    if (m.spotted_frames > 0) m.spotted_frames -= int32_t(frames);
    m.last_pos = m.pos;
    m.flags |= MKF_SHOWN;
    const bool visible = objects_visible();
    m.flags = visible ? (m.flags | MKF_PRESENT) : (m.flags & ~MKF_PRESENT);
    const bool master = marker_is_master();
    if (m.state == 14) {
        // Leaves to the drop once the reset came back; else resends every 5 s.
        m.flags &= ~MKF_PRESENT;
        if (ack_at_start) set_state(m, 2);
        else if (m.timer >= 5.0f) marker_reset(m), m.timer = 0;
    } else {
        // The state machine gets at least one frame per update, while the counters use the true
        // number, which may be 0.
        state_step(m, entered, master, frames > 0 ? frames : 1.0f);
    }
    marker_release_notice(m, frames);
    // Must come before the intake, which stops at the MKF_BOSS_AREA set here. The intake in turn
    // precedes the report, so that damage goes out in the same update.
    marker_hazard_step(m, dt);
    marker_damage_intake(m, dt);
    marker_damage_report(m, frames);
    marker_carry_repair(m);
    marker_model_update(m);
    marker_sound_update(m);
    if (m.state == 4 && m.team != -1) marker_trail_step(m);
    // Runs after all steps that may change the state and before prev_state and sent_state are
    // overwritten, since it compares against both.
    marker_send_state_change(m);
    m.prev_state = start_state;
    m.sent_state = m.state;
    // The target-info entry.
    {
        FieldTargetInfo info;
        info.team = m.team;
        info.weight = m.vital_max < 0.00001f ? 0.0f : m.vital / m.vital_max;
        uint32_t bits = 0;
        if (m.spotted_frames > 0) bits |= 1u << 3;
        if ((m.flags & MKF_PRESENT) && m.state != 4) bits |= 1u << 2;
        if (m.flags & MKF_DESTROYED_BY_ME) {
            bits |= 1u << 18;
            if (m.state != 6) bits |= 1u << 14;
        }
        info.target_bits = bits;
        info.pos = m.pos;
        field_target_update(10, m.key, info);
    }
    // The mark lasts for one target entry and is cleared only after that has been built.
    m.flags &= ~MKF_DESTROYED_BY_ME;
}
