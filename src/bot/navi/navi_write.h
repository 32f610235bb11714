// Writer of navigation files (romtool, tests, fuzz seeds, benchmarks): the binary mesh and
// circle forms and the text form, plus a grid triangulator for flat demo floors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct NaviWriteCell {
    uint32_t flags = 0;
    uint32_t area = 0;
    float cost = 0;                 // circle cells and the text form
    float centre[3] = {};
    float second[3] = {};           // a circle's radius in [0]
    float vertex[3][3] = {};        // counter-clockwise seen from above (x right, z up)
    std::vector<int32_t> neighbours;   // mesh: across edges 0, 1, 2
    std::vector<float> danger;      // empty, or 40 table floats and the cell's danger
};

struct NaviWriteSet {
    std::vector<NaviWriteCell> cells;
    std::vector<std::pair<uint8_t, uint8_t>> area_pairs;   // mesh binary only ("NVMP")
};

std::vector<uint8_t> navi_write_mesh(const NaviWriteSet& set);
std::vector<uint8_t> navi_write_circle(const NaviWriteSet& set);
std::string navi_write_text(const NaviWriteSet& set, bool mesh);

// Height of the walkable floor at (x, z), false where there is none (an obstacle).
using NaviFloorFn = bool (*)(float x, float z, float* y, const void* user);
// Triangulates [x0, x1] x [z0, z1] in squares of `step` (two triangles each) where every
// corner has floor; neighbours by shared edges.
NaviWriteSet navi_triangulate(float x0, float z0, float x1, float z1, float step, NaviFloorFn floor, const void* user);
// The circle form of a mesh: one circle per triangle pair square, linked to its neighbours.
NaviWriteSet navi_circles_of(const NaviWriteSet& mesh);
