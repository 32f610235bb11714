// Hoppers: the route chosen at spawn, the hop schedule every cabinet computes from the
// battle clock, the form's numbers and the shared random table alone, the jump arc, the
// spacing of hoppers in the air, and the turret, target choice, fire and final beam.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "arms/arms_sound.h"
#include "arms/armstable.h"
#include "base/quat.h"
#include "base/rand.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "effect/efc_enemy.h"
#include "effect/effect.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_aim.h"
#include "enemy/ene_arms.h"
#include "enemy/ene_data.h"
#include "enemy/enemy_imports.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/object/ene_obj.h"
#include "enemy/object/ene_obj_models.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "effect/shockwave.h"

namespace {

// Replays a hopper's hops from its start time whenever its place is needed, so the position
// depends on the clock and not on earlier frames. ene_hopper_plan_route fills an EneHopperBlock
// with route, variants and time window; ene_hopper_movement then gets a matrix and a phase (0
// standing, 1 dropping in, 2 crouching, 3 in the air) from ene_hopper_schedule. That phase, kept
// in hop_state, steers the turret code: ene_hopper_aim sets the wanted angles, ene_hopper_turn
// moves towards them and counts on_target, and ene_hopper_fire waits for that count. Once the time
// is up, aim and beam go to the players' core instead.
constexpr float kFps = 60.0f;
constexpr float kPi = 3.14159265f;
// Milliseconds, to match ene_now_ms: 2.5 s to drop in, 3 s for a jump, 3 s of standing before the
// first jump.
constexpr int64_t kDropIn = 2500, kJump = 3000, kFirstWait = 3000;
// Bounds the replay loop of ene_hopper_schedule, which starts from the first hop on every call.
constexpr int kMaxHops = 50;
constexpr float kApart = 14.0f;

// Brings an angle into -pi..pi one turn per pass, so the input must be finite and at most a few
// turns out.
float wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Matrices hold the translation in the last column (3, 7, 11); elements 1, 5, 9 are the up axis
// and 2, 6, 10 the third axis.
Vec3 pos_of(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }

// A negative index, which ene_group_entry returns for no match, fails here before the table is
// read.
bool placement(const EnePlacementBlock& t, int i, Mat4& out) { return i >= 0 && ene_point_matrix(i, &out, &t); }

// With one choice or none the answer is 0 and no number is drawn from game_rand.
int rand_pick(int n) { return n <= 1 ? 0 : game_rand() % n; }

// The core of the players' team: the control point of the team the enemies fight.
bool players_core(Vec3& out) {
    const int team = ene_get_enemy_team(-1);
    return (team == 0 || team == 1) && ctpt_get_point_position(1 - team, out);
}

// Turns the shorter way round: from 3.0 to -3.0 the wrapped difference is +0.28, so the angle
// rises through pi instead of falling through 0. Within one step it returns the target itself, so
// equality with it can be relied on. reached may be null.
float move_toward(float from, float to, float step, bool* reached) {
    const float d = wrap(to - from);
    if (std::fabs(d) <= step) {
        if (reached) *reached = true;
        return to;
    }
    if (reached) *reached = false;
    return wrap(from + (d > 0 ? step : -step));
}

}  // namespace

// Wipes the whole block, so a caller that wants to keep a field must save it first, as
// ene_hopper_plan_route does with hop_count.
void ene_hopper_init_block(EneHopperBlock& b) {
    b = EneHopperBlock();
    b.hop_count = 1;
}

// Counts an entry only when its step is above all earlier ones of the group, so the table must
// list a group's steps in rising order: 0, 0, 1, 2 gives 3, but 2, 0, 1 would give 1.
int ene_group_step_count(const EnePlacementBlock& t, int group) {
    int n = 0, top = -1;
    for (const EnePlacement& e : t.entries) {
        if (e.group != group || e.step <= top) continue;
        top = e.step;
        ++n;
    }
    return n;
}

// The n-th entry (from 0) of a group's step, as an index into the whole table; -1 when there are
// not that many. Entries sharing group and step are the variants of one stop.
int ene_group_entry(const EnePlacementBlock& t, int group, int step, int n) {
    int seen = 0;
    for (size_t i = 0; i < t.entries.size(); ++i) {
        const EnePlacement& e = t.entries[i];
        if (e.group != group || e.step != step) continue;
        if (seen++ == n) return int(i);
    }
    return -1;
}

namespace {
int entries_of(const EnePlacementBlock& t, int group, int step) {
    int n = 0;
    for (const EnePlacement& e : t.entries)
        if (e.group == group && e.step == step) ++n;
    return n;
}
}  // namespace

