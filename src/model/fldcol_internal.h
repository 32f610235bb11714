// Records shared by the field-collision files, body pool and per-mesh geometry. Meshes are
// parsed from the file image into checked arrays and never written after loading: state
// that differs per body (material switches, placement) lives in the body record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/fldcol.h"

// A vertical probe takes a polygon only where its normal's |y| reaches this.
constexpr float kFldUpright = 1e-5f;

struct FldPoly {
    uint32_t attr;
    uint16_t normal;
    uint16_t plane;
    uint16_t c[4];
    bool degenerate;  // zero area or a non-finite value: never hit
};

// A vertical probe's copy of a facing polygon's plane and attribute word, kept in its cell
// list's order: the probe's plane test reads one line per polygon instead of the polygon,
// its normal and its plane apart (the same values, so the same answers).
struct FldProbePoly {
    Vec3 n;
    float d;
    uint32_t attr;
    uint32_t poly;
};

struct FldMesh {
    std::vector<Vec3> verts;
    std::vector<Vec3> normals;
    std::vector<float> planes;
    std::vector<FldPoly> polys;
    bool has_grid = false;
    Vec3 grid_min = {0, 0, 0};
    Vec3 grid_max = {0, 0, 0};
    float inv_cell = 1.0f;
    float cell_size = 1.0f;
    int32_t cells[3] = {1, 1, 1};
    uint32_t total_cells = 1;
    // Cell lists, flattened: polygons of cell i are cell_polys[cell_start[i]..cell_start[i+1]).
    std::vector<uint32_t> cell_start;
    std::vector<uint16_t> cell_polys;
    // The same lists with only the polygons a vertical probe can meet, in the same order:
    // facing up (the ground probes') and facing down (the ceiling probes'). A polygon
    // facing away from a probe, or standing upright, is never hit by it.
    std::vector<uint32_t> up_start, down_start;
    std::vector<FldProbePoly> up_polys, down_polys;
    Vec3 centre = {0, 0, 0};
    float radius = 0.0f;
    std::string name;
    uint64_t materials[4] = {0, 0, 0, 0};  // which material numbers occur
    uint32_t mesh_id = 0;
    // The bits (of the low 24) that every polygon a query can test has, and those that any
    // has. A query whose examined bits take one of the first that it does not require, or
    // that requires one of none, meets nothing in the mesh, so its cells are not walked (the
    // kill surface under a stage is hidden so from every query that examines its bit).
    uint32_t attr_all = 0;
    uint32_t attr_any = 0xFFFFFFu;
};

struct FldBody {
    FldBody* next = nullptr;
    FldBody* prev = nullptr;
    const FldMesh* mesh = nullptr;
    uint32_t handle = 0;
    uint32_t mesh_id = 0;
    uint8_t flags = 0;
    uint8_t suppressed_material = 0;
    uint32_t category = 0;
    uint32_t owner = 0xFFFFFFFFu;
    uint32_t user_word = 0;
    uint64_t masks[3] = {0, 0, 0};
    // The mesh's attribute bits every and any tested polygon has, as this body sees them (a
    // material switch can set or clear bit 0 of any of them): fld_body_examinable.
    uint32_t attr_all = 0;
    uint32_t attr_any = 0xFFFFFFu;
    Mat4 matrix{};
    Mat4 prev_matrix{};
    Mat4 inverse{};       // of matrix (rigid)
    // Per-body material switches: bit 0 of a polygon's attribute is forced on or off.
    uint64_t material_on[4] = {0, 0, 0, 0};
    uint64_t material_off[4] = {0, 0, 0, 0};
    bool switches = false;  // a material was ever switched: the two sets are read
};

enum : uint8_t {
    FLDBODY_IN_USE = 1,
    FLDBODY_PLACED = 2,
    FLDBODY_TILTED = 4,
    FLDBODY_MOVING = 8,
};

// Loading (fldcol_file.cpp): parses one collision file image into meshes; false (with a
// reason) when any offset, count or index is out of bounds.
bool fldcol_parse_file(const uint8_t* data, size_t size, std::vector<FldMesh>& out,
                       std::string& error);

inline bool fld_bit(const uint64_t set[4], unsigned m) { return (set[m >> 6] >> (m & 63)) & 1u; }

// A polygon's attribute word as this body sees it.
inline uint32_t fld_attr_seen(const FldBody* b, uint32_t a) {
    if (b && b->switches) {
        const unsigned m = a >> 24;
        if (fld_bit(b->material_on, m)) a |= 1u;
        if (fld_bit(b->material_off, m)) a &= ~1u;
    }
    return a;
}
inline uint32_t fld_poly_attr(const FldBody* b, const FldPoly& p) { return fld_attr_seen(b, p.attr); }

// Whether some polygon of the body may pass a query's attribute test (false: none can).
inline bool fld_body_examinable(const FldBody* b, uint32_t examined, uint32_t required) {
    return !(b->attr_all & examined & ~required) && !(required & ~b->attr_any);
}

// Per-mesh geometry (fldcol_geom.cpp), in the mesh's own space. `handle` names the body
// for hit ids.
struct FldWallFrame {
    const Mat4* to_world;   // null: mesh space is world space
    const Mat4* to_mesh;
};
bool fgeom_ground(FldColQuery& q, const FldBody* b, const Vec3& start, float& low_y);
bool fgeom_ceiling(FldColQuery& q, const FldBody* b, const Vec3& start, float& high_y);
bool fgeom_segment(FldColQuery& q, const FldBody* b, const Vec3& a, Vec3& end);
bool fgeom_segment_test(FldColQuery& q, const FldBody* b, const Vec3& a, const Vec3& end);
bool fgeom_sphere_push(FldColQuery& q, const FldBody* b, Vec3& p, float r, uint32_t stop_id,
                       const FldWallFrame* wall, bool* stopped);
bool fgeom_sphere_touch(FldColQuery& q, const FldBody* b, const Vec3& p, float r);
int fgeom_sphere_hits(FldColQuery& q, const FldBody* b, const Vec3& p, float r,
                      const Vec3& dir, uint32_t* ids);
bool fgeom_swept_sphere(FldColQuery& q, const FldBody* b, const Vec3& a, const Vec3& end,
                        float r, Vec3& out_centre);
bool fgeom_thick_segment(FldColQuery& q, const FldBody* b, const Vec3& a, const Vec3& end,
                         float r, Vec3& out);
bool fgeom_inside(const FldMesh& m, const FldPoly& p, const Vec3& n, const Vec3& pt);
extern bool g_fldcol_brute_force;
