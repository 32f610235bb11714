// File layer benchmarks against references measured in the same run:
//  - whole-file load of a large gzip member (synchronous and through stepped
//    asynchronous requests) against plain zlib inflate of the same bytes in memory;
//  - archive member lookup against std::lower_bound over a sorted name vector.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/filearc.h"
#include "base/heap.h"

namespace {

// Every load and lookup benchmark draws on one lazily built fixture: a temporary directory with a
// gzip file of 16 MiB of generated data and an archive of 4096 one-byte members, already opened in
// the archive manager. The CRC pair uses its own buffer, also built on first use. Each library
// loop has a reference loop over the same data, and main asks the reporter for the ratio of each
// pair once all runs are over. The fixture's destructor deletes the files at normal process exit.
constexpr size_t kGzSize = 16u << 20;
constexpr int kMembers = 4096;
// The reference skips these counts without parsing the member, so a file name or extra field in
// the header would make its raw inflate start in the wrong place.
constexpr size_t kGzHeader = 10, kGzTrailer = 8;  // deflate's own gzip wrapper: no name, no extra

struct Fixture {
    std::string dir;
    std::string gz_path;
    std::string pfa_path;
    std::vector<uint8_t> gz_bytes;
    std::vector<std::string> names;
    std::vector<std::string> sorted;

    Fixture() {
        char tmpl[] = "/tmp/qvd_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::vector<uint8_t> data(kGzSize);
        uint32_t s = 1;
        for (size_t i = 0; i < data.size(); ++i) {
            // A fixed seed and unsigned wraparound give the same bytes, and so the same compressed
            // size, on every run.
            s = s * 1103515245u + 12345u;
            // One byte in five is pseudo-random and the rest are slowly advancing letters (i = 1,
            // 2 give 'a', i = 3, 4 give 'b'), so the deflate stream mixes matches with literals.
            data[i] = uint8_t(i % 5 == 0 ? (s >> 16) : 'a' + (i / 3) % 26);
        }
        z_stream zs{};
        // Window bits of 31 are 15 + 16: a 32 KiB window plus zlib's gzip wrapper.
        deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        // deflateBound covers the worst case, so the single Z_FINISH call below can write the
        // whole stream; the vector is then cut to total_out.
        gz_bytes.resize(deflateBound(&zs, uLong(data.size())) + 64);
        zs.next_in = data.data();
        zs.avail_in = uInt(data.size());
        zs.next_out = gz_bytes.data();
        zs.avail_out = uInt(gz_bytes.size());
        deflate(&zs, Z_FINISH);
        gz_bytes.resize(zs.total_out);
        deflateEnd(&zs);
        gz_path = dir + "/large.bin.gz";
        write(gz_path, gz_bytes);

        std::vector<PfaMember> members;
        for (int i = 0; i < kMembers; ++i) {
            char name[64];
            // 7919 shares no factor with 100000, so the numbers stay distinct for all 4096 members
            // while coming out of order: i = 1 gives 07919 and i = 13 gives 02947.
            std::snprintf(name, sizeof name, "obj_%05d_%s.bin", (i * 7919) % 100000, i % 2 ? "tex" : "mdl");
            names.push_back(name);
            members.push_back(pfa_member(name, {uint8_t(i)}, PFA_RAW));
        }
        sorted = names;
        std::sort(sorted.begin(), sorted.end());
        pfa_path = dir + "/many.pfa";
        write(pfa_path, pfa_write(members));
        arc_manager_create();
        open_archive(pfa_path.c_str());
    }
    ~Fixture() {
        arc_manager_free();
        std::remove(gz_path.c_str());
        std::remove(pfa_path.c_str());
        // rmdir removes only an empty directory, so both files have to be deleted first.
        rmdir(dir.c_str());
    }
    static void write(const std::string& p, const std::vector<uint8_t>& b) {
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
};

// Built on the first call, which each user makes before its timed loop, so setup is not measured
// and a run filtered to the CRC pair writes no files.
Fixture& fx() {
    static Fixture f;
    return f;
}

void BM_LoadFileGzip(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        uint8_t* p = load_file(f.gz_path.c_str());
        if (!p) st.SkipWithError("load failed");
        benchmark::DoNotOptimize(p);
        mem_free(p);
    }
    // Counts the decompressed size, as the other gzip benchmarks do, so their throughputs compare
    // directly.
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kGzSize));
}
BENCHMARK(BM_LoadFileGzip)->Unit(benchmark::kMillisecond);

