// Effect services for callers' tests: answers a test sets (available, the ids spawns
// return) and a list of the spawn and command calls made. Install with
// install_effect_services(&fake); uninstall with null.
#pragma once
#include <string>
#include <vector>

#include "effect/effect_services_null.h"

class FakeEffectServices : public NullEffectServices {
public:
    bool available = true;
    int next_id = 1;  // the id the next fire-and-forget spawn returns (0: spawns fail)
    std::vector<std::string> calls;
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
    EffectRef efc_spawn_oso(const EfcOsoArgs&) override { return EffectRef(spawned("efc_spawn_oso")); }
    void efc_set_hidden(EffectRef e, bool hidden) override;
    void effect_marks_remove(int body) override;
    void effect_kill(EffectRef& e) override;

private:
    int spawned(const char* name);
};
