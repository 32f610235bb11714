// The movement pipeline on the demo stage: a robot walks, dashes, jumps and lands on the
// demo ground (its collision written by our own writer) with fake input; falls are
// clamped; the energy gauge drains and recovers by the table; a replica follows a received
// path; and a seeded run of 10,000 frames stays finite and on the ground. The small rules
// (direction classes, stick curve, damping, gravity, special movements, camera values)
// are checked on their own.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

#include "motion_fixture.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/robparam.h"
#include "movectrl/seqmot.h"
#include "arms/arms.h"
#include "base/quat.h"
#include "player/player.h"
#include "support/test_players.h"
#include "player/player_move.h"
#include "support/fldcol_fixture.h"

namespace {

// Sequences of the walk set: stand, turn, walk, dash, airborne, falling, air walk and
// air dash, each one looping motion. (class, posture) picks the sequence from any other.
struct SeqDef {
    int seq, cls, posture;
};
const SeqDef kSeqs[] = {{1, 0, 0}, {3, 1, 0}, {2, 2, 0}, {4, 3, 0}, {5, 0, 2}, {6, 0, 3}, {7, 2, 2}, {8, 3, 3}, {9, 2, 3}};

SeqmotDesc walk_set() {
    SeqmotDesc d;
    for (int r = 0; r < SEQ_ROWS; ++r) {
        auto& row = d.rows[r];
        row.assign(SEQ_COUNT, both(SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0, M_STAND));
        for (const SeqDef& s : kSeqs) row[size_t(s.seq)] = both(SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0, 100u + uint32_t(s.seq));
    }
    for (const SeqDef& s : kSeqs) d.info[s.seq] = {0, s.cls, s.posture, 0};
    d.info[10] = {0x20, 0, 0, 0};  // a cramped sequence (not reached by the transitions)
    d.info[11] = {0, 0, 2, 5};     // a jump action
    for (int cur = 0; cur <= 9; ++cur)
        for (const SeqDef& s : kSeqs) d.transitions.push_back({cur, 0, s.posture, s.cls, s.seq});
    // Dash and walk requests in the air land on the air sequences.
    for (int cur = 0; cur <= 9; ++cur) {
        d.transitions.push_back({cur, 0, 2, 3, 8});
        d.transitions.push_back({cur, 0, 3, 3, 8});
    }
    return d;
}

class Walk : public FldFixture {
protected:
    TestMotions motions;  // every motion of the walk set lasts 30 frames
    RobMotionModel model;
    std::unique_ptr<RobCtrl> c = std::make_unique<RobCtrl>();
    RobCtrlAssembly assembly;
    uint32_t field = 0, crate = 0;

    // More of the stage (parts of the demo stage's text), written before its bodies are made.
    virtual std::string more_stage() const { return ""; }

    void SetUp() override {
        FldFixture::SetUp();
        if (!more_stage().empty()) {
            std::vector<FldWriteMesh> meshes = demo_meshes(), more;
            std::string err;
            ASSERT_TRUE(fldcol_parse_text(more_stage(), more, err)) << err;
            meshes.insert(meshes.end(), more.begin(), more.end());
            fldcol_shutdown();  // the field collision reads its files when it starts
            write_slot("test", meshes, 2);
            fldcol_init();
        }
        field = demo_body(0);
        crate = demo_body(1);
        const std::vector<uint8_t> file = seqmot_write(walk_set());
        SeqmotData data;
        std::string err;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err)) << err;
        seqmot_install(std::move(data));
        robparam_setup();
        robctrl_set_frame_time(1.f, 1);
        robctrl_construct(*c, &assembly, 0, nullptr, nullptr);
        robctrl_reset(*c);
        robmotion_setup_state(c->motion);
        c->model = &model;
        c->on_ground = 1;
        c->vert_speed = -0.01362034771591425f;
    }
    void TearDown() override {
        robctrl_unregister_body(*c);
        robctrl_set_frame_time(0.f, 1);
        seqmot_unload();
        FldFixture::TearDown();
    }
    // One frame: input through the player movement, the pipeline, the model's players.
    void frame(const PlayerCtrlInput& in) {
        robctrl_write_input(*c, in);
        ASSERT_TRUE(robctrl_run(*c));
        model.tick(1.f);
    }
    void frames(int n, const PlayerCtrlInput& in) {
        for (int i = 0; i < n; ++i) frame(in);
    }
    static PlayerCtrlInput stick(float x, float y, uint32_t on = 0, uint32_t trigger = 0) {
        PlayerCtrlInput in;
        in.stick[0] = x;
        in.stick[1] = y;
        in.on = on;
        in.trigger = trigger;
        return in;
    }
};

