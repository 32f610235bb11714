// The navigation's platforms: the stage's moving floors (stage objects of kind 5, named by
// their owner key), their displacement from rest, their place now, and the floor whose
// collision body a line straight down meets.
#include "bot/navi/navi_area.h"

#include "model/scnobj.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"

bool navi_platform_displacement(int32_t id, float out[3]) {
    Vec3 v{};
    if (!stgobj_floor_step_offset(&v, id)) return false;
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return true;
}

bool navi_platform_position(int32_t id, float out[3]) {
    const StgObject* o = stgobj_find_object(id);
    if (!o || o->kind != 5) return false;
    out[0] = o->step_pos.x, out[1] = o->step_pos.y, out[2] = o->step_pos.z;
    return true;
}

int32_t navi_platform_under(const float p[3]) {
    ColWorld* w = colworld();
    StgObjWork* sw = stgobj_work();
    if (!w || !sw) return -1;
    const ColSegment seg{Vec3{p[0], p[1] + 0.5f, p[2]}, 0.0f, Vec3{p[0], p[1] - 20.0f, p[2]}};
    if (!colquery_line(seg, nullptr) || !w->hit_body) return -1;
    for (const StgObject& o : sw->objects) {
        if (o.kind != 5) continue;
        ColBody** slot = oso_get_collision_slot(o.oso_handle);
        if (slot && *slot == w->hit_body) return o.owner_key;
    }
    return -1;
}
