// The HUD map's questions about the stage objects (hud/map_world.h), answered by them: the
// field objects they place and the sets of them the map shows.
#include "hud/map_world.h"

#include "base/bytes.h"
#include "objective/plant.h"
#include "stgobj/stgobj.h"

namespace {
// A field object from its plant record, placed by the stage object it owns.
bool fill_field_object(const PlantRecord& p, MapFieldObject& out) {
    out = MapFieldObject{};
    if (!plant_key_valid(p.key)) return false;
    out.key = p.key;
    out.kind = int((uint32_t(p.key) >> 12) & 0xFFu);
    out.owner = p.team;
    out.life = p.vital;
    out.life_max = p.vital_max;
    StgObjectInfo info{};
    if (stgobj_object_info(&info, p.key)) {
        out.placed = true;
        out.pos = info.pos;
        out.yaw = info.rot.y;
    }
    return true;
}
}  // namespace

namespace mapw {
int field_object_count() { return plant_count(); }
bool field_object_at(int index, MapFieldObject& out) {
    // One walk: the record itself, not its key looked up again.
    const PlantRecord* p = plant_at(index);
    return p && p->key != -1 ? fill_field_object(*p, out) : (out = MapFieldObject{}, false);
}
bool field_object_by_key(int32_t key, MapFieldObject& out) {
    const PlantRecord* p = plant_find(key);
    return p ? fill_field_object(*p, out) : (out = MapFieldObject{}, false);
}

// Of the sets the map shows, the stage objects keep the lines (routes), the launchers (units),
// the ports (hov: their team, placement, enabled bit and effect level), the marker posts (ste)
// and the spots; they keep no second-spot set, and a launcher no active or circle bit (so it
// shows as an inactive unit without a circle).
int set_count(int set) {
    switch (set) {
    case MAP_SET_ROUTES: return stgobj_point_count();
    case MAP_SET_UNITS: return stgobj_unit_count();
    case MAP_SET_HOV: return stgobj_port_count();
    case MAP_SET_STE: return stgobj_post_count();
    case MAP_SET_SPOTS: return stgobj_spot_count();
    default: return 0;
    }
}

namespace {
bool port_object(const StgPort* p, MapSetObject& out) {
    if (!p || !p->layout) return false;
    out.owner = p->team;
    const uint8_t* r = p->layout;  // the layout record: position, then the y rotation
    out.pos = Vec3{bytes::get_f32le(r), bytes::get_f32le(r + 4), bytes::get_f32le(r + 8)};
    out.rot = Vec3{0, bytes::get_f32le(r + 12), 0};
    out.flags = p->enabled ? 1u : 0u;
    out.effect = p->effect_level;
    return true;
}
}  // namespace
bool set_object(int set, int n, MapSetObject& out) {
    out = MapSetObject{};
    switch (set) {
    case MAP_SET_ROUTES: {
        const StgLine* l = stgobj_line(n);
        if (!l) return false;
        out.pos = l->end[0].pos;
        out.end = l->end[1].pos;
        return true;
    }
    case MAP_SET_UNITS: {
        const StgLauncher* u = stgobj_launcher(n);
        if (!u) return false;
        out.pos = u->pos;
        out.rot = u->rot;
        return true;
    }
    case MAP_SET_HOV: return port_object(stgobj_port(n), out);
    case MAP_SET_STE: return port_object(stgobj_post(n), out);
    case MAP_SET_SPOTS: return stgobj_get_spot(n, &out.pos, &out.rot) != 0;
    default: return false;
    }
}
}  // namespace mapw
