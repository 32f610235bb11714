// The movie task (task 29) and the movie API screens use: one movie at a time,
// played onto the movie textures and drawn as a sprite on a 2D layer. Uploading the
// frame planes into textures and drawing them belong to the renderer and the 2D
// layer, reached through the sound services' imports (sound_imports.h).
#pragma once
#include <cstdint>

struct MoviePlayer;

constexpr int MOVIE_NAMES = 12;
constexpr int MOVIE_TEX_W = 1024, MOVIE_TEX_H = 600;

// Task states.
enum : int32_t { MOVIE_T_IDLE = 0, MOVIE_T_OPEN = 1, MOVIE_T_OPENED = 2, MOVIE_T_PLAYING = 3, MOVIE_T_END = 4,
                 MOVIE_T_RELEASE = 5 };

struct MovieWork {
    int32_t state;
    int32_t current, requested;
    uint8_t loop, paused, frame_ready, started_paused, start_now;
    MoviePlayer* player;
    float position, previous_position;
    int32_t texture_set;
    float layer;
    float volume_factor;
    float pair2_applied;
    uint8_t* luma;    // frame planes handed to the 2D layer
    uint8_t* chroma;
};

const char* movie_name(int index);  // index clamped to 0..11
void movie_task_create();
void movie_task_end();
bool movie_play(int index, bool loop, bool start_now);
bool movie_stop();
bool movie_pause(int mode);
bool movie_is_playing();
void movie_set_layer(float layer);
void movie_set_volume(float factor);
float movie_get_volume();
float movie_get_position();
MovieWork* movie_work();  // null without the task
// Six levels of the movie's sound for a second-pair level (front L/R, centre, LFE, rear L/R).
void movie_levels_for(float pair2, bool main_pair_only, float out[6]);
