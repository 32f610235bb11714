// Object files and the set table: good files read, bad counts, offsets and indices refused.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "render/objfile.h"
#include "model/objfile_write.h"

namespace {

// The smallest object the tests start from: one mesh, one material, one texture index. Index 1 is
// the highest that passes when the parser is told there are 2 textures, and the two bones give the
// submesh a bone table whose offset a case below can spoil. Tests change the returned copy before
// writing it, or patch the written bytes.
ObjWriteObject box_object() {
    ObjWriteObject o;
    o.name = "box";
    o.meshes.push_back(obj_box_mesh({0, 0, 0}, 1, 2, 3));
    o.meshes[0].submeshes[0].bones = {0, 1};
    o.material_textures = {1};
    return o;
}

// Where the records of object 0 and its mesh 0 lie in a written file.
size_t object_at(const std::vector<uint8_t>& f) { return bytes::get_u32le(f.data() + bytes::get_u32le(f.data() + 12)); }
// The offset stored at byte 28 of the object record counts from the start of that record, not of
// the file, so the object's position is added back.
size_t mesh_at(const std::vector<uint8_t>& f) {
    const size_t o = object_at(f);
    return o + bytes::get_u32le(f.data() + o + 28);
}
// The submesh offset is stored in the mesh record but also counts from the object record; adding
// it to the mesh's position would patch the wrong bytes.
size_t submesh_at(const std::vector<uint8_t>& f) { return object_at(f) + bytes::get_u32le(f.data() + mesh_at(f) + 24); }

TEST(ObjectFiles, BoxReadsBack) {
    const std::vector<uint8_t> f = objfile_write({box_object()});
    ObjFile out;
    std::string err;
    ASSERT_TRUE(objfile_parse(f.data(), f.size(), 2, out, err)) << err;
    ASSERT_EQ(out.objects.size(), 1u);
    const ObjObject& o = out.objects[0];
    EXPECT_EQ(o.name, "box");
    ASSERT_EQ(o.meshes.size(), 1u);
    const ObjMesh& m = o.meshes[0];
    // Three 4-byte floats and three 2-byte halves: 12 + 6 = 18.
    EXPECT_EQ(m.stride, 18u);  // position and half-float normal
    // Six faces with four corners each, not shared between faces because the normals differ; two
    // triangles a face give the 36 indices.
    EXPECT_EQ(m.vertex_count, 24u);
    EXPECT_EQ(m.indices.size(), 36u);
    EXPECT_EQ(o.materials[0].texture[0], 1);
    // A texture slot the material does not use reads as -1, which is why -1 is legal while -5 is
    // refused below.
    EXPECT_EQ(o.materials[0].texture[1], -1);
    EXPECT_EQ(o.lod_summary & 7u, 1u);  // opaque, spheres equal
    // The first vertex's normal (+x face) sits after its position.
    EXPECT_EQ(bytes::get_u16le(m.vertices.data() + 12), 0x3c00);
    // A format word other than 14: a set without objects, not an error.
    std::vector<uint8_t> g = f;
    // Changes the low byte of the little-endian format word, 14 to 13. The parse reuses the filled
    // result from above, so the empty check also shows that old objects are dropped.
    g[0] = 13;
    ASSERT_TRUE(objfile_parse(g.data(), g.size(), 2, out, err));
    EXPECT_TRUE(out.objects.empty());
}

TEST(ObjectFiles, BadCountsOffsetsAndIndicesAreRefused) {
    // A case spoils the file in one of two ways: by changing the object before it is written, or
    // by overwriting one word afterwards. The other function pointer stays null.
    struct Case {
        const char* name;
        void (*spoil_input)(ObjWriteObject&);
        size_t (*field)(const std::vector<uint8_t>&);  // byte position of a word to overwrite
        uint32_t value;
    };
    // Many values sit near the top of 32 bits, where a sum or product can wrap and look small:
    // first mesh 0xffffffff plus a count of 1 gives 0. Others are just past the limit: vertex
    // index 24 with vertices 0 to 23, material 1 with one material, texture 2 of 2.
    const Case cases[] = {
        {"object count", nullptr, [](const std::vector<uint8_t>&) { return size_t(4); }, 0x7fffffff},
        {"object table offset", nullptr, [](const std::vector<uint8_t>&) { return size_t(12); }, 0xfffffff0},
        {"name offset", nullptr, [](const std::vector<uint8_t>& f) { return size_t(bytes::get_u32le(f.data() + 16)); },
         0x7ffffff0},
        {"mesh count", nullptr, [](const std::vector<uint8_t>& f) { return object_at(f) + 24; }, 1000000},
        {"mesh table offset", nullptr, [](const std::vector<uint8_t>& f) { return object_at(f) + 28; }, 0xffffff00},
        {"material count", nullptr, [](const std::vector<uint8_t>& f) { return object_at(f) + 32; }, 0x10000000},
        {"LOD mesh range", nullptr, [](const std::vector<uint8_t>& f) { return object_at(f) + 48; }, 2},
        {"LOD first mesh", nullptr, [](const std::vector<uint8_t>& f) { return object_at(f) + 64; }, 0xffffffff},
        {"vertex stride", nullptr, [](const std::vector<uint8_t>& f) { return mesh_at(f) + 32; }, 12},
        {"vertex count", nullptr, [](const std::vector<uint8_t>& f) { return mesh_at(f) + 36; }, 100000},
        {"position array offset", nullptr, [](const std::vector<uint8_t>& f) { return mesh_at(f) + 40; }, 0xfffffff0},
        {"submesh count", nullptr, [](const std::vector<uint8_t>& f) { return mesh_at(f) + 20; }, 0x4000000},
        {"bone table offset", nullptr, [](const std::vector<uint8_t>& f) { return submesh_at(f) + 36; }, 0xfffffff0},
        {"index count", nullptr, [](const std::vector<uint8_t>& f) { return submesh_at(f) + 52; }, 0x7fffffff},
        {"material index", [](ObjWriteObject& o) { o.meshes[0].submeshes[0].material = 1; }, nullptr, 0},
        {"vertex index", [](ObjWriteObject& o) { o.meshes[0].submeshes[0].indices[5] = 24; }, nullptr, 0},
        {"texture index", [](ObjWriteObject& o) { o.material_textures = {2}; }, nullptr, 0},
        {"texture index below -1", [](ObjWriteObject& o) { o.material_textures = {-5}; }, nullptr, 0},
    };
    ObjFile out;
    std::string err;
    for (const Case& c : cases) {
        ObjWriteObject o = box_object();
        if (c.spoil_input) c.spoil_input(o);
        std::vector<uint8_t> f = objfile_write({o});
        // Patching has to follow the write, since the position is found through offsets stored in
        // the finished file.
        if (c.field) bytes::put_u32le(f.data() + c.field(f), c.value);
        EXPECT_FALSE(objfile_parse(f.data(), f.size(), 2, out, err)) << c.name;
        // A refusal must not leave objects read before the bad field was met.
        EXPECT_TRUE(out.objects.empty()) << c.name;
    }
    const std::vector<uint8_t> f = objfile_write({box_object()});
    // The cuts run from inside the header, before the table offset at byte 12, to a single missing
    // byte at the end.
    for (size_t cut : {size_t(10), size_t(40), f.size() / 2, f.size() - 1})
        EXPECT_FALSE(objfile_parse(f.data(), cut, 2, out, err)) << "cut at " << cut;
}

// Detail levels: each level's meshes follow the level before's; a level without meshes
// keeps a count of 0, and a count past the meshes is cut to those left.
TEST(ObjectFiles, DetailLevelMeshRangesReadBack) {
    // With no counts written, level 0 takes the three meshes. In the last row level 1 asks for 5
    // with 2 left and gets 2, so level 2 gets none.
    const struct {
        std::vector<uint32_t> written;
        uint32_t count[4], first[4];
    } cases[] = {
        {{}, {3, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 1, 1}, {1, 1, 1, 0}, {0, 1, 2, 0}},
        {{2, 0, 1}, {2, 0, 1, 0}, {0, 0, 2, 0}},
        {{1, 5, 7}, {1, 2, 0, 0}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        ObjWriteObject o = box_object();
        // A translucent material on the last mesh shows which level holds it.
        o.material_textures = {1, 1};
        o.meshes.push_back(obj_box_mesh({0, 0, 0}, 0.5f, 1, 1.5f));
        o.meshes.push_back(obj_box_mesh({0, 0, 0}, 0.25f, 0.5f, 0.75f));
        o.meshes[2].submeshes[0].material = 1;
        o.lod_meshes = c.written;
        std::vector<uint8_t> f = objfile_write({o});
        // The material table offset at byte 36 also counts from the object record; one record size
        // further is material 1, used by mesh 2 alone.
        const size_t mat1 = object_at(f) + bytes::get_u32le(f.data() + object_at(f) + 36) + OBJ_MATERIAL_SIZE;
        bytes::put_u32le(f.data() + mat1 + 724, 0x2);
        ObjFile out;
        std::string err;
        ASSERT_TRUE(objfile_parse(f.data(), f.size(), 2, out, err)) << err;
        const ObjObject& r = out.objects[0];
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(r.lod_count[l], c.count[l]) << c.written.size() << " level " << l;
            // The first mesh of an empty level is not checked, so the zeros in the table are only
            // fillers there.
            if (c.count[l]) {
                EXPECT_EQ(r.lod_first[l], c.first[l]) << c.written.size() << " level " << l;
            }
            uint32_t kinds = 0;
            // Builds the expected bits from the range read back: 2 for mesh 2, the translucent
            // one, 1 for the others. Level 0 holding meshes 0 to 2 gives 1 | 2 = 3, and an empty
            // level gives 0.
            for (uint32_t mi = r.lod_first[l]; mi < r.lod_first[l] + r.lod_count[l]; ++mi) kinds |= mi == 2 ? 2u : 1u;
            // Each level has three bits in the summary; the mask 3 keeps the opaque and
            // translucent bits and leaves out the sphere bit. Level 2 is read from bits 6 and 7.
            EXPECT_EQ((r.lod_summary >> (3 * l)) & 3u, kinds) << c.written.size() << " level " << l;
        }
    }
}

TEST(ObjectFiles, TextureHeaders) {
    std::vector<uint32_t> ids;
    std::string err;
    // Without written ids the reader makes them from the set number and the texture's place: 3 <<
    // 16 | 1 is 0x30001.
    std::vector<uint8_t> t = objtex_write(2, {});
    ASSERT_TRUE(objtex_parse_header(t.data(), t.size(), 3, ids, err)) << err;
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x30000, 0x30001}));
    t = objtex_write(2, {0x1234, 0xffffffff});
    ASSERT_TRUE(objtex_parse_header(t.data(), t.size(), 3, ids, err)) << err;
    EXPECT_EQ(ids[0], 0x1234u);
    // In 32 bits 0x40000000 times 4 wraps to 0, so a size check on four-byte entries done in that
    // width would let this value through.
    bytes::put_u32le(t.data() + 4, 0x40000000);
    EXPECT_FALSE(objtex_parse_header(t.data(), t.size(), 3, ids, err));
}

TEST(ObjectSetTable, NamesThatLeaveTheFolderNameNoSet) {
    const std::vector<uint8_t> f =
        objset_table_write({"cha_rba_body", "../../etc/passwd", "/abs", "", "c:x", "a..b", "props_01"});
    std::vector<std::string> names;
    std::string err;
    ASSERT_TRUE(objset_table_parse(f.data(), f.size(), names, err)) << err;
    // A refused name becomes an empty row instead of being removed, so later sets keep their
    // index: props_01 stays at 6. One bad name does not fail the whole table.
    EXPECT_EQ(names, (std::vector<std::string>{"cha_rba_body", "", "", "", "", "", "props_01"}));
    std::vector<uint8_t> bad = f;
    bytes::put_u32le(bad.data(), 0x10000000);
    EXPECT_FALSE(objset_table_parse(bad.data(), bad.size(), names, err));
    bad = f;
    // The file's size is the first position outside it, the smallest value that must be refused
    // here.
    bytes::put_u32le(bad.data() + 4, uint32_t(f.size()));
    EXPECT_FALSE(objset_table_parse(bad.data(), bad.size(), names, err));
    EXPECT_FALSE(objset_table_parse(f.data(), f.size() - 1, names, err));  // last name unterminated
}

}  // namespace
