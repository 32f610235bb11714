// Machines, the two radars with their range rings, and field objects on the map; the core
// pictures and the item markers.
#include <cmath>

#include "hud/map_hud.h"
#include "hud/map_world.h"

namespace {
// Class by machine kind, used as the draw group. Class 0 skips the life and display rules, class 1
// adds the extra yaw, and kinds above 10 get class 3 in the draw.
const int kClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
constexpr uint32_t kUnseenTint = 0xFF666666u;

// The kind sits in bits 12 to 19 of the key: 0x5123 gives 5. The mask keeps the result within 0 to
// 255 even for a negative key.
int machine_kind(int32_t key) { return (key >> 12) & 0xFF; }

// Sprite by kind and relation 0..2; the large style differs in kinds 5 and 9.
int32_t machine_sprite(int kind, int relation, bool large) {
    static const int32_t kRows[7][3] = {
        {0x20EFB, 0x20F4C, 0x20F66},  // 0
        {0x20EF3, 0x20F44, 0x20F65},  // 1, 6, 7, 10
        {0x20EF0, 0x20F41, 0x20F63},  // 2
        {0x20F0E, 0x20F60, 0x20F1B},  // 3, 8
        {0x20EEC, 0x20F3B, 0x20F62},  // 4
        {0x20EF4, 0x20F45, 0x20F12},  // 5, 9 small
        {0x20EF5, 0x20F46, 0x20F13},  // 5, 9 large
    };
    // Maps a kind to its sprite row. Kind 9 gives row 5, which becomes row 6 in the large style.
    static const int kRowOf[11] = {0, 1, 2, 3, 4, 5, 1, 1, 3, 5, 1};
    // Kinds without a row yield -1 instead of reading past the tables.
    if (kind < 0 || kind > 10) return -1;
    int row = kRowOf[kind];
    if (row == 5 && large) row = 6;
    // Relation 3, a machine ridden by the own player, borrows the own column. Callers must pass 0
    // to 3, as there is no range check.
    return kRows[row][relation == 3 ? 0 : relation];
}

// Also decides whether the radar rings are drawn, not only the marks on destroyed objects. Without
// an own record the answer is yes whatever the option says.
bool destroyed_mark_allowed() { return mapw::own_destroyed_mark_option() || !mapw::own_record_exists(); }

void project(const MapHud* map, const Vec3& p, float out[3]) {
    const float world[3] = {p.x, p.y, p.z};
    map_world_to_screen(world, map, out);
}
}  // namespace

// Draws the machines of one class and one relation, so the caller controls the stacking through
// the order of its calls. Nothing is kept between calls.
void map_machines_draw(MapHud* map, int group, int relation) {
    MapPlayer me;
    const int own = mapw::own_player();
    const int own_team = own >= 0 && mapw::player(own, me) ? me.team : -1;
    const bool large_style = map->zoom_level == 1 || map->mode == 2;
    const int n = mapw::machine_count();
    for (int i = 0; i < n; ++i) {
        MapMachine m;
        if (!mapw::machine_at(i, m) || m.hidden) continue;
        // Riding is tested first. The resulting 3 matches none of the display rules below, so they
        // do not hide or tint the player's own ride.
        const int rel = m.ridden_by_own ? 3 : m.owner == own_team ? 0 : m.owner == -1 ? 2 : 1;
        float pos[3];
        project(map, m.pos, pos);
        float yaw = m.yaw;
        const int kind = machine_kind(m.key);
        const int cls = kind <= 10 ? kClass[kind] : 3;
        if (cls == 1 && m.has_extra_yaw) yaw += m.extra_yaw;
        bool visible = true;
        uint32_t colour = 0xFFFFFFFFu;
        // Class 0 bypasses this block and is drawn even with no life left.
        if (cls != 0) {
            visible = m.life_ratio > 0;
            switch (map->display_rule) {
            case 1: if (rel == 0 || rel == 1) visible = false; break;
            case 2: if (rel == 1) visible = false; break;
            case 3: if (rel == 1 && map->jamming) visible = false; break;
            // The one rule that keeps an unseen rider's machine on the map, only darkened. Jamming
            // plays no part in it.
            case 4: if (rel == 1 && !m.rider_seen) colour = kUnseenTint; break;
            default: if (rel == 1 && (map->jamming || !m.rider_seen)) visible = false; break;
            }
        }
        if (!visible || cls != group || rel != relation) continue;
        // On a map that is not large, class 0 and neutral class 1 are left out; the other
        // combinations still draw.
        if (group == 0 && !map_large(map)) continue;
        if (group == 1 && relation == 2 && !map_large(map)) continue;
        map_draw_icon(map, machine_sprite(kind, rel, large_style), pos, map->rotation - yaw, colour);
    }
}

