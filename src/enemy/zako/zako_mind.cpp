// The zako mind: sensing (one unit per frame), target upkeep and the fire decision, and
// thinking (AI mode, roaming, hover height, move mode). Runs on the owner only.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "enemy/boss/ene_boss.h"
#include "base/rand.h"
#include "enemy/ene_aim.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_queries.h"
#include "enemy/ene_links.h"
#include "enemy/ene_record.h"
#include "enemy/zako/zako.h"
#include "enemy/zako/zako_mind.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "field/objaccess.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"

namespace {

constexpr float kPi = 3.14159265f;

float frand() { return float(game_rand()) / 32767.0f; }

// Squared distance, to be compared with a squared range: 50 units is 2500.
float dist2(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec3_sub(a, b);
    return vec3_dot(d, d);
}
float hdist2(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool minds_off() { return (ene_debug_word() & 0x100u) != 0; }
bool flying(const ZakoUnit& u) { return u.hover_kind > 0; }
bool blocked(const Vec3& a, const Vec3& b) { return zako_mind_line_blocked(a, b); }
int other_team(const ZakoUnit& u) { return 1 - u.team; }

// Rank of a target kind, higher winning. With priorities_changed set, items (3) beat the core (2),
// which beats players (1); other kinds rank 0.
int priority(const ZakoUnit& u, uint32_t kind) {
    if (kind >= uint32_t(ZAKO_TARGET_KINDS)) return 0;
    if (u.priorities_changed) return kind == 0 ? 1 : kind == 2 ? 3 : kind == 8 ? 2 : 0;
    return u.mind.priority[kind];
}

bool other_core(const ZakoUnit& u, int& id, Vec3& pos) {
    return zako_mind_core(other_team(u), id, pos);
}

// A target's position: players from their records (the aim point with `aim` when the robot
// gives one), cores through the control points, the rest through their handles.
bool target_pos(const ZakoUnit& u, ObjHandle h, Vec3& out, bool aim = false) {
    if (h == OBJ_HANDLE_NONE) return false;
    if (obj_handle_kind(h) == 8) {
        int id = -1;
        // A core handle is the top bit plus the core's id. The match fails once the other team's
        // core has a different id, so an old handle stops resolving.
        return other_core(u, id, out) && ObjHandle(0x80000000u | uint32_t(id)) == h;
    }
    if (obj_handle_kind(h) == 0) {
        // Player handles are plain indices below 24. The aim point replaces the recorded position
        // only when the lookup succeeds, so asking for it cannot make the call fail.
        if (h >= 24 || !get_player_position(PlayerId(h), out)) return false;
        Vec3 part;
        if (aim && obj_handle_aim_point(h, 0, &part)) out = part;
        return true;
    }
    return ene_get_target_pos(h, &out, aim);
}

// The sight line from the target to the eye, ignoring the target and the unit.
bool sight_clear(const Vec3& from, ObjHandle target, const ZakoUnit& u, const Vec3& eye) {
    // The query settings are shared with other callers, so the ignore list is emptied before use
    // and again after the test; otherwise these two ignores would leak into later queries.
    colquery_set_default_flags(8u, ENE_SIGHT_CATEGORIES);
    colquery_set_ignore_list(nullptr);
    colquery_set_ignore(target, 0);
    colquery_set_ignore(ObjHandle(u.id), 0);
    const ColSegment seg{from, 0.0f, eye};
    const bool hit = colquery_line_any(seg);
    colquery_set_ignore_list(nullptr);
    return !hit && !blocked(eye, from);
}

bool hostile(const ZakoUnit& u, ObjHandle h) {
    if (obj_handle_kind(h) == 8) {
        Vec3 p;
        return target_pos(u, h, p);   // the other team's core while it stands
    }
    return ene_target_is_hostile(h, u.team);
}

bool long_range(int event_type) { return event_type >= 2 && event_type <= 4; }

// Zeroing seen restarts the visibility run, so the next sighting in zako_track_target counts as 1
// and refreshes last_seen at once.
void take(ZakoUnit& u, ObjHandle h, float d2) {
    u.mind.target = h;
    u.mind.seen = 0;
    u.mind.distance2 = d2;
}

// Clearing has_goal is what lets zako_think hand the path a new roaming point.
void drop_goal(ZakoPath& p) {
    zako_path_drop(p);
    p.has_goal = 0;
    p.pending = 0;
}

// Gives -1 without a boss record, which cannot match in the patrol branch because that requires a
// conquest of 0 or more.
int enemy_core() {
    Vec3 p;
    const BossRecord* b = ene_get_boss_object_pos(p);
    return b ? ene_boss_enemy_core(*b) : -1;
}

// The lengths 14 and 2 are written out again in choose_target; change them together with these
// lists.
constexpr int kGunItems[] = {1, 2, 3, 4, 8, 12, 17, 29, 18, 22, 21, 24, 27, 28};
constexpr int kChargeItems[] = {90, 106};

// Tries core, last attacker, nearby players and items in that order. Each step runs only if its
// kind outranks the target held at that moment, so an earlier success can shut out later steps.
void choose_target(ZakoUnit& u, const Vec3& eye) {
    ZakoTarget& t = u.mind;
    const bool far = long_range(t.event_type);
    const float attacker_range = far ? 2000.0f : 240.0f;
    const float candidate_range = far ? 2000.0f : 80.0f;
    const float close_range = far ? 2000.0f : 15.0f;
    const ZakoWeapon weapon = zako_weapon(u);
    auto consult = [&](uint32_t kind) {
        // Strictly less, so a target of equal rank is kept: a unit holding a player does not
        // switch to another player until it loses the first.
        return t.target == OBJ_HANDLE_NONE || priority(u, obj_handle_kind(t.target)) < priority(u, kind);
    };
    // The other team's core, when it is the unit's objective.
    int core_id = -1;
    Vec3 core;
    if (consult(8) && other_core(u, core_id, core) && u.conquest == core_id) {
        if (!(u.status & ZAKO_S_CORE_BLOCKED)) {
            const float d = std::sqrt(hdist2(u.body.pos, core));
            // The limit is a cone around the core, 31 above it at the centre and falling to 8
            // below it at 27 units out. At 9 units it is core.y + 18, so an eye above core.y + 17
            // sets the flag. The flag then stays until a patrolling unit reaches its goal in
            // zako_think.
            if (d < 27.0f && eye.y + 1.0f > (1.0f - d / 27.0f) * 39.0f + (core.y - 8.0f)) u.status |= ZAKO_S_CORE_BLOCKED;
        }
        const float reach = weapon == ZakoWeapon::Charge ? 30.0f : 80.0f;
        if (!(u.status & ZAKO_S_CORE_BLOCKED) && dist2(eye, core) <= reach * reach)
            take(u, ObjHandle(0x80000000u | uint32_t(core_id)), 0);
    }
    // The last attacker.
    if (consult(0)) {
        const int a = u.last_attacker;
        // Consumed even when the attacker is rejected, so one hit is considered once. While a
        // target of equal or higher rank is held, the attacker stays stored instead.
        u.last_attacker = -1;
        Vec3 pos;
        if (a >= 0 && a < 24 && ene_target_is_hostile(ObjHandle(a), u.team) && target_pos(u, ObjHandle(a), pos) &&
            dist2(pos, eye) <= attacker_range * attacker_range)
            take(u, ObjHandle(a), 0);
    }
    // Players near the eye, nearest first.
    if (consult(0)) {
        EneKeyDistance pairs[24];
        int n = 0;
        for (int p = 0; p < 24; ++p) {
            Vec3 pos;
            if (!ene_target_is_hostile(ObjHandle(p), u.team) || !target_pos(u, ObjHandle(p), pos)) continue;
            const float d2 = dist2(pos, eye);
            if (d2 <= candidate_range * candidate_range) pairs[n++] = {p, d2};
        }
        ene_sort_by_distance(n, pairs);
        Vec3 boss;
        const bool boss_up = ene_boss_appeared() && ene_get_main_boss_pos(boss);
        for (int i = 0; i < n; ++i) {
            const int p = pairs[i].key;
            Vec3 pos;
            target_pos(u, ObjHandle(p), pos);
            // The plain distance test comes first and spares the sight query. For long-range
            // events close_range equals candidate_range, so the nearest candidate is taken without
            // further tests.
            const bool pick = pairs[i].distance <= close_range * close_range ||
                              zako_can_see(ObjHandle(p), u, true, false) ||
                              (u.conquest_sent >= 0 && ctpt_player_point(p) == u.conquest_sent) ||
                              zako_mind_player_engaged(p) ||
                              (boss_up && pos.y < boss.y - 10.0f && dist2(pos, boss) <= 150.0f * 150.0f);
            if (pick) {
                take(u, ObjHandle(p), pairs[i].distance);
                break;
            }
        }
    }
    // Items of the other team the weapon is meant for.
    if (consult(2) && (weapon == ZakoWeapon::Gun || weapon == ZakoWeapon::Charge)) {
        const bool gun = weapon == ZakoWeapon::Gun;
        ObjHandle h = OBJ_HANDLE_NONE;
        Vec3 pos;
        if (zako_mind_nearest_item(other_team(u), gun ? kGunItems : kChargeItems, gun ? 14 : 2, eye, h, pos) &&
            dist2(pos, eye) < 2500.0f && zako_can_see(h, u, true, false))
            take(u, h, 0);
    }
}

}  // namespace

Vec3 zako_eye(const ZakoUnit& u) { return Vec3{u.body.pos.x, u.body.pos.y + 1.4f, u.body.pos.z}; }
Vec3 zako_foot(const ZakoUnit& u) { return (u.body.flags & ZAKO_B_FOUND) ? u.body.ground_point : u.body.pos; }

void zako_mind_reset(ZakoUnit& u) {
    u.mind = ZakoTarget();
    u.last_attacker = -1;
    u.probe_timer = u.lift_timer = 0;
}

// Narrow matters only together with cone: it swaps the body facing for the turret direction and
// the 60 degree limit for 30. The angle test comes first, so targets outside it cost no line
// query.
bool zako_can_see(ObjHandle target, const ZakoUnit& u, bool cone, bool narrow) {
    const Vec3 eye = zako_eye(u);
    if (cone) {
        Vec3 dir;
        if (narrow) zako_turret_dir(u, dir);
        else dir = zako_body_facing(u.body);
        Vec3 pos;
        if (!target_pos(u, target, pos) ||
            !ene_point_in_range(&dir, eye, pos, 2000.0f, narrow ? 0.5235988f : 1.0471976f))
            return false;
    }
    Vec3 pos;
    return target_pos(u, target, pos) && sight_clear(pos, target, u, eye);
}

// Picks the area nearest to the unit. On false, pos and radius are left as the caller passed them.
bool zako_find_control_point(const ZakoUnit& u, int point, Vec3& pos, float& radius) {
    if (point < 0) return false;
    const int n = std::min(zako_mind_point_area_count(point), 256);
    float best = 0;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        Vec3 p;
        float r = 0;
        if (!zako_mind_point_area(point, i, p, r)) continue;
        const float d = dist2(p, u.body.pos);
        if (!found || d < best) best = d, pos = p, radius = r, found = true;
    }
    return found;
}

