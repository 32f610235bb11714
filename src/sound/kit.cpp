#include "sound/kit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/bytes.h"
#include "base/log.h"
#include "platform/audio.h"
#include "platform/media.h"
#include "platform/sync.h"

using namespace bytes;

namespace {
using CuePtr = std::shared_ptr<const CueData>;
using Sheet = std::unordered_map<uint16_t, CuePtr>;

// Everything the output thread reads is guarded by g_mix.
std::mutex g_mix;
std::shared_ptr<const Sheet> g_sheets[KIT_SHEET_SLOTS];

float db_gain(int32_t tenth_db) { return tenth_db <= -960 ? 0.f : std::pow(10.f, float(tenth_db) / 200.f); }
double pitch_ratio(float cents) { return std::pow(2.0, double(cents) / 1200.0); }
}  // namespace

struct KitCuePlayer {
    // Set values (applied to the playing cue by update or start).
    int slot = -1, cue_index = -1;
    float set_levels[4] = {};
    float set_volume = 1.f, set_pitch = 0.f;
    // Playing values.
    CuePtr cue;
    float gain[4] = {};
    double pos = 0, step = 1;
    bool playing = false, ended = false;
};

// The second track of a two-track stream: its ring, mixed in step with the first (one frame
// of each per output frame) through routing of its own. Made at the stream's first
// two-track start and kept for the next ones.
struct KitTrack2 {
    bool done = false, error = false;
    std::vector<int16_t> ring;
    size_t rd = 0, count = 0;
    int route_src[4] = {0, 1, 0, 1};
    float route_gain[4] = {0.f, 0.f, 1.f, 1.f};
};

// A stream's decoders belong to the decoding side: the decoder thread while it runs, else
// whoever calls kit_stream_server. The other calls hand it decoders and requests through
// the fields under g_mix and never touch a decoder it may be reading.
struct KitStream {
    // Shared with the mixer and the decoding side: under g_mix.
    bool dec_done = false, dec_error = false;
    std::vector<int16_t> ring;  // stereo frames
    size_t rd = 0, count = 0;
    double frac = 0, step = 1;
    float vol = 1.f;
    int route_src[4] = {0, 1, 0, 1};
    float route_gain[4] = {1.f, 1.f, 0.f, 0.f};
    bool active = false, paused = false, started_data = false;
    uint64_t played = 0;
    int src_channels = 0;
    bool pair = false;              // two tracks: t2 is mixed
    std::unique_ptr<KitTrack2> t2;  // two-track streams only
    // Requests to the decoding side: under g_mix.
    uint32_t epoch = 0;            // each start, stop and rewind: frames decoded before it are dropped
    bool has_dec = false;          // a one-track decoder is in use or handed over (rewind possible)
    bool hand_over = false;        // handed replaces the decoders in use (none: stop)
    MediaAudio* handed[2] = {};    // not yet taken: still the caller's to close
    bool rewind = false;           // the decoder in use goes back to its first sample
    bool decoding = false;         // the decoding side holds the stream outside the lock
    bool dead = false;             // destroyed while decoding: the decoding side frees it
    // The decoding side's own.
    MediaAudio* dec[2] = {};
};

namespace {
constexpr size_t kRingFrames = AUDIO_RATE / 2;
std::vector<KitCuePlayer*> g_players;
std::vector<KitStream*> g_streams;

struct Archive {
    std::string path;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    bool ready = false;
} g_archive;
}  // namespace

void kit_sheet_set(int slot, std::vector<CueData>&& cues) {
    if (slot < 0 || slot >= KIT_SHEET_SLOTS) return;
    auto s = std::make_shared<Sheet>();
    for (CueData& c : cues) (*s)[c.index] = std::make_shared<const CueData>(std::move(c));
    std::lock_guard<std::mutex> lk(g_mix);
    g_sheets[slot] = std::move(s);
}

void kit_sheet_clear(int slot) {
    if (slot < 0 || slot >= KIT_SHEET_SLOTS) return;
    std::lock_guard<std::mutex> lk(g_mix);
    g_sheets[slot].reset();
}

