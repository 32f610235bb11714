// Robot motion bodies: the pool, the per-frame step, the composition of the two
// halves into slot matrices and the accessors the game drives a body through.
#include "model/robbody.h"

#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "model/jchain.h"
#include "model/motctl.h"

// The position of a name is its slot number, which the slot lists, the mirror tables and the
// pending bits all use: KOSI is 12 and BOOSTER_R is 30. Moving a name means renumbering those
// tables too.
const char* const kRobSlotNames[ROB_SLOTS] = {
    "KAO",   "KUBI",  "MUNE_A", "MUNE_B", "WAKI_L",    "WAKI_R",    "KATA_L", "KATA_R", "UDE_L",     "UDE_R",    "TE_L",
    "TE_R",  "KOSI",  "MOMO_L", "MOMO_R", "SUNE_L",    "SUNE_R",    "ASI_L",  "ASI_R",  "SKATA_B_L", "SKATA_B_R", "TOE_L",
    "TOE_R", "COVER_L", "COVER_R", "MOUNTER_L", "MOUNTER_R", "BUKI_R", "BUKI_L", "BOOSTER_L", "BOOSTER_R",
};

namespace {

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Maps a skeleton bone to the slot it drives; a negative bone ends a list. slot_sources hands a
// list to bone_mark_walk as raw bytes with sizeof(SlotEntry) as the stride, so the layout is part
// of that call.
struct SlotEntry {
    int32_t bone;
    int16_t slot, unused;
};

// The capacity counts the end entry: the longest list here, kRbaUpper, takes 21 places for 20
// bones.
constexpr int kMaxList = 24;
constexpr float kHalfPi = 1.57079632679490f;

// What the body needs to know about the skeletons of one motion set: the bones with a special
// role, the bone each half skips in its walk, and the slot lists of the two halves.
struct SetTables {
    int32_t root_bone, turn_bone, pos_bone, lower_skip, upper_skip, aim_pivot, lean_marker, lean_ref;
    SlotEntry lower[kMaxList];
    SlotEntry upper[kMaxList];
};

// Shared by sets 1 to 4, whose upper bones keep this order and differ by a constant shift. Bone 35
// for slot 2 becomes 37, 41 and 29 in sets 2, 3 and 4.
const SlotEntry kRbaUpper[] = {{35, 2, 0},  {37, 3, 0},  {43, 0, 0},  {46, 1, 0},  {62, 6, 0},  {76, 7, 0},  {63, 8, 0},
                               {77, 9, 0},  {66, 10, 0}, {80, 11, 0}, {73, 4, 0},  {87, 5, 0},  {72, 19, 0}, {86, 20, 0},
                               {49, 23, 0}, {51, 24, 0}, {53, 25, 0}, {57, 26, 0}, {82, 27, 0}, {68, 28, 0}, {-1, 0, 0}};

SetTables g_tables[MOTION_SET_COUNT];
bool g_tables_built = false;
// A body handle is an index into this pool, so it can name a different body after a free and a
// create.
MotionBody g_bodies[ROB_BODY_POOL];

template <size_t N>
void copy_list(SlotEntry (&dst)[kMaxList], const SlotEntry (&src)[N], int shift) {
    static_assert(N <= kMaxList);
    for (size_t k = 0; k < N; ++k) {
        dst[k] = src[k];
        // The end entry must stay negative: shifted by 2 it would read as bone 1 and the list
        // would run on past its end.
        if (src[k].bone >= 0) dst[k].bone += shift;
    }
}

// Fills one SetTables per motion set. The small arrays below run parallel and are indexed by the
// set, so a new set needs an entry in each of them and its own pair of copy_list calls.
void build_tables() {
    const SlotEntry man_lower[] = {{52, 12, 0}, {39, 13, 0}, {46, 14, 0}, {40, 15, 0},
                                   {47, 16, 0}, {44, 17, 0}, {51, 18, 0}, {-1, 0, 0}};
    const SlotEntry man_upper[] = {{8, 2, 0},  {11, 3, 0},  {15, 0, 0},  {18, 1, 0}, {21, 6, 0},  {29, 7, 0}, {22, 8, 0},
                                   {30, 9, 0}, {25, 10, 0}, {33, 11, 0}, {26, 4, 0}, {34, 5, 0},  {-1, 0, 0}};
    const SlotEntry rba_lower[] = {{9, 12, 0},  {12, 13, 0}, {24, 14, 0}, {13, 15, 0}, {25, 16, 0}, {17, 17, 0},
                                   {29, 18, 0}, {21, 29, 0}, {33, 30, 0}, {19, 21, 0}, {31, 22, 0}, {-1, 0, 0}};
    const SlotEntry rbb_lower[] = {{9, 12, 0},  {12, 13, 0}, {25, 14, 0}, {13, 15, 0}, {26, 16, 0}, {15, 17, 0},
                                   {28, 18, 0}, {20, 29, 0}, {33, 30, 0}, {22, 21, 0}, {35, 22, 0}, {-1, 0, 0}};
    const SlotEntry rbc_lower[] = {{9, 12, 0},  {12, 13, 0}, {27, 14, 0}, {13, 15, 0}, {28, 16, 0}, {15, 17, 0},
                                   {30, 18, 0}, {22, 29, 0}, {37, 30, 0}, {24, 21, 0}, {39, 22, 0}, {-1, 0, 0}};
    const SlotEntry rbd_lower[] = {{9, 12, 0},  {12, 13, 0}, {21, 14, 0}, {16, 15, 0},
                                   {25, 16, 0}, {18, 17, 0}, {27, 18, 0}, {-1, 0, 0}};
    // Each half's skip bone is numbered below the bones of the other half's list. In set 0 the
    // lower half skips 6 while the upper list uses bones 8 to 34; in set 1 it skips 34 while the
    // upper list uses 35 to 87.
    const int32_t lower_skip[] = {6, 34, 36, 40, 28};
    const int32_t upper_skip[] = {35, 6, 6, 6, 6};
    const int32_t pivot[] = {15, 43, 45, 49, 37};
    const int32_t marker[] = {11, 36, 38, 42, 30};
    const int32_t ref[] = {8, 9, 9, 9, 9};
    for (int s = 0; s < MOTION_SET_COUNT; ++s) {
        SetTables& t = g_tables[s];
        t = SetTables{};
        t.root_bone = 2;
        t.turn_bone = 3;
        t.pos_bone = MOTION_POSITION_BONE;
        t.lower_skip = lower_skip[s];
        t.upper_skip = upper_skip[s];
        t.aim_pivot = pivot[s];
        t.lean_marker = marker[s];
        t.lean_ref = ref[s];
        // Zeroed entries would read as bone 0 driving slot 0, because a list ends at a negative
        // bone and not at zero.
        for (SlotEntry& e : t.lower) e.bone = -1;
        for (SlotEntry& e : t.upper) e.bone = -1;
    }
    copy_list(g_tables[0].lower, man_lower, 0);
    copy_list(g_tables[0].upper, man_upper, 0);
    copy_list(g_tables[1].lower, rba_lower, 0);
    copy_list(g_tables[1].upper, kRbaUpper, 0);
    copy_list(g_tables[2].lower, rbb_lower, 0);
    copy_list(g_tables[2].upper, kRbaUpper, 2);
    copy_list(g_tables[3].lower, rbc_lower, 0);
    copy_list(g_tables[3].upper, kRbaUpper, 6);
    copy_list(g_tables[4].lower, rbd_lower, 0);
    copy_list(g_tables[4].upper, kRbaUpper, -6);
    g_tables_built = true;
}

int list_len(const SlotEntry* l) {
    int n = 0;
    while (n < kMaxList && l[n].bone >= 0) ++n;
    return n;
}

// Mirror modes by slot and the left/right pairs exchanged on a mirrored body.
const uint8_t kMirrorMode[ROB_SLOTS] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Slots 0 to 3 and 12 are in no pair: on a mirrored body they take their own matrix, reflected.
const uint8_t kMirrorPairs[][2] = {{6, 7},   {8, 9},   {10, 11}, {4, 5},   {13, 14}, {15, 16}, {17, 18},
                                   {25, 26}, {27, 28}, {29, 30}, {21, 22}, {19, 20}, {23, 24}};
// Each mode reflects X on the parent side and flips one local axis as well: Z in mode 0, X in mode
// 1, Y in mode 2. The two reflections cancel in the determinant, so a rotation stays a rotation.
// In mode 1 element 0 would change sign twice and is therefore not listed.
const uint8_t kMirrorElems[3][5] = {{0, 1, 3, 6, 10}, {1, 2, 3, 4, 8}, {0, 2, 3, 5, 9}};

void mirror(Mat4& m, int mode) {
    for (uint8_t e : kMirrorElems[mode]) m.m[e] = -m.m[e];
}

MotionBody* body_at(int b) { return b >= 0 && b < ROB_BODY_POOL ? &g_bodies[b] : nullptr; }
// The gate for handles coming from the game: out of range or not in use gives null, and the
// accessors below then do nothing or return their default.
MotionBody* live_body(int b) {
    MotionBody* p = body_at(b);
    return p && (p->flags & BODY_IN_USE) ? p : nullptr;
}
// The control of one half, or null when the body is not live or the control is not in use. A
// non-null result therefore also proves that live_body(b) is non-null, which rob_body_set_turn and
// blend_half rely on.
MotionControl* ctl(int b, bool upper) {
    MotionBody* p = live_body(b);
    if (!p) return nullptr;
    MotionControl* c = motctl_get(upper ? p->upper : p->lower);
    return c && (c->flags & MOTCTL_IN_USE) ? c : nullptr;
}

// A missing control gets the tables of set 0 and an odd set number is clamped, so the reference
// can be used without a check.
const SetTables& tables_of(const MotionControl* c) {
    if (!g_tables_built) build_tables();
    return g_tables[motion_set_clamp(c ? c->set : 0)];
}

}  // namespace

