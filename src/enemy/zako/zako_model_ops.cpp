// The zako model and its area object over the scene-object pool: the "TURRET" node's frame, the model's open and close motions, and the
// area weapon's object (made, moved, its motions, freed).
#include <cmath>

#include "enemy/zako/zako.h"
#include "enemy/zako/zako_mind.h"
#include "model/scnobj.h"

bool zako_turret_node(const ZakoUnit& u, Vec3& pos, Vec3& angles) {
    const int n = u.model ? oso_find_node_exact(u.model, "TURRET") : 0;
    if (n <= 0) return false;
    Vec3 p{0, 0, 0}, r{0, 0, 0};
    oso_get_node_world(n, u.model, &p, &r, nullptr);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    pos = p;
    angles = r;
    return true;
}

void zako_model_play(const ZakoUnit& u, const char* motion) {
    if (u.model && motion) oso_play_motion(motion, u.model, 0.0f);
}

bool zako_model_motion_done(const ZakoUnit& u) { return !u.model || !oso_get_instance(u.model) || !oso_is_motion_playing(u.model); }

uint32_t zako_area_create(uint32_t object, const Mat4& at, float scale) {
    if (!oso_pool_ready() || !(scale > 0) || !std::isfinite(scale)) return 0;
    OsoDesc d;
    d.id = object;
    d.scale = {scale, scale, scale};
    const OsoHandle h = oso_create_desc(d);
    if (!h) return 0;
    Mat4 m = at;
    mat_scale(m, scale, scale, scale);
    oso_set_node_matrix(h, 0, m);
    return h;
}

void zako_area_place(uint32_t area, const Mat4& at) {
    const OsoInstance* inst = oso_get_instance(area);
    if (!inst) return;
    Mat4 m = at;
    const Vec3 s = inst->placement.scale;
    mat_scale(m, s.x, s.y, s.z);
    oso_set_node_matrix(area, 0, m);
}

void zako_area_play(uint32_t area, const char* motion) {
    if (motion && oso_get_instance(area)) oso_play_motion(motion, area, 0.0f);
}

bool zako_area_motion_done(uint32_t area) { return !oso_get_instance(area) || !oso_is_motion_playing(area); }

void zako_area_destroy(uint32_t area) {
    OsoHandle h = area;
    if (oso_get_instance(h)) oso_destroy(&h);
}

bool zako_weapon_node(int table, uint32_t unit_id, uint8_t index, Mat4* out) {
    const ZakoUnit* u = ene_find_zako(zako_list(), EnemyId(unit_id));
    if (!u || !u->model || !out || !oso_get_instance(u->model)) return false;
    // The muzzles go round the model's own preset nodes, however many it has.
    const int count = oso_count_preset_nodes(table, u->model);
    if (count <= 0) return false;
    return oso_get_preset_node(table, out, int(index) % count, nullptr, u->model) != 0;
}
