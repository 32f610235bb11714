// The team situation: census, control-point presence and team phases.
#include "bot/bot_team.h"

#include <cmath>

#include "bot/behave/bot_behave.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "base/enemy_id_fields.h"
#include "hud/hud_services.h"
#include "objective/ctpt.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Kept from one census to the next. bot_team_census rebuilds the front fields, the head counts and
// the player entries, while base_point, base_radius, point_total and base_alarm_ticks carry over
// until bot_team_data_reset.
BotTeamData g_data;
int32_t g_phase[2] = {};

float dist3(const float a[3], const float b[3]) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}
float dist_xz(const float a[3], const float b[3]) {
    const float x = a[0] - b[0], z = a[2] - b[2];
    return std::sqrt(x * x + z * z);
}

// An index outside the points has flag word 0 and so passes as enabled; the loops here also
// require bot_cp_position to succeed, which rejects it.
bool point_enabled(int i) { return (bot_cp_flags(i) & 0x4u) == 0; }
bool point_accepted(int i) { return bot_cp_accepts(i); }

int battle_kind() { return battle_setup().rule.battle_kind; }
bool coop_battle() { return game_flow().play_type == 7 || battle_kind() == kBattleKindCoop; }

// In play and not out of it (states 6 and 7).
bool player_active(const PlayerWork& w) {
    return (w.flags & pflag::ENTERED) && (w.flags2 & pflag2::IN_HITS) && w.state != 6 && w.state != 7;
}

// Point t gives the place of team t's base, and the nearest enabled point becomes base_point:
// point t itself at distance 0 when it is enabled, else a neighbour. Point and radius are each
// looked for only until found, so a point closing later does not move the base.
void find_base_points(BotTeamData& d) {
    for (int t = 0; t < 2; ++t) {
        BotTeamBlock& b = d.team[t];
        float base[3];
        if (!bot_cp_position(t, base)) continue;
        if (b.base_point < 0) {
            float best = BOT_FAR;
            for (int i = 0; i < bot_cp_count(); ++i) {
                float p[3];
                if (!point_enabled(i) || !bot_cp_position(i, p)) continue;
                const float dd = dist3(p, base);
                if (dd < best) best = dd, b.base_point = i;
            }
        }
        // The radius is measured from point t, not from base_point, so the gap between them is
        // added: a base_point 50 away with a reach of 20 gives 70. It stays -1 until then, and the
        // users test for >= 0.
        if (b.base_radius < 0 && b.base_point >= 0 && point_accepted(b.base_point)) {
            float p[3];
            if (bot_cp_position(b.base_point, p)) b.base_radius = dist3(p, base) + bot_cp_radius(b.base_point);
        }
    }
}

// The points a robot may be near: enabled, accepted and placed, read once a census rather
// than once a robot (the same points in the same order, so the same nearest one).
struct NearCandidate {
    int point;
    float pos[3];
    float radius;
};
struct NearCandidates {
    NearCandidate at[32];
    int count = 0;
};

void near_candidates(NearCandidates& out) {
    out.count = 0;
    for (int i = 0; i < bot_cp_count() && out.count < 32; ++i) {
        // The slot is filled in place but counted only at the end, so a rejected point leaves a
        // half-written slot that the next one overwrites. The count < 32 test in the loop keeps
        // this reference inside the array.
        NearCandidate& c = out.at[out.count];
        if (!point_enabled(i) || !point_accepted(i) || !bot_cp_position(i, c.pos)) continue;
        c.point = i;
        c.radius = bot_cp_radius(i);
        ++out.count;
    }
}

// The strict comparison leaves a tie with the lower point index. Without candidates near_point
// stays -1 and the distance BOT_FAR. The flag needs the robot to be within the nearest point's
// reach, so a farther point with a wider reach is not considered.
void nearest_point(BotPlayerEntry& e, const NearCandidates& points) {
    e.near_point = -1;
    e.near_point_dist = BOT_FAR;
    e.near_point_radius = 0.0f;
    for (int k = 0; k < points.count; ++k) {
        const NearCandidate& c = points.at[k];
        const float dd = dist3(c.pos, e.position);
        if (dd < e.near_point_dist) {
            e.near_point = c.point;
            e.near_point_dist = dd;
            e.near_point_radius = c.radius;
        }
    }
    if (e.near_point >= 0 && e.near_point_dist <= e.near_point_radius) e.flags |= BPE_IN_NEAR_POINT;
}