bool rob_body_set_bones(int set, RobBodyBones& out) {
    if (set < 0 || set >= MOTION_SET_COUNT) return false;
    if (!g_tables_built) build_tables();
    const SetTables& t = g_tables[set];
    out = {t.root_bone, t.turn_bone, t.pos_bone, t.lower_skip, t.upper_skip, t.aim_pivot, t.lean_marker, t.lean_ref};
    return true;
}

// Searches the lower list, then the upper one. In set 0 slot 12 gives bone 52, while slot 19 is in
// neither list and gives -1.
int32_t rob_body_slot_bone(int set, int slot) {
    if (set < 0 || set >= MOTION_SET_COUNT || slot < 0 || slot >= ROB_SLOTS) return -1;
    if (!g_tables_built) build_tables();
    for (const SlotEntry* l : {g_tables[set].lower, g_tables[set].upper})
        for (int k = 0; k < kMaxList && l[k].bone >= 0; ++k)
            if (l[k].slot == slot) return l[k].bone;
    return -1;
}

namespace {

// The bone's world matrix, or null for a bone the skeleton does not have.
const Mat4* bone_world(const MotionControl* c, int32_t bone) { return c ? skel_bone_world(c->skel, bone) : nullptr; }

// Whether bone_world would answer, without making the matrix.
bool has_bone(const MotionControl* c, int32_t bone) {
    // Tests the vector's size as well as bone_count, so that a count larger than the bones held
    // does not pass.
    return c && c->skel && bone >= 0 && bone < c->skel->bone_count && size_t(bone) < c->skel->bones.size();
}

// Matrices are stored row by row and act on column vectors, so the fourth element of each of the
// first three rows is the translation.
Vec3 translation(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }

// Rounding can push a sine just past 1, where std::asin returns NaN; such values are held at a
// quarter turn.
float asin_limited(float v) {
    if (v >= 1.0f) return kHalfPi;
    if (v <= -1.0f) return -kHalfPi;
    return std::asin(v);
}

// Takes a rotation built as Z times Y times X apart into its angles; mat_rot_zyx in compose puts
// the same angles back together. Element 8 is minus the sine of Y.
Vec3 euler_of(const Mat4& m) {
    Vec3 e;
    e.y = asin_limited(-m.m[8]);
    // Near a quarter turn about Y (from about 89.7 degrees) X and Z turn about the same line and
    // cannot be told apart. X is set to 0 and Z takes the whole turn, with its sign reversed when
    // Y is negative.
    if (std::fabs(m.m[8]) >= 0.99999f) {
        e.x = 0;
        e.z = std::atan2(m.m[6], m.m[5]);
        if (-m.m[8] < 0) e.z = -e.z;
    } else {
        e.x = std::atan2(m.m[9], m.m[10]);
        e.z = std::atan2(m.m[4], m.m[0]);
    }
    return e;
}

// Inverse of an affine matrix (rotation, scale and translation).
void affine_inverse(const Mat4& a, Mat4& out) {
    const float* m = a.m;
    const float c00 = m[5] * m[10] - m[6] * m[9], c01 = m[2] * m[9] - m[1] * m[10], c02 = m[1] * m[6] - m[2] * m[5];
    const float c10 = m[6] * m[8] - m[4] * m[10], c11 = m[0] * m[10] - m[2] * m[8], c12 = m[2] * m[4] - m[0] * m[6];
    const float c20 = m[4] * m[9] - m[5] * m[8], c21 = m[1] * m[8] - m[0] * m[9], c22 = m[0] * m[5] - m[1] * m[4];
    const float det = m[0] * c00 + m[1] * c10 + m[2] * c20;
    // A matrix too flat to invert leaves the identity as the result. The output must not be the
    // input: the translation of a is still read below, after out has been written.
    mat_identity(out);
    if (std::fabs(det) < 1e-12f) return;
    const float k = 1.0f / det;
    float* o = out.m;
    o[0] = c00 * k, o[1] = c01 * k, o[2] = c02 * k;
    o[4] = c10 * k, o[5] = c11 * k, o[6] = c12 * k;
    o[8] = c20 * k, o[9] = c21 * k, o[10] = c22 * k;
    // The inverse translation is the old one taken through the inverted 3x3 part and negated, so
    // o[0] to o[10] have to be final by now.
    o[3] = -(o[0] * m[3] + o[1] * m[7] + o[2] * m[11]);
    o[7] = -(o[4] * m[3] + o[5] * m[7] + o[6] * m[11]);
    o[11] = -(o[8] * m[3] + o[9] * m[7] + o[10] * m[11]);
}

// Where a slot's matrix comes from (the low bits of slot_from), whether the body was
// mirrored when it was composed and the mirror mode (bits 3-4).
enum : uint8_t { kFromIdentity = 0, kFromLower = 1, kFromUpper = 2, kFromUpperLeaned = 3, kFromMirrored = 4 };
// One bit per slot: 31 slots give 0x7fffffff. A 32nd slot would make the shift as wide as the
// type, which is undefined.
constexpr uint32_t kAllSlots = (1u << ROB_SLOTS) - 1;

// A slot as the last composition left it: its bone's world is the same until the body's
// next walk, and every walk settles the pending slots first or composes them all again.
void make_slot(MotionBody& b, int k) {
    // Unpacks what slot_sources packed. The value 13, for instance, is source 1 (lower half), the
    // mirrored bit 4 and mirror mode 1 in bits 3 and 4.
    const uint8_t f = b.slot_from[k];
    const int from = f & 3;
    Mat4& out = b.slot[k];
    const Mat4* w = from == kFromIdentity ? nullptr
                                          : bone_world(motctl_get(from == kFromLower ? b.lower : b.upper), b.slot_bone[k]);
    // A slot with no bone in this set, or whose bone the skeleton lacks, gets the identity and so
    // sits at the body's origin.
    if (!w) {
        mat_identity(out);
    } else if (from == kFromLower) {
        mat_mul(b.lower_base, *w, out);
    } else if (from == kFromUpperLeaned) {
        Mat4 leaned;
        // The lean works in the upper skeleton's own space, so it goes on before upper_base brings
        // the bone into the body's space.
        mat_mul(b.lean_turn, *w, leaned);
        mat_mul(b.upper_base, leaned, out);
    } else {
        mat_mul(b.upper_base, *w, out);
    }
    // Mirroring comes last, in the body's space: both halves are composed unmirrored, and the
    // reflection is then the same for either source.
    if (f & kFromMirrored) mirror(out, (f >> 3) & 3);
    b.slot_pending &= ~(1u << k);
}

// Makes the slot first if it is still pending, since the world matrix is world_base times the
// slot.
void make_world(MotionBody& b, int k) {
    if (b.slot_pending & (1u << k)) make_slot(b, k);
    mat_mul(b.world_base, b.slot[k], b.world[k]);
    b.world_pending &= ~(1u << k);
}

// Has to run before a skeleton is walked without a new composition: a pending slot reads its
// bone's world, which the walk replaces.
void settle_slots(MotionBody& b) {
    for (int k = 0; k < ROB_SLOTS; ++k)
        if (b.slot_pending & (1u << k)) make_slot(b, k);
}

void settle_all(MotionBody& b) {
    for (int k = 0; k < ROB_SLOTS; ++k)
        if (b.world_pending & (1u << k)) make_world(b, k);
    settle_slots(b);
}

// Places the composed body in the world. world_base is a copy of placed because rob_body_update
// rewrites placed at its start, while worlds not yet read must still come out at the position of
// this step. Positions are transformed as points; deltas, velocity and travel as directions,
// without the translation.
void world_step(MotionBody& b) {
    // Each slot's world is made when first read (a frame reads about a third of them).
    mat_copy(b.placed, b.world_base);
    b.world_pending = kAllSlots;
    mat_transform_point(b.placed, translation(b.root), b.world_root_pos);
    mat_transform_dir(b.placed, b.root_delta, b.world_root_delta);
    mat_transform_dir(b.placed, b.root_vel, b.world_root_vel);
    mat_transform_dir(b.placed, b.root_travel, b.world_root_travel);
    // A tilted placement can turn horizontal travel partly upwards; the height is dropped so the
    // travel stays level in the world.
    b.world_root_travel.y = 0.0f;
    mat_mul(b.placed, b.root, b.world_root);
    b.world_root_euler = euler_of(b.world_root);
}

// The bones the body reads from a half's skeleton (its slot list, the position, turn,
// aim and lean bones): the walk leaves out the others, once per skeleton made.
void limit_walk(MotionControl* c, bool upper) {
    // A non-empty needed list marks a skeleton already limited, so calling this every frame costs
    // little. A bone newly read by compose must be added here, or the walk leaves it out.
    if (!c || !c->skel || !c->skel->needed.empty()) return;
    const SetTables& t = tables_of(c);
    // The upper half adds five bones to its list and the lower half three, so six spare places are
    // enough.
    int32_t bones[kMaxList + 6];
    int n = 0;
    for (const SlotEntry& e : upper ? t.upper : t.lower) {
        if (e.bone < 0) break;
        bones[n++] = e.bone;
    }
    bones[n++] = t.pos_bone;
    bones[n++] = t.turn_bone;
    if (upper) {
        bones[n++] = t.aim_pivot;
        bones[n++] = t.lean_marker;
        bones[n++] = t.lean_ref;
    } else {
        bones[n++] = t.root_bone;
    }
    skel_set_needed(c->skel, bones, n);
    skel_defer_worlds(c->skel, true);
}

// Moves both halves on by their time step without posing them. Only the lower half is given root
// and turn bones; the upper half passes -1 for both. d and r come back as the root report of a
// motion end, or zero when none is asked for.
void advance(MotionBody& b, bool outputs, Vec3& d, Vec3& r) {
    MotionControl* lo = motctl_get(b.lower);
    limit_walk(lo, false);
    limit_walk(motctl_get(b.upper), true);
    const SetTables& t = tables_of(lo);
    // The end's root report is measured from the previous root: only a body that carries it
    // asks. Asked with zero vectors it would answer the position bone's whole end position and
    // lift the robot by its waist height at every motion end and wrap.
    const bool report = outputs && (b.flags & BODY_WRAP_ROOT);
    d = report ? b.root_pos : Vec3{0, 0, 0};
    r = report ? b.root_rot : Vec3{0, 0, 0};
    // The skip bone is set before each advance from the tables of that half's own set, as the two
    // halves may be playing different sets.
    motctl_set_skip(b.lower, t.lower_skip);
    motctl_advance(b.lower, t.root_bone, t.turn_bone, report ? &d : nullptr, report ? &r : nullptr);
    MotionControl* up = motctl_get(b.upper);
    motctl_set_skip(b.upper, tables_of(up).upper_skip);
    motctl_advance(b.upper, -1, -1, nullptr, nullptr);
}

// Runs the pose pass of both halves after advance. The limits are set again in case a control
// holds a fresh skeleton by now; one already limited returns at once.
void pose(MotionBody& b) {
    limit_walk(motctl_get(b.lower), false);
    limit_walk(motctl_get(b.upper), true);
    const SetTables& t = tables_of(motctl_get(b.lower));
    motctl_pose_pass(b.lower, t.root_bone, t.turn_bone);
    motctl_pose_pass(b.upper, -1, -1);
}

float wrap_pi(float a) { return angle_wrap_pi(a); }

// Where each slot's matrix comes from: the halves' slot lists, the bones their skeletons have,
// the upper bones the lean turns (the marks of the walk as it skips) and the mirroring. Made
// again only when one of those changes (every composition of every body asked it).
void slot_sources(MotionBody& b, const MotionControl* lo, const MotionControl* up, bool mirrored) {
    const Skeleton* ls = lo->skel;
    const Skeleton* us = up->skel;
    // All that the slot tables below depend on has to be in this key, because an equal key skips
    // the rebuild. The upper skeleton's skip is part of it since the lean marks change with it.
    const SlotSourcesKey key{ls, us, ls ? ls->header : nullptr, us ? us->header : nullptr,
                             ls ? int32_t(ls->bone_count) : -1, us ? int32_t(us->bone_count) : -1,
                             lo->set, up->set, us ? us->skip : 0, mirrored};
    if (b.sources_made && std::memcmp(&key, &b.sources_key, sizeof key) == 0) return;
    const SetTables& lt = tables_of(lo);
    const SetTables& ut = tables_of(up);
    // Zero is kFromIdentity, so a slot that neither list names is made as the identity.
    uint8_t from[ROB_SLOTS] = {};
    int32_t bone[ROB_SLOTS] = {};
    for (const SlotEntry* e = lt.lower; e < lt.lower + kMaxList && e->bone >= 0; ++e) {
        if (has_bone(lo, e->bone) && e->slot >= 0 && e->slot < ROB_SLOTS) {
            from[e->slot] = kFromLower;
            bone[e->slot] = e->bone;
        }
    }
    const int ucount = list_len(ut.upper);
    uint8_t marked[kMaxList] = {};
    // Sets marked[k] for the entries of the upper list that the lean reaches from the marker bone;
    // the rest keep 0 and are composed without the lean.
    bone_mark_walk(us, ut.lean_marker, reinterpret_cast<const uint8_t*>(ut.upper), ucount, sizeof(SlotEntry), marked);
    for (int k = 0; k < ucount; ++k) {
        const SlotEntry& e = ut.upper[k];
        if (!has_bone(up, e.bone) || e.slot < 0 || e.slot >= ROB_SLOTS) continue;
        from[e.slot] = marked[k] ? kFromUpperLeaned : kFromUpper;
        bone[e.slot] = e.bone;
    }
    // A mirrored body's slot takes its pair's matrix, mirrored by that slot's mode.
    uint8_t src[ROB_SLOTS];
    for (int k = 0; k < ROB_SLOTS; ++k) src[k] = uint8_t(k);
    if (mirrored)
        for (const auto& p : kMirrorPairs) {
            src[p[0]] = p[1];
            src[p[1]] = p[0];
        }
    for (int k = 0; k < ROB_SLOTS; ++k) {
        const int s = src[k];
        // The pair's bone goes with the pair's mode. On a mirrored body slot 17 takes slot 18:
        // lower half 1, mirrored bit 4 and mode 1 shifted to 8 make 13.
        b.slot_from[k] = uint8_t(from[s] | (mirrored ? kFromMirrored | kMirrorMode[s] << 3 : 0));
        b.slot_bone[k] = bone[s];
    }
    b.sources_key = key;
    b.sources_made = true;
}

// Joins the posed halves into one body. Each half has its own root motion taken out or adjusted,
// and both are set on the common root position np, the upper one turned by the aim. Only the
// bases, the lean and the slot sources are worked out here; the slot matrices follow when read. d
// and r are the end report from advance.
void compose(MotionBody& b, const Vec3& d, const Vec3& r) {
    const MotionControl* lo = motctl_get(b.lower);
    const MotionControl* up = motctl_get(b.upper);
    if (!lo || !up) return;
    const SetTables& lt = tables_of(lo);
    const SetTables& ut = tables_of(up);
    static const Mat4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

    const Mat4* pw = bone_world(lo, lt.pos_bone);
    const Mat4& pos_world = pw ? *pw : kIdentity;
    const Vec3 P = translation(pos_world);
    Vec3 R = {0, 0, 0};
    if (lo->skel && lt.turn_bone >= 0 && lt.turn_bone < lo->skel->bone_count) R = lo->skel->bones[size_t(lt.turn_bone)].rot;
    const float yaw = (b.flags & BODY_NO_TURN_YAW) ? R.y : 0.0f;

    const bool lx = b.flags & BODY_LOCK_X, lz = b.flags & BODY_LOCK_Z;
    // A locked axis pins the root to 0 and the shift cancels the bone's own offset. With P.x = 3
    // and d.x = 1 the unlocked root is at 4 with a shift of 1; locked it is at 0 with a shift of
    // -3.
    const Vec3 np = {lx ? 0.0f : P.x + d.x, P.y + d.y, lz ? 0.0f : P.z + d.z};
    const Vec3 shift = {lx ? -P.x : d.x, d.y, lz ? -P.z : d.z};
    Mat4 lower_base;
    mat_identity(lower_base);
    mat_rot_y(lower_base, -yaw);
    mat_translate(lower_base, shift.x, shift.y, shift.z);
    mat_mul(lower_base, pos_world, b.root);

    // When a motion has just started or wrapped, the previous root belongs to another stretch of
    // movement. The delta is then measured from the origin, and the bone's height is left out so
    // that it does not count as a rise.
    if (lo->flags & MOTCTL_STARTED) {
        b.root_delta = vec3_add(Vec3{np.x, 0, np.z}, d);
        b.root_rot_delta = R;
    } else {
        b.root_delta = vec3_add(vec3_sub(np, b.root_pos), d);
        // The differences are wrapped so that crossing half a turn stays a small step: from 3.1 to
        // -3.1 is about 0.08, not -6.2.
        b.root_rot_delta = {wrap_pi(R.x - b.root_rot.x + r.x), wrap_pi(R.y - b.root_rot.y + r.y),
                            wrap_pi(R.z - b.root_rot.z + r.z)};
    }
    // Stored after the deltas above, which still need last frame's values.
    b.root_pos = np;
    b.root_rot = R;
    // The travel is measured before the locks: a start or a wrap puts the bone back at the
    // motion's start, which is no travel (only the end's report, d, carries over).
    const Vec3 ph{P.x, 0.0f, P.z};
    const Vec3 dh{d.x, 0.0f, d.z};
    b.root_travel = (b.travel_known && !(lo->flags & MOTCTL_STARTED)) ? vec3_add(vec3_sub(ph, b.travel_from), dh) : dh;
    // Keeps a NaN or infinity in the pose out of the travel; travel_known below then stops the
    // next frame from measuring against such a position.
    if (!finite3(b.root_travel)) b.root_travel = {0, 0, 0};
    // Kept unmirrored and without the locks, in the same terms as the bone position that the next
    // frame subtracts it from.
    b.travel_from = ph;
    b.travel_known = finite3(ph);

    b.lower_base = lower_base;

    // The upper half's own root removal, shared by the aim pivot and the upper list.
    const Mat4* upw = bone_world(up, ut.pos_bone);
    // The upper half plays its own motion with its own root, so its offset is removed separately
    // and np from the lower half put in its place. That keeps the two halves joined at the waist.
    const Vec3 P2 = upw ? translation(*upw) : Vec3{0, 0, 0};
    float yaw2 = 0;
    if (b.flags & BODY_NO_TURN_YAW) {
        const Mat4* tw = bone_world(up, ut.turn_bone);
        if (tw) yaw2 = asin_limited(-tw->m[8]);
    }
    Mat4 removal;  // rotation about Y by -yaw' and the shift by -P'
    mat_identity(removal);
    mat_rot_y(removal, -yaw2);
    mat_translate(removal, -P2.x, -P2.y, -P2.z);

    const uint32_t requested = b.flags & (BODY_AIM_POINT | BODY_AIM_DIR);
    // An aim that begins or ends restarts the fade from the last target angles. On release the
    // target below is zero, so the upper half swings back instead of snapping.
    if (bool(requested) != bool(b.flags & BODY_AIMING)) {
        b.prev_aim_angles = b.aim_angles;
        b.aim_timer = b.aim_duration;
    }
    b.flags = requested ? b.flags | BODY_AIMING : b.flags & ~BODY_AIMING;
    // Stays active after the request has gone until the timer runs out, which gives the fade back
    // its frames.
    b.flags = (requested || b.aim_timer > 0) ? b.flags | BODY_AIM_ACTIVE : b.flags & ~BODY_AIM_ACTIVE;

    float tyaw = 0, tpitch = 0;
    Mat4 aim;
    mat_identity(aim);
    if (b.flags & BODY_AIM_ACTIVE) {
        if (requested) {
            // Keep last frame's target when the vector is too short to give a direction.
            tyaw = b.aim_angles.x;
            tpitch = b.aim_angles.y;
            Mat4 inv;
            // The aim is given outside the body, so it is brought into the body's space through
            // the placement that rob_body_update set before this.
            affine_inverse(b.placed, inv);
            Vec3 v;
            if (requested & BODY_AIM_POINT) {
                mat_transform_point(inv, b.aim, v);
                const Mat4* pv = bone_world(up, ut.aim_pivot);
                if (pv) {
                    Mat4 m;
                    mat_mul(removal, *pv, m);
                    // The place the pivot will have in the composed body before the aim turns it:
                    // its own root taken out, then moved to np. The aim point is measured from
                    // there.
                    const Vec3 piv = vec3_add(translation(m), np);
                    v = vec3_sub(v, piv);
                }
            } else {
                mat_transform_dir(inv, b.aim, v);
            }
            // Mirroring comes after the composition, so the unmirrored body has to aim at the
            // reflected target.
            if (b.flags & BODY_MIRRORED) v.x = -v.x;
            if (std::fabs(v.x) >= 0.00001f || std::fabs(v.y) >= 0.00001f || std::fabs(v.z) >= 0.00001f) {
                // Forward is -Z and positive pitch is up: (0, 0, -1) gives no turn, (-1, 0, 0) a
                // yaw of a quarter turn, and (0, 1, -1) a pitch of 45 degrees.
                tyaw = std::atan2(-v.x, -v.z);
                tpitch = std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z));
            }
        }
        b.aim_timer -= up->step;
        if (b.aim_timer < 0) b.aim_timer = 0;
        // The weight rises as the timer runs down: a duration of 4 with a step of 1 gives 0.25,
        // 0.5, 0.75 and 1. A duration of zero or less goes straight to 1 without dividing.
        const float f = b.aim_duration > 0 ? 1.0f - b.aim_timer / b.aim_duration : 1.0f;
        const float ayaw = angle_approach(tyaw, b.prev_aim_angles.x, f);
        const float apitch = angle_approach(tpitch, b.prev_aim_angles.y, f);
        mat_rot_yxz(aim, apitch, ayaw, 0);
    }
    // A request lasts for one composition; the game has to ask again before each update to keep
    // aiming.
    b.flags &= ~(BODY_AIM_POINT | BODY_AIM_DIR);
    // Stores the target and not the faded angles; the next frame falls back on it when its vector
    // is too short.
    b.aim_angles = {tyaw, tpitch, 0};

    Mat4 lean;
    mat_identity(lean);
    const Mat4* mk = bone_world(up, ut.lean_marker);
    const Mat4* rf = bone_world(up, ut.lean_ref);
    // Builds a turn about the marker bone, in the axes of the reference bone: move to the marker,
    // turn into the axes, lean, then undo both. Without either bone the lean stays the identity.
    if (mk && rf) {
        const Vec3 M = translation(*mk);
        const Vec3 E = euler_of(*rf);
        mat_translate(lean, M.x, M.y, M.z);
        mat_rot_zyx(lean, E.x, E.y, E.z);
        // The absolute value gives the same twist whichever way the body leans: 0.5 and -0.5 both
        // yield -0.1.
        mat_rot_y(lean, -0.2f * std::fabs(b.lean));
        mat_rot_x(lean, b.lean);
        // The exact inverse of the Z-Y-X turn above.
        mat_rot_x(lean, -E.x);
        mat_rot_y(lean, -E.y);
        mat_rot_z(lean, -E.z);
        mat_translate(lean, -M.x, -M.y, -M.z);
    }

    b.flags &= ~BODY_COMPOSED;
    Mat4 upper_base;
    mat_identity(upper_base);
    mat_translate(upper_base, np.x, np.y, np.z);
    if (b.flags & BODY_AIM_ACTIVE) mat_mul(upper_base, aim, upper_base);
    // The product reads from right to left: remove the upper half's own root, turn by the aim
    // about the origin, then move to np. Another order would swing the upper half away from the
    // waist.
    mat_mul(upper_base, removal, upper_base);
    b.upper_base = upper_base;
    b.lean_turn = lean;
    const bool mirrored = b.flags & BODY_MIRRORED;
    slot_sources(b, lo, up, mirrored);
    // Set after the bases, the lean and the sources are stored, since make_slot reads them at any
    // later time.
    b.slot_pending = kAllSlots;

    // Reflecting across X reverses x in positions and movements, and turns about Y and Z; a turn
    // about X is unchanged. The slots are not touched here because they carry their own mirror
    // bits.
    if (mirrored) {
        mirror(b.root, 1);
        b.root_pos.x = -b.root_pos.x;
        b.root_delta.x = -b.root_delta.x;
        b.root_rot.y = -b.root_rot.y;
        b.root_rot.z = -b.root_rot.z;
        b.root_rot_delta.y = -b.root_rot_delta.y;
        b.root_rot_delta.z = -b.root_rot_delta.z;
        b.root_travel.x = -b.root_travel.x;
    }
    const float tf = motctl_time_factor();
    // Turns the movement of a step into a speed at normal time: a delta of 2 at factor 0.5 gives
    // 4. A factor near zero, as when time stands still, counts as 1 to avoid dividing by it.
    b.root_vel = vec3_scale(b.root_delta, std::fabs(tf) < 0.00001f ? 1.0f : 1.0f / tf);
}

