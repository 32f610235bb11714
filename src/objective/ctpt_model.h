// What a control point and a core look like: the team colour sets of material overrides,
// the side tint that fades from grey with the gauge, the point and core models, the ring
// markers of the capture zones with their bursts and line pulses, and the node effects of
// state changes. Run inside the control-point task. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "model/material_state.h"  // core_get_team_colour: the side colour sets

struct ControlPointWork;

// A side's stage tint: both colours of its set (colour[8]) and the set's strength as the weight.
void core_get_team_tint(int side, float colour[8], float* weight);

// The side colour c of a gauge for a viewer on `viewer_team` (blue when the gauge leans to
// the viewer's team) and the tint: grey at 0, c at |gauge| 1, linear between.
void objective_side_colour(float gauge, int viewer_team, float out[4]);
void objective_tint(float gauge, int viewer_team, float out[4]);
// The tint as a material override: factors 1, strength 0, both colours t, last value 0.
void objective_tint_material(const float t[4], OsoColourAnim& out);
// Width of a ring's line `pulse` frame steps before the pulse ends (1 at both ends).
float ctpt_line_pulse_scale(float pulse);
// The rotation that points a ring's CENTER node from `ring` at the spot 1.0 above `point`,
// and the distance to it.
void ctpt_ring_line_aim(const Vec3& point, const Vec3& ring, Vec3& rot, float& length);

// Set-up of a point's models (cores included), its per-frame display and the release.
void ctpt_point_display_setup(ControlPointWork& p, const Vec3& pos, const Vec3& rot);
void ctpt_point_display_update(const Vec3& rot, ControlPointWork& p, const Vec3& pos, bool turned_active);
void ctpt_core_display_update(ControlPointWork& p, const Vec3& pos, const Vec3& rot);
void ctpt_point_display_free(ControlPointWork& p);

// Object ids of the point models.
constexpr uint32_t CTPT_OBJ_POINT = 0x300000, CTPT_OBJ_POINT_VARIANT = 0x301300, CTPT_OBJ_POINT_RINGS = 0x303f00,
                   CTPT_OBJ_CORE = 0x300100, CTPT_OBJ_CORE2 = 0x301200, CTPT_OBJ_CORE_B = 0x305000,
                   CTPT_OBJ_CORE_B2 = 0x304e00, CTPT_OBJ_RING = 0x303d00, CTPT_OBJ_SUB_RING = 0x303e00,
                   CTPT_OBJ_BURST = 0x300b00;
