// Strike markers and the own strike circle on the map: the list of fired strikes the own
// team may see, each shown at its target until its countdown runs out, and the circle of
// reach around the own robot while its player picks a strike target.
#include <cmath>

#include "base/log.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
constexpr int kArmsCount = 1011;  // arms ids 0..1010; 1011 is "none"
// The arms kind_word that makes the own circle use "search_circle" instead of "bomb_circle".
constexpr int kSearchKind = 67;
constexpr float kFrameRate = 60.0f;

// Projects a world position to the screen and zeroes the third component, so height never reaches
// the drawing.
void project_flat(const MapHud* map, const float world[3], float out[3]) {
    map_world_to_screen(world, map, out);
    out[2] = 0;
}

// Gives -1 when there is no own player or no record, the same value team_of gives for an unknown
// shooter.
int own_team() {
    MapPlayer me;
    const int own = mapw::own_player();
    return own >= 0 && mapw::player(own, me) ? me.team : -1;
}

int team_of(int player) {
    MapPlayer p;
    return mapw::player(player, p) ? p.team : -1;
}

// A strike may target the ground and objects (kinds 0 and 2) or enemies of type 2.
bool target_kind_passes(uint32_t handle) {
    // The top four bits hold the kind and, for kind 11, the low three index the type table.
    // 0xB0000002 gives index 2, type 2, and passes; 0xB0000004 gives type 0 and is refused.
    const uint32_t kind = handle >> 28;
    if (kind == 0 || kind == 2) return true;
    if (kind != 11) return false;
    static const int kType[6] = {0, 1, 2, 3, 0, 4};
    const uint32_t index = handle & 7u;
    const int type = index <= 5 ? kType[index] : -1;
    return type == 2;
}

void start_loop(MapHud* map, AetSlot& s, const char* comp, bool intro) {
    if (intro)
        aet_obj_setup_segment_loop(kMapLayout, 0, &s.obj, comp, nullptr, "loop_st", "loop_st", nullptr, map->layer);
    else
        aet_obj_setup_comp(kMapLayout, 0, &s.obj, comp, map->layer);
    // The setup may leave no object, so the flags are added only to one that exists.
    if (s.obj) s.obj->flags |= AET_OBJ_LOOP | kMapLayoutFlag | AET_OBJ_VISIBLE;
}
}  // namespace

// May be called again on a map already set up: the circle's slot and the list are reused, the
// entries dropped and the own strike switched off.
void map_strike_list_init(MapHud* map) {
    if (!map) return;
    if (!map->strike_circle.obj) aet_obj_create_array(&map->strike_circle, 1);
    map_slot_set_step(map->strike_circle, 0);
    map->strike_circle.flags = 3;
    map_slot_set_last(map->strike_circle, 0);
    map->own_strike = 0;
    map->strike_search = 0;
    for (float& v : map->strike_circle_pos) v = 0;
    map->strike_radius = 0;
    map->strike_arms = kArmsCount;
    if (map->strikes) map->strikes->clear();
    else map->strikes = new MapStrikeList();
}

void map_strike_list_release(MapHud* map) {
    if (!map) return;
    aet_obj_release(&map->strike_circle.obj);
    delete map->strikes;  // entries free their layouts
    // Clearing the pointer makes later adds, finds, updates and draws skip the list until the next
    // init creates one.
    map->strikes = nullptr;
}

MapStrikeEntry* map_strike_entry_new(MapHud* map) {
    return map && map->strikes ? map->strikes->emplace_back() : nullptr;
}

// Switches on the own strike circle, for the own player only; map_strike_update starts and places
// the layout afterwards. A refused call leaves the previous state as it was.
bool map_set_own_strike(int arms_id, MapHud* map, float radius, int player) {
    if (!map) return false;
    if (player != mapw::own_player()) return false;
    // An id outside the table is refused rather than read as record 0.
    if (arms_id < 0 || arms_id >= kArmsCount) {
        log_print(11, "map : own strike with arms id %d refused\n", arms_id);
        return false;
    }
    MapArms a;
    // When the arms record can't be read, the plain bomb circle is used.
    const bool search = mapw::arms(arms_id, false, a) && a.kind_word == kSearchKind;
    map->own_strike = 1;
    map->strike_radius = radius;
    map->strike_arms = arms_id;
    map->strike_search = search ? 1 : 0;
    return true;
}

// Adds a marker if the target kind, the arms id and the viewer's right to see it all pass. All
// checks come before the entry is created, so a refusal leaves the list unchanged.
bool map_add_strike(MapHud* map, int shooter, uint32_t target_handle, const float target[3], int arms_id, bool alt) {
    if (!map || !map->strikes || !target) return false;
    if (!target_kind_passes(target_handle)) return false;
    if (arms_id < 0 || arms_id >= kArmsCount) return false;
    const int own = mapw::own_player();
    const int mine = own_team();
    const int theirs = team_of(shooter);
    const bool special = own == -4 || own == -5 || own == -6;
    // Own ids -4, -5 and -6 are held to their own team's strikes even when
    // mapw::own_sees_every_strike() is true.
    if ((special || !mapw::own_sees_every_strike()) && theirs != mine) return false;
    MapStrikeEntry* e = map_strike_entry_new(map);
    if (!e) return false;
    if (!e->slot.obj) aet_obj_create_array(&e->slot, 1);
    map_slot_set_step(e->slot, 0);
    e->slot.flags = 3;
    map_slot_set_last(e->slot, 0);
    // No icon yet: map_strike_draw skips -1, and the first update picks the sprite.
    e->sprite = -1;
    e->live = 1;
    for (float& v : e->pos) v = 0;
    e->enemy = theirs != mine ? 1 : 0;
    e->shooter = shooter;
    e->fixed = 0;
    MapArms a;
    if (!mapw::arms(arms_id, alt, a)) a = MapArms{};
    // Seconds per shot from a rate per minute; a rate of 0 counts as no delay instead of dividing
    // by zero.
    const float per_shot = a.rate != 0 ? 60.0f / float(a.rate) : 0.0f;
    // Frames until the marker ends. With rate 120, delay 2 and strike_time 3: (2 * 0.5 + 3) * 60 =
    // 240.
    e->countdown = int32_t((a.delay * per_shot + a.strike_time) * kFrameRate);
    for (int i = 0; i < 3; ++i) e->target[i] = target[i];
    return true;
}

