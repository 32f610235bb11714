// Scene objects: the animated models of the world that are not robots. Object
// descriptions come from scene-object files (rom/oso/), parsed once into records with
// every offset, count and node link checked; instances live in a pool of 512 reached only
// through generation-checked handles, so a handle kept after its instance died is refused
// by every call. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"
#include "model/material_state.h"

using OsoHandle = uint32_t;    // generation << 16 | slot; 0 = none
using OsoObjectId = uint32_t;  // file << 20 | description << 8

constexpr int OSO_FILES = 82, OSO_STAGES = 237, OSO_INSTANCES = 512, OSO_NODES = 8192, OSO_MATERIALS = 2048;
constexpr int OSO_ENTRIES = 4, OSO_INDEX_SLOTS = 64, OSO_TEX_SLOTS = 5;
constexpr OsoObjectId OSO_ID_LIMIT = uint32_t(OSO_FILES) << 20;

struct OsoKey {  // the spline service's key layout
    float time, value, in_tangent, out_tangent;
};
struct OsoChannel {
    int16_t kind = 0;
    int8_t mode = 0;  // 1: cyclic
    std::vector<OsoKey> keys;
};
struct OsoTexSlot {
    std::string name;  // empty: no slot
    int32_t id = -1;
};
struct OsoColShape {
    uint8_t kind = 0, flags = 0, group = 0;
    float sphere[4] = {0, 0, 0, 0};  // kind 2
    uint32_t model_flags = 0;        // kinds 4, 5
    uint32_t model_id = 0;
};
struct OsoFileNode {
    uint32_t flags = 0;
    uint8_t frames_per_step = 0;
    std::string mesh_name;  // lower-cased
    int32_t mesh_id = -1;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, scale{1, 1, 1};
    int16_t switch_count = 0;
    int32_t child = -1, sibling = -1;  // indices into the description's node array
    int32_t parent = -1;               // -1: the entry's tree root (child of the instance root)
    std::vector<OsoChannel> channels;
    std::string name;
    std::vector<OsoTexSlot> tex_slots;  // 0 or 5
    std::vector<OsoColShape> shapes;
    float sphere[4] = {0, 0, 0, 0};
};
struct OsoMotionRecord {
    uint32_t flags = 0;
    float start = 0, end = 0;
    std::string name;
};
struct OsoEntry {
    int32_t kind = 0;
    int32_t node_count = 0;
    int32_t root = -1;  // index into the description's node array
    float start = 0, end = 0;
    std::vector<OsoMotionRecord> motions;
    uint8_t index_table[OSO_INDEX_SLOTS] = {};
};
struct OsoMaterial {
    int16_t key = 0;
    std::string name;
    std::vector<OsoChannel> channels;
    std::vector<OsoTexSlot> tex_slots;
};
struct OsoDescription {
    std::vector<OsoEntry> entries;  // at most 4
    uint32_t total_nodes = 0;       // file nodes of all entries; an instance takes this plus one
    std::string name;
    std::vector<uint8_t> named_nodes;
    std::vector<OsoMaterial> materials;
    std::vector<OsoFileNode> nodes;  // every entry's tree, pre-order, entry by entry
};
struct OsoFile {
    std::vector<OsoDescription> descs;
};

// Mesh and texture names resolve at parse through the object sets' dictionaries (-1 when
// absent), collision models through the field-collision dictionary (0 when absent).
bool oso_parse_file(const uint8_t* data, size_t size, OsoFile& out, std::string& err);

// File table, dictionary and per-stage tables.
const char* oso_file_name(int n);  // null for row 0 and above 81
const char* oso_object_name(OsoObjectId id);  // from the dictionary; null without
int32_t oso_file_object_set(int n);
const char* oso_stage_file_code(int stage);
int oso_stage_file(int stage);
int oso_load_file(int n);  // description count; 0 when missing or refused
bool oso_install_file(int n, const uint8_t* data, size_t size);  // tests and tools
void oso_unload_files();
const OsoDescription* oso_description(OsoObjectId id);
bool oso_dict_load();  // rom/oso/osodb.bin, once
void oso_dict_free();
OsoObjectId oso_object_id_by_name(const char* name);
void oso_object_sets_of(OsoObjectId id, int* count, int32_t* out, int max);
void oso_load_object_sets(OsoObjectId id, bool imm);
void oso_free_object_sets(OsoObjectId id);
bool oso_object_sets_pending(OsoObjectId id);
const std::vector<const char*>* oso_named_node_list(const char* object_name);
int oso_find_node_number(const OsoDescription& d, const char* name);

