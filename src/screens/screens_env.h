// The screens' shorthands over their neighbours: the cue every screen plays, the voice
// mute, the touch regions, the sub-monitor's movie and the screens' clocks. Main thread only.
#pragma once
#include <cstdint>
#include <ctime>

struct TouchRegion;

// A cue at volume 1.0, flag word 2 (requests of one frame merge).
void scr_se(int32_t cue);
// The operators' and navigators' voice lines are muted: the sound state's flag 1 or its
// blocked flag (8) is set.
bool scr_voice_muted();
// The touch-panel task's menu-input flag (on while a menu screen runs). The touch task keeps
// no such flag yet: its inputs do not depend on it, so this asks nothing of it.
void scr_touch_menu_input(bool on);
// The region was pressed this frame (its pressed bit); false for none.
bool scr_region_pressed(const TouchRegion* region);
// The looping background movie of the sub-monitor (movie 6 at layer 7.0, its task made
// first) and its stop (the task ended with it).
void scr_movie_start();
void scr_movie_stop();
// The screens' clocks (their imports): microseconds (wrapping) and the local time.
uint32_t scr_now_usec();
std::tm scr_local_time();