// Returns the first entry in list order for this shooter, passing over entries marked fixed.
MapStrikeEntry* map_find_strike(MapHud* map, int shooter) {
    if (!map || !map->strikes) return nullptr;
    for (MapStrikeEntry* e = map->strikes->first(); e; e = map->strikes->next(e))
        if (e->shooter == shooter && !e->fixed) return e;
    return nullptr;
}

void map_strike_update(MapHud* map) {
    if (!map) return;
    AetSlot& c = map->strike_circle;
    if (map->own_strike) {
        MapPlayer me;
        const int own = mapw::own_player();
        Vec3 p{};
        // Without an own record the circle is centred on the world origin.
        if (own >= 0 && mapw::player(own, me)) p = me.pos;
        const float world[3] = {p.x, p.y, p.z};
        project_flat(map, world, map->strike_circle_pos);
    }
    if (c.obj) c.obj->priority = map->layer;
    // The circle's steps run 0 idle, 1 showing, 2 stopping, then back to 0. The tests follow in
    // that order within one call, so a new circle is placed in the update that starts it and a
    // cancelled one is stopped at once.
    if (map_slot_step(c) == 0 && map->own_strike) {
        start_loop(map, c, map->strike_search ? "search_circle" : "bomb_circle", false);
        map_slot_set_step(c, 1);
    }
    if (map_slot_step(c) == 1) {
        if (map->own_strike) {
            // A reference value of 0 or less (or no parameter block) gives d = 1: the
            // circle's radius is then the reach in map pixels.
            const float ref = float(int(map_strike_reference()));
            const float d = ref > 0 ? 0.5f * ref : 1.0f;
            if (c.obj) {
                c.obj->pos[0] = map->strike_circle_pos[0];
                c.obj->pos[1] = map->strike_circle_pos[1];
                // The art's radius is taken as half the reference. With reference 200, zoom 2,
                // strike radius 50 and map scale 1, the scale is 2 * 50 / 100 = 1.
                c.obj->scale[0] = c.obj->scale[1] = map->zoom * map->strike_radius / d * map->scale;
            }
        } else {
            map_slot_set_step(c, 2);
        }
    }
    if (map_slot_step(c) == 2) {
        map_slot_set_step(c, 0);
        aet_obj_stop(&c.obj);
        aet_obj_set_visible(&c.obj, false);
    }
    if (c.obj) aet_obj_update(c.obj);

    if (!map->strikes) return;
    const float step = mapw::frame_step();
    for (MapStrikeEntry* e = map->strikes->first(); e;) {
        // The test precedes the subtraction, so an entry that reaches 0 in this update stays live
        // until the next one. An entry added with a countdown of 0 goes on its first update.
        if (e->countdown <= 0) e->live = 0;
        else e->countdown -= int32_t(step);
        if (e->live) project_flat(map, e->target, e->pos);
        AetSlot& s = e->slot;
        if (s.obj) s.obj->priority = map->layer;
        // The live test avoids starting a layout for an entry that is erased at the end of this
        // pass.
        if (map_slot_step(s) == 0 && e->live) {
            start_loop(map, s, "minimap_hougeki", true);
            map_slot_set_step(s, 1);
        }
        if (map_slot_step(s) == 1 && e->live && s.obj) {
            s.obj->pos[0] = e->pos[0];
            s.obj->pos[1] = e->pos[1];
            s.obj->scale[0] = s.obj->scale[1] = map->zoom;
        }
        if (s.obj) aet_obj_update(s.obj);
        e->sprite = e->enemy == 1 ? 0x20E6C : 0x20E6B;
        // The loop header has no step of its own: erase must hand back the following entry, as `e`
        // is gone after it.
        if (!e->live) e = map->strikes->erase(e);  // frees its layout
        else e = map->strikes->next(e);
    }
}

// One call draws one layer: 0 the own circle, 1 the strike icons, 2 the strike layouts. Positions
// come from the last map_strike_update.
void map_strike_draw(MapHud* map, int layer) {
    if (!map) return;
    if (layer == 0) {
        if (map->own_strike && map->strike_circle.obj) map_draw_slot(map, map->strike_circle);
        return;
    }
    if (!map->strikes) return;
    for (MapStrikeEntry* e = map->strikes->first(); e; e = map->strikes->next(e)) {
        if (!e->live) continue;
        if (layer == 1 && e->sprite != -1) map_draw_icon(map, e->sprite, e->pos, 0.0f);
        if (layer == 2 && e->slot.obj) map_draw_slot(map, e->slot);
    }
}
