// Scene-object motion and nodes: blending, switch and blend-shape nodes, material
// channels, the kind-1 entry sequence, nodes placed from outside, bounding spheres and
// collision shapes; and the drawing of an instance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/mtxstack.h"
#include "render/objdraw.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "model/scnobj_draw.h"
#include "support/objset_fixture.h"
#include "model/colworld.h"
#include "support/name_dicts.h"
#include "render/no_display.h"

namespace {

using Keys = std::vector<std::array<float, 4>>;

OsoWriteNode leaf(const char* name, float x = 0) {
    OsoWriteNode n;
    n.name = name;
    n.pos[0] = x;
    return n;
}

class OsoFixture : public ::testing::Test {
protected:
    void install(const std::vector<OsoWriteDesc>& descs) {
        mtx_init();
        const std::vector<uint8_t> img = oso_file_write(descs);
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
        oso_pool_init();
    }
    void TearDown() override { oso_pool_exit(); }
    void step(int frames) {
        for (int k = 0; k < frames; ++k) oso_update_instance(oso_get_instance(h), 1.0f);
    }
    OsoNode* node(int n) { return oso_get_node_matrix(n, h); }
    OsoHandle h = 0;
};

// Position x of node BASE: 0 over the motion "rest" (0..1 s), 10 over "far" (2..3 s).
TEST_F(OsoFixture, BlendWeightsTheOldPoseDownLinearly) {
    OsoWriteNode base = leaf("BASE");
    base.channels.push_back({0, 0, Keys{{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 10, 0, 0}, {3, 10, 0, 0}}});
    OsoWriteEntry e{0, {base}, {"rest", "far"}, {{0, 0, 1}, {0, 2, 3}}};
    OsoWriteDesc d;
    d.name = "OSOTEST_BLEND";
    d.entries.push_back(e);
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(oso_play_motion("rest", h, 1.0f), 1);
    step(3);
    EXPECT_NEAR(node(1)->pos.x, 0.0f, 1e-4f);
    oso_set_blend_time(h, 10);
    ASSERT_EQ(oso_play_motion("far", h, 1.0f), 1);
    // Weights 9/10, 8/9, ... of the pose before: the node moves a tenth of the way each frame.
    for (int k = 1; k <= 10; ++k) {
        step(1);
        EXPECT_NEAR(node(1)->pos.x, float(k), 1e-3f) << k;
    }
    step(1);
    EXPECT_NEAR(node(1)->pos.x, 10.0f, 1e-3f);
    EXPECT_TRUE(oso_is_motion(h, "far"));
    EXPECT_FALSE(oso_is_motion(h, "rest"));
    EXPECT_TRUE(oso_node_in_range(h, "far"));
    EXPECT_FALSE(oso_node_in_range(h, "rest"));
}

TEST_F(OsoFixture, SwitchAndBlendShapeNodesHideTheirChildren) {
    OsoWriteNode sw = leaf("SWITCH");
    sw.frames_per_step = 2;
    sw.switch_count = 3;
    sw.children = {leaf("S0"), leaf("S1"), leaf("S2")};
    OsoWriteNode bs = leaf("SHAPES");
    bs.switch_count = 3;
    bs.channels.push_back({47, 0, Keys{{0, 1, 0, 0}, {10, 1, 0, 0}}});     // weight 1 = 1
    bs.channels.push_back({48, 0, Keys{{0, 0.25f, 0, 0}, {10, 0.25f, 0, 0}}});  // weight 2 = 0.25
    bs.children = {leaf("M0"), leaf("M1"), leaf("M2")};
    OsoWriteEntry e{0, {sw, bs}, {"run"}, {{1, 0, 10}}};
    OsoWriteDesc d;
    d.name = "OSOTEST_SWITCH";
    d.entries.push_back(e);
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(oso_play_motion("run", h, 1.0f), 1);
    auto shown = [&](int first) {
        int which = -1;
        for (int k = 0; k < 3; ++k)
            if (!(node(first + k)->flags & OSON_HIDDEN)) which = which == -1 ? k : 9;
        return which;
    };
    const struct {
        int frames, shown;
    } table[] = {{1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 2}, {2, 0}};
    for (auto t : table) {
        step(t.frames);
        EXPECT_EQ(shown(2), t.shown) << oso_get_motion_time(h);
    }
    EXPECT_TRUE(node(5)->flags & OSON_BLEND_SHAPE);
    EXPECT_NEAR(node(5)->blend_shape, 1.25f, 1e-4f);
    EXPECT_EQ(shown(6), -1);  // all three drawn together as one cycle
}

TEST_F(OsoFixture, MaterialChannelsWriteTheirTargets) {
    OsoWriteDesc d;
    d.name = "OSOTEST_MAT";
    d.entries.push_back({0, {leaf("BASE")}, {"glow"}, {{0, 0, 1}}});
    OsoWriteMaterial m;
    m.key = 7;
    m.name = "skin";
    m.textures = {"rust", "", "", "", "lamp"};
    const auto flat = [](float v) { return Keys{{0, v, 0, 0}, {1, v, 0, 0}}; };
    m.channels = {{10, 0, flat(0.25f)}, {12, 0, flat(0.5f)}, {16, 0, flat(9.0f)}, {23, 0, flat(0.75f)},
                  {35, 0, flat(3.0f)}, {39, 0, flat(2.0f)}, {44, 0, flat(0.5f)}, {63, 0, flat(4.0f)}};
    d.materials = {m};
    const ScopedNameDicts dicts({{}, {{"rust_01", 100}, {"rust_03", 103}, {"lamp_01", 200}}, {}, {}});
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(oso_play_motion("glow", h, 1.0f), 1);
    step(1);
    const OsoMaterialState* s = oso_get_material(oso_get_instance(h), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->anim[3], 0.75f);           // alpha = 1 - value
    EXPECT_FLOAT_EQ(s->u[1], 0.5f);               // U of layer 1
    EXPECT_FLOAT_EQ(s->v[4], 0.75f);              // V of layer 4
    EXPECT_FLOAT_EQ(s->anim[1], 0.5f);            // green
    EXPECT_FLOAT_EQ(s->extra[1], 4.0f);
    EXPECT_EQ(s->override_id[0], 103);            // "rust" pattern 3
    EXPECT_EQ(s->override_id[4], -1);             // "lamp_02" does not exist
    EXPECT_EQ(s->flags & 0x1FF, 0x1u | 0x4 | 0x8 | 0x20 | 0x100);  // layer 5 of kind 16 is ignored
    // The setters find the material by name.
    const float rgb[3] = {0.5f, 0.5f, 0.5f}, uv[2] = {0.1f, 0.2f};
    EXPECT_TRUE(oso_set_material_colour(h, rgb, "skin"));
    EXPECT_TRUE(oso_set_material_alpha(h, 0.5f, "skin"));
    EXPECT_TRUE(oso_set_material_uv(h, 2, uv, "skin"));
    EXPECT_FALSE(oso_set_material_uv(h, 5, uv, "skin"));
    EXPECT_FALSE(oso_set_material_alpha(h, 0.5f, "bone"));
    EXPECT_FLOAT_EQ(s->base[3], 0.5f);
    EXPECT_TRUE(s->flags & 0x40);
}

// Entries: kind 0 "idle" and a kind-1 entry "open" whose root says "back to kind 0".
TEST_F(OsoFixture, KindOneSequenceRunsAndReturns) {
    OsoWriteDesc d;
    d.name = "OSOTEST_DOOR";
    d.entries.push_back({0, {leaf("CLOSED")}, {"idle"}, {}});
    OsoWriteNode open = leaf("OPEN");
    open.flags = 0x2;
    OsoWriteEntry e1{1, {open}, {"open"}, {}};
    e1.end = 0.1f;  // six frames
    d.entries.push_back(e1);
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(oso_find_node(h, "CLOSED"), 1);
    EXPECT_EQ(oso_pause_motion(h), 1);
    EXPECT_FALSE(oso_is_sequence_running(h));
    step(1);
    EXPECT_TRUE(oso_is_sequence_running(h));
    EXPECT_EQ(oso_find_node(h, "OPEN"), 2);
    EXPECT_EQ(oso_find_node(h, "CLOSED"), 0);
    EXPECT_TRUE(oso_is_motion_playing(h));
    EXPECT_EQ(oso_pause_motion(h), 1);  // already running: no second request
    EXPECT_FALSE(oso_get_instance(h)->flags & OSO_SEQUENCE_REQUEST);
    step(10);  // the motion ends; the next update goes back to kind 0
    EXPECT_FALSE(oso_is_sequence_running(h));
    EXPECT_EQ(oso_find_node(h, "CLOSED"), 1);
    EXPECT_EQ((oso_get_instance(h)->mode >> 18) & 3, 0u);
}

TEST_F(OsoFixture, NodesPlacedInWorldSpaceKeepTheirParents) {
    OsoWriteNode arm = leaf("ARM", 1);
    OsoWriteNode base = leaf("BASE", 2);
    base.children = {arm};
    OsoWriteDesc d;
    d.name = "OSOTEST_PLACE";
    d.entries.push_back({0, {base}, {}, {}});
    install({d});
    const Vec3 at{10, 0, 0}, turn{0, float(M_PI / 2), 0};
    h = oso_create(2u << 20, &at, &turn);
    ASSERT_NE(h, 0u);
    Vec3 p;
    oso_get_node_world(2, h, &p, nullptr, nullptr);
    // Rotated a quarter turn about y: local +x goes to world -z.
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.z, -3.0f, 1e-4f);
    const Vec3 want{4, 5, 6};
    oso_set_node_pos_rot(2, h, &want, nullptr);
    oso_get_node_world(2, h, &p, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p.y, 5.0f);  // pending until the next evaluation
    step(1);
    const OsoNode* n = node(2);
    EXPECT_NEAR(n->world.m[3], 4.0f, 1e-4f);
    EXPECT_NEAR(n->world.m[7], 5.0f, 1e-4f);
    EXPECT_NEAR(n->world.m[11], 6.0f, 1e-4f);
    EXPECT_FALSE(n->flags & OSON_WORLD_POS);
    // The local position now holds that point in the parent's space and survives a re-evaluation.
    oso_get_instance(h)->flags |= OSO_POSE_CHANGED;
    step(1);
    EXPECT_NEAR(node(2)->world.m[7], 5.0f, 1e-4f);
    // A world matrix given for a node is taken back into its local values.
    Mat4 m;
    mat_identity(m);
    mat_translate(m, 1, 2, 3);
    mat_rot_y(m, 0.5f);
    oso_set_node_matrix(h, 1, m);
    step(1);
    EXPECT_NEAR(node(1)->world.m[3], 1.0f, 1e-4f);
    EXPECT_NEAR(node(1)->world.m[11], 3.0f, 1e-4f);
    Vec3 r;
    oso_get_node_world(1, h, nullptr, &r, nullptr);
    EXPECT_NEAR(r.y, 0.5f, 1e-4f);
    // An instance created from a matrix takes its placement apart.
    mat_scale(m, 2, 2, 2);
    const OsoHandle from = oso_create_from_matrix(m, 2u << 20);
    ASSERT_NE(from, 0u);
    const OsoDesc& p2 = oso_get_instance(from)->placement;
    EXPECT_NEAR(p2.pos.z, 3.0f, 1e-5f);
    EXPECT_NEAR(p2.rot.y, 0.5f, 1e-5f);
    EXPECT_NEAR(p2.scale.x, 2.0f, 1e-5f);
}

