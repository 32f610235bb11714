// Projection between the world and the map on screen, the owners' view operations, and
// the map's pooled containers.
#include <cmath>

#include "base/log.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"

// Projects world points to the map and back, changes the view and manages the map's entry lists.
// Projection applies offset, scale and scroll, rotates, then zooms about the centre; world height
// plays no part. View operations take the owner's slot and leave a null map alone. The zoom level
// must be set before focusing or changing the zoom factor, as both compute from the stored level.
// With MAP_EASED they record start, target and a timer rather than moving the view at once.
void map_world_to_screen(const float world[3], const MapHud* map, float out[3]) {
    const float x1 = map->offset_x + map->scale * world[0] - map->scroll_x;
    const float z1 = map->offset_z + map->scale * world[2] - map->scroll_z;
    const float c = std::cos(map->rotation), s = std::sin(map->rotation);
    const float x2 = c * x1 - s * z1;
    const float z2 = s * x1 + c * z1;
    out[0] = map->zoom * x2 + map->centre_x;
    out[1] = map->zoom * z2 + map->centre_y;
    out[2] = 0.0f;
}

// Undoes map_world_to_screen step by step, with the rotation transposed. With zoom 2, scale 0.5,
// centre 100 and the rest zero, screen 110 gives 5, then world 10. On failure the point is left
// unchanged.
bool map_screen_to_world(const MapHud* map, float p[3]) {
    // Both divide: a map without zoom or scale has no world point under the screen.
    if (!map || map->zoom == 0.0f || map->scale == 0.0f) return false;
    const float u = (p[0] - map->centre_x) / map->zoom;
    const float v = (p[1] - map->centre_y) / map->zoom;
    const float c = std::cos(map->rotation), s = std::sin(map->rotation);
    const float x2 = c * u + s * v;
    const float z2 = -s * u + c * v;
    p[0] = (x2 - map->offset_x + map->scroll_x) / map->scale;
    // The projection discards height, so none can be recovered; a fixed one is filled in.
    p[1] = 100.0f;
    p[2] = (z2 - map->offset_z + map->scroll_z) / map->scale;
    return true;
}

// The caller owns the new map and ends it with map_destroy. The slot is filled before map_init
// runs.
bool map_create(MapHud** slot) {
    if (!slot) return false;
    MapHud* map = new MapHud();
    *slot = map;
    map_init(mapw::stage_number(), map);
    return true;
}

void map_destroy(MapHud* map) { delete map; }

void map_focus(MapHud** slot, const float point[2], float factor, bool immediate) {
    MapHud* map = slot ? *slot : nullptr;
    // A zero width would divide by zero in the zoom below.
    if (!map || map->width == 0.0f) return;
    map->centre_from_x = map->centre_x;
    map->centre_from_y = map->centre_y;
    map->centre_to_x = point[0];
    map->centre_to_y = point[1];
    map->view_size_from = map->view_size;
    map->zoom_from = map->zoom;
    const float f = kMapViewSize[map->zoom_level] / map->width;
    map->zoom_target = f * factor;
    // When easing, the current centre, zoom and view size stay as they are; only the targets and
    // the timer change here.
    if (!immediate && (map->flags & MAP_EASED)) {
        map->transition_timer = 15.0f;
        return;
    }
    map->centre_x = point[0];
    map->centre_y = point[1];
    map->zoom = f;
    map->view_size = kMapViewSize[map->zoom_level];
}

void map_set_zoom_factor(MapHud** slot, float factor) {
    MapHud* map = slot ? *slot : nullptr;
    if (!map || map->width == 0.0f) return;
    map->zoom_from = map->zoom;
    map->zoom_target = kMapViewSize[map->zoom_level] / map->width * factor;
    // The timer starts at 30; without easing the target takes effect immediately.
    if (map->flags & MAP_EASED) map->zoom_timer = float(int(60.0f * 0.5f));
    else map->zoom = map->zoom_target;
}

void map_set_zoom_level(MapHud** slot, int level) {
    MapHud* map = slot ? *slot : nullptr;
    if (!map) return;
    // Only stores the level, clamped to 0..2 so it can index kMapViewSize. The zoom itself doesn't
    // change here, but map_hit_test uses the new size at once.
    map->zoom_level = level < 0 ? 0 : level > 2 ? 2 : level;
}

bool map_project_point(MapHud** slot, const float world[3], float out[3]) {
    MapHud* map = slot ? *slot : nullptr;
    if (!map) return false;
    map_world_to_screen(world, map, out);
    return true;
}

bool map_hit_test(MapHud** slot, const float point[2]) {
    MapHud* map = slot ? *slot : nullptr;
    if (!map || map->mode != 1) return false;
    // The area is a square around the centre with its edges included: a size of 200 centred on 100
    // accepts 0 to 200 on each axis.
    const float h = 0.5f * kMapViewSize[map->zoom_level];
    return std::fabs(point[0] - map->centre_x) <= h && std::fabs(point[1] - map->centre_y) <= h;
}

bool map_cancel_own_strike(MapHud** slot, int player) {
    MapHud* map = slot ? *slot : nullptr;
    if (!map) return false;
    const int own = mapw::own_player();
    // Without an own player, index 0 stands in for it. The result is true whenever a map exists,
    // even if the player didn't match.
    if (player == (own >= 0 ? own : 0)) map->own_strike = 0;
    return true;
}

// ---- Containers. Every list refuses a new entry itself when it is full.

MapCollectibleEntry* map_collectible_add(MapHud* map) { return map ? map->collectibles.emplace_back() : nullptr; }

// Walks the list in the order of adding, so the first of several equal keys wins.
MapCollectibleEntry* map_collectible_find(MapHud* map, int32_t key) {
    if (!map) return nullptr;
    for (MapCollectibleEntry* e = map->collectibles.first(); e; e = map->collectibles.next(e))
        if (e->key == key) return e;
    return nullptr;
}

MapSensorEntry* map_sensor_add(MapHud* map, int list) {
    if (!map || list < 0 || list >= 6) return nullptr;
    return map->sensors[list].emplace_back();
}

void map_stage_objects_resize(MapHud* map, int which, int n) {
    if (!map || which < 0 || which >= 3 || n < 0) return;
    std::vector<MapStageObjectEntry>& v = map->stage_objects[which];
    // Shrinking releases the layouts of the entries about to go: from 5 to 3, those of entries 3
    // and 4. Growing skips this loop. Either way, don't keep pointers to entries across the call,
    // as growth may move them.
    for (size_t i = size_t(n); i < v.size(); ++i) aet_obj_release(&v[i].slot.obj);
    v.resize(size_t(n), MapStageObjectEntry{});
}
