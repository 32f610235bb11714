// The boss-background part of scenes 64 and 77: a layout over the scene played to its
// "point" marker by scene time, a voice, then to its end. Main thread only.
#pragma once
#include <cstdint>

struct AetObj;
struct AutoSceneWork;

struct AsBossBgBlock {
    AetObj* slot = nullptr;
    int32_t state = 0;  // 0 set up, 1 to "point", 2 to the end
    int32_t voices = 0;  // read by the tests
};

// For the scene's length the part switches the draw levels and the effects' boss-scene flag
// (cutscene_switches); in co-operative battles its exit sets the enemy-battle HUD bit.
void as_bossbg_init(AutoSceneWork* w);
void as_bossbg_exec(AutoSceneWork* w);
void as_bossbg_draw(AutoSceneWork* w);
void as_bossbg_exit(AutoSceneWork* w);
void bossbg_install_parts();
// The play head of a segment driven by scene time (frames at 60 a second).
float bossbg_head(float time, float seg_start, float seg_end);
