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
    bool (*behaviour)(ArmsBehaviour which, ArmsUnit& unit) = nullptr;
    uint32_t (*bullet_effect)(BulletEffect which, const BulletWork& b, bool final_hit) = nullptr;
    void (*object_hit)(const BulletObjectHit& hit) = nullptr;
    // Every cabinet: a bullet struck an item (shields ripple, flare shells burst).
    bool (*item_bullet_hit)(const void* bullet, uint32_t key) = nullptr;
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

    // Part-model actions of a slot's part: the pair words (beam and remote switches),
    // the shown level (combo stages), the wire pointed back at its owner (false: refused).
    void (*part_pair)(uint32_t model, int a, int b) = nullptr;
    void (*part_level)(uint32_t model, int level) = nullptr;
    bool (*part_link_back)(uint32_t model, int owner) = nullptr;
    // The attack effect of a melee contact and the HUD's attacker mark on the target.
    void (*attack_effect)(uint32_t target, int owner, int arms_id, int flag, int part) = nullptr;
    void (*hud_mark_attacker)(uint32_t target, int owner, int arms_id) = nullptr;
    // Strike designation: the pilot's HUD (-1 off, 0 not chosen, 1 chosen with x and z)
    // and a bot's choice; the HUD's designation mode, shot notices and strike warnings;
    // the comm exchange's messages.
    int (*hud_strike_point)(Vec3& out) = nullptr;
    int (*bot_strike_point)(int bot, Vec3& out) = nullptr;
    void (*hud_strike_mode)(bool on, float radius, int arms_id) = nullptr;
    void (*hud_shot_notice_add)(int variant, int arms_id, int owner, uint32_t owner_id, const Vec3& point) = nullptr;
    void (*hud_shot_notice_time)(int owner) = nullptr;
    void (*hud_strike_warning_add)(int owner, uint32_t owner_id, const Vec3& point, int arms_id, int variant) = nullptr;
    void (*comm_post_message)(int message, int owner) = nullptr;
    // The battle-state word's suspension bit (0x100): special arms wait while it is set.
    bool (*battle_suspended)() = nullptr;
    // Owner questions the player records do not answer yet: the upper-body action 4 and
    // the controller and level factors of melee damage (null: false, 1, 1).
    bool (*upper_action_is4)(int owner) = nullptr;
    float (*ctrl_factor)(int owner, int scale_arg) = nullptr;
    float (*level_factor)(int owner) = nullptr;
    // Machines and field objects for the link and repair arms: life ratio, type class
    // (machines), status and flag word (field objects); false when not found.
    bool (*machine_state)(uint32_t handle, float& life_ratio, int& type_class) = nullptr;
    bool (*field_object_state)(uint32_t handle, float& life_ratio, int& status, uint32_t& flag_word) = nullptr;
    // Requested arms: control-point values of a team (-1: the total) and core values,
    // the comm exchange (false: not accepted) and the bots' notice, scene-object
    // instances (handle 0 creates, a negative fade destroys; answers the handle), and
    // whether the part action of the weapon the owner holds is playing.
    float (*ctpt_team_value)(int team) = nullptr;
    float (*core_value)(int team) = nullptr;
    bool (*comm_send)(int message, int owner, int to) = nullptr;
    void (*bot_notice)(int bot, int message) = nullptr;
    uint32_t (*scene_object)(uint32_t handle, uint32_t model, const Vec3& pos, const Vec3& rot, float fade) = nullptr;
    bool (*weapon_action_playing)(int owner) = nullptr;
    // The timed link task ("ATOB"): add a link (target, source, kind, frames, arms id,
    // value, two words; false without the task) and count a target's links of a kind from
    // a source (-1: any).
    bool (*atob_link_add)(uint32_t target, uint32_t source, int kind, float frames, int arms_id, int value, int w1,
                          int w2) = nullptr;
    int (*atob_link_count)(int kind, uint32_t target, uint32_t source) = nullptr;
    // Removes a target's links of a kind from a source (false without the task).
    bool (*atob_link_remove)(uint32_t target, uint32_t source, int kind) = nullptr;
    // The machine on the sight ray of an owner (sight point in pixels from the screen
    // centre, view depth): its index (-1 none) and position.
    int (*machine_find_on_sight)(int owner, const float sight[2], float depth, Vec3& pos) = nullptr;
    // Trajectory guide of group 41 (show false: destroyed) and the sight's overlay word.
    void (*trajectory_guide)(bool show, const Vec3* points, int count, float brightness) = nullptr;
    // The pilot's record states that hide the enemy-direction arrow (null: never hidden).
    bool (*direction_arrow_hidden)(int pilot) = nullptr;
    // Sight questions: whether the pilot has placed objects of an arms (items of its group
    // 17 count, or of the item kind naming it for group 72), the pilot's ground lock point,
    // and whether an enemy unit or enemy object still has life (null: no, none, no).
    bool (*placed_objects)(int pilot, int arms_id, int group) = nullptr;
    bool (*ground_lock_point)(int pilot, Vec3& out) = nullptr;
    bool (*enemy_alive)(uint32_t handle) = nullptr;
    // Whether an item of the arms' item kind that this cabinet's pilot placed stands ready
    // (states 1..3): the vehicle it calls (null: none).
    bool (*vehicle_item_ready)(int arms_id) = nullptr;
    // Whether field objects may be drawn (a cut-scene may hide them; null: yes).
    bool (*field_objects_visible)() = nullptr;
};

void arms_set_links(const ArmsLinks& links);
const ArmsLinks& arms_links();
