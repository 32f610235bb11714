// Danger avoidance, the danger-field test, the profit object nearby, the catapult decision
// and the bombard point.
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_points.h"
#include "bot/bot_team.h"
#include "bot/behave/bot_body_moves.h"
#include "bot/behave/bot_move.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "field/marker.h"

using namespace bbh;

namespace {

// Adds up the sources that reach the robot: each contributes a unit push away from itself scaled
// by its weight, while depth keeps the deepest intrusion into any radius. A source of radius 50 at
// distance 20 gives a depth of 30. Direction thus comes from all the sources, but the length of
// the escape comes from depth.
struct DangerSum {
    float vec[3] = {};
    float depth = 0, weight = 0;
    int count = 0;
    void add(const float bot[3], const float P[3], float R, float w, float D) {
        // Written as a negated comparison so that a NaN distance is rejected along with one beyond
        // the radius.
        if (!(D <= R) || !std::isfinite(w)) return;
        float u[3];
        sub3(u, bot, P);
        norm3(u);
        for (int i = 0; i < 3; ++i) vec[i] += w * u[i];
        weight += w;
        ++count;
        if (R - D > depth) depth = R - D;
    }
};

// The markers' danger radius: the blast radius of the battle's marker parameters (set to
// their defaults first when they never were), 40 m for a value that is not a positive finite
// number below 10 km.
float marker_danger_radius() {
    const float r = marker_param(marker_param_row(0)).blast_radius;
    return r > 0.0f && r < 10000.0f ? r : 40.0f;
}

// The control point the bot stays at while the enemy manager holds an active request for
// it; -1 otherwise.
int stay_point_under_request(const BotActionContext& c) {
    if (!c.view || !c.view->var[BV_STAY_AT_CP].value) return -1;
    const int point = int(c.view->var[BV_STAY_AT_CP].arg);
    return point >= 0 && bot_world_enemy_request_active(point) ? point : -1;
}

}  // namespace

