// Scene-object instances: the pool, handles, creation and destruction, and the task
// that updates and draws them.
#include "model/scnobj.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/mtxstack.h"
#include "base/task.h"
#include "model/objdraw.h"
#include "model/scnobj_internal.h"
#include "ui2d/curve.h"

namespace {

struct OsoMaterialRec {
    uint32_t flags = 0;
    const OsoMaterial* file = nullptr;
    float colour[4] = {1, 1, 1, 1};
};

struct Pool {
    int32_t first = -1, last = -1;
    int32_t live = 0, nodes_used = 0, materials_used = 0;
    OsoInstance inst[OSO_INSTANCES];
    OsoNode nodes[OSO_NODES];
    OsoMaterialRec materials[OSO_MATERIALS];
    float default_cull = 16.0f;
};

std::unique_ptr<Pool> g_pool;
int32_t g_stage_files[OSO_STAGES] = {};

constexpr int kCommonFiles[] = {3, 4, 5, 6, 40, 33, 55};

// First run of `count` free records (bit 0 of flags clear); -1 when none.
template <typename Rec>
int32_t find_run(const Rec* recs, int total, int count) {
    int run = 0;
    for (int i = 0; i < total; ++i) {
        run = (recs[i].flags & 1) ? 0 : run + 1;
        if (run >= count) return i - count + 1;
    }
    return count == 0 ? 0 : -1;
}

void local_matrix(const Vec3& pos, const Vec3& rot, const Vec3& scale, Mat4& m) {
    mat_identity(m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    mat_scale(m, scale.x, scale.y, scale.z);
}

void eval_nodes(OsoInstance* inst) {
    OsoNode* n = &g_pool->nodes[inst->node_first];
    for (int i = 0; i < inst->node_count; ++i) {
        Mat4 local;
        local_matrix(n[i].pos, n[i].rot, n[i].scale, local);
        if (n[i].parent < 0)
            mat_copy(local, n[i].world);
        else
            mat_mul(n[n[i].parent].world, local, n[i].world);
    }
}

bool handle_valid(OsoHandle h) {
    const uint32_t slot = h & 0xFFFF;
    return h != 0 && g_pool && slot < uint32_t(OSO_INSTANCES) && (g_pool->inst[slot].flags & OSO_IN_USE) &&
           g_pool->inst[slot].handle == h;
}

}  // namespace

int32_t* oso_stage_files() { return g_stage_files; }

bool oso_pool_ready() { return g_pool != nullptr; }

void oso_pool_init() {
    g_pool = std::make_unique<Pool>();
    for (int i = 0; i < OSO_INSTANCES; ++i) g_pool->inst[i].handle = 0x10000u | uint32_t(i);
    for (int f : kCommonFiles) oso_load_file(f);
    const int own = oso_stage_file(0);
    if (own) oso_load_file(own);
}

void oso_reset_all() {
    if (!g_pool) return;
    while (g_pool->first >= 0) {
        OsoHandle h = g_pool->inst[g_pool->first].handle;
        oso_destroy(&h);
    }
}

void oso_pool_exit() {
    oso_reset_all();
    g_pool.reset();
    oso_unload_files();
}

OsoHandle oso_create_desc(const OsoDesc& in) {
    if (!g_pool) return 0;
    OsoDesc desc = in;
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
    uint32_t gen = (inst.handle >> 16) + 1;
    if (gen > 0xFFFF) gen = 1;
    inst = OsoInstance{};
    // The new generation stays in the slot even when the creation fails below, so a
    // handle given out before can never name the slot's next instance.
    inst.handle = gen << 16 | uint32_t(slot);
    const int count = int(d->nodes.size()) + 1;
    const int32_t nf = find_run(g_pool->nodes, OSO_NODES, count);
    if (nf < 0) return 0;
    const int mcount = int(d->materials.size());
    const int32_t mf = mcount ? find_run(g_pool->materials, OSO_MATERIALS, mcount) : -1;
    if (mcount && mf < 0) return 0;

    inst.flags = OSO_IN_USE;
    inst.desc = d;
    inst.placement = desc;
    inst.node_first = nf;
    inst.node_count = count;
    OsoNode* n = &g_pool->nodes[nf];
    n[0] = OsoNode{};
    n[0].flags = OSON_IN_USE | OSON_DRAWN;
    n[0].pos = desc.pos;
    n[0].rot = desc.rot;
    for (size_t i = 0; i < d->nodes.size(); ++i) {
        const OsoFileNode& f = d->nodes[i];
        OsoNode& o = n[i + 1];
        o = OsoNode{};
        o.flags = OSON_IN_USE | OSON_DRAWN;
        o.file = &f;
        o.parent = f.parent < 0 ? 0 : f.parent + 1;
        o.pos = f.pos;
        o.rot = f.rot;
        o.scale = f.scale;
        if (f.scale.x != 1 || f.scale.y != 1 || f.scale.z != 1) inst.flags |= OSO_NONUNIT_SCALE;
    }
    // Each entry's tree is a contiguous run of the pre-order array, up to the next tree.
    for (size_t e = 0; e < d->entries.size(); ++e) {
        if (d->entries[e].root < 0) continue;
        inst.entry_root[e] = d->entries[e].root + 1;
        inst.entry_end[e] = count;
        for (size_t f = e + 1; f < d->entries.size(); ++f)
            if (d->entries[f].root >= 0) {
                inst.entry_end[e] = d->entries[f].root + 1;
                break;
            }
    }
    // The placement's scale applies to the whole object through the root.
    n[0].scale = desc.scale;
    if (mcount) {
        inst.material_first = mf;
        inst.material_count = mcount;
        for (int m = 0; m < mcount; ++m) {
            g_pool->materials[mf + m] = OsoMaterialRec{};
            g_pool->materials[mf + m].flags = 1;
            g_pool->materials[mf + m].file = &d->materials[size_t(m)];
        }
    }
    eval_nodes(&inst);
    if (!oso_select_entry(&inst, 0)) oso_select_entry(&inst, 1);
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
    return inst.handle;
}

OsoHandle oso_create(OsoObjectId id, const Vec3* pos, const Vec3* rot) {
    OsoDesc d;
    d.id = id;
    if (pos) d.pos = *pos;
    if (rot) d.rot = *rot;
    return oso_create_desc(d);
}

int oso_destroy(OsoHandle* handle) {
    if (!handle) return 0;
    const OsoHandle h = *handle;
    *handle = 0;
    if (!handle_valid(h)) return 0;
    OsoInstance& inst = g_pool->inst[h & 0xFFFF];
    if (inst.prev >= 0)
        g_pool->inst[inst.prev].next = inst.next;
    else
        g_pool->first = inst.next;
    if (inst.next >= 0)
        g_pool->inst[inst.next].prev = inst.prev;
    else
        g_pool->last = inst.prev;
    for (int i = 0; i < inst.node_count; ++i) g_pool->nodes[inst.node_first + i].flags = 0;
    for (int i = 0; i < inst.material_count; ++i) g_pool->materials[inst.material_first + i].flags = 0;
    g_pool->live--;
    g_pool->nodes_used -= inst.node_count;
    g_pool->materials_used -= inst.material_count;
    inst.flags = 0;  // the handle word keeps its generation
    return 1;
}

int oso_live_count() { return g_pool ? g_pool->live : 0; }

OsoInstance* oso_get_instance(OsoHandle h) { return handle_valid(h) ? &g_pool->inst[h & 0xFFFF] : nullptr; }

OsoNode* oso_get_node(int n, OsoInstance* inst) {
    if (!inst || !g_pool || n < 0 || n > 255 || n >= inst->node_count) return nullptr;
    return &g_pool->nodes[inst->node_first + n];
}

OsoNode* oso_get_node_matrix(int n, OsoHandle h) { return oso_get_node(n, oso_get_instance(h)); }

int oso_find_node_exact(OsoHandle h, const char* name) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst ? oso_find_node_number(*inst->desc, name) : 0;
}