bool kit_cue_exists(int slot, int cue_index) {
    if (slot < 0 || slot >= KIT_SHEET_SLOTS || cue_index < 0 || cue_index > 0xffff) return false;
    std::lock_guard<std::mutex> lk(g_mix);
    return g_sheets[slot] && g_sheets[slot]->count(uint16_t(cue_index)) != 0;
}

KitCuePlayer* kit_player_create() {
    KitCuePlayer* p = new KitCuePlayer;
    std::lock_guard<std::mutex> lk(g_mix);
    g_players.push_back(p);
    return p;
}

void kit_player_release(KitCuePlayer* p) {
    if (!p) return;
    {
        std::lock_guard<std::mutex> lk(g_mix);
        for (size_t i = 0; i < g_players.size(); ++i)
            if (g_players[i] == p) {
                g_players.erase(g_players.begin() + long(i));
                break;
            }
    }
    delete p;
}

void kit_player_set_cue(KitCuePlayer* p, int slot, int cue_index) {
    if (!p) return;
    p->slot = slot;
    p->cue_index = cue_index;
}

void kit_player_set_levels(KitCuePlayer* p, const float levels[8]) {
    if (!p || !levels) return;
    for (int i = 0; i < 4; ++i) p->set_levels[i] = levels[i];
}

void kit_player_set_volume(KitCuePlayer* p, float v) {
    if (p) p->set_volume = v;
}
void kit_player_set_pitch(KitCuePlayer* p, float cents) {
    if (p) p->set_pitch = cents;
}

namespace {
void apply_locked(KitCuePlayer* p) {
    for (int i = 0; i < 4; ++i) p->gain[i] = p->set_levels[i] * p->set_volume;
    p->step = p->cue ? double(p->cue->rate) / AUDIO_RATE * pitch_ratio(p->set_pitch) : 1.0;
}
}  // namespace

void kit_player_update(KitCuePlayer* p) {
    if (!p) return;
    std::lock_guard<std::mutex> lk(g_mix);
    apply_locked(p);
}

void kit_player_start(KitCuePlayer* p) {
    if (!p) return;
    std::lock_guard<std::mutex> lk(g_mix);
    p->cue.reset();
    p->playing = p->ended = false;
    p->pos = 0;
    if (p->slot < 0 || p->slot >= KIT_SHEET_SLOTS || !g_sheets[p->slot]) {
        log_print(3, "criau error: cue %d: sheet %d is not loaded\n", p->cue_index, p->slot);
        return;
    }
    auto it = g_sheets[p->slot]->find(uint16_t(p->cue_index));
    if (p->cue_index < 0 || p->cue_index > 0xffff || it == g_sheets[p->slot]->end()) {
        log_print(3, "criau error: cue %d is not in sheet %d\n", p->cue_index, p->slot);
        return;
    }
    p->cue = it->second;
    apply_locked(p);
    p->playing = true;
}

void kit_player_stop(KitCuePlayer* p) {
    if (!p) return;
    std::lock_guard<std::mutex> lk(g_mix);
    p->playing = p->ended = false;
    p->cue.reset();
}

namespace {
// A player's status, read under the mixer's lock.
int32_t status_locked(const KitCuePlayer* p) {
    return !p ? KIT_CUE_STOPPED : p->playing ? KIT_CUE_PLAYING : p->ended ? KIT_CUE_PLAYEND : KIT_CUE_STOPPED;
}
}  // namespace

int32_t kit_player_status(KitCuePlayer* p) {
    if (!p) return KIT_CUE_STOPPED;
    std::lock_guard<std::mutex> lk(g_mix);
    return status_locked(p);
}

void kit_players_status(KitCuePlayer* const* players, int n, int32_t* out) {
    if (!players || !out || n <= 0) return;
    std::lock_guard<std::mutex> lk(g_mix);
    for (int i = 0; i < n; ++i) out[i] = status_locked(players[i]);
}

void kit_stop_all_cues() {
    std::lock_guard<std::mutex> lk(g_mix);
    for (KitCuePlayer* p : g_players) {
        p->playing = p->ended = false;
        p->cue.reset();
    }
}

bool kit_cues_busy() {
    std::lock_guard<std::mutex> lk(g_mix);
    for (KitCuePlayer* p : g_players)
        if (p->playing) return true;
    return false;
}

// ---- streams

