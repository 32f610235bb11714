// Motion format writers and the demo generator.
#include "model/motdata_write.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/bytes.h"
#include "model/robbody.h"

namespace {

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { bytes::put_u32le(v.data() + at, x); }

size_t grow(std::vector<uint8_t>& v, size_t n) {
    const size_t at = v.size();
    v.resize(at + n, 0);
    return at;
}

void align4(std::vector<uint8_t>& v) { v.resize((v.size() + 3) & ~size_t(3), 0); }

}  // namespace

uint16_t float_to_half(float f) {
    if (f == 0.0f) return 0;
    const uint32_t u = bytes::f32_bits(f);
    const uint32_t sign = (u >> 16) & 0x8000u;
    const int64_t mag = int64_t(u & 0x7fffffffu) - 0x38000000;
    if (mag <= 0) return uint16_t(sign);
    int64_t w = (mag + 0x1000) >> 13;
    if (w > 0x7fff) w = 0x7fff;
    return uint16_t(sign | uint32_t(w));
}

void mot_put_key(std::vector<uint16_t>& out, uint16_t frame, int payload, float value, float tin, float tout) {
    out.push_back(uint16_t((frame & 0x1fff) | (payload << 14)));
    if (payload >= 1) out.push_back(float_to_half(value));
    if (payload >= 2) out.push_back(float_to_half(tin));
    if (payload == 3) out.push_back(float_to_half(tout));
}

void mot_put_constant(std::vector<uint16_t>& out, float value) {
    out.push_back(0x2000);
    out.push_back(float_to_half(value));
}

void mot_put_end(std::vector<uint16_t>& out) { out.push_back(0x2001); }

std::vector<uint8_t> mot_bone_write(const std::vector<MotWriteSkeleton>& sks) {
    std::vector<uint8_t> v(16, 0);
    const uint32_t n = uint32_t(sks.size());
    put32(v, 4, n);
    const size_t table = grow(v, 4 * n), table2 = grow(v, 4 * n);
    put32(v, 8, uint32_t(table));
    put32(v, 12, uint32_t(table2));
    for (uint32_t s = 0; s < n; ++s) {
        const MotWriteSkeleton& sk = sks[s];
        const size_t h = grow(v, 12);
        put32(v, table + 4 * s, uint32_t(h));
        put32(v, table2 + 4 * s, uint32_t(h));
        bytes::put_u16le(v.data() + h, sk.id);
        bytes::put_u16le(v.data() + h + 2, uint16_t(sk.bones.size()));
        const size_t arr = grow(v, 56 * sk.bones.size());
        put32(v, h + 8, uint32_t(arr));
        for (size_t b = 0; b < sk.bones.size(); ++b) {
            const MotWriteBone& bw = sk.bones[b];
            const size_t r = arr + 56 * b;
            put32(v, r, uint32_t(r));
            v[r + 4] = bw.kind;
            v[r + 6] = bw.chain;
            v[r + 7] = bw.local_frame;
            for (int k = 0; k < 9; ++k) bytes::put_f32le(v.data() + r + 12 + 4 * k, bw.rest[k]);
            put32(v, r + 48, uint32_t(bw.children.size()));
        }
        for (size_t b = 0; b < sk.bones.size(); ++b) {
            const size_t cl = grow(v, 2 * sk.bones[b].children.size());
            for (size_t c = 0; c < sk.bones[b].children.size(); ++c)
                bytes::put_u16le(v.data() + cl + 2 * c, sk.bones[b].children[c]);
            put32(v, arr + 56 * b + 52, uint32_t(cl));
            align4(v);
        }
    }
    return v;
}

