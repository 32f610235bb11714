/*
 * Plays one movie by pairing a decoding thread with calls from the game. Callers change the state
 * and raise requests under one lock; the thread serves a close first, then an open, then a rewind,
 * and after that fills a queue of pictures and pushes sound into a fed kit stream.
 * movie_player_frame takes the picture due by a steady clock, which frees room for the thread to
 * decode on. The media handle is local to the thread, so slow media calls can run with the lock
 * released.
 */
#include "sound/movie_player.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "platform/media.h"
#include "sound/kit.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr size_t kMaxPath = 259;

struct QueuedFrame {
    int64_t start;
    std::vector<uint8_t> data;
};
}  // namespace

// The lock guards the fields shared by the callers and the thread. The sound pointer is set before
// the thread starts and its stream is destroyed after the join, so both sides may use it in
// between.
struct MoviePlayer {
    std::mutex lock;
    std::condition_variable wake;  // to the decoding thread
    std::condition_variable done;  // from it (close finished)
    std::thread thread;
    bool quit = false;

    int32_t state = MOVIE_NONE;
    std::string path;
    // A request is pending while its two counters differ. Counting lets movie_player_close wait
    // for the very request it made.
    uint64_t open_request = 0, open_served = 0;
    uint64_t close_request = 0, close_served = 0;
    bool rewind_request = false;
    // In 100-ns units. Pictures and sound blocks that start earlier are decoded but dropped, which
    // is how a seek reaches its position after restarting from the beginning.
    int64_t skip_before = 0;

    std::deque<QueuedFrame> queue;
    // eos means that decoding has stopped, though pictures may still wait in the queue;
    // end_reported keeps the end from being told twice until a rewind or a new open clears it.
    bool eos = false, end_reported = false;
    MovieFrameInfo fi{};
    bool have_format = false;
    double duration = 0;

    Clock::time_point run_start{};
    int64_t held_pos = 0;  // 100-ns units while not running

    float volume = 1.f;
    float levels[6] = {1, 1, 1, 1, 1, 1};
    KitStream* sound = nullptr;
    std::vector<int16_t> pcm_pending;
};

namespace {
int64_t position_100ns(const MoviePlayer* p) {
    if (p->state != MOVIE_RUNNING) return p->held_pos;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - p->run_start).count() / 100;
}

// Four-channel gains of the movie's stereo sound: front pair on the main pair, the rear
// pair on the second pair; centre and low frequency have no output of ours.
void apply_sound_levels(MoviePlayer* p) {
    if (!p->sound) return;
    // The cut-off is about e^-10, where the conversion reaches its floor of -10000. A volume of
    // 0.5 becomes floor(-693.1) = -694 hundredths of a dB, so g is 10^(-0.347), about 0.45 and not
    // 0.5.
    const float g = p->volume <= 4.539993e-05f ? 0.f : std::pow(10.f, float(movie_volume_hundredth_db(p->volume)) / 2000.f);
    const float gains[4] = {p->levels[0] * g, p->levels[1] * g, p->levels[4] * g, p->levels[5] * g};
    kit_stream_set_gains(p->sound, gains);
}

