// Sound kit and movie decoding costs: one 10 ms mix of 80 cues and 8 streams, and
// the decode of one frame of a 1024 × 600 demo movie.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/media.h"
#include "sound/kit.h"

namespace {
void BM_Mix80Cues8Streams(benchmark::State& state) {
    std::vector<CueData> cues;
    for (uint16_t i = 0; i < 80; ++i) {
        CueData c;
        c.index = i;
        c.channels = 1;
        c.rate = 22050;
        c.pcm.resize(22050 * 60);  // long enough to play through the whole run
        for (size_t k = 0; k < c.pcm.size(); ++k) c.pcm[k] = int16_t(8000 * std::sin(0.05 * double(k + i)));
        cues.push_back(std::move(c));
    }
    kit_sheet_set(1, std::move(cues));
    std::vector<KitCuePlayer*> players;
    const float levels[8] = {0.7f, 0.7f, 0.1f, 0.1f, 0, 0, 0, 0};
    for (int i = 0; i < 80; ++i) {
        KitCuePlayer* p = kit_player_create();
        kit_player_set_cue(p, 1, i);
        kit_player_set_levels(p, levels);
        kit_player_set_pitch(p, float(i * 10));
        kit_player_start(p);
        players.push_back(p);
    }
    std::vector<KitStream*> streams;
    std::vector<int16_t> pcm(48000 * 2, 1000);
    for (int i = 0; i < 8; ++i) {
        KitStream* s = kit_stream_create();
        kit_stream_open_feed(s);
        streams.push_back(s);
    }
    std::vector<float> out(480 * 4);
    for (auto _ : state) {
        state.PauseTiming();
        for (KitStream* s : streams) kit_stream_push(s, pcm.data(), 480);
        state.ResumeTiming();
        kit_mix(out.data(), 480);
        benchmark::DoNotOptimize(out.data());
    }
    for (KitStream* s : streams) kit_stream_destroy(s);
    for (KitCuePlayer* p : players) kit_player_release(p);
    kit_sheet_clear(1);
}
BENCHMARK(BM_Mix80Cues8Streams)->Unit(benchmark::kMicrosecond);

void BM_MovieDecodeFrame1024x600(benchmark::State& state) {
    char tmpl[] = "/tmp/qvd_movie_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/bench.wmv";
    if (!media_write_demo_movie(path.c_str(), 1024, 600, 60, 30, true)) {
        state.SkipWithError("cannot write the demo movie");
        return;
    }
    MediaMovie* m = media_movie_open(path.c_str());
    MediaVideoFrame v;
    std::vector<int16_t> snd;
    int64_t at = 0;
    for (auto _ : state) {
        int r;
        while ((r = media_movie_next(m, &v, &snd, &at)) == 2) {
        }
        if (r != 1) {
            state.PauseTiming();
            media_movie_rewind(m);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(v.yv12.data());
    }
    media_movie_close(m);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MovieDecodeFrame1024x600)->Unit(benchmark::kMillisecond);

// A one-second tone as an ADX file in a directory of its own (the caller removes it).
bool write_bench_track(benchmark::State& state, std::string& dir, std::string& path) {
    char tmpl[] = "/tmp/qvd_adx_bench_XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("cannot make the track's directory");
        return false;
    }
    dir = tmpl;
    path = dir + "/bench.adx";
    std::vector<int16_t> pcm(16000);
    for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = int16_t(8000 * std::sin(0.05 * double(k)));
    if (!media_write_adx(path.c_str(), pcm.data(), 16000, 1, 16000)) {
        state.SkipWithError("cannot write the track");
        return false;
    }
    return true;
}

// A music stream's restart at the end of its file: the battle's one-second tracks restart
// once a second, on the main thread.
void BM_StreamRestartAdx(benchmark::State& state) {
    std::string dir, path;
    if (!write_bench_track(state, dir, path)) return;
    KitStream* s = kit_stream_create();
    for (auto _ : state) benchmark::DoNotOptimize(kit_stream_start(s, path.c_str()));
    kit_stream_destroy(s);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StreamRestartAdx)->Unit(benchmark::kMicrosecond);

// The same track asked for again at its end, started over on the decoder it has open: the
// caller's share (the seek is the decoding side's, here never run).
void BM_StreamRewindAdx(benchmark::State& state) {
    std::string dir, path;
    if (!write_bench_track(state, dir, path)) return;
    KitStream* s = kit_stream_create();
    kit_stream_start(s, path.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(kit_stream_rewind(s));
    kit_stream_destroy(s);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StreamRewindAdx)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
