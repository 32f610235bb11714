// Effect services for callers' tests: answers a test sets (available, the ids spawns
// return) and a list of the spawn and command calls made. Install with
// install_effect_services(&fake); uninstall with null.
#pragma once
#include <string>
#include <vector>

#include "effect/effect_services_null.h"

// Spawns log their name through spawned() and return its answer. The write calls log nothing; they
// keep only the last input, whichever effect it was meant for.
class FakeEffectServices : public NullEffectServices {
public:
    // Drives both efc_available and the spawns: when false, each spawn here returns 0 whatever
    // next_id holds.
    bool available = true;
    int next_id = 1;  // the id the next fire-and-forget spawn returns (0: spawns fail)
    std::vector<std::string> calls;
    // Impacts and shockwaves keep their arguments in call order; the other spawns leave just a
    // name in `calls`.
    std::vector<EfcImpactArgs> impacts;
    std::vector<EfcShockwaveArgs> shockwaves;

    bool efc_available() override { return available; }
    int efc_spawn_shockwave(const EfcShockwaveArgs& a) override;
    int efc_spawn_impact(const EfcImpactArgs& a) override;
    int efc_spawn_muzzleflash(const EfcMuzzleflashArgs&) override { return spawned("efc_spawn_muzzleflash"); }
    int efc_spawn_cartridge(const EfcCartridgeArgs&) override { return spawned("efc_spawn_cartridge"); }
    EffectRef efc_spawn_bullet(const EfcBulletArgs&) override { return EffectRef(spawned("efc_spawn_bullet")); }
    int efc_spawn_attack(const EfcAttackArgs&) override { return spawned("efc_spawn_attack"); }
    void efc_aether_fly(int from, int to, int amount) override;
    EffectRef efc_spawn_stage(const EfcStageArgs&) override { return EffectRef(spawned("efc_spawn_stage")); }
    // The long-lived effects: spawns counted by name, the last inputs written kept.
    EfcDamageInput damage_input;
    // Shared by all cores: after writes to two of them, it holds the second one's input.
    EfcCoreInput core_input;
    float core_life = 1.0f;
    int port_state = 0;
    EffectRef efc_spawn_chain(const EfcChainArgs&) override { return EffectRef(spawned("efc_spawn_chain")); }
    EffectRef efc_spawn_port(const EfcPortArgs&) override { return EffectRef(spawned("efc_spawn_port")); }
    EffectRef efc_spawn_core(const EfcCoreArgs&) override { return EffectRef(spawned("efc_spawn_core")); }
    EffectRef efc_spawn_marker(const EfcMarkerArgs&) override { return EffectRef(spawned("efc_spawn_marker")); }
    EffectRef efc_spawn_damage(const EfcDamageArgs&) override { return EffectRef(spawned("efc_spawn_damage")); }
    // The input is stored before the reference is judged, so a write to reference 0 returns false
    // yet still replaces damage_input. Any other reference is accepted, even one no spawn
    // returned.
    bool efc_damage_write(EffectRef e, const EfcDamageInput& in) override {
        damage_input = in;
        return e != 0;
    }
    bool efc_core_write(EffectRef e, const EfcCoreInput& in) override {
        core_input = in;
        return e != 0;
    }
    // The reference is ignored, so a call with 0 changes core_life as well.
    void efc_core_set_life(EffectRef, float life) override { core_life = life; }
    // Only the state is kept; the last argument is dropped.
    bool efc_port_write(EffectRef e, int state, uint32_t) override {
        port_state = state;
        return e != 0;
    }
    EffectRef efc_spawn_oso(const EfcOsoArgs&) override { return EffectRef(spawned("efc_spawn_oso")); }
    void efc_set_hidden(EffectRef e, bool hidden) override;
    void effect_marks_remove(int body) override;
    void effect_kill(EffectRef& e) override;

private:
    int spawned(const char* name);
};
