// Conversions between world, view, centred-screen and pixel coordinates on the current
// camera. Centred screen points are pixels from the projection centre with y up; pixel
// points have the origin at the viewport's top-left with y down; the third component
// carries the view depth (negative in front of the camera).
//
// The camera belongs to the renderer: an import of the base services
// (BaseImports::camera). Without a renderer the camera is empty (identity view, no
// focal length, empty viewport), and the projections report "not on screen".
#pragma once
#include "base/mat.h"

// What projection reads of the current camera, for the calling thread's render slot.
struct GeomCamera {
    Mat4 view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};          // world to view
    Mat4 inverse_view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // view to world
    float focal = 0.0f;                        // pixels
    float center[2] = {0.0f, 0.0f};            // projection centre offset, pixels
    float width = 0.0f, height = 0.0f;         // viewport, pixels

    const Mat4& view_matrix() const { return view; }
    const Mat4& inverse_view_matrix() const { return inverse_view; }
    float focal_length() const { return focal; }
    float center_x() const { return center[0]; }
    float center_y() const { return center[1]; }
    float screen_width() const { return width; }
    float screen_height() const { return height; }
};

// The current camera, read afresh on each call (a copy per thread).
const GeomCamera& geom_camera();

void calc_view_position(const Vec3& p, Vec3& out);
float calc_screen_position(const Vec3& p, Vec3& out);
float calc_screen_from_view(const Vec3& v, Vec3& out);
float calc_screen_position_norm(const Vec3& p, Vec3& out);
float calc_world_from_screen(const Vec3& s, Vec3& out);
float calc_world_from_pixel(const Vec3& px, Vec3& out);
// The world point of a screen point (x, y from the projection centre's origin in pixels)
// at view depth z; answers the scale -z / focal. The name screen-ray callers use.
float calc_view_position_scaled(const Vec3& s, Vec3& out);
void screen_to_pixel(const Vec3& in, Vec3& out);
void screen_to_pixel_2d(const float in[2], float out[2]);
void pixel_to_screen(const Vec3& in, Vec3& out);
bool pixel_in_screen(const Vec3& px);
bool world_point_on_screen(const Vec3& p);
