// Scene-object drawing: the drawing state from an instance's appearance, the matrix
// palette of its skinned meshes, the per-instance and per-material records that the
// render-thread hooks read, the node draws, and the appearance setters with the colour
// animation and texture scroll.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/material_step.h"
#include "render/objdraw.h"
#include "model/scnobj.h"
#include "model/scnobj_draw.h"
#include "model/scnobj_internal.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/shadow.h"
#include "render/no_display.h"

namespace {

// Turns an instance's stored appearance into queued mesh draws. oso_step_appearance advances the
// colour cycle and the scroll; oso_draw_instance then sets up the shared objdraw_state, marks the
// drawn nodes, fills the matrix palette, copies what the hooks need into the frame's draw buffer
// and queues the nodes. The hooks read those copies and not the instance, so later changes to it
// don't alter what they apply. The setters store values and flag bits that the next draw picks up.
// Because objdraw_state is shared between instances, the draw puts it back before it returns.
constexpr float kEps = 0.00001f;
constexpr int kPalette = 48;

// True when all four channels lie within kEps of 1, where multiplying by the colour changes
// nothing. {1, 1, 1, 0.5} fails on its alpha, so its tint bit stays set.
bool neutral(const float c[4]) {
    for (int i = 0; i < 4; ++i)
        if (std::fabs(c[i] - 1.0f) >= kEps) return false;
    return true;
}

// Camera facing of node kinds 1..5 on a copy of the node's matrix.
void face_camera(int kind, Mat4& m) {
    if (kind < 1 || kind > 5 || kind == 4) return;
    const Camera* cam = camera_table.current;
    if (!cam) return;
    float scale[3];
    // The column lengths are the node's scale. They must be read before the rotation is
    // overwritten and are multiplied back in at the end, so a node scaled by 2 along x still is
    // after turning.
    for (int c = 0; c < 3; ++c) scale[c] = std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
    Mat4 r;
    mat_identity(r);
    if (kind == 5) {
        // Screen-aligned: the camera's own rotation (the inverse view's 3x3).
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) r.m[4 * a + b] = cam->inverse_view[4 * a + b];
    } else {
        // Elements 3, 7 and 11 are the translation, so this vector runs from the node to the eye.
        // An eye straight along +z (dx = 0, dz > 0) gives a yaw of 0.
        const float dx = cam->eye[0] - m.m[3], dy = cam->eye[1] - m.m[7], dz = cam->eye[2] - m.m[11];
        const float yaw = std::atan2(dx, dz);
        const float pitch = -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
        if (kind == 1) {
            mat_rot_y(r, yaw);
            mat_rot_x(r, pitch);
        } else if (kind == 2) {
            // The quarter turn is taken off so that an eye straight above the node (dx = 0, dy >
            // 0) gives no roll at all.
            mat_rot_z(r, std::atan2(dy, dx) - float(M_PI / 2));
        } else {
            mat_rot_y(r, yaw);
        }
    }
    // Just the 3x3 part is replaced. The translation stays, so the node turns in place.
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) m.m[4 * a + c] = r.m[4 * a + c] * scale[c];
}

// No rotation, moved 100000 along each axis. A hidden mesh node gets this matrix, which carries
// what is bound to it far out of the scene while its palette slot stays filled.
const float kFarAway[16] = {1, 0, 0, 100000, 0, 1, 0, 100000, 0, 0, 1, 100000, 0, 0, 0, 1};

// Render-thread hooks. The entry hooks find the instance record through the callback
// word (its place in the frame's draw buffer).
void entry_before(uint32_t word, int node) {
    if (node >= 0) return;
    const auto* r = static_cast<const OsoDrawRecord*>(objdraw_render_buffer_at(word, sizeof(OsoDrawRecord)));
    if (!r) return;
    if (r->flags & OSO_TREE_CENTER) program_env_set(false, 56, r->tree_center[0], r->tree_center[1], r->tree_center[2], 0);
    if (r->extra != 0) program_env_set(true, 21, r->extra, r->extra, r->extra, r->extra);
    efc_tint_apply(r->brightness);  // the owner's fade level darkens the materials
}
void entry_after(uint32_t word, int node) {
    if (node >= 0) return;
    const auto* r = static_cast<const OsoDrawRecord*>(objdraw_render_buffer_at(word, sizeof(OsoDrawRecord)));
    if (!r) return;
    if (r->extra != 0) program_env_set(true, 21, 0, 0, 0, 0);
    objdraw_set_tint(false, nullptr);
}
const ObjEntryCallbacks kEntryHooks{entry_before, entry_after};

