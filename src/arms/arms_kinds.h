// What the weapon code exchanges with its neighbours: the special behaviours it
// dispatches, the effects of a bullet, direct hits on objects and items to create; and the
// questions whose owners are not built yet (the HUD's strike designation, notices and
// marks, some owner states of the player records, part-model pair and wire actions and
// scene-object instances). Those entries may be
// null: nothing happens and the neutral answer is taken; tests install fakes.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct ArmsUnit;
struct BulletWork;

// Behaviours of weapon groups whose logic lives with the special arms.
enum class ArmsBehaviour {
    MeleeResolve,
    StrikeUpdate,
    RemoteUpdate,
    RepairField,
    LinkFire,
    RepairFire,
    ToggleEquipment,
    SpecialEnd,
    SightUpdate,
    HudInfoUpdate,
    DisplayDraw,
};

// Effects and models of a bullet; the effect code answers an id (0 none). Warning: the
// strike warning at the target point; NodeMuzzle / NodeImpact: the beam's node effects;
// BeamModel / FieldModel: the beam's and the strike field's model instance.
enum class BulletEffect { Impact, Trail, MuzzleFlash, Cartridge, Warning, NodeMuzzle, NodeImpact, BeamModel, FieldModel };

// A direct hit of a bullet on an object that is not a robot or an enemy.
struct BulletObjectHit {
    int kind;          // handle kind: 1 machine, 2 item, 3 field object, 8 objective, 12 composite
    bool special;      // the alternative rule (group value instead of damage)
    bool part_hit;     // a machine part
    bool remote;       // applied by a cabinet that does not simulate the owner
    int owner;
    uint32_t key;
    int arms_id;
    float multiplier;  // or the group value under the alternative rule
    uint32_t source;
    uint32_t flags;
    bool alt;
};

// An item to create for a deployed arms.
struct ArmsItemCreate {
    uint32_t handle;  // -1: a new one
    int owner;
    int kind;
    uint32_t target_key;
    Vec3 position, direction, motion;
    float speed;
    float life;
    uint32_t flags;
    Vec3 angles;
    uint8_t variant;
    int arms_id;
};

struct ArmsLinks {
    // The battle-state word's suspension bit (0x100): special arms wait, arms sounds
    // are silent while it is set.
    bool (*battle_suspended)() = nullptr;
    // An in-battle cut-scene with its arms-sound mute.
    bool (*cutscene_muted)() = nullptr;
    // Part-model actions of a slot's part: the pair words (beam and remote switches) and
    // the wire pointed back at its owner (false: refused).
    void (*part_pair)(uint32_t model, int a, int b) = nullptr;
    bool (*part_link_back)(uint32_t model, int owner) = nullptr;
    // Whether the part action of the weapon the owner holds is playing.
    bool (*weapon_action_playing)(int owner) = nullptr;
    // Trajectory guide of group 41 (show false: destroyed).
    void (*trajectory_guide)(bool show, const Vec3* points, int count, float brightness) = nullptr;
    // The pilot's record states that hide the enemy-direction arrow (null: never hidden)
    // and the pilot's ground lock point (null: none).
    bool (*direction_arrow_hidden)(int pilot) = nullptr;
    bool (*ground_lock_point)(int pilot, Vec3& out) = nullptr;
};

void arms_set_links(const ArmsLinks& links);
const ArmsLinks& arms_links();
