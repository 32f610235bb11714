// Surface attribute maps through a fake image source: the dominant channel of the field map,
// the battle-area thresholds, truncation at the image edge, the weight, and polygons that take
// their attribute and material from the maps.
#include "stage/fldmap.h"

#include <map>

#include "stage/fldcol.h"
#include "stage/stage_fixture.h"

namespace {

// A 4x4 image per sprite; pixel colours set by the test.
class FakeImages final : public FldMapImageIF {
public:
    std::map<std::string, int32_t> ids{{"FLD_TEST02_BATTLEAREA", 1}, {"FLD_TEST02_FLDMAP", 2}};
    float px[3][4][4][4] = {};  // sprite, x, y, rgba
    int loaded = -1, freed = -1;
    void load_bank(int bank, bool) override { loaded = bank; }
    void free_bank(int bank) override { freed = bank; }
    int32_t find_sprite(const char* name) override {
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    bool sprite_size(int32_t, int& w, int& h) override { w = h = 4; return true; }
    bool sprite_region(int32_t id, FldMapRegion& r) override {
        r = {id, 0, 0, 4, 4};
        return true;
    }
    bool sample_rgba(const FldMapRegion& r, int x, int y, float out[4]) override {
        for (int c = 0; c < 4; ++c) out[c] = px[r.texture][x][y][c];
        return true;
    }
};

class FldMap : public FldFixture {
protected:
    FakeImages img;
    void SetUp() override {
        FldFixture::SetUp();
        fldmap_set_images(&img);
    }
    void TearDown() override {
        fldmap_reset();
        fldmap_set_images(nullptr);
        FldFixture::TearDown();
    }
    // Slot 3 covers 2000 units with the origin in the middle: pixel (i, j) spans
    // x in [-1000 + 500 i, -500 + 500 i).
    static Vec3 at(int i, int j) { return {-1000.0f + 500.0f * float(i) + 250.0f, 0, -1000.0f + 500.0f * float(j) + 250.0f}; }
};

TEST_F(FldMap, ChannelsThresholdsAndEdges) {
    fldmap_load(3);
    EXPECT_EQ(img.loaded, 20);
    ASSERT_TRUE(fldmap_loaded(0).valid && fldmap_loaded(1).valid);
    auto& b = img.px[2];
    auto& a = img.px[1];
    b[0][0][0] = 0.6f; b[0][0][1] = 0.6f;  // equal red and green: red (0x8)
    b[1][0][2] = 0.7f;                      // blue: 0x100
    b[2][0][3] = 0.3f;  b[2][0][0] = 0.2f;  // alpha: 0x10
    a[0][0][2] = 0.5f;                      // battle-area blue at 0.5 sets 0x8000
    a[1][0][2] = 0.49f;
    a[3][3][1] = 0.25f;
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
        EXPECT_FLOAT_EQ(fldcol_battle_area_weight(c.p), c.weight) << c.what;
    }
    fldmap_reset();
    EXPECT_EQ(fldcol_surface_attr_at(at(0, 0)), 0u);
    EXPECT_EQ(fldcol_battle_area_weight(at(3, 3)), 1.0f);
    fldcol_slot_unload(3);
    EXPECT_EQ(img.freed, 20);
    // Slots without maps change nothing.
    EXPECT_EQ(fldmap_bank_of(2), 256);
    EXPECT_EQ(fldmap_config(2, 1)->sprite_name, nullptr);
}

TEST_F(FldMap, PolygonsTakeTheirAttributeFromTheMap) {
    FldWriteMesh m;
    m.name = "painted";
    m.cell_size = 0;
    fldw_add_ground(m, -1000, -1000, 1000, 1000, 0, 1, 0x0A010001);  // material 10, map bit
    write_slot("test02", {m}, 3);
    fldmap_load(3);
    ASSERT_EQ(fldcol_slot_load(3), 1);
    const uint32_t h = fldcol_body_create_part(3, 0, 0);
    ASSERT_NE(h, 0u);
    img.px[2][1][0][2] = 1.0f;  // blue: 0x100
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
