// The map record: the stage map table, set-up, the per-frame view update and the order in
// which the map and its layers are drawn.
#include "hud/map_hud.h"

#include <cmath>

#include "base/log.h"
#include "hud/map_world.h"
#include "render/target.h"
#include "render/texture.h"
#include "render/no_display.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {
// Stage 0 is the demo stage (its map is sprite 0 of spr_map_test02.bin); stages without
// a map of ours have no map sprite, so their map width is 0 and the view operations
// leave them alone. The demo ground is 200 m square about the origin: at 2.5 pixels per
// metre it covers the 512-pixel map (5..505), so its points lie apart on the briefing map
// and each can be touched on its own.
MapStageRow make_row(int stage) {
    // At the starting zoom of 0.5 one metre covers 2.5 * 0.5 = 1.25 screen pixels.
    if (stage == 0) return {0x230000, {0x230001, 0x230002}, 2.5f, 255.f, 255.f, 0.5f};
    return {-1, {-1, -1}, 0.51f, 255.f, 255.f, 0.5f};
}

struct StageTable {
    MapStageRow rows[kMapStageCount];
    StageTable() {
        for (int i = 0; i < kMapStageCount; ++i) rows[i] = make_row(i);
    }
};
// The table is built on the first call and kept, so it does not depend on the initialisation order
// of other globals.
const StageTable& stage_table() {
    static const StageTable t;
    return t;
}

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Clamps before the cast, since converting an out-of-range float to uint8_t is undefined. The
// fraction is cut off: 0.5 gives 127.
uint8_t alpha_byte(float a) {
    const float v = a * 255.f;
    return v <= 0 ? 0 : v >= 255.f ? 255 : uint8_t(v);
}

void slot_release(AetSlot& s) { aet_obj_release(&s.obj); }
}  // namespace

// The reference points into the static table and stays valid for the rest of the run. A stage
// outside the table gets row 0.
const MapStageRow& map_stage_row(int stage) {
    return stage_table().rows[stage >= 0 && stage < kMapStageCount ? stage : 0];
}

// The entry owns both layouts, so clearing a sensor list is enough to free them.
MapSensorEntry::~MapSensorEntry() {
    slot_release(slots[0]);
    slot_release(slots[1]);
}
MapCollectibleEntry::~MapCollectibleEntry() { slot_release(slot); }
MapStrikeEntry::~MapStrikeEntry() { slot_release(slot); }

MapHud::~MapHud() {
    // Members release in the reverse order of construction.
    aet_obj_release(&strike_circle.obj);
    delete strikes;
    strikes = nullptr;
    for (auto& e : stage_info) aet_obj_free_array(e.slots, 2);
    collectibles.clear();
    for (auto& e : timed_items) slot_release(e.slot);
    for (auto& l : sensors) l.clear();
    ally_order.clear();
    for (auto& e : ally_arrows) slot_release(e.slot);
    for (auto& v : stage_objects)
        for (auto& e : v) slot_release(e.slot);
    for (auto& e : radars) slot_release(e.range);
    for (auto& e : objectives) aet_obj_free_array(e.slots, 5);
    for (auto& e : control_points) aet_obj_free_array(e.slots, 9);
    slot_release(boss.icon);
    for (auto& e : players) {
        slot_release(e.transfer);
        slot_release(e.own_marker);
        slot_release(e.chat);
    }
    aet_obj_free_array(frames, 9);
}

// Also true while zoom_step is non-zero, even if the level still reads 0.
bool map_large(const MapHud* map) { return map->zoom_level != 0 || map->zoom_step != 0; }

// Queues one centred sprite at a screen position, as produced by map_world_to_screen. A negative
// sprite id means no icon and draws nothing.
void map_draw_icon(const MapHud* map, int32_t sprite, const float pos[3], float rot, uint32_t colour,
                   float alpha_factor, float scale) {
    if (sprite < 0) return;
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = uint32_t(sprite);
    // The top byte of colour is ignored and replaced by the map's alpha: alpha 0.5 with factor 0.5
    // gives 0.25, stored as 63.
    r.color = (colour & 0xFFFFFFu) | uint32_t(alpha_byte(map->alpha * alpha_factor)) << 24;
    r.pos[0] = pos[0];
    r.pos[1] = pos[1];
    r.scale[0] = r.scale[1] = scale;
    r.rot[2] = rot;
    r.flags = SPR_ALIGN_CC;
    r.blend = 10;
    r.priority = map->layer;
    r.target = map->target;
    spr_draw(&r);
}

