// Object drawing, game side: the drawing state, culling and LOD choice, entries carved
// from the slot's draw buffer, the per-kind lists, instance merging and the slot swap.
#include "model/objdraw.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/dbhd.h"
#include "base/log.h"
#include "model/objdraw_internal.h"
#include "model/objfile.h"
#include "model/objset.h"
#include "render/camera/camera.h"
#include "render/render_thread.h"

// Game code fills objdraw_state, and a mesh put_obj* call turns that state into an entry: cull
// picks the kinds and the LOD, pass_bits_for the passes, carve takes the memory from the game
// slot's buffer, and enqueue files a pointer in one list per kind and layer. Entries live inside
// that buffer, so they last only until the same slot is reset. Draws made with the deferred flag
// wait in separate lists until objdraw_flush_deferred moves them to the main ones, which has to
// happen before objdraw_swap hands the slot over.
ObjDrawState objdraw_state;

namespace objdraw_detail {
Queue g_queue[2];
// Index of the slot game code writes; the render side reads the other one, g_game_slot ^ 1.
int g_game_slot = 0;
ObjDrawLinks g_links;
// One bit for each of kinds 0..7; kind 8 does not fit in the byte, so g_pass_switch9 gates it.
// objdraw_set_pass_mask combines the two.
uint8_t g_pass_switch = 0xff;
bool g_pass_switch9 = true;
}  // namespace objdraw_detail

using namespace objdraw_detail;

namespace {

constexpr int kListCount = OBJDRAW_KINDS * OBJDRAW_LAYERS;
uint32_t g_requested = 0;

Queue& game() { return g_queue[g_game_slot]; }

void reset_state() {
    ObjDrawState& s = objdraw_state;
    // Zeroing first also clears what a caller left behind, such as a colour, overrides, callbacks
    // or a sphere; only the values below start at something other than zero.
    s = ObjDrawState{};
    for (int i = 0; i < 16; ++i) s.matrix[i] = (i % 5 == 0) ? 1.f : 0.f;
    s.pass_mask = 1;
    s.layer = 4;
    s.cull_size = 1.6f;
    // 5 means no particular LOD is asked for; cull and objset_lod_for treat it as 0.
    s.lod_request = 5;
}

// Bump allocator: nothing is freed singly, the space comes back when the slot is reset. The
// pointers point into the vector's storage, so the buffer must not be resized while a list still
// holds entries.
void* carve(size_t bytes) {
    Queue& q = game();
    // Rounds up to a multiple of 8: with 13 bytes used the next block starts at 16.
    const size_t at = (q.used + 7) & ~size_t(7);  // pointers are 8 bytes here
    // The first test keeps the subtraction in the second from wrapping below zero. A request that
    // does not fit leaves `used` as it was, so a smaller one may still succeed.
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

// Longest column of the upper 3x3, which is the largest stretch the matrix gives to a model axis.
// A scale of (1, 2, 3) returns 3, so a sphere of radius 0.5 grows to 1.5 and still encloses the
// object.
float max_axis(const float* m) {
    float best = 0;
    for (int c = 0; c < 3; ++c) {
        const float l = std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]);
        if (l > best) best = l;
    }
    return best;
}

void to_view(const float w[3], float out[3]) {
    const Camera* c = camera_table.current;
    // With no current camera, world coordinates stand in for view coordinates.
    if (!c) {
        std::memcpy(out, w, 12);
        return;
    }
    for (int r = 0; r < 3; ++r) out[r] = c->view[4 * r] * w[0] + c->view[4 * r + 1] * w[1] + c->view[4 * r + 2] * w[2] + c->view[4 * r + 3];
}

