// Robot models: the drawable, animated figures of the battle (piloted robots assembled
// from exchangeable parts, and the two crew figures). Owners create one, set its kind,
// parts and stance, write its position and angles every frame and let the robot-model
// task update and draw it. Hit volumes and ground contact are read from the same record.
// A pool of 48; every call takes the model first and does nothing for null. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "model/material_state.h"

constexpr int ROB_MODEL_POOL = 48, ROB_ACTIONS_MAX = 8, ROB_STANCES = 21, ROB_HAND_SHAPES = 14;

enum : uint32_t {
    RM_VISIBLE = 0x2,
    RM_CULL = 0x4,
    RM_ROOT_MOTION = 0x20,
    RM_OWNER_ANGLES = 0x100,
    RM_NEVER_CULLED = 0x200,
    RM_MASK_MARKED = 0x400,
    RM_REQ_HIDE_LEGS = 0x800,
    RM_DRAWN = 0x2000,
    RM_FROZEN = 0x4000,
    RM_FIXED_HANDS = 0x8000,
    RM_SKIP_PROBE = 0x10000,
    RM_LOCK_X = 0x20000,
    RM_LOCK_Z = 0x40000,
    RM_OWN_ROBOT = 0x80000,
    RM_WRAP_ROOT = 0x100000,
    RM_SINGLE = 0x200000,
    RM_FADE = 0x400000,
    RM_EXTRAS = 0x800000,
    RM_REQ_DRAWN = 0x2000000,
    RM_REQ_UPDATE = 0x40000000,
    RM_REQ_MODE = 0x80000000,
};

// One bone-attached sphere of a culling or hit list; lists end with bone -1.
struct RobSphere {
    int32_t bone;
    uint32_t flags;  // 0x400: skipped while the model's flag 0x400 is set
    float x, y, z, radius;
};

struct RobKindRow {
    int32_t crew_set;  // -1 for robot kinds
    uint8_t robot;
    uint8_t reserved;
    int8_t body_type;
    int8_t upper_stance;
    const RobSphere* cull;
    const RobSphere* hit;
    float scale;
    const char* lookup;
};
extern const RobKindRow kRobKinds[6];

// Ground under the centre and both feet (centre, left, right).
struct RobGround {
    uint32_t hit_id[3];
    uint32_t owner[3];
    Vec3 point[3];
    float height_limit;
    int32_t reserved;
};

struct RobModel {
    uint32_t flags, flags_prev;
    uint8_t index, in_use;
    int8_t kind;
    uint8_t kind_reserved;
    float colour[4];
    float emission;
    float fade;
    uint32_t hidden_slots;
    Vec3 root_values[8];
    float scale, scale2;
    Vec3 root_motion_factor;
    Vec3 position_out, angles_out;
    Vec3 position, angles;  // written by the owner: position; pitch, yaw, roll
    Mat4 root_matrix;
    const RobKindRow* kind_row;
    int32_t render_class;
    int32_t shadow_caster_id;
    float alpha, alpha_min;
    int32_t light_set;
    uint8_t hand_shape[2];
    int32_t action_count;
    uint32_t actions[ROB_ACTIONS_MAX];
    int32_t body;
    int32_t body_request;
    OsoFade flash;      // the material flash: requested and current kind, enable, timer, value, floor, weight
    OsoScroll scroll;   // texture scroll: turns per second of u; v one turn a second
    uint32_t effect_slots;
    uint8_t highlight;
    uint32_t parts[8];  // slots 0..6; word 7 the emblem image (0 = none)
    int16_t lod, lod_draw;
    int32_t view_class;
    RobGround ground;
    uint32_t motion_id;
    float motion_frame;
    alignas(64) Mat4 bone3;  // with bone12, each on a cache line of its own (copied every frame)
    Mat4 bone12;
    int32_t held_item, held_item_applied;
    OsoColourAnim pulse;  // the colour pulse the material effect drives (copied onto part actions)
    int32_t avatar_key;   // the pilot's avatar shown with a menu preview, -1 none
    float display[5];     // a menu preview's display parameters (0 outside previews)
    // The look a cut-scene asks of the figure (0 at creation): display mode and level, effect
    // mode and level. Kept here for the drawing; nothing else reads them.
    uint8_t display_mode;
    float display_level;
    float effect_mode, effect_level;
    int32_t face[2];  // the face variant at index 0 and 1
};

// Task and pool.
void rob_model_task_open();
void rob_model_task_init();  // data files, pools; also what the task's start runs
void rob_model_task_exit();
void rob_model_task_update();
void rob_model_task_draw();
RobModel* rob_model_at(int index);  // an in-use model or null