// Maps hop number s, counted from the spawn, to a table index. The route is used up first, then
// the final group is cycled. With 5 route steps and start_step 2, s = 0..2 give steps 2, 3, 4; if
// the final group has 2 steps, s = 3, 4, 5 give its steps 0, 1, 0. r matters only for final steps
// with several variants.
int ene_hopper_pick_point(const EnePlacementBlock& t, const EneHopperBlock& b, bool* final_flag, int s, int r) {
    if (final_flag) *final_flag = false;
    const int n = ene_group_step_count(t, b.route), a = b.start_step;
    if (s < n - a) {
        const int step = a + s;
        // Variants are stored for steps 0..5 only; a later step takes its first entry.
        const int variant = step >= 0 && step < 6 ? b.variants[step] : 0;
        return ene_group_entry(t, b.route, step, variant);
    }
    const int f = ene_group_step_count(t, b.final_group);
    const int e = f > 0 ? (s - (n - a)) % f : 0;
    const int v = entries_of(t, b.final_group, e);
    // The unsigned remainder keeps the variant in range even for a negative r.
    const int variant = v >= 2 ? int(uint32_t(r) % uint32_t(v)) : 0;
    if (final_flag) *final_flag = true;
    return ene_group_entry(t, b.final_group, e, variant);
}

// The k-th random number of this hopper, looked up without changing any state, so asking again
// gives the same value. With 1000 numbers, time_base 2500, serial 3 and k 1 the index is 500 + 303
// + 1 = 804. The factor 101 spreads hoppers that share a start time over the table. An empty table
// gives 0.
int ene_hopper_random(const EneHopperBlock& b, int k) {
    const std::vector<int32_t>& table = battle_setup().random_values;
    const int64_t len = int64_t(table.size());
    if (len == 0) return 0;
    const int64_t base = int64_t(b.time_base) % len;
    const int64_t i = (base + int64_t(std::abs(int64_t(b.serial))) * 101 + k) % len;
    return table[size_t(i)];
}

// Note the order: destination first. The height follows a parabola whose top is 40 above the
// higher end, and f picks the part of it that joins both heights. From 0 up to 120, h is 160 and
// f1 is 0.75, so at b = 1 g is 0.5 and the height 160 x 0.75 = 120. Equal heights use the whole
// curve.
void ene_hopper_arc(const Vec3& to, const Vec3& from, float b, Vec3& out) {
    b = std::clamp(b, 0.0f, 1.0f);
    const float c = from.y, d = to.y;
    float h, base, f0, f1;
    if (c <= d) {
        h = d + 40.0f - c, base = c, f0 = 0.0f, f1 = (std::sqrt(40.0f / h) + 1.0f) * 0.5f;
    } else {
        h = c + 40.0f - d, base = d, f0 = (1.0f - std::sqrt(40.0f / h)) * 0.5f, f1 = 1.0f;
    }
    const float f = std::clamp(f0 + (f1 - f0) * b, 0.0f, 1.0f);
    out.x = from.x + (to.x - from.x) * b;
    out.z = from.z + (to.z - from.z) * b;
    const float g = 2.0f * f - 1.0f;
    out.y = base + h * (1.0f - g * g);
}