// Without a display the nodes below the root are placed when first read. Whatever is read and
// whenever, it is what an instance updated with the display holds: a motion playing (turns,
// a scaled node), the root moved after an update, frames read at once, late or not at all,
// a motion that ends and holds, and a node placed from outside.
TEST_F(OsoFixture, NodesReadWithoutADisplayHoldWhatTheDisplayedUpdateMakes) {
    OsoWriteNode tip = leaf("TIP", 1.5f);
    tip.scale[0] = 2;
    OsoWriteNode arm = leaf("ARM", 1);
    arm.channels.push_back({4, 0, Keys{{0, 0, 0, 0}, {1, 2, 0, 0}}});
    arm.channels.push_back({7, 0, Keys{{0, 1, 0, 0}, {1, 3, 0, 0}}});
    arm.children = {tip, leaf("SIDE", -1)};
    OsoWriteNode base = leaf("BASE", 2);
    base.channels.push_back({3, 0, Keys{{0, 0, 0, 0}, {1, 1, 0, 0}}});
    base.children = {arm};
    OsoWriteDesc d;
    d.name = "OSOTEST_DEFER";
    d.entries.push_back({0, {base}, {"swing"}, {{0, 0, 1}}});
    install({d});
    const OsoHandle shown = oso_create(2u << 20, nullptr, nullptr), blind = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(shown, 0u);
    ASSERT_NE(blind, 0u);
    const int nodes = oso_get_instance(shown)->node_count;
    ASSERT_EQ(nodes, 5);
    for (OsoHandle x : {shown, blind}) ASSERT_EQ(oso_play_motion("swing", x, 1.0f), 1);
    auto place = [](OsoHandle x, int frame, float extra) {
        Mat4 at;
        mat_identity(at);
        mat_translate(at, float(frame), extra, 1);
        mat_rot_y(at, 0.1f * float(frame));
        oso_set_node_matrix(x, 0, at);
    };
    auto same = [&](int frame) {
        for (int n = 0; n < nodes; ++n) {
            const OsoNode* a = oso_get_node_matrix(n, shown);
            const OsoNode* b = oso_get_node_matrix(n, blind);
            EXPECT_EQ(std::memcmp(a->world.m, b->world.m, sizeof(Mat4)), 0) << frame << " " << n;
            EXPECT_EQ(a->flags, b->flags) << frame << " " << n;
        }
        constexpr uint32_t kSphereBits = OSO_SPHERE_VALID | OSO_SPHERE_DIRTY | OSO_SPHERE_AT_DRAW;
        EXPECT_EQ(oso_get_instance(shown)->flags & ~kSphereBits, oso_get_instance(blind)->flags & ~kSphereBits)
            << frame;
    };
    // From frame 75 the root stays put: the frame after evaluates once more, then the updates
    // evaluate nothing and the last placement waits through them.
    for (int frame = 0; frame < 90; ++frame) {
        for (OsoHandle x : {shown, blind}) {
            spr_set_no_display(x == blind);
            if (frame < 75) place(x, frame, 0);
            oso_update_instance(oso_get_instance(x), 1.0f);
            // The root moved after the update: the nodes below keep the placement it made.
            if (frame < 75 && frame % 4 == 1) place(x, frame, 5);
            // Nodes given new local values after the update: placed by them from the next one.
            if (frame < 75 && frame % 5 == 3) {
                const Vec3 pos{0.5f, float(frame), 0}, rot{0, 0, 0.3f}, scale{1, 2, 1};
                oso_set_node_transform(3, x, &pos, &rot, &scale);
                oso_set_node_transform(2, x, nullptr, &rot, nullptr);
                oso_set_node_pos_rot(4, x, &pos, nullptr);
            }
            if (frame == 71) {
                Mat4 m;
                mat_identity(m);
                mat_translate(m, 3, 4, 5);
                oso_set_node_matrix(x, 2, m);
            }
            spr_set_no_display(false);
        }
        if (frame < 75 && frame % 3 == 0) {
            same(frame);
        } else if ((frame % 3 == 1 && frame % 5 != 4) || frame >= 75) {
            // (A node placed in world space is placed at once by the update after.)
            EXPECT_TRUE(oso_get_instance(blind)->worlds_pending) << frame;
        }
    }
    same(90);
    EXPECT_FALSE(oso_is_motion_playing(blind));
}

