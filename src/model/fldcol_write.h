// Writer of collision files (romtool, tests, fuzz seeds, benchmarks): polygon meshes with
// their grids, from a small text description of ground tiles, boxes and ramps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"

struct FldWritePoly {
    uint32_t attr;
    uint16_t c[4];  // c[3] == c[0]: a triangle; corners counter-clockwise seen from the front
};

struct FldWriteMesh {
    std::string name;
    float cell_size = 16.0f;  // 0: no grid (one list for the whole mesh)
    std::vector<Vec3> verts;
    std::vector<FldWritePoly> polys;
};

// Shapes (front faces outwards / upwards).
void fldw_add_quad(FldWriteMesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                   uint32_t attr);
void fldw_add_tri(FldWriteMesh& m, const Vec3& a, const Vec3& b, const Vec3& c, uint32_t attr);
// Ground at height y over [x0, x1] x [z0, z1] in tiles x tiles quads.
void fldw_add_ground(FldWriteMesh& m, float x0, float z0, float x1, float z1, float y, int tiles,
                     uint32_t attr);
void fldw_add_box(FldWriteMesh& m, const Vec3& lo, const Vec3& hi, uint32_t attr);
// A ramp over [x0, x1] x [z0, z1] rising from 0 at x0 to height at x1, with its sides.
void fldw_add_ramp(FldWriteMesh& m, float x0, float z0, float x1, float z1, float height,
                   uint32_t attr);

std::vector<uint8_t> fldcol_write_file(const std::vector<FldWriteMesh>& meshes);

// The text form, one statement a line ('#' comments):
//   part NAME CELL_SIZE
//   ground X0 Z0 X1 Z1 Y TILES [ATTR]
//   box X0 Y0 Z0 X1 Y1 Z1 [ATTR]
//   ramp X0 Z0 X1 Z1 HEIGHT [ATTR]
// ATTR defaults to 1 (solid). False with a message on a malformed line.
bool fldcol_parse_text(const std::string& text, std::vector<FldWriteMesh>& out, std::string& error);