void full_update(MotionBody& b) {
    // The composition below makes every slot again; without both halves it keeps them.
    if (!motctl_get(b.lower) || !motctl_get(b.upper)) settle_slots(b);
    Vec3 d, r;
    // The order is fixed: advance picks the motion and frame, pose writes the bones, compose reads
    // them, and world_step uses the root that compose leaves.
    advance(b, true, d, r);
    pose(b);
    compose(b, d, r);
    world_step(b);
}

// A level without the pose reports no root motion and no travel; the travel of the frames
// it skips is taken with the next pose, unless the lower motion started or wrapped meanwhile.
void zero_root_motion(MotionBody& b) {
    b.root_delta = b.root_vel = b.root_rot_delta = b.root_travel = {0, 0, 0};
    const MotionControl* lo = motctl_get(b.lower);
    if (lo && (lo->flags & MOTCTL_STARTED)) b.travel_known = false;
}

// Leaves the change for a later advance and returns at once when the motion is already current,
// unless even_current is set. The test looks at the current motion, so asking for it leaves an
// earlier pending change in place. An accepted request clears the loop flag and resets the speed
// to 1, so set both after it.
void request(int b, bool upper, uint32_t motion, bool even_current) {
    MotionControl* c = ctl(b, upper);
    if (!c || (!even_current && c->current_id == motion)) return;
    c->requested_id = motion;
    c->flags &= ~(MOTCTL_LOOP | MOTCTL_AT_END);
    c->flags |= MOTCTL_CHANGE;
    c->speed = 1.0f;
}

}  // namespace

