/*
 * Brings up SDL video with a window and a helper surface, presents frames, writes captures of them
 * and paces the frame loop. Opening leaves the main context current on the calling thread and the
 * render context free for the render thread to take. Each ordinary swap first serves waiting
 * captures from the picture about to be shown. The pacer then either sleeps to a deadline or, in
 * an unpaced run, counts the vertical blanks from which the frame time is worked out. Capture
 * requests and tick counts cross threads through atomics and one mutex; the pacing deadline is
 * plain state without a lock.
 */
#include "platform/window.h"
#include "platform/keys.h"

#include <SDL.h>
#include <strings.h>
#include <zlib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace {
SDL_Window* g_window = nullptr;
SDL_Window* g_helper = nullptr;
SDL_GLContext g_main_ctx = nullptr;
SDL_GLContext g_render_ctx = nullptr;
bool g_headless = false;
// The time on the plat_usec clock at which the next frame may start; 0 means no cadence is
// running.
uint64_t g_next_deadline = 0;
// One sixtieth of a second, 16,666.67 us, rounded up to whole microseconds.
constexpr uint64_t kTickUs = 16667;
std::atomic<uint64_t> g_unpaced_ticks{0};  // vertical blanks the unpaced frames stood for
bool g_keep_real_time = false;  // an unpaced run's frames kept to real time for a while (main thread)
// Set by plat_unpaced_latch_frame_time: plat_unpaced_frame_time answers g_latched_ticks.
std::atomic<bool> g_ticks_latched{false};
std::atomic<uint64_t> g_latched_ticks{0};

bool unpaced_run() {
    // The environment is read once, at the first call; a later change of the variable has no
    // effect on the run.
    static const bool unpaced = [] {
        const char* v = std::getenv("QVD_TEST_UNPACED");
        return v && v[0] == '1';
    }();
    return unpaced;
}
}  // namespace

namespace {
// QVD_TEST_CAPTURE=PATH: each SIGUSR1 asks for the next presented frame as a binary PPM at
// PATH, for the end-to-end tests to look at the running program's picture. Not a game
// option; without the variable the signal keeps its default.
std::atomic<bool> g_capture_wanted{false};
const char* g_capture_path = nullptr;
// The captures an input script asked for, in order, one for each frame presented for a
// capture (main thread asks, render thread writes); at most kMaxScriptCaptures wait.
constexpr size_t kMaxScriptCaptures = 16;
std::mutex g_script_capture_mu;
std::deque<std::string> g_script_captures;
std::atomic<bool> g_script_capture_wanted{false};

// Runs in signal context, so it does no more than set the flag; the file work waits for the next
// swap.
void capture_signal(int) { g_capture_wanted.store(true); }

void capture_install() {
    const char* env = std::getenv("QVD_TEST_CAPTURE");
    if (!env || !*env) return;
    g_capture_path = env;
    struct sigaction sa {};
    sa.sa_handler = capture_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
}

void write_capture(const std::string& path);

// The atomic flag spares ordinary frames the mutex. One script request is taken per call, and the
// file is written after the lock is released, so a slow disk does not hold up a thread that queues
// another.
void capture_if_asked() {
    if (g_script_capture_wanted.load()) {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(g_script_capture_mu);
            if (!g_script_captures.empty()) {
                path = std::move(g_script_captures.front());
                g_script_captures.pop_front();
            }
            // Recomputed under the lock that guards the queue, so a request added at the same
            // moment cannot have its flag wiped.
            g_script_capture_wanted.store(!g_script_captures.empty());
        }
        if (!path.empty()) write_capture(path);
    }
    // The exchange clears the request as it takes it; several signals before one frame therefore
    // give one capture.
    if (g_capture_path && g_capture_wanted.exchange(false)) write_capture(g_capture_path);
}