struct Cull {
    uint32_t kinds;
    float depth;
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
    // A radius other than zero marks a sphere as set. The view sphere comes first and skips both
    // the camera and the stage test; next comes the world sphere, and last the object's own sphere
    // moved by the matrix.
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
        // With shadow_test on, the camera and stage tests are skipped, and only the shadow_caster
        // link below can drop a kind.
        if (!s.shadow_test) {
            if (camera_sphere_visible(centre, radius) < s.cull_size) seen = false;
            else if (!s.skip_stage_test && g_links.stage_visible && !g_links.stage_visible(world, world_r)) seen = false;
        }
    }
    // Depth is taken at the sphere's near edge unless depth_from_centre is set: centre z 10 and
    // radius 2 give 8, or 10 from the centre, before the bias.
    out.depth = (s.depth_from_centre ? centre[2] : centre[2] - radius) + s.depth_bias;
    // 0x1c0 is bits 6..8, the shadow kinds. They are decided apart from `seen`, because an object
    // outside the view can still throw a shadow into it.
    if (seen) out.kinds = s.pass_mask & ~0x1c0u;
    for (int k = 6; k <= 8; ++k) {
        if (!(s.pass_mask & (1u << k))) continue;
        if (!s.shadow_test || !g_links.shadow_caster || g_links.shadow_caster(world, world_r)) out.kinds |= 1u << k;
    }
    if (out.kinds == 0) return false;
    const int req = s.lod_request == 5 ? 0 : s.lod_request;
    // LOD request 4 keeps only the shadow kinds; the search below then starts at LOD 3.
    if (req == 4) out.kinds &= 0x1c0u;
    if (out.kinds == 0) return false;
    out.lod = 0;
    // Steps down towards LOD 0 until a level has meshes: request 3 with counts {2, 1, 0, 0} picks
    // LOD 1. If no level has any, the LOD stays 0.
    for (int l = req > 3 ? 3 : req; l >= 0; --l)
        if (o.lod_count[l] > 0) {
            out.lod = l;
            break;
        }
    return true;
}

uint32_t pass_bits_for(const ObjObject& o, int lod) {
    const ObjDrawState& s = objdraw_state;
    // The summary packs three bits per LOD, so LOD 2 is read from bits 6..8. A result of 0 makes
    // queue_mesh drop the draw.
    const uint32_t summary = (o.lod_summary >> (3 * lod)) & 7u;
    uint32_t bits = 0;
    if (s.alt_mode) {
        if (summary & 1) bits |= 0x20;
        if ((summary & 2) && !s.no_alt_translucency) bits |= 0x40;
    } else {
        // Translucent mode moves only the part under summary bit 0: a summary of 3 gives 0x3
        // normally, 0x6 in translucent mode and 0xa with depth_write_mode as well.
        if (summary & 1) bits |= s.translucent_mode ? (s.depth_write_mode ? 0x8u : 0x4u) : 0x1u;
        if (summary & 2) bits |= 0x2;
    }
    return bits;
}

// The same entry pointer goes into the list of each kind it is drawn in, so a change to the entry
// shows in all of them. Kind 2 on layer 4 is list 2 * 24 + 4 = 52.
void enqueue(ObjDrawEntry* e, uint32_t kinds) {
    Queue& q = game();
    auto& lists = objdraw_state.deferred ? q.deferred : q.main;
    for (int k = 0; k < OBJDRAW_KINDS; ++k)
        if (kinds & e->kind_mask & (1u << k)) lists[size_t(k * OBJDRAW_LAYERS + e->layer)].push_back(e);
}