// The undrawn update goes down the nodes its walk reaches without the tree: after an entry
// change too (another tree below the root) its switch and animated nodes get what the
// displayed update gives them.
TEST_F(OsoFixture, UndrawnUpdatesReachTheNodesOfTheCurrentEntry) {
    auto tree = [](const char* base_name, float speed) {
        OsoWriteNode sw = leaf("SW");
        sw.frames_per_step = 2;
        sw.switch_count = 3;
        sw.children = {leaf("S0"), leaf("S1"), leaf("S2")};
        OsoWriteNode base = leaf(base_name, 1);
        base.channels.push_back({1, 0, Keys{{0, 0, 0, 0}, {1, speed, 0, 0}}});
        base.channels.push_back({5, 0, Keys{{0, 0, 0, 0}, {1, 0.5f * speed, 0, 0}}});
        base.children = {sw, leaf("TIP", 2)};
        return base;
    };
    OsoWriteDesc d;
    d.name = "OSOTEST_ENTRIES";
    d.entries.push_back({0, {tree("A", 3)}, {"run0"}, {{1, 0, 1}}});
    d.entries.push_back({2, {tree("B", -2)}, {"run2"}, {{1, 0, 1}}});
    install({d});
    const OsoHandle shown = oso_create(2u << 20, nullptr, nullptr), blind = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(shown, 0u);
    ASSERT_NE(blind, 0u);
    const int nodes = oso_get_instance(shown)->node_count;
    // The entry whose motion is played (so selected) before the update of each frame.
    const struct {
        int frame;
        const char* motion;
    } changes[] = {{0, "run0"}, {7, "run2"}, {13, "run0"}, {14, "run2"}, {30, "run2"}};
    for (int frame = 0; frame < 40; ++frame) {
        for (OsoHandle x : {shown, blind}) {
            for (const auto& c : changes) {
                if (c.frame == frame) {
                    ASSERT_EQ(oso_play_motion(c.motion, x, 1.0f), 1);
                }
            }
            spr_set_no_display(x == blind);
            oso_update_instance(oso_get_instance(x), 1.0f);
            spr_set_no_display(false);
        }
        for (int n = 0; n < nodes; ++n) {
            const OsoNode* a = oso_get_node_matrix(n, shown);
            const OsoNode* b = oso_get_node_matrix(n, blind);
            EXPECT_EQ(a->flags, b->flags) << frame << " " << n;
            EXPECT_EQ(std::memcmp(&a->pos, &b->pos, sizeof(Vec3)), 0) << frame << " " << n;
            EXPECT_EQ(std::memcmp(&a->rot, &b->rot, sizeof(Vec3)), 0) << frame << " " << n;
            EXPECT_EQ(std::memcmp(a->world.m, b->world.m, sizeof(Mat4)), 0) << frame << " " << n;
        }
    }
    EXPECT_EQ(oso_get_node_matrix(0, blind)->child, 7);  // the second entry's tree
}

