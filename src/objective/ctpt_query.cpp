// Control-point queries, the front line, the capture rules and the spawn spots.
#include "objective/ctpt_query.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/bytes.h"
#include "base/mtxstack.h"
#include "base/numeric.h"
#include "base/objhandle.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/objective_internal.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_sortie.h"
#include "player/player_work.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stgobj/stgobj.h"

using namespace objective_detail;

namespace {

constexpr float kPi = 3.14159265358979f;
// Every random choice here draws from this one state through pick, so the order of calls matters
// for a replay. A change that adds or drops a draw shifts all the later ones.
uint32_t g_rand_state = 1;

// With zero or one candidate the answer is 0 and the generator does not advance, so forced choices
// use up no draw. Callers test for an empty list first, because 0 is not a valid index there.
int pick(int count) { return count <= 1 ? 0 : rand_range_lcg(0, &g_rand_state, count - 1); }

// An index off either end reads as owner -1, the same as an unowned point, which never equals team
// 0 or 1.
int owner_of(const ControlPointTaskWork& w, int i) {
    if (i < 0 || i >= w.point_count) return -1;
    return ctpt_entry_owner(w.points[size_t(i)]);
}
bool is_core_point(const ControlPointTaskWork& w, int i) {
    return i >= 0 && i < w.point_count && (w.points[size_t(i)].flags & CPF_CORE);
}
// Team 0 maps to bit 1 and team 1 to bit 2, the low two bits of a spot's flags. Any other team
// gives 0, which the callers treat as no team restriction.
uint32_t team_mask(int team) { return team == 0 ? 1u : team == 1 ? 2u : 0u; }
bool spot_usable(const SpawnSpot& s, int team) {
    const uint32_t m = team_mask(team);
    return (s.flags & 3u) == 0 || m == 0 || (s.flags & m) == m;
}

// A spot is clear when nothing blocks the column above it (stage mode 1 only).
bool spot_clear(const SpawnSpot& s) {
    // Bit 9 wins over bit 2 when both are set: the column is then 1 high, with bit 2 alone 5, and
    // with neither 100.
    const float height = (s.flags & (1u << 9)) ? 1.0f : (s.flags & (1u << 2)) ? 5.0f : 100.0f;
    ColSegment seg{s.pos, 0.0f, {s.pos.x, s.pos.y + height, s.pos.z}};
    // The upward line and the touch test at the spot itself must both find nothing.
    return !colquery_line_any(seg) && colquery_point_touch(s.pos) == 0;
}

// Step 3 of both choices: a uniform candidate, in stage mode 1 among the clear ones
// when there are any.
int choose(const std::vector<int>& cand, const std::vector<SpawnSpot>& spots, int stage) {
    if (cand.empty()) return -1;
    if (ene_get_stage_mode(stage) == 1) {
        std::vector<int> clear;
        for (int i : cand)
            if (spot_clear(spots[size_t(i)])) clear.push_back(i);
        // If every candidate is blocked, control falls through to the full list, so a usable spot
        // is still returned rather than -1.
        if (!clear.empty()) return clear[size_t(pick(int(clear.size())))];
    }
    return cand[size_t(pick(int(cand.size())))];
}

}  // namespace

void ctpt_seed_random(uint32_t seed) { g_rand_state = seed; }

int ctpt_count_owned(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return 0;
    // These are the task's stored totals, while ctpt_count_points recounts from the points and
    // leaves the cores out, so the two can differ for the same team.
    return team == 0 ? w->owned0 : team == 1 ? w->owned1 : w->point_count;
}

int ctpt_count_points(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return 0;
    int n = 0;
    for (int i = 0; i < w->point_count; ++i) {
        if (is_core_point(*w, i)) continue;
        if ((team != 0 && team != 1) || owner_of(*w, i) == team) ++n;
    }
    return n;
}

int ctpt_get_all_owner() {
    ControlPointTaskWork* w = ctpt_work();
    return w ? w->all_owner : -1;
}

int ctpt_count_home_points(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return 0;
    // Only -1 asks for the total. The home team gets the points it still holds, and every other
    // value, not just the opposing team, gets the number taken.
    if (team == -1) return w->home_points;
    return team == w->home_team ? w->home_points_held : w->home_points_taken;
}

