// Start-up: the enemy imports (the cut-scene player, the session's forms and clock); the
// boss's neighbours (its core, plants, effect and scene, weapons); the enemy objects' and the
// zako's (field collision, arms units, control points, bullets and items, scoring, the target
// list).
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
#include "bot/bot_manager.h"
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
#include "enemy/object/ene_obj_models.h"
#include "enemy/zako/zako.h"
#include "enemy/zako/zako_mind.h"
#include "field/item.h"
#include "gamesrv/gs_host.h"
#include "gamesrv/gs_server.h"
#include "hud/battle_hud.h"
#include "hud/msg_comm.h"
#include "hud/tgif.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "player/player.h"
#include "render/camera/cmac.h"
#include "score/score_events.h"
#include "stage/colworld.h"
#include "stage/fldcol.h"
#include "stage/scnev.h"
#include "stage/stgobj.h"

namespace {



// An enemy's entry in the target-info list: made, refreshed or removed.
void enemy_target_info(int kind, EnemyId id, int team, float life, uint32_t bits, bool remove) {
    if (!tgif_running()) return;
    if (remove) {
        tgif_clear_target(kind, int32_t(id));
        return;
    }
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = team;
    d.life = life;
    d.item_sprite = -1;
    d.display_flags = bits;
    if (!tgif_update_target(&d, kind, int32_t(id))) tgif_set_target(kind, int32_t(id), &d);
}

bool boss_core_life(int team, float& life, float& life_max) {
    const ControlPointTaskWork* w = ctpt_work();
    const ControlPointWork* core = w && team >= 0 && team <= 1 ? w->cores[team] : nullptr;
    if (!core) return false;
    life = core->life;
    life_max = core->life_max;
    return true;
}

int boss_plant_create(int kind, int key, int team, int hit_points, bool authority) {
    const Key k = plant_set(kind, key, team, float(hit_points), authority);
    return k != -1 ? int(k) : -1;
}

bool boss_plant_life(int key, float& hp, float& hp_max) {
    const PlantRecord* p = plant_find(key);
    if (!p) return false;
    hp = p->vital;
    hp_max = p->vital_max;
    return true;
}

// A part's fall is credited to whoever brought it down: its last attacker is cleared by
// the frame's damage report before the server's result comes back.
void boss_plant_repair(int key, float amount) { plant_repair(key, -1, amount, true); }

// The boss effect: spawned on the boss's model when the boss first fills it (again for a
// new model) and written every frame through its id.
void boss_effect_fill(int mode, const Vec3& pos, const Vec3& rot, uint32_t flags, int units) {
    static uint32_t fx = 0, fx_model = 0;
    const BossRecord* br = ene_boss();
    if (!br || !br->model || !effect_manager) return;
    // Ids of an earlier effect manager may name another effect now: only a battle boss
    // effect on the model it was spawned for is ours.
    auto* e = dynamic_cast<EfcEneBoss*>(effect_from_id(fx));
    if (e && (e->args.cutscene || e->args.main != fx_model)) e = nullptr;
    if (e && fx_model != br->model) {
        effect_kill_ref(&fx);
        e = nullptr;
    }
    if (!e) {
        EfcEneBossArgs a;
        a.boss_type = br->boss_kind == 1 ? 1 : 0;
        a.main = a.second = a.third = br->model;  // the enemy code builds one model
        fx = efc_spawn_ene_boss(a);
        fx_model = br->model;
    }
    EfcEneBossInput in;
    in.phase = mode;
    in.bits = flags;
    in.pos = pos;
    in.angles = rot;
    in.piece_count = units;
    efc_ene_boss_write(fx, in);
}

// Boss kind 1 walks on legs; every other kind is the citadel.
ene::EneBossMotion* boss_make_motion(int kind) {
    if (kind == 1) return new ene::EneBossMotionWalker();
    return new ene::EneBossMotionCitadel();
}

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

void enemy_object_target_info(EnemyId id, int team, float life, uint32_t bits, bool remove) {
    enemy_target_info(TGIF_ENEMY_OBJECT, id, team, life, bits, remove);
}

// The missile warning's message: an enemy-side line to everyone, shown by the display value.
void enemy_object_comm_message(int message, int value) { comm_send_enemy_message(message, value, false, COMM_TO_ALL); }

void enemy_object_score_kill(int player, EnemyId id) { count_score_dest_enemy_object(player, id); }



const struct BotNaviSet* zako_navi_set() { return bot_navi_data(0); }

// The surface above a unit: the field collision's upward query, lethal surfaces included
// (the default query passes them over); its attribute word and material number.
bool zako_surface_above(const Vec3& from, int32_t& surface, uint32_t& material, int32_t& kind, float& height) {
    FldColQuery q;
    fldcol_query_init(q);
    q.examined = 1;
    Vec3 high{from.x, from.y + 9999.0f, from.z};
    if (!fldcol_ceiling_query(q, high, from)) return false;
    const uint32_t hit = fldcol_query_hit_id(q);
    if (!hit) return false;
    surface = int32_t(hit);
    material = fldcol_hit_attr(hit, &high);
    kind = fldcol_hit_material(hit, &high);
    height = high.y;
    return true;
}


bool zako_ground(const Vec3& from, float depth, Vec3& point, Vec3& normal, int32_t& surface) {
    if (!(depth > 0) || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z)) return false;
    // The field's meshes (stage objects' floors among them), never a unit's own spheres.
    FldColQuery q;
    fldcol_query_init(q);
    Vec3 low{from.x, from.y - std::min(depth, 10000.0f), from.z};
    bool hit = fldcol_ground_query(q, low, from) != 0;
    if (!hit) {
        // Through a gap the ray missed: a sphere of 0.5, its centre at the contact; the
        // ground point is below that centre.
        fldcol_query_init(q);
        Vec3 centre;
        hit = fldcol_swept_sphere_query(q, from, Vec3{from.x, from.y - std::min(depth, 10000.0f), from.z}, 0.5f,
                                        centre) != 0;
        low = {centre.x, centre.y - 0.5f, centre.z};
    }
    if (!hit || !std::isfinite(low.y)) return false;
    Vec3 n{0, 1, 0};
    if (!fldcol_hit_normal(n, q) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) n = {0, 1, 0};
    point = low;
    normal = n;
    surface = int32_t(fldcol_query_hit_id(q));
    return true;
}

