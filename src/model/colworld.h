// The dynamic collision world: bodies of everything that moves or belongs to a game object,
// each an owner, a placement and a list of shapes (spheres, caps, outer spheres, cylinders,
// rectangles, quads, field meshes and robot models). Queries run a line, probe, sphere or
// sweep against all bodies and keep the nearest hit. The world is the work block of its
// task; with no world every call does nothing and answers false or 0. Main thread only.
// Per-shape geometry is in colshape.cpp; robot models and owner lookups are reached through
// the seams below.
#pragma once
#include <cstdint>
#include <vector>

#include "base/geom.h"
#include "model/fldcol.h"

struct RobModel;

using ColPlaceFn = bool (*)(uint32_t word_a, uint32_t word_b, Mat4& inout);

enum ColShapeKind : uint32_t {
    COL_SPHERE = 0,
    COL_CAP = 1,
    COL_OUTER_SPHERE = 2,
    COL_CYLINDER = 3,
    COL_RECT = 4,
    COL_QUAD = 7,
    COL_MESH = 9,
    COL_MODEL = 10,
};

enum : uint32_t {
    COL_DISABLED = 0x4,
    COL_MARKED = 0x40,
    COL_CYL_WALL = 0x200,
    COL_HAS_MESH = 0x40000,
    COL_MOVING_MESH = 0x100000,
    COL_MOVING = 0x8000000,
};

struct ColShapeTag {
    int16_t kind = 0;
    int16_t sub = 0;
    uint32_t a = 0, b = 0, c = 0;
    ColPlaceFn place = nullptr;
};

struct ColShape {
    uint32_t kind = 0;
    uint32_t flags = 0;
    float data[18] = {};
    uint32_t handle = 0;       // kind 9: the field body
    RobModel* model = nullptr; // kind 10
    ColShapeTag tag;
    uint64_t masks[3] = {0, 0, 0};
};

struct ColBody {
    uint32_t flags = 0;
    uint32_t owner = 0xFFFFFFFFu;
    ColBody* next = nullptr;
    ColBody* prev = nullptr;
    uint64_t masks[3] = {0, 0, 0};
    std::vector<ColShape> shapes;
    Vec3 last_pos = {0, 0, 0};
    Vec3 last_angles = {0, 0, 0};
    Vec3 last_extra = {0, 0, 0};
    Mat4 matrix{};
    Mat4 prev_matrix{};
    // The world's grid of bodies by their box masks (see colworld.cpp): the body's place in
    // the world's order, the cells it is listed in, and the grid it is listed by.
    int64_t order = 0;
    int8_t cells[4] = {-1, -1, -1, -1};  // x from, x to, z from, z to; -1: in no cell
    uint32_t grid_epoch = 0;
};

struct ColIgnore {
    uint32_t value;
    uint32_t mode;
};
struct ColIgnoreList {
    int32_t count = 0;
    ColIgnore items[4] = {};
};

struct ColWorld {
    ColBody* head = nullptr;
    ColBody* tail = nullptr;
    int32_t count = 0;
    uint32_t include = 0;
    uint32_t exclude = 4;
    uint32_t kind_mask = 0;
    ColIgnoreList ignore;
    ColBody* hit_body = nullptr;
    int32_t hit_shape = -1;  // index into the hit body's shapes
    uint32_t hit_id = 0;
    Vec3 hit_point = {0, 0, 0};
    Vec3 hit_normal = {0, 1, 0};
    Vec3 sweep_point = {0, 0, 0};
    FldColQuery fq;
};

struct ColSegment {
    Vec3 start;
    float radius;
    Vec3 end;
};

struct ColBoxSweep {
    Vec3 start_centre, start_half;
    Vec3 end_centre, end_half;
};

