// Field collision: the static and semi-static collision geometry of a stage. Collision
// files (one per slot, several meshes called parts each) are loaded into checked,
// read-only meshes; a part becomes active by being instanced as a field body of a fixed
// pool; every query walks the active list, filters bodies by category, owner and slab
// masks and runs the per-mesh geometry (fldcol_geom.cpp). Main thread only.
// Not here: the dynamic collision world (colworld.h), surface maps (fldmap.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

constexpr int FLDCOL_SLOTS = 165;
constexpr int FLDCOL_BODIES = 288;
constexpr int FLDCOL_HIT_LIST_MAX = 32;

struct FldBody;
struct FldMesh;

// One query's settings and its hit. Settings apply to the next query; the default query
// (the static one behind the *_default calls) is reset after each use.
struct FldColQuery {
    uint32_t required = 1;
    uint32_t spare_mask = 0x40000;
    uint32_t examined = 0x40001;
    uint32_t include = 2;
    uint32_t exclude = 1;
    int32_t hit_count = 0;
    uint32_t skip_owner = 0xFFFFFFFFu;
    int32_t skip_owner_kind = 15;
    uint64_t masks[3] = {~0ull, ~0ull, ~0ull};
    // The recorded hit (mesh space of the hit body).
    int16_t hit = 0;
    int16_t hit_poly = 0;
    Vec3 hit_point = {0, 0, 0};
    float hit_plane[4] = {0, 0, 0, 0};
    int32_t hit_count_vertices = 0;
    uint16_t hit_idx[4] = {0, 0, 0, 0};
    FldBody* hit_body = nullptr;
};

// Start-up and teardown.
int fldcol_init();
int fldcol_shutdown();

// Slots and files (fldcol_file.cpp).
int fldcol_slot_load(int slot);
int fldcol_slot_release(int slot);
void fldcol_slot_unload(int slot);
void fldcol_slot_destroy_bodies(int slot);
int fldcol_slot_part_count(int slot);
int fldcol_slot_references(int slot);
const char* fldcol_slot_file_name(int slot);  // null for slot 0 and out of range
// Mesh id (slot << 16 | part) of a part name in rom/fld/flddb.bin; 0 when missing.
uint32_t fldcol_find_mesh_id(const char* name);
const FldMesh* fldcol_part(int slot, int part);
const char* fldcol_part_name(const FldMesh* mesh);
int fldcol_part_polygon_count(const FldMesh* mesh);

// Bodies.
uint32_t fldcol_body_create(uint32_t mesh_id, uint32_t category, uint32_t owner, bool at_tail);
uint32_t fldcol_body_create_part(int slot, int part, uint32_t owner);
int fldcol_body_destroy(uint32_t handle);
int fldcol_body_set_matrix(uint32_t handle, const Mat4& m);
void fldcol_frame_keep_previous();
int fldcol_body_update_masks(FldBody* body);
FldBody* fldcol_body_masks(uint32_t handle, uint64_t out[3]);
int fldcol_body_refresh_masks(uint32_t handle, uint64_t out[3]);
int fldcol_set_user_word(uint32_t handle, uint32_t value);
uint32_t fldcol_get_category(uint32_t handle);
uint32_t fldcol_set_category(uint32_t handle, uint32_t value);
int fldcol_set_owner(uint32_t handle, uint32_t owner);
int fldcol_set_moving(uint32_t handle, bool on);
int fldcol_set_suppressed_material(uint32_t handle, int material);
int fldcol_enable_material(uint32_t handle, int material, bool on);
int fldcol_carry_point(uint32_t hit_id, Vec3& point);
FldColQuery& fldcol_query_init(FldColQuery& q);
FldBody* fldcol_body_by_handle(uint32_t handle);
int fldcol_body_count();
FldColQuery& fldcol_default_query();

// The world box of the slab masks (reset at stage start), and the masks of a volume.
void fldcol_world_box_reset();
void fldcol_box_masks(const Vec3& min, const Vec3& max, uint64_t out[3]);
void fldcol_column_masks(const Vec3& p, bool up, uint64_t out[3]);

