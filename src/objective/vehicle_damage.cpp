// Vehicle damage: idle decay, death areas, kill surfaces, stage repair zones, the
// damage-area markers of kind 9 and shock waves, each sent to the machine family.
#include "objective/vehicle_damage.h"

#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "core/frametiming.h"
#include "field/field_equipment_services.h"
#include "field/machine.h"
#include "objective/objective_internal.h"
#include "objective/vehicle.h"
#include "player/player_services.h"
#include "render/shockwave.h"

using namespace objective_detail;

namespace {

VehicleDamageLinks g_links;

constexpr int kNoArms = 1011;

float fps() { return nominal_fps > 0.0f ? nominal_fps : 60.0f; }
float elapsed_frames() { return frame_step_scale > 0.0f ? frame_step_scale : 1.0f; }
float scaled_step() { return frame_time_factor() > 0.0f ? frame_time_factor() : 1.0f; }
float frame_seconds() { return elapsed_frames() / fps(); }

bool master_here() {
    PlayerServices& ps = players();
    return ps.has_local_player() && ps.get_local_player_index() == ps.get_master_player();
}

// Flag 4 when the attacker is not simulated here (the damage only counts).
uint8_t counted(int attacker) {
    return attacker >= 0 && attacker < 24 && players().is_player_controlled_here(attacker) ? 0 : 4;
}

void deal(const Vehicle& v, float amount, int attacker, int arms, uint8_t flags) {
    if (!(amount > 0.0f) || !std::isfinite(amount)) return;
    MachineHit h;
    h.key = v.key;
    h.amount = amount;
    h.arms = arms;
    h.point = &v.pos;
    h.flags = flags;
    machine_damage(attacker, h);
}

Vec3 hazard_at(const Vehicle& v, const VehicleHazard& z) {
    Vec3 out;
    mat_transform_point(v.matrix, {z.x, z.y, z.z}, out);
    return out;
}

}  // namespace

void vehicle_damage_set_links(const VehicleDamageLinks& links) { g_links = links; }

void vehicle_blast_check(Vehicle& v) {
    if (!v.block) return;
    ShockWave* last = nullptr;
    bool hit_other = false;
    for (int i = 0; i < v.block->hazard_count && i < 4; ++i) {
        const VehicleHazard& z = v.block->hazards[i];
        if (z.kind == 2 && !(v.flags & VF_BARRIER)) continue;  // barrier points while it is up
        if (hit_other && z.kind != 2) continue;
        const Vec3 p = hazard_at(v, z);
        float sphere[4] = {p.x, p.y, p.z, z.r};
        ShockWave* w = shockwave_hit_objects(sphere, nullptr, v.key, 0xFFFFFFFFu, nullptr, nullptr);
        if (!w) continue;
        if (z.reach > 0.0f) {
            const float dx = w->position[0] - p.x, dy = w->position[1] - p.y, dz = w->position[2] - p.z;
            if (dx * dx + dy * dy + dz * dz > z.reach * z.reach) continue;
        }
        last = w;
        const int arms = w->attack[2], attacker = w->attack[0];
        const bool from_arms = arms >= 0 && arms < ARMS_COUNT;
        if (from_arms) {
            const int g = get_arms_group(arms);
            if (g == 20 || g == 62 || g == 102) continue;
        }
        const float pt[3] = {p.x, p.y, p.z};
        const float amount = shockwave_strength_at(pt, w) * w->power;
        if (z.kind == 2) {
            machine_barrier_damage(attacker, v.key, amount, counted(attacker));
        } else {
            if (z.kind == 1) v.flags |= VF_BLAST;
            uint8_t flags = counted(attacker) | (z.kind == 1 ? 1 : 0);
            if (w->attack[1] == 7) flags |= 0x40;
            deal(v, amount, attacker, from_arms ? arms : kNoArms, flags);
            hit_other = true;
        }
    }
    if (last) shockwave_list_push(last, v.key);
}