struct ColHit {
    uint32_t owner;
    uint32_t shape_flags;
    uint32_t hit_id;
    Vec3 point;
    Vec3 normal;
    Vec3 sweep_point;
    int16_t tag_kind, tag_sub;
    uint32_t tag_a, tag_b, tag_c;
    uint32_t place_word;
};

struct ColBodyInfo {
    uint32_t owner;
    uint32_t flags;
    Vec3 last_pos, last_angles, last_extra;
};

struct ColMeshDesc {
    uint32_t word0;
    int32_t slot;      // -1: `part` is a mesh id
    uint32_t part;     // part index, or mesh id without a slot
    uint32_t flags;
    bool at_tail;
};

// Shapes that name a robot model are tested through the model's hit spheres
// (model/robcol.h); who placed an item and the effects' marks on a mesh are imports of the
// stage layer (stage_imports.h). Machines are in no ignore group and field objects keep no
// ignore word (ignore modes 3 and 4 skip nothing).

// The world task (tid 80, "RGN3", priority 14).
void colworld_task_open();
ColWorld* colworld();
void colworld_attach(ColWorld* w);  // init of the task; null detaches
void colworld_frame_keep_previous();

// Building bodies (slot: the caller's body pointer, created on first use).
bool colbody_create(ColBody** slot, float x, float y, float z, float r, uint32_t flags,
                    const ColShapeTag* tag = nullptr);
bool colbody_add_cap(ColBody** slot, const Vec3& centre, float r, const Vec3& axis,
                     float threshold, uint32_t flags);
bool colbody_add_outer_sphere(ColBody** slot, const Vec3& centre, float r, uint32_t flags);
bool colbody_add_cylinder(ColBody** slot, float x, float y, float z, float r, float fifth,
                          uint32_t flags);
bool colbody_add_rect(ColBody** slot, float x, float y, float z, float width, float depth,
                      float band, uint32_t flags);
bool colbody_add_quad_corners(ColBody** slot, const Vec3 c[4], float extra, uint32_t flags);
bool colbody_add_quad(ColBody** slot, const float layout[18], uint32_t flags);
bool colbody_add_mesh(const ColShapeTag* tag, ColBody** slot, const ColMeshDesc& mesh);
bool colbody_add_model(ColBody** slot, RobModel* model, uint32_t flags,
                       const ColShapeTag* tag = nullptr);

// Placement and state.
int colbody_set_transform(const Vec3* pos, ColBody** slot, const Vec3* angles, const Vec3* extra);
int colbody_set_matrix(const Vec3* pos, const Vec3* angles, ColBody** slot);
int colbody_set_matrix_ext(const Mat4& m, ColBody** slot, const Vec3* extra);
void colbody_update_shapes(ColBody* b, bool full);
int colbody_set_owner(ColBody** slot, uint32_t owner);
int colbody_set_flags(ColBody** slot, uint32_t bits);
int colbody_clear_flags(uint32_t bits, ColBody** slot);
int colbody_mark_shapes(ColBody** slot);
int colbody_enable_shapes(ColBody** slot, uint32_t mask, bool on);
void colbody_enable_mesh(ColBody* b, bool on);
int colbody_set_moving(ColBody** slot);
int colbody_set_suppressed_material(ColBody** slot, int material);
int colbody_enable_material(ColBody** slot, int material, bool off);
int colbody_remove_shapes(ColBody** slot, const ColShapeTag& tag);
int colbody_detach_marks(ColBody** slot, const ColShapeTag& tag);
int colbody_place_meshes(ColBody** slot, const ColShapeTag& tag, const Mat4& m);
void colbody_clear_shapes(ColBody* b);
void colworld_link_body(ColWorld* w, ColBody* b, bool at_tail);
void colworld_unlink_body(ColBody* b, ColWorld* w);
void colbody_free(ColBody* b);
// Unlinks, clears and frees the body in the slot and empties the slot.
void colbody_destroy(ColBody** slot);
int colbody_carry_point(Vec3& point, const ColBody* b, uint32_t hit_id);
int colbody_shape_sphere(const ColBody* b, int index, Sphere* out);
bool colworld_first_body(ColBody** out);
int colhit_from_body(ColBodyInfo* out, const ColBody* b);
bool colshape_tag_matches(const ColShape& s, const ColShapeTag& tag);

