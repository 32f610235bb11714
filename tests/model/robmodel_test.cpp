// Robot data, models, hit volumes and ground contact.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/geom.h"
#include "model/robcol.h"
#include "base/mtxstack.h"
#include "render/objdraw.h"
#include "render/no_display.h"
#include "model/robbody.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/robdata.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "model/colworld.h"
#include "model/fldmap.h"
#include "support/demo_field.h"
#include "support/fldmap_images.h"
#include "support/name_dicts.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "fakes/fake_camera.h"

namespace {

// The names the demo kinds' parts, swaps and booster resolve to.
const TestNameDicts kNames{
    {{"cha_rba_arms_gun01_c000", 0x50007}, {"cha_rba_arms_gun01_c999", 0x50008}},
    {{"tex_a", 0x30001}},
    {{"osoprops_booster_jet_env", 0x400300}},
    {{"ROB_GUN_MARK", 0x20005}, {"ROB_COMMON_PLATE", 0x40006}, {"ROB_LEG_MARK", 0x20007}, {"ROB_JET_PLATE", 0x40008}}};

std::vector<RobWriteKind> demo_kinds() {
    std::vector<RobWriteKind> kinds(6);
    kinds[2].present = true;
    RobWriteEntry gun{"GUN01", {}, "jet", {{1, 27, {0, 0.5f, 0}, {0, 0, 0}}, {2, 27, {}, {}}, {1, 40, {}, {}}}};
    gun.groups.push_back({"B", {{"tex_a", "mark"}}, {{"tex_x", "plate"}}, 0x100});
    gun.groups.push_back({"A", {{"tex_a", "plate"}}, {}, 0});
    kinds[2].slots[2] = {gun, {"AXE", {{"A", {}, {}, 0}}, "", {}}};
    kinds[2].slots[3] = {{"LEG1", {{"A", {{"tex_a", "mark"}}, {}, 0}}, "", {}}};
    kinds[2].slots[6] = {{"JET1", {{"A", {{"tex_a", "plate"}}, {}, 0}}, "", {}}};
    kinds[4].present = true;
    kinds[4].slots[3] = {{"LEG9", {{"A", {}, {}, 0}}, "", {}}};
    return kinds;
}

class RobDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        img = rob_data_write(demo_kinds());
        ASSERT_TRUE(rob_data_load_from(img.data(), img.size()));
    }
    void TearDown() override { rob_data_free(); }
    ScopedNameDicts dicts{kNames};
    std::vector<uint8_t> img;
};

TEST_F(RobDataTest, NamesResolveToPartsObjectsAndSwaps) {
    // Entries and groups are sorted by name: AXE=0, GUN01=1; A=0, B=1.
    const int32_t id = rob_part_id_from_name("x_rba_arms_gun01_b");
    EXPECT_EQ(uint32_t(id), 0x22010001u);
    for (const char* bad : {"x_RBA_ARMS_GUN01", "x_RBA_ARMS_GUN02_A", "x_RBA_LEGS_GUN01_A", "x_RBZ_ARMS_GUN01_A",
                            "x_CRW01_MAN_HEAD_A_B", ""})
        EXPECT_EQ(rob_part_id_from_name(bad), -1) << bad;

    const RobPartEntry* e = nullptr;
    const RobSwapGroup* g = rob_part_group(2, uint32_t(id), &e);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(e->object[0], 0x50007);
    EXPECT_EQ(e->object[1], 0x50008);
    ASSERT_EQ(g->a.size(), 1u);
    EXPECT_EQ(g->a[0].texture_id, 0x30001);
    // Sprite id n becomes bank | 0x1000 in the upper half; the part's base name has no digits.
    EXPECT_EQ(uint32_t(g->a[0].sprite_id), 0x10020005u);
    EXPECT_EQ(g->b[0].texture_id, -1);
    EXPECT_EQ(uint32_t(g->b[0].sprite_id), 0x10040006u);

    // Variant group B takes booster ids 2 and 3; only the "_env" name resolves.
    ObjTexOverride list;
    EXPECT_EQ(rob_part_booster_id(uint32_t(id), 2, 1, &list), 0x400300);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(rob_part_booster_id(uint32_t(id), 2, 2, &list), 0);

    for (uint32_t bad : {0x22020000u, 0x22010002u, 0x60000000u, 0xFFFFFFFFu, 0x52010000u})
        EXPECT_EQ(rob_part_group(2, bad), nullptr) << std::hex << bad;
}

TEST_F(RobDataTest, ResourceListStopsAtTwelve) {
    RobResourceList list;
    for (int i = 0; i < ROB_RESOURCES_MAX; ++i) EXPECT_TRUE(rob_resource_add(&list, 0, i));
    EXPECT_FALSE(rob_resource_add(&list, 0, 99));
    EXPECT_EQ(list.count, ROB_RESOURCES_MAX);
    RobResourceList part;
    EXPECT_EQ(rob_part_resources(0x22010001u, 2, &part), 3);  // object set, two sprites
    EXPECT_EQ(part.item[0].value, 5);
    EXPECT_EQ(part.item[1].value, 0x20005);  // the bank mark is dropped
    RobResourceList hands;
    EXPECT_EQ(rob_part_resources(0x24010001u, 4, &hands), 0);
    // A customise pair: the list starts empty, legs take the booster's resources first, and
    // groups past LEGS give nothing.
    RobResourceList pair_list = part;
    const uint32_t arms_pair[2] = {0x22010001u, 0};
    EXPECT_EQ(rob_part_resources_of_item(2, &pair_list, arms_pair), 3);
    const uint32_t legs_pair[2] = {uint32_t(rob_part_id_from_name("x_rba_legs_leg1_a")),
                                   uint32_t(rob_part_id_from_name("x_rba_booster_jet1_a"))};
    RobResourceList booster, own;
    rob_part_resources(legs_pair[1], 6, &booster);
    rob_part_resources(legs_pair[0], 3, &own);
    ASSERT_GT(own.count, 0);
    ASSERT_GT(booster.count, 0);
    EXPECT_EQ(rob_part_resources_of_item(3, &pair_list, legs_pair), booster.count + own.count);
    EXPECT_EQ(pair_list.item[booster.count].value, own.item[0].value);  // the booster's come first
    EXPECT_EQ(rob_part_resources_of_item(4, &pair_list, arms_pair), 0);
    EXPECT_EQ(pair_list.count, 0);
}

