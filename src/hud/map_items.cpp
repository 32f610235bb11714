// Items on the map: six sensor lists with their range and result layouts, timed items with
// a countdown, the own robot's carried item, deployed items, items the search option
// reveals, and two kinds of happenings. Items of the other team are subject to jamming and
// to being spotted.
#include <cmath>
#include <cstdio>

#include "hud/map_hud.h"
#include "hud/map_world.h"
#include "render/spr_queue.h"

namespace {
constexpr int kMaxItems = 256;  // items read per key in one update
// Item key read for each sensor list. The position in this table is the list number used by
// sensor_sprite, by the switch in map_sensors_update and by the layer tables in map_sensors_draw,
// so a change of order must be made in all of them.
const int kSensorKey[6] = {9, 7, 14, 19, 32, 34};

// Scratch buffer shared by the update and draw functions here. Each read overwrites it, so a
// reference into it holds only until the next read_items or items_of_owner call; finish one key
// before reading another.
MapItem g_items[kMaxItems];

void project(const MapHud* map, const Vec3& p, float out[3]) {
    const float world[3] = {p.x, p.y, p.z};
    map_world_to_screen(world, map, out);
}

// Without an own player the result is -1, which matches neither team from item_team, so every item
// then counts as the other team's.
int own_team() {
    MapPlayer me;
    const int own = mapw::own_player();
    return own >= 0 && mapw::player(own, me) ? me.team : -1;
}

// Bit 0 set means team 0, clear means team 1.
int item_team(const MapItem& it) { return (it.flags & 1u) ? 0 : 1; }

// Pitch and yaw of a direction; false (left alone) for a null direction.
bool direction_angles(const Vec3& d, float& pitch, float& yaw) {
    // Tested per component: the direction counts as null only when all three are tiny. Callers
    // zero the angles first where they need a defined result.
    const float e = 0.00001f;
    if (std::fabs(d.x) < e && std::fabs(d.y) < e && std::fabs(d.z) < e) return false;
    pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    // Yaw 0 points along -z. A direction of (-1, 0, 0) gives atan2(1, 0), a quarter turn.
    yaw = std::atan2(-d.x, -d.z);
    return true;
}

int read_items(int key) {
    const int n = mapw::items_of_key(key, g_items, kMaxItems);
    // The count is clamped to the buffer, so callers can loop to it without a check of their own;
    // a negative count becomes an empty list.
    return n < 0 ? 0 : n > kMaxItems ? kMaxItems : n;
}

void stop(AetSlot& s) {
    aet_obj_stop(&s.obj);
    aet_obj_set_visible(&s.obj, false);
}

// Takes separate x and y scales and a blend mode, which map_draw_icon does not offer. A negative
// sprite id draws nothing, so tables may hold -1 for "no sprite".
void draw_sprite(const MapHud* map, int32_t sprite, const float pos[3], float rot, float sx, float sy, int blend) {
    if (sprite < 0) return;
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = uint32_t(sprite);
    const float a = map->alpha * 255.f;
    // White with the map's opacity in the top byte, clamped before the shift. An alpha of 0.5
    // gives 127.5, cut to 127, so the colour is 0x7FFFFFFF.
    r.color = 0xFFFFFFu | uint32_t(a <= 0 ? 0 : a >= 255 ? 255 : uint32_t(a)) << 24;
    r.pos[0] = pos[0];
    r.pos[1] = pos[1];
    r.scale[0] = sx;
    r.scale[1] = sy;
    r.rot[2] = rot;
    r.flags = SPR_ALIGN_CC;
    r.blend = blend;
    r.priority = map->layer;
    r.target = map->target;
    spr_draw(&r);
}

int32_t sensor_sprite(int list, int range_kind, int other) {
    switch (list) {
    case 0: return other ? 0x20F50 : 0x20EFF;
    case 1:
        if (range_kind == 1) return other ? 0x20E50 : 0x20E43;
        // Kinds 2 and 3 have no icon; sensor_slots gives them the result layout instead. List 2
        // falls to the default and is shown by its range layout alone.
        if (range_kind == 2 || range_kind == 3) return -1;
        return other ? 0x20E51 : 0x20E44;
    case 3: return other ? 0x20F4F : 0x20EFE;
    case 4: return other ? 0x20F5A : 0x20F08;
    case 5: return other ? 0x20EB2 : 0x20EB0;
    default: return -1;
    }
}

// Runs the two layouts of one entry. The range layout steps from 0 (idle) to 1 (running) to 2
// (stopping) and back to 0. The steps are tested in that order, so a layout started here is also
// placed in the same call, and a disarmed one is stopped at once.
void sensor_slots(MapHud* map, MapSensorEntry& e) {
    AetSlot& range = e.slots[0];
    if (range.obj) range.obj->priority = map->layer;
    if (map_slot_step(range) == 0 && e.armed) {
        bool set = false;
        if (e.range_kind == 1) {
            aet_obj_setup_segment_loop(kMapLayout, 0, &range.obj, "i_sensor", nullptr, "loop_st", "loop_st", nullptr,
                                       map->layer);
            set = true;
        } else {
            char a[16], b[16], c[16];
            bool from_start = false, to_end = false;
            // An arc that rounds to 0 yields no markers; the step then stays 0 and the setup is
            // tried again on the next update. Once running, a changed arc has no effect until the
            // sensor is disarmed and armed again.
            if (map_scouter_markers(e.arc, a, b, c, from_start, to_end)) {
                aet_obj_setup_segment_loop(kMapLayout, 0, &range.obj, "b_scouter2", from_start ? nullptr : a, b, b,
                                           to_end ? nullptr : c, map->layer);
                set = true;
            }
        }
        if (set) {
            // The visible bit must be set on each start because stop() hides the layout.
            if (range.obj) range.obj->flags |= kMapLayoutFlag | AET_OBJ_LOOP | AET_OBJ_VISIBLE;
            map_slot_set_step(range, 1);
        }
    }
    if (map_slot_step(range) == 1) {
        if (!e.armed) {
            map_slot_set_step(range, 2);
        } else if (range.obj) {
            // Scale 1 stands for a range of 50 at map scale 1 and zoom 1: 50 * 1 * 0.02 * 1 = 1.
            // Zooming to 2 doubles it.
            const float s = e.range * map->scale * 0.02f * map->zoom;
            range.obj->pos[0] = e.pos[0];
            range.obj->pos[1] = e.pos[1];
            range.obj->scale[0] = s;
            // Kind 1 stretches along x only, so its length follows the range while its width stays
            // fixed.
            range.obj->scale[1] = e.range_kind == 1 ? 1.0f : s;
            range.obj->rot[2] = map->rotation - e.yaw;
        }
    }
    if (map_slot_step(range) == 2) {
        map_slot_set_step(range, 0);
        stop(range);
    }
    if (range.obj) aet_obj_update(range.obj);

    AetSlot& result = e.slots[1];
    if (result.obj) result.obj->priority = map->layer;
    // Set up once per entry: nothing here returns this step to 0, so the layout keeps the team and
    // kind it started with until the entry is released.
    if (map_slot_step(result) == 0 && (e.range_kind == 2 || e.range_kind == 3)) {
        aet_obj_setup_segment(kMapLayout, 0, &result.obj, e.other ? "r_res_2" : "b_res_2", nullptr, "loop_st",
                              map->layer);
        if (result.obj) {
            result.obj->flags |= kMapLayoutFlag | AET_OBJ_VISIBLE;
            // Kind 2 holds the layout paused, kind 3 lets it loop.
            if (e.range_kind == 2) {
                result.obj->flags &= ~AET_OBJ_LOOP;
                aet_obj_pause(&result.obj);
            } else {
                result.obj->flags |= AET_OBJ_LOOP;
            }
        }
        map_slot_set_step(result, 1);
    }
    if (map_slot_step(result) == 1 && result.obj) {
        result.obj->pos[0] = e.pos[0];
        result.obj->pos[1] = e.pos[1];
        result.obj->rot[2] = map->rotation - e.yaw;
    }
    if (result.obj) aet_obj_update(result.obj);
}
}  // namespace

