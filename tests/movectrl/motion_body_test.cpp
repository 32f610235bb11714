// The robot body as the motion state plays it: the aim pitch turns the upper half's bones
// within the aim bone's range, and the root motion of a motion that frees the root is handed
// to the movement once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "model/motctl.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "movectrl/robmotion.h"

namespace {

constexpr int kBones = 53;  // the crew skeleton: its body reads bones up to 52

class BodyMotion : public ::testing::Test {
protected:
    RobModel* robot = nullptr;
    RobMotionModel model;
    void SetUp() override {
        mtx_init();
        std::string err;
        MotBoneImage bones;
        const std::vector<uint8_t> bimg = mot_bone_write({mot_demo_skeleton(0, kBones)});
        ASSERT_TRUE(mot_bone_parse(bimg.data(), bimg.size(), bones, err)) << err;
        motion_data_install_bones(std::move(bones));
        MotionSetImage set;
        // Motion 0 stands still: every bone keeps its rest turn, so only the aim turns them.
        ASSERT_TRUE(motion_set_parse(motion_set_write({mot_demo_motion(kBones, 30, 0, 0)}), set, err)) << err;
        motion_data_install_set(0, std::move(set));
        motctl_set_time_factor(1.0f);
        motion_bodies_init();
        robot = rob_model_create();
        ASSERT_NE(robot, nullptr);
        rob_model_set_kind(robot, 0);
        model.model = robot;
        for (int half : {0, 1}) model.set_motion(half, 0);
    }
    void TearDown() override {
        rob_model_destroy(robot);
        motion_bodies_free_all();
        motctl_free_all();
        motion_data_release();
    }
    Mat4 chest() const { return *rob_body_world_matrix(robot->body, 2); }  // MUNE_A, upper half
};

// The pitch of the chest's forward (-z) direction in `aimed` against the same bone unaimed.
float pitch_between(const Mat4& aimed, const Mat4& rest) {
    // A = aimed x rest^T on the rotation parts; its forward is -(column 2).
    float a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            a[r][c] = 0;
            for (int k = 0; k < 3; ++k) a[r][c] += aimed.m[r * 4 + k] * rest.m[c * 4 + k];
        }
    return std::asin(-a[1][2]);
}