void oso_update_instance(OsoInstance* inst) {
    if (!inst) return;
    OsoNode& root = g_pool->nodes[inst->node_first];
    root.pos = inst->placement.pos;
    root.rot = inst->placement.rot;
    oso_motion_step(inst, 1.0f);
    if ((inst->flags & OSO_DESTROY_AT_END) && !(inst->flags & OSO_PLAYING)) {
        OsoHandle h = inst->handle;
        oso_destroy(&h);
    }
}

namespace {

bool in_current_tree(const OsoInstance* inst, int i) {
    const int e = inst->entry;
    return i == 0 || (e < OSO_ENTRIES && i >= inst->entry_root[e] && i < inst->entry_end[e]);
}

float key_value(const OsoChannel& c, float t) {
    const SplineCurve curve{int16_t(c.keys.size()), reinterpret_cast<const SplineKey*>(c.keys.data())};
    return spline_eval(&curve, t);
}

void apply_channels(OsoInstance* inst, OsoNode& n, float loop_offset) {
    if (!n.file || n.file->channels.empty()) return;
    bool seen[3] = {false, false, false}, any_rot = false;
    for (const OsoChannel& c : n.file->channels) {
        if (c.keys.empty()) continue;
        const float v = key_value(c, oso_channel_time(c, inst->time, loop_offset));
        float* pos = &n.pos.x;
        float* rot = &n.rot.x;
        float* scl = &n.scale.x;
        if (c.kind >= 0 && c.kind <= 2) {
            pos[c.kind] = v;
        } else if (c.kind >= 3 && c.kind <= 5) {
            rot[c.kind - 3] = v;
            seen[c.kind - 3] = any_rot = true;
        } else if (c.kind >= 6 && c.kind <= 8) {
            scl[c.kind - 6] = v;
        } else if (c.kind == 9) {
            n.flags = v < 0.01f ? (n.flags | OSON_HIDDEN_CHANNEL) : (n.flags & ~OSON_HIDDEN_CHANNEL);
        }
    }
    // A node animated about some axes keeps its file rotation about the others.
    if (any_rot) {
        const float* file = &n.file->rot.x;
        float* rot = &n.rot.x;
        for (int a = 0; a < 3; ++a)
            if (!seen[a]) rot[a] = file[a];
    }
}

}  // namespace

