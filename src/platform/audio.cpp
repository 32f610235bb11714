#include "platform/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include "platform/log.h"


namespace {
SDL_AudioDeviceID g_dev = 0;
AudioFillFn g_fill = nullptr;
void* g_user = nullptr;
bool g_subsystem = false;
std::atomic<bool> g_unheard{false};  // the dummy driver: what is mixed goes nowhere (read by any thread)

void sdl_callback(void*, Uint8* stream, int len) {
    const int frames = len / int(sizeof(float) * AUDIO_CHANNELS);
    if (g_unheard) {
        if (g_fill && frames > 0) g_fill(nullptr, frames, g_user);
        return;
    }
    std::memset(stream, 0, size_t(len));
    if (g_fill && frames > 0) g_fill(reinterpret_cast<float*>(stream), frames, g_user);
    // Clip here so that a loud mix never wraps in a device's integer format.
    float* f = reinterpret_cast<float*>(stream);
    for (int i = 0; i < frames * AUDIO_CHANNELS; ++i) f[i] = f[i] > 1.f ? 1.f : f[i] < -1.f ? -1.f : f[i];
}

// ALSA writes its own notes on a machine without a sound card ("Unknown PCM ...") straight
// to standard error; what matters (no device, the dummy driver) is logged below. The library
// SDL is about to load gets a handler that drops them.
void alsa_note(const char*, int, const char*, int, const char*, ...) {}
void quiet_alsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using Set = int (*)(Handler);
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept: SDL shares it
    if (!lib) return;
    if (auto set = reinterpret_cast<Set>(dlsym(lib, "snd_lib_error_set_handler"))) set(alsa_note);
}

bool init_driver(const char* driver) {
    if (SDL_AudioInit(driver) != 0) return false;
    g_subsystem = true;
    return true;
}
}  // namespace

bool audio_open(AudioFillFn fill, void* user) {
    if (g_dev) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) quiet_alsa();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        plat_log(3, "audio: SDL audio unavailable: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = AUDIO_CHANNELS;
    want.samples = 512;
    want.callback = sdl_callback;
    g_fill = fill;
    g_user = user;
    g_dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_dev) {
        // No device (a headless machine): the dummy driver keeps the mixer running.
        plat_log(4, "audio: no device (%s), using the dummy driver\n", SDL_GetError());
        SDL_AudioQuit();
        if (init_driver("dummy")) g_dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!g_dev) {
        plat_log(3, "audio: cannot open an output: %s\n", SDL_GetError());
        g_fill = nullptr;
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    g_unheard = driver && SDL_strcmp(driver, "dummy") == 0;
    plat_log(5, "audio: %s, %d Hz, %d channels%s\n", driver ? driver : "?", have.freq, have.channels,
             g_unheard ? " (not mixed: nobody hears it)" : "");
    SDL_PauseAudioDevice(g_dev, 0);
    return true;
}

bool audio_unheard() { return g_unheard; }

void audio_close() {
    if (g_dev) {
        SDL_CloseAudioDevice(g_dev);
        g_dev = 0;
    }
    g_unheard = false;
    g_fill = nullptr;
    g_user = nullptr;
    if (g_subsystem) {
        SDL_AudioQuit();
        g_subsystem = false;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool audio_is_open() { return g_dev != 0; }
const char* audio_driver_name() {
    const char* n = g_dev ? SDL_GetCurrentAudioDriver() : nullptr;
    return n ? n : "";
}
