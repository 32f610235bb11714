// Control-point and core models: team colour sets, the side tint, rings, bursts, line
// pulses, node effects and the cores' sign nodes.
#include "core/gamerule.h"
#include "objective/ctpt_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/frametiming.h"
#include "core/gameflow.h"
#include "effect/effect.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "model/colworld.h"

using namespace objective_detail;

namespace {

constexpr float kBlue[4] = {0.5f, 1.0f, 3.0f, 1.0f};
constexpr float kRed[4] = {3.0f, 0.2f, 0.2f, 1.0f};
constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
// Counted down in frame_time_factor steps, so a pulse lasts the same time whatever the frame rate.
constexpr float kPulseFrames = 120.0f;

// Without a local player the view is taken from player 0, so the colours still have a side to
// compare with.
int viewer_team() {
    return get_player_team(has_local_player() ? get_local_player_index() : 0);
}

int node_of(uint32_t model, const char* name) { return model ? oso_find_node_exact(model, name) : 0; }

// Node 0 is the root and is accepted here, which is how the update hides a whole model. Names go
// through show_named instead, because there 0 means the name was not found.
void show_node(uint32_t model, int n, bool on) {
    OsoInstance* inst = model ? oso_get_instance(model) : nullptr;
    OsoNode* node = inst ? oso_get_node(n, inst) : nullptr;
    if (!node) return;
    if (on) node->flags &= ~OSON_HIDDEN;
    else node->flags |= OSON_HIDDEN;
}

// A named node: 0 (the root) stands for "missing" except when asked for the root itself.
void show_named(uint32_t model, const char* name, bool on) {
    const int n = node_of(model, name);
    if (n) show_node(model, n, on);
}

void scale_named(uint32_t model, const char* name, const Vec3& s) {
    const int n = node_of(model, name);
    if (n) oso_set_node_transform(n, model, nullptr, nullptr, &s);
}

void place_root(uint32_t model, const Vec3& pos, const Vec3& rot) {
    if (model) oso_set_node_transform(0, model, &pos, &rot, nullptr);
}

// Returns the slot, not the body. The slot can exist while empty, so callers test both the pointer
// and what it points to.
ColBody** body_of(uint32_t model) { return model ? oso_get_collision_slot(model) : nullptr; }

void place_body(uint32_t model, const Vec3& pos, const Vec3& rot) {
    ColBody** slot = body_of(model);
    if (slot && *slot) colbody_set_matrix(&pos, &rot, slot);
}

void set_body_owner(uint32_t model, uint32_t owner) {
    ColBody** slot = body_of(model);
    if (slot && *slot) colbody_set_owner(slot, owner);
}

OsoMaterialState* material(uint32_t model, const char* name) {
    OsoInstance* inst = model ? oso_get_instance(model) : nullptr;
    return inst ? oso_get_material(inst, oso_find_material(inst, name)) : nullptr;
}

// Takes the handle by reference and zeroes it, so a second call on the same field does nothing and
// later "if (model)" tests see it gone.
void destroy(uint32_t& model) {
    if (model) oso_destroy(&model);
    model = 0;
}

// Effect at a node: the node-bound emitter `number` (0 ends the node's effect).
void attach_effect(uint32_t model, int node, int number) {
    if (!model) return;
    // The record is six words: the emitter number, four floats, then four flag bytes. memcpy keeps
    // the integer's and the bytes' bit patterns; a plain assignment to rec[0] would convert the
    // number to a float value.
    float rec[6];
    const int32_t emitter = number;
    const float dir[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const uint8_t bytes[4] = {1, 0, 1, 0};
    std::memcpy(&rec[0], &emitter, 4);
    std::memcpy(&rec[1], dir, 16);
    std::memcpy(&rec[5], bytes, 4);
    oso_set_effect_locator(node, model, rec, 2);
}

void detach_effect(uint32_t model, int node) {
    if (model) oso_set_effect_locator(node, model, nullptr, 0);
}

// Ring and burst tint from the side colour.
void tint_model(uint32_t model, const float c[4]) {
    if (model) oso_set_tint(c, model);
}

// The order of the tests is the precedence: the core flag wins over the rest, and the model
// variant wins over ring zones. A point with both of the latter gets the variant model, while its
// set-up still builds sub-zone rings, since that depends on CPF_RING_ZONES alone.
uint32_t point_object(uint32_t flags) {
    if (flags & CPF_CORE) return (flags & CPF_CORE_MODEL_VARIANT) ? CTPT_OBJ_CORE_B : CTPT_OBJ_CORE;
    if (flags & CPF_MODEL_VARIANT) return CTPT_OBJ_POINT_VARIANT;
    if (flags & CPF_RING_ZONES) return CTPT_OBJ_POINT_RINGS;
    return CTPT_OBJ_POINT;
}

// Reads the CORE node's world position, so the model's node matrices must be up to date first;
// both callers draw the model just before. A missing model or node gives the origin.
void read_core_centre(ControlPointWork& p) {
    const int n = node_of(p.model, "CORE");
    if (!n) {
        p.core_centre = {0, 0, 0};
        return;
    }
    oso_get_node_world(n, p.model, &p.core_centre, nullptr, nullptr);
}

// The fade f drives brightness and motion speed together: f 0.5 doubles the speed, f 1 triples it.
// Once f falls to about zero the node is hidden, the speed returns to 1 and the effect on the root
// node ends, which is where the turned-active effect is attached.
void glow(uint32_t model, const char* node, const char* mat, float f) {
    if (!model) return;
    if (f > 1e-5f) {
        show_named(model, node, true);
        if (OsoMaterialState* m = material(model, mat)) m->anim[3] = f;
        oso_set_motion_speed(model, 1.0f + 2.0f * f);
    } else {
        show_named(model, node, false);
        oso_set_motion_speed(model, 1.0f);
        detach_effect(model, 0);
    }
}

}  // namespace

// colour[0..3] takes the set's first colour and colour[4..7] its second. weight may be null when
// the caller has no use for it.
void core_get_team_tint(int side, float colour[8], float* weight) {
    OsoColourAnim rec;
    core_get_team_colour(rec, side);
    std::copy(rec.a, rec.a + 4, colour);
    std::copy(rec.b, rec.b + 4, colour + 4);
    if (weight) *weight = rec.speed;
}

// A positive gauge leans to team 0. Gauge 0.3 is blue for viewer 0 and red for viewer 1. Exactly 0
// counts as team 1's side, so it is red for viewer 0; objective_tint handles neutral before
// calling this. A viewer team other than 0 is treated like team 1.
void objective_side_colour(float gauge, int viewer_team, float out[4]) {
    const float* c = ((gauge > 0.0f) == (viewer_team == 0)) ? kBlue : kRed;
    std::copy(c, c + 4, out);
}

void objective_tint(float gauge, int viewer_team, float out[4]) {
    const float g = std::fabs(gauge);
    if (!(g >= 1e-5f)) {  // NaN reads as neutral
        std::copy(kGrey, kGrey + 4, out);
        return;
    }
    float c[4];
    objective_side_colour(gauge, viewer_team, c);
    // Red at |gauge| 0.5 gives 0.5 + 2.5 * 0.5 = 1.75 in the first channel and 0.35 in the other
    // two. Alpha blends from 1 instead of 0.5. The gauge is not clamped, so a magnitude above 1
    // would overshoot the side colour.
    for (int i = 0; i < 3; ++i) out[i] = 0.5f + (c[i] - 0.5f) * g;
    out[3] = 1.0f + (c[3] - 1.0f) * g;
}

void objective_tint_material(const float t[4], OsoColourAnim& out) {
    std::fill(out.colour, out.colour + 4, 1.0f);
    out.speed = 0.0f;
    std::copy(t, t + 4, out.a);
    std::copy(t, t + 4, out.b);
    out.phase = 0.0f;
}

float ctpt_line_pulse_scale(float pulse) {
    // k runs from 0 to 1 as the pulse runs from 120 down to 0. The cubic k(k-1)^2 is zero at both
    // ends and peaks at k = 1/3 with 4/27, so the line is widest, about 2.98, at pulse 80: a quick
    // swell and a slower return.
    const float k = 1.0f - pulse / kPulseFrames;
    return 1.0f + (k - 1.0f) * (k - 1.0f) * k * 6.6666665f * 2.0f;
}

void ctpt_ring_line_aim(const Vec3& point, const Vec3& ring, Vec3& rot, float& length) {
    Vec3 d{point.x - ring.x, point.y + 1.0f - ring.y, point.z - ring.z};
    length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Normalising is skipped for a tiny distance to avoid dividing by zero. The test below then
    // leaves the rotation at zero for a ring that sits on the target spot.
    if (length >= 1e-5f) d = {d.x / length, d.y / length, d.z / length};
    rot = {0, 0, 0};
    if (std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f && std::fabs(d.z) < 1e-5f) return;
    // Zero rotation looks along -z. With the point at the origin and the ring at (0, 1, 10), the
    // direction is (0, 0, -1), the length is 10 and both angles are 0. Roll stays 0.
    rot.x = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    rot.y = std::atan2(-d.x, -d.z);
}

void ctpt_point_display_setup(ControlPointWork& p, const Vec3& pos, const Vec3& rot) {
    const uint32_t index = uint32_t(p.index);
    p.model = oso_create(point_object(p.flags), &pos, &rot);
    p.ring_count = 0;
    if (p.flags & CPF_CORE) {
        if (p.model) {
            // The order matters: restarting the motion and drawing with a zero step gives the CORE
            // node its matrix, and read_core_centre, the body placement and the effect's pos_a
            // below depend on it.
            oso_restart_motion(p.model, 1.0f);
            oso_draw(p.model, 0.0f);  // node matrices for the core centre
        }
        read_core_centre(p);
        place_body(p.model, p.core_centre, rot);
        // The high bits of the owner word tell the bodies apart. For index 3 the core's own body
        // has 0x80000003, while the second model, like an ordinary point's body, has 0x40000003.
        // The first body sits at the CORE node, the second at the model's position.
        set_body_owner(p.model, 0x80000000u | (index & 0x0FFFFFFFu));
        p.model2 = oso_create((p.flags & CPF_CORE_MODEL_VARIANT) ? CTPT_OBJ_CORE_B2 : CTPT_OBJ_CORE2, &pos, &rot);
        place_body(p.model2, pos, rot);
        set_body_owner(p.model2, 0x40000000u | index);
        p.visible = 1;
        // An inactive core keeps its models, but its core and sign nodes are hidden, the shapes
        // selected by 8 are switched off, and it neither shows nor takes damage. This must precede
        // the effect set-up, which reads p.visible for its enabled field.
        if (!ctpt_core_is_active(p.index)) {
            for (const char* n : {"CORE", "CAUSTICS", "BLUE_SIGN_B", "BLUE_SIGN_C", "RED_SIGN_B", "RED_SIGN_C"})
                show_named(p.model, n, false);
            if (ColBody** slot = body_of(p.model); slot && *slot) colbody_enable_shapes(slot, 8u, false);
            p.visible = 0;
            p.damageable = 0;
        }
        if (p.model) {
            OsoColourAnim m;
            // A plain-coloured core gets the default override. Otherwise the set is chosen
            // relative to the viewer, 0 for the viewer's own team and 1 for the other, and the
            // set's speed is zeroed.
            if (!ctpt_core_is_plain_coloured(p.index)) {
                core_get_team_colour(m, ctpt_entry_owner(p) == viewer_team() ? 0 : 1);
                m.speed = 0.0f;
            }
            oso_set_material(p.model, m);
        }
        EfcCoreArgs a;
        a.kind = (p.flags & CPF_CORE_MODEL_VARIANT) ? 1 : 0;
        a.pos_a = p.core_centre;
        a.pos_b = pos;
        a.rot = rot;
        a.core_instance = p.model;
        a.enabled = p.visible != 0;
        a.node_emitters = true;
        // The handle is kept for the per-frame update and for the release. Cores leave here with
        // ring_count 0, so the ring loops do nothing for them.
        p.core_effect = efc_spawn_core(a);
        return;
    }
    if (p.model) {
        if (p.flags & CPF_RING_ZONES) {
            // LEG and FAN are alternatives; CPF_WARN_LOOP picks FAN.
            const bool fan = (p.flags & CPF_WARN_LOOP) != 0;
            show_named(p.model, "LEG", !fan);
            show_named(p.model, "FAN", fan);
        }
        oso_restart_motion(p.model, 1.0f);
    }
    place_body(p.model, pos, rot);
    set_body_owner(p.model, 0x40000000u | index);
    p.model2 = 0;
    if (p.flags & CPF_RING_ZONES) {
        // The clamp keeps the count inside the zones and rings arrays, and a point without a
        // definition gets no rings.
        p.ring_count = p.def ? std::clamp(p.def->zone_count, 0, CTPT_MAX_ZONES) : 0;
        for (int k = 0; k < p.ring_count; ++k) {
            PointRing& r = p.rings[k];
            r.pos = p.zone_pos[k];
            r.rot = {0, 0, 0};
            // Scale 1 stands for a radius of 10, so a zone of radius 12 gets 1.2.
            r.scale = p.def->zones[k].radius * 0.1f;
            r.model = oso_create(CTPT_OBJ_SUB_RING, &r.pos, &r.rot);
            if (r.model) oso_set_draw_value(r.model, 4.0f);
            r.burst_model = 0;
            r.pulse = 0;
            // The sub-zone takes part in the point's body, in the point's frame.
            ColBody** slot = body_of(p.model);
            if (slot && *slot) {
                const float dx = r.pos.x - pos.x, dz = r.pos.z - pos.z;
                // Turns the world offset back by the point's yaw to get the shape's place in the
                // body's frame. At a yaw of 90 degrees an offset of (10, 0) in x and z becomes (0,
                // 10). Pitch and roll are not taken into account; the height is a plain
                // difference.
                const float c = std::cos(rot.y), s = std::sin(rot.y);
                colbody_create(slot, c * dx - s * dz, r.pos.y - pos.y, s * dx + c * dz, 1.0f, 0x4000000u);
            }
        }
    } else {
        p.ring_count = 1;
        PointRing& r = p.rings[0];
        r.pos = pos;
        r.rot = rot;
        r.scale = (p.def ? p.def->radius : 0.0f) * 0.1f;
        r.model = oso_create(CTPT_OBJ_RING, &pos, &rot);
        r.burst_model = 0;
        r.pulse = 0;
    }
    for (int k = 0; k < p.ring_count; ++k) {
        PointRing& r = p.rings[k];
        if (!r.model) continue;
        oso_restart_motion(r.model, 1.0f);
        // The flat ring widens in x and z and keeps its height, while the sphere grows evenly.
        scale_named(r.model, "RING", {r.scale, 1.0f, r.scale});
        scale_named(r.model, "SPHERE", {r.scale, r.scale, r.scale});
    }
}

// Compares this frame's gauge and state with the values still held in p, so the caller must store
// the new p.gauge and p.prev_state after this call. Storing them earlier would lose the burst and
// the state effects; not storing them would start the effects again.
void ctpt_point_display_update(const Vec3& rot, ControlPointWork& p, const Vec3& pos, bool turned_active) {
    place_root(p.model, pos, rot);
    place_body(p.model, pos, rot);
    // Sub-zones follow their attached objects.
    if (p.flags & CPF_RING_ZONES)
        for (int k = 0; k < p.ring_count; ++k) p.rings[k].pos = p.zone_pos[k];
    else if (p.ring_count > 0)
        p.rings[0].pos = pos, p.rings[0].rot = rot;
    for (int k = 0; k < p.ring_count; ++k) {
        PointRing& r = p.rings[k];
        place_root(r.model, r.pos, r.rot);
        const int centre = node_of(r.model, "CENTER"), line = node_of(r.model, "LINE");
        if (centre && line) {
            Vec3 aim;
            float length = 0;
            ctpt_ring_line_aim(pos, r.pos, aim, length);
            oso_set_node_transform(centre, r.model, nullptr, &aim, nullptr);
            // The aim is computed in world axes, so the node is flagged to take its rotation as a
            // world one; the ring's own rotation would otherwise turn it off target.
            if (OsoNode* n = oso_get_node(centre, oso_get_instance(r.model))) n->flags |= OSON_WORLD_ROT;
            // Resets the width to 1 and sets the length, 1.0 for a distance of 10. The pulse step
            // further down reads this z back and changes the width alone, so it has to come later.
            Vec3 s{1.0f, 1.0f, length * 0.1f};
            oso_set_node_transform(line, r.model, nullptr, nullptr, &s);
        }
    }
    // 3. Tint.
    const int viewer = viewer_team();
    // t is the faded tint for the point and its rings, c the full side colour for the bursts. Both
    // follow shown_gauge, while the burst trigger below looks at the entry's gauge.
    float t[4], c[4];
    objective_tint(p.shown_gauge, viewer, t);
    objective_side_colour(p.shown_gauge, viewer, c);
    OsoColourAnim tint;
    objective_tint_material(t, tint);
    if (p.model) oso_set_material(p.model, tint);
    for (int k = 0; k < p.ring_count; ++k)
        if (p.rings[k].model) oso_set_material(p.rings[k].model, tint);
    // 4. Visibility.
    const bool v = game_cutscene_objects_visible();
    show_node(p.model, 0, v);
    show_named(p.model, "EF", v && p.state != 3);
    bool w = v && p.state != 3;
    // In a front-line battle the rings show just at the point that ctpt_front_line names; the
    // point models themselves stay visible.
    if (battle_kind() == kBattleKindFrontLine && ctpt_front_line(-1) != p.index) w = false;
    if (is_coop_battle()) w = false;  // the enemies' capture openings are not reachable yet
    for (int k = 0; k < p.ring_count; ++k) show_node(p.rings[k].model, 0, w);
    // 5. Bursts and line pulses.
    const StageInfoEntry* e = stage_info_entry(p.entry);
    const float entry_gauge = e ? e->gauge : 0.0f;
    const float step = frame_time_factor();
    for (int k = 0; k < p.ring_count; ++k) {
        PointRing& r = p.rings[k];
        place_root(r.model, r.pos, r.rot);
        if (r.burst_model) {
            // A running burst is recoloured as the side colour changes and destroyed once its
            // motion stops. While it exists no second one can start on this ring.
            if (oso_get_instance(r.burst_model) && oso_is_motion_playing(r.burst_model)) tint_model(r.burst_model, c);
            else destroy(r.burst_model);
        } else if (entry_gauge != p.gauge && std::fabs(std::fabs(entry_gauge) - 1.0f) < 1e-5f) {
            // Reached when the entry's gauge has arrived at full, +1 or -1, and p.gauge still
            // differs: entry 1.0 against 0.98 starts a burst, 1.0 against 1.0 does not. A missing
            // entry reads as 0 and starts none.
            r.burst_model = oso_create(CTPT_OBJ_BURST, &r.pos, &r.rot);
            if (r.burst_model) {
                const Vec3 s{r.scale, 1.0f, r.scale};
                oso_set_node_transform(0, r.burst_model, nullptr, nullptr, &s);
                tint_model(r.burst_model, c);
                oso_restart_motion(r.burst_model, 1.0f);
            }
            // Set even if the burst model could not be created, so the line pulse does not depend
            // on it.
            r.pulse = kPulseFrames;
        }
        const int line = node_of(r.model, "LINE");
        if (line) {
            OsoMaterialState* m = material(r.model, "progLINE");
            if (r.pulse > 1e-5f) {
                const float s = ctpt_line_pulse_scale(r.pulse);
                // Starts from 1 so the length is defined even if the read fills nothing in; x and
                // y are then replaced by the pulse width and z is kept.
                Vec3 cur{1, 1, 1};
                oso_get_node_transform(line, r.model, nullptr, nullptr, &cur);
                const Vec3 sc{s, s, cur.z};
                oso_set_node_transform(line, r.model, nullptr, nullptr, &sc);
                if (m) m->anim[0] = m->anim[1] = m->anim[2] = s;
                r.pulse -= step;
            } else if (m) {
                m->anim[0] = m->anim[1] = m->anim[2] = 1.0f;
            }
        } else if (r.pulse > 1e-5f) {
            // Rings without a LINE node still count the pulse down, so it does not linger.
            r.pulse -= step;
        }
        // The last step usually overshoots, for example 0.5 - 1.0, and ends at exactly 0.
        if (r.pulse < 0.0f) r.pulse = 0.0f;
    }
    // 6. State changes mark the point with node effects.
    if (p.model && p.state != p.prev_state) {
        // Indexed node 0 carries the lasting mark of the state and is replaced or, for states
        // other than 1 and 3, cleared with number 0. Node 1 gets an effect just on the change from
        // 1 to 3.
        const int a = oso_get_indexed_node(p.model, 0), b = oso_get_indexed_node(p.model, 1);
        if (p.state == 1) {
            attach_effect(p.model, a, 1610);
        } else if (p.state == 3) {
            if (p.prev_state == 1) attach_effect(p.model, b, 1611);
            attach_effect(p.model, a, 1612);
        } else {
            attach_effect(p.model, a, 0);
        }
    }
    // 8-10. Turned active, the glow of the model and the rings' fast rings.
    if (turned_active) attach_effect(p.model, 0, 2039);
    glow(p.model, "GLOWL", "progGLOWL", p.active_fade);
    for (int k = 0; k < p.ring_count; ++k) glow(p.rings[k].model, "FASTRING", "progFASTRING", p.active_fade);
}

void ctpt_core_display_update(ControlPointWork& p, const Vec3& pos, const Vec3& rot) {
    if (p.model) {
        place_root(p.model, pos, rot);
        // Drawn between moving the root and reading the CORE node, so that the centre, and the
        // body placed there, belong to this frame's pose.
        oso_draw(p.model, -1.0f);
    }
    read_core_centre(p);
    place_body(p.model, p.core_centre, rot);
    place_root(p.model2, pos, rot);
    place_body(p.model2, pos, rot);
    const bool sign = p.sign_visible != 0;
    show_named(p.model, "SIGN", sign);
    const int viewer = viewer_team();
    // A viewer on team 1 tests the team 1 flag, and other viewers test team 0's. The viewer's own
    // core shows the BLUE sign and the opponent's the RED one; the unused colour is hidden each
    // time, so a change of viewer cannot leave both on.
    const bool mine = viewer == 1 ? (p.flags & CPF_TEAM1) != 0 : (p.flags & CPF_TEAM0) != 0;
    show_named(p.model, mine ? "BLUE" : "RED", sign);
    show_named(p.model, mine ? "RED" : "BLUE", false);
    // The core effect shows the damage stage, the alert and follows the core's pose.
    if (p.core_effect && efc_available()) {
        const ControlPointTaskWork* w = ctpt_work();
        efc_core_set_life(p.core_effect, p.life_ratio);
        EfcCoreInput in;
        // Bit 1 of the task's flags is the alert. Without task work the core counts as not
        // alerted.
        in.alert = w && (w->flags & 2u);
        in.placed = true;
        in.pos = pos;
        in.rot = rot;
        efc_core_write(p.core_effect, in);
    }
}

void ctpt_point_display_free(ControlPointWork& p) {
    // The effect was given the core model's handle, so it ends before the model is destroyed.
    if (p.core_effect) effect_kill(p.core_effect);
    p.core_effect = 0;
    destroy(p.model);
    destroy(p.model2);
    // Walks the whole array instead of ring_count, so no slot's ring or burst is left behind.
    // Unused slots hold 0 and are passed over.
    for (PointRing& r : p.rings) {
        destroy(r.model);
        destroy(r.burst_model);
    }
    p.ring_count = 0;
}