// Target and alpha are set on every draw because both can change with the map's mode. In a
// windowed mode this sends the layout to the same target as the sprites.
void map_draw_slot(const MapHud* map, AetSlot& slot) {
    if (!slot.obj || !(slot.flags & AET_SLOT_DRAW)) return;
    slot.obj->priority = map->layer;
    slot.obj->target = uint32_t(map->target);
    aet_obj_set_alpha(&slot.obj, clamp01(map->alpha));
    aet_obj_draw(slot.obj);
}

// Puts the record into its starting state for stage n. The view fields come first, because the
// layer set-up at the end receives the map and may read them.
void map_init(int n, MapHud* map) {
    if (!map) return;
    if (n < 0 || n >= kMapStageCount) {
        log_print(11, "map : stage %d has no map row; row 0 is used\n", n);
        n = 0;
    }
    const MapStageRow& row = map_stage_row(n);
    map->map_sprite = row.sprite;
    map->core_sprite[0] = row.core_sprite[0];
    map->core_sprite[1] = row.core_sprite[1];
    map->scale = row.scale;
    map->offset_x = row.offset_x;
    map->offset_z = row.offset_z;
    // All three zoom values start equal, so no easing or transition begins from a stale zoom.
    map->zoom = map->zoom_from = map->zoom_target = row.zoom;
    // Without a sprite the size is 0, and the scroll centre computed from it below is 0 as well.
    map->width = row.sprite >= 0 ? float(spr_get_width(uint32_t(row.sprite))) : 0.f;
    map->height = row.sprite >= 0 ? float(spr_get_height(uint32_t(row.sprite))) : 0.f;
    map->mode = 0;
    map->flags = MAP_CENTRE | MAP_EASED;
    map->zoom_step = map->zoom_level = 0;
    float sw = 0, sh = 0;
    mapw::screen_size(sw, sh);
    map->centre_x = map->centre_from_x = map->centre_to_x = sw * 0.5f;
    map->centre_y = map->centre_from_y = map->centre_to_y = sh * 0.5f;
    map->scroll_x = map->width * 0.5f;
    map->scroll_z = map->height * 0.5f;
    map->rotation = 0;
    map->view_size = map->view_size_from = kMapViewSize[0];
    map->zoom_timer = map->transition_timer = 0;
    // Zero is a usable index, so -1 marks an empty selection.
    for (int& s : map->selections) s = -1;
    // Matches the "nothing to show" result of map_plant_state, so a stage that starts in that
    // state plays no cue on its first frame.
    map->last_plant_state = -1;
    map->jamming = map->alarm = map->prev_alarm = 0;
    const MapRule rule = mapw::rule();
    // The first match wins: show_every_player gives 4 even if bit 15 or 16 is set, and bit 15
    // gives 1 even if bit 16 is set too.
    map->display_rule = rule.show_every_player ? 4 : (rule.flags & (1u << 15)) ? 1 : (rule.flags & (1u << 16)) ? 3 : 0;
    // Has to be set before map_frames_init, which passes the layer to the layouts it creates.
    map->layer = 7.0f;
    map->alpha = map->alpha_setting = 1.0f;
    map->target = 0;
    map_frames_init(map);
    map_players_init(map);
    map_boss_init(map);
    map_points_init(map);
    map_objectives_init(map);
    map_radars_init(map);
    map_units_init(map);
    map_hov_init(map);
    map_ste_init(map);
    map_arrows_init(map);
    // The sensor and collectible lists have no set-up of their own here; releasing them leaves
    // them ready to be filled.
    map_sensors_release(map);
    map_timed_items_init(map);
    map_collectibles_release(map);
    map_objinfo_init(map);
    map_strike_list_init(map);
}

// Frees what the layers hold but not the record itself, which stays with the caller. A null map is
// accepted, as in map_init, map_update and map_draw.
void map_release(MapHud* map) {
    if (!map) return;
    aet_obj_free_array(map->frames, 9);
    for (auto& e : map->players) {
        slot_release(e.transfer);
        slot_release(e.own_marker);
        slot_release(e.chat);
    }
    map_boss_release(map);
    for (auto& e : map->control_points) aet_obj_free_array(e.slots, 9);
    for (auto& e : map->objectives) aet_obj_free_array(e.slots, 5);
    map_radars_release(map);
    map_units_release(map);
    map_hov_release(map);
    map_ste_release(map);
    map_arrows_release(map);
    map_sensors_release(map);  // entries free their layouts
    map_timed_items_release(map);
    map_collectibles_release(map);
    map_objinfo_release(map);
    map_strike_list_release(map);
}