namespace {
// The decoder thread: decodes ahead into every stream's ring, so the callers' frame only
// hands over decoders and requests. It wakes on each request and, while any decoder has
// more to give, every kDecodePeriod: the mixer takes under 1,000 frames of a ring in that
// time, so a 0.5-s ring never runs dry while the thread gets the CPU at all.
constexpr auto kDecodePeriod = std::chrono::milliseconds(20);
constexpr size_t kDecodeFrames = 2048;  // a read's most
std::condition_variable g_decode_wake;  // with g_mix
PlatThread* g_decoder = nullptr;        // started and stopped by the kit's owner
std::atomic<bool> g_threaded{false};    // the thread runs: kit_stream_server leaves it the work
bool g_decoder_quit = false;            // under g_mix
uint64_t g_requests = 0;      // under g_mix: raised by every request to the decoding side
// One decoding side at a time: the thread's passes, or kit_stream_server's without it.
std::mutex g_serve;

void close_decoders(MediaAudio* const d[2]) {
    media_audio_close(d[0]);
    media_audio_close(d[1]);
}

// Under g_mix: what the stream holds is cleared and the decoding side drops what it has
// decoded for it.
void restart_locked(KitStream* s) {
    s->count = s->rd = 0;
    s->frac = 0;
    s->dec_done = s->dec_error = false;
    ++s->epoch;
    s->rewind = false;
    ++g_requests;
}

// Under g_mix: a start or rewind, playing from the first sample once data comes.
void start_playing_locked(KitStream* s) {
    restart_locked(s);
    s->active = true;
    s->paused = false;
    s->started_data = false;
    s->played = 0;
}

// Under g_mix: the decoders that replace the ones in use (none: stopped). Decoders handed
// over before and not yet taken go to `stale`, for the caller to close outside the lock.
void hand_over_locked(KitStream* s, MediaAudio* a, MediaAudio* b, MediaAudio* stale[2]) {
    if (s->hand_over) {
        stale[0] = s->handed[0];
        stale[1] = s->handed[1];
    }
    s->handed[0] = a;
    s->handed[1] = b;
    s->hand_over = true;
}

// Under g_mix: the second track as a new two-track start finds it.
void reset_track2(KitTrack2& t) {
    t.done = t.error = false;
    t.rd = t.count = 0;
    for (int k = 0; k < 4; ++k) {
        t.route_src[k] = k & 1;
        t.route_gain[k] = k < 2 ? 0.f : 1.f;
    }
}

void wake_decoder() { g_decode_wake.notify_one(); }
}  // namespace

KitStream* kit_stream_create() {
    KitStream* s = new KitStream;
    s->ring.assign(kRingFrames * 2, 0);
    std::lock_guard<std::mutex> lk(g_mix);
    g_streams.push_back(s);
    return s;
}

void kit_stream_destroy(KitStream* s) {
    if (!s) return;
    bool later = false;
    {
        std::lock_guard<std::mutex> lk(g_mix);
        for (size_t i = 0; i < g_streams.size(); ++i)
            if (g_streams[i] == s) {
                g_streams.erase(g_streams.begin() + long(i));
                break;
            }
        // Out of the list, no decoding side can take it again; one that holds it now frees it.
        later = s->decoding;
        if (later) s->dead = true;
        // The list moved under a pass that may be going on: it passes once more, so that no
        // stream behind this one waits for a request it has already made.
        ++g_requests;
    }
    wake_decoder();
    if (later) return;
    close_decoders(s->dec);
    if (s->hand_over) close_decoders(s->handed);
    delete s;
}

void kit_stream_stop(KitStream* s) {
    if (!s) return;
    MediaAudio* stale[2] = {};
    {
        std::lock_guard<std::mutex> lk(g_mix);
        s->active = false;
        restart_locked(s);
        hand_over_locked(s, nullptr, nullptr, stale);
        s->has_dec = s->pair = false;
    }
    close_decoders(stale);
    wake_decoder();
}

bool kit_stream_start(KitStream* s, const char* host_path, uint64_t offset, uint64_t size) {
    if (!s) return false;
    MediaAudio* d = media_audio_open(host_path, offset, size, AUDIO_RATE, !audio_unheard());
    MediaAudio* stale[2] = {};
    {
        std::lock_guard<std::mutex> lk(g_mix);
        start_playing_locked(s);
        hand_over_locked(s, d, nullptr, stale);
        s->pair = false;
        s->has_dec = d != nullptr;
        s->dec_error = d == nullptr;
        s->src_channels = d ? media_audio_source_channels(d) : 0;
    }
    close_decoders(stale);
    wake_decoder();
    return d != nullptr;
}