// Walks the hops from time_base until it finds the one that contains now and returns its phase. At
// the top of the loop t is the last landing, after the branches below the next take-off. jump is
// non-zero only for phase 3, and out keeps its old value when a point is missing from the table.
int ene_hopper_schedule(const EneHopperBlock& b, const EnePlacementBlock& table, Mat4& out, Vec3& jump, uint32_t now_u) {
    jump = {0, 0, 0};
    const int64_t t0 = b.time_base, tend = b.end_time, now = now_u, m = b.serial;
    // The time between landings in the final group, at least three 3 s slots: hop_count 4 gives
    // 12000 ms.
    const int64_t cycle = int64_t(std::max(b.hop_count, 3)) * 3000;
    bool final_cur = false;
    int cur = ene_hopper_pick_point(table, b, &final_cur, 0, ene_hopper_random(b, 0));
    int k = 1;
    int64_t t = t0;
    for (int j = 0; j < kMaxHops; ++j) {
        const bool prev_final = final_cur;
        bool final_next = false;
        const int next = ene_hopper_pick_point(table, b, &final_next, j + 1, ene_hopper_random(b, k));
        ++k;
        if (j == 0) {
            t = t0 + kDropIn;
            if (now < t) {
                Mat4 p;
                if (!placement(table, cur, p)) return 0;
                // The hopper hangs 20 above its point until 500 ms before landing, then falls ever
                // faster: at 250 ms left g is 0.5 and the height 15.
                const float g = 1.0f - std::clamp(float(t - now) * 0.002f, 0.0f, 1.0f);
                p.m[7] += (1.0f - g * g) * 20.0f;
                out = p;
                return 1;
            }
        }
        // Drawn on every hop, even where the branches below ignore it: k must advance by two per
        // hop, or all later points and waits would shift.
        const float u = std::clamp(float(ene_hopper_random(b, k)) / 32767.0f, 0.0f, 1.0f);
        // Between 7 and 9 s of standing on a route point.
        int64_t wait = 7000 + int64_t(2000.0f * u);
        ++k;
        if (j == 0) wait = kFirstWait;
        if (prev_final) {
            // t is the last landing, so leaving after cycle - 3000 and flying 3000 puts landings
            // exactly one cycle apart.
            t = t + cycle - 3000;
        } else if (final_next) {
            const int64_t t1 = t + 3000;
            // First jump into the final group: take-offs are laid on a grid counted back from the
            // end time, with a 3 s slot per serial so that hoppers take turns. For t1 23000, end
            // 60000 and cycle 12000, v is 48000 and the base 12000; serial 2 gives 18000, which is
            // before t1, so one cycle is added: 30000.
            const int64_t v = cycle > 0 && tend >= t1 ? ((tend - t1) / cycle + 1) * cycle : 0;
            if (tend >= t1 && cycle > 0 && tend >= v) {
                t = tend - v + m * 3000;
                if (t < t1) t += cycle;
            } else {
                // No time is left for a cycle; a take-off at the end time fails the arrival test
                // below, so the hopper stays put.
                t = tend;
            }
        } else {
            t += wait;
        }
        const int64_t arrival = t + kJump;
        // A jump that could not land before the end time is not begun, so the hopper ends standing
        // on a point.
        if (arrival >= tend || now < t) {
            Mat4 p;
            if (placement(table, cur, p)) out = p;
            return 0;
        }
        if (now < arrival) {
            Mat4 a, bm;
            if (!placement(table, cur, a) || !placement(table, next, bm)) return 0;
            const float e = 1.0f - float(arrival - now) / 3000.0f;
            // The share of the jump spent crouching: a 0.6 s jumpstart0 clip gives 0.2, so the
            // hopper stands for 600 ms and flies in the other 2400. The cap keeps the division by
            // 1 - s below finite.
            const float s = std::min(float(int64_t(b.jump_start * 1000.0f)) / 3000.0f, 0.999f);
            if (e < s) {
                out = a;
                return 2;
            }
            jump = vec3_sub(pos_of(bm), pos_of(a));
            const float q = (e - s) / (1.0f - s);
            mat_lerp(a, bm, out, e);
            Vec3 p;
            ene_hopper_arc(pos_of(bm), pos_of(a), q, p);
            // The arc replaces the straight-line position that mat_lerp produced; only the
            // orientation of the blend is kept.
            out.m[3] = p.x, out.m[7] = p.y, out.m[11] = p.z;
            return 3;
        }
        cur = next;
        final_cur = final_next;
        t = arrival;
    }
    return 0;
}

// Moves the hopper forward along its jump until it is clear of others. If another is 5 ahead on
// the line, along is 5 and back 14, so the shift is 19 and the hopper comes out 14 beyond it.
void ene_hopper_keep_apart(const Vec3& jump, const EneObj& h, Vec3& pos) {
    Vec3 d{jump.x, 0, jump.z};
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    // A jump straight up or down has no horizontal line to shift along.
    if (len < 1e-5f) return;
    d.x /= len, d.z /= len;
    EneObjList* list = ene_obj_list();
    if (!list) return;
    for (const EneObj& o : list->objs) {
        // Only the hopper with the lower id gives way; if both did, the two could move together
        // and stay too close.
        if (&o == &h || o.kind != ENE_OBJ_HOPPER || o.state < 1 || o.state > 4 || int32_t(o.id) <= int32_t(h.id)) continue;
        const Vec3 op = pos_of(o.matrix);
        const Vec3 off = vec3_sub(op, pos);
        if (vec3_dot(off, off) >= kApart * kApart) continue;
        const float along = off.x * d.x + off.z * d.z;
        const Vec3 near{pos.x + d.x * along, pos.y, pos.z + d.z * along};
        const Vec3 side = vec3_sub(op, near);
        const float dist2 = vec3_dot(side, side);
        if (dist2 >= kApart * kApart) continue;
        // Along the line to the point exactly 14 from the other hopper, on the far side.
        const float back = std::sqrt(kApart * kApart - dist2);
        const float shift = along + back;   // the far side of the other hopper along d
        pos.x += d.x * shift, pos.z += d.z * shift;
    }
}

