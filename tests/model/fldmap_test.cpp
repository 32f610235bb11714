// Surface attribute maps over a real sprite bank that keeps its pixels: the dominant channel
// of the field map, the battle-area thresholds, truncation at the image edge, the weight, the
// bank's load and release, and polygons that take their attribute and material from the maps.
#include "model/fldmap.h"

#include "model/fldcol.h"
#include "support/fldcol_fixture.h"
#include "support/fldmap_images.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"

namespace {

constexpr int kBank = 20;  // slot 3's bank

class FldMap : public FldFixture {
protected:
    FldMapImages img;
    float (&a)[4][4][4] = img.a;
    float (&b)[4][4][4] = img.b;

    void TearDown() override {
        fldmap_reset();
        FldFixture::TearDown();
        spr_db_unload();
        spr_banks_reset();
    }
    void write_images() { ASSERT_TRUE(fldmap_write_images(img)); }
    static Vec3 at(int i, int j) { return {-1000.0f + 500.0f * float(i) + 250.0f, 0, -1000.0f + 500.0f * float(j) + 250.0f}; }
};

TEST_F(FldMap, ChannelsThresholdsAndEdges) {
    b[0][0][0] = 0.6f; b[0][0][1] = 0.6f;  // equal red and green: red (0x8)
    b[1][0][2] = 0.7f;                      // blue: 0x100
    b[2][0][3] = 0.3f;  b[2][0][0] = 0.2f;  // alpha: 0x10
    a[0][0][2] = 0.5f;                      // battle-area blue at 0.5 (128 of 255) sets 0x8000
    a[1][0][2] = 0.49f;
    a[3][3][1] = 0.25f;
    write_images();
    fldmap_load(3);
    EXPECT_EQ(spr_bank_refs(kBank), 1);
    ASSERT_TRUE(fldmap_loaded(0).valid && fldmap_loaded(1).valid);
    EXPECT_EQ(fldmap_loaded(1).region.x, 4);
    EXPECT_EQ(fldmap_loaded(1).region.width, 4);
    struct Case {
        const char* what;
        Vec3 p;
        uint32_t attr;
        float weight;
    } cases[] = {
        {"red and green tie", at(0, 0), 0x8 | 0x8000, 1.0f},
        {"blue", at(1, 0), 0x100, 1.0f},
        {"alpha wins", at(2, 0), 0x10, 1.0f},
        {"all channels zero", at(3, 1), 0, 1.0f},
        {"green of the battle area lowers the weight", at(3, 3), 0, 0.75f},
        {"just inside the left edge (truncated, not floored)", {-1000.5f, 0, -750}, 0x8 | 0x8000, 1.0f},
        {"outside the image", {1200, 0, 0}, 0, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fldcol_surface_attr_at(c.p), c.attr) << c.what;
        EXPECT_NEAR(fldcol_battle_area_weight(c.p), c.weight, 1.0f / 255) << c.what;
    }
    fldmap_reset();
    EXPECT_EQ(fldcol_surface_attr_at(at(0, 0)), 0u);
    EXPECT_EQ(fldcol_battle_area_weight(at(3, 3)), 1.0f);
    // A second load holds no second reference; the slot's unload gives its one back.
    fldmap_load(3);
    EXPECT_EQ(spr_bank_refs(kBank), 1);
    fldcol_slot_unload(3);
    EXPECT_EQ(spr_bank_refs(kBank), 0);
    fldcol_slot_unload(3);
    EXPECT_EQ(spr_bank_refs(kBank), 0);
    // Slots without maps change nothing.
    EXPECT_EQ(fldmap_bank_of(2), 256);
    EXPECT_EQ(fldmap_config(2, 1)->sprite_name, nullptr);
}

TEST_F(FldMap, WithoutItsBankTheMapsStayAbsent) {
    fldmap_load(3);  // no bank file: nothing loaded, nothing held
    EXPECT_FALSE(fldmap_loaded(0).valid || fldmap_loaded(1).valid);
    EXPECT_EQ(fldmap_loaded(1).sprite, -1);
    EXPECT_EQ(fldcol_surface_attr_at(at(0, 0)), 0u);
    EXPECT_EQ(fldcol_surface_material_at(at(0, 0)), 0);
    EXPECT_EQ(fldcol_battle_area_weight(at(0, 0)), 1.0f);
    EXPECT_EQ(spr_bank_refs(kBank), 0);
}

TEST_F(FldMap, PolygonsTakeTheirAttributeFromTheMap) {
    FldWriteMesh m;
    m.name = "painted";
    m.cell_size = 0;
    fldw_add_ground(m, -1000, -1000, 1000, 1000, 0, 1, 0x0A010001);  // material 10, map bit
    write_slot("test02", {m}, 3);
    b[1][0][2] = 1.0f;  // blue: 0x100
    write_images();
    fldmap_load(3);
    ASSERT_EQ(fldcol_slot_load(3), 1);
    const uint32_t h = fldcol_body_create_part(3, 0, 0);
    ASSERT_NE(h, 0u);
    float y;
    ASSERT_EQ(fldcol_ground_height(at(1, 0), &y), 1);
    const uint32_t id = fldcol_last_hit_id();
    const Vec3 p = at(1, 0);
    EXPECT_EQ(fldcol_hit_attr(id, &p), 0x010001u | 0x100u);
    EXPECT_EQ(fldcol_hit_attr(id, nullptr), 0x010001u);
    EXPECT_EQ(fldcol_query_hit_attr(fldcol_default_query()), 0x010001u | 0x100u);
    EXPECT_EQ(fldcol_hit_material(id, &p), 10);  // the map's material is 0: the polygon's stays
    fldcol_set_suppressed_material(h, 10);
    EXPECT_EQ(fldcol_hit_material(id, &p), 0);
}

}  // namespace
