// The demo arena as romtool writes it, read back by the game's own readers: the objects
// the stage set places exist, carry textures and faces whose normals match their winding
// (turned out of the solids, into the sky), and the field collision stands where the blocks
// are drawn, with the ground bounded by walls.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "base/bytes.h"
#include "model/motdata.h"
#include "render/objfile.h"
#include "stage/scene_stage.h"
#include "support/fldcol_fixture.h"

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Extent {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
};

Vec3 position(const ObjMesh& m, uint32_t v) {
    const uint8_t* p = m.vertices.data() + size_t(v) * m.stride;
    return {bytes::get_f32le(p), bytes::get_f32le(p + 4), bytes::get_f32le(p + 8)};
}

Vec3 normal(const ObjMesh& m, uint32_t v) {
    const uint8_t* p = m.vertices.data() + size_t(v) * m.stride + 12;
    return {half_to_float(bytes::get_u16le(p)), half_to_float(bytes::get_u16le(p + 2)),
            half_to_float(bytes::get_u16le(p + 4))};
}

class DemoArena : public FldFixture {
protected:
    ObjFile objects;
    uint32_t texture_count = 0;
    ScnsFile stage;

    void SetUp() override {
        FldFixture::SetUp();
        const std::string src = test_source_dir(), rom = dir + "/opt/rom";
        const std::string tool = test_romtool();
        ASSERT_EQ(std::system((tool + " objset " + rom + "/objset " + src + "/data/objset/objset.txt").c_str()), 0);
        ASSERT_EQ(std::system((tool + " stage " + rom + " " + src + "/data/stg/stg.txt").c_str()), 0);
        ASSERT_EQ(std::system((tool + " fld " + rom + "/fld/fld_view.bin " + src + "/data/fld/view.txt").c_str()), 0);
        std::string err;
        const std::vector<uint8_t> tex = read_all(rom + "/objset/props_demo_tex.bin");
        std::vector<uint32_t> ids;
        ASSERT_TRUE(objtex_parse_header(tex.data(), tex.size(), 2, ids, err)) << err;
        texture_count = uint32_t(ids.size());
        const std::vector<uint8_t> obj = read_all(rom + "/objset/props_demo_obj.bin");
        ASSERT_TRUE(objfile_parse(obj.data(), obj.size(), texture_count, objects, err)) << err;
        const std::vector<uint8_t> stg = read_all(rom + "/stg/stg_test02.bin");
        ASSERT_TRUE(scnstg_parse(stg.data(), stg.size(), stage, err)) << err;
    }

    const ObjObject* find(const std::string& name) const {
        for (const ObjObject& o : objects.objects)
            if (o.name == name) return &o;
        return nullptr;
    }

    static Extent extent(const ObjObject& o) {
        Extent e;
        for (const ObjMesh& m : o.meshes)
            for (uint32_t v = 0; v < m.vertex_count; ++v) {
                const Vec3 p = position(m, v);
                e.lo = {std::min(e.lo.x, p.x), std::min(e.lo.y, p.y), std::min(e.lo.z, p.z)};
                e.hi = {std::max(e.hi.x, p.x), std::max(e.hi.y, p.y), std::max(e.hi.z, p.z)};
            }
        return e;
    }
};

}  // namespace