// Plays clips and cues on a change of phase, by comparing r with the stored hop_state. Returns
// true just for the call in which the hopper lands, which makes the landing burst happen once.
// Dropping in and flying share jump0.
bool ene_hopper_set_motion(EneObj& o, int r) {
    const int prev = o.hop.hop_state;
    const bool model = o.model >= 0;
    bool landed = false;
    if (r == 0) {
        if (prev != 0) {
            if (model) ene_obj_model_motion_play(o.model, "jumpend0");
            ene_obj_play_state_cue(pos_of(o.matrix), 66785, 150, 10);
            landed = true;
        } else if (model && ene_obj_model_motion_ended(o.model)) {
            ene_obj_model_motion_play(o.model, "default0");
        }
    } else if ((r == 1 || r == 3) && prev != r) {
        if (model) ene_obj_model_motion_play(o.model, "jump0");
    } else if (r == 2 && prev != 2) {
        if (model) ene_obj_model_motion_play(o.model, "jumpstart0");
        ene_obj_play_state_cue(pos_of(o.matrix), 66741, 80, 0);
    }
    o.hop.hop_state = r;
    return landed;
}

// The shift from ene_hopper_keep_apart is applied to the result only and does not build up, since
// the schedule computes the position afresh each time. In state 4 the hopper fades where it
// stands.
void ene_hopper_movement(EneObj& o) {
    const EnePlacementBlock* t = ene_stage_block_d();
    if (!t || o.state == 4) return;
    Vec3 jump;
    const int r = ene_hopper_schedule(o.hop, *t, o.matrix, jump, ene_now_ms());
    if (r == 3) {
        Vec3 p = pos_of(o.matrix);
        ene_hopper_keep_apart(jump, o, p);
        o.matrix.m[3] = p.x, o.matrix.m[7] = p.y, o.matrix.m[11] = p.z;
    }
    if (ene_hopper_set_motion(o, r)) ene_obj_landing_burst(o);
}

// Chooses where a hopper joins its route, so that one with little time left skips early stops.
// Returns -1 when the route has no entry in steps 0..5.
int ene_hopper_start_step(const EnePlacementBlock& t, int route, int32_t remaining_ms) {
    Vec3 b{0, 0, 0}, c{0, 0, 0};
    if (BossRecord* boss = ene_boss(); boss && boss->motion) b = pos_of(boss->motion->pose);
    players_core(c);
    const float adv = ene_get_param(50);
    Vec3 dir{b.x - c.x, 0, b.z - c.z};
    const float dl = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (dl > 1e-5f) dir.x /= dl, dir.z /= dl;
    else dir = {0, 0, 0};
    // A point adv past the boss on the line from the players' core through the boss. Without a
    // boss its position counts as the origin.
    const Vec3 q{b.x + dir.x * adv, 0, b.z + dir.z * adv};
    int h = -1;
    for (const EnePlacement& e : t.entries)
        if (e.group == route && e.step < 6) h = std::max(h, int(e.step));
    if (h < 0) return -1;
    const float route_time = ene_get_param(56);
    // One step is skipped for each 12 s missing from the route time: 60 s wanted and 35 s left
    // gives 25 / 12, so step 2.
    const int l = int((float(int(route_time)) - float(remaining_ms) * 0.001f) * 0.083333336f);
    const int i = std::max(0, std::min(h, l));
    if (i >= 6) return -1;
    int found = -1;
    // The first step with entries is the fallback; after that the last step whose entries all lie
    // beyond q wins. With adv at or below 0 no step counts as beyond, so the fallback stands.
    for (int s = i; s <= 5; ++s) {
        if (entries_of(t, route, s) == 0) continue;
        bool beyond = adv > 0;
        for (const EnePlacement& e : t.entries) {
            if (!beyond) break;
            if (e.group != route || e.step != s) continue;
            const float dot = (e.pos[0] - q.x) * dir.x * adv + (e.pos[2] - q.z) * dir.z * adv;
            if (!(dot > 0)) beyond = false;
        }
        if (beyond || found < 0) found = s;
    }
    return found;
}

