// The effects that follow a shot: the muzzle flash (flash emitters, a light and an optional
// flash object at the muzzle), the spent cartridge case (and for this cabinet's player now
// and then a delayed second emitter) and the bullet's own particles, trail and carried
// object. The bullets code keeps the bullet effect's id and drives it.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"

uint32_t efc_muzzleflash_spawn(const EfcMuzzleflashArgs& a);

struct EfcCartridgeSpawn {
    EfcAttach attach;
    int32_t spawn_group = 2;
    uint32_t owner = 0xFFFFFFFFu;  // object handle
    int arms = 56;
    int shot = 0;
    EfcAttach port;  // the ejection port: its callback answers the port matrix
    float delay = 0.0f;
    bool case_emitter = true;
};
uint32_t efc_cartridge_spawn(const EfcCartridgeSpawn& a);
// The part actions' case (reloads, the cartridge burst): their record names the owner's player
// id and the firing part action with its current muzzle, which is the ejection port.
void efc_spawn_part_cartridge(const EfcCartridgeArgs& a);

uint32_t efc_bullet_spawn(const EfcBulletArgs& a);
void efc_bullet_move(uint32_t ref, const Vec3& position);
void efc_bullet_stop_emitter(uint32_t ref);

// Request and state bits of the bullet effect.
enum : uint32_t {
    EFB_SOFT_END = 1u << 0,
    EFB_TRAIL = 1u << 1,
    EFB_OBJECT = 1u << 2,
    EFB_OBJECT_SHOWN = 1u << 3,
    EFB_FREEZE = 1u << 4,
    EFB_FROZEN = 1u << 5,
};

class EfcMuzzleflash : public Effect {
public:
    explicit EfcMuzzleflash(const EfcMuzzleflashArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;
    EfcMuzzleflashArgs args;
    LocatorTriple triple;
    uint32_t object = 0;
};

class EfcCartridge : public Effect {
public:
    explicit EfcCartridge(const EfcCartridgeSpawn& a) : args(a) {}
    int start() override;
    int update() override;
    EfcCartridgeSpawn args;
};

class EfcBullet : public Effect {
public:
    explicit EfcBullet(const EfcBulletArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;
    void move(const Vec3& position);
    EfcBulletArgs args;
    uint32_t bits = 0;
    uint32_t main = 0, trail = 0;
    uint32_t object = 0;
    uint32_t light = 0;
    LocatorTriple triple, second;
    Vec3 last{0, 0, 0};
};