// Bodies about a unit: every body of the collision world in play (not excluded) whose
// first sphere (or origin) lies within the cylinder widened by its radius.
int zako_bodies_near(const Vec3& centre, float reach, float half, uint32_t skip, ZakoNearBody* out, int max) {
    ColWorld* w = colworld();
    if (!w || !out || max <= 0) return 0;
    int n = 0, guard = 0;
    for (ColBody* b = w->head; b && n < max && guard < 4096; b = b->next, ++guard) {
        if (b->owner == skip || (b->flags & w->exclude)) continue;
        Sphere sp{b->matrix.m[3], b->matrix.m[7], b->matrix.m[11], 0.0f};
        colbody_shape_sphere(b, 0, &sp);
        const float dx = sp.x - centre.x, dz = sp.z - centre.z, r = reach + std::max(0.0f, sp.r);
        if (!(dx * dx + dz * dz <= r * r) || !(std::fabs(sp.y - centre.y) <= half + std::max(0.0f, sp.r))) continue;
        ZakoNearBody& o = out[n++];
        o.centre = {sp.x, sp.y, sp.z};
        o.owner = b->owner;
        o.category = int32_t((b->flags >> 15) & 7u);
        o.facing = {b->matrix.m[2], b->matrix.m[6], b->matrix.m[10]};
    }
    return n;
}


int zako_player_team(int player) { return get_player_team(player); }




