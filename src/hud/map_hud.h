// The map HUD: one record holding the stage map, its view, nine frame layouts and the
// entries of every icon layer. The battle HUD (minimap, mode 1) and the sortie screen
// (briefing map, mode 2) each own one through a pointer slot that is null when there is
// no map: map_create, then map_update and map_draw once per frame, then map_release and
// map_destroy. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "base/mat.h"
#include "hud/map_pool.h"
#include "ui2d/aet_obj.h"

constexpr int kMapStageCount = 237;
constexpr uint32_t kMapLayout = 0x2000B;        // the map's compositions in aet_common.bin
constexpr uint32_t kMapLayoutFlag = 0x4000000;  // layouts placed in map coordinates
constexpr float kMapViewSize[3] = {178.f, 364.f, 600.f};

enum : int32_t {
    MAP_CENTRE = 0x1, MAP_TURN = 0x2, MAP_FOLLOW = 0x4, MAP_OBJECTIVES = 0x8, MAP_EASED = 0x20,
    MAP_LARGE_OPEN = 0x40, MAP_RANK_BAND = 0x80,
};

// One row of the stage map table.
struct MapStageRow {
    int32_t sprite;
    int32_t core_sprite[2];
    float scale;
    float offset_x, offset_z;
    float zoom;
};
// The row of a stage; a stage outside 0..236 reads row 0.
const MapStageRow& map_stage_row(int stage);

struct MapPlayerEntry {
    int32_t state;  // 0 normal, 2 down
    AetSlot transfer, own_marker, chat;
    int32_t sprite, plate;
    uint8_t shown;
    int32_t icon_kind;
    float pos[3];
    float heading[3];
    uint32_t colour;
    uint8_t draw_icon;
    int32_t rank_place;
    uint8_t blink;
    int32_t blink_timer;
};

struct MapBossEntry {
    AetSlot icon;
    uint8_t shown;
    int32_t kind_word;
    float pos[3];
    float angles[3];
};

struct MapRadarEntry {
    AetSlot range;
    int32_t sprite;
    uint8_t used;
    int32_t relation;
    float pos[3];
    int32_t key, index;
    float life_ratio;
};

struct MapControlPointEntry {
    int32_t type = 0;  // 0 core, 1 plant
    // 0 attack target, 1 base, 2 core down, 3 occupation rise, 4 core destroyed, 5 arrow,
    // 6 cursor, 7 title, 8 invulnerability (its r2 keeps the briefing flag)
    AetSlot slots[9];
    int32_t icon = -1, letter = -1, ring = -1;
    uint8_t shown = 0;
    int32_t relation = 2;
    float pos[3] = {};
    uint8_t front = 0, own_attack = 0, front_attack = 0, down = 0;
    float countdown = 0;
};
struct MapObjectiveEntry {
    AetSlot slots[5];  // base, time, arrow, cursor, title
    int32_t sprite = -1;
    uint8_t shown = 0;
    int32_t relation = -1;
    float pos[3] = {};
    float heading[3] = {};
    int32_t id = -1;
    int32_t timed = 2;
    int32_t kind = 0, prev_kind = 0;
    uint8_t carried = 0;
    float remaining = 0;
    int32_t fade = 0;
};
// Units (cls is the state), hov objects and ste objects.
struct MapStageObjectEntry {
    int32_t cls = 0;
    AetSlot slot;
    int32_t remembered = 0;
    int32_t sprite = -1;
    uint8_t used = 0;
    int32_t relation = -1;
    float pos[3] = {};
    float rot[3] = {};
    int32_t flags = 0;
};
struct MapAllyArrowEntry {
    AetSlot slot;
    uint8_t used = 1;
    float pos[3] = {};
    int32_t flags = 0;
    int32_t target = -1;
};
struct MapTimedItemEntry {
    int32_t cls = 0;
    AetSlot slot;
    int32_t sprite = -1;
    uint8_t shown = 0;
    int32_t other = 0;
    float pos[3] = {};
    float pitch = 0, yaw = 0;
    float remaining = 0;
};
struct MapStageInfoEntry {
    AetSlot slots[2];  // icon (briefing map), ring
    int32_t relation_sprite = -1, index_sprite = -1;
    uint8_t shown = 0;
    int32_t relation = -1;
    float pos[3] = {};
    float facing[3] = {};
    float size = 0;
};

