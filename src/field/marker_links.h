// What the markers and happenings ask of neighbours that offer no service for it yet:
// collision probes, the scene's area map, control-point zones and goals, the bosses'
// lethal areas, cut-scene visibility, sounds, the marker model, notices, shock waves,
// the stage objects' countdown and the score events. Every entry may be null: the
// neutral answer is taken (no contact, no coverage, no zone, sounds off, no model ...).
// Installed once at start-up (wiring); tests install their own.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct MarkerContact {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    uint32_t surface = 0;  // surface flag bits of the hit
    int material = -1;
};

struct MarkerLinks {
    // ---- collision (categories 0x60020, the marker's key as owner) ----
    // A sphere swept from `from` to `to`; true and the first contact when it meets something.
    bool (*sweep_sphere)(const Vec3& from, const Vec3& to, float radius, uint32_t owner, MarkerContact& out) = nullptr;
    // The first surface on a segment (ground probes, ceilings); true on a hit.
    bool (*segment_hit)(const Vec3& from, const Vec3& to, uint32_t owner, MarkerContact& out) = nullptr;
    // A line of sight blocked by a body (the player's own robot excluded; -1 none).
    bool (*line_blocked)(const Vec3& from, const Vec3& to, int exclude_player) = nullptr;
    // The scene's area map at a point: 0 open, 1 partly covered, 2 fully covered.
    int (*area_coverage)(const Vec3& p) = nullptr;
    // The world matrix of a node of a player's robot (node 27 carries the marker).
    bool (*robot_node_matrix)(int player, int node, Mat4& out) = nullptr;
    // ---- control points and goals ----
    // A control point's capture zones (centres and radii, at most `max`); 0 none.
    int (*point_zones)(int point, Vec3* centres, float* radii, int max) = nullptr;
    // The enemy manager holds an active timed request of this point index.
    bool (*point_requested)(int point) = nullptr;
    // The goal a marker of a team is carried to (the other core, or the co-op target).
    bool (*goal_position)(int marker_team, Vec3& out) = nullptr;
    // ---- enemies ----
    // An enemy boss's lethal area reaching (p, r): damage, boss kind and id; false none.
    bool (*boss_area)(const Vec3& p, float r, float& damage, int& kind, uint32_t& id) = nullptr;
    // A shock wave reaching the centre that has not hit `key` yet: the damage it deals and
    // its owner and source; the wave then lists the key as hit. False none.
    bool (*shock_hit)(uint32_t key, const Vec3& centre, float& damage, int& shooter, uint32_t& source) = nullptr;
    // The blast of a marker: a shock wave at the centre (its own key already hit).
    void (*blast)(uint32_t key, const Vec3& centre, float radius, int power, int owner, int wave_class) = nullptr;
    // Items stuck to the marker end with it.
    void (*remove_attached)(uint32_t key) = nullptr;
    // ---- cut-scenes, battle flow, clock ----
    bool (*objects_visible)() = nullptr;     // null: visible
    bool (*sounds_permitted)() = nullptr;    // null: permitted
    bool (*timers_held)() = nullptr;         // the battle flow value 1 (null: running)
    uint32_t (*battle_start)() = nullptr;    // battle clock ms of the start (null: 0)
    uint32_t (*clock_ms)() = nullptr;        // the battle clock (null: the network's)
    // ---- sounds ----
    void* (*loop_start)(int cue, const Vec3& pos, float distance) = nullptr;  // a handle, null none
    void (*loop_stop)(void* handle) = nullptr;  // stops and releases
    void (*loop_move)(void* handle, const Vec3& pos, float distance, float volume) = nullptr;
    void (*play_at)(int cue, const Vec3& pos, float distance) = nullptr;
    void (*screen_cue)(int cue) = nullptr;
    // ---- the model and the stage objects ----
    uint32_t (*model_create)(uint32_t object_id) = nullptr;  // 0 none
    void (*model_release)(uint32_t model) = nullptr;
    // Places the model (motion 1..3, colour set 0 own, 1 other, 2 neutral, 100 white).
    void (*model_place)(uint32_t model, const Vec3& pos, const Vec3& rot, bool shown, int motion, int colour_set,
                        float strength) = nullptr;
    bool (*model_node_matrix)(uint32_t model, int node, Mat4& out) = nullptr;
    void (*stage_countdown)(int spawn_index, int frames) = nullptr;
    // ---- HUD ----
    void (*hud_event_flag)(int flag) = nullptr;
    // A notice layout: 0 deploy (own team), 1 deploy (other team), 2 lost; phase 0 stop,
    // 1 intro, 2 loop, 3 play out; `seconds` the countdown.
    void (*notice)(int which, int phase, float seconds) = nullptr;
    void (*happening_notice)(int kind, int phase) = nullptr;
    // ---- scores (the player is simulated here) ----
    void (*score_secured)(int player) = nullptr;
    void (*score_transported)(int player, float distance) = nullptr;
    void (*score_destroyed)(int player, bool deployed) = nullptr;
    void (*score_failed)(int player) = nullptr;
    void (*score_damage)(int player, int team, float damage) = nullptr;
    void (*score_core_attack)(int player, bool deployer) = nullptr;
    void (*score_boss_attack)(int player, int deployer, bool giant, bool master) = nullptr;
    // ---- happenings ----
    void (*heal_half)(int player) = nullptr;         // kind 4 collected
    void (*fill_arms_gauge)(int player) = nullptr;   // kind 5 collected
    void (*set_alerts)(int kind) = nullptr;          // kinds 1..3 while active
    uint32_t (*unit_model_create)(int kind, const Vec3& pose) = nullptr;
    void (*unit_model_release)(uint32_t model) = nullptr;
    void (*unit_effect)(int effect_id, const Vec3& pose) = nullptr;
    bool (*hud_happenings_blocked)() = nullptr;      // the HUD state word's bit 8
};

void marker_set_links(const MarkerLinks& links);
const MarkerLinks& marker_links();
