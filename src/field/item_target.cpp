// The items' target search: the nearest enemy (or damaged friend) among machines, plants,
// players and enemies, within the item's range and aiming cone, with line tests; targets
// hidden behind walls go on the item's skip list. A held target is only re-checked between
// full scans, which run every 20 frames.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/quat.h"
#include "core/gamerule.h"
#include "field/objaccess.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_record.h"
#include "field/item_internal.h"
#include "field/machine.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/fldcol.h"

using namespace item_detail;

namespace {

// The value written for no target; readers treat any handle from 0xF0000000 up as none. Below that
// the top four bits name the class, as recheck decodes them: 0 player, 1 machine, 3 plant, 11
// enemy.
constexpr uint32_t kNone = 0xFFFFFFFFu;

bool repair_mode(int m) { return m == 4 || m == 64 || m == 256; }

bool in_skip(const ItemTargetQuery& q, uint32_t h) {
    if (!q.skip_list || !q.skip_count) return false;
    // The stored count is clamped before it is used as a bound, so a bad one cannot read past the
    // list.
    const int n = std::clamp(*q.skip_count, 0, ITEM_SKIP_MAX);
    for (int i = 0; i < n; ++i)
        if (q.skip_list[i] == h) return true;
    return false;
}

// Appends a target hidden by a wall; false when the list is full.
bool skip_add(const ItemTargetQuery& q, uint32_t h) {
    if (!q.skip_list || !q.skip_count) return false;
    // With a limit of 0 or less every add fails, and item_target_scan answers a failed add by
    // emptying the list.
    const int limit = std::clamp(q.skip_limit, 0, ITEM_SKIP_MAX);
    if (*q.skip_count < 0) *q.skip_count = 0;
    if (*q.skip_count >= limit) return false;
    q.skip_list[(*q.skip_count)++] = h;
    return true;
}

void skip_clear(const ItemTargetQuery& q) {
    if (q.skip_count) *q.skip_count = 0;
}

// Range and cone: the score is the squared distance from the centre.
bool in_reach(const ItemTargetQuery& q, const Vec3& aim, float extension, float& d2) {
    // Filter 8 measures from the item itself, the other filters from the eye point.
    const Vec3 c = q.filter == 8 ? q.item_pos : q.eye;
    const Vec3 d = vec3_sub(aim, c);
    d2 = vec3_dot(d, d);
    const float r = q.range + extension;
    // Written as a negated comparison so that a NaN distance is refused too. The extension
    // lengthens the range: range 30 with extension 10 accepts squared distances up to 1600.
    if (!(d2 <= r * r)) return false;
    const int m = q.filter;
    if (q.cone && (m == 1 || m == 4 || m == 16 || m == 32 || m == 256)) {
        Vec3 delta{};
        if (!dir_angle_delta(d, q.base_dir, &delta)) return true;  // at the centre: no direction to test
        // The first cone value bounds the x angle and the second the y angle; a null cone turns
        // this test off.
        return std::fabs(delta.x) <= q.cone[0] && std::fabs(delta.y) <= q.cone[1];
    }
    // Filter 128 ignores the cone and looks at the sign of the x angle alone: any size passes as
    // long as it is not above 0.
    if (m == 128) {
        Vec3 delta{};
        return !dir_angle_delta(d, q.base_dir, &delta) || delta.x <= 0.0f;
    }
    return true;
}

bool part_translation(int player, int part, Vec3& out, Mat4* m_out = nullptr) {
    Mat4 m;
    if (!obj_handle_part_matrix(obj_handle_make(0, uint32_t(player)), part, &m)) return false;
    // The translation is the last column of a matrix stored by rows, hence elements 3, 7 and 11.
    out = {m.m[3], m.m[7], m.m[11]};
    if (m_out) *m_out = m;
    return true;
}

// Player state is settled first and geometry last. As in the other tests, aim and d2 may have been
// written even when the result is false, so use them after true only.
bool test_player(int p, const ItemTargetQuery& q, Vec3& aim, float& d2) {
    const PlayerWork* w = get_player_work(p);
    if (!w || !(w->flags & pflag::ENTERED)) return false;
    const int m = q.filter;
    const int32_t in_machine = machine_of_player(p);
    if (in_machine != -1) {
        if (m == 8) return false;
        // Under these filters a player inside a machine still counts when the machine's class is
        // 0; filter 8 above refuses anyone in a machine.
        if (machine_type_class(uint32_t(in_machine)) != 0 && (m == 2 || repair_mode(m) || m == 128)) return false;
    }
    if (repair_mode(m)) {
        // Filter 256 leaves the owner out altogether, while the other repair filters drop the
        // owner just when down. A teammate who is down is not refused by this line.
        if (p == q.owner && (m == 256 || is_player_down(p))) return false;
        if (!is_player_in_battle(p) || !(get_player_life_ratio(p) < 1.0f)) return false;
        if (p != q.owner && !is_same_team(p, q.owner)) return false;
        if (player_no_support(p) || player_is_state7(p)) return false;
    } else {
        if (!is_player_targetable(p)) return false;
        if (m == 16 && p == q.owner) return false;
        if ((p == q.owner || is_same_team(p, q.owner)) && !friendly_fire()) return false;
    }
    Mat4 part;
    if (m == 32) {
        if (!part_translation(p, 2, aim)) return false;
        Vec3 mv{}, vel{};
        if (get_player_move_vector(p, mv) &&
            (std::fabs(mv.x) >= 1e-5f || std::fabs(mv.y) >= 1e-5f || std::fabs(mv.z) >= 1e-5f) && q.bullet_speed != 0 &&
            get_player_velocity(p, vel)) {
            const Vec3 to = vec3_sub(aim, q.item_pos);
            // item_find_target gives the bullet speed per frame, so t is the flight time in
            // frames: 60 units at speed 2 give 30, and the aim moves by 30 times the player's
            // velocity. Vertical velocity is left out, and a t that is not finite leaves the aim
            // on the player.
            const float t = std::sqrt(vec3_dot(to, to)) / q.bullet_speed;
            if (std::isfinite(t)) aim = vec3_add(aim, vec3_scale({vel.x, 0, vel.z}, t));
        }
    } else {
        if (!part_translation(p, 3, aim, &part)) return false;
        // 0.4 along the part's x axis.
        aim = vec3_add(aim, vec3_scale({part.m[0], part.m[4], part.m[8]}, 0.4f));
    }
    return in_reach(q, aim, 0.0f, d2);
}

bool test_machine(uint32_t key, const ItemTargetQuery& q, Vec3& aim, float& d2) {
    MachineRef h = machine_ref_none();
    if (!machine_find(key, h) || machine_key_type(key) > 10) return false;
    const int cls = machine_type_class(key);
    if (cls != 1 && cls != 2) return false;
    const float ratio = machine_get_life_ratio(h);
    const int team = machine_get_team(h);
    const int own = team_of(q.owner);
    if (repair_mode(q.filter)) {
        // A machine without a team (-1) can be repaired but is refused by the attacking filters
        // below. At zero life, class 1 can still be repaired and class 2 cannot.
        if (!(ratio < 1.0f) || (cls == 2 && !(ratio > 0)) || (team != own && team != -1)) return false;
    } else {
        // Every attacking mode takes enemy machines only (a turret never fires at a wreck or
        // at its own side's machines).
        if (!(ratio > 0) || team == -1 || team == own) return false;
    }
    Vec3 pos{};
    if (!machine_get_position(&pos, nullptr, h)) return false;
    // The aim is one unit below the machine's position, and the reach is 10 units longer than the
    // item's range.
    aim = {pos.x, pos.y - 1.0f, pos.z};
    return in_reach(q, aim, 10.0f, d2);
}

bool test_plant(int32_t key, const ItemTargetQuery& q, Vec3& aim, float& d2) {
    const PlantRecord* p = plant_find(key);
    // The type sits in bits 12 to 19 of the key: 0x30001005 gives type 1.
    const int type = (key >> 12) & 0xFF;
    if (!p || (type != 0 && type != 1) || p->team == -1) return false;
    const float ratio = p->vital_max > 0 ? p->vital / p->vital_max : 0.0f;
    const int own = team_of(q.owner);
    if (repair_mode(q.filter)) {
        // Stricter than for machines: a plant must be on the owner's own team to be repaired, and
        // one without a team was already refused for all filters.
        if (!(ratio < 1.0f) || p->team != own) return false;
    } else if (!(ratio > 0) || p->team == own) {
        return false;
    }
    aim = p->pos;
    return in_reach(q, aim, 10.0f, d2);
}

bool test_enemy(const FieldEnemyTarget& e, const ItemTargetQuery& q, Vec3& aim, float& d2) {
    const int m = q.filter;
    // The repair filters 4, 64 and 256 are not in this list, so they do not pick enemies.
    if (!(m == 1 || m == 2 || m == 8 || m == 16 || m == 32 || m == 128)) return false;
    if (!e.alive || !e.active || (e.type != 1 && e.type != 4)) return false;
    if (m == 8 && e.attr == 0) return false;
    aim = e.pos;
    return in_reach(q, aim, m == 8 ? 10.0f : 0.0f, d2);
}


// The line from the eye to the aim point against the stage's field (robots, machines and
// other bodies do not hide a target).
bool line_clear(const ItemTargetQuery& q, const Vec3& aim) { return fldcol_segment_test_default(aim, q.eye) == 0; }

// Runs the same test as the full scan, so a held target is dropped once it dies or leaves range.
// There is no line test here: a target that moves behind a wall is kept until the next full scan.
bool recheck(const ItemTargetQuery& q, uint32_t h, Vec3& aim) {
    float d2 = 0;
    switch (h >> 28) {
    case 0: return h < 24 && test_player(int(h), q, aim, d2);
    case 1: return test_machine(h, q, aim, d2);
    case 3: return test_plant(int32_t(h), q, aim, d2);
    case 11: {
        FieldEnemyTarget list[64];
        const int n = item_enemy_targets(list, 64);
        for (int i = 0; i < n; ++i)
            if (list[i].handle == h) return test_enemy(list[i], q, aim, d2);
        return false;
    }
    default: return false;
    }
}

}  // namespace