std::vector<uint8_t> motion_set_write(const std::vector<MotWriteMotion>& ms) {
    std::vector<uint8_t> v(16, 0);
    const uint32_t m = uint32_t(ms.size());
    put32(v, 4, m);
    const size_t table = grow(v, 4 * m), table2 = grow(v, 4 * m);
    put32(v, 8, uint32_t(table));
    put32(v, 12, uint32_t(table2));
    for (uint32_t i = 0; i < m; ++i) {
        const MotWriteMotion& mw = ms[i];
        const size_t r = grow(v, 24);
        put32(v, table + 4 * i, uint32_t(r));
        put32(v, table2 + 4 * i, uint32_t(r));
        bytes::put_u16le(v.data() + r + 2, mw.flags);
        bytes::put_u16le(v.data() + r + 4, mw.frames);
        const bool wide = mw.flags & 0x2;
        const size_t cl = grow(v, (wide ? 4 : 2) * mw.channels.size() + (wide ? 4 : 2));
        size_t at = cl;
        for (const auto& [bone, mask] : mw.channels) {
            if (wide) {
                bytes::put_u16le(v.data() + at, bone);
                bytes::put_u16le(v.data() + at + 2, mask);
                at += 4;
            } else {
                v[at] = uint8_t(bone);
                v[at + 1] = uint8_t(mask);
                at += 2;
            }
        }
        // A trailing pair no bone matches.
        if (wide) bytes::put_u16le(v.data() + at, 0xffff);
        else v[at] = 0xff;
        put32(v, r + 12, uint32_t(cl));
        align4(v);
        const size_t ks = grow(v, 2 * mw.keys.size() + 2);
        for (size_t k = 0; k < mw.keys.size(); ++k) bytes::put_u16le(v.data() + ks + 2 * k, mw.keys[k]);
        bytes::put_u16le(v.data() + ks + 2 * mw.keys.size(), 0x2001);
        put32(v, r + 20, uint32_t(ks));
        align4(v);
    }
    return v;
}

std::vector<uint8_t> mothead_write(const std::vector<std::pair<uint32_t, std::vector<int32_t>>>& heads) {
    std::vector<uint8_t> v(8 * heads.size() + 8, 0);
    for (size_t k = 0; k < heads.size(); ++k) {
        const size_t at = grow(v, 4 * heads[k].second.size());
        for (size_t w = 0; w < heads[k].second.size(); ++w) put32(v, at + 4 * w, uint32_t(heads[k].second[w]));
        put32(v, 8 * k, heads[k].first);
        put32(v, 8 * k + 4, uint32_t(at));
    }
    put32(v, 8 * heads.size(), 0xffffffffu);
    return v;
}

namespace {
// The demo skeleton is a tree of three children a bone.
int demo_parent(int bone) { return (bone - 1) / 3; }
}  // namespace

MotWriteSkeleton mot_demo_skeleton(uint16_t id, int bones) {
    MotWriteSkeleton sk;
    sk.id = id;
    sk.bones.resize(size_t(bones));
    for (int i = 1; i < bones; ++i) {
        const int parent = demo_parent(i);
        sk.bones[size_t(parent)].children.push_back(uint16_t(i));
        MotWriteBone& b = sk.bones[size_t(i)];
        b.kind = 1;
        b.rest[0] = 0.15f * float(i % 3 - 1);
        b.rest[1] = 0.25f;
    }
    return sk;
}

MotWriteMotion mot_demo_motion(int bones, uint16_t frames, float swing_degrees, float bob) {
    MotWriteMotion m;
    m.flags = bones > 255 ? 0x2 : 0;
    m.frames = frames;
    const float swing = swing_degrees * 0.017453292f;
    m.channels.push_back({0, 0x10});  // root height
    mot_put_key(m.keys, 0, 1, 0.0f);
    mot_put_key(m.keys, uint16_t(frames / 2), 1, bob);
    mot_put_key(m.keys, frames, 1, 0.0f);
    for (int b = 1; b < bones; ++b) {
        m.channels.push_back({uint16_t(b), 0x01});  // rotation z
        const float side = (b % 2) ? 1.0f : -1.0f;
        if (swing == 0.0f) {
            mot_put_constant(m.keys, 0.0f);
            continue;
        }
        mot_put_key(m.keys, 0, 2, -swing * side, 0.0f);
        mot_put_key(m.keys, uint16_t(frames / 2), 2, swing * side, 0.0f);
        mot_put_key(m.keys, frames, 2, -swing * side, 0.0f);
    }
    return m;
}

std::vector<MotDemoLimb> mot_demo_limbs(int set) {
    // Thighs, upper arms, hands and the weapon slots beside the hands, left then right: the
    // bones each set's body reads for those slots (a body takes its slot lists from the set
    // of the motion it plays; the robots' sequences play set 2's). The demo skeleton hangs the
    // weapon slots beside the hands, not under them, so they swing with their hands here.
    struct Bones {
        int thigh_l, thigh_r, arm_l, arm_r, hand_l, hand_r, weapon_l, weapon_r;
    };
    static const Bones kSets[5] = {
        {39, 46, 22, 30, 25, 33, -1, -1},  // the crew figures: no weapon slots
        {12, 24, 63, 77, 66, 80, 68, 82},  // RBA
        {12, 25, 65, 79, 68, 82, 70, 84},  // RBB: the upper bones are RBA's raised by 2
        {12, 27, 69, 83, 72, 86, 74, 88},  // RBC: raised by 6
        {12, 21, 57, 71, 60, 74, 62, 76},  // RBD: lowered by 6
    };
    if (set < 0 || set > 4) return {};
    const Bones& b = kSets[set];
    std::vector<MotDemoLimb> out = {{uint16_t(b.thigh_l), false, 1}, {uint16_t(b.thigh_r), false, -1},
                                    {uint16_t(b.arm_l), true, -1},   {uint16_t(b.arm_r), true, 1},
                                    {uint16_t(b.hand_l), true, -1},  {uint16_t(b.hand_r), true, 1}};
    if (b.weapon_l >= 0) out.push_back({uint16_t(b.weapon_l), true, -1});
    if (b.weapon_r >= 0) out.push_back({uint16_t(b.weapon_r), true, 1});
    return out;
}

