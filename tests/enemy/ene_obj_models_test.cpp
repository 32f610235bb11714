// The enemy objects' models over the scene-object pool: numbers that outlive their instance
// or whose slot was reused name nothing; placing hides the root and the collision; motions
// and nodes by name, prefix and number; a node moved in world space stays there after the
// tree is placed again.
#include <gtest/gtest.h>

#include <cmath>

#include "base/mtxstack.h"
#include "enemy/object/ene_obj_models.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "stage/colworld.h"

namespace {

constexpr uint32_t kHopper = 0x600100u;   // file 6, index 1

OsoWriteNode node(const char* name, float x, float y) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x, n.pos[1] = y;
    return n;
}

std::vector<uint8_t> hopper_file() {
    std::vector<OsoWriteDesc> descs(2);
    descs[0].name = "OSODEMO_SPARE";
    descs[0].entries.emplace_back(0, std::vector<OsoWriteNode>{node("ROOT", 0, 0)});
    OsoWriteNode root = node("BODY", 0, 2);
    root.children.push_back(node("ASI_L", -1, -1));
    root.children.push_back(node("ASI_R", 1, -1));
    root.children.push_back(node("MAIN_WEAPON_A", 0, 1));
    descs[1].name = "OSODEMO_HOPPER";
    descs[1].entries.emplace_back(0, std::vector<OsoWriteNode>{root}, std::vector<std::string>{"default0", "jumpstart0"},
                                  std::vector<std::array<float, 3>>{{1, 0, 60}, {0, 0, 45}});
    return oso_file_write(descs);
}

class EneObjModels : public ::testing::Test {
protected:
    void SetUp() override {
        mtx_init();
        const std::vector<uint8_t> f = hopper_file();
        ASSERT_TRUE(oso_install_file(6, f.data(), f.size(), {}));
        colworld_attach(&world);
        oso_pool_init();
        ene_obj_model_links(l);
    }
    void TearDown() override {
        oso_pool_exit();
        colworld_attach(nullptr);
    }
    static Mat4 at(float x, float y, float z) {
        Mat4 m;
        mat_identity(m);
        m.m[3] = x, m.m[7] = y, m.m[11] = z;
        return m;
    }
    EneObjLinks l;
    ColWorld world;
};

TEST_F(EneObjModels, NumbersOfGoneOrReusedInstancesNameNothing) {
    const int32_t a = l.model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(a, 0);
    EXPECT_LT(a & 0xFFFF, OSO_INSTANCES);
    EXPECT_TRUE(l.model_valid(a));
    EXPECT_EQ(l.model_create(0x6FFF00u, at(0, 0, 0)), -1) << "an unknown object makes no model";
    l.model_destroy(a);
    EXPECT_FALSE(l.model_valid(a));
    const int32_t b = l.model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(b, 0);
    EXPECT_EQ(b & 0xFFFF, a & 0xFFFF) << "the slot is reused";
    EXPECT_FALSE(l.model_valid(a)) << "the old number does not name the slot's new instance";
    l.model_destroy(a);
    EXPECT_TRUE(l.model_valid(b)) << "nor destroys it";
    for (int32_t bad : {-1, OSO_INSTANCES, b + OSO_INSTANCES, int32_t(0x7FFF0000)}) {
        EXPECT_FALSE(l.model_valid(bad)) << bad;
        Mat4 out;
        EXPECT_FALSE(l.node_matrix(bad, "BODY", out));
        EXPECT_EQ(l.node_find(bad, "ASI_L", false), 0);
        EXPECT_TRUE(l.motion_ended(bad));
        EXPECT_FLOAT_EQ(l.motion_length(bad, "default0"), 0.0f);
        l.model_place(bad, at(1, 1, 1), true);   // no effect, no fault
        l.model_destroy(bad);
    }
}

TEST_F(EneObjModels, PlaceMotionsAndNodes) {
    const int32_t m = l.model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(m, 0);
    const OsoHandle h = ene_obj_model_handle(m);
    ASSERT_NE(h, 0u);
    EXPECT_NEAR(l.motion_length(m, "jumpstart0"), 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(l.motion_length(m, "none0"), 0.0f);
    l.motion_play(m, "default0");
    EXPECT_FALSE(l.motion_ended(m));

    ColBody** body = oso_get_collision_slot(h);
    ASSERT_TRUE(colbody_create(body, 0, 0, 0, 1, 0));
    l.model_place(m, at(5, 0, 3), true);
    EXPECT_TRUE(oso_get_node(0, oso_get_instance(h))->flags & OSON_HIDDEN);
    EXPECT_EQ((*body)->flags & 0x1000004u, 0x1000004u);
    l.model_place(m, at(5, 0, 3), false);
    EXPECT_FALSE(oso_get_node(0, oso_get_instance(h))->flags & OSON_HIDDEN);
    EXPECT_EQ((*body)->flags & 0x1000004u, 0u);
    EXPECT_NEAR((*body)->matrix.m[3], 5.0f, 1e-5f) << "the body follows the object";
    l.model_owner(m, 0xB0800005u);
    EXPECT_EQ((*body)->owner, 0xB0800005u) << "hits on the body name the object";

    const int left = l.node_find(m, "ASI_L", false);
    EXPECT_GT(left, 0);
    EXPECT_EQ(l.node_find(m, "MAIN_WEAPON", false), 0) << "exact names only";
    EXPECT_GT(l.node_find(m, "MAIN_WEAPON", true), 0) << "by prefix";
    l.nodes_refresh(m);
    Mat4 w;
    ASSERT_TRUE(l.node_world(m, left, w));
    EXPECT_NEAR(w.m[3], 4.0f, 1e-4f);
    EXPECT_NEAR(w.m[7], 1.0f, 1e-4f);
    EXPECT_NEAR(w.m[11], 3.0f, 1e-4f);
    Vec3 local{};
    ASSERT_TRUE(l.node_local_pos(m, left, local));
    EXPECT_FLOAT_EQ(local.x, -1.0f);

    l.node_set_world_pos(m, left, Vec3{4, 0.25f, 3});
    l.node_set_world_pos(m, left, Vec3{NAN, 0, 0});   // refused
    l.nodes_refresh(m);
    ASSERT_TRUE(l.node_world(m, left, w));
    EXPECT_NEAR(w.m[7], 0.25f, 1e-4f) << "the foot stays where it was put";
    ASSERT_TRUE(l.node_local_pos(m, left, local));
    EXPECT_NEAR(local.y, -1.75f, 1e-4f);
    l.node_set_local_pos(m, left, Vec3{-1, -1, 0});
    l.nodes_refresh(m);
    ASSERT_TRUE(l.node_world(m, left, w));
    EXPECT_NEAR(w.m[7], 1.0f, 1e-4f) << "back at its rest position";
    ASSERT_TRUE(l.node_matrix(m, "BODY", w));
    EXPECT_NEAR(w.m[7], 2.0f, 1e-4f);

    // The fade: set with its mode and level, cleared with mode 0.
    l.model_fade(m, 8, 0.25f);
    EXPECT_EQ(oso_get_instance(h)->fade.current, 8);
    EXPECT_FLOAT_EQ(oso_get_instance(h)->fade.level, 0.25f);
    l.model_fade(m, 0, 0.0f);
    EXPECT_EQ(oso_get_instance(h)->fade.current, OsoFade{}.current);
    l.model_fade(-1, 8, 0.5f);   // no model: nothing
}

}  // namespace