bool kit_stream_rewind(KitStream* s) {
    if (!s) return false;
    {
        std::lock_guard<std::mutex> lk(g_mix);
        if (!s->has_dec || s->pair) return false;
        start_playing_locked(s);
        s->rewind = !s->hand_over;  // a decoder not yet taken is at its first sample already
    }
    wake_decoder();
    return true;
}

bool kit_stream_start_pair(KitStream* s, const char* host_path, const uint64_t offset[2], const uint64_t size[2]) {
    if (!s) return false;
    // Without tracks (a refused file) the stream only reports its error.
    const bool heard = !audio_unheard();
    MediaAudio* a = offset && size ? media_audio_open(host_path, offset[0], size[0], AUDIO_RATE, heard) : nullptr;
    MediaAudio* b = a ? media_audio_open(host_path, offset[1], size[1], AUDIO_RATE, heard) : nullptr;
    if (!b) {
        media_audio_close(a);
        a = nullptr;
    }
    std::unique_ptr<KitTrack2> made;
    if (a && !s->t2) {
        made = std::make_unique<KitTrack2>();
        made->ring.assign(kRingFrames * 2, 0);
    }
    MediaAudio* stale[2] = {};
    {
        std::lock_guard<std::mutex> lk(g_mix);
        start_playing_locked(s);
        hand_over_locked(s, a, b, stale);
        if (made) s->t2 = std::move(made);
        s->has_dec = false;
        s->pair = a != nullptr;
        s->dec_error = a == nullptr;
        s->src_channels = a ? media_audio_source_channels(a) : 0;
        if (a) reset_track2(*s->t2);
    }
    close_decoders(stale);
    wake_decoder();
    return a != nullptr;
}

int32_t kit_stream_status(KitStream* s) {
    if (!s) return KIT_STREAM_STOP;
    std::lock_guard<std::mutex> lk(g_mix);
    if (!s->active) return KIT_STREAM_STOP;
    const KitTrack2* t2 = s->pair ? s->t2.get() : nullptr;
    if ((s->dec_error && s->count == 0) || (t2 && t2->error && t2->count == 0)) return KIT_STREAM_ERROR;
    const bool done = s->dec_done && (!t2 || t2->done);
    const bool empty = s->count == 0 && (!t2 || t2->count == 0);
    if (done) return empty ? KIT_STREAM_PLAYEND : KIT_STREAM_DECEND;
    return s->started_data ? KIT_STREAM_PLAYING : KIT_STREAM_PREP;
}

void kit_stream_pause(KitStream* s, bool on) {
    if (!s) return;
    {
        std::lock_guard<std::mutex> lk(g_mix);
        // A paused stream's ring does not drain, so the decoding side leaves it until asked.
        if (s->paused && !on) ++g_requests;
        s->paused = on;
    }
    wake_decoder();
}

void kit_stream_set_out_vol(KitStream* s, int32_t tenth_db) {
    if (!s) return;
    std::lock_guard<std::mutex> lk(g_mix);
    s->vol = tenth_db <= -999 ? 0.f : db_gain(tenth_db);
}

void kit_stream_set_pitch(KitStream* s, int32_t cents) {
    if (!s) return;
    std::lock_guard<std::mutex> lk(g_mix);
    s->step = pitch_ratio(float(cents));
}

void kit_stream_route(KitStream* s, int src, int out, int32_t tenth_db) { kit_stream_route_track(s, 0, src, out, tenth_db); }

void kit_stream_route_track(KitStream* s, int track, int src, int out, int32_t tenth_db) {
    if (!s || out < 0 || out > 3 || src < 0 || src > 1 || track < 0 || track > 1) return;
    std::lock_guard<std::mutex> lk(g_mix);
    if (track == 1 && !s->pair) return;
    int* srcs = track == 0 ? s->route_src : s->t2->route_src;
    float* gains = track == 0 ? s->route_gain : s->t2->route_gain;
    srcs[out] = src;
    gains[out] = db_gain(tenth_db);
}

