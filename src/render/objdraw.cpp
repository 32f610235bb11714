// Object drawing, game side: the drawing state, culling and LOD choice, entries carved
// from the slot's draw buffer, the per-kind lists, instance merging and the slot swap.
#include "render/objdraw.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/dbhd.h"
#include "base/log.h"
#include "render/objdraw_internal.h"
#include "render/render_imports.h"
#include "render/objfile.h"
#include "render/objset.h"
#include "render/camera/camera.h"
#include "render/render_thread.h"
#include "render/shadow.h"
#include "render/scnlight.h"
#include "render/no_display.h"

// Turns draw calls into entries for the renderer. A caller sets matrix, colour, layer and pass
// mask in objdraw_state; a put function for an object then culls it, picks its LOD and carves
// entry, payload, nodes and matrices from the game slot's buffer, and the entry's pointer goes
// into lists by kind and layer. Deferred entries wait in lists of their own until
// objdraw_flush_deferred merges repeats and moves them to the main lists. objdraw_swap then
// exchanges the two slots, and objdraw_reset must empty the new game slot before it is filled
// again.
ObjDrawState objdraw_state;

namespace objdraw_detail {
// The game side fills slot g_game_slot while the render-side accessors read the other one,
// g_game_slot ^ 1. Entries hold raw pointers into their own slot's buffer, so that buffer must not
// move while its lists are in use.
Queue g_queue[2];
int g_game_slot = 0;
// The pass bits objdraw_set_pass_mask lets through: bits 0 to 7 here, and bit 8, which does not
// fit a uint8_t, in the bool below.
uint8_t g_pass_switch = 0xff;
bool g_pass_switch9 = true;
}  // namespace objdraw_detail

using namespace objdraw_detail;

namespace {

// A list's index is kind * OBJDRAW_LAYERS + layer; each place that reads or fills the lists relies
// on this order.
constexpr int kListCount = OBJDRAW_KINDS * OBJDRAW_LAYERS;
uint32_t g_requested = 0;

Queue& game() { return g_queue[g_game_slot]; }

// Every fifth element of the matrix, 0, 5, 10 and 15, is the diagonal, so this starts from the
// identity. An lod_request of 5 is later read as LOD 0.
void reset_state() {
    ObjDrawState& s = objdraw_state;
    s = ObjDrawState{};
    for (int i = 0; i < 16; ++i) s.matrix[i] = (i % 5 == 0) ? 1.f : 0.f;
    s.pass_mask = 1;
    s.layer = 4;
    s.cull_size = 1.6f;
    s.lod_request = 5;
}

// A bump allocator: nothing is given back until the slot is reset. The start is rounded up to 8,
// so with 13 bytes used the next block begins at 16. Returns null when the block does not fit, and
// callers then drop their draw.
void* carve(size_t bytes) {
    Queue& q = game();
    const size_t at = (q.used + 7) & ~size_t(7);  // pointers are 8 bytes here
    // Comparing with the space left, after checking at itself, keeps a huge byte count from
    // wrapping the sum around.
    if (at > q.buffer.size() || bytes > q.buffer.size() - at) {
        dbg_print("can't alloc object buffer %d\n", int(at + bytes));
        return nullptr;
    }
    q.used = at + bytes;
    return q.buffer.data() + at;
}

void print_invalid(const char* op, int32_t id) {
    const char* name = nullptr;
    // The dictionary's name for the id, when it has one.
    name = objset_get_object_name(id);
    dbg_print("%s: invalid object(0x%08x:%s).\n", op, uint32_t(id), name ? name : "");
}

// The longest column of the upper 3 x 3 part, used to scale a sphere's radius. A rotation applied
// after axis scales of 1, 2 and 3 gives 3, so a radius of 2 becomes 6.
float max_axis(const float* m) {
    float best = 0;
    for (int c = 0; c < 3; ++c) {
        const float l = std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]);
        if (l > best) best = l;
    }
    return best;
}

// The view matrix is stored by rows with the translation in elements 3, 7 and 11. Without a
// current camera the world position is passed on unchanged.
void to_view(const float w[3], float out[3]) {
    const Camera* c = camera_table.current;
    if (!c) {
        std::memcpy(out, w, 12);
        return;
    }
    for (int r = 0; r < 3; ++r) out[r] = c->view[4 * r] * w[0] + c->view[4 * r + 1] * w[1] + c->view[4 * r + 2] * w[2] + c->view[4 * r + 3];
}

// What cull() found out: the kinds of list the draw may enter, its two sorting depths (before any
// morph blending) and the LOD that really has meshes.
struct Cull {
    uint32_t kinds;
    float depth, opaque_depth;
    int lod;
};