// Advances the view first, then the layers, which place their icons with the finished centre,
// scroll, zoom and rotation. Running a layer earlier would place it with the previous frame's
// view.
void map_update(MapHud* map) {
    if (!map) return;
    // Holds the players for the whole update and lets go in the destructor, so a return added
    // later cannot leave them held.
    struct Hold {
        Hold() { mapw::hold_players(true); }
        ~Hold() { mapw::hold_players(false); }
    } hold;
    const float step = mapw::frame_step();
    // In the windowed modes the layers are drawn opaque into a target and map_draw fades the
    // finished picture with alpha_setting. Using the setting here too would apply the fade twice.
    map->alpha = (map->mode == 1 || map->mode == 2) ? 1.0f : map->alpha_setting;

    if (map->zoom_timer > 0) {
        map->zoom_timer -= step;
        if (map->flags & MAP_EASED) {
            if (map->zoom_timer > 0) {
                const float T = float(int(60.0f * 0.5f));
                // T is 30 frames. A timer above 30 gives a negative fraction, which the clamp
                // turns into 0.
                const float t = clamp01(1.0f - map->zoom_timer / T);
                // Moves by a share of the gap that remains, not of the original distance. With the
                // timer at 15 the share is 0.5, so a zoom of 1.0 heading for 2.0 goes to 1.5 in
                // that frame.
                map->zoom += (map->zoom_target - map->zoom) * t;
            } else {
                // The last step lands exactly on the target, whatever remainder the frame step
                // left in the timer.
                map->zoom_timer = 0;
                map->zoom = map->zoom_target;
            }
        }
    }
    if (map->transition_timer > 0) {
        map->transition_timer -= step;
        const float level_size = kMapViewSize[map->zoom_level];
        if (map->transition_timer > 0) {
            // A linear blend over 15 frames: with 5 frames left s is 2/3, so a centre moving from
            // 300 to 600 stands at 500.
            const float s = clamp01(1.0f - map->transition_timer / 15.0f);
            map->centre_x = map->centre_from_x + (map->centre_to_x - map->centre_from_x) * s;
            map->centre_y = map->centre_from_y + (map->centre_to_y - map->centre_from_y) * s;
            map->view_size = map->view_size_from + (level_size - map->view_size_from) * s;
            // Runs after the easing block, so while both timers are active the transition decides
            // the zoom.
            map->zoom = map->zoom_from + (map->zoom_target - map->zoom_from) * s;
        } else {
            map->transition_timer = 0;
            map->centre_x = map->centre_to_x;
            map->centre_y = map->centre_to_y;
            map->view_size = level_size;
            map->zoom = map->zoom_target;
        }
    }

    Vec3 follow{};
    MapPlayer own;
    const int own_id = mapw::own_player();
    const bool have_own = own_id >= 0 && mapw::player(own_id, own);
    // The camera takes precedence over the player. With neither, follow stays at the origin, and
    // the view centres on offset_x and offset_z.
    if (mapw::camera_mode_8()) follow = mapw::camera_eye();
    else if (have_own) follow = own.pos;
    const float fx = map->offset_x + map->scale * follow.x;
    const float fz = map->offset_z + map->scale * follow.z;
    if (map->flags & MAP_FOLLOW) {
        // Half the visible span in map pixels. A zoom of 0 gives 0 instead of a division by zero.
        const float half = map->zoom != 0 ? map->view_size / map->zoom * 0.5f : 0.0f;
        // Keeps the view inside the map. A view size of 200 at zoom 0.5 shows 400 map pixels, so
        // half is 200 and on a 512-pixel map the scroll stays within 200 to 312. A map of 300
        // pixels is smaller than the view and is centred at 150 instead.
        auto fit = [half](float f, float size) {
            if (size * 0.5f <= half) return size * 0.5f;
            return f < half ? half : f > size - half ? size - half : f;
        };
        map->scroll_x = fit(fx, map->width);
        map->scroll_z = fit(fz, map->height);
    } else if (map->flags & MAP_CENTRE) {
        map->scroll_x = map->width * 0.5f;
        map->scroll_z = map->height * 0.5f;
    } else {
        map->scroll_x = fx;
        map->scroll_z = fz;
    }
    // The heading comes from the own player even when the camera supplies the position. Without a
    // player the map is not turned.
    map->rotation = (map->flags & MAP_TURN) && have_own ? own.rot.y : 0.0f;

    // Stays first in the list, since the later layers read the jamming flag it sets.
    map_frames_update(map);
    map_players_update(map);
    map_boss_update(map);
    map_points_update(map);
    map_objectives_update(map);
    map_radars_update(map);
    map_units_update(map);
    map_hov_update(map);
    map_ste_update(map);
    map_arrows_update(map);
    map_sensors_update(map);
    map_timed_items_update(map);
    map_collectibles_update(map);
    map_objinfo_update(map);
    map_strike_update(map);
    // The alarm lasts one update. Its source has to raise it again before each map_update for the
    // frame to stay on, and the cue plays again once it has been absent for a frame.
    map->alarm = 0;
}

