// The AutoScene task's work block and the engine's internal steps (attract/ only).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attract/as_file.h"
#include "attract/autoscene.h"
#include "base/mat.h"
#include "core/neighbour_types.h"
#include "customize/custom_loader.h"

struct RobModel;

// Scene flags.
enum : uint32_t {
    ASF_ACTIVE = 0x1,
    ASF_FIRST_FRAME = 0x2,
    ASF_END = 0x4,
    ASF_END_NOW = 0x8,
    ASF_HOLD = 0x10,
    ASF_STOP = 0x40,
    ASF_LETTERBOX = 0x200,
    ASF_RISING = 0x400,
    ASF_NAMES = 0x800,
    ASF_EXIT_CALLED = 0x1000,
    ASF_CHAINED = 0x20000,
    ASF_CHAIN = 0x80000,
    ASF_EARLY_END = 0x80000000u,
};

using AsRoutine = void (*)(AutoSceneWork* w);
struct AutoScenePart {
    int32_t scene_id;
    AsRoutine init, exec, draw, exit, spare;
};
const AutoScenePart* autoscene_find_part(int32_t scene_id);
// Groups 0 win-authority test, 1 sortie, 2 sortie of the second team, 3 battle-intro
// caption, 4 battle end, 5 boss background; -1 for a scene without a part.
constexpr int AUTOSCENE_PART_GROUPS = 6;
int autoscene_part_group(int32_t scene_id);
// A part module installs its routines for every scene of its group.
void autoscene_install_part_group(int group, AsRoutine init, AsRoutine exec, AsRoutine draw, AsRoutine exit);

struct AsRole {
    int32_t friend_no = -1, enemy_no = -1, ace_no = -1;
    uint8_t crew = 0, resolved = 0;
    int32_t chara_id = 0;
    int32_t weapon = -1;
};
void autoscene_parse_role(const AutoSceneWork* w, const char* name, AsRole* role, std::string* remaining);

enum : uint32_t { ASN_ROOT = 0x2000000, ASN_FADING = 0x800000 };
enum : uint32_t { ASN_FILE_NOT_OBJECT = 0x2, ASN_VISIBLE = 0x200, ASN_NO_OBJECT = 0x400, ASN_HIDDEN_ROLE = 0x400000 };
struct AsNodeRec {
    uint32_t flags = 0;       // ASN_ROOT, ASN_FADING
    uint32_t file_flags = 0;  // the file node's flags as the engine keeps them
    int node = 0;             // index into the model's file nodes
    float t[3], r[3], s[3];
    float alpha = 1.0f, fade_alpha = 1.0f;
    int32_t object_id = -1;
    std::string object_name;
};
struct AsModelRec {
    uint32_t flags = 0;  // 0x10000 smoke, 0x400 boss
    std::vector<AsNodeRec> nodes;
    Mat4 root_matrix;
    int32_t boss_no = -1;  // 0 or 1 for the two boss models
    EffectRef boss = 0;    // the boss model's boss effect
    AsBossState boss_state;
};
struct EmblemInst;
struct AsCharaRec {
    uint32_t flags = 0;  // 1 active, 4 custom data, 8 excluded, 0x10 label hidden
    int32_t chara_id = 0;
    Mat4 matrix;
    float alpha = 1.0f;
    int32_t motion = -1;
    float motion_rate = 1.0f;
    float motion_frame = 0, motion_last = 0;  // where the motion starts (late events part-way) and ends
    int32_t face_index = 0, face_value = 0;   // the face the robot model is given
    int32_t player = -1, rank_index = 0, weapon_slot = 4;
    uint8_t enemy_mark = 0;
    AsRole role;
    RobModel* model = nullptr;  // null while not built (excluded, or no free robot model)
    int32_t equip_arms[4] = {1011, 1011, 1011, 1011};
    uint32_t equip_part[4] = {0, 0, 0, 0};  // the weapons' part actions (0: none)
    EffectRef body_effect = 0, damage_effect = 0;
    uint8_t top_player = 0, ace = 0;
    EmblemInst* emblem = nullptr;  // the player's emblem the model wears (a reference held)
    CustomDataLoader loader;  // what the customisation's load took (state 0: nothing)
};
struct AsTriggerRec {
    uint32_t slot_flags[2] = {0, 0};
    float slot_frame[2] = {0, 0};
};