int ctpt_get_attacker_team(int n) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    if (n < 0) return w->attacker_team;
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !(p->flags & CPF_HOME)) return -1;
    // The team flags on a home point name the defending side, so the answer is the other team:
    // CPF_TEAM0 gives 1 and CPF_TEAM1 gives 0. CPF_TEAM0 is tested first and decides if both are
    // set.
    return (p->flags & CPF_TEAM0) ? 1 : (p->flags & CPF_TEAM1) ? 0 : -1;
}

int ctpt_get_point_team(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? ctpt_entry_owner(*p) : -1;
}

int ctpt_points_owned_by(int team) {
    int n = 0;
    // The walk ends at the first index without a point, and at 64 in any case. Asking for team -1
    // counts the unowned points, and cores are included.
    for (int i = 0; i < 64 && ctpt_point(i); ++i) n += ctpt_get_point_team(i) == team;
    return n;
}

int ctpt_point_count(int max) {
    // The bots ask this for every point question: the task's work is found once.
    const ControlPointTaskWork* w = ctpt_work();
    // The inner max turns a negative limit into 0, since std::clamp needs its upper bound to be no
    // lower than its lower one.
    return w ? std::clamp(int(w->point_count), 0, std::max(max, 0)) : 0;
}

bool ctpt_get_point_position(int n, Vec3& out) {
    const ControlPointWork* p = ctpt_point(n);
    if (!p) return false;
    out = p->pos;
    return true;
}

float ctpt_get_point_value(int n) {
    const ControlPointWork* p = ctpt_point(n);
    const StageInfoEntry* e = p ? stage_info_entry(p->entry) : nullptr;
    return e ? e->gauge : 0.0f;
}

uint32_t ctpt_get_flags(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? p->flags : 0;
}

bool ctpt_point_is_open(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p && !(p->flags & CPF_CLOSED);
}

float ctpt_get_main_radius(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p && p->def ? p->def->radius : 0.0f;
}

int ctpt_get_state(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? p->state : 0;
}

bool ctpt_set_point_state(int n, int state) {
    ControlPointWork* p = ctpt_point(n);
    if (!p || state < 0 || state > 3) return false;
    // A cue is queued only on a real change, so setting the same state again is accepted but does
    // not sound twice. Going to state 0 queues nothing and leaves a cue that is already pending in
    // place.
    if (state != p->state) {
        static const int kCue[4] = {-1, 66597, 66595, 66598};
        if (state > 0) p->pending_cue = kCue[state];
        p->state = state;
    }
    return true;
}

int ctpt_player_point(int player) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    if (player == -2) player = my_player_id();
    // The -2 alias has to be resolved before this range check, which would otherwise reject it.
    // The limit guards the index into player_point.
    if (player < 0 || player >= 24) return -1;
    return w->player_point[player];
}

int ctpt_find_team_point(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || w->point_count == 0) return -1;
    // For -1 the owner is ignored: the first core wins, and index 0 stands in when the battle has
    // no core.
    if (team == -1) {
        for (int i = 0; i < w->point_count; ++i)
            if (is_core_point(*w, i)) return i;
        return 0;
    }
    // Two passes give the team's core priority over its ordinary points, even when an ordinary one
    // has a lower index.
    for (int i = 0; i < w->point_count; ++i)
        if (is_core_point(*w, i) && owner_of(*w, i) == team) return i;
    for (int i = 0; i < w->point_count; ++i)
        if (owner_of(*w, i) == team) return i;
    return -1;
}

bool ctpt_is_core(int n) { return (ctpt_get_flags(n) & CPF_CORE) != 0; }

int ctpt_get_core(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1) || !w->cores[team]) return -1;
    return w->cores[team]->index;
}

bool ctpt_core_open(int side) {
    // Without a core the index is -1, so the null test on the result covers a missing core as well
    // as a missing point.
    const ControlPointWork* core = ctpt_point(ctpt_get_core(side));
    return core && !(core->flags & CPF_CLOSED);
}

int ctpt_team_base_point(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1) || !w->bases[team]) return -1;
    return w->bases[team]->index;
}

float ctpt_core_life_of_team(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1) || !w->cores[team]) return 0.0f;
    return w->cores[team]->life;
}

