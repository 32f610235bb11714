// The hopper's model nodes: the legs, weapon and muzzle nodes found (the weapon by prefix)
// with the legs' rest positions; a buried foot is lifted onto the ground found from 5 above,
// a foot above the ground stays, and each leg starts again from its rest position.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "enemy/object/ene_obj.h"

namespace {

struct FakeModel {
    std::map<int, Vec3> local;   // node -> local position (the model stands at the origin)
    std::vector<std::pair<int, Vec3>> placed;
    int refreshes = 0;
};
FakeModel* g_model = nullptr;

class HopperNodes : public ::testing::Test {
protected:
    void SetUp() override {
        g_model = &model;
        model.local = {{1, {-2, 1, 0}}, {2, {2, 3, 0}}, {3, {0, 4, 0}}, {4, {0, 4, -1}}};
        EneObjLinks l;
        l.node_find = [](int32_t m, const char* name, bool prefix) -> int {
            if (m != 7) return 0;
            static const char* names[5] = {"", "ASI_L", "ASI_R", "MAIN_WEAPON_A", "MMZL01"};
            for (int n = 1; n < 5; ++n)
                if (prefix ? std::strncmp(names[n], name, std::strlen(name)) == 0 : std::strcmp(names[n], name) == 0)
                    return n;
            return 0;
        };
        l.node_local_pos = [](int32_t, int n, Vec3& out) {
            auto i = g_model->local.find(n);
            if (i == g_model->local.end()) return false;
            out = i->second;
            return true;
        };
        l.node_set_local_pos = [](int32_t, int n, const Vec3& p) { g_model->local[n] = p; };
        l.nodes_refresh = [](int32_t) { ++g_model->refreshes; };
        l.node_world = [](int32_t, int n, Mat4& out) {
            mat_identity(out);
            const Vec3 p = g_model->local[n];
            out.m[3] = p.x, out.m[7] = p.y, out.m[11] = p.z;
            return true;
        };
        l.node_set_world_pos = [](int32_t, int n, const Vec3& p) {
            g_model->placed.push_back({n, p});
            g_model->local[n] = p;
        };
        // The ground is the plane y = 2.
        l.ground_line = [](const Vec3& from, const Vec3& to, Vec3& hit) {
            if (!(from.y >= 2.0f && to.y <= 2.0f) || from.y == to.y) return false;
            const float t = (from.y - 2.0f) / (from.y - to.y);
            hit = Vec3{from.x + (to.x - from.x) * t, 2.0f, from.z + (to.z - from.z) * t};
            return true;
        };
        ene_obj_set_links(l);
    }
    void TearDown() override {
        ene_obj_set_links(EneObjLinks{});
        g_model = nullptr;
    }
    FakeModel model;
};

TEST_F(HopperNodes, BindAndPlaceLegs) {
    EneHopperBlock b;
    ene_hopper_init_block(b);
    ene_hopper_bind_nodes(7, b);
    EXPECT_EQ(b.leg_node[0], 1);
    EXPECT_EQ(b.leg_node[1], 2);
    EXPECT_EQ(b.main_weapon_node, 3) << "by prefix";
    EXPECT_EQ(b.muzzle_node, 4);
    EXPECT_EQ(b.leg_rest[0].y, 1.0f);
    EXPECT_EQ(b.leg_rest[1].y, 3.0f);
    for (int round = 0; round < 2; ++round) {
        model.placed.clear();
        ene_hopper_place_legs(b, 7);
        ASSERT_EQ(model.placed.size(), 1u) << "only the buried foot moves";
        EXPECT_EQ(model.placed[0].first, 1);
        EXPECT_FLOAT_EQ(model.placed[0].second.y, 2.0f);
        EXPECT_FLOAT_EQ(model.placed[0].second.x, -2.0f);
        EXPECT_EQ(model.local[2].y, 3.0f);
    }
    EXPECT_EQ(model.refreshes, 4) << "refreshed before each leg's ground test";
    // No model: nothing bound, nothing placed.
    EneHopperBlock none;
    ene_hopper_init_block(none);
    ene_hopper_bind_nodes(-1, none);
    EXPECT_EQ(none.leg_node[0] + none.leg_node[1] + none.main_weapon_node + none.muzzle_node, 0);
    model.placed.clear();
    ene_hopper_place_legs(none, 7);
    EXPECT_TRUE(model.placed.empty());
}

}  // namespace