void thread_main(MoviePlayer* p) {
    MediaMovie* media = nullptr;
    std::unique_lock<std::mutex> lk(p->lock);
    while (!p->quit) {
        if (p->close_request != p->close_served) {
            p->close_served = p->close_request;
            MediaMovie* m = media;
            media = nullptr;
            p->queue.clear();
            p->eos = false;
            p->state = MOVIE_NONE;
            lk.unlock();
            media_movie_close(m);
            lk.lock();
            p->done.notify_all();
            continue;
        }
        if (p->open_request != p->open_served) {
            p->open_served = p->open_request;
            const uint64_t req = p->open_request;
            const std::string path = p->path;
            MediaMovie* old = media;
            media = nullptr;
            p->queue.clear();
            p->eos = p->end_reported = false;
            p->have_format = false;
            p->pcm_pending.clear();
            lk.unlock();
            media_movie_close(old);
            MediaMovie* m = media_movie_open(path.c_str());
            MovieFrameInfo fi{};
            bool ok = false;
            if (m) {
                int w = 0, h = 0;
                media_movie_size(m, &w, &h);
                ok = movie_accept_video(w, h, 1, int64_t(w) * h * 3 / 2, &fi);
                if (!ok) log_print(3, "movie: %s: frame size %dx%d refused\n", path.c_str(), w, h);
            }
            lk.lock();
            // The lock was free while the file opened, so the result counts only if the player is
            // still opening on the same request. Otherwise the handle is closed here, as media
            // does not refer to it.
            if (ok && p->state == MOVIE_OPENING && p->open_request == req) {
                media = m;
                p->fi = fi;
                p->have_format = true;
                p->duration = media_movie_duration(m);
                p->held_pos = 0;
                // The feed starts paused, so that sound pushed while the queue fills is not heard
                // before movie_player_run.
                if (p->sound) kit_stream_open_feed(p->sound), kit_stream_pause(p->sound, true);
                apply_sound_levels(p);
            } else {
                if (p->open_request == req && p->state == MOVIE_OPENING) p->state = MOVIE_NONE;
                lk.unlock();
                media_movie_close(m);
                lk.lock();
                continue;
            }
        }
        if (media && p->rewind_request) {
            // Cleared before the lock is released for the seek, so a request that arrives
            // meanwhile stays set and brings another pass. A seek that fails sets eos, which stops
            // decoding.
            p->rewind_request = false;
            p->queue.clear();
            p->eos = p->end_reported = false;
            p->pcm_pending.clear();
            if (p->sound) kit_stream_open_feed(p->sound), kit_stream_pause(p->sound, p->state != MOVIE_RUNNING);
            apply_sound_levels(p);
            lk.unlock();
            const bool ok = media_movie_rewind(media);
            lk.lock();
            if (!ok) p->eos = true;
        }
        // Sound waiting for room in the kit's ring goes first.
        if (!p->pcm_pending.empty() && p->sound) {
            const int frames = int(p->pcm_pending.size() / 2);
            const int took = kit_stream_push(p->sound, p->pcm_pending.data(), frames);
            // The samples are interleaved stereo, so a frame taken removes two values. What is
            // left holds back further decoding until the ring has room for it.
            p->pcm_pending.erase(p->pcm_pending.begin(), p->pcm_pending.begin() + ptrdiff_t(took) * 2);
        }
        const bool want_frames = media && !p->eos && p->queue.size() < MOVIE_QUEUE && p->pcm_pending.empty();
        if (want_frames) {
            MediaVideoFrame v;
            std::vector<int16_t> pcm;
            int64_t pcm_start = 0;
            lk.unlock();
            const int r = media_movie_next(media, &v, &pcm, &pcm_start);
            lk.lock();
            if (r == 1) {
                if (v.start >= p->skip_before) p->queue.push_back(QueuedFrame{v.start, std::move(v.yv12)});
            } else if (r == 2) {
                if (pcm_start >= p->skip_before) p->pcm_pending = std::move(pcm);
            } else {
                if (r < 0) log_print(3, "movie: decoding stopped early\n");
                p->eos = true;
            }
            // The open completes when the queue is full or the file has ended, so a movie of fewer
            // than six pictures can open too, and the first run finds pictures waiting.
            if (p->state == MOVIE_OPENING && (p->queue.size() >= MOVIE_QUEUE || p->eos)) {
                if (p->queue.empty()) {
                    // Nothing decodable at all: the open fails.
                    log_print(3, "movie: %s: no frame could be decoded\n", p->path.c_str());
                    p->state = MOVIE_NONE;
                    p->close_request = p->close_served;
                    MediaMovie* m = media;
                    media = nullptr;
                    lk.unlock();
                    media_movie_close(m);
                    lk.lock();
                } else {
                    p->state = MOVIE_OPENED;
                }
            }
            continue;
        }
        // The kit does not signal room in its ring, so pending sound is retried after 5 ms.
        // Otherwise the thread sleeps until a call wakes it, for 50 ms at most.
        p->wake.wait_for(lk, std::chrono::milliseconds(media && !p->pcm_pending.empty() ? 5 : 50));
    }
    lk.unlock();
    media_movie_close(media);
}
}  // namespace