// Computed once until BCTX_DANGER_DONE is cleared; later calls answer from the stored depth. The
// results are zeroed first, so an early false leaves no escape vector from before.
bool bot_danger_vector(BotActionContext& c) {
    if (c.flags & BCTX_DANGER_DONE) return c.danger_depth > 0;
    c.flags |= BCTX_DANGER_DONE;
    c.escape_vec[0] = c.escape_vec[1] = c.escape_vec[2] = 0;
    c.danger_depth = c.danger_weight = 0;
    const BotSelfState& s = self_of(c);
    DangerSum sum;
    // Co-operative battles with the team's switch on: bullets count only for a bot tied to a
    // ready enemy member or staying at a point the enemy manager asks for; markers at such a
    // point of the other side do not count.
    const bool coop_rules = coop() && team_coop_flag(s.team);
    const int stay_point = coop_rules ? stay_point_under_request(c) : -1;
    bool ignore_bullets = false, ignore_markers = false;
    if (coop_rules) {
        const bool ready = bot_enemy_member_ready(s.enemy_link);
        ignore_bullets = !ready && stay_point < 0;
        ignore_markers = stay_point >= 0 && cp_team(stay_point) != s.team;
    }
    const float marker_reach = marker_danger_radius() + 10.0f;
    int count = 0;
    const BotKnowEntry* list = list_of(c, BV_FIND_DANGER_ITEM_ALL, &count);
    for (int i = 0; i < count; ++i) {
        const BotKnowEntry& e = list[i];
        float P[3];
        copy3(P, e.position);
        switch (e.type) {
        case 0: {   // an item of type 125 (a bombard marker item)
            if (e.sub != 125) break;
            // The item is moved to the robot's height, so only the horizontal distance counts.
            P[1] = s.position[1];
            sum.add(s.position, P, marker_reach, 10.0f, std::sqrt(d2(P, s.position)));
            break;
        }
        case 1: {   // a bullet: value its radius, value2 its power, sub its type, facing its target point
            if (ignore_bullets) break;
            float R = e.value;
            // A power of 5000 gives weight 0.5; for types other than 11 it fades toward the edge,
            // so at 5 m of a 20 m radius it becomes 0.375.
            float w = e.value2 * 0.0001f;
            if (e.sub == 11) {
                // The nearest point of the bullet's path segment (position to facing).
                float seg[3], rel[3];
                sub3(seg, e.facing, e.position);
                sub3(rel, s.position, e.position);
                const float l2 = dot3(seg, seg);
                // The clamp keeps the point between the segment's ends, and a segment of almost no
                // length uses its start, which avoids dividing by zero.
                const float t = l2 > 1e-10f ? clampf(dot3(rel, seg) / l2, 0, 1) : 0.0f;
                for (int k = 0; k < 3; ++k) P[k] = e.position[k] + seg[k] * t;
                // A path gets 10 m of margin, and its weight does not fade with distance.
                R += 10.0f;
                sum.add(s.position, P, R, w, std::sqrt(d2(P, s.position)));
            } else {
                if (e.id >= 0) copy3(P, e.facing);
                const float D = std::sqrt(d2(P, s.position));
                if (R > 1e-5f) w *= 1.0f - D / R;
                sum.add(s.position, P, R, w, D);
            }
            break;
        }
        case 3:
            if ((e.sub == 4 || e.sub == 5) && !ignore_markers)
                sum.add(s.position, P, marker_reach, 10.0f, std::sqrt(d2(P, s.position)));
            break;
        case 5: {
            const float R = 10.0f + bot_world_arms(552).blast;
            // Distance is horizontal here, so a robot far above or below is still inside the
            // radius.
            sum.add(s.position, P, R, 10.0f, std::sqrt(d2xz(P, s.position)));
            break;
        }
        default: break;
        }
    }
    int en = 0;
    const BotKnowEntry* enemies = list_of(c, BV_FIND_ENEMY_ALL, &en);
    if (!bot_line_danger_self_test(s.enemy_link)) en = 0;
    for (int i = 0; i < en; ++i) {
        const BotKnowEntry& e = enemies[i];
        if (!(e.value > 0 && e.value2 > 0) || e.kind != 80 || !(e.mark & 0x8u)) continue;
        float b[3], dir[3];
        if (!player_bone(e.player, 2, b) || !player_facing(e.player, dir)) continue;
        float rel[3];
        sub3(rel, s.position, b);
        // The enemy's facing is treated as a ray from the bone, up to 1000 m long. A robot behind
        // it gets 0, so the bone itself is the nearest point.
        const float t = clampf(dot3(rel, dir), 0.0f, 1000.0f);
        float P[3];
        for (int k = 0; k < 3; ++k) P[k] = b[k] + dir[k] * t;
        sum.add(s.position, P, 10.0f, 1.0f, std::sqrt(d2(P, s.position)));
    }
    float off[3];
    if (bot_gas_escape(s, off)) {
        for (int k = 0; k < 3; ++k) sum.vec[k] += off[k];
        ++sum.count;
        // Gas sets the depth to 10 whatever the other sources gave, and adds nothing to the
        // weight: with gas alone the result is true with a danger_weight of 0.
        sum.depth = 10.0f;
    }
    // A source exactly at its radius is counted but gives depth 0, which is no danger; the stored
    // depth stays 0, so the cached answer agrees.
    if (!sum.count || !(sum.depth > 0)) return false;
    norm3(sum.vec);
    for (int k = 0; k < 3; ++k) c.escape_vec[k] = fin(sum.vec[k] * sum.depth);
    c.danger_depth = sum.depth;
    c.danger_weight = fin(sum.weight);
    return true;
}

// ---- gas ----

namespace {

constexpr int kGasUnitsMax = 256;

int gas_count() {
    const int n = bot_world_gas_count();
    return n < 0 ? 0 : n > kGasUnitsMax ? kGasUnitsMax : n;
}
bool gas_active(int u) {
    return bot_world_gas_active(u);
}
// Squared distance to the unit's shape.
float gas_dist2(int u, const float p[3]) {
    const float d = bot_world_gas_dist2(u, p);
    return d >= 0 ? d : BOT_FLT_MAX;   // NaN or negative: out of reach
}

// Blocked when a dynamic body lies on the line, both ends raised 1.5 m.
bool line_blocked(const float from[3], const float to[3]) {
    const float a[3] = {from[0], from[1] + 1.5f, from[2]}, b[3] = {to[0], to[1] + 1.5f, to[2]};
    return bot_world_line_blocked(a, b);
}

}  // namespace

