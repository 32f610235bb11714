// Joint chains: a chain dragged by its root, impulses and settling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/jchain.h"
#include "support/demo_field.h"
#include "support/test_cues.h"

namespace {

class JointChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        jchain_globals_reset();
        jchain_set_time_factor(1.0f);
        s = jchain_set_create();
        ASSERT_NE(s, nullptr);
        for (Mat4& m : world) mat_identity(m);
        jchain_set_simulate(2, s, world);
        s->flags &= ~JCHAIN_GRAVITY;
    }
    void TearDown() override { field.close(); }
    // The stage's field collision on a field of the writer's text form.
    void open_field(const char* text) {
        std::string err;
        ASSERT_TRUE(field.open(text, &err)) << err;
    }
    JointChainSet* s = nullptr;
    Mat4 world[JCHAIN_LINKS];
    TestField field;
};

// A flat ground at y = 0.
constexpr char kGround[] = "part ground 16\nground -100 -100 100 100 0 10\n";

TEST_F(JointChainTest, RootPulledTowardATargetDragsTheWaistBehind) {
    const Vec3 target = {6, 0, 0};
    s->target_pos = target;
    s->flags |= JCHAIN_PULL;
    jchain_set_update(s);
    const JointChainLink& root = s->links[0];
    EXPECT_NEAR(root.matrix.m[3], 1.0f, 1e-5f);  // a sixth of the way
    // The waist hangs 0.5 below its origin; its tip keeps its place and the link turns to it:
    // direction (-1, -0.5) from the moved origin (1, 0), scaled to the link length.
    const JointChainLink& waist = s->links[1];
    const float n = std::sqrt(1.25f);
    EXPECT_NEAR(waist.tip.x, 1.0f - 0.5f / n, 1e-4f);
    EXPECT_NEAR(waist.tip.y, -0.25f / n, 1e-4f);
    EXPECT_NEAR(waist.tip.z, 0.0f, 1e-5f);
    jchain_set_update(s);
    EXPECT_NEAR(s->links[0].matrix.m[3], 1.0f + 5.0f / 6.0f, 1e-5f);

    jchain_set_sync(s, world);
    EXPECT_NEAR(world[2].m[3], 1.0f + 5.0f / 6.0f, 1e-5f);  // the root link is slot 2
    EXPECT_NEAR(world[12].m[3], s->links[1].matrix.m[3], 1e-6f);
}

TEST_F(JointChainTest, GravityPullsTheRootDownByTheStepSum) {
    s->flags |= JCHAIN_GRAVITY;
    const float g = 0.0027240694f;
    for (int k = 0; k < 4; ++k) jchain_set_update(s);
    // Velocity grows by g each step before the move: g * (1 + 2 + 3 + 4).
    EXPECT_NEAR(s->links[0].matrix.m[7], -10.0f * g, 1e-6f);
}

TEST_F(JointChainTest, RootComesToRestOnTheGroundWithOneImpactSound) {
    open_field(kGround);
    TestCues cues;
    struct Case {
        float height;
        int sounds;
    };
    // From 3 units the root meets the ground at about 0.1 a step (no sound); from 30 at
    // about 0.4 (above 0.25: one sound, then the pause).
    for (const Case c : {Case{3, 0}, Case{30, 1}}) {
        snd_teardown_core();
        snd_setup_core(true);
        for (Mat4& m : world) {
            mat_identity(m);
            m.m[7] = c.height;
        }
        jchain_set_simulate(2, s, world);
        s->flags |= JCHAIN_GRAVITY;
        const JchainSphere& sp = s->links[0].spheres[0];
        ASSERT_TRUE(sp.flags & 1);
        for (int k = 0; k < 600; ++k) jchain_set_update(s);
        // The ground sphere stands on the ground: the root is its radius above, less its offset.
        const float y = s->links[0].matrix.m[7];
        EXPECT_NEAR(y + sp.y * s->links[0].matrix.m[5], sp.radius, 0.02f) << c.height;
        EXPECT_TRUE(s->flags & JCHAIN_HARD_CONTACT) << c.height;
        EXPECT_EQ(TestCues::requests(JCHAIN_IMPACT_CUE, false), c.sounds) << c.height;
    }
}

