// Part actions: the animated pieces of equipment a robot model carries (hand weapons,
// shields, booster packs, deployable units, the invisible props of close-combat moves).
// Each owns up to four scene-object instances glued to slots of the robot's motion body,
// plays their named motions on request and copies the robot's look onto them every frame;
// its kind (props catalogue) adds behaviour. A pool of 384 reached through generation-
// checked handles; a stale handle makes every call do nothing. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "core/neighbour_types.h"
#include "model/scnobj.h"

using RobActHandle = uint32_t;  // generation << 16 | slot; 0 none
constexpr int ROB_ACT_POOL = 384;

struct RobModel;
struct RobBladeSweep;
struct PropsDef;

enum : uint32_t {
    RA_IN_USE = 0x1, RA_UPDATED = 0x2, RA_DRAWN = 0x4, RA_DRAW_UNFORCED = 0x8, RA_MARK = 0x10,
    RA_ROOT_SHOWN = 0x20, RA_SETUP_REQ = 0x40, RA_SETUP_PREV = 0x80, RA_FOLLOW_FLASH = 0x100,
    RA_WAS_SETUP = 0x200, RA_HELD = 0x400, RA_SETUP = 0x800, RA_POSE_MASK = 0x7000, RA_HELD_PREV = 0x8000,
    RA_CHARGING = 0x10000, RA_ACTION_MODE = 0x20000, RA_ACTION_REQ = 0x40000, RA_HOLD_REQ = 0x80000,
    RA_HIDE_ROOT = 0x100000, RA_IN_HAND = 0x200000, RA_FREEZE_CHARGE = 0x400000, RA_LEVEL_CHANGED = 0x800000,
    RA_GRIP_REQ = 0x1000000, RA_CATCH_CURRENT = 0x2000000,
};

// One effect-switch block per pair-0 member, owned by the effect switcher.
struct RobEffectState {
    uint8_t prev_step = 5, step = 1, switch_flags = 0, spare = 0;
    int32_t weapon_index = 0;
    int32_t spare_words[2] = {0, 0};
};

struct RobKindWork {
    virtual ~RobKindWork() = default;
};

struct RobPartAction {
    uint32_t flags = 0;
    uint32_t handle = 0;
    RobModel* owner = nullptr;
    int32_t props = 0;
    const PropsDef* props_row = nullptr;
    int32_t mode = 0;  // 0 held (pair 0 on the hand slots), 1 mounted
    float fade = 1, fade_speed = 0, alpha_factor = 1, fade_alpha = 1, charge_time = 1;
    int32_t argument = -1;
    int32_t level = 0, level_prev = 0;
    float shot_frame = 0;
    OsoHandle instances[4] = {0, 0, 0, 0};  // pair 0 member 0, 1; pair 1 member 0, 1
    RobEffectState effect[2];
    alignas(64) Mat4 attach[4];  // each on a cache line of its own (written every frame)
    RobKindWork* kind_work = nullptr;
    // The hold motion's name and the catch motion the update found on pair 0's first
    // instance `names_for` at level `names_level` (a live instance's motions stay the same).
    OsoHandle names_for = 0;
    int32_t names_level = -1;
    const char* hold_name = nullptr;
    const OsoMotionRecord* catch_record = nullptr;
};

// What a hand weapon's effect switch hands the effect switcher (model/model_imports.h holds
// what the part actions ask of effects, players and weapons).
struct RobEffectSwitchRequest {
    int32_t step = 0;
    int node_count[2] = {0, 0};
    Mat4 nodes[2][2];
    int32_t target = 0;
    const void* effect_row = nullptr;
    uint8_t freeze = 0, options[3] = {0, 0, 0};
};

// Pool and lifecycle.
bool rob_act_pool_init();
void rob_act_pool_free();
int rob_act_live_count();
void rob_act_set_node_scale(float s);  // pool-wide grip scale override (1.0 none)
RobActHandle rob_act_create(int props, RobModel* owner, int argument);
void rob_act_destroy(RobActHandle h);
bool rob_act_update(RobActHandle h);
bool rob_act_draw(RobActHandle h, bool force);
RobPartAction* rob_act_get(RobActHandle h);  // null when not valid

// Requests.
void rob_act_update_motion(RobActHandle h, bool catch_it, float duration);
void rob_act_setup(RobActHandle h, bool setup, float duration);
void rob_act_catch_if_able(RobActHandle h, float duration);
void rob_act_setup_if_able(RobActHandle h, float duration);
void rob_act_shoot(RobActHandle h, int index, bool forward, float duration);
// Plays "reload0"; with a cartridge (the five words of the firing slot's muzzle reference, see
// EfcCartridgeArgs) and no_cartridge false, a case of arms b for owner a leaves the muzzle.
void rob_act_reload(RobActHandle h, const int32_t* cartridge, int a, int b, float duration, bool no_cartridge);
void rob_act_set_pose(RobActHandle h, int pose, bool immediate);
bool rob_act_set_level(int level, RobActHandle h);
void rob_act_request_grip(RobActHandle h);
void rob_act_set_visible(RobActHandle h, bool on);
void rob_act_toggle_mark(RobActHandle h);
void rob_act_set_follow_flash(RobActHandle h, bool on);
void rob_act_set_setup_request(RobActHandle h);  // raises bit 6 for this frame
struct RobEffectCallbackState {
    uint8_t freeze, options[3];
    int32_t target;
    const void* effect_row;
    int32_t step;
};
void rob_act_effect_callback(RobActHandle h, const RobEffectCallbackState& state);

