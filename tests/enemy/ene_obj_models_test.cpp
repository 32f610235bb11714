// The enemy objects' models over the scene-object pool: numbers that outlive their instance
// or whose slot was reused name nothing; placing hides the root and the collision; motions
// and nodes by name, prefix and number; a node moved in world space stays there after the
// tree is placed again. A hopper's legs: found by name (the weapon by prefix) with their rest
// positions; a buried foot is lifted onto the ground found from 5 above, a foot above the
// ground stays, and each leg starts again from its rest position.
#include <gtest/gtest.h>

#include <cmath>

#include "base/mtxstack.h"
#include "enemy/object/ene_obj.h"
#include "enemy/object/ene_obj_models.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "support/demo_field.h"

namespace {

// The low byte is 0 in this id. The unknown id 0x6FFF00 used below keeps the same file and asks
// for an index far beyond the two objects the file holds.
constexpr uint32_t kHopper = 0x600100u;   // file 6, index 1

OsoWriteNode node(const char* name, float x, float y) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x, n.pos[1] = y;
    return n;
}

// The spare object comes first only so that the hopper lands at index 1, which kHopper names;
// swapping the two would make every test create the model without legs.
std::vector<uint8_t> hopper_file() {
    std::vector<OsoWriteDesc> descs(2);
    descs[0].name = "OSODEMO_SPARE";
    descs[0].entries.emplace_back(0, std::vector<OsoWriteNode>{node("ROOT", 0, 0)});
    // Offsets are relative to the parent: with the object at the origin the body is at height 2,
    // the feet at 2 - 1 = 1 and the weapon at 2 + 1 = 3.
    OsoWriteNode root = node("BODY", 0, 2);
    root.children.push_back(node("ASI_L", -1, -1));
    root.children.push_back(node("ASI_R", 1, -1));
    root.children.push_back(node("MAIN_WEAPON_A", 0, 1));
    descs[1].name = "OSODEMO_HOPPER";
    // The third number of each motion is its length in frames at 60 a second: 45 for jumpstart0
    // gives the 0.75 s expected below.
    descs[1].entries.emplace_back(0, std::vector<OsoWriteNode>{root}, std::vector<std::string>{"default0", "jumpstart0"},
                                  std::vector<std::array<float, 3>>{{1, 0, 60}, {0, 0, 45}});
    return oso_file_write(descs);
}

class EneObjModels : public ::testing::Test {
protected:
    void SetUp() override {
        mtx_init();
        const std::vector<uint8_t> f = hopper_file();
        ASSERT_TRUE(oso_install_file(6, f.data(), f.size()));
        colworld_attach(&world);
        oso_pool_init();
    }
    // The pool ends while the world is still attached, since a test may leave a model with a
    // collision body to this point. The world is a member, so it is detached before it is
    // destroyed.
    void TearDown() override {
        oso_pool_exit();
        colworld_attach(nullptr);
    }
    // The translation sits in the last column of a row-major matrix: elements 3, 7 and 11.
    static Mat4 at(float x, float y, float z) {
        Mat4 m;
        mat_identity(m);
        m.m[3] = x, m.m[7] = y, m.m[11] = z;
        return m;
    }
    ColWorld world;
};

TEST_F(EneObjModels, NumbersOfGoneOrReusedInstancesNameNothing) {
    const int32_t a = ene_obj_model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(a, 0);
    // The low 16 bits are the pool slot. The bits above tell apart the instances that use the slot
    // one after another, which is why a and b below differ though their slots match.
    EXPECT_LT(a & 0xFFFF, OSO_INSTANCES);
    EXPECT_TRUE(ene_obj_model_valid(a));
    EXPECT_EQ(ene_obj_model_create(0x6FFF00u, at(0, 0, 0)), -1) << "an unknown object makes no model";
    ene_obj_model_destroy(a);
    EXPECT_FALSE(ene_obj_model_valid(a));
    const int32_t b = ene_obj_model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(b, 0);
    EXPECT_EQ(b & 0xFFFF, a & 0xFFFF) << "the slot is reused";
    EXPECT_FALSE(ene_obj_model_valid(a)) << "the old number does not name the slot's new instance";
    // Destroying by a stale number has to be a no-op, or an object that kept its old number would
    // remove another object's model.
    ene_obj_model_destroy(a);
    EXPECT_TRUE(ene_obj_model_valid(b)) << "nor destroys it";
    // In order: the value a failed create returns, the first slot past the pool, b's slot moved
    // past the pool, and slot 0 with an upper half that no live instance has.
    for (int32_t bad : {-1, OSO_INSTANCES, b + OSO_INSTANCES, int32_t(0x7FFF0000)}) {
        EXPECT_FALSE(ene_obj_model_valid(bad)) << bad;
        Mat4 out;
        EXPECT_FALSE(ene_obj_model_node_matrix(bad, "BODY", out));
        // 0 means "no such node", so a found node is tested with > 0.
        EXPECT_EQ(ene_obj_model_node_find(bad, "ASI_L", false), 0);
        // A missing model counts as ended, so code that waits for a motion cannot wait forever on
        // a model that is gone.
        EXPECT_TRUE(ene_obj_model_motion_ended(bad));
        EXPECT_FLOAT_EQ(ene_obj_model_motion_length(bad, "default0"), 0.0f);
        ene_obj_model_place(bad, at(1, 1, 1), true);   // no effect, no fault
        ene_obj_model_destroy(bad);
    }
}