int ctpt_pick_random_point(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    std::vector<int> cand;
    for (int i = 0; i < w->point_count; ++i) {
        if (team != -1 && owner_of(*w, i) != team) continue;
        // A point with no spot usable by this team is left out before the draw, so the caller does
        // not land on a point where nobody could be placed. Team -1 takes any owner and counts
        // every spot.
        if (ctpt_count_spawn_spots(i, team) > 0) cand.push_back(i);
    }
    return cand.empty() ? -1 : cand[size_t(pick(int(cand.size())))];
}

int ctpt_count_home_points_taken() {
    ControlPointTaskWork* w = ctpt_work();
    return w ? w->home_points_taken : 0;
}

const char* ctpt_get_point_name(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? p->name : nullptr;
}

int ctpt_get_point_letter(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? p->letter : 0;
}

// ---- Distances and cores ----

namespace {

// Straight-line distance with height included; only the boss case in ctpt_point_distance measures
// on the ground plane.
float distance3(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Field collision below a position: the vertical probe of the field bodies from 0.5 above
// it to 9999 below (a line query that long would exceed the walk limit). The ordinary field
// parts count; polygons carrying 0x100000 (no ground) are skipped, and so are the bodies
// of the control points' own models (owner kind 4), which would otherwise be their own
// ground.
bool over_ground(const Vec3& pos) {
    FldColQuery q;
    fldcol_query_init(q);
    constexpr uint32_t kCategories = 0x100001u;
    q.required = 1;
    q.examined = kCategories | 0x40001u;
    q.spare_mask = kCategories | 0x40000u;
    q.skip_owner_kind = OBJ_KIND_CONTROL_POINT;
    Vec3 low{pos.x, pos.y - 9999.0f, pos.z};
    return fldcol_ground_query(q, low, {pos.x, pos.y + 0.5f, pos.z}) != 0;
}

// The enemies' team in a co-op battle with enemies, else -1.
int coop_enemy_team() {
    // The stage row's enemy-team word is also its "has enemies" flag.
    if (!is_coop_battle() || !ene_get_enemy_team(-1)) return -1;
    // A team word of 0 has already returned -1 above, so a caller that sees a value other than -1
    // knows that there are enemies.
    return ene_get_enemy_team(-1);
}

}  // namespace

bool ctpt_get_core_position(int team, Vec3& out) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1) || !w->cores[team]) return false;
    const ControlPointWork& c = *w->cores[team];
    // The CORE node of the core's model once it is made; the point's position before.
    out = c.model && oso_find_node_exact(c.model, "CORE") ? c.core_centre : c.pos;
    return true;
}

int ctpt_nearer_core_team(const Vec3& pos) {
    Vec3 c0, c1;
    // Both cores must exist for a comparison; with only one the answer is -1, not that core's
    // team. The collision probe comes after this cheaper test.
    if (!ctpt_get_core_position(0, c0) || !ctpt_get_core_position(1, c1)) return -1;
    if (!over_ground(pos)) return -1;
    // The strict comparison gives an exact tie to team 0.
    return distance3(pos, c1) < distance3(pos, c0) ? 1 : 0;
}

int ctpt_field_side_at(const Vec3& pos) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || !w->bases[0] || !w->bases[1] || !over_ground(pos)) return -1;
    return distance3(pos, w->bases[1]->pos) < distance3(pos, w->bases[0]->pos) ? 1 : 0;
}