// Instances.
// One initial scene event of a placement: a unit of the scene event `kind` (0..25; 26 adds
// none) at the first node whose name starts with `node` (null: the root), with its four
// parameters. A list ends at the first record whose `valid` is 0.
struct OsoEventAttach {
    int32_t valid = 0;
    const char* node = nullptr;
    int32_t kind = 26;
    int32_t variant = 0, effect_flags = 0, effect_id = 0, light_id = 0;
};
constexpr int OSO_EVENTS_MAX = 64;  // records read from one list
constexpr int OSO_SCENE_EVENT_KINDS = 26;  // the scene events' table (kinds 0..25)
// What a new instance hands the scene events for one attachment: the seven words of a unit.
struct OsoSceneEvent {
    int32_t kind = 0, variant = 0, effect_flags = 0, effect_id = 0, light_id = 0;
    OsoHandle instance = 0;
    int32_t node = 0;
};

struct OsoDesc {  // placement of one instance
    uint32_t flags = 0;  // 0x400 no collision shapes, 0x800 static mesh shapes, 0x1000 sphere every update
    OsoObjectId id = 0;
    const char* name = nullptr;
    float cull_size = -1;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, scale{1, 1, 1};
    const OsoEventAttach* events = nullptr;  // initial scene events, null none
};

// Three cache lines: what a placement reads of the node, its world matrix, the rest.
struct alignas(64) OsoNode {
    int32_t parent = -1;                // index within the instance's run; -1 for the root
    int32_t child = -1, sibling = -1;   // the same; -1 for none
    uint32_t flags = 0;
    const OsoFileNode* file = nullptr;  // null for the root
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, scale{1, 1, 1};
    int32_t number = 0;
    Mat4 world;
    float blend_shape = 0;              // position in the blend-shape cycle of the children
    void* effect = nullptr;             // bound by the effect locator
    struct OsoInstance* owner = nullptr;
};

struct OsoMaterialState {
    uint32_t flags = 0;  // 0x1 in use, 0x2 colour, 0x4 texture pattern, 0x8 extra, 0x10 << layer offset
    const OsoMaterial* file = nullptr;
    float base[4] = {1, 1, 1, 1};
    float u[OSO_TEX_SLOTS] = {}, v[OSO_TEX_SLOTS] = {};
    int32_t override_id[OSO_TEX_SLOTS] = {-1, -1, -1, -1, -1};
    float anim[4] = {1, 1, 1, 1};
    float extra[3] = {0, 0, 0};
    float result[4] = {1, 1, 1, 1};
};

struct OsoTexOverride {
    uint32_t count = 0;
    uint32_t pair[6][2] = {};  // {texture id, replacement id}
};

enum : uint32_t { OSO_IN_USE = 0x1, OSO_SEQUENCE = 0x2, OSO_SEQUENCE_B = 0x4, OSO_SEQUENCE_REQUEST = 0x8,
                  OSO_POSE_CHANGED = 0x10, OSO_NONUNIT_SCALE = 0x20, OSO_NO_TASK_UPDATE = 0x40,
                  OSO_NO_TASK_DRAW = 0x80, OSO_NEVER_DRAWN = 0x100, OSO_SHADOW = 0x200, OSO_FEATURE_A = 0x400,
                  OSO_TEX_OVERRIDE = 0x1000, OSO_MATERIAL_HOOKS = 0x2000, OSO_SHADOW_TEST = 0x4000,
                  OSO_SKIP_STAGE_TEST = 0x8000, OSO_PLAYING = 0x10000, OSO_STARTED = 0x20000, OSO_HOLD = 0x40000,
                  OSO_LOOP = 0x80000, OSO_DEPTH_CENTRE = 0x100000, OSO_SPHERE_VALID = 0x200000,
                  OSO_SPHERE_DIRTY = 0x400000, OSO_DESTROY_AT_END = 0x2000000, OSO_EVALUATED = 0x4000000,
                  OSO_TREE_CENTER = 0x8000000, OSO_ENV_TEXTURE = 0x10000000, OSO_TINTED = 0x20000000,
                  OSO_SPHERE_AT_DRAW = 0x40000000 };
enum : uint32_t { OSON_IN_USE = 0x1, OSON_HIDDEN = 0x2, OSON_DRAWN = 0x4, OSON_BLEND = 0x8, OSON_WORLD_POS = 0x20,
                  OSON_WORLD_ROT = 0x40, OSON_WORLD_MATRIX = 0x80, OSON_CHANGED = 0x200, OSON_IMMEDIATE = 0x400,
                  OSON_HIDDEN_CHANNEL = 0x800, OSON_BLEND_SHAPE = 0x1000, OSON_HIDDEN_ALWAYS = 0x2000 };

struct ColBody;

