// The stage-object sets on the map: units with their circle, hov and ste objects with
// their effect layouts and owners (one entry each, sized at map_init), and routes and spots
// drawn straight from the sets. Most are large-map icons.
#include <cmath>

#include "hud/map_hud.h"
#include "hud/map_world.h"
#include "render/spr_queue.h"

namespace {
// These values index map->stage_objects, while the MAP_SET_ constants name the world set that is
// read. An init, update, release and draw belong together only if they use the same index, and
// init and update must also name the same set.
enum { UNITS = 0, HOV = 1, STE = 2 };  // the map's three stage-object vectors

void project(const MapHud* map, const Vec3& p, float out[3]) {
    const float world[3] = {p.x, p.y, p.z};
    map_world_to_screen(world, map, out);
}

// Returns the column used by the sprite tables: 0 for the same side, 2 for owner -1, 1 for anyone
// else. Equality is tested first, so owner -1 against side -1 gives 0, not 2.
int relation_of(int owner, int side) { return owner == side ? 0 : owner == -1 ? 2 : 1; }

// Fixes the number of entries for the sets that keep state. The updates walk the vector rather
// than the live count, so entry i stands for object i of the set until the next init. The cls
// passed in is a starting value that the first successful update replaces.
void init_vector(MapHud* map, int which, int set, int32_t cls) {
    int n = mapw::set_count(set);
    // A negative count is treated as an empty set.
    if (n < 0) n = 0;
    map_stage_objects_resize(map, which, n);
    for (MapStageObjectEntry& e : map->stage_objects[which]) {
        // A slot that already holds a layout object keeps it, so running init again does not
        // create a second one.
        if (!e.slot.obj) aet_obj_create_array(&e.slot, 1);
        e.slot.flags = 3;
        // Step 0 means that no layout is set up, which is the state the updates need before they
        // start one.
        map_slot_set_step(e.slot, 0);
        e.cls = cls;
        e.remembered = 0;
        e.sprite = -1;
        e.relation = -1;
        // Until an update has read the object, draw_vector skips the entry, so the sprite of -1 is
        // not used.
        e.used = 0;
        for (int k = 0; k < 3; ++k) e.pos[k] = e.rot[k] = 0;
        e.flags = 0;
    }
}

void release_vector(MapHud* map, int which) { map_stage_objects_resize(map, which, 0); }

// Ends and hides the layout but leaves the slot's step alone. Callers put the step back to 0
// themselves, otherwise the layout would not be set up again.
void stop(AetSlot& s) {
    aet_obj_stop(&s.obj);
    aet_obj_set_visible(&s.obj, false);
}

// Hov and ste: an effect layout that follows the effect state 1 or 2.
void run_effect(MapHud* map, MapStageObjectEntry& e, int effect, const char* comp1, const char* comp2) {
    AetSlot& s = e.slot;
    if (s.obj) s.obj->priority = map->layer;
    // Effect 0 sets nothing up, so an idle object stays at step 0.
    if (map_slot_step(s) == 0 && (effect == 1 || effect == 2)) {
        aet_obj_setup_comp(kMapLayout, 0, &s.obj, effect == 1 ? comp1 : comp2, map->layer);
        if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP | AET_OBJ_VISIBLE;
        // The remembered effect is how a later call notices a change. Going from 1 to 2, one call
        // finds the mismatch, stops the layout and returns to step 0, and the following call sets
        // up comp2.
        e.remembered = effect;
        map_slot_set_step(s, 1);
    }
    // This is a second test rather than an else, so a layout set up just above gets its position
    // and rotation before its first update.
    if (map_slot_step(s) == 1) {
        if (effect == e.remembered) {
            if (s.obj) {
                s.obj->pos[0] = e.pos[0];
                s.obj->pos[1] = e.pos[1];
                s.obj->rot[2] = map->rotation - e.rot[1];
            }
        } else {
            stop(s);
            map_slot_set_step(s, 0);
        }
    }
    if (s.obj) aet_obj_update(s.obj);
}

// Entries beyond what the set answers now (an object gone mid-battle) are not drawn.
bool read(int set, int i, MapSetObject& o) { return mapw::set_object(set, i, o); }

// Draws the used entries of one class. A negative relation matches all relations, and the
// condition decides by class whether the current map size shows the entry. Sprites, positions and
// classes are those left by the last update.
void draw_vector(MapHud* map, int which, int cls, int relation, bool (*condition)(const MapHud*, int)) {
    for (MapStageObjectEntry& e : map->stage_objects[which]) {
        if (!e.used || e.cls != cls || (relation >= 0 && e.relation != relation)) continue;
        if (!condition(map, e.cls)) continue;
        map_draw_icon(map, e.sprite, e.pos, map->rotation - e.rot[1]);
        map_draw_slot(map, e.slot);
    }
}
}  // namespace

