// Motion files, key sampling, skeleton evaluation and IK chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/mtxstack.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/robbody.h"
#include "model/skeleton.h"

namespace {

MotBoneImage parse_bones(const std::vector<MotWriteSkeleton>& sks) {
    const std::vector<uint8_t> img = mot_bone_write(sks);
    MotBoneImage out;
    std::string err;
    EXPECT_TRUE(mot_bone_parse(img.data(), img.size(), out, err)) << err;
    return out;
}

MotionSetImage parse_set(const std::vector<MotWriteMotion>& ms) {
    MotionSetImage out;
    std::string err;
    EXPECT_TRUE(motion_set_parse(motion_set_write(ms), out, err)) << err;
    return out;
}

MotWriteBone bone(uint8_t kind, std::vector<uint16_t> children, float tx = 0, float ty = 0, uint8_t chain = 0) {
    MotWriteBone b;
    b.kind = kind;
    b.chain = chain;
    b.children = std::move(children);
    b.rest[0] = tx;
    b.rest[1] = ty;
    return b;
}

TEST(MotionFiles, HalfDecoding) {
    const struct { uint16_t w; float f; } cases[] = {{0x3c00, 1.0f}, {0xbc00, -1.0f}, {0x0000, 0.0f}, {0x3800, 0.5f},
                                                    {0x4500, 5.0f}};
    for (const auto& c : cases) EXPECT_EQ(half_to_float(c.w), c.f) << std::hex << c.w;
    EXPECT_EQ(half_to_float(float_to_half(0.625f)), 0.625f);
}

TEST(MotionFiles, BadSkeletonFilesAreRefused) {
    auto good = [] {
        MotWriteSkeleton s;
        s.bones = {bone(0, {1}), bone(2, {2}, 0, 0, 1), bone(3, {3}), bone(4, {})};
        return s;
    };
    struct Case {
        const char* name;
        void (*spoil)(MotWriteSkeleton&);
    };
    const Case cases[] = {
        {"child index past the bones", [](MotWriteSkeleton& s) { s.bones[3].children = {9}; }},
        {"loop back to the root", [](MotWriteSkeleton& s) { s.bones[3].children = {0}; }},
        {"child shared by two parents", [](MotWriteSkeleton& s) { s.bones[0].children = {1, 2}; }},
        {"chain byte 3 on an IK root", [](MotWriteSkeleton& s) { s.bones[1].chain = 3; }},
        {"chain longer than the bones below", [](MotWriteSkeleton& s) { s.bones[1].chain = 2; }},
        {"seventeen children", [](MotWriteSkeleton& s) {
             s.bones.resize(20);
             s.bones[3].children.clear();
             for (uint16_t k = 3; k < 20; ++k) s.bones[2].children.push_back(k);
         }},
    };
    MotBoneImage out;
    std::string err;
    std::vector<uint8_t> ok = mot_bone_write({good()});
    ASSERT_TRUE(mot_bone_parse(ok.data(), ok.size(), out, err)) << err;
    for (const Case& c : cases) {
        MotWriteSkeleton s = good();
        c.spoil(s);
        const std::vector<uint8_t> img = mot_bone_write({s});
        EXPECT_FALSE(mot_bone_parse(img.data(), img.size(), out, err)) << c.name;
    }
    // Offsets and counts that point past the image.
    const struct { size_t at; uint32_t value; } words[] = {{4, 0x7fffffff}, {8, 0xfffffff0}, {12, uint32_t(ok.size())}};
    for (const auto& w : words) {
        std::vector<uint8_t> img = ok;
        img[w.at] = uint8_t(w.value);
        img[w.at + 1] = uint8_t(w.value >> 8);
        img[w.at + 2] = uint8_t(w.value >> 16);
        img[w.at + 3] = uint8_t(w.value >> 24);
        EXPECT_FALSE(mot_bone_parse(img.data(), img.size(), out, err)) << "word at " << w.at;
    }
    for (size_t cut : {size_t(8), ok.size() / 2, ok.size() - 2})
        EXPECT_FALSE(mot_bone_parse(ok.data(), cut, out, err)) << "cut at " << cut;

    MotionSetImage set;
    std::vector<uint8_t> mimg = motion_set_write({MotWriteMotion{0, 10, {{0, 0x20}}, {0, 0}}});
    for (size_t cut : {size_t(12), size_t(20), size_t(36)}) {  // header, table, record
        std::vector<uint8_t> part(mimg.begin(), mimg.begin() + long(cut));
        EXPECT_FALSE(motion_set_parse(part, set, err)) << "motion set cut at " << cut;
    }
}

// One bone with rest translation (0, 3, 0) and the given channels and key words.
float sample(uint16_t flags, uint16_t mask, const std::vector<uint16_t>& keys, int channel, std::vector<float> times) {
    MotWriteSkeleton s;
    s.bones = {bone(0, {}, 0, 3)};
    const MotBoneImage bones = parse_bones({s});
    const MotionSetImage set = parse_set({MotWriteMotion{flags, 40, {{0, mask}}, keys}});
    Skeleton* sk = skel_create(&bones.skeletons[0], 0);
    skel_bind_motion(&set.motions[0], sk);
    float v = 0;
    for (float t : times) v = channel_eval(sk->bones[0].ch[channel], t);
    skel_free(sk);
    return v;
}

// A skeleton bound to one motion after others (the same one again: a restart; one that keys
// other channels, or none) holds every channel as a fresh bind of that motion does, after
// its keyed channels have been walked past their first keys.
TEST(MotionSampling, ABindAfterOthersIsAFreshBind) {
    std::vector<uint16_t> keys;
    mot_put_key(keys, 0, 1, 0.0f);  // translation x: 0 at 0, 1 at 10, 0 at 20
    mot_put_key(keys, 10, 1, 1.0f);
    mot_put_key(keys, 20, 1, 0.0f);
    mot_put_constant(keys, 0.5f);  // translation y: 0.5
    std::vector<uint16_t> other;
    mot_put_constant(other, 2.0f);  // rotation z: 2
    MotWriteSkeleton sk;
    sk.bones = {bone(0, {}, 0, 3)};
    const MotBoneImage bones = parse_bones({sk});
    // Motions 2 and 3 key nothing: a bind of one after the other finds the bone without keys
    // now or before.
    const MotionSetImage set = parse_set({MotWriteMotion{0, 40, {{0, 0x30}}, keys}, MotWriteMotion{0, 40, {{0, 0x01}}, other},
                                          MotWriteMotion{0, 40, {}, {}}, MotWriteMotion{0, 40, {}, {}}});
    const std::vector<std::vector<int>> orders = {{0, 0}, {0, 1}, {1, 0}, {0, 2}, {0, 1, 0, 0}, {1, 2, 3}, {0, 3, 2, 1}};
    for (const std::vector<int>& order : orders) {
        Skeleton* again = skel_create(&bones.skeletons[0], 0);
        Skeleton* fresh = skel_create(&bones.skeletons[0], 0);
        for (int m : order) {
            ASSERT_TRUE(skel_bind_motion(&set.motions[size_t(m)], again));
            for (float t : {5.0f, 15.0f, 19.0f})
                for (int k = 0; k < 9; ++k) channel_eval(again->bones[0].ch[k], t);
        }
        const int last = order.back();
        ASSERT_TRUE(skel_bind_motion(&set.motions[size_t(last)], again));
        ASSERT_TRUE(skel_bind_motion(&set.motions[size_t(last)], fresh));
        const std::string what = "order ending " + std::to_string(last) + ", " + std::to_string(order.size()) + " binds";
        for (int k = 0; k < 9; ++k) {
            const MotChannel& a = again->bones[0].ch[k];
            const MotChannel& b = fresh->bones[0].ch[k];
            EXPECT_EQ(a.count, b.count) << what << " " << k;
            EXPECT_EQ(a.left, b.left) << what << " " << k;
            EXPECT_EQ(again->bones[0].held[k], fresh->bones[0].held[k]) << what << " " << k;
            if (b.count == 0) continue;
            EXPECT_EQ(std::memcmp(&a.a, &b.a, sizeof a.a), 0) << what << " " << k;
            EXPECT_EQ(std::memcmp(&a.b, &b.b, sizeof a.b), 0) << what << " " << k;
            EXPECT_EQ(a.pos, b.pos) << what << " " << k;
        }
        EXPECT_EQ(again->bones[0].keyed, fresh->bones[0].keyed) << what;
        EXPECT_EQ(again->key_pos, fresh->key_pos) << what;
        for (float t : {2.0f, 12.0f})
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(channel_eval(again->bones[0].ch[k], t), channel_eval(fresh->bones[0].ch[k], t)) << what << " " << k;
        skel_free(again);
        skel_free(fresh);
    }
}

TEST(MotionSampling, ChannelsAtKeysAndBetween) {
    std::vector<uint16_t> curve;  // 0 at 0 (out-tangent 0.1), 1 at 10, 0 at 20
    mot_put_key(curve, 0, 2, 0.0f, 0.1f);
    mot_put_key(curve, 10, 1, 1.0f);
    mot_put_key(curve, 20, 1, 0.0f);
    std::vector<uint16_t> constant;
    mot_put_constant(constant, 0.5f);
    std::vector<uint16_t> single;
    mot_put_key(single, 0, 1, 2.0f);
    std::vector<uint16_t> then_end;  // x's run ends at the end word: y has no keys
    mot_put_key(then_end, 0, 1, 1.0f);
    mot_put_end(then_end);
    mot_put_key(then_end, 0, 1, 7.0f);
    std::vector<uint16_t> scale_z;
    mot_put_key(scale_z, 0, 1, 4.0f);
    struct Case {
        const char* name;
        uint16_t flags, mask;
        const std::vector<uint16_t>* keys;
        int channel;
        std::vector<float> times;
        float want;
    };
    // Between keys: Hermite with d = 5, h = 0.1: 0.5 from the values plus
    // (d^3 h^2 - 2 d^2 h + d) * 0.1 = 0.125 from the out-tangent.
    const Case cases[] = {
        {"on a key", 0, 0x20, &curve, 0, {10}, 1.0f},
        {"within 0.0001 of a key", 0, 0x20, &curve, 0, {9.99995f}, 1.0f},
        {"between keys", 0, 0x20, &curve, 0, {5}, 0.625f},
        {"past the last key", 0, 0x20, &curve, 0, {99}, 0.0f},
        {"rewound after moving on", 0, 0x20, &curve, 0, {15, 19, 5}, 0.625f},
        {"before the first key after moving on", 0, 0x20, &curve, 0, {15, -1}, 0.0f},
        {"constant", 0, 0x20, &constant, 0, {33}, 0.5f},
        {"single key", 0, 0x20, &single, 0, {33}, 2.0f},
        {"channel after an end word keeps its rest", 0, 0x30, &then_end, 1, {0}, 3.0f},
        {"8-bit list cannot animate scale x", 0, 0x140, &scale_z, 6, {0}, 1.0f},
        {"8-bit list animates scale z", 0, 0x140, &scale_z, 8, {0}, 4.0f},
        {"16-bit list animates scale x", 2, 0x100, &scale_z, 6, {0}, 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(sample(c.flags, c.mask, *c.keys, c.channel, c.times), c.want, 1e-3f) << c.name;
}

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override { mtx_init(); }
    static Vec3 pos(const Skeleton* s, int b) {
        const Mat4& m = s->bones[size_t(b)].world;
        return {m.m[3], m.m[7], m.m[11]};
    }
};

TEST_F(SkeletonTest, BoneMatricesFollowTheCurves) {
    // Root, an arm 2 up turning about Z from 0 to 1 radian over frames 0..10, a hand 1 along X.
    MotWriteSkeleton s;
    s.bones = {bone(0, {1}), bone(0, {2}, 0, 2), bone(0, {}, 1, 0)};
    const MotBoneImage bones = parse_bones({s});
    MotWriteMotion m{0, 10, {{1, 0x01}}, {}};
    mot_put_key(m.keys, 0, 1, 0.0f);
    mot_put_key(m.keys, 10, 1, 1.0f);
    const MotionSetImage set = parse_set({m});
    Skeleton* sk = skel_create(&bones.skeletons[0], 0);
    skel_bind_motion(&set.motions[0], sk);
    eval_setup(0, 0, 0, 0, -1);
    for (float t : {0.0f, 5.0f, 10.0f}) {
        skel_eval(sk, t);
        const float s01 = t / 10.0f, a = 3 * s01 * s01 - 2 * s01 * s01 * s01;  // Hermite, zero tangents
        const Mat4& arm = sk->bones[1].world;
        EXPECT_NEAR(arm.m[0], std::cos(a), 2e-3f) << t;
        EXPECT_NEAR(arm.m[1], -std::sin(a), 2e-3f) << t;
        EXPECT_NEAR(arm.m[4], std::sin(a), 2e-3f) << t;
        EXPECT_NEAR(arm.m[7], 2.0f, 1e-5f) << t;
        const Vec3 hand = pos(sk, 2);
        EXPECT_NEAR(hand.x, std::cos(a), 2e-3f) << t;
        EXPECT_NEAR(hand.y, 2.0f + std::sin(a), 2e-3f) << t;
        EXPECT_NEAR(hand.z, 0.0f, 1e-5f) << t;
    }
    EXPECT_EQ(mtx_depth(), 0);
    // A skipped subtree keeps the matrices it had.
    sk->skip = 0x80000000u | 1;
    skel_eval(sk, 0.0f);
    EXPECT_NEAR(pos(sk, 2).y, 2.0f + std::sin(1.0f), 2e-3f);
    sk->skip = 1;  // bit 31 clear: nothing is skipped
    skel_eval(sk, 0.0f);
    EXPECT_NEAR(pos(sk, 2).y, 2.0f, 1e-4f);
    skel_free(sk);
}

// The mark walk flags each listed bone met in the depth-first walk at or after the marker;
// bones of a skipped subtree or not in the skeleton keep what the output held.
TEST_F(SkeletonTest, MarkWalkFlagsListedBonesFromTheMarkerOn) {
    // 0 -> {1 -> {2, 3}, 4 -> {5}}: the walk meets 0 1 2 3 4 5.
    MotWriteSkeleton w;
    w.bones = {bone(0, {1, 4}), bone(0, {2, 3}), bone(0, {}), bone(0, {}), bone(0, {5}), bone(0, {})};
    const MotBoneImage bones = parse_bones({w});
    Skeleton* sk = skel_create(&bones.skeletons[0], 0);
    ASSERT_NE(sk, nullptr);
    struct Case {
        const char* name;
        int32_t marker;
        uint32_t skip;
        std::vector<int32_t> list;
        std::vector<uint8_t> want;   // the output starts as 7s
    };
    const Case cases[] = {
        {"marker in the middle", 3, 0, {5, 0, 3, 2, 4}, {1, 0, 1, 0, 1}},
        {"the same marker, another list", 3, 0, {1, 4}, {0, 1}},
        {"marker at the root", 0, 0, {2, 0}, {1, 1}},
        {"no marker", -1, 0, {1, 5}, {0, 0}},
        {"a bone listed twice", 1, 0, {2, 2, 0}, {1, 1, 0}},
        {"out of the skeleton", 1, 0, {6, -1, 1}, {7, 7, 1}},
        {"skipped subtree", 2, 0x80000000u | 1, {2, 3, 4, 0}, {7, 7, 0, 0}},
        {"skip bit clear", 2, 1, {2, 3, 4}, {1, 1, 1}},
        {"the subtree skipped again", 2, 0x80000000u | 1, {2, 3, 4, 0}, {7, 7, 0, 0}},
    };
    for (const Case& c : cases) {
        sk->skip = c.skip;
        std::vector<uint8_t> list(c.list.size() * 8, 0);   // 8-byte entries, the bone first
        for (size_t k = 0; k < c.list.size(); ++k)
            for (int i = 0; i < 4; ++i) list[8 * k + size_t(i)] = uint8_t(uint32_t(c.list[k]) >> (8 * i));
        std::vector<uint8_t> out(c.list.size(), 7);
        bone_mark_walk(sk, c.marker, list.data(), int(c.list.size()), 8, out.data());
        EXPECT_EQ(out, c.want) << c.name;
    }
    skel_free(sk);
}

// The demo stride of the crew, RBA and RBB skeletons (the robots' sequences play RBB's
// motions): the body's, head's and hips' bones keep their standing turn through the cycle,
// those the demo tree hangs under a thigh too, while the thighs, the arms and the weapon
// slots swing forward and back, the left leg against the right and each arm against its leg.
TEST_F(SkeletonTest, DemoStrideSwingsTheLimbsAndHoldsTheBodySteady) {
    struct Case {
        int set, bones;
        std::vector<int> steady;  // chest A and B, head, hips
        int thigh_l, thigh_r, arm_l, weapon_r;  // weapon_r -1: none
    };
    const Case cases[] = {{0, 53, {8, 11, 15, 52}, 39, 46, 22, -1},
                          {1, 88, {35, 37, 43, 9}, 12, 24, 63, 82},
                          {2, 88, {37, 39, 45, 9}, 12, 25, 65, 84}};
    auto pitch = [](const Mat4& m) { return std::atan2(m.m[9], m.m[10]); };  // turn about x
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const MotBoneImage bones = parse_bones({mot_demo_skeleton(0, c.bones)});
        const MotionSetImage set = parse_set({mot_demo_stride(mot_demo_limbs(c.set), c.bones, 40, 25, 15, 0.04f)});
        Skeleton* sk = skel_create(&bones.skeletons[0], 0);
        ASSERT_NE(sk, nullptr);
        skel_bind_motion(&set.motions[0], sk);
        eval_setup(0, 0, 0, 0, -1);
        const float swing = 25 * 0.017453292f, arm = 15 * 0.017453292f;
        for (float t : {0.0f, 10.0f, 20.0f, 30.0f}) {
            skel_eval(sk, t);
            for (int b : c.steady) {
                const Mat4& m = sk->bones[size_t(b)].world;
                EXPECT_NEAR(m.m[0], 1, 1e-4f) << "bone " << b << " t " << t;
                EXPECT_NEAR(m.m[5], 1, 1e-4f) << "bone " << b << " t " << t;
                EXPECT_NEAR(m.m[10], 1, 1e-4f) << "bone " << b << " t " << t;
            }
        }
        // Frame 0 and the half cycle are the stride's two ends: the legs apart by twice the swing.
        for (const auto& [t, sign] : {std::pair{0.0f, -1.0f}, std::pair{20.0f, 1.0f}}) {
            skel_eval(sk, t);
            EXPECT_NEAR(pitch(sk->bones[size_t(c.thigh_l)].world), sign * swing, 2e-3f) << "t " << t;
            EXPECT_NEAR(pitch(sk->bones[size_t(c.thigh_r)].world), -sign * swing, 2e-3f) << "t " << t;
            EXPECT_NEAR(pitch(sk->bones[size_t(c.arm_l)].world), -sign * arm, 2e-3f) << "t " << t;
            if (c.weapon_r >= 0) {
                EXPECT_NEAR(pitch(sk->bones[size_t(c.weapon_r)].world), sign * arm, 2e-3f) << "t " << t;
            }
        }
        skel_free(sk);
    }
    EXPECT_TRUE(mot_demo_limbs(5).empty());
}

// The robots' demo skeletons chain their limbs: each slot's bone stands at its joint (feet
// on the ground, knees above them, the head on top, the weapon slots at the hands), a bone
// stays at its length from the one above it through the walk, the knee bends as its leg swings
// forward and the elbow as its arm comes forward, while the chest, head and hips hold still;
// the lower half's skipped subtree holds the upper body and the upper half's the legs.
TEST_F(SkeletonTest, DemoRobotSkeletonsChainTheirLimbsAndBendAtTheJoints) {
    auto pitch = [](const Mat4& m) { return std::atan2(m.m[9], m.m[10]); };
    auto dist = [](const Vec3& a, const Vec3& b) { return std::sqrt(vec3_dot(vec3_sub(a, b), vec3_sub(a, b))); };
    // Slots: 0 head, 2 chest, 12 hips, 13/15/17 left thigh, shin, foot, 8/10/28 left upper
    // arm, forearm (at the elbow) and weapon slot; 14/16/18, 9/11/27 the right ones.
    const std::pair<int, int> kLinks[] = {{13, 15}, {15, 17}, {14, 16}, {16, 18}, {8, 10}, {10, 28}, {9, 11}, {11, 27}};
    for (int set = 1; set <= 4; ++set) {
        SCOPED_TRACE(set);
        const MotWriteSkeleton w = mot_demo_robot_skeleton(uint16_t(set), set, 96);
        auto bone_of = [&](int slot) { return rob_body_slot_bone(set, slot); };
        // The halves' subtrees.
        RobBodyBones rb{};
        ASSERT_TRUE(rob_body_set_bones(set, rb));
        auto under = [&](int top, int b) {
            std::vector<int> todo{top};
            while (!todo.empty()) {
                const int at = todo.back();
                todo.pop_back();
                if (at == b) return true;
                for (uint16_t c : w.bones[size_t(at)].children) todo.push_back(c);
            }
            return false;
        };
        for (int slot : {0, 2, 8, 11, 27, 28}) {
            EXPECT_TRUE(under(rb.lower_skip, bone_of(slot))) << "slot " << slot;
            EXPECT_FALSE(under(rb.upper_skip, bone_of(slot))) << "slot " << slot;
        }
        for (int slot : {13, 16, 17}) {
            EXPECT_TRUE(under(rb.upper_skip, bone_of(slot))) << "slot " << slot;
            EXPECT_FALSE(under(rb.lower_skip, bone_of(slot))) << "slot " << slot;
        }
        EXPECT_FALSE(under(rb.upper_skip, rb.lean_ref));
        // A body reports the position bone's x and z as its root motion on the frame a motion
        // starts: resting off the body's axis, every start would shift an unlocked robot.
        float p[3];
        mot_rest_position(w, rb.pos, p);
        EXPECT_EQ(p[0], 0.0f);
        EXPECT_EQ(p[2], 0.0f);
        EXPECT_GT(p[1], 0.4f * kDemoRobotHeight);  // at the waist
        const MotBoneImage bones = parse_bones({w});
        const float leg = 25 * 0.017453292f;
        const MotionSetImage motions = parse_set({mot_demo_robot_stride(set, 96, 40, 25, 15, 0.04f)});
        Skeleton* sk = skel_create(&bones.skeletons[0], 0);
        ASSERT_NE(sk, nullptr);
        skel_bind_motion(&motions.motions[0], sk);
        eval_setup(0, 0, 0, 0, -1);
        const auto rest = [&](int slot) {
            float p[3];
            mot_rest_position(w, bone_of(slot), p);
            return Vec3{p[0], p[1], p[2]};
        };
        // The joints in shares of the robot's height: the head's near the top.
        const float h = kDemoRobotHeight;
        EXPECT_LT(rest(17).y, 0.08f * h);
        EXPECT_GT(rest(15).y, rest(17).y + 0.15f * h);
        EXPECT_GT(rest(13).y, rest(15).y + 0.1f * h);
        EXPECT_GT(rest(2).y, rest(12).y);
        EXPECT_GT(rest(0).y, rest(2).y + 0.15f * h);
        EXPECT_GT(rest(0).y, 0.75f * h);
        EXPECT_LT(rest(0).y, 0.9f * h);
        // The robot faces -z, the body's forward: its left arm on -x, the back pack behind.
        EXPECT_LT(rest(8).x, -0.2f * h);
        EXPECT_GT(rest(9).x, 0.2f * h);
        EXPECT_GT(rest(3).z, rest(2).z + 0.05f * h);  // the back pack behind the chest
        EXPECT_LT(dist(rest(28), rest(10)), 0.25f * h);  // the weapon slot at the hand
        skel_eval(sk, 0.0f);
        const auto at = [&](int slot) { return pos(sk, bone_of(slot)); };
        std::vector<float> length;
        for (const auto& [a, b] : kLinks) length.push_back(dist(at(a), at(b)));
        // The bob is in the drawing's units, like the joints: a step's rise keeps its share
        // of the robot's height (it was a bob for a robot 1.35 m tall).
        const float standing = at(2).y;
        skel_eval(sk, 10.0f);
        EXPECT_NEAR((at(2).y - standing) / h, 0.04f / 1.35f, 1e-4f) << "the chest's rise at a step's middle";
        skel_eval(sk, 0.0f);
        // The left leg swings forward from the half cycle: its knee bends most at 3/4.
        for (float t : {10.0f, 20.0f, 30.0f}) {
            skel_eval(sk, t);
            for (size_t k = 0; k < std::size(kLinks); ++k)
                EXPECT_NEAR(dist(at(kLinks[k].first), at(kLinks[k].second)), length[k], 1e-3f) << "link " << k << " t " << t;
            for (int slot : {0, 2, 12}) EXPECT_NEAR(sk->bones[size_t(bone_of(slot))].world.m[5], 1, 1e-4f) << slot;
        }
        skel_eval(sk, 30.0f);
        const float knee_l = pitch(sk->bones[size_t(bone_of(15))].world) - pitch(sk->bones[size_t(bone_of(13))].world);
        const float knee_r = pitch(sk->bones[size_t(bone_of(16))].world) - pitch(sk->bones[size_t(bone_of(14))].world);
        EXPECT_LT(knee_l, -leg);  // bent back (a turn about x toward +z, behind)
        EXPECT_LT(std::fabs(knee_r), 0.35f * leg);
        EXPECT_GT(at(17).z, at(15).z);  // the foot trails the knee
        skel_eval(sk, 20.0f);
        const float elbow_l = pitch(sk->bones[size_t(bone_of(10))].world) - pitch(sk->bones[size_t(bone_of(8))].world);
        EXPECT_GT(elbow_l, 0.1f);  // the left arm forward: its forearm raised toward -z
        skel_free(sk);
    }
}

// A walk limited to listed bones computes those and the bones above them, with the same
// matrices as the whole walk, and leaves every other bone's matrix as it was.
TEST_F(SkeletonTest, NeededBonesAndTheirParentsAreWalkedOnly) {
    // 0 -> {1 -> {2, 3}, 4 -> {5}}, each bone one step along X and Y from its parent.
    MotWriteSkeleton w;
    w.bones = {bone(0, {1, 4}, 1, 1), bone(0, {2, 3}, 1, 1), bone(0, {}, 1, 1),
               bone(0, {}, 1, 1), bone(0, {5}, 1, 1), bone(0, {}, 1, 1)};
    const MotBoneImage bones = parse_bones({w});
    Skeleton* sk = skel_create(&bones.skeletons[0], 0);
    ASSERT_NE(sk, nullptr);
    eval_setup(0, 0, 0, 0, -1);
    skel_eval(sk, 0.0f);
    std::vector<Mat4> whole;
    for (const Bone& b : sk->bones) whole.push_back(b.world);
    struct Case {
        const char* name;
        std::vector<int32_t> list;
        std::vector<int> walked;
    };
    const Case cases[] = {
        {"a leaf brings its parents", {3}, {0, 1, 3}},
        {"two branches", {2, 5}, {0, 1, 2, 4, 5}},
        {"an inner bone alone", {4}, {0, 4}},
        {"out of range and negative entries", {9, -1, 2}, {0, 1, 2}},
        {"nothing valid: the root only", {7}, {0}},
        {"no list: every bone", {}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        skel_set_needed(sk, c.list.data(), int(c.list.size()));
        for (Bone& b : sk->bones) std::memset(&b.world, 0, sizeof b.world);
        skel_eval(sk, 0.0f);
        for (int b = 0; b < 6; ++b) {
            const bool walked = std::find(c.walked.begin(), c.walked.end(), b) != c.walked.end();
            const Mat4& m = sk->bones[size_t(b)].world;
            if (walked) EXPECT_EQ(std::memcmp(&m, &whole[size_t(b)], sizeof m), 0) << c.name << " bone " << b;
            else EXPECT_EQ(m.m[15], 0.0f) << c.name << " bone " << b << " was walked";
        }
    }
    EXPECT_EQ(mtx_depth(), 0);
    skel_free(sk);
}

// A skeleton that leaves its plain bones' worlds to their first read answers the same bits as
// one that makes every world in its walk: read at once, read after later walks with another
// skip word or another list of bones, or not until the end.
TEST_F(SkeletonTest, DeferredWorldsAreThoseOfTheirWalk) {
    // 0 -> {1 (a one-link chain: 2, effector 3), 4 -> {5 -> {7}, 6}}; 4, 5 and 7 keyed.
    MotWriteSkeleton w;
    w.bones = {bone(0, {1, 4}, 0, 1), bone(2, {2}, 0, 0, 1), bone(3, {3}), bone(4, {}, 1, 0),
               bone(0, {5, 6}, 1, 1), bone(1, {7}, 0, 1), bone(0, {}, 1, 0), bone(0, {}, 0.5f, 0.5f)};
    const MotBoneImage bones = parse_bones({w});
    MotWriteMotion m{0, 10, {{4, 0x01}, {5, 0x01}, {7, 0x20}}, {}};
    for (const auto& k : {std::pair{0.0f, 1.0f}, std::pair{0.5f, -1.5f}, std::pair{0.0f, 2.0f}}) {
        mot_put_key(m.keys, 0, 1, k.first);
        mot_put_key(m.keys, 10, 1, k.second);
    }
    const MotionSetImage set = parse_set({m});
    Skeleton* eager = skel_create(&bones.skeletons[0], 0);
    Skeleton* lazy = skel_create(&bones.skeletons[0], 0);
    ASSERT_TRUE(eager && lazy);
    for (Skeleton* s : {eager, lazy}) skel_bind_motion(&set.motions[0], s);
    skel_defer_worlds(lazy, true);
    auto same = [&](int b) { return std::memcmp(skel_bone_world(lazy, b), &eager->bones[size_t(b)].world, sizeof(Mat4)) == 0; };
    const int32_t branch[] = {6};
    struct Step {
        float t;
        uint32_t skip;
        std::vector<int> read;
        const int32_t* needed;  // set on both before the walk (null: left as it is)
        int needed_count;
    };
    const Step steps[] = {
        {1, 0, {7}, nullptr, 0},                  // a leaf: its plain parents are made with it
        {2, 0, {}, nullptr, 0},                   // nothing read: left pending
        {3, 0x80000000u | 5, {6}, nullptr, 0},    // 5's subtree left out: made from the walk before
        {4, 0x80000000u | 5, {}, nullptr, 0},
        {6, 0, {0, 1, 2, 3}, nullptr, 0},         // the chain's bones
        {7, 0, {}, branch, 1},                    // only 6 and its parents walked
        {8, 0x80000000u | 4, {}, nullptr, -1},    // every bone again, 4's subtree left out
        {9, 0x80000000u | 4, {5}, nullptr, 0},
    };
    for (const Step& st : steps) {
        for (Skeleton* s : {eager, lazy}) {
            if (st.needed || st.needed_count < 0) skel_set_needed(s, st.needed, st.needed_count);
            s->skip = st.skip;
            eval_setup(0, 0, 0, 0, -1);
            skel_eval(s, st.t);
        }
        for (int b : st.read) EXPECT_TRUE(same(b)) << "t " << st.t << " bone " << b;
        if (st.t == 2) {  // the plain bones wait; the chain and the bones above it do not
            for (int b : {4, 5, 6, 7}) EXPECT_TRUE(lazy->bones[size_t(b)].pending) << b;
            for (int b : {0, 1, 2, 3}) EXPECT_FALSE(lazy->bones[size_t(b)].pending) << b;
        }
    }
    for (int b = 0; b < 8; ++b) EXPECT_TRUE(same(b)) << "bone " << b;
    EXPECT_EQ(skel_bone_world(lazy, 8), nullptr);
    EXPECT_EQ(skel_bone_world(lazy, -1), nullptr);
    // Turned off, the next walk makes every world again.
    skel_defer_worlds(lazy, false);
    for (Skeleton* s : {eager, lazy}) skel_eval(s, 5);
    for (const Bone& b : lazy->bones) EXPECT_FALSE(b.pending) << b.index;
    for (int b = 0; b < 8; ++b) EXPECT_TRUE(same(b)) << "after, bone " << b;
    EXPECT_EQ(mtx_depth(), 0);
    skel_free(eager);
    skel_free(lazy);
}

TEST_F(SkeletonTest, TwoLinkChainReachesOrStraightens) {
    // Chain root 1 (chain byte 2), joints 2 and 3 (link length 1), effector 4 (1 more).
    MotWriteSkeleton s;
    s.bones = {bone(0, {1}), bone(2, {2}, 0, 0, 2), bone(3, {3}), bone(3, {4}, 1, 0, 0), bone(4, {}, 1, 0)};
    const MotBoneImage bones = parse_bones({s});
    const struct { float y, want_y; } cases[] = {{1.5f, 1.5f}, {5.0f, 2.0f}, {2.0f, 2.0f}};
    for (const auto& c : cases) {
        MotWriteMotion m{0, 10, {{4, 0x38}}, {}};
        mot_put_constant(m.keys, 0.0f);
        mot_put_constant(m.keys, c.y);
        mot_put_constant(m.keys, 0.0f);
        const MotionSetImage set = parse_set({m});
        Skeleton* sk = skel_create(&bones.skeletons[0], 0);
        skel_bind_motion(&set.motions[0], sk);
        eval_setup(0, 0, 0, 0, -1);
        skel_eval(sk, 3.0f);
        const Vec3 e = pos(sk, 4);
        EXPECT_NEAR(e.x, 0.0f, 2e-3f) << c.y;
        EXPECT_NEAR(e.y, c.want_y, 2e-3f) << c.y;
        EXPECT_NEAR(e.z, 0.0f, 2e-3f) << c.y;
        // The elbow stays one link from the root.
        const Vec3 j = pos(sk, 3);
        EXPECT_NEAR(std::sqrt(j.x * j.x + j.y * j.y + j.z * j.z), 1.0f, 2e-3f) << c.y;
        skel_free(sk);
    }
}

TEST_F(SkeletonTest, BlendFadesFromTheCapturedPose) {
    MotWriteSkeleton s;
    s.bones = {bone(0, {1}), bone(0, {}, 0, 0)};
    const MotBoneImage bones = parse_bones({s});
    MotWriteMotion a{0, 10, {{1, 0x20}}, {}}, b{0, 10, {{1, 0x20}}, {}};
    mot_put_constant(a.keys, 2.0f);
    mot_put_constant(b.keys, 4.0f);
    const MotionSetImage set = parse_set({a, b});
    Skeleton* sk = skel_create(&bones.skeletons[0], 0);
    skel_bind_motion(&set.motions[0], sk);
    eval_setup(0, 0, 0, 0, -1);
    skel_eval(sk, 0);
    skel_bind_motion(&set.motions[1], sk);
    eval_setup(EVAL_BLEND | EVAL_CAPTURE, 0.25f, 0, 0, -1);
    skel_eval(sk, 0);
    EXPECT_NEAR(pos(sk, 1).x, 2.5f, 1e-4f);
    eval_setup(0, 0, 0, 0, -1);  // no blending: the motion's own pose
    skel_eval(sk, 0);
    EXPECT_NEAR(pos(sk, 1).x, 4.0f, 1e-4f);
    skel_free(sk);
}

// A bone without keys keeps its values from walk to walk until something writes them: a newly
// bound motion's values are walked in, and after a blend the motion's own again.
TEST_F(SkeletonTest, HeldValuesFollowTheBoundMotion) {
    MotWriteSkeleton s;
    s.bones = {bone(0, {1}), bone(0, {}, 0, 0)};
    const MotBoneImage bones = parse_bones({s});
    MotWriteMotion a{0, 10, {{1, 0x20}}, {}}, b{0, 10, {{1, 0x20}}, {}};
    mot_put_constant(a.keys, 2.0f);
    mot_put_constant(b.keys, 4.0f);
    const MotionSetImage set = parse_set({a, b});
    Skeleton* sk = skel_create(&bones.skeletons[0], 0);
    const struct { int motion; uint32_t mode; float want; } walks[] = {
        {0, 0, 2.0f}, {0, 0, 2.0f}, {1, 0, 4.0f}, {1, 0, 4.0f}, {0, EVAL_BLEND | EVAL_CAPTURE, 3.0f}, {-1, 0, 2.0f},
        {-1, 0, 2.0f}, {-1, EVAL_BLEND, 3.0f}, {-1, 0, 2.0f},  // a blend between two plain walks
    };
    for (const auto& w : walks) {
        if (w.motion >= 0) skel_bind_motion(&set.motions[size_t(w.motion)], sk);
        eval_setup(w.mode, 0.5f, 0, 0, -1);
        skel_eval(sk, 0);
        EXPECT_NEAR(pos(sk, 1).x, w.want, 1e-4f) << w.motion << " " << w.mode;
        EXPECT_NEAR(sk->bones[1].last_trans.x, w.want, 1e-4f) << w.motion << " " << w.mode;
    }
    skel_free(sk);
}

TEST(MotionHeads, ScriptsAndEventLists) {
    MotHeadTable t;
    std::string err;
    const std::vector<uint8_t> img = mothead_write({
        {0x10000, {3, 90, -1}},
        {0x10001, {0, 7, 5, 0, 3, 11, 8, 1, -1}},
        {0x10002, {5, -2, 0, 1, -1, -2, 24, 2, -1}},
    });
    ASSERT_TRUE(mothead_parse(img.data(), img.size(), t, err)) << err;
    motion_data_install_heads(t);
    EXPECT_FALSE(mothead_find_event(mothead_find(0x10000), 0).valid());
    const MotScript ev = mothead_find_event(mothead_find(0x10001), 11);
    ASSERT_TRUE(ev.valid());
    EXPECT_EQ(ev.word(1), 8);
    const MotScript v2 = mothead_find(0x10002);
    EXPECT_EQ(mothead_event_list(v2, -1).word(0), 0);
    EXPECT_EQ(mothead_event_list(v2, 1).word(0), 24);
    EXPECT_EQ(mothead_event_list(v2, 5).word(0), -1);
    EXPECT_FALSE(mothead_find(0x10003).valid());
    // An unended table or a script offset outside the file is refused.
    EXPECT_FALSE(mothead_parse(img.data(), 8, t, err));
    std::vector<uint8_t> bad = img;
    bad[4] = 0xf0;
    EXPECT_FALSE(mothead_parse(bad.data(), bad.size(), t, err));
    motion_data_install_heads(MotHeadTable{});
}

}  // namespace
