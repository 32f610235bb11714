// Scene-object motion and nodes: entries and their selection, the kind-1 sequence, motion
// time with looping and blending, key-frame channels of nodes and materials, node
// evaluation into world matrices, nodes placed from outside, attachment, the nodes'
// collision shapes, bounding spheres and effect locators.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/mtxstack.h"
#include "base/quat.h"
#include "core/gameflow.h"
#include "model/model_imports.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "model/scnobj_internal.h"
#include "render/buffers.h"
#include "model/colworld.h"
#include "ui2d/curve.h"
#include "render/no_display.h"

namespace {

// One tolerance serves lengths, weights and times alike. It also decides when a requested speed
// counts as none given, so widening it changes more than the geometry tests.
constexpr float kEps = 0.00001f;

// The instance owns a consecutive run of the shared pool. Node numbers in this code are relative
// to that run, and number 0 is the instance's own root above the entries' trees.
OsoNode* nodes_of(const OsoInstance* inst) { return oso_node_pool() + inst->node_first; }

// Whole part of a file-driven value, held to 0..2^30 (NaN gives 0).
int whole(float v) {
    // The test is written as a negation because a comparison with NaN is false, so NaN takes this
    // return. The cap below keeps the conversion to int in range; 2.9 gives 2.
    if (!(v > 0)) return 0;
    return v < 1073741824.0f ? int(v) : 1073741824;
}

float key_value(const OsoChannel& c, float t) {
    // The keys are viewed in place, not copied, so the channel's key type must keep the layout of
    // SplineKey. Both callers skip channels without keys before coming here.
    const SplineCurve curve{int16_t(c.keys.size()), reinterpret_cast<const SplineKey*>(c.keys.data())};
    return spline_eval(&curve, t);
}

// Z-Y-X Euler angles of a rotation (columns normalised first, so a scaled matrix gives
// the angles of its rotation).
Vec3 euler_zyx(const Mat4& in) {
    // The matrix is row-major with the translation at 3, 7 and 11, so axis c is the column m[c],
    // m[4 + c], m[8 + c].
    float m[3][3];
    for (int c = 0; c < 3; ++c) {
        const float len = std::sqrt(in.m[c] * in.m[c] + in.m[4 + c] * in.m[4 + c] + in.m[8 + c] * in.m[8 + c]);
        // A column of zero length is taken over undivided, which keeps NaN out of the angles.
        for (int r = 0; r < 3; ++r) m[r][c] = len > 0 ? in.m[4 * r + c] / len : in.m[4 * r + c];
    }
    Vec3 out{0, 0, 0};
    const float s = -m[2][0];
    // Rounding can leave s slightly outside -1..1, where asin would return NaN, so the ends are
    // answered directly.
    out.y = s >= 1 ? float(M_PI / 2) : (s <= -1 ? float(-M_PI / 2) : std::asin(s));
    // With y near a quarter turn, x and z turn about the same line and only their combination can
    // be read. All of it goes into z: x = 10, y = 90, z = 30 degrees comes back as x = 0, z = 20.
    // At y = -90 the sine term changes sign, hence the negation below, and the same x and z give
    // 40.
    if (std::fabs(m[2][0]) >= 0.99999f) {
        out.x = 0;
        out.z = std::atan2(m[1][2], m[1][1]);
        if (s < 0) out.z = -out.z;
    } else {
        out.x = std::atan2(m[2][1], m[2][2]);
        out.z = std::atan2(m[1][0], m[0][0]);
    }
    return out;
}

// The length of each axis column is the scale along that axis. Lengths are never negative, so a
// mirrored axis reads as a positive scale.
Vec3 axis_lengths(const Mat4& m) {
    auto len = [&](int c) { return std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]); };
    return {len(0), len(1), len(2)};
}

bool unit(const Vec3& s) {
    return std::fabs(s.x - 1) < kEps && std::fabs(s.y - 1) < kEps && std::fabs(s.z - 1) < kEps;
}

// inverse(parent) x m: a full inverse when some node is scaled, else the rigid one.
void local_of(const Mat4& parent, const Mat4& m, bool full, Mat4& out) {
    Mat4 inv;
    if (full) {
        mat_copy(parent, inv);
        // A parent that cannot be inverted counts as the identity, so the node's matrix is then
        // used as its local one.
        if (!mat4_inverse(inv.m)) mat_identity(inv);
    } else {
        mat_identity(inv);
        // For axes of unit length the transpose is the inverse rotation. The translation that
        // follows is the parent's, turned back and negated: an unrotated parent at x = 5 gives -5.
        // With a scaled parent this does not hold, which is why `full` exists.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) inv.m[4 * r + c] = parent.m[4 * c + r];
        for (int r = 0; r < 3; ++r)
            inv.m[4 * r + 3] = -(inv.m[4 * r] * parent.m[3] + inv.m[4 * r + 1] * parent.m[7] + inv.m[4 * r + 2] * parent.m[11]);
    }
    mat_mul(inv, m, out);
}

// Instance handle, node number and shape number together identify one shape. Registration,
// placement, removal and mark detaching each rebuild the tag here, so they have to agree on the
// numbering of nodes and shapes.
ColShapeTag shape_tag(const OsoInstance* inst, int shape, int node) {
    ColShapeTag t;
    t.kind = 1;
    t.sub = int16_t(shape);
    t.a = inst->handle;
    t.b = uint32_t(node);
    return t;
}

// Hides the `count` records from `first` on (clipped to the instance's run).
void hide_run(OsoInstance* inst, int first, int count, int show) {
    // `show` is an offset within the run, and that one record is made visible; -1 hides all of
    // them. With first = 10, count = 4 and show = 2, record 12 is shown and 10, 11 and 13 are
    // hidden. It relies on the switched children being consecutive records.
    OsoNode* n = nodes_of(inst);
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        // A node without children passes first = -1 and leaves here at once.
        if (first < 0 || i >= inst->node_count) break;
        n[i].flags = k == show ? (n[i].flags & ~OSON_HIDDEN) : (n[i].flags | OSON_HIDDEN);
    }
}

// A default Eval means placement alone: no channel is sampled and the nodes keep their local
// values. Settling and oso_eval_node_bounds walk with one.
struct Eval {
    bool channels = false;
    // Share of the pose the node had before sampling: 1 would keep the old pose, 0 takes the
    // sampled one.
    float w = 0;
    // Motion time covered by the loops already counted; oso_channel_time adds it for channels that
    // repeat over their own span.
    float loop_offset = 0;
};

