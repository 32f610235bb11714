// The control points of a stage ("CTPT"): one record per definition, followed every
// frame (attached objects, occupancy by zones, presence scoring, gauge smoothing, sounds),
// owner-change reactions from the stage-information table, the cores' damage reports and
// life receipts, and the points ordered by distance from this cabinet's player.
#pragma once
#include <cstdint>
#include <vector>

#include "base/mat.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_pods.h"

class AbstractNetForm;

constexpr int CTPT_TID = 80;

struct ControlPointParams {
    int32_t core_life_base = 800000;
    int32_t aux_base = 0;
    float core_param = 25.0f;
    float damage_factor = 3.0f;
    float p5 = 0.5f, p6 = 0.2f;
    int32_t shield_interval = 120;
    float capture_speed = 0.1f;
    float weight_factor = 0.5f;
    int32_t weight_cap = 4;
    int32_t p11 = 0, laser_first = 0, laser_interval = 30, laser_impact = 3, p15 = 5200;
    float p16 = 0.75f;
    int32_t damage_cap = 48000;
};

// One ring marker of a point's capture zones (a sub-zone's, or the main zone's).
struct PointRing {
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float scale = 0;           // zone radius x 0.1
    uint32_t model = 0;        // ring model
    uint32_t burst_model = 0;  // capture burst, 0 none
    float pulse = 0;           // frame steps left of the line pulse
};

struct ControlPointWork {
    int32_t index = 0;
    Vec3 pos{0, 0, 0};
    uint32_t flags = 0;
    int32_t state = 0, prev_state = 0;
    int32_t entry = 0;
    float gauge = 0, gauge_delta = 0, shown_gauge = 0;
    int32_t smooth_frames = 0, frames_since_update = 0;
    const ControlPointDef* def = nullptr;
    char name[64] = {};
    int32_t letter = 0;
    char letter_text[4] = {};
    uint8_t damageable = 1;
    int32_t attach_object = -1;
    Vec3 zone_pos[CTPT_MAX_ZONES] = {};
    std::vector<int> occupants[2];
    int32_t occupant_count = 0;
    uint32_t occupant_mask = 0;
    float life = 0, life_max = 0, life_ratio = 1, aux = 0, aux_max = 0;
    float core_param = 0, core_param2 = 0;
    float damage_aux = 0, damage_now = 0, damage_held = 0;
    int32_t hold_frames = 0;
    uint8_t owner_changed = 0, owner_changed_prev = 0, sign_visible = 1;
    float player_distance = 0;
    int32_t damage_level_cue = -1;
    void* loop_sound = nullptr;  // owned loop of a point, damage-level loop of a core
    int32_t pending_cue = -1;
    void* state_sound = nullptr;
    int32_t age_frames = 0;
    void* warn_sound = nullptr;
    uint8_t active = 0;
    float active_fade = 0;
    void* active_sound = nullptr;
    void* alert_sound = nullptr;
    int32_t loop_cue = -1;  // cue of the owned loop once asked for (even when refused), -1 none
    // Models (ctpt_model.cpp): the point or core model, the core's second model, the rings.
    uint32_t model = 0, model2 = 0;
    Vec3 core_centre{0, 0, 0};
    uint8_t visible = 1;  // a core that takes part in the battle
    uint32_t core_effect = 0;  // a core's damage stages (effect id, 0 none)
    int32_t ring_count = 0;
    PointRing rings[CTPT_MAX_ZONES];
    std::vector<PointPod*> pods;  // this point's repair pods (in the task's pod array)
};

struct ControlPointTaskWork {
    uint32_t flags = 0;  // bit 0 points alert, bit 1 core alert (one frame)
    std::vector<ControlPointWork> points;
    int32_t point_count = 0;
    std::vector<int16_t> order;
    std::vector<int16_t> order_scratch;  // the order's sort space, kept between frames
    int32_t owned0 = 0, owned1 = 0, all_owner = -1;
    int32_t home_points = 0, home_points_taken = 0, home_points_held = 0;
    int32_t home_team = -1, attacker_team = -1;
    float reach_margin = 200.0f;
    ControlPointWork* local_point = nullptr;
    int32_t player_point[24];
    ControlPointParams params;
    ControlPointWork* cores[2] = {nullptr, nullptr};
    ControlPointWork* bases[2] = {nullptr, nullptr};
    float fade_in = 0;
    int32_t stage = 0;
    uint8_t display_ready = 0;  // the models and pods are made in the first update
    std::vector<PointPod> pods;  // every repair pod of the stage, pod index order
    CtptStageData data;  // the stage's definitions, kept for the task's life (`def` points here)
};

void ctpt_task_open();
void ctpt_task_close();  // at once, its exit run; nothing without a live task
int ctpt_task_live_bits();
ControlPointTaskWork* ctpt_work();  // null without a live task
ControlPointWork* ctpt_point(int n);  // null outside the points
// The position of a team's base point (teams 0 and 1); false without one.
bool ctpt_team_base_position(int team, float out[3]);
// A control point's camera record as the sortie view reads it.
struct CtptCameraView {
    float position[3];
    int kind;           // 1 viewpoint, 2 pitch in degrees and distance, others: default
    float viewpoint[3]; // kind 1
    float degrees;      // kind 2
    float distance;     // kind 2
    uint32_t flags;     // bit 0x10: a far view
};
// A control point as the sortie camera looks at it: its position and flags; the stage data
// carries no camera records, so the view is the default one (kind 0).
bool ctpt_camera_view(int point, CtptCameraView* out);
bool ctpt_get_params(ControlPointParams* out);

bool ctpt_occupant_add(int player, ControlPointWork& point);
bool ctpt_occupant_remove(int player, ControlPointWork& point);
// Zone `zone` of a point: centre and radius; false past the last zone.
struct CtptZone {
    Vec3 pos{0, 0, 0};
    float radius = 0;
};
bool ctpt_zone_next(CtptZone& out, int zone, const ControlPointWork& point);
bool ctpt_point_contains(const ControlPointWork& point, const Vec3& pos);
void ctpt_set_alert();
void ctpt_set_core_alert();
void ctpt_on_value_update(int n);
void ctpt_on_owner_change(int n);
int ctpt_get_home_team(int point);  // -1: the battle's home team
int ctpt_entry_owner(const ControlPointWork& point);

// Cores.
bool ctpt_core_damage(int n, float damage, int attacker, bool held, bool boss);
bool ctpt_core_damage_by_kind(int n, float strength, int attacker);
bool ctpt_core_damage_by_arms(bool alt, int attacker, int n, int arms_id, float strength);
bool ctpt_core_damage_split(int n, int attacker, float damage);
bool ctpt_core_special_event(int player, int n, float value);
void ctpt_core_damage_step(ControlPointWork& point);
bool ctpt_on_control_point_form(AbstractNetForm& form);
// The team (0 or 1) whose core a damaged-core report of the last control-point form named,
// once (-1 none): the form's dispatcher raises that team's bots' core alarm with it.
int ctpt_take_core_alarm();
// The cores' life ratios (0..1) of the last receipt, per team; kept after the battle for the
// results (a team whose core reported nothing reads -1). Reset when the task starts.
void core_gauge_values(float out[2]);
void core_gauge_values_reset();
// The enemies' side's core gauge: side 1 when the enemy data's row keyed 5 (else the current
// stage's row) puts the enemies on team 1, else side 0.
float core_gauge_of_enemies();
void ctpt_send_control_points();
float ctpt_get_core_life(int n);
void ctpt_set_core_signs(bool on);