// Offsets of the demo image, found by reading it the way the loader does.
struct Layout {
    uint32_t block, entries, groups, items, locators;
};
Layout layout_of(const std::vector<uint8_t>& img) {
    Layout l{};
    l.block = bytes::get_u32le(&img[8]);
    l.entries = bytes::get_u32le(&img[l.block + 16 * 2 + 12]);
    const uint32_t gun = l.entries + 32;  // sorted: AXE, GUN01
    l.groups = bytes::get_u32le(&img[gun + 16]);
    l.items = bytes::get_u32le(&img[l.groups + 4]);
    l.locators = gun + 24;
    return l;
}

TEST_F(RobDataTest, BadFieldsRefuseTheWholeFile) {
    const Layout l = layout_of(img);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
    } cases[] = {
        {"kind block past the end", 8, uint32_t(img.size())},
        {"entry count past the end", l.block + 16 * 2 + 4, 0x10000000u},
        {"entry array past the end", l.block + 16 * 2 + 12, uint32_t(img.size() - 8)},
        {"part name past the end", l.entries, uint32_t(img.size() + 4)},
        {"group count huge", l.entries + 32 + 12, 0xFFFFFFFFu},
        {"swap list past the end", l.groups + 4, uint32_t(img.size() - 4)},
        {"locator count huge", l.locators, 0x40000000u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = img;
        bytes::put_u32le(&bad[c.at], c.value);
        RobDataImage out;
        std::string err;
        EXPECT_FALSE(rob_data_parse(bad.data(), bad.size(), out, err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
    // An unterminated name at the end of the file.
    std::vector<uint8_t> bad = img;
    bad.push_back('Z');
    bytes::put_u32le(&bad[l.entries], uint32_t(bad.size() - 1));
    RobDataImage out;
    std::string err;
    EXPECT_FALSE(rob_data_parse(bad.data(), bad.size(), out, err));
    EXPECT_FALSE(rob_data_parse(img.data(), 20, out, err));
    // A refused reload keeps the image already held.
    EXPECT_FALSE(rob_data_load_from(bad.data(), bad.size()));
    EXPECT_NE(rob_part_group(2, 0x22010001u), nullptr);
}

class RobModelTest : public RobDataTest {
protected:
    void SetUp() override {
        RobDataTest::SetUp();
        mtx_init();
        motion_bodies_init();
        m = rob_model_create();
        ASSERT_NE(m, nullptr);
        rob_model_set_kind(m, 2);
    }
    void TearDown() override {
        for (int i = 0; i < ROB_MODEL_POOL; ++i) rob_model_destroy(rob_model_at(i));
        motion_bodies_free_all();
        RobDataTest::TearDown();
    }
    // Places bone b at position p turned by yaw about Y.
    void place_bone(int b, Vec3 p, float yaw) {
        Mat4& w = rob_body_get(m->body)->world[b];
        mat_identity(w);
        mat_translate(w, p.x, p.y, p.z);
        mat_rot_y(w, yaw);
    }
    RobModel* m = nullptr;
};

TEST_F(RobModelTest, PoolKindsAndParts) {
    int made = 1;
    while (rob_model_create()) ++made;
    EXPECT_EQ(made, ROB_MODEL_POOL);
    rob_model_destroy(rob_model_at(7));
    RobModel* again = rob_model_create();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, 7);

    const struct {
        int in, out;
    } kinds[] = {{7, 5}, {-3, 0}, {3, 3}};
    for (auto k : kinds) {
        rob_model_set_kind(m, k.in);
        EXPECT_EQ(m->kind, k.out);
    }
    EXPECT_EQ(rob_model_kind_by_name("RBB"), 3);
    EXPECT_EQ(rob_model_kind_by_name("RBX"), -1);

    // Legs of another kind switch the model's kind; arms of variant 1 give hands of group 1.
    rob_model_set_kind(m, 2);
    rob_model_set_part(3, m, 0x43000000u);
    EXPECT_EQ(m->kind, 4);
    rob_model_set_kind(m, 2);
    rob_model_set_part(2, m, 0x22010001u);
    rob_model_set_hand(1, m, 13);
    EXPECT_EQ(m->parts[5], 0x24070001u);
    rob_model_set_hand(5, m, 1);  // hands other than 1 mean 0
    EXPECT_EQ(m->parts[4], 0x24000001u);
    rob_model_set_part(9, m, 0x12345u);
    EXPECT_EQ(m->parts[6], 0x12345u);
}

// A robot whose upper half plays motions with hand shapes in their heads.
class RobHandsTest : public RobModelTest {
protected:
    void SetUp() override {
        std::string err;
        MotBoneImage bones;
        const std::vector<uint8_t> bimg = mot_bone_write({mot_demo_skeleton(0, 8)});
        ASSERT_TRUE(mot_bone_parse(bimg.data(), bimg.size(), bones, err)) << err;
        motion_data_install_bones(std::move(bones));
        MotionSetImage set;
        ASSERT_TRUE(motion_set_parse(motion_set_write({mot_demo_motion(8, 30, 10, 0), mot_demo_motion(8, 30, 0, 0)}), set, err))
            << err;
        motion_data_install_set(0, std::move(set));
        // Motion 0: the left hand shape 1, the right 3, the right 7 from frame 10 (op 13);
        // motion 1 gives none.
        MotHeadTable heads;
        const std::vector<uint8_t> himg = mothead_write({{0, {1, 0, 1, 1, 1, 3, 5, 13, 10, 7, -1}}, {1, {5, -1}}});
        ASSERT_TRUE(mothead_parse(himg.data(), himg.size(), heads, err)) << err;
        motion_data_install_heads(std::move(heads));
        RobModelTest::SetUp();
        rob_model_set_part(2, m, 0x22010001u);  // arms of variant 1: the hands' group 1
    }
    void TearDown() override {
        RobModelTest::TearDown();
        motion_data_release();
    }
    // The hand part of a shape: kind 2, slot 4, the shape's entry, the arms' group.
    static uint32_t hand_part(int entry) { return 0x24000001u | uint32_t(entry) << 16; }
};

// The hands take the shapes the upper half's motion gives (its head, and its events as it
// plays), each hand's part the shape's entry in the arms' group; an owner that holds the
// hands keeps its own.
TEST_F(RobHandsTest, HandsTakeTheShapesTheUpperMotionGives) {
    rob_body_play_upper(m->body, 0);
    const struct {
        int frames;
        uint8_t left, right;
        uint32_t left_part, right_part;
    } steps[] = {{2, 1, 3, hand_part(0), hand_part(3)}, {12, 1, 7, hand_part(0), hand_part(1)}};
    for (const auto& s : steps) {
        for (int f = 0; f < s.frames; ++f) rob_model_update(m);
        EXPECT_EQ(m->hand_shape[0], s.left) << s.frames;
        EXPECT_EQ(m->hand_shape[1], s.right) << s.frames;
        EXPECT_EQ(m->parts[4], s.left_part) << std::hex << m->parts[4];
        EXPECT_EQ(m->parts[5], s.right_part) << std::hex << m->parts[5];
    }
    // Held by the owner: the shape it set stays through the motion's.
    m->flags |= RM_FIXED_HANDS;
    rob_model_set_hand(0, m, 13);
    rob_body_play_upper(m->body, 0);
    for (int f = 0; f < 4; ++f) rob_model_update(m);
    EXPECT_EQ(m->hand_shape[0], 13);
    EXPECT_EQ(m->parts[4], hand_part(7));
    // A motion without shapes: both hands at rest (shape 0, entry 5).
    m->flags &= ~RM_FIXED_HANDS;
    rob_body_play_upper(m->body, 1);
    for (int f = 0; f < 2; ++f) rob_model_update(m);
    EXPECT_EQ(m->hand_shape[0], 0);
    EXPECT_EQ(m->hand_shape[1], 0);
    EXPECT_EQ(m->parts[4], hand_part(5));
    EXPECT_EQ(m->parts[5], hand_part(5));
}

TEST_F(RobModelTest, RequestBitsLastOneFrame) {
    m->flags |= RM_REQ_HIDE_LEGS;
    rob_model_update(m);
    EXPECT_TRUE(m->flags & RM_MASK_MARKED);
    EXPECT_EQ(m->hidden_slots & 0x48u, 0x48u);
    rob_model_update(m);
    EXPECT_FALSE(m->flags & RM_MASK_MARKED);
    EXPECT_EQ(m->hidden_slots & 0x48u, 0u);
    // Bit 25 alone does nothing; in request mode a frame without it clears "drawn".
    m->flags |= RM_REQ_DRAWN;
    rob_model_update(m);
    EXPECT_TRUE(m->flags & RM_DRAWN);
    m->flags |= RM_REQ_MODE | RM_REQ_UPDATE;
    rob_model_update(m);
    EXPECT_FALSE(m->flags & RM_DRAWN);
    EXPECT_FALSE(m->flags & RM_FROZEN);
}

TEST_F(RobModelTest, HitSpheresFollowThePosedBones) {
    const float q = 1.5707963f;
    place_bone(0, {1, 2, 3}, q);
    place_bone(3, {0, 5, 0}, 0);
    place_bone(12, {10, 0, 0}, 0);
    // Hit list of kind 2: [0] bone 0 at its origin; [1], [2] bone 3 at origin and 0.25 down.
    struct {
        int index, bone;
        Vec3 at;
        float r;
    } want[] = {{0, 0, {1, 2, 3}, 0.35f}, {1, 3, {0, 5, 0}, 0.45f}, {2, 3, {0, 4.75f, 0}, 0.36f}};
    m->scale2 = 2.0f;
    for (auto& w : want) {
        RobQuery s;
        int bone = -1;
        ASSERT_TRUE(rob_hit_sphere_world(m, w.index, &s, &bone));
        EXPECT_EQ(bone, w.bone);
        EXPECT_NEAR(s.c.x, w.at.x, 1e-5f);
        EXPECT_NEAR(s.c.y, w.at.y, 1e-5f);
        EXPECT_NEAR(s.c.z, w.at.z, 1e-5f);
        EXPECT_NEAR(s.r, w.r * 2.0f, 1e-5f);
    }
    // The culling sphere sits 0.3 below bone 12: (10, -0.3, 0), radius 5 after scale2.
    RobQuery bound;
    ASSERT_TRUE(rob_model_bound_sphere(m, &bound));
    EXPECT_NEAR(bound.c.y, -0.3f, 1e-5f);
    EXPECT_NEAR(bound.r, 5.0f, 1e-5f);
    // A query on a hit sphere but outside the culling sphere hits nothing.
    EXPECT_FALSE(rob_hit_sphere({{1, 2, 3}, 0.1f}, m, nullptr, nullptr));
    place_bone(12, {0, 3, 0}, 0);
    int bone = -1;
    EXPECT_TRUE(rob_hit_sphere({{1, 2, 3.3f}, 0.1f}, m, &bone, nullptr));
    EXPECT_EQ(bone, 0);
}

// The size row's height is the top of the head's sphere above the body's placement, whatever
// way the body faces; it sinks as the head does (a crouch), and the
// radii grow with the model's scales as the hit tests' do (the half widths are the culling
// sphere's, 2.5).
TEST_F(RobModelTest, SizeRowIsTheHeadsTopAboveThePlacement) {
    MotionBody* b = rob_body_get(m->body);
    ASSERT_NE(b, nullptr);
    const struct {
        float yaw, scale2, head;
        float height, reach;
    } cases[] = {
        {0.0f, 1.0f, 3.0f, 3.35f, 2.5f},
        {1.5707963f, 1.0f, 3.0f, 3.35f, 2.5f},
        {2.5f, 1.0f, 2.0f, 2.35f, 2.5f},
        {0.7f, 2.0f, 3.0f, 3.7f, 5.0f},
    };
    for (const auto& c : cases) {
        Mat4 placed;
        mat_identity(placed);
        mat_translate(placed, 5.0f, 1.0f, -2.0f);
        mat_rot_y(placed, c.yaw);
        b->world_base = placed;
        m->scale2 = c.scale2;
        const auto at = [&](Vec3 local) {
            Vec3 w;
            mat_transform_point(placed, local, w);
            return w;
        };
        for (int bone = 0; bone < ROB_BONES; ++bone) place_bone(bone, at({0, 0, 0}), c.yaw);
        place_bone(0, at({0, c.head, 0}), c.yaw);
        Vec3 size;
        ASSERT_TRUE(rob_model_size(m, &size)) << c.yaw;
        EXPECT_NEAR(size.y, c.height, 1e-4f) << c.yaw << " x" << c.scale2;
        EXPECT_NEAR(size.x, c.reach, 1e-4f) << c.yaw << " x" << c.scale2;
        EXPECT_NEAR(size.z, c.reach, 1e-4f) << c.yaw << " x" << c.scale2;
    }
    // No kind row, no body: no size.
    RobModel* bare = rob_model_create();
    ASSERT_NE(bare, nullptr);
    Vec3 size;
    EXPECT_FALSE(rob_model_size(bare, &size));
    rob_model_set_kind(bare, 2);
    rob_body_free(bare->body);
    EXPECT_FALSE(rob_model_size(bare, &size));
    EXPECT_FALSE(rob_model_size(nullptr, &size));
}

TEST_F(RobModelTest, BodyGroupPriorityAndMaskedSpheres) {
    for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {0, 100, 0}, 0);  // out of reach
    place_bone(12, {0, 0.3f, 0}, 0);                                   // culling sphere at the origin
    place_bone(3, {0, 0, 0.8f}, 0);                                    // trunk, group 1
    place_bone(8, {0, 0, 0.5f}, 0);                                    // arm, group 2
    Vec3 p, n;
    int bone = -1;
    // Query from the side where the arm is nearer than the trunk: the arm wins.
    EXPECT_TRUE(rob_hit_ray_groups(true, -1, m, {{0, 0, 0}, 0.5f}, &p, &n, &bone));
    EXPECT_EQ(bone, 8);
    // Move the arm behind the trunk: the trunk is reported.
    place_bone(8, {0, 0, 1.3f}, 0);
    EXPECT_TRUE(rob_hit_ray_groups(true, -1, m, {{0, 0, 0.3f}, 0.5f}, &p, &n, &bone));
    EXPECT_EQ(bone, 3);
    // The head (group 0) is reported even when the trunk is nearer.
    place_bone(0, {0, 0, 1.0f}, 0);
    EXPECT_TRUE(rob_hit_ray_groups(true, -1, m, {{0, 0, 0.3f}, 0.5f}, &p, &n, &bone));
    EXPECT_EQ(bone, 0);
    // Leg spheres carry 0x400: masked while the model's flag 0x400 is set.
    for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {0, 100, 0}, 0);
    place_bone(12, {0, 0.3f, 0}, 0);
    place_bone(13, {0, 0, 0}, 0);
    EXPECT_TRUE(rob_hit_group_test(m, {{0, 0, 0}, 0.2f}, &p, &n, &bone, -1, false, 3, nullptr));
    m->flags |= RM_MASK_MARKED;
    EXPECT_FALSE(rob_hit_group_test(m, {{0, 0, 0}, 0.2f}, &p, &n, &bone, -1, false, 3, nullptr));
}