// Camera and shadow tests of a draw whose model matrix is m; false: dropped.
bool cull(const ObjObject& o, const float* m, Cull& out) {
    const ObjDrawState& s = objdraw_state;
    out.kinds = 0;
    float centre[3], radius;
    bool seen = true;
    float world[3];
    float world_r;
    // A radius other than 0 marks an override as set. The view-space sphere comes first and skips
    // the camera and occluder tests altogether; the world sphere only replaces the object's own
    // and is still tested.
    if (s.view_sphere[3] != 0) {
        std::memcpy(centre, s.view_sphere, 12);
        radius = s.view_sphere[3];
        std::memcpy(world, s.view_sphere, 12);
        world_r = radius;
    } else {
        if (s.world_sphere[3] != 0) {
            std::memcpy(world, s.world_sphere, 12);
            world_r = s.world_sphere[3];
        } else {
            for (int r = 0; r < 3; ++r)
                world[r] = m[4 * r] * o.sphere[0] + m[4 * r + 1] * o.sphere[1] + m[4 * r + 2] * o.sphere[2] + m[4 * r + 3];
            world_r = o.sphere[3] * max_axis(m);
        }
        to_view(world, centre);
        radius = world_r;
        // Under the shadow test the camera has no say, so seen stays true and kinds 6 to 8 are
        // decided by the shadow volumes below.
        if (!s.shadow_test) {
            if (camera_sphere_visible(centre, radius) < s.cull_size) seen = false;
            else if (!s.skip_stage_test && render_imports().stage_occludes(centre, radius)) seen = false;  // behind the stage's occluders
        }
    }
    out.depth = (s.depth_from_centre ? centre[2] : centre[2] - radius) + s.depth_bias;
    // Nearest first by the near side of the sphere says nothing of where the surfaces of a
    // sphere around the eye lie (the ground, the sky dome): the dome came before the ground it
    // stands on and was shaded over the whole lower screen that the ground then covers again.
    // Such a draw sorts among the opaque ones by its far side, so it comes after what lies
    // inside it, the outer shell last.
    out.opaque_depth = out.depth;
    const float d2 = centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2];
    // Applies only when the eye is inside the sphere. A centre at (3, 0, 0) with radius 5 and no
    // bias has depth -5, but opaque_depth -(3 + 5) = -8.
    if (!s.depth_from_centre && d2 < radius * radius) out.opaque_depth = s.depth_bias - (std::sqrt(d2) + radius);
    // 0x1c0 is bits 6 to 8. Those kinds do not depend on the camera test: with pass mask 0x41 an
    // unseen object loses bit 0 but can still enter kind 6.
    if (seen) out.kinds = s.pass_mask & ~0x1c0u;
    for (int k = 6; k <= 8; ++k) {
        if (!(s.pass_mask & (1u << k))) continue;
        // Under the shadow test the sphere must lie in a shadow volume of the kind's mode (0, 1).
        if (!s.shadow_test || shadow_sphere_in_maps(world, world_r, k - 6)) out.kinds |= 1u << k;
    }
    if (out.kinds == 0) return false;
    const int req = s.lod_request == 5 ? 0 : s.lod_request;
    // A request of 4 means no ordinary drawing: only kinds 6 to 8 are kept, and their LOD search
    // starts at 3.
    if (req == 4) out.kinds &= 0x1c0u;
    if (out.kinds == 0) return false;
    out.lod = 0;
    // Falls back towards LOD 0 until one has meshes: a request of 3 on an object with only LODs 0
    // and 1 gives 1. When none has any, the LOD stays 0.
    for (int l = req > 3 ? 3 : req; l >= 0; --l)
        if (o.lod_count[l] > 0) {
            out.lod = l;
            break;
        }
    return true;
}

// Maps the two low summary bits to pass bits, depending on the mode. A summary of 3 gives 0x3
// normally, 0x6 in translucent mode without depth writing, and 0x60 in the alternative mode. A
// result of 0 makes queue() drop the draw.
uint32_t pass_bits_from(uint32_t summary) {
    const ObjDrawState& s = objdraw_state;
    uint32_t bits = 0;
    if (s.alt_mode) {
        if (summary & 1) bits |= 0x20;
        if ((summary & 2) && !s.no_alt_translucency) bits |= 0x40;
    } else {
        if (summary & 1) bits |= s.translucent_mode ? (s.depth_write_mode ? 0x8u : 0x4u) : 0x1u;
        if (summary & 2) bits |= 0x2;
    }
    return bits;
}

// lod_summary packs three bits per LOD, so those of LOD 2 are bits 6 to 8.
uint32_t pass_bits_for(const ObjObject& o, int lod) { return pass_bits_from((o.lod_summary >> (3 * lod)) & 7u); }

// One entry can stand in several lists at once: each kind gets the same pointer, not a copy. A
// change to the entry or its nodes therefore shows in all of them.
void enqueue(ObjDrawEntry* e, uint32_t kinds) {
    Queue& q = game();
    auto& lists = objdraw_state.deferred ? q.deferred : q.main;
    for (int k = 0; k < OBJDRAW_KINDS; ++k)
        if (kinds & e->kind_mask & (1u << k)) lists[size_t(k * OBJDRAW_LAYERS + e->layer)].push_back(e);
}

