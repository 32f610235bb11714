// The object queue: kinds and layers, shadow-only draws, instance merging, the draw
// buffer's limit and the LOD choice.
#include "support/objset_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "render/objdraw.h"
#include "render/objdraw_internal.h"
#include "render/objfile.h"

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

// Morph targets and their fit; box_c is a smaller mesh-less object.
class ObjMorphQueue : public ObjQueue {
protected:
    std::vector<ObjWriteObject> boxes_objects() override {
        ObjWriteObject c = box("box_c", 1.f);
        c.meshes.clear();
        return {box("box_a", 1.f), box("box_b", 2.f), c};
    }
    DbhdEntries objdb_entries() override { return {{"box_a", 0x0}, {"box_b", 0x1}, {"box_c", 0x2}}; }
};

TEST_F(ObjMorphQueue, MorphDrawsAndCycles) {
    // The camera test is skipped (view sphere), so both depths are centre - radius.
    in_view();
    put_obj_morph(0x0, 0x1, 0.25f);
    ASSERT_EQ(objdraw_counters().entries, 1u);
    EXPECT_EQ(objdraw_list_size(0, 4), 1);
    put_obj_morph(0x0, 0x2, 0.5f);  // the target has no mesh for the object's
    put_obj_morph(0x0, 0x7, 0.5f);  // no such object
    put_obj_morph(-1, 0x1, 0.5f);
    EXPECT_EQ(objdraw_counters().entries, 1u);
    // The cycle morphs id i towards id i + 1 by the phase's fraction, wrapping.
    const int32_t ids[2] = {0x0, 0x1};
    put_obj_morph_cycle(2, ids, -2.5f);
    put_obj_morph_cycle(0, ids, 1.f);
    EXPECT_EQ(objdraw_counters().entries, 2u);
}

// box_a with detail levels 0 and 2 (level 1 has no mesh) and box_b with level 0 only.
class ObjLevelQueue : public ObjQueue {
protected:
    std::vector<ObjWriteObject> boxes_objects() override {
        ObjWriteObject a = box("box_a", 1.f);
        a.meshes.push_back(obj_box_mesh({0, 0, 0}, 0.5f, 0.5f, 0.5f));
        a.lod_meshes = {1, 0, 1};
        return {a, box("box_b", 0.5f)};
    }
    DbhdEntries objdb_entries() override { return {{"box_a", 0x0}, {"box_b", 0x1}}; }
};

TEST_F(ObjLevelQueue, ADrawTakesTheFinestLevelAtOrBelowTheRequestThatHasMeshes) {
    const struct {
        int request, a, b;  // the level each object is drawn at
    } table[] = {{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {3, 2, 0}, {5, 0, 0}};
    for (const auto& t : table) {
        objdraw_reset();
        in_view();
        objdraw_state.lod_request = t.request;
        // The robots' parts are blended draws.
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float* palette[1] = {kIdentity};
        put_obj_blend_immediate(0x0, palette, 1);
        put_obj_immediate(0x1);
        const std::vector<ObjDrawEntry*>& list = objdraw_detail::g_queue[objdraw_detail::g_game_slot].main[4];
        ASSERT_EQ(list.size(), 2u) << t.request;
        EXPECT_EQ(list[0]->lod, t.a) << t.request;
        EXPECT_EQ(list[1]->lod, t.b) << t.request;
        EXPECT_EQ(objset_lod_for(0x0, t.request), t.a) << t.request;
        EXPECT_EQ(objset_lod_for(0x1, t.request), t.b) << t.request;
    }
}

TEST_F(ObjQueue, DebugShapesAndEffectBatches) {
    struct Case {
        uint32_t colour;
        uint32_t bits;
    };
    for (const Case c : {Case{0xff102030u, 0x80u}, Case{0x80102030u, 0x2u}}) {
        objdraw_reset();
        ObjDebugShape shape;
        shape.kind = 7;
        shape.colour = c.colour;
        put_debug_shape(shape);
        ASSERT_EQ(objdraw_list_size(0, 4), 1);
        EXPECT_EQ(objdraw_counters().entries, 1u) << std::hex << c.colour;
    }
    objdraw_reset();
    ObjEffectBatch b;
    b.depth = -3;
    put_effect_batch(b, 9);
    put_effect_batch(b, 24);  // no such layer
    put_effect_batch(b, -1);
    EXPECT_EQ(objdraw_list_size(0, 9), 1);
    EXPECT_EQ(objdraw_counters().entries, 1u);
    objdraw_enable(OBJDRAW_ENABLE_EFFECTS, false);
    objdraw_enable(OBJDRAW_ENABLE_DEBUG, false);
    put_effect_batch(b, 9);
    put_debug_shape(ObjDebugShape{});
    EXPECT_EQ(objdraw_counters().entries, 1u);
    objdraw_init();
}

TEST_F(ObjQueue, OpaqueOrderDrawsTheShellsAroundTheEyeLast) {
    // The demo stage as the camera sees it: the sky dome's and the ground's spheres hold the
    // eye, their near sides at about one depth (the dome's nearer); a box and a wall inside.
    // View spheres: centre x, y, z, radius.
    struct Draw {
        const char* name;
        float sphere[4];
    };
    const Draw draws[] = {
        {"sky", {0, 160, -12, 612}},
        {"box", {2, 0, -30, 2}},
        {"ground", {0, -5, -43, 594}},
        {"wall", {0, 5, -200, 120}},
    };
    for (const Draw& d : draws) {
        std::memcpy(objdraw_state.view_sphere, d.sphere, sizeof d.sphere);
        put_obj_immediate(0x0);
    }
    using namespace objdraw_detail;
    std::vector<ObjDrawEntry*> list = g_queue[g_game_slot].main[4];
    ASSERT_EQ(list.size(), 4u);
    // The near sides (the translucent and occlusion order's key) stay as they were.
    EXPECT_FLOAT_EQ(list[0]->depth, -12.f - 612.f);
    EXPECT_FLOAT_EQ(list[1]->opaque_depth, list[1]->depth);
    EXPECT_FLOAT_EQ(list[3]->opaque_depth, list[3]->depth);
    const std::vector<ObjDrawEntry*> queued = list;
    objdraw_sort_opaque(list);
    const int order[] = {1, 3, 2, 0};  // box, wall, ground, then the sky over what is left
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list[i], queued[size_t(order[i])]) << draws[order[i]].name;
    // The far side (distance of the centre and the radius) is the key; with the depth from
    // the centre asked for, the centre's depth stays the key.
    EXPECT_FLOAT_EQ(queued[2]->opaque_depth, -(std::sqrt(25.f + 43.f * 43.f) + 594.f));
    objdraw_reset();
    objdraw_state.depth_from_centre = true;
    std::memcpy(objdraw_state.view_sphere, draws[0].sphere, sizeof draws[0].sphere);
    put_obj_immediate(0x0);
    ASSERT_EQ(g_queue[g_game_slot].main[4].size(), 1u);
    EXPECT_FLOAT_EQ(g_queue[g_game_slot].main[4][0]->opaque_depth, -12.f);
}

