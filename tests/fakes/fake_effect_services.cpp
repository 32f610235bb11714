/*
 * Logs effect calls and answers spawns from two settings, available and next_id. Shockwave and
 * impact arguments are kept even when the spawn fails, so those lists count attempts.
 */
#include "fake_effect_services.h"

int FakeEffectServices::spawned(const char* name) {
    calls.push_back(name);
    // next_id does not advance: repeated spawns return the same id until the test changes it.
    return available ? next_id : 0;
}

int FakeEffectServices::efc_spawn_shockwave(const EfcShockwaveArgs& a) {
    shockwaves.push_back(a);
    return spawned("efc_spawn_shockwave");
}

int FakeEffectServices::efc_spawn_impact(const EfcImpactArgs& a) {
    impacts.push_back(a);
    return spawned("efc_spawn_impact");
}

void FakeEffectServices::efc_aether_fly(int from, int to, int amount) {
    calls.push_back("efc_aether_fly " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(amount));
}

void FakeEffectServices::efc_set_hidden(EffectRef e, bool hidden) {
    calls.push_back("efc_set_hidden " + std::to_string(e) + (hidden ? " on" : " off"));
}

void FakeEffectServices::effect_marks_remove(int body) { calls.push_back("effect_marks_remove " + std::to_string(body)); }

void FakeEffectServices::effect_kill(EffectRef& e) {
    // Logged before the reference is cleared, so the entry holds the old id.
    calls.push_back("effect_kill " + std::to_string(e));
    e = 0;
}