void apply_node_channels(OsoInstance* inst, int i, const Eval& ev) {
    OsoNode& n = nodes_of(inst)[i];
    if (!n.file) return;
    const OsoFileNode& f = *n.file;
    // The mark is dropped even when the channel list is empty. defer_walk does this same clearing
    // by itself for nodes it does not send here.
    n.flags &= ~OSON_BLEND_SHAPE;
    if (!f.channels.empty()) {
        const bool blending = inst->blend_remaining >= kEps;
        // The pose as the last step left it, copied before the channels overwrite it; a blend
        // starts from these values.
        const Vec3 sp = n.pos, sr = n.rot, ss = n.scale;
        bool seen[3] = {false, false, false}, any_rot = false, shapes = false;
        float weight[16] = {};
        for (const OsoChannel& c : f.channels) {
            if (c.keys.empty()) continue;
            const float v = key_value(c, oso_channel_time(c, inst->time, ev.loop_offset));
            const int k = c.kind;
            // Kinds 0..2 are the components of the position, 3..5 those of the rotation and 6..8
            // those of the scale. The component is addressed as an offset from x, so x, y and z
            // must lie next to each other in Vec3.
            if (k >= 0 && k <= 2) {
                (&n.pos.x)[k] = v;
                n.flags |= OSON_CHANGED;
            } else if (k >= 3 && k <= 5) {
                (&n.rot.x)[k - 3] = v;
                seen[k - 3] = any_rot = true;
                n.flags |= OSON_CHANGED;
            } else if (k >= 6 && k <= 8) {
                (&n.scale.x)[k - 6] = v;
                n.flags |= OSON_CHANGED;
            } else if (k == 9) {
                // Visibility from a channel has its own flag, separate from OSON_HIDDEN, which
                // hide_run sets and clears, so neither source undoes the other.
                n.flags = v < 0.01f ? (n.flags | OSON_HIDDEN_CHANNEL) : (n.flags & ~OSON_HIDDEN_CHANNEL);
            } else if (k >= 46 && k <= 61) {
                if (!shapes) std::fill(weight, weight + 16, 0.0f);
                shapes = true;
                weight[k - 46] = v;
                n.flags |= OSON_BLEND_SHAPE;
            }
        }
        // OSON_BLEND is set further down once a channel has changed the node, so a node without
        // that mark takes its first sampled pose outright. The result is new + (old - new) * w,
        // with the angles left to euler_lerp_zyx.
        if (blending && (n.flags & OSON_BLEND)) {
            const float w = ev.w;
            n.pos = vec3_add(n.pos, vec3_scale(vec3_sub(sp, n.pos), w));
            n.scale = vec3_add(n.scale, vec3_scale(vec3_sub(ss, n.scale), w));
            Vec3 r;
            euler_lerp_zyx(n.rot, sr, w, r);
            n.rot = r;
        }
        // A node animated about some axes keeps its file rotation about the others.
        if (any_rot)
            for (int a = 0; a < 3; ++a)
                if (!seen[a]) (&n.rot.x)[a] = (&f.rot.x)[a];
        if (n.flags & OSON_CHANGED) n.flags |= OSON_BLEND;
        // The sixteen weights are reduced to one position. Weights 15 down to 2 are searched for
        // the highest in use; if its lower neighbour is also in use, the position lies between the
        // two. Weight 2 = 0.75 with weight 3 = 0.25 gives 2.25, while weight 3 = 0.25 alone gives
        // 2 + 2 - 0.25 = 3.75. If none of them is in use, weight 0 itself is the position.
        if (shapes) {
            float pos = weight[0];
            for (int j = 14; j >= 1; --j)
                if (weight[j + 1] > kEps) {
                    pos = weight[j] > kEps ? float(j) + weight[j + 1] : float(j) + 2 - weight[j + 1];
                    break;
                }
            n.blend_shape = pos;
            // A node with blend-shape channels hides its whole run of switched children. The timed
            // switch below comes later, so it can show one of them again.
            hide_run(inst, n.child, f.switch_count, -1);
        }
    }
    // The children are shown in turn by motion time, counted at 60 frames a second. At time 0.5
    // with 10 frames per step and 2 children, 30 / 10 = 3 and 3 % 2 = 1, so the second child is
    // shown. It works without any channels on the node.
    if (f.frames_per_step && f.switch_count > 0 && n.child >= 0) {
        const int frames = whole(inst->time * 60.0f);
        const int step = (frames / f.frames_per_step) % f.switch_count;
        hide_run(inst, n.child, f.switch_count, step);
    }
}

void apply_material_channels(OsoInstance* inst, const Eval& ev) {
    for (int m = 0; m < inst->material_count; ++m) {
        OsoMaterialState* s = oso_get_material(inst, m);
        if (!s || !s->file) continue;
        for (const OsoChannel& c : s->file->channels) {
            if (c.keys.empty()) continue;
            const float v = key_value(c, oso_channel_time(c, inst->time, ev.loop_offset));
            const int k = c.kind;
            if (k == 10) {
                // The channel's value is stored inverted: 0.25 in the file becomes 0.75 here.
                s->anim[3] = 1.0f - v;
            } else if (k >= 11 && k <= 26) {
                // Kinds 11..18 set u for slots 0..7 and 19..26 set v for the same slots. Kind 21
                // gives (21 - 11) % 8 = 2, so it writes v of slot 2. The file's numbering allows
                // for eight slots; those beyond OSO_TEX_SLOTS are skipped.
                const int p = (k - 11) % 8;
                if (p >= OSO_TEX_SLOTS) continue;
                (k <= 18 ? s->u : s->v)[p] = v;
                s->flags |= 0x10u << p;
            } else if (k >= 35 && k <= 42) {
                const int p = k - 35;
                if (p >= OSO_TEX_SLOTS) continue;
                // -1 stands for no override. It is stored as well when the slot has no usable name
                // or the lookup gives -1, so an earlier pattern does not linger.
                int32_t id = -1;
                const OsoTexSlot* slot = size_t(p) < s->file->tex_slots.size() ? &s->file->tex_slots[size_t(p)] : nullptr;
                if (slot && !slot->name.empty() && slot->id != -1) {
                    char name[160];
                    // The value picks a numbered texture: slot name "wall" with value 3 looks up
                    // "wall_03". The small addition keeps a curve value such as 2.999999 from
                    // being cut down to 2.
                    std::snprintf(name, sizeof name, "%s_%02d", slot->name.c_str(), whole(v + 0.00001f));
                    id = objset_find_texture_id(name);  // the channel's texture pattern
                }
                s->override_id[p] = id;
                if (id != -1) s->flags |= 0x4;
            } else if (k >= 43 && k <= 45) {
                s->anim[k - 43] = v;
            } else if (k >= 62 && k <= 64) {
                s->extra[k - 62] = v;
                s->flags |= 0x8;
            }
        }
    }
}

// Places one node from its parent's world matrix.
void place_node(OsoInstance* inst, OsoNode& n, const Mat4& parent) {
    // Read before this node's own scale is looked at, so it tells whether a scale was met earlier,
    // by nodes placed before this one or by the caller. The node's own scale then counts for those
    // after it.
    const bool full = inst->flags & OSO_NONUNIT_SCALE;
    const bool root = &n == nodes_of(inst);
    // The world matrix was given from outside, so it stays as it is and the local values are
    // worked out from it. The flag is then cleared, and from the next evaluation on the node
    // follows its parent through those local values.
    if (n.flags & OSON_WORLD_MATRIX) {
        Mat4 local;
        local_of(parent, n.world, full, local);
        n.pos = {local.m[3], local.m[7], local.m[11]};
        if (root) {
            // Every part action's root is placed so every frame, and its angles are seldom read.
            inst->root_local = local;
            // Position and scale are stored straight away, the angles are not: oso_settle_root
            // makes them from root_local when they are needed. Until then root.rot holds an older
            // value.
            inst->root_rot_pending = true;
        } else {
            n.rot = euler_zyx(local);
        }
        n.scale = axis_lengths(local);
        if (!unit(n.scale)) inst->flags |= OSO_NONUNIT_SCALE;
        n.flags &= ~OSON_WORLD_MATRIX;
        return;
    }
    // The paths below read n.rot, so angles still pending from an earlier placement have to be
    // made first.
    if (root) oso_settle_root(inst);
    if (n.flags & (OSON_WORLD_POS | OSON_WORLD_ROT)) {
        Mat4 m;
        mat_copy(parent, m);
        // A world position replaces the parent's translation, while a local one is carried through
        // the parent's matrix.
        if (n.flags & OSON_WORLD_POS) {
            m.m[3] = n.pos.x, m.m[7] = n.pos.y, m.m[11] = n.pos.z;
        } else {
            mat_translate(m, n.pos.x, n.pos.y, n.pos.z);
        }
        // A world rotation starts from identity axes, which removes the parent's rotation and
        // scale before the node's own are applied.
        if (n.flags & OSON_WORLD_ROT)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m.m[4 * r + c] = r == c ? 1.0f : 0.0f;
        mat_rot_zyx(m, n.rot.x, n.rot.y, n.rot.z);
        mat_scale(m, n.scale.x, n.scale.y, n.scale.z);
        mat_copy(m, n.world);
        Mat4 local;
        // The given world values are turned into local ones and the flags cleared, so later
        // evaluations take the ordinary path and the node moves along with its parent.
        local_of(parent, n.world, full, local);
        if (n.flags & OSON_WORLD_POS) n.pos = {local.m[3], local.m[7], local.m[11]};
        if (n.flags & OSON_WORLD_ROT) n.rot = euler_zyx(local);
        n.flags &= ~(OSON_WORLD_POS | OSON_WORLD_ROT);
    } else {
        // Made in place (the parent is another node's matrix or the caller's).
        Mat4 m;
        // If the caller passes this node's own matrix as the parent, the product is built aside
        // and copied at the end. Otherwise w is n.world already and the last copy changes nothing.
        Mat4& w = &parent == &n.world ? m : n.world;
        mat_copy(parent, w);
        if (n.pos.x != 0 || n.pos.y != 0 || n.pos.z != 0) mat_translate(w, n.pos.x, n.pos.y, n.pos.z);
        mat_rot_zyx(w, n.rot.x, n.rot.y, n.rot.z);
        if (!unit(n.scale)) {
            mat_scale(w, n.scale.x, n.scale.y, n.scale.z);
            // Tells the nodes placed later that a transpose no longer inverts their parent, so
            // local_of must use the full inverse.
            inst->flags |= OSO_NONUNIT_SCALE;
        }
        mat_copy(w, n.world);
    }
}

