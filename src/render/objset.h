// Object sets: the table of sets (rom/objset/objset.bin), each set's object and texture
// files loaded on demand and reference counted, their meshes turned into vertex and
// index buffers and their textures into registry textures. Objects are named by an
// object id (set << 16 | index); -1 is no object. Game thread; GL work waits for the
// render thread's frame first.
#pragma once
#include <cstdint>

struct ObjObject;

constexpr uint32_t OBJSET_TEX_LOADING = 0x1, OBJSET_TEX_READY = 0x2, OBJSET_OBJ_LOADING = 0x4,
                   OBJSET_OBJ_READY = 0x8, OBJSET_COMPLETE = 0x10, OBJSET_DISPLAY_LISTS = 0x20;

void objset_init();
void objset_term();
int objset_count();

bool objset_load(int set);
bool objset_load_async(int set);
// Once per frame: finishes the load of one set that load_async started, then compiles
// display lists of complete sets for at most 3000 us.
void objset_step();
void objset_free(int set);
bool objset_is_pending(int set);
bool objset_is_loading(int set);  // -1: any set
uint32_t objset_flags(int set);
int objset_references(int set);

const ObjObject* objset_get_object(int32_t id);
int objset_get_object_count(int set);
const char* objset_get_object_name(int32_t id);
const char* objset_get_set_name(int set);
int objset_find_set(const char* name);
int32_t objset_find_object_id(const char* name);
int32_t objset_find_texture_id(const char* name);
// The GL name of the named object texture (texdb.bin, then the texture registry); 0 when
// absent.
uint32_t objset_texture_gl_name(const char* name);
// The set's texture-id table and its length (null / 0 when the set has no textures).
const uint32_t* objset_get_texture_ids(int set, int* count = nullptr);
void objset_set_texture_level(int set, int level);
// One buffer name per mesh of the object (0: the mesh has none); null when the id does
// not resolve. `count` receives the mesh count.
const uint32_t* objset_get_vertex_buffers(int32_t id, int* count = nullptr);
const uint32_t* objset_get_index_buffers(int32_t id, int* count = nullptr);
void objset_enable_display_lists(bool on);

// Display lists of one object and LOD: the opaque and translucent lists (materials) and
// the shadow list (geometry only), how many instances one entry of them may carry
// (0: the object has no display lists), how often it was compiled, and the primitives
// (triangles) each list holds.
struct ObjDisplayList {
    uint32_t list[3];
    uint32_t variants;
    uint32_t compiled;
    uint32_t prims[3];
};
// LOD clamped to 0..3; null when the set has no table (yet) or the id does not resolve.
const ObjDisplayList* objset_get_display_lists(int lod, int32_t id);
ObjDisplayList* objset_display_list_entry(int lod, int32_t id);  // for the compile step
// Compiles every set's lists again now (after a GL state change that they captured).
void objset_rebuild_display_lists();
// The scene sets' lists are compiled again over the next frames.
void objset_invalidate_display_lists();

// Registries the stage sets fill while they load and objset_init/term clear: sets and
// objects drawn through display lists, and per object up to six texture replacements
// applied to its materials when its set loads.
void objset_registry_clear();
void objset_register_set(int set);
void objset_register_display_lists(int32_t id, int variants);
bool objset_register_texture_replacement(int32_t id, uint32_t texture_id, uint32_t replacement_id);
// The instances one display-list entry of the object may carry (0: no display lists).
int objset_variant_count(int32_t id);
// The archive a set name is read from ("" for loose files).
const char* objset_archive_for(const char* set_name);
