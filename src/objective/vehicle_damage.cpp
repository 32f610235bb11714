// Vehicle damage: idle decay, death areas, kill surfaces, scene hazards, stage repair
// zones, area bullets, lasting hits, the damage-area markers of kind 9, bosses' areas and
// shock waves, each sent to the machine family; and the repair items' pass.
#include "objective/vehicle_damage.h"

#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "field/marker.h"
#include "field/item.h"
#include "field/item_table.h"
#include "field/machine.h"
#include "objective/objective_internal.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "player/player_work.h"
#include "effect/shockwave.h"
#include "model/fldcol.h"
#include "stage/scene.h"
#include "stage/scnev.h"

using namespace objective_detail;

namespace {

constexpr int kNoArms = 1011;

float fps() { return nominal_fps > 0.0f ? nominal_fps : 60.0f; }
float elapsed_frames() { return frame_step_scale > 0.0f ? frame_step_scale : 1.0f; }
float scaled_step() { return frame_time_factor() > 0.0f ? frame_time_factor() : 1.0f; }
float frame_seconds() { return elapsed_frames() / fps(); }

// Flag 4 when the attacker is not simulated here (the damage only counts).
uint8_t counted(int attacker) {
    return attacker >= 0 && attacker < 24 && is_player_controlled_here(attacker) ? 0 : 4;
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

// The attacker's assembly damage factor, for a player robot or a player's item (the
// special ids -4..-6 and everything else: 1).
float assembly_factor(int attacker, uint32_t source) {
    const uint32_t kind = source >> 28;
    if ((kind != 0 && kind != 2) || attacker < 0 || attacker >= 24) return 1.0f;
    const PlayerWork* w = get_player_work(attacker);
    if (!w || !(w->assembly.damage_factor > 0.0f) || !std::isfinite(w->assembly.damage_factor)) return 1.0f;
    return w->assembly.damage_factor;
}

// The attacker a handle stands for: a player robot, or a player's item's owner.
int handle_attacker(uint32_t handle) {
    const uint32_t kind = handle >> 28;
    if (kind == 0 && (handle & 0x0FFFFFFFu) < 24) return int(handle & 0x0FFFFFFFu);
    if (kind == 2 && item_key_valid(handle)) return item_key_owner(handle);
    return -1;
}

Vec3 hazard_at(const Vehicle& v, const VehicleHazard& z) {
    Vec3 out;
    mat_transform_point(v.matrix, {z.x, z.y, z.z}, out);
    return out;
}

// The topmost field surface over the vehicle, probed from 9999 above down to it (the
// type's filter bits leave out the surfaces it passes through; the machine's own body is
// no obstacle), kills when it carries the kill bit.
bool over_kill_surface(const Vehicle& v) {
    if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || !std::isfinite(v.pos.z)) return false;
    FldColQuery q;
    fldcol_query_init(q);
    q.include = 2 | 4 | 8;
    q.spare_mask = 0;
    q.examined = (v.block ? v.block->filter : 0u) | q.required;
    q.skip_owner = v.key;
    Vec3 low = v.pos;
    if (!fldcol_ground_query(q, low, {v.pos.x, v.pos.y + 9999.0f, v.pos.z})) return false;
    const uint32_t hit = fldcol_query_hit_id(q);
    return hit && (fldcol_hit_attr(hit, &low) & 0x40000u);
}

// No kind of stage object is a repair zone, so no position lies in one (a neutral answer:
// docs/decisions/objective.md).
int stage_repair_zone_at(const Vec3&, float) { return -1; }

// A boss's lethal area reaching the sphere, unless the boss is on the machine's side and
// the rule has no friendly fire.
struct BossAreaHit {
    float damage = 0;
    int kind = 0;
    uint32_t enemy = 0xFFFFFFFFu;
};
bool boss_area_at(const Vec3& p, float r, int team, BossAreaHit& out) {
    const BossRecord* b = ene_boss();
    if (!b) return false;
    GameRuleRecord rule;
    get_game_rule(&rule);
    if (b->team == team && !(rule.flags & 1u)) return false;
    return ene_boss_lethal_area_at(p, r, out.damage, out.kind, out.enemy);
}

}  // namespace

