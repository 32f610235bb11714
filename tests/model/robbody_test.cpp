// Motion bodies and their accessors: pool, root removal, mirroring, aim blend, levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/mtxstack.h"
#include "model/jchain.h"
#include "model/motctl.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/robbody.h"

namespace {

// Motion 2: the skeleton's root goes 2 units forward (-z) and 0.5 to the side (+x) over 20
// frames, nothing else moves.
MotWriteMotion travel_motion() {
    MotWriteMotion m;
    m.frames = 20;
    m.channels.push_back({0, 0x20 | 0x08});  // translation x, translation z
    mot_put_key(m.keys, 0, 1, 0.0f);
    mot_put_key(m.keys, 20, 1, 0.5f);
    mot_put_key(m.keys, 0, 1, 0.0f);
    mot_put_key(m.keys, 20, 1, -2.0f);
    return m;
}

class MotionBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        mtx_init();
        std::string err;
        MotBoneImage bones;
        const std::vector<uint8_t> bimg = mot_bone_write({mot_demo_skeleton(0, 53)});
        ASSERT_TRUE(mot_bone_parse(bimg.data(), bimg.size(), bones, err)) << err;
        motion_data_install_bones(std::move(bones));
        MotionSetImage set;
        ASSERT_TRUE(motion_set_parse(
            motion_set_write({mot_demo_motion(53, 30, 10, 0.1f), mot_demo_motion(53, 20, 20, 0.0f), travel_motion()}),
            set, err))
            << err;
        motion_data_install_set(0, std::move(set));
        motctl_set_time_factor(1.0f);
        motion_bodies_init();
        body = rob_body_create();
        ASSERT_GE(body, 0);
        b = rob_body_get(body);
    }
    void TearDown() override {
        motion_bodies_free_all();
        motctl_free_all();
        motion_data_release();
    }
    void run(int frames, int level = 0) {
        for (int k = 0; k < frames; ++k) rob_body_update(body, level);
    }
    int body = -1;
    MotionBody* b = nullptr;
};

bool mats_near(const Mat4& a, const Mat4& c, float eps = 1e-5f) {
    for (int k = 0; k < 16; ++k)
        if (std::fabs(a.m[k] - c.m[k]) > eps) return false;
    return true;
}

TEST_F(MotionBodyTest, PoolRunsOutAndGivesBackAHalfTakenControl) {
    int made = 1;
    while (rob_body_create() >= 0) ++made;
    EXPECT_EQ(made, ROB_BODY_POOL);
    motion_bodies_free_all();
    // With one control taken elsewhere the last body cannot get two; the one it took is returned.
    const int stray = motctl_alloc();
    ASSERT_GE(stray, 0);
    made = 0;
    while (rob_body_create() >= 0) ++made;
    EXPECT_EQ(made, ROB_BODY_POOL - 1);
    int free_controls = 0;
    while (motctl_alloc() >= 0) ++free_controls;
    EXPECT_EQ(free_controls, 1);
}

TEST_F(MotionBodyTest, IndexOutsideThePoolAddressesNoBody) {
    for (int bad : {-1, ROB_BODY_POOL, 1000}) {
        EXPECT_EQ(rob_body_world_matrix(bad, 0), nullptr);
        EXPECT_EQ(rob_body_motion_lower(bad), -1);
        EXPECT_EQ(rob_body_op10_upper(bad), -1);
        EXPECT_EQ(rob_body_event_bits(bad), 0u);
        EXPECT_EQ(rob_body_frame_upper(bad), 0.0f);
        rob_body_set_speed(bad, 3.0f);
        rob_body_update(bad, 0);
        rob_body_freeze(true, bad, 0, true, true);
    }
    EXPECT_EQ(rob_body_world_matrix(body, ROB_SLOTS), nullptr);
    EXPECT_EQ(rob_body_world_matrix(body, -1), nullptr);
}

