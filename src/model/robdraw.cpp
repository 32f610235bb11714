// Robot drawing: visibility, the bone palette and the part objects of each slot.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/geom_project.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "base/geom.h"
#include "render/objdraw.h"
#include "render/no_display.h"
#include "render/objfile.h"
#include "render/objset.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "model/robact.h"
#include "model/material_step.h"
#include "model/model_imports.h"
#include "model/fldcol.h"
#include "render/scnlight.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/shadow.h"

namespace {
// Decides whether and how finely a robot is drawn, then submits its skinned or rigid part objects,
// part actions and ground shadows to the shared object draw state. `rob_model_cull` has to run
// before `rob_model_draw` for models with RM_CULL, since the draw reads the RM_VISIBLE flag it
// leaves. The body's palette, its effect block and small slot records live in the frame's draw
// buffer, where the render hooks find the block and slot by offset. The drawing code changes
// `objdraw_state` temporarily and puts it back, so an early return placed between the two would
// leak state into later draws.
constexpr int kBaseBone[ROB_PART_SLOTS] = {0, 2, 2, 12, 10, 11, 12};

// One submesh with a bone list is enough to make the object skinned. A null object is not rigid
// either and so takes the skinned path, while an object without submeshes counts as rigid.
bool is_rigid(const ObjObject* o) {
    if (!o) return false;
    for (const ObjMesh& m : o->meshes)
        for (const ObjSubmesh& s : m.submeshes)
            if (!s.bones.empty()) return false;
    return true;
}
}  // namespace

bool rob_model_cull(RobModel* m) {
    if (!m) return false;
    // Cleared first, so a model without cull spheres, or whose bones give no matrix, ends up
    // invisible.
    m->flags &= ~RM_VISIBLE;
    const GeomCamera& cam = geom_camera();
    const float hw = cam.screen_width() * 0.5f, hh = cam.screen_height() * 0.5f;
    // The list ends at the entry whose bone is -1.
    for (const RobSphere* c = m->kind_row ? m->kind_row->cull : nullptr; c && c->bone != -1; ++c) {
        const Mat4* b = rob_body_world_matrix(m->body, c->bone);
        if (!b) continue;
        Vec3 p, s;
        mat_transform_point(*b, {c->x, c->y, c->z}, p);
        const float k = calc_screen_position(p, s);
        // The projection's scale turns the radius into screen units. With a half width of 640, a
        // sphere centred at 660 with radius 30 still reaches the screen, as 630 is below 640.
        const float r = std::fabs(k) * c->radius * m->scale;
        // A sphere whose centre is not at negative depth fails however large its radius is. The
        // first sphere that passes settles the matter.
        if (std::fabs(s.x) - r < hw && std::fabs(s.y) - r < hh && s.z < 0.0f) {
            m->flags |= RM_VISIBLE;
            return true;
        }
    }
    return false;
}

bool rob_model_is_loading(const RobModel* m) {
    if (!m || !m->kind_row) return false;
    // A kind with a crew set waits for that one object set and does not look at the parts. A set
    // number beyond the table counts as not loading.
    if (m->kind_row->crew_set != -1) {
        const int set = m->kind_row->crew_set;
        return set < objset_count() && !(objset_flags(set) & OBJSET_COMPLETE);
    }
    // Slots 4 and 5 are not polled, so they do not hold the robot back.
    for (int slot : {0, 1, 2, 3, 6})
        if (rob_part_is_loading(slot, m->parts[slot])) return true;
    return false;
}