bool map_scouter_markers(float arc, char a[16], char b[16], char c[16], bool& a_start, bool& c_end) {
    if (!(arc > 0)) arc = 0;  // NaN too
    if (arc > 360) arc = 360;
    // Rounds to the nearest 30 degrees. An arc of 100 gives n = 3 and the markers 60d_end, 90d_st
    // and 90d_end; 15 gives n = 1, while 10 gives 0 and no layout. At 360, n = 12 and the segment
    // runs to the composition's end.
    const int n = int(std::floor(arc / 30.0f + 0.5f));
    a_start = c_end = false;
    a[0] = b[0] = c[0] = 0;
    if (n <= 0) return false;
    if (n == 1) a_start = true;
    else std::snprintf(a, 16, "%dd_end", 30 * (n - 1));
    std::snprintf(b, 16, "%dd_st", 30 * n);
    if (n == 12) c_end = true;
    else std::snprintf(c, 16, "%dd_end", 30 * n);
    return true;
}

// The item key is what ties an entry to the same item from one update to the next.
MapSensorEntry* map_sensor_find(int list, MapHud* map, int32_t key) {
    if (!map || list < 0 || list >= 6) return nullptr;
    for (MapSensorEntry* e = map->sensors[list].first(); e; e = map->sensors[list].next(e))
        if (e->key == key) return e;
    return nullptr;
}

