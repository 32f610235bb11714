// Ally arrows and collectibles on the map: an arrow at each control point that allies pick
// as their target, fanned out in the order they picked it, and the field objects of the
// three collectible groups.
#include <cmath>

#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
// Keeps two sets of map entries in step with the battle, each in an update pass that a draw pass
// then reads. Arrows belong to fixed player entries; a separate order list holds the player
// numbers in the order they picked, and walking it gives each arrow its place in the fan.
// Collectibles are held by key: an update marks those still reported and erases the rest. In both,
// a slot's step says whether its layout must still be set up, and positions are projected again in
// each update so they follow the map.
constexpr int kPoints = 20;

void project(const MapHud* map, const Vec3& p, float out[3]) {
    const float world[3] = {p.x, p.y, p.z};
    map_world_to_screen(world, map, out);
}

// Gives the lowest of the three low bits that is set, or 3 for none: flags 6 gives group 1, flags
// 8 gives 3. Updating picks the layout by it and drawing filters by it.
int arrow_group(int32_t flags) {
    for (int g = 0; g < 3; ++g)
        if (flags & (1 << g)) return g;
    return 3;
}

void stop(AetSlot& s) {
    aet_obj_stop(&s.obj);
    aet_obj_set_visible(&s.obj, false);
}
}  // namespace

void map_arrows_init(MapHud* map) {
    for (MapAllyArrowEntry& e : map->ally_arrows) {
        // An object that is already there is kept, so a repeated init does not create a second
        // one.
        if (!e.slot.obj) aet_obj_create_array(&e.slot, 1);
        // Bit 0x2 is the one the update passes test before they advance the layout.
        e.slot.flags = 3;
        map_slot_set_step(e.slot, 0);
        e.used = 1;
        for (float& v : e.pos) v = 0;
        e.flags = 0;
        e.target = -1;
    }
    map->ally_order.clear();
}

void map_arrows_release(MapHud* map) {
    for (MapAllyArrowEntry& e : map->ally_arrows) aet_obj_release(&e.slot.obj);
    map->ally_order.clear();
}

void map_arrows_update(MapHud* map) {
    MapPlayer me;
    const int own = mapw::own_player();
    // Without an own player the team is -1, which marks each entry unused below.
    const int own_team = own >= 0 && mapw::player(own, me) ? me.team : -1;
    int points = mapw::point_count();
    // Held to the size of the fan counters, which are indexed by point.
    points = points < 0 ? 0 : points > kPoints ? kPoints : points;
    for (int k = 0; k < 24; ++k) {
        MapAllyArrowEntry& e = map->ally_arrows[k];
        MapPlayer p;
        if (!mapw::player(k, p) || !p.present || !p.extra_ok || own_team < 0 || p.team != own_team) {
            e.used = 0;
            continue;
        }
        e.used = 1;
        // A target that names no control point counts as none.
        Vec3 at{};
        int t = p.target_point;
        if (t < 0 || t >= points || !mapw::point_position(t, at)) t = -1;
        const int32_t f = int32_t(p.arrow_flags);
        // A new pick is taken up just from the cleared state. Going from point 3 to point 7
        // therefore needs two updates: the first clears the entry and drops its arrow from the
        // order list, the second appends it at the end, so it fans out last.
        if (e.target == -1 && t != -1) {
            project(map, at, e.pos);
            e.flags = f;
            e.target = t;
            // A null return means no room in the list; the player then gets no arrow.
            if (int32_t* slot = map->ally_order.emplace_back()) *slot = k;
        } else if (t != e.target || f != e.flags) {
            for (float& v : e.pos) v = 0;
            e.flags = 0;
            e.target = -1;
        } else if (e.target != -1) {
            project(map, at, e.pos);
        }
    }
    int fan[kPoints] = {};
    for (int32_t* n = map->ally_order.first(); n;) {
        const int k = *n;
        if (k < 0 || k >= 24) {
            n = map->ally_order.erase(n);
            continue;
        }
        MapAllyArrowEntry& e = map->ally_arrows[k];
        AetSlot& s = e.slot;
        if (s.obj) s.obj->priority = map->layer;
        const int g = arrow_group(e.flags);
        // An entry without a group bit is never set up, so its step stays 0 and the end of this
        // loop removes it from the list.
        if (map_slot_step(s) == 0 && e.flags != 0 && g <= 2) {
            aet_obj_setup_segment_loop(kMapLayout, 0, &s.obj, g == 0 ? "g_arrow" : "b_arrow", nullptr, "loop_st",
                                       "loop_st", nullptr, map->layer);
            if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP | AET_OBJ_VISIBLE;
            map_slot_set_step(s, 1);
        }
        if (map_slot_step(s) == 1) {
            if (e.flags != 0 && e.target >= 0 && e.target < kPoints) {
                if (s.obj) {
                    s.obj->pos[0] = e.pos[0];
                    s.obj->pos[1] = e.pos[1];
                    // Each further arrow at the same point turns by 36 degrees, starting from 180:
                    // the third stands at 252, and the eleventh would cover the first.
                    s.obj->rot[2] = float(fan[e.target]) * 0.6283185307179586f + float(M_PI);
                }
                ++fan[e.target];
            } else {
                map_slot_set_step(s, 2);
            }
        }
        // A stopping arrow leaves the order list in the same update, so a player who picks
        // a new point is never in the list twice.
        if (map_slot_step(s) == 2) {
            map_slot_set_step(s, 0);
            stop(s);
        }
        if (s.obj && (s.flags & 0x2)) aet_obj_update(s.obj);
        if (map_slot_step(s) == 0) n = map->ally_order.erase(n);
        else n = map->ally_order.next(n);
    }
}

