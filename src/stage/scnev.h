// Scene events: the small living details of a stage attached to scene-object instances
// (birds, looped ambient sounds, sand storms, random explosions, water and waterfalls,
// snow, rain and fog). Each kind is one global event object; instances add units to it
// (one per attachment point); the stage-object task drives them all every frame. Main
// thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "model/scnobj.h"

constexpr int SCNEV_KINDS = OSO_SCENE_EVENT_KINDS;

struct RobModel;

using ScnevPlacement = OsoSceneEvent;  // the seven words an attachment hands over

// Its neighbours above the engine are the stage's imports (stage_imports.h).

void scnev_init_all();
void scnev_update_all();
void scnev_draw_all();
void scnev_exit_all();
bool scnev_add_unit(const ScnevPlacement& p);  // kinds outside 0..25 are skipped
int scnev_unit_count(int kind);
bool scnev_sound_gate();  // no cut-scene and the stage-object sounds switched on

void scnev_bird_startle(const Vec3& point);
int scnev_bird_state(int unit);  // unit of kind 1; -1 when absent

// Water (kind 6) and waterfalls (kind 7).
int scnev_water_moving_state();  // 0 still at state 0, 1 changing, 2 still above
float scnev_water_level();
void scnev_waterfall_set(int32_t ambient_cue, float level, int kind, int type, int32_t one_shot_cue);
int scnev_waterfall_kind(int unit);
int32_t scnev_waterfall_requested_cue();

// Snow (10), rain (19), fog (24).
void scnev_snow_enable(bool on);
bool scnev_snow_switch();  // the switch scnev_snow_enable sets
void scnev_snow_roof_check(bool on);
void scnev_weather_enable(bool on);
float scnev_fog_strength_at(const Vec3& p);
void scnev_fog_set_source(const Vec3& p, bool enabled, float scale);
float scnev_snow_intensity();
bool scnev_snow_shown();
float scnev_rain_covered_time(int unit);
float scnev_rain_strength(int unit);
// The snow particle filter: whether a particle is drawn.
bool scnev_snow_particle(const Vec3& pos, const Vec3& d1, const Vec3& d2, float k);

// Gas vents (kind 8).
struct ScnevGasRecord {
    int32_t shape;  // 0 box, 1 sphere
    Vec3 box_min, box_max;
    Vec3 centre;
    float radius;
    uint8_t bots, scale;
    float sound_range;
    int32_t warning_cue, venting_cue;
    int32_t effect[3];  // safe, warning, venting
    float robot_contact, robot_rate, object_contact, object_rate;
};
const ScnevGasRecord* scnev_gas_get_record(int variant);  // null outside 0..4
bool scnev_gas_sphere_touch(const ScnevGasRecord& r, const Mat4& m, const float sphere[4]);
int scnev_gas_state(int unit);       // 0 when out of range or hidden from the bots
int scnev_gas_unit_state(int unit);  // -1 when out of range
void scnev_gas_set_by_variant(int variant, int state, const Vec3& p);
// A robot's gas damage for this frame (a fraction of its life): the first venting unit
// whose volume one of the robot's hit spheres touches decides, with the contact value on
// the first frame of a contact and the rate per frame after it. `handle` is the robot's
// object handle (kind 0; others take none); its motion body gives the body position.
float scnev_gas_damage(uint32_t handle, const RobModel* robot);
// The scene events' hazard strength for a sphere of an object (a vehicle's hazard point):
// the venting gas's object values, contact first and then the rate per frame for `handle`;
// 0 outside every vent.
float scnev_hazard_strength_at(const Vec3& p, float radius, uint32_t handle);
// For the bots: a unit's record and its vent's world matrix (left alone when the vent is
// gone), and shape questions on a record placed under a matrix.
const ScnevGasRecord* scnev_gas_unit_record(int unit, Mat4* matrix);
const ScnevGasRecord* scnev_gas_record(int unit, Mat4* matrix);
bool scnev_gas_segment_box(const ScnevGasRecord& r, const Mat4& m, const Vec3& a, const Vec3& b);
bool scnev_gas_sphere_overlap(const ScnevGasRecord& r, const Mat4& m, const float sphere[4]);
bool scnev_gas_sphere_hit(const ScnevGasRecord& r, const Mat4& m, const float sphere[4]);
float scnev_gas_box_centre_dist2(const ScnevGasRecord& r, const Mat4& m, const Vec3& p);
// The horizontal way out of the volume from p and the distance to its boundary; false when
// an elongated box (grown by one unit) does not hold p.
bool scnev_gas_escape(const ScnevGasRecord& r, const Mat4& m, const Vec3& p, Vec3* dir, float* dist);
int scnev_rocket_state();  // the launch decision of this battle (1: the rocket launches)
float scnev_rocket_fade(int unit);
float scnev_rocket_shake(int unit);