TEST_F(RobModelTest, ModelWithoutBodyOrKindHasNoHitVolumes) {
    RobModel* bare = rob_model_create();
    ASSERT_NE(bare, nullptr);
    RobQuery s;
    EXPECT_FALSE(rob_model_bound_sphere(bare, &s));  // no kind yet
    EXPECT_FALSE(rob_hit_sphere({{0, 0, 0}, 100}, bare, nullptr, nullptr));
    rob_model_set_kind(bare, 3);
    rob_body_free(bare->body);  // body gone: its bones place nothing
    EXPECT_FALSE(rob_hit_sphere_world(bare, 0, &s, nullptr));
    EXPECT_FALSE(rob_hit_sphere({{0, 0, 0}, 100}, bare, nullptr, nullptr));
    EXPECT_FALSE(rob_hit_sphere_world(nullptr, 0, &s, nullptr));
}

TEST_F(RobModelTest, CollisionWorldSeesTheNearestHitSphere) {
    for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {0, 100, 0}, 0);
    place_bone(12, {0, 0.3f, 0}, 0);  // culling sphere (radius 2.5) at the origin
    place_bone(0, {1, 0, 0}, 0);      // head sphere, radius 0.35
    place_bone(3, {-1, 0, 0}, 0);     // trunk sphere, radius 0.45
    struct {
        Vec3 a, b;
        bool hit;
        float x;  // hit point x
    } cases[] = {
        {{5, 0, 0}, {-5, 0, 0}, true, 1.35f},    // from the head's side
        {{-5, 0, 0}, {5, 0, 0}, true, -1.45f},   // from the trunk's side
        {{5, 1, 0}, {-5, 1, 0}, false, 0},       // passes above both
        {{5, 0, 0}, {2, 0, 0}, false, 0},        // stops short
    };
    for (const auto& c : cases) {
        Vec3 b = c.b, p, n;
        EXPECT_EQ(rob_col_segment(m, 0, c.a, b, p, n), c.hit);
        EXPECT_EQ(rob_col_segment_any(m, c.a, c.b), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(b.x, c.x, 1e-3f);  // the segment ends at the hit
        EXPECT_NEAR(std::fabs(n.x), 1.0f, 1e-3f);
    }
    Vec3 centre;
    float radius = 0;
    ASSERT_TRUE(rob_col_bounds(m, centre, radius));
    EXPECT_NEAR(radius, 2.5f, 1e-5f);
}

