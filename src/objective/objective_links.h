// What the objectives (control points, cores, the stage-information table, plants) call
// in subsystems that are not built yet or stand above them: scoring, the HUD's core alarm
// and battle situation values, the battle happenings' damage factor, cut-scenes, the
// Aether drop, positional sounds and an observer of the forms queued. Every entry may be
// null: nothing happens and the neutral answer is taken; the sound entries then reach the
// sound layer. Installed once at start-up; tests install their own.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

struct ObjectiveLinks {
    // Scoring.
    void (*count_score_conquer_existence)(int player, float gain, int point, int owner) = nullptr;
    void (*clear_presence)(int player, int point) = nullptr;  // the player's presence accumulator
    void (*count_score_core_damage)(int attacker, int core_owner, float damage) = nullptr;
    void (*count_score_boss_damage)(int attacker, float damage) = nullptr;
    void (*count_score_core_attacked)(int attacker) = nullptr;
    void (*count_score_first_strike)(int player) = nullptr;
    void (*count_score_boss_plant_damage)(int attacker, int32_t key, float amount) = nullptr;
    void (*count_score_repair_plant)(int player, float amount) = nullptr;
    void (*count_score_dest_plant)(int player) = nullptr;
    void (*count_score_dest_plant_bonus)(int player, int32_t key) = nullptr;
    // HUD and bots: the core alarm of a team, a team's core life ratio in the situation values.
    void (*core_alarm)(int team) = nullptr;
    void (*set_core_ratio)(int team, float ratio) = nullptr;
    // Battle happenings: the active damage factor (0 or less: none).
    float (*happening_damage_factor)() = nullptr;
    bool (*cutscene_playing)() = nullptr;
    bool (*scene_sound_flag)() = nullptr;  // default true
    // The matrix of a stage object named by its id (false: none).
    bool (*object_matrix)(int32_t object, Mat4& out) = nullptr;
    // A stage object's state bit (hidden), -1 without the object (null: -1).
    int (*object_state)(int32_t object) = nullptr;
    // Field objects: a destroyed crystal drops its Aether for the destroyer.
    void (*aether_drop_from_crystal)(int destroyer, int32_t key) = nullptr;
    // Sounds: a held loop at a position (null handle: none), its move, its stop; a one-shot.
    void* (*loop_start)(int cue, const Vec3& pos, float range, float level) = nullptr;
    void (*loop_move)(void* handle, const Vec3& pos, float range, float level) = nullptr;
    void (*loop_stop)(void* handle) = nullptr;
    void (*play_cue)(int cue, const Vec3& pos) = nullptr;
    // Whether the column of `height` above a spawn spot is free (null: the collision world).
    bool (*spot_clear)(const Vec3& pos, float height) = nullptr;
    // Whether field collision lies below a position (null: the collision world).
    bool (*over_ground)(const Vec3& pos) = nullptr;
    // The enemies' main boss position in co-op battles (false: none).
    bool (*main_boss_position)(Vec3& out) = nullptr;
    // The network clock in milliseconds (null: the platform's monotonic clock).
    int32_t (*clock_ms)() = nullptr;
    // A screen cue without position (the capture beep and flash); null: the sound layer.
    void (*screen_cue)(int cue) = nullptr;
    // A recon facility's capture notice: the occupant who took facility n and the text
    // that follows his name (null: not posted).
    void (*capture_notice)(int player, int facility, const char* text) = nullptr;
    // Sees every form the objectives queue, with the player id it goes on (tests).
    void (*queued_form)(const AbstractNetForm& form, int player_id) = nullptr;
};

void objective_set_links(const ObjectiveLinks& links);
const ObjectiveLinks& objective_links();