namespace {

// -1 means not looked up or not found; `draw_parts` then leaves out the swap concerned.
int32_t g_emblem_tex[4] = {-1, -1, -1, -1};  // "emblem_c0000", "emblem_l0000", "_l0001", "_l0002"
// Draw-buffer offset of the latest body's block, 0xFFFFFFFF when there is none. `draw_parts`
// copies it into the slot records.
uint32_t g_last_block = 0xFFFFFFFFu;

// An output within 1e-5 of 1 counts as no effect, unless a flash is current and flagged.
bool effect_active(const RobModel* m) {
    return (m->flash.current && m->flash.flag) || std::fabs(m->flash.output - 1.0f) >= 1e-5f;
}

// Render-thread hooks. A slot's entry hooks read a small record {block offset, slot} of
// the frame's draw buffer, named by the entry's callback word.
struct RobSlotRecord {
    // Offset of the body's RobDrawBlock, which all its slots share.
    uint32_t block;
    int32_t slot;
};
const RobDrawBlock* block_at(uint32_t word, int32_t* slot) {
    const auto* r = static_cast<const RobSlotRecord*>(objdraw_render_buffer_at(word, sizeof(RobSlotRecord)));
    // The slot is written only once the record is found; callers start it at 0 and must test the
    // returned block before using it.
    if (!r) return nullptr;
    *slot = r->slot;
    return static_cast<const RobDrawBlock*>(objdraw_render_buffer_at(r->block, sizeof(RobDrawBlock)));
}
bool flashes(const RobDrawBlock& b, int slot) {
    return (b.effect_slots & (1u << slot)) && efc_fade_params(b.flash, nullptr);
}
void slot_before(uint32_t word, int node) {
    int32_t slot = 0;
    // Calls for single nodes, with `node` 0 or above, do nothing. `slot_after` makes the same
    // test, so setup and undo stay paired.
    const RobDrawBlock* b = node < 0 ? block_at(word, &slot) : nullptr;
    if (!b) return;
    if (flashes(*b, slot)) efc_fade_apply(&b->flash);
    // A marked slot scrolls its texture animation (the w of vertex parameter 57 turns it on)
    // with the environment's turning matrix.
    if (b->marked_slots & (1u << slot)) {
        program_env_set(false, 57, 0, 0, 0, 1);
        model_imports().env_anim_matrix_load(1);
    }
    // The value goes to all four components. A near-zero emission is not sent, and `slot_after`
    // repeats the comparison to know whether there is something to reset.
    if (std::fabs(b->emission) >= 1e-5f) program_env_set(true, 21, b->emission, b->emission, b->emission, b->emission);
}
// Undoes `slot_before` from the same block, so the conditions in both must be changed together;
// otherwise a slot's settings would stay on for the next one.
void slot_after(uint32_t word, int node) {
    int32_t slot = 0;
    const RobDrawBlock* b = node < 0 ? block_at(word, &slot) : nullptr;
    if (!b) return;
    if (std::fabs(b->emission) >= 1e-5f) program_env_set(true, 21, 0, 0, 0, 0);
    if (b->marked_slots & (1u << slot)) program_env_set(false, 57, 0, 0, 0, 0);
    if (flashes(*b, slot)) objdraw_set_program_override(0);
}
const ObjEntryCallbacks kSlotHooks{slot_before, slot_after};

// Material hooks around each material of the body, by the material's kind: the colour
// pulse (kinds 1 and 11), the texture scroll (kinds 2, 10 and 11) and the forced polygon
// offset (kind 4).
void material_before(void* user, uint32_t kind, uint32_t) {
    const auto* b = static_cast<const RobDrawBlock*>(user);
    if (!b) return;
    // Kind 11 gets both the colour pulse and the scroll.
    if (kind == 1 || kind == 11) objdraw_set_colour_scale(true, b->pulse);
    if (kind == 2 || kind == 10 || kind == 11) efc_scroll_apply(b->scroll, int(kind));
    if (kind == 4) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The negative factor pulls sloped faces forward in depth. With units at 0, a face seen
        // exactly head-on has no depth slope and is not moved.
        glPolygonOffset(-0.25f, 0.0f);
    }
}
// The kind tests mirror those in `material_before`, so every setting made there is ended here.
void material_after(void* user, uint32_t kind, uint32_t) {
    const auto* b = static_cast<const RobDrawBlock*>(user);
    if (!b) return;
    if (kind == 1 || kind == 11) objdraw_set_colour_scale(false, b->pulse);
    if (kind == 2 || kind == 10 || kind == 11) efc_scroll_reset(int(kind));
    if (kind == 4) glDisable(GL_POLYGON_OFFSET_FILL);
}
const ObjMaterialCallbacks kMaterialHooks{material_before, material_after};

