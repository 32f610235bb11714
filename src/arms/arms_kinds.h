// What the weapon code exchanges with its neighbours: the special behaviours it
// dispatches, the effects of a bullet, direct hits on objects and items to create; and the
// questions to its neighbours, some of whose owners give no answer yet (the neutral one is
// taken).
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

// What the weapon code asks of its neighbours. The battle is held while the battle HUD's
// battle-over bit is set: special arms wait and charge sounds are silent.
bool arms_battle_suspended();
// The answers whose owners give none yet, each with its neutral value:
// the part-model actions of a slot's part, the pair words of the beam and remote switches
// and the wire pointed back at its owner (the robot's part models play no actions yet:
// nothing to set, and nothing refuses the wire);
void arms_part_pair(uint32_t model, int a, int b);
bool arms_part_link_back(uint32_t model, int owner);
// the pilot's record states that hide the enemy-direction arrow (the records keep none:
// never hidden) and the pilot's ground lock point (none).
bool arms_direction_arrow_hidden(int pilot);
bool arms_ground_lock_point(int pilot, Vec3& out);