// Entries of the pooled lists release their layouts when they leave the list.
struct MapSensorEntry {
    AetSlot slots[2];  // range, result
    int32_t sprite = -1;
    uint8_t used = 0;
    int32_t other = 0;
    float pos[3] = {};
    float pitch = 0, yaw = 0, roll = 0;
    int32_t key = -1;
    uint8_t armed = 0;
    float range = 0, arc = 0;
    int32_t range_kind = -1;
    MapSensorEntry() : slots{} {}
    ~MapSensorEntry();
    MapSensorEntry(const MapSensorEntry&) = delete;
    MapSensorEntry& operator=(const MapSensorEntry&) = delete;
};
struct MapCollectibleEntry {
    int32_t kind = 0;  // the word ahead of the slot; the caller sets it
    AetSlot slot;
    int32_t sprite = -1, count_sprite = -1;
    uint8_t used = 0;
    float pos[3] = {};
    int32_t key = 0;
    int32_t count = -1;
    uint8_t b = 0, a = 0;
    MapCollectibleEntry() : slot{} {}
    ~MapCollectibleEntry();
    MapCollectibleEntry(const MapCollectibleEntry&) = delete;
    MapCollectibleEntry& operator=(const MapCollectibleEntry&) = delete;
};
struct MapStrikeEntry {
    AetSlot slot;
    int32_t sprite = -1;
    uint8_t live = 0;
    int32_t enemy = -1;
    float pos[3] = {};
    int32_t shooter = -1;
    uint8_t fixed = 0;
    int32_t countdown = 0;
    float target[3] = {};
    MapStrikeEntry() : slot{} {}
    ~MapStrikeEntry();
    MapStrikeEntry(const MapStrikeEntry&) = delete;
    MapStrikeEntry& operator=(const MapStrikeEntry&) = delete;
};

constexpr int kMapSensorCap = 120, kMapCollectibleCap = 128, kMapStrikeCap = 256, kMapAllyCap = 24;
using MapAllyList = PoolList<int32_t, kMapAllyCap + 1>;
using MapSensorList = PoolList<MapSensorEntry, kMapSensorCap + 1>;
using MapCollectibleList = PoolList<MapCollectibleEntry, kMapCollectibleCap + 1>;
using MapStrikeList = PoolList<MapStrikeEntry, kMapStrikeCap + 1>;

struct MapHud {
    int32_t map_sprite = -1;
    int32_t core_sprite[2] = {-1, -1};
    float scale = 0;
    float offset_x = 0, offset_z = 0;
    float width = 0, height = 0;
    int32_t mode = 0;
    int32_t flags = 0;
    int32_t zoom_step = 0, zoom_level = 0;
    float zoom = 0, zoom_from = 0, zoom_target = 0;
    float centre_x = 0, centre_y = 0;
    float centre_from_x = 0, centre_from_y = 0, centre_to_x = 0, centre_to_y = 0;
    float scroll_x = 0, scroll_z = 0;
    float rotation = 0;
    float view_size = 0, view_size_from = 0;
    float zoom_timer = 0, transition_timer = 0;
    int32_t selections[4] = {-1, -1, -1, -1};
    int32_t display_rule = 0;
    int32_t last_plant_state = -1;
    uint8_t jamming = 0, alarm = 0, prev_alarm = 0;
    float layer = 7.0f;
    float alpha = 1.0f, alpha_setting = 1.0f;
    int32_t target = 0;

