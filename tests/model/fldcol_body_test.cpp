// Field bodies: the pool and its handles, the body filter of every query, placement by
// matrix (moved, tilted and moving bodies), per-body material switches and slot lifetimes.
#include <cmath>

#include "base/mat.h"
#include "model/fldcol.h"
#include "support/fldcol_fixture.h"

namespace {

using FldBodies = FldFixture;

TEST_F(FldBodies, PoolHandlesAndSerials) {
    const uint32_t mesh = 2u << 16;
    uint32_t first = fldcol_body_create(mesh, 2, 0, false);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first >> 10, 2u);  // serials start at 1 and advance at creation
    std::vector<uint32_t> all{first};
    for (int i = 1; i < FLDCOL_BODIES; ++i) all.push_back(fldcol_body_create(mesh, 2, 0, true));
    for (uint32_t h : all) EXPECT_NE(h, 0u);
    EXPECT_EQ(fldcol_body_create(mesh, 2, 0, false), 0u);  // 289th
    ASSERT_EQ(fldcol_body_destroy(all[5]), 1);
    const uint32_t again = fldcol_body_create(mesh, 2, 0, false);
    EXPECT_EQ(again & 0x3FF, all[5] & 0x3FF);  // first free record, new serial
    EXPECT_NE(again, all[5]);
    EXPECT_EQ(fldcol_body_destroy(all[5]), 0);  // the stale handle is refused
    EXPECT_EQ(fldcol_set_user_word(all[5], 1), 0);
    // Serial 63 advances to 1, never 0.
    uint32_t h = again;
    for (int i = 0; i < 70; ++i) {
        fldcol_body_destroy(h);
        h = fldcol_body_create(mesh, 2, 0, false);
        ASSERT_NE(h >> 10, 0u);
    }
    // Refused creations.
    EXPECT_EQ(fldcol_body_create(0xA50000u, 2, 0, false), 0u);
    EXPECT_EQ(fldcol_body_create(3u << 16, 2, 0, false), 0u);     // slot not loaded
    EXPECT_EQ(fldcol_body_create(2u << 16 | 9, 2, 0, false), 0u); // no such part
    EXPECT_EQ(fldcol_body_create_part(165, 0, 0), 0u);
}

TEST_F(FldBodies, FilterRules) {
    const uint32_t field = demo_body(0, 0x10000005u);  // owner kind 1
    ASSERT_NE(field, 0u);
    struct Case {
        const char* what;
        uint32_t category, include, exclude, skip_owner;
        int32_t skip_kind;
        int hit;
    } cases[] = {
        {"defaults", 2, 2, 1, 0xFFFFFFFFu, 15, 1},
        {"hidden by bit 0", 3, 2, 1, 0xFFFFFFFFu, 15, 0},
        {"category not included", 8, 2, 1, 0xFFFFFFFFu, 15, 0},
        {"included by another bit", 8, 0xA, 1, 0xFFFFFFFFu, 15, 1},
        {"owner skipped", 2, 2, 1, 0x10000005u, 15, 0},
        {"other owner", 2, 2, 1, 0x10000006u, 15, 1},
        {"owner kind skipped", 2, 2, 1, 0xFFFFFFFFu, 1, 0},
        {"other owner kind", 2, 2, 1, 0xFFFFFFFFu, 2, 1},
    };
    for (const Case& c : cases) {
        fldcol_set_category(field, c.category);
        FldColQuery q;
        fldcol_query_init(q);
        q.include = c.include;
        q.exclude = c.exclude;
        q.skip_owner = c.skip_owner;
        q.skip_owner_kind = c.skip_kind;
        float h;
        EXPECT_EQ(fldcol_ground_query_height({0, 5, 0}, q, &h), c.hit) << c.what;
    }
    EXPECT_EQ(fldcol_get_category(field), 2u);
    EXPECT_EQ(fldcol_get_category(field ^ 0x400), 0u);
}

TEST_F(FldBodies, MasksBeforeAndAfterTheWorldBox) {
    // A body made without a part (no world box yet) after a stage reset has all-ones masks
    // once refreshed, and is tested by every query.
    fldcol_world_box_reset();
    const uint32_t h = fldcol_body_create(2u << 16, 2, 0, false);
    uint64_t m[3];
    fldcol_body_refresh_masks(h, m);
    EXPECT_EQ(m[0] & m[1] & m[2], ~0ull);
    float y;
    EXPECT_EQ(fldcol_ground_height({0, 5, 0}, &y), 1);
    // Creating from a slot and part sets the box: a small part's masks become partial.
    demo_body(0);
    fldcol_body_masks(h, m);
    EXPECT_NE(m[0], 0ull);
    uint64_t c[3];
    fldcol_body_masks(demo_body(1), c);
    EXPECT_NE(c[0], ~0ull);
    EXPECT_EQ(fldcol_body_masks(0x3FF, c), nullptr);
    EXPECT_EQ(c[0], 0ull);
}