void material_before(void* user, uint32_t pass, uint32_t) {
    const auto* m = static_cast<const OsoMaterialDrawRecord*>(user);
    // Null is a normal case: OSO_MATERIAL_HOOKS can be set on an instance for which the draw made
    // no material record.
    if (!m) return;
    for (int j = 0; j < OSO_TEX_SLOTS; ++j)
        if (m->flags & (0x10u << j)) {
            const float uv[4] = {m->u[j], m->v[j], 1, 1};
            set_program_param(uv, 0, j);
        }
    if (m->flags & 0x2) objdraw_set_colour_scale(true, m->colour);
    (void)pass;
}
// Undoes material_before by testing the same flag bits. A bit handled in one hook and not in the
// other would leave a texture offset or colour scale on for whatever is drawn next.
void material_after(void* user, uint32_t, uint32_t) {
    const auto* m = static_cast<const OsoMaterialDrawRecord*>(user);
    if (!m) return;
    for (int j = 0; j < OSO_TEX_SLOTS; ++j)
        if (m->flags & (0x10u << j)) {
            const float uv[4] = {0, 0, 1, 1};
            set_program_param(uv, 0, j);
        }
    if (m->flags & 0x2) objdraw_set_colour_scale(false, m->colour);
}
const ObjMaterialCallbacks kMaterialHooks{material_before, material_after};

uint32_t g_last_record = 0xFFFFFFFFu;

}  // namespace

uint32_t oso_last_draw_record() { return g_last_record; }

void oso_step_appearance(OsoInstance* inst, float step) {
    OsoColourAnim& a = inst->colour_anim;
    // The colour uses the phase from before this step, so a cycle starting at phase 0 first shows
    // a itself. It reaches b at 0.5, where the sine is 1, and comes back to a as the phase nears
    // 1.
    const float old = a.phase;
    a.phase = std::fmod(a.phase + step * a.speed, 1.0f);
    const float k = std::sin(old * float(M_PI));
    for (int i = 0; i < 4; ++i) a.colour[i] = a.a[i] + (a.b[i] - a.a[i]) * k;
    const float f = inst->fade.output * inst->fade.level;
    if (f < 1.0f) {
        // A fading instance also fades its animated colour out (towards clear white).
        static const float kTo[4] = {1, 1, 1, 0};
        // A negative fade counts as 0. At f = 0.25 a red of 3 becomes 1 + 2 * 0.25 = 1.5 and an
        // alpha of 1 becomes 0.25. The next call starts again from a and b, so the fade doesn't
        // pile up.
        const float t = std::max(0.0f, f);
        for (int i = 0; i < 4; ++i) a.colour[i] = kTo[i] + (a.colour[i] - kTo[i]) * t;
    }
    const float adv = inst->scroll.speed * step * 65535.0f;
    // An infinite or NaN distance is dropped, because converting it to an integer is undefined.
    if (std::isfinite(adv)) {
        // fmod leaves less than one full wrap, so adding 65536 below keeps the sum positive for
        // backward scrolling too. From u = 500 a move of -1000 gives 65036; from 65000 a move of
        // 1000 gives 464.
        const int64_t d = int64_t(std::fmod(adv, 65536.0f));
        inst->scroll.u = uint16_t((int64_t(inst->scroll.u) + d + 65536) % 65536);
        inst->scroll.v = uint16_t((int64_t(inst->scroll.v) + d + 65536) % 65536);
    }
}

