// Vehicle queries for the players, HUD, arms, bullets, camera, bots, object handles,
// items and machines: marker points, node matrices, hit zones, turret weapon identities
// and the reach test of boardable machines.
#include <algorithm>
#include <cmath>

#include "base/quat.h"
#include "field/machine.h"
#include "model/scnobj.h"
#include "objective/vehicle.h"
#include "model/colworld.h"

namespace {

// Answers questions about a vehicle for other systems and holds no state of its own. Functions
// that take a Vehicle pointer test it with live() and give a harmless default when it fails; the
// hit-zone lookups need only the type table. Two functions do more than read: vehicle_type_action
// moves the model, and vehicle_reach_check sets the collision query's ignore list and flags before
// its line test.
constexpr float kPi = 3.14159265f;

// Heights above the vehicle's position, by marker row and then by type: row 3 for type 5 gives
// 6.3.
const float kMarker[6][11] = {
    {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
    {3.5f, 3, 3, 10.5f, 3, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f},
    {4.5f, 4.5f, 4.5f, 10.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f},
    {4.5f, 4.5f, 4.5f, 10.5f, 4.5f, 6.3f, 4.5f, 4.5f, 6.3f, 6.3f, 4.5f},
    {4.8f, 4.8f, 4.8f, 10.8f, 4.8f, 6.6f, 4.8f, 4.8f, 6.6f, 6.6f, 4.8f},
    {3.5f, 3, 3, 10.5f, 3, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f},
};
// Added on top of kMarker once life is gone, so row 3 for type 3 drops from 10.5 to 10.
const float kMarkerWrecked[6] = {0, 0, 0, -0.5f, -0.5f, 0};

// The gun models of the turret types 1, 6, 7 and 10 (their sub-models).
int turret_gun_model(int type) {
    if (type != 1 && type != 6 && type != 7 && type != 10) return -1;
    return vehicle_type(type).sub_model;
}

bool live(const Vehicle* v) { return v && v->block && vehicle_manager(); }

}  // namespace

bool vehicle_get_marker_point(const Vehicle* v, int row, Vec3& out) {
    if (!live(v) || row < 0 || row > 5) return false;
    const int type = std::clamp(v->type, 0, 10);
    out = v->pos;
    out.y += kMarker[row][type];
    if (v->life_ratio <= 0) out.y += kMarkerWrecked[row];
    return true;
}

bool vehicle_get_node_matrix(const Vehicle* v, int node, Mat4& out) {
    if (!live(v)) return false;
    // The vehicle's own matrix goes out first, so a live vehicle whose node lookup fails still
    // leaves the caller a usable placement beside the false result.
    out = v->matrix;
    // Above 255 the low byte is the node and the rest the model: 0x1203 is node 3 of model 0x1200.
    // The sub instance answers only for its own model, the body for the others.
    const int model = node < 256 ? node : node & ~0xFF;
    const uint32_t inst = v->sub && model == v->block->sub_model ? v->sub : v->body;
    if (!inst) return false;
    Mat4 m;
    if (!oso_copy_node_matrix(&m, node & 0xFF, inst)) return false;
    out = m;
    return true;
}

// A null or unusable vehicle counts as wrecked.
bool vehicle_is_wrecked(const Vehicle* v) { return !live(v) || v->life_ratio <= 0; }
bool vehicle_is_shown(const Vehicle* v) { return live(v) && (v->flags & VF_SHOWN); }
bool vehicle_is_movable_target(const Vehicle* v, bool exclude) {
    return live(v) && !(v->block->flags & VTF_IMMOVABLE) && !exclude;
}

void vehicle_type_action(Vehicle* v, int index) {
    if (!live(v)) return;
    if ((v->type == 5 || v->type == 9) && index == 1 && v->body) {
        OsoInstance* inst = oso_get_instance(v->body);
        // Node 12 exists only in a model of at least 13 nodes.
        if (!inst || inst->node_count <= 12) return;
        Vec3 rot{0, 0, 0};
        oso_get_node_transform(12, v->body, nullptr, &rot, nullptr);
        // Each call adds 25 degrees to the roll, wrapped so that it doesn't grow without end.
        rot.z = angle_wrap_pi(rot.z + 0.43633232f);
        oso_set_node_transform(12, v->body, nullptr, &rot, nullptr);
    } else if (v->type == 6 && v->sub) {
        oso_play_motion(index >= 1 ? "shoot1" : "shoot0", v->sub, 1.0f);
    }
}

float vehicle_hit_zone_multiplier(int type, int zone) {
    if (zone < 0 || zone > 2) return 1.0f;
    return vehicle_type(type).zones[zone].multiplier;
}

int vehicle_hit_zone_of(int type, int part) {
    const VehicleType& t = vehicle_type(type);
    for (int i = 0; i < 3; ++i)
        if (t.zones[i].part == part) return i;
    // An unmatched part falls into zone 0, so the result can't tell a miss from a true zone 0.
    return 0;
}

int vehicle_turret_weapon_id(int low, const Vehicle* v) {
    if (low >= 256) return low;
    if (!live(v)) return low;
    const int gun = turret_gun_model(v->type);
    // The gun model goes above the low byte: model 0x2300 with arms 105 (0x69) gives 0x2369, and
    // vehicle_is_turret_weapon_id masks the low byte off again.
    return gun > 0 ? gun + low : low;
}

bool vehicle_is_turret_weapon_id(int identity) {
    const int model = identity & ~0xFF;
    for (int type : {1, 6, 7, 10}) {
        const int gun = turret_gun_model(type);
        if (gun > 0 && gun == model) return true;
    }
    return false;
}

bool vehicle_reach_check(uint32_t key, const Vec3& point, float radius) {
    const Vehicle* v = vehicle_find(key);
    if (!v || v->life_ratio <= 0) return false;
    const float dx = point.x - v->pos.x, dz = point.z - v->pos.z;
    // Horizontal distance only, at most 10 units; height is left to the later tests.
    if (dx * dx + dz * dz > 100.0f) return false;
    ColBody** slot = v->body ? oso_get_collision_slot(v->body) : nullptr;
    if (!slot || !*slot) return false;
    if (!colquery_body_sphere_touch(slot, point, radius)) return false;
    if (machine_class_of_type(v->type) == 1 && (point.y < v->pos.y - 1.6f || point.y > v->pos.y + 5.0f)) return false;
    Vec3 top;
    mat_transform_point(v->matrix, {0, 2, 0}, top);
    ColIgnoreList l;
    // The line ends at the vehicle, whose own body would otherwise block it.
    l.items[l.count++] = {key, 0};
    colquery_set_ignore_list(&l);
    // Only the field blocks the way in: under the default settings the field's ground
    // itself answers the segment from the eye, and nothing was ever in reach.
    colquery_set_default_flags(0x60020u, 0);
    constexpr float kEye = 1.5f;
    return !colquery_line_any({{point.x, point.y + kEye, point.z}, 0.0f, top});
}
