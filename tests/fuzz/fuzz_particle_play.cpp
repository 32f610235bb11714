// Fuzz target: an accepted particle file played by the particle system: every definition
// spawned once, a few updates and draw preparations. Untrusted rates, sizes, lives and
// directions must neither hang nor reach outside the pools.
#include <cstdint>
#include <string>

#include "effect/effect_manager.h"
#include "effect/emitter.h"
#include "effect/particle.h"
#include "effect/particle_file.h"
#include "render/objdraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        objdraw_init();
        return effect_manager_start();
    }();
    if (!started) return 0;
    static ParticleFile f;
    std::string err;
    if (!particle_file_parse(data, size, ParticleNameLookup{}, f, err)) return 0;
    emitter_groups_exit();
    if (!particle_system_init_with(&f) || !emitter_groups_init()) return 0;
    const float pos[3] = {0, 0, -20}, target[3] = {2, 1, -20};
    for (size_t i = 0; i < f.defs.size() && i < 64; ++i) {
        EmitterParams p;
        emitter_params_init(&p, 0);
        p.position = pos;
        p.target = target;
        p.spawn_cull = 0;
        uint32_t h = 0;
        emitter_spawn(&h, int(i), 0, p);
        if (i % 3 == 0) {
            const float to[3] = {5, 0, -20};
            emitter_move(&h, to);
            emitter_move_distance_driven(&h, to);
        }
    }
    for (int frame = 0; frame < 6; ++frame) {
        effect_manager_update(nullptr);
        effect_manager_draw(nullptr);
        objdraw_reset();
    }
    particle_system_exit();
    return 0;
}