// What a walk of the nodes does: everything; the channels with the root's placement alone
// (the rest left pending); or the pending placements alone, in the same order.
enum class Walk { Full, Defer, Settle };

// Node `first`, its subtree and its following siblings, from `parent` (the world matrix
// above them). Iterative: a file may hold a chain thousands of nodes deep.
void walk_from(OsoInstance* inst, int first, const Mat4& parent, const Eval& ev, Walk mode) {
    OsoNode* n = nodes_of(inst);
    struct Item {
        int node;
        int parent;  // -1: `parent` argument
    };
    // The fixed array covers ordinary trees without an allocation. The vector is filled only while
    // the array is full and is emptied first, so the two together still behave as one last-in,
    // first-out stack.
    Item stack[64];
    std::vector<Item> spill;
    int top = 0;
    auto push = [&](Item it) {
        if (top < 64)
            stack[top++] = it;
        else
            spill.push_back(it);
    };
    auto pop = [&](Item& it) {
        if (!spill.empty()) {
            it = spill.back();
            spill.pop_back();
            return true;
        }
        if (top == 0) return false;
        it = stack[--top];
        return true;
    };
    push({first, -1});
    Item it;
    int guard = 0;
    while (pop(it)) {
        // Bad links must not trap the walk: a number outside the run, or more steps than twice the
        // node count, ends the whole walk rather than just this branch.
        if (it.node < 0 || it.node >= inst->node_count || ++guard > inst->node_count * 2) break;
        OsoNode& node = n[it.node];
        if (mode != Walk::Settle && ev.channels && it.node > 0) apply_node_channels(inst, it.node, ev);
        // A deferred walk places the root alone; the settling one the others, the root's
        // children from the root's world as that walk left it.
        if (mode == Walk::Full || (mode == Walk::Defer) == (it.node == 0)) {
            // While settling, the root's children use the matrix saved by the deferred evaluation,
            // because root.world may have been overwritten since by an attachment or
            // oso_set_node_matrix.
            const Mat4& p = it.parent < 0                              ? parent
                            : mode == Walk::Settle && it.parent == 0 ? inst->pending_root
                                                                      : n[it.parent].world;
            place_node(inst, node, p);
        }
        // The node's change mark is used up here and becomes the instance's request for a new
        // bounding sphere. A settling walk leaves the marks alone, since they may belong to the
        // next evaluation.
        if (mode != Walk::Settle && (node.flags & OSON_CHANGED)) {
            node.flags &= ~OSON_CHANGED;
            inst->flags |= OSO_SPHERE_DIRTY;
        }
        // Meshes follow their node only after its world matrix is final. The deferred and settling
        // walks need no such step, because placement is deferred only for an instance without a
        // body.
        if (mode == Walk::Full && inst->body && node.file)
            for (size_t s = 0; s < node.file->shapes.size(); ++s) {
                const OsoColShape& sh = node.file->shapes[s];
                if (sh.kind == 4 || sh.kind == 5) colbody_place_meshes(&inst->body, shape_tag(inst, int(s), it.node), node.world);
            }
        const int sib_parent = it.parent;
        // The sibling is pushed before the child, so the child's whole subtree is finished first
        // and parents are placed before their children. The instance's root has no siblings to
        // follow.
        if (node.sibling >= 0 && it.node != 0) push({node.sibling, sib_parent});
        if (node.child >= 0) push({node.child, it.node});
    }
}

// Whether apply_node_channels does more to the node than clear its blend-shape mark: a
// channel list or a switch of children (neither changes after the file is read).
bool animated(const OsoNode& n) {
    const OsoFileNode* f = n.file;
    return f && (!f->channels.empty() || (f->frames_per_step && f->switch_count > 0 && n.child >= 0));
}
// One bit well above any node number, so number and mark share an entry: node 5, when animated, is
// stored as 0x40000005, and masking the bit off gives 5 again.
constexpr int32_t kAnimated = int32_t(0x40000000);

// The nodes walk_from(inst, 0, ...) reaches, in its order (its stack, its bounds and its
// guard against a malformed tree), each marked kAnimated as it is, kept until the root's
// child changes.
const std::vector<int32_t>& walk_order(OsoInstance* inst) {
    const OsoNode* n = nodes_of(inst);
    // oso_set_entry switches trees by changing the root's child, so comparing that one link is
    // enough to notice a new tree. Code that relinks nodes deeper down would have to invalidate
    // this cache itself.
    if (inst->walk_order_child == n[0].child) return inst->walk_order;
    std::vector<int32_t>& out = inst->walk_order;
    out.clear();
    inst->walk_animated.clear();
    std::vector<int32_t> stack{0};
    int guard = 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (i < 0 || i >= inst->node_count || ++guard > inst->node_count * 2) break;
        out.push_back(i | (animated(n[i]) ? kAnimated : 0));
        // The root goes into the short list whether animated or not, because defer_walk has to
        // place it even when it visits that list alone.
        if (i == 0 || (out.back() & kAnimated)) inst->walk_animated.push_back(out.back());
        if (n[i].sibling >= 0 && i != 0) stack.push_back(n[i].sibling);
        if (n[i].child >= 0) stack.push_back(n[i].child);
    }
    inst->walk_order_child = n[0].child;
    return out;
}

// walk_from(inst, 0, parent, ev, Walk::Defer) without the tree: the same steps on the same
// nodes in the same order (channels below the root, the root placed, the change marks).
// `marked`: some node below the root carries a change or blend-shape mark. Without one, a
// node with neither channels nor a switch is left as it is (its step only clears those two
// marks), so only the root and the animated nodes are visited: most part actions' weapons
// have no animated node.
void defer_walk(OsoInstance* inst, const Mat4& parent, const Eval& ev, bool marked) {
    OsoNode* n = nodes_of(inst);
    // This call must come before the choice below, as it also refills walk_animated when the
    // root's child has changed.
    const std::vector<int32_t>& order = walk_order(inst);
    for (const int32_t entry : marked ? order : inst->walk_animated) {
        const int i = entry & ~kAnimated;
        OsoNode& node = n[i];
        if (ev.channels && i > 0) {
            if (entry & kAnimated)
                apply_node_channels(inst, i, ev);
            else if (node.file)
                node.flags &= ~OSON_BLEND_SHAPE;
        }
        // Only the root gets its world matrix here. The nodes below have their new local values
        // and wait for oso_settle_worlds.
        if (i == 0) place_node(inst, node, parent);
        if (node.flags & OSON_CHANGED) {
            node.flags &= ~OSON_CHANGED;
            inst->flags |= OSO_SPHERE_DIRTY;
        }
    }
}