// Binds up to two radars to field objects by key. Sprite, position and life are filled in later by
// the update, so an update has to run before anything is drawn.
void map_radars_init(MapHud* map) {
    for (MapRadarEntry& r : map->radars) {
        aet_obj_create_array(&r.range, 1);
        r.range.r0 = r.range.r1 = r.range.r2 = r.range.r3 = 0;
        r.range.flags = 3;
        r.used = 0;
        r.sprite = -1;
        r.key = -1;
        r.index = -1;
        r.relation = 0;
        r.life_ratio = 0;
    }
    int used = 0;
    const int n = mapw::field_object_count();
    // Takes the first two objects of kind 0 with a valid key and ignores further ones. With fewer
    // than two, the remaining entry stays unused.
    for (int i = 0; i < n && used < 2; ++i) {
        MapFieldObject f;
        if (!mapw::field_object_at(i, f) || f.key < 0 || f.kind != 0) continue;
        MapRadarEntry& r = map->radars[used++];
        r.used = 1;
        // The key is what the update looks the object up by; the index is only recorded.
        r.key = f.key;
        r.index = i;
    }
}

// Releases only the ring layouts. The entries keep their key and used mark, so init must run again
// before the next update.
void map_radars_release(MapHud* map) {
    for (MapRadarEntry& r : map->radars) aet_obj_release(&r.range.obj);
}

void map_radars_update(MapHud* map) {
    for (MapRadarEntry& r : map->radars) {
        if (!r.used) continue;
        MapFieldObject f;
        if (!mapw::field_object_by_key(r.key, f)) {
            // The key no longer names an object: drop the icon and the ring rather than
            // keep showing a radar that is gone; a key that resolves again brings them back.
            r.sprite = -1;
            r.life_ratio = 0;
            // Going back to step 0 lets the ring be set up again once the key resolves to a radar
            // with life.
            if (map_slot_step(r.range) != 0) {
                aet_obj_stop(&r.range.obj);
                map_slot_set_step(r.range, 0);
            }
            continue;
        }
        // An object not placed keeps the values of the previous update. One that has not been
        // placed since init still has sprite -1 and is not drawn.
        if (!f.placed) continue;
        project(map, f.pos, r.pos);
        // Only two relations exist here: an owner of -1 counts as 1 unless the own side is -1 too.
        r.relation = f.owner != mapw::own_side() ? 1 : 0;
        // A maximum of zero or less yields 0, which avoids the division and reads as destroyed.
        r.life_ratio = f.life_max > 0 ? f.life / f.life_max : 0.0f;
        AetSlot& s = r.range;
        if (map_slot_step(s) == 0 && r.life_ratio > 0) {
            aet_obj_setup_segment_loop(kMapLayout, 0, &s.obj, "b_radar", nullptr, "loop_st", "loop_st", nullptr,
                                       map->layer);
            if (s.obj) s.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP | AET_OBJ_VISIBLE;
            map_slot_set_step(s, 1);
        }
        if (map_slot_step(s) == 1) {
            if (r.life_ratio <= 0) {
                // The step 2 block below runs in the same call, so the ring goes out as soon as
                // life reaches zero and can start again from step 0.
                map_slot_set_step(s, 2);
            } else if (s.obj) {
                s.obj->pos[0] = r.pos[0];
                s.obj->pos[1] = r.pos[1];
                // The ring grows with the map zoom to keep covering the same ground: a zoom of 2
                // gives a scale of 1.7.
                s.obj->scale[0] = s.obj->scale[1] = map->zoom * 0.85f;
            }
        }
        if (map_slot_step(s) == 2) {
            map_slot_set_step(s, 0);
            aet_obj_stop(&s.obj);
            aet_obj_set_visible(&s.obj, false);
        }
        if (s.obj) aet_obj_update(s.obj);
        r.sprite = r.relation == 0 ? 0x20EFC : 0x20F4D;
    }
}