// The part objects of slots 0..5 skinned with the palette.
void draw_parts(RobModel* m, RobDrawBlock* block, const float* const* mats, const float (*palette)[16]) {
    ObjDrawState& st = objdraw_state;
    // The effect layer is 9, or 21 when the layer group is 1.
    const int group_add = st.layer_group == 1 ? 12 : 0;
    for (int slot = 0; slot < 6; ++slot) {
        if (m->hidden_slots & (1u << slot)) continue;
        // Hands take their swaps from the arms; the lookup itself uses the slot the part is stored in.
        const RobPartEntry* e = nullptr;
        const RobSwapGroup* g = rob_part_group(slot, m->parts[slot], &e);
        // Skips the slot before any draw state has been touched, so there is nothing to restore.
        if (!g) continue;
        const bool effect_layer = effect_active(m) && (m->effect_slots & (1u << slot));
        const int layer = st.layer;
        if (effect_layer) st.layer = 9 + group_add;
        ObjTexOverride saved = st.overrides;
        // Each slot starts with an empty list, so the swaps of one part do not reach the next.
        st.overrides = ObjTexOverride{};
        if (slot < 4) {
            rob_part_swap_list(&st.overrides, 0, g);
            // Here `parts[7]` is the id of the texture that replaces emblem_c0000, with 0 for
            // none. The same test guards the second swap, in which emblem_l0000 becomes
            // emblem_l0002 for a nonzero variant and emblem_l0001 otherwise.
            if (m->parts[7]) {
                if (g_emblem_tex[0] != -1) tex_override_add(&st.overrides, uint32_t(g_emblem_tex[0]), m->parts[7]);
                const int32_t to = g_emblem_tex[g->variant() ? 3 : 2];
                if (g_emblem_tex[1] != -1 && to != -1) tex_override_add(&st.overrides, uint32_t(g_emblem_tex[1]), uint32_t(to));
            }
        } else if (const RobSwapGroup* arms = rob_part_group(2, m->parts[2])) {
            rob_part_swap_list(&st.overrides, 1, arms);
        }
        // The block is already in the draw buffer, but the hooks read it through its offset, so a
        // bit set here still reaches them.
        if (block && (g->word & 0x1000)) block->marked_slots |= 1u << slot;
        const ObjEntryCallbacks* saved_cb = st.entry_cb;
        const uint32_t saved_word = st.callback_word;
        uint32_t rec_at = 0;
        if (block) {
            // If the allocation fails, the slot is drawn with the callbacks that were set before,
            // without its flash, scroll or emission.
            if (auto* rec = static_cast<RobSlotRecord*>(objdraw_buffer_alloc(sizeof(RobSlotRecord), &rec_at))) {
                rec->block = g_last_block;
                rec->slot = slot;
                st.entry_cb = &kSlotHooks;
                st.callback_word = rec_at;
            }
        }
        const int32_t id = e->object[g->variant()];
        if (is_rigid(objset_get_object(id))) {
            // An object without bone lists cannot be skinned: it rides on the slot's base bone.
            float saved_matrix[16];
            std::memcpy(saved_matrix, st.matrix, sizeof saved_matrix);
            objdraw_set_matrix(palette[kBaseBone[slot]]);
            put_obj_immediate(id);
            std::memcpy(st.matrix, saved_matrix, sizeof saved_matrix);
        } else {
            // Reset to 0 after the call, not to an earlier value.
            st.matrix_index = kBaseBone[slot];
            put_obj_blend_immediate(id, mats, ROB_BONES);
            st.matrix_index = 0;
        }
        st.overrides = saved;
        st.layer = layer;
        st.entry_cb = saved_cb;
        st.callback_word = saved_word;
    }
}