int item_enemy_targets(FieldEnemyTarget* out, int max) {
    if (!out) return 0;
    int n = 0;
    // The record list holds at most ENE_RECORD_MAX entries; the bound keeps a broken list
    // from holding the frame.
    int visits = 0;
    for (EneRecord* r = ene_target_first(); r && n < max && visits < ENE_RECORD_MAX; r = ene_target_next(r), ++visits) {
        if (!ene_target_is_zako(*r) && !ene_target_is_object(*r)) continue;
        FieldEnemyTarget& t = out[n];
        t = FieldEnemyTarget{};
        // The entry is filled in place and n moves on at the end, so a record without a position
        // is simply overwritten by the next one.
        if (!ene_target_get_position(*r, t.pos)) continue;
        t.handle = uint32_t(r->id);
        t.alive = ene_target_alive(*r);
        t.active = ene_target_engaged(*r);
        t.type = r->category;
        t.attr = ene_get_target_attr(*r);
        ++n;
    }
    return n;
}

void item_target_scan(uint32_t* out, const ItemTargetQuery& q, Vec3* aim) {
    if (!out) return;
    *out = kNone;
    Vec3 a{};
    if (!q.rescan) {
        // Emptied while a target is held, so that targets once hidden are considered again at the
        // next full scan.
        if (q.skip_count && *q.skip_count > 0) skip_clear(q);
        if (q.current < 0xF0000000u && recheck(q, q.current, a)) {
            *out = q.current;
            if (aim) *aim = a;
        }
        return;
    }
    uint32_t best = kNone;
    float best_d2 = 3.4028235e38f;
    Vec3 best_aim{};
    auto take = [&](uint32_t h, const Vec3& p, float d2) {
        // The strict comparison keeps the first of two equally near targets, in the order
        // machines, plants, players, enemies.
        if (d2 < best_d2 && !in_skip(q, h)) best = h, best_d2 = d2, best_aim = p;
    };
    float d2 = 0;
    if (q.classes & ITC_MACHINES)
        for (int i = 0; i < machine_get_count(); ++i) {
            const int32_t key = machine_get_by_index(i);
            if (key != -1 && test_machine(uint32_t(key), q, a, d2)) take(uint32_t(key), a, d2);
        }
    if (q.classes & ITC_PLANTS)
        for (int i = 0; i < plant_count(); ++i) {
            const int32_t key = plant_key_at(i);
            if (key != -1 && test_plant(key, q, a, d2)) take(uint32_t(key), a, d2);
        }
    if (q.classes & ITC_PLAYERS)
        for (int p = 0; p < 24; ++p) {
            // The distance and skip tests come first so that the line test below is spent just on
            // a player who would become the best.
            if (!test_player(p, q, a, d2) || !(d2 < best_d2) || in_skip(q, uint32_t(p))) continue;
            Vec3 sight{};
            // The line goes to part 2 and not to the aim point, which under filter 32 may lie
            // ahead of a moving player.
            if (!part_translation(p, 2, sight)) sight = a;
            if (fldcol_segment_test_default(sight, q.eye)) {
                skip_add(q, uint32_t(p));  // hidden: left out for a while
                continue;
            }
            take(uint32_t(p), a, d2);
        }
    if (q.classes & ITC_ENEMIES) {
        FieldEnemyTarget list[64];
        const int n = item_enemy_targets(list, 64);
        for (int i = 0; i < n; ++i)
            if (test_enemy(list[i], q, a, d2)) take(list[i].handle, a, d2);
    }
    if (best == kNone) return;
    if (aim) *aim = best_aim;
    // Only the winner is tested here. When it is hidden the scan ends with no target, and the skip
    // entry lets the next scan try the next nearest. If it cannot be added, the list is emptied
    // and the round starts again.
    if (!line_clear(q, best_aim)) {
        if (!skip_add(q, best)) skip_clear(q);
        return;
    }
    *out = best;
}