// Settings of the next query.
uint32_t colquery_set_flags(uint32_t flags, ColWorld* w, uint32_t kind_mask);
uint32_t colquery_set_default_flags(uint32_t flags, uint32_t kind_mask);
void colquery_set_masks(uint32_t bits);
bool colquery_set_ignore(uint32_t value, uint32_t mode);
void colquery_set_ignore_list(const ColIgnoreList* list);

// Queries.
int colquery_line(const ColSegment& seg, Vec3* out);
bool colquery_line_any(const ColSegment& seg);
int colquery_box_sweep(const ColBoxSweep& box, Vec3* out);
int colquery_thick_segment(const ColSegment& seg);
int colquery_swept_sphere(const ColSegment& seg, Vec3* out);
int colquery_ground(const Vec3& p, float* out);
int colquery_body_ground(const Vec3& p, ColBody* b, float* out);
int colquery_ceiling(const Vec3& p, float* out);
int colquery_sphere_push(const Vec3& c, Vec3* out, float r);
int colquery_sphere_test(const Vec3& c, Vec3* out);
int colquery_sphere_touch(const Vec3& c, float r);
int colquery_point_touch(const Vec3& c);
int colquery_body_sphere_touch(ColBody** slot, const Vec3& c, float r);
int colquery_body_sphere_contact(ColBody** slot, const Vec3& p, float r);
int colquery_model_touch(RobModel* model, uint32_t word);
// Rays from the eye through a screen point (pixels, as calc_view_position_scaled takes
// them) down to the view depth. The spread form tries 4, 6 or 8 more rays on a circle of
// that radius when the centre ray misses, each with the caller's settings and disabled
// bodies left out; the first hit ends it.
int colquery_screen_ray(float x, float y, float depth);
int colquery_screen_ray_spread(float x, float y, float depth, float spread, int rays);
int colquery_get_result(const ColWorld* w, ColHit* out);
int colquery_get_result_default(ColHit* out);
bool colworld_body_passes(const ColWorld* w, const ColBody* b);
// A number that changes whenever the world changes in a way its mesh queries (ground,
// ceiling, sphere push and touch, swept sphere: the shapes of kind 9) could see: a mesh
// body linked, unlinked, its masks, flags, owner or shapes changed, a field body changed
// (fldcol_epoch). The bodies without meshes are not in it. Equal numbers and the same
// settings: a mesh query asked again gives the same answer.
uint64_t colworld_mesh_epoch();
// Whether the next query would run with the settings every query leaves behind.
bool colquery_settings_default();
// Queries with a box find their bodies through a grid of the bodies' box masks; off, they
// walk every body of the world (the same answers: for comparing the two). On by default.
void colworld_use_grid(bool on);
// Lines walk the bodies that pass the query's flag filter from a list kept per settings
// (made again when a body joins, leaves or changes flags or owner); off, the grid or the
// walk (the same answers). On by default.
void colworld_use_filter_lists(bool on);
bool colbody_sphere_contact(ColBody* b, ColWorld* w, const Sphere& s);
int colhit_from_last_body(ColBodyInfo* out);

// The robot models' ground probe: the owner kind mask it filters by, the settings it puts
// on the static world before each cast, and the cast itself (from 0.5 above the point
// down 1000 units, within the segment walk limit; false and a result of (0, -1) when nothing is hit); the hit's height into ground_y when given.
uint32_t colquery_robot_ground_mask();
void colquery_set_robot_ground_probe();
bool colquery_robot_ground_ray(const Vec3& p, uint32_t& hit_id, uint32_t& owner, float* ground_y = nullptr);
