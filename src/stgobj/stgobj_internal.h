// Private to the stage-object files.
#pragma once
#include "base/bytes.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj.h"

// Fields of a record of the stage layout file (little-endian, at a byte offset).
inline float stg_rec_f32(const uint8_t* p, uint32_t at) { return bytes::get_f32le(p + at); }
inline int32_t stg_rec_i32(const uint8_t* p, uint32_t at) { return int32_t(bytes::get_u32le(p + at)); }
inline Vec3 stg_rec_vec(const uint8_t* p, uint32_t at) {
    return {stg_rec_f32(p, at), stg_rec_f32(p, at + 4), stg_rec_f32(p, at + 8)};
}

void stgobj_set_build(StgObjWork& w);
void stgobj_set_update(StgObjWork& w);
void stgobj_set_free(StgObjWork& w);
bool stgobj_muted();
bool stgobj_sounds_on();  // the work's sound switch (flag bit 2)
float stgobj_frame_step();
// The items resting on an object (stuck to its bodies' owner key) come loose.
void stgobj_release_items(const StgObject& o);
const StgNameEntry* stgobj_name_entry(int kind, const char* model_name);
void stgobj_door_step(StgObjWork& w, StgObject& o);
void stgobj_floor_setup(StgObject& o);
void stgobj_floor_update(StgObject& o);
void stgobj_floor_eval(StgObject& o);
void stgobj_floor_free(StgObject& o);
void stgobj_object_matrix(const StgObject& o, Mat4& m);
void stgobj_lines_build(StgObjWork& w);
void stgobj_lines_update(StgObjWork& w);
void stgobj_lines_draw(StgObjWork& w);
void stgobj_lines_free(StgObjWork& w);
void stgobj_launchers_build(StgObjWork& w);
void stgobj_launchers_update(StgObjWork& w);
void stgobj_launchers_free(StgObjWork& w);
bool stgobj_parent_pose(int32_t parent_owner, const Vec3& lp, const Vec3& lr, Mat4& out);
void stgobj_props_build(StgObjWork& w);
void stgobj_props_update(StgObjWork& w);
void stgobj_props_free(StgObjWork& w);
void stgobj_vehicles_build(StgObjWork& w);
void stgobj_vehicles_update(StgObjWork& w);
void stgobj_vehicles_free(StgObjWork& w);
void stgobj_turret_build(StgObject& o, int variant);
void stgobj_turret_step(StgObject& o);
void stgobj_turret_free(StgObject& o);
void stgobj_ports_build(StgObjWork& w);
void stgobj_ports_update(StgObjWork& w);
void stgobj_ports_free(StgObjWork& w);