TEST_F(MotionBodyTest, LockedRootStaysOnTheAxisAndBothHalvesMeetThere) {
    rob_body_play_lower(body, 0);
    rob_body_play_upper(body, 0);
    rob_body_set_loop(body);
    rob_body_lock_root(body, true, true);
    for (int f = 0; f < 12; ++f) {
        rob_body_update(body, 0);
        ASSERT_FLOAT_EQ(b->root_pos.x, 0.0f);
        ASSERT_FLOAT_EQ(b->root_pos.z, 0.0f);
        // The root matrix is the position bone after the root removal: centred in x and z.
        ASSERT_NEAR(b->root.m[3], 0.0f, 1e-5f);
        ASSERT_NEAR(b->root.m[11], 0.0f, 1e-5f);
        ASSERT_NEAR(b->root.m[7], b->root_pos.y, 1e-5f);
    }
    EXPECT_NE(b->root_pos.y, 0.0f);  // the bob is kept
}

TEST_F(MotionBodyTest, MirroredBodyReturnsTheOtherSideMirrored) {
    const int other = rob_body_create();
    ASSERT_GE(other, 0);
    rob_body_get(other)->flags |= BODY_MIRRORED;
    for (int id : {body, other}) {
        rob_body_play_lower(id, 1);
        rob_body_play_upper(id, 1);
    }
    for (int f = 0; f < 5; ++f) {
        rob_body_update(body, 0);
        rob_body_update(other, 0);
    }
    const struct {
        int slot, pair, mode;
    } cases[] = {{6, 7, 0}, {13, 14, 0}, {17, 18, 1}, {0, 0, 2}};
    const int negated[3][5] = {{0, 1, 3, 6, 10}, {1, 2, 3, 4, 8}, {0, 2, 3, 5, 9}};
    for (const auto& c : cases) {
        Mat4 want = *rob_body_world_matrix(body, c.slot);
        for (int e : negated[c.mode]) want.m[e] = -want.m[e];
        EXPECT_TRUE(mats_near(*rob_body_world_matrix(other, c.pair), want)) << "slot " << c.slot;
    }
}

TEST_F(MotionBodyTest, EventsOnlyLevelKeepsThePoseAndReportsNoRootMotion) {
    rob_body_play_lower(body, 0);
    rob_body_play_upper(body, 0);
    run(4);
    Mat4 before[ROB_SLOTS];
    for (int s = 0; s < ROB_SLOTS; ++s) before[s] = *rob_body_world_matrix(body, s);
    const float frame = rob_body_frame_lower(body);
    run(3, 2);
    EXPECT_FLOAT_EQ(rob_body_frame_lower(body), frame);
    for (int s = 0; s < ROB_SLOTS; ++s) EXPECT_TRUE(mats_near(*rob_body_world_matrix(body, s), before[s])) << s;
    EXPECT_FLOAT_EQ(b->root_delta.y, 0.0f);
    EXPECT_FLOAT_EQ(b->world_root_vel.y, 0.0f);
    run(1, 1);  // motion only: the play head moves, still no root motion
    EXPECT_GT(rob_body_frame_lower(body), frame);
    EXPECT_FLOAT_EQ(b->root_delta.y, 0.0f);
}