float oso_channel_time(const OsoChannel& c, float time, float loop_offset) {
    if (c.mode != 1 || c.keys.size() < 2) return time;
    const float first = c.keys.front().time, span = c.keys.back().time - first;
    if (!(span >= 0.00001f)) return time;
    float t = first + std::fmod(time + loop_offset - first, span);
    if (t < first) t += span;
    return t;
}

void oso_set_entry(OsoInstance* inst, int n) {
    if (!inst || n < 0 || n >= int(inst->desc->entries.size())) return;
    const OsoEntry& e = inst->desc->entries[size_t(n)];
    inst->entry = n;
    inst->start = e.start;
    inst->end = e.end;
    const bool loops = e.root >= 0 && (inst->desc->nodes[size_t(e.root)].flags & 1);
    inst->flags = loops ? (inst->flags | OSO_LOOP) : (inst->flags & ~OSO_LOOP);
}

bool oso_select_entry(OsoInstance* inst, int kind) {
    if (!inst) return false;
    for (int k = std::max(kind, 0); k <= 2; ++k)
        for (size_t e = 0; e < inst->desc->entries.size(); ++e) {
            if (inst->desc->entries[e].kind != k) continue;
            oso_set_entry(inst, int(e));
            inst->flags |= OSO_PLAYING | OSO_STARTED;
            oso_motion_step(inst, 0.0f);
            inst->flags &= ~(OSO_PLAYING | OSO_STARTED);
            return true;
        }
    return false;
}

void oso_motion_step(OsoInstance* inst, float step) {
    if (!inst) return;
    inst->flags &= ~OSO_NONUNIT_SCALE;
    const bool playing = inst->flags & OSO_PLAYING;
    if (playing) {
        if (inst->flags & OSO_STARTED)
            inst->flags &= ~OSO_STARTED;
        else if (!(inst->flags & OSO_HOLD))
            inst->time += inst->speed * step / 60.0f;
        const float span = inst->end - inst->start;
        const bool loop = inst->flags & OSO_LOOP;
        if (inst->speed >= 0 && inst->time > inst->end) {
            if (loop) {
                ++inst->loops;
                inst->time = std::fabs(span) < 0.00001f ? inst->start : inst->start + std::fmod(inst->time - inst->end, span);
            } else {
                inst->time = inst->end;
                inst->flags &= ~OSO_PLAYING;
                inst->motion = nullptr;
                inst->loops = 0;
            }
        } else if (inst->speed < 0 && inst->time < inst->start) {
            if (loop) {
                --inst->loops;
                inst->time = std::fabs(span) < 0.00001f ? inst->end : inst->end - std::fmod(inst->start - inst->time, span);
            } else {
                inst->time = inst->start;
                inst->flags &= ~OSO_PLAYING;
                inst->motion = nullptr;
                inst->loops = 0;
            }
        }
    }
    const bool channels = playing;
    if (playing || (inst->flags & (OSO_POSE_CHANGED | OSO_EVALUATED))) {
        const float loop_offset = float(inst->loops) * (inst->end - inst->start);
        OsoNode* n = &g_pool->nodes[inst->node_first];
        if (channels)
            for (int i = 1; i < inst->node_count; ++i)
                if (in_current_tree(inst, i)) apply_channels(inst, n[i], loop_offset);
        eval_nodes(inst);
    }
    inst->flags = (playing || (inst->flags & OSO_POSE_CHANGED)) ? (inst->flags | OSO_EVALUATED)
                                                                : (inst->flags & ~OSO_EVALUATED);
    inst->flags &= ~OSO_POSE_CHANGED;
}

namespace {
const OsoMotionRecord* find_motion(const OsoInstance* inst, const char* name, int* entry) {
    if (!name) return nullptr;
    for (size_t e = 0; e < inst->desc->entries.size(); ++e)
        for (const OsoMotionRecord& r : inst->desc->entries[e].motions)
            if (r.name == name) {
                if (entry) *entry = int(e);
                return &r;
            }
    return nullptr;
}

void start_time(OsoInstance* inst) {
    const float s = inst->speed;
    inst->time = ((s >= 0 && s <= 100) || s < -100) ? inst->start : inst->end;
    inst->loops = 0;
    inst->flags |= OSO_PLAYING | OSO_STARTED;
}
}  // namespace