// Returns -1 with a distance of BOT_FLT_MAX when no unit is in reach, because the strict
// comparison never picks an unreachable one. Activity is not tested here; the callers do that.
int bot_nearest_gas(const BotSelfState& s, float* dist2) {
    int best = -1;
    float bd = BOT_FLT_MAX;
    for (int u = 0, n = gas_count(); u < n; ++u) {
        const float d = gas_dist2(u, s.position);
        if (d < bd) bd = d, best = u;
    }
    if (dist2) *dist2 = bd;
    return best;
}

bool bot_gas_escape(const BotSelfState& s, float off[3]) {
    float near2 = BOT_FLT_MAX;
    const int u = bot_nearest_gas(s, &near2);
    if (u < 0 || !gas_active(u)) return false;
    if (bot_world_gas_inside(u, s.position)) {
        // Inside: out along the robot's own forward axis turned about (0, 0, 1).
        const float yaw = fin(s.body_rotation[1]);
        // At yaw 0 this is (0, 0, 1), opposite to the facing (0, 0, -1) that bot_free_point uses,
        // so the robot is pushed backwards.
        off[0] = std::sin(yaw), off[1] = 0.0f, off[2] = std::cos(yaw);
        return true;
    }
    // About to enter: the displacement of the coming frame ends inside.
    const int frames = frame_step_scale >= 1.0f && frame_step_scale < 1000.0f ? int(frame_step_scale) : 1;
    float disp[3];
    for (int k = 0; k < 3; ++k) disp[k] = fin(s.velocity[k]) * float(frames);
    // Vertical movement counts double, which widens this quick distance test. The exact test of
    // the point ahead follows and uses the true displacement.
    const float h = disp[1] + disp[1];
    const float reach2 = disp[0] * disp[0] + h * h + disp[2] * disp[2];
    if (!(near2 < reach2)) return false;
    float ahead[3];
    for (int k = 0; k < 3; ++k) ahead[k] = s.position[k] + disp[k];
    if (!bot_world_gas_inside(u, ahead)) return false;
    // The reverse of the coming displacement, so the push cancels the movement that would enter
    // the gas.
    sub3(off, s.position, ahead);
    return true;
}

// Tries the wanted direction first, then seven points 30 m away at 45 degree steps from the
// facing, leaving out straight ahead. When all are blocked `out` is not written, so the caller's
// point stays as it was.
void bot_free_point(float out[3], const BotSelfState& s, const float dir[3], float dist) {
    float end[3];
    for (int k = 0; k < 3; ++k) end[k] = s.position[k] + fin(dir[k]) * fin(dist);
    if (!line_blocked(s.position, end)) {
        copy3(out, end);
        return;
    }
    const float yaw = fin(s.body_rotation[1]);
    for (int step = 1; step < 8; ++step) {
        const float a = yaw + float(step) * (kPi / 4.0f);
        // The facing (0, 0, -1) turned about the vertical.
        const float p[3] = {s.position[0] - 30.0f * std::sin(a), s.position[1], s.position[2] - 30.0f * std::cos(a)};
        if (!line_blocked(s.position, p)) {
            copy3(out, p);
            return;
        }
    }
}

// Runs over several calls, with a nonzero gas_escape meaning that leaving has begun. The first
// call only sets the waypoint; later ones push, jump and boost toward it until the robot is out,
// which clears the mark.
bool bot_leave_gas(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    const int u = bot_nearest_gas(s, nullptr);
    float e = 0.0f, dir[3] = {};
    const bool deep = u >= 0 && gas_active(u) && bot_world_gas_way_out(u, s.position, &e, dir) && e > 0;
    if (!deep) {
        c.gas_escape[0] = c.gas_escape[1] = c.gas_escape[2] = 0.0f;
        return false;
    }
    if (c.gas_escape[0] != 0.0f || c.gas_escape[1] != 0.0f || c.gas_escape[2] != 0.0f) {
        // Leaving has begun: keep moving toward the free point.
        bot_push_to_destination(c, a);
        bot_jump_hurdle(a, c);
        // A lower bound of 0 allows the whole gauge to be spent on getting out.
        bot_boost(c, a, 0.0f, 0.95f);
        return true;
    }
    // Leaving starts at a depth of 2 but goes on until the depth is 0, so a robot at the edge does
    // not start and stop repeatedly.
    if (!(e >= 2.0f)) return false;
    copy3(c.gas_escape, s.position);
    dir[1] = 0.0f;
    norm3(dir);
    // The waypoint lies 2 beyond the way out: a depth of 3 asks for a point 5 away, level with the
    // robot.
    bot_free_point(c.waypoint, s, dir, e + 2.0f);
    c.flags |= BCTX_DEST;
    return true;
}