void zako_target_info(EnemyId id, int team, float life, uint32_t bits, bool remove) {
    enemy_target_info(TGIF_ZAKO, id, team, life, bits, remove);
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

bool zako_mind_ceiling(const Vec3& from, float& hit_height) {
    float h = 0;
    if (!fldcol_ceiling_height(from, &h) || !std::isfinite(h)) return false;
    hit_height = h;
    return true;
}

bool zako_mind_line_blocked(const Vec3& a, const Vec3& b) { return fldcol_segment_test_default(b, a) != 0; }

// Threat bullets: a bullet of a player of the team in lists 1, 3 and 7 within the radius
// of the eye and in front of it, named by its slot handle.
int zako_mind_threat_bullet(int team, const Vec3& eye, const Vec3& facing, float radius) {
    BulletPool* pool = bullet_pool();
    if (!pool || !(radius > 0)) return -1;
    for (int k : {1, 3, 7}) {
        int guard = 0;
        for (BulletWork* bw = pool->head[k]; bw && guard < BULLET_POOL_SIZE; bw = bw->next, ++guard) {
            const int owner = bw->d.owner;
            if (owner < 0 || owner > 23 || get_player_team(owner) != team) continue;
            const Vec3 d = vec3_sub(bw->pos, eye);
            if (vec3_dot(d, d) > radius * radius || vec3_dot(d, facing) <= 0) continue;
            const uint32_t h = bullet_get_slot_handle(*bw);
            if (h != 0 && h <= 0x7FFFFFFFu) return int(h);
        }
    }
    return -1;
}

// The nearest live item of a team among the types (the team from the item's side bit).
bool zako_mind_nearest_item(int team, const int* types, int type_count, const Vec3& from, ObjHandle& handle, Vec3& pos) {
    float best = -1;
    for (int t = 0; types && t < type_count && t < 32; ++t) {
        ItemIter it;
        int guard = 0;
        for (bool ok = item_iter_init(it, types[t], 0); ok && it.item && guard < ITEM_LIST_MAX;
             ok = item_iter_next(it), ++guard) {
            const ItemWork& item = *it.item;
            if (!(item.flags & IF_LIVE) || (item.flags & IF_DEAD) || item_iter_team(it) != team) continue;
            const Vec3 d = vec3_sub(item.pos, from);
            const float dd = vec3_dot(d, d);
            if (!std::isfinite(dd) || (best >= 0 && dd >= best)) continue;
            best = dd;
            handle = ObjHandle(item.key);
            pos = item.pos;
        }
    }
    return best >= 0;
}

bool zako_mind_bullet_exists(int bullet) {
    BulletPool* pool = bullet_pool();
    if (!pool || bullet <= 0) return false;
    for (int k : {1, 3, 7}) {
        int guard = 0;
        for (BulletWork* bw = pool->head[k]; bw && guard < BULLET_POOL_SIZE; bw = bw->next, ++guard)
            if (bullet_get_slot_handle(*bw) == uint32_t(bullet)) return true;
    }
    return false;
}

int zako_mind_player_point(int player) { return ctpt_player_point(player); }

bool zako_mind_point_valid(int point) { return point >= 0 && (ctpt_point(point) != nullptr); }

bool zako_mind_core(int team, int& id, Vec3& pos) {
    id = ctpt_get_core(team);
    return id >= 0 && ctpt_get_core_position(team, pos);
}

int zako_mind_nearer_core_team(const Vec3& pos) { return ctpt_nearer_core_team(pos); }

// A control point's areas: its own circle, then its sub-zones.
int zako_mind_point_area_count(int point) {
    const ControlPointWork* p = ctpt_point(point);
    CtptZone z;
    int n = 0;
    while (p && n < CTPT_MAX_ZONES + 1 && ctpt_zone_next(z, n, *p)) ++n;
    return n;
}

bool zako_mind_point_area(int point, int n, Vec3& pos, float& radius) {
    const ControlPointWork* p = ctpt_point(point);
    CtptZone z;
    if (!p || !ctpt_zone_next(z, n, *p) || !std::isfinite(z.radius)) return false;
    pos = z.pos;
    radius = z.radius;
    return true;
}

bool zako_mind_team_objects(int team) { return stgobj_list_contains(team); }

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
}

}  // namespace

void enemy_imports_check(ImportsRows& r) { rows(r); }

void enemy_install() {
    {
        ImportsRows r(ImportsRows::kInstall);
        rows(r);
    }
    // The boss: its team's core from the control points, its parts' field objects in the
    // plant registry, downs scored and announced; the rest keeps the neutral answers.
    BossLinks b;
    b.core_life = boss_core_life;
    b.plant_create = boss_plant_create;
    b.plant_life = boss_plant_life;
    b.plant_repair = boss_plant_repair;
    b.effect_fill = boss_effect_fill;
    b.make_motion = boss_make_motion;
    ene_boss_set_links(b);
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
    // Enemy objects: kills scored, models and the HUD's entries. Zako units walk the bots'
    // mesh.
    EneObjLinks ol;
    ol.target_info = enemy_object_target_info;
    ol.comm_message = enemy_object_comm_message;
    ol.score_kill = enemy_object_score_kill;
    // Their models, motions and nodes in the scene-object pool; the ground under a hopper's
    // feet from the field collision.
    ene_obj_model_links(ol);
    ene_obj_set_links(ol);
    ZakoLinks zl;
    zl.navi_set = zako_navi_set;
    zl.surface_above = zako_surface_above;
    zl.ground = zako_ground;
    zl.bodies_near = zako_bodies_near;
    zl.player_team = zako_player_team;
    zl.target_info = zako_target_info;
    zako_set_links(zl);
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
    // The zako mind: control points and cores from the objective task; the ceiling and the
    // line of sight from the field collision; the turret node, open/close motions and the
    // area object over the scene-object pool.
    ZakoMindLinks zm;
    zako_model_ops(zm, za);
    zako_set_arms_ops(za);
    zm.ceiling = zako_mind_ceiling;
    zm.line_blocked = zako_mind_line_blocked;
    zm.threat_bullet = zako_mind_threat_bullet;
    zm.nearest_item = zako_mind_nearest_item;
    zm.bullet_exists = zako_mind_bullet_exists;
    zm.player_point = zako_mind_player_point;
    zm.point_valid = zako_mind_point_valid;
    zm.core = zako_mind_core;
    zm.nearer_core_team = zako_mind_nearer_core_team;
    zm.point_area_count = zako_mind_point_area_count;
    zm.point_area = zako_mind_point_area;
    zm.team_objects = zako_mind_team_objects;
    zm.debug_word = ene_debug_word;
    zako_set_mind_links(zm);
}