Mat4 place(float yaw, float pitch, Vec3 t) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, t.x, t.y, t.z);
    mat_rot_y(m, yaw);
    mat_rot_x(m, pitch);
    return m;
}

TEST_F(FldBodies, PlacedMovingAndTiltedBodies) {
    const uint32_t crate = fldcol_body_create(2u << 16 | 1, 2, 0, false);  // -5..5 x 0..6 x -45..-35
    ASSERT_NE(crate, 0u);
    // Scaling is refused.
    Mat4 s;
    mat_identity(s);
    mat_scale(s, 2, 2, 2);
    EXPECT_EQ(fldcol_body_set_matrix(crate, s), 0);
    // Turned a half turn about Y and lifted by 10: the crate now spans z 35..45, top at 16.
    ASSERT_EQ(fldcol_body_set_matrix(crate, place(3.14159265f, 0, {0, 10, 0})), 1);
    float y;
    ASSERT_EQ(fldcol_ground_height({0, 50, 40}, &y), 1);
    EXPECT_NEAR(y, 16.0f, 1e-4f);
    EXPECT_EQ(fldcol_ground_height({0, 50, -40}, &y), 0);
    Vec3 out;
    ASSERT_EQ(fldcol_segment_query_default({0, 13, 0}, out, {0, 13, 60}), 1);
    EXPECT_NEAR(out.z, 35.0f, 1e-4f);
    Vec3 n;
    ASSERT_EQ(fldcol_triangle_normal(fldcol_last_hit_id(), n), 1);
    EXPECT_NEAR(n.z, -1.0f, 1e-5f);
    Vec3 push;
    ASSERT_EQ(fldcol_wall_push_default({0, 13, 34.9f}, push), 1);
    EXPECT_NEAR(push.z, 34.75f, 1e-4f);

    // Moving: the previous placement is kept once a frame; points ride along.
    fldcol_set_moving(crate, true);
    fldcol_frame_keep_previous();
    ASSERT_EQ(fldcol_body_set_matrix(crate, place(3.14159265f, 0, {2, 10, 0})), 1);
    Vec3 p = {0, 16, 40};
    ASSERT_EQ(fldcol_carry_point(crate << 16, p), 1);
    EXPECT_NEAR(p.x, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 40.0f, 1e-4f);
    fldcol_set_moving(crate, false);
    EXPECT_EQ(fldcol_carry_point(crate << 16, p), 0);

    // Tilted 30 degrees about X at the origin: the probe runs as a segment against the
    // body's sphere span. The top face's centre line (z = -40 in mesh space) rises.
    ASSERT_EQ(fldcol_body_set_matrix(crate, place(0, 0.5235988f, {0, 0, 0})), 1);
    Vec3 top;
    mat_transform_point(place(0, 0.5235988f, {0, 0, 0}), {0, 6, -40}, top);
    ASSERT_GT(std::fabs(top.z + 40.0f), 1.0f);
    ASSERT_EQ(fldcol_ground_height({0, top.y + 20, top.z}, &y), 1);
    EXPECT_NEAR(y, top.y, 1e-3f);
    EXPECT_EQ(fldcol_ground_height({0, top.y + 20, 60}, &y), 0);
}

TEST_F(FldBodies, MaterialsAreSwitchedPerBody) {
    // Two bodies of the same part: switching a material off on one leaves the other solid.
    const uint32_t a = demo_body(1);
    const uint32_t b = fldcol_body_create(2u << 16 | 1, 4, 0, false);
    Mat4 m = place(0, 0, {0, 0, 100});
    ASSERT_EQ(fldcol_body_set_matrix(b, m), 1);
    FldColQuery q;
    fldcol_query_init(q);
    q.include = 4;
    float y;
    EXPECT_EQ(fldcol_enable_material(a, 0, false), 1);
    EXPECT_EQ(fldcol_enable_material(a, 7, false), 0);  // no polygon has material 7
    EXPECT_EQ(fldcol_ground_query_height({0, 20, -40}, q, &y), 0);
    EXPECT_EQ(fldcol_ground_query_height({0, 20, 60}, q, &y), 1);
    EXPECT_EQ(fldcol_enable_material(a, 0, true), 1);
    EXPECT_EQ(fldcol_ground_query_height({0, 20, -40}, q, &y), 1);
    EXPECT_EQ(fldcol_hit_attr(fldcol_query_hit_id(q), nullptr), 1u);
}