uint64_t kit_stream_samples_played(KitStream* s) {
    if (!s) return 0;
    std::lock_guard<std::mutex> lk(g_mix);
    return s->played;
}

void kit_stream_open_feed(KitStream* s) {
    if (!s) return;
    kit_stream_stop(s);
    std::lock_guard<std::mutex> lk(g_mix);
    s->active = true;
    s->paused = false;
    s->started_data = true;
    s->played = 0;
    s->src_channels = 2;
}

int kit_stream_push(KitStream* s, const int16_t* pcm, int frames) {
    if (!s || !pcm || frames <= 0) return 0;
    std::lock_guard<std::mutex> lk(g_mix);
    const int n = int(std::min<size_t>(size_t(frames), kRingFrames - s->count));
    size_t wr = (s->rd + s->count) % kRingFrames;
    for (int k = 0; k < n; ++k) {
        s->ring[wr * 2] = pcm[k * 2];
        s->ring[wr * 2 + 1] = pcm[k * 2 + 1];
        wr = (wr + 1) % kRingFrames;
    }
    s->count += size_t(n);
    return n;
}

int kit_stream_queued(KitStream* s) {
    if (!s) return 0;
    std::lock_guard<std::mutex> lk(g_mix);
    const KitTrack2* t = s->pair ? s->t2.get() : nullptr;
    if (!t) return int(s->count);
    // The mix takes a frame of two tracks only while each has one or has ended.
    if (s->dec_done == t->done) return int(s->dec_done ? std::max(s->count, t->count) : std::min(s->count, t->count));
    return int(s->dec_done ? t->count : s->count);
}

void kit_stream_set_gains(KitStream* s, const float gains[4]) {
    if (!s || !gains) return;
    std::lock_guard<std::mutex> lk(g_mix);
    for (int k = 0; k < 4; ++k) {
        s->route_src[k] = k & 1;
        s->route_gain[k] = gains[k];
    }
}

int kit_stream_source_channels(KitStream* s) {
    if (!s) return 0;
    std::lock_guard<std::mutex> lk(g_mix);
    return s->src_channels;
}

