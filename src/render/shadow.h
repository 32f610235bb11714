// Depth shadow maps. Group 0: one map around a target point (this cabinet's robot or a
// fixed point); group 1: two cascades over the camera's view. Object drawing marks
// casters while it queues them; pass 0 renders each accepted map from the group's caster
// bucket; the 3D passes bind a map for receiving. The game half of the groups is written
// on the main thread and copied over the render half by the frame swap.
#pragma once
#include <cstdint>

struct FBuffer;
constexpr int SHADOW_GROUPS = 2;
constexpr int SHADOW_CASCADES = 4;
constexpr int SHADOW_NONE = 2;

struct ShadowCascadeDesc {
    int map, layer;
    float view_near, view_far;
    int texture_unit, program_matrix;
};
struct ShadowGroupDesc {
    int fitted;  // 0 fixed target, 1 fitted to the camera
    int caster_bucket;
    int cascade_count;
    const ShadowCascadeDesc* cascades;
    int scene_colour_index;  // component of the scene colour that carries the density
};

struct ShadowCascade {
    const ShadowCascadeDesc* desc = nullptr;
    FBuffer* map = nullptr;
    float half = 0, near_plane = 0, far_plane = 0, view_near = 0, view_far = 0;
    float eye[3] = {}, target[3] = {};
    float projection[16] = {}, view[16] = {}, texture[16] = {};
};

struct ShadowGroup {
    uint32_t flags = 0;  // bit 0 casters now, 1 casters last frame, 2 enabled, 3 fixed target, 5 height, 6 quality
    const ShadowGroupDesc* desc = nullptr;
    ShadowCascade cascades[SHADOW_CASCADES];
    float box_size = 10.f, light_distance = 100.f, offset_factor = 7.f, offset_units = 1.f;
    int light_index = 0;
    float light_dir[3] = {0, 1, 0};
    float target[3] = {};
    float size_scale = 1.f, height_point[3] = {}, height_current = 0, height_time = 0, bias_scale = 1.f;
    float fade_distance = 7.5f, density = 0.f;
    int requested_level = 0;
    float camera_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool plane_set = false;  // the fitted cascades' light-plane distance is taken
    float plane_k = 0;
};

struct ShadowEntry {
    int group;
    uint8_t flag;
};

class Shadow {
public:
    virtual ~Shadow();
    FBuffer* m_pbuf[3] = {};
    ShadowGroup game[SHADOW_GROUPS];
    ShadowGroup render[SHADOW_GROUPS];
    int caster_group = SHADOW_NONE;
    uint8_t caster_flag = 0;
    int receiving = SHADOW_NONE;
    int pass_group = 0, pass_cascade = 0;
    uint8_t pass_skip = 0;  // bit per group: no map drawn in this pass (its density is 0)
    int stack_count = 0;
    ShadowEntry stack[16] = {};
    uint32_t debug_program = 0;  // shows one layer of an array map; nothing draws with it
    int32_t mode[2] = {};        // the mode word of the game and render slots (4: the customise preview)
};

// Casters queue into the shadow buckets of object drawing (its pass mask); a group's
// light is the scene light of its index; the target follows this cabinet's robot (an
// import, render_imports.h).

Shadow* shadow_object();
void init_shadow();
void shadow_free();
void shadow_reset(ShadowGroup* g, int index);
int shadow_create(Shadow* s);
void shadow_set_caster_group(int group, int flag);
void shadow_set_mode(int mode);  // into both slots; nothing without the shadow object
void shadow_push_caster(int group, int flag);
void shadow_pop_caster();
int shadow_no_caster_group();
// With the scene colour the frame's 3D passes send (fragment env 9), a group whose density
// component is 0 draws no map: its receivers darken by density x fade x (1 - compare), so
// whatever its map holds leaves every pixel as it is. Without one every map is drawn.
void shadow_pass_reset(const float* scene_colour = nullptr);
bool shadow_pass_step();  // advances the cascade/group counters; false after the last group
bool shadow_begin_map(int* bucket);
void shadow_end_map();
void shadow_receive_begin(int cascade, int group, bool view);
void shadow_receive_end(int cascade, int group);
// Neither group receives: the programs sample no map (a view through another camera than
// the one the maps were fitted and faded for).
void shadow_receive_none();
void shadow_set_fixed_target(const float p[3]);
// Group 1's height point: the one nearer the eye wins within a frame.
void shadow_set_height_point(const float p[3], const float eye[3]);
// True when the sphere overlaps the light box of a cascade of the group (game half).
bool shadow_sphere_in_maps(const float centre[3], float radius, int group);
void shadow_task_init();
void shadow_task_update();  // main thread: targets and quality levels for the frame
void shadow_task_exit();
void shadow_frame_swap_copy();  // game half over the render half
// Main thread, draw pass: densities published, this frame's casters become last frame's,
// matrices computed, the height plane eased; then the light projector's draw step.
void shadow_task_draw();
void shadow_compute_group(ShadowGroup* g);  // light direction, camera view and cascade matrices
// A fitted cascade's light box over the primary camera's view slice (its target, eye, half-size,
// near and far); false without a usable camera.
// L = Ry(yaw) * Rx(pitch) of the light direction, row-major 3x3.
bool shadow_fit_cascade(ShadowGroup* g, ShadowCascade* c, const float light_rotation[9]);
// Fade plane of a fixed-target group: value (dot(d, T) - dot(d, X)) / fade distance.
void shadow_fade_plane(const ShadowGroup& g, bool view, float out[4]);
void shadow_task_open();  // task 32, priority 5; its callbacks run the light projector's steps too
void shadow_texture_matrix(ShadowCascade* c, float bias_scale);
// Quality levels: the requested level (clamped to 0..3) for this frame, then cleared.
void shadow_apply_quality(ShadowGroup* g);