void motion_bodies_init() {
    if (!g_tables_built) build_tables();
    // Live bodies are freed before the records are blanked, because the records hold the handles
    // of their controls and chains.
    motion_bodies_free_all();
    for (MotionBody& b : g_bodies) b = MotionBody{};
    motctl_free_all();
    jchain_globals_reset();
}

void motion_bodies_free_all() {
    for (int k = 0; k < ROB_BODY_POOL; ++k)
        if (g_bodies[k].flags & BODY_IN_USE) rob_body_free(k);
}

// Makes all pending matrices first, so a caller may read slot and world straight from the struct.
MotionBody* rob_body_get(int body) {
    MotionBody* b = live_body(body);
    if (b) settle_all(*b);
    return b;
}

// Gives the same body without making its matrices. Pending entries of slot and world are out of
// date here; use this for the other fields and rob_body_world_matrix for a single matrix.
MotionBody* rob_body_fields(int body) { return live_body(body); }

// Takes the first free entry and two motion controls. It returns -1 when the pool is full or
// either control cannot be had; a lower control already taken is then given back.
int rob_body_create() {
    for (int k = 0; k < ROB_BODY_POOL; ++k) {
        MotionBody& b = g_bodies[k];
        if (b.flags & BODY_IN_USE) continue;
        b = MotionBody{};
        b.lower = motctl_alloc();
        b.upper = b.lower < 0 ? -1 : motctl_alloc();
        if (b.upper < 0) {
            motctl_free(b.lower);
            b = MotionBody{};
            return -1;
        }
        mat_identity(b.base);
        mat_identity(b.placed);
        mat_identity(b.root);
        mat_identity(b.world_root);
        for (int s = 0; s < ROB_SLOTS; ++s) {
            mat_identity(b.slot[s]);
            mat_identity(b.world[s]);
        }
        // Marked in use only now, with both controls held and the matrices valid, so a failed
        // create leaves the entry free.
        b.flags = BODY_IN_USE;
        b.aim_duration = 1.0f;
        b.chains = jchain_enabled() ? jchain_set_create() : nullptr;
        return k;
    }
    return -1;
}

