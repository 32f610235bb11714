// Shot hits on enemies received from the network: the cabinet that simulates the shooter
// applies the damage (the hit's own cabinet sent it); everyone else only counts a hopper's
// threat, and a zako's owner takes the hit's status effect.
#include <algorithm>
#include <cmath>

#include "arms/armstable.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "netform/forms.h"
#include "player/player_services.h"

namespace {

constexpr uint32_t ENE_ARMS_OBJECTS_ONLY = 0x10u;

bool enemy_handle(uint32_t h) { return (h >> 28) == 11u; }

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
    const bool here = shooter >= 0 && shooter <= 23 && player_services().is_player_controlled_here(shooter);
    bool landed = false;
    if (r.arms_class != 51 && r.arms_class != 57) {
        if (here) {
            EneDamageRecord d;
            d.damage = damage;
            d.value = int32_t(shooter_handle);
            d.part = 0;   // a single hit: sent in the next update
            landed = ene_apply_damage(d, shooter, id);
        } else if (ene_get_kind_category(id) == 4) {
            ene_obj_share_hopper_damage(id, shooter, damage, false);
        }
    }
    if (ene_get_kind_category(id) == 1) {
        if (ZakoUnit* u = ene_find_zako(zako_list(), id)) {
            const bool own_team = zako_links().player_team && shooter >= 0 && shooter <= 23 &&
                                  zako_links().player_team(shooter) == u->team;
            const bool ff = zako_links().friendly_fire && zako_links().friendly_fire();
            if (!own_team || ff) zako_apply_hit_effect(*u, shooter, arms_id, false, 1.0f);
        }
    }
    return landed;
}

bool ene_on_shot_hit(const NetForm_ShotHit2& f) {
    if (!ene_records_exist() || !enemy_handle(f.target)) return false;
    return ene_apply_hit(int(f.arms), int(f.parts), EnemyId(f.target), int(f.pid), f.shooter, f.damage);
}

bool ene_on_shot_hit_double(const NetForm_ShotHitDouble& f) {
    if (!ene_records_exist() || !enemy_handle(f.target)) return false;
    // The two shots' damage comes as one sum: one hit record.
    return ene_apply_hit(int(f.arms), int(f.parts), EnemyId(f.target), int(f.pid), f.shooter, f.damage);
}