int ctpt_find_nearest(const Vec3& pos) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    // When both cores exist and there is ground below, the answer is the nearer core, even if an
    // ordinary point lies closer. The scan over all points runs only when no core team can be
    // named, and there a tie keeps the lower index.
    const int team = ctpt_nearer_core_team(pos);
    if (team >= 0 && w->cores[team]) return w->cores[team]->index;
    int best = -1;
    float best_d = 0;
    for (int i = 0; i < w->point_count; ++i) {
        const float d = distance3(w->points[size_t(i)].pos, pos);
        if (best < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

float ctpt_point_distance(int n, const Vec3& pos, int team, float extra_reach) {
    ControlPointTaskWork* w = ctpt_work();
    const ControlPointWork* p = ctpt_point(n);
    // The value 0 means that the point does not count for this team or lies too far off, so
    // callers must test for more than 0 before they compare distances.
    if (!w || !p) return 0.0f;
    const int kind = battle_kind();
    const int owner = ctpt_entry_owner(*p);
    // Outside the solo kind only the team's own points are measured. In the solo kind ownership is
    // ignored, but cores are refused below.
    if (kind != kBattleKindSolo && owner != team) return 0.0f;
    float d;
    if (p->flags & CPF_CORE) {
        if (kind == kBattleKindSolo) return 0.0f;
        const int mine = get_player_team(my_player_id());
        // The boss stands in for the core only when the local player is on team 0 or 1 and the
        // core belongs to the opposite team. It depends on the local player, not on the team
        // argument.
        if (is_coop_battle() && (mine == 0 || mine == 1) && owner == 1 - mine) {
            // That core stands at the enemies' main boss; only the ground distance counts.
            Vec3 boss;
            // Without a boss position there is nothing to measure to, so the core counts as out of
            // reach.
            if (!ene_get_main_boss_pos(boss)) return 0.0f;
            const float dx = boss.x - pos.x, dz = boss.z - pos.z;
            d = std::sqrt(dx * dx + dz * dz);
        } else {
            d = distance3(p->pos, pos);
        }
    } else {
        d = distance3(p->pos, pos);
    }
    // The limit is the task's margin plus the caller's extra: with a margin of 30 and an extra of
    // 10, a distance of 40 is returned as it is and 41 becomes 0. A distance that is not finite is
    // refused too.
    if (!std::isfinite(d) || d > w->reach_margin + extra_reach) return 0.0f;
    return d;
}

bool ctpt_any_point_in_range(const Vec3& pos, int team, float extra_reach) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return false;
    for (int i = 0; i < w->point_count; ++i)
        if (ctpt_point_distance(i, pos, team, extra_reach) > 0.0f) return true;
    return false;
}

float ctpt_nearest_point_distance(const Vec3& pos, int team, float extra_reach) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return 0.0f;
    float best = 0.0f;
    for (int i = 0; i < w->point_count; ++i) {
        const float d = ctpt_point_distance(i, pos, team, extra_reach);
        // Here best == 0 means that nothing has been found yet, which works because only distances
        // above 0 are let in.
        if (d > 0.0f && (best == 0.0f || d < best)) best = d;
    }
    return best;
}

bool ctpt_core_is_active(int n) {
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !(p->flags & CPF_CORE)) return false;
    const int kind = battle_kind();
    const int owner = ctpt_entry_owner(*p);
    // The owner >= 0 test keeps an unowned core from matching a home team of -1.
    if (kind == kBattleKindFrontLine) return owner >= 0 && owner == ctpt_get_home_team(-1);
    if (is_aether_battle_kind(kind)) return false;
    const int enemies = coop_enemy_team();
    // Without co-op enemies every remaining core is active; with them, only the cores that the
    // enemies do not own.
    return enemies < 0 || owner != enemies;
}

bool ctpt_core_is_plain_coloured(int n) {
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !(p->flags & CPF_CORE)) return false;
    if (battle_kind() == kBattleKindSolo) return true;
    return is_coop_battle() && ctpt_entry_owner(*p) == ene_get_enemy_team(-1);
}

bool ctpt_core0_flag14() {
    ControlPointTaskWork* w = ctpt_work();
    return w && w->cores[0] && (w->cores[0]->flags & (1u << 14));
}

bool ctpt_core_flag8_clear(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1) || !w->cores[team]) return false;
    const ControlPointWork* c = w->cores[team];
    // This reads the definition's flags, not the live ones on the point that ctpt_core0_flag14
    // uses. A core without a definition counts as having the bit clear.
    return !c->def || !(c->def->flags & (1u << 8));
}

// ---- Front line ----

