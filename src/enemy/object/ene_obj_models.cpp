// The enemy objects' models over the scene-object pool. An object keeps a non-negative number
// for its model: the pool slot (below 512) and the low 15 bits of the instance's generation;
// the full handle stays here, so a number whose instance has gone, or whose slot holds a newer
// instance, names nothing.
#include "enemy/object/ene_obj_models.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/log_levels.h"
#include "effect/fade.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "model/fldcol.h"

namespace {

constexpr float kFps = 60.0f;
// The last handle created in each slot, 0 for none. Creating in a reused slot overwrites it, which
// is what makes older numbers stop matching.
OsoHandle g_handles[OSO_INSTANCES] = {};

// Dropping the generation's top bit keeps the number non-negative, so -1 stays free for "no
// model": handle 0x80050012 becomes 0x00050012.
int32_t number_of(OsoHandle h) { return int32_t((h >> 16 & 0x7FFFu) << 16 | (h & 0xFFFFu)); }

// Every function here that takes a model number resolves it through this one and treats 0 as no
// model. The sign and slot are checked before the table is indexed.
OsoHandle handle_of(int32_t model) {
    const int32_t slot = model & 0xFFFF;
    if (model < 0 || slot >= OSO_INSTANCES) return 0;
    const OsoHandle h = g_handles[slot];
    return h && number_of(h) == model && oso_get_instance(h) ? h : 0;
}

}  // namespace

// Returns -1 on any failure. On success the number must be given back to ene_obj_model_destroy,
// which ends the instance.
int32_t ene_obj_model_create(uint32_t object_id, const Mat4& at) {
    if (!oso_pool_ready()) return -1;
    OsoDesc d;
    d.id = object_id;
    OsoHandle h = oso_create_desc(d);
    if (!h) return -1;
    const int32_t slot = int32_t(h & 0xFFFFu);
    if (slot >= OSO_INSTANCES) {
        log_print(LOG_SEV_NOTICE, "enemy: model handle %08x outside the pool; dropped\n", unsigned(h));
        // Without a table entry the instance could never be found again, so it is destroyed at
        // once rather than leaked.
        oso_destroy(&h);
        return -1;
    }
    g_handles[slot] = h;
    oso_set_node_matrix(h, 0, at);
    return number_of(h);
}

// A stale number does nothing, so a late or second call cannot destroy a newer instance in the
// same slot.
void ene_obj_model_destroy(int32_t model) {
    OsoHandle h = handle_of(model);
    if (!h) return;
    oso_destroy(&h);
    g_handles[model & 0xFFFF] = 0;
}

bool ene_obj_model_valid(int32_t model) { return handle_of(model) != 0; }

void ene_obj_model_place(int32_t model, const Mat4& m, bool hidden) {
    const OsoHandle h = handle_of(model);
    if (!h) return;
    oso_set_node_matrix(h, 0, m);
    // Only the hidden bit changes; the root's other flags are kept.
    if (OsoNode* root = oso_get_node(0, oso_get_instance(h)))
        root->flags = hidden ? (root->flags | OSON_HIDDEN) : (root->flags & ~OSON_HIDDEN);
    // A hidden object takes no hits and stops nothing; the body follows the object.
    if (ColBody** body = oso_get_collision_slot(h); body && *body) {
        if (hidden) colbody_set_flags(body, 0x1000004u);
        else colbody_clear_flags(0x1000004u, body);
        // The matrix is set before the shapes are updated, so that they follow this frame's place.
        // This runs for hidden objects too, and the body is in position when the object shows
        // again.
        colbody_set_matrix_ext(m, body, nullptr);
        colbody_update_shapes(*body, true);
    }
}

void ene_obj_model_owner(int32_t model, uint32_t owner) {
    const OsoHandle h = handle_of(model);
    if (ColBody** body = h ? oso_get_collision_slot(h) : nullptr; body && *body) colbody_set_owner(body, owner);
}

float ene_obj_model_motion_length(int32_t model, const char* name) {
    float start = 0, end = 0;
    const OsoHandle h = handle_of(model);
    if (!h || !name || !oso_get_motion_range(h, name, &start, &end)) return 0.0f;
    // Frames to seconds at 60 per second, whichever way the range runs: 0 to 90 gives 1.5. A
    // missing model or motion gives 0.
    const float s = std::fabs(end - start) / kFps;
    return std::isfinite(s) ? s : 0.0f;
}

