// What the weapon and bullet code calls in subsystems that are not built yet (field
// equipment, objectives, effects, the weapon display and the special behaviours of the
// melee, strike, remote and equipment arms). Every entry may be null: nothing happens
// and the neutral answer is taken. Installed once at start-up; tests install fakes.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct ArmsUnit;
struct BulletWork;
class AbstractNetForm;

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

enum class BulletEffect { Impact, Trail, MuzzleFlash, Cartridge };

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
    bool (*behaviour)(ArmsBehaviour which, ArmsUnit& unit) = nullptr;
    uint32_t (*bullet_effect)(BulletEffect which, const BulletWork& b, bool final_hit) = nullptr;
    void (*object_hit)(const BulletObjectHit& hit) = nullptr;
    // Items: creation (the new handle, -1 refused), counts and limits of an owner's kind.
    uint32_t (*item_create)(const ArmsItemCreate& item) = nullptr;
    int (*item_count_of)(int owner, int kind) = nullptr;
    int (*item_kind_limit)(int kind) = nullptr;
    void (*item_trim_owner_kind)(int owner, int kind, int keep) = nullptr;
    void (*item_trigger_owner)(int owner, uint32_t class_mask) = nullptr;
    void (*item_recall_owner)(int owner, uint32_t class_mask) = nullptr;
    // The part model's shoot action for a muzzle.
    void (*part_shoot)(uint32_t model, int muzzle) = nullptr;
    // The camera eye (the listener of fly-by sounds and the own player's view ray).
    bool (*camera_eye)(Vec3& out) = nullptr;
    // The friendly-fire bit of the current rule.
    bool (*friendly_fire)() = nullptr;
    // Sees every form the weapon code queues (tests, the packet recorder).
    void (*queued_form)(const AbstractNetForm& form) = nullptr;
};

void arms_set_links(const ArmsLinks& links);
const ArmsLinks& arms_links();