bool g_enabled[4] = {true, true, true, true};

// One draw of an object: display lists (type 0) or meshes (type 1), with `count`
// matrices as one node (blend) or count nodes (instances); a morph target for meshes.
struct Draw {
    const char* op;
    const ObjObject* o;
    int32_t id;
    // Null stands for the current matrix, with a count of 1. Single pointers inside the array may
    // be null too and give an identity matrix.
    const float* const* mats = nullptr;
    int count = 1;
    bool instanced = false;
    uint8_t type = 1;
    const ObjObject* morph = nullptr;
    int32_t morph_id = -1;
    float weight = 0;
};

// A morph target must have a mesh, with at least as many vertices, for every mesh of the
// object: its buffer is read at the object's vertex indices.
bool morph_fits(const ObjObject& a, const ObjObject& b) {
    // Extra meshes in the target are allowed; only the first a.meshes.size() are compared, pair by
    // pair.
    if (b.meshes.size() < a.meshes.size()) return false;
    for (size_t i = 0; i < a.meshes.size(); ++i)
        if (b.meshes[i].vertex_count < a.meshes[i].vertex_count) return false;
    return true;
}

// The common path of the object draws. The tests run first and the allocations after them, so a
// culled draw takes no buffer space, and the entry enters the lists last, when all its parts are
// filled in.
void queue(const Draw& d) {
    ObjDrawState& s = objdraw_state;
    // An id of -1 means "no object" and is skipped silently; another id without an object is
    // reported.
    if (!d.o) {
        if (d.id != -1) print_invalid(d.op, d.id);
        return;
    }
    if (!g_enabled[d.type == 0 ? OBJDRAW_ENABLE_LISTS : OBJDRAW_ENABLE_MESHES]) return;
    const int count = d.count;
    // The counts are stored in uint8_t fields further down, so OBJDRAW_MAX_INSTANCES must not go
    // above 255.
    if (count < 1 || count > OBJDRAW_MAX_INSTANCES) {
        dbg_print("%s: bad matrix count %d\n", d.op, count);
        return;
    }
    const float* const* mats = d.mats;
    if (mats) {
        const int root = (s.matrix_index >= 0 && s.matrix_index < count) ? s.matrix_index : 0;
        // The root matrix becomes the current matrix and stays so after the call. The whole draw,
        // instances included, is culled and sorted by it. This comes before the no-display return,
        // so the state changes the same way without a display.
        if (mats[root]) std::memcpy(s.matrix, mats[root], sizeof s.matrix);
    }
    if (spr_no_display()) return;  // no render side reads the queue
    Cull c{};
    if (!cull(*d.o, s.matrix, c)) return;
    uint32_t bits = 0;
    const ObjDisplayList* lists = nullptr;
    if (d.type == 0) {
        lists = objset_get_display_lists(c.lod, d.id);
        // No list entry for this LOD, or one without variants, means there is nothing to draw.
        if (!lists || lists->variants == 0) return;
        bits = pass_bits_from((lists->prims[0] ? 1u : 0u) | (lists->prims[1] ? 2u : 0u));
    } else {
        bits = pass_bits_for(*d.o, c.lod);
    }
    if (!bits) return;
    if (d.morph) {
        Cull cb{};
        // Both objects must pass the cull and need the same pass bits, since one entry carries a
        // single set of them; otherwise the morph is not drawn at all.
        if (!cull(*d.morph, s.matrix, cb) || pass_bits_for(*d.morph, cb.lod) != bits) return;
        // Sorts the morph between its two ends: depths 10 and 14 at weight 0.25 give 11.
        c.depth = (1.f - d.weight) * c.depth + d.weight * cb.depth;
        c.opaque_depth = (1.f - d.weight) * c.opaque_depth + d.weight * cb.opaque_depth;
    }
    const int nodes = d.instanced ? count : 1;
    // Each block is carved only when the one before it succeeded, so testing the last one covers
    // them all. Display lists have no payload here, which is why p may be null for type 0. After a
    // failure the bytes already taken stay used until the reset, but no list refers to them.
    auto* e = static_cast<ObjDrawEntry*>(carve(sizeof(ObjDrawEntry)));
    auto* p = (e && d.type == 1) ? static_cast<ObjMeshPayload*>(carve(sizeof(ObjMeshPayload))) : nullptr;
    auto* n = (p || (e && d.type == 0)) ? static_cast<ObjDrawNode*>(carve(sizeof(ObjDrawNode) * size_t(nodes))) : nullptr;
    auto* m = n ? static_cast<float*>(carve(64 * size_t(count))) : nullptr;
    if (!m) return;
    Queue& q = game();
    q.entries++;
    q.nodes += uint32_t(nodes);
    q.matrices += uint32_t(count);
    for (int i = 0; i < count; ++i) {
        const float* src = mats ? mats[i] : s.matrix;
        if (src) std::memcpy(m + 16 * i, src, 64);
        else for (int k = 0; k < 16; ++k) m[16 * i + k] = (k % 5 == 0) ? 1.f : 0.f;
    }
    for (int i = 0; i < nodes; ++i) {
        ObjDrawNode& nd = n[i];
        // With three matrices, an instanced draw has three nodes of one matrix each, while a blend
        // has one node that spans all three.
        nd.matrices = m + (d.instanced ? 16 * i : 0);
        nd.matrix_count = uint8_t(d.instanced ? 1 : count);
        nd.query = 0;
        nd.flags = s.has_colour ? 1 : 0;
        static const float kWhite[4] = {1, 1, 1, 1};
        std::memcpy(nd.colour, s.has_colour ? s.colour : kWhite, 16);
        nd.next = i + 1 < nodes ? &n[i + 1] : nullptr;
    }
    if (p) {
        int tex_count = 0;
        // The upper 16 bits of an id are its set: 0x00120003 belongs to set 0x12. The unsigned
        // cast keeps a negative id from being sign-extended by the shift.
        const int set = int(uint32_t(d.id) >> 16);
        p->object = d.o;
        p->morph_object = d.morph;
        p->tex_ids = objset_get_texture_ids(set, &tex_count);
        p->tex_count = tex_count;
        p->ibs = objset_get_index_buffers(d.id);
        p->vbs = objset_get_vertex_buffers(d.id);
        p->morph_vbs = d.morph ? objset_get_vertex_buffers(d.morph_id) : nullptr;
        p->overrides = s.overrides;
        p->material_cb = s.material_cb;
        p->material_user = s.material_user;
        p->cull_size = s.cull_size;
        p->flags = (s.feature_a ? 1u : 0u) | (s.feature_b ? 2u : 0u) | (s.alt_mode ? 4u : 0u);
    }
    *e = ObjDrawEntry{};
    e->pass_bits = bits;
    e->first = n;
    e->last = &n[nodes - 1];
    e->type = d.type;
    e->matrices_per_node = uint8_t(d.instanced ? 1 : count);
    e->matrix_key = s.matrix_key;
    e->depth = c.depth;
    e->opaque_depth = c.opaque_depth;
    e->callbacks = s.entry_cb;
    e->callback_word = s.callback_word;
    e->extra_word = s.extra_word;
    e->light_word = s.light_word;
    e->layer = uint8_t(s.layer);
    e->node_count = uint8_t(nodes);
    e->lod = uint8_t(c.lod);
    e->morph_weight = d.weight;
    // The mask as asked for, not the culled kinds: enqueue() below gets those separately, and the
    // deferred merge compares this field.
    e->kind_mask = s.pass_mask;
    e->object_id = d.id;
    // Display lists are shared rather than copied into the buffer, so equal payload pointers mean
    // equal lists; same_thing() depends on that.
    e->payload = p ? static_cast<void*>(p) : const_cast<ObjDisplayList*>(lists);
    enqueue(e, c.kinds);
}

