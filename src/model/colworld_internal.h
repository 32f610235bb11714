// Shared between the dynamic world and its per-shape geometry.
#pragma once
#include "base/geom.h"
#include "model/colworld.h"

struct WorldQuad {
    Vec3 c[4];
    Vec3 n;
    float d;
    float band;
};

WorldQuad cshape_quad(const ColBody& b, const ColShape& s);
Sphere cshape_sphere(const ColBody& b, const ColShape& s);
// Segment a..end, nearest: writes the world's hit point and normal and shortens end.
bool cshape_line(ColWorld& w, const ColBody& b, const ColShape& s, const Vec3& a, Vec3& end);
bool cshape_line_any(ColWorld& w, const ColBody& b, const ColShape& s, const Vec3& a, const Vec3& e);
bool cshape_touch(const ColBody& b, const ColShape& s, const Vec3& p, float r);
bool cshape_push(const ColBody& b, const ColShape& s, const Vec3& p, float r, Vec3& o);
bool cshape_contact(ColWorld& w, const ColBody& b, const ColShape& s, const Vec3& p, float r);
// Earliest contact time t in [0, 1] of the swept box; writes the hit point and normal.
bool cshape_box_sweep(ColWorld& w, const ColBody& b, const ColShape& s, const ColBoxSweep& bx, float& t);