// Releases the two layouts but leaves the entry in its list; removal is done by erase or clear.
void map_sensor_entry_release(MapSensorEntry* entry) {
    if (!entry) return;
    aet_obj_release(&entry->slots[0].obj);
    aet_obj_release(&entry->slots[1].obj);
}

void map_sensors_release(MapHud* map) {
    for (auto& l : map->sensors) l.clear();  // entries free their layouts
}

// Mark and sweep: all entries are unmarked, each item that may be shown marks or creates its
// entry, and the last loop erases those left unmarked and updates the others.
void map_sensors_update(MapHud* map) {
    const int mine = own_team();
    for (auto& l : map->sensors) l.for_each([](MapSensorEntry& e) { e.used = 0; });
    for (int L = 0; L < 6; ++L) {
        const int n = read_items(kSensorKey[L]);
        for (int i = 0; i < n; ++i) {
            const MapItem& it = g_items[i];
            const int other = item_team(it) != mine ? 1 : 0;
            if (other) {
                // Skipping leaves an existing entry unmarked, so jamming removes the other team's
                // entries and they are created afresh when it ends.
                if (map->jamming) continue;
                bool spotted = it.spotted;
                if (L == 2) {
                    MapPlayer owner;
                    // List 2 goes by whether the item's owner has been seen, not by the item's own
                    // spotted state. An owner without a player record keeps it hidden.
                    spotted = mapw::player(it.owner, owner) && owner.seen;
                }
                if (!spotted) continue;
            }
            MapSensorEntry* e = map_sensor_find(L, map, it.key);
            if (!e) {
                e = map_sensor_add(map, L);
                if (!e) continue;  // the list is full: the item is not shown
                aet_obj_create_array(e->slots, 2);
                for (AetSlot& s : e->slots) {
                    s.flags = 3;
                    map_slot_set_step(s, 0);
                }
                e->key = it.key;
            }
            e->used = 1;
            project(map, it.pos, e->pos);
            e->armed = (it.flags & 0x80000u) ? 1 : 0;
            e->range = it.range;
            e->other = other;
            // Entries persist between updates and direction_angles leaves the angles alone for a
            // null direction, so without this reset an old heading would remain.
            e->pitch = e->yaw = e->roll = 0;
            MapArms arms;
            const bool alt = (it.flags & 0x400000u) != 0;
            // An arms id outside the table reads record 0; the alternate record is the one
            // the arms record names.
            const int arms_id = it.arms >= 0 && it.arms <= 1010 ? it.arms : 0;
            const bool have_arms = mapw::arms(arms_id, alt, arms);
            // Chooses arc, range kind and heading per list. Arcs are in degrees: 360 gives the
            // full circle, and 0, used where the arms record cannot be read, gives no arc layout.
            switch (L) {
            case 0:
                direction_angles(it.dir, e->pitch, e->yaw);
                e->arc = 360;
                e->range_kind = -1;
                break;
            case 1:
                e->range_kind = have_arms ? arms.range_kind : -1;
                if (e->range_kind == 1) {
                    direction_angles(it.dir, e->pitch, e->yaw);
                    // The arc is unused for kind 1, whose "i_sensor" layout needs no markers.
                    e->arc = 0;
                } else {
                    e->arc = 360;
                }
                break;
            case 2:
                direction_angles(it.dir, e->pitch, e->yaw);
                e->arc = have_arms ? arms.search_angle[0] : 0;
                e->range_kind = -1;
                break;
            case 3:
                e->arc = 360;
                e->range_kind = -1;
                break;
            case 4:
                e->range_kind = have_arms ? arms.range_kind : -1;
                e->arc = 360;
                break;
            default:
                e->range_kind = have_arms ? arms.range_kind : -1;
                direction_angles(it.dir, e->pitch, e->yaw);
                e->arc = have_arms ? arms.search_angle[1] : 0;
                break;
            }
        }
    }
    for (int L = 0; L < 6; ++L) {
        MapSensorList& list = map->sensors[L];
        for (MapSensorEntry* e = list.first(); e;) {
            if (!e->used) {
                // erase hands back the entry to continue with, so next must not be called on the
                // erased one.
                e = list.erase(e);  // frees its layouts
                continue;
            }
            sensor_slots(map, *e);
            e->sprite = sensor_sprite(L, e->range_kind, e->other);
            e = list.next(e);
        }
    }
}

