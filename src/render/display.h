// Program environment parameters shared by every shader program, and the display set-up:
// the scene-environment values the frame swap snapshots for the render thread and the
// 3D passes turn into parameters. Setters write the GL parameter of the context current
// on the calling thread.
#pragma once
#include <cstdint>

#include "render/render_core.h"

// The sections of the scene environment's parameter block read here (byte offsets within the
// whole block, whose first 696 bytes are the six light records).
constexpr int ENV_FOG_OFFSET = 812;        // enable, a word, colour[4], start, end, density, height enable, band top, bottom
constexpr int ENV_SCATTER_OFFSET = 860;    // n, m, g, r, p
constexpr int ENV_LIGHT_OFFSET = 880;      // six unused words, t, a, b, c, e, d
constexpr int ENV_PARAM_SET_OFFSET = 928;  // parameter-set index
static_assert(ENV_PARAM_SET_OFFSET + 4 <= SCENE_ENV_PARAMS_SIZE, "the sections lie inside the block");

struct DisplaySetup {
    uint8_t env[SCENE_ENV_PARAMS_SIZE];
    float light_scale;
    float scene_color[4];
    bool valid;
};

constexpr int PARAM_SET_COUNT = 8;
extern float display_param_sets[PARAM_SET_COUNT][16][4];

void gl_set_default_state_render();       // the default GL state of the context in hand
void gl_set_default_program_params_render();
void gl_set_render_defaults();            // both, then vertex-colour clamping off
void init_bone_params();

void set_program_common_vec3(float x, float y, float z);
void set_program_param(const float* value, int bank, int index);
void set_program_colour_scale(const float v[4]);
// The current colour scale (vertex environment 59), and putting a saved one back.
void program_colour_scale(float out[4]);
void restore_program_colour_scale(const float v[4]);
void set_fragment_scalar(float s);
void set_secondary_color(uint32_t rgb);
// Sets an environment row of the vertex or fragment programs; a row already holding the
// value is left alone. Rows changed behind it (a display list run, a new context) are
// forgotten with program_env_forget; while a list compiles, program_env_recording(true).
void program_env_set(bool fragment, int index, float x, float y, float z, float w);
void program_env_set4(bool fragment, int index, const float v[4]);
void program_env_forget();
void program_env_recording(bool on);
bool program_env_recording_on();
// The row this thread last sent; false while it is not known (forgotten, or never sent).
bool program_env_known(bool fragment, int index, float out[4]);

void display_setup_create(DisplaySetup** out);
int delete_and_clear(DisplaySetup** p);
void display_setup_copy(DisplaySetup* d);
void display_setup_apply(const DisplaySetup* d);
void display_setup_apply_direct();
// The scene colour (fragment env 9) the set-up sends: false for a set-up not yet valid,
// which sends nothing. Without one, the game's values the direct set-up sends.
bool display_setup_scene_colour(const DisplaySetup* d, float out[4]);
void display_param_sets_fill();

struct GpuMemoryRecord {
    int32_t texture_bytes, vb_bytes, ib_bytes;
};
void gpu_memory_snapshot(GpuMemoryRecord* r);
void gpu_memory_delta(GpuMemoryRecord* r);

// Pure steps, exposed for their checks.
void light_tone_values(const float global[4], const float light[6], float k, float f4[4], float f5[4], float f6[4]);
void sun_colour(const float dir[3], float out[4]);
float sun_relative_mass(float zenith_angle);