MoviePlayer* movie_player_new() {
    MoviePlayer* p = new MoviePlayer;
    p->sound = kit_stream_create();
    p->thread = std::thread(thread_main, p);
    return p;
}

void movie_player_release(MoviePlayer* p) {
    if (!p) return;
    movie_player_close(p);
    {
        std::lock_guard<std::mutex> lk(p->lock);
        p->quit = true;
    }
    p->wake.notify_all();
    // The thread pushes into the stream until it ends, so the stream may be destroyed only after
    // the join, and the player last.
    p->thread.join();
    kit_stream_destroy(p->sound);
    delete p;
}

int32_t movie_player_state(MoviePlayer* p) {
    if (!p) return MOVIE_NONE;
    std::lock_guard<std::mutex> lk(p->lock);
    return p->state;
}

bool movie_player_open(MoviePlayer* p, const char* path) {
    if (!p) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (p->state == MOVIE_OPENING) return false;
    p->state = MOVIE_NONE;
    if (!path || !path[0] || std::strlen(path) > kMaxPath) return false;
    p->path = path;
    p->skip_before = 0;
    p->rewind_request = false;
    ++p->open_request;
    p->state = MOVIE_OPENING;
    p->wake.notify_all();
    return true;
}

void movie_player_close(MoviePlayer* p) {
    if (!p) return;
    std::unique_lock<std::mutex> lk(p->lock);
    if (p->state == MOVIE_NONE && p->open_request == p->open_served) {
        // Nothing open; make sure the sound is quiet all the same.
        if (p->sound) kit_stream_stop(p->sound);
        return;
    }
    const uint64_t req = ++p->close_request;
    p->open_served = p->open_request;  // a pending open is dropped
    p->wake.notify_all();
    // The wait releases the lock, which the thread needs to serve the request. On the decoding
    // thread itself this call would wait forever.
    p->done.wait(lk, [&] { return p->close_served >= req; });
    if (p->sound) kit_stream_stop(p->sound);
}

bool movie_player_run(MoviePlayer* p) {
    if (!p) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (p->state < MOVIE_OPENED) return false;
    if (p->state == MOVIE_RUNNING) return true;
    // Puts the clock's start as far back as the held position: 20000000 units are 2 s, so
    // run_start lies 2 s before now. A finished player keeps its run_start.
    if (p->state != MOVIE_FINISHED) p->run_start = Clock::now() - std::chrono::nanoseconds(p->held_pos * 100);
    p->state = MOVIE_RUNNING;
    if (p->sound) kit_stream_pause(p->sound, false);
    return true;
}

bool movie_player_pause(MoviePlayer* p) {
    if (!p) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (p->state < MOVIE_OPENED) return false;
    if (p->state == MOVIE_PAUSED) return true;
    // Has to come before the state change: once paused, position_100ns would return the old
    // held_pos.
    p->held_pos = position_100ns(p);
    p->state = MOVIE_PAUSED;
    if (p->sound) kit_stream_pause(p->sound, true);
    return true;
}

bool movie_player_stop(MoviePlayer* p) {
    if (!p) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (p->state < MOVIE_OPENED) return false;
    if (p->state == MOVIE_STOPPED) return true;
    p->state = MOVIE_STOPPED;
    p->held_pos = 0;
    p->skip_before = 0;
    p->rewind_request = true;
    if (p->sound) kit_stream_pause(p->sound, true);
    p->wake.notify_all();
    return true;
}