void map_sensors_draw(int layer, MapHud* map, int relation) {
    static const int kSpriteLayer[12] = {0, -1, -1, -1, -1, -1, 3, -1, 4, -1, 5, -1};
    static const int kRangeLayer[12] = {-1, 0, -1, -1, -1, -1, -1, 3, -1, 4, -1, 5};
    if (!map || layer < 0 || layer > 11) return;
    // Layers 2 to 5 are resolved first because both tables hold -1 there. The other layers appear
    // in exactly one table: layer 6 is the icon of list 3, layer 7 its range.
    int list = layer == 2 || layer == 3 || layer == 4 ? 1 : layer == 5 ? 2 : -1;
    if (list < 0) list = kSpriteLayer[layer] >= 0 ? kSpriteLayer[layer] : kRangeLayer[layer];
    map->sensors[list].for_each([&](MapSensorEntry& e) {
        if (!e.used || e.other != relation) return;
        const float rot = map->rotation - e.yaw;
        if (layer == 2) {
            map_draw_icon(map, e.sprite, e.pos, rot);
            // The result layout shares the icon's layer, since kinds 2 and 3 have no icon.
            map_draw_slot(map, e.slots[1]);
        } else if (layer == 3) {
            // List 1 splits its ranges over two layers: circles here, the kind 1 strips on layer
            // 4.
            if (e.range_kind != 1) map_draw_slot(map, e.slots[0]);
        } else if (layer == 4) {
            if (e.range_kind == 1) map_draw_slot(map, e.slots[0]);
        } else if (layer == 5 || kRangeLayer[layer] >= 0) {
            map_draw_slot(map, e.slots[0]);
        } else {
            map_draw_icon(map, e.sprite, e.pos, rot);
        }
    });
}

// ---- Timed items.

void map_timed_items_init(MapHud* map) {
    for (MapTimedItemEntry& e : map->timed_items) {
        // Creates a layout only where there is none, so a repeated init resets the entry and keeps
        // its object.
        if (!e.slot.obj) aet_obj_create_array(&e.slot, 1);
        e.slot.flags = 3;
        map_slot_set_step(e.slot, 0);
        e.cls = 0;
        e.sprite = -1;
        e.shown = 0;
        e.other = 0;
        for (float& v : e.pos) v = 0;
        e.pitch = e.yaw = 0;
        e.remaining = 0;
    }
}

