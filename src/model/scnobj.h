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

// Name resolvers used while a file is prepared; null entries resolve nothing.
struct OsoNames {
    int32_t (*mesh)(const char* name) = nullptr;     // -1 when absent
    int32_t (*texture)(const char* name) = nullptr;  // -1 when absent
    uint32_t (*collision)(const char* name) = nullptr;  // 0 when absent
};
OsoNames oso_default_names();
bool oso_parse_file(const uint8_t* data, size_t size, const OsoNames& names, OsoFile& out, std::string& err);

// File table, dictionary and per-stage tables.
const char* oso_file_name(int n);  // null for row 0 and above 81
int32_t oso_file_object_set(int n);
const char* oso_stage_file_code(int stage);
int oso_stage_file(int stage);
int oso_load_file(int n);  // description count; 0 when missing or refused
bool oso_install_file(int n, const uint8_t* data, size_t size, const OsoNames& names);  // tests and tools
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
struct OsoDesc {  // placement of one instance
    uint32_t flags = 0;
    OsoObjectId id = 0;
    const char* name = nullptr;
    float cull_size = -1;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, scale{1, 1, 1};
};

struct OsoNode {
    int32_t parent = -1;  // index within the instance's run; -1 for the root
    uint32_t flags = 0;
    const OsoFileNode* file = nullptr;  // null for the root
    Vec3 pos{0, 0, 0}, rot{0, 0, 0}, scale{1, 1, 1};
    Mat4 world;
};

enum : uint32_t { OSO_IN_USE = 0x1, OSO_POSE_CHANGED = 0x10, OSO_NONUNIT_SCALE = 0x20, OSO_NO_TASK_UPDATE = 0x40,
                  OSO_NO_TASK_DRAW = 0x80, OSO_NEVER_DRAWN = 0x100, OSO_PLAYING = 0x10000, OSO_STARTED = 0x20000,
                  OSO_HOLD = 0x40000, OSO_LOOP = 0x80000, OSO_DESTROY_AT_END = 0x2000000, OSO_EVALUATED = 0x4000000 };
enum : uint32_t { OSON_IN_USE = 0x1, OSON_HIDDEN = 0x2, OSON_DRAWN = 0x4, OSON_HIDDEN_CHANNEL = 0x800,
                  OSON_HIDDEN_ALWAYS = 0x2000 };

struct OsoInstance {
    int32_t prev = -1, next = -1;  // live list, slot numbers
    OsoHandle handle = 0;
    uint32_t flags = 0;
    const OsoDescription* desc = nullptr;
    OsoDesc placement;
    int32_t node_first = -1, node_count = 0;
    int32_t material_first = -1, material_count = 0;
    int32_t entry_root[OSO_ENTRIES] = {-1, -1, -1, -1};  // node numbers within the run
    int32_t entry_end[OSO_ENTRIES] = {-1, -1, -1, -1};   // one past the tree's last node
    int32_t entry = OSO_ENTRIES;                          // current entry; 4 = none
    const OsoMotionRecord* motion = nullptr;
    float time = 0, speed = 1, start = 0, end = 0;
    int32_t loops = 0;
    float colour[4] = {1, 1, 1, 1};
};

void oso_pool_init();  // the scene-object task's start: pools, handles, common and stage files
void oso_pool_exit();
bool oso_pool_ready();
void oso_reset_all();
OsoHandle oso_create_desc(const OsoDesc& desc);
OsoHandle oso_create(OsoObjectId id, const Vec3* pos, const Vec3* rot);
int oso_destroy(OsoHandle* handle);
int oso_live_count();
OsoInstance* oso_get_instance(OsoHandle h);
OsoNode* oso_get_node(int n, OsoInstance* inst);
OsoNode* oso_get_node_matrix(int n, OsoHandle h);
int oso_find_node_exact(OsoHandle h, const char* name);
int oso_find_node(OsoHandle h, const char* prefix);
// Motion.
int oso_play_motion(const char* name, OsoHandle h, float speed);
int oso_restart_motion(OsoHandle h, float speed);
bool oso_is_motion_playing(OsoHandle h);
bool oso_has_motion(OsoHandle h, const char* name);
float oso_get_motion_time(OsoHandle h);
void oso_set_motion_time(OsoHandle h, float t);
float oso_get_motion_speed(OsoHandle h);
void oso_set_motion_speed(OsoHandle h, float speed);
void oso_stop_looping(OsoHandle h);
void oso_destroy_at_end(OsoHandle h);
bool oso_select_entry(OsoInstance* inst, int kind);
void oso_set_entry(OsoInstance* inst, int n);
void oso_motion_step(OsoInstance* inst, float step);
float oso_channel_time(const OsoChannel& c, float time, float loop_offset);
void oso_task_update();
void oso_task_draw();
void oso_update_instance(OsoInstance* inst);
void oso_draw_instance(OsoInstance* inst);
void oso_task_create(uint32_t flags);