// Measures the front from the base point of the side opposite front_team. It needs the finished
// player entries and adds the FRONT bits to them. If that point has no position, no robot gets a
// bit and ahead_count stays 0.
void front_and_classes(BotTeamData& d) {
    const int ref = 1 - d.front_team;
    float ref_pos[3];
    if (!bot_cp_position(ref, ref_pos)) return;
    for (int p = 0; p < 24; ++p) {
        const BotPlayerEntry& e = d.player[p];
        if (!(e.flags & BPE_ACTIVE) || e.team < 0 || d.team[e.team].has_base) continue;
        const float dd = dist3(e.position, ref_pos);
        if (dd < d.front_player_dist) {
            d.front_player = p;
            d.front_player_dist = dd;
            d.front_player_dist_xz = dist_xz(e.position, ref_pos);
        }
    }
    // A front point nearer to the reference than the nearest robot replaces the distances only;
    // front_player still names that robot. An unset front_dist is negative and fails the >= 0
    // test.
    if (d.front_point >= 0 && d.front_dist >= 0 && d.front_dist < d.front_player_dist) {
        d.front_player_dist = d.front_dist;
        d.front_player_dist_xz = d.front_dist_xz;
    }
    const float radius = d.team[ref].base_radius;
    for (BotPlayerEntry& e : d.player) {
        if (!(e.flags & BPE_ACTIVE)) continue;
        const float h = dist_xz(e.position, ref_pos);
        if (d.front_point < 0) {
            if (radius >= 0 && h <= radius) e.flags |= BPE_FRONT5 | BPE_FRONT6 | BPE_FRONT7;
        } else {
            const float f = d.front_dist_xz;
            // A band of 40 either side of the front, measured on the ground plane. With the front
            // at 200, a robot at 150 gets FRONT5 and FRONT7, one at 160 to 240 gets FRONT5 and
            // FRONT6, and one at 241 gets none.
            if (h <= f + 40.0f) e.flags |= BPE_FRONT5 | (h < f - 40.0f ? BPE_FRONT7 : BPE_FRONT6);
        }
    }
}

}  // namespace

BotTeamData& bot_team_data() { return g_data; }
BotTeamBlock* bot_team_block(int team) { return team == 0 || team == 1 ? &g_data.team[team] : nullptr; }
int32_t bot_team_phase(int team) { return team == 0 || team == 1 ? g_phase[team] : 0; }

void bot_team_data_reset() {
    g_data = BotTeamData{};
    g_phase[0] = g_phase[1] = 0;
}