// Contacts: spheres of radius 0.2 standing on the ground (centre at 0.2) or in the air.
TEST_F(JointChainTest, GroundSupportFromTheTouchingContactSpheres) {
    open_field(kGround);
    for (JointChainLink& l : s->links)
        for (JchainSphere& sp : l.spheres) sp.flags = 0;
    struct Sphere {
        float x, y, z;
    };
    struct Case {
        const char* what;
        Vec3 root;
        std::vector<Sphere> spheres;
        int w;
        Vec3 point;
    };
    const Case cases[] = {
        {"none", {0, 1, 0}, {{0.5f, 1, 0}}, 0, {0, 0, 0}},
        {"one", {0, 1, 0}, {{0.5f, 0.2f, 0}, {0, 1, 0}}, 1, {0.5f, 0, 0}},
        {"above the root", {0, 0.1f, 0}, {{0.5f, 0.2f, 0}}, 0, {0, 0, 0}},
        {"two", {0, 1, 0.3f}, {{-1, 0.2f, 0}, {1, 0.2f, 0}}, 2, {0, 0, 0}},
        {"round the root", {0, 1, 0.3f}, {{-1, 0.2f, 0}, {1, 0.2f, 0}, {0, 0.21f, 1}}, 3, {0, 0, 0}},
        {"one side", {0, 1, 0.3f}, {{-1, 0.2f, 0}, {1, 0.2f, 0}, {0, 0.21f, -1}}, 2, {0, 0, 0}},
    };
    const int hosts[3] = {3, 8, 13};  // links with parents
    for (const Case& c : cases) {
        for (JointChainLink& l : s->links)
            for (JchainSphere& sp : l.spheres) sp.flags = 0;
        mat_identity(s->links[0].matrix);
        s->links[0].matrix.m[3] = c.root.x;
        s->links[0].matrix.m[7] = c.root.y;
        s->links[0].matrix.m[11] = c.root.z;
        for (size_t k = 0; k < c.spheres.size(); ++k) {
            JointChainLink& l = s->links[hosts[k]];
            mat_identity(l.matrix);
            l.matrix.m[3] = c.spheres[k].x;
            l.matrix.m[7] = c.spheres[k].y;
            l.matrix.m[11] = c.spheres[k].z;
            l.spheres[0] = {0x1, 0, 0, 0, 0.2f};
        }
        JchainSupport sup;
        EXPECT_EQ(jchain_contacts(s, Vec3{0, -1, 0}, &sup), c.w) << c.what;
        if (c.w == 1 || c.w == 2) {
            EXPECT_NEAR(sup.point.x, c.point.x, 1e-5f) << c.what;
            EXPECT_NEAR(sup.point.y, c.point.y, 1e-5f) << c.what;
            EXPECT_NEAR(sup.point.z, c.point.z, 1e-5f) << c.what;
        }
    }
    JchainSupport sup;
    EXPECT_EQ(jchain_contacts(nullptr, Vec3{0, -1, 0}, &sup), 0);
    EXPECT_EQ(jchain_contacts(s, Vec3{0, 0, 0}, &sup), 0);  // no axis
}

// A root held up by one contact beside it falls round it: its distance to the contact
// shrinks only by the part of the step aimed at the contact, and it tilts away.
TEST_F(JointChainTest, RootOnOneSupportTurnsAboutIt) {
    open_field(kGround);
    for (Mat4& m : world) {
        mat_identity(m);
        m.m[7] = 1;
    }
    world[13].m[3] = 0.5f;  // link 3 (the left thigh) stands on the ground beside the root
    world[13].m[7] = 0.2f;
    jchain_set_simulate(2, s, world);
    s->flags |= JCHAIN_GRAVITY;
    for (JointChainLink& l : s->links)
        for (JchainSphere& sp : l.spheres) sp.flags = 0;
    s->links[3].spheres[0] = {0x1, 0, 0, 0, 0.2f};
    s->links[0].vel = {0, -0.1f, 0};
    jchain_set_update(s);
    EXPECT_TRUE(jchain_ground_contact(s));
    const Vec3 support = {0.5f, 0, 0};
    const float r0 = std::sqrt(0.25f + 1.0f);
    const float step = (0.1f + 0.0027240694f) * 0.99f;  // the damped step, straight down
    const float toward = step * 1.0f / r0;              // its part along the radius
    const Mat4& m = s->links[0].matrix;
    const float dx = m.m[3] - support.x, dy = m.m[7] - support.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), r0 - toward, 1e-4f);
    EXPECT_GT(-dx / dy, 0.5f + 0.04f);  // turned further away from the support than it stood
    EXPECT_LT(m.m[1], 0.0f);  // its up axis leans away too
}