// A root placed from a world matrix takes its angles when they are first read: they are those
// of the matrix it was placed from, whenever they are read, and a placement from them (an
// entry selected) makes the same matrices as when they were taken at once.
TEST_F(OsoFixture, ARootPlacedFromAMatrixKeepsTheAnglesOfThatMatrix) {
    OsoWriteDesc d;
    d.name = "OSOTEST_ROOT";
    d.entries.push_back({0, {leaf("BASE", 1)}, {}, {}});
    install({d});
    const OsoHandle eager = oso_create(2u << 20, nullptr, nullptr), lazy = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(eager, 0u);
    ASSERT_NE(lazy, 0u);
    Mat4 first, second;
    mat_identity(first);
    mat_translate(first, 3, 0, 1);
    mat_rot_y(first, 0.5f);
    mat_rot_x(first, 0.25f);
    mat_identity(second);
    mat_rot_z(second, -1.0f);
    auto angles = [](OsoHandle h) {
        Vec3 r{9, 9, 9};
        oso_get_node_transform(0, h, nullptr, &r, nullptr);
        return r;
    };
    auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (OsoHandle h : {eager, lazy}) {
        oso_set_node_matrix(h, 0, first);
        oso_update_instance(oso_get_instance(h), 1.0f);
    }
    const Vec3 taken = angles(eager);
    EXPECT_NEAR(taken.x, 0.25f, 1e-5f);
    EXPECT_NEAR(taken.y, 0.5f, 1e-5f);
    EXPECT_NEAR(taken.z, 0.0f, 1e-5f);
    // A new matrix given but not placed yet: the angles are still the first one's.
    for (OsoHandle h : {eager, lazy}) oso_set_node_matrix(h, 0, second);
    EXPECT_TRUE(same(angles(lazy), taken));
    EXPECT_TRUE(same(angles(eager), taken));
    for (OsoHandle h : {eager, lazy}) {
        oso_update_instance(oso_get_instance(h), 1.0f);
        oso_set_node_matrix(h, 0, first);
        oso_update_instance(oso_get_instance(h), 1.0f);
    }
    (void)angles(eager);
    for (OsoHandle h : {eager, lazy}) oso_select_entry(oso_get_instance(h), 0);  // placed from its values
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(std::memcmp(oso_get_node_matrix(n, eager)->world.m, oso_get_node_matrix(n, lazy)->world.m, sizeof(Mat4)), 0)
            << n;
    EXPECT_NEAR(oso_get_node_matrix(1, lazy)->world.m[3], first.m[0] + 3, 1e-5f);  // BASE at x 1 of the root
}

