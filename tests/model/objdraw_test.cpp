// The object queue: kinds and layers, shadow-only draws, instance merging, the draw
// buffer's limit and the LOD choice.
#include "objset_fixture.h"

#include "model/objdraw.h"
#include "model/objfile.h"

namespace {

class ObjQueue : public ObjSetFixture {
protected:
    void SetUp() override {
        ObjSetFixture::SetUp();
        ASSERT_TRUE(objset_load(0));
        objdraw_reset();
    }
    void TearDown() override {
        objset_free(0);
        ObjSetFixture::TearDown();
    }
    static void in_view() {
        objdraw_state.view_sphere[2] = -5;
        objdraw_state.view_sphere[3] = 1;
    }
};

TEST_F(ObjQueue, KindsLayersAndShadowOnlyDraws) {
    in_view();
    objdraw_set_pass_mask(0x1 | 0x40);  // kinds 0 and 6
    objdraw_set_layer(3);
    put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_list_size(0, 3), 1);
    EXPECT_EQ(objdraw_list_size(6, 3), 1);
    EXPECT_EQ(objdraw_counters().entries, 1u);  // one entry in two kinds
    // Layer group 1 puts the layer into 12..23.
    objdraw_state.layer_group = 1;
    EXPECT_EQ(objdraw_set_layer(5), 3);
    put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_list_size(0, 17), 1);
    // No camera to see it: only the shadow kinds take the draw (the caster test is off).
    objdraw_reset();
    objdraw_set_pass_mask(0x1 | 0x40);
    put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_list_size(0, 4), 0);
    EXPECT_EQ(objdraw_list_size(6, 4), 1);
    // LOD request 4 keeps a draw out of the non-shadow kinds.
    objdraw_reset();
    in_view();
    objdraw_set_pass_mask(0x1 | 0x40);
    objdraw_state.lod_request = 4;
    put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_list_size(0, 4), 0);
    EXPECT_EQ(objdraw_list_size(6, 4), 1);
    EXPECT_EQ(objset_lod_for(0x0, 3), 0);  // only LOD 0 has meshes
    EXPECT_EQ(objset_lod_for(0x0, 4), 4);
    EXPECT_EQ(objset_lod_for(-1, 0), 4);
}

TEST_F(ObjQueue, DeferredLikeDrawsMergeUpTo48Instances) {
    in_view();
    objdraw_state.deferred = true;
    for (int i = 0; i < 49; ++i) put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_list_size(0, 4, true), 49);
    objdraw_flush_deferred();
    EXPECT_EQ(objdraw_list_size(0, 4, true), 0);
    EXPECT_EQ(objdraw_list_size(0, 4), 2);  // 48 instances, then a new entry
    // A different colour does not stop merging; a texture override does.
    objdraw_reset();
    in_view();
    objdraw_state.deferred = true;
    put_obj_immediate(0x0);
    tex_override_add(&objdraw_state.overrides, 0x100, 0x101);
    put_obj_immediate(0x0);
    put_obj_immediate(0x0);
    objdraw_flush_deferred();
    EXPECT_EQ(objdraw_list_size(0, 4), 2);
}

TEST_F(ObjQueue, FullDrawBufferDropsDrawsUntilTheNextFrame) {
    in_view();
    int queued = 0;
    for (int i = 0; i < 10000 && objdraw_counters().entries == uint32_t(queued); ++i) {
        put_obj_immediate(0x0);
        if (objdraw_counters().entries == uint32_t(queued + 1)) ++queued;
    }
    const ObjDrawCounters c = objdraw_counters();
    EXPECT_LE(c.used, c.capacity);
    EXPECT_GT(queued, 100);
    EXPECT_LT(queued, 10000);
    put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_counters().entries, uint32_t(queued));
    objdraw_reset();
    in_view();
    put_obj_immediate(0x0);
    EXPECT_EQ(objdraw_counters().entries, 1u);
}

TEST_F(ObjQueue, OverrideListAndAlpha) {
    ObjTexOverride l;
    for (uint32_t i = 0; i < 6; ++i) EXPECT_TRUE(tex_override_add(&l, i, i + 1));
    EXPECT_FALSE(tex_override_add(&l, 9, 9));
    EXPECT_EQ(l.count, 6u);
    objdraw_set_alpha(0.5f);
    EXPECT_TRUE(objdraw_state.has_colour);
    EXPECT_FLOAT_EQ(objdraw_state.colour[3], 0.5f);
    objdraw_set_alpha(0.5f);
    EXPECT_FLOAT_EQ(objdraw_state.colour[3], 0.25f);
    objdraw_set_colour(nullptr);
    EXPECT_FALSE(objdraw_state.has_colour);
}

}  // namespace
