// What the HUD's widgets (message window, popups, closing notice, ring, menu) share: the
// sound cues they play, the frames a step stands for, the frame rate, and the looping
// play of their compositions ("loop in": start to "loop_st", then "loop_st" to
// "loop_end" repeated; "play out": "loop_end" to the end). Main thread only.
#pragma once
#include <cstdint>
#include <functional>

struct AetObj;

// Plays a cue through the sound layer (volume 1, the given request flags), or hands it to
// the installed sink (tests); a null sink restores the sound layer.
void hud_cue(int32_t cue, uint32_t flags = 0);
void hud_set_cue_sink(std::function<void(int32_t, uint32_t)> sink);

// The cabinet's state the popups and the information overlay both show.
bool hud_error_pending();        // a system error waits for the error screen
bool hud_gp_purchase_allowed();  // the operator allows game-point purchases (flag bit 3)
int hud_gp_credit_state();       // player 1's credits for the game-point entry: 0 none, 1 some, 2 enough
int hud_game_points();           // the current player's game points

int hud_frames_elapsed();  // frames this step stands for, at least 1
float hud_frame_rate();    // 60
// Frames of `seconds` (the integer part of frame rate times seconds).
int hud_frames(float seconds);
// Opens the task `tid` (its own unique id, a 16-byte work block) with the four callbacks and
// runs its init at once; null when no record is free.
using TaskFunc = void (*)(void* work);
struct TaskInfo;
TaskInfo* hud_task_open_now(int tid, int priority, TaskFunc init, TaskFunc update, TaskFunc exit, TaskFunc draw);
bool hud_sprite_bank_ready(int bank);

bool hud_loop_in(AetObj** slot, uint32_t layout, const char* comp, float priority);
bool hud_play_out(AetObj** slot);
bool hud_play_segment(AetObj** slot, const char* start, const char* end);
bool hud_obj_done(AetObj* const* slot);  // no object, or its animation has finished

struct TouchRegion;
// A touch that began in the region and was let go: the region's completed touch.
bool hud_region_completed(const TouchRegion* region);

// A looping cue (the sound layer's held request): a handle >= 0, or -1 when nothing
// plays; stopping -1 does nothing. A test sink sees the start as (cue, flags | HUD_CUE_LOOP)
// and the stop as (cue, HUD_CUE_STOP).
constexpr uint32_t HUD_CUE_LOOP = 0x40000000u;
constexpr uint32_t HUD_CUE_STOP = 0x80000000u;
int hud_cue_loop_start(int32_t cue);
void hud_cue_loop_stop(int& handle);
// Sets a looping cue's volume (0..1); a test sink sees (cue, HUD_CUE_VOLUME | percent).
constexpr uint32_t HUD_CUE_VOLUME = 0x20000000u;
void hud_cue_loop_volume(int handle, float volume);