// The single substitute: the common part's body object on slot base bone 2.
void draw_single(RobModel* m, const float* const* mats, const float (*palette)[16]) {
    ObjDrawState& st = objdraw_state;
    const RobPartEntry* e = nullptr;
    // Uses the first object, with no variant, texture swaps or slot record, so the slot hooks do
    // not run for it. The material hooks set by `rob_model_draw_body` still do.
    const RobSwapGroup* g = rob_part_group(1, ROB_COMMON_PART, &e);
    if (!g) return;
    // Unlike in `draw_parts`, the effect applies whatever `effect_slots` says.
    const bool effect_layer = effect_active(m);
    const int layer = st.layer;
    if (effect_layer) st.layer = 9 + (st.layer_group == 1 ? 12 : 0);
    const int32_t id = e->object[0];
    if (is_rigid(objset_get_object(id))) {
        float saved_matrix[16];
        std::memcpy(saved_matrix, st.matrix, sizeof saved_matrix);
        objdraw_set_matrix(palette[2]);
        put_obj_immediate(id);
        std::memcpy(st.matrix, saved_matrix, sizeof saved_matrix);
    } else {
        st.matrix_index = 2;
        put_obj_blend_immediate(id, mats, ROB_BONES);
        st.matrix_index = 0;
    }
    st.layer = layer;
}

}  // namespace

void rob_model_draw_body(RobModel* m) {
    if (!m || !m->kind_row) return;
    ObjDrawState& st = objdraw_state;
    // The demo bodies' bind pose is the identity, so the palette is the bones' world matrices.
    uint32_t at = 0;
    // Taken from the frame's draw buffer and not the stack, so the matrices outlive this call.
    // Without room for them nothing is drawn.
    auto* palette = static_cast<float(*)[16]>(objdraw_buffer_alloc(sizeof(float) * 16 * ROB_BONES, &at));
    if (!palette) return;
    const float* mats[ROB_BONES];
    for (int i = 0; i < ROB_BONES; ++i) {
        const Mat4* b = rob_body_world_matrix(m->body, i);
        // A bone without a matrix gets the identity: k % 5 == 0 picks elements 0, 5, 10 and 15,
        // the diagonal.
        if (b)
            std::memcpy(palette[i], b->m, sizeof palette[i]);
        else
            for (int k = 0; k < 16; ++k) palette[i][k] = (k % 5 == 0) ? 1.f : 0.f;
        mats[i] = palette[i];
    }
    uint32_t block_at = 0;
    auto* block = static_cast<RobDrawBlock*>(objdraw_buffer_alloc(sizeof(RobDrawBlock), &block_at));
    // Has to be set before `draw_parts`, which copies it into the slot records. If the block
    // cannot be allocated, the body is still drawn, without effects.
    g_last_block = block ? block_at : 0xFFFFFFFFu;
    if (block) {
        *block = RobDrawBlock{};
        block->fade = m->fade;
        block->effect_slots = m->effect_slots;
        block->flash = m->flash;
        block->flash.spare = 0;
        block->scroll = m->scroll;
        block->highlight = m->highlight;
        block->light_set = m->light_set;
        std::copy(m->pulse.colour, m->pulse.colour + 4, block->pulse);
        block->emission = m->emission;
    }
    const bool colour = std::fabs(m->colour[0] - 1) >= 1e-5f || std::fabs(m->colour[1] - 1) >= 1e-5f ||
                        std::fabs(m->colour[2] - 1) >= 1e-5f || std::fabs(m->alpha - 1) >= 1e-5f;
    const bool had_colour = st.has_colour, had_trnsl = st.translucent_mode;
    if (colour) {
        const float rgba[4] = {m->colour[0], m->colour[1], m->colour[2], m->alpha};
        objdraw_set_colour(rgba);
        // A tint alone keeps the body opaque; an alpha other than 1 makes it translucent.
        if (std::fabs(m->alpha - 1) >= 1e-5f) st.translucent_mode = true;
    }
    const int lod_request = st.lod_request;
    // A `lod_draw` of 5 means the level chosen by `rob_model_select_lod`; other values force a
    // level. Anything above 4 is requested as 5.
    int level = m->lod_draw == 5 ? m->lod : m->lod_draw;
    st.lod_request = level > 4 ? 5 : level;
    const ObjMaterialCallbacks* saved_mcb = st.material_cb;
    void* saved_muser = st.material_user;
    if (block) {
        st.material_cb = &kMaterialHooks;
        st.material_user = block;
    }
    if (m->flags & RM_SINGLE) draw_single(m, mats, palette);
    else draw_parts(m, block, mats, palette);
    st.material_cb = saved_mcb;
    st.material_user = saved_muser;
    st.lod_request = lod_request;
    st.has_colour = had_colour;
    st.translucent_mode = had_trnsl;
}