// Reads the window's pixels through the current GL context, builds the whole PNG in memory if one
// is wanted, then writes the file. It needs the render context current and has to run before the
// swap, after which the back buffer's contents are undefined.
void write_capture(const std::string& path) {
    using GetInt = void (*)(unsigned, int*);
    using Bind = void (*)(unsigned, unsigned);
    using Read = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using Store = void (*)(unsigned, int);
    auto get_int = reinterpret_cast<GetInt>(SDL_GL_GetProcAddress("glGetIntegerv"));
    auto bind = reinterpret_cast<Bind>(SDL_GL_GetProcAddress("glBindFramebufferEXT"));
    auto read = reinterpret_cast<Read>(SDL_GL_GetProcAddress("glReadPixels"));
    auto store = reinterpret_cast<Store>(SDL_GL_GetProcAddress("glPixelStorei"));
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_window, &w, &h);
    // Leaves without a file when a needed GL entry point is missing or the size is out of range;
    // at the 8192 limit the pixels take about 201 MB.
    if (!get_int || !read || !store || w <= 0 || h <= 0 || w > 8192 || h > 8192) return;
    int fbo = 0;
    get_int(0x8CA6 /* GL_FRAMEBUFFER_BINDING */, &fbo);
    if (bind && fbo) bind(0x8D40 /* GL_FRAMEBUFFER */, 0);  // the window's own picture
    std::vector<unsigned char> img(size_t(w) * size_t(h) * 3);
    // Rows must be packed without gaps to fit the buffer: at width 641 a row is 1923 bytes, which
    // GL's default alignment of 4 would pad to 1924.
    store(0x0D05 /* GL_PACK_ALIGNMENT */, 1);
    read(0, 0, w, h, 0x1907 /* GL_RGB */, 0x1401 /* GL_UNSIGNED_BYTE */, img.data());
    if (bind && fbo) bind(0x8D40, unsigned(fbo));
    // A name ending in ".png" gets a PNG (for a person to look at without a converter);
    // any other a binary PPM (what the tests read).
    const bool png = path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
    std::vector<unsigned char> packed;
    if (png) {
        std::vector<unsigned char> raw;
        raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
        // GL returns the bottom row first while PNG stores the top row first, so the rows are
        // walked backwards. Each gets one filter byte in front, hence the w * 3 + 1 in the
        // reserve.
        for (int y = h - 1; y >= 0; --y) {
            raw.push_back(0);  // filter: none
            const unsigned char* row = img.data() + size_t(y) * size_t(w) * 3;
            raw.insert(raw.end(), row, row + size_t(w) * 3);
        }
        // n goes in as the room available and comes back as the compressed size, to which z is
        // then cut.
        uLongf n = compressBound(uLong(raw.size()));
        std::vector<unsigned char> z(n);
        if (compress2(z.data(), &n, raw.data(), uLong(raw.size()), 6) != Z_OK) {
            plat_log(11, "window: capture %s not written (compression failed)\n", path.c_str());
            return;
        }
        z.resize(n);
        // A chunk is its data length, four type letters, the data and a checksum. The length
        // counts the data alone, while the checksum covers type and data, which is why its start
        // is noted after the length is written.
        auto chunk = [&packed](const char* type, const unsigned char* data, size_t size) {
            auto be32 = [&packed](uint32_t v) {
                // Highest byte first, as PNG requires: 640 is 0x280 and becomes 00 00 02 80.
                for (int s = 24; s >= 0; s -= 8) packed.push_back(uint8_t(v >> s));
            };
            be32(uint32_t(size));
            const size_t at = packed.size();
            packed.insert(packed.end(), type, type + 4);
            if (size) packed.insert(packed.end(), data, data + size);
            be32(uint32_t(crc32(0, packed.data() + at, uInt(size + 4))));
        };
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        packed.assign(kSignature, kSignature + 8);
        const unsigned char ihdr[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                        uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                        8, 2, 0, 0, 0};  // 8-bit RGB, deflate, no interlace
        chunk("IHDR", ihdr, sizeof ihdr);
        chunk("IDAT", z.data(), z.size());
        chunk("IEND", nullptr, 0);
    }
    // Never through a link (in its last name, or one planted above it below the storage
    // root), never into a device or a pipe; every write checked, so a full disk is reported.
    std::FILE* f = plat_host_path_confined(path) ? plat_fopen_write_nofollow(path, "w") : nullptr;
    if (!f) {
        plat_log(11, "window: cannot write the capture %s\n", path.c_str());
        return;
    }
    bool ok = true;
    if (png) {
        ok = std::fwrite(packed.data(), 1, packed.size(), f) == packed.size();
    } else {
        ok = std::fprintf(f, "P6 %d %d 255\n", w, h) > 0;
        for (int y = h - 1; ok && y >= 0; --y)
            ok = std::fwrite(img.data() + size_t(y) * size_t(w) * 3, 1, size_t(w) * 3, f) == size_t(w) * 3;
    }
    // The call stands before ok in this line and the next, so the file is flushed and closed even
    // after a failed write, and an error that shows up only then still counts.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) plat_log(4, "window: frame captured (%s)\n", path.c_str());
    else plat_log(11, "window: capture %s not written\n", path.c_str());
}
}  // namespace