// Queries.
int rob_act_get_props(RobActHandle h);
OsoHandle rob_act_get_instance(RobActHandle h);
bool rob_act_is_visible(RobActHandle h);
bool rob_act_is_held(RobActHandle h);
bool rob_act_is_setup(RobActHandle h);
bool rob_act_was_setup(RobActHandle h);
bool rob_act_is_in_hand(RobActHandle h);
bool rob_act_is_catchable(RobActHandle h);
// Whether a charge motion plays on the part (the one motion its flag word tracks).
bool rob_act_is_playing(RobActHandle h);
int rob_act_count_hand_nodes(RobActHandle h);
int rob_act_count_muzzles(RobActHandle h);
bool rob_act_get_muzzle_matrix(RobActHandle h, int index, Mat4* out);
bool rob_act_get_muzzle_frame(RobActHandle h, int index, Mat4* out);
bool rob_act_get_locator(RobActHandle h, int index, Mat4* out);
// One of the two muzzle nodes (0 or 1) of a weapon part, with no fallback: false when the
// part has no such node.
bool rob_act_get_node_matrix(RobActHandle h, int node, Mat4* out);
bool rob_act_get_base_matrix(Mat4* out, RobActHandle h);
bool rob_act_has_indexed_node(RobActHandle h, int slot);
bool rob_act_indexed_node_query(RobActHandle h, int member, int slot, Mat4* out);
int rob_act_collect_locators(RobActHandle h, int count, Mat4* out);
// Plays a motion on a pair (or both: pair -1); true when a member started it.
bool rob_act_play_pair(int pair, RobPartAction* a, const char* name, float duration, float direction, bool forced,
                       float blend);
bool rob_act_play(RobPartAction* a, const char* name, float duration, float direction, bool forced, float blend);

// Kinds (the kind table and the kind-specific accessors).
constexpr int PROPS_KINDS = 15;
// The kind's own steps of a part action (create, destroy, update); nothing outside 0..14.
void rob_act_kind_create(RobPartAction& a);
void rob_act_kind_destroy(RobPartAction& a);
void rob_act_kind_update(RobPartAction& a);
int rob_act_kind_of(const RobPartAction& a);      // -1 when the row has no kind

void rob_act_bit_launch(RobActHandle h, const Vec3& target, bool on);
int rob_act_bit_state(RobActHandle h);
void rob_act_held_effect_refresh(RobActHandle h);
void rob_act_effect_switch(RobActHandle h, bool on);
OsoHandle rob_act_bits_instance(RobActHandle h);
int rob_act_bits_take(RobActHandle h);
bool rob_act_bits_release(RobActHandle h, int index);
int rob_act_bits_take_in(RobPartAction* a);
bool rob_act_bits_release_in(RobPartAction* a, int index);
bool rob_act_bits_position(const RobPartAction* a, int index, Vec3* out);
int rob_act_bits_free_count(RobActHandle h);
void rob_act_cannon_set_angle(RobActHandle h, float angle);
bool rob_act_is_weapon(const RobPartAction* a);
struct RobBladeSample5 {
    Vec3 pos[5];
    Vec3 rot[5];
};
struct RobBladeBuffer {
    int32_t sample_count = 0;
    int32_t node_count = 0;
    int32_t nodes[5] = {0, 0, 0, 0, 0};
    RobBladeSample5 samples[4];
};
struct RobBladeSweepOut {
    int32_t count;
    int32_t first_word;
    const RobBladeSample5* samples;
    int32_t attack[3];
};
bool rob_act_blade_sweep(const RobPartAction* a, int blade, int member, int list, RobBladeSweepOut* out);
bool rob_act_get_blade_sweep(RobActHandle h, int key, RobBladeSweepOut* out);
bool rob_act_drone_target(RobActHandle h, int request, uint32_t source, uint32_t target, bool cancel);
bool rob_act_drone_active(RobActHandle h);
void rob_act_drone_stop(RobActHandle h);
void rob_act_blz_fire(RobActHandle h, bool first, bool second);
int rob_act_blz_state(RobActHandle h);  // -1 when not a fire-cycle action
// The thrust unit's and melee's requests written by the robot effect.
bool rob_act_thrust_request(RobActHandle h, int k, int value);
void rob_act_thrust_open(RobActHandle h, bool open);
int rob_act_gun_state(RobActHandle h);  // -1 when not a gun unit

// Shared operations of the kinds.
// A one-shot cue at a point, or a held loop placed there (its node, null when none).
void* rob_act_play_sound(int32_t cue, const Vec3& at, bool looping);
void rob_act_place_sound(void* node, const Vec3& at, float volume);
void rob_act_release_sound(void** slot);
void rob_act_place_grip(RobPartAction& a, OsoHandle inst);
bool rob_act_player_firing(const RobPartAction& a);
bool rob_act_aimed_muzzle(RobPartAction& a, Mat4* out);
int rob_act_sound_for(int weapon_id, int which);
// Binds (record) or detaches (effect < 0) an effect at a node with the neutral fade block.
void rob_act_bind_effect(OsoHandle inst, int node, int32_t effect, const uint8_t flags[4], int value);
int32_t rob_act_effect_of(int effect_id, int word);  // the effect-table word, 0 without links
float rob_act_frame_step();
// The blade of the model's melee weapon for an attack key, as the robot hit tests read it;
// false without a weapon part action or a blade for the key.
bool rob_act_blade_for_hits(const RobModel* m, int attack_key, RobBladeSweep* out);