uint32_t rob_model_last_block() { return g_last_block; }

void rob_model_draw_actions(RobModel* m, bool drawn) {
    if (!m) return;
    // `drawn` is handed on, so the actions are called for a hidden robot too.
    for (int i = 0; i < m->action_count; ++i) rob_act_draw(m->actions[i], drawn);
}

void rob_model_draw_blob_shadow(RobModel* m) {
    if (!m) return;
    Vec3 p;
    mat_transform_point(m->root_matrix, m->position_out, p);
    const Vec3& g = m->ground.point[0];
    // The shadow loses half its strength per unit of height: 0.5 at one unit, nothing at two.
    const float alpha = 1.0f - 0.5f * std::fabs(g.y - p.y);
    if (alpha < 0) return;
    Vec3 ang{float(M_PI / 2), 0, 0};  // level ground when the centre found no triangle
    fldcol_triangle_angles(m->ground.hit_id[0], ang);
    Mat4 w;
    mat_identity(w);
    // The small lift keeps the shadow out of the ground's own plane, where the two would fight for
    // depth.
    mat_translate(w, g.x, g.y + 0.05f, g.z);
    mat_rot_y(w, ang.y);
    // The default angle of half pi gives a turn of 0, which leaves the shadow level.
    mat_rot_x(w, float(M_PI / 2) - ang.x);
    for (int r = 0; r < 3; ++r) {
        // Scales the local x and z columns. The y column and the translation in elements 3, 7 and
        // 11 are left as they are.
        w.m[4 * r] *= 0.7f;
        w.m[4 * r + 2] *= 0.7f;
    }
    float saved[16];
    std::memcpy(saved, objdraw_state.matrix, sizeof saved);
    objdraw_set_matrix(w.m);
    put_obj_trnsl(0x130004, alpha);
    std::memcpy(objdraw_state.matrix, saved, sizeof saved);
}

// Turns `m` so that its y axis points along `v`, which must have unit length because the dot
// product is taken as a cosine. Scale the matrix afterwards, as the callers here do: the rotation
// passes through a quaternion, which holds no scale.
void rob_model_align_to_dir(Mat4& m, const Vec3& v) {
    Vec3 y{m.m[1], m.m[5], m.m[9]};
    vec3_normalize(y);
    // Rounding can push the product just past 1, where acos would return NaN.
    const float c = std::max(-1.0f, std::min(1.0f, vec3_dot(y, v)));
    Vec3 axis = vec3_cross(y, v);
    if (vec_normalize(axis) < 1e-5f) return;  // already along v (or exactly opposite: no axis)
    Quat turn, own;
    quat_from_axis_angle(axis.x, axis.y, axis.z, std::acos(c), turn);
    mat_get_quat(m, own);
    quat_to_mat(m, quat_mul(turn, own));
}