// Queues the ground, then the layers, and in the windowed modes copies the finished picture to the
// screen. Sprites and layouts share the priority map->layer, so the order of the calls decides
// what covers what; moving a call changes the overlap.
void map_draw(MapHud* map) {
    if (!map) return;
    // Every step only queues records, which are dropped without a display.
    if (spr_no_display()) {
        // Resets the target on this path too, so it holds 0 after every draw of a valid map.
        map->target = 0;
        return;
    }
    const bool windowed = map->mode == 1 || map->mode == 2;
    // The layers read this field, so it has to be set before the first one is drawn.
    map->target = windowed ? 1 : 0;
    if (map->map_sprite >= 0) {
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = uint32_t(map->map_sprite);
        // The pivot puts the scroll point on the screen centre, and zoom and rotation act about
        // that point, so the followed position does not drift while the map turns.
        r.pivot[0] = map->scroll_x;
        r.pivot[1] = map->scroll_z;
        r.pos[0] = map->centre_x;
        r.pos[1] = map->centre_y;
        r.scale[0] = r.scale[1] = map->zoom;
        r.rot[2] = map->rotation;
        // Mode 1 uses a fixed alpha for the ground, while the icons above it keep the map's alpha.
        r.color = 0xFFFFFFu | uint32_t(map->mode == 1 ? 0xF2 : alpha_byte(map->alpha)) << 24;
        r.priority = map->layer;
        r.blend = map->mode == 2 ? 9 : 10;
        r.target = map->target;
        spr_draw(&r);
    }

    // The layers in their fixed order, first drawn first (later steps lie on top).
    map_core_draw(map);                                                // 1
    for (int rel : {1, 0}) map_points_draw(map, 2, rel);               // 2
    map_spots2_draw(map);                                              // 3
    map_boss_draw(map);                                                // 4
    for (int rel : {2, 0, 1}) map_hov_draw(map, 2, rel);               // 5
    for (int rel : {2, 0, 1}) map_hov_draw(map, 0, rel);               // 6
    for (int rel : {2, 0, 1}) map_ste_draw(map, 0, rel);               // 7
    map_spots_draw(map);                                               // 8
    map_view_marker_draw(map);                                         // 9
    map_strike_draw(map, 2);                                           // 10
    map_radars_draw(map, 1, 0);                                        // 11
    map_radars_draw(map, 1, 1);
    map_objinfo_draw(map, 1, 0);
    map_objinfo_draw(map, 1, 1);
    // Sensor layers 0 to 11 are each drawn once for both values of rel, but in three groups: these
    // six low in the stack, then 6, 10, 4 and 2, and last 0 and 8. A new layer number has to be
    // added to one of the lists to appear.
    for (int layer : {5, 7, 3, 1, 9, 11})
        for (int rel : {0, 1}) map_sensors_draw(layer, map, rel);
    map_machines_draw(map, 1, 2);                                      // 12
    map_routes_draw(map);                                              // 13
    map_units_draw(map, 0);                                            // 14
    map_units_draw(map, 2);                                            // 15
    for (int rel : {2, 1, 0}) map_machines_draw(map, 0, rel);          // 16
    map_radars_draw(map, 0, 0);                                        // 17
    map_radars_draw(map, 0, 1);
    for (int rel : {2, 0, 1}) map_objinfo_draw(map, 0, rel);           // 18
    for (int rel : {2, 1, 0}) map_points_draw(map, 1, rel);            // 19
    map_field_objects_draw(map, 0);                                    // 20
    map_field_objects_draw(map, 1);
    for (int rel : {1, 0}) map_points_draw(map, 0, rel);               // 21
    for (int rel : {2, 1, 0}) map_points_draw(map, 3, rel);            // 22
    for (int rel : {2, 1, 0}) map_points_draw(map, 4, rel);
    for (int rel : {2, 0, 1}) map_hov_draw(map, 1, rel);               // 23
    for (int rel : {2, 0, 1}) map_ste_draw(map, 1, rel);               // 24
    map_units_draw(map, 1);                                            // 25
    map_units_draw(map, 3);                                            // 26
    map_objectives_draw(map, 1, 2);                                    // 27
    map_objectives_draw(map, 0, 2);                                    // 28
    map_machines_draw(map, 2, 2);                                      // 29
    map_search_items_draw(map);                                        // 30
    map_carried_item_draw(map);                                        // 31
    for (int layer : {6, 10, 4, 2})                                    // 32..35
        for (int rel : {0, 1}) map_sensors_draw(layer, map, rel);
    map_item_draw(map);                                                // 36
    for (int rel : {0, 1})                                             // 37
        for (int g = 0; g < 4; ++g) map_timed_items_draw(map, g, rel);
    map_strike_draw(map, 0);                                           // 38
    map_strike_draw(map, 1);
    for (int layer : {0, 8})                                           // 39, 40
        for (int rel : {0, 1}) map_sensors_draw(layer, map, rel);
    map_deployed_items_draw(map, 0, 0);                                // 41
    map_deployed_items_draw(map, 1, 0);
    map_deployed_items_draw(map, 1, 1);
    map_happenings_draw(map);                                          // 42
    for (int kind = 0; kind < 3; ++kind) map_collectibles_draw(map, kind);  // 43
    map_machines_draw(map, 1, 0);                                      // 44..49
    map_machines_draw(map, 1, 1);
    map_machines_draw(map, 2, 0);
    map_machines_draw(map, 2, 1);
    map_machines_draw(map, 1, 3);
    map_machines_draw(map, 2, 3);
    map_zako_draw(map);                                                // 50
    for (int kind : {4, 5, 7, 6}) map_players_draw(map, 0, kind);      // 51..54
    // Enemy objects are split by class around the player and objective layers: class 2 goes
    // beneath kinds 0, 1 and 3 of the players, while classes 0 and 1 come after the objectives.
    map_enemy_objects_draw(map, 2);                                    // 55
    for (int kind : {0, 1, 3}) map_players_draw(map, 0, kind);         // 56..58
    for (int g : {0, 2, 3})                                            // 59..64
        for (int rel : {0, 1}) map_objectives_draw(map, g, rel);
    for (int rel : {2, 1, 0}) map_objectives_draw(map, 4, rel);        // 65
    map_objectives_draw(map, 5, 0);                                    // 66
    map_objectives_draw(map, 5, 1);                                    // 67
    map_enemy_objects_draw(map, 0);                                    // 68
    map_enemy_objects_draw(map, 1);                                    // 69
    // A second pass for kinds 0 and 3, late in the order so that it lies over the enemy objects
    // and objectives.
    map_players_draw(map, 1, 0);                                       // 70
    map_players_draw(map, 1, 3);
    map_arrows_draw(map, 0);                                           // 71
    map_arrows_draw(map, 2);                                           // 72
    map_arrows_draw(map, 1);                                           // 73

    if (windowed) {
        RenderTarget* rt = rt_get(RT_COMP_SPRITE0);
        // Without the target nothing is copied, but the reset and the frames below still run.
        if (rt) {
            // The side of the square to copy. Mode 1 takes the view size; mode 2 takes the whole
            // map at its zoom, so a 512-pixel map at 0.5 gives 256.
            const float g = map->mode == 1 ? map->view_size : std::trunc(map->width) * map->zoom;
            SprDraw q;
            spr_draw_init(&q);
            spr_draw_set_entry(&q, &rt->tex);
            // The source corner is also the destination corner, so the picture lands where it was
            // drawn. A centre of 640 and a side of 256 give 512 to 768 across.
            q.u0 = map->centre_x - g * 0.5f;
            q.v0 = map->centre_y - g * 0.5f;
            q.u1 = q.u0 + g;
            q.v1 = q.v0 + g;
            q.pos[0] = q.u0;
            q.pos[1] = q.v0;
            q.color = 0xFFFFFFu | uint32_t(alpha_byte(map->alpha_setting)) << 24;
            q.blend = map->mode == 2 ? 5 : 0;
            q.priority = map->layer;
            q.target = 0;
            spr_draw(&q);
        }
    }
    map->target = 0;
    // Queued after the copied picture so that the border lies on top of it; the frames go straight
    // to target 0.
    if (map->mode == 1) map_frames_draw(map);
}
