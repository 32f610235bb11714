// The movie player: one movie file decoded on a thread of its own into a queue of
// six frames, picked by the clock for the game, with its sound on a fed stream of
// the sound kit at six channel levels.
#pragma once
#include <cstdint>

struct MoviePlayer;

// Player states.
enum : int32_t {
    MOVIE_NONE = 0,
    MOVIE_OPENING = 1,
    MOVIE_OPENED = 2,
    MOVIE_STOPPED = 3,
    MOVIE_PAUSED = 4,
    MOVIE_RUNNING = 5,
    MOVIE_FINISHED = 6,
};

struct MovieFrameInfo {
    int32_t display_width, display_height, width, height, chroma_width, chroma_height;
    int32_t kind;  // 1 YV12, 2 YUY2
    int32_t frame_size;
};

constexpr int MOVIE_QUEUE = 6;
constexpr int64_t MOVIE_PRESENT_OFFSET = -500000;  // frames are taken 50 ms before their time

MoviePlayer* movie_player_new();
void movie_player_release(MoviePlayer* p);  // closes, stops the thread, frees
int32_t movie_player_state(MoviePlayer* p);
// Starts opening a host path on the player's thread; false while already opening,
// for an empty or overlong path.
bool movie_player_open(MoviePlayer* p, const char* host_path);
void movie_player_close(MoviePlayer* p);  // waits until the thread has let the file go
bool movie_player_run(MoviePlayer* p);
bool movie_player_pause(MoviePlayer* p);
bool movie_player_stop(MoviePlayer* p);
double movie_player_duration(MoviePlayer* p);
double movie_player_position(MoviePlayer* p);
bool movie_player_set_position(MoviePlayer* p, double seconds);
float movie_player_volume(MoviePlayer* p);
bool movie_player_set_volume(MoviePlayer* p, float volume);
void movie_player_levels(MoviePlayer* p, float out[6]);
bool movie_player_set_levels(MoviePlayer* p, const float levels[6]);
bool movie_player_frame_info(MoviePlayer* p, MovieFrameInfo* out);
// The frame due now packed into a luma plane (width × height) and a chroma plane of
// (U, V) pairs (chroma width × chroma height × 2). 0 a frame was written, 1 none
// due, -1 a size mismatch or no format. *ended is set when the movie has ended.
int movie_player_frame(MoviePlayer* p, uint8_t* luma, int luma_w, int luma_h, uint8_t* chroma, int chroma_w,
                       int chroma_h, bool* ended);

// Renderer helpers, shared with tests.
int32_t movie_volume_hundredth_db(float volume);
// Packs one YV12 (kind 1) or YUY2 (kind 2) frame into the luma and (U, V) planes.
void movie_pack_frame(const uint8_t* src, const MovieFrameInfo& fi, uint8_t* luma, uint8_t* chroma);
// Checks a video format as the renderer accepts it; fills fi.
bool movie_accept_video(int width, int height, int kind, int64_t image_size, MovieFrameInfo* fi);
// Six-channel output of a source of 1, 2 or 6 channels: out[c] = src[map[c]] × level[c].
void movie_spread_channels(const int16_t* src, int channels, int frames, const float levels[6], int16_t* out6);