// ---- Hov objects.

void map_hov_init(MapHud* map) { init_vector(map, HOV, MAP_SET_HOV, 3); }
void map_hov_release(MapHud* map) { release_vector(map, HOV); }

// Refreshes each entry from its object, runs the effect layout and then picks the sprite. Class
// and relation must be known before the table lookup at the end.
void map_hov_update(MapHud* map) {
    const int side = mapw::own_side();
    // Rows are the class and columns the relation. Classes 0 and 1 share their sprites, so an
    // effect shows only through its layout, while class 2 has sprites of its own.
    static const int32_t kSprites[3][3] = {{0x20EF8, 0x20F49, 0x20F16}, {0x20EF8, 0x20F49, 0x20F16},
                                           {0x20EF6, 0x20F47, 0x20F14}};
    auto& v = map->stage_objects[HOV];
    for (size_t i = 0; i < v.size(); ++i) {
        MapStageObjectEntry& e = v[i];
        MapSetObject o;
        if (!read(MAP_SET_HOV, int(i), o)) {
            e.used = 0;  // vanished: dropped, not drawn at the origin
            // Resetting the step lets the effect be set up afresh if the object can be read again.
            if (map_slot_step(e.slot) != 0) stop(e.slot), map_slot_set_step(e.slot, 0);
            continue;
        }
        e.used = 1;
        // An effect outside 0 to 2 becomes 0, which also makes run_effect stop a layout that is
        // still running.
        const int effect = o.effect >= 0 && o.effect <= 2 ? o.effect : 0;
        const bool enabled = o.flags & 1u;
        // With bit 0 clear the class is 2 whatever the effect; otherwise it is 1 with an effect
        // and 0 without.
        e.cls = enabled ? (effect != 0 ? 1 : 0) : 2;
        e.relation = relation_of(o.owner, side);
        e.flags = int32_t(o.flags);
        // The projection has to come before run_effect, which copies this position into the
        // layout.
        project(map, o.pos, e.pos);
        e.rot[0] = o.rot.x, e.rot[1] = o.rot.y, e.rot[2] = o.rot.z;
        run_effect(map, e, effect, "hov_ef", "hov_ef2");
        e.sprite = kSprites[e.cls][e.relation];
    }
}

// Class 1, an enabled object with an effect, is drawn at any map size; the other classes need the
// large map.
void map_hov_draw(MapHud* map, int cls, int relation) {
    draw_vector(map, HOV, cls, relation, [](const MapHud* m, int c) { return c == 1 || map_large(m); });
}

// ---- Ste objects.

void map_ste_init(MapHud* map) { init_vector(map, STE, MAP_SET_STE, 0); }
void map_ste_release(MapHud* map) { release_vector(map, STE); }

// Works like the hov update, but without an enabled bit: the class is only 0 or 1 and the sprite
// depends on the relation alone.
void map_ste_update(MapHud* map) {
    const int side = mapw::own_side();
    static const int32_t kSprites[3] = {0x20F0D, 0x20F5F, 0x20F1A};
    auto& v = map->stage_objects[STE];
    for (size_t i = 0; i < v.size(); ++i) {
        MapStageObjectEntry& e = v[i];
        MapSetObject o;
        if (!read(MAP_SET_STE, int(i), o)) {
            e.used = 0;
            if (map_slot_step(e.slot) != 0) stop(e.slot), map_slot_set_step(e.slot, 0);
            continue;
        }
        e.used = 1;
        const int effect = o.effect >= 0 && o.effect <= 2 ? o.effect : 0;
        e.cls = effect != 0 ? 1 : 0;
        e.relation = relation_of(o.owner, side);
        project(map, o.pos, e.pos);
        e.rot[0] = o.rot.x, e.rot[1] = o.rot.y, e.rot[2] = o.rot.z;
        run_effect(map, e, effect, "ste_ef", "ste_ef2");
        e.sprite = kSprites[e.relation];
    }
}

void map_ste_draw(MapHud* map, int cls, int relation) {
    draw_vector(map, STE, cls, relation, [](const MapHud* m, int c) { return c == 1 || map_large(m); });
}

// ---- Units.

void map_units_init(MapHud* map) { init_vector(map, UNITS, MAP_SET_UNITS, 4); }
void map_units_release(MapHud* map) { release_vector(map, UNITS); }