MotWriteMotion mot_demo_stride(const std::vector<MotDemoLimb>& limbs, int bones, uint16_t frames, float leg_degrees,
                               float arm_degrees, float bob) {
    if (bones < 1) bones = 1;
    // Each bone's turn about x in the world at the stride's ends: a limb's swing, 0 for every
    // other bone. A bone turns by its own less its parent's, so a bone the tree hangs under a
    // limb keeps its turn (the demo tree hangs chest bones under the thighs).
    std::vector<float> world(size_t(bones), 0.0f);
    std::vector<bool> limb(size_t(bones), false);
    for (const MotDemoLimb& l : limbs) {
        if (l.bone == 0 || l.bone >= bones || limb[l.bone]) continue;  // one swing a bone
        limb[l.bone] = true;
        world[l.bone] = (l.arm ? arm_degrees : leg_degrees) * 0.017453292f * l.share;
    }
    MotWriteMotion m;
    m.flags = bones > 255 ? 0x2 : 0;
    m.frames = frames;
    m.channels.push_back({0, 0x10});  // root height: up at each step's middle
    mot_put_key(m.keys, 0, 1, 0.0f);
    mot_put_key(m.keys, uint16_t(frames / 4), 1, bob);
    mot_put_key(m.keys, uint16_t(frames / 2), 1, 0.0f);
    mot_put_key(m.keys, uint16_t(frames * 3 / 4), 1, bob);
    mot_put_key(m.keys, frames, 1, 0.0f);
    for (int b = 1; b < bones; ++b) {
        const float swing = world[size_t(b)] - world[size_t(demo_parent(b))];
        if (!limb[size_t(b)] && swing == 0.0f) continue;
        m.channels.push_back({uint16_t(b), 0x04});  // rotation x: forward and back
        if (swing == 0.0f) {
            mot_put_constant(m.keys, 0.0f);
            continue;
        }
        mot_put_key(m.keys, 0, 2, -swing, 0.0f);
        mot_put_key(m.keys, uint16_t(frames / 2), 2, swing, 0.0f);
        mot_put_key(m.keys, frames, 2, -swing, 0.0f);
    }
    return m;
}

namespace {

// A joint of the demo robot by the slot that reads its bone: its parent (another slot, or
// one of the body's own bones below) and where it stands, in the drawing's units (the robot
// drawn 1.35 tall; kDemoRobotScale makes them metres).
constexpr int kLegsRoot = -2, kUpperRoot = -3, kPosBone = -4;
struct RobJoint {
    int slot, parent;
    float x, y, z;
};
// The table is drawn facing +z, left at +x; the skeleton stands it turned half round about y
// (x and z negated), so that the robot faces -z, the body's forward that the aim, the
// movement and the shots take as ahead. The hand's bone is the elbow: the forearm turns on it.
constexpr RobJoint kRobJoints[] = {
    {12, kPosBone, 0, 0.63f, 0},             // hips
    {13, kLegsRoot, 0.12f, 0.58f, 0},        // thighs at the hip joints
    {14, kLegsRoot, -0.12f, 0.58f, 0},
    {15, 13, 0.12f, 0.36f, 0},               // shins at the knees
    {16, 14, -0.12f, 0.36f, 0},
    {17, 15, 0.12f, 0.07f, 0},               // feet at the ankles
    {18, 16, -0.12f, 0.07f, 0},
    {21, 17, 0.12f, 0.035f, 0.15f},          // toes
    {22, 18, -0.12f, 0.035f, 0.15f},
    {29, 15, 0.12f, 0.27f, -0.095f},         // boosters behind the shins
    {30, 16, -0.12f, 0.27f, -0.095f},
    {2, kUpperRoot, 0, 0.79f, 0},            // chest, on the waist
    {3, 2, 0, 0.97f, -0.21f},                // back pack
    {1, 2, 0, 1.08f, 0},                     // neck
    {0, 1, 0, 1.1f, 0},                      // head
    {4, 2, 0.22f, 0.9f, 0},                  // sides
    {5, 2, -0.22f, 0.9f, 0},
    {23, 2, 0.2f, 0.9f, 0.15f},              // covers
    {24, 2, -0.2f, 0.9f, 0.15f},
    {6, 2, 0.27f, 1.03f, 0},                 // shoulders
    {7, 2, -0.27f, 1.03f, 0},
    {19, 6, 0.35f, 1.05f, -0.1f},            // shoulder backs
    {20, 7, -0.35f, 1.05f, -0.1f},
    {25, 6, 0.35f, 1.12f, 0},                // mounts
    {26, 7, -0.35f, 1.12f, 0},
    {8, 6, 0.36f, 0.98f, 0},                 // upper arms at the shoulder joints
    {9, 7, -0.36f, 0.98f, 0},
    {10, 8, 0.37f, 0.74f, 0},                // forearms and hands at the elbows
    {11, 9, -0.37f, 0.74f, 0},
    {28, 10, 0.37f, 0.46f, 0.03f},           // weapon slots at the hands
    {27, 11, -0.37f, 0.46f, 0.03f},
};
constexpr float kWaist[3] = {0, 0.72f, 0};  // the body's position bone and the upper body's root
constexpr float kHips[3] = {0, 0.63f, 0};

}  // namespace

