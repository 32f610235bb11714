// Collision files: what the reader refuses (every offset, count and index is bounded),
// degenerate polygons that must never hit, meshes without a grid, and the grid's answers
// against a scan of every polygon on seeded random queries.
#include <algorithm>
#include <cmath>
#include <set>

#include "base/bytes.h"
#include "base/rand.h"
#include "model/fldcol_internal.h"
#include "support/fldcol_fixture.h"

namespace {

std::vector<uint8_t> one_quad_file(float cell) {
    FldWriteMesh m;
    m.name = "quad";
    m.cell_size = cell;
    fldw_add_ground(m, -4, -4, 4, 4, 0, 1, 1);
    return fldcol_write_file({m});
}

// Offsets inside the single-mesh file written above.
uint32_t rec_word(const std::vector<uint8_t>& f, int k) { return bytes::get_u32le(f.data() + bytes::get_u32le(f.data()) + 4 * k); }

TEST(FldFile, RefusesOutOfBoundsData) {
    const std::vector<uint8_t> good = one_quad_file(4);
    std::vector<FldMesh> meshes;
    std::string err;
    ASSERT_TRUE(fldcol_parse_file(good.data(), good.size(), meshes, err)) << err;
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].name, "quad");

    struct Case {
        const char* what;
        void (*edit)(std::vector<uint8_t>&);
    } cases[] = {
        {"truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }},
        {"garbage", [](std::vector<uint8_t>& f) { std::fill(f.begin(), f.end(), 0x10); }},
        {"mesh record past the end", [](std::vector<uint8_t>& f) { bytes::put_u32le(f.data(), uint32_t(f.size() - 8)); }},
        {"corner index past the vertices",
         [](std::vector<uint8_t>& f) { bytes::put_u16le(f.data() + rec_word(f, 3) + 8, 0xFFF0); }},
        {"normal index past the file",
         [](std::vector<uint8_t>& f) { bytes::put_u16le(f.data() + rec_word(f, 3) + 4, 0xFFF0); }},
        {"polygon count past the file",
         [](std::vector<uint8_t>& f) { bytes::put_u32le(f.data() + rec_word(f, 6) + 4, 60000); }},
        {"cell list names a missing polygon",
         [](std::vector<uint8_t>& f) {
             const uint32_t first = bytes::get_u32le(f.data() + rec_word(f, 5));
             bytes::put_u16le(f.data() + first, 7);
         }},
        {"cell counts disagree", [](std::vector<uint8_t>& f) { bytes::put_u32le(f.data() + rec_word(f, 4) + 28, 999); }},
        {"zero cell size", [](std::vector<uint8_t>& f) { bytes::put_f32le(f.data() + rec_word(f, 4) + 12, 0.0f); }},
        {"cell list never ends",
         [](std::vector<uint8_t>& f) {
             const uint32_t n = bytes::get_u32le(f.data() + rec_word(f, 4) + 28);
             bytes::put_u32le(f.data() + rec_word(f, 5) + 4 * (n - 1), uint32_t(f.size() - 1));
         }},
        {"name not terminated",
         [](std::vector<uint8_t>& f) {
             const uint32_t name = bytes::get_u32le(f.data() + rec_word(f, 6) + 28);
             std::fill(f.begin() + name, f.end(), 'x');
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        c.edit(f);
        EXPECT_FALSE(fldcol_parse_file(f.data(), f.size(), meshes, err)) << c.what;
        EXPECT_TRUE(meshes.empty()) << c.what;
    }
    // An offset table that starts with 0 is a file without parts.
    const uint8_t empty[4] = {0, 0, 0, 0};
    EXPECT_TRUE(fldcol_parse_file(empty, 4, meshes, err));
    EXPECT_TRUE(meshes.empty());
}

using FldFileSlots = FldFixture;

TEST_F(FldFileSlots, DegeneratePolygonsNeverHit) {
    // A NaN corner, a zero-area quad and a zero normal: loaded, but no query meets them.
    FldWriteMesh m;
    m.name = "bad";
    m.cell_size = 0;
    fldw_add_ground(m, -4, -4, 4, 4, 0, 1, 1);
    fldw_add_quad(m, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, 1);
    std::vector<uint8_t> f = fldcol_write_file({m});
    const uint32_t verts = rec_word(f, 0);
    bytes::put_f32le(f.data() + verts + 4, std::nanf(""));  // ground corner 0's y
    write_bytes("rom/fld/fld_test02.bin", f);
    ASSERT_EQ(fldcol_slot_load(3), 1);
    const uint32_t h = fldcol_body_create_part(3, 0, 0);
    ASSERT_NE(h, 0u);
    float y = 0;
    EXPECT_EQ(fldcol_ground_height({0, 5, 0}, &y), 0);
    Vec3 out;
    EXPECT_EQ(fldcol_segment_query_default({0, 5, 0}, out, {0, -5, 0}), 0);
    EXPECT_EQ(out.y, -5.0f);
    EXPECT_EQ(fldcol_wall_push_default({0, 1.1f, 0}, out), 0);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
}

TEST_F(FldFileSlots, MeshWithoutGridIsSearchedWhole) {
    write_bytes("rom/fld/fld_test02.bin", one_quad_file(0));
    ASSERT_EQ(fldcol_slot_load(3), 1);
    const FldMesh* m = fldcol_part(3, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->cell_start.size(), 2u);  // one list
    ASSERT_NE(fldcol_body_create_part(3, 0, 0), 0u);
    float y = 1;
    EXPECT_EQ(fldcol_ground_height({1, 3, 1}, &y), 1);
    EXPECT_EQ(y, 0.0f);
}

// The slab masks every query and body is filtered by: each coordinate's slab is the floor of
// its place in the world box's 64, clamped to 0..63, over a fixed stage box (slot 54's row),
// on exact slab boundaries, just either side of them, far outside and not a number.
TEST_F(FldFileSlots, SlabMasksAreTheClampedFloorOfThePlaceInTheWorldBox) {
    write_bytes(fldcol_slot_file_name(54), one_quad_file(2));
    ASSERT_EQ(fldcol_slot_load(54), 1);
    ASSERT_NE(fldcol_body_create_part(54, 0, 0), 0u);
    const float lo[3] = {-410, -70, -395}, hi[3] = {525, 210, 510};
    auto slab = [&](float c, int k) {
        const float inv = 64.0f / (hi[k] - lo[k]);
        const float v = std::floor((c - lo[k]) * inv);
        return !(v > 0.0f) ? 0 : (v > 63.0f ? 63 : int(v));
    };
    auto span = [](int a, int b) {
        if (a > b) std::swap(a, b);
        uint64_t m = 0;
        for (int i = a; i <= b; ++i) m |= 1ull << i;
        return m;
    };
    game_srand(54);
    auto f = [](float a, float b) { return a + (b - a) * float(game_rand()) / 32767.0f; };
    std::vector<float> cs[3];
    for (int k = 0; k < 3; ++k) {
        const float ext = hi[k] - lo[k];
        for (int i = -2; i <= 66; ++i) {
            const float at = lo[k] + ext * float(i) / 64.0f;
            cs[k].insert(cs[k].end(), {at, std::nextafter(at, -INFINITY), std::nextafter(at, INFINITY)});
        }
        for (int i = 0; i < 200; ++i) cs[k].push_back(f(lo[k] - 50, hi[k] + 50));
        cs[k].insert(cs[k].end(), {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -0.0f});
    }
    int checked = 0;
    for (size_t i = 0; i < cs[0].size(); ++i) {
        const Vec3 a = {cs[0][i], cs[1][i % cs[1].size()], cs[2][(i * 7) % cs[2].size()]};
        const Vec3 b = {cs[0][(i * 13) % cs[0].size()], cs[1][(i * 3) % cs[1].size()], cs[2][i % cs[2].size()]};
        uint64_t box[3], down[3], up[3];
        fldcol_box_masks(a, b, box);
        fldcol_column_masks(a, false, down);
        fldcol_column_masks(a, true, up);
        EXPECT_EQ(box[0], span(slab(a.x, 0), slab(b.x, 0))) << i;
        EXPECT_EQ(box[1], span(slab(a.y, 1), slab(b.y, 1))) << i;
        EXPECT_EQ(box[2], span(slab(a.z, 2), slab(b.z, 2))) << i;
        EXPECT_EQ(down[0], span(slab(a.x, 0), slab(a.x, 0))) << i;
        EXPECT_EQ(down[1], span(0, slab(a.y, 1))) << i;
        EXPECT_EQ(up[1], span(slab(a.y, 1), 63)) << i;
        EXPECT_EQ(up[2], span(slab(a.z, 2), slab(a.z, 2))) << i;
        ++checked;
    }
    EXPECT_GT(checked, 400);
}

// A field busy enough for the grid to matter: the demo stage plus random boxes.
std::vector<FldWriteMesh> busy_field() {
    std::vector<FldWriteMesh> meshes = demo_meshes();
    game_srand(1234);
    auto f = [](float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; };
    for (int i = 0; i < 60; ++i) {
        const Vec3 lo = {f(-95, 90), f(0, 20), f(-95, 90)};
        fldw_add_box(meshes[0], lo, {lo.x + f(1, 8), lo.y + f(1, 8), lo.z + f(1, 8)}, 1);
    }
    return meshes;
}

TEST_F(FldFileSlots, GridAgreesWithScanningEveryPolygon) {
    write_bytes("rom/fld/fld_test02.bin", fldcol_write_file(busy_field()));
    ASSERT_EQ(fldcol_slot_load(3), 1);
    ASSERT_NE(fldcol_body_create_part(3, 0, 0), 0u);
    game_srand(99);
    auto f = [](float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 a = {f(-110, 110), f(-5, 40), f(-110, 110)};
        const Vec3 b = {a.x + f(-60, 60), a.y + f(-40, 20), a.z + f(-60, 60)};
        const float r = f(0.2f, 3.0f);
        struct Answer {
            int seg, test, ground, ceil, thick;
            Vec3 seg_at, thick_at;
            float ground_y, ceil_y;
            std::set<uint32_t> ids;
        } ans[2];
        for (int brute = 0; brute < 2; ++brute) {
            fldcol_set_brute_force(brute == 1);
            Answer& x = ans[brute];
            x.seg = fldcol_segment_query_default(a, x.seg_at, b);
            x.test = fldcol_segment_test_default(b, a);
            x.ground_y = x.ceil_y = 0;
            x.ground = fldcol_ground_height(a, &x.ground_y);
            x.ceil = fldcol_ceiling_height(a, &x.ceil_y);
            x.thick = fldcol_thick_segment_query(a, x.thick_at, b, r);
            FldColQuery q;
            fldcol_query_init(q);
            uint32_t ids[FLDCOL_HIT_LIST_MAX];
            const int n = fldcol_sphere_hits(q, a, r * 2, ids, {0, 1, 0});
            // Which 32 a full list keeps depends on the visiting order.
            if (n < FLDCOL_HIT_LIST_MAX) x.ids.insert(ids, ids + n);
        }
        hits += ans[0].seg + ans[0].ground;
        EXPECT_EQ(ans[0].seg, ans[1].seg) << i;
        EXPECT_NEAR(ans[0].seg_at.x, ans[1].seg_at.x, 1e-3f) << i;
        EXPECT_NEAR(ans[0].seg_at.y, ans[1].seg_at.y, 1e-3f) << i;
        EXPECT_NEAR(ans[0].seg_at.z, ans[1].seg_at.z, 1e-3f) << i;
        EXPECT_EQ(ans[0].test, ans[1].test) << i;
        EXPECT_EQ(ans[0].ground, ans[1].ground) << i;
        EXPECT_NEAR(ans[0].ground_y, ans[1].ground_y, 1e-3f) << i;
        EXPECT_EQ(ans[0].ceil, ans[1].ceil) << i;
        EXPECT_NEAR(ans[0].ceil_y, ans[1].ceil_y, 1e-3f) << i;
        EXPECT_EQ(ans[0].thick, ans[1].thick) << i;
        EXPECT_NEAR(ans[0].thick_at.x, ans[1].thick_at.x, 1e-3f) << i;
        EXPECT_NEAR(ans[0].thick_at.z, ans[1].thick_at.z, 1e-3f) << i;
        EXPECT_EQ(ans[0].ids, ans[1].ids) << i;
    }
    EXPECT_GT(hits, 100);  // the queries do meet geometry
}

// The vertical probes read only the polygons facing them from a cell's list. Started on a
// cell's floor (the ground lies on one) and one float above it, over the ground, on, in and
// under the boxes, they find what a scan of every polygon finds. (One float below a floor
// lying on a cell's floor the grid finds that floor and the scan does not, with or without
// the facing lists: the grid's next cell is probed from its top, not from the start.)
TEST_F(FldFileSlots, VerticalProbesFromCellFloorsFindWhatAScanFinds) {
    write_bytes("rom/fld/fld_test02.bin", fldcol_write_file(busy_field()));
    ASSERT_EQ(fldcol_slot_load(3), 1);
    ASSERT_NE(fldcol_body_create_part(3, 0, 0), 0u);
    const FldMesh* m = fldcol_part(3, 0);
    ASSERT_TRUE(m && m->has_grid && m->cells[1] > 1);
    game_srand(5);
    auto f = [](float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; };
    int grounds = 0, ceilings = 0;
    for (int i = 0; i < 600; ++i) {
        const int k = std::min(int(f(0, float(m->cells[1]))), m->cells[1] - 1);
        float y = m->grid_min.y + float(k) * m->cell_size;
        if (i % 2 == 1) y = std::nextafter(y, INFINITY);
        const Vec3 p = {f(-100, 100), y, f(-100, 100)};
        struct Answer {
            int ground, ceil;
            float ground_y, ceil_y;
            uint32_t ground_id, ceil_id;
        } ans[2];
        for (int brute = 0; brute < 2; ++brute) {
            fldcol_set_brute_force(brute == 1);
            Answer& x = ans[brute];
            x.ground_y = x.ceil_y = 0;
            FldColQuery q;
            fldcol_query_init(q);
            x.ground = fldcol_ground_query_height(p, q, &x.ground_y);
            x.ground_id = fldcol_query_hit_id(q);
            fldcol_query_init(q);
            x.ceil = fldcol_ceiling_query_height(p, q, &x.ceil_y);
            x.ceil_id = fldcol_query_hit_id(q);
        }
        fldcol_set_brute_force(false);
        grounds += ans[0].ground;
        ceilings += ans[0].ceil;
        EXPECT_EQ(ans[0].ground, ans[1].ground) << i;
        EXPECT_EQ(ans[0].ground_id, ans[1].ground_id) << i;
        EXPECT_NEAR(ans[0].ground_y, ans[1].ground_y, 1e-3f) << i;
        EXPECT_EQ(ans[0].ceil, ans[1].ceil) << i;
        EXPECT_EQ(ans[0].ceil_id, ans[1].ceil_id) << i;
        EXPECT_NEAR(ans[0].ceil_y, ans[1].ceil_y, 1e-3f) << i;
    }
    EXPECT_GT(grounds, 200);  // the probes do meet the ground and the boxes' tops
    EXPECT_GT(ceilings, 10);  // and the boxes' bottoms from below
}

// A small field whose cells are smaller than most sweeps' spheres: tiled ground, boxes, a
// ramp and a lone tilted quad, in 2 m cells.
std::vector<FldWriteMesh> small_field() {
    FldWriteMesh m;
    m.name = "small";
    m.cell_size = 2.0f;
    fldw_add_ground(m, -12, -12, 12, 12, 0, 6, 1);
    game_srand(4321);
    auto f = [](float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; };
    for (int i = 0; i < 12; ++i) {
        const Vec3 lo = {f(-11, 8), f(0, 4), f(-11, 8)};
        fldw_add_box(m, lo, {lo.x + f(0.3f, 3), lo.y + f(0.3f, 3), lo.z + f(0.3f, 3)}, 1);
    }
    fldw_add_ramp(m, -4, 6, 2, 9, 3, 1);
    fldw_add_quad(m, {5, 6, -3}, {7, 6.5f, -3}, {7, 8, -1}, {5, 7.5f, -1}, 1);
    return {m};
}

TEST_F(FldFileSlots, SweptSphereThroughTheGridMeetsWhatAScanOfEveryPolygonMeets) {
    write_bytes("rom/fld/fld_test02.bin", fldcol_write_file(small_field()));
    ASSERT_EQ(fldcol_slot_load(3), 1);
    ASSERT_NE(fldcol_body_create_part(3, 0, 0), 0u);
    game_srand(77);
    auto f = [](float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; };
    int hits = 0, misses = 0, moved = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 a = {f(-14, 14), f(0.5f, 10), f(-14, 14)};
        const Vec3 b = {a.x + f(-16, 16), a.y + f(-8, 4), a.z + f(-16, 16)};
        const float r = f(0.2f, 3.0f);
        int hit[2];
        Vec3 at[2];
        for (int brute = 0; brute < 2; ++brute) {
            fldcol_set_brute_force(brute == 1);
            FldColQuery q;
            fldcol_query_init(q);
            hit[brute] = fldcol_swept_sphere_query(q, a, b, r, at[brute]);
        }
        hits += hit[1];
        misses += hit[0] != hit[1];
        moved += hit[0] == hit[1] && point_dist(&at[0], &at[1]) > 1e-3f;
        EXPECT_EQ(hit[0], hit[1]) << i;
        EXPECT_NEAR(at[0].x, at[1].x, 1e-3f) << i;
        EXPECT_NEAR(at[0].y, at[1].y, 1e-3f) << i;
        EXPECT_NEAR(at[0].z, at[1].z, 1e-3f) << i;
    }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_GT(hits, 150);  // most sweeps meet something
}

// Sweeps with known contacts, by the grid and by a scan of every polygon: a sphere that
// meets a box only with its side (its centre line in cells, or outside the grid, where the
// box is not listed), a sphere that reaches a small mesh's corner beyond the root of
// R^2 + r^2 from its centre, and one that starts nearer a face than its radius.
TEST_F(FldFileSlots, SweptSphereMeetsWhatItsSideReachesAndAFaceItStartsNear) {
    const float kApart = 100.0f;  // each case's mesh its own part, far from the others
    std::vector<FldWriteMesh> parts(4);
    for (int k = 0; k < 4; ++k) parts[size_t(k)].name = "case" + std::to_string(k);
    const auto at = [&](int k, Vec3 p) { return Vec3{p.x + kApart * float(k), p.y, p.z}; };
    parts[0].cell_size = 1.0f;
    fldw_add_ground(parts[0], at(0, {}).x - 4, -4, at(0, {}).x + 10, 10, 0, 1, 1);
    fldw_add_box(parts[0], at(0, {4, 0, 2}), at(0, {5, 2, 3}), 1);
    parts[1].cell_size = 16.0f;
    fldw_add_box(parts[1], at(1, {0, 0, 0}), at(1, {1, 1, 1}), 1);
    parts[2].cell_size = 0.5f;
    fldw_add_box(parts[2], at(2, {0, 0, 0}), at(2, {1, 1, 1}), 1);
    parts[3].cell_size = 4.0f;
    fldw_add_ground(parts[3], at(3, {}).x - 8, -8, at(3, {}).x + 8, 8, 0, 4, 1);
    write_bytes("rom/fld/fld_test02.bin", fldcol_write_file(parts));
    ASSERT_EQ(fldcol_slot_load(3), 1);
    for (int k = 0; k < 4; ++k) ASSERT_NE(fldcol_body_create_part(3, k, 0), 0u);

    // The start near the ground: the sweep (extended back by r) stops where it starts, not
    // where its line would have come within r of the plane, 3 m behind.
    const Vec3 near_from = at(3, {0, 0.8f, 0}), near_to = at(3, {4, 0.6f, 0});
    Vec3 dir = vec3_sub(near_to, near_from);
    vec3_normalize(dir);
    const struct Case {
        const char* what;
        Vec3 from, to;
        float r;
        Vec3 centre;  // the centre at contact
    } cases[] = {
        {"side in a neighbouring cell", at(0, {0, 1, 0.4f}), at(0, {8, 1, 0.4f}), 1.8f,
         at(0, {4 - std::sqrt(1.8f * 1.8f - 1.6f * 1.6f), 1, 0.4f})},
        {"corner beyond the root of R^2 + r^2", at(1, {-4, 2.9f, 0.5f}), at(1, {4, 2.9f, 0.5f}), 2.0f,
         at(1, {-std::sqrt(4.0f - 1.9f * 1.9f), 2.9f, 0.5f})},
        {"side reaching in from outside the grid", at(2, {-3, 0.5f, -0.9f}), at(2, {3, 0.5f, -0.9f}), 1.2f,
         at(2, {-std::sqrt(1.44f - 0.81f), 0.5f, -0.9f})},
        {"start nearer the face than r", near_from, near_to, 1.0f, vec3_sub(near_from, vec3_scale(dir, 1.0f))},
    };
    for (const Case& c : cases)
        for (int brute = 0; brute < 2; ++brute) {
            fldcol_set_brute_force(brute == 1);
            FldColQuery q;
            fldcol_query_init(q);
            Vec3 out{};
            const int hit = fldcol_swept_sphere_query(q, c.from, c.to, c.r, out);
            EXPECT_EQ(hit, 1) << c.what << ", scan " << brute;
            if (!hit) continue;
            EXPECT_NEAR(out.x, c.centre.x, 1e-3f) << c.what << ", scan " << brute;
            EXPECT_NEAR(out.y, c.centre.y, 1e-3f) << c.what << ", scan " << brute;
            EXPECT_NEAR(out.z, c.centre.z, 1e-3f) << c.what << ", scan " << brute;
        }
}

}  // namespace