void ene_obj_model_motion_play(int32_t model, const char* name) {
    if (const OsoHandle h = handle_of(model); h && name) oso_play_motion(name, h, 0.0f);
}

// A missing model counts as ended, so a caller waiting for the motion is not held up for good.
bool ene_obj_model_motion_ended(int32_t model) {
    const OsoHandle h = handle_of(model);
    return !h || !oso_is_motion_playing(h);
}

bool ene_obj_model_node_matrix(int32_t model, const char* name, Mat4& out) {
    const OsoHandle h = handle_of(model);
    const int n = h && name ? oso_find_node_exact(h, name) : 0;
    // Node 0 is the root and also stands for "not found", so the root cannot be asked for by name.
    return n > 0 && oso_copy_node_matrix(&out, n, h) != 0;
}

int ene_obj_model_node_find(int32_t model, const char* name, bool prefix) {
    const OsoHandle h = handle_of(model);
    if (!h || !name) return 0;
    // Negative results become 0, the value the node functions below refuse.
    return std::max(0, prefix ? oso_find_node(h, name) : oso_find_node_exact(h, name));
}

bool ene_obj_model_node_local_pos(int32_t model, int node, Vec3& out) {
    const OsoHandle h = handle_of(model);
    // The node is looked up first, so on failure out keeps its old value.
    if (!h || node <= 0 || !oso_get_node(node, oso_get_instance(h))) return false;
    oso_get_node_transform(node, h, &out, nullptr, nullptr);
    return true;
}

// After the last change of a batch, call ene_obj_model_nodes_refresh to place the tree from the
// new values.
void ene_obj_model_node_set_local_pos(int32_t model, int node, const Vec3& p) {
    const OsoHandle h = handle_of(model);
    if (h && node > 0) oso_set_node_transform(node, h, &p, nullptr, nullptr);
}

void ene_obj_model_nodes_refresh(int32_t model) {
    // A motion step of no time places the tree again from the nodes' values.
    if (const OsoHandle h = handle_of(model)) oso_motion_step(oso_get_instance(h), 0.0f);
}

bool ene_obj_model_node_world(int32_t model, int node, Mat4& out) {
    const OsoHandle h = handle_of(model);
    return h && node > 0 && oso_copy_node_matrix(&out, node, h) != 0;
}

void ene_obj_model_node_set_world_pos(int32_t model, int node, const Vec3& p) {
    const OsoHandle h = handle_of(model);
    OsoInstance* inst = h ? oso_get_instance(h) : nullptr;
    OsoNode* n = node > 0 ? oso_get_node(node, inst) : nullptr;
    if (!n || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    // The position is written straight into the node, so the flags on the node and the instance
    // have to be raised by hand to have the change noticed.
    n->pos = p;
    n->flags |= OSON_WORLD_POS | OSON_CHANGED;
    inst->flags |= OSO_POSE_CHANGED | OSO_SPHERE_DIRTY;
}

bool ene_obj_ground_line(const Vec3& from, const Vec3& to, Vec3& hit) {
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z) || !std::isfinite(to.x) ||
        !std::isfinite(to.y) || !std::isfinite(to.z))
        return false;
    // The hit point is the middle argument here, not the last as in this function's own signature.
    return fldcol_segment_query_default(from, hit, to) != 0;
}

void ene_obj_model_fade(int32_t model, int mode, float level) {
    const OsoHandle h = handle_of(model);
    if (!h || !oso_get_instance(h)) return;
    // A mode of 0 or below, or a level that is not finite, removes the fade.
    if (mode <= 0 || !std::isfinite(level)) {
        oso_set_fade(h, nullptr);
        return;
    }
    OsoFade f;
    f.requested = mode;
    f.level = std::clamp(level, 0.0f, 1.0f);
    // The fade is brought up to date from the requested mode and level before the model receives
    // it.
    efc_fade_update(&f);
    oso_set_fade(h, &f);
}

// For callers that need the pool's own handle; 0 once the number names nothing, so it should be
// fetched anew rather than kept.
uint32_t ene_obj_model_handle(int32_t model) { return handle_of(model); }