// Leaves d.type at its default of 1, which is what makes this a mesh draw instead of a
// display-list one.
void queue_mesh(const char* op, const ObjObject* o, int32_t id, const float* const* mats, int count, bool instanced) {
    Draw d{op, o, id};
    d.mats = mats;
    d.count = count;
    d.instanced = instanced;
    queue(d);
}

// An entry with one node under the current matrix and a payload copied from `src`.
ObjDrawEntry* queue_plain(uint8_t type, const void* src, size_t bytes, uint32_t bits, float depth, uint32_t kinds) {
    ObjDrawState& s = objdraw_state;
    auto* e = static_cast<ObjDrawEntry*>(carve(sizeof(ObjDrawEntry)));
    void* p = e ? carve(bytes) : nullptr;
    auto* n = p ? static_cast<ObjDrawNode*>(carve(sizeof(ObjDrawNode))) : nullptr;
    auto* m = n ? static_cast<float*>(carve(64)) : nullptr;
    if (!m) return nullptr;
    // The payload is copied byte by byte, so the caller's struct may go away after the call, but
    // it has to be trivially copyable.
    std::memcpy(p, src, bytes);
    std::memcpy(m, s.matrix, 64);
    *n = ObjDrawNode{m, 0, 1, 0, nullptr, {1, 1, 1, 1}};
    *e = ObjDrawEntry{};
    e->pass_bits = bits;
    e->first = e->last = n;
    e->type = type;
    e->matrices_per_node = 1;
    // No sphere is tested for these entries; the caller's depth serves both orders.
    e->depth = e->opaque_depth = depth;
    e->callbacks = s.entry_cb;
    e->callback_word = s.callback_word;
    e->extra_word = s.extra_word;
    e->light_word = s.light_word;
    e->layer = uint8_t(s.layer);
    e->node_count = 1;
    e->kind_mask = kinds;
    e->object_id = -1;
    e->payload = p;
    Queue& q = game();
    q.entries++;
    q.nodes++;
    q.matrices++;
    enqueue(e, kinds);
    return e;
}