TEST_F(Walk, WalksForwardOnTheGroundWithTheAcceleratingSpeed) {
    frames(5, stick(0, 0));
    EXPECT_TRUE(c->on_ground);
    EXPECT_FLOAT_EQ(c->pos.y, 0.f);
    frames(60, stick(0, 1));
    // Walk speed 0.15 per frame, reached by 0.04 of it per frame: about 7.0 units in 60 frames.
    EXPECT_LT(c->pos.z, -6.0f);
    EXPECT_GT(c->pos.z, -8.0f);
    EXPECT_NEAR(c->pos.x, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(c->pos.y, 0.f);
    EXPECT_TRUE(c->on_ground);
    EXPECT_EQ(robmotion_move_class(c->motion, false), 2);
    EXPECT_NEAR(std::sqrt(vec3_dot(c->walk_vel, c->walk_vel)), 0.15f, 1e-4f);
    // Released, the robot stops by the ground drag (0.955 a frame, zero below 0.03).
    frames(60, stick(0, 0));
    EXPECT_EQ(vec3_dot(c->walk_vel, c->walk_vel), 0.f);
    const float z = c->pos.z;
    frames(5, stick(0, 0));
    EXPECT_EQ(c->pos.z, z);
}

TEST_F(Walk, WallOfTheDemoBoxStopsTheWalk) {
    // The box 10..20 x 10..20 stands ahead along +x.
    c->pos = c->anchor = Vec3{0, 0, 15};
    c->rot.y = float(-M_PI / 2);  // facing +x
    robctrl_set_look_angles(c->rot, *c);
    frames(200, stick(0, 1));
    EXPECT_GT(c->pos.x, 7.5f);
    EXPECT_LT(c->pos.x, 10.f - 0.45f);  // the body's probe radius keeps it off the wall
    EXPECT_FLOAT_EQ(c->pos.y, 0.f);
}

TEST_F(Walk, DashCarriesFartherThanAWalkAndEnds) {
    frames(2, stick(0, 0));
    frame(stick(0, 1, 0, ROB_BTN_DASH));
    int dash_frames = 0;
    float fastest = 0.f;
    for (int i = 0; i < 40; ++i) {
        frame(stick(0, 1));
        if (robmotion_move_class(c->motion, false) == 3) ++dash_frames;
        fastest = std::fmax(fastest, std::sqrt(vec3_dot(c->walk_vel, c->walk_vel)));
    }
    // The dash runs at 0.5 a frame and ends once it has lasted more than 10 frames (the
    // frame of the request is the first).
    EXPECT_NEAR(fastest, 0.5f, 1e-4f);
    EXPECT_EQ(dash_frames, 10);
    EXPECT_NE(robmotion_move_class(c->motion, false), 3);
    // At least the dash's 5.5 units, then the slide and the walk: well past a walk's 4.5.
    EXPECT_LT(c->pos.z, -7.0f);
    EXPECT_GT(c->pos.z, -25.0f);
    EXPECT_NEAR(c->pos.x, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(c->pos.y, 0.f);
}

TEST_F(Walk, JumpRisesToTheLimitFallsClampedAndLands) {
    frames(3, stick(0, 0));
    frame(stick(0, 0, ROB_BTN_JUMP, ROB_BTN_JUMP));
    EXPECT_FALSE(c->on_ground);
    EXPECT_EQ(c->loco_state, 2);
    float top = 0.f, slowest = 0.f;
    int air = 0;
    for (int i = 0; i < 400 && (!c->on_ground || air == 0); ++i) {
        frame(stick(0, 0, ROB_BTN_JUMP));
        top = std::fmax(top, c->pos.y);
        slowest = std::fmin(slowest, c->vert_speed);
        ++air;
    }
    // Held at 0.2 a frame until 6.2 above the take-off point, then about 1.3 more while
    // the heavy gravity (0.0136 a frame) takes the rise away.
    EXPECT_GT(top, 7.2f);
    EXPECT_LT(top, 7.8f);
    // The fall under the jump's lift is clamped at the terminal speed 0.08.
    EXPECT_GE(slowest, -0.08f - 1e-5f);
    EXPECT_TRUE(c->on_ground);
    EXPECT_FLOAT_EQ(c->pos.y, 0.f);
    EXPECT_GT(air, 60);
    frames(3, stick(0, 0));
    EXPECT_FLOAT_EQ(c->vert_speed, -0.01362034771591425f);  // a grounded robot rests
    EXPECT_EQ(robmotion_posture(c->motion, false), 0);
}

TEST_F(Walk, DropWithoutJumpFallsUnclampedOntoTheCrate) {
    // The crate (-5..5 x -45..-35, 6 high) catches a robot dropped above it.
    c->pos = c->anchor = Vec3{0, 20, -40};
    c->on_ground = 0;
    c->vert_speed = 0.f;
    float fastest = 0.f;
    for (int i = 0; i < 200 && !(c->on_ground && i > 0); ++i) {
        frame(stick(0, 0));
        fastest = std::fmin(fastest, c->vert_speed);
    }
    EXPECT_TRUE(c->on_ground);
    EXPECT_FLOAT_EQ(c->pos.y, 6.f);
    EXPECT_LT(fastest, -0.2f);  // no jump: the clamp state stays 0
}

TEST_F(Walk, ReplicaFollowsAReceivedPath) {
    c->ctrl_kind = 2;
    robctrl_set_move_mode(*c, 6);
    c->net_pos = Vec3{0, 0, 0};
    c->net_vel = Vec3{0.1f, 0, 0};
    c->net_has_vel = 1;
    float worst = 0.f;
    for (int i = 0; i < 120; ++i) {
        // A position arrives every fourth frame; between them the target runs ahead.
        if (i % 4 == 0) c->net_pos = Vec3{0.1f * float(i), 0, 0};
        frame(stick(0, 0));
        if (i > 30) worst = std::fmax(worst, std::fabs(c->pos.x - c->net_pos.x));
    }
    EXPECT_LT(worst, 0.35f);
    EXPECT_NEAR(c->pos.x, 12.f, 0.5f);
    EXPECT_FLOAT_EQ(c->pos.y, 0.f);
    // A report 10 units away is taken at once.
    c->net_has_vel = 0;
    c->net_vel = Vec3{0, 0, 0};
    c->net_pos = Vec3{c->pos.x, 0, c->pos.z + 10.f};
    const float z0 = c->pos.z;
    frame(stick(0, 0));
    EXPECT_NEAR(c->pos.z, z0 + 10.f, 1e-3f);
}

TEST_F(Walk, SeededRunStaysFiniteAndOnTheGround) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    PlayerCtrlInput in;
    int grounded = 0, airborne = 0, dashing = 0;
    float path = 0.f, top = 0.f;
    for (int i = 0; i < 10000; ++i) {
        if (i % 30 == 0) {
            in = PlayerCtrlInput{};
            in.stick[0] = u(rng);
            in.stick[1] = u(rng);
            in.stick[2] = u(rng);
            const float r = u(rng);
            if (r > 0.8f) in.trigger = ROB_BTN_JUMP, in.on = ROB_BTN_JUMP;
            else if (r < -0.8f) in.trigger = ROB_BTN_DASH;
        } else {
            in.trigger = 0;
        }
        // Keep to the middle of the field.
        if (std::fabs(c->pos.x) > 60.f || std::fabs(c->pos.z) > 60.f) {
            robctrl_set_look_angles(Vec3{0, std::atan2(c->pos.x, c->pos.z), 0}, *c);
            c->rot.y = std::atan2(c->pos.x, c->pos.z);
            in.stick[0] = 0.f, in.stick[1] = 1.f, in.stick[2] = 0.f;
        }
        frame(in);
        ASSERT_TRUE(std::isfinite(c->pos.x) && std::isfinite(c->pos.y) && std::isfinite(c->pos.z)) << "frame " << i;
        ASSERT_TRUE(std::isfinite(c->vert_speed) && std::isfinite(c->energy)) << "frame " << i;
        ASSERT_GE(c->pos.y, -0.001f) << "frame " << i;
        ASSERT_LT(std::fabs(c->pos.x), 100.f);
        ASSERT_LT(std::fabs(c->pos.z), 100.f);
        if (c->on_ground) ++grounded;
        else ++airborne;
        path += std::sqrt(point_dist_sq(&c->pos, &c->prev_pos));
        top = std::fmax(top, c->pos.y);
        if (robmotion_move_class(c->motion, false) == 3) ++dashing;
    }
    // The run walks, dashes and jumps: well over a thousand units, a jump's height.
    EXPECT_GT(grounded, 5000);
    EXPECT_GT(airborne, 1000);
    EXPECT_GT(dashing, 100);
    EXPECT_GT(path, 500.f);
    EXPECT_GT(top, 7.f);
}

// ---- the energy gauge ----

class Energy : public Walk {
protected:
    void SetUp() override {
        Walk::SetUp();
        RobParamFileRow rows[2] = {robparam_default_row(0), robparam_default_row(1)};
        rows[0].v[0x120 / 4] = 0.1f;  // jump hold, per frame
        robparam_install(robparam_default_common(), rows);
        c->params = robparam_row(0);
        c->energy_max = 1.f;
        c->energy = 1.f;
    }
    void TearDown() override {
        robparam_setup();
        Walk::TearDown();
    }
};

TEST_F(Energy, DrainsLocksAndRefillsByTheTable) {
    // In the air after a jump nothing recovers: 0.1 a frame empties the gauge in 10 frames.
    c->on_ground = 0;
    int frames_to_empty = 0;
    while (c->energy > 0.f && frames_to_empty < 50) {
        c->jump_phase = 2;
        robctrl_update_energy(*c);
        ++frames_to_empty;
    }
    EXPECT_EQ(frames_to_empty, 10);
    EXPECT_EQ(c->energy_lock, 120);
    EXPECT_EQ(c->overheat, 1);
    // Resting on the ground: the lock is worked off by the regeneration 2 a frame.
    c->on_ground = 1;
    int frames_locked = 0;
    while (c->energy <= 0.f && frames_locked < 500) {
        c->jump_phase = 0;
        robctrl_update_energy(*c);
        ++frames_locked;
    }
    EXPECT_EQ(frames_locked, 60);
    EXPECT_EQ(c->energy, 1.f);
    // Partial gauges recover regen / 120 a frame.
    c->energy = 0.5f;
    robctrl_update_energy(*c);
    EXPECT_FLOAT_EQ(c->energy, 0.5f + 2.f / 120.f);
    // A replica's gauge never changes here.
    c->ctrl_kind = 2;
    c->jump_phase = 2;
    robctrl_update_energy(*c);
    EXPECT_FLOAT_EQ(c->energy, 0.5f + 2.f / 120.f);
}

TEST_F(Energy, LockEndsEvenWithRegenerationBelowOneAFrame) {
    assembly.energy_regen = 0.5f;
    c->energy = 0.05f;
    c->jump_phase = 2;
    robctrl_update_energy(*c);
    ASSERT_EQ(c->energy_lock, 120);
    int n = 0;
    while (c->energy <= 0.f && n < 1000) {
        c->jump_phase = 0;
        robctrl_update_energy(*c);
        ++n;
    }
    EXPECT_EQ(n, 120);
    EXPECT_EQ(c->energy, 1.f);
}

// A dash pays its cost once, in the frame it enters, and its entry bit lasts that frame only.
TEST_F(Energy, DashIsChargedOnceAndItsEntryBitLastsOneFrame) {
    RobParamFileRow rows[2] = {robparam_default_row(0), robparam_default_row(1)};
    rows[0].v[0x12C / 4] = 0.125f;  // dash on the ground
    robparam_install(robparam_default_common(), rows);
    c->params = robparam_row(0);
    assembly.dash_cost_mul = 2.f;
    frames(2, stick(0, 0));
    ASSERT_EQ(c->energy, 1.f);
    const float cost = assembly.energy_cost_base * c->params.at(0x10C) * assembly.energy_cost_mul * 0.125f * 2.f;
    ASSERT_GT(cost, 0.f);
    frame(stick(0, 1, 0, ROB_BTN_DASH));
    int dash_frames = (robmotion_move_class(c->motion, false) == 3) ? 1 : 0, bit_frames = 0;
    if (c->motion.state & RM_DASH3_ENTERED) ++bit_frames;
    float after_entry = c->energy, last_dash = c->energy;
    for (int i = 0; i < 40; ++i) {
        const bool was_dashing = robmotion_move_class(c->motion, false) == 3;
        frame(stick(0, 1));
        const bool dashing = robmotion_move_class(c->motion, false) == 3;
        if (c->motion.state & RM_DASH3_ENTERED) {
            ++bit_frames;
            EXPECT_TRUE(dashing && !was_dashing) << "frame " << i;
        }
        if (dashing) {
            if (!was_dashing) after_entry = c->energy;
            ++dash_frames;
            last_dash = c->energy;
        }
    }
    ASSERT_EQ(dash_frames, 11);  // the frame of the request and the ten after it
    EXPECT_EQ(bit_frames, 1);
    EXPECT_FLOAT_EQ(after_entry, 1.f - cost);
    EXPECT_EQ(last_dash, after_entry);  // no further charge, no recovery while dashing
}

TEST_F(Energy, DashingNeverRecovers) {
    c->energy = 0.5f;
    c->motion.lower_seq = 4;  // class 3
    robctrl_update_energy(*c);
    EXPECT_EQ(c->energy, 0.5f);
}

// ---- rules and steps on their own ----

TEST(MoveRules, DirectionClassesAndStickCurve) {
    struct Case {
        float w;
        int c4, c9;
    } cases[] = {
        {0.f, 0, 0},     {0.3f, 0, 0},       {-0.5f, 0, 6},      {float(0.3 * M_PI), 2, 2}, {float(-0.3 * M_PI), 3, 3},
        {float(0.7 * M_PI), 1, 7}, {float(-0.7 * M_PI), 1, 8}, {float(-M_PI), 1, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(dir_class4(k.w), k.c4) << k.w;
        EXPECT_EQ(dir_class9(k.w), k.c9) << k.w;
    }
    EXPECT_FLOAT_EQ(dir_relative_yaw(Vec3{0, 0, -1}, 0.f), 0.f);
    EXPECT_NEAR(dir_relative_yaw(Vec3{1, 0, 0}, 0.f), float(M_PI / 2), 1e-5f);
    EXPECT_NEAR(std::fabs(dir_relative_yaw(Vec3{0, 0, 1}, 0.f)), float(M_PI), 1e-5f);
    const float sticks[][2] = {{0.3f, 0.f}, {0.45f, 0.2f}, {0.6f, 0.4f}, {0.7f, 0.6f}, {0.9f, 0.8f}, {2.f, 1.f}};
    for (const auto& s : sticks) EXPECT_FLOAT_EQ(stick_level(s[0]), s[1]) << s[0];
}

TEST(MoveRules, SpecialMovements) {
    RobCtrl c;
    TestMotions motions({{M_STAND, 100}});
    RobMotionModel model;
    model.set_motion(0, M_STAND);
    model.set_motion(1, M_STAND);
    c.model = &model;
    robctrl_set_frame_time(1.f, 1);
    // Glide attack 4 spins at most two full turns; the closing phase wraps and decays it.
    c.glide_attack4.owner = &c;
    move_ctrl_begin(0, c.glide_attack4, c, Vec3{0, 0, 0}, Vec3{0, 0, 0});
    c.motion.upper_phase = 1;
    for (int i = 0; i < 300; ++i) c.glide_attack4.update(c);
    EXPECT_LE(c.glide_attack4.roll, 12.566371f);
    EXPECT_GT(c.glide_attack4.roll, 12.0f);
    c.motion.upper_phase = 2;
    c.glide_attack4.update(c);
    EXPECT_NEAR(c.glide_attack4.roll, 0.f, 1e-3f);
    // A stomp never falls faster than 2.0 a frame.
    c.on_ground = 0;
    move_ctrl_begin(0, c.stamp, c, Vec3{0, 0, 0}, Vec3{0, 0, 0});
    c.motion.upper_phase = 0;
    for (int i = 0; i < 100; ++i) c.stamp.update(c);
    EXPECT_FLOAT_EQ(c.stamp.vert_speed, -2.f);
    // After-fire: hangs when started high above the ground.
    c.pos = Vec3{0, 10, 0};
    c.ground_point = Vec3{0, 0, 0};
    c.motion.lower_seq = 0;
    move_ctrl_begin(0, c.after_fire, c, Vec3{0, 0, 0}, Vec3{0, 0, 0});
    c.after_fire.update(c);
    EXPECT_NEAR(c.after_fire.vert_speed, -0.0027240694f, 1e-7f);
    // Glide attack 3 without a robot model (no motion length) neither divides by zero nor
    // moves on.
    c.model = nullptr;
    move_ctrl_begin(0, c.glide_attack3, c, Vec3{0, 5, 0}, Vec3{0, 0, 0});
    c.motion.upper_phase = 0;
    c.glide_attack3.update(c);
    EXPECT_TRUE(std::isfinite(c.glide_attack3.vert_speed));
    EXPECT_FLOAT_EQ(c.glide_attack3.target.y, 6.f);
    robctrl_set_frame_time(0.f, 1);
}

TEST_F(Walk, DampingRaisedToTheWholeFrameCount) {
    const float keep = c->params.drag_keep[0];
    struct Case {
        float s;
        float power;
    } cases[] = {{2.f, 2.f}, {0.5f, 1.f}, {2.5f, 3.f}};
    for (const Case& k : cases) {
        c->ext_vel = Vec3{1, 0, 0};
        robctrl_set_frame_time(k.s, int(k.s));
        robctrl_update_locomotion(*c, 0);
        EXPECT_NEAR(c->ext_vel.x, std::pow(keep, k.power), 1e-5f) << k.s;
    }
    c->ext_vel = Vec3{0.031f, 0, 0};
    robctrl_set_frame_time(1.f, 1);
    robctrl_update_locomotion(*c, 0);
    EXPECT_EQ(c->ext_vel.x, 0.f);  // below the minimum speed after damping
}

TEST_F(Walk, GravityUsesTheElapsedTimeWhole) {
    c->pos = c->anchor = Vec3{0, 10, 0};
    c->on_ground = 0;
    c->vert_speed = 0.f;
    robctrl_set_frame_time(0.5f, 0);
    robctrl_update_position(*c, 0);
    EXPECT_NEAR(c->vert_speed, 0.5f * -0.01362034771591425f, 1e-7f);
    robctrl_set_frame_time(1.5f, 1);
    c->vert_speed = 0.f;
    robctrl_update_position(*c, 0);
    EXPECT_NEAR(c->vert_speed, 1.5f * -0.01362034771591425f, 1e-7f);
}

TEST_F(Walk, PositionThatIsNotANumberNeverArrives) {
    c->pos = c->anchor = Vec3{1, 0, 2};
    c->walk_vel = Vec3{NAN, 0, 0};
    c->move_input = Vec3{0, 0, -1};
    robctrl_update_position(*c, 0);
    EXPECT_EQ(c->pos.x, 1.f);
    EXPECT_EQ(c->pos.z, 2.f);
    EXPECT_EQ(c->move_input.z, 0.f);
    EXPECT_EQ(c->walk_vel.x, 0.f);
    // A replica's received velocity is refused the same way.
    c->ctrl_kind = 2;
    robctrl_set_move_mode(*c, 6);
    c->net_has_vel = 1;
    c->net_vel = Vec3{INFINITY, 0, 0};
    c->net_pos = c->pos;
    robctrl_update_position(*c, 0);
    EXPECT_EQ(c->pos.x, 1.f);
    EXPECT_TRUE(std::isfinite(c->net_pos.x));
    EXPECT_EQ(c->net_vel.x, 0.f);
}

TEST_F(Walk, CameraValuesByClassAndDirection) {
    CameraFollowParams p;
    c->motion.lower_seq = 1;
    robctrl_get_camera_params(*c, &p);
    EXPECT_FLOAT_EQ(p.rate, 0.35f);
    EXPECT_EQ(p.mode, 0);
    c->motion.lower_seq = 4;  // dash, class 3
    c->motion.move_dir_latched = 0;
    robctrl_get_camera_params(*c, &p);
    EXPECT_FLOAT_EQ(p.rate, 0.03f);
    EXPECT_EQ(p.mode, 5);
    EXPECT_FLOAT_EQ(p.param, 3.f);
    p.reserved = 0x100;
    robctrl_get_camera_params(*c, &p);
    EXPECT_FLOAT_EQ(p.rate, 0.5f);
    EXPECT_EQ(p.mode, 4);
    EXPECT_EQ(p.reserved, 0);
    robctrl_get_camera_params(*c, nullptr);
}

TEST_F(Walk, BodyScaleShrinksAtOnceAndRecoversSlowly) {
    Vec3 p = c->pos;
    c->motion.lower_seq = 10;
    robctrl_body_sweep(*c, p, nullptr, c->pos, nullptr);
    EXPECT_FLOAT_EQ(c->body_scale, 0.5f);
    c->motion.lower_seq = 1;
    for (int i = 0; i < 4; ++i) robctrl_body_sweep(*c, p, nullptr, c->pos, nullptr);
    EXPECT_NEAR(c->body_scale, 0.6f, 1e-5f);
    for (int i = 0; i < 40; ++i) robctrl_body_sweep(*c, p, nullptr, c->pos, nullptr);
    EXPECT_FLOAT_EQ(c->body_scale, 1.f);
    EXPECT_EQ(c->body_samples, 3);  // this cabinet's robot samples its whole body
}

TEST_F(Walk, AirStepPushesOnlyInANewStickDirection) {
    assembly.air_step_dir = 1;
    RobMotion& m = c->motion;
    const auto step = [&](int dir) {
        m.upper_seq = 11;
        m.upper_phase = 2;
        m.jump_step = 0;
        m.motion_flags |= 8u | 16u;
        c->stick_dir4 = dir;
        robctrl_finish_frame(*c, 0, 0);
    };
    step(2);
    EXPECT_EQ(m.jump_step, 1);
    EXPECT_EQ(m.jump_kind, 3);
    EXPECT_EQ(c->air_step_started, 1);
    EXPECT_NEAR(c->impulse_vel.x, -0.55f, 1e-6f);
    EXPECT_EQ(m.jump_dir, 2);
    step(2);  // the same direction again: no second push
    EXPECT_EQ(vec3_dot(c->impulse_vel, c->impulse_vel), 0.f);
    step(1);  // stick direction 1 is recorded as 0
    EXPECT_NEAR(c->impulse_vel.z, -0.55f, 1e-6f);
    EXPECT_EQ(m.jump_dir, 0);
}

TEST_F(Walk, FallClampStates) {
    struct Case {
        int from, phase;
        float lift;
        int to;
    } cases[] = {{0, 1, 0, 1}, {0, 0, 0, 0}, {1, 4, 0, 3}, {1, 2, 0, 2}, {1, 0, 0.1f, 3},
                 {2, 3, 0, 1}, {2, 4, 0, 3}, {2, 0, 0, 0}, {3, 0, 0.1f, 3}, {3, 0, 0, 0}};
    c->on_ground = 0;
    for (const Case& k : cases) {
        c->fall_clamp = k.from;
        c->jump_phase = uint8_t(k.phase);
        c->lift = k.lift;
        robctrl_update_fall_clamp(*c);
        EXPECT_EQ(c->fall_clamp, k.to) << k.from << " " << k.phase;
    }
}

}  // namespace

// ---- the throw of a launcher ----

// A thrown robot flies as a launched one: straight up at sqrt(2 g d) it rises d (to within
// one frame's rise) under the heavy gravity; its horizontal speed dies away by the drag
// complement 3 of its row (row 1 for a robot of kind 3).
TEST(ThrowStep, RisesByTheHeavyGravityAndKeepsTheRowsDrag) {
    RobParamFileRow rows[2] = {robparam_default_row(0), robparam_default_row(1)};
    rows[1].v[0x00C / 4] = 0.05f;
    robparam_install(robparam_default_common(), rows);
    const float g = 0.013620348f, d = 50.f, v0 = std::sqrt(2.f * g * d);
    Vec3 p{0, 0, 0}, v{0, v0, 0};
    float top = 0;
    int frames = 0;
    while (v.y > 0.f && frames < 1000) {
        robmove_throw_step(&p, &v, false);
        top = std::fmax(top, p.y);
        ++frames;
    }
    EXPECT_GE(top, d);
    EXPECT_LE(top, d + v0);
    EXPECT_NEAR(float(frames), v0 / g, 1.5f);
    const struct {
        bool kind3;
        float keep;
    } cases[] = {{false, 1.f - 0.0178f}, {true, 1.f - 0.05f}};
    for (const auto& c : cases) {
        Vec3 q{1, 2, 3}, w{0.5f, 0.25f, -1.f};
        robmove_throw_step(&q, &w, c.kind3);
        EXPECT_NEAR(w.x, 0.5f * c.keep, 1e-6f) << c.kind3;
        EXPECT_NEAR(w.z, -c.keep, 1e-6f) << c.kind3;
        EXPECT_NEAR(q.x, 1.f + 0.5f * c.keep, 1e-6f) << c.kind3;
        EXPECT_NEAR(q.y, 2.25f, 1e-6f) << c.kind3;  // moved by the speed before gravity acts
        EXPECT_NEAR(w.y, 0.25f - g, 1e-6f) << c.kind3;
    }
    robmove_throw_step(nullptr, &v, false);  // nothing to step: no crash
    robparam_setup();
}

// The player code's questions answered from this controller: a look turned far from the
// body turns the robot in place (the turn flag), an about-turn widens the camera's view,
// and both end with the turn; a charge lock on the held weapon locks the player's actions
// and keeps the trigger from firing.
class WalkPlayer : public Walk {
protected:
    TestPlayers players;
    void SetUp() override {
        Walk::SetUp();
        players.records[0].robctrl = c.get();
        players.records[0].flags |= pflag::HERE;
    }
    void TearDown() override {
        players.records[0].robctrl = nullptr;
        Walk::TearDown();
    }
    // One frame with the look held at `yaw` (the stick would turn the look with the body).
    void look_frame(float yaw) {
        robctrl_set_look_angles(Vec3{0.f, yaw, 0.f}, *c);
        ASSERT_TRUE(robctrl_run(*c));
        model.tick(1.f);
    }
};

TEST_F(WalkPlayer, ALookTurnedFarTurnsInPlaceUntilTheTurnEnds) {
    const struct {
        float turn;
        bool turns, wide;
    } cases[] = {{0.5f, false, false}, {1.0f, true, false}, {2.0f, true, false}, {3.0f, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.turn);
        robctrl_reset(*c);
        robmotion_setup_state(c->motion);
        c->model = &model;
        c->on_ground = 1;
        frames(3, stick(0, 0));
        EXPECT_FALSE(robot_turn_flag(0));
        const float yaw = angle_wrap_pi(c->rot.y + k.turn);
        look_frame(yaw);
        EXPECT_EQ(robot_turn_flag(0), k.turns);
        EXPECT_EQ(robot_wide_view_flag(0), k.wide);
        if (!k.turns) continue;
        EXPECT_EQ(c->move_mode, 2);
        // The turn motion (30 frames) plays out and the turn ends.
        int frames_turning = 1;
        while (robot_turn_flag(0) && frames_turning < 200) {
            look_frame(yaw);
            ++frames_turning;
        }
        EXPECT_FALSE(robot_turn_flag(0));
        EXPECT_FALSE(robot_wide_view_flag(0));
        EXPECT_GE(frames_turning, 20);
        EXPECT_LT(frames_turning, 200);
    }
}

TEST_F(WalkPlayer, AChargeLockOnTheHeldWeaponLocksThePlayersActions) {
    ArmsUnit unit{};
    unit.slot_count = 1;
    unit.current = &unit.slots[0];
    c->motion.main_unit = &unit;
    frames(2, stick(0, 0));
    EXPECT_FALSE(player_action_locked(0));
    unit.slots[0].charge_lock = 30;
    unit.flags = 0;
    frame(stick(0, 0));
    EXPECT_TRUE(player_action_locked(0));
    EXPECT_EQ(unit.flags & 0x180000u, 0x180000u);  // the trigger gate's busy bits
    unit.slots[0].charge_lock = 0;
    EXPECT_FALSE(player_action_locked(0));
    players.records[0].flags &= ~pflag::HERE;  // a remote player: its report's bit 13 instead
    unit.slots[0].charge_lock = 30;
    EXPECT_FALSE(player_action_locked(0));
    players.records[0].net_snapshot.flag = 0x2000u;
    EXPECT_TRUE(player_action_locked(0));
    c->motion.main_unit = nullptr;
}

// ---- root motion ----

namespace {

// A motion that frees the root (the flags word the application hands over for the melee
// arms) carries a standing robot by the body's root travel, through the walls' sweep; with
// the root locked, or replicated from another cabinet, the travel moves nothing.
TEST_F(Walk, AFreedRootCarriesTheRobotByTheMotionsTravel) {
    model.model = motions.robot();
    ASSERT_NE(model.model, nullptr);
    MotionBody* b = rob_body_fields(model.model->body);
    ASSERT_NE(b, nullptr);
    frames(5, stick(0, 0));
    const Vec3 start = c->pos;
    // Each frame the application's word of the last frame stands: free, then locked.
    for (int k = 0; k < 10; ++k) {
        model.set_flag_word(0x100, 0x160000);
        b->world_root_travel = Vec3{0.05f, 0.3f, -0.1f};
        frame(stick(0, 0));
    }
    EXPECT_NEAR(c->pos.x - start.x, 0.5f, 1e-4f);
    EXPECT_NEAR(c->pos.z - start.z, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c->pos.y, start.y) << "the root's height is not the robot's";
    const Vec3 at = c->pos;
    for (int k = 0; k < 5; ++k) {
        model.set_flag_word(0x160100, 0);
        b->world_root_travel = Vec3{0.05f, 0, -0.1f};
        frame(stick(0, 0));
    }
    EXPECT_FLOAT_EQ(c->pos.x, at.x);
    EXPECT_FLOAT_EQ(c->pos.z, at.z);
    // Toward the demo box (10..20 x 10..20): its wall stops the travel as it stops a walk.
    c->pos = c->anchor = Vec3{8, 0, 15};
    frames(3, stick(0, 0));
    for (int k = 0; k < 40; ++k) {
        model.set_flag_word(0x100, 0x160000);
        b->world_root_travel = Vec3{0.2f, 0, 0};
        frame(stick(0, 0));
    }
    EXPECT_LT(c->pos.x, 10.f);
    EXPECT_GT(c->pos.x, 8.5f);
}

// A roof 4 m over the ground (-5..5 x -5..5) and a robot whose head's top stands 3.35 above its
// feet: rising under the roof stops once the top would come within 0.2 of it, and the robot
// knows the roof is near; beside the roof the same jump rises as ever.
class UnderARoof : public Walk {
protected:
    std::string more_stage() const override { return "part demo_roof 16\nbox -5 4 -5 5 4.5 5\n"; }
    uint32_t roof = 0;
    void SetUp() override {
        Walk::SetUp();
        roof = demo_body(3);
        model.model = motions.robot(2);
        ASSERT_NE(model.model, nullptr);
    }
    // The body's last pose, kept: every slot at the robot's feet, the head 3 m above them.
    void pose_at(const Vec3& feet) {
        MotionBody* b = rob_body_get(model.model->body);
        ASSERT_NE(b, nullptr);
        mat_identity(b->world_base);
        mat_translate(b->world_base, feet.x, feet.y, feet.z);
        for (Mat4& w : b->world) w = b->world_base;
        mat_translate(b->world[0], 0, 3.0f, 0);
    }
    // The highest the robot gets in a jump from where it stands, and whether it heard the roof.
    float jump_height(const Vec3& at, bool* near) {
        c->pos = c->anchor = at;
        pose_at(at);
        frames(3, stick(0, 0));
        frame(stick(0, 0, ROB_BTN_JUMP, ROB_BTN_JUMP));
        float top = c->pos.y;
        *near = false;
        c->near_ceiling = 0;  // set by the position step, cleared by none of it
        for (int i = 0; i < 120; ++i) {
            frame(stick(0, 0, ROB_BTN_JUMP));
            top = std::fmax(top, c->pos.y);
            *near = *near || c->near_ceiling;
        }
        return top - at.y;
    }
};

TEST_F(UnderARoof, TheRobotsTopStopsItsRiseBelowTheRoof) {
    float top = 0;
    pose_at(Vec3{0, 0, 0});
    c->pos = Vec3{0, 0, 0};
    model.set_position(c->pos);
    ASSERT_TRUE(model.top_height(top));
    EXPECT_NEAR(top, 3.35f, 1e-4f);
    bool near = false;
    const float under = jump_height(Vec3{0, 0, 0}, &near);
    EXPECT_LE(under, 4.0f - 0.2f - 3.35f + 1e-4f) << "the top stays 0.2 below the roof";
    EXPECT_TRUE(near);
    const float beside = jump_height(Vec3{-15, 0, 20}, &near);
    EXPECT_GT(beside, 5.0f);
    EXPECT_FALSE(near);
}

// A robot standing still asks the field the same questions step after step; what it learns
// follows the field as it changes: the roof raised over it, then gone, and the ground
// lowered under it (a still robot's queries are answered again only while the field is as
// it was).
TEST_F(UnderARoof, AStillRobotSeesTheFieldChangeOverAndUnderIt) {
    c->pos = c->anchor = Vec3{0, 0, 0};
    pose_at(c->pos);
    model.set_position(c->pos);
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) robctrl_update_position(*c, 0);
    };
    steps(3);
    EXPECT_NEAR(c->ceiling_height, 4.0f, 1e-4f);
    EXPECT_NEAR(c->pos.y, 0.0f, 1e-5f);
    const int32_t roof_hit = c->ceiling_hit;
    EXPECT_NE(roof_hit, 0);
    Mat4 m;
    mat_identity(m);
    mat_translate(m, 0, 2.0f, 0);
    ASSERT_TRUE(fldcol_body_set_matrix(roof, m));
    steps(2);
    EXPECT_NEAR(c->ceiling_height, 6.0f, 1e-4f) << "the raised roof";
    ASSERT_TRUE(fldcol_body_destroy(roof));
    roof = 0;
    steps(2);
    EXPECT_EQ(c->ceiling_height, FLT_MAX) << "no roof";
    EXPECT_EQ(c->ceiling_hit, 0);
    // The ground a little lower: the robot at rest snaps down onto it, its feet with it.
    mat_identity(m);
    mat_translate(m, 0, -0.3f, 0);
    ASSERT_TRUE(fldcol_body_set_matrix(field, m));
    steps(2);
    EXPECT_NEAR(c->pos.y, -0.3f, 1e-4f);
    EXPECT_NEAR(c->body_ground_height, -0.3f, 1e-4f);
    for (int f = 0; f < 2; ++f) EXPECT_NEAR(c->foot_point[f].y, -0.3f, 1e-4f) << f;
}

}  // namespace
