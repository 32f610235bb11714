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
// Once per frame: finishes the load of one set that load_async started.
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
// The set's texture-id table and its length (null / 0 when the set has no textures).
const uint32_t* objset_get_texture_ids(int set, int* count = nullptr);
void objset_set_texture_level(int set, int level);
// One buffer name per mesh of the object (0: the mesh has none); null when the id does
// not resolve. `count` receives the mesh count.
const uint32_t* objset_get_vertex_buffers(int32_t id, int* count = nullptr);
const uint32_t* objset_get_index_buffers(int32_t id, int* count = nullptr);
void objset_enable_display_lists(bool on);
// The archive a set name is read from ("" for loose files).
const char* objset_archive_for(const char* set_name);
