// Decoding of sound files (ADX and anything else the decoders know) into 16-bit
// stereo at a chosen rate, incrementally, from a whole file or a byte range of one.
#pragma once
#include <cstdint>

struct MediaAudio;

// size 0 reads to the end of the file. Null (logged) when the file cannot be
// opened or holds no sound stream.
MediaAudio* media_audio_open(const char* host_path, uint64_t offset, uint64_t size, int out_rate);
// Up to frames stereo frames into out; the count written, 0 at the end, -1 on a decode error.
int media_audio_read(MediaAudio* m, int16_t* out, int frames);
int media_audio_source_channels(const MediaAudio* m);
void media_audio_close(MediaAudio* m);

// Writes 16-bit PCM (interleaved, 1 or 2 channels) as an ADX file; the demo data
// and the tests make their streams with it. False (logged) on any failure.
bool media_write_adx(const char* host_path, const int16_t* pcm, int frames, int channels, int rate);