float zako_max_hover(const ZakoUnit& u) {
    float m = u.headroom;
    const int n = int(u.path.headroom.size());
    // Takes the lowest headroom from two path entries behind to two ahead, so the unit sinks
    // before a low spot and rises only after it. At index 0 the two negative entries are skipped.
    for (int i = u.path.index - 2; i <= u.path.index + 2; ++i)
        if (i >= 0 && i < n) m = std::min(m, u.path.headroom[size_t(i)]);
    int id = -1;
    Vec3 core;
    // Within 60 units of the other core the height is capped at 5; elsewhere the result is at
    // least 1.4, even under a lower ceiling.
    if (other_core(u, id, core) && hdist2(u.body.pos, core) <= 60.0f * 60.0f && m > 5.0f) return 5.0f;
    return std::max(m, 1.4f);
}

void zako_check_detection(ZakoUnit& u) {
    const int other = other_team(u);
    if (!stgobj_list_contains(other)) return;
    if (ctpt_nearer_core_team(u.body.pos) != other) return;
    const int seconds = ene_detection_seconds();
    ene_set_detected(u.id, -1, false, float(std::clamp(seconds, 0, 255)));
}

void zako_sense(ZakoUnit& u) {
    if (u.state != 2) return;
    ZakoPath& path = u.path;
    const Vec3 eye = zako_eye(u), foot = zako_foot(u);
    // 1. The path step, from the ground under a flying unit (the cells lie on the floor).
    zako_path_step(foot, path, path.goal);
    // 2. Headroom above a flying unit.
    float ceiling = 0;
    // With the ceiling at 20 and the foot at 5, the headroom is 12.2. If no ceiling is found, the
    // previous value stays.
    if (flying(u) && zako_mind_ceiling(eye, ceiling)) u.headroom = ceiling - foot.y - 2.8f;
    // 3. Blocked overhead.
    u.status &= ~ZAKO_S_OVERHEAD;
    Vec3 next;
    const bool has_next = zako_path_next_point(path, next);
    if (has_next && !zako_path_arrived(path, foot) && hdist2(next, eye) < 4.0f && blocked(eye, next))
        u.status |= ZAKO_S_OVERHEAD;
    // 4. A low passage ahead caps the hover height for a while.
    if (flying(u) && u.probe_timer <= 0 && has_next) {
        const Vec3 n{next.x, next.y + 1.4f, next.z};
        // Blocked from above the eye but open from 1.4 over the ground means the way on is under
        // something. The timer starts at 180, and zako_think holds the hover at 5 or less while it
        // runs.
        if (blocked(Vec3{eye.x, eye.y + 2.8f, eye.z}, n) && !blocked(Vec3{foot.x, foot.y + 1.4f, foot.z}, n))
            u.probe_timer = float(int(60.0f * 3.0f));
    }
    // 5. A roaming point with a navigation cell below it.
    ZakoTarget& t = u.mind;
    // Half of an exchange with zako_think, which sets roam_wanted and the ring and later clears
    // roam_found when it uses the point. A found point is kept until then, so no search is wasted.
    if (t.roam_wanted && !t.roam_found) {
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i) {
            const float a = frand() * 2.0f * kPi;
            // With a ring of 20 to 50, a random value of 0.5 gives a distance of 35.
            const float d = t.roam_inner + frand() * (t.roam_outer - t.roam_inner);
            const Vec3 p{t.roam_centre.x + std::sin(a) * d, t.roam_centre.y, t.roam_centre.z + std::cos(a) * d};
            Vec3 cell;
            if (zako_navi_point(path, p, cell)) {
                t.roam_point = cell;
                found = true;
            }
        }
        if (found) t.roam_found = 1;
        else ++t.roam_failed;
    }
    // 6.-7. The target.
    choose_target(u, eye);
    // 8. A hostile bullet close in front.
    if (t.threat < 0)
        t.threat = zako_mind_threat_bullet(other_team(u), eye, zako_body_facing(u.body), 30.0f);
}

