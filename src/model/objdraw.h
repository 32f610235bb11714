// Object drawing: game code sets a small drawing state and queues objects with the
// put_obj* calls (culled, LOD picked, one entry per draw carved from the frame's draw
// buffer); at the frame swap the queue passes to the render thread, which draws it kind
// by kind (9 kinds x 24 layers; kinds 6..8 are shadow kinds).
#pragma once
#include <cstdint>

struct ObjObject;
struct ObjSubmesh;
struct ObjMesh;
struct ObjMaterial;

constexpr int OBJDRAW_KINDS = 9, OBJDRAW_LAYERS = 24, OBJDRAW_MAX_INSTANCES = 48;
constexpr uint32_t OBJDRAW_DEFAULT_CAPACITY = 0xC0000;

struct ObjTexOverride {
    uint32_t count = 0;
    uint32_t pair[6][2] = {};  // {texture id, replacement id}
};

struct ObjMaterialCallbacks {
    void (*before)(void* user, uint32_t preset, uint32_t bits) = nullptr;
    void (*after)(void* user, uint32_t preset, uint32_t bits) = nullptr;
};

// Called around an entry's draw with its callback word and node -1; the occlusion prune
// calls `before` with the index of each node it removes.
struct ObjEntryCallbacks {
    void (*before)(uint32_t word, int node) = nullptr;
    void (*after)(uint32_t word, int node) = nullptr;
};

struct ObjDrawNode {
    const float* matrices;  // matrix_count row-major 4x4
    uint16_t query;
    uint8_t matrix_count;
    uint8_t flags;  // bit 0: colour present
    ObjDrawNode* next;
    float colour[4];
};

struct ObjMeshPayload {
    const ObjObject* object;
    const uint32_t* tex_ids;
    int tex_count;
    const uint32_t* ibs;
    const uint32_t* vbs;
    const uint32_t* morph_vbs;
    ObjTexOverride overrides;
    const ObjMaterialCallbacks* material_cb;
    void* material_user;
    float cull_size;
    uint32_t flags;  // bit 0 feature A, bit 1 feature B, bit 2 alternative mode
};

struct ObjDrawEntry {
    uint32_t pass_bits;
    ObjDrawNode* first;
    ObjDrawNode* last;
    uint8_t type;  // 1 mesh draw, 5 callback
    uint8_t matrices_per_node;
    uint8_t matrix_key;
    uint8_t light_set;
    float depth;
    const ObjEntryCallbacks* callbacks;
    uint32_t callback_word;
    uint32_t extra_word;
    uint32_t light_word;
    uint8_t layer;
    uint8_t node_count;
    uint8_t lod;
    float morph_weight;
    uint32_t kind_mask;
    int32_t object_id;
    void* payload;
};

struct ObjDrawState {
    float matrix[16];
    uint32_t pass_mask;
    int layer;
    int layer_group;
    float cull_size;
    int lod_request;
    float view_sphere[4];
    float world_sphere[4];
    float depth_bias;
    bool depth_from_centre;
    bool shadow_test;
    bool skip_stage_test;
    bool alt_mode;
    bool no_alt_translucency;
    bool translucent_mode;
    bool depth_write_mode;
    bool has_colour;
    float colour[4];
    ObjTexOverride overrides;
    const ObjMaterialCallbacks* material_cb;
    void* material_user;
    const ObjEntryCallbacks* entry_cb;
    uint32_t callback_word;
    uint32_t extra_word;
    uint32_t light_word;
    bool feature_a, feature_b;
    const float* matrix_block;
    int matrix_index;
    bool deferred;
    uint8_t matrix_key;
};
extern ObjDrawState objdraw_state;  // game thread

// Neighbours of object drawing; null entries are skipped (visible, casts, nothing bound).
struct ObjDrawLinks {
    bool (*stage_visible)(const float centre[3], float radius) = nullptr;  // stage-set test
    bool (*shadow_caster)(const float centre[3], float radius) = nullptr;
    void (*light_reset_selection)() = nullptr;
    void (*light_apply)(uint32_t light_word) = nullptr;
    void (*gbuffer_begin)() = nullptr;
    void (*light_pass)() = nullptr;
};
void objdraw_set_links(const ObjDrawLinks& links);

// Game thread.
void objdraw_init();
void objdraw_reset();
void objdraw_free_buffers();
void objdraw_request_capacity(uint32_t bytes);
void objdraw_flush_deferred();
void objdraw_swap();
uint32_t objdraw_set_pass_mask(uint32_t mask);
int objdraw_set_layer(int layer);
void objdraw_set_colour(const float* rgba);
void objdraw_set_alpha(float alpha);
bool tex_override_add(ObjTexOverride* list, uint32_t id, uint32_t replacement);
int objset_lod_for(int32_t id, int lod);
void objdraw_set_matrix(const float m[16]);

void put_obj(int32_t id);
void put_obj_immediate(int32_t id);
void put_obj_immediate_raw(const ObjObject* object, int32_t id);
void put_obj_blend_immediate(int32_t id, const float* const* matrices, int count);
void put_obj_instance_immediate_raw(int32_t id, const ObjObject* object, const float* const* matrices, int count);
void put_obj_trnsl(int32_t id, float alpha);
void put_obj_callback(void (*fn)(void* user), void* user);

// Counters of the game slot's frame (entries, nodes, matrices) and the queue sizes.
struct ObjDrawCounters {
    uint32_t entries, nodes, matrices, used, capacity;
};
ObjDrawCounters objdraw_counters();
int objdraw_list_size(int kind, int layer, bool deferred = false);  // game slot
int objdraw_render_list_size(int kind, int layer);                  // render slot

// Render thread.
void objdraw_draw_kind(int group, int kind, bool lighting);
bool objdraw_has_second_group();
bool objdraw_kind_pending(int group, int kind);
// Occlusion: one query per queued box (inside the renderer's occlusion pass), then the
// nodes whose box passed no samples are removed before the kinds are drawn.
void objdraw_occlusion_pass();
void objdraw_occlusion_prune();  // a list of the kind in the group holds an entry
uint32_t objdraw_drawn_triangles();  // since the last swap

// Mesh and material rendering (render thread).
void objdraw_draw_object_lod(int lod, int handler, uint32_t pass_mask, const ObjMeshPayload* payload, int instances,
                             const ObjDrawNode* nodes);
bool objdraw_submesh_visible(const ObjSubmesh& sub, const ObjDrawNode* node, float cull_size);
void objdraw_end_meshes();
// Render-side handler state.
void objdraw_set_program_override(int program);  // 0 by material name, >0 program n, <0 none
void objdraw_set_forced_offset(bool on, float factor);
void objdraw_set_colour_scale(bool on, const float scale[3]);