// Slot and world matrices are made when first read: one read late, after more updates of
// other levels, a mirroring set after its composition and a moved parent, is the matrix
// the body's own update gave, bit for bit.
TEST_F(MotionBodyTest, MatricesReadLateAreThoseTheirUpdateGave) {
    // Without joint chains, so the frozen update keeps the world matrices as they were.
    jchain_set_enabled(false);
    const int eager = rob_body_create(), late = rob_body_create();
    jchain_set_enabled(true);
    ASSERT_GE(eager, 0);
    ASSERT_GE(late, 0);
    for (int id : {eager, late}) {
        rob_body_play_lower(id, 0);
        rob_body_play_upper(id, 1);
        rob_body_fields(id)->lean = 0.3f;
    }
    auto update_both = [&](int level, Vec3 at) {
        mtx_push_identity();
        mtx_translate_vec(at);
        mtx_rotate_y(0.5f);
        for (int id : {eager, late}) rob_body_update(id, level);
        mtx_pop();
        ASSERT_NE(rob_body_get(eager), nullptr);  // every matrix of `eager` made now
    };
    for (int f = 0; f < 3; ++f) update_both(0, {1, 0, 2});
    rob_body_world_matrix(late, 3);
    for (int id : {eager, late}) rob_body_fields(id)->flags ^= BODY_MIRRORED;
    update_both(1, {2, 0, 2});
    update_both(2, {3, 0, 2});
    auto expect_same = [&](const char* when) {
        for (int s = 0; s < ROB_SLOTS; ++s)
            EXPECT_EQ(std::memcmp(rob_body_world_matrix(late, s), rob_body_world_matrix(eager, s), sizeof(Mat4)), 0)
                << when << ", slot " << s;
    };
    expect_same("after the motion-only and events-only updates");
    update_both(0, {4, 1, 2});
    rob_body_world_matrix(late, 12);
    for (int id : {eager, late}) rob_body_fields(id)->flags |= BODY_FROZEN;
    update_both(0, {5, 1, 2});
    expect_same("after the frozen update");
}

// The slot sources are kept between compositions: a body whose mirroring changes between its
// updates gives, bit for bit, the slots of a body whose sources are made anew every update.
TEST_F(MotionBodyTest, KeptSlotSourcesFollowTheMirroring) {
    const int kept = rob_body_create(), fresh = rob_body_create();
    ASSERT_GE(kept, 0);
    ASSERT_GE(fresh, 0);
    for (int id : {kept, fresh}) {
        rob_body_play_lower(id, 0);
        rob_body_play_upper(id, 1);
        rob_body_fields(id)->lean = 0.3f;
    }
    for (int f = 0; f < 6; ++f) {
        if (f == 2 || f == 3 || f == 5)
            for (int id : {kept, fresh}) rob_body_fields(id)->flags ^= BODY_MIRRORED;
        rob_body_fields(fresh)->sources_made = false;
        for (int id : {kept, fresh}) rob_body_update(id, 0);
        for (int s = 0; s < ROB_SLOTS; ++s)
            EXPECT_EQ(std::memcmp(rob_body_world_matrix(kept, s), rob_body_world_matrix(fresh, s), sizeof(Mat4)), 0)
                << "frame " << f << ", slot " << s;
    }
    EXPECT_TRUE(rob_body_fields(kept)->flags & BODY_MIRRORED);
}

TEST_F(MotionBodyTest, AimBlendsInAndBackOverItsDuration) {
    rob_body_play_lower(body, 0);
    rob_body_play_upper(body, 0);
    run(1);
    // Aim along -X: a quarter turn to the left.
    const float yaw_at[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float f : yaw_at) {
        b->aim = {-1, 0, 0};
        b->aim_duration = 4.0f;
        b->flags |= BODY_AIM_DIR;
        rob_body_update(body, 0);
        ASSERT_TRUE(b->flags & BODY_AIMING);
        EXPECT_NEAR(b->aim_angles.x, 1.5707964f, 1e-5f);
        EXPECT_NEAR(1.0f - b->aim_timer / b->aim_duration, f, 1e-5f);
    }
    // Dropped: blending back runs while the timer starts a step above 0, four upper steps.
    for (int k = 0; k < 5; ++k) {
        rob_body_update(body, 0);
        EXPECT_FALSE(b->flags & BODY_AIMING);
        EXPECT_EQ(bool(b->flags & BODY_AIM_ACTIVE), k < 4) << k;
        EXPECT_FLOAT_EQ(b->aim_angles.x, 0.0f);
    }
    EXPECT_NEAR(b->prev_aim_angles.x, 1.5707964f, 1e-5f);
}

