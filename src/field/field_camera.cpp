/*
 * Answers the camera task's questions by turning keys and player numbers into machine and item
 * lookups, and unpacking vectors into plain float triples. The placement and turret queries write
 * the caller's arrays only when they return true.
 */
#include "field/field_camera.h"

#include "field/item.h"
#include "field/machine.h"
#include "player/player_queries.h"

int machine_of_own_player() {
    const int player = player_local_index();
    return player < 0 ? -1 : int(machine_of_player(player));
}

// No key is answered here as -1, which keeps it apart from class 3.
int machine_class_of(int key) { return key == -1 ? -1 : machine_type_class(uint32_t(key)); }

int machine_type_of(int key) { return machine_key_type(uint32_t(key)); }

bool machine_placement_of(int key, float position[3], float angles[3]) {
    MachineRef ref;
    if (key == -1 || !machine_find(uint32_t(key), ref)) return false;
    // Locals take the lookup's output, so a failure cannot half-fill the caller's arrays.
    Vec3 p{}, r{};
    if (!machine_get_position(&p, &r, ref)) return false;
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    angles[0] = r.x, angles[1] = r.y, angles[2] = r.z;
    return true;
}

bool item_turret_of_own_player(int n, float position[3], float direction[3]) {
    const int player = player_local_index();
    Vec3 p{}, d{};
    if (player < 0 || !item_turret_of_player(player, n, p, d)) return false;
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    direction[0] = d.x, direction[1] = d.y, direction[2] = d.z;
    return true;
}