// Layer 0 draws the icon and its destroyed mark, any other layer the range ring. Two calls per
// relation let the caller put other things between them.
void map_radars_draw(MapHud* map, int layer, int relation) {
    if (!map_large(map)) return;
    for (MapRadarEntry& r : map->radars) {
        if (!r.used || r.relation != relation) continue;
        const bool marks = destroyed_mark_allowed();
        if (r.sprite < 0) continue;  // not resolved (yet), or its object is gone
        if (layer == 0) {
            map_draw_icon(map, r.sprite, r.pos, 0.0f);
            if (r.life_ratio <= 0 && marks) map_draw_icon(map, 0x20F6B, r.pos, 0.0f);
        } else if (marks) {
            map_draw_slot(map, r.range);
        }
    }
}

// Draws kind 1 objects straight from the world, while kind 0 goes through the radar entries.
void map_field_objects_draw(MapHud* map, int relation) {
    if (!map_large(map)) return;
    static const int32_t kSprites[3] = {0x20EF2, 0x20F43, 0x20F64};
    const int side = mapw::own_side();
    const int n = mapw::field_object_count();
    for (int i = 0; i < n; ++i) {
        MapFieldObject f;
        if (!mapw::field_object_at(i, f) || f.key < 0 || f.kind != 1 || !f.placed) continue;
        const int rel = f.owner == side ? 0 : f.owner == -1 ? 2 : 1;
        if (rel != relation) continue;
        float pos[3];
        project(map, f.pos, pos);
        const float yaw = f.yaw - float(M_PI);
        map_draw_icon(map, kSprites[rel], pos, map->rotation - yaw);
        // The mark is drawn with rotation 0, so it stays upright while the object's icon turns.
        if (f.life <= 0 && destroyed_mark_allowed()) map_draw_icon(map, 0x20F6B, pos, 0.0f);
    }
}

void map_core_draw(MapHud* map) {
    if (map->core_sprite[0] == -1 && map->core_sprite[1] == -1) return;
    for (int k = 0; k < 2; ++k) {
        const int point = mapw::core_point(k);
        Vec3 p{};
        // The -1 test comes first so that point_position is not asked about a missing point. The
        // sprite is tested per core because the early return only covers both being absent.
        if (point == -1 || !mapw::point_position(point, p) || map->core_sprite[k] == -1) continue;
        float pos[3];
        project(map, p, pos);
        // Core pictures scale with the zoom, unlike the icons drawn with the default scale.
        map_draw_icon(map, map->core_sprite[k], pos, map->rotation, 0xFFFFFFFFu, 1.0f, map->zoom);
    }
}

void map_item_draw(MapHud* map) {
    // The buffer is static and shared by all calls, so this must not run on two threads at once.
    static MapItemMark marks[256];
    MapPlayer me;
    const int own = mapw::own_player();
    const int own_team = own >= 0 && mapw::player(own, me) ? me.team : -1;
    const int n = mapw::item_marks(marks, 256);
    // The second bound protects the buffer if the returned count is larger than 256.
    for (int i = 0; i < n && i < 256; ++i) {
        const MapItemMark& it = marks[i];
        if (!(it.flags & 0x80000000u)) continue;
        // Bit 31 marks an entry in use and bit 0 gives the team: 0x80000001 is team 0, 0x80000000
        // is team 1.
        const int team = (it.flags & 1u) ? 0 : 1;
        float pos[3];
        project(map, it.pos, pos);
        // Own items show regardless of jamming; others need to be spotted and the map not jammed.
        // Without an own player own_team is -1, so both teams take the second path.
        if (team == own_team) map_draw_icon(map, 0x20EAF, pos, 0.0f);
        else if (!map->jamming && it.spotted) map_draw_icon(map, 0x20EB1, pos, 0.0f);
    }
}
