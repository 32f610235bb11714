// Object drawing: game code sets a small drawing state and queues objects with the
// put_obj* calls (culled, LOD picked, one entry per draw carved from the frame's draw
// buffer); at the frame swap the queue passes to the render thread, which draws it kind
// by kind (9 kinds x 24 layers; kinds 6..8 are shadow kinds).
#pragma once
#include <cstddef>
#include <cstdint>

struct ObjObject;
struct ObjSubmesh;
struct ObjMesh;
struct ObjMaterial;
struct ObjDisplayList;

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
    const ObjObject* morph_object;  // the morph target (its meshes match the object's)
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
    uint8_t type;  // 0 display list, 1 mesh draw, 3 debug shape, 4 effect batch, 5 callback
    uint8_t matrices_per_node;
    uint8_t matrix_key;
    uint8_t light_set;
    float depth;
    // The opaque sub-passes' sort key: depth, but for a sphere around the eye the far side of
    // the sphere (objdraw.cpp, cull).
    float opaque_depth;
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
    // The blend palette of put_obj_blend (scene objects collect it): at most 48 matrices.
    const float* const* blend_palette;
    int blend_count;
};
extern ObjDrawState objdraw_state;  // game thread

// A debug shape. Parameters by kind: 0 teapot (size); 1 grid (width, depth, cells across,
// cells deep); 2 sphere (radius, slices, stacks); 3 quad (width, depth); 4 cone (base
// radius, height, slices, stacks); 5 line (two points); 6 axis cross (half length);
// 7 cube (size); 8 four points and a normal; 9 cylinder (radius, height, sides, rings,
// arc limit in degrees, 0 = whole).
struct ObjDebugShape {
    int kind = 0;
    uint32_t colour = 0xffffffffu;  // 0xAARRGGBB
    bool lit = false, emissive = false, wire = false, single_sided = false;
    float param[16] = {};
};

// An effect batch as the effect renderer queues it: the effect material (its first and
// fourth bytes order batches of equal depth), the geometry range and the sorting depth.
struct ObjEffectBatch {
    uint32_t material = 0;
    uint32_t first = 0;
    uint32_t count = 0;
    float depth = 0;
    const void* user = nullptr;  // the effect renderer's own
};

// Object drawing tests its draws against the stage's occluders and the shadow volumes,
// applies the scene lights and draws the lit scene into the deferred lights' buffer; the
// effect renderer draws the queued effect batches (an import, model_imports.h).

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
// A block of the game slot's draw buffer, alive until the render side has drawn the
// frame, named by a word (0: none, no room) that entry callbacks can carry; the render
// side finds it with objdraw_word_block.
uint32_t objdraw_alloc_word(size_t bytes, void** out);
void* objdraw_word_block(uint32_t word);  // render slot
int objset_lod_for(int32_t id, int lod);
void objdraw_set_matrix(const float m[16]);
// A block of the game slot's frame draw buffer for records that hooks read while that
// frame is drawn; null (and the "can't alloc" line) when the buffer is full. `offset`
// names the block for objdraw_render_buffer_at on the render thread.
void* objdraw_buffer_alloc(uint32_t bytes, uint32_t* offset);
void* objdraw_render_buffer_at(uint32_t offset, uint32_t bytes);  // render slot; null when outside

void put_obj(int32_t id);
void put_obj_immediate(int32_t id);
void put_obj_immediate_raw(const ObjObject* object, int32_t id);
void put_obj_blend_immediate(int32_t id, const float* const* matrices, int count);
void put_obj_instance_immediate_raw(int32_t id, const ObjObject* object, const float* const* matrices, int count);
void put_obj_trnsl(int32_t id, float alpha);
void put_obj_callback(void (*fn)(void* user), void* user);
void put_obj_blend(int32_t id);  // display lists with objdraw_state's blend palette
void put_obj_instance_raw(int32_t id, const ObjObject* object, const float* const* matrices, int count);
void put_obj_morph(int32_t a, int32_t b, float weight);
void put_obj_morph_cycle(int count, const int32_t* ids, float phase);
// Compiles the object's display lists when due (options: 0x2 feature A, 0x4 also the
// shadow list, 0x8 the object has replacement textures); true while more remain.
bool put_obj_display_list(int32_t id, uint32_t options);
void put_debug_shape(const ObjDebugShape& shape);
void put_effect_batch(const ObjEffectBatch& batch, int layer);
// Switches of the draw types (all on after objdraw_init).
enum ObjDrawEnable { OBJDRAW_ENABLE_LISTS, OBJDRAW_ENABLE_MESHES, OBJDRAW_ENABLE_DEBUG, OBJDRAW_ENABLE_EFFECTS };
void objdraw_enable(ObjDrawEnable what, bool on);

// Counters of the game slot's frame (entries, nodes, matrices) and the queue sizes.
struct ObjDrawCounters {
    uint32_t entries, nodes, matrices, used, capacity;
};
ObjDrawCounters objdraw_counters();
int objdraw_list_size(int kind, int layer, bool deferred = false);  // game slot
int objdraw_render_list_size(int kind, int layer);                  // render slot

// Render thread.
void objdraw_draw_kind(int group, int kind, bool lighting);
// One bucket of one draw queue as the pass sequence draws it: lit on kind 0 of group 0.
void objdraw_draw_bucket(int group, int kind);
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
// Compiles the LOD's opaque and translucent lists (and the shadow list) of `entry` and
// records the primitives each holds.
void objdraw_compile_lists(int lod, const ObjMeshPayload* payload, ObjDisplayList* entry, bool shadow);
// Draws a debug shape under the current model-view matrix (render thread).
void objdraw_draw_debug_shape(const ObjDebugShape& shape);
bool objdraw_submesh_visible(const ObjSubmesh& sub, const ObjDrawNode* node, float cull_size);
void objdraw_end_meshes();
// Attaches the source's depth texture (and, with the target's stencil flag, as its
// stencil too) to the frame buffer that is bound, which the caller bound as the target's.
struct FBuffer;
void fbuffer_share_depth(const FBuffer* target, const FBuffer* source);
// Render-side handler state.
void objdraw_set_program_override(int program);  // 0 by material name, >0 program n, <0 none
void objdraw_set_forced_offset(bool on, float factor);
void objdraw_set_colour_scale(bool on, const float scale[3]);
// Per-draw shading the effect routines set around one object's draw: a tint multiplying
// the red, green and blue of the material's lighting colours (off: none), and the material
// scale, which fragment parameter 21 carries as (scale, 0, 0, 0). The effect materials'
// offset is the forced polygon offset above.
void objdraw_set_tint(bool on, const float rgb[3]);
bool objdraw_tint(float rgb[3]);  // false when off
void objdraw_set_material_scale(float scale);
float objdraw_material_scale();