// Walks the current tree twice: the first pass settles the drawn bits and the palette, the second
// queues the draws. They can't be merged, because a blended mesh is given the whole palette at
// once, with the slots of nodes that come after it.
void oso_draw_instance(OsoInstance* inst) {
    if (!inst || !(inst->flags & OSO_IN_USE)) return;
    ObjDrawState& st = objdraw_state;
    const ObjDrawState saved = st;
    if (!spr_no_display()) oso_settle_worlds(inst);  // without a display no matrix is drawn
    OsoNode* n = oso_node_raw(inst, 0);  // flags, worlds and the root's position
    const int count = inst->node_count;

    objdraw_set_pass_mask(inst->force_translucent ? 5u : uint32_t(inst->pass_mask));
    st.light_word = (inst->mode & 0xFF) | 0xFFFF00u;
    // The result is kept in caster so that the pop at the end matches the push even if the flags
    // change in between.
    const bool caster = (inst->flags & OSO_SHADOW) && ((inst->mode >> 20) & 7) == 4;
    if (caster) shadow_push_caster(int((inst->mode >> 23) & 3), 1);
    st.shadow_test = inst->flags & OSO_SHADOW_TEST;
    st.skip_stage_test = inst->flags & OSO_SKIP_STAGE_TEST;
    st.depth_from_centre = inst->flags & OSO_DEPTH_CENTRE;
    const int group = int((inst->mode >> 16) & 3);
    st.layer_group = group;
    int layer = int((inst->mode >> 8) & 0xFF);
    st.feature_a = inst->flags & OSO_FEATURE_A;
    const float pool_cull = oso_pool_default_cull();
    st.cull_size = inst->placement.cull_size > 0 ? inst->placement.cull_size : (pool_cull >= 0 ? pool_cull : 1.6f);
    if (inst->flags & OSO_TEX_OVERRIDE) {
        st.overrides.count = std::min<uint32_t>(inst->overrides.count, 6);
        std::memcpy(st.overrides.pair, inst->overrides.pair, sizeof st.overrides.pair);
    }
    const OsoFade& f = inst->fade;
    // A running or partial fade moves the instance to layer 9 whatever its mode asks for. A node
    // with a layer level of its own still overrides this in the node loop.
    if ((f.current && f.flag) || std::fabs(f.output - 1.0f) >= kEps) {
        layer = 9;
        st.alt_mode = true;
        st.no_alt_translucency = true;
    }
    // Group 1 has its own bank of layers, 12 higher: layer 3 becomes 15, and a fading instance
    // goes to 21.
    st.layer = layer + (group == 1 ? 12 : 0);
    const bool cam = group == 1;
    if (cam) camera_push(4);

    // Without a display the draw keeps its node and instance flags and material states (later
    // frames read them) but makes no matrices: the queue takes none.
    const bool headless = spr_no_display();
    // Palette: the drawn bits in pre-order, and the world matrices of the mesh nodes.
    static Mat4 palette[kPalette];
    static const float* slots[kPalette];
    int used = 0;
    // The root and the current entry's run of nodes (oso_in_current_tree, taken once).
    const int e = inst->entry;
    const int tree_first = e < OSO_ENTRIES ? inst->entry_root[e] : count;
    const int tree_end = e < OSO_ENTRIES ? inst->entry_end[e] : 0;
    auto in_tree = [&](int i) { return i == 0 || (i >= tree_first && i < tree_end); };
    for (int i = 0; i < count; ++i) {
        if (!in_tree(i)) continue;
        OsoNode& node = n[i];
        const bool hidden = node.flags & (OSON_HIDDEN | OSON_HIDDEN_CHANNEL | OSON_HIDDEN_ALWAYS);
        // Parents stand before their children in the array, so the parent's bit is already the one
        // for this draw. Hiding one node therefore hides its whole subtree.
        const bool parent_drawn = node.parent < 0 || (n[node.parent].flags & OSON_DRAWN);
        node.flags = (hidden || !parent_drawn) ? (node.flags & ~OSON_DRAWN) : (node.flags | OSON_DRAWN);
        const uint32_t ff = node.file ? node.file->flags : 0;
        if (!(ff & 0x10000) || ((ff & 0x80) && !(ff & 0x40) && !(ff & 0x20000))) continue;
        // This must not end the loop: the nodes that follow still need their drawn bits updated.
        if (used >= kPalette) continue;
        if (node.flags & OSON_DRAWN) {
            if (!headless) {
                mat_copy(node.world, palette[used]);
                face_camera(int((node.flags >> 16) & 0xF), palette[used]);
            }
        } else {
            // A hidden node still takes up its slot. Skipping it would shift the matrices of the
            // later mesh nodes down by one.
            if (!headless) std::memcpy(palette[used].m, kFarAway, sizeof kFarAway);
            if (used == 0 && !(inst->flags & OSO_SPHERE_VALID)) inst->flags |= OSO_SPHERE_AT_DRAW;
        }
        slots[used] = palette[used].m;
        ++used;
    }
    if ((inst->flags & OSO_SPHERE_AT_DRAW) && !headless) {
        if (oso_compute_sphere(inst, false)) inst->flags |= OSO_SPHERE_VALID;
    }

    inst->flags = neutral(inst->colour) ? (inst->flags & ~OSO_TINTED) : (inst->flags | OSO_TINTED);
    for (int m = 0; m < inst->material_count; ++m) {
        OsoMaterialState* s = oso_get_material(inst, m);
        // Animated colour times set colour: a base alpha of 0.5 halves whatever the animation
        // gives. Flag 0x2 then marks a result that isn't plain white, which is enough for the
        // material to get a record below.
        for (int c = 0; c < 4; ++c) s->result[c] = s->anim[c] * s->base[c];
        s->flags = neutral(s->result) ? (s->flags & ~0x2u) : (s->flags | 0x2u);
    }

    uint32_t record_at = 0;
    auto* rec = static_cast<OsoDrawRecord*>(objdraw_buffer_alloc(sizeof(OsoDrawRecord), &record_at));
    // With the buffer full the draw goes on without a record. The entry hooks are then left off,
    // so callback_word is never given an offset that has no record behind it.
    g_last_record = rec ? record_at : 0xFFFFFFFFu;
    if (rec) {
        *rec = OsoDrawRecord{};
        rec->flags = inst->flags;
        rec->mode = inst->mode;
        rec->brightness = inst->brightness;
        rec->fade = inst->fade;
        rec->force_translucent = inst->force_translucent;
        std::memcpy(rec->colour, inst->colour_anim.colour, sizeof rec->colour);
        rec->scroll = inst->scroll;
        if (const OsoNode* tc = inst->tree_center ? oso_get_node(inst->tree_center, inst) : nullptr) {
            rec->tree_center[0] = tc->world.m[3];
            rec->tree_center[1] = tc->world.m[7];
            rec->tree_center[2] = tc->world.m[11];
        }
        rec->extra = inst->extra_value;
    }
    OsoMaterialDrawRecord* first_mat = nullptr;
    for (int m = 0; m < inst->material_count; ++m) {
        const OsoMaterialState* s = oso_get_material(inst, m);
        // Bits 1 to 8 say that there is something to apply. A material with none of them takes no
        // buffer space.
        if (!(s->flags & 0x1FE)) continue;
        auto* mr = static_cast<OsoMaterialDrawRecord*>(objdraw_buffer_alloc(sizeof(OsoMaterialDrawRecord), nullptr));
        if (!mr) continue;
        *mr = OsoMaterialDrawRecord{};
        mr->flags = s->flags;
        for (int j = 0; j < OSO_TEX_SLOTS; ++j) {
            mr->u[j] = s->u[j];
            mr->v[j] = s->v[j];
            const auto& slots_f = s->file->tex_slots;
            mr->tex[j][0] = size_t(j) < slots_f.size() && s->override_id[j] != -1 ? slots_f[size_t(j)].id : -1;
            mr->tex[j][1] = s->override_id[j];
        }
        mr->root[0] = n[0].pos.x, mr->root[1] = n[0].pos.y, mr->root[2] = n[0].pos.z;
        std::memcpy(mr->extra, s->extra, sizeof mr->extra);
        std::memcpy(mr->colour, s->result, sizeof mr->colour);
        mr->key = s->file->key;
        if (!first_mat) {
            first_mat = mr;
            inst->flags |= OSO_MATERIAL_HOOKS;
        }
        if (rec) rec->material_records++;
    }
    // The flag may come from a setter or an earlier draw as well as from the loop above, so
    // first_mat can still be null here.
    if (inst->flags & OSO_MATERIAL_HOOKS) {
        st.material_cb = &kMaterialHooks;
        st.material_user = first_mat;
    }
    // This compare is exact while the tint test allows for kEps: an alpha of 0.999999 draws as
    // translucent, without depth writes, yet doesn't count as tinted.
    if (inst->colour[3] != 1.0f) {
        st.translucent_mode = true;
        st.depth_write_mode = false;
    }
    if (inst->flags & OSO_TINTED) objdraw_set_colour(inst->colour);
    const bool hooks = rec && (inst->brightness != 1.0f || f.current || f.flag != 1 || std::fabs(f.output - 1.0f) >= kEps ||
                               inst->force_translucent || inst->extra_value != 0 ||
                               (inst->flags & (OSO_TREE_CENTER | OSO_ENV_TEXTURE)));

    // Node draws: pre-order over drawn nodes whose file flags carry bit 6 or 7. Without a
    // display the queue takes nothing (its calls would only look the meshes up), so only the
    // nodes' marks are left.
    for (int i = 0; i < count; ++i) {
        if (!in_tree(i)) continue;
        OsoNode& node = n[i];
        if (!(node.flags & OSON_DRAWN) || !node.file || !(node.file->flags & 0xC0)) continue;
        node.flags |= OSON_IMMEDIATE;
        if (headless) continue;
        const uint32_t ff = node.file->flags;
        const bool dfc = st.depth_from_centre;
        const float bias = st.depth_bias;
        const int node_layer = st.layer;
        if (ff & 0x800000) st.depth_from_centre = true;
        // A value v of 1 to 7 gives a bias of 4 - v: 1 gives 3, 4 gives 0 and 7 gives -3. Zero
        // keeps the bias already in the state.
        if (const uint32_t v = (ff >> 20) & 7) st.depth_bias = float(4 - int(v));
        if (hooks) {
            st.entry_cb = &kEntryHooks;
            st.callback_word = record_at;
        }
        // The top byte of the node's flags is its own layer, and 4 means that the instance's layer
        // applies. Level 2 in group 1 goes to layer 14.
        const uint32_t level = node.flags >> 24;
        if (level != 4) st.layer = int(level) + (group == 1 ? 12 : 0);
        if (ff & 0x20000) {
            if (inst->flags & (OSO_SPHERE_VALID | OSO_SPHERE_DIRTY)) {
                std::copy(inst->sphere, inst->sphere + 4, st.world_sphere);
            }
            if (used > 0) put_obj_blend_immediate(node.file->mesh_id, slots, used);
        } else {
            if (!headless) {
                Mat4 m;
                mat_copy(node.world, m);
                face_camera(int((node.flags >> 16) & 0xF), m);
                objdraw_set_matrix(m.m);
            }
            if (node.flags & OSON_BLEND_SHAPE) {
                int32_t ids[16];
                int k = 0;
                // Takes up to 16 neighbours in the array from the first child on, without
                // following sibling links, and stops at the first one that has no mesh. If there
                // are none, nothing is queued for this node.
                for (; k < 16 && node.child + k < count && node.child >= 0; ++k) {
                    const OsoNode& c = n[node.child + k];
                    if (!c.file || c.file->mesh_id == -1) break;
                    ids[k] = c.file->mesh_id;
                }
                if (k) put_obj_morph_cycle(k, ids, node.blend_shape);
            } else if (node.file->mesh_id != -1) {
                put_obj_immediate(node.file->mesh_id);
            }
        }
        st.depth_from_centre = dfc;
        st.depth_bias = bias;
        st.layer = node_layer;
        st.entry_cb = saved.entry_cb;
        st.callback_word = saved.callback_word;
    }

    inst->flags &= ~OSO_SPHERE_AT_DRAW;
    if (cam) camera_pop();
    if (caster) shadow_pop_caster();
    st = saved;
    // Set after the restore, so the pass mask ends at 1 and not at what it was before the call.
    objdraw_set_pass_mask(1);
}