namespace {
// One track's ring and its decoder's end, as the decoding side fills them.
struct TrackRef {
    std::vector<int16_t>* ring;
    size_t* rd;
    size_t* count;
    bool* done;
    bool* error;
};

TrackRef track_ref(KitStream* s, int track) {
    if (track == 0) return {&s->ring, &s->rd, &s->count, &s->dec_done, &s->dec_error};
    KitTrack2* t = s->t2.get();
    return {&t->ring, &t->rd, &t->count, &t->done, &t->error};
}

// Decodes ahead into one track's ring until it is full or the decoder ends; the decoder
// runs outside the lock, the ring is written under it. What was decoded for a start, stop
// or rewind the stream has since left is dropped.
void fill_track(KitStream* s, int track, uint32_t epoch) {
    MediaAudio* dec = s->dec[track];
    const TrackRef r = track_ref(s, track);
    int16_t buf[kDecodeFrames * 2];
    for (;;) {
        size_t space;
        {
            std::lock_guard<std::mutex> lk(g_mix);
            if (s->epoch != epoch || s->dead || *r.done) return;
            space = kRingFrames - *r.count;
        }
        if (space == 0) return;
        const int want = int(std::min<size_t>(space, kDecodeFrames));
        const int got = media_audio_read(dec, buf, want);
        std::lock_guard<std::mutex> lk(g_mix);
        if (s->epoch != epoch) return;
        if (got <= 0) {
            *r.done = true;
            *r.error = got < 0;
            return;
        }
        // In at most two pieces, up to the ring's end and on from its start (got <= space).
        std::vector<int16_t>& ring = *r.ring;
        const size_t wr = (*r.rd + *r.count) % kRingFrames;
        const size_t to_end = std::min(size_t(got), kRingFrames - wr);
        std::memcpy(ring.data() + wr * 2, buf, to_end * 2 * sizeof(int16_t));
        std::memcpy(ring.data(), buf + to_end * 2, (size_t(got) - to_end) * 2 * sizeof(int16_t));
        *r.count += size_t(got);
        s->started_data = true;
    }
}

// One pass of the decoding side over every stream: it takes the decoders handed over (and
// closes the ones they replace), seeks a rewound decoder back, and fills the rings. True
// when a decoder in use has more to give.
bool serve_pass() {
    std::lock_guard<std::mutex> serve(g_serve);
    bool more = false;
    for (size_t i = 0;; ++i) {
        KitStream* s;
        MediaAudio* old[2] = {};
        bool rewind, active;
        uint32_t epoch;
        {
            std::lock_guard<std::mutex> lk(g_mix);
            if (i >= g_streams.size()) break;
            s = g_streams[i];
            if (s->hand_over) {
                for (int t = 0; t < 2; ++t) {
                    old[t] = s->dec[t];
                    s->dec[t] = s->handed[t];
                    s->handed[t] = nullptr;
                }
                s->hand_over = false;
            }
            rewind = s->rewind;
            s->rewind = false;
            epoch = s->epoch;
            active = s->active;
            if (!old[0] && !old[1] && !(active && (s->dec[0] || s->dec[1]))) continue;
            s->decoding = true;
        }
        close_decoders(old);
        if (rewind && s->dec[0] && !media_audio_rewind(s->dec[0])) {
            // It cannot seek: an error, which the stream layer answers by starting the file again.
            std::lock_guard<std::mutex> lk(g_mix);
            if (s->epoch == epoch) s->dec_done = s->dec_error = true;
        } else if (active) {
            for (int t = 0; t < 2; ++t)
                if (s->dec[t]) fill_track(s, t, epoch);
        }
        bool dead;
        {
            std::lock_guard<std::mutex> lk(g_mix);
            s->decoding = false;
            dead = s->dead;
            if (!dead && s->active && !s->paused && s->epoch == epoch)
                more |= (s->dec[0] && !s->dec_done) || (s->dec[1] && s->pair && !s->t2->done);
        }
        if (dead) {
            // Destroyed meanwhile and out of the list: the next stream moved into this place.
            close_decoders(s->dec);
            if (s->hand_over) close_decoders(s->handed);
            delete s;
            --i;
        }
    }
    return more;
}

void decoder_main() {
    std::unique_lock<std::mutex> lk(g_mix);
    while (!g_decoder_quit) {
        const uint64_t seen = g_requests;
        lk.unlock();
        const bool more = serve_pass();
        lk.lock();
        auto asked = [&] { return g_decoder_quit || g_requests != seen; };
        if (more) g_decode_wake.wait_for(lk, kDecodePeriod, asked);
        else g_decode_wake.wait(lk, asked);
    }
}
}  // namespace

void kit_stream_decoder_start() {
    if (g_decoder) return;
    {
        std::lock_guard<std::mutex> lk(g_mix);
        g_decoder_quit = false;
    }
    g_decoder = plat_thread_start(decoder_main, -1, "qvd-stream");
    g_threaded.store(g_decoder != nullptr, std::memory_order_release);
}

void kit_stream_decoder_stop() {
    if (!g_decoder) return;
    {
        std::lock_guard<std::mutex> lk(g_mix);
        g_decoder_quit = true;
    }
    g_decode_wake.notify_all();
    plat_thread_join(g_decoder);
    g_decoder = nullptr;
    g_threaded.store(false, std::memory_order_release);
}

bool kit_stream_decoder_running() { return g_threaded.load(std::memory_order_acquire); }

void kit_stream_server() {
    if (!g_threaded.load(std::memory_order_acquire)) serve_pass();
}

namespace {
bool g_closed = false;  // under g_mix: the program is ending; the mix adds nothing

// A program that ends without the sound layer's shutdown (an early exit) joins the thread
// here, and an output still open mixes silence from now on, before the lock and the lists
// they use go (they were made before this object, so they go after it).
struct KitAtExit {
    ~KitAtExit() {
        kit_stream_decoder_stop();
        std::lock_guard<std::mutex> lk(g_mix);
        g_closed = true;
    }
} g_kit_at_exit;
}  // namespace

// ---- the archive