RobModel* rob_model_create();
bool rob_model_destroy(RobModel* m);
bool rob_model_set_kind(RobModel* m, int kind);
uint32_t rob_model_set_part(int slot, RobModel* m, uint32_t part);
int rob_model_set_hand(int hand, RobModel* m, int shape);
void rob_model_set_pose(RobModel* m, int stance);
void rob_model_play(RobModel* m, uint32_t lower, uint32_t upper);
int rob_model_kind_by_name(const char* text);
void rob_model_update(RobModel* m);
void rob_model_set_matrix(RobModel* m, const Mat4* matrix);
// The upper body turns toward the rotation of (0, 0, -1) by the angles (pitch, yaw, roll),
// for this frame's update (the owner sets it every frame it aims).
void rob_model_set_aim(RobModel* m, const Vec3& angles);
const Mat4* rob_model_bone_matrix(const RobModel* m, int bone);
bool rob_model_copy_bone_matrix(const RobModel* m, int bone, Mat4* out);
const Vec3* rob_model_get_position(Vec3* out, RobModel* m);
const Vec3* rob_model_get_angles(Vec3* out, RobModel* m);
bool rob_model_mount_matrix(const RobModel* m, Mat4* out);
int rob_model_locators(const RobModel* m, Mat4* out, int max);
void rob_model_set_flash(RobModel* m, uint8_t kind, float value);
void rob_model_set_flash_weight(RobModel* m, float value);
// The cut-scene look: display mode with its level (clamped to 0..1), effect mode and level.
void rob_model_set_display_mode(RobModel* m, int mode);
void rob_model_set_display_level(RobModel* m, float level);
void rob_model_set_effect(RobModel* m, float mode, float level);
// The face variant at index 0..1 (other indexes change nothing).
void rob_model_set_face(RobModel* m, int index, int variant);
bool rob_model_is_root_bone(int bone);
int rob_model_body_level(const RobModel* m);
// Projected size in pixels of a world sphere on the model's camera (slot 4 for the second
// view); negative outside the view or without a camera.
float rob_model_view_size(const RobModel* m, const Vec3& world, float r);
void rob_model_set_effect_slots(int group, RobModel* m, bool on);
// Part actions attached to a model (at most 8): props row numbers are the action types.
uint32_t rob_model_push_part(RobModel* m, int type, int argument);
bool rob_model_pop_part(RobModel* m);
bool rob_model_remove_part(RobModel* m, int group);  // the props rows' type
bool rob_model_remove_actions_of_type(RobModel* m, int type);
uint32_t rob_act_find_by_value(RobModel* m, int type);
uint32_t rob_model_find_melee_action(RobModel* m);
uint32_t rob_model_find_weapon_action(RobModel* m);
int rob_model_locator_list(int first, RobModel* m, Mat4* list);
// Builds the model from four customise item pairs (head, body, arms, legs): the first item
// of a pair names the parts-data row, the second the character (both through the customise
// item lookup of the robot parts data); returns the booster action pushed.
uint32_t rob_model_setup_parts(RobModel* m, const uint16_t items[4][2]);
// The kind (bits 28..31) of the part a customise pair makes; 2 for a missing item or part.
int rob_model_kind_of_items(const uint16_t pair[2]);
// A pending impulse on link `slot` of the model's joint chains; false without chains.
bool rob_model_chain_impulse(RobModel* m, int slot, const Vec3& impulse);
struct RobPartAction;
uint32_t rob_model_part_value(const RobPartAction* a);
void rob_model_step_flash(RobModel* m);
const Mat4* rob_model_world_root(const RobModel* m);

// Ground contact, fade and alpha.
void rob_model_probe_ground(RobModel* m);
float rob_model_surface_alpha(RobModel* m);
void rob_model_update_effects(RobModel* m);
const RobGround* rob_model_get_ground(RobGround* out, RobModel* m);
void rob_ground_copy(RobGround* out, const RobGround* in);

// Hit volumes.
struct RobQuery {
    Vec3 c;
    float r;
};
bool rob_model_bound_sphere(const RobModel* m, RobQuery* out);
// The size row: half widths (x, z: the culling sphere's reach) and height (y: the top of the
// head's hit spheres above the body's placement, in the last pose); false without a kind row
// or a body.
bool rob_model_size(const RobModel* m, Vec3* out);
bool rob_hit_sphere_vs_cull(const RobQuery& q, const RobModel* m);
bool rob_hit_sphere(const RobQuery& q, const RobModel* m, int* bone, RobQuery* out);
bool rob_hit_cull_callback(bool (*fn)(const RobQuery& s, void* user), void* user, const RobModel* m);
bool rob_hit_spheres_callback(bool (*fn)(const RobQuery& s, void* user), void* user, const RobModel* m);
bool rob_hit_group_test(const RobModel* m, const RobQuery& q, Vec3* point, Vec3* normal, int* bone, int filter,
                        bool precise, int group, const Vec3* reference);