void rob_body_free(int body) {
    MotionBody* b = live_body(body);
    if (!b) return;
    if (b->fades[0] || b->fades[1])
        log_print(14, "robot body %d: freed after %u + %u motion fades (lower + upper)\n", body, b->fades[0], b->fades[1]);
    // The live flag is tested so that a chain set already released elsewhere is not freed again.
    if (b->chains && (b->chains->flags & JCHAIN_LIVE)) jchain_set_free(b->chains);
    b->chains = nullptr;
    motctl_free(b->lower);
    motctl_free(b->upper);
    // Clearing all flags makes live_body refuse the handle from here on; the other fields stay
    // until create resets the entry.
    b->flags = 0;
}

// The per-frame entry point. It places the body under the current matrix of the stack, so the
// caller sets that up first. Level 0 does the full step, level 1 advances time without posing, and
// level 2 runs the events and moves the last pose to the new placement. A frozen body ignores the
// level.
void rob_body_update(int body, int level) {
    MotionBody* bp = live_body(body);
    if (!bp) return;
    MotionBody& b = *bp;
    Mat4 top;
    mtx_get_current(&top);
    mat_mul(top, b.base, b.placed);
    MotionControl* lo = motctl_get(b.lower);
    MotionControl* up = motctl_get(b.upper);
    if (b.flags & BODY_FROZEN) {
        // The chains read the whole b.world array, so every pending matrix is made first. No world
        // step runs while frozen, which leaves the body where it last stood.
        settle_all(b);
        if (lo) motctl_run_events(*lo);
        if (up) motctl_run_events(*up);
        jchain_set_update(b.chains);
        jchain_set_sync(b.chains, b.world);
        return;
    }
    // These levels keep the last composition, and level 1 may change the skeletons it reads from.
    // full_update does its own settling when it needs to.
    if (level != 0) settle_slots(b);
    if (level == 2) {
        if (lo) motctl_run_events(*lo);
        if (up) motctl_run_events(*up);
        zero_root_motion(b);
        world_step(b);
    } else if (level == 1) {
        Vec3 d, r;
        advance(b, false, d, r);
        zero_root_motion(b);
        world_step(b);
    } else {
        full_update(b);
    }
}

