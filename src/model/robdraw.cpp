// Robot drawing: visibility, the bone palette and the part objects of each slot.
#include <cmath>
#include <cstring>

#include "base/geom_project.h"
#include "model/objdraw.h"
#include "model/objfile.h"
#include "model/objset.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"

namespace {
constexpr int kBaseBone[ROB_PART_SLOTS] = {0, 2, 2, 12, 10, 11, 12};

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
    m->flags &= ~RM_VISIBLE;
    const CameraViewIF& cam = geom_camera();
    const float hw = cam.screen_width() * 0.5f, hh = cam.screen_height() * 0.5f;
    for (const RobSphere* c = m->kind_row ? m->kind_row->cull : nullptr; c && c->bone != -1; ++c) {
        const Mat4* b = rob_body_world_matrix(m->body, c->bone);
        if (!b) continue;
        Vec3 p, s;
        mat_transform_point(*b, {c->x, c->y, c->z}, p);
        const float k = calc_screen_position(p, s);
        const float r = std::fabs(k) * c->radius * m->scale;
        if (std::fabs(s.x) - r < hw && std::fabs(s.y) - r < hh && s.z < 0.0f) {
            m->flags |= RM_VISIBLE;
            return true;
        }
    }
    return false;
}

bool rob_model_is_loading(const RobModel* m) {
    if (!m || !m->kind_row) return false;
    if (m->kind_row->crew_set != -1) {
        const int set = m->kind_row->crew_set;
        return set < objset_count() && !(objset_flags(set) & OBJSET_COMPLETE);
    }
    for (int slot : {0, 1, 2, 3, 6})
        if (rob_part_is_loading(slot, m->parts[slot])) return true;
    return false;
}

void rob_model_draw(RobModel* m) {
    if (!m || !m->in_use || !m->kind_row) return;
    bool drawn = m->flags & RM_DRAWN;
    if (rob_model_is_loading(m)) drawn = false;
    if ((m->flags & RM_CULL) && !(m->flags & RM_VISIBLE) && !(m->flags & RM_NEVER_CULLED)) drawn = false;
    if (!drawn) return;
    // The demo bodies' bind pose is the identity, so the palette is the bones' world matrices.
    static float palette[ROB_BONES][16];
    const float* mats[ROB_BONES];
    for (int i = 0; i < ROB_BONES; ++i) {
        const Mat4* b = rob_body_world_matrix(m->body, i);
        if (b)
            std::memcpy(palette[i], b->m, sizeof palette[i]);
        else
            for (int k = 0; k < 16; ++k) palette[i][k] = (k % 5 == 0) ? 1.f : 0.f;
        mats[i] = palette[i];
    }
    const bool colour = std::fabs(m->colour[0] - 1) >= 1e-5f || std::fabs(m->colour[1] - 1) >= 1e-5f ||
                        std::fabs(m->colour[2] - 1) >= 1e-5f || std::fabs(m->alpha - 1) >= 1e-5f;
    if (colour) {
        const float rgba[4] = {m->colour[0], m->colour[1], m->colour[2], m->alpha};
        objdraw_set_colour(rgba);
    }
    for (int slot = 0; slot < 6; ++slot) {
        if (m->hidden_slots & (1u << slot)) continue;
        // Hands take their swaps from the arms; the lookup itself uses the slot the part is stored in.
        const RobPartEntry* e = nullptr;
        const RobSwapGroup* g = rob_part_group(slot, m->parts[slot], &e);
        if (!g) continue;
        ObjTexOverride saved = objdraw_state.overrides;
        objdraw_state.overrides = ObjTexOverride{};
        if (slot < 4) {
            rob_part_swap_list(&objdraw_state.overrides, 0, g);
        } else if (const RobSwapGroup* arms = rob_part_group(2, m->parts[2])) {
            rob_part_swap_list(&objdraw_state.overrides, 1, arms);
        }
        const int32_t id = e->object[g->variant()];
        if (is_rigid(objset_get_object(id))) {
            // An object without bone lists cannot be skinned: it rides on the slot's base bone.
            float saved_matrix[16];
            std::memcpy(saved_matrix, objdraw_state.matrix, sizeof saved_matrix);
            objdraw_set_matrix(palette[kBaseBone[slot]]);
            put_obj_immediate(id);
            std::memcpy(objdraw_state.matrix, saved_matrix, sizeof saved_matrix);
        } else {
            objdraw_state.matrix_index = kBaseBone[slot];
            put_obj_blend_immediate(id, mats, ROB_BONES);
            objdraw_state.matrix_index = 0;
        }
        objdraw_state.overrides = saved;
    }
    if (colour) objdraw_state.has_colour = false;
}