bool rob_hit_ray_groups(bool precise, int filter, const RobModel* m, const RobQuery& q, Vec3* point, Vec3* normal,
                        int* bone);
int rob_bone_group(int bone);
// A quad swept along a segment: start point, half extent there, end point, half extent there.
struct RobQuad {
    Vec3 start, start_half, end, end_half;
};
bool rob_hit_box(const RobQuad& q, const RobModel* m, int* bone, Vec3* normal);
// The blade sweep of a model's melee weapon for an attack key: samples of the blade's base
// and tip, the thickness behind and in front of its plane and the tip's radius.
struct RobBladeSample {
    Vec3 base, tip;
};
struct RobBladeSweep {
    int count;
    const RobBladeSample* samples;
    float front, back, tip_radius;
};
// The melee tests take the blade of the model's weapon part action (robact.h); a model
// without a melee weapon for the key never hits.
bool rob_hit_melee(const RobModel* attacker, const RobModel* target, Vec3* point, int* bone, int attack_key);
bool rob_hit_trail_vs_sphere(const RobModel* m, const RobQuery& q, Vec3* point, int attack_key);
// The same tests with a given blade sweep (at least two samples to hit).
bool rob_hit_melee_sweep(const RobBladeSweep& sweep, const RobModel* attacker, const RobModel* target, Vec3* point,
                         int* bone);
bool rob_hit_trail_sweep(const RobBladeSweep& sweep, const RobModel* m, const RobQuery& q, Vec3* point);
// disc: centred screen x, y (pixels, y up) and radius in pixels.
bool rob_model_pick_screen(const float disc[3], const RobModel* m, Vec3* point, int* bone);
// World sphere of hit sphere i of the model's list; false past the end of the list.
bool rob_hit_sphere_world(const RobModel* m, int i, RobQuery* out, int* bone);
int rob_hit_sphere_count(const RobModel* m);
// The nearest unmasked hit sphere along a..b swept with radius r, once the culling sphere is
// touched (r 0: a plain segment, which misses a sphere it starts inside): its entry point
// and the normal there. first: stop at the first sphere touched rather than the nearest.
bool rob_hit_nearest_along(const RobModel* m, const Vec3& a, const Vec3& b, float r, bool first, Vec3* point,
                           Vec3* normal);
bool rob_hit_sphere_masked(const RobModel* m, int i);  // skipped while the model's flag 0x400 is set
// A segment against the model's hit spheres, bone groups 0 to 3 in turn: the first entry
// point along the segment within the first group touched, the surface normal there and
// the bone (the part). False when nothing is touched.
bool robmodel_part_hit_segment(const RobModel* m, const Vec3& from, const Vec3& to, Vec3* point, Vec3* normal,
                               int* part);
// Parts whose hits are critical: parts 0 and 1 (the head group).
bool weak_part_test(int part);

// Drawing.
bool rob_model_cull(RobModel* m);
void rob_model_draw(RobModel* m);
bool rob_model_is_loading(const RobModel* m);
int rob_model_select_lod(RobModel* m);
void rob_model_draw_extras(RobModel* m);
void rob_model_draw_body(RobModel* m);  // the palette, the parameter block and the parts
void rob_model_draw_actions(RobModel* m, bool drawn);
void rob_model_draw_blob_shadow(RobModel* m);
void rob_model_draw_foot_shadows(RobModel* m);
// Turns m's rotation so that its Y axis lies along the unit vector v.
void rob_model_align_to_dir(Mat4& m, const Vec3& v);
void rob_model_lookup_emblems();  // the emblem texture ids, once the texture dictionary is up
// The draw parameter block of one model and frame (read by the render-side hooks).
struct RobDrawBlock {
    float fade;
    uint32_t effect_slots;
    OsoFade flash;
    uint32_t highlight;
    int32_t light_set;
    float pulse[4];
    OsoScroll scroll;
    uint32_t marked_slots;
    float emission;
};
static_assert(sizeof(RobDrawBlock) == 68, "the block is 17 words");
// Offset of the last drawn model's block in the game slot's draw buffer; all ones when none.
uint32_t rob_model_last_block();

