// Object-file, texture-header and set-table writers.
#include "model/objfile_write.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "model/motdata_write.h"
#include "render/objfile.h"
#include "render/texset_write.h"

namespace {

// Builds object files, texture headers and set name tables in a byte vector that grows at its end:
// grow adds zeroed bytes and returns their offset, and put32 later fills in counts and offsets
// once they are known. Positions are kept as offsets and not as pointers, because growing can move
// the storage. Fields that are not written therefore read as zero. In an object file the header's
// tables hold offsets from the file's start, while offsets inside an object are counted from its
// own record. obj_box_mesh supplies a simple mesh for objfile_write.
size_t grow(std::vector<uint8_t>& v, size_t n) {
    const size_t at = v.size();
    v.resize(at + n, 0);
    return at;
}

// Overwrites four bytes that must already exist; it does not extend the vector.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { bytes::put_u32le(v.data() + at, x); }

}  // namespace

std::vector<uint8_t> objfile_write(const std::vector<ObjWriteObject>& objs) {
    std::vector<uint8_t> v(20, 0);
    const uint32_t n = uint32_t(objs.size());
    put32(v, 0, OBJFILE_FORMAT);
    put32(v, 4, n);
    // Both tables are reserved before any object is written, so their places are fixed while names
    // and records of varying length follow.
    const size_t table = grow(v, 4 * n), names = grow(v, 4 * n);
    put32(v, 12, uint32_t(table));
    put32(v, 16, uint32_t(names));
    for (uint32_t k = 0; k < n; ++k) {
        const ObjWriteObject& o = objs[k];
        // The extra byte stays zero and ends the name.
        const size_t no = grow(v, o.name.size() + 1);
        for (size_t c = 0; c < o.name.size(); ++c) v[no + c] = uint8_t(o.name[c]);
        put32(v, names + 4 * k, uint32_t(no));
        // Names have any length, so the record is moved up to a multiple of 4: a size of 37
        // becomes 40.
        v.resize((v.size() + 3) & ~size_t(3), 0);
        const size_t at = grow(v, OBJ_RECORD_SIZE);
        put32(v, table + 4 * k, uint32_t(at));
        for (int c = 0; c < 4; ++c) bytes::put_f32le(v.data() + at + 8 + 4 * c, o.sphere[c]);
        for (int c = 0; c < 3; ++c) bytes::put_f32le(v.data() + at + 80 + 4 * c, o.box[c]);
        const uint32_t meshes = uint32_t(o.meshes.size()), mats = uint32_t(o.material_textures.size());
        put32(v, at + 24, meshes);
        put32(v, at + 32, mats);
        if (o.lod_meshes.empty()) {
            put32(v, at + 48, meshes);  // every mesh is LOD 0
        } else {
            uint32_t first = 0;
            // Meshes are handed out in order. Three meshes with lod_meshes {2, 2} give LOD 0 two
            // from mesh 0 and LOD 1 one from mesh 2; a level left with none gets count 0 and first
            // 0. `first` cannot pass `meshes`, so the subtraction does not wrap.
            for (size_t l = 0; l < o.lod_meshes.size() && l < 4; ++l) {
                // A count past the meshes is cut to what is left: the reader refuses a range
                // beyond them.
                const uint32_t count = std::min(o.lod_meshes[l], meshes - first);
                put32(v, at + 48 + 4 * l, count);
                put32(v, at + 64 + 4 * l, count ? first : 0);
                first += count;
            }
        }
        const size_t mt = grow(v, OBJ_MATERIAL_SIZE * mats);
        // Offsets within the record are relative to `at`; a zero goes with an empty table.
        put32(v, at + 36, mats ? uint32_t(mt - at) : 0);
        for (uint32_t m = 0; m < mats; ++m) {
            const size_t r = mt + OBJ_MATERIAL_SIZE * m;
            // All eight texture slots, 88 bytes apart, get this id first; the real id of slot 0
            // has to be written afterwards or it would be lost.
            for (int s = 0; s < 8; ++s) put32(v, r + 20 + 88 * size_t(s) + 4, 0xffffffffu);
            put32(v, r + 20, 0x3);  // slot 0 repeats both ways
            put32(v, r + 20 + 4, uint32_t(o.material_textures[m]));
            // A step of 20 bytes is five floats, so the ones land on elements 0, 5, 10 and 15 of
            // the slot's 4x4 matrix.
            for (int c = 0; c < 4; ++c) bytes::put_f32le(v.data() + r + 20 + 24 + 20 * size_t(c), 1.0f);  // identity
            put32(v, r + 16, 0x10);  // lit
            put32(v, r + 724, o.render_flags);
            // At most eight characters are kept, and a name of exactly eight has no zero after it
            // within the field.
            for (size_t c = 0; c < o.program.size() && c < 8; ++c) v[r + 8 + c] = uint8_t(o.program[c]);
            // Materials beyond the end of material_colours get the default diffuse colour, and
            // their other colour fields stay zero.
            const bool coloured = m < o.material_colours.size();
            const ObjWriteColour look = coloured ? o.material_colours[m] : ObjWriteColour{};
            for (int c = 0; c < 4; ++c) bytes::put_f32le(v.data() + r + 728 + 4 * c, look.diffuse[c]);
            if (coloured) {
                // Ambient the same as diffuse (the side away from the sun keeps its colour),
                // no specular, then emission.
                for (int c = 0; c < 4; ++c) bytes::put_f32le(v.data() + r + 744 + 4 * c, look.diffuse[c]);
                bytes::put_f32le(v.data() + r + 772, 1.0f);
                for (int c = 0; c < 3; ++c) bytes::put_f32le(v.data() + r + 776 + 4 * c, look.emission[c]);
                bytes::put_f32le(v.data() + r + 788, 1.0f);
            }
        }
        const size_t mesh_tab = grow(v, OBJ_MESH_SIZE * meshes);
        put32(v, at + 28, meshes ? uint32_t(mesh_tab - at) : 0);
        for (uint32_t mi = 0; mi < meshes; ++mi) {
            const ObjWriteMesh& m = o.meshes[mi];
            const size_t mr = mesh_tab + OBJ_MESH_SIZE * mi;
            // Skinning needs weights and bones for every vertex. If either list has another
            // length, both are left out and the mesh is written as a rigid one.
            const bool blend = !m.weights.empty() && m.weights.size() == m.positions.size() &&
                               m.bones.size() == m.positions.size();
            const bool uvs = !m.uvs.empty() && m.uvs.size() == m.positions.size();
            // Each format bit stands for one vertex attribute: normals, uvs and skinning together
            // give 0x3 | 0x10 | 0xc00 = 0xc13. An attribute's offset goes to 40 + 4 * its bit
            // number, so bit 4 (uvs) is at 56 and bits 10 and 11 are at 80 and 84.
            const uint32_t format = (m.normals.empty() ? 0x1 : 0x3) | (uvs ? 0x10 : 0) | (blend ? 0xc00 : 0);
            const uint32_t vc = uint32_t(m.positions.size());
            put32(v, mr + 28, format);
            put32(v, mr + 32, objset_vertex_size(format));
            put32(v, mr + 36, vc);
            // Attributes are stored as separate arrays, one after another, not interleaved by
            // vertex.
            const size_t pos = grow(v, 12 * size_t(vc));
            for (uint32_t i = 0; i < vc; ++i) {
                bytes::put_f32le(v.data() + pos + 12 * i, m.positions[i].x);
                bytes::put_f32le(v.data() + pos + 12 * i + 4, m.positions[i].y);
                bytes::put_f32le(v.data() + pos + 12 * i + 8, m.positions[i].z);
            }
            put32(v, mr + 40, uint32_t(pos - at));
            // Having any normals sets this bit, and the loop then reads one per position, so a
            // normal list that is not empty must be at least as long as the positions.
            if (format & 2) {
                const size_t nr = grow(v, 6 * size_t(vc));
                for (uint32_t i = 0; i < vc; ++i) {
                    bytes::put_u16le(v.data() + nr + 6 * i, float_to_half(m.normals[i].x));
                    bytes::put_u16le(v.data() + nr + 6 * i + 2, float_to_half(m.normals[i].y));
                    bytes::put_u16le(v.data() + nr + 6 * i + 4, float_to_half(m.normals[i].z));
                }
                put32(v, mr + 44, uint32_t(nr - at));
                // Three half floats take 6 bytes, so an odd vertex count ends between multiples of
                // 4: three normals fill 18 bytes and are padded to 20.
                v.resize((v.size() + 3) & ~size_t(3), 0);
            }
            if (uvs) {
                const size_t ur = grow(v, 8 * size_t(vc));
                for (uint32_t i = 0; i < vc; ++i)
                    for (int k = 0; k < 2; ++k) bytes::put_f32le(v.data() + ur + 8 * i + 4 * size_t(k), m.uvs[i][size_t(k)]);
                put32(v, mr + 40 + 4 * 4, uint32_t(ur - at));
            }
            if (blend) {
                const size_t wr = grow(v, 16 * size_t(vc));
                for (uint32_t i = 0; i < vc; ++i)
                    for (int k = 0; k < 4; ++k) bytes::put_f32le(v.data() + wr + 16 * i + 4 * size_t(k), m.weights[i][size_t(k)]);
                put32(v, mr + 40 + 4 * 10, uint32_t(wr - at));
                const size_t br = grow(v, 4 * size_t(vc));
                for (uint32_t i = 0; i < vc; ++i)
                    for (int k = 0; k < 4; ++k) v[br + 4 * i + size_t(k)] = m.bones[i][size_t(k)];
                put32(v, mr + 40 + 4 * 11, uint32_t(br - at));
            }
            const uint32_t subs = uint32_t(m.submeshes.size());
            // The whole submesh table is reserved first, so its records stay adjacent while index
            // and bone lists of varying length follow it.
            const size_t st = grow(v, OBJ_SUBMESH_SIZE * subs);
            put32(v, mr + 20, subs);
            put32(v, mr + 24, subs ? uint32_t(st - at) : 0);
            for (uint32_t si = 0; si < subs; ++si) {
                const ObjWriteSubmesh& s = m.submeshes[si];
                const size_t sr = st + OBJ_SUBMESH_SIZE * si;
                // Each submesh takes the sphere of the whole object, which is larger than needed
                // for a small part but is not computed from its own vertices.
                for (int c = 0; c < 4; ++c) bytes::put_f32le(v.data() + sr + 4 + 4 * c, o.sphere[c]);
                put32(v, sr + 20, s.material);
                for (int c = 0; c < 8; ++c) v[sr + 24 + size_t(c)] = c == 0 ? 0 : 255;
                put32(v, sr + 44, 4);  // triangles
                put32(v, sr + 48, 1);
                put32(v, sr + 52, uint32_t(s.indices.size()));
                const size_t ir = grow(v, 2 * s.indices.size());
                for (size_t i = 0; i < s.indices.size(); ++i) bytes::put_u16le(v.data() + ir + 2 * i, s.indices[i]);
                put32(v, sr + 56, uint32_t(ir - at));
                // Without a bone list the count and the offset both stay zero.
                if (!s.bones.empty()) {
                    const size_t br = grow(v, 2 * s.bones.size());
                    for (size_t i = 0; i < s.bones.size(); ++i) bytes::put_u16le(v.data() + br + 2 * i, s.bones[i]);
                    put32(v, sr + 32, uint32_t(s.bones.size()));
                    put32(v, sr + 36, uint32_t(br - at));
                }
                // Indices and bone numbers are 2 bytes each, so three indices end at 6 bytes and
                // are padded to 8, which keeps the next submesh's or mesh's data on a multiple of
                // 4.
                v.resize((v.size() + 3) & ~size_t(3), 0);
            }
        }
    }
    return v;
}

