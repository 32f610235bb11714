// Scene-object instances: the pool, handles, creation and destruction, and the task
// that updates and draws them.
#include "model/scnobj.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "base/task_open.h"
#include "model/scnobj_internal.h"
#include "model/colworld.h"
#include "model/model_imports.h"

namespace {

// Instances, nodes and material states come from fixed arrays. Bit 0 of a record's flags says it
// is taken. A live instance owns one contiguous run of nodes and, if its description has
// materials, one run of material states. Live instances also form a doubly linked list of slot
// numbers from `first` to `last`, -1 ending both directions. Creation and oso_free_instance must
// keep the list, the flags and the three counts in step.
struct Pool {
    int32_t first = -1, last = -1;
    int32_t live = 0, nodes_used = 0, materials_used = 0;
    OsoInstance inst[OSO_INSTANCES];
    OsoNode nodes[OSO_NODES];
    OsoMaterialState materials[OSO_MATERIALS];
    float default_cull = 16.0f;
};

// Null until oso_pool_init and again after oso_pool_exit, so the functions below test it before
// touching a record.
std::unique_ptr<Pool> g_pool;
// The stages' own scene-object files: the demo stage (0) keeps its test object, door and
// moving floor in file 2 ("oso_test.bin"); the other stages have none.
int32_t g_stage_files[OSO_STAGES] = {2};
// Kept outside the pool, so a step that was set survives the pool's exit and restart.
float g_frame_step = 1.0f;

constexpr int kCommonFiles[] = {3, 4, 5, 6, 40, 33, 55};

// A new instance's initial scene events: one unit each at its node. A name that resolves to
// no node adds nothing, nor does kind 26 or a kind outside the event table; a list whose end
// record is missing is read no further than OSO_EVENTS_MAX records.
void add_scene_events(OsoHandle h, const OsoEventAttach* list) {
    for (int i = 0; list && list[i].valid; ++i) {
        if (i == OSO_EVENTS_MAX) {
            log_print(LOG_SEV_ERROR, "scene object %08x: more than %d scene events, the rest ignored\n", unsigned(h),
                      OSO_EVENTS_MAX);
            return;
        }
        const OsoEventAttach& a = list[i];
        const int node = a.node ? oso_find_node(h, a.node) : 0;
        // Node 0 is the root, but 0 is also the answer for a name not found. Only a record without
        // a name may therefore use 0.
        if (a.node && node <= 0) continue;
        if (a.kind < 0 || a.kind >= OSO_SCENE_EVENT_KINDS) {
            // OSO_SCENE_EVENT_KINDS itself is the record's default and means no event, so it is
            // skipped without a log line.
            if (a.kind != OSO_SCENE_EVENT_KINDS)
                log_print(LOG_SEV_ERROR, "scene object %08x: scene event kind %d ignored\n", unsigned(h), int(a.kind));
            continue;
        }
        OsoSceneEvent p;
        p.kind = a.kind;
        p.variant = a.variant;
        p.effect_flags = a.effect_flags;
        p.effect_id = a.effect_id;
        p.light_id = a.light_id;
        p.instance = h;
        p.node = node;
        model_imports().scene_event_add(p);
    }
}

// First run of `count` free records (bit 0 of flags clear); -1 when none.
template <typename Rec>
int32_t find_run(const Rec* recs, int total, int count) {
    // `run` counts the free records ending at i. With count 3 and records 4 to 6 free after a
    // taken one, it reaches 3 at i = 6 and the result is 4.
    int run = 0;
    for (int i = 0; i < total; ++i) {
        run = (recs[i].flags & 1) ? 0 : run + 1;
        if (run >= count) return i - count + 1;
    }
    return count == 0 ? 0 : -1;
}

// The result is a world matrix: the parent's world with translation, rotation and scale applied in
// that order. The parent's world must be up to date before the call.
void local_matrix(const Mat4& parent, const Vec3& pos, const Vec3& rot, const Vec3& scale, Mat4& m) {
    mat_copy(parent, m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    mat_scale(m, scale.x, scale.y, scale.z);
}

// The slot is range-checked before it indexes the pool. The in-use test is needed because a freed
// slot keeps its handle word, which would still equal the dead handle; the comparison then refuses
// older generations.
bool handle_valid(OsoHandle h) {
    const uint32_t slot = h & 0xFFFF;
    return h != 0 && g_pool && slot < uint32_t(OSO_INSTANCES) && (g_pool->inst[slot].flags & OSO_IN_USE) &&
           g_pool->inst[slot].handle == h;
}

// Level byte of a node from its file node's level bits: v - 1 for v >= 2, 0 for 1, 4 for 0.
uint32_t node_level(uint32_t file_flags) {
    // Example: file flags 0x3000 give v = 3 and level 2.
    const uint32_t v = (file_flags >> 12) & 7;
    if (v == 0) return 4;
    return std::min<uint32_t>(v >= 2 ? v - 1 : 0, 11);
}

}  // namespace

int32_t* oso_stage_files() { return g_stage_files; }
OsoNode* oso_node_pool() { return g_pool ? g_pool->nodes : nullptr; }
OsoMaterialState* oso_material_pool() { return g_pool ? g_pool->materials : nullptr; }
float oso_pool_default_cull() { return g_pool ? g_pool->default_cull : -1.0f; }
void oso_set_default_cull(float size) {
    // A NaN, infinite or negative size leaves the previous value in place, so a negative reading
    // can only mean that there is no pool.
    if (g_pool && std::isfinite(size) && size >= 0.0f) g_pool->default_cull = size;
}
float oso_default_cull() { return g_pool ? g_pool->default_cull : -1.0f; }
float oso_frame_step() { return g_frame_step; }
void oso_set_frame_step(float step) { g_frame_step = step; }

bool oso_pool_ready() { return g_pool != nullptr; }

void oso_pool_init() {
    g_pool = std::make_unique<Pool>();
    // Generations start at 1 and creation adds one before handing a handle out: slot 5 starts as
    // 0x10005 and its first instance is 0x20005.
    for (int i = 0; i < OSO_INSTANCES; ++i) g_pool->inst[i].handle = 0x10000u | uint32_t(i);
    for (int f : kCommonFiles) oso_load_file(f);
    const int own = oso_stage_file(0);
    if (own) oso_load_file(own);
}

void oso_task_init() { oso_pool_init(); }
void oso_task_exit() { oso_pool_exit(); }

// Each call unlinks the head of the list, so `first` moves on until it is -1.
void oso_reset_all() {
    if (!g_pool) return;
    while (g_pool->first >= 0) oso_free_instance(&g_pool->inst[g_pool->first]);
}

// Instances go first: freeing them needs the pool, and they hold pointers into the loaded
// descriptions, which are unloaded last.
void oso_pool_exit() {
    oso_reset_all();
    g_pool.reset();
    oso_unload_files();
}

// Returns 0 on failure. The slot and both runs are found before any record is marked in use, so an
// early return has nothing to undo.
OsoHandle oso_create_desc(const OsoDesc& in) {
    if (!g_pool) return 0;
    OsoDesc desc = in;
    // A name that resolves takes precedence over the id; an unknown one leaves the id as given.
    // The lookup uses a lower-cased copy.
    if (desc.name) {
        std::string lower(desc.name);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (const OsoObjectId id = oso_object_id_by_name(lower.c_str())) desc.id = id;
    }
    const OsoDescription* d = oso_description(desc.id);
    if (!d || g_pool->live >= OSO_INSTANCES) return 0;
    int slot = 0;
    while (slot < OSO_INSTANCES && (g_pool->inst[slot].flags & OSO_IN_USE)) ++slot;
    if (slot == OSO_INSTANCES) return 0;
    OsoInstance& inst = g_pool->inst[slot];
    // Read before the reset below wipes the handle word. After 0xFFFF the generation goes back to
    // 1, since generation 0 with slot 0 would make the handle 0, which means none.
    uint32_t gen = (inst.handle >> 16) + 1;
    if (gen > 0xFFFF) gen = 1;
    inst = OsoInstance{};
    // The new generation stays in the slot even when the creation fails below, so a
    // handle given out before can never name the slot's next instance.
    inst.handle = gen << 16 | uint32_t(slot);
    // One more than the file's nodes, for the instance's own root at index 0.
    const int count = int(d->nodes.size()) + 1;
    const int32_t nf = find_run(g_pool->nodes, OSO_NODES, count);
    if (nf < 0) return 0;
    const int mcount = int(d->materials.size());
    const int32_t mf = mcount ? find_run(g_pool->materials, OSO_MATERIALS, mcount) : -1;
    if (mcount && mf < 0) return 0;

    inst.flags = OSO_IN_USE;
    inst.desc = d;
    // The copy is shallow: `name` and `events` still point at the caller's memory and must not be
    // relied on after the creation.
    inst.placement = desc;
    inst.node_first = nf;
    inst.node_count = count;
    OsoNode* n = &g_pool->nodes[nf];
    n[0] = OsoNode{};
    n[0].flags = OSON_IN_USE | OSON_DRAWN | 4u << 24;
    n[0].owner = &inst;
    n[0].pos = desc.pos;
    n[0].rot = desc.rot;
    // The placement's scale applies to the whole object through the root.
    n[0].scale = desc.scale;
    local_matrix(Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, n[0].pos, n[0].rot, n[0].scale, n[0].world);
    // File node i becomes node i + 1 of the run. The array is pre-order, so a parent's world
    // matrix is ready before its children use it.
    for (size_t i = 0; i < d->nodes.size(); ++i) {
        const OsoFileNode& f = d->nodes[i];
        OsoNode& o = n[i + 1];
        o = OsoNode{};
        // Bits 8 to 11 of the file flags move to bits 16 to 19, and the level goes into the top
        // byte.
        o.flags = OSON_IN_USE | OSON_DRAWN | ((f.flags >> 8) & 0xF) << 16 | node_level(f.flags) << 24;
        // Points into the loaded description, which must outlive the instance.
        o.file = &f;
        o.number = int32_t(i + 1);
        o.owner = &inst;
        // Links shift by one with the numbering. A file parent of -1 becomes 0, the instance root,
        // while a missing child or sibling stays -1.
        o.parent = f.parent < 0 ? 0 : f.parent + 1;
        o.child = f.child < 0 ? -1 : f.child + 1;
        o.sibling = f.sibling < 0 ? -1 : f.sibling + 1;
        o.pos = f.pos;
        o.rot = f.rot;
        o.scale = f.scale;
        // Looks at file nodes only; a scale given by the placement does not set this flag.
        if (f.scale.x != 1 || f.scale.y != 1 || f.scale.z != 1) inst.flags |= OSO_NONUNIT_SCALE;
        local_matrix(n[o.parent].world, o.pos, o.rot, o.scale, o.world);
        if (f.name == "TREE_CENTER") {
            inst.flags |= OSO_TREE_CENTER;
            inst.tree_center = o.number;
        }
    }
    // Each entry's tree is a contiguous run of the pre-order array, up to the next tree.
    for (size_t e = 0; e < d->entries.size(); ++e) {
        // An entry without a tree keeps -1 for both its root and its end.
        if (d->entries[e].root < 0) continue;
        inst.entry_root[e] = d->entries[e].root + 1;
        inst.entry_end[e] = count;
        // Example: roots 0 and 5 among 9 file nodes give the first entry nodes 1 up to 6 and the
        // second 6 up to 10, ends excluded.
        for (size_t f = e + 1; f < d->entries.size(); ++f)
            if (d->entries[f].root >= 0) {
                inst.entry_end[e] = d->entries[f].root + 1;
                break;
            }
    }
    if (mcount) {
        inst.material_first = mf;
        inst.material_count = mcount;
        for (int m = 0; m < mcount; ++m) {
            g_pool->materials[mf + m] = OsoMaterialState{};
            g_pool->materials[mf + m].flags = 1;
            g_pool->materials[mf + m].file = &d->materials[size_t(m)];
        }
    }
    // Appending at the tail makes the task update and draw instances in creation order.
    inst.prev = g_pool->last;
    inst.next = -1;
    if (g_pool->last >= 0)
        g_pool->inst[g_pool->last].next = slot;
    else
        g_pool->first = slot;
    g_pool->last = slot;
    g_pool->live++;
    g_pool->nodes_used += count;
    g_pool->materials_used += mcount;
    // Entry selection runs with an identity matrix on the stack, as the updates do, whatever the
    // creator had there.
    mtx_push_identity();
    oso_select_entry(&inst, 0);
    mtx_pop();
    // Done last because node names are looked up through the handle, which is refused until the
    // instance is in use.
    add_scene_events(inst.handle, desc.events);
    return inst.handle;
}

// A null position or rotation leaves zeros; the scale stays 1.
OsoHandle oso_create(OsoObjectId id, const Vec3* pos, const Vec3* rot) {
    OsoDesc d;
    d.id = id;
    if (pos) d.pos = *pos;
    if (rot) d.rot = *rot;
    return oso_create_desc(d);
}

// The matrix is split into position, angles and scale, so only what those three can express is
// kept. Translation sits in elements 3, 7 and 11.
OsoHandle oso_create_from_matrix(const Mat4& m, OsoObjectId id) {
    OsoDesc d;
    d.id = id;
    d.pos = {m.m[3], m.m[7], m.m[11]};
    d.rot = oso_euler_zyx(m);
    mat_scale_of(m, &d.scale);
    return oso_create_desc(d);
}

// Returns 1 even when there was nothing to free.
int oso_free_instance(OsoInstance* inst) {
    if (!inst || !g_pool || !(inst->flags & OSO_IN_USE)) return 1;
    // Shapes, body and effects are released while the instance is still in use, because its handle
    // stops resolving once the flags are cleared.
    oso_unregister_shapes(inst, 1, inst->node_count);
    colbody_destroy(&inst->body);
    oso_detach_effects(inst);
    if (inst->prev >= 0)
        g_pool->inst[inst->prev].next = inst->next;
    else
        g_pool->first = inst->next;
    if (inst->next >= 0)
        g_pool->inst[inst->next].prev = inst->prev;
    else
        g_pool->last = inst->prev;
    // Clearing the flags is enough to return the run to find_run; the other fields stay stale
    // until a creation overwrites them.
    for (int i = 0; i < inst->node_count; ++i) g_pool->nodes[inst->node_first + i].flags = 0;
    for (int i = 0; i < inst->material_count; ++i) g_pool->materials[inst->material_first + i].flags = 0;
    g_pool->live--;
    g_pool->nodes_used -= inst->node_count;
    g_pool->materials_used -= inst->material_count;
    inst->flags = 0;  // the handle word keeps its generation
    return 1;
}

// The caller's variable is cleared even if its handle was stale. The result is 1 only when an
// instance was freed.
int oso_destroy(OsoHandle* handle) {
    if (!handle) return 0;
    const OsoHandle h = *handle;
    *handle = 0;
    if (!handle_valid(h)) return 0;
    return oso_free_instance(&g_pool->inst[h & 0xFFFF]);
}

int oso_live_count() { return g_pool ? g_pool->live : 0; }

OsoInstance* oso_get_instance(OsoHandle h) { return handle_valid(h) ? &g_pool->inst[h & 0xFFFF] : nullptr; }

// Numbers above 255 are refused even in a longer run. Deferred world matrices are settled first,
// so the node's `world` can be read; the root's angles may still be pending, which oso_get_node
// takes care of.
OsoNode* oso_node_raw(OsoInstance* inst, int n) {
    if (!inst || !g_pool || n < 0 || n > 255 || n >= inst->node_count) return nullptr;
    if (n > 0) oso_settle_worlds(inst);  // the root is always placed
    return &g_pool->nodes[inst->node_first + n];
}

OsoNode* oso_get_node(int n, OsoInstance* inst) {
    OsoNode* node = oso_node_raw(inst, n);
    if (node && n == 0) oso_settle_root(inst);  // the caller may read its angles
    return node;
}

void oso_show_node(OsoInstance* inst, int n, bool shown) {
    OsoNode* node = oso_node_raw(inst, n);
    if (node) node->flags = shown ? (node->flags & ~OSON_HIDDEN) : (node->flags | OSON_HIDDEN);
}

OsoNode* oso_get_node_matrix(int n, OsoHandle h) { return oso_get_node(n, oso_get_instance(h)); }

OsoMaterialState* oso_get_material(OsoInstance* inst, int m) {
    if (!inst || !g_pool || m < 0 || m >= inst->material_count) return nullptr;
    return &g_pool->materials[inst->material_first + m];
}

// Gives the address of the instance's body pointer, so the caller can replace it. Whatever is
// stored there is destroyed with the instance.
ColBody** oso_get_collision_slot(OsoHandle h) {
    OsoInstance* inst = oso_get_instance(h);
    return inst ? &inst->body : nullptr;
}

// Searches the current entry's tree alone, comparing case-sensitively. 0 means not found, as the
// root has no file name.
int oso_find_node_exact(OsoHandle h, const char* name) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst || !name) return 0;
    const OsoNode* n = &g_pool->nodes[inst->node_first];
    for (int i = 1; i < inst->node_count; ++i)
        if (oso_in_current_tree(inst, i) && n[i].file && n[i].file->name == name) return i;
    return 0;
}