// Plans a new hopper against up to five existing ones. It draws from game_rand, so planning twice
// with the same arguments can differ. Only hop_count survives from nb; the serial has to be set
// afterwards, which ene_obj_add does. False means no stage block or no usable route.
bool ene_hopper_plan_route(uint32_t g, uint32_t start, EneHopperBlock& nb, const EneHopperBlock* const* existing,
                           int count) {
    const EnePlacementBlock* t = ene_stage_block_d();
    if (!t) return false;
    count = std::clamp(count, 0, 5);
    const int hop_count = nb.hop_count;
    ene_hopper_init_block(nb);
    nb.hop_count = hop_count;
    nb.time_base = start;
    // Hopping stops 3 s before g.
    nb.end_time = g - 3000u;
    // Routes are groups 0..9, final areas groups from 10. Both counts are then used as 0..count-1,
    // so the groups must be numbered without gaps and listed in rising order.
    int routes = 0, top = -1;
    for (const EnePlacement& e : t->entries)
        if (e.group < 10 && e.group > top) top = e.group, ++routes;
    std::vector<std::pair<int, int>> cand;   // route, start step
    for (int r = 0; r < routes; ++r) {
        const int s = ene_hopper_start_step(*t, r, int32_t(g - start));
        if (s >= 0) cand.push_back({r, s});
    }
    if (cand.empty()) return false;
    const auto pick = cand[size_t(rand_pick(int(cand.size())))];
    nb.route = pick.first;
    nb.start_step = pick.second;
    const int last = ene_group_step_count(*t, nb.route);
    for (int s = nb.start_step; s < std::min(last, 6); ++s) {
        const int v = entries_of(*t, nb.route, s);
        // Variants already taken by hoppers on the same route are struck out; when none remain,
        // any variant may be shared.
        std::vector<int> c;
        for (int i = 0; i < v; ++i) c.push_back(i);
        for (int i = 0; i < count; ++i) {
            if (!existing[i] || existing[i]->route != nb.route) continue;
            auto it = std::find(c.begin(), c.end(), existing[i]->variants[s]);
            if (it != c.end()) c.erase(it);
        }
        nb.variants[s] = c.empty() ? rand_pick(v) : c[size_t(rand_pick(int(c.size())))];
        nb.variants[s] = std::clamp(nb.variants[s], 0, 15);
    }
    int finals = 0;
    top = -1;
    for (const EnePlacement& e : t->entries)
        if (e.group >= 10 && e.group > top) top = e.group, ++finals;
    std::vector<int> fc;
    for (int i = 0; i < finals; ++i) fc.push_back(i);
    for (int i = 0; i < count; ++i) {
        if (!existing[i]) continue;
        auto it = std::find(fc.begin(), fc.end(), existing[i]->final_group - 10);
        if (it != fc.end()) fc.erase(it);
    }
    // Unused final groups are preferred in the same way. With no final group at all this gives 10,
    // for which ene_hopper_pick_point finds no entry.
    nb.final_group = 10 + (fc.empty() ? rand_pick(finals) : fc[size_t(rand_pick(int(fc.size())))]);
    return true;
}

// ---- turret, targets, fire, beam ----

bool ene_hopper_turn(EneObj& o) {
    // A new target restarts the turn from rest. The speed then grows by 1.3 times plus 0.013
    // degrees per call, 0.013, 0.030 and so on, up to 10 degrees.
    if (o.yaw_target != o.last_yaw_target) o.yaw_speed = 0;
    o.last_yaw_target = o.yaw_target;
    o.yaw_speed = std::min(o.yaw_speed * 1.3f + 0.0002268928f, 0.17453294f);
    bool reached = true;
    o.body_yaw = move_toward(o.body_yaw, o.yaw_target, o.yaw_speed, &reached);
    // The pitch moves 1 degree per call and does not count towards turning.
    o.turret_pitch = move_toward(o.turret_pitch, o.pitch_target, 0.017453292f, nullptr);
    const bool turning = !reached;
    o.on_target += ene_frame_advance();
    // on_target counts frames of standing still with the yaw reached; turning or hopping starts it
    // again.
    if (turning || o.hop.hop_state != 0) o.on_target = 0;
    if (o.flags & ENE_OBJ_TIME_UP) {
        Vec3 core;
        if (players_core(core)) {
            const Vec3 n = pos_of(o.matrix);
            const float hd = std::hypot(core.x - n.x, core.z - n.z);
            // A positive pitch looks down, hence own height minus aimed height.
            o.gun_pitch = move_toward(o.gun_pitch, std::atan2(n.y - (core.y + 35.0f), hd), 0.008726646f, nullptr);
        }
    }
    return turning;
}

