// What other subsystems use of the sound layer: cue requests (plain, positioned,
// held, delayed), handles of held cues, stopping, levels, music and voice lines.
// Cue ids: high 16 bits the cue sheet 0..2, low 16 bits the cue; -1 none.
#pragma once
#include <cstdint>

struct SoundRequest;
struct Vec3;

// Request flags.
enum : uint32_t {
    SND_PROTECTED = 0x1,
    SND_MERGE = 0x2,
    SND_GROUP = 0x4,
    SND_NO_MASTER_SCALE = 0x20,
};

SoundRequest* snd_se_request(int32_t cue, float volume, uint32_t flags, float pan_angle, float spread);
bool snd_se_request_system(int32_t cue);
bool snd_se_request_fixed(int32_t cue);
bool snd_se_request_delayed(int32_t cue, int32_t frames);
bool snd_se_play_at(int32_t cue, const Vec3* point, float max_distance, float volume, float min_distance,
                    bool no_pan);
SoundRequest* snd_se_play_at_held(int32_t cue, const Vec3* point, float max_distance, float volume,
                                  float min_distance);
SoundRequest* snd_last_request();  // the node of the most recent request

bool snd_handle_stop(SoundRequest** handle);
bool snd_handle_release(SoundRequest** handle);
bool snd_handle_set_volume_pan(SoundRequest* node, float volume, float pan_angle);
bool snd_handle_set_position(const Vec3* point, float max_distance, SoundRequest* node, float volume,
                             float min_distance);
bool snd_handle_set_pitch(SoundRequest* node, float cents);
bool snd_handle_set_levels(SoundRequest* node, float l0, float l1, float l2, float l3);
void snd_handle_hold(SoundRequest* node);  // raises the holder count
bool snd_handle_playing(const SoundRequest* node);  // a held request whose cue still sounds

int snd_stop_by_key(int32_t cue);
int snd_stop_group();
void snd_stop_all(bool all);
void snd_stop_cues_and_streams(bool voices_only);

void snd_set_master_volume(float level);
float snd_set_master_scale(float scale);
bool snd_restore_levels();
float snd_master_scale();
float snd_voice_factor();
float snd_music_volume_factor();
float snd_second_pair_level();
int32_t snd_nodes_in_use();
// Attract silence: bit 3 blocks requests, bit 4 lifts the block at the next step.
void snd_block_requests(bool on);
void snd_unblock_next_step();
// The voice-off bits of the state word (bit 0 and the request block, bit 3): while either is
// set, the callers that test them start no voice line.
uint32_t snd_voice_off_bits();
bool snd_voices_muted();

int32_t snd_cue_find(const char* name);
// The same for loaders that keep a stored id when the name is unknown.
int32_t snd_cue_find_or(const char* name, int32_t fallback);

// Music and voices.
bool snd_play_voice(int32_t voice_id, bool english, int kind, int32_t pitch);
bool snd_play_voice_exclusive(int32_t voice_id);
bool snd_bgm_play(int32_t track);
bool snd_bgm_change(int32_t track);
void snd_bgm_stop(int32_t frames);
void snd_bgm_switch(int32_t track);
void snd_bgm_set_volume(float volume);
int snd_stream_stop(int n);
int snd_stream_pause_toggle(int n);
bool snd_stream_set_volume(int n, float volume);
bool snd_stream_set_pitch(int n, int32_t cents);
int snd_stream_get_track(int n);
bool snd_voice_id_name(int32_t voice_id, char* buffer256);
int32_t snd_voice_id_parse(const char* text);