bool bot_in_danger_field(BotActionContext& c) {
    // A charging flight special or a robot that can hover now rises above the danger.
    if (bot_special_charging(c) || bot_can_hover(c)) return false;
    const BotSelfState& s = self_of(c);
    return (s.status & 0x20000u) || (c.flags & BCTX_WATER) || c.danger_hold > 0;
}

bool bot_profit_object_near(BotActionContext& c, int* kind, int32_t* id) {
    int count = 0;
    const BotKnowEntry* list = list_of(c, BV_FIND_PROFIT_ITEM_ALL, &count);
    const BotSelfState& s = self_of(c);
    float best = BOT_FLT_MAX;
    int32_t pick = -1;
    for (int i = 0; i < count; ++i) {
        const BotKnowEntry& e = list[i];
        BotObjectInfo o;
        if (e.type != 2 || !bot_world_object(BOT_OBJ_FIELD, e.id, &o) || !o.active) continue;
        if (!bot_target_is_valid(BTK_PROFIT_FIELD_OBJECT, c, e.id)) continue;
        const float cv = clampf(o.value / 10.0f, 0, 1);
        // The reach grows with the object's value from 15 m to 30 m: a value of 5 gives 22.5 m,
        // and 10 or more gives the full 30. The nearest object within its own reach wins.
        const float lim = cv * 15.0f + 15.0f;
        const float d = d2(o.position, s.position);
        if (d <= lim * lim && d < best) best = d, pick = e.id;
    }
    if (pick < 0) return false;
    if (kind) *kind = BTK_PROFIT_FIELD_OBJECT;
    if (id) *id = pick;
    return true;
}

// ---- catapult ----

int32_t bot_travel_estimate(int32_t* id, int kind, const float from[3], BotActionContext& c, float out[3]) {
    float p[3];
    int32_t found = id ? *id : -1;
    bool ok;
    // A negative id asks for the nearest target of the kind and is filled in for the caller;
    // otherwise the given target is only looked up.
    if (found < 0) {
        ok = bot_target_find_nearest(kind, c, from, p, &found);
        if (ok && id) *id = found;
    } else {
        ok = bot_target_position(kind, c, found, p);
    }
    if (!ok) return -1;
    if (out) copy3(out, p);
    const float v = bot_world_move_speed(c.player, 1);
    if (!(v > 1e-6f)) return 2000000000;   // a robot that cannot move takes for ever
    // The cost is squared distance over squared speed: 100 m at a speed of 2 gives 10000 / 4 =
    // 2500. The cap keeps the conversion inside int32_t.
    const float e = d2(from, p) / (v * v);
    return e >= 2.0e9f ? 2000000000 : int32_t(e);
}