double movie_player_duration(MoviePlayer* p) {
    if (!p) return 0;
    std::lock_guard<std::mutex> lk(p->lock);
    return p->have_format ? p->duration : 0;
}

double movie_player_position(MoviePlayer* p) {
    if (!p) return 0;
    std::lock_guard<std::mutex> lk(p->lock);
    return p->have_format ? double(position_100ns(p)) / 1e7 : 0;
}

bool movie_player_set_position(MoviePlayer* p, double seconds) {
    // The negated comparison refuses NaN along with negative values.
    if (!p || !(seconds >= 0)) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (p->state < MOVIE_OPENED) return false;
    const int64_t pos = int64_t(seconds * 1e7);
    // Both forms of the position are set, so the seek holds whether the clock runs or not; the
    // state does not change. A seek to 2 s gives pos 20000000 and skip_before 19500000.
    p->held_pos = pos;
    p->run_start = Clock::now() - std::chrono::nanoseconds(pos * 100);
    // Decoding starts over and skips what lies before the new position.
    p->skip_before = pos + MOVIE_PRESENT_OFFSET;
    p->rewind_request = true;
    p->wake.notify_all();
    return true;
}

float movie_player_volume(MoviePlayer* p) {
    if (!p) return 0;
    std::lock_guard<std::mutex> lk(p->lock);
    return p->volume;
}

bool movie_player_set_volume(MoviePlayer* p, float v) {
    if (!p) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (v != p->volume) {
        p->volume = v;
        apply_sound_levels(p);
    }
    return true;
}

void movie_player_levels(MoviePlayer* p, float out[6]) {
    if (!p || !out) return;
    std::lock_guard<std::mutex> lk(p->lock);
    std::memcpy(out, p->levels, sizeof p->levels);
}

bool movie_player_set_levels(MoviePlayer* p, const float l[6]) {
    if (!p || !l) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (std::memcmp(l, p->levels, sizeof p->levels) != 0) {
        std::memcpy(p->levels, l, sizeof p->levels);
        apply_sound_levels(p);
    }
    return true;
}

bool movie_player_frame_info(MoviePlayer* p, MovieFrameInfo* out) {
    if (!p || !out) return false;
    std::lock_guard<std::mutex> lk(p->lock);
    if (!p->have_format) return false;
    *out = p->fi;
    return true;
}

int movie_player_frame(MoviePlayer* p, uint8_t* luma, int lw, int lh, uint8_t* chroma, int cw, int ch, bool* ended) {
    if (!p || !luma || !chroma) return -1;
    std::unique_lock<std::mutex> lk(p->lock);
    if (!p->have_format) return -1;
    QueuedFrame picked;
    bool got = false;
    if (p->state == MOVIE_RUNNING && !p->queue.empty()) {
        // Subtracting the negative offset puts now 50 ms ahead of the clock. At 1 s it is
        // 10500000; with pictures at 10000000 and 10333333, the first is dropped because 10333333
        // + 40000 is already past, and the second is taken. The extra 4 ms spares a picture whose
        // successor has only just come due.
        const int64_t now = position_100ns(p) - MOVIE_PRESENT_OFFSET;
        if (p->queue.front().start <= now) {
            while (p->queue.size() > 1 && p->queue[1].start + 40000 <= now) p->queue.pop_front();
            picked = std::move(p->queue.front());
            p->queue.pop_front();
            got = true;
            p->wake.notify_all();
        }
    }
    // The end is told in the same call that takes the last picture. Otherwise *ended is left
    // untouched, so the caller has to initialise it.
    if (p->queue.empty() && p->eos && !p->end_reported) {
        p->end_reported = true;
        if (ended) *ended = true;
        if (p->state == MOVIE_RUNNING) p->state = MOVIE_FINISHED;
    }
    if (!got) return 1;
    const MovieFrameInfo fi = p->fi;
    // The picture has been moved out of the queue, so packing it needs no lock and decoding can go
    // on meanwhile. A size mismatch returns -1 although the picture is used up.
    lk.unlock();
    if (lw != fi.width || lh != fi.height || cw != fi.chroma_width || ch != fi.chroma_height ||
        int64_t(picked.data.size()) != fi.frame_size)
        return -1;
    movie_pack_frame(picked.data.data(), fi, luma, chroma);
    return 0;
}

