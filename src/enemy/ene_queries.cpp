// Small questions other subsystems ask about the enemies: the event type behind an id, the
// object kind behind an object id, the boss event still ahead, the confirmed count of an
// event, and whether an id names a marker enemy or an unlocked plain robot. Unknown or
// malformed ids answer "none" (0, 3 or false), never an error.
#include "enemy/ene_queries.h"

#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"

namespace {

// While set, it keeps plain robots from passing ene_marker_or_plain_robot; ids whose marker is of
// class 5 still pass.
bool g_plain_robot_lock = false;

// The gate in front of the id queries: an id must carry tag 11 and a kind of at most 5 before its
// other fields are read.
bool is_enemy_handle(EnemyId id) { return id != ENEMY_ID_NONE && enemy_id_tag(id) == 11 && enemy_id_kind(id) <= 5; }

}  // namespace

int ene_event_type_of_id(EnemyId id) {
    if (!is_enemy_handle(id)) return 0;
    const EneEvent* e = ene_find_event(enemy_id_event_key(id));
    return e ? e->type : 0;
}

// The same lookup is asked twice, with and without events not yet due. With a boss event still
// ahead of a main phase the answer is true; once the boss event is itself the due one it turns
// false.
bool ene_boss_event_pending() {
    const EneEvent* ahead = ene_get_main_event(true);
    const EneEvent* due = ene_get_main_event(false);
    return ahead && ahead->type == ENE_EV_BOSS && !(due && due->type == ENE_EV_BOSS);
}

// A stored kind outside 0 to 2 is folded into 3, so callers can index by the result as long as
// they handle 3.
int ene_get_object_kind(EnemyId id) {
    if (!is_enemy_handle(id) || ene_get_kind_category(id) != 4) return 3;
    const EneObj* o = ene_find_object(ene_obj_list(), id);
    return o && o->kind >= 0 && o->kind <= 2 ? o->kind : 3;
}

bool ene_object_is_missile(EnemyId id) { return ene_get_object_kind(id) == ENE_OBJ_MISSILE; }

// Both levels may be null: the pointer to the designation and the designation itself.
int ene_event_confirmed_count(EneEvent* const* designated) {
    return designated && *designated ? (*designated)->confirmed_count : 0;
}

void ene_set_plain_robot_lock(bool on) { g_plain_robot_lock = on; }

bool ene_marker_or_plain_robot(EnemyId id) {
    if (!is_enemy_handle(id)) return false;
    // Tested before the lock, so the lock has no say over markers.
    if (ene_marker_class(uint32_t(id)) == 5) return true;
    return ene_get_kind_category(id) == 0 && ene_member_is_ready(id) && !g_plain_robot_lock;
}

int ene_stage_has_enemies(int stage) { return ene_data_loaded() ? ene_get_enemy_team(stage) : -1; }

namespace {
const EneObj* enemy_object(uint32_t handle) {
    EneObjList* list = ene_obj_list();
    return list ? ene_find_object(list, EnemyId(handle)) : nullptr;
}
const ZakoUnit* zako_unit(uint32_t handle) {
    ZakoList* list = zako_list();
    return list ? ene_find_zako(list, EnemyId(handle)) : nullptr;
}
// The translation sits in the fourth column of a row-major matrix, hence elements 3, 7 and 11.
Vec3 translation_of(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }
}  // namespace

// Objects are tried first and answer with their placement; any other handle is looked up among the
// zako and answers with aim point 0.
bool ene_position(uint32_t handle, Vec3* out) {
    if (!out) return false;
    if (const EneObj* o = enemy_object(handle)) {
        *out = translation_of(o->matrix);
        return true;
    }
    const ZakoUnit* u = zako_unit(handle);
    return u && zako_get_aim_pos(out, 0, u);
}

// An object has a single matrix here, so the part number is ignored.
bool ene_part_matrix(uint32_t handle, int, Mat4* out) {
    const EneObj* o = enemy_object(handle);
    if (!o || !out) return false;
    *out = o->matrix;
    return true;
}

// A null `out` asks just whether the point exists; the scratch vector then takes the result.
bool ene_zako_point(uint32_t handle, int selector, Vec3* out) {
    const ZakoUnit* u = zako_unit(handle);
    if (!u) return false;
    Vec3 scratch{};
    return zako_get_aim_pos(out ? out : &scratch, selector, u);
}

bool ene_object_point(uint32_t handle, int, Vec3* out) {
    const EneObj* o = enemy_object(handle);
    if (!o) return false;
    if (out) *out = translation_of(o->matrix);
    return true;
}

bool ene_boss_pose(Vec3* pos, Vec3* rot) {
    // The matrix is fetched as a test that the boss has a pose; the values handed out come from
    // its motion.
    Mat4 m;
    if (!ene_boss_get_matrix(m)) return false;
    ene_boss_motion_pos_rot(pos, rot);
    return true;
}

bool ene_main_boss_point(Vec3* out) {
    if (out) ene_get_main_boss_pos(*out);
    return true;
}

bool ene_boss_object_point(Vec3* out) {
    if (out) ene_get_boss_object_pos(*out);
    return true;
}

bool ene_boss_of_object_point(uint32_t key, int, Vec3* out) {
    // Starts null, so a lookup that finds no part leaves it null and the answer is false.
    BossPart* part = nullptr;
    ene_get_boss(int(key), &part);
    Vec3 scratch{};
    return part && ene_boss_part_position(out ? *out : scratch, part);
}

bool ene_boss_part_matrix(uint32_t key, int node, Mat4* out) {
    BossPart* part = nullptr;
    ene_get_boss(int(key), &part);
    Mat4 scratch;
    return part && ene_boss_part_node_matrix(part, node, out ? *out : scratch);
}
