// Melee streaks and vehicle effects. The attack streak is a one-shot spray for a thrust
// or an emitter sweeping a 120 degree arc around the hit point for 0.15 s for a swing.
// The vehicle effect keeps ten slots on one vehicle: nine on named nodes with an emitter
// and a light per drive state, one on the ground raising dust or spray.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"

uint32_t efc_attack_spawn(const EfcAttackArgs& a);

class EfcAttack : public Effect {
public:
    explicit EfcAttack(const EfcAttackArgs& a);
    int start() override;
    int update() override;
    int finish() override;
    EfcAttackArgs args;
    Vec3 pivot{0, 0, 0};
    Vec3 dir{0, 0, 1};
    uint32_t handle = 0;
    float timer = 0.0f;
};
// The swing's point and direction now.
void efc_attack_swing_point(const EfcAttack& e, Vec3* position, Vec3* direction);

constexpr int EFC_VEHICLE_SLOTS = 10;

struct EfcVehicleSlotDef {
    uint32_t flags;  // bit 0 follows the node, bit 1 ground slot
    const char* node;
    int32_t emitter[4];
    int32_t light[4];
};

struct EfcVehicleSlot {
    const EfcVehicleSlotDef* def = nullptr;
    uint32_t handle = 0;
    int32_t state = 0;  // written by the owner
    int32_t current = 0;
    uint32_t light = 0;
    uint32_t ground_hit = 0;  // ground slot, written by the owner
    Vec3 ground_point{0, 0, 0};
    LocatorTriple triple;
};

struct EfcVehicleArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    uint32_t vehicle = 0;  // the vehicle's scene-object handle
};
uint32_t efc_spawn_vehicle(const EfcVehicleArgs& a);

class EfcVehicle : public Effect {
public:
    explicit EfcVehicle(uint32_t v, int32_t group = 2) : vehicle(v), spawn_group(group) {}
    int start() override;
    int update() override;
    int finish() override;
    uint32_t vehicle;
    int32_t spawn_group;
    uint8_t active = 0;  // written by the owner each frame
    int32_t serial = 0;
    EfcVehicleSlot slots[EFC_VEHICLE_SLOTS];
    // The low byte of slot k's light requests: distinct for every vehicle effect alive.
    uint32_t light_byte(int k) const;
};
int efc_vehicle_live_count();