bool kit_archive_open(const char* host_path) {
    kit_archive_close();
    std::FILE* f = host_path ? std::fopen(host_path, "rb") : nullptr;
    if (!f) return false;
    bool ok = false;
    uint8_t head[8];
    std::fseek(f, 0, SEEK_END);
    const long fsize = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(head, 1, 8, f) == 8 && get_u32le(head) == 0x00534641) {
        const uint32_t count = get_u32le(head + 4);
        if (count <= 65536 && uint64_t(count) * 8 + 8 <= uint64_t(fsize)) {
            std::vector<uint8_t> dir(size_t(count) * 8);
            if (std::fread(dir.data(), 1, dir.size(), f) == dir.size()) {
                ok = true;
                for (uint32_t i = 0; i < count && ok; ++i) {
                    uint32_t off = get_u32le(&dir[i * 8]), sz = get_u32le(&dir[i * 8 + 4]);
                    if (uint64_t(off) + sz > uint64_t(fsize)) ok = false;
                    g_archive.entries.emplace_back(off, sz);
                }
            }
        }
    }
    std::fclose(f);
    if (!ok) {
        log_print(3, "sound: voice archive %s is malformed\n", host_path);
        g_archive.entries.clear();
        return false;
    }
    g_archive.path = host_path;
    g_archive.ready = true;
    return true;
}

void kit_archive_close() { g_archive = Archive{}; }
bool kit_archive_ready() { return g_archive.ready; }
const char* kit_archive_path() { return g_archive.path.c_str(); }

bool kit_archive_entry(int32_t entry, uint64_t* offset, uint64_t* size) {
    if (!g_archive.ready || entry < 0 || size_t(entry) >= g_archive.entries.size()) return false;
    if (offset) *offset = g_archive.entries[size_t(entry)].first;
    if (size) *size = g_archive.entries[size_t(entry)].second;
    return true;
}

// ---- mixing