// Makes just the one matrix asked for, if it is pending. The pointer leads into the pool entry,
// and its contents change with later updates.
const Mat4* rob_body_world_matrix(int body, int slot) {
    MotionBody* b = live_body(body);
    if (!b || slot < 0 || slot >= ROB_SLOTS) return nullptr;
    if (b->world_pending & (1u << slot)) make_world(*b, slot);
    return &b->world[slot];
}

void rob_body_play_lower(int b, uint32_t m) { request(b, false, m, false); }
void rob_body_play_upper(int b, uint32_t m) { request(b, true, m, false); }
void rob_body_restart_lower(int b, uint32_t m) { request(b, false, m, true); }
void rob_body_restart_upper(int b, uint32_t m) { request(b, true, m, true); }

// Sends both halves back to their start frames and holds them there. If either control is missing
// neither is touched and the result is 0.
float rob_body_rewind(int b) {
    MotionControl* lo = ctl(b, false);
    MotionControl* up = ctl(b, true);
    if (!lo || !up) return 0;
    for (MotionControl* c : {lo, up}) {
        c->jump_request = c->start;
        c->flags |= MOTCTL_HOLD;
    }
    return up->start;
}

void rob_body_set_jump_lower(int b, float f) {
    if (MotionControl* c = ctl(b, false)) c->jump_request = f;
}
void rob_body_set_jump_upper(int b, float f) {
    if (MotionControl* c = ctl(b, true)) c->jump_request = f;
}
void rob_body_set_jump(int b, float f) {
    rob_body_set_jump_lower(b, f);
    rob_body_set_jump_upper(b, f);
}
void rob_body_set_play_end(int b, float f) {
    for (bool u : {false, true})
        if (MotionControl* c = ctl(b, u)) c->play_end_request = f;
}
void rob_body_set_speed_lower(int b, float s) {
    if (MotionControl* c = ctl(b, false)) c->speed = s;
}
void rob_body_set_speed_upper(int b, float s) {
    if (MotionControl* c = ctl(b, true)) c->speed = s;
}
void rob_body_set_speed(int b, float s) {
    rob_body_set_speed_lower(b, s);
    rob_body_set_speed_upper(b, s);
}
void rob_body_set_loop_lower(int b, bool on) {
    if (MotionControl* c = ctl(b, false)) c->flags = on ? c->flags | MOTCTL_LOOP : c->flags & ~MOTCTL_LOOP;
}
void rob_body_set_loop_upper(int b, bool on) {
    if (MotionControl* c = ctl(b, true)) c->flags = on ? c->flags | MOTCTL_LOOP : c->flags & ~MOTCTL_LOOP;
}
void rob_body_set_loop(int b) {
    rob_body_set_loop_lower(b, true);
    rob_body_set_loop_upper(b, true);
}
void rob_body_lock_root(int body, bool lock_x, bool lock_z) {
    MotionBody* b = live_body(body);
    if (!b) return;
    b->flags = lock_x ? b->flags | BODY_LOCK_X : b->flags & ~BODY_LOCK_X;
    b->flags = lock_z ? b->flags | BODY_LOCK_Z : b->flags & ~BODY_LOCK_Z;
}
void rob_body_set_turn(int body, float angle) {
    MotionControl* c = ctl(body, false);
    if (!c) return;
    // The pose is reflected after the turn is applied, which reverses a turn about Y; negating it
    // here makes a mirrored body turn the way the caller asked.
    c->pass.turn_angle = (live_body(body)->flags & BODY_MIRRORED) ? -angle : angle;
    c->pass.mode |= EVAL_TURN;
}
// A fade from the pose last shown into the motion now started, over `frames` frames of the
// control's own steps: the next pose pass captures the last pose and the weight climbs to 1.
// No frames (or not a number) ends any running fade: the motion shows at full weight.
static void start_blend(MotionControl* c, float frames) {
    if (!c) return;
    c->pass.blend_progress = 0.0f;
    // The negated comparison also catches NaN, for which every comparison is false. Infinity needs
    // the separate test.
    if (!(frames > 0.0f) || !std::isfinite(frames)) {
        c->pass.mode &= ~uint32_t(EVAL_BLEND | EVAL_CAPTURE);
        return;
    }
    c->pass.blend_duration = frames;
    c->pass.mode |= EVAL_BLEND | EVAL_CAPTURE;
}
static void blend_half(int body, bool upper, float frames) {
    MotionControl* c = ctl(body, upper);
    start_blend(c, frames);
    // Counts the fades started, for the log line in rob_body_free; a call that ended a fade leaves
    // the blend bit clear and is not counted.
    if (c && (c->pass.mode & EVAL_BLEND)) ++live_body(body)->fades[upper ? 1 : 0];
}
void rob_body_blend_lower(int body, float frames) { blend_half(body, false, frames); }
void rob_body_blend_upper(int body, float frames) { blend_half(body, true, frames); }
float rob_body_blend_weight_lower(int body) {
    const MotionControl* c = ctl(body, false);
    // Progress counts only while the blend bit is set. start_blend leaves it at 0 when it cancels
    // a fade, and the answer must then be full weight.
    return !c || !(c->pass.mode & EVAL_BLEND) ? 1.0f : c->pass.blend_progress;
}
float rob_body_blend_weight_upper(int body) {
    const MotionControl* c = ctl(body, true);
    return !c || !(c->pass.mode & EVAL_BLEND) ? 1.0f : c->pass.blend_progress;
}
void rob_body_set_variant_lower(int b, int32_t v) {
    if (MotionControl* c = ctl(b, false)) c->next_variant = v;
}
void rob_body_set_variant_upper(int b, int32_t v) {
    if (MotionControl* c = ctl(b, true)) c->next_variant = v;
}
void rob_body_keep_no_overshoot_lower(int b) {
    if (MotionControl* c = ctl(b, false)) c->flags |= MOTCTL_DROP_OVERSHOOT;
}
void rob_body_keep_no_overshoot_upper(int b) {
    if (MotionControl* c = ctl(b, true)) c->flags |= MOTCTL_DROP_OVERSHOOT;
}