void eval_from(OsoInstance* inst, int first, const Mat4& parent, const Eval& ev) {
    // A whole walk places every node again; a subtree's reads the nodes above it.
    if (first == 0)
        inst->worlds_pending = false, inst->pending_local_count = 0;
    else
        oso_settle_worlds(inst);
    walk_from(inst, first, parent, ev, Walk::Full);
}

// The placement of the nodes below the root can wait for a read when it has no side effect:
// no collision body to move, no node to take its local values from a world matrix. `marked`
// tells whether a node below the root carries a change or blend-shape mark (see defer_walk).
bool placement_deferrable(const OsoInstance* inst, bool& marked) {
    marked = false;
    if (inst->body || !spr_no_display()) return false;
    const OsoNode* n = nodes_of(inst);
    uint32_t any = 0;
    // The loop starts below the root: the root is placed at once in either case, so its own world
    // flags do not prevent deferring.
    for (int i = 1; i < inst->node_count; ++i) {
        if (n[i].flags & (OSON_WORLD_MATRIX | OSON_WORLD_POS | OSON_WORLD_ROT)) return false;
        any |= n[i].flags;
    }
    marked = any & (OSON_CHANGED | OSON_BLEND_SHAPE);
    return true;
}

void start_time(OsoInstance* inst) {
    const float s = inst->speed;
    // The direction of play picks the end to begin from: speed 1 begins at `start`, speed -1 at
    // `end`. Magnitudes above 100 are treated the other way round, so 150 begins at `end` and -150
    // at `start`.
    inst->time = ((s >= 0 && s <= 100) || s < -100) ? inst->start : inst->end;
    inst->loops = 0;
    inst->blend_remaining = inst->blend_duration;
    // OSO_STARTED makes the next motion step sample exactly this time instead of advancing past it
    // first.
    inst->flags |= OSO_PLAYING | OSO_STARTED;
}

// Bits 18 and 19 of the mode hold the kind that oso_select_entry last chose.
int selected_kind(const OsoInstance* inst) { return int((inst->mode >> 18) & 3); }

const OsoFileNode* current_root_file(const OsoInstance* inst) {
    if (inst->entry >= OSO_ENTRIES) return nullptr;
    const int r = inst->entry_root[inst->entry];
    return r > 0 ? nodes_of(inst)[r].file : nullptr;
}

void sequence_step(OsoInstance* inst) {
    // This is reached once the kind-1 entry has stopped. Playing forward, bit 0x2 on the tree's
    // root leads to kind 0 and bit 0x4 to kind 2, and both end the sequence. Without them the
    // direction decides, kind 2 forward and kind 0 backward, and OSO_SEQUENCE stays set.
    if (!(inst->flags & OSO_PLAYING) && (inst->flags & OSO_SEQUENCE) && selected_kind(inst) == 1) {
        const OsoFileNode* root = current_root_file(inst);
        if (inst->speed >= 0 && root && (root->flags & 0x2)) {
            inst->flags &= ~OSO_SEQUENCE;
            oso_select_entry(inst, 0);
        } else if (inst->speed >= 0 && root && (root->flags & 0x4)) {
            inst->flags &= ~OSO_SEQUENCE;
            oso_select_entry(inst, 2);
        } else {
            oso_select_entry(inst, inst->speed < 0 ? 0 : 2);
        }
    }
    // Handled after the block above, so a request made while a sequence is ending still starts a
    // new one in this update. start_time has to follow oso_select_entry, which clears the playing
    // flags before it returns.
    if (inst->flags & OSO_SEQUENCE_REQUEST) {
        inst->flags = (inst->flags & ~OSO_SEQUENCE_REQUEST) | OSO_SEQUENCE | OSO_SEQUENCE_B;
        oso_select_entry(inst, 1);
        start_time(inst);
        inst->flags |= OSO_POSE_CHANGED;
    }
}

void attach_step(OsoInstance* inst) {
    // Values from 0xF0000000 up mean that the instance is attached to nothing.
    if (inst->attach_parent >= 0xF0000000u) return;
    Mat4 pm;
    // Without a matrix for the part, the root simply stays where it was last placed.
    if (!game_object_part_matrix(inst->attach_parent, inst->attach_part, &pm)) return;
    const OsoDesc& p = inst->placement;
    // The placement acts as an offset in the part's own space: translated, rotated, then scaled
    // column by column so that the translation is not scaled.
    mat_translate(pm, p.pos.x, p.pos.y, p.pos.z);
    mat_rot_zyx(pm, p.rot.x, p.rot.y, p.rot.z);
    const float s[3] = {p.scale.x, p.scale.y, p.scale.z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) pm.m[4 * r + c] *= s[c];
    OsoNode& root = nodes_of(inst)[0];
    // Compared byte for byte, so a parent that has not moved does not mark the pose as changed.
    if (std::memcmp(pm.m, root.world.m, sizeof pm.m) != 0) {
        mat_copy(pm, root.world);
        root.flags |= OSON_WORLD_MATRIX;
        inst->flags |= OSO_SPHERE_DIRTY | OSO_POSE_CHANGED;
    }
}

// Needs a node with file data; callers check that. The radius grows by the largest axis scale, so
// the sphere still encloses the shape under uneven scaling: radius 2 with scale 1, 3, 1 becomes 6.
void world_sphere(const OsoNode& n, float out[4]) {
    const Vec3 c{n.file->sphere[0], n.file->sphere[1], n.file->sphere[2]};
    Vec3 w;
    mat_transform_point(n.world, c, w);
    const Vec3 a = axis_lengths(n.world);
    out[0] = w.x, out[1] = w.y, out[2] = w.z;
    out[3] = n.file->sphere[3] * std::max({a.x, a.y, a.z});
}

// Grows acc to the smallest sphere around both. Radius 1 at x = 0 and radius 1 at x = 4 give r =
// (4 + 1 + 1) / 2 = 3 and t = (3 - 1) / 4 = 0.5, so the centre moves to x = 2. Equal centres are
// handled first because t divides by the distance.
void merge(float acc[4], const float s[4]) {
    const float dx = s[0] - acc[0], dy = s[1] - acc[1], dz = s[2] - acc[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < kEps) {
        acc[3] = std::max(acc[3], s[3]);
    } else if (d + s[3] <= acc[3]) {
        // the new one lies inside
    } else if (d + acc[3] <= s[3]) {
        std::copy(s, s + 4, acc);
    } else {
        const float r = (d + acc[3] + s[3]) * 0.5f;
        const float t = (r - acc[3]) / d;
        acc[0] += dx * t, acc[1] += dy * t, acc[2] += dz * t;
        acc[3] = r;
    }
}

}  // namespace

Vec3 oso_euler_zyx(const Mat4& m) { return euler_zyx(m); }

void oso_settle_root(OsoInstance* inst) {
    if (!inst || !inst->root_rot_pending) return;
    inst->root_rot_pending = false;
    nodes_of(inst)[0].rot = euler_zyx(inst->root_local);
}

namespace {
// Exchanges the nodes' present values with the saved ones. A second call puts everything back, so
// a pair of calls lets a walk see the evaluation's values without losing what was written since.
void swap_locals(OsoInstance* inst) {
    OsoNode* n = nodes_of(inst);
    for (int k = 0; k < inst->pending_local_count; ++k) {
        OsoInstance::PendingLocal& l = inst->pending_locals[k];
        OsoNode& node = n[l.node];
        std::swap(node.flags, l.flags);
        std::swap(node.pos, l.pos);
        std::swap(node.rot, l.rot);
        std::swap(node.scale, l.scale);
    }
}
}  // namespace

