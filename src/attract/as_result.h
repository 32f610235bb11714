// Battle-end cut-scene parts: the win-authority panel, the MVP list of the six awards, the
// row of seed boxes and the choice of the stage's base model set; and the reduced
// win-authority test part of scenes 1..12. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct AetObj;
struct AutoSceneWork;

// One seed box of the score's list: its kind, the kind it changes into and whether it does.
struct SeedBoxEntry {
    int8_t kind = 0, new_kind = 0;
    uint8_t changes = 0;
};
constexpr int SEEDBOX_MAX = 10;
// The score's seed-box list: up to `cap` boxes written, the list's whole count answered; -1
// when the battle has no list.
int seedbox_read(SeedBoxEntry* out, int cap);

constexpr int MVP_ENTRIES = 6;

struct AsWinAuth {
    uint8_t active = 0, shown = 0;
    int32_t item = -1;
    AetObj* panel = nullptr;
    int32_t winner = -1;
};
struct AsMvpEntry {
    int32_t award = -1, player = -1;
    AetObj* obj = nullptr;
};
struct AsMvp {
    uint8_t active = 0;
    int32_t step = 0, count = 0;
    AetObj* summary = nullptr;
    int32_t summary_state = 0;
    float hide_frame = 0;
    AsMvpEntry entries[MVP_ENTRIES];
};
struct AsSeedBox {
    AetObj* box = nullptr;
    AetObj* change = nullptr;
    int32_t state = 0;
    float x = 0, y = 0;
    uint8_t changes = 0;
    int32_t kind = 0, new_kind = 0;
};
struct AsSeedRow {
    uint8_t active = 0;
    int32_t count = 0;
    AetObj* title[2] = {nullptr, nullptr};
    int32_t title_state = 0;
    AsSeedBox boxes[SEEDBOX_MAX];
    int32_t cues = 0;  // box cues requested (read by the tests)
};
struct AsResultBlock {
    AsWinAuth winauth;
    AsMvp mvp;
    AsSeedRow seeds;
};

void winauth_setup(AutoSceneWork* w, AsWinAuth* b);
void winauth_exec(AutoSceneWork* w, AsWinAuth* b);
void mvp_setup(AsMvp* b);
void mvp_exec(AutoSceneWork* w, AsWinAuth* result_item, AsMvp* b);
void mvp_free(AsMvp* b);
void seedbox_setup(AsSeedRow* b);
void seedbox_exec(AsSeedRow* b);
void seedbox_draw(AsSeedRow* b);
void seedbox_free(AsSeedRow* b);
// Node callbacks; the user value of the win-authority nodes is player << 3 | kind.
struct SprDraw;
bool winauth_node_draw(SprDraw* sprite, uintptr_t user);
bool mvp_award_draw(SprDraw* sprite, uintptr_t award);
bool mvp_name_draw(SprDraw* sprite, uintptr_t player);
bool mvp_avatar_draw(SprDraw* sprite, uintptr_t player);
// The name markup of the panel: colour, the name, the colour reset (false: no name).
bool winauth_name_text(int player, char* out, size_t cap);
// The x of box i of n around the region's centre for a region width w.
int seedbox_x(int i, int n, float width, int centre_x);

void as_result_init(AutoSceneWork* w);
void as_result_exec(AutoSceneWork* w);
void as_result_draw(AutoSceneWork* w);
void as_result_exit(AutoSceneWork* w);
void as_winauth_init(AutoSceneWork* w);
void as_winauth_exec(AutoSceneWork* w);
void as_winauth_draw(AutoSceneWork* w);
void as_winauth_exit(AutoSceneWork* w);
// Puts the battle-end and test routines into the part table.
void battle_end_install_parts();
