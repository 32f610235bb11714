// Robot ground contact: the three downward probes, the surface fade target, the fade,
// material-effect and alpha steps.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/material_step.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "model/fldmap.h"

namespace {

int ground_material(uint32_t hit_id, const Vec3& p) { return hit_id ? fldcol_hit_material(hit_id, &p) : -1; }

// The triangle's surface-attribute bit 0x10000.
bool ground_attr_bit(uint32_t hit_id, const Vec3& p) { return hit_id && (fldcol_hit_attr(hit_id, &p) & 0x10000u); }

bool ground_below(const Vec3& p, float& height) {
    FldColQuery q;
    fldcol_query_init(q);
    return fldcol_ground_query_height(p, q, &height) != 0;
}

// The fade rate of the render environment, per frame.
constexpr float kFadeRate = 1.0f / 30.0f;

}  // namespace

static void ground_defaults(RobGround* g) {
    *g = RobGround{};
    for (int i = 0; i < 3; ++i) g->owner[i] = 0xFFFFFFFFu;
    g->height_limit = FLT_MAX;
}

void rob_model_probe_ground(RobModel* m) {
    if (!m) return;
    if (m->flags & RM_SKIP_PROBE) {
        m->flags &= ~RM_SKIP_PROBE;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m->ground.hit_id[i] = 0;
        m->ground.owner[i] = 0xFFFFFFFFu;
    }
    // Only the placement's translation column is read: the turn would leave it as it is.
    Mat4 t = m->root_matrix;
    mat_translate(t, m->position.x, m->position.y, m->position.z);
    const float level = t.m[7] + 0.01f;
    const Mat4* l = rob_body_world_matrix(m->body, 17);
    const Mat4* r = rob_body_world_matrix(m->body, 18);
    const Vec3 lf = l ? Vec3{l->m[3], level, l->m[11]} : Vec3{t.m[3], level, t.m[11]};
    const Vec3 rf = r ? Vec3{r->m[3], level, r->m[11]} : Vec3{t.m[3], level, t.m[11]};
    m->ground.point[0] = {(lf.x + rf.x) * 0.5f, level, (lf.z + rf.z) * 0.5f};
    m->ground.point[1] = lf;
    m->ground.point[2] = rf;
    for (int i = 0; i < 3; ++i) {
        float y = 0;
        // A found ground replaces the point's height, so readers see where the ground is.
        if (colquery_robot_ground_ray(m->ground.point[i], m->ground.hit_id[i], m->ground.owner[i], &y)) m->ground.point[i].y = y;
    }
    m->ground.height_limit = FLT_MAX;
}

float rob_model_surface_alpha(RobModel* m) {
    if (!m) return 1.0f;
    const Vec3& c = m->ground.point[0];
    const uint32_t hit = m->ground.hit_id[0];
    const bool attr = ground_attr_bit(hit, c);
    switch (ground_material(hit, c)) {
    case 20:
        return 0.0f;
    case 22:
        return fldcol_battle_area_weight(c);
    case 23:
        return 1.0f;
    default:
        break;
    }
    if (m->position_out.y - c.y >= 12.0f) return 1.0f;
    if (attr) return fldcol_battle_area_weight(c);
    float h = 0;
    if (ground_below(c, h) && c.y - h < 4.0f) return fldcol_battle_area_weight(c);
    return 1.0f;
}

void rob_model_update_effects(RobModel* m) {
    if (!m) return;
    if (m->flags & RM_FADE) {
        const float target = rob_model_surface_alpha(m);
        const float s = kFadeRate;
        if (target > m->fade)
            m->fade = std::clamp(m->fade + s, 0.0f, target);
        else
            m->fade = std::clamp(m->fade - s, target, 1.0f);
    } else {
        m->fade = 1.0f;
    }
    // The material flash, the colour pulse at weight x value and the texture scroll.
    efc_fade_update(&m->flash);
    efc_color_pulse_update(&m->pulse, m->flash.output * m->flash.level);
    efc_scroll_step(&m->scroll);
    // Flash kinds marked translucent draw the robot see-through at weight x value.
    const float a = efc_flash_kind_translucent(m->flash.current) ? m->flash.output * m->flash.level : 1.0f;
    m->alpha = std::max(a, m->alpha_min);
}

const RobGround* rob_model_get_ground(RobGround* out, RobModel* m) {
    if (!m) {
        if (out) ground_defaults(out);
        return nullptr;
    }
    if (out) *out = m->ground;
    return &m->ground;
}

void rob_ground_copy(RobGround* out, const RobGround* in) {
    if (out && in) *out = *in;
}