void zako_track_target(ZakoUnit& u) {
    ZakoTarget& t = u.mind;
    const Vec3 eye = zako_eye(u);
    if (t.target != OBJ_HANDLE_NONE) {
        Vec3 p;
        const bool have = target_pos(u, t.target, p);
        // Lets go of a target that has no position, is no longer hostile, is over 240 units away
        // or has been out of sight for more than 300 calls in a row.
        if (!have || !hostile(u, t.target) || dist2(p, eye) > 57600.0f || t.seen < -300) {
            t.target = OBJ_HANDLE_NONE;
            t.seen = 0;
        }
    }
    if (t.target == OBJ_HANDLE_NONE) return;
    const bool visible = zako_can_see(t.target, u, false, false);
    // The sign tells seen from unseen and the size counts calls in a row: 5, then hidden, gives
    // -1, -2, and a new sighting gives 1.
    if (visible) t.seen = t.seen <= 0 ? 1 : t.seen + 1;
    else t.seen = t.seen >= 0 ? -1 : t.seen - 1;
    const ZakoWeapon weapon = zako_weapon(u);
    if (visible) {
        // The true position is read on the first sighting and every 20th call after it. In
        // between, last_seen moves on by the stored velocity; while the target is hidden it stands
        // still, so combat circles the last known place.
        if (t.seen == 1 || t.seen % 20 == 0) {
            const bool player = obj_handle_kind(t.target) == 0;
            const int category = u.arms ? zako_arms_category(u.arms) : 0;
            Vec3 p;
            if (target_pos(u, t.target, p, player && category != 0)) t.last_seen = p;
            t.velocity = {0, 0, 0};
            if (player)
                if (const PlayerWork* w = get_player_work(PlayerId(t.target))) t.velocity = w->velocity;
        } else {
            t.last_seen = vec3_add(t.last_seen, vec3_scale(t.velocity, ene_frame_advance()));
        }
    }
    // The fire decision.
    if (u.visual_state != 1 || minds_off()) return;
    switch (weapon) {
    case ZakoWeapon::Gun:
        if (zako_gun_ready(u) && zako_can_see(t.target, u, true, true)) u.status |= ZAKO_S_FIRING;
        break;
    case ZakoWeapon::Area:
        // Needs a target but no line of sight.
        u.status |= ZAKO_S_FIRING;
        break;
    case ZakoWeapon::Charge: {
        // The longer reach once charge is above 0 stops flicker at the edge: at 25 units a running
        // charge keeps firing, while a new one does not start.
        const float reach = u.charge > 0 ? 30.0f : 20.0f;
        if (dist2(u.body.pos, t.last_seen) <= reach * reach) u.status |= ZAKO_S_FIRING;
        break;
    }
    case ZakoWeapon::None:
        break;
    }
}