int ctpt_front_line(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || w->point_count == 0) return -1;
    if (team == -1) team = w->attacker_team;
    // The front is the first point beyond the unbroken run a team holds from its own end: team 0
    // counts up from index 0, team 1 down from the last. With owners 0, 0, -1, 1, 1 team 0 stops
    // at 1 and gets 2, and team 1 stops at 3 and also gets 2.
    const int last = w->point_count - 1;
    if (team == 0) {
        int i = 0;
        while (i + 1 <= last && owner_of(*w, i + 1) == 0 && owner_of(*w, i) == 0) ++i;
        // If the team has lost its own end point, that end is still used as the base of the line,
        // so team 0 gets 1 and team 1 the last but one.
        const int held = owner_of(*w, 0) == 0 ? i : 0;
        // A team that holds the whole line has no point beyond it, so the answer stays on the far
        // end instead of running out of range.
        return held + 1 > last ? last : held + 1;
    }
    if (team == 1) {
        int i = last;
        while (i - 1 >= 0 && owner_of(*w, i - 1) == 1 && owner_of(*w, i) == 1) --i;
        const int held = owner_of(*w, last) == 1 ? i : last;
        return held - 1 < 0 ? 0 : held - 1;
    }
    return -1;
}

bool ctpt_line_side(int team, int front, int index) {
    if (team == -1 || front == -1 || index == -1) return false;
    // The front index belongs to both sides. With a front of 2 on five points, team 0 gets 0 to 2
    // and team 1 gets 2 to 4.
    return team == 1 ? index >= front : index <= front;
}

// The front is always the attacker's, while the team argument sets the direction in which the line
// is read.
bool ctpt_on_attacker_side(int team, int index) { return ctpt_line_side(team, ctpt_front_line(-1), index); }

int ctpt_line_step(bool forward, int index) {
    ControlPointTaskWork* w = ctpt_work();
    const int top = w ? w->point_count : 0;
    const int i = forward ? index + 2 : index - 2;
    return i < 0 ? 0 : i > top ? top : i;
}

int ctpt_line_forward_point(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || w->point_count == 0 || (team != 0 && team != 1)) return -1;
    // This finds the farthest owned point and, unlike ctpt_front_line, does not need an unbroken
    // run. With owners 0, 1, 0, 1 team 0 gets 2 here, while its front line is 1.
    if (team == 0) {
        for (int i = w->point_count - 1; i >= 0; --i)
            if (owner_of(*w, i) == 0) return i;
        return w->point_count - 1;
    }
    for (int i = 0; i < w->point_count; ++i)
        if (owner_of(*w, i) == 1) return i;
    return 0;
}

int ctpt_second_point(int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1)) return -1;
    const int i = team == 0 ? 1 : w->point_count - 2;
    // The range test covers short lines: with a single point team 0 would ask for index 1 and team
    // 1 for -1, and both get -1. A core in that place does not count either.
    if (i < 0 || i >= w->point_count || is_core_point(*w, i)) return -1;
    return i;
}

bool ctpt_others_all_enemy(int team, int index) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || (team != 0 && team != 1)) return false;
    for (int i = 0; i < w->point_count; ++i) {
        if (i == index || is_core_point(*w, i)) continue;
        // An unowned point fails the test as well, since its owner is -1. If nothing is left after
        // skipping index and the cores, the answer is true.
        if (owner_of(*w, i) != 1 - team) return false;
    }
    return true;
}

bool ctpt_point_deep_inside(int index, int team) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || w->point_count == 0) return false;
    const int last = w->point_count - 1;
    // A point is deep inside when at least two more points of the team's unbroken run lie between
    // it and the far edge of that run. The run must touch the team's own end, the last index for
    // team 1 and index 0 for team 0.
    if (team == 1) {
        int first = last + 1;
        while (first - 1 >= 0 && owner_of(*w, first - 1) == 1) --first;
        const int run = last - first + 1;
        // With owners 0, 1, 1, 1, 1 the run starts at 1, so indices 3 and 4 are deep inside for
        // team 1.
        return run >= 2 && index >= first + 2;
    }
    if (team == 0) {
        int b = -1;
        while (b + 1 <= last && owner_of(*w, b + 1) == 0) ++b;
        // With owners 0, 0, 0, 0, 1 the run ends at b = 3, so indices 0 and 1 are deep inside for
        // team 0.
        return b > 1 && index <= b - 2;
    }
    return false;
}