// Queries (all bodies unless named fldcol_body_*).
int fldcol_ground_query(FldColQuery& q, Vec3& low, const Vec3& start);
int fldcol_ground_query_height(const Vec3& p, FldColQuery& q, float* out_height);
int fldcol_ground_height(const Vec3& p, float* out_height);
int fldcol_ceiling_query(FldColQuery& q, Vec3& high, const Vec3& start);
int fldcol_ceiling_query_height(const Vec3& p, FldColQuery& q, float* out_height);
int fldcol_ceiling_height(const Vec3& p, float* out_height);
int fldcol_body_ground(FldColQuery& q, uint32_t handle, Vec3& low, const Vec3& start);
int fldcol_body_ceiling(FldColQuery& q, uint32_t handle, Vec3& high, const Vec3& start);
int fldcol_sphere_query(const Vec3& centre, FldColQuery& q, Vec3& out, float radius,
                        uint32_t stop_id);
int fldcol_body_sphere(Vec3& out, FldColQuery& q, uint32_t handle, const Vec3& centre,
                       float radius);
int fldcol_wall_push(const Vec3& centre, FldColQuery& q, Vec3& out, float radius);
int fldcol_wall_push_default(const Vec3& centre, Vec3& out);
int fldcol_segment_query(const Vec3& end, FldColQuery& q, Vec3& out_hit, const Vec3& start);
int fldcol_segment_query_default(const Vec3& start, Vec3& out_hit, const Vec3& end);
int fldcol_body_segment(Vec3& out, FldColQuery& q, uint32_t handle, const Vec3& end,
                        const Vec3& start);
int fldcol_segment_test(FldColQuery& q, const Vec3& start, const Vec3& end);
int fldcol_segment_test_default(const Vec3& end, const Vec3& start);
int fldcol_body_segment_test(FldColQuery& q, uint32_t handle, const Vec3& start,
                             const Vec3& end);
int fldcol_thick_segment_query(const Vec3& start, Vec3& out, const Vec3& end, float radius);
int fldcol_body_thick_segment(FldColQuery& q, Vec3* out, uint32_t handle, const Vec3& end,
                              const Vec3& start, float radius);
int fldcol_swept_sphere_query(FldColQuery& q, const Vec3& start, const Vec3& end, float radius, Vec3& out);
int fldcol_body_swept_sphere(Vec3& out, FldColQuery& q, uint32_t handle, const Vec3& end,
                             const Vec3& start, float radius);
int fldcol_sphere_hits(FldColQuery& q, const Vec3& centre, float radius, uint32_t* ids,
                       const Vec3& direction);
int fldcol_body_sphere_hits(uint32_t handle, const Vec3& centre, uint32_t* ids,
                            FldColQuery& q, const Vec3& direction, float radius);
// Whether a polygon of the mesh lies within the radius (first found).
int fldcol_body_sphere_touch(FldColQuery& q, uint32_t handle, const Vec3& centre,
                             float radius);

// Hits.
uint32_t fldcol_last_hit_id();
uint32_t fldcol_query_hit_id(const FldColQuery& q);
// The owner of the body a query hit (0xFFFFFFFF: none, or no hit).
uint32_t fldcol_query_hit_owner(const FldColQuery& q);
int fldcol_hit_normal(Vec3& out, const FldColQuery& q);
int fldcol_hit_angles(const FldColQuery& q, Vec3& out);
int fldcol_hit_plane(const FldColQuery& q, float out[4]);
uint32_t fldcol_query_hit_attr(const FldColQuery& q);
const FldMesh* fldcol_get_triangle(uint32_t hit_id, FldBody** out_body, int* out_poly);
int fldcol_triangle_normal(uint32_t hit_id, Vec3& out);
int fldcol_triangle_angles(uint32_t hit_id, Vec3& out);
int fldcol_triangle_vertices(uint32_t hit_id, Vec3 out[4]);
int fldcol_triangle_plane(uint32_t hit_id, Vec3& out_normal, float& out_d);
uint32_t fldcol_hit_attr(uint32_t hit_id, const Vec3* point);
int fldcol_hit_material(uint32_t hit_id, const Vec3* point);
uint32_t fldcol_hit_mesh_id(uint32_t hit_id);
// World-space hit point of a query's hit (0 without one).
int fldcol_hit_world_point(const FldColQuery& q, Vec3& out);

// Tests and benchmarks: search every polygon of a mesh instead of its grid cells.
void fldcol_set_brute_force(bool on);

// A number that changes whenever a body changes in a way a query could see (created,
// destroyed, placed elsewhere, its masks, category, owner, materials or moving state, the
// world box): equal numbers mean every query asked again gives the same answer.
uint32_t fldcol_epoch();