// ---- appearance setters ----

void oso_set_texture_override(OsoHandle h, const OsoTexOverride* list) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    if (!list || list->count == 0) {
        inst->flags &= ~OSO_TEX_OVERRIDE;
        return;
    }
    inst->overrides.count = std::min<uint32_t>(list->count, 6);
    std::memcpy(inst->overrides.pair, list->pair, sizeof inst->overrides.pair);
    inst->flags |= OSO_TEX_OVERRIDE;
}

void oso_set_shadow(bool on, OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags = on ? (inst->flags | OSO_SHADOW) : (inst->flags & ~OSO_SHADOW);
}
void oso_set_fade(OsoHandle h, const OsoFade* fade) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->fade = fade ? *fade : OsoFade{};
}
void oso_set_alpha(OsoHandle h, float alpha) {
    // Separate from oso_set_tint, which leaves this channel alone. Any value other than 1 also
    // switches the next draw to translucent.
    if (OsoInstance* inst = oso_get_instance(h)) inst->colour[3] = alpha;
}
void oso_set_tint(const float rgb[3], OsoHandle h) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst || !rgb) return;
    std::copy(rgb, rgb + 3, inst->colour);
}
void oso_set_draw_value(OsoHandle h, float cull_size) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->placement.cull_size = cull_size;
}
void oso_set_shadow_test(OsoHandle h, bool on) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags = on ? (inst->flags & ~OSO_SHADOW_TEST) : (inst->flags | OSO_SHADOW_TEST);
}
void oso_set_skip_stage_test(OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->flags |= OSO_SKIP_STAGE_TEST;
}
void oso_set_pass_mask12(OsoHandle h) {
    if (OsoInstance* inst = oso_get_instance(h)) inst->pass_mask = 12;
}
void oso_set_draw_layer(OsoHandle h, int layer) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst || layer < 0 || layer >= 24) return;
    // Replaces just the second byte: mode 0x040502 with layer 7 becomes 0x040702.
    inst->mode = (inst->mode & ~0xFF00u) | uint32_t(layer) << 8;
}
void oso_set_material(OsoHandle h, const OsoColourAnim& rec) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    inst->colour_anim = rec;
    inst->flags |= OSO_MATERIAL_HOOKS;
}