void vehicle_blast_damage(Vehicle& v, int kind, float strength, const ShockWave& w) {
    const int arms = w.attack[2], attacker = w.attack[0];
    const bool from_arms = arms >= 0 && arms < ARMS_COUNT;
    if (from_arms) {
        const int g = get_arms_group(arms);
        if (g == 20 || g == 62 || g == 102) return;
    }
    const bool alt = (w.attack[3] & 1) != 0;
    const float scale = strength * vehicle_hit_zone_multiplier(v.type, kind) *
                        (attacker >= 0 && attacker < 24 ? assembly_factor(attacker, 0) : 1.0f);
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    const uint8_t counted_flag = counted(attacker);
    if (kind == 2) {
        if (from_arms) machine_barrier_damage_by_arms(attacker, v.key, arms, alt, scale, counted_flag);
        else machine_barrier_damage_by_kind(attacker, v.key, scale * float(w.damage), counted_flag);
        return;
    }
    if (kind == 1) v.flags |= VF_BLAST;
    MachineHit h;
    h.key = v.key;
    h.arms = from_arms ? arms : kNoArms;
    h.point = &v.pos;
    h.flags = uint8_t(counted_flag | (w.attack[1] == 7 ? 0x40 : 0) | (kind == 1 ? 1 : 0));
    if (from_arms) {
        machine_damage_by_arms(attacker, h, alt, scale);
    } else {
        h.amount = scale * float(w.damage);  // the wave's integer power (`power` is its scale)
        machine_damage_by_kind(attacker, h);
    }
}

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
        // Every wave counts, whoever fired it (the owner mask names owners to skip).
        ShockWave* w = shockwave_hit_objects(sphere, nullptr, v.key, 0, nullptr, nullptr);
        if (!w) continue;
        if (z.reach > 0.0f) {
            const float dx = w->position[0] - p.x, dy = w->position[1] - p.y, dz = w->position[2] - p.z;
            if (dx * dx + dy * dy + dz * dz > z.reach * z.reach) continue;
        }
        last = w;
        const float pt[3] = {p.x, p.y, p.z};
        vehicle_blast_damage(v, z.kind, shockwave_strength_at(pt, w), *w);
        if (z.kind != 2) hit_other = true;
    }
    if (last) shockwave_list_push(last, v.key);
}

namespace {

// Area bullets (flames, gas, fields): the arms kinds that burn what stands in them deal
// their value against the vehicle's target kind per second.
void special_bullets(Vehicle& v) {
    BulletPool* pool = bullet_pool();
    if (!pool) return;
    const int target_kind = machine_target_kind(v.key);
    MachineRef h;
    const int team = machine_find(v.key, h) ? machine_get_team(h) : -1;
    for (int kind : {1, 3, 7, 13, 11}) {
        int guard = 0;
        for (BulletWork* b = pool->head[kind]; b && guard < 4096; b = b->next, ++guard) {
            const int g = get_arms_group(b->d.arms_id);
            if (g != 28 && g != 65 && g != 80 && g != 98) continue;
            if (!bullet_test_hit(team == 0 || team == 1 ? team : -1, v.pos, 1.0f, *b, v.key, nullptr)) continue;
            const bool alt = (b->d.flags & (1u << 20)) != 0;
            const int attacker = b->d.owner;
            const float amount = float(get_arms_param_value(b->d.arms_id, -1, target_kind, alt)) * frame_seconds() *
                                 assembly_factor(attacker, b->d.source);
            deal(v, amount, attacker, b->d.arms_id, uint8_t(0x20 | counted(attacker)));
        }
    }
}

// Lasting hits held for the machine (the timed lists): an open entry of kind 0 deals its
// arms value for this frame. Our lists keep the value per second rather than the time
// gone, so that is the base (the items read them alike).
void timed_hits(Vehicle& v) {
    const AtobList* l = atob_find(int32_t(v.key));
    if (!l || !l->first) return;
    const int target_kind = machine_target_kind(v.key);
    const AtobEntry* e = l->first;
    for (int n = 0; e && n < l->count && n < 256; ++n, e = e->next) {
        if (e->kind != 0 || !(e->time_left > 0) || e->id < 0 || e->id >= ARMS_COUNT) continue;
        const uint32_t src = uint32_t(e->source_key);
        const int attacker = handle_attacker(src);
        const int zone = e->value_b;
        const float base = float(e->value_a) / fps();
        const float amount = compute_arms_param(attacker, base, target_kind, e->id, e->flag != 0, false) *
                             vehicle_hit_zone_multiplier(v.type, zone) * assembly_factor(attacker, src) * scaled_step();
        uint8_t flags = uint8_t(0x20 | counted(attacker));
        if (zone == 1) {
            v.flags |= VF_BLAST;
            flags |= 1;
        }
        deal(v, amount, attacker, e->id, flags);
    }
}

// The bosses' areas at the hazard points (1.5 times their radius): the first positive
// one is a boss hit; the smaller boss kinds take the whole life.
void boss_areas(Vehicle& v, const MachineRef& h, float max_life) {
    if (!v.block) return;
    const int team = machine_get_team(h);
    for (int i = 0; i < v.block->hazard_count && i < 4; ++i) {
        const VehicleHazard& z = v.block->hazards[i];
        BossAreaHit a;
        if (!boss_area_at(hazard_at(v, z), z.r * 1.5f, team, a) || !(a.damage > 0.0f) || !std::isfinite(a.damage))
            continue;
        machine_boss_hit(v.key, a.kind < 4 ? max_life : a.damage, -10, a.enemy);
        return;
    }
}

}  // namespace