void map_arrows_draw(MapHud* map, int group) {
    for (MapAllyArrowEntry& e : map->ally_arrows)
        if (e.used && arrow_group(e.flags) == group) map_draw_slot(map, e.slot);
}

// ---- Collectibles.

void map_collectibles_release(MapHud* map) { map->collectibles.clear(); }

void map_collectibles_update(MapHud* map) {
    map->collectibles.for_each([](MapCollectibleEntry& e) { e.used = 0; });
    // Static, so the buffer stays off the stack; the function must not be entered twice at once.
    static MapCollectible objs[kMapCollectibleCap];
    for (int g = 1; g <= 3; ++g) {
        if (!mapw::collectible_group(g)) continue;
        int n = mapw::collectibles(g, objs, kMapCollectibleCap);
        n = n < 0 ? 0 : n > kMapCollectibleCap ? kMapCollectibleCap : n;
        for (int i = 0; i < n; ++i) {
            const MapCollectible& o = objs[i];
            // The first group shows an object just while a is set; the other two also show it for
            // b.
            if (!(g == 1 ? o.a : (o.a || o.b))) continue;
            // The lookup uses the key alone and an existing entry keeps its kind, so keys must
            // differ between the groups.
            MapCollectibleEntry* e = map_collectible_find(map, o.key);
            if (!e) {
                e = map_collectible_add(map);
                if (!e) continue;
                aet_obj_create_array(&e->slot, 1);
                map_slot_set_step(e->slot, 0);
                e->slot.flags = 3;
                e->key = o.key;
                e->kind = g - 1;
                // The count comes from the low 16 bits of the key, so it cannot change during the
                // life of the entry.
                if (g == 3) e->count = o.key & 0xFFFF;
            }
            e->used = 1;
            e->b = o.b;
            e->a = o.a;
            project(map, o.pos, e->pos);
        }
    }
    for (MapCollectibleEntry* e = map->collectibles.first(); e;) {
        if (!e->used) {
            e = map->collectibles.erase(e);  // frees its layout
            continue;
        }
        AetSlot& s = e->slot;
        if (s.obj) s.obj->priority = map->layer;
        if (e->kind == 1) {
            if (map_slot_step(s) == 0) {
                aet_obj_setup_segment_loop(kMapLayout, 0, &s.obj, e->a ? "aether_spring" : "aether_notice", nullptr,
                                           "loop_st", "loop_st", nullptr, map->layer);
                if (s.obj) s.obj->flags |= AET_OBJ_LOOP | kMapLayoutFlag | AET_OBJ_VISIBLE;
                map_slot_set_last(s, e->a);
                map_slot_set_step(s, 1);
            } else if (map_slot_last(s) != e->a) {
                // The other composition is set up in the next update, when the step is 0 again.
                stop(s);
                map_slot_set_step(s, 0);
            }
            if (s.obj) s.obj->scale[0] = s.obj->scale[1] = map->zoom;
        } else if (e->kind == 0 && map_slot_step(s) == 0) {
            aet_obj_setup_comp(kMapLayout, 0, &s.obj, "aether_crystal", map->layer);
            if (s.obj) s.obj->flags |= AET_OBJ_LOOP | kMapLayoutFlag | AET_OBJ_VISIBLE;
            map_slot_set_step(s, 1);
        }
        aet_obj_set_pos(&s.obj, e->pos[0], e->pos[1], 0.0f);
        if (s.obj && (s.flags & 0x2)) aet_obj_update(s.obj);
        switch (e->kind) {
        case 1: e->sprite = e->a ? 0x20F22 : 0x20F21; break;
        case 2: e->sprite = e->a ? 0x20EDC : e->b ? 0x20EDB : 0x20EDA; break;
        default: e->sprite = -1; break;
        }
        if (e->kind == 2) {
            // Five count sprites follow each other from 0x20ED5. A count of 7 is held to 4 and
            // gives 0x20ED9; one more would reach 0x20EDA, a state icon of this same kind.
            const int c = e->count < 0 ? 0 : e->count > 4 ? 4 : e->count;
            e->count_sprite = 0x20ED5 + c;
        } else {
            e->count_sprite = -1;
        }
        e = map->collectibles.next(e);
    }
}

void map_collectibles_draw(MapHud* map, int kind) {
    map->collectibles.for_each([&](MapCollectibleEntry& e) {
        if (!e.used || e.kind != kind) return;
        if (aet_obj_is_active(&e.slot.obj)) map_draw_slot(map, e.slot);
        map_draw_icon(map, e.sprite, e.pos, 0.0f);
        map_draw_icon(map, e.count_sprite, e.pos, 0.0f);
    });
}