void oso_settle_worlds(OsoInstance* inst) {
    if (!inst || !inst->worlds_pending) return;
    inst->worlds_pending = false;
    // The size flag as the evaluation's walk had it on reaching the root's children; what
    // the walk would have left stays only until the next motion step clears it.
    const uint32_t kept = inst->flags & OSO_NONUNIT_SCALE;
    inst->flags = (inst->flags & ~OSO_NONUNIT_SCALE) | inst->pending_nonunit;
    swap_locals(inst);  // the values the evaluation left, for the walk
    walk_from(inst, 0, inst->pending_root, Eval{}, Walk::Settle);
    swap_locals(inst);
    inst->pending_local_count = 0;
    // Before the next motion step begins, the flag the walk arrived at is the right one, just as
    // if the placement had not waited. After that, the value found on entry is put back.
    if (!inst->pending_fresh) inst->flags = (inst->flags & ~OSO_NONUNIT_SCALE) | kept;
}

OsoNode* oso_node_for_write(OsoInstance* inst, int n) {
    if (n == 0 || !inst || !inst->worlds_pending || n < 0 || n >= inst->node_count) return oso_get_node(n, inst);
    // A node already in the table keeps its first record. Saving it again would replace the
    // evaluation's values with ones changed since.
    for (int k = 0; k < inst->pending_local_count; ++k)
        if (inst->pending_locals[k].node == n) return nodes_of(inst) + n;
    // With the table full, the write goes through oso_get_node, the same route taken when no
    // placement is pending.
    if (inst->pending_local_count >= int(std::size(inst->pending_locals))) return oso_get_node(n, inst);
    OsoNode& node = nodes_of(inst)[n];
    inst->pending_locals[inst->pending_local_count++] = {n, node.flags, node.pos, node.rot, node.scale};
    return &node;
}

bool oso_in_current_tree(const OsoInstance* inst, int i) {
    const int e = inst->entry;
    return i == 0 || (e < OSO_ENTRIES && i >= inst->entry_root[e] && i < inst->entry_end[e]);
}

// A channel of mode 1 repeats over its own key span, independent of the motion's length. With keys
// from 0 to 2, a motion of length 1 and three finished loops, time 0.5 gives fmod(3.5, 2) = 1.5.
// Other channels, and spans too short to divide by, use the motion time as it is.
float oso_channel_time(const OsoChannel& c, float time, float loop_offset) {
    if (c.mode != 1 || c.keys.size() < 2) return time;
    const float first = c.keys.front().time, span = c.keys.back().time - first;
    if (!(span >= kEps)) return time;
    float t = first + std::fmod(time + loop_offset - first, span);
    // fmod keeps the sign of its first argument, so a time before the first key has to be lifted
    // by one span: keys 1..3 at time 0.5 give 0.5, then 2.5.
    if (t < first) t += span;
    return t;
}

// ---- collision shapes ----

void oso_register_shapes(OsoInstance* inst, int first, int end) {
    if (!inst || (inst->placement.flags & 0x400)) return;
    // New meshes are placed at their node's world matrix below, so pending placements must be
    // finished first.
    oso_settle_worlds(inst);
    OsoNode* n = nodes_of(inst);
    for (int i = std::max(first, 1); i < end && i < inst->node_count; ++i) {
        if (!n[i].file) continue;
        const auto& shapes = n[i].file->shapes;
        for (size_t s = 0; s < shapes.size(); ++s) {
            const OsoColShape& sh = shapes[s];
            const ColShapeTag tag = shape_tag(inst, int(s), i);
            if (sh.kind == 2) {
                uint32_t flags = 0x400;
                if (sh.flags & 1) flags |= 0x8;
                if (sh.flags & 2) flags |= 0x80100;
                colbody_create(&inst->body, sh.sphere[0], sh.sphere[1], sh.sphere[2], sh.sphere[3], flags, &tag);
            } else if ((sh.kind == 4 || sh.kind == 5) && sh.model_id) {
                uint32_t flags = 0;
                if (sh.model_flags & 1) flags |= 0x8;
                if (sh.model_flags & 2) flags |= 0x80010;
                // A mesh with neither of the two flag bits is not registered, whereas a kind-2
                // shape is created in any case.
                if (!flags) continue;
                const ColMeshDesc mesh{0, -1, sh.model_id, flags, (inst->placement.flags & 0x800) != 0};
                // Placed at once; later full walks move it along with the node.
                if (colbody_add_mesh(&tag, &inst->body, mesh)) colbody_place_meshes(&inst->body, tag, n[i].world);
            }
        }
    }
}

void oso_unregister_shapes(OsoInstance* inst, int first, int end) {
    if (!inst || !inst->body) return;
    OsoNode* n = nodes_of(inst);
    for (int i = std::max(first, 1); i < end && i < inst->node_count; ++i) {
        if (!n[i].file) continue;
        const auto& shapes = n[i].file->shapes;
        for (size_t s = 0; s < shapes.size(); ++s)
            if (shapes[s].kind == 2 || shapes[s].kind == 4 || shapes[s].kind == 5)
                colbody_remove_shapes(&inst->body, shape_tag(inst, int(s), i));
    }
}

// ---- entries and motion ----

void oso_set_entry(OsoInstance* inst, int n) {
    if (!inst || n < 0 || n >= int(inst->desc->entries.size())) return;
    const OsoEntry& e = inst->desc->entries[size_t(n)];
    // Switching trees happens only for a different entry, but the range and loop flag below are
    // set on every call. oso_play_motion uses that to return from a motion's range to the entry's
    // own.
    if (n != inst->entry) {
        oso_settle_worlds(inst);  // the pending placements are of the old entry's tree
        OsoNode* nodes = nodes_of(inst);
        oso_unregister_shapes(inst, 1, inst->node_count);
        // This link alone decides which tree the walks enter; -1 leaves the root without children.
        nodes[0].child = inst->entry_root[n] > 0 ? inst->entry_root[n] : -1;
        inst->entry = n;
        // The entry number is mirrored in the top three bits of the mode, so entry 2 is stored as
        // 0x40000000.
        inst->mode = (inst->mode & 0x1FFFFFFFu) | uint32_t(n) << 29;
        if (inst->entry_root[n] > 0) oso_register_shapes(inst, inst->entry_root[n], inst->entry_end[n]);
    }
    inst->start = e.start;
    inst->end = e.end;
    const bool loops = e.root >= 0 && (inst->desc->nodes[size_t(e.root)].flags & 1);
    inst->flags = loops ? (inst->flags | OSO_LOOP) : (inst->flags & ~OSO_LOOP);
    inst->flags |= OSO_SPHERE_DIRTY;
}

bool oso_select_entry(OsoInstance* inst, int kind) {
    if (!inst) return false;
    // If the wanted kind is absent, the next higher one is tried: asking for kind 0 in a file that
    // has only kind 2 selects kind 2. The first entry of a kind wins.
    for (int k = std::max(kind, 0); k <= 2; ++k)
        for (size_t e = 0; e < inst->desc->entries.size(); ++e) {
            if (inst->desc->entries[e].kind != k) continue;
            inst->mode = (inst->mode & ~(3u << 18)) | uint32_t(k) << 18;
            oso_set_entry(inst, int(e));
            inst->flags |= OSO_PLAYING | OSO_STARTED;
            mtx_push_identity();
            // A zero step with both flags set samples the new entry's channels once at the current
            // time, held to the new range. The identity pushed before it stands for the space
            // above the root. Afterwards the entry is left posed but not playing.
            oso_motion_step(inst, 0.0f);
            mtx_pop();
            inst->flags &= ~(OSO_PLAYING | OSO_STARTED);
            return true;
        }
    return false;
}

// Overrides the range and loop flag of the entry, so oso_set_entry has to run before it, and
// start_time after the range is set. The record is kept by pointer and must outlive the motion.
void oso_start_motion(OsoInstance* inst, const OsoMotionRecord* r) {
    if (!inst || !r) return;
    inst->motion = r;
    inst->start = r->start;
    inst->end = r->end;
    inst->flags = (r->flags & 1) ? (inst->flags | OSO_LOOP) : (inst->flags & ~OSO_LOOP);
    start_time(inst);
}