void vehicle_damage_pass(Vehicle& v) {
    MachineRef h;
    if (!machine_find(v.key, h)) return;
    const float max_life = machine_get_max_life(h);
    const bool master = player_master_here();
    // 1. Shock waves.
    if (v.flags & VF_SHOWN) vehicle_blast_check(v);
    // 2. An abandoned vehicle decays after a minute.
    const int riders = machine_get_rider_count(v.key);
    if (!(v.flags & VF_RESTING)) {
        bool near = riders > 0 || v.life_ratio > v.life_ratio_prev;
        for (int id = 0; id < 24 && !near; ++id) {
            Vec3 p;
            if (!is_player_on_field(id) || !get_player_position(id, p)) continue;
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
    const int area = scn_area_state_at(v.pos);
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
    if (master && over_kill_surface(v)) deal(v, max_life, -1, kNoArms, 0x12);
    // 5. Scene hazards.
    const MachineWork* m = static_cast<const MachineWork*>(h.record);
    if (master && m && m->cls == 2 && (v.flags & VF_SHOWN) && v.block) {
        for (int i = 0; i < v.block->hazard_count && i < 4; ++i) {
            const VehicleHazard& z = v.block->hazards[i];
            const float s = scnev_hazard_strength_at(hazard_at(v, z), z.r, v.key);
            if (s > 0.0f && std::isfinite(s)) {
                deal(v, s * max_life, -1, kNoArms, 10);
                break;
            }
        }
    }
    // 6. Stage repair zones.
    if (v.block && (v.block->flags & VTF_AREA_REPAIR) && master && m && m->team != -1) {
        if (stage_repair_zone_at(v.pos, 5.0f) >= 0) machine_add_repair(v.key, -4, 1.0f, false, true);
    }
    // 7. Area bullets and 8. lasting hits.
    if (v.flags & VF_SHOWN) special_bullets(v);
    timed_hits(v);
    // 9. Damage-area markers of kind 9.
    MarkerRef it = nullptr;
    for (bool ok = marker_first(it) && it; ok; ok = marker_next(it)) {
        MarkerDamageArea a;
        if (!marker_damage_area(it, a) || a.kind != 9 || !(a.power > 0.0f) || !v.block) continue;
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
    // 10. Bosses' areas (movable types, on the master).
    if (master && v.block && !(v.block->flags & VTF_IMMOVABLE)) boss_areas(v, h, max_life);
}

void vehicle_item_repair_pass(Vehicle& v) {
    MachineRef h;
    if (!machine_find(v.key, h)) return;
    const MachineWork* m = static_cast<const MachineWork*>(h.record);
    if (!m || (m->cls == 2 && !(m->life > 0.0f))) return;
    for (int kind : {21, 5, 23}) {
        ItemIter it;
        for (bool ok = item_iter_init(it, kind, 0); ok; ok = item_iter_next(it)) {
            ItemWork& item = *it.item;
            if (!item.def || !(item.flags & IF_LIVE) || (item.flags & IF_DEAD)) continue;
            if (kind == 23) {
                if (item.attach != v.key) continue;
            } else {
                if (item.age < item.def->arm_delay * fps()) continue;
                if (!item_hit_test(v.pos, 0.75f, item.pos, item, 0.0f, nullptr, nullptr, -1)) continue;
            }
            const int owner = item.owner;
            if (owner < 0 || owner >= 24 || !is_player_controlled_here(owner)) continue;
            if (m->team != -1 && m->team != get_player_team(owner)) continue;
            const float* p = item_arms_params(item);
            if (!p) continue;
            float value = 0.0f;
            switch (get_arms_group(item.def->arms_id)) {
            case 27: case 31: case 57: case 74: value = p[0]; break;
            case 32: case 51: case 76: value = p[3]; break;
            case 59: case 89: value = p[1]; break;
            default: break;
            }
            if (!(value > 0.0f) || !std::isfinite(value)) continue;
            // Flushes another repairer's pending batch first; refused at full life or
            // while the repair lockout runs.
            if (machine_add_repair(v.key, owner, value, false, false)) item_trigger(owner, v.key, item.key);
        }
    }
}
