// The real effect manager for a test, and its living effects read back by class: what a test
// looks at after the code under test spawned or wrote effects through the effect calls.
#pragma once
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_manager.h"

template <class T>
T* live_effect(EffectRef e) {
    Effect* fx = effect_from_id(e);
    return fx && fx->alive ? dynamic_cast<T*>(fx) : nullptr;
}

template <class T>
std::vector<T*> live_effects() {
    std::vector<T*> out;
    for (int i = 0; i < effect_count(); ++i)
        if (auto* e = dynamic_cast<T*>(effect_listed(i)); e && e->alive) out.push_back(e);
    return out;
}

struct ParticleFile;

// Starts the effect manager for one test and stops it again. With placeholder particles the
// particle system runs on a file of our writer whose every emitter index up to 4095 is one
// plain record, so the effects that need emitters to live (impacts, sprays) start as they
// do on the full data.
class ScopedEffects {
public:
    explicit ScopedEffects(bool placeholder_particles = false);
    ~ScopedEffects();
    ScopedEffects(const ScopedEffects&) = delete;
    ScopedEffects& operator=(const ScopedEffects&) = delete;
    bool started = false;

private:
    std::unique_ptr<ParticleFile> file_;
};
