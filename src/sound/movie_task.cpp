/*
 * Runs movies as a game task: the public calls record a request in the task's work, and
 * task_update carries it through opening, playing and the end. The player is polled once per step
 * until its thread has opened the file; from then on a step sets the volume, uploads the picture
 * due and reads the player's state back, while task_draw shows the latest upload. Without an
 * active task movie_work gives null, and the calls that rely on it return false or zero or do
 * nothing.
 */
#include "sound/movie_task.h"
#include "sound/sound_imports.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstring>
#include <string>

#include "base/faillog.h"
#include "base/file.h"
#include "base/log.h"
#include "base/task.h"
#include "card/opsetting.h"
#include "sound/movie_player.h"
#include "sound/sound.h"

namespace {
const char* const kNames[MOVIE_NAMES] = {"test",          "sh_adv_movie_0", "sh_adv_logo_0",  "sh_adv_movie_1",
                                         "sh_adv_movie_2", "sh_adv_movie_3", "sh_bg_movie_1",  "sh_bg_movie_2",
                                         "sh_bg_movie_3",  "sh_bg_movie_4",  "sh_adv_movie_4", "sh_adv_movie_5"};
constexpr int kTaskId = 29;

void apply_levels(MovieWork* w, float level) {
    float l[6];
    movie_levels_for(level, operator_settings().main_pair_only != 0, l);
    movie_player_set_levels(w->player, l);
}

// Blocks until the player's thread has been joined. Without a player it just sets the idle state,
// so it can be called repeatedly.
void release(MovieWork* w) {
    if (w->player) {
        movie_player_close(w->player);
        movie_player_release(w->player);
        w->player = nullptr;
    }
    w->state = MOVIE_T_IDLE;
}

void open(int index, MovieWork* w) {
    if (w->player) return;  // a playing movie goes on
    w->player = movie_player_new();
    if (!w->player) return;
    apply_levels(w, snd_second_pair_level());
    char game[64], mapped[128];
    std::snprintf(game, sizeof game, "rom/movie/%s.wmv", movie_name(index));
    fs_map_path(game, mapped);
    // The result can be ignored: a refused path leaves the player at MOVIE_NONE, which try_start
    // treats as a failed movie.
    movie_player_open(w->player, fs_host_path(mapped).c_str());
    w->state = MOVIE_T_OPENED;
}

bool try_start(MovieWork* w, int index) {
    const int32_t s = movie_player_state(w->player);
    // While the file is still opening this returns false and the task asks again at its next step.
    // Paused and running players are accepted because open keeps a player that already exists.
    if (s != MOVIE_OPENED && s != MOVIE_PAUSED && s != MOVIE_RUNNING) {
        // A movie that could not be opened or decoded: give up on it instead of waiting forever.
        if (s == MOVIE_NONE && w->player && w->state == MOVIE_T_OPENED) {
            fail_log(movie_name(index), 3, "movie: %s could not be played\n", movie_name(index));
            release(w);
            w->requested = -1;
            w->state = MOVIE_T_END;
        }
        return false;
    }
    movie_player_run(w->player);
    // A pause asked for during the opening takes effect here; started_paused then keeps task_draw
    // from showing anything until movie_pause lifts it.
    if (w->paused) movie_player_pause(w->player);
    w->current = index;
    w->requested = -1;
    w->state = MOVIE_T_PLAYING;
    w->frame_ready = 0;
    w->started_paused = w->paused;
    return true;
}

void playing_step(MovieWork* w) {
    const float pair2 = snd_second_pair_level();
    if (pair2 != w->pair2_applied) {
        apply_levels(w, pair2);
        w->pair2_applied = pair2;
    }
    // A factor of 1 gives the player a volume of 0.25, which its logarithmic scale turns into
    // -1387 hundredths of a dB, a gain of about 0.2.
    movie_player_set_volume(w->player, w->volume_factor * 0.25f);
    w->texture_set = w->texture_set + 1 > 1 ? 1 : w->texture_set + 1;
    bool ended = false;
    if (movie_player_frame(w->player, w->luma, MOVIE_TEX_W, MOVIE_TEX_H, w->chroma, MOVIE_TEX_W / 2, MOVIE_TEX_H / 2,
                           &ended) == 0) {
        sound_imports().movie_upload(w->texture_set, w->luma, w->chroma);
        w->frame_ready = 1;
    }
    // Read after movie_player_frame, which is what moves a running player to finished, so the end
    // is noticed in the same step as the last picture.
    const int32_t s = movie_player_state(w->player);
    if (s != MOVIE_PAUSED && s != MOVIE_RUNNING) w->state = MOVIE_T_END;
    w->previous_position = w->position;
    w->position = float(movie_player_position(w->player));
}

void task_init(void* p) {
    MovieWork* w = static_cast<MovieWork*>(p);
    std::memset(w, 0, sizeof *w);
    w->requested = -1;
    w->layer = 7.f;
    w->volume_factor = 1.f;
    w->luma = new uint8_t[size_t(MOVIE_TEX_W) * MOVIE_TEX_H];
    w->chroma = new uint8_t[size_t(MOVIE_TEX_W / 2) * (MOVIE_TEX_H / 2) * 2];
    sound_imports().movie_create_textures();
}

void task_update(void* p) {
    MovieWork* w = static_cast<MovieWork*>(p);
    switch (w->state) {
    case MOVIE_T_IDLE:
        if (w->requested < 0) break;
        w->state = MOVIE_T_OPEN;
        [[fallthrough]];
    case MOVIE_T_OPEN:
        open(w->requested, w);
        if (try_start(w, w->requested)) playing_step(w);
        break;
    case MOVIE_T_OPENED:
        if (try_start(w, w->requested)) playing_step(w);
        break;
    case MOVIE_T_PLAYING:
        playing_step(w);
        break;
    case MOVIE_T_END:
        if (w->loop && w->player) {
            // The seek has to come first: movie_player_run leaves a finished player's clock alone,
            // and it is the seek that restarts it from zero.
            movie_player_set_position(w->player, 0.0);
            movie_player_run(w->player);
            w->state = MOVIE_T_PLAYING;
        }
        break;
    case MOVIE_T_RELEASE:
        release(w);
        break;
    default:
        break;
    }
}

void task_exit(void* p) {
    MovieWork* w = static_cast<MovieWork*>(p);
    release(w);
    sound_imports().movie_release_textures();
    delete[] w->luma;
    delete[] w->chroma;
    w->luma = w->chroma = nullptr;
}

void task_draw(void* p) {
    const MovieWork* w = static_cast<const MovieWork*>(p);
    // The ended state still draws, so the last picture stays up until the movie is released.
    if ((w->state != MOVIE_T_PLAYING && w->state != MOVIE_T_END) || !w->frame_ready || w->started_paused) return;
    int layer = int(w->layer);
    layer = layer < 0 ? 0 : layer > 31 ? 31 : layer;
    sound_imports().movie_draw(w->texture_set, layer);
}
}  // namespace