void map_timed_items_release(MapHud* map) {
    // These entries sit in a fixed array and have no destructor of their own, so their layouts are
    // released here.
    for (MapTimedItemEntry& e : map->timed_items) aet_obj_release(&e.slot.obj);
}

void map_timed_items_update(MapHud* map) {
    const int mine = own_team();
    const int own = mapw::own_player();
    for (MapTimedItemEntry& e : map->timed_items) e.shown = 0;
    static const int kKeys[3] = {4, 27, 13};
    static const int32_t kSprites[3][2] = {{0x20F01, 0x20F52}, {0x20EE9, 0x20F38}, {0x20E40, 0x20E4E}};
    // Marks, by entry index, the items that belong to the own player; only those show a countdown.
    bool own_item[24] = {};
    int next = 0;
    for (int c = 0; c < 3 && next < 24; ++c) {
        const int n = read_items(kKeys[c]);
        for (int i = 0; i < n && next < 24; ++i) {
            const MapItem& it = g_items[i];
            // Entries are handed out by position on each update, not by key, so an item may move
            // to another entry. The entry is taken before the filters: a rejected item still uses
            // one of the 24 and stays hidden.
            MapTimedItemEntry& e = map->timed_items[next++];
            if ((c == 0 && it.arms != 561) || (c == 2 && it.arms != 703)) continue;
            e.cls = c;
            if (!(it.flags & 0x80000u)) continue;
            e.shown = 1;
            project(map, it.pos, e.pos);
            e.pitch = e.yaw = 0;
            direction_angles(it.dir, e.pitch, e.yaw);
            e.other = item_team(it) != mine ? 1 : 0;
            // Frames to seconds at 60 per second. With 150 frames left this is 2.5, drawn as 2; an
            // end already past gives 0.
            const float left = float(it.end_frame - it.frame) / 60.0f;
            e.remaining = left > 0 ? left : 0;
            if (e.other && (map->jamming || !it.spotted)) e.shown = 0;
            // next has already moved on, so the current entry is next - 1.
            own_item[next - 1] = own >= 0 && it.owner == own;
        }
    }
    for (int k = 0; k < 24; ++k) {
        MapTimedItemEntry& e = map->timed_items[k];
        if (!e.shown) continue;
        AetSlot& s = e.slot;
        if (s.obj) s.obj->priority = map->layer;
        if (map_slot_step(s) == 0) {
            aet_obj_setup_comp(kMapLayout, 0, &s.obj, "SBR_time", map->layer);
            if (s.obj) s.obj->flags |= AET_OBJ_LOOP | kMapLayoutFlag;
            map_slot_set_step(s, 1);
        }
        // The countdown shows whole seconds (the digits draw an integer).
        aet_node_set_callback("SBR_time_DM", &s.obj, map_cb_time, uintptr_t(int(e.remaining)));
        // Whole pixels for the layout; the icon itself is drawn at the untruncated position.
        aet_obj_set_pos(&s.obj, std::trunc(e.pos[0]), std::trunc(e.pos[1]), 0.0f);
        // Items of team mates and of the other team keep their icon but not the countdown.
        aet_obj_set_visible(&s.obj, own_item[k]);
        if (s.obj && (s.flags & 0x2)) aet_obj_update(s.obj);
        e.sprite = kSprites[e.cls][e.other ? 1 : 0];
    }
}

void map_timed_items_draw(MapHud* map, int group, int relation) {
    for (MapTimedItemEntry& e : map->timed_items) {
        if (!e.shown || e.other != relation) continue;
        // Groups 0 to 2 draw the icons of that class; group 3 draws the countdown layouts of all
        // classes.
        if (group >= 0 && group <= 2 && e.cls == group) map_draw_icon(map, e.sprite, e.pos, map->rotation - e.yaw);
        else if (group == 3) map_draw_slot(map, e.slot);
    }
}