    AetSlot frames[9] = {};
    MapPlayerEntry players[24] = {};
    MapBossEntry boss = {};
    MapControlPointEntry control_points[20] = {};
    MapObjectiveEntry objectives[4] = {};
    MapRadarEntry radars[2] = {};
    std::vector<MapStageObjectEntry> stage_objects[3];  // route units, hov objects, ste objects
    MapAllyArrowEntry ally_arrows[24] = {};
    MapAllyList ally_order;
    MapSensorList sensors[6];
    MapTimedItemEntry timed_items[24] = {};
    MapCollectibleList collectibles;
    MapStageInfoEntry stage_info[8] = {};
    int32_t strike_search = 0;
    AetSlot strike_circle = {};
    uint8_t own_strike = 0;
    float strike_circle_pos[3] = {};
    float strike_radius = 0;
    int32_t strike_arms = 1011;
    MapStrikeList* strikes = nullptr;

    MapHud() = default;
    ~MapHud();
    MapHud(const MapHud&) = delete;
    MapHud& operator=(const MapHud&) = delete;
};

// ---- Record, update and draw.
void map_init(int stage, MapHud* map);
void map_update(MapHud* map);
void map_draw(MapHud* map);
void map_release(MapHud* map);

// ---- Projection and the owners' operations. Slot operations do nothing (false) on an
// empty slot.
void map_world_to_screen(const float world[3], const MapHud* map, float out[3]);
// False (point untouched) when the zoom or the world-to-map scale is 0.
bool map_screen_to_world(const MapHud* map, float point[3]);
bool map_create(MapHud** slot);
void map_destroy(MapHud* map);
void map_focus(MapHud** slot, const float point[2], float factor, bool immediate);
void map_set_zoom_factor(MapHud** slot, float factor);
void map_set_zoom_level(MapHud** slot, int level);
bool map_project_point(MapHud** slot, const float world[3], float out[3]);
bool map_hit_test(MapHud** slot, const float point[2]);
bool map_cancel_own_strike(MapHud** slot, int player);

// ---- Containers.
MapCollectibleEntry* map_collectible_add(MapHud* map);
MapCollectibleEntry* map_collectible_find(MapHud* map, int32_t key);
MapSensorEntry* map_sensor_add(MapHud* map, int list);
void map_strike_list_init(MapHud* map);
void map_strike_list_release(MapHud* map);
MapStrikeEntry* map_strike_entry_new(MapHud* map);
void map_stage_objects_resize(MapHud* map, int which, int n);
MapSensorEntry* map_sensor_find(int list, MapHud* map, int32_t key);
void map_sensor_entry_release(MapSensorEntry* entry);

// ---- Frame layouts and the plant-state banner.
void map_frames_init(MapHud* map);
void map_frames_update(MapHud* map);
void map_frames_draw(MapHud* map);
int map_plant_state(MapHud* map);