bool same_payload(const ObjMeshPayload& a, const ObjMeshPayload& b) {
    // A material callback on either side rules out a merge, even when both are the same function.
    if (a.object != b.object || a.flags != b.flags || a.material_cb || b.material_cb) return false;
    if (a.overrides.count != b.overrides.count) return false;
    // The pairs are compared in order, so the same replacements added in another order count as
    // different.
    for (uint32_t i = 0; i < a.overrides.count && i < 6; ++i)
        if (a.overrides.pair[i][0] != b.overrides.pair[i][0] || a.overrides.pair[i][1] != b.overrides.pair[i][1])
            return false;
    return true;
}

// Two entries of one type draw the same thing: the same display-list entry, or the same
// object with the same overrides and flags and no material callbacks.
bool same_thing(const ObjDrawEntry& a, const ObjDrawEntry& b) {
    if (a.type == 0) return a.payload == b.payload;
    return same_payload(*static_cast<const ObjMeshPayload*>(a.payload), *static_cast<const ObjMeshPayload*>(b.payload));
}

}  // namespace


void objdraw_init() {
    reset_state();
    for (Queue& q : g_queue) {
        q.main.assign(kListCount, {});
        q.deferred.assign(kListCount, {});
        q.used = q.entries = q.nodes = q.matrices = 0;
        q.buffer.assign(OBJDRAW_DEFAULT_CAPACITY, 0);
    }
    g_requested = 0;
    g_pass_switch = 0xff;
    g_pass_switch9 = true;
    for (bool& e : g_enabled) e = true;
}

// Only notes the wish. Each slot grows at its own next objdraw_reset, and a request smaller than
// the present buffer changes nothing.
void objdraw_request_capacity(uint32_t bytes) { g_requested = bytes; }

void objdraw_reset() {
    reset_state();
    Queue& q = game();
    // Gives the lists their full number when objdraw_init has not done so, since enqueue() indexes
    // them without a check.
    if (q.main.size() != size_t(kListCount)) {
        q.main.assign(kListCount, {});
        q.deferred.assign(kListCount, {});
    }
    for (auto& l : q.main) l.clear();
    for (auto& l : q.deferred) l.clear();
    q.used = q.entries = q.nodes = q.matrices = 0;
    // Replacing the buffer may move it. That is possible here only because the lists were just
    // cleared and no entry of this slot is referred to any more.
    if (g_requested > q.buffer.size()) {
        // Only the game slot grows here; the render slot grows at its own next reset.
        q.buffer.assign(g_requested, 0);
    }
    if (!render_thread_running() || render_thread_is_current()) light_forget_applied();
}

// Empties both slots, so neither side may still be using an entry. Assigning a new vector gives
// the memory up, where clear() would keep it. Draws then fail in carve() until objdraw_init, or a
// new capacity request followed by a reset.
void objdraw_free_buffers() {
    for (Queue& q : g_queue) {
        q.buffer = std::vector<uint8_t>();
        for (auto& l : q.main) l.clear();
        for (auto& l : q.deferred) l.clear();
        q.used = q.entries = q.nodes = q.matrices = 0;
    }
    g_requested = 0;
}

// Must run while the render side is not reading. The new game slot still holds its former entries
// until objdraw_reset.
void objdraw_swap() { g_game_slot ^= 1; }

uint32_t objdraw_set_pass_mask(uint32_t mask) {
    // With switches 0x0f and false, a request of 0x141 leaves 0x01. The result is returned so the
    // caller can see what was kept.
    const uint32_t allowed = uint32_t(g_pass_switch) | (g_pass_switch9 ? 0x100u : 0u);
    objdraw_state.pass_mask = mask & allowed;
    return objdraw_state.pass_mask;
}

// Layers come in groups of 12, and the caller works within the current group: -1 becomes 11, 13
// becomes 1, and layer 3 is stored as 15 in group 1. The returned layer is relative to the group
// as well, so it can be passed back to restore it.
int objdraw_set_layer(int layer) {
    const int prev = objdraw_state.layer % 12;
    if (layer < 0 || layer > 11) layer = ((layer % 12) + 12) % 12;  // a layer outside the group stays inside it
    objdraw_state.layer = layer + (objdraw_state.layer_group == 1 ? 12 : 0);
    return prev;
}

