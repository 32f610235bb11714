// Conversions between world, view, centred-screen and pixel coordinates on the current
// camera. Centred screen points are pixels from the projection centre with y up; pixel
// points have the origin at the viewport's top-left with y down; the third component
// carries the view depth (negative in front of the camera).
//
// The camera belongs to the renderer, which installs its view through
// geom_set_camera(); until one is installed a null camera answers (identity view,
// no focal length, empty viewport), and the projections report "not on screen".
#pragma once
#include "base/mat.h"

// What projection reads of the current camera, answered for the calling thread's
// render slot.
class CameraViewIF {
public:
    virtual ~CameraViewIF() = default;
    virtual const Mat4& view_matrix() const = 0;          // world to view
    virtual const Mat4& inverse_view_matrix() const = 0;  // view to world
    virtual float focal_length() const = 0;               // pixels
    virtual float center_x() const = 0;                   // projection centre offset, pixels
    virtual float center_y() const = 0;
    virtual float screen_width() const = 0;               // viewport, pixels
    virtual float screen_height() const = 0;
};

void geom_set_camera(const CameraViewIF* cam);  // null restores the null camera
const CameraViewIF& geom_camera();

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