// Queues a mesh draw of `o` with `count` matrices, as one node (blend) or count nodes.
void queue_mesh(const char* op, const ObjObject* o, int32_t id, const float* const* mats, int count, bool instanced) {
    ObjDrawState& s = objdraw_state;
    if (!o) {
        // An id of -1 stands for no object and is dropped without a message.
        if (id != -1) print_invalid(op, id);
        return;
    }
    // The limit also keeps the counts within the 8-bit fields of the entry and the node.
    if (count < 1 || count > OBJDRAW_MAX_INSTANCES) {
        dbg_print("%s: bad matrix count %d\n", op, count);
        return;
    }
    if (mats) {
        // One matrix, picked by matrix_index or else the first, stands for the whole draw in
        // culling and LOD choice, so instances are kept or dropped together. It stays in the
        // drawing state after the call.
        const int root = (s.matrix_index >= 0 && s.matrix_index < count) ? s.matrix_index : 0;
        if (mats[root]) std::memcpy(s.matrix, mats[root], sizeof s.matrix);
    }
    Cull c{};
    if (!cull(*o, s.matrix, c)) return;
    const uint32_t bits = pass_bits_for(*o, c.lod);
    if (!bits) return;
    // Three matrices make three nodes of one matrix each when instanced, but a single node with
    // three matrices when blended.
    const int nodes = instanced ? count : 1;
    // Each carve runs only if the one before it succeeded, so testing the last pointer covers all
    // four. After a failure the pieces already carved stay used until the reset, but nothing is
    // queued or counted.
    auto* e = static_cast<ObjDrawEntry*>(carve(sizeof(ObjDrawEntry)));
    auto* p = e ? static_cast<ObjMeshPayload*>(carve(sizeof(ObjMeshPayload))) : nullptr;
    auto* n = p ? static_cast<ObjDrawNode*>(carve(sizeof(ObjDrawNode) * size_t(nodes))) : nullptr;
    auto* m = n ? static_cast<float*>(carve(64 * size_t(count))) : nullptr;
    if (!m) return;
    Queue& q = game();
    q.entries++;
    q.nodes += uint32_t(nodes);
    q.matrices += uint32_t(count);
    for (int i = 0; i < count; ++i) {
        // Matrices are copied into the frame's buffer because the entry is drawn after the caller
        // has moved on. A null pointer in the list becomes an identity matrix.
        const float* src = mats ? mats[i] : s.matrix;
        if (src) std::memcpy(m + 16 * i, src, 64);
        else for (int k = 0; k < 16; ++k) m[16 * i + k] = (k % 5 == 0) ? 1.f : 0.f;
    }
    for (int i = 0; i < nodes; ++i) {
        ObjDrawNode& nd = n[i];
        nd.matrices = m + (instanced ? 16 * i : 0);
        nd.matrix_count = uint8_t(instanced ? 1 : count);
        nd.query = 0;
        nd.flags = s.has_colour ? 1 : 0;
        static const float kWhite[4] = {1, 1, 1, 1};
        std::memcpy(nd.colour, s.has_colour ? s.colour : kWhite, 16);
        nd.next = i + 1 < nodes ? &n[i + 1] : nullptr;
    }
    int tex_count = 0;
    // The upper 16 bits of an object id are its set: 0x00020005 belongs to set 2.
    const int set = int(uint32_t(id) >> 16);
    p->object = o;
    p->tex_ids = objset_get_texture_ids(set, &tex_count);
    p->tex_count = tex_count;
    p->ibs = objset_get_index_buffers(id);
    p->vbs = objset_get_vertex_buffers(id);
    p->morph_vbs = nullptr;
    p->overrides = s.overrides;
    p->material_cb = s.material_cb;
    p->material_user = s.material_user;
    p->cull_size = s.cull_size;
    p->flags = (s.feature_a ? 1u : 0u) | (s.feature_b ? 2u : 0u) | (s.alt_mode ? 4u : 0u);
    *e = ObjDrawEntry{};
    e->pass_bits = bits;
    e->first = n;
    e->last = &n[nodes - 1];
    e->type = 1;
    e->matrices_per_node = uint8_t(instanced ? 1 : count);
    e->matrix_key = s.matrix_key;
    e->depth = c.depth;
    e->callbacks = s.entry_cb;
    e->callback_word = s.callback_word;
    e->extra_word = s.extra_word;
    e->light_word = s.light_word;
    e->layer = uint8_t(s.layer);
    e->node_count = uint8_t(nodes);
    e->lod = uint8_t(c.lod);
    // This is the mask as requested, not the kinds left by culling; enqueue takes the bits the two
    // share.
    e->kind_mask = s.pass_mask;
    e->object_id = id;
    e->payload = p;
    enqueue(e, c.kinds);
}