MotWriteSkeleton mot_demo_robot_skeleton(uint16_t id, int set, int bones) {
    RobBodyBones rb{};
    if (set < 1 || !rob_body_set_bones(set, rb) || bones < 8) return mot_demo_skeleton(id, bones);
    MotWriteSkeleton sk;
    sk.id = id;
    sk.bones.resize(size_t(bones));
    std::vector<int> parent(size_t(bones), -2);  // -2: not placed yet
    std::vector<std::array<float, 3>> at(size_t(bones), {0, 0, 0});
    parent[0] = -1;
    auto place = [&](int bone, int under, const float p[3]) {
        if (bone <= 0 || bone >= bones || parent[size_t(bone)] != -2 || under < 0 || parent[size_t(under)] == -2)
            return false;
        parent[size_t(bone)] = under;
        at[size_t(bone)] = {-p[0] * kDemoRobotScale, p[1] * kDemoRobotScale, -p[2] * kDemoRobotScale};
        return true;
    };
    // The root, turn and position bones in a chain from bone 0, the position bone at the waist.
    int last = 0;
    for (int b : {rb.root, rb.turn, rb.pos}) {
        const float zero[3] = {0, 0, 0};
        if (place(b, last, b == rb.pos ? kWaist : zero)) last = b;
    }
    const int pos = parent[size_t(std::max(0, std::min(rb.pos, bones - 1)))] == -2 ? last : rb.pos;
    // The legs' root at the hips (the upper half skips it), the upper body's root and the
    // lean marker at the waist (the lower half skips the root; everything from the marker
    // on leans).
    const int legs = place(rb.upper_skip, pos, kHips) ? rb.upper_skip : pos;
    const int upper = place(rb.lower_skip, pos, kWaist) ? rb.lower_skip : pos;
    const int marker = place(rb.lean_marker, upper, kWaist) ? rb.lean_marker : upper;
    // A joint hangs from its parent slot's bone, or, where the set's lists read none for that
    // slot, from the nearest one above it that is placed.
    auto joint_of = [](int slot) -> const RobJoint* {
        for (const RobJoint& k : kRobJoints)
            if (k.slot == slot) return &k;
        return nullptr;
    };
    for (const RobJoint& j : kRobJoints) {
        int up = j.parent, under = -1;
        while (under < 0) {
            if (up == kLegsRoot) under = legs;
            else if (up == kUpperRoot) under = marker;
            else if (up < 0) under = pos;
            else {
                const int b = rob_body_slot_bone(set, up);
                if (b > 0 && b < bones && parent[size_t(b)] != -2) under = b;
                else up = joint_of(up)->parent;
            }
        }
        const float p[3] = {j.x, j.y, j.z};
        place(rob_body_slot_bone(set, j.slot), under, p);
    }
    // The rest hang from the root in groups of fifteen under a first, so no bone has more
    // than sixteen children.
    int holder = -1, held = 0;
    const float zero[3] = {0, 0, 0};
    for (int b = 1; b < bones; ++b) {
        if (parent[size_t(b)] != -2) continue;
        if (holder < 0 || held == 15) {
            place(b, 0, zero);
            holder = b, held = 0;
        } else {
            place(b, holder, zero);
            ++held;
        }
    }
    for (int b = 1; b < bones; ++b) {
        const int p = parent[size_t(b)];
        sk.bones[size_t(p)].children.push_back(uint16_t(b));
        MotWriteBone& w = sk.bones[size_t(b)];
        w.kind = 1;
        for (int k = 0; k < 3; ++k) w.rest[k] = at[size_t(b)][size_t(k)] - (p > 0 ? at[size_t(p)][size_t(k)] : 0.0f);
    }
    return sk;
}

