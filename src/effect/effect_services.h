// What other subsystems use of the effects: one interface for every caller, a null
// default (effects off: every spawn gives 0 or null, every command does nothing) and the
// real one that start-up installs. Callers use effect_services().x(...); tests install a
// fake (tests/fakes/fake_effect_services.h).
//
// Effect references are the manager's generation-checked effect ids (0 = none): a
// reference kept after its effect died reaches nothing.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "core/neighbour_types.h"

using EfcLocatorCallback = bool (*)(uint32_t first, uint32_t second, float out[16]);

struct EfcShockwaveArgs {
    int kind = 0;
    Vec3 pos{0, 0, 0};
    float radius = 1.0f;
    int arms = 1011;
    int count = 1;
};
struct EfcImpactArgs {
    int arms = 0;
    Vec3 pos{0, 0, 0};
    Vec3 normal{0, 1, 0};
    uint32_t hit_id = 0;
    int attach_mode = 0;
};
struct EfcMuzzleflashArgs {
    int arms = 0;
    int player = -1;
    uint32_t handle = 0;
    int part = 0;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, -1};
};
struct EfcBulletArgs {
    int arms = 0;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, -1};
};
struct EfcAttackArgs {
    int kind = 2;
    int32_t handle[2] = {-1, -1};
    float scale = 1.0f;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, -1};
};
struct EfcChainArgs {
    uint32_t source = 0, target = 0;
};
struct EfcPortArgs {
    uint32_t instance = 0;
    Vec3 pos{0, 0, 0};
    Vec3 rot{0, 0, 0};
    int mode = 0;
};
struct EfcStageArgs {
    uint32_t owner = 0;
    int kind = 2;
    uint32_t instance = 0;
    int node = 0;
    int effect_id = 0;
    bool one_shot = false;
};
struct EfcDamageArgs {
    uint32_t instance = 0;
    int a = 0, b = 0, c = 0, d = 2, e = 3;
};
struct EfcOsoArgs {
    uint32_t object = 0;
    int node = 0;
    int value = 0;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, -1};
};
class EfcChain;
class EfcPort;
class EfcDamage;

class EffectServices {
public:
    virtual ~EffectServices() = default;
    virtual bool efc_available() = 0;
    virtual int efc_spawn_shockwave(const EfcShockwaveArgs& a) = 0;
    virtual int efc_spawn_impact(const EfcImpactArgs& a) = 0;
    virtual int efc_spawn_muzzleflash(const EfcMuzzleflashArgs& a) = 0;
    virtual int efc_spawn_cartridge(const EfcCartridgeArgs& a) = 0;
    virtual EffectRef efc_spawn_bullet(const EfcBulletArgs& a) = 0;
    virtual int efc_spawn_attack(const EfcAttackArgs& a) = 0;
    virtual void efc_aether_fly(int from, int to, int amount) = 0;
    virtual EfcChain* efc_spawn_chain(const EfcChainArgs& a) = 0;
    virtual EfcPort* efc_spawn_port(const EfcPortArgs& a) = 0;
    virtual EffectRef efc_spawn_stage(const EfcStageArgs& a) = 0;
    virtual EfcDamage* efc_spawn_damage(const EfcDamageArgs& a) = 0;
    virtual EffectRef efc_spawn_oso(const EfcOsoArgs& a) = 0;
    virtual void efc_set_position(EffectRef e, Vec3 p) = 0;
    virtual void efc_set_hidden(EffectRef e, bool hidden) = 0;
    virtual void efc_release_locator(EffectRef e) = 0;
    virtual void efc_locator_release_ref(int& word) = 0;
    virtual int locator_create(EfcLocatorCallback cb, int instance, int node) = 0;
    // Matrix n (0..5) of the effect's locator; identity for no effect or no manager.
    virtual const Mat4& efc_object_matrix(EffectRef e, int n) = 0;
    virtual void effect_marks_remove(int body) = 0;
    virtual void effect_kill(EffectRef& e) = 0;  // ends the effect and clears the reference
    inline void efc_set_visible(EffectRef e, bool on) { efc_set_hidden(e, !on); }
};

EffectServices& effect_services();                // never null
void install_effect_services(EffectServices* s);  // start-up; null restores the null one
EffectServices& effect_services_real();           // the effect manager's implementation
EffectServices& effect_services_null();