// On the ground with the ground line the chain slows to rest, settles and stops stepping.
TEST_F(JointChainTest, ChainOnTheGroundSettlesAndStops) {
    open_field(kGround);
    for (Mat4& m : world) {
        mat_identity(m);
        m.m[7] = 2;
    }
    jchain_set_simulate(2, s, world);
    s->flags |= JCHAIN_GRAVITY;
    bool settled = false;
    for (int k = 0; k < 400; ++k) {
        jchain_set_update(s);
        settled = settled || (s->flags & JCHAIN_SETTLING);
    }
    EXPECT_TRUE(settled);
    EXPECT_LT(s->settle_timer, 0.0f);
    const float y = s->links[0].matrix.m[7];
    EXPECT_NEAR(y - 0.2f, 0.6f, 0.02f);  // the chest sphere stands on the ground
    jchain_set_update(s);
    EXPECT_FLOAT_EQ(s->links[0].matrix.m[7], y);
}

TEST_F(JointChainTest, ImpulseOutsideTheSlotsPushesTheChestAndRestartsSettling) {
    jchain_apply_impulse(31, Vec3{0, 0.5f, 0}, s);
    EXPECT_TRUE(s->links[0].flags & 0x2);  // link 0 is the chest, slot 2

    s->target_pos = {600, 0, 0};
    s->flags |= JCHAIN_PULL;
    jchain_set_update(s);
    // The settle timer is on its last half frame: the next step finds it run out.
    s->flags |= JCHAIN_SETTLING;
    s->settle_timer = 0.5f;
    const float x = s->links[0].matrix.m[3];
    jchain_set_update(s);
    EXPECT_FLOAT_EQ(s->links[0].matrix.m[3], x);  // settled: no more steps
    jchain_apply_impulse(5, Vec3{0, 0, 0}, s);
    EXPECT_FALSE(s->flags & JCHAIN_SETTLING);
    jchain_set_update(s);
    EXPECT_GT(s->links[0].matrix.m[3], x);
}

// The waist swings toward the wall: its tip sphere (field collision, bit 1) is kept out of
// the wall by its radius and the margin; without the field it swings on into the wall; a
// sphere without bit 1 is not pushed.
TEST_F(JointChainTest, LinkTipsArePushedOutOfTheField) {
    struct Case {
        const char* name;
        bool field;
        int32_t flags;
        float tip_x_min, tip_x_max;
    };
    const float kept = 0.4f - 0.05f - JCHAIN_FIELD_MARGIN;
    const Case cases[] = {
        {"pushed", true, 0x2, kept - 0.03f, kept + 0.002f},
        {"no field", false, 0x2, 0.34f, 0.37f},
        {"no field-collision bit", true, 0x4, 0.34f, 0.37f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wall from x = 0.4 on.
        if (c.field) open_field("part wall 16\nbox 0.4 -10 -10 5 10 10\n");
        jchain_set_simulate(2, s, world);
        JointChainLink& waist = s->links[1];
        const Vec3 tip0 = waist.tip;
        ASSERT_NEAR(tip0.x, 0.0f, 1e-5f);
        ASSERT_NEAR(tip0.y, -0.5f, 1e-5f);
        waist.spheres[0] = {c.flags, 0, -0.5f, 0, 0.05f};  // on the tip
        waist.spheres[1].flags = 0;
        waist.vel = {0.5f, 0, 0};
        jchain_set_update(s);
        EXPECT_GE(waist.tip.x, c.tip_x_min);
        EXPECT_LE(waist.tip.x, c.tip_x_max);
        const float len = std::sqrt(waist.tip.x * waist.tip.x + waist.tip.y * waist.tip.y);
        EXPECT_NEAR(len, 0.5f, 1e-3f);  // the link keeps its length
        field.close();
    }
}

TEST(JointChainPresets, TreeRowsAndPool) {
    jchain_globals_reset();
    EXPECT_EQ(jchain_preset(2, 6)->parent, 5);
    EXPECT_EQ(jchain_preset(3, 6)->parent, -1);
    EXPECT_EQ(jchain_preset(3, 7)->parent, 4);
    EXPECT_EQ(jchain_preset(6, 0), nullptr);
    EXPECT_EQ(jchain_preset(0, 31), nullptr);
    int made = 0;
    while (jchain_set_create()) ++made;
    EXPECT_EQ(made, JCHAIN_POOL);
    jchain_set_update(nullptr);
    jchain_set_sync(nullptr, nullptr);
    jchain_apply_impulse(0, Vec3{1, 0, 0}, nullptr);
    jchain_globals_reset();
}

}  // namespace
