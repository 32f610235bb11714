// Start-up: the enemy imports (the cut-scene player, the session's forms and clock, the boss
// motions); the boss effect's scene; the boss's and the zako's weapons (arms units).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "attract/autoscene.h"
#include "base/mat.h"
#include "base/objhandle.h"
#include "core/exposure.h"
#include "core/gamerule.h"
#include "effect/efc_boss.h"
#include "effect/efc_enemy.h"
#include "effect/effect_manager.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_citadel.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_walker.h"
#include "enemy/ene_arms.h"
#include "enemy/ene_data.h"
#include "enemy/ene_hits.h"
#include "enemy/enemy_imports.h"
#include "base/imports_rows.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/ene_slots.h"
#include "enemy/enemy_id_fields.h"
#include "enemy/lifecycle.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "enemy/zako/zako_mind.h"
#include "field/item.h"
#include "gamesrv/gs_host.h"
#include "gamesrv/gs_server.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "player/player.h"
#include "render/camera/cmac.h"
#include "stage/fldcol.h"
#include "stage/scnev.h"
#include "stage/stgobj.h"

namespace {

void boss_scene_snow(bool on) { scnev_snow_enable(on); }

bool boss_scene_shake_running(int* counter) {
    const CmacWork* w = cmac_work();
    if (!w || !(w->camera_flags & 0x10u)) return false;
    if (counter) *counter = w->shake.elapsed;
    return true;
}

void boss_scene_shake(const Vec3& offset, int frames) {
    const CmacWork* w = cmac_work();
    if (!w) return;
    // Above a running shake's priority: the boss only shakes when its own rule allows it.
    const int priority = (w->camera_flags & 0x10u) ? w->shake.priority + 1 : 0;
    const float v[3] = {offset.x, offset.y, offset.z};
    camera_shake_request(3, priority, v, frames);
}

uint32_t boss_scene_glare_add(const Vec3& pos, float life, float radius) {
    const float p[3] = {pos.x, pos.y, pos.z};
    return light_slot_spawn(gain_state().flashes, int(life), p, radius);
}

void boss_scene_glare_move(uint32_t id, const Vec3& pos) {
    const float p[3] = {pos.x, pos.y, pos.z};
    light_slot_move(id, p, gain_state().flashes);
}

void boss_scene_glare_hidden(uint32_t id, bool hidden) {
    light_slot_set_active(id, hidden ? 0 : 1, gain_state().flashes);
}

void boss_scene_glare_remove(uint32_t* id) { light_slot_release(id, gain_state().flashes); }

ArmsUnit* boss_arms_create(int owner, uint32_t owner_object, int arms_id, int alt_id) {
    return ene_arms_unit_create(owner, owner_object, arms_id, alt_id);
}

void boss_arms_destroy(ArmsUnit* u) { arms_unit_destroy(&u); }

int boss_arms_rounds(ArmsUnit* u) { return u->current ? int(u->current->rounds) : 0; }

float boss_arms_reload_time(ArmsUnit* u) { return arms_unit_slot_is_reloading(u->current_slot, *u) ? 1.0f : 0.0f; }

void boss_arms_fire_at_point(ArmsUnit* u, const Vec3& p, uint32_t target) {
    TargetSet t;
    target_set_init(t);
    t.handles[0] = target;
    t.count = 1;
    arms_unit_fire_at_point(*u, p, t);
}

void boss_arms_launch_at(ArmsUnit* u, const Vec3& p) {
    TargetSet t;
    target_set_init(t);
    arms_unit_fire_at_point(*u, p, t);
}

void boss_arms_fire_ahead(ArmsUnit* u) {
    TargetSet t;
    target_set_init(t);
    arms_unit_fire(*u, true, t);
}

void boss_arms_select_slot(ArmsUnit* u, int slot) { arms_unit_select_slot(slot, &u); }

int boss_arms_category(ArmsUnit* u) { return u->current ? get_arms_group(u->current->arms_id) : -1; }

bool boss_arms_muzzle(ArmsUnit* u, Mat4& out) { return u->current && muzzle_matrix(u->current->muzzle, out); }

void boss_arms_bind_muzzle(ArmsUnit* u, int block, uint32_t object, MatSourceFn node, MatSourceFn root, int count) {
    MuzzleRef mz;
    mz.user = object;
    mz.count = uint8_t(std::clamp(count, 1, 255));
    mz.cb[0] = node;
    mz.cb[1] = root;
    arms_unit_set_muzzle(block, mz, &u);
}

// A zako weapon: held by the unit (kinds 0 and 1 carry the unit's id as its attachment),
// its muzzles and root the unit model's preset nodes of tables 0 and 2.
ArmsUnit* zako_arms_create(int owner, uint32_t unit_id, int arms_id, bool attached) {
    ArmsUnit* u = ene_arms_unit_create(owner, unit_id, arms_id, 0);
    if (!u) return u;
    if (attached) {
        HandleList4 list{};
        list.pairs[0] = {unit_id, 0};
        list.count = 1;
        arms_unit_set_exclusions(&u, list);
    }
    MuzzleRef mz;
    mz.user = unit_id;
    mz.count = 8;
    mz.cb[0] = [](uint32_t id, uint8_t k, Mat4* out) { return zako_weapon_node(0, id, k, out); };
    mz.cb[1] = [](uint32_t id, uint8_t k, Mat4* out) { return zako_weapon_node(2, id, k, out); };
    arms_unit_set_muzzle(0, mz, &u);
    return u;
}

void zako_arms_destroy(ArmsUnit* u) { arms_unit_destroy(&u); }

// The arms category is the record's group word (20 and 22 areas, 9 and 75 charges, ...).
int zako_arms_category(ArmsUnit* u) { return u->current ? get_arms_group(u->current->arms_id) : -1; }

int zako_arms_rounds(ArmsUnit* u) { return u->current ? int(u->current->rounds) : 0; }

bool zako_arms_reloading(ArmsUnit* u) { return arms_unit_slot_is_reloading(u->current_slot, *u); }

void zako_arms_fire_along(ArmsUnit* u, const Vec3&, const Vec3& dir) {
    TargetSet t;
    target_set_init(t);
    arms_unit_fire_at(*u, true, dir, t);
}

void zako_arms_release(ArmsUnit* u) { arms_unit_release(*u); }

float zako_arms_area_radius(int arms_id) { return get_arms_shot_range(arms_id, false); }

float zako_arms_spread(int arms_id) {
    return arms_id >= 0 && arms_id < ARMS_COUNT ? get_arms_record(arms_id, false).spread : 0.0f;
}

void rows(ImportsRows& r) {
    EnemyImports& t = r.table("enemy", enemy_imports());
    const EnemyImports& real = enemy_imports_defaults();
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("field_objects_visible", t.field_objects_visible, autoscene_objects_visible);
    r.row("send_now", t.send_now, real.send_now);
    r.row("queue", t.queue, real.queue);
    r.row("queue_as", t.queue_as, real.queue_as);
    r.row("net_task_exists", t.net_task_exists, real.net_task_exists);
    r.row("battle_clock_ms", t.battle_clock_ms, real.battle_clock_ms);
    r.row("own_spid", t.own_spid, real.own_spid);
    r.row("make_boss_motion", t.make_boss_motion, real.make_boss_motion);
}

}  // namespace