enum : uint32_t { ASR_ACTIVE = 0x1, ASR_OBJSET = 0x2, ASR_CHARA_OR_TRACK = 0x100, ASR_EXCLUDED = 0x80000000u };
struct AsRun {
    uint32_t flags = 0;
    int index = 0;
    int32_t kind = 0;
    const AsItem* item = nullptr;
    size_t next_event = 0;
    std::unique_ptr<AsModelRec> model;
    std::unique_ptr<AsCharaRec> chara;
    std::unique_ptr<AsTriggerRec> trigger;
};

struct AsCameraState {
    const AsCamera* current = nullptr;
    const AsCamera* table[16] = {};
    int count = 0;
    int switch_run = -1;
    Mat4 view, view2, camera;
    float eye[3] = {0, 0, 0}, look[3] = {0, 0, 0};
    float fov = 0.8f, roll = 0.0f;
    float near_plane = 0.1f, far_plane = 1000.0f;
    int32_t current_id = 0;
    int32_t team_rank_request = -1, chara_request = -1;
    float prev_eye[3] = {0, 0, 0}, prev_look[3] = {0, 0, 0};
};

struct AsEffectSlot {
    uint32_t follow = 0;
    int32_t number = 0, locator = 0;
    float elapsed = 0, end = 0;
    EffectRef effect = 0, second = 0;
    uint32_t bullet = 0;     // the scene bullet's handle, 0 none
    Vec3 direction{0, 0, 0}; // the moving bullet's direction
};
struct AsFadeSlot {
    uint32_t state = 0;  // bit 0 active, bit 1 started this frame
    int32_t kind = 0;
    float elapsed = 0, duration = 0;
    int32_t values[4] = {};
};
struct AsAction {
    uint32_t active = 0;
    int32_t action = 0;
    int32_t arg1 = 0, arg2 = 0;
    float elapsed = 0, repeat = 0, duration = 0;
    int32_t values[6] = {};
    int owner = -1;  // run entry index
};

constexpr int AS_EFFECT_SLOTS = 96, AS_FADE_SLOTS = 8, AS_ACTIONS = 128;

struct AutoSceneWork {
    uint32_t flags = 0;
    float time = 0, duration = 0, frame = 0, prev_frame = 0, end_frame = 0, step = 0, elapsed = 0;
    int32_t frame_index = 0;
    float step_copy = 0, speed = 1.0f;
    int32_t step_index = 0;
    float advance = 0;
    int32_t update_count = 0;
    int32_t state = 0;
    int32_t draw_pass = 0;
    AsRoutine init = nullptr, exec = nullptr, exit = nullptr, draw = nullptr, spare = nullptr;
    int32_t repeat_count = 0;
    Mat4 base_matrix, scene_matrix;
    void* part_block = nullptr;
    int32_t camera_slot = -1;
    int32_t scene_id = 0, next_scene_id = 0, prev_scene_id = 0;
    float letterbox = 0;
    // This update's HUD opacity factor (the product of what the scene asks) and whether the
    // last update handed the HUD a factor below 1.
    float hud_factor = 1.0f;
    bool hud_lowered = false;
    std::string file_name;
    std::unique_ptr<AsScene> scene;  // the loaded scene file
    AsCameraState cam;
    AsEffectSlot effects[AS_EFFECT_SLOTS];
    AsFadeSlot fades[AS_FADE_SLOTS];
    AsAction actions[AS_ACTIONS];
    std::vector<AsRun> runs;
    // Stage anchor.
    const AsAttribute* anchor = nullptr;
    float anchor_values[6] = {0, 0, 0, 0, 0, 0};
    Mat4 anchor_matrix;
    int speed_run = -1;
    float game_speed_value = 1.0f, speed_value = 1.0f, base_speed = 1.0f;
    std::vector<Mat4> matrix_slots;
    int32_t voice_countdown = 0;
    int32_t viewpoint_mode = 0, viewpoint_team = 2, team_size_limit = 0;
    uint8_t objects_visible = 1;
    // Counters the tests read: sound cues, effects and scene bullets requested by events.
    int32_t cues_requested = 0, effects_spawned = 0, bullets_fired = 0;
};

