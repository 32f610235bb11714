// The stream layer: eight stream-player slots for music and voice lines.
#pragma once
#include <cstdint>

constexpr int ADX_SLOTS = 8;
constexpr int ADX_MUSIC_COUNT = 159;

enum : uint32_t {
    ADX_F_ACTIVE = 0x001,
    ADX_F_FINISHED = 0x002,
    ADX_F_STOPPING = 0x004,
    ADX_F_PAUSED = 0x008,
    ADX_F_STOP_AT_END = 0x010,
    ADX_F_RESTART_AT_END = 0x020,
    ADX_F_FADE = 0x040,
    ADX_F_FADE_STOP = 0x080,
    ADX_F_INTERLEAVED = 0x100,
    ADX_F_VOICE = 0x200,
    ADX_F_MUSIC = 0x400,
    ADX_F_BY_NAME = 0x800,
    ADX_F_UNREADABLE = 0x1000,  // its file could not be started: silent, not tried again
};

struct KitStream;

struct StreamPlayer {
    uint32_t flags;
    KitStream* player;
    uint8_t slot;
    uint32_t frames_played;
    int32_t archive_entry;
    uint64_t play_samples;
    float volume;
    float levels[4];
    float fade_target;
    int32_t fade_length, fade_done, fade_delay;
    int32_t pitch;
    int32_t track;
    char path[128];
    int32_t channels;
    char name[128];
};

struct TrackInfo {
    float length;
    uint8_t english;
};

StreamPlayer* adx_slot(int n);  // 0..7, null outside
StreamPlayer* adx_get_player(int n);
StreamPlayer* adx_get_newest_player(int n);
const char* adx_music_name(int index);
int adx_play(int slot, int32_t track, const char* name, uint32_t flags);
int adx_play_index(int n, int32_t track);
int adx_play_music(int n, int32_t track);
int adx_play_voice(int32_t voice_id, int n, bool english);
int adx_halt(int n);
int adx_stop(int slot);
int adx_stop_voices();
void adx_pause_toggle(int slot);
void adx_set_player_volume(int slot, float volume);
int32_t adx_volume_tenth_db(float volume);
int32_t adx_level_tenth_db(float level);
void adx_set_player_pitch(int slot, int32_t cents);
void adx_apply_levels(int slot);
void adx_set_voice_pan(int n, float angle);
int adx_get_status(int n);
int adx_find_playing(int32_t track);
int adx_get_track_length(int n);
int adx_get_voice_length(int32_t voice_id);
int32_t adx_find_archive_entry(const char* name);
bool adx_track_info(int32_t key, TrackInfo* out);
// Reads a voice table image (the afsinfo.bin layout) into the archive index and
// the voice lengths; false when malformed (nothing is kept then).
bool adx_parse_voice_table(const uint8_t* data, uint32_t size);
// Length in seconds of an ADX header (first bytes of a file); false when not one.
bool adx_header_length(const uint8_t* data, uint32_t size, float* seconds);
void adx_exit();