namespace {
void draw_trnsl_at(const Mat4& w, int32_t id, float alpha) {
    float saved[16];
    std::memcpy(saved, objdraw_state.matrix, sizeof saved);
    objdraw_set_matrix(w.m);
    put_obj_trnsl(id, alpha);
    std::memcpy(objdraw_state.matrix, saved, sizeof saved);
}
}  // namespace

void rob_model_draw_foot_shadows(RobModel* m) {
    if (!m) return;
    Vec3 light{0, -1, 0};
    // A light set outside 0 to 255, or one without a record, falls back to the default light.
    const LightRecord* lr = (m->light_set >= 0 && m->light_set <= 255) ? light_get(m->light_set) : nullptr;
    const LightParams lp = lr ? lr->p : light_default_params();
    light = {lp.direction[0], lp.direction[1], lp.direction[2]};
    vec3_normalize(light);
    // Bones are paired by index, and foot f uses ground point 1 + f; point 0 belongs to the body's
    // centre.
    static const int kFoot[2] = {17, 18}, kThigh[2] = {13, 14};
    for (int f = 0; f < 2; ++f) {
        const Mat4* foot = rob_body_world_matrix(m->body, kFoot[f]);
        const Mat4* thigh = rob_body_world_matrix(m->body, kThigh[f]);
        if (!foot || !thigh) continue;
        const Vec3& g = m->ground.point[1 + f];
        // Fades with the foot's height and the model's own alpha: one unit above the ground at
        // alpha 0.8 gives 0.4.
        const float alpha = (1.0f - 0.5f * std::fabs(g.y - foot->m[7])) * m->alpha;
        if (alpha <= 0) continue;
        // Starts as the level plane at the ground point's height, for a foot with no triangle
        // under it.
        Vec3 n{0, 1, 0};
        float d = g.y;
        fldcol_triangle_plane(m->ground.hit_id[1 + f], n, d);
        Vec3 axis{foot->m[2], foot->m[6], foot->m[10]};
        vec3_normalize(axis);
        Mat4 w;
        mat_identity(w);
        mat_translate(w, g.x, g.y, g.z);
        // Only the heading of the foot's z axis is used; the tilt comes from the ground normal in
        // the next step.
        mat_rot_y(w, std::atan2(axis.x, axis.z));
        rob_model_align_to_dir(w, n);
        // The shadow's length follows the foot's pitch: 0.23 when the foot lies along the ground,
        // down to 0.10 when it points along the normal.
        const float a = 0.23f - 0.13f * std::fabs(vec3_dot(n, axis));
        for (int r = 0; r < 3; ++r) {
            w.m[4 * r] *= 0.1f;
            w.m[4 * r + 2] *= a;
        }
        mat_translate(w, 0, 0.02f, 0);
        draw_trnsl_at(w, 0x130005, alpha);
        // The leg's shadow: from where the light through the thigh meets the ground plane.
        Vec3 hit;
        const Vec3 from{thigh->m[3], thigh->m[7], thigh->m[11]};
        // Without an intersection the leg's shadow is left out, but the foot's has already been
        // drawn.
        if (!ray_plane_intersect(n, light, from, hit, d)) continue;
        float yaw = std::atan2(g.x - hit.x, g.z - hit.z);
        // Applies when the light runs against the normal, as from above onto level ground: (0, -1,
        // 0) with (0, 1, 0) gives -1.
        if (vec3_dot(n, light) < 0) yaw += float(M_PI);
        mat_identity(w);
        mat_translate(w, hit.x, hit.y, hit.z);
        mat_rot_y(w, yaw);
        rob_model_align_to_dir(w, n);
        mat_scale(w, 0.13f, 1.0f, 0.3f);
        // The shift is made in the scaled frame, so 3.2 along z comes to 0.96 units.
        mat_translate(w, 0, 0.02f, 3.2f);
        draw_trnsl_at(w, 0x130006, alpha);
    }
}