TEST(ObjDrawOrder, TranslucentOrderAndEffectBatchMerge) {
    // Entries a and b: type, depth, batch material (first byte, ..., fourth byte).
    struct Side {
        uint8_t type;
        float depth;
        uint32_t material;
    };
    struct Case {
        Side a, b;
        bool a_first;
    };
    const Case cases[] = {
        {{1, -9, 0}, {1, -2, 0}, true},                        // farthest first
        {{4, -2, 0x00000001}, {4, -2, 0x00000002}, true},      // equal depths: first byte
        {{4, -2, 0x01000002}, {4, -2, 0x00000002}, false},     // then the fourth byte
        {{4, -2, 0x02}, {4, -2 + 2e-6f, 0x01}, false},         // within 1e-5: still equal
        {{4, -2, 0x02}, {4, -1.9f, 0x01}, true},               // apart: by depth
        {{1, -2, 0x02}, {4, -2, 0x01}, false},                 // a mesh entry: by depth alone
    };
    for (const Case& c : cases) {
        ObjEffectBatch ba, bb;
        ba.material = c.a.material;
        bb.material = c.b.material;
        ObjDrawEntry a{}, b{};
        a.type = c.a.type, a.depth = c.a.depth, a.payload = &ba;
        b.type = c.b.type, b.depth = c.b.depth, b.payload = &bb;
        EXPECT_EQ(objdraw_translucent_before(&a, &b), c.a_first) << &c - cases;
        if (c.a_first) {
            EXPECT_FALSE(objdraw_translucent_before(&b, &a)) << &c - cases;
        }
    }
    // Runs of batches of one material join into their first; anything else ends a run.
    ObjEffectBatch batch[5];
    const uint32_t materials[5] = {7, 7, 8, 7, 7};
    ObjDrawEntry e[6] = {};
    std::vector<ObjDrawEntry*> list;
    for (int i = 0; i < 5; ++i) {
        batch[i].material = materials[i];
        batch[i].count = uint32_t(10 + i);
        e[i].type = 4;
        e[i].payload = &batch[i];
    }
    e[5].type = 1;
    for (int i : {0, 1, 2, 3, 5, 4}) list.push_back(&e[i]);
    objdraw_merge_effect_batches(list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], &e[0]);
    EXPECT_EQ(batch[0].count, 21u);
    EXPECT_EQ(list[1], &e[2]);
    EXPECT_EQ(list[2], &e[3]);  // 7 after 8: a new run
    EXPECT_EQ(list[3], &e[5]);
    EXPECT_EQ(list[4], &e[4]);  // after a mesh entry: a new run
    EXPECT_EQ(batch[3].count, 13u);
}

}  // namespace