TEST_F(OsoFixture, BoundingSpheresMergeAndBox) {
    OsoWriteNode a = leaf("A", -3), b = leaf("B", 3), top = leaf("TOP");
    a.sphere[3] = 1;
    b.sphere[3] = 2;
    top.children = {a, b};
    OsoWriteDesc d;
    d.name = "OSOTEST_SPHERE";
    d.entries.push_back({0, {top}, {}, {}});
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    float s[4];
    oso_eval_node_bounds(1, h, false);
    ASSERT_TRUE(oso_get_instance(h)->flags & OSO_SPHERE_VALID);
    oso_get_sphere(s, h);
    // Spheres (-3, r 1) and (3, r 2) span -4..5.
    EXPECT_NEAR(s[0], 0.5f, 1e-4f);
    EXPECT_NEAR(s[3], 4.5f, 1e-4f);
    ASSERT_TRUE(oso_get_bounds(s, h));
    EXPECT_NEAR(s[0], 0.5f, 1e-4f);
    EXPECT_NEAR(s[3], 4.5f, 1e-4f);  // the box: x -4..5, y -2..2
    oso_get_node_sphere_world(3, h, s);
    EXPECT_NEAR(s[0], 3.0f, 1e-4f);
    EXPECT_NEAR(s[3], 2.0f, 1e-4f);
}