// The order matters: the target is settled before the AI mode, the mode decides the roaming ring,
// and the goal is final before the move mode is read from it.
void zako_think(ZakoUnit& u) {
    if (u.state != 2) return;
    ZakoTarget& t = u.mind;
    ZakoPath& path = u.path;
    // 1.
    t.event_type = u.id == ENEMY_ID_NONE ? 0 : ene_event_type_of_id(u.id);
    u.hover_now = u.hover_kind;
    u.conquest = ene_unit_point(u.id);
    // 2.
    zako_track_target(u);
    if (t.threat >= 0 && !zako_mind_bullet_exists(t.threat)) t.threat = -1;
    const Vec3 foot = zako_foot(u);
    const bool far = long_range(t.event_type);
    const int mode_before = t.ai_mode;
    const int enemy_core_id = enemy_core();
    bool roam = false;
    Vec3 centre{0, 0, 0};
    float inner = 0, outer = 0;
    const bool has_target = t.target != OBJ_HANDLE_NONE;
    // 3. Combat.
    if (t.ai_mode == 1) {
        if (!has_target) {
            // The patrol branch is skipped in this call, so a unit that loses its target starts to
            // patrol on the next one.
            t.ai_mode = 0;
        } else {
            centre = t.last_seen;
            if (flying(u))
                u.hover_now = std::clamp(t.last_seen.y - foot.y + u.hover_kind, u.hover_kind, 2.0f * u.hover_kind);
            const ZakoWeapon w = zako_weapon(u);
            if (obj_handle_kind(t.target) == 8 || w == ZakoWeapon::Charge || w == ZakoWeapon::Area) inner = 10, outer = 20;
            else inner = 20, outer = 50;
            const bool valid = u.conquest >= 0 && ctpt_point(u.conquest) != nullptr;
            Vec3 p;
            float r = 0;
            if (u.conquest != enemy_core_id && !valid && !far && zako_find_control_point(u, u.conquest, p, r)) {
                centre = p;
                inner = 10;
                outer = std::max(r, 20.0f) + 10.0f;
            }
            roam = true;
        }
    } else if (t.ai_mode == 0 && u.conquest >= 0) {
        // 4. Patrol.
        Vec3 boss;
        Vec3 p;
        float r = 0;
        if (u.conquest == enemy_core_id) {
            if (ene_get_main_boss_pos(boss)) {
                centre = Vec3{boss.x, foot.y, boss.z};
                inner = 30, outer = 50;
                roam = true;
            }
        } else if (zako_find_control_point(u, u.conquest, p, r)) {
            centre = p;
            inner = (u.status & ZAKO_S_CORE_BLOCKED) ? 60.0f : 10.0f;
            outer = std::max(r, inner + 10.0f);
            if (flying(u)) outer *= 0.8f;
            roam = true;
        }
        // Outside long-range events, a patrolling unit takes up the fight only within 50 units of
        // its patrol centre, so a target does not draw it in while it is still on its way.
        if (roam && has_target && (far || dist2(foot, centre) < 2500.0f)) t.ai_mode = 1;
    }
    // 5. Roaming.
    if (roam && t.ai_mode == mode_before) {
        // Stays set while a goal is being followed, so zako_sense can have the next point ready by
        // the time this one is reached.
        t.roam_wanted = 1;
        t.roam_centre = centre;
        t.roam_inner = inner;
        t.roam_outer = outer;
        if (!path.has_goal) {
            if (t.roam_found) {
                zako_path_set_goal(path, t.roam_point, flying(u));
                t.roam_found = 0;
            }
        } else if (zako_path_arrived(path, foot)) {
            bool drop = true;
            if (t.ai_mode == 0) {
                u.status &= ~ZAKO_S_CORE_BLOCKED;
                // A patrolling unit mostly holds the point it reached. It moves on by a rare
                // chance of about 1 in 1000 per call, when it patrols the enemy core, or when it
                // is outside the ring. In combat the goal is dropped on every arrival.
                drop = frand() < 0.001f || u.conquest == enemy_core_id || dist2(foot, centre) > outer * outer;
            }
            if (drop) drop_goal(path);
        }
    }
    // 6. Hover height.
    if (flying(u)) {
        // Later rules override earlier ones, and the caps come last. With a hover_kind of 7, an
        // item target asks for 14, a threat raises that to 21, a running probe_timer cuts it to 5,
        // and a headroom of 4 leaves 4.
        if (has_target && obj_handle_kind(t.target) == 2) u.hover_now = 2.0f * u.hover_kind;
        if (t.threat >= 0) u.hover_now = 3.0f * u.hover_kind;
        if (u.status & ZAKO_S_STUCK) u.hover_now = u.probe_timer > 0 ? std::min(u.hover_now, 3.0f) : 3.0f * u.hover_kind;
        if (u.probe_timer > 0) u.hover_now = std::min(u.hover_now, 5.0f);
        u.hover_now = std::min(u.hover_now, zako_max_hover(u));
    }
    // 7.-8.
    const bool off = minds_off();
    if (off) t.ai_mode = 3;
    if (t.ai_mode != mode_before) {
        drop_goal(path);
        // A point found for the old mode's ring must not become the goal of the new mode.
        t.roam_wanted = t.roam_found = 0;
    }
    // 9. Move mode.
    int m = t.move_mode;
    const bool at_goal = path.has_goal && zako_path_arrived(path, foot);
    // Mode 1 goes with having a target, 2 with waiting at the goal and 0 with neither. Because of
    // the else chain, a unit that has just lost its target passes through 0 for one call, even
    // when it stands on its goal.
    if (m == 1 && t.target == OBJ_HANDLE_NONE) m = 0;
    else if (m == 2) m = at_goal ? 2 : 0;
    else if (m == 0 && at_goal) m = 2;
    // Runs after the chain so that a target wins over waiting at the goal.
    if ((m == 0 || m == 2) && t.target != OBJ_HANDLE_NONE) m = 1;
    if (off) m = 3;
    if (m != t.move_mode) {
        t.move_mode = m;
        // move_frames counts calls since the last mode change, with 0 on the call that made it.
        t.move_frames = 0;
    } else {
        ++t.move_frames;
    }
}
