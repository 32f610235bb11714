// Scene lights: one pool of 256 light records (0..5 the scene's lights, 48..254 dynamic
// lights of the light effects), light sets pushed on a small stack, and the forward
// application of a directional light with hemisphere ambient to GL light 0. The pool is
// written on the game thread; the render thread reads the copy taken at the frame swap.
#pragma once
#include <cstdint>

constexpr int SCNLIGHT_COUNT = 256;
constexpr uint8_t SCNLIGHT_NONE = 255;
constexpr uint32_t SCNLIGHT_ACTIVE = 1u << 16, SCNLIGHT_TAKEN = 1u << 17, SCNLIGHT_CULLED = 1u << 18,
                   SCNLIGHT_KEEP = 1u << 19;

enum { LIGHT_POINT = 1, LIGHT_UNDRAWN = 2, LIGHT_DIRECTIONAL = 3, LIGHT_BOX = 4, LIGHT_SPOT = 5 };

// The 112-byte parameter block of a light (the scene's light list writes exactly this).
struct LightParams {
    int32_t type;
    float direction[3];
    float position[3];
    float diffuse[4];
    float specular[4];
    float sky[4];
    float ground[4];
    float inner;
    float radius;
    float reserved[3];
};

struct LightRecord {
    int16_t next, prev;  // active list links (-1: none)
    uint32_t flags;      // bits 0..7 index, 8..15 owner, 16 active, 17 taken, 18 culled, 19 keep, 20..21 mode
    LightParams p;
    float rect[4];
};

struct LightSet {
    uint8_t main, extra1, extra2, reserved;
};

// One entry of the scene's light list (116 bytes in the scene data); index 255 ends it.
struct SceneLightEntry {
    uint32_t index;
    LightParams params;
};

void lights_task_init();
void light_reset_all();
// Applies the scene's list (only lights 0..5; others are ignored) and deactivates the
// scene lights it does not name. A list without an end stops after `count` entries.
void lights_task_update(const SceneLightEntry* list, int count);
LightParams light_default_params();

uint8_t get_free_light();
void light_release_owner(uint32_t owner);
void light_set_active(int index, bool on);
LightRecord* light_get(int index);  // null outside 0..255
int light_active_count();

int light_push_set(uint8_t main);
int light_push_set_same();
int light_pop_set();
LightSet light_current_set();
void light_set_current(const LightSet& set);

float light_importance(int index, const float point[3]);

// Writes a point-style parameter block into light `index`: type box (node flag 0x20),
// spot (0x40) or point; diffuse = (block 0..2, 1), specular = (block 3..5, 0), inner
// ratio and radius = block 6, 7; clears the keep bit and the mode.
void light_set_params(const float block[8], int index, uint32_t node_flags, const float position[3],
                      const float direction[3]);

// The frame's light list (lights for the deferred pass), filled by the light effects'
// selection (light_select, stage/light_efc.h).
constexpr int LIGHT_FRAME_MAX = 128;
struct LightFrameList {
    uint32_t count;
    uint8_t index[LIGHT_FRAME_MAX];
};
const LightFrameList& light_frame_list();         // game side
const LightFrameList& light_frame_list_render();  // the copy taken at the frame swap

// The camera the lights were culled with (copied to the render side at the frame swap).
struct LightCamera {
    float width, height, offset[2];
    float view[16];
    float depth_a, depth_b;  // d = A / z + B
    float eye[3];
    float focal;
};
const LightCamera& light_camera();
// Every frame on the game thread: the camera block, the culling of small point and spot
// lights and the coverage limit of the frame list (5 screens of light quads).
void lights_task_draw();
// The light's screen rect (x min, x max, y min, y max in pixels, y from the bottom).
void light_screen_rect(const LightRecord& light, const LightCamera& cam, float rect[4]);

// At the frame swap: the game pool over the render copy (only the render thread reads that
// copy: `with_pool` false when nothing draws), the frame list and camera to theirs, and the
// game's next frame list started.
void light_frame_copy(bool with_pool = true);
// Render thread (or the thread drawing): applies light `index` of the render copy to GL
// light 0 and the program parameters when it is a directional light and differs from
// the last applied one.
void light_apply_gl(uint32_t index);
void light_forget_applied();  // the next apply always applies

// Game side: appends a light to the frame list (while it holds fewer than 128).
void light_frame_push(uint8_t index);
// Render thread: the render copy of a light (null outside 0..255).
const LightRecord* light_get_render(int index);
// The direction of the first light record (the render copy on the render side, else the
// game pool); null while that light is not active.
const float* light_first_direction(bool render_side);
// The direction of light record `index` of the game pool; false while it is not active.
bool light_direction_of(int index, float out[3]);

// The deferred light pass (render thread). The scene pass draws into the light frame
// buffer between light_gbuffer_begin and light_pass; light_pass puts the scene's colour
// back into the previous target and adds each light of the frame list (point, directional,
// box and spot; a type or mode without a program is skipped).
void light_gbuffer_begin();
bool light_gbuffer_active();
void light_pass();
// The projection-texture table of the light programs: per light type (0..5), the records of
// modes 1 and 2, each two sprite ids (-1 = none) with the GL texture names they resolved to
// and the two tiling scales over a light's quad. Modes 1 and 2 modulate the light by the
// record's textures (a missing one counts as white); mode 3 has no program.
constexpr int LIGHT_PROJECTION_TYPES = 6, LIGHT_PROJECTION_RECORDS = 2;
struct LightProjection {
    int32_t sprite[2];
    uint32_t gl_name[2];
    float scale[2];
};
LightProjection* light_projection(int type, int record);  // null outside the table
// Once per run (the first call): the ids' GL names through the sprite database; an id
// that does not resolve leaves its stored name as it was. Called by lights_task_update.
void light_resolve_projections();
void light_projection_reset();  // ids to none, names to 0, resolvable again (tests)
// Draws the four G-buffer targets at the right edge (one sixth of the screen each)
// while the view is switched on.
void light_debug_view_enable(bool on);
void light_debug_view();