uint32_t objdraw_alloc_word(size_t bytes, void** out) {
    if (out) *out = nullptr;
    void* p = carve(bytes);
    if (!p) return 0;
    if (out) *out = p;
    // The word is the block's offset plus one, which leaves 0 free for "no block": the first block
    // of a slot gets 1.
    return uint32_t(static_cast<uint8_t*>(p) - game().buffer.data()) + 1;
}

// Looks in the render slot, so a word from objdraw_alloc_word resolves here only after the swap.
void* objdraw_word_block(uint32_t word) {
    Queue& q = g_queue[g_game_slot ^ 1];
    if (word == 0 || word - 1 >= q.used) return nullptr;
    return q.buffer.data() + (word - 1);
}

void objdraw_set_colour(const float* rgba) {
    objdraw_state.has_colour = rgba != nullptr;
    if (rgba) std::memcpy(objdraw_state.colour, rgba, 16);
}

// Multiplies into a colour that is already set, so alpha 0.5 applied twice gives 0.25; with no
// colour set it starts from white.
void objdraw_set_alpha(float alpha) {
    ObjDrawState& s = objdraw_state;
    if (s.has_colour) {
        s.colour[3] *= alpha;
    } else {
        const float c[4] = {1, 1, 1, alpha};
        objdraw_set_colour(c);
    }
}

bool tex_override_add(ObjTexOverride* list, uint32_t id, uint32_t replacement) {
    if (!list || list->count >= 6) return false;
    list->pair[list->count][0] = id;
    list->pair[list->count][1] = replacement;
    ++list->count;
    return true;
}

// Chooses as cull() does, without its tests: 5 and negative requests count as 0, those over 5 as
// 3. The result 4 means no LOD, either as requested or because there is no such object.
int objset_lod_for(int32_t id, int lod) {
    if (id == -1 || lod == 4) return 4;
    const ObjObject* o = objset_get_object(id);
    if (!o) return 4;
    const int req = lod == 5 ? 0 : (lod < 0 ? 0 : (lod > 3 ? 3 : lod));
    for (int l = req; l >= 0; --l)
        if (o->lod_count[l] > 0) return l;
    return 0;
}

void objdraw_set_matrix(const float m[16]) {
    if (m) std::memcpy(objdraw_state.matrix, m, sizeof objdraw_state.matrix);
}

void put_obj(int32_t id) {
    Draw d{"put_obj", objset_get_object(id), id};
    d.type = 0;
    queue(d);
}

void put_obj_blend(int32_t id) {
    const ObjDrawState& s = objdraw_state;
    Draw d{"put_obj_blend", objset_get_object(id), id};
    // A missing object goes on to queue() so that it is reported there; a missing palette is
    // skipped silently.
    if (d.o && (!s.blend_palette || s.blend_count < 1)) return;
    d.type = 0;
    d.mats = s.blend_palette;
    d.count = s.blend_count;
    queue(d);
}

// The object comes from the caller, but queue() still looks up the display lists by id, so the two
// must belong together.
void put_obj_instance_raw(int32_t id, const ObjObject* object, const float* const* matrices, int count) {
    if (!object || !matrices) return;
    Draw d{"put_obj_instance", object, id};
    d.type = 0;
    d.mats = matrices;
    d.count = count;
    d.instanced = true;
    queue(d);
}

void put_obj_morph(int32_t a, int32_t b, float weight) {
    const ObjObject* oa = objset_get_object(a);
    const ObjObject* ob = objset_get_object(b);
    if (!oa || !ob) {
        if (!oa && a != -1) print_invalid("put_obj_morph", a);
        if (!ob && b != -1) print_invalid("put_obj_morph", b);
        return;
    }
    // Checked before anything is queued, because the target's vertices are read at the first
    // object's indices.
    if (!morph_fits(*oa, *ob)) {
        dbg_print("put_obj_morph: object(0x%08x) does not fit object(0x%08x).\n", uint32_t(b), uint32_t(a));
        return;
    }
    Draw d{"put_obj_morph", oa, a};
    d.morph = ob;
    d.morph_id = b;
    d.weight = weight;
    queue(d);
}

// The whole part of the phase picks the pair and the fraction is the weight: with 3 ids, phase
// 4.25 blends ids[1] towards ids[2] at 0.25. The last id wraps round to the first, and the sign of
// the phase is ignored.
void put_obj_morph_cycle(int count, const int32_t* ids, float phase) {
    if (!ids || count < 1) return;
    if (count == 1) return put_obj(ids[0]);
    const float a = std::fabs(phase);
    if (!std::isfinite(a)) return;
    const float whole = std::floor(a);
    // The remainder is taken in floating point, so the value is already below count when it is
    // converted to int.
    const int i = int(std::fmod(whole, float(count)));
    put_obj_morph(ids[i], ids[(i + 1) % count], a - whole);
}