void mot_rest_position(const MotWriteSkeleton& sk, int bone, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (bone < 0 || size_t(bone) >= sk.bones.size()) return;
    std::vector<int> parent(sk.bones.size(), -1);
    for (size_t b = 0; b < sk.bones.size(); ++b)
        for (uint16_t c : sk.bones[b].children)
            if (c < parent.size()) parent[c] = int(b);
    for (int b = bone; b >= 0; b = parent[size_t(b)])
        for (int k = 0; k < 3; ++k) out[k] += sk.bones[size_t(b)].rest[k];
}

MotWriteMotion mot_demo_robot_stride(int set, int bones, uint16_t frames, float leg_degrees, float arm_degrees,
                                     float bob) {
    const float leg = leg_degrees * 0.017453292f, arm = arm_degrees * 0.017453292f;
    const uint16_t f1 = uint16_t(frames / 4), f2 = uint16_t(frames / 2), f3 = uint16_t(frames * 3 / 4);
    // Each limb's own turn about x at frames 0, 1/4, 1/2, 3/4 and the end, as drawn facing +z
    // (positive turns a hanging limb's end backward); the keys are negated, as the skeleton's
    // half turn about y turns a turn about x. The left leg is forward at frame 0 and swings forward
    // again from the half cycle, the knee bending most halfway through; the elbow bends as
    // its arm comes forward (each arm against its leg).
    // The thighs and upper arms are keyed at the stride's ends only, as the tree's stride is.
    constexpr float kNoKey = 1e9f;
    const float knee = 1.4f * leg, elbow = 0.8f * arm, hold = 0.25f * arm;
    struct Limb {
        int slot;
        float v[5];
    };
    const Limb limbs[] = {
        {13, {-leg, kNoKey, leg, kNoKey, -leg}},
        {14, {leg, kNoKey, -leg, kNoKey, leg}},
        {15, {0.1f * knee, 0.2f * knee, 0.1f * knee, knee, 0.1f * knee}},
        {16, {0.1f * knee, knee, 0.1f * knee, 0.2f * knee, 0.1f * knee}},
        {8, {arm, kNoKey, -arm, kNoKey, arm}},
        {9, {-arm, kNoKey, arm, kNoKey, -arm}},
        {10, {-hold, -hold - 0.5f * elbow, -hold - elbow, -hold - 0.5f * elbow, -hold}},
        {11, {-hold - elbow, -hold - 0.5f * elbow, -hold, -hold - 0.5f * elbow, -hold - elbow}},
    };
    std::vector<std::pair<int, const Limb*>> order;
    for (const Limb& l : limbs) {
        const int b = rob_body_slot_bone(set, l.slot);
        if (b > 0 && b < bones) order.push_back({b, &l});
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    MotWriteMotion m;
    m.flags = bones > 255 ? 0x2 : 0;
    m.frames = frames;
    // Root height: up at each step's middle, by the bob in the drawing's units, like the
    // skeleton's joints (scaled with them to the robot's size).
    const float rise = bob * kDemoRobotScale;
    m.channels.push_back({0, 0x10});
    mot_put_key(m.keys, 0, 1, 0.0f);
    mot_put_key(m.keys, f1, 1, rise);
    mot_put_key(m.keys, f2, 1, 0.0f);
    mot_put_key(m.keys, f3, 1, rise);
    mot_put_key(m.keys, frames, 1, 0.0f);
    int prev = 0;
    for (const auto& [bone, l] : order) {
        if (bone == prev) continue;
        prev = bone;
        m.channels.push_back({uint16_t(bone), 0x04});  // rotation x
        if (leg == 0 && arm == 0) {
            mot_put_constant(m.keys, 0.0f);
            continue;
        }
        const uint16_t at[5] = {0, f1, f2, f3, frames};
        for (int k = 0; k < 5; ++k)
            if (l->v[k] != kNoKey) mot_put_key(m.keys, at[k], 2, -l->v[k], 0.0f);
    }
    return m;
}