void oso_motion_step(OsoInstance* inst, float step) {
    if (!inst) return;
    inst->pending_fresh = false;
    // Set again by whichever nodes turn out to be scaled in this step.
    inst->flags &= ~OSO_NONUNIT_SCALE;
    float w = 0;
    // A motion that ends in this step still samples its last pose.
    const bool played = inst->flags & OSO_PLAYING;
    if (played) {
        // The first step after a start samples the start time itself. Later ones advance by `step`
        // frames at 60 a second: speed 1 and step 1 add 1/60.
        if (inst->flags & OSO_STARTED)
            inst->flags &= ~OSO_STARTED;
        else if (!(inst->flags & OSO_HOLD))
            inst->time += inst->speed * step / 60.0f;
        const float d = inst->blend_duration;
        if (d > kEps) {
            const float r = inst->blend_remaining;
            const float rn = std::max(0.0f, r - step);
            inst->blend_remaining = rn;
            // The weight applies to the pose of the last step, which is itself blended, so it is a
            // ratio of remaining frames. For a duration of 10 and steps of 1 it is 9/10, then 8/9,
            // and their product 0.8 is the share of the first pose left after two steps. The test
            // avoids dividing by zero once the blend is over.
            w = r * (1.0f / d) > kEps ? rn / r : 0.0f;
        }
        const float span = inst->end - inst->start;
        const bool loop = inst->flags & OSO_LOOP;
        if (inst->speed >= 0 && inst->time > inst->end) {
            if (loop) {
                ++inst->loops;
                // The overshoot carries into the next round: range 0..2 at time 2.1 continues at
                // 0.1. A range of no length goes to `start`, as fmod by zero would give NaN.
                inst->time = std::fabs(span) < kEps ? inst->start : inst->start + std::fmod(inst->time - inst->end, span);
            } else {
                inst->time = inst->end;
                inst->flags &= ~OSO_PLAYING;
                inst->motion = nullptr;
                inst->loops = 0;
            }
        } else if (inst->speed < 0 && inst->time < inst->start) {
            if (loop) {
                --inst->loops;
                inst->time = std::fabs(span) < kEps ? inst->end : inst->end - std::fmod(inst->start - inst->time, span);
            } else {
                inst->time = inst->start;
                inst->flags &= ~OSO_PLAYING;
                inst->motion = nullptr;
                inst->loops = 0;
            }
        }
    }
    Eval ev;
    bool evaluate = true;
    if (played) {
        ev.channels = true;
        ev.w = w;
    } else if (inst->flags & (OSO_POSE_CHANGED | OSO_EVALUATED)) {
        ev.channels = false;
    } else {
        evaluate = false;
    }
    if (evaluate) {
        // Restores the unwrapped time for repeating channels: one finished loop of length 2 and
        // time 0.1 make 2.1. Loops played backwards count down, so the offset may be negative.
        ev.loop_offset = float(inst->loops) * (inst->end - inst->start);
        Mat4 top;
        mtx_get_current(&top);
        bool marked = false;
        if (placement_deferrable(inst, marked)) {
            inst->worlds_pending = false;  // every node is placed again
            inst->pending_local_count = 0;
            defer_walk(inst, top, ev, marked);
            // What the postponed walk will need: the root's matrix and the size flag as they stand
            // right after the root is placed.
            inst->pending_root = nodes_of(inst)[0].world;
            inst->pending_nonunit = inst->flags & OSO_NONUNIT_SCALE;
            inst->worlds_pending = inst->pending_fresh = true;
        } else {
            eval_from(inst, 0, top, ev);
        }
        if (ev.channels) apply_material_channels(inst, ev);
    }
    // After a lone pose change this mark brings one further evaluation in the next step, which
    // then clears it; the step after that does nothing.
    inst->flags = (played || (inst->flags & OSO_POSE_CHANGED)) ? (inst->flags | OSO_EVALUATED)
                                                              : (inst->flags & ~OSO_EVALUATED);
    inst->flags &= ~OSO_POSE_CHANGED;
}

int oso_update_instance(OsoInstance* inst, float step) {
    if (!inst || !(inst->flags & OSO_IN_USE)) return 0;
    oso_step_appearance(inst, step);
    // The order matters: the sequence may change the entry, the attachment writes the root's world
    // matrix, and the motion step then places the nodes using both.
    sequence_step(inst);
    attach_step(inst);
    oso_motion_step(inst, step);
    // Checked after the motion step, where a motion that has run out clears OSO_PLAYING. On a
    // return of 0 here the instance has been freed, so the caller must not use it any further.
    if ((inst->flags & OSO_DESTROY_AT_END) && !(inst->flags & OSO_PLAYING)) {
        oso_free_instance(inst);
        return 0;
    }
    if (inst->placement.flags & 0x1000) inst->flags |= OSO_SPHERE_DIRTY;
    // The bounding sphere is read by the draw's records alone: without a display nothing draws
    // them, so it is not made (every instance, every frame its nodes moved).
    if (!(inst->flags & OSO_SPHERE_DIRTY) || spr_no_display()) {
        inst->flags &= ~(OSO_SPHERE_VALID | OSO_SPHERE_DIRTY);
        return 1;
    }
    const bool ok = oso_compute_sphere(inst, false);
    inst->flags = ok ? (inst->flags | OSO_SPHERE_VALID) : (inst->flags & ~OSO_SPHERE_VALID);
    inst->flags &= ~OSO_SPHERE_DIRTY;
    return 1;
}

const OsoMotionRecord* oso_find_motion(const OsoInstance* inst, int* entry, const char* name) {
    if (!inst || !name) return nullptr;
    // Asked for every part action's hold and catch names every frame: the length is taken
    // once and answers most records before their bytes are compared.
    const size_t len = std::strlen(name);
    // Entries are searched in file order and the first match wins. `entry` is written only on
    // success.
    for (size_t e = 0; e < inst->desc->entries.size(); ++e)
        for (const OsoMotionRecord& r : inst->desc->entries[e].motions)
            if (r.name.size() == len && std::memcmp(r.name.data(), name, len) == 0) {
                if (entry) *entry = int(e);
                return &r;
            }
    return nullptr;
}

int oso_play_motion(const char* name, OsoHandle h, float speed) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    // A speed of about zero means keep the present one, so a motion cannot be halted this way;
    // oso_set_motion_speed accepts any value.
    if (std::fabs(speed) >= kEps) inst->speed = speed;
    if (!name) {
        oso_set_entry(inst, inst->entry);
        return 0;
    }
    int entry = 0;
    const OsoMotionRecord* r = oso_find_motion(inst, &entry, name);
    if (!r) return 0;
    // The entry comes first because setting it resets the range and loop flag that the motion's
    // record then replaces.
    oso_set_entry(inst, entry);
    oso_start_motion(inst, r);
    return 1;
}

int oso_restart_motion(OsoHandle h, float speed) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    if (std::fabs(speed) >= kEps) inst->speed = speed;
    start_time(inst);
    return 1;
}

