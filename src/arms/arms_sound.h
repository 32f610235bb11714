// Arms sounds and the arms task's HUD feed: fire, charge hum and level clicks, reload,
// overheat, empty-trigger and part set-up sounds, the sight state (zoom sounds, sight
// point, readiness, the roof test of designated strikes) and the small setters the
// player code uses on the arms task's HUD words. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct ArmsUnit;
struct ArmsTaskWork;
struct ArmsAimBlock;
struct SoundRequest;

constexpr float ARMS_SOUND_DISTANCE = 80.0f;

SoundRequest* play_arms_sound(int32_t cue, const Vec3* position, bool held, float level);
void arms_play_fire_sound(ArmsUnit& unit, int arms_id, const Vec3* position);
void arms_unit_charge_sounds(ArmsUnit& unit);
int32_t arms_charge_sound_id(int level, int arms_id);
void arms_play_reload_done_sound(ArmsUnit& unit, int arms_id);
void arms_play_reload_sound(int arms_id, ArmsUnit& unit);
void arms_play_overheat_sound(ArmsUnit& unit, int arms_id);
void arms_play_empty_sound(int arms_id, ArmsUnit& unit);
void arms_play_setup_sound(int arms_id, bool flag, ArmsUnit& unit);
int32_t arms_empty_sound_id(int arms_id);
int32_t arms_level_fire_sound(int arms_id, int variant);  // -1: keep the record's cue

// The HUD feed (per frame: the sight update, then the information update).
int arms_sight_update(ArmsTaskWork& work, ArmsAimBlock& aim);
void arms_hud_info_update(ArmsTaskWork& work);
void arms_sight_reset(ArmsAimBlock& aim);
void arms_sight_request_alarm(bool on);  // the held alarm runs while requested
void arms_task_set_hud_pair(ArmsUnit* unit);
void arms_task_assign_hud_units(ArmsUnit* first, ArmsUnit* second);
void arms_task_set_hud_bit0(bool on);
void arms_task_set_hud_bit1(bool on);
void arms_task_set_hud_bit2(bool on);