TEST_F(FldBodies, ASurfaceHiddenFromAQueryIsMetByTheQueriesThatExamineIt) {
    // A kill plane hidden by its bit 0x40000 (the default queries examine it and ask it
    // clear), and a floor of material 1 whose bit 0 is clear until the body switches the
    // material on: every kind of query sees each exactly when its attribute test can pass.
    std::vector<FldWriteMesh> meshes;
    std::string err;
    ASSERT_TRUE(fldcol_parse_text("part hidden 64\nground -100 -100 100 100 -20 4 40001\n"
                                  "part dark 16\nground -100 -100 100 100 -5 4 1000000\n",
                                  meshes, err))
        << err;
    write_slot("test02", meshes, 3);
    ASSERT_EQ(fldcol_slot_load(3), 1);
    const uint32_t hidden = fldcol_body_create_part(3, 0, 0xFFFFFFFFu);
    const uint32_t dark = fldcol_body_create_part(3, 1, 0xFFFFFFFFu);
    ASSERT_NE(hidden, 0u);
    ASSERT_NE(dark, 0u);
    struct Case {
        const char* what;
        uint32_t examined, required;
        bool switched;  // material 1 switched on for the dark floor
        int hit;        // 0 none, else the floor met first from above
    } cases[] = {
        {"the default query: both passed over", 0x40001, 1, false, 0},
        {"not examining the hiding bit: the kill plane", 0x1, 1, false, -20},
        {"asking for the hiding bit: the kill plane", 0x40001, 0x40001, false, -20},
        {"the dark floor's material switched on", 0x40001, 1, true, -5},
        {"nothing examined or required: the nearest", 0, 0, false, -5},
    };
    for (const Case& c : cases) {
        if (c.switched) ASSERT_EQ(fldcol_enable_material(dark, 1, true), 1);
        FldColQuery q;
        fldcol_query_init(q);
        q.examined = c.examined;
        q.required = c.required;
        float y = 1234.0f;
        EXPECT_EQ(fldcol_ground_query_height({0, 10, 0}, q, &y), c.hit ? 1 : 0) << c.what;
        if (c.hit) EXPECT_EQ(y, float(c.hit)) << c.what;
        // A sphere resting on the floor it sees is pushed up off it; one on the other stays.
        const float at = c.hit ? float(c.hit) + 0.5f : -4.5f;
        Vec3 out{};
        EXPECT_EQ(fldcol_sphere_query({0, at, 0}, q, out, 1.0f, 0), c.hit ? 1 : 0) << c.what;
        if (c.hit) EXPECT_NEAR(out.y, float(c.hit) + 1.0f, 1e-5f) << c.what;
    }
    fldcol_body_destroy(hidden);
    fldcol_body_destroy(dark);
    EXPECT_EQ(fldcol_slot_release(3), 1);
}

TEST_F(FldBodies, SlotReferencesAndLifetimes) {
    write_slot("test02", demo_meshes(), 3);
    ASSERT_EQ(fldcol_slot_load(3), 1);
    // The second reference does not read the file again.
    std::filesystem::remove(dir + "/opt/rom/fld/fld_test02.bin");
    ASSERT_EQ(fldcol_slot_load(3), 1);
    EXPECT_EQ(fldcol_slot_part_count(3), 3);  // the field, the crate, the walls
    const uint32_t h = fldcol_body_create_part(3, 0, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(fldcol_slot_release(3), 1);
    EXPECT_NE(fldcol_body_by_handle(h), nullptr);
    EXPECT_EQ(fldcol_slot_release(3), 1);
    EXPECT_EQ(fldcol_body_by_handle(h), nullptr);  // destroyed with the image
    EXPECT_EQ(fldcol_slot_part_count(3), 0);
    EXPECT_EQ(fldcol_slot_release(3), 0);
    // A missing file leaves the slot referenced with no parts.
    EXPECT_EQ(fldcol_slot_load(3), 0);
    EXPECT_EQ(fldcol_slot_references(3), 1);
    EXPECT_EQ(fldcol_body_create_part(3, 0, 0), 0u);
    EXPECT_EQ(fldcol_slot_release(3), 1);
    // Slots without a file name.
    EXPECT_EQ(fldcol_slot_load(0), 0);
    EXPECT_EQ(fldcol_slot_load(165), 0);
    // Names of the database.
    EXPECT_EQ(fldcol_find_mesh_id("fldcha_demo_crate"), 2u << 16 | 1u);
    EXPECT_EQ(fldcol_find_mesh_id("nothing"), 0u);
    EXPECT_STREQ(fldcol_slot_file_name(164), "rom/fld/fld_osotoch03.bin");
}

}  // namespace