void vehicle_damage_pass(Vehicle& v) {
    MachineRef h;
    if (!machine_find(v.key, h)) return;
    const float max_life = machine_get_max_life(h);
    PlayerServices& ps = players();
    const bool master = master_here();
    // 1. Shock waves.
    if (v.flags & VF_SHOWN) vehicle_blast_check(v);
    // 2. An abandoned vehicle decays after a minute.
    const int riders = machine_get_rider_count(v.key);
    if (!(v.flags & VF_RESTING)) {
        bool near = riders > 0 || v.life_ratio > v.life_ratio_prev;
        for (int id = 0; id < 24 && !near; ++id) {
            Vec3 p;
            if (!ps.is_player_on_field(id) || !ps.get_player_position(id, p)) continue;
            const float dx = p.x - v.pos.x, dy = p.y - v.pos.y, dz = p.z - v.pos.z;
            near = dx * dx + dy * dy + dz * dz <= 900.0f;
        }
        if (near) v.idle = 0;
        else v.idle += int(elapsed_frames());
        if (v.idle > int(60.0f * fps()) && master) deal(v, max_life * 0.03f / fps() * scaled_step(), -1, kNoArms, 2);
    } else if (riders > 0) {
        const float dx = v.pos.x - v.spawn.x, dy = v.pos.y - v.spawn.y, dz = v.pos.z - v.spawn.z;
        if (dx * dx + dy * dy + dz * dz > 900.0f) v.flags &= ~VF_RESTING;
    }
    // 3. Death areas.
    v.flags &= ~VF_IN_AREA;
    const int area = g_links.area_state ? g_links.area_state(v.pos) : 0;
    if (area == 1) {
        v.flags |= VF_IN_AREA;
        v.area += int(elapsed_frames());
        if (v.area >= int(10.0f * fps()) && master) deal(v, max_life / (5.0f * fps()) * scaled_step(), -1, kNoArms, 0x12);
    } else if (area == 2) {
        v.flags |= VF_IN_AREA;
        if (master) deal(v, machine_get_life(h), -1, kNoArms, 0x12);
    } else {
        v.area = 0;
    }
    // 4. Kill surfaces.
    if (master && g_links.kill_surface && g_links.kill_surface(v.pos, v.key)) deal(v, max_life, -1, kNoArms, 0x12);
    // 6. Stage repair zones.
    const MachineWork* m = static_cast<const MachineWork*>(h.record);
    if (v.block && (v.block->flags & VTF_AREA_REPAIR) && master && m && m->team != -1 && g_links.repair_zone) {
        const int zone = g_links.repair_zone(v.pos);
        if (zone >= 0) {
            const bool repaired = machine_add_repair(v.key, -4, 1.0f, false, true);
            if (g_links.repair_zone_used) g_links.repair_zone_used(zone, repaired);
        }
    }
    // 9. Damage-area markers of kind 9.
    FieldEquipmentServices& fs = field_equipment_services();
    MarkerIter it;
    for (bool ok = fs.marker_first(it); ok; ok = fs.marker_next(it)) {
        MarkerDamageArea a;
        if (!fs.marker_damage_area(it, a) || a.kind != 9 || !(a.power > 0.0f) || !v.block) continue;
        const uint8_t flags = counted(a.attacker);
        bool inside = false, vital = false;
        for (int i = 0; i < v.block->hazard_count && i < 4 && !vital; ++i) {
            const VehicleHazard& z = v.block->hazards[i];
            const Vec3 p = hazard_at(v, z);
            const float dx = p.x - a.pos.x, dz = p.z - a.pos.z, r = a.radius + z.r;
            if (dx * dx + dz * dz > r * r) continue;
            inside = true;
            vital = z.kind == 1;
        }
        // A vital point inside is the end of the vehicle; otherwise the area's power per second.
        if (vital) deal(v, max_life, a.attacker, kNoArms, uint8_t(0x40 | flags));
        else if (inside) deal(v, a.power * frame_seconds(), a.attacker, kNoArms, uint8_t(0x60 | flags));
    }
}
