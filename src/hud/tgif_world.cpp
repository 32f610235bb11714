// The target-info list's neighbours as plain calls to their owners.
#include "hud/tgif_world.h"

#include <algorithm>

#include "arms/armsparam.h"
#include "base/mat.h"
#include "base/objhandle.h"
#include "field/objaccess.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/cockpit_world.h"
#include "hud/hud_imports.h"
#include "objective/aether.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "player/robot_assembly.h"
#include "model/colworld.h"
#include "stage/scnev.h"

namespace tgw {

constexpr int kFogEvent = 24;  // the scene events' fog kind

bool handle_point(uint32_t handle, int kind, Vec3* out) { return obj_handle_aim_point(handle, kind, out); }
bool handle_part_matrix(uint32_t handle, int part, Mat4* out) { return obj_handle_part_matrix(handle, part, out); }

bool tutorial_running() { return ckw::tutorial_running(); }

float view_scale() { return happening_active_param(1); }
bool happening_running(int type) { return happening_is_active(type); }

// The own robot wears the search device or another sensor equipment.
bool sensor_condition() {
    if (!has_local_player()) return false;
    const PlayerWork* w = get_player_work(get_local_player_index());
    return w && (w->flags2 & 0x30u);
}

int machine_seats(int key) { return machine_get_seat_count(uint32_t(key)); }
int machine_riding_count(int key) { return machine_get_rider_count(uint32_t(key)); }
int machine_driver(int key) { return machine_get_rider(0, uint32_t(key)); }
int machine_type_class(int key) { return ::machine_type_class(uint32_t(key)); }
int player_machine(int player) { return machine_of_player(player); }

const char* arms_name(int type) { return get_arms_name(type); }
int control_point_letter(int id) { return ctpt_get_point_letter(id); }
bool sight_offset(float out[2]) { return ckw::sight_position(out); }
int rank_byte(int player) { return ckw::killer_rank(player); }

// A held bunker R: its seconds left and its display class.
// A support item's type is its definition's arms id (0 once the item is gone).
int item_type(int key) {
    ItemRefPair ref;
    return item_find(uint32_t(key), &ref) ? item_ref_arms_id(ref) : 0;
}

bool marker_timer(int id, int* seconds, int* cls) {
    MarkerRef r = nullptr;
    if (!marker_find(r, uint32_t(id)) || r->kind != 1 || r->team == -1) return false;
    if (seconds) *seconds = int(marker_time_left(*r));
    if (cls) *cls = marker_get_class(r);
    return true;
}

// A timed item's seconds left: its end frame less its age, in whole seconds (not below 0);
// -1 for an item without an end or one that is gone.
int item_seconds(int key) {
    const ItemWork* it = item_get(uint32_t(key));
    if (!it || it->life_frames <= 0) return -1;
    return std::max(0, int((float(it->life_frames) - it->age) / 60.0f));
}

// The line of sight from the camera: a line query through the collision world, the two
// handles given (when set) ignored. `mode` is the owner kind mask of the bodies that block
// besides the stage set's own field bodies (owner kind 7, 0x70000000), which always do: a
// wall of the stage hides what stands behind it.
bool line_blocked(const Vec3& from, const Vec3& to, uint32_t ignore_a, uint32_t ignore_b, int mode) {
    constexpr uint32_t kStageOwners = 1u << 7;
    if (!colworld()) return false;
    const uint32_t kinds = obj_handle_hit_mask(0x1000000) | obj_handle_hit_mask(0x800000) |
                           obj_handle_hit_mask(0x1800000) | obj_handle_hit_mask(0x2000000);
    ColIgnoreList ignore;
    for (uint32_t h : {ignore_a, ignore_b})
        if (h) ignore.items[ignore.count++] = {h, 0};
    colquery_set_ignore_list(&ignore);
    colquery_set_default_flags(kinds | 0x9fa, kStageOwners | uint32_t(mode));
    colquery_set_masks(0x22020);
    const bool blocked = colquery_line_any(ColSegment{from, 0.0f, to});
    colquery_set_ignore_list(nullptr);
    return blocked;
}

// The stage's fog at a point (false when the stage has no fog units: markers then never
// fade with fog).
bool fog_density(const Vec3& p, float* out) {
    if (scnev_unit_count(kFogEvent) <= 0) return false;
    *out = scnev_fog_strength_at(p);
    return true;
}

// The watch view flies its own camera: every robot shows, unhidden.
bool weather_mode1() { return hud_imports().watch_free_camera(); }

// The own robot's assembly: its marker-range factor, its sight for enemy support items and
// its recycle ability (a freshly reset assembly without an own robot).
namespace {
const RobotAssembly& own_assembly() {
    static RobotAssembly none;
    static const bool reset = robot_assembly_reset(&none);
    (void)reset;
    const PlayerWork* w = has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
    return w ? w->assembly : none;
}
}  // namespace
float range_scale() { return own_assembly().marker_range; }
float item_sight() { return own_assembly().item_sight; }
uint8_t assembly_flag() { return own_assembly().recycle; }

// A marker the robot placed. The answer is the marker's key (a handle of the 0xC0000000
// kind, negative as a signed word), -1 for none.
bool field_marker_exists(int robot_id) { return marker_find_index(robot_id) != -1; }

// Enemy units and objects: a zako unit's name, an enemy object's kind name and its state
// (3 when it cannot be found).
const char* enemy_name(int id) { return zako_get_name(ene_find_zako(zako_list(), EnemyId(id))); }
const char* enemy_object_name(int id) {
    const EneObj* o = ene_find_object(ene_obj_list(), EnemyId(id));
    return o ? ene_obj_kind_name(*o) : nullptr;
}
int enemy_object_state(int id) {
    const EneObj* o = ene_find_object(ene_obj_list(), EnemyId(id));
    return o ? o->state : 3;
}

// A plant's kind (the stage object's kind it stands for: 0 radar, 1 turret, 2..5 walls and
// floors, ...), 0 when there is none.
int field_object_kind(int key) {
    const PlantRecord* p = plant_find(int32_t(key));
    return p ? int(p->type) : 0;
}
// A sprinkler erupting or a gate open (the field objects' active answer).
bool field_object_active(int key) {
    AetherManager* m = aether_manager();
    const AetherObj* o = m ? aether_list_find(*m, int32_t(key)) : nullptr;
    return o && o->is_active();
}

// A control point's core state: the point's state word (3: down), as the map reads it; the
// entry's id carries the point's index in its low half.
int control_core_state(int id) { return ctpt_get_state(int(uint32_t(id) & 0xFFFFu)); }

// A capture gauge's name: the recon facility of that index, while it stands (null: none).
const char* stage_info_name(int index) { return facility_get_record(index) ? facility_name(index) : nullptr; }

// A machine the own pilot could take: a seat free for it (or one it may take over) and a
// side it may ride, as the bots ask it. Without an own pilot (a watching view) nothing
// refuses the label.
bool machine_aimable(int key) { return !has_local_player() || machine_is_available(uint32_t(key), get_local_player_index()); }

// Neutral answers (docs/decisions/hud.md): no co-operative battle area is kept by the enemy
// side, no item is recyclable and a pilot has no tag level or points.
bool inside_coop_area() { return false; }
bool item_recyclable(int) { return false; }
int tag_level(int) { return 1; }
int tag_points(int) { return 0; }

}  // namespace tgw
