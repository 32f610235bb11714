// Shot hits on enemies received from the network: the cabinet that simulates the shooter
// applies the damage (the hit's own cabinet sent it); everyone else only counts a hopper's
// threat, and a zako's owner takes the hit's status effect. The marking weapons keep their
// marks in the timed-entry table on every cabinet; a shot of a zako another cabinet owns
// shows its impact here.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/atob.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "netform/forms.h"
#include "player/player.h"
#include "score/score_events.h"

namespace {

constexpr uint32_t ENE_ARMS_OBJECTS_ONLY = 0x10u;

constexpr int ENE_MARK_GROUP = 95;
constexpr int ENE_MARK_KIND = 1;              // the timed-entry kind of a mark
constexpr float ENE_MARK_MAX_FRAMES = 216000.0f;  // an hour

bool enemy_handle(uint32_t h) { return (h >> 28) == 11u; }

int target_kind_of(EnemyId id) {
    switch (ene_get_kind_category(id)) {
    case 1: return arms_target_kind(11, 1);
    case 3: return arms_target_kind(11, 3);
    case 4: return arms_target_kind(11, 5);
    default: return arms_target_kind(11, ene_get_kind_category(id));
    }
}

// Hit points still standing: the unit's hit points less the damage it has gathered but not
// sent yet; -1 for an id no list holds.
float life_left(EnemyId id) {
    switch (ene_get_kind_category(id)) {
    case 1:
        if (const ZakoUnit* u = ene_find_zako(zako_list(), id)) return u->hp - u->damage - u->delayed;
        return -1.0f;
    case 4:
        if (const EneObj* o = ene_find_object(ene_obj_list(), id)) return o->hp - o->damage - o->delayed;
        return -1.0f;
    default: return -1.0f;
    }
}

// The marks of a marking weapon: a partial mark (part 2) of a shooter another cabinet
// simulates is kept here as on its own cabinet, while the arms' mark count is above the
// marks stored; the completing hit (part 3 or 4) clears the shooter's marks and deals the
// arms' marked damage. Answers the damage to apply.
float apply_marks(int arms_id, int part, EnemyId id, bool here, uint32_t shooter_handle, int shooter, float damage) {
    const float* p = get_arms_params(arms_id, false);
    if (part == 2) {
        if (here) return damage;
        const int stored = atob_count(ENE_MARK_KIND, int32_t(id), int32_t(shooter_handle));
        if (std::isfinite(p[0]) && p[0] > float(stored)) {
            const float frames = std::isfinite(p[2]) ? std::clamp(p[2] * 60.0f, 0.0f, ENE_MARK_MAX_FRAMES) : 0.0f;
            atob_add(int32_t(id), int32_t(shooter_handle), ENE_MARK_KIND, frames, arms_id, 0, 0, 0);
        }
        return damage;
    }
    if (part != 3 && part != 4) return damage;
    atob_remove(int32_t(id), int32_t(shooter_handle), ENE_MARK_KIND);
    // The completing shot's damage: the arms' damage on the target's kind and the marked bonus.
    const float bonus = std::isfinite(p[1]) ? p[1] : 0.0f;
    const float special = float(get_arms_param_value(arms_id, shooter, target_kind_of(id), false)) + bonus;
    return std::isfinite(special) && special > 0 ? special : 0.0f;
}

}  // namespace

bool ene_apply_hit(int arms_id, int part, EnemyId id, int shooter, uint32_t shooter_handle, float damage) {
    if (!enemy_handle(uint32_t(id))) return false;
    if (!std::isfinite(damage) || damage < 0 || arms_id < 0 || arms_id >= ARMS_COUNT) {
        log_print(LOG_SEV_DETAIL, "enemy: shot hit refused (arms %d, damage %g)\n", arms_id, double(damage));
        return false;
    }
    part = std::clamp(part, 0, 4);
    const ArmsRecord& r = get_arms_record(arms_id, false);
    // Arms that hit only objects (record flag 0x10) touch nothing but an enemy object standing
    // in play (state 1).
    if (r.flags & ENE_ARMS_OBJECTS_ONLY) {
        const EneObj* o = ene_find_object(ene_obj_list(), id);
        if (!o || o->state != 1) return false;
    }
    const bool here = shooter >= 0 && shooter <= 23 && is_player_controlled_here(shooter);
    if (r.group == ENE_MARK_GROUP) damage = apply_marks(arms_id, part, id, here, shooter_handle, shooter, damage);
    bool landed = false;
    if (r.arms_class != 51 && r.arms_class != 57) {
        if (here) {
            EneDamageRecord d;
            d.damage = damage;
            d.value = int32_t(shooter_handle);
            d.part = 0;   // a single hit: sent in the next update
            const float before = life_left(id);
            landed = ene_apply_damage(d, shooter, id);
            if (landed && ene_get_kind_category(id) == 1)
                if (ZakoUnit* u = ene_find_zako(zako_list(), id); u && !u->hit_logged) {
                    u->hit_logged = true;
                    log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x first hit by player %d (arms %d, damage %.0f)\n",
                              unsigned(id), shooter, arms_id, double(damage));
                }
            // A zako's last hit is the shooter's kill of an enemy unit; enemy objects count
            // their destruction themselves, and a hit that leaves life scores nothing.
            if (landed && damage > 0 && before > 0 && life_left(id) <= 0 && ene_get_kind_category(id) == 1)
                count_score_kill_enemy(shooter, int(id), shooter, true);
        } else if (ene_get_kind_category(id) == 4) {
            ene_obj_share_hopper_damage(id, shooter, damage, false);
        }
    }
    if (ene_get_kind_category(id) == 1) {
        if (ZakoUnit* u = ene_find_zako(zako_list(), id)) {
            const bool own_team = shooter >= 0 && shooter <= 23 && get_player_team(shooter) == u->team;
            const bool ff = zako_friendly_fire();
            if (!own_team || ff) zako_apply_hit_effect(*u, shooter, arms_id, false, 1.0f);
        }
    }
    return landed;
}

namespace {

// A shot of an enemy unit whose owner is another cabinet: its impact shows here.
void remote_shooter_effect(uint32_t shooter, int arms_id, const float p[3], const float v[3], float time) {
    if (!enemy_handle(shooter) || ene_get_kind_category(EnemyId(shooter)) != 1) return;
    if (!ene_find_record(EnemyId(shooter))) return;
    zako_shot_hit_effect(EnemyId(shooter), arms_id, Vec3{p[0], p[1], p[2]}, Vec3{v[0], v[1], v[2]}, time);
}

}  // namespace

bool ene_on_shot_hit(const NetForm_ShotHit2& f) {
    if (!ene_records_exist() || !enemy_handle(f.target)) return false;
    remote_shooter_effect(f.shooter, int(f.arms), f.p, f.v, f.trip);
    return ene_apply_hit(int(f.arms), int(f.parts), EnemyId(f.target), int(f.pid), f.shooter, f.damage);
}

bool ene_on_shot_hit_double(const NetForm_ShotHitDouble& f) {
    if (!ene_records_exist() || !enemy_handle(f.target)) return false;
    for (int s = 0; s < 2; ++s) remote_shooter_effect(f.shooter, int(f.arms), f.p[s], f.v[s], f.trip[s]);
    // The two shots' damage comes as one sum: one hit record.
    return ene_apply_hit(int(f.arms), int(f.parts), EnemyId(f.target), int(f.pid), f.shooter, f.damage);
}