// Returns the catapult's id, or -1 to go on without it. The first estimate also fills in a
// negative `id`, so the estimate from the landing point below is made for the same target.
int bot_should_use_catapult(BotActionContext& c, int kind, int32_t id) {
    const BotSelfState& s = self_of(c);
    float T[3], C[3];
    const int32_t e1 = bot_travel_estimate(&id, kind, s.position, c, T);
    int32_t cat = -1;
    const int32_t e2 = bot_travel_estimate(&cat, BTK_CATAPULT, s.position, c, C);
    // T and C are filled only when their estimates succeed, so this must come before any use of
    // them.
    if (e1 < 0 || e2 < 0 || cat < 0) return -1;
    for (int i = 0; i < c.catapult_skip_count && i < 3; ++i)
        if (c.catapult_skip[i] == cat) return -1;
    BotUnitInfo u;
    if (!bot_world_unit(cat, &u)) return -1;
    int32_t tid = id;
    const int32_t e3 = bot_travel_estimate(&tid, kind, u.landing, c, nullptr);
    if (e3 < 0) return -1;
    // Already heading for this catapult, so there is nothing new to decide.
    if ((c.flags & BCTX_DEST) && c.dest_kind == BTK_CATAPULT && c.dest_id == cat) return -1;
    if (c.tactic == 5 && var_value(c, BV_STAY_AT_FRIEND_BASE)) return -1;
    if (d2(s.position, T) < 10000.0f) return -1;
    auto flat = [](float v[3], const float a[3], const float b[3]) {
        sub3(v, b, a);
        v[1] = 0;
        norm3(v);
    };
    float t[3], k[3], uu[3], vv[3];
    flat(t, s.position, T);
    flat(k, s.position, C);
    flat(uu, C, T);
    flat(vv, C, u.landing);
    const float a2 = d2(s.position, C);
    const float tk = dot3(t, k);
    // A catapult behind the robot is allowed only when close: 60 m away at a cosine of -0.7 gives
    // -2520 and is refused, while -0.5 gives -1800 and passes. Beyond 80 m it is refused in any
    // direction.
    if ((tk < 0 && a2 * tk < -2500.0f) || a2 > 6400.0f) return -1;
    // A flight more than 45 degrees off the line from catapult to target is accepted only with
    // ground found under the catapult and at least two control points.
    if (dot3(uu, vv) < 0.7071068f) {
        BotGroundHit h;
        const float probe[3] = {C[0], C[1] + 0.5f, C[2]};
        if (!bot_ground_probe(probe, &h) || bot_cp_count() < 2) return -1;
    }
    // Summed in 64 bits, since two estimates at their cap of 2000000000 would overflow 32.
    const int64_t total = int64_t(e2) + u.flight_cost + e3;
    if (total >= e1 || total <= 0) return -1;
    const float r = float(e1) / float(total);
    const float g = (float(e1) - 1800.0f) / 1800.0f;
    // Long direct trips favour the catapult by chance, others by how much it saves. With e1 2700
    // and total 1080, g is 0.5 and r is 2.5: half the draws give 3, which is accepted, and the
    // rest pass half the time, about 75% in all. Without the first draw a ratio below 2 is
    // refused.
    const float G = g > rand_fraction() ? 3.0f : r;
    return G - 2.0f >= rand_fraction() ? cat : -1;
}

// ---- bombard ----