TEST_F(DemoArena, PlacedObjectsAreTexturedWithFacesTurnedTheWayTheyAreSeen) {
    // The ground, the sky, walls, buildings, cover, both bases and the points' pads.
    std::map<std::string, int> placed;
    for (const ScnsPlaced& p : stage.objects) ++placed[p.name];
    for (const char* name : {"stg_demo_ground", "stg_demo_sky", "stg_demo_wall_x", "stg_demo_tower", "stg_demo_cover",
                             "stg_demo_base_wall_0", "stg_demo_base_wall_1", "stg_demo_pad", "stg_demo_base_pad_0"})
        EXPECT_GT(placed[name], 0) << name;
    EXPECT_EQ(placed["stg_demo_pad"] + placed["stg_demo_pad_wide"], 3) << "points A, B and C";
    EXPECT_GE(texture_count, 7u) << "white, then the arena's textures";
    for (const ScnsPlaced& p : stage.objects) {
        const ObjObject* o = find(p.name);
        ASSERT_NE(o, nullptr) << p.name << " is placed but not in the set";
        const bool sky = p.name == "stg_demo_sky";
        if (sky || p.name == "stg_demo_ground") {
            EXPECT_TRUE(p.bits & SCNS_ALWAYS) << p.name;
        }
        const Vec3 centre{o->sphere[0], o->sphere[1], o->sphere[2]};
        for (const ObjMaterial& m : o->materials) EXPECT_GE(m.texture[0], 1) << p.name << ": an arena texture";
        for (const ObjMesh& m : o->meshes) {
            ASSERT_EQ(m.format & 0x13u, 0x13u) << p.name << ": positions, normals and texture coordinates";
            for (const ObjSubmesh& s : m.submeshes)
                for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                    const Vec3 a = position(m, s.indices[i]), b = position(m, s.indices[i + 1]),
                               c = position(m, s.indices[i + 2]);
                    Vec3 n = vec3_cross(vec3_sub(b, a), vec3_sub(c, a));
                    const float len = std::sqrt(vec3_dot(n, n));
                    ASSERT_GT(len, 1e-6f) << p.name << ": a degenerate triangle";
                    n = vec3_scale(n, 1 / len);
                    // Counter-clockwise seen from the front, as the stored normals say (flat
                    // faces exactly; the dome's smooth normals within one facet's turn).
                    for (size_t k = 0; k < 3; ++k)
                        ASSERT_GT(vec3_dot(n, normal(m, s.indices[i + k])), sky ? 0.95f : 0.99f)
                            << p.name << " triangle " << i / 3;
                    // Solids face out of their centre; the sky faces in, towards the camera.
                    const Vec3 mid = vec3_scale(vec3_add(vec3_add(a, b), c), 1.0f / 3);
                    if (p.name != "stg_demo_ground") {
                        const float out = vec3_dot(n, vec3_sub(mid, centre));
                        ASSERT_TRUE(sky ? out < 0 : out > 0) << p.name << " triangle " << i / 3;
                    } else {
                        ASSERT_GT(n.y, 0.99f);
                    }
                }
        }
    }
}

// The demo robot's parts as romtool writes them: three detail levels, the coarser ones with
// fewer indices, the same outline (level 1) or within it (level 2), and the same materials
// and bones, so that a far robot is drawn as the same robot.
TEST_F(DemoArena, RobotPartsHaveCoarserLevelsOfTheSameShape) {
    std::string err;
    const std::string rom = dir + "/opt/rom";
    const std::vector<uint8_t> obj = read_all(rom + "/objset/robot_demo_obj.bin");
    ObjFile robot;
    ASSERT_TRUE(objfile_parse(obj.data(), obj.size(), 1, robot, err)) << err;
    ASSERT_EQ(robot.objects.size(), 4u);
    uint32_t all[3] = {0, 0, 0};
    for (const ObjObject& o : robot.objects) {
        ASSERT_EQ(o.meshes.size(), 3u) << o.name;
        size_t indices[3] = {0, 0, 0};
        std::set<uint32_t> materials[3];
        std::set<uint16_t> bones[3];
        Extent e[3];
        for (int l = 0; l < 3; ++l) {
            ASSERT_EQ(o.lod_count[l], 1u) << o.name << " level " << l;
            const ObjMesh& m = o.meshes[o.lod_first[l]];
            for (const ObjSubmesh& s : m.submeshes) {
                indices[l] += s.indices.size();
                materials[l].insert(s.material);
                bones[l].insert(s.bones.begin(), s.bones.end());
            }
            for (uint32_t v = 0; v < m.vertex_count; ++v) {
                const Vec3 p = position(m, v);
                e[l].lo = {std::min(e[l].lo.x, p.x), std::min(e[l].lo.y, p.y), std::min(e[l].lo.z, p.z)};
                e[l].hi = {std::max(e[l].hi.x, p.x), std::max(e[l].hi.y, p.y), std::max(e[l].hi.z, p.z)};
            }
            all[l] += uint32_t(indices[l]);
        }
        EXPECT_EQ(o.lod_count[3], 0u) << o.name;
        for (int l = 1; l < 3; ++l) {
            // Level 2 leaves out details that not every part has.
            if (l == 1) EXPECT_LT(indices[1], indices[0]) << o.name;
            else EXPECT_LE(indices[2], indices[1]) << o.name;
            EXPECT_EQ(materials[l], materials[0]) << o.name << " level " << l;
            EXPECT_EQ(bones[l], bones[0]) << o.name << " level " << l;
            // Level 1 keeps the outline; level 2 lies within it.
            const float lo[2][3] = {{e[0].lo.x, e[0].lo.y, e[0].lo.z}, {e[l].lo.x, e[l].lo.y, e[l].lo.z}};
            const float hi[2][3] = {{e[0].hi.x, e[0].hi.y, e[0].hi.z}, {e[l].hi.x, e[l].hi.y, e[l].hi.z}};
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(lo[1][k], lo[0][k] - 1e-5f) << o.name << " level " << l << " axis " << k;
                EXPECT_LE(hi[1][k], hi[0][k] + 1e-5f) << o.name << " level " << l << " axis " << k;
                if (l == 1) {
                    EXPECT_NEAR(lo[1][k], lo[0][k], 1e-5f) << o.name << " axis " << k;
                    EXPECT_NEAR(hi[1][k], hi[0][k], 1e-5f) << o.name << " axis " << k;
                }
            }
        }
    }
    // The whole robot: a far one costs a fraction of a near one.
    EXPECT_LT(all[1] * 3, all[0]);
    EXPECT_LT(all[2], all[1]);
}

