// The particle file rom/efc_particle.bin: numbered emitter definitions, each a header and
// one or more sub-emitter records. The file is checked when read and decoded field by
// field; a definition that fails a check is refused (logged) and behaves as an unknown
// emitter index. Definitions keep their file offsets, never addresses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int PARTICLE_KINDS = 16;
constexpr int PARTICLE_CURVES = 18;
constexpr int PARTICLE_FORMATS = 7;
constexpr int PARTICLE_DIST_CLASSES = 22;
constexpr int PARTICLE_MAX_DEFS = 65536;

struct SubEmitterDef {
    uint32_t flags;
    uint8_t kind, size_curve, colour_curve, alpha_curve, draw_mode, life_random;
    int16_t life;  // frames; negative: layer 0's texture frame count
    float duration, rate, speed;
    float accel[3], size_start[3], size_end[3], spin[3];
    uint32_t colour_start, colour_end;  // 0xAARRGGBB
    int8_t dir[3], dir2[3];
    uint8_t spread[3];
    uint8_t speed_random, size_random, angle_random;
    float extents[3];
    float drag, anchor_shift;
    int8_t child[2];  // not -1: each particle starts the record 1 (2) after this one
    uint8_t dir_pattern, tex_source, blend, material, format, mat_param, sort_add;
    int8_t mat_float;
    uint16_t global_number;  // assigned at load
    uint16_t tex_first[2], tex_last[2];  // resolved at load
    char tex_name[4][29];  // layer 0 first, last, layer 1 first, last
};

struct EmitterDef {
    bool valid = false;     // false: refused at load; requests naming it fail
    uint32_t offset = 0;    // file offset of the definition
    uint32_t flags = 0;     // bit 0: colour multiplier, bit 1: scale not 1
    uint32_t colour_mul = 0xFFFFFFFFu;  // packed 0xAARRGGBB; 0xFFFFFFFF (-1) is none
    float scale = 1, rate = 1;
    int8_t start[6] = {-1, -1, -1, -1, -1, -1};
    uint8_t dist_class = 0;
    uint32_t first = 0, count = 0;  // records[first .. first + count) of the file
};

struct ParticleFile {
    std::vector<EmitterDef> defs;
    std::vector<SubEmitterDef> records;
    uint32_t total = 0;  // sub-emitter records of the accepted definitions
    uint32_t refused = 0;
};

// Texture-name lookups used when the records are prepared; a null lookup finds nothing.
struct ParticleNameLookup {
    int32_t (*sprite)(const char* name) = nullptr;  // called with "EFFECT_" + the name
    int32_t (*object)(const char* name) = nullptr;
};

// Checks and decodes a file image. False (with the reason) when the header or the table is
// unusable; a bad definition only refuses that definition.
bool particle_file_parse(const uint8_t* data, size_t size, const ParticleNameLookup& names, ParticleFile& out,
                         std::string& err);
// The load's second step, run by the parse: each accepted definition's flag bits 0 and 1,
// its records' texture ids and global sub-emitter numbers (running over the accepted
// definitions), and the file's total. Running it again (with other lookups) gives the same
// numbering.
void particle_file_prepare(ParticleFile& f, const ParticleNameLookup& names);
// A record's four texture ids from its names ("NULL": 0 without a message; unknown: 0).
void particle_resolve_names(SubEmitterDef& s, const ParticleNameLookup& names);
// The effective vertex format of a record (0 replaced by its material's default).
int particle_record_format(const SubEmitterDef& r);
// The vertex formats a kind builds, bit n = format n.
uint32_t particle_kind_formats(int kind);

// The held file: loaded once (a second call keeps it), freed by the particle shutdown.
bool particle_file_load();
void particle_file_free();
const ParticleFile* particle_file_current();  // null when none is held
// The definition with this emitter index, null when outside the file or refused.
const EmitterDef* particle_def(const ParticleFile& f, int index);