void BM_LoadAsyncGzip(benchmark::State& st) {
    Fixture& f = fx();
    FileRequest* r = nullptr;
    for (auto _ : st) {
        // The same request pointer serves each iteration. This thread itself drives the load by
        // calling fs_step until the state is done or failed; the request is then released and
        // pending work flushed before the next load starts.
        file_req_load_async(f.gz_path.c_str(), &r);
        while (r->state != FREQ_DONE && r->state != FREQ_FAILED) fs_step();
        if (r->state != FREQ_DONE) st.SkipWithError("load failed");
        benchmark::DoNotOptimize(r->buffer);
        file_req_release(r);
        fs_flush_pending(fs_state());
    }
    delete_owned(&r);
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kGzSize));
}
BENCHMARK(BM_LoadAsyncGzip)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateReference(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        // Allocated and freed inside the timed loop because load_file also hands back a new buffer
        // each time.
        uint8_t* out = static_cast<uint8_t*>(std::malloc(kGzSize));
        // The member's deflate body alone: the loader does not check the trailer's CRC,
        // so neither does the reference (zlib's gzip mode would add a CRC pass).
        z_stream zs{};
        // Negative window bits select raw deflate, with no header or trailer expected.
        inflateInit2(&zs, -15);
        zs.next_in = f.gz_bytes.data() + kGzHeader;
        zs.avail_in = uInt(f.gz_bytes.size() - kGzHeader - kGzTrailer);
        zs.next_out = out;
        zs.avail_out = uInt(kGzSize);
        // The output buffer is exactly the original size, so Z_STREAM_END from one call means that
        // the whole body was decoded.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) st.SkipWithError("inflate failed");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kGzSize));
}
BENCHMARK(BM_ZlibInflateReference)->Unit(benchmark::kMillisecond);

void BM_ArcFindEntry(benchmark::State& st) {
    Fixture& f = fx();
    // The archive is looked up once here, leaving only arc_find_entry in the timed loop.
    FileArc* a = arc_get(f.pfa_path.c_str(), false);
    size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(arc_find_entry(a, f.names[i].c_str()));
        // Keys cycle in creation order, not sorted order, and each one exists, so this loop and
        // its reference measure successful lookups only.
        i = (i + 1) % f.names.size();
    }
}
BENCHMARK(BM_ArcFindEntry);

void BM_SortedVectorReference(benchmark::State& st) {
    Fixture& f = fx();
    size_t i = 0;
    for (auto _ : st) {
        const char* key = f.names[i].c_str();
        auto it = std::lower_bound(f.sorted.begin(), f.sorted.end(), key,
                                   [](const std::string& s, const char* k) { return std::strcmp(s.c_str(), k) < 0; });
        benchmark::DoNotOptimize(it);
        i = (i + 1) % f.names.size();
    }
}
BENCHMARK(BM_SortedVectorReference);

// CRC-32 of 1 MiB: ours against zlib's crc32 called through a wrapper that is never
// inlined, as ours is a call into the library.
__attribute__((noinline)) uint32_t zlib_crc(const uint8_t* p, size_t n) {
    // The inner call with a null buffer returns zlib's initial CRC value.
    return uint32_t(crc32_z(crc32_z(0, nullptr, 0), p, n));
}
const std::vector<uint8_t>& crc_data() {
    static std::vector<uint8_t> d = [] {
        std::vector<uint8_t> v(1 << 20);
        // The product is formed before the shift and the cast keeps its bits 24 to 31: i = 1 gives
        // 0x9E, i = 2 gives 0x3C.
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 2654435761u >> 24);
        return v;
    }();
    return d;
}
void BM_Crc32(benchmark::State& st) {
    const auto& d = crc_data();
    for (auto _ : st) benchmark::DoNotOptimize(calc_crc32(int64_t(d.size()), d.data()));
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_Crc32);
void BM_Crc32ZlibReference(benchmark::State& st) {
    const auto& d = crc_data();
    for (auto _ : st) benchmark::DoNotOptimize(zlib_crc(d.data(), d.size()));
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(d.size()));
}
BENCHMARK(BM_Crc32ZlibReference);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must match the registered function names exactly.
    reporter.ratio("BM_LoadFileGzip", "BM_ZlibInflateReference");
    reporter.ratio("BM_LoadAsyncGzip", "BM_ZlibInflateReference");
    reporter.ratio("BM_ArcFindEntry", "BM_SortedVectorReference");
    reporter.ratio("BM_Crc32", "BM_Crc32ZlibReference");
    benchmark::Shutdown();
    return 0;
}