bool same_payload(const ObjMeshPayload& a, const ObjMeshPayload& b) {
    // A material callback on either side rules out a merge, even when both are the same one.
    if (a.object != b.object || a.flags != b.flags || a.material_cb || b.material_cb) return false;
    if (a.overrides.count != b.overrides.count) return false;
    // Pairs are compared in order, so the same overrides added in another order count as
    // different.
    for (uint32_t i = 0; i < a.overrides.count && i < 6; ++i)
        if (a.overrides.pair[i][0] != b.overrides.pair[i][0] || a.overrides.pair[i][1] != b.overrides.pair[i][1])
            return false;
    return true;
}

}  // namespace

// The links are copied, so the argument may be a temporary; objdraw_init and objdraw_reset leave
// them in place.
void objdraw_set_links(const ObjDrawLinks& links) { g_links = links; }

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
}

// Takes effect at a slot's next objdraw_reset. The request is kept, so the two slots grow one
// after the other, and a request below the present size changes nothing.
void objdraw_request_capacity(uint32_t bytes) { g_requested = bytes; }

void objdraw_reset() {
    reset_state();
    Queue& q = game();
    // Builds the lists when objdraw_init has not run, since enqueue indexes them without a check.
    if (q.main.size() != size_t(kListCount)) {
        q.main.assign(kListCount, {});
        q.deferred.assign(kListCount, {});
    }
    // The lists are emptied before the buffer may be reassigned, as their pointers lead into it.
    for (auto& l : q.main) l.clear();
    for (auto& l : q.deferred) l.clear();
    q.used = q.entries = q.nodes = q.matrices = 0;
    if (g_requested > q.buffer.size()) {
        // Only the game slot grows here; the render slot grows at its own next reset.
        q.buffer.assign(g_requested, 0);
    }
    // The light selection is reset from here only if no render thread runs or this is that thread.
    if ((!render_thread_running() || render_thread_is_current()) && g_links.light_reset_selection)
        g_links.light_reset_selection();
}

void objdraw_free_buffers() {
    for (Queue& q : g_queue) {
        // Assigning a new vector releases the memory, which clear() would keep. Carving then fails
        // until objdraw_init, or a new capacity request followed by a reset, gives the slot a
        // buffer again.
        q.buffer = std::vector<uint8_t>();
        for (auto& l : q.main) l.clear();
        for (auto& l : q.deferred) l.clear();
        q.used = q.entries = q.nodes = q.matrices = 0;
    }
    g_requested = 0;
}

void objdraw_swap() { g_game_slot ^= 1; }

uint32_t objdraw_set_pass_mask(uint32_t mask) {
    // With both switches at their defaults the allowed bits are 0x1ff, so a mask of 0xfff is
    // stored and returned as 0x1ff.
    const uint32_t allowed = uint32_t(g_pass_switch) | (g_pass_switch9 ? 0x100u : 0u);
    objdraw_state.pass_mask = mask & allowed;
    return objdraw_state.pass_mask;
}

int objdraw_set_layer(int layer) {
    // The previous layer is returned without its group, so passing it back restores it: stored
    // layer 16 returns 4.
    const int prev = objdraw_state.layer % 12;
    // -1 becomes 11 and 13 becomes 1. The second modulo is needed because % keeps the sign of a
    // negative layer.
    if (layer < 0 || layer > 11) layer = ((layer % 12) + 12) % 12;  // a layer outside the group stays inside it
    objdraw_state.layer = layer + (objdraw_state.layer_group == 1 ? 12 : 0);
    return prev;
}

void objdraw_set_colour(const float* rgba) {
    objdraw_state.has_colour = rgba != nullptr;
    if (rgba) std::memcpy(objdraw_state.colour, rgba, 16);
}

