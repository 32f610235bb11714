// AutoScene: the in-battle cut-scene engine. One task (id 43) plays one scene file at a
// time: it loads rom/as/<name>, builds the scene's cameras, models, characters and event
// lists, advances the timeline, drives its own camera slot, runs events, effects and
// screen fades, draws the letterbox bars and tears everything down at the end. Main
// thread only.
#pragma once
#include <cstdint>

#include "core/neighbour_types.h"

struct Mat4;
struct Vec3;
struct AutoSceneWork;
struct RobModel;

// What a boss model hands its boss effect in every update: where the root node is, whether
// it shows and with which alpha, and the state the boss actions set (flags are one-frame
// requests, cleared once handed on).
struct AsBossState {
    bool shown = true;
    float pos[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    float alpha = 1.0f;
    int32_t state = 1;
    uint32_t flags = 0;
    bool clear_counter = false;
    float level1 = 0.0f, level2 = 0.0f;
};

constexpr int AUTOSCENE_TASK_ID = 43;
constexpr int AUTOSCENE_SCENE_MAX = 192;

void autoscene_create_task();
void autoscene_start(int32_t scene_id);
void autoscene_restart(int32_t scene_id);
void autoscene_request_stop();
void autoscene_hold_at_end();
// The battle has ended (the HUD's end sequence): the scene holds its last frame and draws the
// players' names over their robots, as the end scenes show them.
void autoscene_note_battle_end();
int32_t autoscene_current_scene();
bool autoscene_is_playing();
bool autoscene_is_finished();
bool autoscene_objects_visible();
void autoscene_set_objects_visible(bool on);
bool autoscene_get_object_matrix(int32_t object_id, Mat4* out);
void autoscene_disable_model(AutoSceneWork* w, const char* name);
// The robot model of a robot character's run entry; null for any other entry, an excluded
// character or no scene.
RobModel* autoscene_get_chara_model(int32_t run_index);
// The cut-scene actors the effects follow: a run entry's robot model (0..0xFFFF: the index,
// its placement matrix), else what autoscene_get_object_matrix answers.
bool autoscene_get_actor_matrix(int32_t id, Mat4* out);
// The task's work (null without the task): the result display writes its viewpoint there.
AutoSceneWork* autoscene_work();

// The input scripts' waits for a scene holding its last frame (the battle's end scene) and
// for a loaded scene beginning to play.
extern const char* const kAutosceneScriptWaitHeld;
extern const char* const kAutosceneScriptWaitPlays;

// The scene catalogue: file name of scene 1..192, null outside.
const char* autoscene_scene_file(int32_t scene_id);
