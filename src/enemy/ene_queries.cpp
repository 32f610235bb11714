// Small questions other subsystems ask about the enemies: the event type behind an id, the
// object kind behind an object id, the boss event still ahead, the confirmed count of an
// event, and whether an id names a marker enemy or an unlocked plain robot. Unknown or
// malformed ids answer "none" (0, 3 or false), never an error.
#include "enemy/ene_queries.h"

#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/object/ene_obj.h"

namespace {

bool g_plain_robot_lock = false;

bool is_enemy_handle(EnemyId id) { return id != ENEMY_ID_NONE && enemy_id_tag(id) == 11 && enemy_id_kind(id) <= 5; }

}  // namespace

int ene_event_type_of_id(EnemyId id) {
    if (!is_enemy_handle(id)) return 0;
    const EneEvent* e = ene_find_event(enemy_id_event_key(id));
    return e ? e->type : 0;
}

bool ene_boss_event_pending() {
    const EneEvent* ahead = ene_get_main_event(true);
    const EneEvent* due = ene_get_main_event(false);
    return ahead && ahead->type == ENE_EV_BOSS && !(due && due->type == ENE_EV_BOSS);
}

int ene_get_object_kind(EnemyId id) {
    if (!is_enemy_handle(id) || ene_get_kind_category(id) != 4) return 3;
    const EneObj* o = ene_find_object(ene_obj_list(), id);
    return o && o->kind >= 0 && o->kind <= 2 ? o->kind : 3;
}

bool ene_object_is_missile(EnemyId id) { return ene_get_object_kind(id) == ENE_OBJ_MISSILE; }

int ene_event_confirmed_count(EneEvent* const* designated) {
    return designated && *designated ? (*designated)->confirmed_count : 0;
}

void ene_set_plain_robot_lock(bool on) { g_plain_robot_lock = on; }

bool ene_marker_or_plain_robot(EnemyId id) {
    if (!is_enemy_handle(id)) return false;
    if (ene_marker_class(uint32_t(id)) == 5) return true;
    return ene_get_kind_category(id) == 0 && ene_member_is_ready(id) && !g_plain_robot_lock;
}
