// Fuzz target: the particle file. An accepted file is walked the way the emitters walk it:
// every child and record index of an accepted definition stays inside it; a start entry
// outside the definition's records is kept by the parser and skipped by the emitter (a
// definition with no records keeps its start list), so only the ones inside are followed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effect/particle_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParticleFile f;
    std::string err;
    if (!particle_file_parse(data, size, ParticleNameLookup{}, f, err)) return 0;
    uint32_t total = 0;
    for (size_t i = 0; i < f.defs.size(); ++i) {
        const EmitterDef* e = particle_def(f, int(i));
        if (!e) continue;
        if (e->first + e->count > f.records.size() || e->dist_class >= PARTICLE_DIST_CLASSES) std::abort();
        for (int8_t s : e->start) {
            if (s < 0 || uint32_t(s) >= e->count) continue;   // skipped, as the emitter does
            if (f.records[e->first + uint32_t(s)].kind >= PARTICLE_KINDS) std::abort();
        }
        for (uint32_t j = 0; j < e->count; ++j) {
            const SubEmitterDef& r = f.records[e->first + j];
            if (r.kind >= PARTICLE_KINDS || r.alpha_curve >= PARTICLE_CURVES || r.format >= PARTICLE_FORMATS) std::abort();
            if ((r.child[0] != -1 && j + 1 >= e->count) || (r.child[1] != -1 && j + 2 >= e->count)) std::abort();
            if (r.global_number != total + j) std::abort();
        }
        total += e->count;
    }
    if (total != f.total) std::abort();
    return 0;
}