TEST_F(OsoFixture, CollisionSpheresFollowTheCurrentEntry) {
    ColWorld world;
    colworld_attach(&world);
    OsoWriteNode a = leaf("A");
    OsoWriteShape sph;
    sph.flags = 1;
    sph.sphere[3] = 2;
    a.shapes = {sph, sph};
    OsoWriteDesc d;
    d.name = "OSOTEST_COL";
    d.entries.push_back({0, {a}, {}, {}});
    d.entries.push_back({2, {leaf("B")}, {}, {}});
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    ColBody** slot = oso_get_collision_slot(h);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(*slot, nullptr);
    ASSERT_EQ((*slot)->shapes.size(), 2u);
    EXPECT_EQ((*slot)->shapes[1].tag.sub, 1);
    EXPECT_EQ((*slot)->shapes[1].tag.a, h);
    EXPECT_TRUE((*slot)->shapes[0].flags & 0x8);
    oso_select_entry(oso_get_instance(h), 2);
    EXPECT_TRUE((*slot)->shapes.empty());
    // A placement asking for no shapes gets none.
    OsoDesc nd;
    nd.id = 2u << 20;
    nd.flags = 0x400;
    const OsoHandle quiet = oso_create_desc(nd);
    ASSERT_NE(quiet, 0u);
    EXPECT_EQ(*oso_get_collision_slot(quiet), nullptr);
    oso_pool_exit();  // frees the bodies while the world is attached
    colworld_attach(nullptr);
    oso_pool_init();
}

TEST_F(OsoFixture, PresetAndIndexedNodes) {
    OsoWriteEntry e{0, {leaf("A"), leaf("B"), leaf("C")}, {}, {}};
    e.index_table.assign(64, 0);
    e.index_table[8] = 2;   // preset table 2, index 0
    e.index_table[10] = 3;  // index 2
    e.index_table[9] = 0;   // index 1 missing
    OsoWriteDesc d;
    d.name = "OSOTEST_PRESET";
    d.entries.push_back(e);
    install({d});
    h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    int n = 0;
    EXPECT_EQ(oso_get_preset_node(2, nullptr, 2, &n, h), 1);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(oso_get_preset_node(2, nullptr, 3, &n, h), 1);  // missing: index 0 of the table
    EXPECT_EQ(n, 2);
    EXPECT_EQ(oso_count_preset_nodes(2, h), 1);
    EXPECT_EQ(oso_count_preset_nodes(0, h), 0);
    EXPECT_EQ(oso_get_indexed_node(h, 10), 3);
    EXPECT_EQ(oso_get_indexed_node(h, 64), 0);
}

// Drawing with real meshes: box_a is object 0 of the fixture's set 0.
class OsoDrawTest : public ObjSetFixture {
protected:
    void SetUp() override {
        ObjSetFixture::SetUp();
        ASSERT_TRUE(objset_load(0));
        objdraw_reset();
        mtx_init();
    }
    void TearDown() override {
        oso_pool_exit();
        objset_free(0);
        ObjSetFixture::TearDown();
    }
    void install(const OsoWriteDesc& d) {
        const std::vector<uint8_t> img = oso_file_write({d});
        ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));  // "box_a" is object 0 of objdb.bin
        oso_pool_init();
    }
    static OsoWriteNode mesh(const char* name, uint32_t flags = 0x40) {
        OsoWriteNode n = leaf(name);
        n.mesh = "box_a";
        n.flags = flags;
        return n;
    }
    static void in_view() {
        objdraw_state.view_sphere[2] = -5;
        objdraw_state.view_sphere[3] = 1;
    }
    static int drawn(int layer) { return objdraw_list_size(0, layer); }
};

