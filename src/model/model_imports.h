// The model layer's imports: the effects (battle layer, above the engine) start, end and
// show the node effects of scene objects; the customise item table (front end) names the avatar part,
// emblem definition and robot part of an item, and the chip table its chips' values; the
// collision world the field equipment's item owners and the effects' surface marks; the
// scenes (stage, above the models in the engine) the scene objects' events and the
// environment's turning matrix.
// Defaults: no node effect starts (a program without effects), no item names a part or
// definition, no chip, no item has an owner, no marks to remove; the scenes': no scene
// events, the texture matrix left as it is (a program without a stage). Start-up puts the
// real ones in (model_install.cpp). Tests replace the node-effect entries to see what
// starts, and the item
// entries with their own item tables (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "core/neighbour_types.h"

struct OsoSceneEvent;
struct RobEffectSwitchRequest;
struct RobEffectState;

struct ModelImports {
    int32_t (*avatar_part)(uint16_t item);       // -1 for no avatar item
    uint16_t (*avatar_item)(int32_t part);       // 0 for no item
    int32_t (*emblem_definition)(uint16_t item);  // -1 for no emblem item
    bool (*part_of_item)(uint32_t item, uint32_t* part);  // an item in use and its value (part id, colour)
    // A node effect from the node's locator record (an opaque pointer, null when none
    // started), its end, and its emitter shown or hidden.
    void* (*oso_effect_spawn)(uint32_t instance, int node, const float record[6], int value);
    void (*oso_effect_detach)(void* effect);
    void (*oso_effect_enable)(void* effect, bool on);
    // Chip table row 0..318: its four effect values and type code (the robot parts'
    // parameter ranges); false when absent.
    bool (*chip_values)(int chip, float values[4], int* type);

    // The part actions (model/robact.h). The effect table: word w of an effect id's row (0
    // when absent) and the row's type; whether the effects run; a cartridge case; the
    // effect switcher of a hand weapon's state block.
    int32_t (*effect_row_word)(int effect_id, int word);
    int (*effect_row_type)(int effect_id);
    bool (*effects_running)();
    void (*spawn_cartridge)(const EfcCartridgeArgs& args);
    void (*effect_switch)(const RobEffectSwitchRequest& req, RobEffectState& state);
    // The drones' chain effects: spawn (0 when none), alive, finished, active switch, kill.
    uint32_t (*chain_spawn)(int effect_id, uint32_t object, uint32_t source, uint32_t target);
    bool (*chain_alive)(uint32_t effect);
    bool (*chain_finished)(uint32_t effect);
    void (*chain_active)(uint32_t effect, bool on);
    void (*chain_kill)(uint32_t effect);
    // Players (an action's argument): flags word, weapon firing, in a machine, simulated
    // here, the current weapon's state block (8 bytes: bytes 4..6 the cartridge range).
    uint32_t (*player_flags)(int player);
    bool (*player_firing)(int player, int weapon_id, bool second_test);
    bool (*player_in_machine)(int player);
    bool (*player_here)(int player);
    bool (*player_weapon_block)(int player, uint8_t out[8]);
    // The weapon table: word w of row `row` (0..1010) as a float and as an integer.
    float (*weapon_float)(int row, int word);
    int32_t (*weapon_int)(int row, int word);
    // The gun unit's own weapon unit (0 none), its player's target search from the gun's matrix
    // (the field equipment's: target classes sel_a, filter mode sel_b) and firing.
    uint32_t (*unit_create)(int player, int weapon_id, uint32_t action);
    void (*unit_free)(uint32_t unit);
    bool (*unit_target)(int player, const Mat4& from, float half_angle, float vertical, uint32_t sel_a,
                        uint32_t sel_b, Vec3* out);
    bool (*unit_fire)(uint32_t unit, const Vec3& at);

    // The collision world: the field equipment's item owners (ignore mode 1) and the
    // effects' surface marks on a mesh that goes away.
    int (*item_owner_player)(uint32_t key);  // -1 when none
    void (*effect_marks_remove)(uint32_t field_body);

    // The scenes above the models: a new scene-object instance's scene events (false: not
    // added), and the environment's turning matrix `record` (0..1) loaded as the texture matrix for
    // the robots' scrolling slots (render thread, reads only).
    bool (*scene_event_add)(const OsoSceneEvent& event);
    void (*env_anim_matrix_load)(int record);
};

ModelImports& model_imports();
const ModelImports& model_imports_defaults();

// Start-up (model_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void model_install();
void model_imports_check(ImportsRows& rows);