const char* movie_name(int index) { return kNames[index < 0 ? 0 : index > 11 ? 11 : index]; }

void movie_levels_for(float pair2, bool main_pair_only, float out[6]) {
    // With the main pair only, the second pair's level is folded into the front: a pair2 of 0.15
    // gives 0.8 × 0.15 + 0.5 = 0.62 on both channels, and from 0.625 upwards the result stays at
    // 1. With both pairs the same value gives {1, 1, 0, 0, 0.15, 0.15}.
    if (main_pair_only) {
        float b = 0.8f * pair2 + 0.5f;
        b = b < 0.f ? 0.f : b > 1.f ? 1.f : b;
        const float l[6] = {b, b, 0, 0, 0, 0};
        std::memcpy(out, l, sizeof l);
    } else {
        const float l[6] = {1, 1, 0, 0, pair2, pair2};
        std::memcpy(out, l, sizeof l);
    }
}

MovieWork* movie_work() {
    TaskInfo* t = find_task(kTaskId);
    return t && (t->flags & TASK_ACTIVE) ? static_cast<MovieWork*>(task_get_work(t)) : nullptr;
}

void movie_task_create() {
    TaskInfo* t = open_task(int(sizeof(MovieWork)), kTaskId, kTaskId, 1);
    if (!t) return;
    // The hooks are set only while the init is pending, so a task already past it keeps its work.
    if (t->flags & TASK_INIT_PENDING) {
        t->init = task_init;
        t->update = task_update;
        t->exit = task_exit;
        t->draw = task_draw;
        t->flags |= TASK_RUN_PAUSED;
        task_init_now(t);
    }
}

void movie_task_end() {
    TaskInfo* t = find_task(kTaskId);
    if (t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
}

// True means that the request was taken, not that the file can be played. With start_now the call
// blocks until the player has left the opening state; otherwise task_update opens the movie at its
// next step.
bool movie_play(int index, bool loop, bool start_now) {
    MovieWork* w = movie_work();
    if (!w) return false;
    w->layer = 7.f;
    w->requested = index;
    w->loop = loop;
    w->start_now = start_now;
    w->state = MOVIE_T_OPEN;
    w->paused = 0;
    w->volume_factor = 1.f;
    w->pair2_applied = snd_second_pair_level();
    if (index == -1 || !start_now) return true;
    open(index, w);
    // Starting now waits for the player's thread to finish opening.
    while (w->player && movie_player_state(w->player) == MOVIE_OPENING)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    try_start(w, index);
    return true;
}

bool movie_stop() {
    MovieWork* w = movie_work();
    if (!w) return false;
    release(w);
    return true;
}

bool movie_pause(int mode) {
    MovieWork* w = movie_work();
    if (!w) return false;
    // A negative mode toggles, 1 pauses and other values resume.
    const uint8_t now = mode < 0 ? !w->paused : mode == 1;
    w->paused = now;
    if (!now) w->started_paused = 0;
    if (w->player) {
        const int32_t s = movie_player_state(w->player);
        if (now && s == MOVIE_RUNNING) movie_player_pause(w->player);
        if (!now && s == MOVIE_PAUSED) movie_player_run(w->player);
    }
    return w->paused;
}

bool movie_is_playing() {
    MovieWork* w = movie_work();
    // A paused movie counts as playing but an ended one does not, so a looping movie reads as
    // stopped between its end and the restart one step later.
    return w && (w->state == MOVIE_T_OPEN || w->state == MOVIE_T_OPENED || w->state == MOVIE_T_PLAYING);
}

void movie_set_layer(float layer) {
    if (MovieWork* w = movie_work()) w->layer = layer;
}
void movie_set_volume(float factor) {
    if (MovieWork* w = movie_work()) w->volume_factor = factor;
}
float movie_get_volume() {
    MovieWork* w = movie_work();
    return w ? w->volume_factor : 0.f;
}
float movie_get_position() {
    MovieWork* w = movie_work();
    return w ? w->position : 0.f;
}