// ---- Drawn straight from the game state.

void map_carried_item_draw(MapHud* map) {
    const int own = mapw::own_player();
    const int n = read_items(22);
    for (int i = 0; i < n; ++i) {
        const MapItem& it = g_items[i];
        if (own < 0 || it.owner != own) continue;
        float pos[3];
        project(map, it.pos, pos);
        // The heading comes from the gun direction, not from the item's own direction.
        const float yaw = std::atan2(-it.gun.x, -it.gun.z);
        map_draw_icon(map, 0x20F0F, pos, map->rotation - yaw);
    }
}

void map_deployed_items_draw(MapHud* map, int group, int relation) {
    const int mine = own_team();
    for (int key : {25, 26}) {
        const int n = read_items(key);
        for (int i = 0; i < n; ++i) {
            const MapItem& it = g_items[i];
            if ((it.kind != 25 && it.kind != 26) || !it.deployed) continue;
            const int other = item_team(it) != mine ? 1 : 0;
            int g;
            if (key == 25) {
                // Key 25 is shown for the own team only, as group 0. Key 26 is group 1 and covers
                // both teams.
                if (other) continue;
                g = 0;
            } else {
                if (other && (map->jamming || !it.spotted)) continue;
                g = 1;
            }
            if (g != group || other != relation) continue;
            float pos[3];
            project(map, it.deployed_pos, pos);
            float pitch = 0, yaw = 0;
            direction_angles(it.deployed_dir, pitch, yaw);
            const float rot = map->rotation - yaw;
            // The range strip is submitted before the icon. It uses the sensors' range scale along
            // x and keeps its thickness: a range of 100 at map scale 1 and zoom 0.5 gives 1.
            if (g == 1) draw_sprite(map, 0x20FB2, pos, rot, it.range * map->scale * 0.02f * map->zoom, 1.0f, 4);
            static const int32_t kSprites[2][2] = {{0x20EAC, -1}, {0x20EAD, 0x20EAE}};
            draw_sprite(map, kSprites[g][other], pos, rot, 1.0f, 1.0f, 10);
        }
    }
}

void map_search_items_draw(MapHud* map) {
    // Returns only when the own record exists and lacks the option; without a record the items are
    // still listed.
    if (!mapw::own_search_option() && mapw::own_record_exists()) return;
    const int own = mapw::own_player();
    const int n = mapw::items_of_owner(-1, g_items, kMaxItems);
    // This read bypasses read_items, so the bound is checked here; a negative count runs no pass.
    for (int i = 0; i < n && i < kMaxItems; ++i) {
        const MapItem& it = g_items[i];
        if (it.owner == -4 || it.owner == -5 || it.owner == -6) continue;
        // Keeps the own player's items and those with owner -2; without an own player only the
        // latter remain.
        if (!((own >= 0 && it.owner == own) || it.owner == -2)) continue;
        if ((it.flags & 0x200000u) || !(it.type_bits & 4u) || it.usage == 0) continue;
        if (it.kind == 7 || it.kind == 22 || it.kind == 33) continue;
        float pos[3];
        project(map, it.pos, pos);
        // Rotation 0 keeps the icon upright however the map is turned.
        map_draw_icon(map, 0x20E4B, pos, 0.0f);
    }
}

void map_happenings_draw(MapHud* map) {
    MapHappening h[32];
    // Here 16 and 32 are happening kinds; the 32 in the calls below is the buffer's capacity.
    for (int kind : {16, 32}) {
        int n = mapw::happenings(kind, h, 32);
        n = n < 0 ? 0 : n > 32 ? 32 : n;
        for (int i = 0; i < n; ++i) {
            // Entries with a negative index or not active are passed over.
            if (h[i].index < 0 || !h[i].active) continue;
            float pos[3];
            project(map, h[i].pos, pos);
            map_draw_icon(map, kind == 16 ? 0x20E4C : 0x20E3D, pos, 0.0f);
        }
    }
}