// Steps shared by the engine's files.
int autoscene_load_file(AutoSceneWork* w);
void autoscene_setup_cameras(AutoSceneWork* w);
int32_t autoscene_pick_camera(AutoSceneWork* w);
const AsCamera* autoscene_find_camera(const AutoSceneWork* w, int32_t id);  // first of that id
void autoscene_eval_camera(AutoSceneWork* w);
void autoscene_apply_camera(AutoSceneWork* w);
void autoscene_release_cameras(AutoSceneWork* w);
void autoscene_setup_anchor(AutoSceneWork* w);
void autoscene_eval_anchor(AutoSceneWork* w);
bool autoscene_eval_locator(const AutoSceneWork* w, int index, Vec3* pos, Vec3* rot, bool* visible);
void autoscene_setup_runs(AutoSceneWork* w);
void autoscene_setup_model(AutoSceneWork* w, AsRun& run);
void autoscene_setup_chara(AutoSceneWork* w, AsRun& run);
// Crew characters' object sets (47 and 48): loaded at set-up, freed at the end.
void autoscene_load_chara_objsets(AutoSceneWork* w);
void autoscene_free_chara_objsets(AutoSceneWork* w);
void autoscene_update_objects(AutoSceneWork* w);
void autoscene_draw_objects(AutoSceneWork* w);
void autoscene_free_runs(AutoSceneWork* w);
void autoscene_run_events(AutoSceneWork* w, AsRun& run);
void autoscene_spawn_effect(AutoSceneWork* w, const AsEvent& ev);
void autoscene_add_fade(AutoSceneWork* w, const AsEvent& ev);
void autoscene_update_effects(AutoSceneWork* w);
void autoscene_release_effects(AutoSceneWork* w);
void autoscene_update_actions(AutoSceneWork* w);
void autoscene_update_fades(AutoSceneWork* w);
void autoscene_draw_fades(AutoSceneWork* w);
bool autoscene_queue_action(AutoSceneWork* w, const AsAction& a);
bool autoscene_role_excluded(const AutoSceneWork* w, int32_t chara_id, int32_t player, int32_t rank_index);
int autoscene_weapon_variant(const AutoSceneWork* w, int32_t rank, int32_t player);
// The weapon slot (0..3, 4 none) a scene shows for a rank by the scene name's rule.
int autoscene_weapon_slot(const AutoSceneWork* w, int32_t rank);
// Robot characters' models and effects: built at set-up, driven by events and actions,
// released with the run entries.
void autoscene_free_chara(AsRun& run);
// A character's damage effect: its level (< 0: unchanged), display flags or-ed in, and its
// state word (0 or 1; < 0: unchanged).
void autoscene_damage_effect_state(EffectRef e, float level, uint32_t flags, int count);
void autoscene_free_model(AsRun& run);
bool autoscene_result_scene(const AutoSceneWork* w);
// Name labels (work flag 0x800, the battle's end): one character's label, and the place
// icon's sprite of a team place (negative counts as 0) with or without the enemy mark
// (0 for places beyond 11).
void autoscene_draw_chara_label(AutoSceneWork* w, AsRun& run);
uint32_t autoscene_place_icon(int32_t place, bool enemy_mark);
int autoscene_variant_of_arms(int arms, bool result_scene);
// The colour of a fade kind at t (0..1) as 0xAARRGGBB; false when the kind draws nothing.
bool autoscene_fade_colour(int32_t kind, float t, uint32_t* colour);
// Letterbox bar height for a screen of w x h at level (0..1).
float autoscene_letterbox_height(float screen_w, float screen_h, float level);
// Multiplies this update's HUD opacity factor (clamped to 0..1).
void autoscene_scale_hud(AutoSceneWork* w, float factor);