// The first two cache lines hold what every frame's motion step reads and writes.
struct alignas(64) OsoInstance {
    int32_t prev = -1, next = -1;  // live list, slot numbers
    OsoHandle handle = 0;
    uint32_t flags = 0;
    uint32_t mode = 4u << 8 | 4u << 29;  // light env, draw layer, layer group, entry kind, shadow, entry
    float time = 0, speed = 1, start = 0, end = 0;
    int32_t loops = 0;
    float blend_duration = 0, blend_remaining = 0;
    int32_t node_first = -1, node_count = 0;
    // Without a display the nodes below the root are placed when first read (most never are):
    // the root's world of the last evaluation (pending_root), the size flag it left, and
    // whether no later motion step has cleared that flag since (oso_settle_worlds).
    bool worlds_pending = false, pending_fresh = false;
    uint32_t pending_nonunit = 0;
    int32_t pending_local_count = 0;  // of pending_locals
    // The nodes an evaluation's walk reaches, in its order, for the root's child it was taken
    // with (-2: not taken): the links below the root never change, so a deferred evaluation
    // goes down this list rather than the tree.
    int32_t walk_order_child = -2;
    std::vector<int32_t> walk_order;
    // Of walk_order, the root and the animated nodes alone, in its order: what a deferred
    // evaluation changes when no node below the root carries a change or blend-shape mark.
    std::vector<int32_t> walk_animated;
    const OsoMotionRecord* motion = nullptr;
    const OsoDescription* desc = nullptr;
    OsoDesc placement;
    int32_t entry_root[OSO_ENTRIES] = {-1, -1, -1, -1};  // node numbers within the run
    int32_t entry_end[OSO_ENTRIES] = {-1, -1, -1, -1};   // one past the tree's last node
    int32_t material_first = -1, material_count = 0;
    int32_t entry = OSO_ENTRIES;                          // current entry; 4 = none
    ColBody* body = nullptr;
    int32_t pass_mask = 1;
    float sphere[4] = {0, 0, 0, 0};
    float brightness = 1;
    OsoFade fade;
    uint8_t force_translucent = 0;
    OsoTexOverride overrides;
    uint32_t attach_parent = 0xFFFFFFFFu;
    int32_t attach_part = 0;
    int32_t tree_center = 0;
    float colour[4] = {1, 1, 1, 1};  // multiplier: tint and alpha
    float extra_value = 0;
    OsoColourAnim colour_anim;
    OsoScroll scroll;
    // A root placed from a world matrix keeps the local matrix its position and scale were
    // taken from; its angles are taken when first read (oso_get_node, the next placement).
    Mat4 root_local;
    bool root_rot_pending = false;
    alignas(64) Mat4 pending_root;
    // The values nodes had when that evaluation left them, before a later write (their
    // placement is the one of those values until the next evaluation).
    struct PendingLocal {
        int32_t node;
        uint32_t flags;
        Vec3 pos, rot, scale;
    };
    PendingLocal pending_locals[4];
};

void oso_pool_init();  // the scene-object task's start: pools, handles, common and stage files
void oso_pool_exit();
// The cull size of instances without their own (pixels of projected diameter; 16 at start,
// 0 culls nothing by size); -1 without the pool.
void oso_set_default_cull(float size);
float oso_default_cull();
bool oso_pool_ready();
void oso_reset_all();
OsoHandle oso_create_desc(const OsoDesc& desc);
OsoHandle oso_create(OsoObjectId id, const Vec3* pos, const Vec3* rot);
OsoHandle oso_create_from_matrix(const Mat4& m, OsoObjectId id);
void oso_task_init();  // the task's start and exit callbacks
void oso_task_exit();
int oso_destroy(OsoHandle* handle);
int oso_free_instance(OsoInstance* inst);
int oso_live_count();
OsoInstance* oso_get_instance(OsoHandle h);
OsoNode* oso_get_node(int n, OsoInstance* inst);
OsoNode* oso_get_node_matrix(int n, OsoHandle h);
// Shows or hides node n (its own hidden flag, as `flags` of oso_get_node would).
void oso_show_node(OsoInstance* inst, int n, bool shown);
OsoMaterialState* oso_get_material(OsoInstance* inst, int m);
ColBody** oso_get_collision_slot(OsoHandle h);
void oso_draw(OsoHandle h, float step);
// The frame step the task and `oso_draw` use (frames; 1.0 at 60 frames per second).
void oso_set_frame_step(float step);