// Keeps the circle layout in step with the object through three steps: 0 none, 1 shown, 2 ending.
// The relation is not set here, so it stays at the -1 from init.
void map_units_update(MapHud* map) {
    // Indexed by class. The circle does not change the sprite, so classes 0 and 1 share one and 2
    // and 3 the other.
    static const int32_t kSprites[4] = {0x20F10, 0x20F10, 0x20F1C, 0x20F1C};
    auto& v = map->stage_objects[UNITS];
    // The circle has full size at zoom level 1 or in mode 2. Otherwise it has half size with a
    // nonzero zoom step and a quarter without.
    const float scale = (map->zoom_level == 1 || map->mode == 2) ? 1.0f : map->zoom_step != 0 ? 0.5f : 0.25f;
    for (size_t i = 0; i < v.size(); ++i) {
        MapStageObjectEntry& e = v[i];
        AetSlot& s = e.slot;
        MapSetObject o;
        if (!read(MAP_SET_UNITS, int(i), o)) {
            e.used = 0;
            if (map_slot_step(s) != 0) stop(s), map_slot_set_step(s, 0);
            continue;
        }
        e.used = 1;
        // Active counts 2 and the circle counts 1, so an active unit without a circle is class 2.
        e.cls = o.active ? (o.circle ? 3 : 2) : (o.circle ? 1 : 0);
        project(map, o.pos, e.pos);
        e.rot[0] = o.rot.x, e.rot[1] = o.rot.y, e.rot[2] = o.rot.z;
        if (s.obj) s.obj->priority = map->layer;
        if (map_slot_step(s) == 0 && o.circle) {
            aet_obj_setup_comp(kMapLayout, 0, &s.obj, "o_circle", map->layer);
            if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP | AET_OBJ_VISIBLE;
            map_slot_set_step(s, 1);
        }
        if (map_slot_step(s) == 1) {
            if (!o.circle) {
                // Step 2 is handled further down in the same call, so the circle disappears in the
                // update that sees it end.
                map_slot_set_step(s, 2);
            } else if (s.obj) {
                s.obj->pos[0] = e.pos[0];
                s.obj->pos[1] = e.pos[1];
                s.obj->scale[0] = s.obj->scale[1] = scale;
            }
        }
        if (map_slot_step(s) == 2) {
            map_slot_set_step(s, 0);
            stop(s);
        }
        if (s.obj) aet_obj_update(s.obj);
        e.sprite = kSprites[e.cls];
    }
}

// Passes -1 as relation because units carry none. Classes 1 and 3, the ones with a circle, also
// show when the map is not large.
void map_units_draw(MapHud* map, int state) {
    draw_vector(map, UNITS, state, -1, [](const MapHud* m, int c) { return c == 1 || c == 3 || map_large(m); });
}

// ---- Routes and spots, straight from the sets.

void map_routes_draw(MapHud* map) {
    if (!map_large(map)) return;
    const int n = mapw::set_count(MAP_SET_ROUTES);
    for (int i = 0; i < n; ++i) {
        MapSetObject o;
        if (!mapw::set_object(MAP_SET_ROUTES, i, o)) continue;
        float a[3], b[3];
        project(map, o.pos, a);
        project(map, o.end, b);
        // Length and angle are taken between the projected ends, so the line meets both icons at
        // any map scale. For a at (10, 20) and b at (13, 24), dx is 3 and dy 4, giving a
        // horizontal scale of 5 and an angle of about 0.93 radians.
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = 0x21266;
        r.color = 0xFFFFFFFFu;  // the line stays opaque while the map fades
        r.pos[0] = a[0];
        r.pos[1] = a[1];
        r.scale[0] = std::sqrt(dx * dx + dy * dy);
        r.scale[1] = 1.0f;
        r.rot[2] = std::atan2(dy, dx);
        r.blend = 10;
        r.priority = map->layer;
        r.target = map->target;
        spr_draw(&r);
        map_draw_icon(map, 0x20F1E, a, map->rotation);
        // The end icon is turned by the route's yaw plus half a turn, while the start icon follows
        // only the map's rotation.
        map_draw_icon(map, 0x20F1D, b, map->rotation - (o.rot.y + float(M_PI)));
    }
}

void map_spots_draw(MapHud* map) {
    if (!map_large(map)) return;
    const int n = mapw::set_count(MAP_SET_SPOTS);
    for (int i = 0; i < n; ++i) {
        MapSetObject o;
        if (!mapw::set_object(MAP_SET_SPOTS, i, o)) continue;
        float p[3];
        project(map, o.pos, p);
        map_draw_icon(map, 0x20F11, p, map->rotation - o.rot.y);
    }
}

void map_spots2_draw(MapHud* map) {
    if (!map_large(map)) return;
    const int n = mapw::set_count(MAP_SET_SPOTS2);
    for (int i = 0; i < n; ++i) {
        MapSetObject o;
        // Only kinds 0 to 5 are drawn, and they all share one sprite.
        if (!mapw::set_object(MAP_SET_SPOTS2, i, o) || o.kind < 0 || o.kind > 5) continue;
        float p[3];
        project(map, o.pos, p);
        map_draw_icon(map, 0x20F6A, p, map->rotation - o.rot.y);
    }
}