bool ctpt_point_cut_off(int index, int team, int* count) {
    ControlPointTaskWork* w = ctpt_work();
    int n = 0;
    if (count) *count = 0;
    // The two end points can never be cut off, as they have neighbours on one side only. The count
    // was cleared just before, so each false answer leaves it at 0.
    if (!w || index <= 0 || index >= w->point_count - 1 || (team != 0 && team != 1)) return false;
    // For team 1 nothing below index may be its own; then the opposing points above are counted up
    // to its next own point. With owners 0, 1, 0, -1, 1 and index 1 the count is 1: index 2
    // counts, the unowned 3 is passed over and 4 ends the walk. Team 0 is the mirror image. The
    // owner of index itself is not looked at.
    if (team == 1) {
        for (int i = 0; i < index; ++i)
            if (owner_of(*w, i) == 1) return false;
        for (int i = index + 1; i < w->point_count; ++i) {
            const int o = owner_of(*w, i);
            if (o == 1) break;
            if (o == 0) ++n;
        }
    } else {
        for (int i = index + 1; i < w->point_count; ++i)
            if (owner_of(*w, i) == 0) return false;
        for (int i = index - 1; i >= 0; --i) {
            const int o = owner_of(*w, i);
            if (o == 0) break;
            if (o == 1) ++n;
        }
    }
    if (count) *count = n;
    return n > 0;
}

// ---- Capture rules ----

bool ctpt_point_capturable(int team, int n) {
    ControlPointTaskWork* w = ctpt_work();
    const ControlPointWork* p = ctpt_point(n);
    if (!w || !p) return false;
    if (p->flags & (CPF_CLOSED | CPF_CORE)) return false;
    const int kind = battle_kind();
    if (is_aether_battle_kind(kind)) return false;
    // The enemy manager's co-op state is not reachable yet: a co-op battle opens nothing.
    if (is_coop_battle()) return false;
    if (kind == kBattleKindFrontLine && (p->flags & CPF_HOME)) {
        // These extra limits apply only to home points in the front-line kind. The home team
        // cannot take back a point that the other team owns, but an unowned one stays open to it.
        const int home = ctpt_get_home_team(n);
        const int owner = ctpt_entry_owner(*p);
        if (team == home && owner >= 0 && owner != home) return false;
        // The attacker cannot skip ahead of its front. With owners 0, 0, 0, 1, 1 and team 1
        // attacking, the front is 2, so points 0 and 1 are refused.
        if (team == w->attacker_team && !ctpt_on_attacker_side(team, n)) return false;
    }
    return true;
}

bool ctpt_point_is_locked(int n) {
    ControlPointTaskWork* w = ctpt_work();
    const ControlPointWork* p = ctpt_point(n);
    if (!w || !p) return false;
    // Cores and points marked CPF_NOT_ORDINARY never report as locked, whatever the battle kind.
    const bool ordinary = !(p->flags & (CPF_CORE | CPF_NOT_ORDINARY));
    if (battle_kind() == kBattleKindFrontLine)
        return ordinary && ctpt_line_side(ctpt_get_home_team(-1), ctpt_front_line(w->attacker_team), n);
    if (is_coop_battle()) return ordinary;
    return false;
}

// ---- The point's model and attached object ----

namespace {
bool point_object_matrix(int n, Mat4& m) {
    const ControlPointWork* p = ctpt_point(n);
    return p && p->def && objective_detail::object_matrix(p->def->object, m);
}
}  // namespace

bool ctpt_point_node_matrix(int n, int node, Mat4& out) {
    const ControlPointWork* p = ctpt_point(n);
    return p && p->model && oso_copy_node_matrix(&out, node, p->model) != 0;
}

bool ctpt_point_object_position(int n, Vec3& out) {
    Mat4 m;
    if (!point_object_matrix(n, m)) return false;
    // The translation sits in the fourth column of the matrix, at elements 3, 7 and 11.
    out = {m.m[3], m.m[7], m.m[11]};
    return true;
}

bool ctpt_point_object_pose(int n, Vec3& pos, Vec3& rot) {
    Mat4 m;
    if (!point_object_matrix(n, m)) return false;
    pos = {m.m[3], m.m[7], m.m[11]};
    mtx_get_euler_zyx(&m, &rot);
    return true;
}