TEST_F(OsoDrawTest, HiddenParentsHideDescendantsAndFadesDrawInLayer9) {
    OsoWriteNode top = mesh("TOP");
    top.children = {mesh("KID"), mesh("KID2")};
    OsoWriteDesc d;
    d.name = "OSOTEST_DRAW";
    d.entries.push_back({0, {top}, {}, {}});
    install(d);
    const OsoHandle h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    in_view();
    oso_draw_instance(oso_get_instance(h));
    EXPECT_EQ(objdraw_counters().entries, 3u);
    objdraw_reset();
    oso_get_node_matrix(1, h)->flags |= OSON_HIDDEN_ALWAYS;
    in_view();
    oso_draw_instance(oso_get_instance(h));
    EXPECT_EQ(objdraw_counters().entries, 0u);
    EXPECT_FALSE(oso_get_node_matrix(3, h)->flags & OSON_DRAWN);
    oso_get_node_matrix(1, h)->flags &= ~OSON_HIDDEN_ALWAYS;
    // A fade in progress draws in layer 9 whatever the draw layer.
    objdraw_reset();
    oso_set_draw_layer(h, 6);
    OsoFade f;
    f.output = 0.5f;
    oso_set_fade(h, &f);
    in_view();
    oso_draw_instance(oso_get_instance(h));
    EXPECT_EQ(drawn(9), 3);
    EXPECT_EQ(drawn(6), 0);
    objdraw_reset();
    oso_set_fade(h, nullptr);
    in_view();
    oso_draw_instance(oso_get_instance(h));
    EXPECT_EQ(drawn(6), 3);
    // The state is restored after the draw.
    EXPECT_EQ(objdraw_state.layer, 4);
    EXPECT_EQ(objdraw_state.pass_mask, 1u);
}

// Without a display an instance's update makes no bounding sphere and its draw no matrices,
// but both leave every flag and material state a drawn run would (later frames read them).
TEST_F(OsoDrawTest, WithoutADisplayNoSphereIsMadeAndTheDrawKeepsItsFlags) {
    OsoWriteNode top = mesh("TOP");
    OsoWriteNode kid = mesh("KID"), far = mesh("FAR");
    kid.pos[1] = 2;
    kid.sphere[3] = 1;
    far.pos[0] = 6;
    far.sphere[3] = 2;
    top.sphere[3] = 1;
    top.children = {kid, far};
    OsoWriteDesc d;
    d.name = "OSOTEST_HEADLESS";
    d.entries.push_back({0, {top}, {}, {}});
    OsoWriteMaterial m;
    m.name = "paint";
    d.materials = {m};
    install(d);
    const OsoHandle shown = oso_create(2u << 20, nullptr, nullptr), blind = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(shown, 0u);
    ASSERT_NE(blind, 0u);
    const float rgb[3] = {1, 0.25f, 1};
    Mat4 at;
    mat_identity(at);
    auto run = [&](OsoHandle h, bool display, float x) {
        spr_set_no_display(!display);
        mat_translate(at, x, 0, 1);
        oso_set_node_matrix(h, 0, at);
        oso_update_instance(oso_get_instance(h), 1.0f);
        in_view();
        oso_draw_instance(oso_get_instance(h));
        spr_set_no_display(false);
    };
    for (OsoHandle h : {shown, blind}) {
        ASSERT_TRUE(oso_set_material_colour(h, rgb, "paint"));
        oso_get_node_matrix(2, h)->flags |= OSON_HIDDEN_ALWAYS;  // KID and its own drawn bit
    }
    constexpr uint32_t kSphereBits = OSO_SPHERE_VALID | OSO_SPHERE_DIRTY | OSO_SPHERE_AT_DRAW;
    for (int frame = 0; frame < 3; ++frame) {
        mat_identity(at);
        run(shown, true, float(frame));
        mat_identity(at);
        objdraw_reset();
        run(blind, false, float(frame));
        EXPECT_EQ(objdraw_counters().entries, 0u) << frame;
        const OsoInstance* a = oso_get_instance(shown);
        const OsoInstance* b = oso_get_instance(blind);
        EXPECT_TRUE(a->flags & OSO_SPHERE_VALID) << frame;
        EXPECT_FALSE(b->flags & OSO_SPHERE_VALID) << frame;
        EXPECT_EQ(a->flags & ~kSphereBits, b->flags & ~kSphereBits) << frame;
        for (int n = 0; n < a->node_count; ++n) {
            EXPECT_EQ(oso_get_node_matrix(n, shown)->flags, oso_get_node_matrix(n, blind)->flags) << frame << " " << n;
            EXPECT_EQ(std::memcmp(oso_get_node_matrix(n, shown)->world.m, oso_get_node_matrix(n, blind)->world.m,
                                  sizeof(Mat4)),
                      0)
                << frame << " " << n;
        }
        const OsoMaterialState* ma = oso_get_material(oso_get_instance(shown), 0);
        const OsoMaterialState* mb = oso_get_material(oso_get_instance(blind), 0);
        ASSERT_NE(mb, nullptr);
        EXPECT_EQ(ma->flags, mb->flags);
        EXPECT_EQ(std::memcmp(ma->result, mb->result, sizeof ma->result), 0);
    }
    // With the display back the next update makes the sphere the drawn run has.
    mat_identity(at);
    run(shown, true, 5);
    mat_identity(at);
    run(blind, true, 5);
    ASSERT_TRUE(oso_get_instance(blind)->flags & OSO_SPHERE_VALID);
    EXPECT_EQ(std::memcmp(oso_get_instance(shown)->sphere, oso_get_instance(blind)->sphere, sizeof(float) * 4), 0);
    // The root's children stay out, KID is hidden: FAR's sphere alone.
    EXPECT_NEAR(oso_get_instance(blind)->sphere[0], 11.0f, 1e-4f);
    EXPECT_NEAR(oso_get_instance(blind)->sphere[3], 2.0f, 1e-4f);
}