// The order matters: base points and radii come first because the robots are measured against
// them, then the front, the robots, the FRONT bits, and last the totals and alarm ticks that read
// the finished counts.
void bot_team_census() {
    BotTeamData& d = g_data;
    d.front_point = -1;
    d.front_player = -1;
    d.front_dist = d.front_dist_xz = -BOT_FAR;
    d.front_player_dist = d.front_player_dist_xz = BOT_FAR;
    // The fraction is dropped, so 119.9 becomes 119. Without a battle clock the value is 9999,
    // which keeps bot_team_phase_rule out of its last-two-minutes branches.
    d.time_left = int32_t(bot_time_left());
    // Taken once and then kept; a count of 0 is asked again at the next census.
    if (d.point_total == 0) d.point_total = bot_cp_count();
    bot_inspect_points_refresh();
    find_base_points(d);

    const int kind = battle_kind();
    const bool coop = coop_battle();
    if (kind == kBattleKindFrontLine) {
        const int fp = bot_front_point_for(1 - d.front_team);
        float ref[3];
        // A front point of -1 fails in bot_cp_position, so front_point stays -1 and the distances
        // keep their unset values.
        if (bot_cp_position(fp, d.front_pos) && bot_cp_position(1 - d.front_team, ref)) {
            d.front_point = fp;
            d.front_dist = dist3(d.front_pos, ref);
            d.front_dist_xz = dist_xz(d.front_pos, ref);
        }
    } else if (coop) {
        // The downed boss is the front, its boarding place the way to it: a robot sent to
        // the front in a down goes where it can board. Otherwise, without the enemy
        // manager's waves, the first accepted point is the front.
        const bool boss = bot_coop_boss_boarding_place(d.front_pos);
        // With a boarding place found the loop is skipped and front_point stays -1, so
        // front_and_classes sets the FRONT bits by the base radius instead of the 40 band.
        for (int i = 0; i < bot_cp_count() && !boss && d.front_point < 0; ++i) {
            if (!(point_enabled(i) || (bot_cp_flags(i) & 0x10u))) continue;
            if (bot_cp_coop_rejected(i)) continue;
            float ref[3];
            if (bot_cp_position(i, d.front_pos) && bot_cp_position(1 - d.front_team, ref)) {
                d.front_point = i;
                d.front_dist = dist3(d.front_pos, ref);
                d.front_dist_xz = dist_xz(d.front_pos, ref);
            }
        }
    }

    for (BotTeamBlock& b : d.team) {
        b.humans = b.bots = b.members = b.defenders = b.attackers = 0;
        b.in_own_radius = b.in_other_radius = b.ahead_count = 0;
    }
    float base[2][3];
    const bool have_base[2] = {bot_cp_position(0, base[0]), bot_cp_position(1, base[1])};
    NearCandidates near;
    near_candidates(near);
    for (int p = 0; p < 24; ++p) {
        BotPlayerEntry& e = d.player[p];
        // Cleared before the checks below, so a robot that has left or is out of play keeps no
        // flags, team or distances from the previous census.
        e = BotPlayerEntry{};
        const PlayerWork* w = get_player_work(p);
        if (!w || (w->team != 0 && w->team != 1) || !player_active(*w)) continue;
        const int t = w->team, u = 1 - t;
        BotTeamBlock& b = d.team[t];
        e.flags = BPE_ACTIVE;
        e.team = t;
        if (w->flags & (pflag::BOT | pflag::CPU)) ++b.bots;
        else ++b.humans;
        e.position[0] = w->pos.x, e.position[1] = w->pos.y, e.position[2] = w->pos.z;
        const int area = bot_base_area_team(p);
        // A robot counts as an attacker of its own team while it stands in the other team's base,
        // so the pressure on team t is read from the other block's attackers.
        if (!coop) {
            if (area == t && !b.own_census_off) e.flags |= BPE_IN_OWN_BASE, ++b.defenders;
            else if (area == u && !b.other_census_off) e.flags |= BPE_IN_OTHER_BASE, ++b.attackers;
        } else {
            // Bit 9: the robot's lock target is an enemy of category 2, the boss (the boss
            // it boarded in a down). The target is an enemy id, the enemy's object handle.
            const EnemyId lock = EnemyId(w->target_handle);
            if (enemy_id_tag(lock) == int(ENEMY_HANDLE_KIND) && ene_get_kind_category(lock) == 2) e.flags |= BPE_LOCK_ENEMY;
            // In co-operative battles the meaning of a boss lock depends on has_base: it makes a
            // defender in a team without a base and an attacker in a team with one. The two tests
            // are independent, so one robot can count on both sides.
            if (!b.has_base) {
                if (e.flags & BPE_LOCK_ENEMY) ++b.defenders;
                if (area == u) e.flags |= BPE_IN_OTHER_BASE, ++b.attackers;
            } else {
                if (area == t) e.flags |= BPE_IN_OWN_BASE, ++b.defenders;
                if (e.flags & BPE_LOCK_ENEMY) ++b.attackers;
            }
        }
        nearest_point(e, near);
        // BOT_FAR stands for a census that is off or a base without a position. It also keeps the
        // robot out of the radius test below and out of the front_member choice.
        e.own_base_dist = (b.own_census_off || !have_base[t]) ? BOT_FAR : dist3(e.position, base[t]);
        e.other_base_dist = (b.other_census_off || !have_base[u]) ? BOT_FAR : dist3(e.position, base[u]);
        if (d.team[t].base_radius >= 0 && e.own_base_dist <= d.team[t].base_radius) e.flags |= BPE_OWN_RADIUS, ++b.in_own_radius;
        if (d.team[u].base_radius >= 0 && e.other_base_dist <= d.team[u].base_radius)
            e.flags |= BPE_OTHER_RADIUS, ++b.in_other_radius;
    }
    for (int t = 0; t < 2; ++t) {
        BotTeamBlock& b = d.team[t];
        b.points_held = bot_points_held(t);
        b.team_gauge = hud_team_gauge(t);
        b.alert = bot_alert_timer(t);
        b.base_owner = b.base_point >= 0 ? bot_cp_owner(b.base_point) : -1;
        b.members = b.humans + b.bots;
    }
    // Must come after the robot loop, which clears the entries, and before the next loop, which
    // counts FRONT6 into ahead_count.
    if (kind == kBattleKindFrontLine || coop) front_and_classes(d);
    for (int t = 0; t < 2; ++t) {
        BotTeamBlock& b = d.team[t];
        b.front_member = -1;
        b.front_member_dist = b.front_member_dist_xz = BOT_FAR;
        for (int p = 0; p < 24; ++p) {
            const BotPlayerEntry& e = d.player[p];
            if (!(e.flags & BPE_ACTIVE) || e.team != t) continue;
            // front_member is the team's robot nearest to its own base. If all distances are
            // BOT_FAR the strict comparison never holds and it stays -1.
            if (e.own_base_dist < b.front_member_dist) {
                b.front_member = p;
                b.front_member_dist = e.own_base_dist;
                b.front_member_dist_xz = have_base[t] ? dist_xz(e.position, base[t]) : BOT_FAR;
            }
            if (e.flags & BPE_FRONT6) ++b.ahead_count;
        }
    }
    // Pressure is counted in nominal frames: a step scale of 2 adds 2 ticks, and a scale below 1
    // still adds 1.
    const int n = int(frame_step_scale) < 1 ? 1 : int(frame_step_scale);
    for (int t = 0; t < 2; ++t) {
        BotTeamBlock& b = d.team[t];
        const BotTeamBlock& o = d.team[1 - t];
        // Must precede the test below. With no opponent in the base the alert drops to 0 here and
        // in its timer, so the ticks always restart from 0. With one inside, either the stage's
        // report or a running alert keeps them growing.
        if (o.attackers == 0) b.alert = 0, bot_clear_alert_timer(t);
        const bool attacked = bot_base_under_attack(t);
        if ((!attacked || o.attackers < 1) && b.alert < 1) b.base_alarm_ticks = 0;
        else b.base_alarm_ticks += n;
    }
}

