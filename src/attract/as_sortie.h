// The sortie part of scenes 24, 25, 56, 78 and 118: the sortie caption with the pilot's
// avatar and line, the sortie and pilot voices, the environment keys, the sortie effect and
// the switches of other systems for the length of the scene. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct AetObj;
struct AutoSceneWork;
struct SprDraw;

struct AsSortieBlock {
    AetObj* slot = nullptr;
    int32_t slot_state = 0;     // 0 set up, 1 to "point01", 2 to "point02", 3 looping the end
    int32_t message_state = 0;  // 0 sortie line, 1 pilot line at 3.25 s, 2 done
    char text[128] = {};
    uint32_t effect = 0;        // the held sortie effect
    int32_t env_rows = 0;       // environment rows applied (read by the tests)
    int32_t voices = 0;
};

// Other systems the part reaches (null: the answer or no-op beside each).
struct AsSortieLinks {
    void (*effect_levels)(int level, bool spawning) = nullptr;
    // A message line (kind 0 common, 1 team, 2 pilot) of this cabinet's player: its text and
    // voice (-1 none); false when the line is not found (null: never found).
    bool (*line)(int kind, int id, char* text, int cap, int32_t* voice) = nullptr;
    // The environment keys: a row's six set ids (first 0: overrides off); the scene matrix
    // as the view-matrix override.
    void (*env_keys)(const int32_t ids[6]) = nullptr;
    void (*env_view_matrix)(const Mat4& m) = nullptr;
    void (*draw_scale)(float scale) = nullptr;        // robot models' uniform draw scale
    void (*kind4_param)(float value) = nullptr;       // robot models' kind-4 parameter
    void (*volume_test)(bool on) = nullptr;           // the stage set's volume-test switch
    bool (*stage_volume_bit)() = nullptr;             // bit 3 of the stage's attribute (null: 0)
    int (*own_team)() = nullptr;                      // null: 0
    bool (*avatar_draw)(SprDraw* s) = nullptr;        // this cabinet's avatar at size 64
};
void as_sortie_set_links(const AsSortieLinks& links);

// The environment key rows of a kind: row r (0..4) ids and frame.
struct SortieEnvRow {
    int32_t ids[6];
    int32_t frame;
};
const SortieEnvRow* sortie_env_rows(int32_t kind);
// The caption composition for a play type, battle kind and team.
const char* sortie_caption_comp(int play_type, int battle_kind, int team);

void as_sortie_init(AutoSceneWork* w);
void as_sortie_exec(AutoSceneWork* w);
void as_sortie_draw(AutoSceneWork* w);
void as_sortie_exit(AutoSceneWork* w);
void as_sortie2_init(AutoSceneWork* w);
void as_sortie2_exec(AutoSceneWork* w);
void as_sortie2_exit(AutoSceneWork* w);
bool as_sortie_avatar_draw(SprDraw* s, uintptr_t user);
bool as_sortie_text_draw(SprDraw* s, uintptr_t text);
void sortie_install_parts();