int oso_play_motion(const char* name, OsoHandle h, float speed) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    if (std::fabs(speed) >= 0.00001f) inst->speed = speed;
    if (!name) {
        oso_set_entry(inst, inst->entry);
        return 0;
    }
    int entry = 0;
    const OsoMotionRecord* r = find_motion(inst, name, &entry);
    if (!r) return 0;
    oso_set_entry(inst, entry);
    inst->motion = r;
    inst->start = r->start;
    inst->end = r->end;
    inst->flags = (r->flags & 1) ? (inst->flags | OSO_LOOP) : (inst->flags & ~OSO_LOOP);
    start_time(inst);
    return 1;
}

int oso_restart_motion(OsoHandle h, float speed) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return 0;
    if (std::fabs(speed) >= 0.00001f) inst->speed = speed;
    start_time(inst);
    return 1;
}

bool oso_is_motion_playing(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst && (inst->flags & OSO_PLAYING);
}
bool oso_has_motion(OsoHandle h, const char* name) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst && find_motion(inst, name, nullptr);
}
float oso_get_motion_time(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst ? inst->time : 0.0f;
}
void oso_set_motion_time(OsoHandle h, float t) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->time = std::clamp(t, std::min(inst->start, inst->end), std::max(inst->start, inst->end));
}
float oso_get_motion_speed(OsoHandle h) {
    const OsoInstance* inst = oso_get_instance(h);
    return inst ? inst->speed : 1.0f;
}
void oso_set_motion_speed(OsoHandle h, float speed) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->speed = speed;
}
void oso_stop_looping(OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags &= ~OSO_LOOP;
}
void oso_destroy_at_end(OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags |= OSO_DESTROY_AT_END;
}

int oso_find_node(OsoHandle h, const char* prefix) {
    const OsoInstance* inst = oso_get_instance(h);
    if (!inst || !prefix) return 0;
    const size_t len = std::strlen(prefix);
    OsoNode* n = &g_pool->nodes[inst->node_first];
    for (int i = 1; i < inst->node_count; ++i)
        if (in_current_tree(inst, i) && n[i].file && n[i].file->name.compare(0, len, prefix) == 0) return i;
    return 0;
}

void oso_draw_instance(OsoInstance* inst) {
    if (!inst) return;
    OsoNode* n = &g_pool->nodes[inst->node_first];
    for (int i = 0; i < inst->node_count; ++i) {
        const bool hidden = n[i].flags & (OSON_HIDDEN | OSON_HIDDEN_CHANNEL | OSON_HIDDEN_ALWAYS);
        const bool parent_drawn = n[i].parent < 0 || (n[n[i].parent].flags & OSON_DRAWN);
        n[i].flags = (hidden || !parent_drawn) ? (n[i].flags & ~OSON_DRAWN) : (n[i].flags | OSON_DRAWN);
        if (!(n[i].flags & OSON_DRAWN) || !n[i].file || n[i].file->mesh_id == -1 || !in_current_tree(inst, i)) continue;
        objdraw_set_matrix(n[i].world.m);
        put_obj(n[i].file->mesh_id);
    }
}

void oso_task_update() {
    if (!g_pool) return;
    for (int32_t s = g_pool->first; s >= 0; s = g_pool->inst[s].next) {
        OsoInstance& inst = g_pool->inst[s];
        if (inst.flags & OSO_NO_TASK_UPDATE) {
            inst.flags &= ~OSO_NO_TASK_UPDATE;
            continue;
        }
        oso_update_instance(&inst);
    }
}

void oso_task_draw() {
    if (!g_pool) return;
    for (int32_t s = g_pool->first; s >= 0; s = g_pool->inst[s].next) {
        OsoInstance& inst = g_pool->inst[s];
        if (inst.flags & OSO_NEVER_DRAWN) continue;
        if (inst.flags & OSO_NO_TASK_DRAW) {
            inst.flags &= ~OSO_NO_TASK_DRAW;
            continue;
        }
        oso_draw_instance(&inst);
    }
}

void oso_task_create(uint32_t flags) {
    if (task_is_alive(14)) return;
    TaskInfo* t = open_task(0, 14, 14, 12);
    if (!t) return;
    t->init = [](void*) { oso_pool_init(); };
    t->update = [](void*) { oso_task_update(); };
    t->exit = [](void*) { oso_pool_exit(); };
    t->draw = [](void*) { oso_task_draw(); };
    t->flags |= ((flags & 1) ? 0x10000u : 0u) | ((flags & 2) ? TASK_HOLDABLE : 0u) | ((flags & 4) ? TASK_PROTECTED : 0u);
    task_init_now(t);
}
