// The object-file and set-table readers.
#include "render/objfile.h"

#include <cstring>

#include "base/bytes.h"
#include "base/log.h"

namespace {

// Bytes of each attribute in an interleaved vertex, indexed by format bit. attr_offset in
// objrender.cpp holds the same fourteen sizes to find attributes at bind time, so the two tables
// must change together.
const uint8_t kAttrSize[14] = {12, 6, 8, 6, 8, 8, 8, 8, 8, 8, 16, 4, 8, 2};
constexpr uint32_t kMaxObjects = 65536, kMaxNameLen = 255;

// Compares by subtraction so that a huge offset or length cannot wrap: off is tested first, which
// keeps size - off from going below zero. With size 100 and off 96, a length of 4 passes and 5
// fails.
bool fits(size_t size, uint64_t off, uint64_t len) { return off <= size && len <= size - off; }

// Does no bounds check: the caller must already have shown that the four bytes lie inside the
// image.
uint32_t u32(const uint8_t* d, size_t at) { return bytes::get_u32le(d + at); }

// The terminating zero must lie inside the image. The scan may reach 256 characters, which is how
// a name over the limit is told from one of exactly 255.
bool read_name(const uint8_t* d, size_t size, uint32_t off, std::string& out) {
    if (off >= size) return false;
    size_t n = 0;
    while (off + n < size && d[off + n] && n <= kMaxNameLen) ++n;
    if (off + n >= size || n > kMaxNameLen) return false;
    out.assign(reinterpret_cast<const char*>(d + off), n);
    return true;
}

// A blend index stored as a half float becomes an integer by truncation.
uint16_t half_index(uint16_t h) {
    if (h == 0) return 0;
    // Moves the half's exponent to the float's bias by adding 112 (0x1c000 before the shift) and
    // the sign to bit 31. For 0x4100 this gives 0x40200000, which is 2.5 and becomes index 2.
    const uint32_t bits = (uint32_t((h & 0x7fffu) + 0x1c000u) << 13) | (uint32_t(h & 0x8000u) << 16);
    const float f = bytes::f32_from_bits(bits);
    if (!(f > 0.0f)) return 0;
    // A half infinity comes out of the rebias as 65536, so it is clamped before the cast, which
    // would be undefined for a value out of range.
    return f >= 65535.0f ? 65535 : uint16_t(f);
}

// State passed down through one file's parse. fail stores the reason and returns false, so a check
// can record and return in one statement.
struct Ctx {
    const uint8_t* d;
    size_t size;
    uint32_t textures;
    std::string& err;
    bool fail(const char* why) {
        err = why;
        return false;
    }
};

// Needs the object's materials and the mesh's vertex_count filled in first, since both bound the
// indices read here. The bone and index offsets count from the object record, not from the
// submesh.
bool parse_submesh(Ctx& c, size_t obj, size_t at, const ObjObject& o, ObjMesh& m, ObjSubmesh& s) {
    const uint8_t* r = c.d + at;
    for (int k = 0; k < 4; ++k) s.sphere[k] = bytes::get_f32le(r + 4 + 4 * k);
    s.material = u32(r, 20);
    if (s.material >= o.materials.size()) return c.fail("submesh material index out of range");
    std::memcpy(s.uv_set, r + 24, 8);
    const uint32_t bones = u32(r, 32), bo = u32(r, 36);
    if (bones > 0) {
        if (bo == 0 || !fits(c.size, obj + bo, uint64_t(bones) * 2)) return c.fail("bone table past the end");
        s.bones.resize(bones);
        for (uint32_t k = 0; k < bones; ++k) s.bones[k] = bytes::get_u16le(c.d + obj + bo + 2 * k);
    }
    s.primitive = u32(r, 44);
    s.index_format = u32(r, 48);
    const uint32_t count = u32(r, 52), io = u32(r, 56);
    s.index_offset = 0;
    // Other index formats and empty submeshes are accepted with no indices; draw_elements skips
    // them.
    if (s.index_format != 1 || count == 0) return true;
    if (io == 0 || !fits(c.size, obj + io, uint64_t(count) * 2)) return c.fail("index array past the end");
    // Taken before this submesh's indices are appended, so it is the byte position where they will
    // start: after a first submesh of 300 indices, the second starts at 600.
    s.index_offset = uint32_t(m.indices.size() * 2);
    s.indices.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint16_t v = bytes::get_u16le(c.d + obj + io + 2 * k);
        // Draws use these indices directly on the vertex buffer, so one past the last vertex would
        // read outside it.
        if (v >= m.vertex_count) return c.fail("vertex index out of range");
        s.indices[k] = v;
    }
    m.indices.insert(m.indices.end(), s.indices.begin(), s.indices.end());
    return true;
}

