// The game's shared geometric tests: closest points, planes, cylinders, spheres and
// swept spheres, triangles, quadrilaterals, swept segments and boxes. Free functions
// over caller storage; sizes below 1e-5 count as zero. Screen projection is in
// geom_project.h.
#pragma once
#include "base/mat.h"

struct Sphere {
    float x, y, z, r;
};

// A sphere moved from start to end; radius 0 makes it a segment.
struct SweptSphere {
    float sx, sy, sz, r;
    float ex, ey, ez;
};

struct Aabb {
    float min_x, min_y, min_z;
    float max_x, max_y, max_z;
};

float closest_point_on_line(const Vec3& a, const Vec3& b, const Vec3& p, Vec3& out);
float closest_point_on_segment(const Vec3& a, const Vec3& b, const Vec3& p, Vec3& out);
void plane_project_point(const Vec3& n, const Vec3& p, Vec3& out, float d);
int ray_plane_intersect(const Vec3& n, const Vec3& dir, const Vec3& origin, Vec3& out, float d);
bool segment_cylinder_hit(const Vec3& p, const Vec3& q, const Vec3& s, const Vec3& v, float r,
                          Vec3& out);

bool sphere_overlap(const Sphere* a, const Sphere* b);
bool sphere_hit(const SweptSphere& s, const Sphere& t);
bool sphere_hit_point(const SweptSphere& s, const Sphere& t, Vec3* out);
bool sphere_hit_facing(const SweptSphere& s, const Sphere& t, Vec3* out, const Vec3& dir,
                       float threshold);
bool segment_sphere_hit_point(const Sphere& t, const SweptSphere& s, Vec3* out);
// tri: three vertices A, B, C; normal may be null (then computed).
bool sphere_triangle_hit(const Vec3 tri[3], const Vec3* normal, const Sphere& s, float below,
                         float above);
// quad: four vertices in order around the edge.
bool sphere_quad_hit(const Vec3 quad[4], const Sphere& s, Vec3* out);
bool swept_segment_sphere_hit(const Sphere& s, Vec3* out, const Vec3& p0, const Vec3& u,
                              const Vec3& p1, const Vec3& v);
bool swept_sphere_box_hit(const SweptSphere& s, const Aabb& box);