// The line test as it was first written, through the per-index sphere accessors: the
// reference the single-walk version must match bit for bit.
bool old_line_test(const RobModel* m, const Vec3& a, const Vec3& b, float r, Vec3& point, Vec3& normal) {
    RobQuery cull;
    if (!rob_model_bound_sphere(m, &cull)) return false;
    const SweptSphere sw = {a.x, a.y, a.z, r, b.x, b.y, b.z};
    if (!sphere_hit(sw, {cull.c.x, cull.c.y, cull.c.z, cull.r})) return false;
    bool any = false;
    float best = 0;
    for (int i = 0; i < rob_hit_sphere_count(m); ++i) {
        RobQuery s;
        if (rob_hit_sphere_masked(m, i) || !rob_hit_sphere_world(m, i, &s, nullptr)) continue;
        Vec3 p;
        const Sphere t = {s.c.x, s.c.y, s.c.z, s.r};
        if (!(r > 0 ? sphere_hit_point(sw, t, &p) : segment_sphere_hit_point(t, sw, &p))) continue;
        const float d = point_dist_sq(&a, &p);
        if (any && d >= best) continue;
        any = true;
        best = d;
        point = p;
        Vec3 n = vec3_sub(p, s.c);
        vec3_normalize(n);
        normal = n;
    }
    return any;
}

