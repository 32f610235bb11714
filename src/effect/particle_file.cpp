// The particle file: checks, decoding, texture-name resolution and the held copy.
#include "effect/particle_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "render/objset.h"
#include "render/spr.h"

namespace {

// Turns a particle image into vectors of definitions and records in two passes. The parse first
// checks and decodes every definition, appending the records of accepted ones to one shared
// vector, so a definition refers to its records by index and not by pointer. The prepare pass then
// resolves texture names and numbers the records across the accepted definitions. A bad header or
// table fails the whole parse, while a bad definition loses only itself and keeps its slot, so
// later emitter indices don't shift. Loading keeps the result in one static holder, from which the
// current file is handed out until it is freed.
constexpr uint32_t kHeader = 12, kDefHead = 52, kRecord = 248;
constexpr uint32_t kMaxGlobal = 65535;  // global sub-emitter numbers are 16-bit
constexpr int kLoggedRefusals = 8;     // individual messages; the rest are only counted

// The subtraction runs only once off <= size holds, so it can't wrap as off + len could. With size
// 100, off 60 and len 40 fits exactly, and len 41 does not.
bool fits(size_t size, uint64_t off, uint64_t len) { return off <= size && len <= size - off; }

// Default vertex format of each material (0..5), used when a record's format byte is 0.
constexpr uint8_t kMaterialFormat[6] = {3, 1, 5, 6, 4, 2};

void read_vec3(const uint8_t* p, float v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = bytes::get_f32le(p + 4 * i);
}

// out needs 29 bytes: up to 28 characters plus the terminator, which the field itself may lack.
void read_name(const uint8_t* p, char out[29]) {
    size_t n = 0;
    while (n < 28 && p[n]) ++n;  // an unterminated name ends at the field's end
    std::memcpy(out, p, n);
    out[n] = 0;
}

void decode_record(const uint8_t* r, SubEmitterDef& s) {
    s = SubEmitterDef{};
    s.flags = bytes::get_u32le(r);
    s.kind = r[4];
    s.size_curve = r[5];
    s.colour_curve = r[6];
    s.alpha_curve = r[7];
    s.draw_mode = r[8];
    s.life_random = r[9];
    // The cast restores the sign, since a negative life has its own meaning: 0xFFFF reads as -1.
    s.life = int16_t(bytes::get_u16le(r + 10));
    s.duration = bytes::get_f32le(r + 12);
    s.rate = bytes::get_f32le(r + 16);
    s.speed = bytes::get_f32le(r + 20);
    read_vec3(r + 24, s.accel);
    read_vec3(r + 36, s.size_start);
    read_vec3(r + 48, s.size_end);
    read_vec3(r + 60, s.spin);
    s.colour_start = bytes::get_u32le(r + 72);
    s.colour_end = bytes::get_u32le(r + 76);
    for (int i = 0; i < 3; ++i) {
        s.dir[i] = int8_t(r[80 + i]);
        s.dir2[i] = int8_t(r[83 + i]);
        s.spread[i] = r[86 + i];
    }
    s.speed_random = r[89];
    s.size_random = r[90];
    s.angle_random = r[91];
    read_vec3(r + 92, s.extents);
    s.drag = bytes::get_f32le(r + 104);
    s.anchor_shift = bytes::get_f32le(r + 108);
    s.child[0] = int8_t(r[112]);
    s.child[1] = int8_t(r[113]);
    s.dir_pattern = r[114];
    s.tex_source = r[116];
    s.blend = r[117];
    s.material = r[118];
    s.format = r[119];
    s.mat_param = r[120];
    s.sort_add = r[121];
    s.mat_float = int8_t(r[122]);
    // Four 28-byte fields start at 134, 162, 190 and 218 and end at 246, inside the 248-byte
    // record. The ids stay 0 until the names are resolved.
    for (int k = 0; k < 4; ++k) read_name(r + 134 + 28 * k, s.tex_name[k]);
}

// The reason a record is refused, or null.
const char* check_record(const SubEmitterDef& s, uint32_t j, uint32_t count) {
    // The range tests come first because the format test below shifts by the format and relies on
    // a known kind.
    if (s.kind >= PARTICLE_KINDS) return "particle kind out of range";
    if (s.size_curve >= PARTICLE_CURVES || s.colour_curve >= PARTICLE_CURVES || s.alpha_curve >= PARTICLE_CURVES)
        return "curve out of range";
    if (s.format >= PARTICLE_FORMATS) return "vertex format out of range";
    // Sprite records are drawn by the kind's builder for the batch format; object records
    // and kind 0 write no vertices.
    if (s.kind != 0 && s.tex_source != 1 && !(particle_kind_formats(s.kind) & (1u << particle_record_format(s))))
        return "kind does not build this vertex format";
    // Children are the next two records of the same definition. With count 3, record 1 may have
    // child 0 but not child 1, and record 2 may have neither.
    if (s.child[0] != -1 && j + 1 >= count) return "child 0 past the definition's records";
    if (s.child[1] != -1 && j + 2 >= count) return "child 1 past the definition's records";
    if (s.dir_pattern > 10) return "direction pattern out of range";
    if (s.blend > 3) return "blend mode out of range";
    return nullptr;
}

// An empty name, a missing lookup and an unknown name all leave id at -1, giving the message and
// 0; only "NULL" gives 0 silently.
uint16_t resolve_name(const char* name, bool object, const ParticleNameLookup& names) {
    if (std::strcmp(name, "NULL") == 0) return 0;
    int32_t id = -1;
    if (name[0]) {
        if (object) {
            if (names.object) id = names.object(name);
        } else if (names.sprite) {
            char key[40];
            std::snprintf(key, sizeof key, "EFFECT_%s", name);
            id = names.sprite(key);
        }
    }
    // Ids come back whole (bank << 16 | index); the records keep the index in the effects'
    // own bank (sprites 8, objects 20).
    const int32_t bank = object ? 20 : 8;
    // Bank 0 passes as well as the effects' own bank. Sprite id 0x80005 is bank 8, index 5, and
    // returns 5; an id from another bank counts as not found, since its index would point at
    // something else once the bank is dropped.
    if (id < 0 || ((id >> 16) != 0 && (id >> 16) != bank)) {
        dbg_print("ERROR: There is no sprite or object %s\n", name);
        return 0;
    }
    return uint16_t(id & 0xFFFF);
}

// Checks and decodes definition i; the reason on refusal.
const char* read_def(const uint8_t* d, size_t size, uint32_t off, ParticleFile& f, EmitterDef& e) {
    if (!fits(size, off, kDefHead)) return "definition header past the end";
    const uint8_t* h = d + off;
    e.offset = off;
    e.colour_mul = bytes::get_u32le(h + 4);
    e.scale = bytes::get_f32le(h + 8);
    e.rate = bytes::get_f32le(h + 12);
    for (int k = 0; k < 6; ++k) e.start[k] = int8_t(h[16 + k]);
    e.dist_class = h[22];
    const uint32_t n = h[23];
    if (e.dist_class >= PARTICLE_DIST_CLASSES) return "distance class out of range";
    // The count is one byte, so 0 to 255 records; two need 52 + 2 * 248 = 548 bytes from off. The
    // sums are 64-bit so that a large offset can't wrap.
    if (!fits(size, uint64_t(off) + kDefHead, uint64_t(n) * kRecord)) return "records past the end";
    // Start-list entries outside the records are kept: the emitter skips them when it starts.
    if (f.total + n > kMaxGlobal) return "too many sub-emitter records in the file";
    const size_t first = f.records.size();
    f.records.resize(first + n);
    for (uint32_t j = 0; j < n; ++j) {
        decode_record(h + kDefHead + kRecord * j, f.records[first + j]);
        if (const char* why = check_record(f.records[first + j], j, n)) {
            // Drops the whole definition's records, including those already decoded, so the next
            // accepted one starts right after the previous one.
            f.records.resize(first);
            return why;
        }
    }
    e.first = uint32_t(first);
    e.count = n;
    return nullptr;
}

struct Held {
    bool loaded = false;
    ParticleFile file;
};
// Built on the first call, and shared by load, free and the current-file query.
Held& held() {
    static Held h;
    return h;
}

}  // namespace

