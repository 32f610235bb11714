/*
 * Starts the effect manager and, when asked, restarts the particle system and emitter groups on a
 * particle file built in memory. The object owns that file.
 */
#include "support/effect_probe.h"

#include <string>

#include "effect/emitter.h"
#include "effect/particle.h"
#include "effect/particle_file.h"
#include "effect/particle_file_write.h"

ScopedEffects::ScopedEffects(bool placeholder_particles) {
    started = effect_manager_start();
    if (!started || !placeholder_particles) return;
    std::vector<ParticleDefData> defs(4096);
    for (ParticleDefData& d : defs) {
        SubEmitterDef r = particle_record_blank();
        r.life = 10;
        r.rate = 1;
        r.flags = 1u << 9;  // no frustum test
        d.head.start[0] = 0;
        d.records.push_back(r);
    }
    const std::vector<uint8_t> img = particle_file_write(defs);
    file_ = std::make_unique<ParticleFile>();
    std::string err;
    if (!particle_file_parse(img.data(), img.size(), ParticleNameLookup{}, *file_, err)) return;
    // The groups go down before the particle file is swapped and come up again after it.
    emitter_groups_exit();
    particle_system_init_with(file_.get());
    emitter_groups_init();
}

// file_ is freed after this body has run, so the particle data outlives the stop.
ScopedEffects::~ScopedEffects() { effect_manager_stop(); }
