// Writer of the particle file, field by field.
#include "effect/particle_file_write.h"

#include <cstring>

#include "base/bytes.h"

namespace {

using namespace particle_layout;

// Builds a particle image in memory: header, offset table, then each definition's head directly
// followed by its records. Every field goes to the byte offset from which the parse decodes it, so
// a layout change must be made on both sides. The helpers write only the bytes they have values
// for and rely on the buffer being zero-filled as it grows.
void put_vec3(uint8_t* p, const float v[3]) {
    for (int i = 0; i < 3; ++i) bytes::put_f32le(p + 4 * i, v[i]);
}

// Stopping at 27 characters leaves at least one zero byte as terminator in the 28-byte field.
void put_name(uint8_t* p, const char* name) {
    const size_t n = strnlen(name, 27);
    std::memcpy(p, name, n);  // the rest of the 28 bytes stays zero
}

void write_record(uint8_t* r, const SubEmitterDef& s) {
    bytes::put_u32le(r, s.flags);
    r[4] = s.kind;
    r[5] = s.size_curve;
    r[6] = s.colour_curve;
    r[7] = s.alpha_curve;
    r[8] = s.draw_mode;
    r[9] = s.life_random;
    bytes::put_u16le(r + 10, uint16_t(s.life));
    bytes::put_f32le(r + 12, s.duration);
    bytes::put_f32le(r + 16, s.rate);
    bytes::put_f32le(r + 20, s.speed);
    put_vec3(r + 24, s.accel);
    put_vec3(r + 36, s.size_start);
    put_vec3(r + 48, s.size_end);
    put_vec3(r + 60, s.spin);
    bytes::put_u32le(r + 72, s.colour_start);
    bytes::put_u32le(r + 76, s.colour_end);
    for (int i = 0; i < 3; ++i) {
        r[80 + i] = uint8_t(s.dir[i]);
        r[83 + i] = uint8_t(s.dir2[i]);
        r[86 + i] = s.spread[i];
    }
    r[89] = s.speed_random;
    r[90] = s.size_random;
    r[91] = s.angle_random;
    put_vec3(r + 92, s.extents);
    bytes::put_f32le(r + 104, s.drag);
    bytes::put_f32le(r + 108, s.anchor_shift);
    r[112] = uint8_t(s.child[0]);
    r[113] = uint8_t(s.child[1]);
    r[114] = s.dir_pattern;
    r[116] = s.tex_source;
    r[117] = s.blend;
    r[118] = s.material;
    r[119] = s.format;
    r[120] = s.mat_param;
    r[121] = s.sort_add;
    r[122] = uint8_t(s.mat_float);
    for (int k = 0; k < 4; ++k) put_name(r + 134 + 28 * k, s.tex_name[k]);
}

}  // namespace

// Passes the parse's record checks as it stands. The children must be set to -1, because the zero
// from initialisation would mean a child is present, and the "NULL" names resolve to 0 without an
// error message.
SubEmitterDef particle_record_blank() {
    SubEmitterDef s{};
    s.kind = 1;
    s.format = 3;
    s.life = 30;
    s.rate = 1;
    s.child[0] = s.child[1] = -1;
    s.colour_start = s.colour_end = 0xFFFFFFFFu;
    for (int i = 0; i < 3; ++i) s.size_start[i] = s.size_end[i] = 1;
    std::strcpy(s.tex_name[0], "NULL");
    std::strcpy(s.tex_name[1], "NULL");
    std::strcpy(s.tex_name[2], "NULL");
    std::strcpy(s.tex_name[3], "NULL");
    return s;
}

std::vector<uint8_t> particle_file_write(const std::vector<ParticleDefData>& defs) {
    const uint32_t n = uint32_t(defs.size());
    std::vector<uint8_t> v(kHeader + 4 * size_t(n), 0);
    bytes::put_u32le(v.data(), n);
    bytes::put_u32le(v.data() + 4, kHeader);
    uint32_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const ParticleDefData& d = defs[i];
        // With two definitions of 1 and 2 records, the table ends at 12 + 8 = 20, the first starts
        // at 20, the second at 20 + 52 + 248 = 320, and the image is 868 bytes long.
        const uint32_t off = uint32_t(v.size());
        bytes::put_u32le(v.data() + kHeader + 4 * i, off);
        v.resize(v.size() + kDefHead + kRecord * d.records.size(), 0);
        // Taken after the resize, which may move the buffer; a pointer from an earlier round would
        // dangle.
        uint8_t* h = v.data() + off;
        bytes::put_u32le(h + 4, d.head.colour_mul);
        bytes::put_f32le(h + 8, d.head.scale);
        bytes::put_f32le(h + 12, d.head.rate);
        for (int k = 0; k < 6; ++k) h[16 + k] = uint8_t(d.head.start[k]);
        h[22] = d.head.dist_class;
        h[23] = uint8_t(d.records.size());
        put_name(h + 24, d.name.c_str());
        for (size_t j = 0; j < d.records.size(); ++j) write_record(h + kDefHead + kRecord * j, d.records[j]);
        total += uint32_t(d.records.size());
    }
    // The parse doesn't read this total; it counts the accepted records itself.
    bytes::put_u32le(v.data() + 8, total);
    return v;
}