bool bits_equal(const Vec3& x, const Vec3& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST_F(RobModelTest, LineTestsMatchTheReferenceOnSeededSegments) {
    uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    int hits = 0, misses = 0, masked_runs = 0;
    for (int pose = 0; pose < 40; ++pose) {
        // Robots of both lists and a crew figure, bones scattered about the culling sphere
        // (some outside it), every fourth pose masked.
        const int kinds[3] = {2, 3, 0};
        rob_model_set_kind(m, kinds[pose % 3]);
        m->scale2 = rnd(0.8f, 1.5f);
        for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {rnd(-2, 2), rnd(-2, 2), rnd(-2, 2)}, rnd(0, 6.28f));
        place_bone(12, {rnd(-0.5f, 0.5f), rnd(-0.2f, 0.8f), rnd(-0.5f, 0.5f)}, 0);
        m->flags = (pose % 4 == 3) ? (m->flags | RM_MASK_MARKED) : (m->flags & ~uint32_t(RM_MASK_MARKED));
        masked_runs += pose % 4 == 3;
        for (int k = 0; k < 50; ++k) {
            // Segments from outside or inside the robot, some stopping short, some swept.
            const float out = k % 5 == 0 ? 1.0f : 5.0f;
            const Vec3 a = {rnd(-out, out), rnd(-out, out), rnd(-out, out)};
            const Vec3 e = {rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)};
            const float r = k % 3 == 0 ? rnd(0.05f, 0.6f) : 0.0f;
            Vec3 wp{}, wn{};
            const bool want = old_line_test(m, a, e, r, wp, wn);
            SCOPED_TRACE(testing::Message() << "pose " << pose << " segment " << k << " r " << r);
            Vec3 p{}, n{};
            if (r > 0) {
                const Vec3 half = {r, r * 0.5f, r * 0.25f};
                EXPECT_EQ(rob_col_box_sweep(m, {a, half, e, half}, p, n), want);
            } else {
                Vec3 b = e;
                EXPECT_EQ(rob_col_segment(m, 0, a, b, p, n), want);
                EXPECT_EQ(rob_col_segment_any(m, a, e), want);
                EXPECT_TRUE(bits_equal(b, want ? wp : e));
            }
            want ? ++hits : ++misses;
            if (!want) continue;
            EXPECT_TRUE(bits_equal(p, wp));
            EXPECT_TRUE(bits_equal(n, wn));
        }
    }
    // The table must exercise both outcomes and the masked list.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
    EXPECT_EQ(masked_runs, 10);
}