float pose_distance(int a, int c) {
    float d = 0.0f;
    for (int s = 0; s < ROB_SLOTS; ++s)
        for (int k = 0; k < 16; ++k) d += std::fabs(rob_body_world_matrix(a, s)->m[k] - rob_body_world_matrix(c, s)->m[k]);
    return d;
}

// A change of motion with a fade starts from the pose shown and reaches the new motion's own
// pose (a body that plays it without a fade) at the rate the fade's length gives.
TEST_F(MotionBodyTest, FadeCarriesThePoseShownIntoTheNewMotion) {
    const int ref = rob_body_create();
    ASSERT_GE(ref, 0);
    const struct {
        float frames;
        int fade_steps;  // steps until the pose is the new motion's
    } cases[] = {{4.0f, 4}, {2.0f, 2}, {0.0f, 0}, {-1.0f, 0}};
    for (const auto& c : cases) {
        for (int id : {body, ref}) {
            rob_body_restart_lower(id, 0);
            rob_body_restart_upper(id, 0);
        }
        for (int k = 0; k < 7; ++k) {
            rob_body_update(body, 0);
            rob_body_update(ref, 0);
        }
        for (int id : {body, ref}) {
            rob_body_restart_lower(id, 1);
            rob_body_restart_upper(id, 1);
        }
        rob_body_blend_lower(body, c.frames);
        rob_body_blend_upper(body, c.frames);
        // The first step of the new motion without a fade gives the distance to cover.
        float full = -1.0f;
        for (int k = 1; k <= c.fade_steps + 1; ++k) {
            rob_body_update(body, 0);
            rob_body_update(ref, 0);
            const float w = k >= c.fade_steps ? 1.0f : float(k) / float(c.fade_steps);
            EXPECT_NEAR(rob_body_blend_weight_lower(body), w, 1e-5f) << c.frames << " step " << k;
            EXPECT_NEAR(rob_body_blend_weight_upper(body), w, 1e-5f);
            const float d = pose_distance(body, ref);
            if (w >= 1.0f) {
                EXPECT_LT(d, 1e-3f) << c.frames << " step " << k;
                continue;
            }
            // The distance left falls with the weight: the pose lies between the two motions.
            if (full < 0.0f) full = d / (1.0f - w);
            ASSERT_GT(full, 0.05f);
            EXPECT_NEAR(d / full, 1.0f - w, 0.15f) << c.frames << " step " << k;
        }
    }
}

TEST_F(MotionBodyTest, AccessorsOnTheControls) {
    rob_body_play_lower(body, 0);
    run(5);
    const float frame = rob_body_frame_lower(body);
    rob_body_set_speed_lower(body, 2.0f);
    rob_body_play_lower(body, 0);  // already playing: nothing changes
    run(1);
    EXPECT_FLOAT_EQ(rob_body_frame_lower(body), frame + 2.0f);
    rob_body_restart_lower(body, 0);  // from the start at speed 1
    run(1);
    EXPECT_FLOAT_EQ(rob_body_frame_lower(body), 1.0f);
    EXPECT_EQ(rob_body_op10_upper(body), -1);

    MotionControl* lo = motctl_get(b->lower);
    b->flags |= BODY_MIRRORED;
    rob_body_set_turn(body, 0.5f);
    EXPECT_FLOAT_EQ(lo->pass.turn_angle, -0.5f);
    EXPECT_TRUE(lo->pass.mode & EVAL_TURN);
    const struct {
        int kind;
        bool upper;
        int slot;
    } ik[] = {{17, false, 1}, {18, false, 0}, {21, false, 5}, {10, true, 3}};
    for (const auto& c : ik) {
        MotionControl* m = motctl_get(c.upper ? b->upper : b->lower);
        for (IkOverride& o : m->ik) o.mode = 0;
        rob_body_set_ik_offset(body, Vec3{1, 2, 3}, c.kind);
        EXPECT_EQ(m->ik[c.slot].mode, 2u) << c.kind;
        EXPECT_FLOAT_EQ(m->ik[c.slot].v.y, 2.0f);
    }
}