void core_get_team_colour(OsoColourAnim& rec, int set) {
    struct Set {
        float strength, a[4], b[4];
    };
    static constexpr Set kSets[] = {
        {2.0f, {0.5f, 1.0f, 3.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f}},
        {2.0f, {3.0f, 0.2f, 0.2f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {2.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}},
        {2.0f, {2.0f, 2.0f, 0.1f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f}},
        {0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    // Sets 0, 1, 100 and 101 pick the first four rows. Other numbers get the last one, white at
    // speed 0, so the colour stands still. The phase in rec isn't touched, so changing the set
    // doesn't restart the cycle.
    const Set& s = kSets[set == 0 ? 0 : set == 1 ? 1 : set == 100 ? 2 : set == 101 ? 3 : 4];
    rec.speed = s.strength;
    std::copy(s.a, s.a + 4, rec.a);
    std::copy(s.b, s.b + 4, rec.b);
}

void oso_set_material_scale(OsoHandle h, int set, float scale) {
    OsoInstance* inst = oso_get_instance(h);
    if (!inst) return;
    core_get_team_colour(inst->colour_anim, set);
    // The coloured rows have speed 2, so the 0.5 makes scale the speed itself: 2 * 3 * 0.5 = 3
    // cycles per unit of step.
    inst->colour_anim.speed *= scale * 0.5f;
    inst->flags |= OSO_MATERIAL_HOOKS;
}

int oso_find_material(const OsoInstance* inst, const char* name) {
    if (!inst || !name) return -1;
    for (int m = 0; m < inst->material_count; ++m) {
        const OsoMaterialState* s = oso_get_material(const_cast<OsoInstance*>(inst), m);
        if (s && s->file && s->file->name == name) return m;
    }
    return -1;
}

bool oso_set_material_alpha(OsoHandle h, float alpha, const char* name) {
    OsoInstance* inst = oso_get_instance(h);
    OsoMaterialState* s = oso_get_material(inst, oso_find_material(inst, name));
    if (!s) return false;
    s->base[3] = alpha;
    return true;
}
bool oso_set_material_colour(OsoHandle h, const float rgb[3], const char* name) {
    OsoInstance* inst = oso_get_instance(h);
    OsoMaterialState* s = oso_get_material(inst, oso_find_material(inst, name));
    if (!s || !rgb) return false;
    std::copy(rgb, rgb + 3, s->base);
    return true;
}
bool oso_set_material_uv(OsoHandle h, int layer, const float uv[2], const char* name) {
    if (layer < 0 || layer >= OSO_TEX_SLOTS || !uv) return false;
    OsoInstance* inst = oso_get_instance(h);
    OsoMaterialState* s = oso_get_material(inst, oso_find_material(inst, name));
    if (!s) return false;
    s->u[layer] = uv[0];
    s->v[layer] = uv[1];
    // Layer 2 sets 0x40. The bit falls in the draw's 0x1FE mask, which gets the material a record,
    // and material_before tests it before sending the offset.
    s->flags |= 0x10u << layer;
    return true;
}