namespace {
// The first k >= lo with base + k * step >= target (step > 0), the product taken as the
// loops below sum it: an estimate, then moved to the exact frame.
int64_t first_reaching(double base, double step, double target, int64_t lo) {
    double est = std::ceil((target - base) / step);
    int64_t k = est > double(lo) ? (est < 9.0e15 ? int64_t(est) : int64_t(9e15)) : lo;
    while (k > lo && base + double(k - 1) * step >= target) --k;
    while (base + double(k) * step < target) ++k;
    return k;
}

// Without an output (nobody hears it) a stream moves over `frames` output frames in one step
// instead of frame by frame: the units its ring gives up are those the mix takes. `limit` is
// the count after which the mix stops at a frame's start (a track run dry whose decoder is
// not done, or both dry), `most` the most it takes within a frame (while either has one).
uint64_t advance_units(double& frac, double step, int frames, size_t limit, size_t most) {
    if (limit == 0 || frames <= 0) return 0;
    const int64_t k = first_reaching(frac, step, double(limit), 1);
    uint64_t u;
    if (k <= frames) {
        const double x = frac + double(k) * step;
        u = std::min<uint64_t>(uint64_t(std::floor(x)), most);
        frac = x - double(u);
    } else {
        const double x = frac + double(frames) * step;
        u = uint64_t(std::floor(x));
        frac = x - double(u);
    }
    return u;
}

void take_units(size_t& rd, size_t& count, uint64_t u) {
    const size_t t = size_t(std::min<uint64_t>(u, count));
    rd = (rd + t) % kRingFrames;
    count -= t;
}

// Under g_mix: the players and streams over `frames` output frames. Without `out` (an output
// nobody hears) no sample is read or added, but every position, end and count moves as in
// the mix, so the cues end and the streams report their positions at the same frames; the
// moves are then taken in one step each (the dummy driver asks for its frames in real time,
// so a headless run would otherwise walk every one of them).
void mix_locked(float* out, int frames) {
    for (KitCuePlayer* p : g_players) {
        if (!p->playing || !p->cue) continue;
        const CueData& c = *p->cue;
        const size_t n = c.pcm.size() / c.channels;
        const bool st = c.channels == 2;
        if (!out && p->step > 0 && p->pos >= 0) {
            const int64_t f = p->pos >= double(n) ? 0 : first_reaching(p->pos, p->step, double(n), 0);
            if (f < frames) {
                p->pos += double(f) * p->step;
                p->playing = false;
                p->ended = true;
                p->cue.reset();
            } else {
                p->pos += double(frames) * p->step;
            }
            continue;
        }
        for (int f = 0; f < frames; ++f) {
            size_t i = size_t(p->pos);
            if (i >= n) {
                p->playing = false;
                p->ended = true;
                p->cue.reset();
                break;
            }
            if (out) {
                float l = float(c.pcm[st ? i * 2 : i]) * (1.f / 32768.f);
                float r = st ? float(c.pcm[i * 2 + 1]) * (1.f / 32768.f) : l;
                float* o = out + size_t(f) * 4;
                o[0] += l * p->gain[0];
                o[1] += r * p->gain[1];
                o[2] += l * p->gain[2];
                o[3] += r * p->gain[3];
            }
            p->pos += p->step;
        }
    }
    for (KitStream* s : g_streams) {
        if (!s->active || s->paused) continue;
        float g[4];
        for (int k = 0; k < 4; ++k) g[k] = s->route_gain[k] * s->vol;
        KitTrack2* t = s->pair ? s->t2.get() : nullptr;
        if (!out && s->step > 0 && s->frac >= 0) {
            size_t limit = s->count, most = s->count;
            if (t) {
                most = std::max(s->count, t->count);
                limit = most;
                if (!s->dec_done) limit = std::min(limit, s->count);
                if (!t->done) limit = std::min(limit, t->count);
            }
            const uint64_t u = advance_units(s->frac, s->step, frames, limit, most);
            take_units(s->rd, s->count, u);
            if (t) take_units(t->rd, t->count, u);
            s->played += u;
            continue;
        }
        if (!t) {
            for (int f = 0; f < frames && s->count > 0; ++f) {
                if (out) {
                    const int16_t* fr = &s->ring[s->rd * 2];
                    float src[2] = {float(fr[0]) * (1.f / 32768.f), float(fr[1]) * (1.f / 32768.f)};
                    float* o = out + size_t(f) * 4;
                    for (int k = 0; k < 4; ++k) o[k] += src[s->route_src[k]] * g[k];
                }
                s->frac += s->step;
                while (s->frac >= 1.0 && s->count > 0) {
                    s->frac -= 1.0;
                    s->rd = (s->rd + 1) % kRingFrames;
                    --s->count;
                    ++s->played;
                }
            }
            continue;
        }
        // Two tracks stay in step: a frame is mixed only when each track has one or has
        // ended, so a late decoder holds both back instead of shifting one against the other.
        float g2[4];
        for (int k = 0; k < 4; ++k) g2[k] = t->route_gain[k] * s->vol;
        for (int f = 0; f < frames; ++f) {
            const bool has0 = s->count > 0, has1 = t->count > 0;
            const bool ready0 = has0 || s->dec_done, ready1 = has1 || t->done;
            if (!(has0 || has1) || !ready0 || !ready1) break;
            if (out) {
                float* o = out + size_t(f) * 4;
                if (has0) {
                    const int16_t* fr = &s->ring[s->rd * 2];
                    const float src[2] = {float(fr[0]) * (1.f / 32768.f), float(fr[1]) * (1.f / 32768.f)};
                    for (int k = 0; k < 4; ++k) o[k] += src[s->route_src[k]] * g[k];
                }
                if (has1) {
                    const int16_t* fr = &t->ring[t->rd * 2];
                    const float src[2] = {float(fr[0]) * (1.f / 32768.f), float(fr[1]) * (1.f / 32768.f)};
                    for (int k = 0; k < 4; ++k) o[k] += src[t->route_src[k]] * g2[k];
                }
            }
            s->frac += s->step;
            while (s->frac >= 1.0 && (s->count > 0 || t->count > 0)) {
                s->frac -= 1.0;
                if (s->count > 0) {
                    s->rd = (s->rd + 1) % kRingFrames;
                    --s->count;
                }
                if (t->count > 0) {
                    t->rd = (t->rd + 1) % kRingFrames;
                    --t->count;
                }
                ++s->played;
            }
        }
    }
}
}  // namespace

void kit_mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::lock_guard<std::mutex> lk(g_mix);
    if (g_closed) return;
    mix_locked(out, frames);
}

void kit_advance(int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lk(g_mix);
    if (g_closed) return;
    mix_locked(nullptr, frames);
}

uint32_t kit_rate() { return AUDIO_RATE; }
