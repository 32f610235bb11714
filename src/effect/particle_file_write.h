// Writer of the particle file (romtool and tests): the image particle_file_parse reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "effect/particle_file.h"

struct ParticleDefData {
    EmitterDef head;  // colour_mul, scale, rate, start, dist_class are written; the rest is ignored
    std::vector<SubEmitterDef> records;  // global_number and texture ids are ignored (set at load)
    std::string name;  // written into the definition's free bytes (at most 27 characters)
};

// A record with neutral values: kind 1, format 3, no children, no texture.
SubEmitterDef particle_record_blank();
std::vector<uint8_t> particle_file_write(const std::vector<ParticleDefData>& defs);

// Byte offsets the checks read; tests use them to damage an image.
namespace particle_layout {
constexpr uint32_t kHeader = 12, kDefHead = 52, kRecord = 248;
}