// ---- Layers.
void map_players_init(MapHud* map);
void map_players_update(MapHud* map);
void map_players_draw(MapHud* map, int layer, int kind);
void map_view_marker_draw(MapHud* map);
void map_boss_init(MapHud* map);
void map_boss_release(MapHud* map);
void map_boss_update(MapHud* map);
void map_boss_draw(MapHud* map);
void map_zako_draw(MapHud* map);
void map_enemy_objects_draw(MapHud* map, int cls);
void map_machines_draw(MapHud* map, int group, int relation);
void map_radars_init(MapHud* map);
void map_radars_release(MapHud* map);
void map_radars_update(MapHud* map);
void map_radars_draw(MapHud* map, int layer, int relation);
void map_field_objects_draw(MapHud* map, int relation);
void map_core_draw(MapHud* map);
void map_item_draw(MapHud* map);
// Objective markers and control points.
void map_objectives_init(MapHud* map);
void map_objectives_update(MapHud* map);
void map_objectives_draw(MapHud* map, int group, int relation);
void map_points_init(MapHud* map);
void map_points_update(MapHud* map);
void map_points_draw(MapHud* map, int group, int relation);
// Stage-object sets.
void map_units_init(MapHud* map);
void map_units_release(MapHud* map);
void map_units_update(MapHud* map);
void map_units_draw(MapHud* map, int state);
void map_hov_init(MapHud* map);
void map_hov_release(MapHud* map);
void map_hov_update(MapHud* map);
void map_hov_draw(MapHud* map, int cls, int relation);
void map_ste_init(MapHud* map);
void map_ste_release(MapHud* map);
void map_ste_update(MapHud* map);
void map_ste_draw(MapHud* map, int cls, int relation);
void map_routes_draw(MapHud* map);
void map_spots_draw(MapHud* map);
void map_spots2_draw(MapHud* map);
// Items, sensors and happenings.
void map_sensors_update(MapHud* map);
void map_sensors_release(MapHud* map);
void map_sensors_draw(int layer, MapHud* map, int relation);
void map_timed_items_init(MapHud* map);
void map_timed_items_release(MapHud* map);
void map_timed_items_update(MapHud* map);
void map_timed_items_draw(MapHud* map, int group, int relation);
void map_carried_item_draw(MapHud* map);
void map_deployed_items_draw(MapHud* map, int group, int relation);
void map_search_items_draw(MapHud* map);
void map_happenings_draw(MapHud* map);
// The arc markers of "b_scouter2" for an arc in degrees: false (n = 0) for no layout;
// a null start is the composition's start, a null end its end.
bool map_scouter_markers(float arc, char a[16], char b[16], char c[16], bool& a_start, bool& c_end);
// Ally arrows and collectibles.
void map_arrows_init(MapHud* map);
void map_arrows_release(MapHud* map);
void map_arrows_update(MapHud* map);
void map_arrows_draw(MapHud* map, int group);
void map_collectibles_release(MapHud* map);
void map_collectibles_update(MapHud* map);
void map_collectibles_draw(MapHud* map, int kind);
// Stage-information markers.
void map_objinfo_init(MapHud* map);
void map_objinfo_release(MapHud* map);
void map_objinfo_update(MapHud* map);
void map_objinfo_draw(MapHud* map, int group, int relation);
// Strikes and the own strike circle. The circle reference value comes from
// map_set_hud_params.
bool map_set_own_strike(int arms_id, MapHud* map, float radius, int player);
bool map_add_strike(MapHud* map, int shooter, uint32_t target_handle, const float target[3], int arms_id, bool alt);
MapStrikeEntry* map_find_strike(MapHud* map, int shooter);
void map_strike_update(MapHud* map);
void map_strike_draw(MapHud* map, int layer);
float map_strike_reference();

// ---- Node callbacks and helpers.
bool map_cb_stage_name(SprDraw* sprite, uintptr_t user);
bool map_cb_point_id(SprDraw* sprite, uintptr_t user);
bool map_cb_object_id(SprDraw* sprite, uintptr_t user);
bool map_cb_count_a(SprDraw* sprite, uintptr_t user);
bool map_cb_count_b(SprDraw* sprite, uintptr_t user);
bool map_cb_time(SprDraw* sprite, uintptr_t user);
uintptr_t map_count_value(int relation, int seconds);
int map_player_icon_kind(int player);
// The same from records already read: the own player's id and team (-1 without) and the
// player's slot (`MapPlayer{}` when it has none).
struct MapPlayer;
int map_player_icon_kind_of(int player, int own, int own_team, const MapPlayer& them);
bool map_play_sound(int32_t cue);
// The digit spacing map_cb_time uses: the HUD parameter block's, or 16 when it gives none.
int map_time_digit_spacing();
void map_set_hud_params(float strike_ref, float digit_spacing);

// ---- Shared by the layers.
bool map_large(const MapHud* map);  // zoom level or zoom step not 0
// An icon sprite with the map's conventions at a screen position, turned by `rot` radians.
void map_draw_icon(const MapHud* map, int32_t sprite, const float pos[3], float rot, uint32_t colour = 0xFFFFFFFFu,
                   float alpha_factor = 1.0f, float scale = 1.0f);
// A layout of the map: depth, opacity and render target, drawn when the slot's draw bit is set.
void map_draw_slot(const MapHud* map, AetSlot& slot);
inline int map_slot_step(const AetSlot& s) { return int(s.r0); }
inline void map_slot_set_step(AetSlot& s, int v) { s.r0 = float(v); }
inline int map_slot_last(const AetSlot& s) { return int(s.r3); }
inline void map_slot_set_last(AetSlot& s, int v) { s.r3 = float(v); }