// The yaw to p relative to the hopper's own matrix. Because of the added pi, 0 means along the
// negative third axis. A point at the hopper itself gives 0.
float ene_hopper_yaw_to(const EneObj& o, const Vec3& p) {
    const Vec3 n = pos_of(o.matrix);
    const float dx = p.x - n.x, dz = p.z - n.z;
    if (dx * dx + (p.y - n.y) * (p.y - n.y) + dz * dz < 1e-5f) return 0.0f;
    const float heading = std::atan2(-o.matrix.m[2], -o.matrix.m[10]);
    return wrap(std::atan2(-dx, -dz) - heading + kPi);
}

namespace {
int pick_target(const EneObj& o, const Vec3& centre, float radius, const Vec3* cone);
}  // namespace

int ene_hopper_pick_target(const EneObj& o, const Vec3& centre, float radius) {
    return pick_target(o, centre, radius, nullptr);
}
int ene_hopper_pick_target_in_cone(const EneObj& o, const Vec3& muzzle, float radius, const Vec3& dir) {
    return pick_target(o, muzzle, radius, &dir);
}

// Creates only the units that are missing, so calling it again does not replace and lose one.
// ene_obj_release destroys them.
void ene_hopper_make_arms(EneObj& o) {
    const int owner = o.team == 0 ? -5 : -6;
    if (!o.main_arms) o.main_arms = ene_arms_unit_create(owner, uint32_t(o.id), 554, 0);
    if (!o.sub_arms) o.sub_arms = ene_arms_unit_create(owner, uint32_t(o.id), 555, 0);
}

// Serves hoppers on landing and plants when they have risen. The sound and the shock wave do not
// depend on effects being available.
void ene_obj_landing_burst(EneObj& o) {
    const bool hopper = o.kind == ENE_OBJ_HOPPER;
    const int arms = hopper ? 556 : 562;
    const Vec3 at = pos_of(o.matrix);
    const Vec3 up{o.matrix.m[1], o.matrix.m[5], o.matrix.m[9]};
    if (efc_available()) {
        EfcImpactArgs a;
        a.arms = arms;
        a.pos = at;
        a.normal = a.shot_dir = up;
        efc_spawn_impact(a);
    }
    const ArmsRecord& r = get_arms_record(arms, false);
    if (r.hit_sound_class > 0) play_arms_sound(r.hit_sound_class, &at, false, 1.0f);
    int32_t attack[10] = {};
    attack[0] = o.team == 0 ? -5 : -6;
    attack[1] = 1;
    attack[2] = arms;
    // The wave's strength is the sum of the arms record's attribute weights, cut to a whole
    // number.
    float strength = 0;
    for (uint16_t w : r.attr_weight) strength += float(w);
    const float p[3] = {at.x, at.y, at.z};
    if (ShockWave* w = shockwave_spawn(p, attack, r.range > 0 ? r.range : (hopper ? 7.0f : 2.0f), int(strength),
                                       r.group, 1.0f, 1.0f)) {
        w->direction[0] = up.x * 4, w->direction[1] = up.y * 4, w->direction[2] = up.z * 4;
        shockwave_list_push(w, uint32_t(o.id));
    }
}

namespace {
// Negated threat stands in for distance, so the greatest threat sorts first. Without a cone that
// player is returned whether or not it can be seen; with one, the first visible of the top three
// is, or -1. The cone angle is 35 degrees.
int pick_target(const EneObj& o, const Vec3& centre, float radius, const Vec3* cone) {
    const BossComponents* c = ene_boss_components();
    EneKeyDistance pairs[24];
    int n = 0;
    for (int p = 0; p < 24; ++p) {
        const ObjHandle h = ObjHandle(p);
        if (!get_player_work(p) || !ene_target_is_hostile(h, o.team)) continue;
        if (!ene_target_in_range(cone, centre, h, radius, cone ? 0.61086524f : 0.0f)) continue;
        const float threat = c ? c->threat.threat[p] + c->threat.jitter[p] : 0.0f;
        pairs[n++] = {p, -threat};
    }
    ene_sort_by_distance(n, pairs);
    if (!cone) return n > 0 ? pairs[0].key : -1;
    for (int i = 0; i < std::min(n, 3); ++i) {
        EneTargetRef ref;
        ref.handle = ObjHandle(pairs[i].key);
        ref.aim = true;
        if (ene_target_visible(ref, ObjHandle(o.id), centre)) return pairs[i].key;
    }
    return -1;
}
}  // namespace

