// Stage-information markers on the map: the first eight objects of the stage-information
// table ("CQOJ") with an icon of their owner and their index, and a scouter ring scaled to
// the object's size while a team owns it. On the briefing map the icon is a layout.
#include <cmath>

#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
constexpr uint32_t kBriefLayout = 0x20010;
constexpr int kMarkers = 8;

void stop(AetSlot& s) {
    aet_obj_stop(&s.obj);
    aet_obj_set_visible(&s.obj, false);
}

void run_icon(MapHud* map, MapStageInfoEntry& e, int n, const float whole[3]) {
    AetSlot& s = e.slots[0];
    const int rel = e.relation;
    const int last = map_slot_last(s);
    if (rel != last) {
        if (rel == 0 || rel == 1) {
            aet_obj_setup_segment(kBriefLayout, 0, &s.obj, rel == 0 ? "map_radar_blue" : "map_radar_red", nullptr,
                                  "stop", map->layer);
            if (s.obj) s.obj->flags &= ~AET_OBJ_LOOP;
            aet_obj_resume(&s.obj);
        } else if (last == 0 || last == 1) {
            aet_obj_setup_segment(kBriefLayout, 0, &s.obj, last == 0 ? "map_radar_blue" : "map_radar_red", "stop",
                                  nullptr, map->layer);
            if (s.obj) s.obj->flags &= ~AET_OBJ_LOOP;
            aet_obj_resume(&s.obj);
        } else {
            aet_obj_setup_comp(kBriefLayout, 0, &s.obj, "map_radar_blue", map->layer);
            aet_obj_pause(&s.obj);
        }
        aet_node_set_callback("ID_DM", &s.obj, map_cb_object_id, uintptr_t(n));
        if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_VISIBLE;
        map_slot_set_last(s, rel);
    }
    aet_obj_set_pos(&s.obj, whole[0], whole[1], 0.0f);
}

void run_ring(MapHud* map, MapStageInfoEntry& e) {
    AetSlot& s = e.slots[1];
    if (map_slot_step(s) == 0 && e.relation != 2) {
        aet_obj_setup_segment_loop(kMapLayout, 0, &s.obj, "b_scouter2", "330d_end", "360d_st", "360d_st", nullptr,
                                   map->layer);
        if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP | AET_OBJ_VISIBLE;
        map_slot_set_step(s, 1);
    }
    if (map_slot_step(s) == 1) {
        if (e.relation == 2) {
            map_slot_set_step(s, 2);
        } else if (s.obj) {
            s.obj->scale[0] = s.obj->scale[1] = map->zoom * (map->scale * e.size * 0.02f);
            s.obj->pos[0] = e.pos[0];
            s.obj->pos[1] = e.pos[1];
            s.obj->rot[0] = s.obj->rot[1] = 0;
            s.obj->rot[2] = map->rotation - e.facing[1];
        }
    } else if (map_slot_step(s) == 2) {
        map_slot_set_step(s, 0);
        stop(s);
    }
}
}  // namespace

void map_objinfo_init(MapHud* map) {
    for (MapStageInfoEntry& e : map->stage_info) {
        for (AetSlot& s : e.slots) {
            if (!s.obj) aet_obj_create_array(&s, 1);
            s.flags = 3;
            map_slot_set_step(s, 0);
        }
        map_slot_set_last(e.slots[0], -1);
        e.relation_sprite = e.index_sprite = -1;
        e.shown = 0;
        e.relation = -1;
        for (int k = 0; k < 3; ++k) e.pos[k] = e.facing[k] = 0;
        e.size = 0;
    }
}

void map_objinfo_release(MapHud* map) {
    for (MapStageInfoEntry& e : map->stage_info) aet_obj_free_array(e.slots, 2);
}

void map_objinfo_update(MapHud* map) {
    int own = mapw::own_player();
    own = own < 0 ? 0 : own > 23 ? 23 : own;
    MapPlayer me;
    const int mine = mapw::player(own, me) ? me.team : -1;
    // No task or an inactive one answers no objects: the markers already shown are dropped
    // below like objects gone mid-frame, rather than left standing where they were.
    const int count = mapw::info_object_count();
    static const int32_t kRelationSprite[3] = {0x20E6F, 0x20E83, 0x20E8D};
    for (int n = 0; n < kMarkers; ++n) {
        MapStageInfoEntry& e = map->stage_info[n];
        if (n >= count && !e.shown && map_slot_step(e.slots[1]) == 0) continue;  // never in use
        MapInfoObject o;
        const bool present = n < count && mapw::info_object(n, o);
        // An entry index outside the table names no owner.
        const int owner = present && o.entry >= 0 && o.entry < 32 ? mapw::info_owner(o.entry) : -1;
        e.relation = owner == mine ? 0 : owner == -1 ? 2 : 1;
        if (present) {
            const float world[3] = {o.pos.x, o.pos.y, o.pos.z};
            map_world_to_screen(world, map, e.pos);
            e.facing[0] = o.rot.x, e.facing[1] = o.rot.y, e.facing[2] = o.rot.z;
            e.size = o.size;
        }
        // An object that vanished during the frame is dropped rather than drawn at the
        // origin with no size; its ring stops as for an object without an owner.
        e.shown = present ? 1 : 0;
        const float whole[3] = {std::trunc(e.pos[0]), std::trunc(e.pos[1]), 0.0f};
        for (AetSlot& s : e.slots)
            if (s.obj) s.obj->priority = map->layer;
        if (present && (map->flags & MAP_OBJECTIVES)) run_icon(map, e, n, whole);
        run_ring(map, e);
        for (AetSlot& s : e.slots)
            if (s.obj && (s.flags & 0x2)) aet_obj_update(s.obj);
        e.relation_sprite = kRelationSprite[e.relation];
        e.index_sprite = 0x20E84 + n;
    }
}

void map_objinfo_draw(MapHud* map, int group, int relation) {
    for (MapStageInfoEntry& e : map->stage_info) {
        if (!e.shown || e.relation != relation) continue;
        if (group == 1) {
            if (e.slots[1].obj) map_draw_slot(map, e.slots[1]);
        } else if (group == 0 && (map->flags & MAP_OBJECTIVES)) {
            if (e.slots[0].obj) map_draw_slot(map, e.slots[0]);
        } else if (group == 0) {
            map_draw_icon(map, e.relation_sprite, e.pos, 0.0f);
            map_draw_icon(map, e.index_sprite, e.pos, 0.0f);
        }
    }
}