bool ctpt_point_object_transform(int n, Vec3& inout) {
    Mat4 m;
    // On failure the position passed in is left as it was, so the caller must check the result
    // before it treats the value as transformed.
    if (!point_object_matrix(n, m)) return false;
    mat_transform_point_to(m, inout, inout);
    return true;
}

bool ctpt_point_object_id(int n, int32_t& out) {
    const ControlPointWork* p = ctpt_point(n);
    // An object word of 0 means no object and is reported as -1. The return value tells only
    // whether the point exists, so a valid point without an object gives true with out at -1.
    out = p && p->def && p->def->object != 0 ? p->def->object : -1;
    return p != nullptr;
}

int ctpt_point_object_state(int n) {
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !p->def || p->def->object == 0) return -1;
    // The definition holds a link, which must first be turned into the stage object that owns it;
    // if no object answers to the link, the state is -1.
    const int32_t owner = stgobj_owner_by_link(p->def->object);
    return owner != -1 ? stgobj_get_object_state(owner) : -1;
}

bool ctpt_get_render_params(int n, uint8_t out[40]) {
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !p->def || !out) return false;
    // Ten 32-bit words fill the 40 bytes, each written low byte first whatever the host's own byte
    // order.
    for (int i = 0; i < 10; ++i) bytes::put_u32le(out + 4 * i, p->def->render[i]);
    return true;
}

// ---- Spawn spots ----

int ctpt_count_spawn_spots(int n, int team) {
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !p->def) return 0;
    int c = 0;
    for (const SpawnSpot& s : p->def->spots)
        if (team == -1 || spot_usable(s, team)) ++c;
    return c;
}

int ctpt_pick_spawn_spot(int team, SpawnSpot& out, int n) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    // If no point qualifies, n stays -1 and the null check that follows turns it into a failure.
    if (n == -1) n = ctpt_pick_random_point(team);
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !p->def || p->def->spots.empty()) return -1;
    const std::vector<SpawnSpot>& spots = p->def->spots;
    std::vector<int> cand;
    // The candidates hold indices into the full spot list, so the value returned can be used with
    // the definition directly and not just with the filtered set.
    for (size_t i = 0; i < spots.size(); ++i)
        if (spot_usable(spots[i], team)) cand.push_back(int(i));
    const int k = choose(cand, spots, w->stage);
    if (k < 0) return -1;
    // This is a copy, so moving it with the object below leaves the definition's spot unchanged
    // for the next pick.
    out = spots[size_t(k)];
    Mat4 m;
    // Spots with bit 10 are stored relative to the attached object and need its current matrix. If
    // there is no object or its matrix cannot be had, the stored position and facing are used as
    // they are.
    if ((out.flags & (1u << 10)) && p->attach_object > 0 && objective_detail::object_matrix(p->attach_object, m)) {
        Vec3 pos, dir;
        mat_transform_point(m, out.pos, pos);
        // A facing of 0 looks along +z and a quarter turn along +x. The angle is turned into a
        // direction, rotated with the object and read back by atan2 with x first.
        mat_transform_dir(m, Vec3{std::sin(out.facing), 0.0f, std::cos(out.facing)}, dir);
        out.pos = pos;
        // If the rotated direction has no horizontal part, no heading can be read from it, so the
        // stored facing is kept.
        if (dir.x != 0.0f || dir.z != 0.0f) out.facing = std::atan2(dir.x, dir.z);
    }
    return k;
}