void enemy_imports_check(ImportsRows& r) { rows(r); }

void enemy_install() {
    {
        ImportsRows r(ImportsRows::kInstall);
        rows(r);
    }
    // The boss effect's scene: the snow switch, the glare points (flash slots of the
    // exposure gain) and the camera shakes (the camera task's, offsets in the camera's own
    // frame; the running shake's elapsed ticks are its counter); environment presets, the
    // scene light override, dimming and the shadow light have no provider yet.
    EfcBossScene bs;
    bs.snow = boss_scene_snow;
    bs.shake_running = boss_scene_shake_running;
    bs.shake = boss_scene_shake;
    bs.glare_add = boss_scene_glare_add;
    bs.glare_move = boss_scene_glare_move;
    bs.glare_hidden = boss_scene_glare_hidden;
    bs.glare_remove = boss_scene_glare_remove;
    efc_boss_set_scene(bs);
    // The boss weapons' arms units (owners -5 and -6) through the arms services, their muzzles
    // bound to the boss's nodes; the category is the record's group word, as for the zako.
    // Turn rates, burst counts and the launcher's heat and grade keep the neutral answers
    // (the arms services give none).
    BossArmsOps ops;
    ops.create = boss_arms_create;
    ops.destroy = boss_arms_destroy;
    ops.rounds = boss_arms_rounds;
    ops.reload_time = boss_arms_reload_time;
    ops.fire_at_point = boss_arms_fire_at_point;
    ops.launch_at = boss_arms_launch_at;
    ops.fire_ahead = boss_arms_fire_ahead;
    ops.select_slot = boss_arms_select_slot;
    ops.category = boss_arms_category;
    ops.muzzle = boss_arms_muzzle;
    ops.bind_muzzle = boss_arms_bind_muzzle;
    ene_boss_set_arms_ops(ops);
    // Zako weapons: an arms unit of the owner player bound to the unit's id, fired along the
    // turret with an empty target list; categories from the current arms record.
    ZakoArmsOps za;
    za.create = zako_arms_create;
    za.destroy = zako_arms_destroy;
    za.category = zako_arms_category;
    za.rounds = zako_arms_rounds;
    za.reloading = zako_arms_reloading;
    za.fire_along = zako_arms_fire_along;
    za.release = zako_arms_release;
    za.area_radius = zako_arms_area_radius;
    za.spread = zako_arms_spread;
    // The model's open/close motions and the area object over the scene-object pool.
    zako_model_ops(za);
    zako_set_arms_ops(za);
}