// Rebuilds the whole table, so rows past the point count read 0. Robots are admitted by IN_HITS
// and team alone, a wider test than the census's player_active.
void bot_cp_presence_count() {
    BotTeamData& d = g_data;
    const int count = bot_cp_count();
    for (int i = 0; i < BOT_MAX_POINTS; ++i) {
        d.cp_presence[i][0] = d.cp_presence[i][1] = 0;
        d.cp_presence[i][2] = i < count ? int32_t(bot_cp_flags(i)) : 0;
    }
    // Every robot against every point: the points' records are looked up once.
    const ControlPointWork* points[BOT_MAX_POINTS] = {};
    for (int i = 0; i < count && i < BOT_MAX_POINTS; ++i) points[i] = ctpt_point(i);
    for (int p = 0; p < 24; ++p) {
        const PlayerWork* w = get_player_work(p);
        if (!w || !(w->flags2 & pflag2::IN_HITS) || (w->team != 0 && w->team != 1)) continue;
        for (int i = 0; i < count && i < BOT_MAX_POINTS; ++i)
            if (points[i] && ctpt_point_contains(*points[i], w->pos)) {
                ++d.cp_presence[i][w->team];
                // A robot counts for one point only: where zones overlap, the lowest index takes
                // it.
                break;
            }
    }
}

// Reads the counts, gauges and ticks of a finished census; the first matching rule decides.
int bot_team_phase_rule(int t, const BotTeamData& d) {
    if (t != 0 && t != 1) return 0;
    const int u = 1 - t;
    const BotTeamBlock& bt = d.team[t];
    const BotTeamBlock& bu = d.team[u];
    const bool reported = bot_base_under_attack(t);
    // While the stage reports the base, opponents must be inside it; otherwise a running alert is
    // enough. Ticks already gathered press in either case.
    const bool pressed = (reported ? bu.attackers > 0 : bt.alert > 0) || bt.base_alarm_ticks > 0;
    const bool late = d.time_left < 120;
    if (late && bt.team_gauge - bu.team_gauge > 0.2f) {
        if (pressed) return 5;
        // Against 2 defenders, 5 attackers give phase 5 and 3 give phase 4, while 2 go on to the
        // team's own attack. A leading team matching none of these tests falls through to the
        // rules at the end.
        if (bu.attackers > 2 * bt.defenders) return 5;
        if (bu.attackers > bt.defenders) return 4;
        if (bt.attackers > 2 * bu.defenders) return 3;
        if (bt.attackers > bu.defenders) return 2;
    } else if (late && bu.team_gauge - bt.team_gauge > 0.2f) {
        return (pressed || bu.attackers > 0) ? 5 : 3;
    } else if (pressed) {
        // The ticks are in nominal frames, so ten seconds is 600 of them at a nominal rate of 60.
        const int ten_seconds = int(nominal_fps * 10.0f);
        if (bt.base_alarm_ticks > ten_seconds || (bu.attackers > 0 && bu.attackers > 2 * bt.defenders)) return 5;
        return 4;
    }
    // Nearly decided: a gauge of 0.15 against 0.03, or, of 6 points, 5 held against the opponent's
    // 1.
    if ((bt.team_gauge > bu.team_gauge && bu.team_gauge < 0.05f && bt.team_gauge > 0.1f) ||
        (bu.points_held == 1 && bt.points_held == d.point_total - 1))
        return 2;
    return bt.bots >= bt.humans ? 1 : 7;
}

// Call after bot_team_census, whose data it judges. Phase 0 means no phase: the manager is
// inactive, no bot is assigned, or the team runs program 3.
void bot_team_phases() {
    if (!(bot_manager_flags() & BOTMGR_ACTIVE) || bot_count_assigned() < 1) {
        g_phase[0] = g_phase[1] = 0;
        return;
    }
    for (int t = 0; t < 2; ++t) g_phase[t] = bot_team_program(t) == 3 ? 0 : bot_team_phase_rule(t, g_data);
}
