// Screen projection on the current camera (see geom_project.h).
#include "base/geom_project.h"

#include "base/base_imports.h"

#include <cmath>

namespace {

// Camera matrix applied to a point the way the game does it: translate a copy and read
// the translation column.
void through(const Mat4& m, const Vec3& p, Vec3& out) {
    Mat4 t;
    mat_copy(m, t);
    mat_translate(t, p.x, p.y, p.z);
    out = {t.m[3], t.m[7], t.m[11]};
}

// The returned scale is pixels per world unit at that depth, and 0 means no projection. With focal
// 500 and the centre at 0, (1, 2, -10) gives k = 50 and (50, 100, -10). Behind the camera k is
// negative.
float screen_from_view(const GeomCamera& cam, const Vec3& v, Vec3& out) {
    if (std::fabs(v.z) < MATH_EPS) {
        out = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    const float k = cam.focal_length() / -v.z;
    out = {v.x * k + cam.center_x(), v.y * k + cam.center_y(), v.z};
    return k;
}

}  // namespace

const GeomCamera& geom_camera() {
    // The reference stays valid, but the next call on the same thread refills the object it refers
    // to.
    static thread_local GeomCamera cam;
    base_imports().camera(&cam);
    return cam;
}

void calc_view_position(const Vec3& p, Vec3& out) { through(geom_camera().view_matrix(), p, out); }

float calc_screen_from_view(const Vec3& v, Vec3& out) { return screen_from_view(geom_camera(), v, out); }

float calc_screen_position(const Vec3& p, Vec3& out) {
    // The camera is fetched once for both steps (the culls and markers ask this per robot).
    const GeomCamera& cam = geom_camera();
    Vec3 v;
    through(cam.view_matrix(), p, v);
    return screen_from_view(cam, v, out);
}

float calc_screen_position_norm(const Vec3& p, Vec3& out) {
    Vec3 s;
    const float k = calc_screen_position(p, s);
    // Leaves early so that the zero result is not converted, which would turn it into the middle
    // of the viewport.
    if (std::fabs(k) < MATH_EPS) {
        out = {0.0f, 0.0f, 0.0f};
        return k;
    }
    screen_to_pixel(s, out);
    return k;
}

float calc_world_from_screen(const Vec3& s, Vec3& out) {
    const GeomCamera& cam = geom_camera();
    const float f = cam.focal_length();
    if (std::fabs(f) < MATH_EPS) {  // no camera yet: no division by a zero focal length
        out = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    // Undoes screen_from_view: (50, 100, -10) with focal 500 gives k = 0.02 and the view point (1,
    // 2, -10).
    const float k = -s.z / f;
    const Vec3 v = {(s.x - cam.center_x()) * k, (s.y - cam.center_y()) * k, s.z};
    through(cam.inverse_view_matrix(), v, out);
    return k;
}

float calc_view_position_scaled(const Vec3& s, Vec3& out) { return calc_world_from_screen(s, out); }

// px.z must hold the view depth, since pixel_to_screen passes it on unchanged.
float calc_world_from_pixel(const Vec3& px, Vec3& out) {
    Vec3 s;
    pixel_to_screen(px, s);
    return calc_world_from_screen(s, out);
}

void screen_to_pixel(const Vec3& in, Vec3& out) {
    const GeomCamera& cam = geom_camera();
    out = {cam.screen_width() / 2 + in.x, cam.screen_height() / 2 - in.y, in.z};
}

void screen_to_pixel_2d(const float in[2], float out[2]) {
    const GeomCamera& cam = geom_camera();
    // Both inputs are read before the first write, so in and out may be the same array.
    const float x = in[0], y = in[1];
    out[0] = cam.screen_width() / 2 + x;
    out[1] = cam.screen_height() / 2 - y;
}

void pixel_to_screen(const Vec3& in, Vec3& out) {
    const GeomCamera& cam = geom_camera();
    out = {in.x - cam.screen_width() / 2, cam.screen_height() / 2 - in.y, in.z};
}

bool pixel_in_screen(const Vec3& px) {
    const GeomCamera& cam = geom_camera();
    // All four borders are inclusive: x equal to the width still counts as on screen.
    return px.x >= 0.0f && px.x <= cam.screen_width() && px.y >= 0.0f && px.y <= cam.screen_height();
}

bool world_point_on_screen(const Vec3& p) {
    Vec3 s;
    const float k = calc_screen_position(p, s);
    // Needed before the pixel test: with an empty viewport the zeroed point would become pixel (0,
    // 0), which pixel_in_screen accepts.
    if (std::fabs(k) < MATH_EPS) return false;
    // Points behind the camera project mirrored and could land inside the viewport, so the depth
    // has to rule them out.
    if (!(s.z < 0.0f)) return false;
    Vec3 px;
    screen_to_pixel(s, px);
    return pixel_in_screen(px);
}
