// Enemy icons of co-operative battles: the boss with its animated layout, spotted zako
// units and spotted enemy objects. Nothing of this layer shows while radar jamming is on.
#include <cmath>

#include "base/mtxstack.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
// The draw loops below stop at these sizes even if a query reports a higher count, so they never
// read past the static buffers.
constexpr int kMaxZako = 256, kMaxEnemyObjects = 128;

bool boss_down(int state) { return state == 4 || state == 5; }
}  // namespace

void map_boss_init(MapHud* map) {
    MapBossEntry& b = map->boss;
    aet_obj_create_array(&b.icon, 1);
    b.icon.r0 = b.icon.r1 = b.icon.r2 = b.icon.r3 = 0;
    b.icon.flags = 3;
    b.shown = 0;
    b.kind_word = -1;
    for (int i = 0; i < 3; ++i) b.pos[i] = b.angles[i] = 0;
}

void map_boss_release(MapHud* map) { aet_obj_release(&map->boss.icon.obj); }

// The slot step drives a small state machine: 0 builds the layout, 1 loops the normal icon, 2
// loops the first down segment, 3 loops the second, 4 plays the revival once and goes back to 1.
// While the boss is hidden the function returns early, so the step is kept and the animation does
// not advance.
void map_boss_update(MapHud* map) {
    MapBossEntry& b = map->boss;
    b.shown = 0;
    MapBoss boss;
    // map_frames_update refreshes jamming earlier in the same map_update, so this test sees the
    // current frame's value. States up to 2 hide the icon, 3 shows it normal, 4 and 5 show it
    // down.
    if (!mapw::rule().coop || map->jamming || !mapw::boss(boss) || boss.state <= 2) return;
    b.shown = 1;
    b.kind_word = 5;
    Mat4 m;
    mat_identity(m);
    mtx_rotate_zyx(m, boss.angles);
    Vec3 a{};
    mtx_get_euler_zyx(&m, &a);
    b.angles[0] = a.x, b.angles[1] = a.y, b.angles[2] = a.z;
    const float world[3] = {boss.pos.x, boss.pos.y, boss.pos.z};
    map_world_to_screen(world, map, b.pos);

    AetSlot& s = b.icon;
    const char* comp = boss.kind == 1 ? "boss_icon2" : "boss_icon";
    const bool down = boss_down(boss.state);
    // The switch below runs in the same call, so a boss that is already down when first shown
    // leaves step 1 at once.
    if (map_slot_step(s) == 0) {
        aet_obj_setup_segment(kMapLayout, 0, &s.obj, comp, nullptr, "nomal", map->layer);
        if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP;
        map_slot_set_step(s, 1);
    }
    switch (map_slot_step(s)) {
    case 1:
        if (down) {
            aet_obj_set_segment_loop(&s.obj, "nomal", "down", "down", "down1");
            if (s.obj) s.obj->flags |= AET_OBJ_LOOP;
            map_slot_set_step(s, 2);
        }
        break;
    case 2: {
        // A revival more than ten seconds away keeps the first down loop.
        const float due = mapw::boss_revival_in();
        if (due > 10.0f) break;
        aet_obj_set_segment_loop(&s.obj, "down1", "down2", "down1", "down2");
        if (s.obj) s.obj->flags |= AET_OBJ_LOOP;
        map_slot_set_step(s, 3);
        break;
    }
    case 3:
        if (!down) {
            // "down2" through "down_end" and on to the end, once.
            aet_obj_set_segment(&s.obj, "down2", nullptr);
            // Step 4 waits for the layout to finish, so it must not loop here.
            if (s.obj) s.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
            map_slot_set_step(s, 4);
        }
        break;
    case 4:
        if (aet_obj_is_finished(&s.obj)) {
            aet_obj_set_segment(&s.obj, nullptr, "nomal");
            if (s.obj) s.obj->flags |= AET_OBJ_LOOP;
            map_slot_set_step(s, 1);
        }
        break;
    default: break;
    }
    if (s.obj) {
        s.obj->pos[0] = b.pos[0];
        s.obj->pos[1] = b.pos[1];
        s.obj->rot[2] = map->rotation - b.angles[1];
        // The icon scales with the ground and keeps its size relative to the map: zoom 0.5 and
        // scale 2.5 give 3.75.
        s.obj->scale[0] = s.obj->scale[1] = map->zoom * map->scale * 3.0f;
        aet_obj_update(s.obj);
    }
}

void map_boss_draw(MapHud* map) {
    if (map->boss.shown) map_draw_slot(map, map->boss.icon);
}

void map_zako_draw(MapHud* map) {
    if (map->jamming) return;
    static MapZako units[kMaxZako];
    const int n = mapw::zako_units(units, kMaxZako);
    for (int i = 0; i < n && i < kMaxZako; ++i) {
        const MapZako& z = units[i];
        if (z.state == 0 || z.state == 5 || !z.seen) continue;
        const float world[3] = {z.pos.x, z.pos.y, z.pos.z};
        float pos[3];
        map_world_to_screen(world, map, pos);
        map_draw_icon(map, z.alert > 0 ? 0x20F59 : 0x20F57, pos, 0.0f);
    }
}

void map_enemy_objects_draw(MapHud* map, int cls) {
    if (map->jamming) return;
    static MapEnemyObject objs[kMaxEnemyObjects];
    const int n = mapw::enemy_objects(objs, kMaxEnemyObjects);
    const bool large = map->zoom_level == 1 || map->mode == 2;
    static const int32_t kSmall[3] = {0x20F36, 0x20F1F, 0x20F3D};
    static const int32_t kLarge[3] = {0x20F36, 0x20F20, 0x20F3E};
    for (int i = 0; i < n && i < kMaxEnemyObjects; ++i) {
        const MapEnemyObject& o = objs[i];
        if (o.type < 1 || o.type > 4) continue;
        const int e = o.subkind;
        // Subkinds outside 0 to 2 fall into class 3, for example -1 or 7. With cls kept to 0, 1 or
        // 2, as map_draw does, a drawn object's subkind equals its class and stays inside the
        // three-entry icon tables.
        const int ocls = e >= 0 && e <= 2 ? e : 3;
        if (ocls != cls || !o.seen) continue;
        const float world[3] = {o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]};
        float pos[3];
        map_world_to_screen(world, map, pos);
        float yaw = 0;
        // Subkind 0 keeps yaw 0, so its icon turns with the map alone; 1 and 2 also turn with the
        // object, offset by half a turn.
        if (e == 1 || e == 2) {
            Vec3 a{};
            mtx_get_euler_zyx(&o.matrix, &a);
            yaw = a.y + float(M_PI);
        }
        map_draw_icon(map, (large ? kLarge : kSmall)[e], pos, map->rotation - yaw);
        // Drawn second so that this mark lies over the object's own icon; it stays upright
        // whatever the yaw.
        if (o.life <= 0) map_draw_icon(map, 0x20F6B, pos, 0.0f);
    }
}