void ene_hopper_aim(EneObj& o) {
    if (o.flags & ENE_OBJ_TIME_UP) {
        o.pitch_target = o.spare_aim = 0;
        Vec3 core;
        if (players_core(core)) o.yaw_target = ene_hopper_yaw_to(o, {core.x, core.y + 35.0f, core.z});
        return;
    }
    // During a hop the turret goes back to its rest angles.
    if (o.hop.hop_state != 0) {
        o.pitch_target = o.yaw_target = o.spare_aim = 0;
        return;
    }
    if (ene_obj_battle_over()) return;
    o.target_countdown -= ene_frame_advance();
    bool fresh = false;
    if (o.target_countdown < 0) {
        o.target = pick_target(o, pos_of(o.matrix), o.search_radius, nullptr);
        // With no target it looks again after 1 s; with one it keeps it for 2.5 to 4 s, that is
        // 150 to 240 frames.
        o.target_countdown = o.target < 0 ? kFps : float(int((float(game_rand()) / 32767.0f * 1.5f + 2.5f) * kFps));
        fresh = o.target >= 0;
    }
    if (o.target < 0) return;
    Vec3 p;
    if (!ene_get_target_pos(ObjHandle(o.target), &p, true)) return;
    // The yaw is set once per pick: following the player each frame would keep restarting the turn
    // and on_target would not build up. The pitch does follow.
    if (fresh) o.yaw_target = ene_hopper_yaw_to(o, p);
    const Vec3 n = pos_of(o.matrix);
    const float hd = std::hypot(p.x - n.x, p.z - n.z);
    if (hd * hd + (n.y - p.y) * (n.y - p.y) >= 1e-10f) o.pitch_target = std::atan2(n.y - p.y, hd);
}

// The main arms need a standing hopper, enough on_target time and a visible target in the cone.
// The sub arms need none of these and fire straight along the muzzle whenever they are ready.
void ene_hopper_fire(EneObj& o) {
    if (ene_obj_battle_over() || (o.flags & ENE_OBJ_TIME_UP)) return;
    Mat4 muzzle = o.matrix;
    if (o.model >= 0) ene_obj_model_node_matrix(o.model, "MAIN_WEAPON", muzzle);
    const Vec3 from = pos_of(muzzle);
    const Vec3 ahead{muzzle.m[2], muzzle.m[6], muzzle.m[10]};
    if (o.main_arms && o.hop.hop_state == 0 && o.on_target >= float(int(kFps * ene_get_param(51))) &&
        ene_arms_unit_ready(o.main_arms)) {
        // Picked afresh from the muzzle, with 10 more range, so it may be another player than
        // o.target.
        const int target = pick_target(o, from, o.search_radius + 10.0f, &ahead);
        Vec3 aim;
        if (target >= 0 && ene_get_target_pos(ObjHandle(target), &aim, true)) {
            Vec3 dir = vec3_sub(aim, from);
            if (vec3_normalize_len(dir, &dir) >= 1e-5f) {
                // The spread: the arms record's value x 0.05 degrees, about X then about Y.
                const float spread = get_arms_record(554, false).spread * 0.05f * 3.14159265f / 180.0f;
                if (std::isfinite(spread) && spread > 0) {
                    auto pick = [spread] { return (float(game_rand()) / 32767.0f * 2.0f - 1.0f) * spread; };
                    Mat4 r;
                    mat_identity(r);
                    mat_rot_x(r, pick());
                    mat_rot_y(r, pick());
                    Vec3 turned;
                    mat_transform_dir(r, dir, turned);
                    dir = turned;
                }
                ene_arms_unit_fire_along(o.main_arms, from, dir);
                // Scales the threat of the player just shot at; with a parameter below 1 the next
                // pick leans towards somebody else.
                if (BossComponents* c = ene_boss_components()) c->threat.threat[target] *= ene_get_param(32);
            }
        }
    }
    if (o.sub_arms && ene_arms_unit_ready(o.sub_arms)) ene_arms_unit_fire_along(o.sub_arms, from, ahead);
}

