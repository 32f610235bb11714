// Our sound kit: cue sheets, cue players and stream players mixed into the four
// output channels (main pair, second pair). The main thread drives it; the output
// thread (or a test, through kit_mix) pulls mixed sound, and the kit's decoder thread
// (when started) decodes the streams. Every call is safe while the output runs.
#pragma once
#include <cstdint>

#include "sound/cuesheet.h"

struct KitCuePlayer;
struct KitStream;

constexpr int KIT_SHEET_SLOTS = 4;

// Cue players' status values.
enum : int32_t { KIT_CUE_STOPPED = 0, KIT_CUE_PLAYING = 1, KIT_CUE_PLAYEND = 3 };

// Cue sheets: slot 0..3; the kit takes the cues.
void kit_sheet_set(int slot, std::vector<CueData>&& cues);
void kit_sheet_clear(int slot);
bool kit_cue_exists(int slot, int cue_index);

KitCuePlayer* kit_player_create();
void kit_player_release(KitCuePlayer* p);
void kit_player_set_cue(KitCuePlayer* p, int slot, int cue_index);
void kit_player_set_levels(KitCuePlayer* p, const float levels[8]);
void kit_player_set_volume(KitCuePlayer* p, float v);
void kit_player_set_pitch(KitCuePlayer* p, float cents);
void kit_player_update(KitCuePlayer* p);  // applies the set values to the playing cue
void kit_player_start(KitCuePlayer* p);
void kit_player_stop(KitCuePlayer* p);
int32_t kit_player_status(KitCuePlayer* p);
// kit_player_status of each of `n` players (null ones stopped) under one hold of the lock.
void kit_players_status(KitCuePlayer* const* players, int n, int32_t* out);
void kit_stop_all_cues();
bool kit_cues_busy();

// Stream players' status values.
enum : int32_t {
    KIT_STREAM_STOP = 0,
    KIT_STREAM_PREP = 2,
    KIT_STREAM_PLAYING = 3,
    KIT_STREAM_DECEND = 4,
    KIT_STREAM_PLAYEND = 5,
    KIT_STREAM_ERROR = 6,
};

KitStream* kit_stream_create();
void kit_stream_destroy(KitStream* s);
// Starts a host file, or a byte range of one (size 0: to its end).
bool kit_stream_start(KitStream* s, const char* host_path, uint64_t offset = 0, uint64_t size = 0);
// Starts two byte ranges of one file as two tracks played in step; track 1 starts routed
// to the second pair only. False (the stream then reports an error) when either fails or
// when offset or size is null.
bool kit_stream_start_pair(KitStream* s, const char* host_path, const uint64_t offset[2], const uint64_t size[2]);
void kit_stream_stop(KitStream* s);
// Plays a single-file stream again from its start on the decoder it has open, without
// reopening the file; false (the stream unchanged) when it has none. The seek is the
// decoding side's: one that fails leaves the stream in error (status 6).
bool kit_stream_rewind(KitStream* s);
int32_t kit_stream_status(KitStream* s);
void kit_stream_pause(KitStream* s, bool on);
void kit_stream_set_out_vol(KitStream* s, int32_t tenth_db);  // -999 and below: silent
void kit_stream_set_pitch(KitStream* s, int32_t cents);
// Output channel 0..3 from source channel 0 or 1 at a level in tenths of a dB (-960: off).
void kit_stream_route(KitStream* s, int src, int out, int32_t tenth_db);
void kit_stream_route_track(KitStream* s, int track, int src, int out, int32_t tenth_db);  // track 1: pairs only
uint64_t kit_stream_samples_played(KitStream* s);
int kit_stream_source_channels(KitStream* s);

// A stream fed by its owner (movie sound): 48 kHz stereo pushed as it is decoded.
void kit_stream_open_feed(KitStream* s);
int kit_stream_push(KitStream* s, const int16_t* stereo, int frames);  // frames taken (ring space)
// Frames the mix can take now (two tracks: while each has one or has ended).
int kit_stream_queued(KitStream* s);
void kit_stream_set_gains(KitStream* s, const float gains[4]);  // outputs 0..3 from sources 0,1,0,1

// The voice archive: "AFS\0", u32 count, count × {u32 offset, u32 size}.
bool kit_archive_open(const char* host_path);
void kit_archive_close();
bool kit_archive_ready();
bool kit_archive_entry(int32_t entry, uint64_t* offset, uint64_t* size);
const char* kit_archive_path();

// The streams' decoding: a thread of the kit's between decoder_start and decoder_stop (the
// program's sound set-up and shutdown), so that the callers' frame only hands over decoders
// and requests; without it kit_stream_server decodes ahead on the calling thread (tests).
// Starts return once the file is open; a rewind's seek happens on the decoding side, and a
// decoder that cannot seek reports an error there. The thread's start and stop and the server
// calls come from one thread, and a stream's starts from one thread at a time; its other calls
// (a feed's stop and pushes from a movie's thread) from any.
void kit_stream_decoder_start();
void kit_stream_decoder_stop();  // joins the thread; the streams keep their decoders
bool kit_stream_decoder_running();
// Once per frame: decodes ahead for every stream here when no decoder thread runs.
void kit_stream_server();
// Mixes frames × 4 floats into out (added to what is there).
void kit_mix(float* out, int frames);
// The same frames for an output nobody hears: the cues and streams move on and end as the mix
// would make them, without their samples.
void kit_advance(int frames);
uint32_t kit_rate();
