// Effects of the co-operative events' enemies: the zako units' thrusters, dust and extra
// emitter, the enemy objects (plants, missiles, jumping boss objects) and the recovery
// beam from a boss to a player's robot. Owners keep the effect id (never an address),
// write their situation through it every frame and end the effect with effect_kill_ref.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/efc_rob.h"
#include "effect/efc_tables.h"
#include "effect/effect_manager.h"
#include "model/scnobj.h"

// ---- zako units ----
struct EfcEneZakoArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    OsoHandle model = 0;
};
uint32_t efc_spawn_ene_zako(const EfcEneZakoArgs& a);
int efc_zako_size_class(uint32_t model_id);  // 1 or 2; 0 for a model no zako uses

// What the enemy code writes every frame (bits are ORed in: bit 0 active, 1 dust allowed,
// 3 special state).
struct EfcEneZakoInput {
    uint32_t bits = 0;
    Vec3 position{0, 0, 0};
    bool grounded = false;
    uint32_t ground_hit = 0;
    Vec3 reference{0, 0, 0};
};
bool efc_ene_zako_write(uint32_t id, const EfcEneZakoInput& in);  // false: the effect has gone

class EfcEneZako : public Effect {
public:
    explicit EfcEneZako(const EfcEneZakoArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcEneZakoArgs args;
    int32_t size_class = 0;
    uint32_t bits = 0, prev_bits = 0;
    Vec3 position{0, 0, 0};
    EfcNodeEmitters thrusters;
    uint8_t grounded = 0;
    int32_t dust_index = 0;
    uint32_t dust = 0;
    uint32_t ground_hit = 0;
    Vec3 reference{0, 0, 0};
    uint32_t special = 0;
};

// ---- enemy objects ----
struct EfcEneObjArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    int32_t sub_kind = 0;  // 1 missile, 2 boss object, other plant
    OsoHandle model = 0;
};
uint32_t efc_spawn_ene_obj(const EfcEneObjArgs& a);  // picks the class by sub-kind
uint32_t efc_spawn_ene_obj_plant(const EfcEneObjArgs& a);
uint32_t efc_spawn_ene_obj_missile(const EfcEneObjArgs& a);
uint32_t efc_spawn_ene_obj_boss(const EfcEneObjArgs& a);
void efc_ene_obj_add_bits(uint32_t id, uint32_t bits);
void efc_plant_set_big(uint32_t id);
void efc_ene_obj_boss_set_target(uint32_t id, const Vec3& aim_angles, const Vec3& target);
void efc_ene_obj_set_level(uint32_t id, float level);  // a missile's 0..1 value

class EfcEneObj : public Effect {
public:
    explicit EfcEneObj(const EfcEneObjArgs& a) : args(a) {}
    int update() override;
    EfcEneObjArgs args;
    uint32_t bits = 0, prev_bits = 0;
    uint8_t hidden = 0, second = 0;
    float step = 0;

protected:
    virtual void step_class() = 0;
    bool rises(uint32_t bit) const { return (bits & bit) && !(prev_bits & bit); }
    int layer() const { return int(args.spawn_group & 3); }
};

class EfcEneObjPlant : public EfcEneObj {
public:
    using EfcEneObj::EfcEneObj;
    int start() override;
    int finish() override;
    int32_t motion_state = 0;
    uint32_t smoke = 0;
    OsoHandle top = 0;
    uint32_t glow = 0;
    float glow_scale = 1.0f, last_glow_scale = 1.0f;

protected:
    void step_class() override;
};

class EfcEneObjMissile : public EfcEneObj {
public:
    using EfcEneObj::EfcEneObj;
    int start() override;
    int finish() override;
    int32_t flight_state = 0;
    float level = 0;
    uint32_t trail = 0, body = 0, warning = 0;

protected:
    void step_class() override;
};

class EfcEneObjBoss : public EfcEneObj {
public:
    using EfcEneObj::EfcEneObj;
    int start() override;
    int finish() override;
    int32_t motion_state = 0;
    Vec3 target{0, 0, 0}, aim{0, 0, 0};
    uint32_t muzzle = 0, impact = 0;
    float laser_timer = 0;
    uint8_t impact_done = 0;
    OsoHandle laser = 0;
    EfcNodeEmitters thrusters;
    EfcGlintState glint;

protected:
    void step_class() override;
};

// ---- recovery beam ----
struct EfcBossRecoverArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    int32_t player = -1;
    Vec3 source{0, 0, 0};
};
uint32_t efc_spawn_boss_recover(const EfcBossRecoverArgs& a);

class EfcBossRecover : public Effect {
public:
    explicit EfcBossRecover(const EfcBossRecoverArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;
    EfcBossRecoverArgs args;
    uint8_t state = 0;
    float timer = 0;
    Vec3 start_pos{0, 0, 0};
    float scale = 1.0f;
    uint32_t beam = 0;
};