// Motion.
int oso_play_motion(const char* name, OsoHandle h, float speed);
int oso_restart_motion(OsoHandle h, float speed);
bool oso_is_motion(OsoHandle h, const char* name);
bool oso_is_motion_playing(OsoHandle h);
bool oso_has_motion(OsoHandle h, const char* name);
bool oso_get_motion_range(OsoHandle h, const char* name, float* start, float* end);
bool oso_node_in_range(OsoHandle h, const char* name);
int oso_pause_motion(OsoHandle h);
int oso_resume_motion(OsoHandle h);
bool oso_is_sequence_running(OsoHandle h);
float oso_get_motion_time(OsoHandle h);
void oso_set_motion_time(OsoHandle h, float t);
void oso_set_motion_start(OsoHandle h, float t);
void oso_set_motion_end(OsoHandle h, float t);
float oso_get_motion_length(OsoHandle h);
float oso_get_motion_speed(OsoHandle h);
void oso_set_motion_speed(OsoHandle h, float speed);
void oso_set_blend_time(OsoHandle h, float frames);
void oso_stop_looping(OsoHandle h);
void oso_destroy_at_end(OsoHandle h);
const OsoMotionRecord* oso_find_motion(const OsoInstance* inst, int* entry, const char* name);
bool oso_select_entry(OsoInstance* inst, int kind);
void oso_set_entry(OsoInstance* inst, int n);
void oso_start_motion(OsoInstance* inst, const OsoMotionRecord* r);
void oso_motion_step(OsoInstance* inst, float step);
float oso_channel_time(const OsoChannel& c, float time, float loop_offset);
int oso_update_instance(OsoInstance* inst, float step = 1.0f);  // 0 when the instance freed itself

// Nodes.
int oso_find_node_exact(OsoHandle h, const char* name);
int oso_find_node(OsoHandle h, const char* prefix);
int oso_get_node_by_index(Mat4* out, OsoHandle h, int slot);
int oso_get_indexed_node(OsoHandle h, int slot);
int oso_get_named_node(OsoHandle h, int slot);
int oso_get_preset_node(int table, Mat4* out, int index, int* node, OsoHandle h);
int oso_count_preset_nodes(int table, OsoHandle h);
int oso_copy_node_matrix(Mat4* out, int n, OsoHandle h);
void oso_set_node_matrix(OsoHandle h, int n, const Mat4& m);
void oso_set_node_transform(int n, OsoHandle h, const Vec3* pos, const Vec3* rot, const Vec3* scale);
void oso_get_node_transform(int n, OsoHandle h, Vec3* pos, Vec3* rot, Vec3* scale);
void oso_set_node_pos_rot(int n, OsoHandle h, const Vec3* pos, const Vec3* rot);
void oso_get_node_world(int n, OsoHandle h, Vec3* pos, Vec3* rot, Vec3* scale);
int oso_attach(OsoHandle h, const Vec3* pos, const Vec3* rot, uint32_t parent, int part, float scale);
void oso_get_node_sphere(OsoHandle h, float out[4], int n);
void oso_get_node_sphere_world(int n, OsoHandle h, float out[4]);
bool oso_get_bounds(float out[4], OsoHandle h);
uint32_t oso_get_sphere(float out[4], OsoHandle h);
void oso_eval_node_bounds(int n, OsoHandle h, bool scaled);
bool oso_compute_sphere(OsoInstance* inst, bool box);
// Effect locators: the effect side binds, switches and detaches effects at nodes.
int oso_set_effect_locator(int n, OsoHandle h, const float* record, int value);
void oso_enable_effect_locator(OsoHandle h, int n, bool on);
void oso_detach_marks(OsoHandle h);
void oso_detach_tree_marks(OsoNode* node);

// Drawing and appearance.
void oso_task_update();
void oso_task_draw();
void oso_draw_instance(OsoInstance* inst);
void oso_draw_now(OsoHandle h);
void oso_task_create(uint32_t flags);
void oso_step_appearance(OsoInstance* inst, float step);
void oso_set_texture_override(OsoHandle h, const OsoTexOverride* list);
void oso_set_shadow(bool on, OsoHandle h);
void oso_set_fade(OsoHandle h, const OsoFade* fade);
void oso_set_alpha(OsoHandle h, float alpha);
void oso_set_tint(const float rgb[3], OsoHandle h);
void oso_set_draw_value(OsoHandle h, float cull_size);
void oso_set_shadow_test(OsoHandle h, bool on);
void oso_set_skip_stage_test(OsoHandle h);
void oso_set_pass_mask12(OsoHandle h);
void oso_set_draw_layer(OsoHandle h, int layer);
void oso_set_material(OsoHandle h, const OsoColourAnim& rec);
// A side's colour set (0 own side, 1 other side, 2 plain; the stage objectives' team colour
// sets) with its strength times scale x 0.5.
void oso_set_material_scale(OsoHandle h, int set, float scale);
int oso_find_material(const OsoInstance* inst, const char* name);  // -1 when absent
bool oso_set_material_alpha(OsoHandle h, float alpha, const char* name);
bool oso_set_material_colour(OsoHandle h, const float rgb[3], const char* name);
bool oso_set_material_uv(OsoHandle h, int layer, const float uv[2], const char* name);
