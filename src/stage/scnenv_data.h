// Scene environment: the lights, fog, sky and renderer parameters of the stage at this
// moment of the battle, from rom/scnenv_data.bin (numbered entries; per stage up to three
// phase entries and two transitions on the scene clock). Screens and events may force
// entries, blend towards their own, rotate the lights, move the fog band or ask for the
// covered blend of the weather. The result is one current-environment record the renderer
// reads. Also the scene clock and the two turning animation matrices. Main thread only,
// except scnenv_load_anim_matrix (render thread, reads only).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"

constexpr int SCNENV_ID_MAX = 126;
constexpr int SCNENV_STAGE_RECORDS = 238;
constexpr uint32_t SCNENV_BLOCK = 1200;
constexpr uint32_t SCNENV_ENTRY = 1208;
constexpr uint32_t SCNENV_LIGHT = 116;

struct ScnEnvEntry {
    int32_t id = 0;
    uint32_t flags = 0;  // bits 2..3: weather class
    uint8_t block[SCNENV_BLOCK] = {};
};
struct ScnEnvStageRecord {
    int32_t stage = -1;
    float t1_start = 0, t1_end = 0, t2_start = 0, t2_end = 0;
    int32_t entry[3] = {0, 0, 0};
};
struct ScnEnvFile {
    std::vector<ScnEnvEntry> entries;  // absent entries (offset 0) are left out of `present`
    std::vector<uint8_t> present;
    std::vector<ScnEnvStageRecord> stages;
};

enum : uint32_t {
    SCNENV_FORCED = 0x1, SCNENV_ROTATE = 0x2, SCNENV_COVERED = 0x8, SCNENV_OVERRIDE = 0x10, SCNENV_FOG_BAND = 0x40,
};

struct ScnEnvAnim {
    float angle[3] = {0, 0, 0};
    Mat4 matrix;
};
struct ScnEnv {
    uint32_t flags = 0;
    int32_t id = -1;
    uint8_t block[SCNENV_BLOCK] = {};
    int32_t class_current = 0, class_next = 0;
    int32_t phase = 0;
    float blend = 0;
    float covered = 0;
    int32_t forced[3] = {0, 0, 0};
    Mat4 light_rotation;
    int32_t override_index = 0;
    float override_blend = 0;
    Mat4 override_rotation;
    float fog_eye = 0, fog_bottom = 0;
    ScnEnvAnim anim[2];
    float extra = 1.0f;
};

// Block accessors (offsets within the 1200-byte parameter block).
constexpr uint32_t SCNENV_FOG = 812;
constexpr uint32_t SCNENV_SKY = 860;
float scnenv_block_float(const uint8_t* block, uint32_t offset);
int32_t scnenv_block_int(const uint8_t* block, uint32_t offset);
void scnenv_block_set_float(uint8_t* block, uint32_t offset, float v);
void scnenv_block_set_int(uint8_t* block, uint32_t offset, int32_t v);

// The file: checked at load, kept parsed.
bool scnenv_parse(const uint8_t* data, size_t size, ScnEnvFile& out, std::string& err);
std::vector<uint8_t> scnenv_write(const std::vector<ScnEnvEntry>& entries, const std::vector<ScnEnvStageRecord>& stages);
void scnenv_set_file(const ScnEnvFile& f);  // tests
const ScnEnvFile* scnenv_file();             // null without a file

void scnenv_init();
bool scnenv_load();
void scnenv_free();
const ScnEnvStageRecord& scnenv_find_stage_record(int stage, int system_mode);
void scnenv_update();
void scene_env_task_open();
void scnenv_load_anim_matrix(int record);
// The current record. Its parameter block changes only in scnenv_update (and the reset
// of start-up), each of which hands it to the renderer's game side (game_display).
ScnEnv& scnenv_current();
float scnenv_calm_share();
int scnenv_system_mode();  // the mode manager's current mode (0 outside one)

// Requests (one frame unless said).
void scnenv_request_covered(float ratio);
void scnenv_request_fog_band(float eye_height, float bottom);
void scnenv_request_override(int index, float blend, const Mat4& rotation);
void scnenv_force_entries(const int32_t index[3], const Mat4* rotation);  // null: no rotation; stays until cleared
void scnenv_clear_forced();

// The scene clock: (now - start) ms x 0.001, 0 while now is earlier, capped at the limit
// (seconds) when positive. The battle's timekeeping writes the words.
void scn_timer_set(uint32_t now_ms, uint32_t start_ms, int32_t limit_s);
float scn_timer_seconds();
// The elapsed fraction of the battle time: the scene clock over the limit (0 without one).
float scn_timer_fraction();
// Each reading first asks the battle's timekeeping (the stage imports' scene clock) for the
// three words; outside a battle they stay as scn_timer_set left them.

// Screen effects (one at a time, by priority; each kind makes its screen-filter requests
// every frame) and the fog tint request of the fog event.
void scrfx_reset();
void scrfx_update();
void scrfx_request(int kind);
int scrfx_current_kind();
float scrfx_level();  // 1 - the current effect's strength, at least 0.01
// Requester inputs: the blur strength of kind 1 (written every frame), the wave phase and
// variant of kinds 6..8, the world point, strength and progress of kinds 9 and 10, and the
// proximity report of an explosion near the camera (the nearest of a frame wins).
void scrfx_set_blur(float strength);
void scrfx_set_wave(float phase, int variant);
void scrfx_set_impact(const Vec3& point, float strength, float progress);
void scrfx_report_proximity(float distance, float radius);
void scrfx_request_fog_tint(const float rgb[3], float alpha);
bool scrfx_fog_tint(float rgb[3], float* alpha);  // this frame's request, if any
