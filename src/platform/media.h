// Decoding of sound files (ADX and anything else the decoders know) into 16-bit
// stereo at a chosen rate, incrementally, from a whole file or a byte range of one.
#pragma once
#include <cstdint>
#include <vector>

struct MediaAudio;

// Sends libav's own messages to the log (its errors at the detail level, its notes nowhere);
// the openers below call it, once is enough.
void media_libav_log_setup();

// size 0 reads to the end of the file. Null (logged) when the file cannot be
// opened or holds no sound stream. heard false: nobody listens to the samples (the dummy
// output), so the rate conversion takes its cheapest filter; the reads give the same counts.
MediaAudio* media_audio_open(const char* host_path, uint64_t offset, uint64_t size, int out_rate, bool heard = true);
// Up to frames stereo frames into out; the count written, 0 at the end, -1 on a decode error
// (the frames decoded before it first) and at every read after it until a rewind.
int media_audio_read(MediaAudio* m, int16_t* out, int frames);
// Back to the first sample without reopening the file (false when it cannot seek: reopen).
bool media_audio_rewind(MediaAudio* m);
int media_audio_source_channels(const MediaAudio* m);
void media_audio_close(MediaAudio* m);

// Writes 16-bit PCM (interleaved, 1 or 2 channels) as an ADX file; the demo data
// and the tests make their streams with it. False (logged) on any failure.
bool media_write_adx(const char* host_path, const int16_t* pcm, int frames, int channels, int rate);

// Movies (ASF with WMV video and WMA sound, or anything the decoders know).
struct MediaMovie;
struct MediaVideoFrame {
    int width = 0, height = 0;
    int64_t start = 0;             // 100-ns units from the movie's start
    std::vector<uint8_t> yv12;     // Y plane, then V, then U (each chroma plane w/2 × h/2)
};
// Null (logged) when the file cannot be opened or holds no video stream.
MediaMovie* media_movie_open(const char* host_path);
void media_movie_close(MediaMovie* m);
void media_movie_size(const MediaMovie* m, int* width, int* height);
double media_movie_duration(const MediaMovie* m);  // seconds, 0 when unknown
bool media_movie_has_sound(const MediaMovie* m);
// Decodes on: 1 a video frame in v, 2 sound in pcm (48 kHz stereo, start in
// *pcm_start, 100-ns units), 0 the end, -1 a decoding error.
int media_movie_next(MediaMovie* m, MediaVideoFrame* v, std::vector<int16_t>* pcm, int64_t* pcm_start);
// Back to the start (false when the file cannot seek).
bool media_movie_rewind(MediaMovie* m);

// A demo movie: vertical colour bars (white, black, red, blue from the left) moving
// nothing, frames of w × h at fps, with a 440 Hz tone when sound is asked. With a caption
// (w × h coverage, top row first), rows band_y .. band_y + band_h - 1 are black and the
// caption is white over them. With a backdrop (ARGB, backdrop_w x h, top row first) the
// frames show it instead of the bars, frame i from column i x pan (wrapping), so the picture
// travels across the screen.
struct MediaBackdrop {
    const uint32_t* argb = nullptr;
    int width = 0;
    int pan = 0;
};
bool media_write_demo_movie(const char* host_path, int width, int height, int frames, int fps, bool sound,
                            const uint8_t* caption = nullptr, int band_y = 0, int band_h = 0,
                            const MediaBackdrop& backdrop = {});