bool plat_window_open(const PlatWindowDesc& desc) {
    // A second open keeps the existing window and ignores desc.
    if (g_window) return true;
    capture_install();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    // Offscreen is chosen only when no driver is forced and neither an X nor a Wayland display is
    // named.
    if (!forced && (!display || !*display) && (!wayland || !*wayland)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        plat_log(11, "window: video start-up failed: %s\n", SDL_GetError());
        return false;
    }
    // SDL is asked which driver it really took, so one forced through the environment is
    // recognised as headless too.
    const char* driver = SDL_GetCurrentVideoDriver();
    g_headless = driver && SDL_strcmp(driver, "offscreen") == 0;

    // These attributes apply to windows and contexts created afterwards, so they have to be set
    // before the first window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (g_headless) flags |= SDL_WINDOW_HIDDEN;
    g_window = SDL_CreateWindow(desc.title ? desc.title : "WGL", desc.x, desc.y, desc.width, desc.height, flags);
    if (!g_window) {
        plat_log(11, "window: cannot create the window: %s\n", SDL_GetError());
        // Close copes with a half-built state, so each failure path from here on can use it.
        plat_window_close();
        return false;
    }
    g_helper = SDL_CreateWindow("WGL helper", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_helper) {
        plat_log(11, "window: cannot create the helper surface: %s\n", SDL_GetError());
        plat_window_close();
        return false;
    }
    g_main_ctx = SDL_GL_CreateContext(g_helper);
    if (!g_main_ctx) {
        plat_log(11, "window: cannot create the main GL context: %s\n", SDL_GetError());
        plat_window_close();
        return false;
    }
    // Created while the main context is current, so the two share objects.
    g_render_ctx = SDL_GL_CreateContext(g_window);
    if (!g_render_ctx) {
        plat_log(11, "window: cannot create the render GL context: %s\n", SDL_GetError());
        plat_window_close();
        return false;
    }
    // Creating the render context made it current on this thread. Switching back to the main one
    // frees it, since a context can be current on only one thread at a time.
    SDL_GL_MakeCurrent(g_helper, g_main_ctx);
    plat_pace_reset();
    return true;
}

// Contexts go before the windows they were made for, and the handles are cleared so that a
// repeated close finds nothing to free. Only the calling thread's context is released here; the
// render thread has to let its own go first.
void plat_window_close() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GL_MakeCurrent(nullptr, nullptr);
    if (g_render_ctx) SDL_GL_DeleteContext(g_render_ctx);
    if (g_main_ctx) SDL_GL_DeleteContext(g_main_ctx);
    if (g_helper) SDL_DestroyWindow(g_helper);
    if (g_window) SDL_DestroyWindow(g_window);
    g_render_ctx = g_main_ctx = nullptr;
    g_helper = g_window = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool plat_window_is_open() { return g_window != nullptr; }
bool plat_window_headless() { return g_headless; }

void plat_window_size(int* w, int* h) {
    // Without a window both sizes come out as 0; either pointer may be null.
    int ww = 0, hh = 0;
    if (g_window) SDL_GetWindowSize(g_window, &ww, &hh);
    if (w) *w = ww;
    if (h) *h = hh;
}

bool plat_gl_make_current_main() { return g_helper && SDL_GL_MakeCurrent(g_helper, g_main_ctx) == 0; }
bool plat_gl_make_current_render() { return g_window && SDL_GL_MakeCurrent(g_window, g_render_ctx) == 0; }
void plat_gl_release_current() { SDL_GL_MakeCurrent(nullptr, nullptr); }