TEST_F(OsoDrawTest, PaletteHoldsAt48AndRecordsCarryTheAppearance) {
    OsoWriteNode skin = mesh("SKIN", 0x10000 | 0x20000 | 0x40);
    OsoWriteNode tc = leaf("TREE_CENTER", 7);
    std::vector<OsoWriteNode> kids(49, mesh("BONE", 0x10000));
    skin.children = kids;
    OsoWriteDesc d;
    d.name = "OSOTEST_SKIN";
    d.entries.push_back({0, {skin, tc}, {}, {}});
    OsoWriteMaterial m;
    m.name = "skin";
    m.key = 5;
    d.materials = {m};
    install(d);
    const OsoHandle h = oso_create(2u << 20, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    const float rgb[3] = {1, 0.5f, 1};
    ASSERT_TRUE(oso_set_material_colour(h, rgb, "skin"));
    oso_get_instance(h)->extra_value = 2.5f;
    in_view();
    oso_draw_instance(oso_get_instance(h));
    EXPECT_EQ(objdraw_counters().entries, 1u);
    EXPECT_EQ(objdraw_counters().matrices, 48u);  // the 49th bone is left out
    const uint32_t at = oso_last_draw_record();
    ASSERT_NE(at, 0xFFFFFFFFu);
    objdraw_swap();  // the render side reads the records of the frame just queued
    const auto* rec = static_cast<const OsoDrawRecord*>(objdraw_render_buffer_at(at, sizeof(OsoDrawRecord)));
    ASSERT_NE(rec, nullptr);
    EXPECT_FLOAT_EQ(rec->extra, 2.5f);
    EXPECT_FLOAT_EQ(rec->tree_center[0], 7.0f);
    EXPECT_EQ(rec->material_records, 1);
    EXPECT_TRUE(oso_get_instance(h)->flags & OSO_MATERIAL_HOOKS);
}

TEST(OsoAppearance, TextureOverrideListIsCutToSix) {
    mtx_init();
    OsoWriteDesc d;
    d.name = "OSOTEST_TEX";
    d.entries.push_back({0, {leaf("A")}, {}, {}});
    const std::vector<uint8_t> img = oso_file_write({d});
    ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
    oso_pool_init();
    const OsoHandle h = oso_create(2u << 20, nullptr, nullptr);
    OsoTexOverride l;
    l.count = 9;
    oso_set_texture_override(h, &l);
    EXPECT_EQ(oso_get_instance(h)->overrides.count, 6u);
    EXPECT_TRUE(oso_get_instance(h)->flags & OSO_TEX_OVERRIDE);
    l.count = 0;
    oso_set_texture_override(h, &l);
    EXPECT_FALSE(oso_get_instance(h)->flags & OSO_TEX_OVERRIDE);
    oso_set_shadow(true, h);
    EXPECT_TRUE(oso_get_instance(h)->flags & OSO_SHADOW);
    oso_set_shadow(true, 0);  // stale: nothing
    oso_pool_exit();
}

}  // namespace