uint32_t particle_kind_formats(int kind) {
    constexpr uint32_t kQuad = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6);
    constexpr uint32_t kStrip = (1u << 1) | (1u << 3) | (1u << 4);
    static constexpr uint32_t kFormats[PARTICLE_KINDS] = {
        0, kQuad, kQuad, kQuad, kQuad, kQuad, kQuad, kQuad,
        (1u << 1) | (1u << 3) | (1u << 6), (1u << 1) | (1u << 3), kStrip, kQuad, kQuad, kStrip, kQuad, kStrip,
    };
    return kind >= 0 && kind < PARTICLE_KINDS ? kFormats[kind] : 0;
}

// Materials above 5 use the last table entry, which keeps the index in bounds.
int particle_record_format(const SubEmitterDef& r) {
    return r.format ? r.format : kMaterialFormat[r.material > 5 ? 5 : r.material];
}

bool particle_file_parse(const uint8_t* d, size_t size, const ParticleNameLookup& names, ParticleFile& out,
                         std::string& err) {
    out = ParticleFile{};
    if (!d || size < kHeader) return err = "header past the end", false;
    const int32_t n = int32_t(bytes::get_u32le(d));
    const uint32_t table = bytes::get_u32le(d + 4);
    if (n < 0 || n > PARTICLE_MAX_DEFS) return err = "bad definition count", false;
    if (!fits(size, table, uint64_t(n) * 4)) return err = "definition table past the end", false;
    // Sized once before the loop, so the reference e stays good while out.records grows.
    out.defs.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        EmitterDef& e = out.defs[size_t(i)];
        const uint32_t off = bytes::get_u32le(d + table + 4 * uint32_t(i));
        if (const char* why = read_def(d, size, off, out, e)) {
            e = EmitterDef{};
            e.offset = off;
            // The increment sits in the condition, so each refusal is counted even when its
            // message is suppressed.
            if (out.refused++ < kLoggedRefusals) log_print(3, "particle file: definition %d refused: %s\n", i, why);
            continue;
        }
        e.valid = true;
        out.total += e.count;  // the cap above; prepare numbers them
    }
    if (out.refused > kLoggedRefusals)
        log_print(3, "particle file: %u definitions refused in all\n", unsigned(out.refused));
    particle_file_prepare(out, names);
    return true;
}