bool bot_bombard_point(int arms_id, BotActionContext& c, float out[3]) {
    const BotSelfState& s = self_of(c);
    if (var_value(c, BV_DAMAGED) || (s.status & 0x20000u) || (c.flags & BCTX_WATER) || c.danger_hold) return false;
    auto ceiling = [](const float p[3]) { return bot_world_ceiling(p); };
    if (ceiling(s.position)) return false;
    const BotArmsFacts f = bot_world_arms(arms_id);
    // B is both the smallest distance allowed, keeping the strike's blast off the robot itself,
    // and the radius in which enemies are grouped below; O is the longest reach.
    const float B = f.blast + f.inner, O = f.outer;
    auto reach = [&](const float p[3]) {
        const float dd = d2(p, s.position);
        return B * B < dd && dd <= O * O;
    };
    int en = 0;
    const BotKnowEntry* enemies = list_of(c, BV_FIND_ENEMY_ALL, &en);
    auto usable = [](const BotKnowEntry& e) { return !(e.mark & 0x4u) && e.valid > 0 && e.life > 0; };
    const int points = (bot_manager_flags() & BOTMGR_ACTIVE) ? bot_points_count(BOT_POINTS_BOMB) : 0;
    if (points > 0) {
        // Each usable enemy votes for the nearest bomb point in reach within 40 m of it. The point
        // with the most votes wins, the lower index on a tie; with no votes the search goes on to
        // the enemies' own positions.
        int votes[BOT_POINTS_MAX] = {};
        for (int i = 0; i < en; ++i) {
            if (!usable(enemies[i])) continue;
            int best = -1;
            float bd = 1600.0f;
            for (int j = 0; j < points; ++j) {
                const BotPoint* p = bot_bomb_point(j);
                if (!p || !reach(p->point)) continue;
                const float dd = d2(p->point, enemies[i].position);
                if (dd <= bd && (best < 0 || dd < bd)) bd = dd, best = j;
            }
            if (best >= 0) ++votes[best];
        }
        int top = -1;
        for (int j = 0; j < points; ++j)
            if (votes[j] > 0 && (top < 0 || votes[j] > votes[top])) top = j;
        if (top >= 0) {
            if (out) copy3(out, bot_bomb_point(top)->point);
            return true;
        }
    }
    const BotTeamData& td = bot_team_data();
    const int bk = battle_kind();
    const int F = (bk == kBattleKindFrontLine || coop()) ? td.front_point : -1;
    float P[3] = {};
    const bool hasF = F >= 0 && cp_position(F, P);
    int cluster = -1, best_n = 0, front_count = 0, front_pick = -1;
    float front_d = BOT_FLT_MAX;
    for (int i = 0; i < en; ++i) {
        const BotKnowEntry& e = enemies[i];
        if (!usable(e) || !reach(e.position) || ceiling(e.position)) continue;
        // The candidate counts itself, so 1 means nobody else stands within B of it.
        int n = 1;
        for (int j = 0; j < en; ++j)
            if (j != i && d2(enemies[j].position, e.position) <= B * B) ++n;
        if (n > best_n) best_n = n, cluster = i;
        if (hasF && e.player >= 0 && e.player < 24 && td.player[e.player].near_point == F) {
            ++front_count;
            if (td.player[e.player].near_point_dist < front_d) front_d = td.player[e.player].near_point_dist, front_pick = i;
        }
    }
    if (front_count > 0 && front_pick >= 0) {
        float off[3], N[3];
        sub3(off, enemies[front_pick].position, P);
        norm3(off);
        const float r = bot_cp_radius(F);
        // Aims at the rim of the front point on the side of the enemy nearest to it: with a radius
        // of 25 and an enemy 40 m to one side, the strike lands 25 m out on that side. If that
        // spot is out of reach or roofed, the largest group is used.
        for (int k = 0; k < 3; ++k) N[k] = P[k] + off[k] * r;
        if (reach(N) && !ceiling(N)) {
            if (out) copy3(out, N);
            return true;
        }
    }
    if (cluster < 0 || best_n == 0) return false;
    const int pl = enemies[cluster].player;
    const bool flag = pl >= 0 && pl < 24 && (td.player[pl].flags & BPE_IN_NEAR_POINT);
    // A lone enemy is worth the strike only while inside its nearest control point.
    if (best_n == 1 && !flag) return false;
    if (out) copy3(out, enemies[cluster].position);
    return true;
}

bool bot_aim_bombard_point(BotActionContext& c) {
    float p[3];
    if (!bot_bombard_point(self_of(c).arms_id, c, p)) return false;
    BotWork* w = work_of(c);
    // The point is stored only while an aim request is open, but the result is true either way, so
    // it can also serve as a plain test.
    if (w && (w->flags & BOT_AIM_REQUEST)) {
        w->flags |= BOT_AIM_VALID;
        copy3(w->aim_point, p);
    }
    return true;
}

// The selection is the bot record's aim request (what the arms ask for the strike point)
// and the body's bombard record alike.
void bot_bombard_select_start(BotActionContext& c) {
    bot_bombard_select(work_of(c), c.self, true);
}

void bot_bombard_select_end(BotActionContext& c) {
    bot_bombard_select(work_of(c), c.self, false);
}

void bot_bombard_select(BotWork* w, BotSelfState* s, bool start) {
    if (start) {
        // The valid bit is cleared only when a request opens, so repeated starts keep a point
        // already found. The body's flags follow the same rule with 0x10 and 0x20, and either
        // record may be null.
        if (w && !(w->flags & BOT_AIM_REQUEST)) w->flags = (w->flags | BOT_AIM_REQUEST) & ~BOT_AIM_VALID;
        if (s && !(s->bombard_flags & 0x10u)) s->bombard_flags = (s->bombard_flags | 0x10u) & ~0x20u;
    } else {
        // Ending drops the request but leaves the valid bit, which the next start clears.
        if (w) w->flags &= ~BOT_AIM_REQUEST;
        if (s) s->bombard_flags &= ~0x10u;
    }
}