void plat_gl_swap() {
    if (!g_window) return;
    // Has to come before the swap, while the back buffer still holds the finished frame.
    capture_if_asked();
    SDL_GL_SwapWindow(g_window);
}
void plat_gl_swap_holding_capture() {
    if (g_window) SDL_GL_SwapWindow(g_window);
}
bool plat_window_capture_pending() {
    return g_script_capture_wanted.load() || (g_capture_path && g_capture_wanted.load());
}
void plat_window_capture_next(const char* path) {
    if (!path || !*path) return;
    std::lock_guard<std::mutex> lock(g_script_capture_mu);
    if (g_script_captures.size() >= kMaxScriptCaptures) {
        plat_log(11, "window: %zu captures wait already; %s is not taken\n", g_script_captures.size(), path);
        return;
    }
    g_script_captures.emplace_back(path);
    // Raised while the lock is held, so it agrees with the queue when capture_if_asked recomputes
    // it.
    g_script_capture_wanted.store(true);
}

// Acts on the context current on the calling thread, so one must be current.
void plat_gl_set_swap_interval(int interval) { SDL_GL_SetSwapInterval(interval); }
void* plat_gl_proc_address(const char* name) { return SDL_GL_GetProcAddress(name); }

bool plat_pump_events() {
    bool keep = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // A quit does not stop the loop: events queued behind it still reach the input layer.
        if (ev.type == SDL_QUIT) keep = false;
        else plat_keys_sdl_event(&ev);   // keys and mouse go to the input layer's queue
    }
    return keep;
}

void plat_pace_reset() { g_next_deadline = 0; }

bool plat_unpaced() { return unpaced_run(); }

bool plat_unpaced_frame_time(int64_t* sec, int32_t* usec) {
    if (!unpaced_run()) return false;
    // Once latched, readers get the frozen count while the live one goes on rising.
    const uint64_t ticks = g_ticks_latched.load() ? g_latched_ticks.load() : g_unpaced_ticks.load(std::memory_order_relaxed);
    const uint64_t us = ticks * kTickUs;
    // Split into whole seconds and the rest: 60 ticks are 1,000,020 us, giving 1 s and 20 us.
    if (sec) *sec = int64_t(us / 1000000u);
    if (usec) *usec = int32_t(us % 1000000u);
    return true;
}

void plat_unpaced_latch_frame_time() {
    if (!unpaced_run()) return;
    // The count is stored before the flag is raised, so a reader that sees the flag finds a valid
    // count.
    g_latched_ticks.store(g_unpaced_ticks.load());
    g_ticks_latched.store(true);
}

void plat_unpaced_keep_real_time(bool on) {
    // Repeating the current setting must not reach the reset below, or each call would restart the
    // cadence.
    if (!unpaced_run() || on == g_keep_real_time) return;
    g_keep_real_time = on;
    g_next_deadline = 0;  // the cadence starts afresh
}

void plat_pace_frame(int swap_interval) {
    // Test runs may set QVD_TEST_UNPACED=1: frames then follow each other as fast as
    // they are made, so frame-counted waits pass quickly.
    if (swap_interval < 1) swap_interval = 1;
    if (unpaced_run()) {
        // Counted even while real time is kept, so the frame clock has no gap when the mode
        // changes.
        g_unpaced_ticks.fetch_add(uint64_t(swap_interval), std::memory_order_relaxed);
        if (!g_keep_real_time) return;
    }
    uint64_t period = kTickUs * uint64_t(swap_interval);
    uint64_t now = plat_usec();
    // With a period of 16,667 and a deadline of 100,000, a call at 110,000 moves the deadline to
    // 116,667 and sleeps 6,667 us, making up the delay. A call at 120,000 is too late for that and
    // sets 136,667, so no burst of short frames follows.
    if (g_next_deadline == 0 || now > g_next_deadline + period) {
        // First frame, or fell behind by more than a frame: restart the cadence.
        g_next_deadline = now + period;
    } else {
        g_next_deadline += period;
    }
    plat_sleep_until_us(g_next_deadline);
}