// The controller's pitch (positive looking down) reaches the chest turned the other way round
// about x, 30 degrees up and 45 down at most; the application's hand-over gives the same.
TEST_F(BodyMotion, AimPitchTurnsTheUpperBonesWithinTheAimBonesRange) {
    rob_body_update(robot->body, 0);
    const Mat4 rest = chest();
    const struct {
        float pitch, shown;
    } cases[] = {{0.3f, -0.3f}, {1.0f, -0.7853982f}, {-1.0f, 0.5235988f}, {-0.2f, 0.2f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        model.set_orientation(Vec3{0, 0, 0}, Vec3{c.pitch, float(M_PI), 0});
        rob_body_update(robot->body, 0);
        EXPECT_NEAR(pitch_between(chest(), rest), c.shown, 1e-4f) << c.pitch;
        EXPECT_NEAR(model.aim_pitch(), c.shown, 1e-6f);
        // The application hands over its clamped, negated pitch: the bones follow it.
        model.set_orientation(Vec3{0, 0, 0}, Vec3{0.0f, float(M_PI), 0});
        model.set_aim_pitch(c.shown);
        rob_body_update(robot->body, 0);
        EXPECT_NEAR(pitch_between(chest(), rest), c.shown, 1e-4f) << c.pitch;
    }
    // The legs stay as they stand.
    const Mat4 leg = *rob_body_world_matrix(robot->body, 15);
    model.set_orientation(Vec3{0, 0, 0}, Vec3{0.7f, float(M_PI), 0});
    rob_body_update(robot->body, 0);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(rob_body_world_matrix(robot->body, 15)->m[k], leg.m[k], 1e-5f);
    // A pitch that is not a number keeps the last one.
    model.set_aim_pitch(std::nanf(""));
    EXPECT_NEAR(model.aim_pitch(), -0.7f, 1e-6f);
}

// The body's root travel goes to the movement only while the flags word frees the root, and
// once: a second call, or one after a locked frame, gives none.
TEST_F(BodyMotion, RootTravelIsTakenOnceAndOnlyWithAFreeRoot) {
    MotionBody* b = rob_body_fields(robot->body);
    ASSERT_NE(b, nullptr);
    Vec3 t{9, 9, 9};
    EXPECT_FALSE(model.take_root_travel(t)) << "no word handed over yet";
    const struct {
        uint32_t set, clear;
        bool taken;
    } words[] = {{0x160100, 0, false}, {0x100, 0x160000, true}, {0x20100, 0, false}};  // one lock is a lock
    for (const auto& w : words) {
        model.set_flag_word(w.set, w.clear);
        b->world_root_travel = Vec3{0.25f, 0.5f, -0.75f};
        EXPECT_EQ(model.take_root_travel(t), w.taken) << std::hex << w.set;
        EXPECT_FLOAT_EQ(t.x, w.taken ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(t.y, 0.0f) << "the movement keeps its own height";
        EXPECT_FLOAT_EQ(t.z, w.taken ? -0.75f : 0.0f);
        model.take_root_travel(t);
        EXPECT_FLOAT_EQ(t.x, 0.0f) << "taken once";
        EXPECT_FLOAT_EQ(t.z, 0.0f);
    }
    model.set_flag_word(0x100, 0x160000);
    b->world_root_travel = Vec3{std::nanf(""), 0, 0};
    EXPECT_FALSE(model.take_root_travel(t));
    EXPECT_FLOAT_EQ(t.x, 0.0f);
}

// The stance the application chooses (the close-combat move of the upper half, 0 none) is the
// model's held-item posture; a model without a stance handed over keeps its own.
TEST_F(BodyMotion, TheStanceIsTheModelsHeldItemPosture) {
    robot->held_item = 0;
    for (const int s : {1, 2, 3, 4, 5, 6, 7, 0}) {
        model.set_stance(s);
        EXPECT_EQ(robot->held_item, s);
        EXPECT_EQ(model.stance(), s);
    }
    robot->held_item = 3;
    model.set_stance(-1);
    EXPECT_EQ(robot->held_item, 3);
}

// The robot's top is the model's size row above where the movement placed it this frame (the
// model's own position before that); without a kind row there is no top.
TEST_F(BodyMotion, TheTopIsTheSizeRowAboveThePlacedPosition) {
    robot->position = Vec3{0, 2.0f, 0};
    mtx_push_identity();
    mtx_translate_vec(Vec3{0, 2.0f, 0});
    rob_body_update(robot->body, 0);
    mtx_pop();
    Vec3 size;
    ASSERT_TRUE(rob_model_size(robot, &size));
    EXPECT_GT(size.y, 0.5f) << "the crew figure stands above its feet";
    float top = 0;
    ASSERT_TRUE(model.top_height(top));
    EXPECT_NEAR(top, 2.0f + size.y, 1e-5f);
    model.set_position(Vec3{1, 7.5f, 0});
    ASSERT_TRUE(model.top_height(top));
    EXPECT_NEAR(top, 7.5f + size.y, 1e-5f);
    robot->kind_row = nullptr;
    EXPECT_FALSE(model.top_height(top));
}

// The ground the movement found this frame is what the model's next update works with: its
// own probe is left out once, and the next update without a handover probes again.
TEST_F(BodyMotion, TheMovementsGroundContactStandsForTheModelsProbe) {
    RobGroundContact g;
    g.ground_hit = 0x12340005;
    g.ride_handle = int32_t(0xC1000003u);
    g.foot_hit[0] = 0x12340006;
    g.foot_hit[1] = -1;  // no ground under the right foot
    g.ground_point = Vec3{1, 2, 3};
    g.foot_point[0] = Vec3{0.8f, 2.1f, 3};
    g.foot_point[1] = Vec3{1.2f, 1.9f, 3};
    model.set_ground_contact(g);
    rob_model_probe_ground(robot);
    const RobGround& r = robot->ground;
    EXPECT_EQ(r.hit_id[0], 0x12340005u);
    EXPECT_EQ(r.hit_id[1], 0x12340006u);
    EXPECT_EQ(r.hit_id[2], 0u);
    EXPECT_EQ(r.owner[0], 0xC1000003u);
    EXPECT_EQ(r.owner[1], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(r.point[1].y, 2.1f);
    EXPECT_FLOAT_EQ(r.point[2].x, 1.2f);
    EXPECT_FLOAT_EQ(r.point[0].z, 3.0f);
    EXPECT_FALSE(robot->flags & RM_SKIP_PROBE) << "left out once";
    rob_model_probe_ground(robot);  // no world: nothing found under the feet
    EXPECT_EQ(robot->ground.hit_id[0], 0u);
    EXPECT_EQ(robot->ground.hit_id[1], 0u);
    RobMotionModel bare;
    bare.set_ground_contact(g);  // without a model: nothing to hand over, and no fault
}

// A motion that ran past its end carries the frames beyond it into the next motion, unless
// the half was marked changed: then the next motion starts one step in.
TEST_F(BodyMotion, AHalfMarkedChangedStartsItsNextMotionWithoutTheCarriedFrames) {
    for (const bool marked : {false, true}) {
        model.set_motion(0, 0);
        rob_body_update(robot->body, 0);  // frame 1
        model.set_speed(0, 0.5f);
        for (int i = 0; i < 57; ++i) rob_body_update(robot->body, 0);
        ASSERT_NEAR(rob_body_frame_lower(robot->body), 29.5f, 1e-4f);
        model.set_motion(0, 0);  // at speed 1 the old motion ends half a frame past its 30
        if (marked) model.mark_changed(0);
        rob_body_update(robot->body, 0);
        EXPECT_NEAR(rob_body_frame_lower(robot->body), marked ? 1.0f : 0.5f, 1e-4f) << marked;
    }
}

// The motion offsets 17 and 18 are the lower half's foot targets of the next pose (the demo
// skeletons solve no IK, so the targets are read where the body keeps them); zero offsets are
// no targets, and a target lasts one pose.
TEST_F(BodyMotion, MotionOffsetsAreTheLowerHalfsFootTargetsWhenNotZero) {
    const MotionBody* b = rob_body_get(robot->body);
    ASSERT_NE(b, nullptr);
    MotionControl* lo = motctl_get(b->lower);
    ASSERT_NE(lo, nullptr);
    model.set_offsets(Vec3{0, 0, 0}, Vec3{0, 0, 0});
    EXPECT_EQ(lo->ik[0].mode, 0u);
    EXPECT_EQ(lo->ik[1].mode, 0u);
    model.set_offsets(Vec3{0, 0.3f, 0}, Vec3{0, 0, 0.2f});
    EXPECT_EQ(lo->ik[0].mode, 2u);  // added to the first foot's target
    EXPECT_FLOAT_EQ(lo->ik[0].v.y, 0.3f);
    EXPECT_EQ(lo->ik[1].mode, 2u);
    EXPECT_FLOAT_EQ(lo->ik[1].v.z, 0.2f);
    rob_body_update(robot->body, 0);
    EXPECT_EQ(lo->ik[0].mode, 0u) << "handed over for one pose";
    EXPECT_EQ(lo->ik[1].mode, 0u);
    model.set_offsets(Vec3{0, 0.3f, 0}, Vec3{0, 0, 0});
    EXPECT_EQ(lo->ik[0].mode, 2u);
    EXPECT_EQ(lo->ik[1].mode, 0u);
}

}  // namespace
