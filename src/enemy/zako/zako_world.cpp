// The zako units' world: the field collision under and over a unit, the collision world's
// bodies about it, and what the mind senses (the control points' areas and cores, items,
// bullets, sight lines).
#include <algorithm>
#include <cmath>

#include "arms/bullet.h"
#include "enemy/zako/zako.h"
#include "enemy/zako/zako_mind.h"
#include "field/item.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "model/colworld.h"
#include "model/fldcol.h"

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

bool zako_mind_core(int team, int& id, Vec3& pos) {
    id = ctpt_get_core(team);
    return id >= 0 && ctpt_get_core_position(team, pos);
}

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

// The player records keep no engagement counters: no player is ever engaged.
bool zako_mind_player_engaged(int) { return false; }
