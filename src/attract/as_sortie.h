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