// The robot's ground in the real collision world: a ramp of material 20 rising along x
// (y = 0.5 (x + 10)) up to x = 5, flat ground of material 23 beyond it up to x = 20, and
// flat ground of material 22 (the battle-area weight decides) beyond that.
class RobGroundTest : public RobModelTest {
protected:
    TestField field;
    ColWorld world;
    ColBody* body = nullptr;
    void SetUp() override {
        RobModelTest::SetUp();
        std::string err;
        ASSERT_TRUE(field.open("part ground 4\n"
                               "ramp -10 -10 5 10 7.5 14000001\n"
                               "ground 5 -10 20 10 0 1 17000001\n"
                               "ground 20 -10 40 10 0 1 16000001\n",
                               &err))
            << err;
        colworld_attach(&world);
        // Its mesh as a world body the robots' ground probe sees (category 8 with a
        // vehicle's owner word).
        ASSERT_TRUE(colbody_add_mesh(nullptr, &body, {0, -1, 2u << 16, 4u << 3, false}));
        colbody_set_owner(&body, 0x10000007u);
        colbody_update_shapes(body, true);
        m->position = {0, 20, 0};  // the probes start above every ground
    }
    void TearDown() override {
        colbody_destroy(&body);
        colworld_attach(nullptr);
        fldmap_release_bank(3);
        fldmap_reset();
        spr_db_unload();
        spr_banks_reset();
        field.close();
        RobModelTest::TearDown();
    }
    void feet_at(float x) {
        place_bone(17, {x - 1, 0, 0}, 0);
        place_bone(18, {x + 1, 0, 0}, 0);
        rob_model_probe_ground(m);
    }
    void fade_steps() {
        for (int k = 0; k < 100; ++k) rob_model_update_effects(m);
    }
};

TEST_F(RobGroundTest, ProbesFadeAndTheBattleArea) {
    place_bone(17, {-1, 0, 2}, 0);
    place_bone(18, {3, 0, 2}, 0);
    rob_model_probe_ground(m);
    const float want[3][3] = {{1, 5.5f, 2}, {-1, 4.5f, 2}, {3, 6.5f, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(m->ground.hit_id[i], 0u) << i;
        EXPECT_NEAR(m->ground.point[i].x, want[i][0], 1e-4f) << i;
        EXPECT_NEAR(m->ground.point[i].y, want[i][1], 1e-4f) << i;
        EXPECT_NEAR(m->ground.point[i].z, want[i][2], 1e-4f) << i;
    }
    EXPECT_EQ(m->ground.height_limit, FLT_MAX);
    const uint32_t ramp = m->ground.hit_id[0];

    // Material 20 fades toward 0 and stops there; material 23 brings it back to 1.
    m->flags |= RM_FADE;
    fade_steps();
    EXPECT_EQ(m->fade, 0.0f);
    feet_at(10);
    const uint32_t flat = m->ground.hit_id[0];
    EXPECT_NE(flat, ramp);
    EXPECT_NEAR(m->ground.point[0].y, 0.0f, 1e-4f);
    fade_steps();
    EXPECT_EQ(m->fade, 1.0f);

    // Material 22: the battle-area weight of the stage's map, 1 - its green. Without a map the
    // robot stays visible; where the map's green is full it fades out.
    feet_at(30);
    fade_steps();
    EXPECT_EQ(m->fade, 1.0f);
    FldMapImages map;
    map.a[2][2][1] = 1.0f;  // x and z in [0, 500)
    ASSERT_TRUE(fldmap_reload_images(map));
    fade_steps();
    EXPECT_EQ(m->fade, 0.0f);

    // One skipped probe keeps the last hits; the next one replaces them.
    m->flags |= RM_SKIP_PROBE;
    feet_at(-5);
    EXPECT_NE(m->ground.hit_id[1], ramp);
    rob_model_probe_ground(m);
    EXPECT_NE(m->ground.hit_id[1], 0u);
    EXPECT_NEAR(m->ground.point[1].y, 2.0f, 1e-4f);  // the ramp under x = -6

    RobGround out;
    EXPECT_EQ(rob_model_get_ground(&out, nullptr), nullptr);
    EXPECT_EQ(out.owner[0], 0xFFFFFFFFu);
    EXPECT_EQ(out.height_limit, FLT_MAX);
}

TEST_F(RobModelTest, PartSegmentTakesTheFirstGroupTouchedAndItsEntryPoint) {
    for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {0, 100, 0}, 0);
    place_bone(3, {0, 0, -1}, 0);  // trunk (group 1), nearer along the segment
    place_bone(0, {0, 0, -3}, 0);  // head (group 0), farther
    Vec3 p, n;
    int part = -1;
    ASSERT_TRUE(robmodel_part_hit_segment(m, {0, 0, 0}, {0, 0, -4}, &p, &n, &part));
    EXPECT_EQ(part, 0);                    // the head group is tried first
    EXPECT_NEAR(p.z, -3.0f + 0.35f, 1e-4f);  // its entry point
    EXPECT_NEAR(n.z, 1.0f, 1e-4f);
    ASSERT_TRUE(robmodel_part_hit_segment(m, {0, 0, 0}, {0, 0, -2}, &p, &n, &part));
    EXPECT_EQ(part, 3);  // the head out of reach: the trunk
    EXPECT_NEAR(p.z, -1.0f + 0.45f, 1e-4f);
    EXPECT_FALSE(robmodel_part_hit_segment(m, {5, 0, 0}, {5, 0, -4}, &p, &n, &part));
    EXPECT_FALSE(robmodel_part_hit_segment(m, {0, 0, 0}, {0, 0, 0}, &p, &n, &part));  // no length
    EXPECT_FALSE(robmodel_part_hit_segment(nullptr, {0, 0, 0}, {0, 0, -4}, &p, &n, &part));
    EXPECT_TRUE(weak_part_test(0));
    EXPECT_TRUE(weak_part_test(1));
    EXPECT_FALSE(weak_part_test(3));
}