void rob_model_draw_extras(RobModel* m) {
    if (!m || !(m->flags & RM_EXTRAS)) return;
    // Attachment bones (render class 3) are not built: every kind's list is empty.
    if (m->render_class == 1) rob_model_draw_blob_shadow(m);
    // Class 4 has no extra drawn here; `rob_model_draw` registers it as a shadow caster.
    if (m->render_class == 2 && !(m->flags & RM_SINGLE)) rob_model_draw_foot_shadows(m);
}

void rob_model_lookup_emblems() {
    static const char* kNames[4] = {"emblem_c0000", "emblem_l0000", "emblem_l0001", "emblem_l0002"};
    for (int i = 0; i < 4; ++i) g_emblem_tex[i] = objset_find_texture_id(kNames[i]);
}

int rob_model_select_lod(RobModel* m) {
    if (!m) return 4;
    const RobSphere* c = m->kind_row ? m->kind_row->cull : nullptr;
    const Mat4* b2 = rob_body_world_matrix(m->body, 2);
    // Stays negative when there is no sphere or bone to measure. That gives level 4, or level 2
    // for a model that is never culled.
    float s = -1.0f;
    if (c && c->bone != -1 && b2) {
        Vec3 w;
        mat_transform_point(*b2, {c->x, c->y, c->z}, w);
        s = rob_model_view_size(m, w, c->radius * m->scale);
    }
    // The stage's occluders are not consulted here.
    if (!(m->flags & RM_NEVER_CULLED) && s < 10) return 4;
    // A view size of 20 gives level 2, 100 gives 1 and 250 gives 0. Level 4 tells the caller not
    // to draw; 3 is not returned.
    return s < 32 ? 2 : s < 250 ? 1 : 0;
}

void rob_model_draw(RobModel* m) {
    if (!m || !m->in_use) return;
    // Reset first, so a robot that is not drawn does not leave the previous robot's block to
    // `rob_model_last_block`.
    g_last_block = 0xFFFFFFFFu;
    bool drawn = m->flags & RM_DRAWN;
    if (rob_model_is_loading(m)) drawn = false;
    if ((m->flags & RM_CULL) && !(m->flags & RM_VISIBLE) && !(m->flags & RM_NEVER_CULLED)) {
        drawn = false;
    } else if (drawn) {
        // The level is refreshed only for a robot that may be drawn; otherwise `lod` keeps its
        // last value.
        m->lod = int16_t(rob_model_select_lod(m));
        if (m->lod == 4) drawn = false;
    }
    if (spr_no_display()) {
        // Only the part actions' scene objects: their draw keeps node flags and bounds that
        // later frames read. The body's palette, its blocks and the shadows are records only.
        if (!(m->flags & RM_SINGLE)) rob_model_draw_actions(m, drawn);
        return;
    }
    ObjDrawState& st = objdraw_state;
    const ObjDrawState saved = st;
    mtx_push();
    st.layer_group = m->view_class == 1 ? 1 : 0;
    objdraw_set_layer(4);
    const Mat4* b0 = rob_body_world_matrix(m->body, 0);
    // Bone 0 below the height limit moves the robot to layer 3. FLT_MAX means that no limit is
    // set.
    if (m->ground.height_limit != FLT_MAX && b0 && m->ground.height_limit > b0->m[7]) objdraw_set_layer(3);
    const bool second = m->view_class == 1;
    if (second) camera_push(4);
    if (drawn) rob_model_draw_extras(m);
    // Set after the extras, so the ground shadows are submitted without the highlight's pass mask.
    if (m->highlight) objdraw_set_pass_mask(5);
    const bool caster = (m->flags & RM_EXTRAS) && m->render_class == 4;
    // Encloses the body and the part actions, but not the extras drawn before it.
    if (caster) shadow_push_caster(m->shadow_caster_id, 1);
    if (drawn) rob_model_draw_body(m);
    if (!(m->flags & RM_SINGLE)) rob_model_draw_actions(m, drawn);
    if (caster) shadow_pop_caster();
    if (second) camera_pop();
    mtx_pop();
    st = saved;
    objdraw_set_pass_mask(saved.pass_mask);
}