// The table is a count, one offset per name, then the names, each ended by a zero byte.
std::vector<uint8_t> objset_table_write(const std::vector<std::string>& names) {
    std::vector<uint8_t> v(4 + 4 * names.size(), 0);
    put32(v, 0, uint32_t(names.size()));
    for (size_t k = 0; k < names.size(); ++k) {
        // An empty name keeps offset 0. No real name can have that offset, since the count and the
        // offsets come first, and the index of the names after it does not shift.
        if (names[k].empty()) continue;
        const size_t at = grow(v, names[k].size() + 1);
        for (size_t c = 0; c < names[k].size(); ++c) v[at + c] = uint8_t(names[k][c]);
        put32(v, 4 + 4 * k, uint32_t(at));
    }
    return v;
}

std::vector<uint8_t> objtex_write(uint32_t count, const std::vector<uint32_t>& ids) {
    // A texture set of 2x2 white RGBA textures; with ids, the id-table magic and the
    // table appended after the texture blocks.
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    std::vector<TexsetTexture> textures(count);
    for (TexsetTexture& t : textures) t.levels.push_back(texset_solid(2, 2, 2, kWhite));
    std::vector<uint8_t> v = texset_write(textures, false);
    // Replaces the first word that texset_write produced, so it has to come after that call.
    put32(v, 0, ids.empty() ? 0 : 0x13505854u);
    if (!ids.empty()) {
        const size_t at = grow(v, 4 * ids.size());
        for (size_t k = 0; k < ids.size(); ++k) put32(v, at + 4 * k, ids[k]);
        // The id table starts where the texture data ended, and its offset is stored at byte 8 for
        // the reader to find.
        put32(v, 8, uint32_t(at));
    }
    return v;
}