TEST_F(DemoArena, CollisionStandsWhereTheBlocksAreDrawnAndWallsTheGround) {
    ASSERT_EQ(fldcol_slot_load(1), 1);
    for (int part = 0; part < fldcol_slot_part_count(1); ++part)
        ASSERT_NE(fldcol_body_create_part(1, part, 0xFFFFFFFFu), 0u);
    for (const ScnsPlaced& p : stage.objects) {
        if (p.name == "stg_demo_sky") continue;
        const ObjObject* o = find(p.name);
        ASSERT_NE(o, nullptr);
        const Extent e = extent(*o);
        const float x = p.matrix[3], z = p.matrix[11];
        const float cx = x + (e.lo.x + e.hi.x) / 2, cz = z + (e.lo.z + e.hi.z) / 2;
        const float top = p.matrix[7] + e.hi.y;
        // Robots stand on what is drawn there: a block's roof, a pad or the ground (a pad
        // is a few centimetres of paint on it).
        float y = -1;
        ASSERT_EQ(fldcol_ground_height({cx, 100, cz}, &y), 1) << p.name;
        EXPECT_NEAR(y, top, 0.1f) << p.name << " at " << cx << ", " << cz;
        if (top < 0.5f) continue;
        // A walk into its side at knee height stops at the drawn face.
        Vec3 hit;
        const float face = x + e.lo.x;
        ASSERT_EQ(fldcol_segment_query_default({face - 3, 1, cz}, hit, {cx, 1, cz}), 1) << p.name;
        EXPECT_NEAR(hit.x, face, 0.05f) << p.name;
    }
    // Whichever way a robot walks from the middle, something stops it before the ground ends.
    for (int k = 0; k < 16; ++k) {
        const float a = 6.2831853f * float(k) / 16;
        const Vec3 from{0, 1, 0}, to{300 * std::cos(a), 1, 300 * std::sin(a)};
        Vec3 hit;
        ASSERT_EQ(fldcol_segment_query_default(from, hit, to), 1) << "direction " << k;
        float y = -1;
        const Vec3 before{hit.x * 0.98f, 50, hit.z * 0.98f};
        ASSERT_EQ(fldcol_ground_height(before, &y), 1) << "direction " << k;
    }
}

// Under the field and far around it lies the kill surface: no query that walks, stands or
// sees finds it (beyond the walls the ground simply ends), while a probe from high above that
// examines only the solid bit (the vehicles' kill-surface probe) finds it over anything that
// fell off the field, and finds the ground first over the field.
TEST_F(DemoArena, TheKillSurfaceLiesUnderTheFieldAndOnlyTheKillProbeFindsIt) {
    ASSERT_EQ(fldcol_slot_load(1), 1);
    for (int part = 0; part < fldcol_slot_part_count(1); ++part)
        ASSERT_NE(fldcol_body_create_part(1, part, 0xFFFFFFFFu), 0u);
    struct Row {
        float x, z, below;  // a point under (x, z), `below` metres down
        bool ground;        // the default ground query finds something there
        bool kills;         // the kill probe's topmost surface there has the kill bit
    } rows[] = {
        {0, 0, 1, true, false},        // over the field: the ground
        {0, 126, 30, false, true},     // beyond a wall, under the kill surface
        {-130, 40, 30, false, true},
        {300, -500, 30, false, true},  // far away
        {0, 126, 10, false, false},    // fallen, not yet as deep as the kill surface
    };
    for (const Row& r : rows) {
        float y = 0;
        EXPECT_EQ(fldcol_ground_height({r.x, 50, r.z}, &y) == 1, r.ground) << r.x << ", " << r.z << " at " << y;
        FldColQuery q;
        fldcol_query_init(q);
        q.include = 2 | 4 | 8;
        q.spare_mask = 0;
        q.examined = 0x20020u | q.required;  // the ground vehicles' filter bits
        Vec3 low{r.x, -r.below, r.z};
        const bool hit = fldcol_ground_query(q, low, {r.x, 9999.0f, r.z}) != 0;
        const uint32_t id = hit ? fldcol_query_hit_id(q) : 0;
        EXPECT_EQ(id != 0 && (fldcol_hit_attr(id, &low) & 0x40000u) != 0, r.kills) << r.x << ", " << r.z << " down " << r.below;
    }
}