// ---- renderer helpers

int32_t movie_volume_hundredth_db(float v) {
    if (v <= 4.539993e-05f) return -10000;
    return int32_t(std::floor(1000.0 * std::log(double(v))));
}

bool movie_accept_video(int w, int h, int kind, int64_t image_size, MovieFrameInfo* fi) {
    // Sizes must be even because chroma has half the width and, for kind 1, half the height. At
    // the upper limit 8192 × 8192 × 2 = 134217728 still fits the 32-bit frame_size.
    if (w < 32 || w > 8192 || h < 32 || h > 8192 || (w & 1) || (h & 1)) return false;
    MovieFrameInfo f{};
    f.display_width = f.width = w;
    f.display_height = f.height = h;
    if (kind == 1) {
        if (image_size != int64_t(w) * h + int64_t(w) * h / 2) return false;
        f.chroma_width = w / 2;
        f.chroma_height = h / 2;
    } else if (kind == 2) {
        if (image_size != int64_t(w) * h * 2) return false;
        f.chroma_width = w / 2;
        f.chroma_height = h;
    } else {
        return false;
    }
    f.kind = kind;
    f.frame_size = int32_t(image_size);
    if (fi) *fi = f;
    return true;
}

void movie_pack_frame(const uint8_t* src, const MovieFrameInfo& fi, uint8_t* luma, uint8_t* chroma) {
    const size_t w = size_t(fi.width), h = size_t(fi.height), cw = size_t(fi.chroma_width), chh = size_t(fi.chroma_height);
    if (fi.kind == 1) {
        std::memcpy(luma, src, w * h);
        // YV12 stores V before U: at 640 × 480, V starts at byte 307200 and U at 384000. The
        // output pairs want U first.
        const uint8_t* v = src + w * h;
        const uint8_t* u = v + cw * chh;
        for (size_t i = 0; i < cw * chh; ++i) {
            chroma[i * 2] = u[i];
            chroma[i * 2 + 1] = v[i];
        }
    } else {
        // YUY2 packs two pixels into four bytes as Y U Y V, so w × h / 2 groups cover the image.
        for (size_t i = 0; i < w * h / 2; ++i) {
            luma[i * 2] = src[i * 4];
            luma[i * 2 + 1] = src[i * 4 + 2];
            chroma[i * 2] = src[i * 4 + 1];
            chroma[i * 2 + 1] = src[i * 4 + 3];
        }
    }
}

void movie_spread_channels(const int16_t* src, int channels, int frames, const float level[6], int16_t* out) {
    static const int kMono[6] = {0, 0, 0, 0, 0, 0}, kStereo[6] = {0, 1, 0, 1, 0, 1}, kSix[6] = {0, 1, 2, 3, 4, 5};
    if (channels != 1 && channels != 2 && channels != 6) return;
    const int* map = channels == 1 ? kMono : channels == 2 ? kStereo : kSix;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < 6; ++c) {
            // The clamp has to precede the cast, as converting an out-of-range float to int16_t is
            // undefined: 30000 × 1.2 gives 36000 and is stored as 32767.
            const float v = std::nearbyint(float(src[f * channels + map[c]]) * level[c]);
            out[f * 6 + c] = int16_t(v > 32767.f ? 32767.f : v < -32768.f ? -32768.f : v);
        }
}