int32_t rob_body_motion_lower(int b) {
    const MotionControl* c = ctl(b, false);
    return c ? int32_t(c->current_id) : -1;
}
int32_t rob_body_motion_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? int32_t(c->current_id) : -1;
}
float rob_body_frame_lower(int b) {
    const MotionControl* c = ctl(b, false);
    // A missing control also reads as frame 0; ask for the motion id, which is then -1, to tell
    // the two apart.
    return c ? c->current : 0.0f;
}
float rob_body_frame_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->current : 0.0f;
}
float rob_body_speed_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->speed : 0.0f;
}
float rob_body_length_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->length : 0.0f;
}
static int flag_of(int b, bool upper, uint32_t f) {
    const MotionControl* c = ctl(b, upper);
    return c && (c->flags & f) ? 1 : 0;
}
int rob_body_at_end_lower(int b) { return flag_of(b, false, MOTCTL_AT_END); }
int rob_body_at_end_upper(int b) { return flag_of(b, true, MOTCTL_AT_END); }
int rob_body_leaving_lower(int b) { return flag_of(b, false, MOTCTL_LEAVING); }
int rob_body_leaving_upper(int b) { return flag_of(b, true, MOTCTL_LEAVING); }
int rob_body_posed_lower(int b) { return flag_of(b, false, MOTCTL_POSED); }

