// The camera table: 40 camera records, the current, primary and secondary cameras, role
// pointers and a stack of slot ids; the camera update, projection, visibility test and
// GL load. The main thread owns `camera_table`; the render thread reads a copy made by
// the frame swap. Matrices are row-major 4x4 used with column vectors.
#pragma once
#include <cstdint>

struct TaskInfo;

struct Camera {
    int8_t id;
    uint8_t in_use;
    uint8_t mode;  // 0 eye+angles, 1 eye+target, 2 orbit, 3 direct, 4 flat 2D, 5 perspective 2D
    uint8_t role;
    uint8_t publish;
    uint8_t frozen;
    float eye[3];
    float angles[3];  // pitch, yaw, roll
    float fov_x, fov_y;
    float focal;
    float view[16];
    float inverse_view[16];
    float projection[16];
    float input_position[3];
    float input_vector[3];
    float input_scalar;
    float reserved[2];
    float near_plane, far_plane;
    float planes[4][3];  // left, right, bottom, top (inward normals, eye space)
    float forward[3];
    float lens_shift[2];
    float shift_px[2];
    float width, height;
    float aspect;
};

constexpr int CAMERA_SLOTS = 40;
constexpr int CAMERA_PRIMARY = 40;
constexpr int CAMERA_KEEP = 41;

struct CameraTable {
    Camera slots[CAMERA_SLOTS];
    int8_t current_id;
    Camera* current;
    Camera* primary;
    Camera* secondary;
    Camera* roles[4];
    int8_t depth;
    int8_t stack[39];
};

extern CameraTable camera_table;

struct AppliedCamera {
    float view[16];
    float focal, near_plane, far_plane;
};
extern AppliedCamera applied_camera;

// Table and stack (main table; the _table forms take any table).
int camera_select(int id);
int camera_push(int id);
int camera_pop();
int camera_table_select(CameraTable* t, int id);
int camera_table_push(CameraTable* t, int id);
int camera_table_pop(CameraTable* t);
int camera_release(int id);
int camera_unpublish(int id);
bool camera_copy_current_to(int id);
int camera_alloc();
void camera_clear(Camera* c);
CameraTable* camera_table_create();
void camera_table_destroy(CameraTable* t);
void camera_table_copy(CameraTable* copy);
void camera_task_init(void* work);
void camera_task_update(void* work);
TaskInfo* camera_task_open_record();

// Inputs and outputs of the current camera.
int camera_set_look(const float* position, const float* angles);
int camera_set_eye_target(const float* eye, const float* target, float roll);
int camera_set_orbit(const float* target, const float* angles, float distance);
void camera_set_lens_shift(const float* shift);
const float* camera_get_eye(float* out);
const float* camera_get_angles(float* out);
const float* camera_get_projection(float* out);
const float* camera_get_target(float* out);
void camera_update(Camera* c);
void camera_reset(Camera* c);
float camera_sphere_visible(const float centre[3], float radius);
float camera_sphere_visible_on(const Camera& c, const float centre[3], float radius);
void camera_apply_gl(int id);
void camera_apply_gl_table(CameraTable* t, int id);
Camera* camera_resolve(CameraTable* t, int id);

// Matrix helpers.
float mat_determinant(const float m[16]);
void mat_inverse(float m[16]);
void mat_scale_all(float m[16], float s);
void mat_rotate_xyz(float m[16], float a, float b, float c);
void mat_mul_ortho(float m[16], float l, float r, float b, float t, float n, float f);
void mat_mul_frustum(float m[16], float l, float r, float b, float t, float n, float f);
void mat_mul_look_at(float m[16], const float target[3], const float eye[3], const float up[3]);

// The current camera as the projection helpers of the base layer read it (main table on
// the main thread, the render copy on the render thread); empty without a current one.
struct GeomCamera;
void render_current_camera(GeomCamera* out);
