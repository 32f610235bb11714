// The stages' imports: the enemy data's group of a stage and the rule's enemy variant (which
// enemies the scene data preloads), and what the scene events ask of the effects, the
// players and the cut-scene player: all of the battle and front-end layers above the engine.
// Defaults: enemy group 0 and no variant; no effect system (nothing starts), the effects'
// camera at the origin and seeing everything, no player entered, no
// stage-object models, no objective's scene objects and no decoration (every ground test passes);
// no own team, closed cores and white team colours; screen effects never cut, no scene
// clock. Start-up puts the real ones in (stage_install.cpp). The stage objects (stgobj/, of
// the battle layer) ask their neighbours plainly (stgobj/stgobj_world.h); the four of their
// questions here have no owner that answers them yet (the start-up's neutral rows), and the
// objects' quiet is also the scene sounds'. Tests replace the enemy entries to choose the
// preloaded enemy list, and the scene events' entries to watch their effects.
#pragma once
#include <cstdint>

#include "base/mat.h"


// What a stage object shows of itself in the HUD's target info.
struct StgTarget {
    int32_t team = -1;
    float scale = 1.0f;
    uint32_t flags = 0;
};

struct StageImports {
    int (*enemy_group)(int stage);  // 0 or 1 (the stage's enemy row)
    bool (*enemy_variant)();        // the current rule's enemy variant bit

    // The scene events (scnev): their stage effects on an instance's node (an opaque
    // pointer, null when none started) with their end, position, rate and pause, and clip
    // plane; the effects' camera; a node's attachment locator (the light effects); a player
    // that has entered and can be targeted, with its position.
    bool (*effects_running)();
    void* (*scene_effect_spawn)(int kind_word, uint32_t instance, int node, int32_t effect_id, bool one_shot);
    void (*scene_effect_stop)(void* effect);
    void (*scene_effect_move)(void* effect, const Vec3& p);
    void (*scene_effect_rate)(void* effect, float rate, bool paused);
    void (*scene_effect_plane)(void* effect, const float plane[4]);
    bool (*camera_eye)(Vec3* eye);
    bool (*camera_to_world)(Mat4* m);                        // false without a camera
    bool (*sphere_visible)(const Vec3& centre, float radius);
    int32_t (*node_locator)(uint32_t instance, int node);    // 0 none
    bool (*player_entered_at)(int player, Vec3* pos);

    // What the scene asks of the stage objects: the model it preloads for a set record and
    // for a static prop's type (0: none), and the decoration's ground test at a point (true
    // without a decoration; its height into `height` when asked and hit).
    uint32_t (*object_model)(int kind, int index);
    uint32_t (*prop_model)(int type);
    // The scene-object ids an objective kind uses (a vehicle spawn's type), at most 8 into
    // `out`; the count (0: none).
    int (*objective_object_ids)(int kind, uint32_t out[8]);
    bool (*decoration_ground)(const Vec3& p, float* height);

    // The stage sets' tints: whether a side's core point stands open, and a side's team
    // colour (8 floats) and weight (this cabinet's own team is the core's `game_own_team`).
    bool (*core_open)(int side);
    void (*team_colour)(int side, float colour[8], float* weight);

    // The stage objects (their plants, made, read, damaged, repaired and told of a door's
    // players, the items a fallen one lets go, the beams, repair items and intruders' items
    // are plain calls): the markers' refresh after an object lets its items go.
    void (*refresh_markers)();
    // The objects' sounds held quiet (the scene sounds' too).
    bool (*muted)();
    // (Vehicle spawns: a team's gauge and whether this cabinet is the master are plain calls.)
    // Turrets (the machines in play, the one a player rides and a robot's aim point are
    // plain calls): the bots told of an aimed player, and the stage's turret-hold bit.
    void (*bot_notice_aimed)(int player);
    bool (*turrets_held)();
    // The scene clock reads the battle's timekeeping (false outside a battle: its words
    // stay). (The screen effects are cut while the core answers that a cut-scene plays or
    // the sortie screen is open.)
    bool (*scene_clock)(uint32_t* now_ms, uint32_t* start_ms, int32_t* limit_s);
};

StageImports& stage_imports();
const StageImports& stage_imports_defaults();

// Start-up (stage_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void stage_install();
void stage_imports_check(ImportsRows& rows);