// Does not store the result in the item. The out pointer must not be the item's own aim_target,
// because out is cleared before aim_target is read.
uint32_t* item_find_target(ItemWork& it, const Vec3& eye, uint32_t* out, Vec3* aim, const float* cone, uint32_t classes,
                           int filter) {
    if (!out) return out;
    *out = kNone;
    if (!it.def) return out;
    const bool none_held = it.aim_target >= 0xF0000000u;
    ItemTargetQuery q;
    q.owner = it.owner;
    q.item_pos = it.pos;
    q.eye = eye;
    q.base_dir = it.up;
    q.cone = cone;
    q.skip_list = it.skip_list;
    q.skip_count = &it.skip_count;
    q.range = it.radius;
    if (it.arms && it.def->arms_id >= 0 && it.def->arms_id < ARMS_COUNT)
        q.bullet_speed = get_arms_bullet_speed(it.def->arms_id, (it.flags & IF_ALT_MODE) != 0) / 60.0f;
    q.classes = classes;
    q.filter = filter;
    q.rescan = none_held || it.timer <= 0 ? 1 : 0;
    // A full scan forgets the held target for the comparison below.
    const uint32_t held = q.rescan && !none_held ? kNone : it.aim_target;
    q.current = it.aim_target;
    item_target_scan(out, q, aim);
    // A full scan that finds a target sets the timer to 20 and successful re-checks count it down;
    // at 0 the next call scans in full. Calls that end with nothing after holding nothing count
    // down lost_timer instead, and when it runs out the skip list is forgotten so that hidden
    // targets are tried again.
    if (*out < 0xF0000000u) {
        if (*out == held) it.timer -= it.step;
        else it.timer = 20;
    } else {
        if (held >= 0xF0000000u) it.lost_timer -= it.step;
        else it.lost_timer = 20;
        if (it.lost_timer <= 0) {
            it.lost_timer = 20;
            it.skip_count = 0;
        }
    }
    return out;
}

bool item_gun_unit_target(int owner, const Mat4& from, float half_angle, float vertical, uint32_t classes,
                          uint32_t filter, Vec3* out) {
    if (!std::isfinite(half_angle) || !std::isfinite(vertical)) return false;
    ItemTargetQuery q;
    q.owner = owner;
    q.item_pos = q.eye = Vec3{from.m[3], from.m[7], from.m[11]};
    // The direction is the matrix's z axis (its third column), negated.
    q.base_dir = Vec3{-from.m[2], -from.m[6], -from.m[10]};
    // The order matters: in_reach compares the first value with the x angle and the second with
    // the y angle.
    const float cone[2] = {vertical, half_angle};
    q.cone = cone;
    q.range = ITEM_GUN_UNIT_RANGE;
    q.classes = classes;
    q.filter = int32_t(filter);
    uint32_t best = kNone;
    Vec3 aim{};
    item_target_scan(&best, q, &aim);
    if (best >= 0xF0000000u) return false;
    if (out) *out = aim;
    return true;
}