// Turns the file's separate attribute arrays into one interleaved array, then reads the submeshes,
// whose indices are checked against vertex_count.
bool parse_mesh(Ctx& c, size_t obj, size_t at, const ObjObject& o, ObjMesh& m) {
    const uint8_t* r = c.d + at;
    m.format = u32(r, 28);
    m.stride = objset_vertex_size(m.format);
    if (u32(r, 32) != m.stride) return c.fail("vertex stride does not match the format");
    m.vertex_count = u32(r, 36);
    if (m.vertex_count > 0 && m.stride > 0) {
        // Bounds the allocation by the file's size before a corrupt count can ask for gigabytes;
        // the product is taken in 64 bits so it cannot wrap.
        if (uint64_t(m.vertex_count) * m.stride > c.size) return c.fail("vertex arrays past the end");
        m.vertices.assign(size_t(m.vertex_count) * m.stride, 0);
        // Offset of the current attribute within a vertex. Format 0x13 (bits 0, 1 and 4) places
        // its attributes at 0, 12 and 18, with a stride of 26.
        uint32_t place = 0;
        for (int bit = 0; bit < 14; ++bit) {
            if (!(m.format & (1u << bit))) continue;
            const uint32_t size = kAttrSize[bit], ao = u32(r, 40 + 4 * size_t(bit));
            if (ao == 0 || !fits(c.size, obj + ao, uint64_t(m.vertex_count) * size))
                return c.fail("attribute array past the end");
            const uint8_t* src = c.d + obj + ao;
            for (uint32_t v = 0; v < m.vertex_count; ++v) {
                uint8_t* dst = m.vertices.data() + size_t(v) * m.stride + place;
                // bind_vertices passes this attribute to GL as an unsigned short, so the stored
                // half float must be converted here.
                if (bit == 13) bytes::put_u16le(dst, half_index(bytes::get_u16le(src + 2 * v)));
                else std::memcpy(dst, src + size_t(v) * size, size);
            }
            place += size;
        }
    }
    const uint32_t subs = u32(r, 20), so = u32(r, 24);
    if (subs > 0 && (so == 0 || !fits(c.size, obj + so, uint64_t(subs) * OBJ_SUBMESH_SIZE)))
        return c.fail("submesh table past the end");
    m.submeshes.resize(subs);
    for (uint32_t k = 0; k < subs; ++k)
        if (!parse_submesh(c, obj, obj + so + OBJ_SUBMESH_SIZE * k, o, m, m.submeshes[k])) return false;
    return true;
}

bool parse_object(Ctx& c, size_t at, ObjObject& o) {
    if (!fits(c.size, at, OBJ_RECORD_SIZE)) return c.fail("object record past the end");
    const uint8_t* r = c.d + at;
    for (int k = 0; k < 4; ++k) o.sphere[k] = bytes::get_f32le(r + 8 + 4 * k);
    for (int k = 0; k < 3; ++k) o.box[k] = bytes::get_f32le(r + 80 + 4 * k);
    const uint32_t meshes = u32(r, 24), mo = u32(r, 28), mats = u32(r, 32), mto = u32(r, 36);
    if (meshes > 0 && (mo == 0 || !fits(c.size, at + mo, uint64_t(meshes) * OBJ_MESH_SIZE)))
        return c.fail("mesh table past the end");
    if (mats > 0 && (mto == 0 || !fits(c.size, at + mto, uint64_t(mats) * OBJ_MATERIAL_SIZE)))
        return c.fail("material table past the end");
    // Materials are read before meshes because parse_submesh checks its material index against
    // this vector's size.
    o.materials.resize(mats);
    for (uint32_t k = 0; k < mats; ++k) {
        ObjMaterial& mt = o.materials[k];
        const uint8_t* mr = c.d + at + mto + OBJ_MATERIAL_SIZE * k;
        std::memcpy(mt.raw.data(), mr, OBJ_MATERIAL_SIZE);
        for (int s = 0; s < 8; ++s) {
            mt.texture[s] = int32_t(u32(mr, 20 + 88 * size_t(s) + 4));
            // -1 marks an empty slot and is the only negative value allowed; the sign is tested
            // before the unsigned comparison.
            if (mt.texture[s] < -1 || (mt.texture[s] >= 0 && uint32_t(mt.texture[s]) >= c.textures))
                return c.fail("material texture index out of range");
        }
        mt.render_flags = u32(mr, 724);
    }
    for (int k = 0; k < 4; ++k) {
        o.lod_count[k] = u32(r, 48 + 4 * size_t(k));
        o.lod_first[k] = u32(r, 64 + 4 * size_t(k));
        // Summed in 64 bits so that a large first index cannot wrap into range. A level with no
        // meshes may carry any first index, as nothing loops over it.
        if (uint64_t(o.lod_first[k]) + o.lod_count[k] > meshes && o.lod_count[k] > 0)
            return c.fail("LOD mesh range past the meshes");
    }
    o.meshes.resize(meshes);
    for (uint32_t k = 0; k < meshes; ++k)
        if (!parse_mesh(c, at, at + mo + OBJ_MESH_SIZE * k, o, o.meshes[k])) return false;
    // Per LOD: bit 0 opaque submeshes, bit 1 translucent ones, bit 2 a submesh sphere
    // that differs from the object's.
    o.lod_summary = 0;
    for (int lod = 0; lod < 4; ++lod) {
        uint32_t bits = 0;
        for (uint32_t mi = o.lod_first[lod]; mi < o.lod_first[lod] + o.lod_count[lod]; ++mi)
            for (const ObjSubmesh& s : o.meshes[mi].submeshes) {
                // The material index needs no check here: parse_submesh refused any out of range.
                bits |= o.materials[s.material].translucent() ? 2u : 1u;
                for (int k = 0; k < 4; ++k)
                    if (s.sphere[k] - o.sphere[k] >= 1e-5f || o.sphere[k] - s.sphere[k] >= 1e-5f) bits |= 4u;
            }
        // Three bits per level: LOD 1 with only translucent submeshes, one of them with its own
        // sphere, adds 6 << 3 = 0x30. objdraw_draw_object_lod culls submeshes singly only where
        // the third bit is set.
        o.lod_summary |= bits << (3 * lod);
    }
    return true;
}

}  // namespace