TEST_F(RobModelTest, QuadSweepAgainstHitSpheres) {
    for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {0, 100, 0}, 0);
    place_bone(3, {0, 0, 0}, 0);  // trunk spheres at the origin and 0.25 below
    int bone = -1;
    Vec3 n{0, 0, 0};
    // A quad in the plane x = 0 across the origin.
    RobQuad q{{0, 0, -2}, {0, 1, 0}, {0, 0, 2}, {0, 1, 0}};
    ASSERT_TRUE(rob_hit_box(q, m, &bone, &n));
    EXPECT_EQ(bone, 3);
    EXPECT_NEAR(std::fabs(n.x), 1.0f, 1e-5f);
    // The same quad moved aside misses; a point inside a sphere hits it.
    RobQuad aside{{2, 0, -2}, {0, 1, 0}, {2, 0, 2}, {0, 1, 0}};
    EXPECT_FALSE(rob_hit_box(aside, m, &bone, &n));
    RobQuad point{{0, 0.1f, 0}, {0, 1, 0}, {0, 0.1f, 0}, {0, 1, 0}};
    bone = -1;
    EXPECT_TRUE(rob_hit_box(point, m, &bone, &n));
    EXPECT_EQ(bone, 3);
    // Masked spheres are never hit.
    place_bone(3, {0, 100, 0}, 0);
    place_bone(13, {0, 0, 0}, 0);
    EXPECT_TRUE(rob_hit_box(q, m, &bone, &n));
    m->flags |= RM_MASK_MARKED;
    EXPECT_FALSE(rob_hit_box(q, m, &bone, &n));
    EXPECT_FALSE(rob_hit_box(q, nullptr, &bone, &n));
}

TEST_F(RobModelTest, ScreenPickNeedsACullingCandidateAndAFrontSphere) {
    FakeCamera cam;
    cam.place({0, 0, 0}, 0);
    for (int b = 0; b < ROB_BONES; ++b) place_bone(b, {0, 100, -10}, 0);
    place_bone(12, {0, 0.3f, -10}, 0);  // culling sphere at (0, 0, -10)
    place_bone(3, {0.5f, 0, -10}, 0);
    const float on[3] = {20, 0, 5}, off[3] = {300, 0, 5};
    Vec3 p;
    int bone = -1;
    ASSERT_TRUE(rob_model_pick_screen(on, m, &p, &bone));
    EXPECT_EQ(bone, 3);
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_FALSE(rob_model_pick_screen(off, m, &p, &bone));
    // A sphere behind the eye is not picked even when its projection lands on the disc.
    place_bone(3, {-0.5f, 0, 10}, 0);
    EXPECT_FALSE(rob_model_pick_screen(on, m, &p, &bone));
}

// The material flash steps with the model: a kind marked translucent fades the robot while
// it is asked for, a kind that is not leaves it opaque, and an unrenewed flash wears off.
TEST_F(RobModelTest, FlashKindsFadeTheRobotWhileAskedFor) {
    const struct {
        uint8_t kind;
        bool translucent;
    } cases[] = {{2, true}, {12, true}, {7, false}};
    for (const auto& c : cases) {
        m->flash.requested = m->flash.current = 0;
        m->flash.level = m->flash.output = 1.0f;
        m->alpha_min = 0.0f;
        for (int f = 0; f < 30; ++f) {
            rob_model_set_flash(m, c.kind, m->flash.level);
            rob_model_update_effects(m);
        }
        if (c.translucent) {
            EXPECT_LT(m->alpha, 0.7f) << int(c.kind);
            EXPECT_NEAR(m->alpha, m->flash.level * m->flash.output, 1e-6f);
        } else {
            EXPECT_EQ(m->alpha, 1.0f) << int(c.kind);
        }
        for (int f = 0; f < 120; ++f) rob_model_update_effects(m);  // no longer asked for
        EXPECT_EQ(m->flash.current, 0) << int(c.kind);
        EXPECT_EQ(m->alpha, 1.0f);
    }
    m->alpha_min = 0.5f;
}

TEST_F(RobModelTest, EffectSlotsFlashAndLevelsWithoutACamera) {
    const struct {
        int group;
        uint32_t bits;
    } table[] = {{2, 0x34}, {3, 0x48}, {0, 0x1}, {6, 0x40}, {9, 0}};
    for (auto t : table) {
        m->effect_slots = 0;
        rob_model_set_effect_slots(t.group, m, true);
        EXPECT_EQ(m->effect_slots, t.bits) << t.group;
        rob_model_set_effect_slots(t.group, m, false);
        EXPECT_EQ(m->effect_slots, 0u);
    }
    m->flash.level = 0.75f;
    rob_model_step_flash(m);
    EXPECT_EQ(m->flash.level, 1.0f);
    EXPECT_EQ(rob_model_world_root(m), &rob_body_get(m->body)->world_root);
    EXPECT_EQ(rob_model_world_root(nullptr), nullptr);
    // No camera: nothing is seen, so a requested level applies and the model is not drawn
    // unless it is never culled (then at the coarsest drawn level).
    m->body_request = 2;
    EXPECT_EQ(rob_model_body_level(m), 2);
    m->body_request = 0;
    EXPECT_EQ(rob_model_body_level(m), 0);
    m->body_request = -1;
    EXPECT_EQ(rob_model_body_level(m), 0);
    EXPECT_EQ(rob_model_select_lod(m), 4);
    m->flags |= RM_NEVER_CULLED;
    EXPECT_EQ(rob_model_select_lod(m), 2);
}

