// Sound output: four channels (main pair left/right, second pair left/right) of
// 32-bit float at AUDIO_RATE, pulled from a fill callback on the output's thread.
// With no sound device the "dummy" driver takes over, so headless runs keep their
// timing; AUDIO_DRIVER=disk in the environment writes the output to a file instead.
#pragma once

constexpr int AUDIO_RATE = 48000;
constexpr int AUDIO_CHANNELS = 4;

// out holds frames × AUDIO_CHANNELS floats to be filled (they arrive zeroed); it is null when
// nobody hears the output (the dummy driver): the fill then moves its sounds on by `frames`
// as a mix would, without making samples.
using AudioFillFn = void (*)(float* out, int frames, void* user);

bool audio_open(AudioFillFn fill, void* user);
// The dummy driver is open: nobody hears the output (the fill is given no samples to make).
bool audio_unheard();
void audio_close();
bool audio_is_open();
const char* audio_driver_name();  // "" while closed