uint32_t objset_vertex_size(uint32_t format) {
    uint32_t n = 0;
    for (int bit = 0; bit < 14; ++bit)
        if (format & (1u << bit)) n += kAttrSize[bit];
    return n;
}

// The header's table offsets and the object offsets count from the start of the file, while
// offsets inside a record count from that record. A different format word returns true with no
// objects, so callers must not take success to mean there are some.
bool objfile_parse(const uint8_t* d, size_t size, uint32_t texture_count, ObjFile& out, std::string& err) {
    out = ObjFile{};
    if (size < 20) { err = "header past the end"; return false; }
    out.format = u32(d, 0);
    if (out.format != OBJFILE_FORMAT) return true;  // a set with no objects
    const uint32_t count = u32(d, 4), to = u32(d, 12), no = u32(d, 16);
    if (count > kMaxObjects || !fits(size, to, uint64_t(count) * 4) || !fits(size, no, uint64_t(count) * 4)) {
        err = "object or name table past the end";
        return false;
    }
    Ctx c{d, size, texture_count, err};
    out.objects.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        ObjObject& o = out.objects[k];
        if (!read_name(d, size, u32(d, no + 4 * size_t(k)), o.name)) { err = "object name past the end"; break; }
        if (!parse_object(c, u32(d, to + 4 * size_t(k)), o)) break;
        if (k + 1 == count) return true;
    }
    // Objects read before a bad one are dropped too, so a refused file never leaves half a set
    // behind.
    out = ObjFile{};
    return false;
}

bool objtex_parse_header(const uint8_t* d, size_t size, int set, std::vector<uint32_t>& ids, std::string& err) {
    ids.clear();
    if (size < 12) { err = "texture header past the end"; return false; }
    const uint32_t magic = u32(d, 0), count = u32(d, 4);
    // Also limits the resize below, since count can be no more than a quarter of the file's size.
    if (!fits(size, 12, uint64_t(count) * 4)) { err = "texture offsets past the end"; return false; }
    for (uint32_t k = 0; k < count; ++k)
        if (u32(d, 12 + 4 * size_t(k)) >= size) { err = "texture data past the end"; return false; }
    ids.resize(count);
    // With this first word the ids come from a table in the file, at the offset held in the third
    // word.
    if (magic == 0x13505854u) {
        const uint32_t io = u32(d, 8);
        if (!fits(size, io, uint64_t(count) * 4)) { ids.clear(); err = "texture id table past the end"; return false; }
        for (uint32_t k = 0; k < count; ++k) ids[k] = u32(d, io + 4 * size_t(k));
    } else {
        // The set index goes above the low 16 bits and the texture's position below, cut to 28
        // bits: texture 5 of set 3 gets 0x00030005.
        for (uint32_t k = 0; k < count; ++k) ids[k] = ((uint32_t(set) << 16) | k) & 0x0fffffffu;
    }
    return true;
}

bool objset_name_is_safe(const std::string& name) {
    // The path "rom/objset/<name>_obj.bin" must stay within 127 characters.
    if (name.empty() || name.size() > 100) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // Two dots are refused anywhere, even inside a longer word. A single slash within the name
    // passes, so a name may point into a subfolder.
    if (name.find("..") != std::string::npos || name.find(':') != std::string::npos) return false;
    return true;
}

bool objset_table_parse(const uint8_t* d, size_t size, std::vector<std::string>& names, std::string& err) {
    names.clear();
    if (size < 4) { err = "set table past the end"; return false; }
    const uint32_t n = u32(d, 0);
    if (!fits(size, 4, uint64_t(n) * 4)) { err = "set table past the end"; return false; }
    // Rows keep their position, so the index in names is the set number; rows without a set stay
    // as empty strings and must not be removed.
    names.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t off = u32(d, 4 + 4 * size_t(k));
        if (off == 0) continue;  // a row without a set
        // Unlike a refused name, an unreadable one fails the whole table and empties names.
        if (!read_name(d, size, off, names[k])) { names.clear(); err = "set name past the end"; return false; }
        if (!objset_name_is_safe(names[k])) {
            // Only this row is lost: it names no set.
            log_print(2, "objset: set %u: name refused (it would leave rom/objset/)\n", unsigned(k));
            names[k].clear();
        }
    }
    return true;
}