TEST_F(RobModelTest, DrawBlockCarriesTheModelsStateAndTheStateIsRestored) {
    objdraw_init();
    m->highlight = 1;
    m->flags |= RM_NEVER_CULLED;  // the update mirrors the highlight; here it is set directly
    m->emission = 0.5f;
    m->effect_slots = 0x34;
    rob_model_draw(m);
    const uint32_t at = rob_model_last_block();
    ASSERT_NE(at, 0xFFFFFFFFu);
    EXPECT_EQ(m->lod, 2);  // no camera: the smallest drawn level
    EXPECT_EQ(objdraw_state.pass_mask, 1u);
    EXPECT_EQ(objdraw_state.layer, 4);
    objdraw_swap();
    const auto* b = static_cast<const RobDrawBlock*>(objdraw_render_buffer_at(at, sizeof(RobDrawBlock)));
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->emission, 0.5f);
    EXPECT_EQ(b->effect_slots, 0x34u);
    EXPECT_EQ(b->highlight, 1u);
    EXPECT_FLOAT_EQ(b->flash.output, 1.0f);
    // The contact shadows run with the draw (their objects are not loaded here: nothing queued).
    for (int cls : {1, 2}) {
        objdraw_init();
        m->render_class = cls;
        m->flags |= RM_EXTRAS;
        rob_model_draw(m);
        EXPECT_NE(rob_model_last_block(), 0xFFFFFFFFu) << cls;
    }
    // Not drawn: no block.
    objdraw_init();
    m->flags &= ~RM_DRAWN;
    rob_model_draw(m);
    EXPECT_EQ(rob_model_last_block(), 0xFFFFFFFFu);
}

// Without a display the model still picks its level of detail (its part actions draw with
// it) but builds no block for a render thread that never comes.
TEST_F(RobModelTest, WithoutADisplayTheDrawPicksTheLevelButQueuesNoBlock) {
    objdraw_init();
    m->flags |= RM_NEVER_CULLED | RM_EXTRAS;
    m->render_class = 2;
    m->lod = 0;
    spr_set_no_display(true);
    rob_model_draw(m);
    spr_set_no_display(false);
    EXPECT_EQ(m->lod, 2);
    EXPECT_EQ(rob_model_last_block(), 0xFFFFFFFFu);
    rob_model_draw(m);
    EXPECT_NE(rob_model_last_block(), 0xFFFFFFFFu);
}

RobBladeSample g_blade[2];

TEST_F(RobModelTest, MeleeSweepsThroughTheTargetsSpheres) {
    RobModel* t = rob_model_create();
    ASSERT_NE(t, nullptr);
    rob_model_set_kind(t, 2);
    auto place = [](RobModel* who, int b, Vec3 p) {
        Mat4& w = rob_body_get(who->body)->world[b];
        mat_identity(w);
        mat_translate(w, p.x, p.y, p.z);
    };
    for (int b = 0; b < ROB_BONES; ++b) {
        place(m, b, {0, 100, 0});
        place(t, b, {0, 100, 0});
    }
    place(m, 12, {0, 0.3f, 0});
    place(t, 12, {3, 50.3f, 0});  // the target's culling sphere within reach, its bone 12 spheres away
    place(t, 3, {3, 0, 0});
    // The blade sweeps the plane x = 3 from z = -2 to z = 2.
    g_blade[0] = {{3, -1, -2}, {3, 1, -2}};
    g_blade[1] = {{3, -1, 2}, {3, 1, 2}};
    const RobBladeSweep sweep{2, g_blade, 0.1f, 0.1f, 0.0f};
    Vec3 p{0, 0, 0};
    int bone = -1;
    EXPECT_FALSE(rob_hit_melee(m, t, &p, &bone, 7));  // the attacker holds no melee weapon
    EXPECT_FALSE(rob_hit_trail_vs_sphere(m, {{3, 0, 1}, 0.3f}, &p, 7));
    EXPECT_FALSE(rob_hit_melee_sweep(sweep, m, t, &p, &bone));  // target's culling sphere too far (y 50)
    place(t, 12, {3, 0.3f, 0});
    ASSERT_TRUE(rob_hit_melee_sweep(sweep, m, t, &p, &bone));
    EXPECT_TRUE(bone == 3 || bone == 12);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_TRUE(rob_hit_trail_sweep(sweep, m, {{3, 0, 1}, 0.3f}, &p));
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    EXPECT_FALSE(rob_hit_trail_sweep(sweep, m, {{6, 0, 1}, 0.3f}, &p));  // beside the blade's plane
    // One sample never hits.
    const RobBladeSweep one{1, g_blade, 0.1f, 0.1f, 0.0f};
    EXPECT_FALSE(rob_hit_melee_sweep(one, m, t, &p, &bone));
    EXPECT_FALSE(rob_hit_trail_sweep(one, m, {{3, 0, 1}, 0.3f}, &p));
}

TEST(RobDrawGeometry, AlignToDirectionTurnsTheYAxisOntoTheNormal) {
    const Vec3 slope{0.6f, 0.8f, 0.0f};
    for (float yaw : {0.0f, 0.7f, -2.0f}) {
        Mat4 w;
        mat_identity(w);
        mat_translate(w, 5, 6, 7);
        mat_rot_y(w, yaw);
        rob_model_align_to_dir(w, slope);
        EXPECT_NEAR(w.m[1], slope.x, 1e-4f) << yaw;
        EXPECT_NEAR(w.m[5], slope.y, 1e-4f) << yaw;
        EXPECT_NEAR(w.m[9], slope.z, 1e-4f) << yaw;
        EXPECT_FLOAT_EQ(w.m[3], 5.0f);  // the translation stays
        // Still a rotation: unit, orthogonal axes.
        const Vec3 x{w.m[0], w.m[4], w.m[8]}, z{w.m[2], w.m[6], w.m[10]};
        EXPECT_NEAR(vec3_dot(x, x), 1.0f, 1e-4f);
        EXPECT_NEAR(vec3_dot(x, z), 0.0f, 1e-4f);
        EXPECT_NEAR(vec3_dot(x, slope), 0.0f, 1e-4f);
    }
    Mat4 up;
    mat_identity(up);
    rob_model_align_to_dir(up, {0, 1, 0});  // already aligned: unchanged
    EXPECT_FLOAT_EQ(up.m[5], 1.0f);
}

}  // namespace
