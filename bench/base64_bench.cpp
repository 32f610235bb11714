// Base64 of 64 KiB against OpenSSL's block coder, both ways, in the same run. The text is
// one line (OpenSSL's block decoder takes no line feeds), and each side's result is
// checked once against the input before timing.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "ratio_reporter.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/base64.h"

namespace {

// 65536 is 3 * 21845 + 1, so the last group holds one byte and the text ends in padding: 21846
// groups of four characters, 87384 in all.
constexpr size_t kBytes = 64 * 1024;

// The expected text comes from our own encoder, so encode_ref's comparison is the one that holds
// it against OpenSSL.
struct Data {
    std::vector<uint8_t> raw = std::vector<uint8_t>(kBytes);
    std::string text;
    Data() {
        uint32_t s = 99;
        // The fixed seed gives the same bytes in every run. Bits 16 to 23 are taken because the
        // low bits of such a generator repeat after short periods.
        for (uint8_t& b : raw) b = uint8_t((s = s * 1103515245u + 12345u) >> 16);
        text.resize(base64_encoded_size(kBytes, 0));
        size_t len = text.size();
        base64_encode(text.data(), &len, raw.data(), raw.size(), 0);
    }
};

// Each benchmark calls this before its loop, so building the data on first use is not timed.
const Data& data() {
    static const Data d;
    return d;
}

void encode_ours(benchmark::State& st) {
    const Data& d = data();
    std::string out(d.text.size(), '\0');
    for (auto _ : st) {
        size_t len = out.size();
        benchmark::DoNotOptimize(base64_encode(out.data(), &len, d.raw.data(), d.raw.size(), 0));
        benchmark::ClobberMemory();
    }
    // Compared after the loop, on the last pass's output, which keeps the check out of the timed
    // part.
    if (out != d.text) st.SkipWithError("encoder disagrees");
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}

void encode_ref(benchmark::State& st) {
    const Data& d = data();
    // EVP_EncodeBlock writes a terminating zero after the text, hence one byte more; the
    // comparison below leaves it out.
    std::vector<unsigned char> out(d.text.size() + 1);
    for (auto _ : st) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), d.raw.data(), int(d.raw.size())));
        benchmark::ClobberMemory();
    }
    if (std::memcmp(out.data(), d.text.data(), d.text.size()) != 0) st.SkipWithError("OpenSSL disagrees");
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}

void decode_ours(benchmark::State& st) {
    const Data& d = data();
    std::vector<uint8_t> out(kBytes + 3);
    size_t len = 0;
    for (auto _ : st) {
        // Set again each pass because the call replaces the capacity with the decoded length,
        // which must end up as kBytes.
        len = out.size();
        benchmark::DoNotOptimize(base64_decode(out.data(), &len, d.text.data(), d.text.size()));
        benchmark::ClobberMemory();
    }
    if (len != kBytes || std::memcmp(out.data(), d.raw.data(), kBytes) != 0) st.SkipWithError("decoder disagrees");
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}

void decode_ref(benchmark::State& st) {
    const Data& d = data();
    // The block decoder writes three bytes per four characters: 87384 / 4 * 3 = 65538, two more
    // than kBytes.
    std::vector<unsigned char> out(kBytes + 3);
    int n = 0;
    for (auto _ : st) {
        n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(d.text.data()), int(d.text.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // The block decoder counts the padding's zero bytes too.
    if (n < int(kBytes) || std::memcmp(out.data(), d.raw.data(), kBytes) != 0) st.SkipWithError("OpenSSL disagrees");
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("base64_encode_64k/ours", encode_ours);
    benchmark::RegisterBenchmark("base64_encode_64k/ref", encode_ref);
    benchmark::RegisterBenchmark("base64_decode_64k/ours", decode_ours);
    benchmark::RegisterBenchmark("base64_decode_64k/ref", decode_ref);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are looked up by name once the run has filled the reporter, so these prefixes
    // must match the names registered above.
    for (const char* pair : {"base64_encode_64k", "base64_decode_64k"})
        reporter.ratio(std::string(pair) + "/ours", std::string(pair) + "/ref");
    benchmark::Shutdown();
    return 0;
}