bool oso_is_motion(OsoHandle h, const char* name) {
    const OsoInstance* inst = oso_get_instance(h);
    // Records are compared by address, not by name. A motion that ran to its end no longer
    // matches, since the motion step clears the pointer.
    return inst && (inst->flags & OSO_PLAYING) && inst->motion && inst->motion == oso_find_motion(inst, nullptr, name);
}
bool oso_is_motion_playing(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst && (inst->flags & OSO_PLAYING);
}
bool oso_has_motion(OsoHandle h, const char* name) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst && oso_find_motion(inst, nullptr, name);
}
bool oso_get_motion_range(OsoHandle h, const char* name, float* start, float* end) {
    const OsoInstance* inst = oso_get_instance(h);
    const OsoMotionRecord* r = inst ? oso_find_motion(inst, nullptr, name) : nullptr;
    if (!r) return false;
    if (start) *start = r->start;
    if (end) *end = r->end;
    return true;
}
bool oso_node_in_range(OsoHandle h, const char* name) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst || !name || inst->entry >= int(inst->desc->entries.size())) return false;
    // Only the current entry's records are searched, and both ends of the range are excluded. It
    // looks at the time alone, whether or not anything is playing.
    for (const OsoMotionRecord& r : inst->desc->entries[size_t(inst->entry)].motions)
        if (r.name == name) return inst->time > r.start && inst->time < r.end;
    return false;
}
int oso_pause_motion(OsoHandle h) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    // This only leaves a request; sequence_step selects the kind-1 entry and starts it in the next
    // update. A sequence already running is not restarted.
    if (!(inst->flags & OSO_SEQUENCE)) inst->flags |= OSO_SEQUENCE_REQUEST;
    return 1;
}
int oso_resume_motion(OsoHandle h) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    inst->flags &= ~(OSO_SEQUENCE | OSO_SEQUENCE_REQUEST);
    oso_select_entry(inst, 0);
    return 1;
}
bool oso_is_sequence_running(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst && (inst->flags & OSO_SEQUENCE);
}
float oso_get_motion_time(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst ? inst->time : 0.0f;
}
void oso_set_motion_time(OsoHandle h, float t) {
    // The bounds are sorted first, because std::clamp requires them in order and a range may have
    // its start after its end.
    if (OsoInstance* inst = oso_get_instance(h))
        inst->time = std::clamp(t, std::min(inst->start, inst->end), std::max(inst->start, inst->end));
}
void oso_set_motion_start(OsoHandle h, float t) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->start = t;
}
void oso_set_motion_end(OsoHandle h, float t) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->end = t;
}
float oso_get_motion_length(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst ? std::fabs(inst->end - inst->start) : 0.0f;
}
float oso_get_motion_speed(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst ? inst->speed : 1.0f;
}
void oso_set_motion_speed(OsoHandle h, float speed) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->speed = speed;
}
void oso_set_blend_time(OsoHandle h, float frames) {
    // Takes effect as a new blend at the next start, where start_time copies it into
    // blend_remaining.
    if (OsoInstance* inst = oso_get_instance(h)) inst->blend_duration = frames;
}
void oso_stop_looping(OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags &= ~OSO_LOOP;
}
void oso_destroy_at_end(OsoHandle h) {
    // Acted on in oso_update_instance. An instance that is not playing by then is freed in that
    // same update.
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags |= OSO_DESTROY_AT_END;
}

// ---- nodes ----

int oso_find_node(OsoHandle h, const char* prefix) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst || !prefix) return 0;
    const size_t len = std::strlen(prefix);
    const OsoNode* n = nodes_of(inst);
    // The first node in record order whose name begins with the prefix is returned: "arm" also
    // finds "arm_l". The search skips the root, so 0 can mean not found.
    for (int i = 1; i < inst->node_count; ++i)
        if (oso_in_current_tree(inst, i) && n[i].file && n[i].file->name.compare(0, len, prefix) == 0) return i;
    return 0;
}

int oso_get_indexed_node(OsoHandle h, int slot) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst || slot < 0 || slot >= OSO_INDEX_SLOTS || inst->entry >= int(inst->desc->entries.size())) return 0;
    const int n = inst->desc->entries[size_t(inst->entry)].index_table[slot];
    return n > 0 && n < inst->node_count ? n : 0;
}

int oso_get_node_by_index(Mat4* out, OsoHandle h, int slot) {
    const int n = oso_get_indexed_node(h, slot);
    if (!n) return 0;
    if (out) mat_copy(oso_get_node_matrix(n, h)->world, *out);
    return 1;
}

int oso_get_named_node(OsoHandle h, int slot) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst || slot < 0 || size_t(slot) >= inst->desc->named_nodes.size()) return 0;
    const int n = inst->desc->named_nodes[size_t(slot)];
    return n < inst->node_count ? n : 0;
}

namespace {
// Each row lists index-table slots for one table of oso_get_preset_node. Column 0 is also the
// fallback for the other columns.
constexpr int kPreset[3][8] = {{0, 1, 2, 3, 40, 41, 42, 43}, {4, 5, 6, 7, 4, 4, 4, 4}, {8, 9, 10, 11, 44, 45, 46, 47}};
}

int oso_get_preset_node(int table, Mat4* out, int index, int* node, OsoHandle h) {
    if (table < 0 || table > 2 || index < 0 || index > 7) return 0;
    int n = oso_get_indexed_node(h, kPreset[table][index]);
    // An empty slot falls back to the row's first one: table 0, index 5 asks for slot 41 and,
    // failing that, slot 0.
    if (!n && index > 0) n = oso_get_indexed_node(h, kPreset[table][0]);
    if (!n) return 0;
    if (node) *node = n;
    if (out) mat_copy(oso_get_node_matrix(n, h)->world, *out);
    return 1;
}

int oso_count_preset_nodes(int table, OsoHandle h) {
    if (table < 0 || table > 2) return 0;
    // Counts up to the first empty slot, not all filled ones: with the first two filled, the third
    // empty and the fourth filled, the result is 2.
    int k = 0;
    while (k < 8 && oso_get_indexed_node(h, kPreset[table][k])) ++k;
    return k;
}

int oso_copy_node_matrix(Mat4* out, int n, OsoHandle h) {
    const OsoNode* node = oso_get_node_matrix(n, h);
    if (!node || !out) return 0;
    mat_copy(node->world, *out);
    return 1;
}

void oso_set_node_matrix(OsoHandle h, int n, const Mat4& m) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* node = oso_node_raw(inst, n);  // the world alone: a pending root keeps its own matrix
    if (!node) return;
    mat_copy(m, node->world);
    // The next placement takes the node's local values from this matrix instead of overwriting it.
    node->flags |= OSON_WORLD_MATRIX;
    inst->flags |= OSO_POSE_CHANGED | OSO_SPHERE_DIRTY;
}

void oso_set_node_transform(int n, OsoHandle h, const Vec3* pos, const Vec3* rot, const Vec3* scale) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* node = oso_node_for_write(inst, n);
    if (!node) return;
    if (pos) {
        node->pos = *pos;
        // The value is relative to the parent, so a world position set earlier and not yet placed
        // must not be applied to it.
        node->flags &= ~OSON_WORLD_POS;
    }
    if (rot) {
        node->rot = *rot;
        node->flags &= ~OSON_WORLD_ROT;
    }
    if (scale) node->scale = *scale;
    inst->flags |= OSO_POSE_CHANGED | OSO_SPHERE_DIRTY;
}

void oso_get_node_transform(int n, OsoHandle h, Vec3* pos, Vec3* rot, Vec3* scale) {
    const OsoNode* node = oso_get_node_matrix(n, h);
    const Vec3 zero{0, 0, 0};
    if (pos) *pos = node ? node->pos : zero;
    if (rot) *rot = node ? node->rot : zero;
    if (scale) *scale = node ? node->scale : zero;
}

void oso_set_node_pos_rot(int n, OsoHandle h, const Vec3* pos, const Vec3* rot) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* node = oso_node_for_write(inst, n);
    if (!node) return;
    if (pos) {
        node->pos = *pos;
        // pos now holds a world position until the next placement turns it into a local one;
        // readers have to check the flag meanwhile.
        node->flags |= OSON_WORLD_POS;
    }
    if (rot) {
        node->rot = *rot;
        node->flags |= OSON_WORLD_ROT;
    }
    inst->flags |= OSO_POSE_CHANGED | OSO_SPHERE_DIRTY;
}