int ctpt_pick_spawn_spot_facing(int n, SpawnSpot& out, const Vec3& ref, int team, uint32_t required) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return -1;
    if (n == -1) n = ctpt_pick_random_point(team);
    const ControlPointWork* p = ctpt_point(n);
    if (!p || !p->def || p->def->spots.empty()) return -1;
    // Cores skip the choice by direction, so ref and required have no effect there.
    if (p->flags & CPF_CORE) return ctpt_pick_spawn_spot(team, out, n);
    // The sign is flipped against the plain heading from the point to ref: a ref due +x of the
    // point gives r = -pi/2. The definition's position is used here, not the live one.
    const float r = -std::atan2(ref.x - p->def->pos.x, ref.z - p->def->pos.z);
    // The team bit becomes a required flag, so for team 0 or 1 a spot must carry that bit. This is
    // stricter than spot_usable, which also lets through spots with neither team bit.
    required |= team_mask(team);
    const std::vector<SpawnSpot>& spots = p->def->spots;
    std::vector<int> cand;
    for (size_t i = 0; i < spots.size(); ++i) {
        float d = spots[i].bearing - r;
        // A value that is not finite would fail both angle comparisons below and end up in class
        // 16, so it is dropped here.
        if (!std::isfinite(d)) continue;
        d = std::remainder(d, 2.0f * kPi);  // into -pi..pi by whole turns
        const float a = std::fabs(d);
        // The classes are quarter turns around the reference: within 45 degrees is 8, beyond 135
        // is 16, and the sides between are 64 for positive and 32 for negative. With r = -pi/2, a
        // bearing of 0 gives d = pi/2 and 64; a bearing of pi gives 3pi/2, wrapped to -pi/2, and
        // 32.
        const uint32_t cls = a < kPi / 4 ? 8u : a < 3 * kPi / 4 ? (d > 0 ? 64u : 32u) : 16u;
        // The direction bits stored in the spot are replaced, because the class depends on where
        // ref lies at this call. All the other flags are kept for the match with required.
        const uint32_t flags = (spots[i].flags & ~0x78u) | cls;
        if (required == 0 || (flags & required) == required) cand.push_back(int(i));
    }
    const int k = choose(cand, spots, w->stage);
    if (k < 0) return -1;
    out = spots[size_t(k)];
    return k;
}

bool ctpt_team_base_position(int team, float out[3]) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || team < 0 || team > 1 || !w->bases[team]) return false;
    const Vec3& p = w->bases[team]->pos;
    // The coordinates are checked before any is written, so a false result leaves out untouched.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

bool ctpt_camera_view(int point, CtptCameraView* out) {
    const ControlPointWork* p = ctpt_point(point);
    if (!p || !out) return false;
    *out = CtptCameraView{};
    out->position[0] = p->pos.x, out->position[1] = p->pos.y, out->position[2] = p->pos.z;
    out->flags = p->flags;
    return true;
}

// A robot run here enters or comes back at a spawn spot of the control points. A bot
// comes back at the point its respawn choice wrote (any of its team's points when that one
// has no spot for it); everyone else at a random point of its team. In the free-for-all
// every spot serves everyone.
bool ctpt_spawn_spot_for(int player, int team, Vec3& pos, float& facing) {
    if (!ctpt_work()) return false;
    const int point = player_entry_point(player);
    const GameRuleRecord* r = game_flow().rule;
    // Team -1 lifts both filters, the owner of the point and the team bits of the spot.
    if (r && r->battle_kind == kBattleKindSolo) team = -1;
    SpawnSpot s;
    // The test for a negative point matters because -1 would already ask for a random pick here,
    // and a failure would then draw a second time on the next line.
    int k = point >= 0 ? ctpt_pick_spawn_spot(team, s, point) : -1;
    if (k < 0) k = ctpt_pick_spawn_spot(team, s, -1);
    if (k < 0) return false;
    pos = s.pos;
    facing = s.facing;
    return true;
}

// The bots read no sub-zones yet: a point's reach stands for them.
float ctpt_point_reach(int point) {
    const ControlPointWork* p = ctpt_point(point);
    if (!p || !p->def) return 0.0f;
    float r = p->def->radius;
    // The count is held between 0 and the size limit of the zone table, so the loops cannot index
    // past it.
    const int zones = p->def->zone_count < 0 ? 0 : p->def->zone_count > CTPT_MAX_ZONES ? CTPT_MAX_ZONES : p->def->zone_count;
    for (int k = 0; k < zones && !(r > 0.0f); ++k)
        if (p->def->zones[k].radius > r) r = p->def->zones[k].radius;
    // A point's own positive radius wins even over a wider zone; the zones matter only when it has
    // none. With radius 0 and zones of 4, 9 and 6 the first loop stops at 4 and this one raises it
    // to 9, while a radius of 5 stays 5.
    for (int k = 0; k < zones; ++k)
        if (p->def->radius <= 0.0f && p->def->zones[k].radius > r) r = p->def->zones[k].radius;
    return std::isfinite(r) && r > 0.0f ? r : 0.0f;
}