// Advances the instance rather than drawing it. A negative step selects the frame step, while 0 is
// passed on as it is.
void oso_draw(OsoHandle h, float step) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    if (step < -0.00001f) step = g_frame_step;
    mtx_push_identity();
    const int ok = oso_update_instance(inst, step);
    mtx_pop();
    // Makes the next task update skip this instance once, so it does not advance twice. A result
    // of 0 means it freed itself, and its flags must stay clear.
    if (ok) inst->flags |= OSO_NO_TASK_UPDATE;
}

void oso_task_update() {
    if (!g_pool) return;
    mtx_push_identity();
    for (int32_t s = g_pool->first; s >= 0;) {
        OsoInstance& inst = g_pool->inst[s];
        s = inst.next;  // the update may free the instance
        if (inst.flags & OSO_NO_TASK_UPDATE) {
            inst.flags &= ~OSO_NO_TASK_UPDATE;
            continue;
        }
        oso_update_instance(&inst, g_frame_step);
    }
    mtx_pop();
}

void oso_task_draw() {
    if (!g_pool) return;
    for (int32_t s = g_pool->first; s >= 0; s = g_pool->inst[s].next) {
        OsoInstance& inst = g_pool->inst[s];
        // Tested before the one-shot flag, which therefore stays set while the instance is barred
        // from drawing.
        if (inst.flags & OSO_NEVER_DRAWN) continue;
        if (inst.flags & OSO_NO_TASK_DRAW) {
            inst.flags &= ~OSO_NO_TASK_DRAW;
            continue;
        }
        oso_draw_instance(&inst);
    }
}

// Draws at once and makes the next task draw skip the instance, which would otherwise be drawn
// twice.
void oso_draw_now(OsoHandle h) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    oso_draw_instance(inst);
    inst->flags |= OSO_NO_TASK_DRAW;
}

// Does nothing while task 14 is alive, since a second start would replace the pool under its live
// instances.
void oso_task_create(uint32_t flags) {
    if (task_is_alive(14)) return;
    TaskInfo* t = open_task_with(0, 14, 14, 12,
                                 {[](void*) { oso_pool_init(); }, [](void*) { oso_task_update(); },
                                  [](void*) { oso_pool_exit(); }, [](void*) { oso_task_draw(); }});
    if (!t) return;
    // Example: flags 5 sets 0x10000 and TASK_PROTECTED but not TASK_HOLDABLE.
    t->flags |= ((flags & 1) ? 0x10000u : 0u) | ((flags & 2) ? TASK_HOLDABLE : 0u) | ((flags & 4) ? TASK_PROTECTED : 0u);
    task_init_now(t);
}
