// The light projector: one texture laid over the scene from the light's direction (cloud
// shadows, a boss's shadow, a test pattern or plain white). The shadow task runs its
// init, update, draw and exit steps on the main thread; the frame swap copies the game
// record over the render copy, which the 3D passes apply on the render thread.
#pragma once
#include <cstdint>

constexpr int PROJECTOR_ROWS = 4;

struct LightProjectorRow {
    const char* texture_name;
    uint8_t clamp_pitch, repeat, size_from_scene, scroll, use_set_point, own_fade, fade_by_region;
    float size;
};

struct LightProjector {
    uint8_t valid = 0;
    const LightProjectorRow* row = nullptr;
    int row_index = 0;
    float size = 200.f;
    float direction[3] = {0, -1, -1};
    float set_point[3] = {}, set_angles[3] = {};
    float scroll_u = 0, scroll_v = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-major
    float camera_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t texture = 0;
    float fade_far = 10000.f, fade_width = 20.f;
    float fade = 0;
    int request_priority = 0;
    uint32_t row_textures[PROJECTOR_ROWS] = {};
};

// The scene environment's projector values.
struct LightProjectorScene {
    float light_dir[3] = {0, -1, -1};
    int row = 0;
    float size = 200.f;
    float scroll_speed[2] = {};  // first (v), second (u)
};

// The row textures come from the sprite database by name. The scene's projector values
// and whether the primary camera's eye is in the stage's fade region (kind 2) are given
// by their owner; until then the defaults stand: the scene's default values, outside.
void light_projector_set_scene(const LightProjectorScene* scene);  // null: the defaults
void light_projector_set_eye_in_region(bool inside);

const LightProjectorRow& light_projector_row(int index);  // clamped to 0..3
LightProjector& light_projector_game();
LightProjector& light_projector_render();

void light_projector_init();
void light_projector_exit();
void light_projector_select(int row, int priority);
void light_projector_set_point(const float angles[3], const float point[3], int priority);
void light_projector_fade_update();  // task update
void light_projector_update();       // task draw: direction, texture, scroll, matrix, camera, fade
void light_projector_matrix(LightProjector* p);
void light_projector_frame_copy();   // frame swap: the game record over the render copy when valid
// Render thread, on the render copy.
void light_projector_apply(bool view, bool projector);  // without a texture: light_projector_off
void light_projector_off();  // the height-fade plane that leaves the scene unchanged
bool light_projector_has_texture();
