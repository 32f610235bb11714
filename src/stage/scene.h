// Scene data: the per-stage row (object sets, field-collision slots, stage sets, sprites,
// names), its load before a battle (at once or staged), the poll, the release, and the two
// preload sets of scene-object ids (stage objects and co-operative enemies). The rows come
// from rom/scene_data.bin, checked once and kept; a missing file gives every stage the
// empty row. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int SCN_STAGES = 237;
constexpr int SCN_NONE = 255;  // loaded stage id when nothing is loaded
constexpr uint32_t SCN_ROW_WORDS = 16;

struct ScnRow {
    int32_t objset[2] = {-1, -1};
    int32_t fld_slot[2] = {0, 0};
    int32_t stage_set[2] = {0, 0};
    int32_t oso_objset = -1;
    int32_t oso_fld_slot = 0;
    int32_t sprite[3] = {-1, -1, -1};
    std::string name, weather, subtitle, code;
    uint32_t flags = 0;  // bit 1: the battle rule's sprite bank 200 with the stage
};

// File image: "SCND", u32 row count (at most 237), rows of sixteen u32 words; words 11..14
// are offsets of NUL-terminated texts inside the file (0 = empty).
bool scn_table_parse(const uint8_t* data, size_t size, std::vector<ScnRow>& out, std::string& err);
std::vector<uint8_t> scn_table_write(const std::vector<ScnRow>& rows);
bool scn_table_load();  // rom/scene_data.bin; false (logged) when missing or refused
void scn_table_set(const std::vector<ScnRow>& rows);  // tests
void scn_table_free();
const ScnRow& scn_row(int stage);  // ids outside 0..236 and stages the file lacks: the empty row

// The game flow's stage id and mode.
int scn_current_stage();
int scn_game_mode();

bool load_scene_data(int imm);
bool scn_data_pending();
int free_scene_data();
int scn_loaded_stage();
const char* scn_stage_subtitle(int stage);
void scn_preload_stage_objects(int imm);
bool scn_preload_pending();
bool scn_enemy_preload_pending();
void scn_free_enemy_preload();
void scn_free_preloads();
// The enemy object sets the last preload asked for (co-operative battles only).
const std::vector<uint32_t>& scn_enemy_preloads();
void scn_reset_enemy_preload();
void scn_load_common_objects();
void scn_free_common_objects();
void scn_preload_rule_objects(int list_count, int imm);
const std::vector<uint32_t>& scn_stage_preload();
const std::vector<uint32_t>& scn_enemy_preload();

constexpr uint32_t oso_id(int file, int index) { return uint32_t(file) << 20 | uint32_t(index) << 8; }

// Scene sounds and the area state.
struct SoundRequest;
struct Vec3;
void scn_sound_play_at(int32_t cue, SoundRequest** slot, const Vec3& pos, bool keep, float volume, float max_distance,
                       float min_distance);
void scn_sound_update_at(SoundRequest* h, float volume, float max_distance, const Vec3& pos, float min_distance);
int scn_area_state_at(const Vec3& p);  // 0 inside, 1 border, 2 outside
// The stage's own sounds (doors, floors, scene events, field effects) are on while the
// stage-object set lives: the set switches them (cut-scenes and the mute setting silence
// them on top).
void scn_object_sounds_set(bool on);
bool scn_object_sounds_on();