TEST_F(EneObjModels, PlaceMotionsAndNodes) {
    const int32_t m = ene_obj_model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(m, 0);
    const OsoHandle h = ene_obj_model_handle(m);
    ASSERT_NE(h, 0u);
    EXPECT_NEAR(ene_obj_model_motion_length(m, "jumpstart0"), 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(ene_obj_model_motion_length(m, "none0"), 0.0f);
    ene_obj_model_motion_play(m, "default0");
    EXPECT_FALSE(ene_obj_model_motion_ended(m));

    ColBody** body = oso_get_collision_slot(h);
    // The test fills the model's collision slot itself, so that placing has a body to move and
    // flag.
    ASSERT_TRUE(colbody_create(body, 0, 0, 0, 1, 0));
    ene_obj_model_place(m, at(5, 0, 3), true);
    EXPECT_TRUE(oso_get_node(0, oso_get_instance(h))->flags & OSON_HIDDEN);
    // Both bits must be set while hidden and both clear when shown; a plain non-zero test would
    // pass with only one of them.
    EXPECT_EQ((*body)->flags & 0x1000004u, 0x1000004u);
    ene_obj_model_place(m, at(5, 0, 3), false);
    EXPECT_FALSE(oso_get_node(0, oso_get_instance(h))->flags & OSON_HIDDEN);
    EXPECT_EQ((*body)->flags & 0x1000004u, 0u);
    EXPECT_NEAR((*body)->matrix.m[3], 5.0f, 1e-5f) << "the body follows the object";
    ene_obj_model_owner(m, 0xB0800005u);
    EXPECT_EQ((*body)->owner, 0xB0800005u) << "hits on the body name the object";

    const int left = ene_obj_model_node_find(m, "ASI_L", false);
    EXPECT_GT(left, 0);
    EXPECT_EQ(ene_obj_model_node_find(m, "MAIN_WEAPON", false), 0) << "exact names only";
    EXPECT_GT(ene_obj_model_node_find(m, "MAIN_WEAPON", true), 0) << "by prefix";
    ene_obj_model_nodes_refresh(m);
    Mat4 w;
    ASSERT_TRUE(ene_obj_model_node_world(m, left, w));
    // The foot's world position is the sum down the tree: x 5 + 0 - 1 = 4, y 0 + 2 - 1 = 1, z 3.
    EXPECT_NEAR(w.m[3], 4.0f, 1e-4f);
    EXPECT_NEAR(w.m[7], 1.0f, 1e-4f);
    EXPECT_NEAR(w.m[11], 3.0f, 1e-4f);
    Vec3 local{};
    ASSERT_TRUE(ene_obj_model_node_local_pos(m, left, local));
    EXPECT_FLOAT_EQ(local.x, -1.0f);

    ene_obj_model_node_set_world_pos(m, left, Vec3{4, 0.25f, 3});
    // One bad component refuses the whole vector: had the finite y of 0 been taken, the height
    // read below would not be 0.25.
    ene_obj_model_node_set_world_pos(m, left, Vec3{NAN, 0, 0});   // refused
    ene_obj_model_nodes_refresh(m);
    ASSERT_TRUE(ene_obj_model_node_world(m, left, w));
    EXPECT_NEAR(w.m[7], 0.25f, 1e-4f) << "the foot stays where it was put";
    ASSERT_TRUE(ene_obj_model_node_local_pos(m, left, local));
    // The world height is stored relative to the body: 0.25 - 2 = -1.75.
    EXPECT_NEAR(local.y, -1.75f, 1e-4f);
    ene_obj_model_node_set_local_pos(m, left, Vec3{-1, -1, 0});
    ene_obj_model_nodes_refresh(m);
    ASSERT_TRUE(ene_obj_model_node_world(m, left, w));
    EXPECT_NEAR(w.m[7], 1.0f, 1e-4f) << "back at its rest position";
    ASSERT_TRUE(ene_obj_model_node_matrix(m, "BODY", w));
    EXPECT_NEAR(w.m[7], 2.0f, 1e-4f);

    // The fade: set with its mode and level, cleared with mode 0.
    ene_obj_model_fade(m, 8, 0.25f);
    EXPECT_EQ(oso_get_instance(h)->fade.current, 8);
    EXPECT_FLOAT_EQ(oso_get_instance(h)->fade.level, 0.25f);
    ene_obj_model_fade(m, 0, 0.0f);
    // Compared with a default OsoFade, so the check holds whatever value stands for no fade.
    EXPECT_EQ(oso_get_instance(h)->fade.current, OsoFade{}.current);
    ene_obj_model_fade(-1, 8, 0.5f);   // no model: nothing
}

TEST_F(EneObjModels, AHoppersBuriedFootIsLiftedOntoTheGround) {
    // The ground: 1.5 high left of x = 0 (over the left foot, at 1), 0 to the right.
    TestField field;
    std::string err;
    ASSERT_TRUE(field.open("part floor 16\nbox -10 -1 -10 0 1.5 10\nbox 0 -1 -10 10 0 10\n", &err)) << err;
    const int32_t m = ene_obj_model_create(kHopper, at(0, 0, 0));
    ASSERT_GE(m, 0);
    EneHopperBlock b;
    ene_hopper_init_block(b);
    ene_hopper_bind_nodes(m, b);
    EXPECT_EQ(b.leg_node[0], ene_obj_model_node_find(m, "ASI_L", false));
    EXPECT_EQ(b.leg_node[1], ene_obj_model_node_find(m, "ASI_R", false));
    // The product is 0 if either leg was not found.
    EXPECT_GT(b.leg_node[0] * b.leg_node[1], 0);
    EXPECT_EQ(b.main_weapon_node, ene_obj_model_node_find(m, "MAIN_WEAPON", true)) << "by prefix";
    EXPECT_GT(b.main_weapon_node, 0);
    EXPECT_EQ(b.muzzle_node, 0) << "the model has no muzzle node";
    // Rest positions are local, relative to the body, as written in the file.
    EXPECT_FLOAT_EQ(b.leg_rest[0].x, -1.0f);
    EXPECT_FLOAT_EQ(b.leg_rest[1].y, -1.0f);
    // The second round starts with the left foot already lifted (local height 1.5 - 2 = -0.5) and
    // must give the same result, so repeated placing adds up no drift.
    for (int round = 0; round < 2; ++round) {
        ene_hopper_place_legs(b, m);
        ene_obj_model_nodes_refresh(m);
        Mat4 left, right;
        ASSERT_TRUE(ene_obj_model_node_world(m, b.leg_node[0], left));
        ASSERT_TRUE(ene_obj_model_node_world(m, b.leg_node[1], right));
        // At rest the left foot is at 1, half a unit below its ground of 1.5; the right one is a
        // whole unit above its ground of 0 and is not pulled down.
        EXPECT_NEAR(left.m[7], 1.5f, 1e-3f) << round << ": the buried foot stands on the ground";
        EXPECT_NEAR(left.m[3], -1.0f, 1e-3f) << round;
        EXPECT_NEAR(right.m[7], 1.0f, 1e-3f) << round << ": the foot above the ground stays";
    }
    // No model: nothing bound, nothing placed.
    EneHopperBlock none;
    ene_hopper_init_block(none);
    ene_hopper_bind_nodes(-1, none);
    EXPECT_EQ(none.leg_node[0] + none.leg_node[1] + none.main_weapon_node + none.muzzle_node, 0);
    ene_hopper_place_legs(none, -1);
    ene_obj_model_destroy(m);
    field.close();
}

}  // namespace
