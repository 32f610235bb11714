// Scene-object files and instances: parse checks, handles, generations and node runs.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "base/mtxstack.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"

namespace {

OsoWriteNode node(const char* name, float x, std::vector<OsoWriteNode> children = {}) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x;
    n.children = std::move(children);
    return n;
}

// Description 0: a tree BODY(TURRET(IFF1)), DISH; description 1: 200 nodes in a row.
std::vector<OsoWriteDesc> demo_descs() {
    OsoWriteDesc a;
    a.name = "OSOTEST_ABA01A";
    a.entries.push_back({0, {node("BODY", 1, {node("TURRET", 2, {node("IFF1", 3)})}), node("DISH", 4)}, {"idle"}, {}});
    OsoWriteDesc big;
    big.name = "OSOTEST_BIG";
    OsoWriteEntry e;
    for (int i = 0; i < 200; ++i) e.roots.push_back(node("N", 0));
    big.entries.push_back(e);
    return {a, big};
}

class ScnObjTest : public ::testing::Test {
protected:
    void SetUp() override {
        mtx_init();
        img = oso_file_write(demo_descs());
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
        oso_pool_init();
    }
    void TearDown() override { oso_pool_exit(); }
    std::vector<uint8_t> img;
    const OsoObjectId kSmall = 2u << 20, kBig = 2u << 20 | 1u << 8;
};

TEST_F(ScnObjTest, TreeBuildsInPreOrderWithWorldMatrices) {
    const OsoDescription* d = oso_description(kSmall);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->nodes.size(), 4u);
    EXPECT_EQ(oso_find_node_number(*d, "IFF1"), 3);
    EXPECT_EQ(oso_find_node_number(*d, "DISH"), 4);
    EXPECT_EQ(oso_find_node_number(*d, "ROCKET"), 0);
    // "ABA01A" lists BODY, TURRET, IFF1.
    EXPECT_EQ(d->named_nodes, (std::vector<uint8_t>{1, 2, 3}));
    const Vec3 at{10, 0, 0};
    const OsoHandle h = oso_create(kSmall, &at, nullptr);
    ASSERT_NE(h, 0u);
    const struct {
        int n;
        float x;
    } want[] = {{0, 10}, {1, 11}, {2, 13}, {3, 16}, {4, 14}};
    for (auto w : want) {
        const OsoNode* n = oso_get_node_matrix(w.n, h);
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->world.m[3], w.x) << w.n;
    }
    EXPECT_EQ(oso_get_node_matrix(5, h), nullptr);
    EXPECT_EQ(oso_find_node_exact(h, "TURRET"), 2);
}

TEST_F(ScnObjTest, StaleHandlesAreRefusedAfterReuse) {
    OsoHandle first = oso_create(kSmall, nullptr, nullptr);
    ASSERT_EQ(first, 0x20000u);  // slot 0, generation 2
    OsoHandle keep = first;
    EXPECT_EQ(oso_destroy(&first), 1);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(oso_destroy(&first), 0);
    const OsoHandle second = oso_create(kSmall, nullptr, nullptr);
    EXPECT_EQ(second, 0x30000u);
    EXPECT_EQ(oso_get_instance(keep), nullptr);
    EXPECT_EQ(oso_get_node_matrix(0, keep), nullptr);
    EXPECT_EQ(oso_destroy(&keep), 0);
    EXPECT_NE(oso_get_instance(second), nullptr);
    for (OsoHandle bad : {0u, 0x30200u, 0x3FFFFu, 0x40000u}) EXPECT_EQ(oso_get_instance(bad), nullptr) << bad;
}