// Shortens the beam to the surface around the core. A level shot from 20 away gives k = (20 - 8.1)
// / 20 = 0.595. When nothing is met, end is still set, to t, so a caller may ignore the result.
bool ene_hopper_beam_end(const Vec3& s, const Vec3& t, Vec3& end) {
    end = t;
    // Where S..T first meets the side of the upright cylinder of radius 8.1 about T (20 below
    // to 20 above it).
    constexpr float kR = 8.1f;
    const float dx = t.x - s.x, dy = t.y - s.y, dz = t.z - s.z;
    const float ox = s.x - t.x, oz = s.z - t.z;
    const float a = dx * dx + dz * dz;
    // Written as negated comparisons so that a NaN also ends here; a vertical beam has no crossing
    // with the side.
    if (!(a >= 1e-10f) || !std::isfinite(a)) return false;
    const float b = 2.0f * (ox * dx + oz * dz), c = ox * ox + oz * oz - kR * kR;
    const float disc = b * b - 4.0f * a * c;
    if (!(disc >= 0)) return false;
    // Only the nearer crossing is taken, so a start inside the cylinder gives a negative k and no
    // hit.
    const float k = (-b - std::sqrt(disc)) / (2.0f * a);
    if (!(k >= 0.0f && k <= 1.0f)) return false;
    const Vec3 p{s.x + dx * k, s.y + dy * k, s.z + dz * k};
    if (p.y < t.y - 20.0f || p.y > t.y + 20.0f) return false;
    end = p;
    return true;
}

void ene_hopper_beam(EneObj& o) {
    Vec3 core;
    if (!players_core(core)) return;
    const Vec3 t{core.x, core.y + 35.0f, core.z};
    Vec3 s{o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]};
    Mat4 node;
    if (o.model >= 0 && ene_obj_model_node_matrix(o.model, "MMZL01", node)) s = {node.m[3], node.m[7], node.m[11]};
    Vec3 end;
    ene_hopper_beam_end(s, t, end);
    float py[2] = {0, 0};
    dir_to_pitch_yaw(vec3_sub(end, s), py);
    if (o.effect) efc_ene_obj_boss_set_target(o.effect, Vec3{py[0], py[1], 0}, end);
    if (o.flags & ENE_OBJ_BEAM) {
        // In a cut-scene the sound is held at volume 0, so it can come back without starting anew.
        const float volume = game_cutscene_playing() ? 0.0f : 1.0f;
        ene_obj_hold_sound(o.sounds[ENE_OBJ_SOUND_BEAM], 66758, end, 150, 10, volume);
    }
}

// Node 0 means not found, so the fields are cleared first and stay usable without a model. The
// rest positions are recorded here because ene_hopper_place_legs starts from them each time.
void ene_hopper_bind_nodes(int32_t model, EneHopperBlock& b) {
    b.leg_node[0] = b.leg_node[1] = 0;
    b.leg_rest[0] = b.leg_rest[1] = Vec3{0, 0, 0};
    b.main_weapon_node = b.muzzle_node = 0;
    if (model < 0) return;
    auto find = [&](const char* name, bool prefix) {
        const int n = ene_obj_model_node_find(model, name, prefix);
        return n > 0 ? n : 0;
    };
    static constexpr const char* kLegs[2] = {"ASI_L", "ASI_R"};
    for (int k = 0; k < 2; ++k) {
        b.leg_node[k] = find(kLegs[k], false);
        if (b.leg_node[k] && !ene_obj_model_node_local_pos(model, b.leg_node[k], b.leg_rest[k]))
            b.leg_rest[k] = Vec3{0, 0, 0};
    }
    b.main_weapon_node = find("MAIN_WEAPON", true);
    b.muzzle_node = find("MMZL01", false);
}

void ene_hopper_place_legs(const EneHopperBlock& b, int32_t model) {
    if (model < 0) return;
    for (int k = 0; k < 2; ++k) {
        const int n = b.leg_node[k];
        if (!n) continue;
        // The leg goes back to rest and the model is refreshed before its world place is read;
        // otherwise the last correction would be taken for the pose and add up.
        ene_obj_model_node_set_local_pos(model, n, b.leg_rest[k]);
        ene_obj_model_nodes_refresh(model);
        Mat4 w;
        if (!ene_obj_model_node_world(model, n, w)) continue;
        const Vec3 at{w.m[3], w.m[7], w.m[11]};
        Vec3 up{w.m[1], w.m[5], w.m[9]};
        if (vec_normalize(up) < 1e-5f) up = Vec3{0, 1, 0};
        // The line runs from 5 above the foot down to the foot, so ground found on it lifts the
        // foot; without a hit it stays in the rest pose.
        const Vec3 from = vec3_add(at, vec3_scale(up, 5.0f));
        Vec3 hit;
        if (ene_obj_ground_line(from, at, hit)) ene_obj_model_node_set_world_pos(model, n, hit);
    }
}