TEST_F(MotionBodyTest, FreezingHandsThePoseToTheJointChains) {
    ASSERT_NE(b->chains, nullptr);
    rob_body_play_lower(body, 0);
    rob_body_play_upper(body, 0);
    run(3);
    const float frame = rob_body_frame_lower(body);
    rob_body_freeze(true, body, 2, false, false);
    const Mat4 chest = *rob_body_world_matrix(body, 2);
    run(10);
    EXPECT_FLOAT_EQ(rob_body_frame_lower(body), frame);
    // Under gravity the chest link falls: its written-back matrix sits lower.
    EXPECT_LT(rob_body_world_matrix(body, 2)->m[7], chest.m[7]);

    jchain_set_enabled(false);
    const int plain = rob_body_create();
    ASSERT_GE(plain, 0);
    EXPECT_EQ(rob_body_get(plain)->chains, nullptr);
    rob_body_freeze(true, plain, 0, false, false);
    rob_body_update(plain, 0);
    jchain_set_enabled(true);
}

}  // namespace

namespace {

// The root's travel is the position bone's own displacement, whatever the root locks take out
// of the pose, turned by the placement; none on the frame a motion starts; mirrored across x;
// the frames a reduced level skips are taken with the next pose.
TEST_F(MotionBodyTest, RootTravelIsTheMotionsDisplacementTurnedByThePlacement) {
    struct Case {
        bool locked, mirrored;
        float yaw;
        int skipped;  // frames updated at level 1 in the middle
    } cases[] = {{false, false, 0.0f, 0}, {true, false, 0.0f, 0}, {true, false, 1.5707964f, 0},
                 {true, true, 0.0f, 0},   {true, false, 0.0f, 5}};
    Vec3 whole{0, 0, 0};  // the unlocked root's own displacement from the first pose to the last
    for (const Case& c : cases) {
        rob_body_lock_root(body, c.locked, c.locked);
        b->flags = c.mirrored ? b->flags | BODY_MIRRORED : b->flags & ~BODY_MIRRORED;
        rob_body_restart_lower(body, 2);
        rob_body_restart_upper(body, 2);
        mtx_push_identity();
        mtx_rotate_y(c.yaw);
        rob_body_update(body, 0);
        EXPECT_FLOAT_EQ(b->root_travel.x, 0.0f) << "the start is no travel";
        EXPECT_FLOAT_EQ(b->root_travel.z, 0.0f);
        const Vec3 first = b->root_pos;
        Vec3 sum{0, 0, 0}, world{0, 0, 0};
        for (int k = 1; k <= 20; ++k) {
            const int level = (k > 5 && k <= 5 + c.skipped) ? 1 : 0;
            rob_body_update(body, level);
            if (level) {
                EXPECT_FLOAT_EQ(b->world_root_travel.z, 0.0f) << "no pose, no travel";
                continue;
            }
            // Forward a little each frame (eased at both ends), never a jump.
            if (!c.skipped) {
                EXPECT_LE(b->root_travel.z, 0.0f) << k;
                EXPECT_GT(b->root_travel.z, -0.2f) << k;
            }
            sum = vec3_add(sum, b->root_travel);
            world = vec3_add(world, b->world_root_travel);
            EXPECT_FLOAT_EQ(b->world_root_travel.y, 0.0f);
        }
        mtx_pop();
        if (!c.locked) {
            whole = vec3_sub(b->root_pos, first);
            // The motion's 0.5 and 2 units, less its first (eased) frame before the first pose.
            EXPECT_NEAR(whole.x, 0.5f, 0.01f);
            EXPECT_NEAR(whole.z, -2.0f, 0.02f);
        }
        EXPECT_NEAR(sum.x, c.mirrored ? -whole.x : whole.x, 1e-4f) << c.locked << c.mirrored << c.skipped;
        EXPECT_NEAR(sum.z, whole.z, 1e-4f);
        EXPECT_FLOAT_EQ(sum.y, 0.0f);
        // Turned by the placement's yaw: forward (-z) turned a quarter left is -x.
        const float cy = std::cos(c.yaw), sy = std::sin(c.yaw);
        EXPECT_NEAR(world.x, cy * sum.x + sy * sum.z, 1e-4f);
        EXPECT_NEAR(world.z, -sy * sum.x + cy * sum.z, 1e-4f);
        // Held at its end: no more travel.
        rob_body_update(body, 0);
        EXPECT_NEAR(b->root_travel.z, 0.0f, 1e-6f);
        if (c.locked) {
            EXPECT_FLOAT_EQ(b->root_pos.z, 0.0f) << "the locks still centre the pose";
        }
    }
}

}  // namespace