uint32_t rob_body_event_bits(int b) {
    const MotionControl* lo = ctl(b, false);
    const MotionControl* up = ctl(b, true);
    // The halves are merged, so the result does not tell which of them raised an event.
    return (lo ? lo->event_bits : 0) | (up ? up->event_bits : 0);
}
uint32_t rob_body_event_flags(int b) {
    const MotionControl* lo = ctl(b, false);
    const MotionControl* up = ctl(b, true);
    return (lo ? lo->event_flags : 0) | (up ? up->event_flags : 0);
}
static int32_t op10(int b, bool upper) {
    const MotionControl* c = ctl(b, upper);
    // The value counts only while event bit 10 is set; otherwise -1 is returned, not an older
    // value.
    return c && (c->event_bits & (1u << 10)) ? c->op10_value : -1;
}
int32_t rob_body_op10_lower(int b) { return op10(b, false); }
int32_t rob_body_op10_upper(int b) { return op10(b, true); }
int rob_body_hand_shape_upper(int b, int hand) {
    const MotionControl* c = ctl(b, true);
    if (!c) return 0;
    // Any hand other than 1 reads the first value.
    return hand == 1 ? c->head_short1 : c->head_short0;
}
int32_t rob_body_op6_first_upper(int b, int sub) {
    const MotionControl* c = ctl(b, true);
    if (!c || sub < 0 || sub > 3 || !(c->event_bits & (1u << 6))) return -1;
    return c->op6_first[sub];
}
int32_t rob_body_op6_second_upper(int b, int sub) {
    const MotionControl* c = ctl(b, true);
    // The missing case answers 0 here but -1 in rob_body_op6_first_upper, so test the first value
    // to learn whether the event is there.
    if (!c || sub < 0 || sub > 3 || !(c->event_bits & (1u << 6))) return 0;
    return c->op6_second[sub];
}
void rob_body_op17_upper(int b, int triplet, int32_t* out) {
    const MotionControl* c = ctl(b, true);
    // On a bad body or index out is left as it was, so the caller should fill in defaults
    // beforehand. Otherwise three values are written.
    if (!c || !out || triplet < 0 || triplet > 3) return;
    for (int k = 0; k < 3; ++k) out[k] = c->triplet[triplet][k];
}
float rob_body_op23_lower(int b) {
    const MotionControl* c = ctl(b, false);
    return c ? c->fslot[21] : 0.0f;
}
float rob_body_op23_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->fslot[21] : 0.0f;
}
int32_t rob_body_op5_first_upper(int b) {
    const MotionControl* c = ctl(b, true);
    // Not tied to an event bit, unlike the op10 and op6 readers: it gives what the control holds
    // at the moment.
    return c ? c->op5_first : -1;
}
int32_t rob_body_op4_first_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->op4_first : -1;
}
int32_t rob_body_foot_event(int b, bool second) {
    // The lower half is asked first, so its event wins when both halves raise bit 4 together.
    for (bool upper : {false, true}) {
        const MotionControl* c = ctl(b, upper);
        if (c && (c->event_bits & (1u << 4))) return second ? c->op4_second : c->op4_first;
    }
    return -1;
}
int32_t rob_body_op5_second_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->op5_second : 0;
}
int32_t rob_body_op4_second_upper(int b) {
    const MotionControl* c = ctl(b, true);
    return c ? c->op4_second : 0;
}

void rob_body_aim_angles(const Vec3& angles, int body) {
    MotionBody* b = live_body(body);
    if (!b) return;
    Mat4 m;
    mat_identity(m);
    mat_rot_yxz(m, angles.x, angles.y, angles.z);
    // Turns the forward direction -Z by the angles and passes it on as an aim direction; zero
    // angles aim straight ahead of an unturned placement. The request takes effect at the next
    // composition and, like any aim, has to be renewed for each one.
    mat_transform_dir(m, Vec3{0, 0, -1}, b->aim);
    b->flags |= BODY_AIM_DIR;
    b->aim_duration = 1.0f;
}

void rob_body_set_ik_offset(int body, const Vec3& v, int kind) {
    MotionBody* b = live_body(body);
    if (!b) return;
    int slot;
    bool upper = false;
    switch (kind) {
        case 17: slot = 0; break;
        case 18: slot = 1; break;
        case 21: slot = 4; break;
        case 22: slot = 5; break;
        case 10: slot = 2, upper = true; break;
        case 11: slot = 3, upper = true; break;
        default: return;
    }
    // Left and right partners are neighbours differing in the lowest bit, so kind 21 goes to slot
    // 5 instead of 4 on a mirrored body. Both partners lie on the same half, so upper still holds.
    if (b->flags & BODY_MIRRORED) slot ^= 1;
    motctl_set_ik_offset(upper ? b->upper : b->lower, slot, v);
}

// Freezing can first bring the pose up to date, then hands the world matrices to the chains, and
// can afterwards move the body's own pose on. Unfreezing just clears the flag.
void rob_body_freeze(bool frozen, int body, int chain_mode, bool update_before, bool update_after) {
    MotionBody* b = live_body(body);
    if (!b) return;
    b->flags = frozen ? b->flags | BODY_FROZEN : b->flags & ~BODY_FROZEN;
    if (!frozen) return;
    // Calls full_update directly because rob_body_update would stop at the frozen flag set above.
    // It uses the placement of the last rob_body_update.
    if (update_before) full_update(*b);
    settle_all(*b);
    jchain_set_simulate(chain_mode, b->chains, b->world);
    // Comes after the chains have received the old pose: both halves then jump to frame 0 and are
    // posed again behind them.
    if (update_after) {
        for (bool u : {false, true})
            if (MotionControl* c = ctl(body, u)) c->jump_request = 0;
        full_update(*b);
    }
}

void rob_body_chains_enable(int body, bool on) {
    MotionBody* b = live_body(body);
    if (!b || !b->chains || !(b->chains->flags & JCHAIN_LIVE)) return;
    b->chains->flags = on ? b->chains->flags | JCHAIN_ENABLED : b->chains->flags & ~JCHAIN_ENABLED;
}

// Either pointer may be null, which leaves that target and its flag as they are. The values are
// copied, so the caller's vectors need not outlive the call.
void rob_body_chains_targets(const Vec3* pos, const Vec3* angles, int body) {
    MotionBody* b = live_body(body);
    if (!b || !b->chains || !(b->chains->flags & JCHAIN_LIVE)) return;
    if (pos) {
        b->chains->target_pos = *pos;
        b->chains->flags |= JCHAIN_PULL;
    }
    if (angles) {
        b->chains->target_angles = *angles;
        b->chains->flags |= JCHAIN_TURN;
    }
}

void rob_body_chains_word(int body, uint32_t value) {
    MotionBody* b = live_body(body);
    if (!b || !b->chains || !(b->chains->flags & JCHAIN_LIVE)) return;
    b->chains->hit_handle = value;
    // Restarts the elapsed count with each new value, even when the same value is set again.
    b->chains->elapsed = 0;
}