void oso_get_node_world(int n, OsoHandle h, Vec3* pos, Vec3* rot, Vec3* scale) {
    const OsoNode* node = oso_get_node_matrix(n, h);
    const Vec3 zero{0, 0, 0};
    // A world position set but not yet placed is still in node->pos and not in the matrix, so it
    // is returned from there. The rotation is handled alike.
    if (pos) *pos = !node ? zero : (node->flags & OSON_WORLD_POS) ? node->pos : Vec3{node->world.m[3], node->world.m[7], node->world.m[11]};
    if (rot) *rot = !node ? zero : (node->flags & OSON_WORLD_ROT) ? node->rot : euler_zyx(node->world);
    if (scale) *scale = node ? axis_lengths(node->world) : zero;
}

int oso_attach(OsoHandle h, const Vec3* pos, const Vec3* rot, uint32_t parent, int part, float scale) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    inst->attach_parent = parent;
    // Any other parent value detaches: the root stays put, and the stored part and offset are left
    // unchanged.
    if (parent < 0xF0000000u) {
        inst->attach_part = part;
        if (pos) inst->placement.pos = *pos;
        if (rot) inst->placement.rot = *rot;
        inst->placement.scale = {scale, scale, scale};
        nodes_of(inst)[0].flags |= OSON_WORLD_MATRIX;
        inst->flags |= OSO_SPHERE_DIRTY | OSO_POSE_CHANGED;
    }
    return 1;
}

// ---- spheres ----

void oso_get_node_sphere(OsoHandle h, float out[4], int n) {
    std::fill(out, out + 4, 0.0f);
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    // Node 0 here stands for the root of the current entry's tree.
    if (n == 0 && inst->entry < OSO_ENTRIES) n = inst->entry_root[inst->entry];
    const OsoNode* node = oso_get_node(n, inst);
    if (node && node->file) std::copy(node->file->sphere, node->file->sphere + 4, out);
}

void oso_get_node_sphere_world(int n, OsoHandle h, float out[4]) {
    std::fill(out, out + 4, 0.0f);
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    if (n == 0 && inst->entry < OSO_ENTRIES) n = inst->entry_root[inst->entry];
    const OsoNode* node = oso_get_node(n, inst);
    if (node && node->file) world_sphere(*node, out);
}

bool oso_compute_sphere(OsoInstance* inst, bool box) {
    if (!inst || inst->entry >= OSO_ENTRIES) return false;
    const int first = inst->entry_root[inst->entry], end = inst->entry_end[inst->entry];
    if (first <= 0) return false;
    oso_settle_worlds(inst);
    const OsoNode* n = nodes_of(inst);
    float acc[4] = {0, 0, 0, 0}, lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    // An entry of a single node uses that node whatever its flags. Larger ones count only drawn
    // nodes with a sphere of their own, and leave out those directly under the instance's root.
    const bool single = inst->desc->entries[size_t(inst->entry)].node_count < 2;
    for (int i = first; i < end; ++i) {
        if (single ? i != first : (n[i].parent == 0 || !(n[i].flags & OSON_DRAWN))) continue;
        if (!n[i].file || (!single && n[i].file->sphere[3] == 0)) continue;
        float s[4];
        world_sphere(n[i], s);
        if (!box) {
            if (!any)
                std::copy(s, s + 4, acc);
            else
                merge(acc, s);
        } else {
            for (int a = 0; a < 3; ++a) {
                lo[a] = any ? std::min(lo[a], s[a] - s[3]) : s[a] - s[3];
                hi[a] = any ? std::max(hi[a], s[a] + s[3]) : s[a] + s[3];
            }
        }
        any = true;
    }
    if (!any) return false;
    if (box) {
        for (int a = 0; a < 3; ++a) acc[a] = (lo[a] + hi[a]) * 0.5f;
        // The radius is half the longest side, not the diagonal: a box of 4 by 2 by 2 gives 2.
        acc[3] = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) * 0.5f;
    }
    // The stored sphere changes only when some node counted; on the false returns above it keeps
    // its last value.
    std::copy(acc, acc + 4, inst->sphere);
    return true;
}

bool oso_get_bounds(float out[4], OsoHandle h) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) {
        std::fill(out, out + 4, 0.0f);
        return false;
    }
    const bool ok = oso_compute_sphere(inst, true);
    // Copied on failure too, so the caller then receives the last stored sphere together with
    // false.
    std::copy(inst->sphere, inst->sphere + 4, out);
    return ok;
}

uint32_t oso_get_sphere(float out[4], OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst) {
        std::fill(out, out + 4, 0.0f);
        return 0;
    }
    std::copy(inst->sphere, inst->sphere + 4, out);
    // Nonzero means the nodes have changed since this sphere was made.
    return inst->flags & OSO_SPHERE_DIRTY;
}

void oso_eval_node_bounds(int n, OsoHandle h, bool scaled) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* node = oso_get_node(n, inst);
    if (!node) return;
    if (scaled) inst->flags |= OSO_NONUNIT_SCALE;
    Mat4 parent;
    if (node->parent >= 0)
        mat_copy(nodes_of(inst)[node->parent].world, parent);
    else
        mat_identity(parent);
    // Places the node, its subtree and its following siblings from the parent's world matrix,
    // without sampling channels.
    eval_from(inst, n, parent, Eval{});
    const bool ok = oso_compute_sphere(inst, false);
    inst->flags = ok ? (inst->flags | OSO_SPHERE_VALID) : (inst->flags & ~OSO_SPHERE_VALID);
}

// ---- effect locators and marks ----

int oso_set_effect_locator(int n, OsoHandle h, const float* record, int value) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* node = oso_get_node(n, inst);
    if (!node) return 0;
    // The old effect is detached before a new one is spawned, as the node holds a single pointer.
    // A null record therefore just removes the effect.
    if (node->effect) model_imports().oso_effect_detach(node->effect);
    node->effect = nullptr;
    if (record) node->effect = model_imports().oso_effect_spawn(h, n, record, value);
    return 1;
}

void oso_enable_effect_locator(OsoHandle h, int n, bool on) {
    OsoNode* node = oso_get_node_matrix(n, h);
    if (node && node->effect) model_imports().oso_effect_enable(node->effect, on);
}

void oso_detach_effects(OsoInstance* inst) {
    OsoNode* n = nodes_of(inst);
    for (int i = 0; i < inst->node_count; ++i) {
        if (n[i].effect) model_imports().oso_effect_detach(n[i].effect);
        // Clearing the pointer keeps a second call from detaching the same effect again.
        n[i].effect = nullptr;
    }
}

namespace {
void detach_marks_range(OsoInstance* inst, int first, int end) {
    if (!inst->body) return;
    const OsoNode* n = nodes_of(inst);
    for (int i = std::max(first, 1); i < end && i < inst->node_count; ++i) {
        if (!n[i].file) continue;
        for (size_t s = 0; s < n[i].file->shapes.size(); ++s)
            if (n[i].file->shapes[s].kind == 4 || n[i].file->shapes[s].kind == 5)
                colbody_detach_marks(&inst->body, shape_tag(inst, int(s), i));
    }
}
}  // namespace

void oso_detach_marks(OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) detach_marks_range(inst, 1, inst->node_count);
}

void oso_detach_tree_marks(OsoNode* node) {
    // The caller holds a pointer into the pool, so the owner has to be present and still in use
    // before the node's number can be worked out from the address.
    if (!node || !node->owner || !node->owner->body || !(node->owner->flags & OSO_IN_USE)) return;
    OsoInstance* inst = node->owner;
    const OsoNode* n = nodes_of(inst);
    const int first = int(node - n);
    if (first < 0 || first >= inst->node_count) return;
    // The subtree is a contiguous run of the pre-order records: up to the first record
    // whose parent chain does not pass through `first`.
    int end = first + 1;
    while (end < inst->node_count) {
        // Parents come before their children in the records, so climbing to lower numbers must
        // stop at `first` or below it. With first = 2 and parents 2, 3, 1 for records 3, 4, 5,
        // record 5 ends at 1 and the subtree is 2..4.
        int p = n[end].parent;
        while (p > first) p = n[p].parent;
        if (p != first) break;
        ++end;
    }
    detach_marks_range(inst, first, end);
}