namespace {

// How far the slots moved between two poses: the largest change of any slot's world point.
float largest_move(const std::vector<Vec3>& a, const std::vector<Vec3>& c) {
    float d = 0.0f;
    for (size_t s = 0; s < a.size(); ++s) d = std::fmax(d, std::sqrt(vec3_dot(vec3_sub(a[s], c[s]), vec3_sub(a[s], c[s]))));
    return d;
}

std::vector<Vec3> slot_points(int body) {
    std::vector<Vec3> out;
    for (int s = 0; s < ROB_SLOTS; ++s) {
        const Mat4* m = rob_body_world_matrix(body, s);
        out.push_back(Vec3{m->m[3], m->m[7], m->m[11]});
    }
    return out;
}

// No pop between motions: with the battle's fade (12 frames), the slots move no farther in
// the frames of a change, or of a second change halfway through the first fade, than the
// motions move them in their own frames; without the fade the same change jumps.
TEST_F(MotionBodyTest, FadedChangesMoveTheSlotsNoFartherThanTheMotionsDo) {
    const struct {
        float fade;
        bool pops;
    } cases[] = {{12.0f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        rob_body_restart_lower(body, 0);
        rob_body_restart_upper(body, 0);
        rob_body_update(body, 0);
        // The motions' own largest step a frame, over a whole cycle of each.
        float own = 0.0f;
        for (int m : {1, 0}) {
            rob_body_restart_lower(body, uint32_t(m));
            rob_body_restart_upper(body, uint32_t(m));
            rob_body_blend_lower(body, 0.0f);
            rob_body_blend_upper(body, 0.0f);
            rob_body_update(body, 0);
            std::vector<Vec3> last = slot_points(body);
            for (int k = 0; k < 30; ++k) {
                rob_body_update(body, 0);
                const std::vector<Vec3> now = slot_points(body);
                own = std::fmax(own, largest_move(last, now));
                last = now;
            }
        }
        ASSERT_GT(own, 0.01f);
        // Motion 0 at frame 31 into motion 1, then back into motion 0 six frames later.
        std::vector<Vec3> last = slot_points(body);
        float change = 0.0f;
        for (int k = 0; k < 24; ++k) {
            if (k == 0 || k == 6) {
                const uint32_t to = k == 0 ? 1u : 0u;
                rob_body_restart_lower(body, to);
                rob_body_restart_upper(body, to);
                rob_body_blend_lower(body, c.fade);
                rob_body_blend_upper(body, c.fade);
            }
            rob_body_update(body, 0);
            const std::vector<Vec3> now = slot_points(body);
            change = std::fmax(change, largest_move(last, now));
            last = now;
        }
        if (c.pops) {
            EXPECT_GT(change, 2.0f * own) << "the test sees a pop";
        } else {
            EXPECT_LE(change, 1.05f * own) << "a pop at a change: " << change << " against " << own;
        }
    }
}

}  // namespace
