// The null effect services: effects off. Every spawn gives 0 or null, every command does
// nothing, matrices are the identity. Fakes derive from it.
#pragma once
#include "effect/effect_services.h"

// Implements the effects interface with no effects behind it, so callers need no checks of their
// own when effects are off. It holds no state, and its spawns hand back the same 0 that stands for
// "no effect", which callers can pass on to the later commands. The real services derive from it
// too, so a changed result here also changes each operation they do not override.
class NullEffectServices : public EffectServices {
public:
    bool efc_available() override { return false; }
    int efc_spawn_shockwave(const EfcShockwaveArgs&) override { return 0; }
    int efc_spawn_impact(const EfcImpactArgs&) override { return 0; }
    int efc_spawn_muzzleflash(const EfcMuzzleflashArgs&) override { return 0; }
    int efc_spawn_cartridge(const EfcCartridgeArgs&) override { return 0; }
    EffectRef efc_spawn_bullet(const EfcBulletArgs&) override { return 0; }
    int efc_spawn_attack(const EfcAttackArgs&) override { return 0; }
    void efc_aether_fly(int, int, int) override {}
    EffectRef efc_spawn_chain(const EfcChainArgs&) override { return 0; }
    // The write calls answer false, the same as "nothing was written".
    bool efc_chain_write(EffectRef, bool, bool) override { return false; }
    bool efc_chain_retracted(EffectRef) override { return false; }
    EffectRef efc_spawn_port(const EfcPortArgs&) override { return 0; }
    bool efc_port_write(EffectRef, int, uint32_t) override { return false; }
    EffectRef efc_spawn_core(const EfcCoreArgs&) override { return 0; }
    bool efc_core_write(EffectRef, const EfcCoreInput&) override { return false; }
    void efc_core_set_life(EffectRef, float) override {}
    EffectRef efc_spawn_marker(const EfcMarkerArgs&) override { return 0; }
    bool efc_marker_write(EffectRef, const EfcMarkerInput&) override { return false; }
    EffectRef efc_spawn_stage(const EfcStageArgs&) override { return 0; }
    EffectRef efc_spawn_damage(const EfcDamageArgs&) override { return 0; }
    bool efc_damage_write(EffectRef, const EfcDamageInput&) override { return false; }
    EffectRef efc_spawn_oso(const EfcOsoArgs&) override { return 0; }
    void efc_set_position(EffectRef, Vec3) override {}
    void efc_set_hidden(EffectRef, bool) override {}
    void efc_release_locator(EffectRef) override {}
    // Clears the caller's word although there is no locator to release, so the caller does not go
    // on holding a number it has given up.
    void efc_locator_release_ref(int& word) override { word = 0; }
    int locator_create(EfcLocatorCallback, int, int) override { return 0; }
    // Defined in effect_services.cpp, which includes the locator header; this header does not need
    // it.
    const Mat4& efc_object_matrix(EffectRef, int) override;
    void effect_marks_remove(int) override {}
    // Clears the reference, as the interface promises, even with nothing to end.
    void effect_kill(EffectRef& e) override { e = 0; }
};