void particle_resolve_names(SubEmitterDef& s, const ParticleNameLookup& names) {
    const bool object = s.tex_source == 1;
    s.tex_first[0] = resolve_name(s.tex_name[0], object, names);
    s.tex_last[0] = resolve_name(s.tex_name[1], object, names);
    s.tex_first[1] = resolve_name(s.tex_name[2], object, names);
    s.tex_last[1] = resolve_name(s.tex_name[3], object, names);
}

void particle_file_prepare(ParticleFile& f, const ParticleNameLookup& names) {
    uint32_t total = 0;
    for (EmitterDef& e : f.defs) {
        if (!e.valid) continue;
        // Assigned, not or-ed in, so a repeated run leaves no stale bits. A scale within 0.00001
        // of 1 counts as 1.
        e.flags = (e.colour_mul != 0xFFFFFFFFu ? 1u : 0u) | (std::fabs(e.scale - 1.0f) >= 0.00001f ? 2u : 0u);
        for (uint32_t j = 0; j < e.count; ++j) {
            SubEmitterDef& s = f.records[e.first + j];
            particle_resolve_names(s, names);
            // Accepted definitions of 3 and 2 records get numbers 0 to 2 and 3 to 4; a refused one
            // between them uses none. The parse's cap of 65535 records keeps the number within 16
            // bits.
            s.global_number = uint16_t(total + j);
        }
        total += e.count;
    }
    f.total = total;
}

const EmitterDef* particle_def(const ParticleFile& f, int index) {
    if (index < 0 || size_t(index) >= f.defs.size() || !f.defs[size_t(index)].valid) return nullptr;
    return &f.defs[size_t(index)];
}

bool particle_file_load() {
    Held& h = held();
    if (h.loaded) return true;  // the first image stays
    uint8_t* img = load_file("rom/efc_particle.bin");
    if (!img) {
        log_print(2, "particle file: cannot read rom/efc_particle.bin; no particle effect is shown\n");
        return false;
    }
    ParticleNameLookup names;
    names.sprite = spr_find_id;
    names.object = objset_find_object_id;
    std::string err;
    const bool ok = particle_file_parse(img, fs_state()->file_last_size, names, h.file, err);
    // The image can go at once: the records hold decoded values and copied names, with no pointers
    // into it.
    mem_free(img);
    if (!ok) {
        log_print(2, "particle file: rom/efc_particle.bin refused: %s\n", err.c_str());
        // Clears what a failed parse left behind; loaded stays false, so a later call tries again.
        h.file = ParticleFile{};
        return false;
    }
    h.loaded = true;
    return true;
}

// Pointers to definitions or records taken from the held file are invalid after this.
void particle_file_free() { held() = Held{}; }

const ParticleFile* particle_file_current() { return held().loaded ? &held().file : nullptr; }