TEST_F(ScnObjTest, FailedCreateNeverRevivesAnOldHandle) {
    // 40 big objects (201 nodes each) and one small one leave fewer free nodes than a big one needs.
    for (int k = 0; k < OSO_NODES / 201; ++k) ASSERT_NE(oso_create(kBig, nullptr, nullptr), 0u);
    OsoHandle small = oso_create(kSmall, nullptr, nullptr);
    ASSERT_NE(small, 0u);
    const OsoHandle old = small;
    oso_destroy(&small);
    // This creation takes the small one's slot and then finds no node run.
    EXPECT_EQ(oso_create(kBig, nullptr, nullptr), 0u);
    // Later creations in that slot continue the generations: the old handle stays dead.
    for (int k = 0; k < 4; ++k) {
        OsoHandle h = oso_create(kSmall, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(h & 0xFFFF, old & 0xFFFF);
        EXPECT_NE(h, old);
        EXPECT_EQ(oso_get_instance(old), nullptr);
        oso_destroy(&h);
    }
}

TEST_F(ScnObjTest, GenerationWrapsToOneAndThePoolHolds512) {
    for (int k = 0; k < 65535; ++k) {
        OsoHandle h = oso_create(kSmall, nullptr, nullptr);
        ASSERT_NE(h, 0u);
        if (k == 65533) {
            EXPECT_EQ(h >> 16, 65535u);
        }
        if (k == 65534) {
            EXPECT_EQ(h >> 16, 1u);  // 2, 3, .. 65535, then 1, never 0
        }
        oso_destroy(&h);
    }
    std::vector<OsoHandle> all;
    for (int k = 0; k < OSO_INSTANCES; ++k) all.push_back(oso_create(kSmall, nullptr, nullptr));
    EXPECT_EQ(oso_live_count(), OSO_INSTANCES);
    EXPECT_EQ(oso_create(kSmall, nullptr, nullptr), 0u);
    EXPECT_EQ(oso_create(5u << 20, nullptr, nullptr), 0u);  // file not loaded
    EXPECT_EQ(oso_create(OSO_ID_LIMIT, nullptr, nullptr), 0u);
}

TEST(ScnObjFile, BadFilesAreRefused) {
    const std::vector<uint8_t> good = oso_file_write(demo_descs());
    const uint32_t desc = bytes::get_u32le(&good[0]);
    const uint32_t entries = bytes::get_u32le(&good[desc + 4]);
    const uint32_t root = bytes::get_u32le(&good[entries + 8]);
    const uint32_t child = bytes::get_u32le(&good[root + 52]);
    struct Case {
        const char* what;
        uint32_t at, value;
    } cases[] = {
        {"description past the end", 0, uint32_t(good.size())},
        {"fewer nodes declared than present", desc + 8, 3},
        {"node count beyond the pool", desc + 8, 0x10000},
        {"child loops back to the root", child + 52, root},
        {"sibling points at itself", root + 56, root},
        {"node past the end", root + 52, uint32_t(good.size() - 10)},
        {"entry array past the end", desc + 4, uint32_t(good.size() - 20)},
        {"motion count huge", entries + 20, 0x7FFFFFFF},
        {"name without end", desc + 32, uint32_t(good.size())},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bytes::put_u32le(&bad[c.at], c.value);
        OsoFile out;
        std::string err;
        EXPECT_FALSE(oso_parse_file(bad.data(), bad.size(), out, err)) << c.what;
    }
    // A description declaring six entries is read as four; a header with only 0 has none.
    OsoFile out;
    std::string err;
    std::vector<uint8_t> six = good;
    bytes::put_u32le(&six[desc], 6);
    bytes::put_u32le(&six[desc + 4], 0);
    EXPECT_FALSE(oso_parse_file(six.data(), six.size(), out, err));  // four entries need an array
    const uint8_t empty[4] = {0, 0, 0, 0};
    ASSERT_TRUE(oso_parse_file(empty, 4, out, err)) << err;
    EXPECT_TRUE(out.descs.empty());
    EXPECT_FALSE(oso_parse_file(empty, 3, out, err));
}

}  // namespace