std::vector<uint8_t> objtex_write_textures(const std::vector<TexsetTexture>& textures) {
    std::vector<uint8_t> v = texset_write(textures, false);
    // The first word is zero, as objtex_write leaves it when there are no ids.
    put32(v, 0, 0);
    return v;
}

// Makes six faces of four vertices, 24 vertices and 36 indices in one submesh. Corners are not
// shared between faces because each face needs its own normal. hx, hy and hz are half sizes, so hx
// = 2 gives a box 4 wide in x.
ObjWriteMesh obj_box_mesh(const Vec3& c, float hx, float hy, float hz) {
    ObjWriteMesh m;
    ObjWriteSubmesh s;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float h[3] = {hx, hy, hz};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            const Vec3 n = vec3_scale(axes[a], sign);
            // Taking the next two axes in cyclic order makes u cross w point along the positive
            // axis, which the index order below relies on: for x, y cross z is x.
            const Vec3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            const float hu = h[(a + 1) % 3], hw = h[(a + 2) % 3];
            const Vec3 centre = vec3_add(c, vec3_scale(n, h[a]));
            // The index of the face's first vertex: 0 for +x, 4 for -x, and so on in steps of
            // four.
            const uint16_t base = uint16_t(m.positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corners) {
                m.positions.push_back(vec3_add(centre, vec3_add(vec3_scale(u, k[0] * hu), vec3_scale(w, k[1] * hw))));
                m.normals.push_back(n);
            }
            // Counter-clockwise seen from outside.
            if (sign > 0) s.indices.insert(s.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                                             uint16_t(base + 2), uint16_t(base + 3)});
            else s.indices.insert(s.indices.end(), {base, uint16_t(base + 2), uint16_t(base + 1), base,
                                                    uint16_t(base + 3), uint16_t(base + 2)});
        }
    m.submeshes.push_back(s);
    return m;
}