// Multiplies into a colour that is already set, so two calls with 0.5 leave a quarter of its
// alpha; without one it starts from white.
void objdraw_set_alpha(float alpha) {
    ObjDrawState& s = objdraw_state;
    if (s.has_colour) {
        s.colour[3] *= alpha;
    } else {
        const float c[4] = {1, 1, 1, alpha};
        objdraw_set_colour(c);
    }
}

// Returns false for a null list or a full one of six pairs, and then leaves the list unchanged.
// The same id may be added twice.
bool tex_override_add(ObjTexOverride* list, uint32_t id, uint32_t replacement) {
    if (!list || list->count >= 6) return false;
    list->pair[list->count][0] = id;
    list->pair[list->count][1] = replacement;
    ++list->count;
    return true;
}

int objset_lod_for(int32_t id, int lod) {
    // 4 is the answer for nothing to draw: no object, an unknown id, or a request of 4 itself.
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
    // Display lists are not kept: a display-list draw is queued as a mesh draw.
    const ObjObject* o = objset_get_object(id);
    if (!o && id != -1) return print_invalid("put_obj", id);
    queue_mesh("put_obj", o, id, nullptr, 1, false);
}

void put_obj_immediate(int32_t id) {
    const ObjObject* o = objset_get_object(id);
    if (!o && id != -1) return print_invalid("put_obj_immediate", id);
    queue_mesh("put_obj_immediate", o, id, nullptr, 1, false);
}

// The caller supplies the object, but the id still selects the textures and the vertex and index
// buffers, so the two must belong together.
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
    // The colour is saved and put back because objdraw_set_alpha multiplies into it; otherwise the
    // alpha of one call would carry into the next.
    const bool had = s.has_colour;
    float saved[4];
    std::memcpy(saved, s.colour, 16);
    objdraw_set_alpha(alpha);
    s.translucent_mode = true;
    queue_mesh("put_obj_trnsl", o, id, nullptr, 1, false);
    s.translucent_mode = false;
    s.has_colour = had;
    std::memcpy(s.colour, saved, 16);
}

// No culling is done: the callback is queued in every kind of the pass mask. `user` is stored as a
// bare pointer and must stay valid until the entry is drawn.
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

void objdraw_flush_deferred() {
    Queue& q = game();
    for (int li = 0; li < kListCount; ++li) {
        std::vector<ObjDrawEntry*>& in = q.deferred[size_t(li)];
        std::vector<ObjDrawEntry*>& out = q.main[size_t(li)];
        ObjDrawEntry* head = nullptr;
        for (ObjDrawEntry* e : in) {
            // Callback draws, and meshes with entry callbacks, are passed on as they are.
            const bool mergeable = e->type == 1 && !e->callbacks;
            if (head && mergeable && e->pass_bits == head->pass_bits && e->light_word == head->light_word &&
                e->light_set == head->light_set && e->kind_mask == head->kind_mask &&
                same_payload(*static_cast<const ObjMeshPayload*>(head->payload),
                             *static_cast<const ObjMeshPayload*>(e->payload))) {
                if (e->node_count == 0) continue;
                // Entries with blended matrices stay apart. The limit counts nodes: 30 and 18 may
                // join to 48, while 30 and 19 may not, and the second then becomes the new head.
                if (head->node_count + e->node_count <= OBJDRAW_MAX_INSTANCES && head->matrices_per_node == 1 &&
                    e->matrices_per_node == 1) {
                    head->last->next = e->first;
                    head->last = e->last;
                    head->node_count = uint8_t(head->node_count + e->node_count);
                    continue;
                }
            }
            out.push_back(e);
            // Only neighbours are compared. An entry that cannot merge clears the head, so a later
            // draw is not pulled in front of it.
            head = mergeable ? e : nullptr;
        }
        in.clear();
    }
}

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