namespace {

class ScnObjMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        mtx_init();
        OsoWriteNode arm = node("ARM", 0);
        arm.rot[0] = 0.3f;
        arm.rot[2] = 0.4f;
        arm.channels.push_back({1, 0, {{0, 0, 0, 0}, {1, 2, 0, 0}}});  // position y 0 -> 2 over a second
        arm.channels.push_back({4, 0, {{0, 0, 0, 0}, {1, 1, 0, 0}}});  // rotation y only
        OsoWriteDesc d;
        d.name = "OSOTEST_ARM";
        OsoWriteEntry e{0, {node("BASE", 0, {arm})}, {"swing", "once", "flat"}, {}};
        e.motion_times = {{1, 0, 1}, {0, 0, 1}, {1, 0.5f, 0.5f}};
        d.entries.push_back(e);
        const std::vector<uint8_t> img = oso_file_write({d});
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
        oso_pool_init();
        h = oso_create(2u << 20, nullptr, nullptr);
        ASSERT_NE(h, 0u);
    }
    void TearDown() override { oso_pool_exit(); }
    void step(int frames) {
        for (int k = 0; k < frames; ++k) oso_update_instance(oso_get_instance(h));
    }
    float arm_y() { return oso_get_node_matrix(2, h)->world.m[7]; }
    OsoHandle h = 0;
};

TEST_F(ScnObjMotionTest, ChannelsMoveNodesAndLoopingWraps) {
    ASSERT_EQ(oso_play_motion("swing", h, 1.0f), 1);
    EXPECT_EQ(oso_play_motion("nothing", h, 1.0f), 0);
    step(31);  // the first step only starts the motion: 30 frames = 0.5 s
    EXPECT_NEAR(oso_get_motion_time(h), 0.5f, 1e-4f);
    EXPECT_NEAR(arm_y(), 1.0f, 1e-3f);
    // Rotation about y is animated: x and z keep the file values even when changed from outside.
    OsoNode* arm = oso_get_node_matrix(2, h);
    arm->rot.x = 2.0f;
    step(1);
    EXPECT_FLOAT_EQ(arm->rot.x, 0.3f);
    EXPECT_FLOAT_EQ(arm->rot.z, 0.4f);
    step(40);  // past the end: wraps to the start
    EXPECT_TRUE(oso_is_motion_playing(h));
    EXPECT_EQ(oso_get_instance(h)->loops, 1);
    EXPECT_NEAR(oso_get_motion_time(h), 71.0f / 60.0f - 1.0f, 1e-4f);
}

TEST_F(ScnObjMotionTest, SpeedRulesAndDegenerateLoops) {
    // Above 100 a motion starts at its end: without looping it stops on the next step.
    ASSERT_EQ(oso_play_motion("once", h, 150.0f), 1);
    EXPECT_FLOAT_EQ(oso_get_motion_time(h), 1.0f);
    step(2);
    EXPECT_FALSE(oso_is_motion_playing(h));
    // From -100 to 0 it plays backwards from the end.
    ASSERT_EQ(oso_play_motion("once", h, -50.0f), 1);
    step(2);
    EXPECT_NEAR(oso_get_motion_time(h), 1.0f - 50.0f / 60.0f, 1e-4f);
    // A looping motion of zero length stays at its start instead of dividing by zero.
    ASSERT_EQ(oso_play_motion("flat", h, 1.0f), 1);
    step(5);
    EXPECT_FLOAT_EQ(oso_get_motion_time(h), 0.5f);
    EXPECT_TRUE(oso_is_motion_playing(h));
    // Destroy at end: the instance frees itself once a motion stops.
    ASSERT_EQ(oso_play_motion("once", h, 120.0f), 1);
    oso_destroy_at_end(h);
    step(3);
    EXPECT_EQ(oso_get_instance(h), nullptr);
}

TEST_F(ScnObjMotionTest, NodeSearchByPrefix) {
    EXPECT_EQ(oso_find_node(h, "AR"), 2);
    EXPECT_EQ(oso_find_node(h, "B"), 1);
    EXPECT_EQ(oso_find_node(h, "X"), 0);
    EXPECT_EQ(oso_find_node(0, "B"), 0);
    EXPECT_FLOAT_EQ(oso_get_motion_speed(0), 1.0f);
}

}  // namespace
