// The sound layer's state, shared by the cue layer, the stream layer and tests.
#pragma once
#include "sound/stream.h"
#include <cstdint>

struct KitCuePlayer;
struct CuePlayer;
struct FileRequest;
struct DbhdBundle;

constexpr int SND_NODES = 256;
constexpr int SND_PENDING = 166;
constexpr int SND_PLAYERS = 82;
constexpr int SND_NORMAL_PLAYERS = 80;
constexpr int SND_DELAYED = 10;
constexpr int SND_SHEETS = 4;

// State flag bits.
enum : uint32_t {
    SND_ST_BLOCKED = 0x8,
    SND_ST_UNBLOCK = 0x10,
    SND_ST_PROTECTED_START = 0x20,
    SND_ST_RESTORE = 0x100,
};

struct SoundRequest {
    uint8_t active;
    int32_t played;
    int32_t holders;
    int32_t cue;
    float volume;
    float pan;
    float spread;
    int32_t pool_index;
    uint32_t flags;
    CuePlayer* player;
    SoundRequest* next;
    float base[4];
    float panned[4];
};

struct PendingCue {
    int32_t cue;
    float volume;
    uint8_t cancelled;
    SoundRequest* head;
};

struct CuePlayer {
    KitCuePlayer* kit;
    uint8_t in_use;
    int32_t status;
    int32_t cue;
    int32_t index;
    float volume;
    float pitch;
    uint8_t protect;
    int32_t attached;
    SoundRequest* chain;
};

struct DelayedCue {
    int32_t cue;
    float volume;
    int32_t frames;
};

struct CueSheetSlot {
    bool has_sheet;
    uint8_t requested;
    uint8_t loaded;
    char path[64];
    FileRequest* req;
};

struct DistanceRow {
    int32_t cue;
    float max_distance;
    float spread;
};

struct SoundState {
    SoundRequest nodes[SND_NODES];
    PendingCue pending[SND_PENDING];
    int32_t pending_count;
    CuePlayer players[SND_PLAYERS];
    DelayedCue delayed[SND_DELAYED];
    int32_t delayed_count;
    CueSheetSlot sheets[SND_SHEETS];
    uint32_t flags;
    float cue_volume_scale, master_scale, second_pair_level, cue_output_factor, default_level;
    float stream_scale, voice_factor, music_volume_factor, boost_a, boost_b;
    int32_t music_slot;
    uint8_t pan_enabled;
    DbhdBundle* cue_db;
    bool output_open;
    uint32_t cues_started;
    SoundRequest* free_head;
    SoundRequest* last_node;
    int32_t nodes_in_use;
    // Caches of the distance root and the pan angle.
    float last_d2, last_d;
    float last_view[3];
    float last_angle;
};

SoundState& snd_state();

// Set-up without files or an output (tests): clears the state, sets the levels and
// creates the cue players. snd_init does this and then loads and opens the rest.
void snd_setup_core(bool pan_enabled);
void snd_teardown_core();

void snd_step();
void snd_flush_requests();
void snd_delayed_step(float frame_delta);
void snd_players_step();
int snd_delayed_cancel(int32_t cue);
void snd_node_pool_init();
void snd_node_free(SoundRequest* node);
void snd_node_free_chain(SoundRequest* node);
int snd_node_cancel(SoundRequest* node);
bool snd_player_stop(CuePlayer* p);
void snd_players_stop_all(bool all);
bool snd_player_start(const float* levels, int32_t cue, float volume, uint32_t flags);
float snd_calc_distance_volume(const float point[3], float max_distance, float volume, float min_distance);
float snd_calc_pan_angle(const float point[3]);
void snd_calc_pan_levels(const float base[4], float out[4], float angle, float spread);
const DistanceRow* snd_distance_row_find(int32_t cue);
bool snd_cuesheet_load(int slot, const char* file);
void snd_cuesheet_poll(int slot);
void snd_cuesheet_release(int slot);
// The sound output's fill: the kit's mix.
void snd_output_fill(float* out, int frames, void* user);

// Stream layer entry points the cue layer calls.
void adx_init();
void adx_step();
int adx_stop_all();
void adx_set_second_pair_level(float level);