bool put_obj_display_list(int32_t id, uint32_t options) {
    const ObjDrawState& s = objdraw_state;
    const ObjObject* o = objset_get_object(id);
    if (!o) {
        if (id != -1) print_invalid("put_obj_display_list", id);
        return false;
    }
    if (render_thread_running() && !render_thread_is_current()) render_wait_frame();
    int tex_count = 0;
    // A payload on the stack, so objdraw_compile_lists must not keep its address after returning.
    // Texture overrides and morph stay empty in it.
    ObjMeshPayload p{};
    p.object = o;
    p.tex_ids = objset_get_texture_ids(int(uint32_t(id) >> 16), &tex_count);
    p.tex_count = tex_count;
    p.ibs = objset_get_index_buffers(id);
    p.vbs = objset_get_vertex_buffers(id);
    p.material_cb = s.material_cb;
    p.material_user = s.material_user;
    p.cull_size = s.cull_size;
    p.flags = (s.feature_a || (options & 2) ? 1u : 0u) | (s.feature_b ? 2u : 0u);
    for (int lod = 0; lod < 4; ++lod) {
        if (o->lod_count[lod] == 0) continue;
        ObjDisplayList* e = objset_display_list_entry(lod, id);
        if (!e) break;
        if (e->variants == 0) {
            e->prims[0] = e->prims[1] = e->prims[2] = 0;
            continue;
        }
        // Instances are drawn node by node under their matrices, so one compiled list
        // serves every instance count up to the variant count.
        if (e->compiled++ > 0) continue;
        objdraw_compile_lists(lod, &p, e, (options & 4) != 0);
    }
    return false;
}

void put_debug_shape(const ObjDebugShape& shape) {
    // Shapes go to kind 0 whatever the pass mask says, and are sorted by the view depth of the
    // current matrix's origin. Full alpha selects pass bit 0x80, anything less 0x2.
    if (!g_enabled[OBJDRAW_ENABLE_DEBUG]) return;
    const ObjDrawState& s = objdraw_state;
    const float origin[3] = {s.matrix[3], s.matrix[7], s.matrix[11]};
    float view[3];
    to_view(origin, view);
    queue_plain(3, &shape, sizeof shape, (shape.colour >> 24) == 255 ? 0x80u : 0x2u, view[2], 0x1);
}

void put_effect_batch(const ObjEffectBatch& batch, int layer) {
    if (!g_enabled[OBJDRAW_ENABLE_EFFECTS] || layer < 0 || layer >= OBJDRAW_LAYERS) return;
    ObjDrawState& s = objdraw_state;
    const int saved = s.layer;
    // queue_plain takes the layer from the state, so it is changed for this one call. Here the
    // layer is an absolute one, not relative to the layer group.
    s.layer = layer;
    queue_plain(4, &batch, sizeof batch, 0x10, batch.depth, 0x1);
    s.layer = saved;
}

void objdraw_enable(ObjDrawEnable what, bool on) {
    const int i = int(what);
    if (i >= 0 && i < 4) g_enabled[i] = on;
}

void put_obj_immediate(int32_t id) {
    const ObjObject* o = objset_get_object(id);
    if (!o && id != -1) return print_invalid("put_obj_immediate", id);
    queue_mesh("put_obj_immediate", o, id, nullptr, 1, false);
}

void put_obj_immediate_raw(const ObjObject* object, int32_t id) {
    if (!object) return;
    queue_mesh("put_obj_immediate", object, id, nullptr, 1, false);
}

void put_obj_blend_immediate(int32_t id, const float* const* matrices, int count) {
    const ObjObject* o = objset_get_object(id);
    if (!o && id != -1) return print_invalid("put_obj_blend_immediate", id);
    if (!matrices) return;
    queue_mesh("put_obj_blend_immediate", o, id, matrices, count, false);
}

void put_obj_instance_immediate_raw(int32_t id, const ObjObject* object, const float* const* matrices, int count) {
    if (!object || !matrices) return;
    queue_mesh("put_obj_instance_immediate", object, id, matrices, count, true);
}

void put_obj_trnsl(int32_t id, float alpha) {
    ObjDrawState& s = objdraw_state;
    const ObjObject* o = objset_get_object(id);
    if (!o) {
        if (id != -1) print_invalid("put_obj_trnsl", id);
        return;
    }
    const bool had = s.has_colour;
    float saved[4];
    // objdraw_set_alpha below overwrites the state's colour, so the colour and its flag are kept
    // and put back for the next draw.
    std::memcpy(saved, s.colour, 16);
    objdraw_set_alpha(alpha);
    s.translucent_mode = true;
    queue_mesh("put_obj_trnsl", o, id, nullptr, 1, false);
    s.translucent_mode = false;
    s.has_colour = had;
    std::memcpy(s.colour, saved, 16);
}

