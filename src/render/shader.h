// Shader program selection. Drawing code sets the shader parameters (small integer
// levels 0..3, index 1..21) and begins a family; the family turns the values into one
// vertex and one fragment program of its table and binds them. Every begin is closed
// by shader_end before fixed-function drawing resumes. Render-thread only.
#pragma once
#include <cstdint>

constexpr int SHADER_PARAM_COUNT = 22;
constexpr int SHADER_FAMILY_COUNT = 27;

enum ShaderId {
    SHADER_FFP = 0,  // fixed-function: not a family, never begun
    SHADER_BLINN, SHADER_SKY, SHADER_SEA, SHADER_REFRAC, SHADER_REFRACS, SHADER_GROUND, SHADER_NOMATERIAL,
    SHADER_AETHER, SHADER_MIST, SHADER_DEFERRED_0, SHADER_DEFERRED_1, SHADER_DEFERRED_2, SHADER_DEFERRED_3,
    SHADER_DEFERRED_4, SHADER_DEFERRED_5, SHADER_TREE, SHADER_SPLASH, SHADER_SPRITE, SHADER_MISC_0,
    SHADER_MISC_1, SHADER_MISC_2, SHADER_MISC_3, SHADER_CSTM_00, SHADER_CSTM_01, SHADER_CSTM_02,
    SHADER_CSTM_03,
};

enum ShaderStage { SHADER_STAGE_VERTEX = 0, SHADER_STAGE_FRAGMENT = 1 };

// The process-wide parameter set. Callers write values (and locks) directly.
struct ShaderParams {
    int32_t value[SHADER_PARAM_COUNT];
    uint8_t lock[SHADER_PARAM_COUNT];  // a locked value survives shader_reset_params
    bool per_fragment;                 // families that have one take their per-fragment variant
    bool deferral;                     // queue compiles (display list being recorded)
};
extern ShaderParams shader_params;

inline void shader_set_param(int index, int value) {
    if (index > 0 && index < SHADER_PARAM_COUNT) shader_params.value[index] = value;
}
inline void shader_lock_param(int index, bool locked) {
    if (index > 0 && index < SHADER_PARAM_COUNT) shader_params.lock[index] = locked ? 1 : 0;
}
inline void shader_set_per_fragment(bool on) { shader_params.per_fragment = on; }
inline void shader_set_deferral(bool on) { shader_params.deferral = on; }

void shader_reset_state();
void shader_init();   // builds the run-time table and compiles the preload list
void shader_term();   // deletes every program
void shader_reset_params();
void shader_begin(int shader_id);
// True when a program of the family was bound (false: none, or its text could not be read).
bool shader_begin_with_key(int shader_id, int key);
void shader_begin_by_name(const char* family_name);
int shader_select_variant(int shader_id, int key);  // 0 done, -1 no such key
void shader_end();
// Depth-only drawing (the shadow maps: no colour target): while on, the geometry family
// (SHADER_NOMATERIAL) binds its vertex program only. Its fragment program computes a colour
// the pass never writes and discards nothing, so the depth is the same without it, and a
// software rasteriser no longer runs its shadow and projector look-ups per map texel.
void shader_set_depth_only(bool on);
bool shader_depth_only();
// A fragment environment row changed (index, or -1: every row forgotten): a bound fragment
// program that leaves out steps by those rows (render/shader_reduce.h) is chosen again.
void shader_env_row_changed(int index);
// 0 loaded, 1 deferred, -1 not readable or not compiled.
int shader_request_program(const char* program_name, int stage, uint32_t gl_name);
void shader_flush_deferred();

// Where the program texts are read from ("rom/shader.pfa" unless set).
void shader_set_archive_path(const char* path);

// The refraction family binds its noise and cube textures by name from the object sets.

// What is bound (for the pass code and tests): GL names of the last programs, 0 = none.
uint32_t shader_bound_vertex();
uint32_t shader_bound_fragment();
// The GL name of one program of the table, 0 when unknown or before shader_init.
uint32_t shader_program_gl_name(const char* program_name);
