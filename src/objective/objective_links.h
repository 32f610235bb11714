// What the objectives (control points, cores, the stage-information table, plants) still
// call through links: the stage objects' matrices, positional sounds, the spawn spots' and
// ground probes and the main boss's position. Every entry may be null: nothing happens and
// the neutral answer is taken; the sound and probe entries then reach their layers. Scoring, the battle situation's
// core gauges, the capture notices and the crystals' Aether drop are plain calls.
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;

struct ObjectiveLinks {
    // The matrix of a stage object named by its id (false: none).
    bool (*object_matrix)(int32_t object, Mat4& out) = nullptr;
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
    // A screen cue without position (the capture beep and flash); null: the sound layer.
    void (*screen_cue)(int cue) = nullptr;
};

void objective_set_links(const ObjectiveLinks& links);
const ObjectiveLinks& objective_links();