// The entry is not culled and goes to each kind in the pass mask. Only the pointer user is stored,
// so what it points to must live until the callback has run.
void put_obj_callback(void (*fn)(void* user), void* user) {
    ObjDrawState& s = objdraw_state;
    if (!fn) return;
    auto* e = static_cast<ObjDrawEntry*>(carve(sizeof(ObjDrawEntry)));
    auto* p = e ? static_cast<CallbackPayload*>(carve(sizeof(CallbackPayload))) : nullptr;
    auto* n = p ? static_cast<ObjDrawNode*>(carve(sizeof(ObjDrawNode))) : nullptr;
    auto* m = n ? static_cast<float*>(carve(64)) : nullptr;
    if (!m) return;
    std::memcpy(m, s.matrix, 64);
    *n = ObjDrawNode{m, 0, 1, 0, nullptr, {1, 1, 1, 1}};
    p->fn = fn;
    p->user = user;
    *e = ObjDrawEntry{};
    e->pass_bits = 0x1;
    e->first = e->last = n;
    e->type = 5;
    e->matrices_per_node = 1;
    e->callbacks = s.entry_cb;
    e->callback_word = s.callback_word;
    e->light_word = s.light_word;
    e->layer = uint8_t(s.layer);
    e->node_count = 1;
    e->kind_mask = s.pass_mask;
    e->object_id = -1;
    e->payload = p;
    game().entries++;
    enqueue(e, s.pass_mask);
}

// Merges neighbours only: a run A A B A becomes A with two nodes, B, and A again, so the order of
// different things is kept. It works on the game slot, hence before the swap.
void objdraw_flush_deferred() {
    Queue& q = game();
    for (int li = 0; li < kListCount; ++li) {
        std::vector<ObjDrawEntry*>& in = q.deferred[size_t(li)];
        std::vector<ObjDrawEntry*>& out = q.main[size_t(li)];
        ObjDrawEntry* head = nullptr;
        for (ObjDrawEntry* e : in) {
            const bool mergeable = (e->type == 1 || e->type == 0) && !e->callbacks;
            if (head && mergeable && e->type == head->type && e->pass_bits == head->pass_bits &&
                e->light_word == head->light_word && e->light_set == head->light_set &&
                e->kind_mask == head->kind_mask && same_thing(*head, *e)) {
                if (e->node_count == 0) continue;
                // With 4 variants, five equal single draws become one entry of 4 nodes and one of
                // 1; the entry that did not fit starts the next run.
                const int limit = e->type == 1 ? OBJDRAW_MAX_INSTANCES
                                               : int(static_cast<const ObjDisplayList*>(head->payload)->variants);
                if (head->node_count + e->node_count <= limit && head->matrices_per_node == 1 &&
                    e->matrices_per_node == 1) {
                    // Links the node chains instead of copying them; both entries lie in the same
                    // slot's buffer, so the nodes live equally long.
                    head->last->next = e->first;
                    head->last = e->last;
                    head->node_count = uint8_t(head->node_count + e->node_count);
                    continue;
                }
            }
            out.push_back(e);
            // An entry that cannot be merged ends the run, so nothing after it is joined to an
            // entry before it.
            head = mergeable ? e : nullptr;
        }
        in.clear();
    }
}

// Covers the game slot since its last reset; the used bytes include alignment padding.
ObjDrawCounters objdraw_counters() {
    const Queue& q = game();
    return {q.entries, q.nodes, q.matrices, uint32_t(q.used), uint32_t(q.buffer.size())};
}

int objdraw_list_size(int kind, int layer, bool deferred) {
    if (kind < 0 || kind >= OBJDRAW_KINDS || layer < 0 || layer >= OBJDRAW_LAYERS) return 0;
    const Queue& q = game();
    const auto& lists = deferred ? q.deferred : q.main;
    return lists.empty() ? 0 : int(lists[size_t(kind * OBJDRAW_LAYERS + layer)].size());
}

int objdraw_render_list_size(int kind, int layer) {
    if (kind < 0 || kind >= OBJDRAW_KINDS || layer < 0 || layer >= OBJDRAW_LAYERS) return 0;
    const Queue& q = g_queue[g_game_slot ^ 1];
    return q.main.empty() ? 0 : int(q.main[size_t(kind * OBJDRAW_LAYERS + layer)].size());
}

// Offsets start at 0, so failure shows only in the null result, and *offset is then left as it
// was.
void* objdraw_buffer_alloc(uint32_t bytes, uint32_t* offset) {
    void* p = carve(bytes);
    if (p && offset) *offset = uint32_t(static_cast<uint8_t*>(p) - game().buffer.data());
    return p;
}

void* objdraw_render_buffer_at(uint32_t offset, uint32_t bytes) {
    Queue& q = g_queue[g_game_slot ^ 1];
    // Comparing with the bytes left after offset avoids an overflow of offset + bytes.
    if (offset > q.used || bytes > q.used - offset) return nullptr;
    return q.buffer.data() + offset;
}
